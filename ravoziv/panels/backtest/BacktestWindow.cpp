// The backtest window's construction, the single run and the statistics table; the canvas, the
// sweep and the walk-forward analysis live in the BacktestWindow_*.cpp beside it.
#include "panels/backtest/BacktestWindow.h"
#include "services/SharedNetworkAccess.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <utility>

#include "core/DeskDay.h"
#include "core/FigureSpinBox.h"
#include "core/InlineStyleSheets.h"
#include "core/ShownWords.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "data/ServiceRequest.h"
#include "panels/backtest/BacktestResultBus.h"
#include "panels/backtest/backtests.h"
#include "render/canvas/SkSurface.h"
#include "services/ReplyReader.h"
#include "market/SteadyClock.h"
#include "selftest/FixedClock.h"

namespace quorvane {
namespace {

// Read afresh for every request, so a changed environment takes effect at once.
QString backendBaseUrl() { return serviceBaseUrl(); }

// The desk's day: a machine in Auckland is a day ahead of New York for most of its morning.
QDate today() { return deskDateOf(fixedOrWallNowMs()); }

// The text passed in is the English source that tr_ looks up, so callers hand over untranslated
// literals.
QLabel* rowLabel(const QString& text, QWidget* parent) { return new QLabel(tr_(text), parent); }

} // namespace

BacktestWindow::BacktestWindow(EngineHandle* engine, QWidget* parent) : QWidget(parent), engine(engine) {
    setWindowTitle(tr_("Backtest"));
    setMinimumSize(560, 360);
    buildUi();
}

// The surface goes with its handle; a reply still in flight dies with `net`, a child.
BacktestWindow::~BacktestWindow() = default;

// Builds every child first, connects the signals next and fills the editor and the table last,
// because the two closing calls write into widgets created further up.
void BacktestWindow::buildUi() {
    net = new OutsideNetworkAccess(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    strategyBox = new QComboBox(this);
    strategyBox->setObjectName(QStringLiteral("strategyBox"));
    // The item's data is the strategy's English name: the script template and the periods are
    // read from it, whatever language the item is shown in.
    for (const QString& strategy :
         {QStringLiteral(QT_TR_NOOP("SMA 20/50 Crossover")), QStringLiteral(QT_TR_NOOP("SMA 10/30 Crossover"))})
        addWordChoice(strategyBox, strategy, strategy);
    symbolBox = new QComboBox(this);
    symbolBox->setObjectName(QStringLiteral("symbolBox"));
    // Filling an empty combo box selects its first item, so the window opens on ES, the same
    // symbol buildSpecJson falls back to without a box.
    symbolBox->addItems({QStringLiteral("ES"), QStringLiteral("NQ"), QStringLiteral("RTY"), QStringLiteral("YM"),
                         QStringLiteral("BTC"), QStringLiteral("CL"), QStringLiteral("GC"), QStringLiteral("AAPL"),
                         QStringLiteral("NVDA"), QStringLiteral("TSLA")});
    timeframeBox = new QComboBox(this);
    timeframeBox->setObjectName(QStringLiteral("timeframeBox"));
    timeframeBox->addItems({QStringLiteral("5m"), QStringLiteral("15m"), QStringLiteral("1h"), QStringLiteral("1d")});
    timeframeBox->setCurrentText(QStringLiteral("15m"));
    // Read once, so both dates are derived from the same day even if the desk's day turns during
    // construction. addMonths clamps to the end of a shorter month: 31 May less three months gives
    // 28 or 29 February.
    const QDate now = today();
    fromDate = new QDateEdit(now.addMonths(-3), this);
    fromDate->setObjectName(QStringLiteral("fromDate"));
    toDate = new QDateEdit(now, this);
    toDate->setObjectName(QStringLiteral("toDate"));
    for (QDateEdit* d : {fromDate, toDate}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    runButton = new QPushButton(tr_("Run"), this);
    runButton->setObjectName(QStringLiteral("runButton"));
    runButton->setDefault(true);
    clearButton = new QPushButton(tr_("Clear"), this);
    clearButton->setObjectName(QStringLiteral("clearButton"));
    stopButton = new QPushButton(tr_("Stop"), this);
    stopButton->setObjectName(QStringLiteral("stopButton"));
    // Nothing is in flight yet. From here on setControlsEnabled keeps this button the opposite of
    // the others.
    stopButton->setEnabled(false);
    top->addWidget(rowLabel(QStringLiteral("Strategy:"), this));
    top->addWidget(strategyBox, 1);
    top->addWidget(rowLabel(QStringLiteral("  Symbol:"), this));
    top->addWidget(symbolBox);
    top->addWidget(rowLabel(QStringLiteral("  TF:"), this));
    top->addWidget(timeframeBox);
    top->addWidget(rowLabel(QStringLiteral("  From:"), this));
    top->addWidget(fromDate);
    top->addWidget(rowLabel(QStringLiteral("  To:"), this));
    top->addWidget(toDate);
    top->addSpacing(8);
    top->addWidget(runButton);
    top->addWidget(clearButton);
    top->addWidget(stopButton);
    layout->addLayout(top);

    auto* second = new QHBoxLayout;
    second->setContentsMargins(0, 0, 0, 0);
    // The range goes in before the value: a plain QSpinBox ends at 99, so a start value of 200 set
    // first would be cut to 99.
    auto spin = [this](const char* name, int low, int high, int value) {
        auto* s = new CountSpinBox(this);
        s->setObjectName(QLatin1String(name));
        s->setRange(low, high);
        s->setValue(value);
        return s;
    };
    sweepFrom = spin("sweepFrom", 2, 5000, 20);
    sweepTo = spin("sweepTo", 2, 5000, 200);
    sweepSteps = spin("sweepSteps", 2, 20, 10);
    foldsSpin = spin("foldsSpin", 2, 8, 4);
    sweepButton = new QPushButton(tr_("Sweep slow period"), this);
    sweepButton->setObjectName(QStringLiteral("sweepButton"));
    sweepButton->setToolTip(
        tr_("Run the strategy once per slow-SMA value across the range and rank them by return, so you can see which "
            "periods are robustly profitable rather than trusting a single lucky value. Same real data, no "
            "fabrication."));
    walkForwardButton = new QPushButton(tr_("Walk-forward"), this);
    walkForwardButton->setObjectName(QStringLiteral("walkForwardButton"));
    // With the starting values of 4 folds and 10 steps, the formula in this text comes to 3 x 11 =
    // 33 backtests.
    walkForwardButton->setToolTip(
        tr_("Split the date range into folds; per fold pair, pick the best slow period on the in-sample window (the "
            "sweep range above), then run that winner ONCE on the next window it never saw. The stitched "
            "out-of-sample curve is the honest read on whether the edge is real. Runs (folds-1) x (steps+1) real "
            "backtests \u2014 give it a minute."));
    second->addWidget(rowLabel(QStringLiteral("Sweep slow SMA from"), this));
    second->addWidget(sweepFrom);
    second->addWidget(rowLabel(QStringLiteral("to"), this));
    second->addWidget(sweepTo);
    second->addWidget(rowLabel(QStringLiteral("in"), this));
    second->addWidget(sweepSteps);
    second->addWidget(rowLabel(QStringLiteral("steps"), this));
    second->addWidget(sweepButton);
    second->addSpacing(16);
    second->addWidget(foldsSpin);
    second->addWidget(rowLabel(QStringLiteral("folds"), this));
    second->addWidget(walkForwardButton);
    second->addStretch();
    layout->addLayout(second);

    auto* caption = new QLabel(
        tr_("Strategy (QuorvScript) \u2014 the editor is what runs. Changing template/symbol reloads it."), this);
    setAuthoredStyleSheet(caption, QStringLiteral("color:#70777f;"));
    layout->addWidget(caption);

    editor = new QPlainTextEdit(this);
    editor->setObjectName(QStringLiteral("editor"));
    editor->setMinimumHeight(120);
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    setAuthoredStyleSheet(editor, QStringLiteral("QPlainTextEdit{background:#0a0a0c;color:#c8ccd2;font-size:12px;"
                                                 "font-family:sans-serif;}"));
    // The stretch factors share spare height 2 : 2 : 1 between the editor, the equity canvas and
    // the table; the status line has factor 0 and stays at its own height.
    layout->addWidget(editor, 2);

    equityLabel = new QLabel(this);
    equityLabel->setObjectName(QStringLiteral("equityLabel"));
    // The size policy below makes the layout disregard the label's size hint, so this minimum is
    // what keeps the canvas from collapsing.
    equityLabel->setMinimumHeight(160);
    // The canvas is drawn at the label's size; its picture must never push the layout.
    equityLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setAuthoredStyleSheet(equityLabel, QStringLiteral("QLabel{background:#0a0a0c;border:1px solid #1a1a1e;}"));
    // Lets this window's eventFilter see the label's events before the label does, without a
    // QLabel subclass.
    equityLabel->installEventFilter(this);
    layout->addWidget(equityLabel, 2);

    statsTable = new QTableWidget(this);
    statsTable->setObjectName(QStringLiteral("statsTable"));
    statsTable->verticalHeader()->setVisible(false);
    statsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    statsTable->setSelectionMode(QAbstractItemView::NoSelection);
    statsTable->setFocusPolicy(Qt::NoFocus);
    statsTable->setShowGrid(false);
    layout->addWidget(statsTable, 1);

    statusLabel = new QLabel(tr_("Ready"), this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    setAuthoredStyleSheet(statusLabel, QStringLiteral("color:#70777f;"));
    layout->addWidget(statusLabel, 0);

    // Connected after the boxes are filled: addItems and setCurrentText also change the index, and
    // each would otherwise ask for a template halfway through construction.
    for (QComboBox* box : {strategyBox, symbolBox, timeframeBox})
        connect(box, &QComboBox::currentIndexChanged, this, &BacktestWindow::loadTemplateForStrategy);
    connect(runButton, &QPushButton::clicked, this, &BacktestWindow::onRun);
    connect(clearButton, &QPushButton::clicked, this, &BacktestWindow::onClear);
    connect(stopButton, &QPushButton::clicked, this, &BacktestWindow::onStop);
    connect(sweepButton, &QPushButton::clicked, this, &BacktestWindow::onSweep);
    connect(walkForwardButton, &QPushButton::clicked, this, &BacktestWindow::onWalkForward);

    // The connections report later changes only, so the first template is loaded by hand. The shot
    // runner in BacktestDocks calls onRun right after construction and depends on the editor
    // having text by then.
    loadTemplateForStrategy();
    // All zeros is the table's empty state: with no trades, the win rate, profit factor and
    // expectancy show as missing instead of 0.
    populateStatsTable(0, 0, 0, 0, 0, 0, 0, 0);
}

// Replaces the whole editor, edits included: the template follows the three boxes.
void BacktestWindow::loadTemplateForStrategy() {
    if (!editor)
        return;
    // Takes the strategy from the item's data, the English name, and not from its visible text,
    // which changes with the language.
    editor->setPlainText(backtests::templateText(strategyBox->currentData().toString(), symbolBox->currentText(),
                                                 timeframeBox->currentText()));
}

void BacktestWindow::currentFastSlow(int& fast, int& slow) const {
    backtests::fastSlowFor(strategyBox ? strategyBox->currentData().toString() : QString(), &fast, &slow);
}

// Locks the inputs for the length of a run. The symbol and timeframe boxes must stay in this list,
// because applyRunResult labels the finished run with whatever they show when the reply arrives.
// The editor is not in it: a run sends a copy of the text taken at the start, so typing meanwhile
// does not alter the run.
void BacktestWindow::setControlsEnabled(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{runButton, clearButton, sweepButton, sweepFrom, sweepTo,
                                                      sweepSteps, walkForwardButton, foldsSpin, strategyBox, symbolBox,
                                                      timeframeBox, fromDate, toDate})
        if (w)
            w->setEnabled(enabled);
    // Stop is the inverse of the rest, available exactly while the others are locked.
    if (stopButton)
        stopButton->setEnabled(!enabled);
}

// Puts the window into its failed state and tells the results views. Publishing the failure also
// drops a result held on the bus, so the views change from the earlier run to this text, even when
// the error was found before any request was sent.
void BacktestWindow::showRunError(const QString& text) {
    equityPoints.clear();
    populateStatsTable(0, 0, 0, 0, 0, 0, 0, 0);
    renderEquityCurve();
    statusLabel->setText(text);
    BacktestResultBus::instance().publishFailed(text);
}

QString BacktestWindow::statusText() const { return statusLabel ? statusLabel->text() : QString(); }

// The script and the two periods come from the caller, the rest from the boxes and constants. A
// valid start or end overrides the date field, which lets one window's inputs be run over another
// stretch of days; onRun passes neither and so gets the dates on screen.
QString BacktestWindow::buildSpecJson(const QString& source, int fast, int slow, const QDate& start,
                                      const QDate& end) const {
    auto day = [](const QDate& explicitDay, const QDateEdit* editorDay) {
        // Three steps: the caller's day if valid, else the date field, else an invalid date, which
        // is sent as an empty string.
        const QDate d = explicitDay.isValid() ? explicitDay : (editorDay ? editorDay->date() : QDate());
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    };
    // Equity, fees, slippage and fill model are fixed here and have no control in the window. One
    // basis point is a hundredth of a percent, so 0.50 on a price of 5000.
    const QJsonObject spec{
        {QStringLiteral("source"), source},
        {QStringLiteral("params"), QJsonObject{{QStringLiteral("fast_len"), fast}, {QStringLiteral("slow_len"), slow}}},
        {QStringLiteral("symbol"), symbolBox ? symbolBox->currentText() : QStringLiteral("ES")},
        {QStringLiteral("start"), day(start, fromDate)},
        {QStringLiteral("end"), day(end, toDate)},
        {QStringLiteral("timeframe"), timeframeBox ? timeframeBox->currentText() : QStringLiteral("15m")},
        {QStringLiteral("initial_equity"), 100000},
        {QStringLiteral("fees_per_share"), 0},
        {QStringLiteral("slippage_bps"), 1},
        {QStringLiteral("fill_model"), QStringLiteral("next_open")},
    };
    return QString::fromUtf8(QJsonDocument(spec).toJson(QJsonDocument::Compact));
}

// Sends one spec and returns at once; done receives the outcome later. The single run hands in its
// own handler, so busy flags, controls and messages are the caller's business and not handled
// here.
void BacktestWindow::postSpec(const QString& body,
                              std::function<void(int status, bool transportError, const backtests::ReplyRead&)> done) {
    QNetworkRequest request(QUrl(backendBaseUrl() + QStringLiteral("/api/backtest/run")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Accept", "application/json");
    // No "Authorization" at all while nobody is signed in: never a bare "Bearer ".
    attachBearer(request);
    // Qt aborts a transfer once no bytes have moved for 90 seconds. The reply then ends in an
    // error and reaches done as a transport error, which lets the caller release its controls.
    request.setTransferTimeout(90000);
    QNetworkReply* reply = net->post(request, body.toUtf8());
    // Kept so that onStop can drop the request. There is one slot, so callers must not have two
    // requests out at a time.
    inFlight = reply;
    replyreader::readParsed(
        reply, ReplyKind::ServiceDocument, this, &backtests::readReply,
        [this, done = std::move(done)](const ReplyEnd& end, const backtests::ReplyRead& read) {
            // Cleared before done runs, so done may post the next request and have its handle
            // kept. The comparison protects a newer request: the end of an older reply must not
            // wipe its handle.
            if (end.reply == inFlight)
                inFlight = nullptr;
            if (end.refused) {
                // Said where the service's own failure texts are said.
                backtests::ReplyRead refusal;
                // Filled in because onRun prefers errorText to its own wording; left empty, the
                // reason for the refusal would be lost behind a general message.
                refusal.errorText =
                    tr_("The backtest's answer was refused (%1); nothing of it was kept.").arg(end.errorText);
                // Reported as a transport error even when the status is 200, so the caller takes
                // its failure branch and does not read the empty figures as a run.
                done(end.httpStatus, true, refusal);
                return;
            }
            // The parsed reply goes along on an error too, since it may carry the service's own
            // explanation in errorText.
            done(end.httpStatus, end.error != QNetworkReply::NoError, read);
        });
}

// Checks the script, locks the window, announces the run on the bus and posts the spec; the
// handler below finishes the job. BacktestDocks invokes this method by the name "onRun" through
// the meta-object system, so renaming it, or making it no longer invokable, breaks that call
// without a compile error.
void BacktestWindow::onRun() {
    // A second run would overwrite inFlight, and Stop could no longer reach the first request.
    if (busy())
        return;
    const QString source = editor->toPlainText();
    // Trimming serves this test alone; the script is sent exactly as typed.
    if (source.trimmed().isEmpty()) {
        showRunError(tr_("Write a strategy first."));
        return;
    }
    int fast = 0, slow = 0;
    currentFastSlow(fast, slow);
    const QString body = buildSpecJson(source, fast, slow);
    runBusy = true;
    setControlsEnabled(false);
    statusLabel->setText(tr_("Running backtest on real data\u2026"));
    // Announced before the request is posted, so the views hear of the start ahead of any outcome.
    BacktestResultBus::instance().markRunStarted(symbolBox ? symbolBox->currentText() : QString());
    postSpec(body, [this](int status, bool transportError, const backtests::ReplyRead& reply) {
        // Released before the outcome is looked at, so each path below, including the early
        // return, leaves the window ready for another run.
        runBusy = false;
        setControlsEnabled(true);
        // The service's own text wins. Without one, status 0, 502 or 503 reads as an unavailable
        // runner, while a 500 gives "Backtest failed (HTTP 500)."
        if (transportError || status != 200) {
            QString text = reply.errorText;
            if (text.isEmpty())
                text = status == 0 || status == 502 || status == 503
                           ? tr_("Backtest runner unavailable \u2014 try again shortly.")
                           : tr_("Backtest failed (HTTP %1).").arg(status);
            showRunError(text);
            return;
        }
        applyRunResult(reply);
    });
}

// Handles a reply that came back with status 200, which can still hold a script error or be
// unreadable; both go through showRunError. Otherwise the same figures go to the curve, the table,
// the status line and finally the bus.
void BacktestWindow::applyRunResult(const backtests::ReplyRead& r) {
    if (r.kind == backtests::ReplyRead::ScriptError) {
        showRunError(tr_("Strategy error: %1").arg(r.scriptMessage.isEmpty() ? tr_("see script") : r.scriptMessage));
        return;
    }
    if (r.kind == backtests::ReplyRead::Unreadable) {
        showRunError(tr_(backtests::kUnreadableReply));
        return;
    }
    // Stored before the redraw, and copied into the snapshot further down, so the canvas and the
    // results views show the same points.
    equityPoints = r.equity;
    renderEquityCurve();
    // Worked out once and used for both the table and the snapshot, so the two cannot disagree.
    const double profitFactor = backtests::profitFactorOf(r);
    // The net result is a difference: 100000 growing to 101250 shows as 1250. A final equity of
    // NaN stays NaN through the subtraction and ends up as a missing figure.
    populateStatsTable(r.finalEquity - r.initialEquity, r.trades, r.winRate, r.maxDrawdownPct, r.sharpe, profitFactor,
                       r.totalReturnPct, r.expectancy);
    // A missing return gets its own sentence instead of a number. In the other one the trade count
    // must be filled in first, because arg replaces the lowest numbered marker left in the text.
    if (std::isnan(r.totalReturnPct))
        statusLabel->setText(trCount("Done \u2014 %1 trade, no return sent. Real run on recorded data.",
                                     "Done \u2014 %1 trades, no return sent. Real run on recorded data.", r.trades)
                                 .arg(r.trades));
    else
        statusLabel->setText(trCount("Done \u2014 %1 trade, %2% return. Real run on recorded data.",
                                     "Done \u2014 %1 trades, %2% return. Real run on recorded data.", r.trades)
                                 .arg(r.trades)
                                 .arg(numtext::number(r.totalReturnPct, 'f', 1)));

    BacktestRunSnapshot snapshot;
    snapshot.symbol = symbolBox->currentText();
    snapshot.timeframe = timeframeBox->currentText();
    snapshot.ranAtMs = fixedOrWallNowMs();
    snapshot.ranAtSteadyMs = steadyClockMs();
    snapshot.initialEquity = r.initialEquity;
    snapshot.finalEquity = r.finalEquity;
    snapshot.totalReturnPct = r.totalReturnPct;
    snapshot.sharpe = r.sharpe;
    snapshot.sortino = r.sortino;
    // The snapshot holds the size of the drawdown without a sign: -12.5 and 12.5 both become 12.5,
    // and the stats panel puts its own minus in front. The table above gets the figure as it was
    // sent.
    snapshot.maxDrawdownPct = std::abs(r.maxDrawdownPct);
    // The reply gives a fraction and the snapshot a percentage, so 0.55 becomes 55.
    // populateStatsTable does its own scaling and must be given the fraction.
    snapshot.winRatePct = r.winRate * 100.0;
    snapshot.profitFactor = profitFactor;
    snapshot.trades = r.trades;
    snapshot.hasCagr = r.hasCagr;
    snapshot.cagr = r.cagr;
    snapshot.hasTradeStats = r.hasTradeStats;
    snapshot.avgWin = r.avgWin;
    snapshot.avgLoss = r.avgLoss;
    snapshot.avgBarsHeld = r.avgBarsHeld;
    snapshot.equity = equityPoints;
    // Comes last, when the snapshot is complete: the bus copies it and signals the views within
    // this call.
    BacktestResultBus::instance().publishResult(snapshot);
}

void BacktestWindow::onStop() {
    if (!busy())
        return;
    // Has to be read before the next line clears the flags. Sweeps and walk-forward runs are not
    // reported to the bus as stopped.
    const bool single = runBusy;
    runBusy = sweepBusy = wfBusy = false;
    // The handle is emptied in the same step as the reply is dropped, so inFlight does not go on
    // pointing at a finished request.
    replyreader::drop(std::exchange(inFlight, nullptr));
    setControlsEnabled(true);
    // A stop is the trader's, no failure of the runner: the held result stays on the bus.
    if (single)
        BacktestResultBus::instance().markRunStopped();
    statusLabel->setText(tr_("Stopped."));
}

// Resets this window's figures only. The script, the inputs and the result held on the bus stay,
// so an open results view keeps showing its run.
void BacktestWindow::onClear() {
    equityPoints.clear();
    populateStatsTable(0, 0, 0, 0, 0, 0, 0, 0);
    renderEquityCurve();
    statusLabel->setText(tr_("Ready"));
}

// Refills the whole table. winRate is a fraction from 0 to 1, while maxDrawdownPct and
// totalReturnPct are already percentages.
void BacktestWindow::populateStatsTable(double totalPnl, int trades, double winRate, double maxDrawdownPct,
                                        double sharpe, double profitFactor, double totalReturnPct, double expectancy) {
    // clear also removes the header texts, so they are set again below, once the column count is
    // in place.
    statsTable->clear();
    statsTable->setColumnCount(2);
    statsTable->setRowCount(8);
    setWordHeaders(statsTable, {"Metric", "Value"});
    statsTable->setColumnWidth(0, 160);
    statsTable->horizontalHeader()->setStretchLastSection(true);
    // An invalid colour means no colour of its own: the loop below skips it and the cell keeps the
    // table's normal text colour.
    const QColor none;
    // A figure the runner had no value for is neither gain nor loss.
    auto signedColour = [&none](double v) { return std::isnan(v) ? none : v >= 0 ? kLong : kShort; };
    struct Row {
        const char* metric;
        QString value;
        QColor colour;
    };
    // A run without trades won and lost nothing: no win rate, no expectancy, no factor.
    const bool traded = trades > 0;
    const QString noFigure = numtext::missing();
    // Made NaN so that both the text and signedColour treat it as missing; a plain 0 would be
    // shown in the gain colour.
    if (!traded)
        expectancy = std::numeric_limits<double>::quiet_NaN();
    // The array size, the row count set above and the loop bound below are all 8 and have to
    // change together. Zero counts as a gain for the colour, so a cleared table shows its P&L in
    // kLong.
    const Row rows[8] = {
        {"Total P&L", numtext::orMissing(totalPnl, [&] { return numtext::dollars(numtext::number(totalPnl, 'f', 2)); }),
         signedColour(totalPnl)},
        {"# Trades", QString::number(trades), none},
        {"Win Rate", traded ? backtests::percentText(winRate * 100.0, 1) : noFigure, none},
        {"Max Drawdown %", backtests::percentText(maxDrawdownPct, 2), none},
        {"Sharpe (annualized)", numtext::number(sharpe, 'f', 2), none},
        // No losing trade, no finite factor.
        {"Profit Factor", traded ? backtests::profitFactorText(profitFactor) : noFigure, none},
        {"Total Return %", backtests::percentText(totalReturnPct, 2), signedColour(totalReturnPct)},
        {"Expectancy", numtext::number(expectancy, 'f', 3), signedColour(expectancy)},
    };
    for (int i = 0; i < 8; ++i) {
        statsTable->setItem(i, 0, new QTableWidgetItem(tr_(rows[i].metric)));
        auto* value = new QTableWidgetItem(rows[i].value);
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (rows[i].colour.isValid())
            value->setForeground(rows[i].colour);
        // The table takes ownership of the item, so nothing here deletes it.
        statsTable->setItem(i, 1, value);
    }
}

} // namespace quorvane
