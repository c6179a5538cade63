// ScannerV2Workspace: input checks and one engine call; the base owns the result.
#include "engine_bridge/ScannerV2Workspace.h"

#include "engine_bridge/EngineError.h"

namespace quorvane {

namespace {

constexpr const char* kWhere = "ScannerV2Workspace::computeFromJson";

template <class T>
std::span<const T> rowsOf(const T* p, std::size_t n) {
    return p && n ? std::span<const T>(p, n) : std::span<const T>();
}

} // namespace

ScannerV2Workspace ScannerV2Workspace::computeFromJson(const QByteArray& scannerJson) {
    if (scannerJson.isEmpty())
        throw engineInputError(kWhere, QStringLiteral("empty scanner JSON"));
    ScannerV2Workspace w;
    w.adopt(quorvane_scanner_v2_compute_workspace_from_json(scannerJson.constData()), kWhere);
    return w;
}

std::span<const QuorvaneScannerV2Row> ScannerV2Workspace::rows() const noexcept {
    return record() ? rowsOf(record()->rows, record()->row_count) : std::span<const QuorvaneScannerV2Row>();
}

QString ScannerV2Workspace::symbolOf(const QuorvaneScannerV2Row& row) {
    return fixedText(row.symbol, int(sizeof row.symbol));
}

QString ScannerV2Workspace::sectorOf(const QuorvaneScannerV2Row& row) {
    return fixedText(row.sector, int(sizeof row.sector));
}

} // namespace quorvane
