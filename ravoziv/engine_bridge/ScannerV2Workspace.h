// Application handle of a scanner workspace: the service's rows as fixed-width records and the
// breadth counts, read in place until released.
#pragma once

#include "engine_bridge/EngineResult.h"
#include "quorvane_engine.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <span>

namespace quorvane {

// One workspace row as application values; the symbol is the row's whole symbol, not the cut field.
struct ScannerV2RowValues {
    QString symbol;
    QString sector;
    double last = 0;
    double changeAbs = 0;
    double changePct = 0;
    double volume = 0;
    double atrPct = 0;
    double rsi = 0;
    double gapPct = 0;
    int64_t updatedMs = 0;
};

class ScannerV2Workspace : public EngineResult<QuorvaneScannerV2Workspace, quorvane_scanner_v2_free_workspace> {
public:
    // Throws EngineError (code 100, "ScannerV2Workspace::computeFromJson: ...") on any failure.
    static ScannerV2Workspace computeFromJson(const QByteArray& scannerJson);

    const QuorvaneScannerV2Workspace* raw() const noexcept { return record(); }

    std::span<const QuorvaneScannerV2Row> rows() const noexcept;
    std::size_t rowCount() const noexcept { return record() ? record()->row_count : 0; }
    // The caller keeps the index below rowCount().
    ScannerV2RowValues row(std::size_t index) const;
    std::size_t upCount() const noexcept { return record() ? record()->up_count : 0; }
    std::size_t downCount() const noexcept { return record() ? record()->down_count : 0; }
    std::size_t oversoldCount() const noexcept { return record() ? record()->oversold_count : 0; }
    std::size_t overboughtCount() const noexcept { return record() ? record()->overbought_count : 0; }
    // The fixed-width texts, decoded up to the first NUL.
    static QString symbolOf(const QuorvaneScannerV2Row& row);
    static QString sectorOf(const QuorvaneScannerV2Row& row);
};

} // namespace quorvane
