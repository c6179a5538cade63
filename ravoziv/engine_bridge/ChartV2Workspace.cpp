// ChartV2Workspace: input checks, one engine call, ownership of the engine result.
#include "engine_bridge/ChartV2Workspace.h"

#include "engine_bridge/EngineError.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace quorvane {

namespace {

[[noreturn]] void fail(const QString& reason) {
    throw EngineError(QUORVANE_INTERNAL_ERROR, QStringLiteral("ChartV2Workspace::computeFromJson: ") + reason);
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

ChartV2Workspace::~ChartV2Workspace() { release(); }

ChartV2Workspace::ChartV2Workspace(ChartV2Workspace&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}

ChartV2Workspace& ChartV2Workspace::operator=(ChartV2Workspace&& other) noexcept {
    if (this != &other) {
        release();
        result_ = std::exchange(other.result_, nullptr);
    }
    return *this;
}

void ChartV2Workspace::release() noexcept {
    if (result_) {
        quorvane_chart_v2_free_workspace(result_);
        result_ = nullptr;
    }
}

ChartV2Workspace ChartV2Workspace::computeFromJson(const QString& symbol, const QByteArray& chartJson,
                                                   double tickSize) {
    // NaN or infinite tick sizes would give NaN prices on every row; refuse them like zero.
    if (!(tickSize > 0))
        fail(QStringLiteral("tickSize must be > 0"));
    if (!std::isfinite(tickSize))
        fail(QStringLiteral("tickSize must be finite"));
    const QByteArray sym = symbol.toUtf8();
    if (sym.isEmpty())
        fail(QStringLiteral("empty symbol"));
    if (chartJson.isEmpty())
        fail(QStringLiteral("empty chart JSON"));
    QuorvaneChartV2Workspace* r =
        quorvane_chart_v2_compute_workspace_from_json(sym.constData(), chartJson.constData(), tickSize);
    if (!r)
        failFromEngine();
    return ChartV2Workspace(r);
}

QString ChartV2Workspace::symbol() const { return result_ ? QString::fromUtf8(result_->symbol) : QString(); }

std::span<const QuorvaneChartV2HaBar> ChartV2Workspace::bars() const noexcept {
    return result_ ? rowsOf(result_->bars, result_->bar_count) : std::span<const QuorvaneChartV2HaBar>();
}

std::span<const QuorvaneChartV2Cluster> ChartV2Workspace::clusters() const noexcept {
    return result_ ? rowsOf(result_->clusters, result_->cluster_count) : std::span<const QuorvaneChartV2Cluster>();
}

} // namespace quorvane
