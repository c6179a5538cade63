// Application handle of a chart workspace: Heikin-Ashi bars, climax tiers and swing clusters
// computed by the engine from the chart history, read in place until released.
#pragma once

#include "quorvane_engine.h"

#include <QByteArray>
#include <QString>

#include <span>

namespace quorvane {

class ChartV2Workspace {
public:
    ChartV2Workspace() noexcept = default;
    // Takes ownership of an engine result (may be null).
    explicit ChartV2Workspace(QuorvaneChartV2Workspace* result) noexcept : result_(result) {}
    ~ChartV2Workspace();
    ChartV2Workspace(ChartV2Workspace&& other) noexcept;
    ChartV2Workspace& operator=(ChartV2Workspace&& other) noexcept;
    ChartV2Workspace(const ChartV2Workspace&) = delete;
    ChartV2Workspace& operator=(const ChartV2Workspace&) = delete;

    // Throws EngineError (code 100, "ChartV2Workspace::computeFromJson: ...") on any failure.
    static ChartV2Workspace computeFromJson(const QString& symbol, const QByteArray& chartJson, double tickSize);

    // Frees the engine result; nothing when empty. Safe to call repeatedly.
    void release() noexcept;

    bool isEmpty() const noexcept { return result_ == nullptr; }
    const QuorvaneChartV2Workspace* raw() const noexcept { return result_; }

    QString symbol() const;
    double tickSize() const noexcept { return result_ ? result_->tick_size : 0.0; }
    double priceMin() const noexcept { return result_ ? result_->price_min : 0.0; }
    double priceMax() const noexcept { return result_ ? result_->price_max : 0.0; }
    std::span<const QuorvaneChartV2HaBar> bars() const noexcept;
    std::span<const QuorvaneChartV2Cluster> clusters() const noexcept;

private:
    QuorvaneChartV2Workspace* result_ = nullptr;
};

} // namespace quorvane
