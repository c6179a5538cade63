// The chart's drawings: the drawings, alert lines and touch statistics its owner pushes, the
// selection and the hover, the tools and how clicks become new drawings (the OHLC magnet and the
// Shift constraint), the drags of bodies, edges and anchors, the double-click editors, the
// toolbar strip, and the drawn-level pass with the pictures that spare it while the view moves.
// The chart never writes the store: the drawings raise requests through the chart's signals and
// show what the owner pushes back with `setLevels`.
#pragma once

#include "chart/ChartModes.h"
#include "chart/Viewport.h"
#include "market/LevelObject.h"
#include "render/canvas/SparseImage.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QKeyEvent;
class QMouseEvent;
class SkCanvas;
class SkImage;
class SkSurface;

namespace quorvane {

class ChartCanvasV3;
struct SessionTemplate;
class ChartDrawingTools {
public:
    explicit ChartDrawingTools(ChartCanvasV3& chart);

    using AlertLine = QPair<QString, double>; // (alert id, price)
    // One painted part of a drawing: part 0 the body; for a zone 1 and 2 its edges, for other
    // kinds 1 to 3 the anchors. A segment is hit within 5 px, a rectangle when it holds the point.
    struct LevelHit {
        double x = 0, y = 0, w = 0, h = 0;
        qint64 id = 0;
        int32_t part = 0;
        bool segment = false;
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    };
    // The toolbar strip's controls in the last painted chrome: [left, right] per segment, -1 when
    // absent.
    struct ToolbarEdges {
        float top = -1, bottom = -1;
        float typeL[4], typeR[4], tfL[6], tfR[6], toolL[14], toolR[14];
        float studiesL = -1, studiesR = -1;
        ToolbarEdges() { reset(); }
        void reset() {
            top = bottom = studiesL = studiesR = -1;
            for (float* a : {typeL, typeR})
                for (int i = 0; i < 4; ++i)
                    a[i] = -1;
            for (float* a : {tfL, tfR})
                for (int i = 0; i < 6; ++i)
                    a[i] = -1;
            for (float* a : {toolL, toolR})
                for (int i = 0; i < 14; ++i)
                    a[i] = -1;
        }
    };
    // Stands in for the modal editors' dialogs in tests; null restores the real ones.
    struct PromptSeam {
        std::function<double(const QString& title, const QString& label, double value, double min, double max,
                             int decimals, bool* ok)>
            getDouble;
        std::function<QString(const QString& title, const QString& label, const QString& text, bool* ok)> getText;
        std::function<int(const QString& title, const QString& label, int value, int min, int max, bool* ok)> getInt;
    };
    static void setPromptSeamForTest(const PromptSeam* seam);
    static const PromptSeam* promptSeam();

    // --- what the owner pushes: the drawings, the alert lines and the touch statistics
    void setLevels(const QList<quorvane::LevelObject>& levels);
    const QList<LevelObject>& levels() const { return m_levels; }
    void setAlertLines(const QList<AlertLine>& lines);
    const QList<AlertLine>& alertLines() const { return m_alertLines; }
    // The owner's copy of the store's touch statistics for the chart's symbol, by level id.
    void setLevelTouchSummaries(const QHash<qint64, quorvane::LevelTouchSummary>& summaries);
    const QHash<qint64, LevelTouchSummary>& levelTouchSummaries() const { return m_levelTouchSummaries; }

    // --- selection and hover
    void selectOnly(qint64 id);
    void toggleSelect(qint64 id);
    void clearSelection();
    // Asks the owner to delete every stored drawing; returns how many ids were asked for.
    int clearAllDrawings();
    qint64 primarySelectedId() const { return m_primarySelectedId; }
    const QSet<qint64>& selectedIds() const { return m_selectedIds; }
    qint64 hoveredLevelId() const { return m_hoveredLevelId; }
    uint64_t drawGeneration() const { return m_drawGeneration; }
    uint64_t hoverGeneration() const { return m_hoverGeneration; }
    void setHoveredLevelForShot(long long id);
    // A gesture hides the crosshair: the hovered drawing lets go. True when one was hovered.
    bool clearHover();

    // --- tools, placement and the magnet
    ChartDrawTool drawTool() const { return m_drawTool; }
    // Sets the tool the way the toolbar does (announcing a change).
    void setDrawTool(ChartDrawTool tool);
    double levelPriceAtY(float y) const;
    // The price a measurement's end takes at y: the plot's edge price past the top or bottom, as
    // its time stops at the last bar in view.
    double measurePriceAtY(float y) const;
    int64_t levelTimeAtX(float x) const;
    float levelTimeToXUnclamped(long long timeMs, const CoordinateMapper& mapper, bool& inside) const;
    // The anchor a click at (x, y) places, with the OHLC magnet; true when it snapped. The
    // preview calls the same function, so what is shown is what is placed.
    bool resolvePlacementPoint(float x, float y, double& price, int64_t& timeMs, float& sx, float& sy) const;
    bool applyShiftConstraint(float x, float y, double& price, int64_t& timeMs, float& sx, float& sy) const;
    void applyActiveDrawStyle(LevelObject& obj) const;
    bool magnetSnapsToBarHighForTest(uint64_t row, double& price, bool& snapped, bool& matched) const;
    qint64 levelHitTest(const QPointF& point, int& part) const;
    // The drawing of `hits` under a point (0 none) and its part: a handle (part other than 0)
    // wins over any body, and a segment is hit within 5 px.
    static qint64 hitTest(const QList<LevelHit>& hits, const QPointF& point, int& part);
    void computeZigZagPivots(const LevelObject& obj, std::vector<std::pair<uint64_t, double>>& pivots) const;
    const QList<LevelHit>& levelHits() const { return m_levelHits; }
    int levelDragMode() const { return m_levelDragMode; }
    bool isPlacing() const { return m_placing; }
    int placementClicks() const { return m_placementClicks; }
    bool isMeasuring() const { return m_measuring; }
    double measureStartPrice() const { return m_measureStartPrice; }
    double measureEndPrice() const { return m_measureEndPrice; }
    // The OHLC magnet as the trader left it (read once from the settings).
    bool magnetOn() const;
    void setMagnetOn(bool on);
    bool magnetSnapShown() const { return m_magnetSnapShown; }
    QPointF magnetSnapPoint() const { return m_magnetSnapPoint; }
    QPointF hoverAnchor() const { return m_hoverAnchor; }
    bool drawingHoverCursor() const { return m_drawingHoverCursor; }
    // y of an alert line in the last frame, -1 when it was not painted.
    float alertLineYForTest(const QString& alertId) const;

    // The alert whose price tag of the last frame holds the point, empty for none: pressed, the
    // tag disarms its rule (it stays in the alerts panel to be armed again).
    QString alertTagAt(const QPoint& at) const;
    const QList<std::pair<QRectF, QString>>& alertTagHits() const { return m_alertTagHits; }

    // --- the alert lines in the hand: a press within 4 px of a line painted in the last frame
    // takes it; each move shows it on the tick under the pointer; the release hands it back.
    bool alertPress(const QPoint& at);
    bool alertHolding() const { return !m_alertDragId.isEmpty(); }
    // True when the line moved to another price.
    bool alertMove(const QPoint& at);
    struct AlertRelease {
        QString id;
        double price = 0;
        bool moved = false;
    };
    AlertRelease alertRelease();

    // --- the double-click editors
    void editLevelPrice(const LevelObject& obj);
    void editTextNote(const LevelObject& obj);
    void editFibRatios(const LevelObject& obj);

    // --- the chart's pointer and keys, asked first; each returns true when it took the event
    bool press(QMouseEvent* event, const QPoint& at);
    bool move(QMouseEvent* event, const QPoint& at);
    bool release(const QPoint& at);
    bool doubleClick(const QPoint& at, const QPoint& globalAt);
    void hover(const QPoint& at);
    bool key(QKeyEvent* event);
    // A press on the toolbar strip becomes the control's action.
    bool toolbarPress(const QPoint& at);
    // A right click on a drawing selects it (a selected group keeps its selection) and opens its
    // menu; false when no drawing lies under the point.
    bool contextMenuAt(const QPoint& at, const QPoint& globalAt);
    // A drawing gesture whose release never comes is over; a moved copy stays until the next push.
    void endDrag();
    // The gesture and a half-placed drawing too: they belong to the symbol and bars they began on.
    void cancelPlacement();

    // --- the passes
    // The tail's drawn-level pass: every drawing, the preview, the ruler and the hover card, from
    // the drawings' picture where it still holds.
    void paintPass(SkCanvas* canvas);
    void drawLevels(SkCanvas* canvas);
    void drawPlacementPreview(SkCanvas* canvas);
    void drawLevelHoverCard(SkCanvas* canvas, const LevelTouchSummary& summary, float x, float y,
                            const LevelObject& obj);
    void drawToolbarStrip(SkCanvas* canvas);
    const ToolbarEdges& toolbarEdges() const { return m_toolbar; }
    void clearToolbarEdges() { m_toolbar.reset(); }
    // What the drawings are and how they look, without where the view is: the part of the key a
    // pan leaves alone; zero while a preview or a measurement follows the pointer.
    uint64_t contentKey() const;
    // The raster right after the drawn-level pass, so that a crosshair move repaints only what
    // follows the pass instead of every drawing again. Kept from `raster` (null: dropped) while
    // there is something drawn.
    void keepLevelsSnapshot(SkSurface* raster);
    const sk_sp<SkImage>& levelsSnapshot() const { return m_levelsSnapshot; }
    uint64_t levelsKey() const { return m_levelsKey; }
    void dropLevelsSnapshot();
    // Drops the snapshot and the drawings' picture: the next pass paints every drawing.
    void dropPictures();
    // The pass and the frames keyed on the drawings paint again.
    void invalidate() { ++m_drawGeneration; }
    int levelsPassRunsForTest() const { return m_levelsPassRuns; }
    int drawingsShiftedFramesForTest() const { return m_drawingsShiftedFrames; }

private:
    enum class LevelsPart : uint8_t { All, Spanning, Anchored };
    bool drawLevelsShifted(SkCanvas* canvas);
    void drawLevelsThroughLayer(SkCanvas* canvas);
    sk_sp<SkImage> paintLevelsPart(SkCanvas* canvas, LevelsPart part, sk_sp<SkImage> reuse);
    bool levelsPartTakes(LevelKind kind) const;
    void buildAndRequest(LevelObject obj);
    float gannUnit() const;
    int64_t futureSlotMs() const;
    int64_t nextSlotStartMs(int64_t startMs) const;
    bool barsKeepToSession() const;

    ChartCanvasV3& m_chart;

    // What the owner pushed, the selection and the hover.
    QList<LevelObject> m_levels;
    QList<AlertLine> m_alertLines;
    QHash<qint64, LevelTouchSummary> m_levelTouchSummaries;
    qint64 m_primarySelectedId = 0;
    QSet<qint64> m_selectedIds;
    qint64 m_hoveredLevelId = 0;
    uint64_t m_drawGeneration = 0;
    uint64_t m_hoverGeneration = 0;

    // The tool, the gestures and the placement.
    ChartDrawTool m_drawTool = ChartDrawTool::None;
    int m_levelDragMode = 0;
    QPoint m_dragPressPoint;
    double m_dragAnchorPrice = 0;
    bool m_placing = false;
    double m_anchor1Price = 0, m_anchor2Price = 0;
    int64_t m_anchor1Ms = 0, m_anchor2Ms = 0;
    int m_placementClicks = 0;
    bool m_measuring = false;
    double m_measureStartPrice = 0, m_measureEndPrice = 0;
    int64_t m_measureStartMs = 0, m_measureEndMs = 0;
    mutable bool m_magnetOn = true, m_magnetLoaded = false;
    mutable QPointF m_magnetSnapPoint{-1, -1};
    mutable bool m_magnetSnapShown = false;
    // Whether the recent bars all lie in the regular session, for the newest bar it was read at.
    mutable int64_t m_sessionReadAtMs = -1;
    mutable const SessionTemplate* m_sessionReadFor = nullptr;
    mutable bool m_sessionOnly = false;
    QPointF m_hoverAnchor{-1, -1};
    bool m_drawingHoverCursor = false;
    QPointF m_marqueeCorner;
    double m_dragPriceOffsets[2] = {0, 0};
    int64_t m_dragTimeOffset = 0;
    LevelObject m_dragOriginal;
    QHash<qint64, LevelObject> m_groupDragCopies;
    QList<LevelHit> m_levelHits;
    QHash<QString, float> m_alertLineY;
    QList<std::pair<QRectF, QString>> m_alertTagHits; // a tag grown by 3 px, its alert
    QString m_alertDragId;
    double m_alertDragPrice = 0;
    bool m_alertDragMoved = false;
    bool m_alertDragGone = false;
    ToolbarEdges m_toolbar;

    // The pictures of the pass.
    sk_sp<SkImage> m_levelsSnapshot;
    uint64_t m_levelsKey = 0;
    // The drawings alone on a transparent layer, so that a tick moving the forming candle under
    // them composes the layer again instead of painting every drawing.
    sk_sp<SkImage> m_drawingsLayer;
    uint64_t m_drawingsKey = 0;
    // While the chart is dragged or flung the drawings are not painted again every frame: those
    // tied to times move with the bars as a shifted image, those spanning the plot (levels,
    // zones, alert lines) keep their x, and both follow the price axis. The view at rest paints
    // them once more.
    LevelsPart m_levelsPart = LevelsPart::All;
    struct PanDrawings {
        SparseImage spanning, anchored;
        SparseImage together; // both parts in one, while they move alike (a drag of the price axis)
        uint64_t key = 0;
        CoordinateMapper mapper;
        QList<LevelHit> spanningHits, anchoredHits;
        QHash<QString, float> alertY;
        QList<std::pair<QRectF, QString>> alertTags;
    };
    PanDrawings m_panDrawings;
    int m_drawingsShiftedFrames = 0;
    int m_levelsPassRuns = 0;
};

} // namespace quorvane
