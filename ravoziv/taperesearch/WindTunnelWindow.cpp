// The wind tunnel's strip, tape reading and run; see WindTunnelWindow.h. The report it paints
// is WindTunnelWindow_Report.cpp.
#include "taperesearch/WindTunnelWindow.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

#include "chart/ChartParts.h"
#include "chart/ChartStudies.h"
#include "core/DisplayClock.h"
#include "core/FigureSpinBox.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "data/PanelDataFetcher.h"
#include "market/ChartFetchSymbol.h"
#include "market/Timeframe.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"

namespace quorvane {
namespace {

namespace tunnel = studies::tunnel;

// Runs one study over weeks of recorded bars and reports what followed each time a chosen rule
// fired. run() checks the target, then reuses the cached tape or fetches pages one at a time;
// mergeAndCompute joins them and startCompute hands a TunnelJob to the thread pool. The result
// returns to onComputed on the application's thread, where a run number tells the latest run from
// older ones. m_state guards the steps, so a reply that arrives outside Reading is ignored. The
// position of a text in this table is the trigger number used throughout.
const char* const kTriggerTexts[7] = {"crosses above",
                                      "crosses below",
                                      "crosses above the line",
                                      "crosses below the line",
                                      "price closes above it",
                                      "price closes below it",
                                      "turns on"};

// Finds a study by id and returns a pointer into `bench`, so it is good only while that bench
// lives. `index` is written on a hit alone and also addresses the bench's parallel lists.
const studies::StudyConfigItem* benchItem(const studies::StudyBench& bench, quint64 id, size_t* index = nullptr) {
    for (size_t i = 0; i < bench.config.size(); ++i)
        if (bench.config[i].id == id) {
            if (index)
                *index = i;
            return &bench.config[i];
        }
    return nullptr;
}

// One computation with its own copy of the settings and shared ownership of bars, flag and
// counters. It touches no widget, so it can run on a pool thread and outlive the window.
struct TunnelJob {
    tunnel::Setup setup;
    tunnel::Spec spec;
    bool goLong = true;
    WindTunnelWindow::BarsPtr bars;
    bool realBars = true;
    std::shared_ptr<std::atomic<bool>> cancel;
    std::shared_ptr<std::atomic<int>> done;
    std::shared_ptr<std::atomic<int>> total;

    // Gives an outcome holding either an error or a report. It is const because the pool's lambda,
    // not being mutable, holds the job as const.
    WindTunnelWindow::OutcomePtr operator()() const {
        auto out = std::make_shared<WindTunnelWindow::Outcome>();
        // Filled before anything can return, so an outcome that carries an error has marked hours
        // too.
        out->report.hourMean.fill(studies::kNoValue);
        const std::vector<studies::Bar>& recorded = *bars;
        // The chart feeds its studies Heikin-Ashi bars when it shows them; so does the tunnel,
        // while every move is measured on what really traded.
        std::vector<studies::Bar> smoothed;
        if (!realBars)
            smoothed = tunnel::heikinAshi(recorded);
        // Firings are found as indexes in this series and then measured in `recorded`, so the two
        // must match bar for bar.
        const std::vector<studies::Bar>& computing = realBars ? recorded : smoothed;
        // The counters only feed a progress text and order no other data, so relaxed stores are
        // enough.
        const tunnel::Lines lines = tunnel::computeLines(setup, computing, cancel.get(), [this](int d, int t) {
            done->store(d, std::memory_order_relaxed);
            total->store(t, std::memory_order_relaxed);
        });
        out->lineNames = lines.names;
        if (!lines.error.empty()) {
            out->error = lines.error;
            return out;
        }
        // Detection and evaluation must get the same warm-up count, and it also sets where the
        // reported period starts.
        const size_t warm = tunnel::warmup(computing.size());
        const std::vector<size_t> firings = tunnel::detect(lines, computing, spec, warm);
        out->report = tunnel::evaluate(recorded, firings, goLong, setup.barSeconds, warm, {});
        const uint64_t look = tunnel::lookAhead(setup, computing, lines, firings, 20, cancel.get());
        // Two counts come packed in one number: runs in the low 32 bits, differing runs in the
        // high 32. (2 << 32) | 20 means 20 runs of which 2 differed.
        out->lookAheadRuns = uint32_t(look & 0xffffffffu);
        out->lookAheadDiffered = uint32_t(look >> 32);
        if (warm < recorded.size())
            out->fromSec = recorded[warm].time;
        // A bar's time is its start, so the period ends one bar length after the last one.
        if (!recorded.empty())
            out->toSec = recorded.back().time + setup.barSeconds;
        return out;
    }
};

} // namespace

// The flag and the counters are shared pointers because a pool job may still use them after the
// window is destroyed.
WindTunnelWindow::WindTunnelWindow(QWidget* parent)
    : PerfPanel(parent), m_fetcher(new PanelDataFetcher(this)), m_cancel(std::make_shared<std::atomic<bool>>(false)),
      m_progressDone(std::make_shared<std::atomic<int>>(0)), m_progressTotal(std::make_shared<std::atomic<int>>(0)),
      m_repaintTimer(new QTimer(this)) {
    setMinimumSize(640, 560);
    // Qt no longer clears the background before painting, so the paint code has to cover the whole
    // area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &WindTunnelWindow::onPage);
    connect(m_fetcher, &PanelDataFetcher::failed, this,
            [this](const QString&) { onPageFailed(m_fetcher->lastHttpStatus()); });
    // Progress is never signalled across threads: this timer polls it while a run is under way.
    m_repaintTimer->setInterval(150);
    connect(m_repaintTimer, &QTimer::timeout, this, &PerfPanel::markContentDirty);
    buildUi();
}

WindTunnelWindow::~WindTunnelWindow() {
    // A computation still running stops at its next check; its result has nowhere to go.
    m_cancel->store(true);
}

void WindTunnelWindow::buildUi() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* strip = new QWidget(this);
    strip->setFixedHeight(kStripHeight);
    dense::applyParamStrip(strip);
    auto* rows = new QVBoxLayout(strip);
    rows->setContentsMargins(8, 1, 8, 1);
    rows->setSpacing(0);
    auto* row1 = new QHBoxLayout;
    row1->setSpacing(6);
    row1->addWidget(new QLabel(tr_("LINE"), strip));
    m_lineChooser = new QComboBox(strip);
    m_lineChooser->setMinimumWidth(120);
    row1->addWidget(m_lineChooser);
    row1->addWidget(new QLabel(tr_("FIRES WHEN IT"), strip));
    m_triggerChooser = new QComboBox(strip);
    // Blank entries fix the count and order; writeChooserTexts fills in the words, here and
    // whenever they are written again.
    for (int i = 0; i < int(std::size(kTriggerTexts)); ++i)
        m_triggerChooser->addItem(QString());
    row1->addWidget(m_triggerChooser);
    m_valueBox = new FigureSpinBox(strip);
    m_valueBox->setRange(-1e9, 1e9);
    m_valueBox->setDecimals(4);
    m_valueBox->setFixedWidth(96);
    row1->addWidget(m_valueBox);
    m_line2Chooser = new QComboBox(strip);
    m_line2Chooser->setMinimumWidth(110);
    row1->addWidget(m_line2Chooser);
    row1->addStretch();
    auto* row2 = new QHBoxLayout;
    row2->setSpacing(6);
    row2->addWidget(new QLabel(tr_("READ IT AS"), strip));
    m_directionChooser = new QComboBox(strip);
    m_directionChooser->addItem(QString());
    m_directionChooser->addItem(QString());
    row2->addWidget(m_directionChooser);
    row2->addWidget(new QLabel(tr_("OVER THE LAST"), strip));
    m_lookbackChooser = new QComboBox(strip);
    // The item data is the number of weeks that run() reads, so the shown text can change freely.
    m_lookbackChooser->addItem(QString(), 4);
    m_lookbackChooser->addItem(QString(), 13);
    m_lookbackChooser->addItem(QString(), 26);
    m_lookbackChooser->setCurrentIndex(1);
    // Needs the trigger, direction and lookback choosers to exist with their entries in place.
    writeChooserTexts();
    row2->addWidget(m_lookbackChooser);
    m_runButton = new QPushButton(tr_("RUN"), strip);
    m_runButton->setFixedWidth(64);
    row2->addWidget(m_runButton);
    row2->addStretch();
    rows->addLayout(row1);
    rows->addLayout(row2);
    column->addWidget(strip);
    // The report is painted by the window behind this; clicks and the wheel reach the window.
    auto* below = new QWidget(this);
    below->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(below, 1);
    // Connected after the choosers are filled: adding the first entry changes the current index,
    // and the slot would then use controls not yet created.
    connect(m_triggerChooser, &QComboBox::currentIndexChanged, this, &WindTunnelWindow::onTriggerChanged);
    connect(m_runButton, &QPushButton::clicked, this, &WindTunnelWindow::run);
    // Nothing has signalled the first trigger yet, so this call sets which inputs are visible.
    onTriggerChanged(0);
}

// Triggers 0 and 1 need a level, 2 and 3 a second line, the rest neither. The direction follows
// the trigger, short for the odd ones and long for 0, 2 and 4, which replaces an earlier choice;
// trigger 6 has no side and leaves it as it is.
void WindTunnelWindow::onTriggerChanged(int t) {
    m_valueBox->setVisible(t == 0 || t == 1);
    m_line2Chooser->setVisible(t == 2 || t == 3);
    if (t == 1 || t == 3 || t == 5)
        m_directionChooser->setCurrentIndex(1);
    else if (t != 6)
        m_directionChooser->setCurrentIndex(0);
}

// Returns a copy, so later chart edits do not reach a computation. A test bench takes precedence
// over the chart; with neither, the bench has no studies and callers find no match in it.
studies::StudyBench WindTunnelWindow::takeBench() const {
    if (m_testBench)
        return *m_testBench;
    if (m_chart)
        return m_chart->studies().studyBench();
    studies::StudyBench empty;
    empty.tickSize = 0.25;
    empty.realBars = true;
    return empty;
}

void WindTunnelWindow::refreshLines(const studies::StudyBench& bench) {
    // Read before clear(), which loses the selection. The choice is restored by position, not by
    // name.
    const int line = m_lineChooser->currentIndex();
    const int line2 = m_line2Chooser->currentIndex();
    m_lineChooser->clear();
    m_line2Chooser->clear();
    m_lineNames.clear();
    m_studyName.clear();
    size_t index = 0;
    if (benchItem(bench, m_studyId, &index)) {
        if (index < bench.labels.size())
            m_studyName = QString::fromStdString(bench.labels[index]);
        if (index < bench.subgraphNames.size())
            for (const std::string& name : bench.subgraphNames[index]) {
                // The name is kept as it came, even when empty, so that writeChooserTexts can tell
                // a placeholder from a real name.
                m_lineNames.push_back(QString::fromStdString(name));
                const QString shown = name.empty() ? tr_("line") : m_lineNames.back();
                m_lineChooser->addItem(shown);
                m_line2Chooser->addItem(shown);
            }
    }
    if (line >= 0 && line < m_lineChooser->count())
        m_lineChooser->setCurrentIndex(line);
    // A second line that is not available falls back to position 1, so the two choosers start on
    // different lines. Going from three lines with 2 selected to a study with two lines selects 1.
    if (line2 >= 0 && line2 < m_line2Chooser->count())
        m_line2Chooser->setCurrentIndex(line2);
    else if (m_line2Chooser->count() >= 2)
        m_line2Chooser->setCurrentIndex(1);
}

// Aims the window at another study and returns it to Idle. It starts no run; it only suggests a
// rule that suits the study.
void WindTunnelWindow::setTarget(ChartParts* chart, quint64 studyId) {
    m_chart = chart ? ChartPartsPointer(*chart) : ChartPartsPointer();
    m_testBench.reset();
    m_studyId = studyId;
    if (chart) {
        m_symbol = chart->symbol();
        m_timeframe = chart->timeframe();
    }
    // Pages still in flight belong to the old question.
    m_fetcher->abandon();
    m_outcome.reset();
    m_state = Idle;
    m_error.clear();
    m_firstRow = 0;
    m_runButton->setEnabled(true);
    m_repaintTimer->stop();
    const studies::StudyBench bench = takeBench();
    refreshLines(bench);
    size_t index = 0;
    if (benchItem(bench, studyId, &index)) {
        const bool overlay = index < bench.priceUnits.size() && bench.priceUnits[index];
        // A study drawn in price units starts with "price closes above it", any other with
        // "crosses above".
        m_triggerChooser->setCurrentIndex(overlay ? 4 : 0);
        double top = 0;
        // The highest level becomes the suggested value: levels 70, 50 and 30 give 70. Without
        // levels it is 0.
        if (index < bench.levelPrices.size() && !bench.levelPrices[index].empty())
            top = *std::max_element(bench.levelPrices[index].begin(), bench.levelPrices[index].end());
        m_valueBox->setValue(top);
    }
    markContentDirty();
}

// Rewrites entries in place rather than rebuilding the lists, so selections and the weeks stored
// as item data survive.
void WindTunnelWindow::writeChooserTexts() {
    m_choosersLocale = currentLocale();
    for (int i = 0; i < int(std::size(kTriggerTexts)) && i < m_triggerChooser->count(); ++i)
        m_triggerChooser->setItemText(i, tr_(kTriggerTexts[i]));
    m_directionChooser->setItemText(0, tr_("long"));
    m_directionChooser->setItemText(1, tr_("short"));
    m_lookbackChooser->setItemText(0, tr_("4 weeks"));
    m_lookbackChooser->setItemText(1, tr_("13 weeks"));
    m_lookbackChooser->setItemText(2, tr_("26 weeks"));
    // Only nameless lines are touched; a name given by the study is not translated.
    for (size_t i = 0; i < m_lineNames.size(); ++i)
        if (m_lineNames[i].isEmpty()) {
            m_lineChooser->setItemText(int(i), tr_("line"));
            m_line2Chooser->setItemText(int(i), tr_("line"));
        }
}

// Copies the rule out of the controls by value, so it can be stored with a run and still describe
// it after the controls change.
WindTunnelWindow::RuleAsked WindTunnelWindow::ruleAsked() const {
    const auto name = [this](int index) {
        return index >= 0 && size_t(index) < m_lineNames.size() ? m_lineNames[size_t(index)] : QString();
    };
    return {name(m_lineChooser->currentIndex()), name(m_line2Chooser->currentIndex()), m_triggerChooser->currentIndex(),
            m_valueBox->value(), m_directionChooser->currentIndex() == 1};
}

// Works from a passed rule instead of the controls, so it serves both the current setting and a
// finished run. RSI with trigger 0 and value 70 reads "RSI crosses above 70 · read long".
QString WindTunnelWindow::ruleText(const RuleAsked& rule) {
    const auto lineName = [](const QString& name) { return name.isEmpty() ? tr_("line") : name; };
    const int t = rule.trigger;
    QString text = lineName(rule.line);
    if (t >= 0 && t < int(std::size(kTriggerTexts)))
        text += QLatin1Char(' ') + tr_(kTriggerTexts[t]);
    if (t == 0 || t == 1)
        text += QLatin1Char(' ') + QLocale(QLocale::English).toString(rule.value, 'g', 8);
    else if (t == 2 || t == 3)
        text += QLatin1Char(' ') + lineName(rule.line2);
    return text + QStringLiteral(" \u00b7 ") + (rule.readShort ? tr_("read short") : tr_("read long"));
}

QString WindTunnelWindow::specText() const { return ruleText(ruleAsked()); }

QString WindTunnelWindow::statusText() const {
    switch (m_state) {
    case Idle:
        return tr_("SET IT UP, THEN RUN");
    case Reading:
        // The page being fetched stays in the list until its reply arrives: with 13 of 13 left
        // this gives 1, with one left 13.
        return tr_("READING TAPE %1 OF %2").arg(m_pageTotal - int(m_pages.size()) + 1).arg(m_pageTotal);
    case Computing: {
        const int total = m_progressTotal->load(std::memory_order_relaxed);
        // The total is 0 until the job first reports progress, so the text shows no count until
        // then.
        if (total > 0)
            return tr_("RUNNING THE STUDY %1 OF %2").arg(m_progressDone->load(std::memory_order_relaxed)).arg(total);
        return tr_("RUNNING THE STUDY");
    }
    case Done: {
        const qlonglong firings = m_outcome ? qlonglong(m_outcome->report.firings.size()) : 0;
        return trCountArg("%1 FIRING", "%1 FIRINGS", firings, QLocale(QLocale::English).toString(firings));
    }
    case NoAnswer:
        break;
    }
    return tr_("NO ANSWER");
}

QString WindTunnelWindow::whenText(int64_t seconds, const QString& format) const {
    return uiDateTime(displayDateTime(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC)), format);
}

// The button and the polling timer change together, so the repaint timer runs just while RUN is
// disabled.
void WindTunnelWindow::setBusy(bool busy) {
    m_runButton->setEnabled(!busy);
    if (busy)
        m_repaintTimer->start();
    else
        m_repaintTimer->stop();
}

// The common end of a run without a result: it shows the message and makes RUN available again.
void WindTunnelWindow::fail(const LocaleText& message) {
    m_error = message;
    m_state = NoAnswer;
    setBusy(false);
    markContentDirty();
}

void WindTunnelWindow::run() {
    if (m_state == Reading || m_state == Computing)
        return;
    if (!m_testBench) {
        if (!m_chart) {
            fail(LocaleText::fromEnglish("The chart this tunnel was opened on is gone. Open it again from a chart."));
            return;
        }
        // Read afresh because the chart may have changed symbol or timeframe since setTarget.
        m_symbol = m_chart->symbol();
        m_timeframe = m_chart->timeframe();
    }
    refreshLines(takeBench());
    if (m_lineChooser->count() == 0) {
        fail(LocaleText::fromEnglish("That study is no longer on the chart, or has drawn nothing yet."));
        return;
    }
    const int64_t span = windtunnel::pageSpanFor(m_timeframe);
    m_barSeconds = timeframeBucketSeconds(m_timeframe);
    if (span <= 0 || m_barSeconds <= 0) {
        // The timeframe is captured by value, so the message keeps naming the one that was
        // refused.
        fail(LocaleText([timeframe = m_timeframe] {
            return tr_("The wind tunnel runs on 1m, 5m, 15m, 30m, 1h and 4h bars. This chart is on %1.").arg(timeframe);
        }));
        return;
    }
    m_outcome.reset();
    m_firstRow = 0;
    // Supplied bars skip the cache, the page requests and the minimum bar count, but not the
    // checks above.
    if (m_testBars) {
        startCompute();
        return;
    }
    const int weeks = std::max(1, m_lookbackChooser->currentData().toInt());
    // Holds what decides the tape and nothing of the rule, such as "ES|1m|13".
    const QString key = QStringLiteral("%1|%2|%3").arg(m_symbol, m_timeframe, QString::number(weeks));
    // Reshaping the rule on the same tape recomputes without reading it again. The tape's 15
    // minutes are measured on the steady clock: aged on the wall clock, a tape read just before
    // the clock was set back an hour passed for minutes old almost an hour later.
    if (key == m_cacheKey && m_bars && !m_bars->empty() && m_steady() - m_cacheSteadyMs <= kCacheMs) {
        startCompute();
        return;
    }
    m_bars.reset();
    m_pending.clear();
    m_pages.clear();
    m_firstHand = true;
    m_leftOut = 0;
    // Set before the tape is complete. The cache check also requires m_bars, which was just reset,
    // so an interrupted read is not taken for a finished one.
    m_cacheKey = key;
    m_pages = windtunnel::layOutPages(fixedOrWallNowMs() / 1000, m_barSeconds, weeks, span);
    m_pageTotal = int(m_pages.size());
    // Must be set before the first request, since onPage and onPageFailed ignore replies in any
    // other state.
    m_state = Reading;
    m_error.clear();
    setBusy(true);
    markContentDirty();
    fetchNextPage();
}

// Requests the front page, or moves on to merging when none is left. Just one request is out at a
// time, and onPage calls back here for the next.
void WindTunnelWindow::fetchNextPage() {
    if (m_pages.empty()) {
        mergeAndCompute();
        return;
    }
    const windtunnel::Page& page = m_pages.front();
    // The texts go in through one arg() call, which replaces the markers in a single pass. With
    // chained calls, a percent-encoded symbol holding "%3" would be taken for a marker.
    m_fetcher->fetch(QStringLiteral("/api/chart?symbol=%1&resolution=%2&from=%3&to=%4")
                         .arg(QString::fromLatin1(QUrl::toPercentEncoding(chartFetchSymbol(m_symbol))), m_timeframe,
                              QString::number(qlonglong(page.first)), QString::number(qlonglong(page.second))),
                     kPageTimeoutMs);
    markContentDirty();
}

void WindTunnelWindow::onPage(const QByteArray& body) {
    if (m_state != Reading || m_pages.empty())
        return;
    // Copied first, because the erase below removes the entry.
    const windtunnel::Page page = m_pages.front();
    m_pages.erase(m_pages.begin());
    // A page that cannot be read is a failed read, not a stretch of tape without bars: counting
    // it as empty would test the study on a tape with a hole and say nothing.
    if (!windtunnel::readPage(body, page, m_pending, m_firstHand)) {
        onPageFailed(m_fetcher->lastHttpStatus());
        return;
    }
    fetchNextPage();
}

// Drops the remaining pages, the bars read so far and the cache key, so the next RUN reads the
// whole lookback again instead of resuming.
void WindTunnelWindow::onPageFailed(int status) {
    if (m_state != Reading)
        return;
    m_pages.clear();
    m_pending.clear();
    m_cacheKey.clear();
    fail(LocaleText([status] { return tr_("Couldn't read the recorded bars (%1). Try RUN again.").arg(status); }));
}

void WindTunnelWindow::mergeAndCompute() {
    auto kept = std::make_shared<std::vector<studies::Bar>>(windtunnel::mergePages(m_pending, m_leftOut));
    m_bars = kept;
    // The cache's age counts from the end of the read, not from when RUN was pressed.
    m_cacheSteadyMs = m_steady();
    // At least 500 bars are needed: 499 fail, 500 run.
    if (kept->size() > 499) {
        startCompute();
        return;
    }
    // Without this, another RUN within the cache time would reuse the short tape instead of asking
    // again.
    m_cacheKey.clear();
    fail(LocaleText([count = qint64(kept->size()), symbol = m_symbol, timeframe = m_timeframe] {
        return trCount("Only %1 recorded bar came back for %2 %3. That is too few to test on.",
                       "Only %1 recorded bars came back for %2 %3. That is too few to test on.", count)
            .arg(qlonglong(count))
            .arg(symbol, timeframe);
    }));
}

void WindTunnelWindow::startCompute() {
    const studies::StudyBench bench = takeBench();
    // Checked again because the study can be removed from the chart while pages are being read.
    if (!benchItem(bench, m_studyId) || !m_bars || m_bars->empty()) {
        fail(LocaleText::fromEnglish("That study is no longer on the chart, or has drawn nothing yet."));
        return;
    }
    const int trigger = std::max(0, m_triggerChooser->currentIndex());
    TunnelJob job;
    job.setup.config = bench.config;
    job.setup.studyId = m_studyId;
    job.setup.line = std::max(0, m_lineChooser->currentIndex());
    // -1 says that the trigger uses no second line.
    job.setup.line2 = trigger == 2 || trigger == 3 ? std::max(0, m_line2Chooser->currentIndex()) : -1;
    job.setup.tickSize = bench.tickSize > 0 ? bench.tickSize : 0.25;
    job.setup.boundaryHour = bench.sessionHour;
    job.setup.barSeconds = int32_t(m_barSeconds);
    // Freezes what was asked, since the controls stay usable during the run. replayFiring labels
    // its caption from this, not from the controls.
    m_snapshot = {m_studyName, ruleAsked(), m_symbol, m_timeframe, m_barSeconds, m_firstHand, m_leftOut};

    m_state = Computing;
    m_error.clear();
    m_progressDone->store(0);
    m_progressTotal->store(0);
    // An earlier run still computing stops at its next check and is never shown.
    m_cancel->store(true);
    // A new flag, not the old one set back to false: the earlier job still holds the old flag and
    // could otherwise miss its cancellation.
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    setBusy(true);
    markContentDirty();
    // Carried by the job and compared in onComputed, so that a late result of an earlier run can
    // be told apart.
    const quint64 run = ++m_runNumber;

    job.spec.trigger = trigger;
    job.spec.level = m_valueBox->value();
    job.goLong = m_directionChooser->currentIndex() != 1;
    // The job shares ownership of the bars, so resetting m_bars for a new read does not pull them
    // away from it.
    job.bars = m_bars;
    job.realBars = bench.realBars;
    job.cancel = m_cancel;
    job.done = m_progressDone;
    job.total = m_progressTotal;

    QPointer<WindTunnelWindow> guard(this);
    QThreadPool::globalInstance()->start(
        [job = std::move(job), guard, run] {
            OutcomePtr out;
            // An exception leaving a pool task would end the program, so it becomes an outcome
            // with an error text.
            try {
                out = job();
            } catch (...) {
                auto failed = std::make_shared<Outcome>();
                failed->report.hourMean.fill(studies::kNoValue);
                failed->error = "The study failed while computing.";
                out = failed;
            }
            // The result is posted to the application object's thread, where the window also
            // lives. Testing the guard there means the window cannot be destroyed between the test
            // and the call.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, run, out] {
                    if (guard)
                        guard->onComputed(run, out);
                },
                Qt::QueuedConnection);
        },
        0);
}

void WindTunnelWindow::onComputed(quint64 runNumber, OutcomePtr outcome) {
    if (runNumber != m_runNumber)
        return;
    // Comes after the run number check, or an outdated result would enable RUN and stop the timer
    // while the newer run is still working.
    setBusy(false);
    if (!outcome) {
        fail(LocaleText::fromEnglish("The study failed while computing."));
        return;
    }
    if (!outcome->error.empty()) {
        fail(LocaleText::fromEnglish(QString::fromStdString(outcome->error)));
        return;
    }
    m_outcome = std::move(outcome);
    m_state = Done;
    markContentDirty();
}

// Asks for a replay around the firing at position `row` in the report; false when there is no
// result or no such firing.
bool WindTunnelWindow::replayFiring(int row) {
    if (!m_outcome || row < 0 || size_t(row) >= m_outcome->report.firings.size())
        return false;
    const int64_t T = m_outcome->report.firings[size_t(row)].time;
    // Firing times are seconds and the replay takes milliseconds. The span runs from 30 minutes
    // before to 61 minutes after, cut off at the present: a firing at 14:30 gives 14:00 to 15:31.
    const int64_t from = T * 1000 - 1800000;
    const int64_t to = std::min<int64_t>(T * 1000 + 3660000, fixedOrWallNowMs());
    emit replayRequested(
        m_snapshot.symbol, from, to,
        tr_("WIND TUNNEL \u00b7 %1 \u00b7 %2 \u00b7 fired %3")
            .arg(m_snapshot.studyName, ruleText(m_snapshot.rule), whenText(T, QStringLiteral("ddd dd MMM HH:mm"))));
    return true;
}

// Replaces the chart with a fixed bench. The chart pointer is dropped, and run() then keeps the
// symbol and timeframe given here.
void WindTunnelWindow::setBenchForTest(const studies::StudyBench& bench, quint64 studyId, const QString& symbol,
                                       const QString& timeframe) {
    m_chart = ChartPartsPointer();
    m_testBench = bench;
    m_studyId = studyId;
    m_symbol = symbol;
    m_timeframe = timeframe;
    refreshLines(bench);
}

void WindTunnelWindow::setBarsForTest(std::vector<studies::Bar> bars) {
    m_bars = std::make_shared<const std::vector<studies::Bar>>(std::move(bars));
    m_firstHand = true;
    m_testBars = true;
}

void WindTunnelWindow::setSpecForTest(int line, int trigger, double value, int line2, bool goLong) {
    m_lineChooser->setCurrentIndex(line);
    // Goes before the direction, because changing the trigger sets the direction by itself.
    m_triggerChooser->setCurrentIndex(trigger);
    m_valueBox->setValue(value);
    if (line2 >= 0)
        m_line2Chooser->setCurrentIndex(line2);
    m_directionChooser->setCurrentIndex(goLong ? 0 : 1);
}

// -1 means no result yet, which differs from a result with 0 firings.
int WindTunnelWindow::firingsForTest() const { return m_outcome ? int(m_outcome->report.firings.size()) : -1; }

QString WindTunnelWindow::verdictForTest() const {
    if (!m_outcome)
        return {};
    // The order must match the numbers verdictOf returns; a number outside the table gives an
    // empty text.
    static const char* const kWords[4] = {"TooFew", "Beats", "Worse", "Noise"};
    const int v = tunnel::verdictOf(m_outcome->report.fired[1], m_outcome->report.all[1]);
    return v >= 0 && v < 4 ? QString::fromLatin1(kWords[v]) : QString();
}

int WindTunnelWindow::lookAheadDifferedForTest() const { return m_outcome ? int(m_outcome->lookAheadDiffered) : -1; }

} // namespace quorvane
