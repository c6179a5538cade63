// The evaluation rehearsal as the film room runs it: past sessions replayed one after another
// and traded on the window's paper book under an account's rules, every rule applied at the
// print or fill that breaks it, the account flattened when a rule demands, the one-line
// evaluation bar, NEXT SESSION (or RETRY SESSION after a failed load), days without tape
// skipped, and the report card at the end, saved as a picture.
#include "film/GameFilmWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QSlider>
#include <QStandardPaths>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "film/FilmKit.h"
#include "film/clip/ClipEncoder.h"
#include "journal/gallery/EvalRun.h"
#include "selftest/FixedClock.h"
#include "trading/paper/PaperTradingEngine.h"
#include "voice/SoundEngine.h"
#include "core/ShownWords.h"

namespace quorvane {

namespace {

// Walks an evaluation run through a list of recorded sessions and keeps the paper book in line
// with its rules. startEval() stores the run and its windows, and startEvalSession() loads one
// window; a load with tape opens the session, an empty one moves on to the next window, and a
// failed one offers a retry. Prints and fills then feed m_evalRun while m_evalSessionOpen is true,
// and a broken rule queues a pass that cancels and flattens. endEvalSession() closes the day and
// offers the next one, or shows the report once the run is over.
constexpr int kEvalBarMs = 250;

QString statusWord(int outcome) {
    switch (outcome) {
    case EvalRun::Passed:
        return tr_("PASSED");
    case EvalRun::Failed:
        return tr_("FAILED");
    case EvalRun::Ended:
        return tr_("ENDED");
    default:
        return tr_("IN PROGRESS");
    }
}

} // namespace

// value() gives an empty string for an index outside the list, so a caller need not check the
// range first.
QString GameFilmWindow::evalLabelAt(int index) const { return m_evalSessions.value(index); }

// Windows and labels are parallel lists: entry i of one describes entry i of the other, hence the
// demand for equal sizes. A refused call changes nothing, not even a run already under way.
void GameFilmWindow::startEval(const QString& symbol, std::shared_ptr<EvalRun> run, const QList<EvalWindow>& windows,
                               const QStringList& labels) {
    if (m_mode != Mode::Drill || !run || windows.isEmpty() || windows.size() != labels.size())
        return;
    m_evalRun = std::move(run);
    m_evalWindows = windows;
    m_evalSessions = labels;
    m_symbol = symbol.toUpper();
    m_evalBar->show();
    if (m_runAgainButton)
        m_runAgainButton->hide();
    // The timer is made once and reused by later runs, so a second evaluation does not connect
    // refreshEvalBar() twice.
    if (!m_evalTimer) {
        m_evalTimer = new QTimer(this);
        m_evalTimer->setInterval(kEvalBarMs);
        connect(m_evalTimer, &QTimer::timeout, this, &GameFilmWindow::refreshEvalBar);
    }
    m_evalTimer->start();
    startEvalSession(0);
}

// Puts a run in place without loading tape or starting the bar timer. The windows are (0, 0)
// fillers, one per label, so that the index checks in the load hooks still hold; the session stays
// closed until evalLoadedTape() opens it.
void GameFilmWindow::attachEvalForTest(std::shared_ptr<EvalRun> run, const QStringList& labels) {
    if (m_mode != Mode::Drill || !run)
        return;
    m_evalRun = std::move(run);
    m_evalSessions = labels;
    m_evalWindows = QList<EvalWindow>(labels.size(), EvalWindow(0, 0));
    m_evalIndex = 0;
    m_evalSessionOpen = false;
    m_evalBar->show();
    if (m_runAgainButton)
        m_runAgainButton->hide();
}

// The index counts windows while run.session is the run's own count, and the two part when a day
// has no tape: if window 0 is empty and run.session is still 0, window 1 is titled session 1. A
// finished run loads nothing more and shows its report instead.
void GameFilmWindow::startEvalSession(int index) {
    if (!m_evalRun)
        return;
    EvalRun& run = *m_evalRun;
    m_evalRetryPending = false;
    m_evalNextButton->hide();
    if (run.outcome != EvalRun::Running) {
        showEvalReport();
        return;
    }
    if (index >= 0 && index < m_evalWindows.size()) {
        m_evalIndex = index;
        // Closed before the load begins, so prints and fills arriving ahead of evalLoadedTape()
        // are not booked to the new day.
        m_evalSessionOpen = false;
        const EvalWindow w = m_evalWindows.at(index);
        start(m_symbol, w.first, w.second,
              tr_("EVAL %1 · session %2 of %3 · %4")
                  .arg(run.rules.name)
                  .arg(run.session + 1)
                  .arg(run.rules.sessions)
                  .arg(evalLabelAt(index)));
    } else {
        // Days without tape used up the spares: the run ends where it stands.
        const QString text = tr_("Out of recorded sessions after %1 of %2").arg(run.session).arg(run.rules.sessions);
        if (run.outcome == EvalRun::Running) {
            run.outcome = EvalRun::Ended;
            run.resultText = text;
            run.event(fixedOrWallNowMs(), text, false);
        }
        showEvalReport();
    }
    refreshEvalBar();
}

void GameFilmWindow::endEvalSession() {
    if (!m_evalRun || !m_evalSessionOpen)
        return;
    EvalRun& run = *m_evalRun;
    // The account ends every day flat: the closing fill is booked into the day through the
    // fill hook while the session is still open.
    if (m_simEngine)
        m_simEngine->closeAtLastPrint(m_symbol, m_tickSize > 0 ? m_tickSize : 0.25);
    // The closing fill can itself ask for enforcement. The position has just been closed, so the
    // request is dropped rather than carried into the next session.
    run.enforcePending = false;
    run.endSession(fixedOrWallNowMs());
    m_evalSessionOpen = false;
    // Both numbers are captured by value, so the caption keeps the counts of this moment. With
    // run.session at 3 of 10 it offers 4 of 10.
    showLocaleText(m_evalNextButton, LocaleText([a0 = run.session + 1, a1 = run.rules.sessions] {
                       return tr_("NEXT SESSION ▶ %1 of %2").arg(a0).arg(a1);
                   }));
    m_evalNextButton->setVisible(run.outcome == EvalRun::Running);
    if (run.outcome != EvalRun::Running)
        showEvalReport();
    refreshEvalBar();
}

// Acts on a pending request, a locked day or a finished run; in other cases it just redraws the
// bar. It may run repeatedly, since its own flattening fill can queue another pass.
void GameFilmWindow::enforceEval() {
    if (!m_evalRun || !m_simEngine)
        return;
    EvalRun& run = *m_evalRun;
    if (run.enforcePending || run.dayLocked || run.outcome != EvalRun::Running) {
        // Read before the cancel and flatten below, which would empty the book and hide that there
        // was anything to clear.
        const bool hadBook =
            m_simEngine->positionFor(m_symbol).quantity != 0 || !m_simEngine->ordersFor(m_symbol).isEmpty();
        // Working orders go first, so none of them is left to fill and reopen a position after the
        // flatten.
        m_simEngine->cancelAll(m_symbol);
        if (m_simEngine->positionFor(m_symbol).quantity != 0)
            m_simEngine->flatten(m_symbol, m_tickSize > 0 ? m_tickSize : 0.25);
        run.enforcePending = false;
        // The cue and the card once for the failure; later passes only keep the book flat.
        if (run.outcome == EvalRun::Failed && (hadBook || !evalReportVisibleForTest())) {
            SoundEngine::instance().play(SoundEngine::OrderStopHit);
            showEvalReport();
        }
    }
    refreshEvalBar();
}

// Several triggers in one turn of the event loop share a single pass: five prints that each ask
// for enforcement queue it once. Passing this as the timer's context drops the call if the window
// is destroyed first.
void GameFilmWindow::queueEnforcement() {
    if (m_enforceQueued)
        return;
    // Never inside the paper book's fill or the feed's print delivery: on the next turn.
    m_enforceQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before enforceEval() runs, not after, so a fill caused by the flattening can
        // queue a further pass.
        m_enforceQueued = false;
        enforceEval();
    });
}

// ---------------------------------------------------------------------------- hooks

bool GameFilmWindow::evalLoadedEmpty() {
    // False tells the caller that no evaluation is running; true means that the empty day has been
    // dealt with here. The skip is noted in the run's events, and the next window is started on a
    // later turn, once this call has returned.
    if (!m_evalRun)
        return false;
    m_evalRun->event(fixedOrWallNowMs(), tr_("No recorded tape for %1, skipped").arg(evalLabelAt(m_evalIndex)), false);
    const int next = m_evalIndex + 1;
    QTimer::singleShot(0, this, [this, next] { startEvalSession(next); });
    return true;
}

void GameFilmWindow::evalLoadedTape(int tickCount) {
    if (!m_evalRun)
        return;
    // The session must still be closed, so a second report of tape for the same day does not begin
    // it twice. A count of 0 opens nothing.
    if (tickCount > 0 && !m_evalSessionOpen && m_evalIndex >= 0 && m_evalIndex < m_evalSessions.size()) {
        m_evalRun->beginSession(evalLabelAt(m_evalIndex), fixedOrWallNowMs());
        m_evalSessionOpen = true;
        refreshEvalBar();
    }
    // An evaluation plays its sessions straight through, once.
    m_scrubber->setEnabled(false);
    if (m_runAgainButton)
        m_runAgainButton->setEnabled(false);
}

// Reuses the next-session button as a retry button, with m_evalRetryPending marking which of the
// two it is. startEvalSession() clears the mark and hides the button. A failure reported while a
// session is open, or after the run has finished, is ignored.
void GameFilmWindow::evalLoadFailed() {
    if (!m_evalRun || m_evalSessionOpen || m_evalRun->outcome != EvalRun::Running || !m_evalNextButton)
        return;
    m_evalRetryPending = true;
    showLocaleText(m_evalNextButton,
                   LocaleText([a0 = evalLabelAt(m_evalIndex)] { return tr_("RETRY SESSION ▶ %1").arg(a0); }));
    m_evalNextButton->show();
}

// Writing the test as !(price > 0) turns away zero, negative prices and NaN alike; price <= 0
// would let NaN through to the run.
void GameFilmWindow::evalOnPrint(double price, qint64 tMs) {
    if (!m_evalRun || !m_evalSessionOpen || !(price > 0))
        return;
    // The price is stored before check(), so the rules are tested with this print in place and not
    // the one before.
    m_evalRun->lastPrice = price;
    m_evalRun->check(tMs);
    if (m_evalRun->enforcePending)
        queueEnforcement();
}

void GameFilmWindow::evalOnFill(bool buy, int qty, double price) {
    if (!m_evalRun || !m_evalSessionOpen)
        return;
    // The feed's cursor is in microseconds and the run takes milliseconds: 1,500,000 becomes
    // 1,500. Fills are thus timed on the replay, while session starts and ends use
    // fixedOrWallNowMs().
    m_evalRun->onFill(buy, qty, price, m_feed->cursorUs() / 1000);
    // The outcome is tested too, so a fill that arrives once the run is decided still leads to a
    // pass that clears the book.
    if (m_evalRun->enforcePending || m_evalRun->outcome != EvalRun::Running)
        queueEnforcement();
}

// Without an evaluation no order is held back. Otherwise the run decides from the new order plus
// what is already working on both sides; a refusal is kept in m_evalRefusal for the bar until a
// later order is allowed.
bool GameFilmWindow::evalAllows(const QString& symbol, bool buy, int qty) {
    if (!m_evalRun)
        return true;
    int workingBuy = 0, workingSell = 0;
    // Bracket children are left out of the totals. Working buys of 2 and 1 with a bracket sell of
    // 3 give 3 and 0.
    for (const PaperOrder& o : m_simEngine->ordersFor(symbol))
        if (!o.bracketChild)
            (o.buy ? workingBuy : workingSell) += o.quantity;
    QString why;
    if (m_evalRun->allowOrder(buy, qty, workingBuy, workingSell, &why)) {
        const bool hadRefusal = !m_evalRefusal.isEmpty();
        m_evalRefusal.clear();
        if (hadRefusal)
            refreshEvalBar();
        return true;
    }
    m_evalRefusal = why;
    SoundEngine::instance().play(SoundEngine::OrderRejected);
    refreshEvalBar();
    return false;
}

// ---------------------------------------------------------------------------- the bar and the card

void GameFilmWindow::refreshEvalBar() {
    if (!m_evalBar || !m_evalRun)
        return;
    const EvalRun& r = *m_evalRun;
    QStringList parts;
    QString background = QStringLiteral("#14141a");
    if (r.outcome == EvalRun::Ended) {
        parts << tr_("ENDED");
    } else if (r.outcome == EvalRun::Failed) {
        parts << tr_("FAILED");
        background = QStringLiteral("#4a1414");
    } else if (r.outcome == EvalRun::Passed) {
        parts << tr_("PASSED");
        background = QStringLiteral("#0f2a4a");
    }
    // Between sessions of a live run the bar names the one coming up: 3 behind and none open shows
    // 4. The result is held between 1 and the planned number, so a run with nothing played yet
    // does not show session 0.
    const int counted = !r.inSession && r.outcome == EvalRun::Running ? r.session + 1 : r.session;
    const int shown = std::min(r.rules.sessions, std::max(1, counted));
    // The target is shown as an account balance, not as a gain: a start of 50,000 and a profit
    // target of 3,000 give 53,000.
    parts << tr_("EVAL %1 · session %2 of %3 · balance %4 · equity %5 · floor %6 · target %7")
                 .arg(r.rules.name, QString::number(shown), QString::number(r.rules.sessions),
                      EvalRun::money(r.balance()), EvalRun::money(r.equity()),
                      r.rules.trailingDrawdown > 0 ? EvalRun::money(r.floor()) : tr_("none"),
                      EvalRun::money(r.rules.startBalance + r.rules.profitTarget));
    // Today's figure includes the open position: 300 lost on closed trades and 150 down on an open
    // one shows as a loss of 450.
    if (r.rules.dailyLossLimit > 0)
        parts << tr_("today %1 of -%2")
                     .arg(EvalRun::signedMoney(r.dayRealized + r.openPnl()), EvalRun::money(r.rules.dailyLossLimit));
    // One status is shown, in order of weight: the final result, then a locked day, then the last
    // refusal. A refusal therefore disappears from the bar once the day is locked.
    if (r.outcome != EvalRun::Running) {
        parts << r.resultText;
    } else if (r.dayLocked) {
        parts << tr_("DAY OVER at the daily limit");
        background = QStringLiteral("#3a2410");
    } else if (!m_evalRefusal.isEmpty()) {
        parts << tr_("REFUSED: %1").arg(m_evalRefusal);
    }
    const QString text = parts.join(QStringLiteral(" · "));
    // The timer calls this four times a second, so text and style are set just when they differ,
    // which spares needless layout and restyling.
    if (m_evalBar->text() != text)
        m_evalBar->setText(text);
    const QString style = QStringLiteral("QLabel { background:%1; color:%2; font-size:10px; padding:3px 8px; }")
                              .arg(background, QStringLiteral("#e8eaed"));
    if (m_evalBar->styleSheet() != style)
        m_evalBar->setStyleSheet(style);
}

QString GameFilmWindow::evalReportText() const {
    if (!m_evalRun)
        return {};
    const EvalRun& r = *m_evalRun;
    const EvalRules& rules = r.rules;
    QStringList lines;
    lines << (trCount("EVAL REPORT · %1 · %2 · %3 session", "EVAL REPORT · %1 · %2 · %3 sessions", rules.sessions))
                 .arg(rules.name, m_symbol, QString::number(rules.sessions));
    lines << QStringLiteral("%1 · %2").arg(statusWord(r.outcome), r.resultText);
    lines << QString();
    QStringList rulesLine;
    rulesLine << tr_("Rules: start %1").arg(EvalRun::money(rules.startBalance));
    rulesLine << tr_("target %1").arg(EvalRun::signedMoney(rules.profitTarget));
    if (rules.trailingDrawdown > 0)
        rulesLine << (rules.trailingIntraday ? tr_("trailing %1, intraday, stops at the start")
                                             : tr_("trailing %1, end of day, stops at the start"))
                         .arg(EvalRun::money(rules.trailingDrawdown));
    else
        rulesLine << tr_("no trailing drawdown");
    if (rules.dailyLossLimit > 0)
        rulesLine << (rules.dailyLossFails ? tr_("daily loss %1 fails the run") : tr_("daily loss %1 ends the day"))
                         .arg(EvalRun::money(rules.dailyLossLimit));
    else
        rulesLine << tr_("no daily loss limit");
    rulesLine << trCountArg("max %1 contract", "max %1 contracts", rules.maxContracts);
    rulesLine << trCountArg("min %1 day", "min %1 days", rules.minDays);
    lines << rulesLine.join(QStringLiteral(" · "));
    lines << QString();
    // The widths here, 2 for the number, 12 for the date and 17 for each amount, must match those
    // in the row loop below. A label longer than its width is not cut and pushes the rest of its
    // row to the right.
    lines << QStringLiteral(" #  %1%2%3%4%5")
                 .arg(tr_("DATE").leftJustified(12), tr_("P&L").rightJustified(17), tr_("BALANCE").rightJustified(17),
                      tr_("FLOOR").rightJustified(17), tr_("LOW EQUITY").rightJustified(17));
    for (qsizetype i = 0; i < r.days.size(); ++i) {
        const EvalDay& d = r.days.at(i);
        // Reaching the daily limit takes precedence over the fill count, so "no trades" appears
        // just for a day with no fills that did not end at the limit.
        const QString note = d.hitDailyLimit ? QStringLiteral("  ") + tr_("day ended at the limit")
                             : d.fills > 0   ? QString()
                                             : QStringLiteral("  ") + tr_("no trades");
        lines << QStringLiteral("%1  %2%3%4%5%6%7")
                     .arg(QString::number(i + 1).rightJustified(2), d.label.leftJustified(12),
                          EvalRun::signedMoney(d.pnl).rightJustified(17),
                          EvalRun::money(d.closeEquity).rightJustified(17),
                          (rules.trailingDrawdown > 0 ? EvalRun::money(d.floor) : tr_("none")).rightJustified(17),
                          EvalRun::money(d.lowEquity).rightJustified(17), note);
    }
    lines << QString();
    // Session starts are left out because the table above already lists the days; alarms are
    // marked with "!" and other events with a dot.
    for (const EvalEvent& e : r.events)
        if (!e.sessionStart)
            lines << QStringLiteral("%1 %2").arg(e.alarm ? QStringLiteral("!") : QStringLiteral("·"), e.text);
    lines << QString();
    lines << tr_("Real recorded tape, honest queue fills. Gross: practice fills carry no commissions.");
    lines << tr_("Rules as set on the dialog; your firm's may differ.");
    return lines.join(QLatin1Char('\n'));
}

// Called once, by the first showEvalReport(). CLOSE merely hides the frame, so the same card is
// filled again the next time, and being a child of the window it is deleted with it.
void GameFilmWindow::buildEvalReport() {
    using namespace film;
    m_evalReport = new QFrame(this);
    m_evalReport->setObjectName(QStringLiteral("evalReport"));
    m_evalReport->setStyleSheet(QStringLiteral("QFrame { background:#0a0a0c; border:1px solid %1; } QLabel { "
                                               "border:none; background:transparent; }")
                                    .arg(QLatin1String(kOrange)));
    auto* column = new QVBoxLayout(m_evalReport);
    column->setContentsMargins(12, 10, 12, 10);
    m_evalReportLabel = new QLabel(m_evalReport);
    m_evalReportLabel->setTextFormat(Qt::PlainText);
    // The card's columns line up in a fixed-pitch face (the platform's own monospace).
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSize(9);
    m_evalReportLabel->setFont(mono);
    m_evalReportLabel->setStyleSheet(QStringLiteral("color:#e8eaed;"));
    m_evalReportLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_evalReportLabel);
    auto* row = new QHBoxLayout;
    QPushButton* save = makeChip(tr_("SAVE REPORT"), m_evalReport, QLatin1String(kOrange), QStringLiteral("#14141a"));
    connect(save, &QPushButton::clicked, this, [this] { saveEvalReport(); });
    QPushButton* close = makeChip(tr_("CLOSE"), m_evalReport, QLatin1String(kGrey), QStringLiteral("transparent"));
    connect(close, &QPushButton::clicked, m_evalReport, &QWidget::hide);
    row->addWidget(save);
    row->addStretch(1);
    row->addWidget(close);
    column->addLayout(row);
}

// The text is rebuilt on each call, so the card has to be measured again before it is centred. Its
// top stays at least 40 pixels down: a 580 pixel card in a 600 pixel window would centre at 10 and
// is placed at 40.
void GameFilmWindow::showEvalReport() {
    if (!m_evalRun)
        return;
    if (!m_evalReport)
        buildEvalReport();
    m_evalReportLabel->setText(evalReportText());
    m_evalReport->adjustSize();
    m_evalReport->resize(m_evalReport->sizeHint());
    const int x = (width() - m_evalReport->width()) / 2;
    const int y = std::max(40, (height() - m_evalReport->height()) / 2);
    m_evalReport->move(x, y);
    m_evalReport->show();
    m_evalReport->raise();
}

// Returns the path of the written picture, or an empty string if there is no card yet or a step of
// the save failed. The picture is taken first, so it shows the card as it stands now, its buttons
// included.
QString GameFilmWindow::saveEvalReport() {
    if (!m_evalReport)
        return {};
    const QPixmap card = m_evalReport->grab();
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + QStringLiteral("/Quorvane");
    QDir().mkpath(folder);
    const QString stamp =
        QDateTime::fromMSecsSinceEpoch(fixedOrWallNowMs()).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // Another card saved in the same second keeps its file: this one takes the next free name.
    const QString path = ClipEncoder::freePathFor(folder + QStringLiteral("/eval-%1-%2.png").arg(m_symbol, stamp));
    QSaveFile file(path);
    // The steps run in order and stop at the first failure, so an empty path is never opened.
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed write
    // leaves no half-finished picture under the final name.
    const bool saved = !path.isEmpty() && file.open(QIODevice::WriteOnly) && card.save(&file, "PNG") && file.commit();
    // The clipboard gets the card whether or not the file was written.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setPixmap(card);
    QToolTip::showText(m_evalReport->mapToGlobal(QPoint(12, m_evalReport->height() - 30)),
                       saved ? tr_("Saved to %1 and copied").arg(path) : tr_("Could not save to %1").arg(path),
                       m_evalReport);
    return saved ? path : QString();
}

QWidget* GameFilmWindow::evalReportPanel() const { return m_evalReport; }

bool GameFilmWindow::evalNextVisibleForTest() const { return m_evalNextButton && !m_evalNextButton->isHidden(); }

QString GameFilmWindow::evalNextTextForTest() const { return m_evalNextButton ? m_evalNextButton->text() : QString(); }

QString GameFilmWindow::evalBarTextForTest() const { return m_evalBar ? m_evalBar->text() : QString(); }

// isHidden() reports whether the card itself was hidden, so the answer holds even when the window
// is not on screen, where isVisible() would be false. enforceEval() relies on this too, to avoid
// showing a failure again while its card is up.
bool GameFilmWindow::evalReportVisibleForTest() const { return m_evalReport && !m_evalReport->isHidden(); }

} // namespace quorvane
