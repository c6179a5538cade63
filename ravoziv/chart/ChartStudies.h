// The chart's studies: the list it owns and the operations that change it, their computation
// (a job on the build pool, or resumed over the bars at frame time), the layout of the sub-panes
// and the drag of the dividers between them, the folding boxes over the plot, and the saved forms.
// The chart holds one and hands its owners this object.
#pragma once

#include "chart/ChartStudyBars.h"
#include "chart/ChartTrendPanel.h"
#include "chart/StudyListFormat.h"
#include "chart/StudyPane.h"
#include "studies/StudyTypes.h"

#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SkCanvas;
struct SkRect;

namespace quorvane {

class ChartCanvasV3;
namespace studies {
class StudyManager;
struct InputRow;
struct StudyBench;
struct TrendArchitectPanel;
} // namespace studies

class ChartOptionsChain;
class OptionOverlaysPainter;
class VolConesPainter;
struct StudyOverlayFrame;

class ChartStudies {
public:
    explicit ChartStudies(ChartCanvasV3& chart);
    ~ChartStudies();
    ChartStudies(const ChartStudies&) = delete;
    ChartStudies& operator=(const ChartStudies&) = delete;

    // --- the list
    uint64_t addStudy(const QString& typeId);
    void removeStudy(uint64_t id);
    bool hasStudyType(const QString& typeId) const;
    // Adds the type anew in place of every instance of it, their inputs, panes and weights kept.
    uint64_t reloadStudyType(const QString& typeId);
    void moveSubpane(uint64_t id, int delta);
    void clearStudies();
    // Shows or hides one study (the legend's eye button); layout and overlays follow.
    void setStudyVisible(uint64_t id, bool visible);
    int studyCount() const;
    QList<QPair<QString, quint64>> activeStudies() const;
    studies::StudyBench studyBench() const;
    std::vector<studies::InputRow> studyInputs(uint64_t id) const;
    void setStudyInput(uint64_t id, const std::string& name, const studies::InputValue& value);
    const studies::StudyManager* studyManager() const { return m_studyManager.get(); }
    // Whether any study is on the chart.
    bool any() const;

    // --- computation
    void rebuildStudiesAsync();
    void onStudiesBuilt(quint64 job, std::shared_ptr<void> result);
    // The frame-time pass: resumes over the bars that moved, or computes in full.
    void rebuildStudies();
    // New bars landed: a job submitted over the previous ones is void; the studies compute again
    // on the pool unless the next frame resumes over these.
    void noteWorkspaceApplied();
    uint64_t computeStudyConfigHash() const;
    // The chart's bars as the studies read them (Heikin-Ashi family or real prices), the newest
    // one as it stands with the live prints folded in.
    void fillStudyBars(std::vector<studies::Bar>& out) const;
    uint64_t studiesJobId() const { return m_studiesJobId; }
    uint64_t studiesValidGeneration() const { return m_studiesValidGeneration; }
    uint64_t studyOutputsGeneration() const;
    // Changes whenever the studies' values at the forming bar moved with live prints.
    uint64_t studyLiveGeneration() const { return m_studyBars.generation(); }
    // Changes with every edit of the list that moves what is drawn (order, weights, inputs).
    uint64_t studyConfigGeneration() const { return m_studyConfigGeneration; }
    bool studiesCurrent() const { return m_studiesCurrent; }
    uint64_t syncStudyComputes() const { return m_syncStudyComputes; }

    // --- sub-panes, legends and the dividers between the panes
    // Lays the sub-panes out under the price pane, taking their height off `remaining`.
    void layoutStudyPanes(float& remaining);
    const std::vector<StudyPane>& studyPanes() const { return m_studyPanes; }
    int hiddenStudyPanes() const { return m_hiddenStudyPanes; }
    bool studyPaneOverflow() const { return m_studyPaneOverflow; }
    const std::vector<StudyLegendHit>& legendHits() const;
    const std::vector<StudyPaneCtrlHit>& paneCtrlHits() const;
    int subpaneDividerAt(float x, float y) const;
    int dividerDragIndex() const { return m_dividerDragIndex; }
    bool dividerHover() const { return m_dividerHover; }
    // Divider gestures; each returns true when it took the event.
    bool dividerPress(const QPoint& at);
    bool dividerMove(Qt::MouseButtons buttons, const QPoint& at);
    bool dividerDoubleClick(const QPoint& at);
    void dividerHoverAt(const QPoint& at);
    // The pointer left the chart: the divider cursor goes with it.
    void clearDividerHover();
    void endDividerDrag();

    // --- the Trend Architect table and the boxes that fold to their title row
    bool trendArchitectActive();
    QRectF trendPanelRect() const { return m_trendPanelRect; }
    // The table's place as last drawn, and its title row (empty where it was not drawn).
    void setTrendPanelRect(const QRectF& rect, const QRectF& title);
    // The trader's choice, read once from the settings and kept there.
    bool isTrendPanelHidden() const;
    void setTrendPanelHidden(bool hidden);
    // The key that shows and hides the table.
    void toggleTrendPanel();
    // The table is a row of the layer list of its own (TrendTableLayer), drawn over the chrome and
    // following the prints without the chrome, unless studies the chrome draws over the whole
    // plot share it: the chrome then draws it among them, in study order, as they overlap.
    bool trendTableOwnRow() const { return !hasViewportAnchoredChromeStudy(true); }
    // The panel the table shows (the topmost visible Trend Architect's), null while none is shown.
    const studies::TrendArchitectPanel* shownTrendPanel();
    // Where the table goes on this frame, clear of the statistics box and the gamma plates, and a
    // key of everything that decides it besides the panel's rows.
    // The boxes it tried on the way are added to `path` when given.
    TrendTablePlace placeTrendTable(const studies::TrendArchitectPanel& panel,
                                    std::vector<TrendTablePlaceStep>* path = nullptr) const;
    uint64_t trendTablePlaceKey() const;
    // The same key without the gamma plates (the plot, the newest bars, the fold, the statistics
    // box, the theme and the typeface), and whether the boxes a search tried for rows and a room
    // that have not changed since meet what the table keeps clear of as they did then, so that
    // the search would end where it ended. The plates move with every level and every range the
    // chart eases through, mostly far from the table.
    uint64_t trendTableRoomKey() const;
    bool trendTablePathHolds(const std::vector<TrendTablePlaceStep>& path) const;
    // Draws the table at its place and returns the box drawn.
    SkRect drawTrendTable(SkCanvas* canvas, const studies::TrendArchitectPanel& panel,
                          const TrendTablePlace& place) const;
    // The boxes drawn over the plot that fold to their title row with a click on it; the fold
    // is remembered across restarts.
    enum class FoldingBox { TrendTable, SessionStats };
    bool isBoxFolded(FoldingBox box) const;
    void setBoxFolded(FoldingBox box, bool folded);
    // The title row of the box as last drawn (empty where the box is not drawn).
    QRectF boxTitleRect(FoldingBox box) const;

    // --- the chart-drawn studies: the options chain the option studies draw from
    // (ChartOptionsChain), the painters of the option overlays and the cones, and the dispatch of
    // the option, volatility, structure and session rows (ChartCanvasV3_Structure.cpp)
    ChartOptionsChain& optionsChain() const { return *m_optionsChain; }
    OptionOverlaysPainter& optionOverlays() const { return *m_optionOverlays; }
    VolConesPainter& volCones() const { return *m_volCones; }
    // What the chart-drawn studies are handed for the frame as it stands.
    StudyOverlayFrame overlayFrame() const;
    // The rows of the static overlay: every visible chart-drawn study's pass, in list order.
    void drawStudyOverlays(SkCanvas* canvas);
    // Lines, bands and dots of the price-pane studies, recorded with the chart layer.
    void renderOverlayStudies(SkCanvas* canvas) const;
    // With overPlotOnly, only the studies the chrome draws over the whole plot (not the Trend
    // Architect table, which keeps to its corner).
    bool hasViewportAnchoredChromeStudy(bool overPlotOnly = false) const;
    // What the studies the chrome draws (over the plot and the Trend Architect table) draw from
    // beyond what the chrome keys on anyway, each as its painter keys it: a print that changes
    // nothing they draw leaves it as it was.
    uint64_t chromeStudiesKey() const;
    bool hasExpensiveFills() const;

    // --- the sub-panes and legends as painted by their layers (StudyPaneLayer, StudyLegendLayer),
    // with their images' cache hits and misses for tests and benchmarks
    void renderSubpaneStudies(SkCanvas* canvas);
    void renderStudyLegends(SkCanvas* canvas);
    uint64_t subpaneCacheMisses() const;
    uint64_t legendCacheMisses() const;
    const QImage& subpaneRasterForTest() const;
    bool hasSubpaneImage() const;

    // --- saved forms
    QByteArray serializeStudies() const;
    QByteArray exportStudyTemplate() const;
    bool importStudyTemplate(const QByteArray& bytes, QString& error);
    // `placed` as restoreStudyList gives it.
    void restoreStudies(const QByteArray& bytes, std::vector<int64_t>* placed = nullptr);
    // Brings back the saved studies whose type has come since they were read (a plug-in trusted
    // or built in this run); the ones still missing stay held.
    void restoreHeldStudies();

private:
    // What the table keeps clear of: the statistics box and the gamma levels' plates.
    QList<QRectF> trendTableKeepsClearOf() const;
    void ensureStudyManager();
    void noteStudiesChanged();
    uint64_t studyBarsKey() const;
    studies::BarSeries studySeriesOf(const std::vector<studies::Bar>& bars) const;
    bool studiesResumeOverCurrentBars();

    ChartCanvasV3& m_chart;
    std::unique_ptr<studies::StudyManager> m_studyManager;
    // Saved entries whose type this run could not create (a plug-in that did not load): written
    // back with the list so the study, its inputs and pane return once the type is there again.
    QJsonArray m_heldStudies;
    // The pickers of the chart's studies that name a held entry.
    std::vector<HeldStudyLink> m_heldLinks;
    ChartOptionsChain* m_optionsChain = nullptr; // a child of the chart
    std::unique_ptr<OptionOverlaysPainter> m_optionOverlays;
    std::unique_ptr<VolConesPainter> m_volCones;
    uint64_t m_studiesValidGeneration = 0;
    uint64_t m_studiesJobId = 0;
    uint64_t m_studiesJobWorkspaceGeneration = 0;
    uint64_t m_studiesJobConfigHash = 0;
    bool m_studiesCurrent = false;
    uint64_t m_studyConfigGeneration = 0;
    uint64_t m_syncStudyComputes = 0;
    std::vector<studies::Bar> m_studyBarBuffer;
    // What the studies were last computed over.
    ChartStudyBars m_studyBars;
    std::vector<StudyPane> m_studyPanes;
    float m_studyPaneHeight = 0;
    float m_studyPanesTotal = 0;
    int m_hiddenStudyPanes = 0;
    bool m_studyPaneOverflow = false;
    QRectF m_trendPanelRect;
    // Dragging a divider between panes re-weighs them from the weights saved at the press.
    int m_dividerDragIndex = -1;
    int m_dividerPressY = 0;
    float m_dividerUnitHeight = 0;
    float m_dividerAreaHeight = 0;
    std::vector<uint64_t> m_dividerPaneIds;
    std::vector<double> m_dividerPaneWeights;
    bool m_dividerHover = false;
    mutable bool m_trendPanelHidden = false;
    mutable bool m_trendPanelHiddenLoaded = false;
    mutable bool m_boxFolded[2] = {false, false};
    mutable bool m_boxFoldedLoaded[2] = {false, false};
    QRectF m_boxTitle[2];
};

} // namespace quorvane
