// The tools the assistant's turns run: the paper book and the journal, an alert dialog, dealer
// gamma, the economic calendar, the analysis board, the databank, panels by name and the quote
// read from the engine's bars; see CopilotDesk.h.
#include "copilot/CopilotDesk.h"

#include <QSettings>

#include <DockWidget.h>

#include "copilot/QuoteRead.h"
#include "data/gamma/GexSymbol.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/EngineHandle.h"
#include "journal/TradeStore.h"
#include "levels/alerts/AlertsWiring.h"
#include "market/FuturesSymbols.h"
#include "market/Instruments.h"
#include "market/SessionClock.h"
#include "options/gex/GexFetchCycle.h"
#include "options/gex/GexWiring.h"
#include "options/gex/ShipWatchWiring.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "trading/panels/PositionsModel.h"
#include "trading/panels/PositionsWindow.h"
#include "trading/risk/RiskLockout.h"
#include "voice/KnowledgeDatabank.h"
#include "voice/VoiceEngine.h"
#include "voice/SquawkEngine.h"
#include "voice/VoiceTools.h"
#include "voicedesk/VoiceDesk.h"

namespace quorvane {

namespace {

// These markers are part of the reply's text. This one goes in front of a finished sentence, the
// next in front of a note that a panel was opened without a databank fact, and the third is
// returned alone when a tool needs an instrument and has none.
constexpr char kDirectSpeak[] = "__QUORVANE_DIRECT_SPEAK__";
constexpr char kPanelOpenedNoFact[] = "__QUORVANE_PANEL_OPENED_NO_FACT__";
constexpr char kClarifySymbol[] = "__QUORVANE_CLARIFY_SYMBOL__";

// Reads the model's raw role rather than the displayed text, so number formatting does not matter.
// A cell that holds no number counts as 0.
double rawNumber(const QAbstractItemModel& model, int row, int column) {
    const QVariant v = model.data(model.index(row, column), PositionsModel::kRawRole);
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0.0;
}

// The window's gamma wiring when its subsystem made one; never made here.
GexWindowWiring* gammaOf(ShellHost& window) {
    // The list spans every window's wiring, so the match is by the window's address.
    for (GexWindowWiring* w : GexWindowWiring::allWirings())
        if (&w->window() == &window)
            return w;
    return nullptr;
}

} // namespace

// Turns the model's symbol argument into an instrument, or into nothing. `currentSymbolFallback`
// decides whether nothing means the window's symbol or has to be handled by the caller.
QString CopilotDesk::resolveInstrument(const QString& symbolArgument, bool currentSymbolFallback) const {
    QString instrument = symbolArgument.trimmed().toUpper();
    const auto& aliases = VoiceEngine::symbolAliases();
    // Aliases are looked up in lower case, while a symbol without an alias stands in upper case: "
    // es " becomes "ES" unless the table maps "es" to something else.
    if (const auto it = aliases.constFind(symbolArgument.trimmed().toLower()); it != aliases.constEnd())
        instrument = it.value();
    // "BOOK" stands for no instrument: toolMyBook then reads the whole book, and the tools with a
    // fallback take the current symbol.
    if (instrument == QLatin1String("BOOK"))
        instrument.clear();
    if (instrument.isEmpty() && currentSymbolFallback)
        instrument = currentSymbol();
    return instrument;
}

QString CopilotDesk::handleVoiceTool(const QString& tool, const QString& symbol, const QString& metric) {
    // An unknown name returns nothing and opens no panel. This check also guards the last line,
    // which passes every tool not matched in between to the quote read.
    if (!voicetools::isKnownTool(tool))
        return QString();
    if (tool == QLatin1String("my_book"))
        return toolMyBook(symbol);
    if (tool == QLatin1String("set_alert"))
        return toolSetAlert(symbol, metric);
    if (tool == QLatin1String("gamma_read"))
        return toolGammaRead(symbol);
    if (tool == QLatin1String("calendar_read"))
        return toolCalendarRead();
    if (tool == QLatin1String("analyze_symbol"))
        return toolAnalyzeSymbol(symbol);
    // For this tool and the next, the symbol argument carries the name of a feature or panel, not
    // an instrument.
    if (tool == QLatin1String("explain_feature"))
        return toolExplainFeature(symbol);
    if (tool == QLatin1String("open_named_panel"))
        return toolOpenNamedPanel(symbol);
    return toolQuoteRead(tool, symbol, metric);
}

QString CopilotDesk::toolMyBook(const QString& symbol) {
    QList<VoiceBookLeg> legs;
    VoiceMoney open;
    // Only a positions panel that already exists is read; without one the legs stay empty and the
    // money zero.
    if (auto* positions = m_window.findChild<PositionsWindow*>(); positions && positions->model()) {
        const PositionsModel& model = *positions->model();
        for (int row = 0; row < model.rowCount(); ++row)
            legs << VoiceBookLeg{model.data(model.index(row, 0), Qt::DisplayRole).toString(),
                                 int(rawNumber(model, row, 1)), rawNumber(model, row, 2), rawNumber(model, row, 4)};
        // A euro contract's result is euros, as the panel's total shows it: never added in as dollars.
        open = VoiceMoney{model.aggregatePnl(), model.foreignAggregatePnl()};
    }
    m_window.dockForKey(QStringLiteral("positions"));
    // No fallback to the current symbol: a question without an instrument is about the whole book,
    // even while a chart shows ES.
    const QString instrument = resolveInstrument(symbol, false);
    if (instrument.isEmpty()) {
        int count = 0;
        const RiskLockout::DayMoney day =
            RiskLockout::realizedMoneyThisSession(TradeStore::instance(), nowMs(), &count);
        bool liveOpen = false;
        // With no legs on the panel, the journal is asked whether a LIVE trade is still open, one
        // whose close time is below 1. The line composed below is told, so an empty panel need not
        // be taken for a flat account.
        if (legs.isEmpty()) {
            TradeFilter live;
            live.account = QStringLiteral("LIVE");
            for (const RoundTripTrade& t : TradeStore::instance().trades(live))
                liveOpen = liveOpen || t.closeMs < 1;
        }
        return QLatin1String(kDirectSpeak) + voicetools::composeMyBookLine(legs, open, VoiceMoney{day.dollars, day.foreign},
                                                                           count, liveOpen);
    }
    QList<VoiceBookLeg> matching;
    VoiceMoney sum;
    for (const VoiceBookLeg& leg : legs)
        if (tradeSymbolMatches(instrument, leg.symbol)) {
            matching << leg;
            // Results are summed per currency. A dollar leg at +100 and a euro leg at +40 give
            // dollars 100 and 40 under the euro key, never 140.
            if (const QString currency = foreignCurrencyOf(leg.symbol); currency.isEmpty())
                sum.dollars += leg.openPnl;
            else
                sum.foreign[currency] += leg.openPnl;
        }
    return QLatin1String(kDirectSpeak) + voicetools::composeMyPositionLine(instrument, matching, sum);
}

// A missing symbol is asked back instead of borrowed from the window, so no alert dialog opens on
// an instrument the trader did not name.
QString CopilotDesk::toolSetAlert(const QString& symbol, const QString& metric) {
    const QString instrument = resolveInstrument(symbol, false);
    if (instrument.isEmpty())
        return QLatin1String(kClarifySymbol);
    bool ok = false;
    // The text must be a plain number: "5900" gives 5900, while "5,900" or an empty text fails to
    // convert. The dialog then gets 0, and the reply learns through `ok` that no level was
    // understood.
    const double level = metric.trimmed().toDouble(&ok);
    // Nothing is armed here: the trader confirms the dialog.
    openPrefilledAlertDialog(m_window, instrument, ok ? level : 0.0);
    return copilottools::setAlertReply(instrument, ok, level);
}

QString CopilotDesk::toolGammaRead(const QString& symbol) {
    const QString instrument = resolveInstrument(symbol, true);
    if (instrument.isEmpty())
        return QLatin1String(kClarifySymbol);
    // Several instruments can share one gamma key. The caches below and the test for moving the
    // symbol go by this key, not by the instrument's own name.
    const QString key = gexSymbolFor(instrument);
    // Refused before the symbol is moved or a panel opened, so an uncovered instrument leaves the
    // desk as it was.
    if (key.isEmpty())
        return QStringLiteral("No dealer gamma coverage for %1 — it runs on ES, NQ, their micros, SPY, and QQQ. For "
                              "SPX or NDX, ask on ES or NQ — same book, futures-scaled.")
            .arg(instrument);
    // Asking about ES while MES shows keeps the chart where it is: one gamma book.
    if (SymbolBus* bus = m_window.symbolBus(); bus && gexSymbolFor(bus->symbol()) != key)
        pointDeskAt(instrument);
    m_window.dockForKey(QStringLiteral("gexProfile"));
    VoiceGammaSnapshot snapshot;
    if (GexWindowWiring* gamma = gammaOf(m_window); gamma && gamma->cycle()) {
        const GexCache& cache = gamma->cycle()->cache();
        // A key not in the cache yields default values here, so a read before the first fetch
        // still goes through.
        snapshot.levels = cache.gexLevelCache.value(key);
        const GexSummary summary = cache.gexSummaryCache.value(key);
        snapshot.regime = summary.regime;
        snapshot.zeroDtePct = summary.zeroDtePct;
        snapshot.spot = summary.spot;
        snapshot.dataAgeMinutes = copilottools::dataAgeMinutes(summary.updatedAt, nowMs());
    }
    // Without a usable spot in the summary, the close of the instrument's latest bar stands in.
    // The engine may be missing or throw; the spot then stays as it was and the levels are still
    // reported.
    if (snapshot.spot <= 0)
        if (EngineHandle* engine = m_window.core()->engine()) {
            try {
                const std::vector<QuorvaneBar> bars = engine->getRecentBars(1, EngineHandle::seedForKey(instrument));
                if (!bars.empty())
                    snapshot.spot = bars.back().close;
            } catch (const EngineError&) {
                // The spot stays unknown.
            }
        }
    // nowMs counts milliseconds and the session clock is handed seconds, hence the division.
    snapshot.marketClosed = !isCashSessionAt(nowMs() / 1000);
    return voicetools::composeGammaReadContext(instrument, snapshot);
}

QString CopilotDesk::toolCalendarRead() {
    QList<VoiceCalEvent> events;
    // Without the watch the list stays empty, and the line is still composed from it.
    if (auto* watch =
            m_window.findChild<ShipWatchWiring*>(QStringLiteral("shipWatchWiring"), Qt::FindDirectChildrenOnly))
        for (const EconRelease& r : watch->releases())
            events << VoiceCalEvent{r.spoken, r.atMs};
    m_window.dockForKey(QStringLiteral("econCalendar"));
    // The marker makes this a finished sentence; the gamma read, by contrast, returns its context
    // without one.
    return QLatin1String(kDirectSpeak) + voicetools::composeCalendarLine(events, nowMs());
}

QString CopilotDesk::toolAnalyzeSymbol(const QString& symbol) {
    const QString instrument = resolveInstrument(symbol, true);
    if (instrument.isEmpty())
        return QLatin1String(kClarifySymbol);
    // Chosen now, so a spoken yes that comes later applies the board the question was about, even
    // if the preference changes meanwhile.
    const QString board = instrumentPrepBoard(instrument);
    const QString laidOut = QStringLiteral("I don't call the move — I've laid out the pre-market board for %1, linked "
                                           "to it. Read the structure yourself.")
                                .arg(instrument);
    // A board lays the desk out anew: heard by voice, it waits for the trader's yes, as a board
    // asked for by name does; the question is this turn's answer. Typed in the chat, it is the
    // trader's own words and comes at once.
    if (VoiceDesk* desk = VoiceDesk::of(m_window); desk && !m_chatTurn) {
        // The callback runs after this method has returned, so the board, the instrument and the
        // sentence are captured by value.
        desk->askToChangeLayout(
            [this, board, instrument, laidOut] {
                applyPresetAndLink(board, instrument);
                // The turn has already ended with the question, so the confirmed board's sentence
                // is announced from here.
                SquawkEngine::instance()->announceShipSpeak(laidOut);
            },
            false);
        return VoiceDesk::yesPromptLine(QStringLiteral("change the layout"));
    }
    // Typed, but the trader moved to another symbol while the model worked: a board laid out now
    // would take the desk back to the one asked about.
    if (m_movedOnSinceAsked)
        return QStringLiteral("You've moved on since you asked, so I've left the desk as it is — ask again for the "
                              "pre-market board for %1.")
            .arg(instrument);
    applyPresetAndLink(board, instrument);
    return laidOut;
}

// The databank comes first, and a known panel name is only the second choice. When neither
// matches, the empty reply says the tool had nothing.
QString CopilotDesk::toolExplainFeature(const QString& feature) {
    if (const DatabankFact* fact = KnowledgeDatabank::instance().lookup(feature)) {
        // The panel the fact explains comes to the front (there is no spotlight overlay yet).
        if (!fact->panelKey.isEmpty())
            m_window.dockForKey(fact->panelKey);
        // This is material for the model, not a sentence to speak: it carries the definition and
        // the limits the answer must keep to.
        return QStringLiteral("FEATURE: %1\nDEFINITION: %2\n\nAnswer the user's question using ONLY this definition. "
                              "Describe what it is or does; never give trading advice, a price target, or a "
                              "prediction.")
            .arg(fact->title, fact->fact);
    }
    // No fact matched, but the words may still name a panel. It is opened, and the marker tells
    // that apart from an explanation.
    const QString key = m_window.resolvePanelKey(feature);
    if (key.isEmpty())
        return QString();
    m_window.dockForKey(key);
    return QLatin1String(kPanelOpenedNoFact) +
           QStringLiteral(" I've opened that panel for you. I don't have a full write-up on it yet, but it's on screen "
                          "now.");
}

QString CopilotDesk::toolOpenNamedPanel(const QString& name) {
    // resolvePanelKey turns the spoken name into a dock key; an empty key ends in a sentence, so
    // the model always has something to report.
    const QString key = m_window.resolvePanelKey(name);
    if (key.isEmpty())
        return QStringLiteral("No panel by that name was found.");
    m_window.dockForKey(key);
    return QStringLiteral("Opened that panel.");
}

QString CopilotDesk::toolQuoteRead(const QString& tool, const QString& symbol, const QString& metric) {
    // A quote needs a named instrument; the window's symbol is not assumed.
    const QString instrument = resolveInstrument(symbol, false);
    if (!instrument.isEmpty())
        pointDeskAt(instrument);
    // The panel is opened before the instrument is checked, so even a question that has to be
    // asked back brings up the panel its tool and metric call for.
    m_window.dockForKey(copilottools::quotePanelKey(tool, metric, instrument));
    if (instrument.isEmpty())
        return QLatin1String(kClarifySymbol);
    // No engine and no bars give different sentences: the first says data is unavailable, the
    // second that none is loaded yet for this instrument.
    EngineHandle* engine = m_window.core()->engine();
    if (!engine)
        return QStringLiteral("Market data is unavailable for %1 right now.").arg(instrument);
    std::vector<QuorvaneBar> bars;
    try {
        bars = engine->getRecentBars(5, EngineHandle::seedForKey(instrument));
    } catch (const EngineError&) {
        // An engine error is treated like an empty result, so both end in the "not loaded yet"
        // sentence and no exception leaves the tool.
        bars.clear();
    }
    if (bars.empty())
        return QStringLiteral("No market data is loaded yet for %1.").arg(instrument);
    // The facts rest on up to five recent bars, and whether this instrument's market is open is
    // passed along with them.
    return copilottools::composeQuoteFacts(instrument, bars, copilottools::marketOpenNow(instrument, nowMs()));
}

} // namespace quorvane
