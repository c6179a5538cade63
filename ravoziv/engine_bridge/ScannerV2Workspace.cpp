// ScannerV2Workspace: input checks, one engine call, ownership of the engine result.
#include "engine_bridge/ScannerV2Workspace.h"

#include "engine_bridge/EngineError.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace quorvane {

namespace {

[[noreturn]] void fail(const QString& reason) {
    throw EngineError(QUORVANE_INTERNAL_ERROR, QStringLiteral("ScannerV2Workspace::computeFromJson: ") + reason);
}

[[noreturn]] void failFromEngine() {
    const char* text = quorvane_last_error_message();
    fail(text ? QString::fromUtf8(text) : QString());
}

template <class T>
std::span<const T> rowsOf(const T* p, std::size_t n) {
    return p && n ? std::span<const T>(p, n) : std::span<const T>();
}

} // namespace

ScannerV2Workspace::~ScannerV2Workspace() { release(); }

ScannerV2Workspace::ScannerV2Workspace(ScannerV2Workspace&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}

ScannerV2Workspace& ScannerV2Workspace::operator=(ScannerV2Workspace&& other) noexcept {
    if (this != &other) {
        release();
        result_ = std::exchange(other.result_, nullptr);
    }
    return *this;
}

void ScannerV2Workspace::release() noexcept {
    if (result_) {
        quorvane_scanner_v2_free_workspace(result_);
        result_ = nullptr;
    }
}

ScannerV2Workspace ScannerV2Workspace::computeFromJson(const QByteArray& scannerJson) {
    if (scannerJson.isEmpty())
        fail(QStringLiteral("empty scanner JSON"));
    QuorvaneScannerV2Workspace* r = quorvane_scanner_v2_compute_workspace_from_json(scannerJson.constData());
    if (!r)
        failFromEngine();
    return ScannerV2Workspace(r);
}

std::span<const QuorvaneScannerV2Row> ScannerV2Workspace::rows() const noexcept {
    return result_ ? rowsOf(result_->rows, result_->row_count) : std::span<const QuorvaneScannerV2Row>();
}

QString ScannerV2Workspace::symbolOf(const QuorvaneScannerV2Row& row) {
    return QString::fromUtf8(row.symbol, qsizetype(strnlen(row.symbol, sizeof row.symbol)));
}

QString ScannerV2Workspace::sectorOf(const QuorvaneScannerV2Row& row) {
    return QString::fromUtf8(row.sector, qsizetype(strnlen(row.sector, sizeof row.sector)));
}

} // namespace quorvane
