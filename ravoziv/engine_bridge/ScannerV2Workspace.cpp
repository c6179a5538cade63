// ScannerV2Workspace: input checks and one engine call; the base owns the result.
#include "engine_bridge/ScannerV2Workspace.h"

#include "engine_bridge/EngineError.h"

namespace quorvane {

namespace {

constexpr const char* kScannerWhere = "ScannerV2Workspace::computeFromJson";

} // namespace

ScannerV2Workspace ScannerV2Workspace::computeFromJson(const QByteArray& scannerJson) {
    requireJson(kScannerWhere, scannerJson, "scanner");
    ScannerV2Workspace w;
    w.adopt(quorvane_scanner_v2_compute_workspace_from_json(scannerJson.constData()), kScannerWhere);
    return w;
}

std::span<const QuorvaneScannerV2Row> ScannerV2Workspace::rows() const noexcept {
    return record() ? engineRows(record()->rows, record()->row_count) : std::span<const QuorvaneScannerV2Row>();
}

ScannerV2RowValues ScannerV2Workspace::row(std::size_t index) const {
    const QuorvaneScannerV2Row& r = record()->rows[index];
    ScannerV2RowValues v;
    // The fixed field may hold a cut symbol; the whole one is kept beside the rows.
    const char* const* full = record()->full_symbols;
    v.symbol = full && full[index] ? QString::fromUtf8(full[index]) : symbolOf(r);
    v.sector = sectorOf(r);
    v.last = r.last;
    v.changeAbs = r.change_abs;
    v.changePct = r.change_pct;
    v.volume = r.volume;
    v.atrPct = r.atr_pct;
    v.rsi = r.rsi;
    v.gapPct = r.gap_pct;
    v.updatedMs = r.updated_ms;
    return v;
}

QString ScannerV2Workspace::symbolOf(const QuorvaneScannerV2Row& row) {
    return fixedText(row.symbol, int(sizeof row.symbol));
}

QString ScannerV2Workspace::sectorOf(const QuorvaneScannerV2Row& row) {
    return fixedText(row.sector, int(sizeof row.sector));
}

} // namespace quorvane
