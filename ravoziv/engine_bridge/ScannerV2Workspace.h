// Application handle of a scanner workspace: the service's rows as fixed-width records and the
// breadth counts, read in place until released.
#pragma once

#include "engine_bridge/EngineResult.h"
#include "quorvane_engine.h"

#include <QByteArray>
#include <QString>

#include <span>

namespace quorvane {

class ScannerV2Workspace : public EngineResult<QuorvaneScannerV2Workspace, quorvane_scanner_v2_free_workspace> {
public:
    // Throws EngineError (code 100, "ScannerV2Workspace::computeFromJson: ...") on any failure.
    static ScannerV2Workspace computeFromJson(const QByteArray& scannerJson);

    const QuorvaneScannerV2Workspace* raw() const noexcept { return record(); }

    std::span<const QuorvaneScannerV2Row> rows() const noexcept;
    std::size_t upCount() const noexcept { return record() ? record()->up_count : 0; }
    std::size_t downCount() const noexcept { return record() ? record()->down_count : 0; }
    std::size_t oversoldCount() const noexcept { return record() ? record()->oversold_count : 0; }
    std::size_t overboughtCount() const noexcept { return record() ? record()->overbought_count : 0; }
    // The fixed-width texts, decoded up to the first NUL.
    static QString symbolOf(const QuorvaneScannerV2Row& row);
    static QString sectorOf(const QuorvaneScannerV2Row& row);
};

} // namespace quorvane
