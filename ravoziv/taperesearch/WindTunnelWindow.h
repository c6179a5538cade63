// The study wind tunnel: a rule on one line of a chart's study, measured over months of the
// recorded bars of the chart's symbol and timeframe. Pages are read one after another, merged,
// and the study recomputed off the GUI thread (on Heikin-Ashi bars where the chart shows them);
// each firing's moves 5, 15 and 60 bars on are set against every bar's, and a sample of firings
// is re-run on only its own history to catch a study that looks ahead. A firing replays in the
// film room.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chart/ChartPartsPointer.h"
#include "core/LocaleText.h"
#include "market/SteadyClock.h"
#include "render/PerfPanel.h"
#include "taperesearch/WindTunnelTape.h"
#include "studies/StudyBench.h"
#include "studies/WindTunnel.h"

class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QTimer;

namespace quorvane {

class PanelDataFetcher;

// The verdict banner's text colour on its background: the theme's primary text unless both
// are dark, then a light one.
QColor verdictTextOn(const QColor& background);

class WindTunnelWindow : public PerfPanel {
    Q_OBJECT
public:
    enum State : int { Idle = 0, Reading = 1, Computing = 2, Done = 3, NoAnswer = 4 };
    struct Outcome {
        std::string error;
        std::vector<std::string> lineNames;
        studies::tunnel::Report report;
        uint32_t lookAheadRuns = 0;
        uint32_t lookAheadDiffered = 0;
        int64_t fromSec = 0;
        int64_t toSec = 0;
    };
    using OutcomePtr = std::shared_ptr<const Outcome>;
    using BarsPtr = std::shared_ptr<const std::vector<studies::Bar>>;
    static constexpr int kStripHeight = 52;
    static constexpr int64_t kCacheMs = 899999;
    static constexpr int kPageTimeoutMs = 60000;

    explicit WindTunnelWindow(QWidget* parent = nullptr);
    ~WindTunnelWindow() override;

    void setTarget(ChartParts* chart, quint64 studyId);
    void run();
    bool replayFiring(int row);
    // A computation's result; one of a superseded run is dropped.
    void onComputed(quint64 runNumber, OutcomePtr outcome);

    // The rule as asked: the study's own line names (empty for an unnamed line), the trigger, the
    // level and the side by their choice, so that its words are written in the desk's language
    // whenever it is shown, also after a language switch.
    struct RuleAsked {
        QString line, line2;
        int trigger = 0;
        double value = 0;
        bool readShort = false;
    };
    RuleAsked ruleAsked() const;
    static QString ruleText(const RuleAsked& rule);

    QString statusText() const;
    QString specText() const;
    QString whenText(int64_t seconds, const QString& format) const;

    // The self-test harness's handles.
    void setBenchForTest(const studies::StudyBench& bench, quint64 studyId, const QString& symbol,
                         const QString& timeframe);
    void setBarsForTest(std::vector<studies::Bar> bars);
    void setSpecForTest(int line, int trigger, double value, int line2, bool goLong);
    void setSteadyClockForTest(std::function<int64_t()> clock) { m_steady.set(std::move(clock)); }
    int firingsForTest() const;
    QString verdictForTest() const;
    int lookAheadDifferedForTest() const;

    State state() const { return m_state; }
    QString errorText() const { return m_error.text(); }
    quint64 runNumber() const { return m_runNumber; }
    int pageTotal() const { return m_pageTotal; }
    int pagesLeft() const { return int(m_pages.size()); }
    const std::vector<windtunnel::Page>& pages() const { return m_pages; }
    BarsPtr cachedBars() const { return m_bars; }
    int64_t leftOutCount() const { return m_leftOut; }
    bool firstHand() const { return m_firstHand; }
    OutcomePtr outcome() const { return m_outcome; }
    int firstRowShown() const { return m_firstRow; }
    PanelDataFetcher* fetcher() const { return m_fetcher; }
    QPushButton* runButton() const { return m_runButton; }
    QComboBox* lineChooser() const { return m_lineChooser; }
    QComboBox* triggerChooser() const { return m_triggerChooser; }
    QComboBox* secondLineChooser() const { return m_line2Chooser; }
    QComboBox* directionChooser() const { return m_directionChooser; }
    QComboBox* lookbackChooser() const { return m_lookbackChooser; }
    QDoubleSpinBox* valueBox() const { return m_valueBox; }
    QTimer* repaintTimer() const { return m_repaintTimer; }
    const std::vector<QRect>& rowRects() const { return m_rowRects; }

signals:
    void replayRequested(const QString& symbol, qint64 fromMs, qint64 toMs, const QString& contextLine);

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Snapshot {
        QString studyName;
        RuleAsked rule;
        QString symbol, timeframe;
        int64_t barSeconds = 60;
        bool firstHand = true;
        int64_t leftOut = 0;
    };
    void buildUi();
    void onTriggerChanged(int trigger);
    void refreshLines(const studies::StudyBench& bench);
    // The choosers' words in the current language (a switch leaves a combo box's items as they were).
    void writeChooserTexts();
    studies::StudyBench takeBench() const;
    void fail(const LocaleText& message);
    void fetchNextPage();
    void onPage(const QByteArray& body);
    void onPageFailed(int status);
    void mergeAndCompute();
    void startCompute();
    void setBusy(bool busy);
    // Report painting (WindTunnelWindow_Report.cpp).
    void paintReport(QPainter& p, int W, int H, int h);
    int paintHorizonTable(QPainter& p, int W, int y3);
    void paintSidePanels(QPainter& p, int W, int t);
    void paintFiringList(QPainter& p, int W, int H, int t);

    // The strip.
    QComboBox* m_lineChooser = nullptr;
    QComboBox* m_triggerChooser = nullptr;
    QDoubleSpinBox* m_valueBox = nullptr;
    QComboBox* m_line2Chooser = nullptr;
    QComboBox* m_directionChooser = nullptr;
    QComboBox* m_lookbackChooser = nullptr;
    QPushButton* m_runButton = nullptr;
    std::vector<QString> m_lineNames; // the study's names of the choosers' lines, empty if unnamed
    QString m_choosersLocale;         // the language the choosers' words were written in
    // The target.
    ChartPartsPointer m_chart;
    std::optional<studies::StudyBench> m_testBench;
    quint64 m_studyId = 0;
    QString m_studyName;
    QString m_symbol;
    QString m_timeframe;
    int64_t m_barSeconds = 60;
    // The tape.
    PanelDataFetcher* m_fetcher = nullptr;
    QString m_cacheKey;
    // When the kept tape was read, on the steady clock: its age is a duration, whatever the
    // machine's clock does between two runs.
    int64_t m_cacheSteadyMs = 0;
    SteadyClockSeam m_steady;
    BarsPtr m_bars;
    std::vector<windtunnel::PendingBar> m_pending;
    int64_t m_leftOut = 0;
    std::vector<windtunnel::Page> m_pages;
    int m_pageTotal = 0;
    bool m_firstHand = true;
    bool m_testBars = false;
    // The run.
    State m_state = Idle;
    LocaleText m_error; // written again in the desk's language after a switch
    quint64 m_runNumber = 0;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    std::shared_ptr<std::atomic<int>> m_progressDone;
    std::shared_ptr<std::atomic<int>> m_progressTotal;
    QTimer* m_repaintTimer = nullptr;
    OutcomePtr m_outcome;
    Snapshot m_snapshot;
    // The firing list.
    int m_firstRow = 0;
    std::vector<QRect> m_rowRects;
    std::vector<int> m_rowFirings;
};

} // namespace quorvane
