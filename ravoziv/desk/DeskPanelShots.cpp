// The desk panels' screenshot preparations; see DeskPanelShots.h. Both go the trader's road (the
// paper desk's market orders, the editor's key presses), so what the picture shows was booked
// or stored by the terminal itself.
#include "desk/DeskPanelShots.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSettings>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <memory>

#include "desk/DeskBars.h"
#include "desk/NotesWindow.h"
#include "desk/OverviewWindow.h"
#include "desk/PnlStripWindow.h"
#include "desk/ReconTapeWindow.h"
#include "desk/SpreadChartWindow.h"
#include "engine_bridge/EngineHandle.h"
#include "journal/TradeStore.h"
#include "selftest/ShotWork.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "trading/paper/PaperDesk.h"
#include "trading/paper/PaperTradingEngine.h"
#include "core/numtext.h"

namespace quorvane {

namespace {

// Drives desk panels into a presentable state during a screenshot run, and does nothing unless
// QUORVANE_PANELSHOT is set. A ShotWork parented to the panel stands for the pending work, and
// finish() ends it with a sentence on the outcome. The round trip is a chain of signals: the
// entry's fill sends the exit, and the closed trade ends the work. The note is typed and checked
// in one synchronous pass, while the read-only panels share one polling helper.
bool panelShotRun() { return qEnvironmentVariableIsSet("QUORVANE_PANELSHOT"); }

// A window without a core, a core without a bus and a bus with an empty symbol all end in the ES
// fallback, so the paper orders have a symbol to name.
QString currentSymbolOf(ShellHost& window) {
    const SymbolBus* bus = window.core() ? window.core()->symbolBus() : nullptr;
    const QString symbol = bus ? bus->symbol() : QString();
    return symbol.isEmpty() ? QStringLiteral("ES") : symbol;
}

// sendEvent delivers synchronously, so the editor has handled the whole text when this returns.
// For 'l' the key code is that of 'L' while the typed text stays "l"; a line break goes out as the
// Return key with "\r".
void typeInto(QWidget* editor, const QString& text) {
    for (const QChar c : text) {
        const bool newline = c == QLatin1Char('\n');
        const int key = newline ? int(Qt::Key_Return) : int(c.toUpper().unicode());
        const QString typed = newline ? QStringLiteral("\r") : QString(c);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
        QCoreApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed);
        QCoreApplication::sendEvent(editor, &release);
    }
}

// A shot's work that ends once shown() names what the panel shows (empty while it waits).
void awaitContentForAShot(QObject& panel, const char* name, std::function<QString()> shown) {
    // Leaving before the ShotWork is made matters: one created here with no data coming would not
    // be finished by this function.
    if (!panelShotRun() || qEnvironmentVariableIsSet("QUORVANE_SHOT_NO_NET"))
        return;
    // The work is the panel's child and the timer the work's, so closing the panel ends the
    // polling too. That is what lets the callers' callbacks hold plain references to their panel.
    auto* work = new ShotWork(&panel);
    work->setObjectName(QString::fromLatin1(name));
    auto* look = new QTimer(work);
    QObject::connect(look, &QTimer::timeout, work, [work, look, shown = std::move(shown)] {
        const QString outcome = shown();
        if (outcome.isEmpty())
            return;
        // Stopped before finishing, so a later timeout cannot report a second outcome.
        look->stop();
        work->finish(outcome);
    });
    look->start(100);
}

} // namespace

void tradeARoundTripForAShot(ShellHost& window, PnlStripWindow& strip) {
    // A strip that already has rows has something to show, so no further trade is added to the
    // book.
    if (!panelShotRun() || qEnvironmentVariableIsSet("QUORVANE_SHOT_NO_NET") || !strip.rows().isEmpty())
        return;
    auto* work = new ShotWork(&strip);
    work->setObjectName(QStringLiteral("shotRoundTrip"));
    const QString symbol = currentSymbolOf(window);
    PaperDesk& desk = PaperDesk::ensure(window);
    PaperTradingEngine& book = desk.ensurePaperEngine();
    // Both values are shared because the handlers run after this function has returned; the fill
    // handler writes the entry price and the closing handler reads it.
    auto entry = std::make_shared<double>(0.0);
    auto exitSent = std::make_shared<bool>(false);
    // Connected before the entry order goes out, so a fill reported from inside submitMarketOrder
    // is not missed. With work as context the connection ends when work is destroyed.
    QObject::connect(&book, &PaperTradingEngine::filled, work,
                     [&desk, work, symbol, entry, exitSent](const QString& filledSymbol, bool buy, int, double price,
                                                            const QString&, bool) {
                         // Just the first buy fill of this symbol passes, in whatever letter case
                         // it is reported; the exit's own fill is a sell and is dropped here.
                         if (*exitSent || !buy || filledSymbol.compare(symbol, Qt::CaseInsensitive) != 0)
                             return;
                         *entry = price;
                         *exitSent = true;
                         // The price and the flag are set before this call, since it may bring
                         // further fills back into this handler before it returns.
                         if (!desk.submitMarketOrder(QStringLiteral("SELL"), 1, symbol, true))
                             work->finish(QStringLiteral("refused the exit of the paper %1 round trip").arg(symbol));
                     });
    // Connected after the strip's own refresh, so the strip has taken the trip in by then.
    QObject::connect(&TradeStore::instance(), &TradeStore::tradeClosed, work, [&strip, work, symbol, entry](qint64) {
        // With no row yet the work stays open and the next closed trade is looked at instead.
        if (strip.rows().isEmpty())
            return;
        work->finish(
            QStringLiteral("booked a paper %1 round trip, bought at %2, day P&L %3")
                .arg(symbol, numtext::number(*entry, 'f', 2), numtext::asprintf("%+.2f", strip.rows().first().dayPnl)));
    });
    // A refused entry brings no fill and so no closed trade; without this line the work would stay
    // open.
    if (!desk.submitMarketOrder(QStringLiteral("BUY"), 1, symbol, false))
        work->finish(QStringLiteral("the paper desk refused the %1 entry").arg(symbol));
}

void typeANoteForAShot(NotesWindow& notes) {
    if (!panelShotRun() || notes.symbol().isEmpty())
        return;
    const QString symbol = notes.symbol();
    // A note that is already stored is left as it is, so a run does not type over the user's own
    // text.
    if (!QSettings().value(QStringLiteral("notes/%1").arg(symbol)).toString().isEmpty())
        return;
    typeInto(notes.editor(), QStringLiteral("%1 plan\n"
                                            "Long only above the overnight high, first target the prior day's high.\n"
                                            "Below the open: flat, no fades.\n"
                                            "Two attempts at most, stop 8 ticks.\n"
                                            "Review: did I wait for the retest?")
                                 .arg(symbol));
    // Away and back: what the editor shows now is what the store gave back.
    const QString away = symbol == QLatin1String("NQ") ? QStringLiteral("ES") : QStringLiteral("NQ");
    // The other symbol is picked to differ from the current one: NQ gives way to ES, and anything
    // else to NQ.
    notes.setSymbol(away);
    notes.setSymbol(symbol);
    auto* work = new ShotWork(&notes);
    work->setObjectName(QStringLiteral("shotNote"));
    const QString stored = QSettings().value(QStringLiteral("notes/%1").arg(symbol)).toString();
    // The stored text must be non-empty as well as equal, or an empty store beside an empty editor
    // would pass for success.
    work->finish(
        !stored.isEmpty() && notes.editor()->toPlainText() == stored
            ? QStringLiteral("typed a %1 plan, %2 characters read back from the store").arg(symbol).arg(stored.size())
            : QStringLiteral("the %1 plan did not come back from the store").arg(symbol));
}

void awaitASpreadForAShot(SpreadChartWindow& spread) {
    awaitContentForAShot(spread, "shotSpread", [&spread] {
        const std::size_t days = spread.curve()->values.size();
        return days == 0 ? QString()
                         : QStringLiteral("a %1 - %2 spread over %3 days")
                               .arg(spread.symbolA()->text(), spread.symbolB()->text())
                               .arg(days);
    });
}

void awaitTheTilesForAShot(OverviewWindow& overview, EngineHandle* engine) {
    // Checked here because the polling callback below dereferences the engine at each look.
    if (!engine)
        return;
    awaitContentForAShot(overview, "shotTiles", [&overview, engine] {
        const QList<QString> symbols = overview.symbols();
        int filled = 0;
        // One bar is enough for a tile to count as filled.
        for (const QString& symbol : symbols)
            filled += readRecentBars(*engine, 1, deskBarKey(symbol)).empty() ? 0 : 1;
        // Whole-number form of three quarters: of 4 tiles, 2 filled gives 8 < 12 and waits, 3
        // gives 12 < 12 and finishes; of 5 tiles, 4 are needed. An empty symbol list waits too, as
        // 0 < 0 would otherwise end the work at once.
        return symbols.isEmpty() || 4 * filled < 3 * int(symbols.size())
                   ? QString()
                   : QStringLiteral("bars in %1 of %2 tiles").arg(filled).arg(symbols.size());
    });
}

void awaitPrintsForAShot(ReconTapeWindow& tape) {
    awaitContentForAShot(tape, "shotPrints", [&tape] {
        const int prints = tape.model()->rowCount();
        return prints < 5 ? QString() : QStringLiteral("%1 %2 prints").arg(prints).arg(tape.symbol());
    });
}

} // namespace quorvane
