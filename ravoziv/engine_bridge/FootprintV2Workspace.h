// Application handle of a footprint workspace: per bar the volume-at-price rows on the tick
// grid and the point of control, read in place until released.
#pragma once

#include "quorvane_engine.h"

#include <QByteArray>
#include <QString>

#include <span>

namespace quorvane {

class FootprintV2Workspace {
public:
    FootprintV2Workspace() noexcept = default;
    // Takes ownership of an engine result (may be null).
    explicit FootprintV2Workspace(QuorvaneFootprintV2Workspace* result) noexcept : result_(result) {}
    ~FootprintV2Workspace();
    FootprintV2Workspace(FootprintV2Workspace&& other) noexcept;
    FootprintV2Workspace& operator=(FootprintV2Workspace&& other) noexcept;
    FootprintV2Workspace(const FootprintV2Workspace&) = delete;
    FootprintV2Workspace& operator=(const FootprintV2Workspace&) = delete;

    // Throws EngineError (code 100, "FootprintV2Workspace::computeFromJson: ...") on any failure.
    static FootprintV2Workspace computeFromJson(const QString& symbol, const QByteArray& chartJson, double tickSize);

    // Frees the engine result; nothing when empty. Safe to call repeatedly.
    void release() noexcept;

    bool isEmpty() const noexcept { return result_ == nullptr; }
    const QuorvaneFootprintV2Workspace* raw() const noexcept { return result_; }

    QString symbol() const;
    double tickSize() const noexcept { return result_ ? result_->tick_size : 0.0; }
    double priceMin() const noexcept { return result_ ? result_->price_min : 0.0; }
    double priceMax() const noexcept { return result_ ? result_->price_max : 0.0; }
    double totalDelta() const noexcept { return result_ ? result_->total_delta : 0.0; }
    double totalVolume() const noexcept { return result_ ? result_->total_volume : 0.0; }
    std::span<const QuorvaneFootprintV2Bar> bars() const noexcept;
    // The rows of one bar, ascending by price.
    static std::span<const QuorvaneFootprintV2VapRow> rows(const QuorvaneFootprintV2Bar& bar) noexcept;

private:
    QuorvaneFootprintV2Workspace* result_ = nullptr;
};

} // namespace quorvane
