// Dealer gamma's key levels on the price pane, in the scene tail: a line and a plate per level in
// view (the walls, the flip, ...), edge markers for those beyond it, or the status line while no
// levels came. A plate says how many other reads agree with its level: the visible profile's
// point of control or value-area edge, and outsized liquidity resting in the book. The plates keep
// clear of the session box and of each other; the chart hands it the frame, the lanes and what
// the agreement is read from.
#pragma once

#include "chart/ChartEdgeLanes.h"
#include "chart/ChartLayer.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class SkCanvas;

namespace quorvane {

class ChartGexData;
class DepthHeatLayer;
class VolumeProfileLayer;
struct ChartTheme;
struct CoordinateMapper;
struct FrameKey;
struct RavozivGexLevel;
struct VisibleVolumeProfile;

class GexLevelsLayer final : public ChartLayer {
public:
    using RestingLevel = QPair<double, uint32_t>; // (price, size)
    struct Confluence {
        int agree = 1;
        QString text;
    };
    // One painted level plate of the last frame (y of its label, its box, whether it was shown).
    struct PlateHit {
        float lineY = 0, labelY = 0, left = 0, right = 0;
        bool shown = false;
        int agree = 1;
    };
    // One level beyond the range shown, as its marker of the last frame stands stacked at the
    // plot's top or bottom edge: the plate its arrow and words sit on.
    struct MarkerHit {
        float left = 0, top = 0, right = 0, bottom = 0;
        bool above = false;
    };
    struct Inputs {
        float plotLeft = 0, plotTop = 0, plotWidth = 0, plotHeight = 0;
        double shownLo = 0, shownHi = 0;
        uint64_t visibleCount = 0;
        double tickSize = 0;
        int decimals = 2; // of a price at the tick
        QString symbol;
        ChartEdgeLanes lanes;
        // The session box of the last frame: left, top, right, bottom (all 0 when none).
        float sessionBox[4] = {0, 0, 0, 0};
        // Where agreement is read: the visible profile (handed its frame) and the book's shelves.
        const VolumeProfileLayer* profiles = nullptr;
        const DepthHeatLayer* heat = nullptr;
        int64_t nowMs = 0;
        const ChartTheme* theme = nullptr;
    };

    explicit GexLevelsLayer(const ChartGexData& data) : m_data(data) {}
    void setInputs(const Inputs& inputs) { m_in = inputs; }

    ChartPass pass() const override { return ChartPass::GexLevels; }
    // The levels pushed, the frame handed and the reads the plates' agreement comes from.
    uint64_t contentKey(const ChartLayerView& view) const override;
    // Everything the levels' pixels follow (the pushed levels, the frame, the lanes and the
    // session box, the theme, the language and the agreement each plate says): while it holds,
    // a kept frame leaves the lines, plates and edge markers where they are. 0 while nothing is
    // drawn.
    uint64_t keptKey(const ChartLayerView& view) const override;
    // The levels while they are switched on.
    void paint(SkCanvas* canvas, const ChartLayerView& view) override;

    // Which of the profile's point of control, value-area high or low (the nearest within `tol`)
    // and the largest shelf within `tol` agree with `price`, and their names.
    static Confluence confluenceFor(double price, double tol, double poc, double vah, double val,
                                    const QList<RestingLevel>& shelves);
    // 1 plus the reads agreeing with a wall or flip in view; 1 for other levels.
    int agreeFor(const RavozivGexLevel& level, const VisibleVolumeProfile& profile,
                 const QList<RestingLevel>& shelves) const;
    // The alert rows of the levels as the right-click menu offers them, highest first.
    QStringList alertEntries() const;
    // The menu's "Alert at a Gamma Level" rows (bold where others agree) while a range is shown;
    // choosing one asks the owner for an alert at its price.
    std::vector<ChartLayerMenuEntry> menuEntries(const ChartLayerView& view, float x, float y) const override;
    void setOnAlert(std::function<void(double price)> onAlert) { m_onAlert = std::move(onAlert); }

    void paint(SkCanvas* canvas, const CoordinateMapper& mapper) const;
    const std::vector<PlateHit>& plates() const { return m_plates; }
    const std::vector<MarkerHit>& markers() const { return m_markers; }
    // How often a plate's words were drawn as glyphs rather than laid from a piece (for tests
    // and benchmarks).
    uint64_t plateGlyphDraws() const { return m_plateGlyphDraws; }

private:
    void addPlaceTerms(FrameKey& k) const;
    struct AlertRow {
        double price = 0;
        QString text;
        int agree = 1;
    };
    std::vector<AlertRow> alertRows() const;
    const VisibleVolumeProfile& visibleProfile() const;
    const QList<RestingLevel>& shelvesInView() const;

    const ChartGexData& m_data;
    Inputs m_in;
    mutable std::vector<PlateHit> m_plates;
    mutable std::vector<MarkerHit> m_markers;
    mutable uint64_t m_plateGlyphDraws = 0;
    std::function<void(double)> m_onAlert;
};

} // namespace quorvane
