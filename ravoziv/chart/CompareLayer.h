// A second symbol on the chart as a layer: it holds the symbol, its stored history turned into
// closes by bar time off the GUI thread, and the spread pane's place under the price area; it
// draws the closes over the price pane rescaled to the chart's own price at the first shared bar
// in view. The spread pane (CompareSpreadPaneLayer) draws from what this layer holds.
#pragma once

#include "chart/ChartLayer.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct QuorvaneChartV2HaBar;

namespace quorvane {

class CompareLayer final : public ChartLayer {
public:
    // What the chart hands both compare passes for a frame.
    struct Inputs {
        const QuorvaneChartV2HaBar* rows = nullptr;
        uint64_t rowCount = 0;
        double shownLo = 0, shownHi = 0; // the price range the view's mapper shows
        QString chartSymbol;             // upper-cased
        bool hasWorkspace = false;       // the chart's own bars are built
    };

    // What the menu's Compare entries ask of the chart: a symbol the trader picks, a symbol set
    // (empty: none), the spread pane switched.
    struct Controls {
        std::function<void()> pick;
        std::function<void(const QString&)> setSymbol;
        std::function<void(bool)> setSpread;
    };

    ChartPass pass() const override { return ChartPass::CompareOverlay; }
    // The Compare submenu: pick a symbol, clear the one shown, the spread pane while one is.
    std::vector<ChartLayerMenuEntry> menuEntries(const ChartLayerView& view, float x, float y) const override;
    void setControls(Controls controls) { m_controls = std::move(controls); }
    // An owner's choice, as the menu makes it: the chart takes the symbol (any case, empty or its
    // own for none) and asks for its history; the spread pane switched.
    void compareWith(const QString& symbol) const {
        if (m_controls.setSymbol)
            m_controls.setSymbol(symbol);
    }
    void showSpread(bool on) const {
        if (m_controls.setSpread)
            m_controls.setSpread(on);
    }
    // The closes and the chart's bars they are drawn against.
    uint64_t contentKey(const ChartLayerView& view) const override;
    void paint(SkCanvas* canvas, const ChartLayerView& view) override;

    // The compare symbol's closes by bar time in ms from a stored chart payload (a later row of
    // the same time wins; rows without a positive time or close are skipped).
    static QHash<qint64, double> parseCloses(const QByteArray& payload);

    void setInputs(const Inputs& inputs) { m_in = inputs; }
    const Inputs& inputs() const { return m_in; }
    // A new symbol (upper-cased, empty for none) forgets the old one's closes; false when the same.
    bool setSymbol(const QString& symbol);
    const QString& symbol() const { return m_symbol; }
    bool setSpreadEnabled(bool on);
    bool spreadEnabled() const { return m_spreadEnabled; }
    // Moves on every change of what the passes draw from.
    uint64_t generation() const { return m_generation; }
    // Forgets the closes; a build still in flight is ignored when it returns.
    void reset();
    // Submits a build of the symbol's stored history of the chart's history key, unless one runs
    // or the stored history is the one applied.
    void rebuild(const QString& historyKey);
    uint64_t jobId() const { return m_jobId; }
    // The result of the job `jobId` names; true when new closes came in (the chart repaints).
    bool onBuilt(std::shared_ptr<void> result);
    // The service said it has no history for the compare symbol (a `SnapshotStore::HistoryGap`
    // and its detail): until closes come the line says why instead of waiting for good. Closes
    // already shown stay; true when what the layer says changed.
    bool noteHistoryMissing(int gap, const QString& detail);
    int historyGap() const { return m_historyGap; }
    // What the compare passes say in place of the closes the service has none of; empty while
    // none was said to be missing.
    QString missingText() const;
    const QHash<qint64, double>& closes() const { return m_closes; }

    // The spread pane takes the bottom of the area under the plot top when it is on and there
    // is room; the height the price pane gives up (0 when no pane).
    float layoutSpreadPane(float plotTop, float plotHeight);
    float spreadPaneTop() const { return m_spreadPaneTop; }
    float spreadPaneHeight() const { return m_spreadPaneHeight; }

    // The bar time key compare closes are held under (seconds become ms).
    static int64_t timeKey(int64_t t) { return t >= 1 && t <= 999999999999LL ? t * 1000 : t; }
    static constexpr uint32_t kColor = 0xffe0479e;

private:
    Inputs m_in;
    QString m_symbol;
    bool m_spreadEnabled = false;
    uint64_t m_generation = 0;
    QHash<qint64, double> m_closes;
    QByteArray m_appliedJson, m_pendingJson;
    uint64_t m_jobId = 0;
    int m_historyGap = 0;
    QString m_historyGapDetail;
    float m_spreadPaneTop = 0, m_spreadPaneHeight = 0;
    Controls m_controls;
};

} // namespace quorvane
