// Fuzzes every reply parser of the briefing panels with the same body, handed to each panel's
// slot as its fetcher would: the packet's calendar and 5-minute bars, the daily briefing's three
// feeds, the trade ideas' two, the screener, the headlines, the fundamentals, the spreads, the
// volatility surface and the correlation matrix. Whatever the bytes, each panel keeps the shapes
// it paints from (bounded lists, a grid row per expiry, square clamped matrices, one series per
// pair) and paints without a crash, no figure reading "nan" or "inf". The seeds are the
// stand-in's documents.
#include <QApplication>
#include <QByteArray>
#include <QMetaObject>
#include <QPixmap>
#include <QTableWidget>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "briefing/CorrelationNetworkWindow.h"
#include "briefing/DailyBriefingWindow.h"
#include "briefing/MarketInternalsWindow.h"
#include "briefing/MorningPacketWindow.h"
#include "briefing/NewsAlerterWindow.h"
#include "briefing/SymbolProfileWindow.h"
#include "briefing/TradeIdeaWindow.h"
#include "briefing/VolSurface3DWindow.h"
#include "briefing/YieldSpreadWindow.h"
#include "engine_bridge/EngineHandle.h"
#include "render/PerfPanel.h"
#include "../painted_figures.h"

using namespace quorvane;

namespace {

void briefingCheck(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "briefing_replies: %s\n", what);
        std::abort();
    }
}

// The panel being painted, named when a painter is handed a coordinate that is not a number.
const char* g_painting = "";

// Stands in for Qt's default handler, so messages that do not match are dropped. Aborting here,
// inside the call that raised the message, leaves the faulty paint call on the stack.
void briefingMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && message.contains(QLatin1String("NaN"))) {
        std::fprintf(stderr, "briefing_replies: %s paints a coordinate that is not a number: %s\n", g_painting,
                     qPrintable(message));
        std::abort();
    }
}

// Built once per process; nothing here deletes the application, engine or panels. Panels therefore
// carry state from one input to the next, and the checks must hold for whatever has built up, not
// just for the latest body.
struct BriefingWorld {
    // QApplication keeps a reference to argc and uses argv for its whole life, so both are members
    // of the static world rather than locals of the constructor.
    int argc = 1;
    char name[20] = "briefing_replies";
    char* argv[2] = {name, nullptr};
    QApplication* app = nullptr;
    EngineHandle* engine = nullptr;
    // Each panel with the slotNames that take a reply body.
    std::vector<std::pair<QWidget*, std::vector<const char*>>> panels;
    // For slots that need more than the body and so do not fit the by-name call used for the
    // panels list.
    std::vector<std::function<void(const QByteArray&)>> feeds;
    // Each closure captures its panel by concrete type, which the QWidget pointers in the panels
    // list no longer give.
    std::vector<std::function<void()>> checks;

    BriefingWorld() {
        // Qt picks its platform plugin while QApplication is constructed, so this has to come
        // first. A platform already set by the caller is left alone.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Nothing answers here: only the bytes given are parsed.
        qputenv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
        qputenv("QUORVANE_PANELSHOT", "1");
        app = new QApplication(argc, argv);
        qInstallMessageHandler(briefingMessages);
        engine = new EngineHandle;

        auto* packet = new MorningPacketWindow(engine, nullptr, nullptr);
        add(packet, {"onCalendarFetched"});
        // This slot also takes a symbol, fixed here to ES whatever the body says.
        feeds.push_back([packet](const QByteArray& body) { packet->onIntradayFetched(QStringLiteral("ES"), body); });
        checks.push_back([packet] {
            const MorningPacketWindow::PacketData& p = packet->packet();
            briefingCheck(p.eventsToday <= int(p.events.size()), "more events today than listed");
            // Today's events may exceed the usual cap: with 3 today the list may hold 14, with 20
            // today it may hold 20.
            briefingCheck(p.events.size() <= std::max(14, p.eventsToday), "more than 14 events with few today");
            for (const MorningPacketWindow::CalendarEvent& e : p.events)
                briefingCheck(e.date.isValid() && !e.name.isEmpty(), "an event without date or name");
            // Bars arrive for ES alone, so followed symbols without data must still have their
            // row.
            briefingCheck(p.recap.size() == packet->followedSymbols().size(), "a recap row per followed symbol");
        });

        auto* briefing =
            add(new DailyBriefingWindow(engine), {"onGappersFetched", "onEarningsFetched", "onEconFetched"});
        checks.push_back([briefing] {
            briefingCheck(briefing->gappers().size() <= 5 && briefing->earnings().size() <= 5, "more than five rows");
            briefingCheck(briefing->events().size() <= 6, "more than six events");
            for (const auto& g : briefing->gappers())
                briefingCheck(std::isfinite(g.gapPct) && !g.symbol.isEmpty(), "a gapper without a gap or symbol");
        });

        auto* ideas = add(new TradeIdeaWindow(engine, nullptr), {"onGappersFetched", "onEarningsFetched"});
        checks.push_back([ideas] {
            briefingCheck(ideas->ranked().size() <= TradeIdeaWindow::kShownIdeas, "more than ten ideas");
            for (const TradeIdeaWindow::Idea& i : ideas->ranked())
                briefingCheck(i.score >= 0 && i.score <= 100 && !i.symbol.isEmpty(), "a score out of range");
        });

        auto* internals = add(new MarketInternalsWindow(nullptr), {"onScreenerFetched"});
        checks.push_back([internals] {
            // The panel outlives the input, so these histories can grow over many bodies and the
            // cap matters even when one body adds little.
            briefingCheck(internals->adHistory().size() <= MarketInternalsWindow::kHistory &&
                              internals->armsHistory().size() <= MarketInternalsWindow::kHistory,
                          "a trend longer than its cap");
            // An implication: a panel without data passes, but one claiming data must have priced
            // enough symbols.
            briefingCheck(!internals->hasData() || internals->priced() >= MarketInternalsWindow::kMinPriced,
                          "a reading from a thin sample");
            briefingCheck(!internals->armsValid() || std::isfinite(internals->arms()),
                          "an Arms value that is no number");
        });

        auto* news = add(new NewsAlerterWindow(nullptr), {"onNewsFetched"});
        checks.push_back([news] {
            briefingCheck(news->table()->rowCount() <= NewsAlerterWindow::kMaxRows, "more than 50 headlines");
            briefingCheck(news->seenCount() <= NewsAlerterWindow::kMaxSeenIds, "more remembered ids than the cap");
        });

        auto* profile = add(new SymbolProfileWindow(nullptr, nullptr), {"onFetched"});
        checks.push_back([profile] {
            const QString s = profile->statusText();
            // The stale and offline states end in varying text, so they are matched by prefix;
            // LIVE and NO DATA must match in full.
            briefingCheck(s == QLatin1String("LIVE") || s == QLatin1String("NO DATA") ||
                              s.startsWith(QLatin1String("STALE - ")) || s.startsWith(QLatin1String("OFFLINE - ")) ||
                              s.startsWith(QLatin1String("Connecting")),
                          "profile status");
        });

        auto* spreads = add(new YieldSpreadWindow(nullptr), {"onFetched"});
        checks.push_back([spreads] {
            briefingCheck(spreads->tenTwo().size() == spreads->tenThreeMonth().size() &&
                              spreads->tenTwo().size() == spreads->thirtyTen().size(),
                          "spread series of different lengths");
        });

        auto* surface = add(new VolSurface3DWindow(nullptr, nullptr), {"onSurface"});
        checks.push_back([surface] {
            const VolSurface3DWindow::Surface& s = surface->surface();
            briefingCheck(s.grid.size() == s.days.size(), "a grid row short of the expiries");
        });

        auto* corr = add(new CorrelationNetworkWindow(nullptr), {"onFetched"});
        checks.push_back([corr] {
            const CorrelationNetworkWindow::Matrix& m = corr->matrix();
            const qsizetype n = m.symbols.size();
            // With no symbols, n is 0 and three empty matrices pass.
            briefingCheck(m.rho.size() == n && m.beta.size() == n && m.observations.size() == n, "matrix rows");
            for (const QList<double>& row : m.rho) {
                briefingCheck(row.size() == n, "matrix columns");
                // NaN fails both comparisons, so it is rejected along with values outside the
                // range.
                for (double r : row)
                    briefingCheck(r >= -1.0 && r <= 1.0, "an unclamped coefficient");
            }
            // One series per unordered pair: 4 symbols give 4 * 3 / 2 = 6. An empty list is
            // accepted for any n.
            briefingCheck(m.rolling.isEmpty() || m.rolling.size() == n * (n - 1) / 2, "pair series off their pairs");
            // The anchor has no row of its own, so 4 symbols leave 3 rows. The condition keeps an
            // empty matrix from expecting -1.
            briefingCheck(corr->rowOrder().size() == (n > 1 ? n - 1 : 0), "rows beside the anchor");
        });

        // The panels are never shown, so no window system or layout gives them a size; a fixed one
        // is set before the first paint.
        for (const auto& [panel, slotNames] : panels)
            panel->resize(900, 520);
    }

    // Returns the panel with its own type so the caller can capture it in a check. The slot names
    // are kept as bare pointers, so pass string literals or other storage that lasts as long as
    // the world.
    template <typename Panel>
    Panel* add(Panel* panel, std::vector<const char*> slotNames) {
        panels.emplace_back(panel, std::move(slotNames));
        return panel;
    }
};

} // namespace

// Parsing, painting and checking run as three separate passes, so a panel with several slots is
// painted and checked with all its replies in place.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static BriefingWorld world;
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Slots are looked up by name at run time. invokeMethod returns false when the name or its
    // QByteArray argument does not match, so a renamed slot aborts here instead of going untested.
    // The direct connection finishes the parse before the call returns.
    for (const auto& [panel, slotNames] : world.panels)
        for (const char* slot : slotNames)
            briefingCheck(QMetaObject::invokeMethod(panel, slot, Qt::DirectConnection, Q_ARG(QByteArray, body)), slot);
    for (const auto& feed : world.feeds)
        feed(body);
    for (const auto& [panel, slotNames] : world.panels) {
        // The class name is static data of the meta-object, so the stored pointer stays valid
        // after this loop.
        g_painting = panel->metaObject()->className();
        // PerfPanel types are asked for their content cache at scale 1.0; other widgets are
        // rendered through grab(), where a null pixmap means there was nothing to render.
        if (auto* cached = qobject_cast<PerfPanel*>(panel))
            cached->ensureContentCache(1.0);
        else
            briefingCheck(!panel->grab().isNull(), "no picture");
        // A NaN formatted into text raises no Qt warning, so the message handler cannot see it and
        // the painted figures are examined separately.
        paintsOnlyNumbers(panel, "briefing_replies");
    }
    // Run last, so the shapes must also have survived painting.
    for (const auto& check : world.checks)
        check();
    return 0;
}
