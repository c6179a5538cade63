// Application handle of a scanner workspace: the service's rows as fixed-width records and the
// breadth counts, read in place until released.
#pragma once

#include "quorvane_engine.h"

#include <QByteArray>
#include <QString>

#include <span>

namespace quorvane {

class ScannerV2Workspace {
public:
    ScannerV2Workspace() noexcept = default;
    // Takes ownership of an engine result (may be null).
    explicit ScannerV2Workspace(QuorvaneScannerV2Workspace* result) noexcept : result_(result) {}
    ~ScannerV2Workspace();
    ScannerV2Workspace(ScannerV2Workspace&& other) noexcept;
    ScannerV2Workspace& operator=(ScannerV2Workspace&& other) noexcept;
    ScannerV2Workspace(const ScannerV2Workspace&) = delete;
    ScannerV2Workspace& operator=(const ScannerV2Workspace&) = delete;

    // Throws EngineError (code 100, "ScannerV2Workspace::computeFromJson: ...") on any failure.
    static ScannerV2Workspace computeFromJson(const QByteArray& scannerJson);

    // Frees the engine result; nothing when empty. Safe to call repeatedly.
    void release() noexcept;

    bool isEmpty() const noexcept { return result_ == nullptr; }
    const QuorvaneScannerV2Workspace* raw() const noexcept { return result_; }

    std::span<const QuorvaneScannerV2Row> rows() const noexcept;
    std::size_t upCount() const noexcept { return result_ ? result_->up_count : 0; }
    std::size_t downCount() const noexcept { return result_ ? result_->down_count : 0; }
    std::size_t oversoldCount() const noexcept { return result_ ? result_->oversold_count : 0; }
    std::size_t overboughtCount() const noexcept { return result_ ? result_->overbought_count : 0; }
    // The fixed-width texts, decoded up to the first NUL.
    static QString symbolOf(const QuorvaneScannerV2Row& row);
    static QString sectorOf(const QuorvaneScannerV2Row& row);

private:
    QuorvaneScannerV2Workspace* result_ = nullptr;
};

} // namespace quorvane
