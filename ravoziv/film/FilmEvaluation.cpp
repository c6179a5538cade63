// The evaluation rehearsal as the film room runs it: past sessions replayed one after another
// and traded on the window's paper book under an account's rules, every rule applied at the
// print or fill that breaks it, the account flattened when a rule demands, the one-line
// evaluation bar, NEXT SESSION (or RETRY SESSION after a failed load), days without tape
// skipped, and the report card at the end, saved as a picture.
#include "film/FilmEvaluation.h"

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
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/Logging.h"
#include "core/StoredFile.h"
#include "core/Translation.h"
#include "data/replay/ReplayFeed.h"
#include "core/TranslationPlurals.h"
#include "film/FilmKit.h"
#include "film/KeptEval.h"
#include "film/clip/ClipEncoder.h"
#include "journal/gallery/EvalRun.h"
#include "selftest/FixedClock.h"
#include "trading/paper/PaperTradingEngine.h"
#include "voice/SoundEngine.h"
#include "core/ShownWords.h"

namespace quorvane {

namespace {

// Steps an evaluation through a list of replay windows and keeps the bar, the next button and the
// report card in line with it. startSession asks the host to load a window, and the load comes
// back through loadedTape, loadedEmpty or loadFailed. While m_sessionOpen is set, prints and fills
// feed the run. endSession then closes the day, stores the run and offers the following window. A
// broken rule seen in onPrint or onFill is queued, and enforce clears the book on a later turn of
// the event loop. m_index is the window in play, which can run ahead of the run's own session
// count when days are skipped.
constexpr int kEvalBarMs = 250;

QString statusWord(int outcome) {
    switch (outcome) {
    case EvalRun::Passed:
        return tr_("PASSED");
    case EvalRun::Failed:
        return tr_("FAILED");
    case EvalRun::Ended:
        return tr_("ENDED");
    // Running ends up here, as does a value this switch does not know.
    default:
        return tr_("IN PROGRESS");
    }
}

} // namespace

// start and startSession need a bar and a next button in the host, while runAgain and play may be
// null.
FilmEvaluation::FilmEvaluation(Host host, QObject* parent) : QObject(parent), m_host(std::move(host)) {}

// value() gives an empty string for an index outside the list, so a message about such a window
// merely lacks its label.
QString FilmEvaluation::labelAt(int index) const { return m_labels.value(index); }

void FilmEvaluation::start(std::shared_ptr<EvalRun> run, const QList<Window>& windows, const QStringList& labels,
                           int first) {
    m_run = std::move(run);
    m_windows = windows;
    m_labels = labels;
    m_host.bar->show();
    if (m_host.runAgain)
        m_host.runAgain->hide();
    // Created on the first start and reused afterwards, so a second run does not connect
    // refreshBar twice.
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(kEvalBarMs);
        connect(m_timer, &QTimer::timeout, this, &FilmEvaluation::refreshBar);
    }
    m_timer->start();
    // Stored before the first session begins: a quit during that session resumes at this same
    // window, because the day has not been finished yet.
    keep(first);
    startSession(first);
}

// `next` is the window a restart should begin with. After the session at index 4 closes,
// endSession passes 5; start passes the window it is about to play.
void FilmEvaluation::keep(int next) {
    if (!m_run)
        return;
    // A run that is over must not come back after a restart, so its stored copy is removed instead
    // of being rewritten.
    if (m_run->outcome != EvalRun::Running) {
        forgetKeptEval();
        return;
    }
    // A failed write is logged and the run goes on in memory; what is lost is the ability to
    // resume from this point.
    QString why;
    if (!keepEval(KeptEval{m_host.symbol(), m_run, m_windows, m_labels, next}, &why))
        logFormatted(LogLevel::Warn, "Film: the evaluation could not be kept for a restart: {}", why.toStdString());
}

// Puts a run in place without loading a session, starting the timer or storing anything. The
// windows are placeholders, one per label, so the index checks made against either list agree.
void FilmEvaluation::attachForTest(std::shared_ptr<EvalRun> run, const QStringList& labels) {
    m_run = std::move(run);
    m_labels = labels;
    m_windows = QList<Window>(labels.size(), Window(0, 0));
    m_index = 0;
    m_sessionOpen = false;
    m_host.bar->show();
    if (m_host.runAgain)
        m_host.runAgain->hide();
}

void FilmEvaluation::startSession(int index) {
    if (!m_run)
        return;
    EvalRun& run = *m_run;
    // Cleared here so that the next press of the button moves forward again, unless this load
    // fails too.
    m_retryPending = false;
    m_host.next->hide();
    // Guards the queued call from loadedEmpty as well as the button: a finished run shows its card
    // and loads nothing more.
    if (run.outcome != EvalRun::Running) {
        showReport();
        return;
    }
    if (index >= 0 && index < m_windows.size()) {
        m_index = index;
        // The session counts as open once loadedTape has seen ticks. Until then prints and fills
        // are ignored, so whatever arrives during the load is not booked into a day.
        m_sessionOpen = false;
        const Window w = m_windows.at(index);
        // The caption counts sessions the run has played, not windows. If one of windows 0 to 2
        // had no tape, window 3 is captioned as session 3, since run.session is 2.
        m_host.startSession(w.first, w.second,
                            tr_("EVAL %1 · session %2 of %3 · %4")
                                .arg(run.rules.name, QString::number(run.session + 1),
                                     QString::number(run.rules.sessions), labelAt(index)));
    } else {
        // Days without tape used up the spares: the run ends where it stands.
        const QString text = tr_("Out of recorded sessions after %1 of %2").arg(run.session).arg(run.rules.sessions);
        if (run.outcome == EvalRun::Running) {
            run.outcome = EvalRun::Ended;
            run.resultText = text;
            run.event(fixedOrWallNowMs(), text, false);
        }
        showReport();
    }
    refreshBar();
}

// One button serves three purposes: it ends an open session, goes to the next window, or loads the
// same window again after a failure.
void FilmEvaluation::startNext() {
    if (!m_sessionOpen) {
        // With m_index at 2, a pending retry loads window 2 again; otherwise window 3 is loaded.
        startSession(m_index + (m_retryPending ? 0 : 1));
        return;
    }
    // The trader is done for the day: it closes now, flat at the last print, as the bell would
    // close it; a flat book has nothing left for the rest of the tape to change.
    if (m_host.feed)
        m_host.feed->pause();
    // Recorded ahead of endSession, so the note enters the log while the day is still open.
    if (m_run)
        m_run->event(fixedOrWallNowMs(), tr_("%1 ended early: the day closed at the last print").arg(labelAt(m_index)),
                     false);
    endSession();
}

// Does nothing without an open session, so a day that was closed by the button cannot be closed a
// second time when its tape is reported finished.
void FilmEvaluation::endSession() {
    if (!m_run || !m_sessionOpen)
        return;
    EvalRun& run = *m_run;
    // The account ends every day flat: the closing fill is booked into the day through the
    // fill hook while the session is still open.
    if (m_host.sim)
        m_host.sim->closeAtLastPrint(m_host.symbol(), m_host.tick() > 0 ? m_host.tick() : 0.25);
    // The closing fill may have raised a new breach, but the book has just been closed, so there
    // is nothing left to enforce. A pass already queued by that fill still runs and finds the flag
    // cleared.
    run.enforcePending = false;
    run.endSession(fixedOrWallNowMs());
    m_sessionOpen = false;
    // The finished day outlives a quit: a restart goes on from the next window.
    keep(m_index + 1);
    // The closed day is not played on, nor from its start again: the next tape that loads
    // turns PLAY back on.
    if (m_host.play)
        m_host.play->setEnabled(false);
    // The two numbers are copied into the lambda, so the wording does not follow later changes of
    // the run. After session 2 of 5 it offers 3 of 5.
    showLocaleText(m_host.next, LocaleText([a0 = run.session + 1, a1 = run.rules.sessions] {
                       return tr_("NEXT SESSION ▶ %1 of %2").arg(a0).arg(a1);
                   }));
    // The button still carries the tip of END SESSION, which would be wrong for its new meaning.
    m_host.next->setToolTip(QString());
    // The run's own endSession can settle the outcome, in which case there is no next day to offer
    // and the card is shown instead.
    m_host.next->setVisible(run.outcome == EvalRun::Running);
    if (run.outcome != EvalRun::Running)
        showReport();
    refreshBar();
}

// Acts in three cases: a breach waiting to be handled, a day that is locked, and a run that is
// over. In the last two it repeats on later passes, so an order or position that appears
// afterwards is cleared as well.
void FilmEvaluation::enforce() {
    if (!m_run || !m_host.sim)
        return;
    EvalRun& run = *m_run;
    if (run.enforcePending || run.dayLocked || run.outcome != EvalRun::Running) {
        // Read before the book is touched, because cancelling and flattening remove the very
        // evidence that decides below whether the cue sounds.
        const bool hadBook =
            m_host.sim->positionFor(m_host.symbol()).quantity != 0 || !m_host.sim->ordersFor(m_host.symbol()).isEmpty();
        // Working orders go first, so that none of them can fill after the position has been
        // flattened and open a new one.
        m_host.sim->cancelAll(m_host.symbol());
        if (m_host.sim->positionFor(m_host.symbol()).quantity != 0)
            m_host.sim->flatten(m_host.symbol(), m_host.tick() > 0 ? m_host.tick() : 0.25);
        // Cleared after the flatten, since the fill it makes can pass through onFill and raise the
        // flag again.
        run.enforcePending = false;
        // The cue and the card once for the failure; later passes only keep the book flat.
        if (run.outcome == EvalRun::Failed && (hadBook || !reportVisible())) {
            SoundEngine::instance().play(SoundEngine::OrderStopHit);
            showReport();
        }
    }
    refreshBar();
}

void FilmEvaluation::queueEnforcement() {
    // Several breaches within one turn share a single pass: ten prints below the floor lead to one
    // call of enforce.
    if (m_enforceQueued)
        return;
    // Never inside the paper book's fill or the feed's print delivery: on the next turn.
    m_enforceQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Reset before enforce runs, so that a fill caused by the flatten can queue a further
        // pass. With `this` as the timer's context, the call is dropped if the object is destroyed
        // first.
        m_enforceQueued = false;
        enforce();
    });
}

// ---------------------------------------------------------------------------- hooks

bool FilmEvaluation::loadedEmpty() {
    // False tells the caller that no evaluation is in charge, so the empty load is its own to
    // handle.
    if (!m_run)
        return false;
    m_run->event(fixedOrWallNowMs(), tr_("No recorded tape for %1, skipped").arg(labelAt(m_index)), false);
    // Moves to the next window without beginning a session, so a skipped day does not use up one
    // of the account's sessions. Several empty days in a row repeat this until a window has tape
    // or startSession runs past the last one and ends the run.
    const int next = m_index + 1;
    QTimer::singleShot(0, this, [this, next] { startSession(next); });
    return true;
}

void FilmEvaluation::loadedTape(int tickCount) {
    if (!m_run)
        return;
    // A second load report during an open session must not begin the day again, and a tape without
    // ticks does not begin one.
    if (tickCount > 0 && !m_sessionOpen && m_index >= 0 && m_index < m_labels.size()) {
        m_run->beginSession(labelAt(m_index), fixedOrWallNowMs());
        m_sessionOpen = true;
        showLocaleText(m_host.next, LocaleText([] { return tr_("END SESSION"); }));
        m_host.next->setToolTip(
            tr_("Close the day now: flat at the last print, and the rest of the session is not played."));
        m_host.next->show();
        refreshBar();
    }
    // An evaluation plays its sessions straight through, once.
    m_host.scrubber->setEnabled(false);
    if (m_host.runAgain)
        m_host.runAgain->setEnabled(false);
}

// Covers a load that fails before its session has opened. m_index stays where it is and the run is
// not told, so a retry costs the account nothing.
void FilmEvaluation::loadFailed() {
    if (!m_run || m_sessionOpen || m_run->outcome != EvalRun::Running || !m_host.next)
        return;
    m_retryPending = true;
    showLocaleText(m_host.next,
                   LocaleText([a0 = labelAt(m_index)] { return tr_("RETRY SESSION ▶ %1").arg(a0); }));
    m_host.next->show();
}

// The day closes when the prints it holds have played, as any session does at its tape's end;
// the log says why it ended early.
void FilmEvaluation::tapeCutShort() {
    // Adds a note to the log and leaves the session open: the prints already loaded still play,
    // and endSession closes the day later.
    if (!m_run || !m_sessionOpen)
        return;
    m_run->event(fixedOrWallNowMs(),
                 tr_("The tape of %1 was cut short: the session ends at its last loaded print").arg(labelAt(m_index)),
                 false);
}

// Feeds a print to the rules. A zero or non-finite price is dropped, as it would put a false value
// on an open position.
void FilmEvaluation::onPrint(double price, qint64 tMs) {
    // The feed hands on only prints its market carries, crude's below zero among them.
    if (!m_run || !m_sessionOpen || price == 0 || !std::isfinite(price))
        return;
    // Set before check, so the rules are judged at this print and not at the one before it.
    m_run->lastPrice = price;
    m_run->check(tMs);
    if (m_run->enforcePending)
        queueEnforcement();
}

void FilmEvaluation::onFill(bool buy, int qty, double price) {
    if (!m_run || !m_sessionOpen)
        return;
    // The fill is stamped with the replay's time, not the wall clock. The cursor is in
    // microseconds and the run takes milliseconds: 5,000,750 becomes 5,000.
    m_run->onFill(buy, qty, price, m_host.feed->cursorUs() / 1000);
    // The outcome is tested too, because a fill can finish the run and the book must then be
    // emptied.
    if (m_run->enforcePending || m_run->outcome != EvalRun::Running)
        queueEnforcement();
}

// Asked before an order goes to the paper book. Without a run there are no account rules, so it
// agrees.
bool FilmEvaluation::allows(const QString& symbol, bool buy, int qty) {
    if (!m_run)
        return true;
    // Orders already working count toward the limits, since they may still fill. Bracket children
    // are left out: a working buy of 2, another of 1 and a child sell of 3 give 3 and 0.
    int workingBuy = 0, workingSell = 0;
    for (const PaperOrder& o : m_host.sim->ordersFor(symbol))
        if (!o.bracketChild)
            (o.buy ? workingBuy : workingSell) += o.quantity;
    QString why;
    if (m_run->allowOrder(buy, qty, workingBuy, workingSell, &why)) {
        // The bar is redrawn at once if it was showing a refusal; otherwise its text has not
        // changed.
        const bool hadRefusal = !m_refusal.isEmpty();
        m_refusal.clear();
        if (hadRefusal)
            refreshBar();
        return true;
    }
    // Stays on the bar until an order is allowed, so the reason can still be read after the sound.
    m_refusal = why;
    SoundEngine::instance().play(SoundEngine::OrderRejected);
    refreshBar();
    return false;
}

// ---------------------------------------------------------------------------- the bar and the card

void FilmEvaluation::refreshBar() {
    if (!m_host.bar || !m_run)
        return;
    const EvalRun& r = *m_run;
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
    // Between days the bar names the session to come, so with 2 finished it shows 3. The bounds
    // handle the ends: a run that ended before its first session shows 1, and one still running
    // after 5 of 5 shows 5, not 6.
    const int counted = !r.inSession && r.outcome == EvalRun::Running ? r.session + 1 : r.session;
    const int shown = std::min(r.rules.sessions, std::max(1, counted));
    parts << tr_("EVAL %1 · session %2 of %3 · balance %4 · equity %5 · floor %6 · target %7")
                 .arg(r.rules.name, QString::number(shown), QString::number(r.rules.sessions),
                      EvalRun::money(r.balance()), EvalRun::money(r.equity()),
                      r.rules.trailingDrawdown > 0 ? EvalRun::money(r.floor()) : tr_("none"),
                      EvalRun::money(r.rules.startBalance + r.rules.profitTarget));
    // Includes the open position, so the figure moves with the market and not just with fills.
    if (r.rules.dailyLossLimit > 0)
        parts << tr_("today %1 of -%2")
                     .arg(EvalRun::signedMoney(r.dayRealized + r.openPnl()), EvalRun::money(r.rules.dailyLossLimit));
    // One closing note at most, the weightiest first: the result of a finished run, then a locked
    // day, then the last refusal.
    if (r.outcome != EvalRun::Running) {
        parts << r.resultText;
    } else if (r.dayLocked) {
        parts << tr_("DAY OVER at the daily limit");
        background = QStringLiteral("#3a2410");
    } else if (!m_refusal.isEmpty()) {
        parts << tr_("REFUSED: %1").arg(m_refusal);
    }
    const QString text = parts.join(QStringLiteral(" · "));
    // The timer comes by four times a second, so text and style are set only when they differ.
    // Setting a style sheet makes Qt restyle the label even if nothing changed.
    if (m_host.bar->text() != text)
        m_host.bar->setText(text);
    const QString style = QStringLiteral("QLabel { background:%1; color:%2; font-size:10px; padding:3px 8px; }")
                              .arg(background, QStringLiteral("#e8eaed"));
    if (m_host.bar->styleSheet() != style)
        m_host.bar->setStyleSheet(style);
}

QString FilmEvaluation::reportText() const {
    if (!m_run)
        return {};
    const EvalRun& r = *m_run;
    const EvalRules& rules = r.rules;
    QStringList lines;
    lines << (trCount("EVAL REPORT · %1 · %2 · %3 session", "EVAL REPORT · %1 · %2 · %3 sessions", rules.sessions))
                 .arg(rules.name, m_host.symbol(), QString::number(rules.sessions));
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
    // The heading has to match the rows below: four characters for the number and its gap, 12 for
    // the date and four columns of 17. A change to one width must be made in both places.
    lines << QStringLiteral(" #  %1%2%3%4%5")
                 .arg(tr_("DATE").leftJustified(12), tr_("P&L").rightJustified(17), tr_("BALANCE").rightJustified(17),
                      tr_("FLOOR").rightJustified(17), tr_("LOW EQUITY").rightJustified(17));
    for (qsizetype i = 0; i < r.days.size(); ++i) {
        const EvalDay& d = r.days.at(i);
        // The limit note wins over the other: a day stopped at its limit is marked as such, and
        // "no trades" is left for days without fills.
        const QString note = d.hitDailyLimit ? QStringLiteral("  ") + tr_("day ended at the limit")
                             : d.fills > 0   ? QString()
                                             : QStringLiteral("  ") + tr_("no trades");
        // The seven values go into one arg() call, which fills the places in a single pass. A
        // percent sign inside a label is therefore not taken for another place.
        lines << QStringLiteral("%1  %2%3%4%5%6%7")
                     .arg(QString::number(i + 1).rightJustified(2), d.label.leftJustified(12),
                          EvalRun::signedMoney(d.pnl).rightJustified(17),
                          EvalRun::money(d.closeEquity).rightJustified(17),
                          (rules.trailingDrawdown > 0 ? EvalRun::money(d.floor) : tr_("none")).rightJustified(17),
                          EvalRun::money(d.lowEquity).rightJustified(17), note);
    }
    lines << QString();
    // Session starts are left out because the table already has a row per day. Alarms are marked
    // with an exclamation mark.
    for (const EvalEvent& e : r.events)
        if (!e.sessionStart)
            lines << QStringLiteral("%1 %2").arg(e.alarm ? QStringLiteral("!") : QStringLiteral("·"), e.text);
    lines << QString();
    lines << tr_("Real recorded tape, honest queue fills. Gross: practice fills carry no commissions.");
    lines << tr_("Rules as set on the dialog; your firm's may differ.");
    return lines.join(QLatin1Char('\n'));
}

// Runs once, on the first showReport. The card is a child of the host's window, so it lies over
// the window's content and is deleted with it.
void FilmEvaluation::buildReport() {
    using namespace film;
    m_report = new QFrame(m_host.window);
    m_report->setObjectName(QStringLiteral("evalReport"));
    m_report->setStyleSheet(QStringLiteral("QFrame { background:#0a0a0c; border:1px solid %1; } QLabel { "
                                               "border:none; background:transparent; }")
                                    .arg(QLatin1String(kOrange)));
    auto* column = new QVBoxLayout(m_report);
    column->setContentsMargins(12, 10, 12, 10);
    m_reportLabel = new QLabel(m_report);
    // Plain text keeps a "<" in an account's name from being read as markup.
    m_reportLabel->setTextFormat(Qt::PlainText);
    // The card's columns line up in a fixed-pitch face (the platform's own monospace).
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSize(9);
    m_reportLabel->setFont(mono);
    m_reportLabel->setStyleSheet(QStringLiteral("color:#e8eaed;"));
    m_reportLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_reportLabel);
    auto* row = new QHBoxLayout;
    QPushButton* save = makeChip(tr_("SAVE REPORT"), m_report, QLatin1String(kOrange), QStringLiteral("#14141a"));
    connect(save, &QPushButton::clicked, this, [this] { saveReport(); });
    QPushButton* close = makeChip(tr_("CLOSE"), m_report, QLatin1String(kGrey), QStringLiteral("transparent"));
    // Closing merely hides the card, so a later showReport fills and shows the same one.
    connect(close, &QPushButton::clicked, m_report, &QWidget::hide);
    row->addWidget(save);
    row->addStretch(1);
    row->addWidget(close);
    column->addLayout(row);
}

void FilmEvaluation::showReport() {
    if (!m_run)
        return;
    // A run that is over is not offered again.
    if (m_run->outcome != EvalRun::Running)
        forgetKeptEval();
    if (!m_report)
        buildReport();
    m_reportLabel->setText(reportText());
    // Sized after the text is set, because the number of days and events changes the height and
    // the position below depends on it.
    m_report->adjustSize();
    m_report->resize(m_report->sizeHint());
    const int x = (m_host.window->width() - m_report->width()) / 2;
    // The top edge stays at least 40 pixels down: a card of 580 in a window of 600 would be
    // centred at 10 and is placed at 40.
    const int y = std::max(40, (m_host.window->height() - m_report->height()) / 2);
    m_report->move(x, y);
    m_report->show();
    m_report->raise();
}

// Returns the path of the written picture, or an empty string if there is no card yet or the file
// could not be written.
QString FilmEvaluation::saveReport() {
    if (!m_report)
        return {};
    const QPixmap card = m_report->grab();
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + QStringLiteral("/Quorvane");
    QDir().mkpath(folder);
    const QString stamp =
        QDateTime::fromMSecsSinceEpoch(fixedOrWallNowMs()).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // Another card saved in the same second keeps its file: this one takes the next free name.
    const QString path = ClipEncoder::freePathFor(folder + QStringLiteral("/eval-%1-%2.png").arg(m_host.symbol(), stamp));
    QSaveFile file(path);
    // The steps run in order and stop at the first failure, so the commit is reached only after
    // the whole PNG has been written. Until then QSaveFile leaves the target name untouched.
    const bool saved = !path.isEmpty() && file.open(QIODevice::WriteOnly) && card.save(&file, "PNG") && commitWhole(file);
    // Done even if the file failed, so the picture can still be pasted somewhere.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setPixmap(card);
    QToolTip::showText(m_report->mapToGlobal(QPoint(12, m_report->height() - 30)),
                       saved ? tr_("Saved to %1 and copied").arg(path) : tr_("Could not save to %1").arg(path),
                       m_report);
    return saved ? path : QString();
}

QWidget* FilmEvaluation::reportPanel() const { return m_report; }

// Asks whether the card itself was hidden. isVisible would also be false while the window around
// it is not on screen, and enforce would then take the card for closed.
bool FilmEvaluation::reportVisible() const { return m_report && !m_report->isHidden(); }

} // namespace quorvane
