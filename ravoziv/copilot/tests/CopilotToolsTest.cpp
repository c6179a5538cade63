// The co-pilot's tools in the whole terminal's window, on the stand-in's daily bars and dealer
// gamma and a position on the positions panel: each reply shape (fact block, marker, sentence,
// nothing), the book with a live position open in the journal, MES read under ES's gamma book,
// the alert dialog's level, VIX on the volatility term panel, a futures market closed at 17:30 on
// a Wednesday, the terminal-state line and the docks spoken commands name.
#include <QDialog>
#include <QSettings>
#include <QSignalSpy>

#include <DockManager.h>
#include <DockWidget.h>

#include <gtest/gtest.h>

#include "CopilotKit.h"
#include "data/feeds/BarFeed.h"
#include "desk/OverviewWindow.h"
#include "journal/TradeStore.h"
#include "levels/alerts/AddAlertDialog.h"
#include "options/gex/GexFetchCycle.h"
#include "options/gex/GexWiring.h"
#include "shell/PanelCatalog.h"
#include "shell/SymbolBus.h"
#include "shell/docks/PanelDocks.h"
#include "trading/panels/PositionsModel.h"
#include "trading/panels/PositionsWindow.h"
#include "voice/VoiceTools.h"

using namespace quorvane;
using namespace quorvane::copilotkit;

namespace {

// Asks the co-pilot's tools by name, as the voice side does, and checks both the reply text and
// what the question did to the window: the symbol on the bus, the docks opened, the dialog raised.
// A tool call takes a name, a symbol or phrase, and a metric or level. Replies that begin with a
// double-underscore marker are compared with the marker in place, since it is part of the returned
// text. The tests set the fixture's clock field before reads that depend on market hours, and wait
// on the event loop for bars, gamma and panel bodies, which arrive later than the call that asks
// for them.
class CopilotToolsTest : public CopilotFixture {
protected:
    // A catalog panel's dock, or the window's own dock of a panel row, open.
    bool dockOpen(const QString& key) const {
        // The catalog is tried first; a key it lacks is looked up as a panel row, whose object
        // name then finds the dock in the dock manager. A key known to neither gives false.
        ads::CDockWidget* dock = window->panelDocks() ? window->panelDocks()->catalogDocks().value(key) : nullptr;
        if (!dock)
            if (const PanelRow* row = window->core()->panels().find(key, true))
                dock = window->dockManager()->findDockWidget(row->objectName);
        // A dock that exists but has been closed counts as not open, so a leftover dock cannot
        // pass for one the tool has just shown.
        return dock && !dock->isClosed();
    }
    AddAlertDialog* alertDialog() const {
        const QList<AddAlertDialog*> dialogs = window->findChildren<AddAlertDialog*>();
        // Siblings are listed in the order they were added, so among dialogs with the same parent
        // the last is the newest, even if an earlier one is still a child of the window.
        return dialogs.isEmpty() ? nullptr : dialogs.last();
    }
};

} // namespace

TEST_F(CopilotToolsTest, QuoteReadsOnTheStandinsBars) {
    makeWindow();
    BarFeed feed(&engine);
    // The spy is attached before the symbol is asked for, so bars that come in at once are counted
    // too.
    QSignalSpy ingested(&feed, &BarFeed::barsIngested);
    feed.ensureSymbol("ES");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ingested.isEmpty(); }, 60000)) << "the stand-in's daily bars";

    now = nyMs(2026, 7, 8, 17, 30); // a Wednesday, in the futures' daily halt
    // The spoken nickname has to resolve to ES before anything is read, and the reply then names
    // the resolved symbol. The block must open with these three fields in this order, while the
    // lines checked in the loop may stand in any order after them.
    const QString facts = copilot->handleVoiceTool("symbol_status", "spooz", "");
    EXPECT_TRUE(facts.startsWith("symbol=ES\nmarket_status=closed\nlast=")) << facts.toStdString();
    for (const char* line : {"\nprev_close=", "\nchange_abs=", "\nchange_pct=", "\ndirection=", "\nwindow_high=",
                             "\nwindow_low=", "\nsession_volume=", "\nnet_delta=", "\nlast_bar_delta="})
        EXPECT_TRUE(facts.contains(QLatin1String(line))) << line;
    EXPECT_EQ(window->symbolBus()->symbol(), "ES");
    EXPECT_TRUE(dockOpen("symbolQuote"));
    // One hour later on the same Wednesday the market has reopened, so only the clock has changed
    // between the two status readings.
    now = nyMs(2026, 7, 8, 18, 30);
    EXPECT_TRUE(copilot->handleVoiceTool("get_metric", "ES", "price").contains("market_status=open\n"))
        << "the reopen; the metric does not trim the block";

    // Only ES bars were waited for, so VIX may or may not have data by now; both replies are
    // accepted, but the panel must open either way.
    const QString vix = copilot->handleVoiceTool("symbol_status", "VIX", "");
    EXPECT_TRUE(vix.startsWith("symbol=VIX\n") || vix == "No market data is loaded yet for VIX.") << vix.toStdString();
    EXPECT_TRUE(dockOpen("volTerm")) << "VIX reads on the volatility term panel";
    EXPECT_EQ(copilot->handleVoiceTool("symbol_status", "WXYZ", ""), "No market data is loaded yet for WXYZ.")
        << "no bars of it in the engine: nothing is made up";
    // The word "vix" in the metric does not stand in for the empty symbol, and BOOK is no
    // instrument to open panels for; both end in the question which symbol is meant.
    EXPECT_EQ(copilot->handleVoiceTool("macro_outlook", "", "vix_level"), "__QUORVANE_CLARIFY_SYMBOL__");
    EXPECT_EQ(copilot->handleVoiceTool("open_panels", "BOOK", ""), "__QUORVANE_CLARIFY_SYMBOL__");
    EXPECT_EQ(copilot->handleVoiceTool("set_alert_bogus", "ES", ""), "") << "not one of the eleven";
}

TEST_F(CopilotToolsTest, QuoteReadsWithoutAnEngineSayDataIsUnavailable) {
    makeWindow(false);
    now = nyMs(2026, 7, 8, 11, 0);
    // Both tools must give the same sentence, and it names ES and not the spoken word, so the
    // symbol is resolved even when there is no engine to read from.
    for (const auto& [tool, metric] : {std::pair{"symbol_status", ""}, std::pair{"get_metric", "price"}}) {
        EXPECT_EQ(copilot->handleVoiceTool(tool, "spooz", metric), "Market data is unavailable for ES right now.")
            << tool;
    }
    EXPECT_EQ(window->symbolBus()->symbol(), "ES") << "the board still follows the question";
    EXPECT_TRUE(dockOpen("symbolQuote"));
    EXPECT_EQ(copilot->handleVoiceTool("symbol_status", "", ""), "__QUORVANE_CLARIFY_SYMBOL__")
        << "no instrument named: ask which, before any data is looked for";
}

TEST_F(CopilotToolsTest, DealerGammaUnderItsBook) {
    makeWindow();
    window->symbolBus()->setSymbol("ES");
    GexWindowWiring* gamma = GexWindowWiring::of(*window);
    ASSERT_NE(gamma->cycle(), nullptr);
    gamma->cycle()->fetchGex();
    // The fetch returns before its result is in. Waiting for the cycle to be idle and for ES to
    // have levels keeps the reads below from running on an empty cache.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !gamma->cycle()->inFlight() && !gamma->cycle()->cache().gexLevelCache.value("ES").isEmpty(); },
        60000));
    now = nyMs(2026, 7, 8, 11, 0);
    // The wait above was for ES's levels only, so walls in an answer about MES show that it is
    // read under ES's book.
    const QString read = copilot->handleVoiceTool("gamma_read", "MES", "");
    EXPECT_TRUE(read.contains("call_wall=") && read.contains("put_wall=")) << read.toStdString();
    EXPECT_EQ(window->symbolBus()->symbol(), "ES") << "MES asked while ES shows: the same book, no switch";
    EXPECT_TRUE(dockOpen("gexProfile") || window->dockManager()->findDockWidget("gex-profile-panel"));
    // From an unrelated symbol the same question does move the board, and it moves to MES as
    // asked, not to ES whose book it reads.
    window->symbolBus()->setSymbol("CL");
    copilot->handleVoiceTool("gamma_read", "MES", "");
    EXPECT_EQ(window->symbolBus()->symbol(), "MES");
    EXPECT_TRUE(copilot->handleVoiceTool("gamma_read", "CL", "").startsWith("No dealer gamma coverage for CL — "));
    // CL has no coverage, so a call wall here also shows that the refused CL question did not
    // leave CL as the current symbol.
    EXPECT_TRUE(copilot->handleVoiceTool("gamma_read", "BOOK", "").contains("call_wall=")) << "the current symbol";
}

TEST_F(CopilotToolsTest, TheBookTheAlertAndThePanels) {
    makeWindow();
    // Nothing on the panel, a live position open in the journal: the flat line says so.
    TradeStore::instance().recordFillAt("NQ", "BUY", 1, 23100, 0, QString(), 0, "LIVE", now - 60000, QString(),
                                        "copilot-live-1", 0, QString());
    // BOOK asks for the whole book and not for one symbol. The call also opens the positions
    // panel, whose body is waited for below before its model can be given rows.
    QString book = copilot->handleVoiceTool("my_book", "BOOK", "");
    ASSERT_TRUE(book.startsWith("__QUORVANE_DIRECT_SPEAK__")) << book.toStdString();
    EXPECT_TRUE(book.contains("live broker position")) << book.toStdString();
    auto* positions = shownPanel<PositionsWindow>();
    ASSERT_NE(positions, nullptr) << "the book opened the positions panel";
    PositionRow es;
    es.symbol = "ES";
    es.qty = 2;
    es.avgPrice = 6301.25;
    es.last = 6301.85;
    es.multiplier = 50;
    es.hasMark = true;
    // The model is filled by hand, so the figures do not depend on a feed. The call replaces the
    // whole list, leaving ES as the only leg.
    positions->model()->setRows({es});
    book = copilot->handleVoiceTool("my_book", "BOOK", "");
    EXPECT_TRUE(book.contains("long 2 ES from 6301.25")) << book.toStdString();
    EXPECT_FALSE(book.contains("live broker position")) << "a leg on the panel: the journal is not asked";
    // The lower-case symbol must match the ES row. The open result is (6301.85 - 6301.25) x 2 x 50
    // = 60, and the expected text comes from the shared composer, so this checks the numbers
    // handed to it, not its wording.
    EXPECT_EQ(copilot->handleVoiceTool("my_book", "es", ""),
              "__QUORVANE_DIRECT_SPEAK__" + voicetools::composeMyPositionLine("ES", {{"ES", 2, 6301.25, 60}}, 60))
        << "0.60 over two contracts of 50";
    // With a leg in ES on the panel, a question about another symbol is answered for that symbol
    // alone.
    EXPECT_TRUE(copilot->handleVoiceTool("my_book", "GC", "").endsWith("You're flat on GC."));

    // The level arrives as text with four decimals and is read back with ES's two. The reply
    // promises only an open dialog: the alert is not armed until the trader confirms.
    EXPECT_EQ(copilot->handleVoiceTool("set_alert", "ES", "5300.0000"),
              "I've opened the alert dialog for ES at 5300.00 — confirm it to arm the alert.");
    AddAlertDialog* dialog = alertDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->symbolEdit()->text(), "ES");
    dialog->close();
    EXPECT_EQ(copilot->handleVoiceTool("set_alert", "6E", "1.08455"),
              "I've opened the alert dialog for 6E at 1.08455 — confirm it to arm the alert.")
        << "the level the dialog holds, at the contract's own digits";
    EXPECT_EQ(copilot->handleVoiceTool("set_alert", "ES", ""),
              "I've opened the alert dialog for ES — set your level and confirm to arm it.");
    // A level alone is not enough: BOOK names no instrument, so the tool asks which one and does
    // not fall back on the current symbol.
    EXPECT_EQ(copilot->handleVoiceTool("set_alert", "BOOK", "5300"), "__QUORVANE_CLARIFY_SYMBOL__");

    // The reply carries the definition first and the instruction on how to speak about it last, so
    // both ends are checked and the text between is left free.
    const QString fact = copilot->handleVoiceTool("explain_feature", "footprint", "");
    EXPECT_TRUE(fact.startsWith("FEATURE: Footprint\nDEFINITION: A footprint chart breaks each bar open"));
    EXPECT_TRUE(fact.endsWith("never give trading advice, a price target, or a prediction."));
    EXPECT_EQ(copilot->handleVoiceTool("explain_feature", "xyzzy frobnitz", ""), "");
    EXPECT_EQ(copilot->handleVoiceTool("open_named_panel", "xyzzy frobnitz", ""), "No panel by that name was found.");
    EXPECT_EQ(copilot->handleVoiceTool("open_named_panel", "net liquidity", ""), "Opened that panel.");
    // This name has a panel but no definition, so the tool opens the panel and says so with its
    // own marker. The nonsense name above has neither and gets an empty reply.
    EXPECT_TRUE(copilot->handleVoiceTool("explain_feature", "net liquidity", "")
                    .startsWith("__QUORVANE_PANEL_OPENED_NO_FACT__ I've opened that panel for you."));

    EXPECT_EQ(copilot->handleVoiceTool("calendar_read", "BOOK", ""),
              "__QUORVANE_DIRECT_SPEAK__Nothing high-impact on the calendar today.");
    // Asked by voice, the board waits for the trader's yes, and the yes lays it out.
    const QString shown = window->symbolBus()->symbol();
    // "crude" has to resolve to CL, but the tool only asks for a yes here; the symbol is kept
    // beforehand to prove that the board has not moved.
    EXPECT_EQ(copilot->handleVoiceTool("analyze_symbol", "crude", ""), "Say yes to change the layout.");
    EXPECT_EQ(window->symbolBus()->symbol(), shown) << "nothing laid out before the yes";
    // Cleared after the question, so that the line looked for below can only have been spoken
    // after the yes.
    voice->said.clear();
    hear("yes");
    // Speech is queued behind a timer on the pinned clock. This moves that clock to each due time
    // and pumps, at most ten times, so no real waiting is needed.
    speakAll();
    EXPECT_TRUE(voice->said.contains("I don't call the move — I've laid out the pre-market board for CL, linked to "
                                     "it. Read the structure yourself."))
        << voice->said.join(" | ").toStdString();
    EXPECT_EQ(window->symbolBus()->symbol(), "CL");
    // The basket is checked only if the overview has been built by now; its absence does not fail
    // the test.
    if (auto* overview = window->findChild<OverviewWindow*>())
        EXPECT_EQ(overview->symbols(), (QList<QString>{"CL", "NG", "RB", "HO"})) << "the pre-market board's basket";
}

// An FDAX point is 25 euros: the spoken book keeps its euros apart from the dollars, open and
// realised, as the positions panel's total does, and a question on FDAX alone says euros.
TEST_F(CopilotToolsTest, TheBookSaysEurosApartFromDollars) {
    makeWindow();
    TradeStore& store = TradeStore::instance();
    // A closed FDAX trip of 20 points (500 euros) with 2 dollars of fees a side, and a closed ES
    // trip of one point (50 dollars).
    ASSERT_TRUE(store.recordFill("FDAX", "BUY", 1, 18000, 2.0, {}, 0, "LIVE"));
    ASSERT_TRUE(store.recordFill("FDAX", "SELL", 1, 18020, 2.0, {}, 0, "LIVE"));
    ASSERT_TRUE(store.recordFill("ES", "BUY", 1, 5000, 0, {}, 0, "LIVE"));
    ASSERT_TRUE(store.recordFill("ES", "SELL", 1, 5001, 0, {}, 0, "LIVE"));
    // Asked only for its effect of showing the positions panel; the reply is not looked at,
    // because the panel has no rows yet.
    copilot->handleVoiceTool("my_book", "BOOK", "");
    auto* positions = shownPanel<PositionsWindow>();
    ASSERT_NE(positions, nullptr);
    // Each row is one contract long with a mark, so its open result is simply (last - average) x
    // multiplier.
    const auto row = [](const char* symbol, double avg, double last, double multiplier) {
        PositionRow r;
        r.symbol = symbol;
        r.qty = 1;
        r.avgPrice = avg;
        r.last = last;
        r.multiplier = multiplier;
        r.hasMark = true;
        return r;
    };
    positions->model()->setRows({row("ES", 5000, 5001.2, 50), row("FDAX", 18000, 18010, 25)});
    // Open: ES 1.2 x 50 = 60 dollars, FDAX 10 x 25 = 250 euros. Realised: ES 50 dollars less
    // FDAX's two fees of 2 gives 46 dollars, while the 20 FDAX points stay whole at 500 euros. The
    // fees are charged in dollars even though the trade's result is in euros.
    EXPECT_EQ(copilot->handleVoiceTool("my_book", "BOOK", ""),
              "__QUORVANE_DIRECT_SPEAK__You're long 1 ES from 5000, long 1 FDAX from 18000. Open P and L: up 60 "
              "dollars, up 250 euros. Realized today across 2 trades: up 46 dollars, up 500 euros.");
    // With one symbol asked for, the ES leg and the realised figures drop out.
    EXPECT_EQ(copilot->handleVoiceTool("my_book", "FDAX", ""),
              "__QUORVANE_DIRECT_SPEAK__You're long 1 FDAX from 18000. Open P and L on it: up 250 euros.");
    // The rows are replaced, so the ES leg is gone: (17990 - 18000) x 25 = -250, spoken as "down"
    // with no minus sign.
    positions->model()->setRows({row("FDAX", 18000, 17990, 25)});
    EXPECT_TRUE(copilot->handleVoiceTool("my_book", "BOOK", "").contains("Open P and L: down 250 euros."))
        << "a book of euros alone has no dollar figure of 0";
}

TEST_F(CopilotToolsTest, TheStateLineAndTheDocksOfSpokenCommands) {
    makeWindow();
    // Set in lower case on purpose: the state line must give the symbol in capitals.
    window->symbolBus()->setSymbol("nq");
    now = nyMs(2026, 7, 8, 10, 0);
    EXPECT_EQ(copilot->composeVoiceShipStateLine(), "SHIP STATE: CURRENT SYMBOL: NQ. US CASH SESSION: open.");
    // Three days on, a Saturday at the same hour, so the session is closed because of the day and
    // not the time.
    now = nyMs(2026, 7, 11, 10, 0);
    EXPECT_EQ(copilot->composeVoiceShipStateLine(), "SHIP STATE: CURRENT SYMBOL: NQ. US CASH SESSION: closed.");

    // This lookup never creates a dock, so null means none has been made yet; voiceDockForCommand
    // makes one when it is missing, and after that the lookup finds the same dock. The order of
    // these calls therefore matters.
    EXPECT_EQ(copilot->voiceExistingDockForCommand("view.panel.optionsChain"), nullptr) << "never made here";
    EXPECT_EQ(copilot->voiceExistingDockForCommand("frobnicate"), nullptr);
    EXPECT_EQ(copilot->voiceDockForCommand("frobnicate"), nullptr);
    ads::CDockWidget* made = copilot->voiceDockForCommand("view.panel.optionsChain");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(copilot->voiceExistingDockForCommand("view.panel.optionsChain"), made);
    // The full command and the bare panel key must lead to one dock, so the "view.panel." prefix
    // cannot be a required part of the name.
    ads::CDockWidget* catalog = copilot->voiceDockForCommand("view.panel.netLiquidity");
    ASSERT_NE(catalog, nullptr);
    EXPECT_EQ(copilot->voiceExistingDockForCommand("netLiquidity"), catalog) << "a bare key is its own key";
    EXPECT_EQ(copilot->resolveSymbol("nasdaq"), "NQ");
    // An answer word must not be taken for a ticker, or a spoken yes would read as a new symbol.
    // Unknown letters also give an empty result and are not passed through as they stand.
    EXPECT_EQ(copilot->resolveSymbol("yes"), "");
    EXPECT_EQ(copilot->resolveSymbol("qqq"), "QQQ") << "the known universe";
    EXPECT_EQ(copilot->resolveSymbol("zzqx"), "");
}
