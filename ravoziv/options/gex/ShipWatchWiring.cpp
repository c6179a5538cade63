// The narrator's place in the window; see ShipWatchWiring.h.
#include "options/gex/ShipWatchWiring.h"

#include <QActionGroup>
#include <QDateTime>
#include <QMenu>
#include <QSettings>
#include <QTimer>

#include "chart/ChartParts.h"
#include "chart/ChartEvents.h"
#include "chart/ChartDrawingTools.h"
#include "chart/ChartDock.h"
#include "core/LiveSettings.h"
#include "core/PreferenceReaders.h"
#include "core/Logging.h"
#include "data/PanelDataFetcher.h"
#include "data/feeds/Mag7Aggregator.h"
#include "data/gamma/GexPayload.h"
#include "data/gamma/GexSymbol.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/EngineHandle.h"
#include "market/BarTime.h"
#include "market/Instruments.h"
#include "market/NewYorkClock.h"
#include "market/SessionClock.h"
#include "market/UsMarketCalendar.h"
#include "options/gex/GexFetchCycle.h"
#include "options/gex/GexWiring.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/WindowRegistries.h"
#include "data/FeedReceivers.h"
#include "shell/SymbolBus.h"
#include "shell/feeds/WindowFeeds.h"
#include "shell/menus/MenuBar.h"
#include "voice/SquawkEngine.h"
#include "voice/VoiceAssistant.h"
#include "voice/narration/ShipWatch.h"
#include "voice/xmarket/CrossMarketModel.h"

namespace quorvane {

namespace {

// Gathers what a window's narrator may speak about and offers it: price levels, session marks, day
// moves, depth books and fetched news, statements and releases. Two start-up steps build it, one
// making the narrator and the cross-market model, the other the fetchers and their timer, and a
// poll does nothing until both have run. Each poll first sends the requests that are due and then
// offers what the window already knows. Replies arrive later in their own slots, so a poll counts
// down to releases from an earlier calendar reply. Levels travel separately, pushed whenever the
// bus or the primary chart changes symbol.
constexpr int kPollMs = 30000;
constexpr int kFetchTimeoutMs = 9000;

// Read again at each use, so a switch in the settings takes effect at the next poll or level push
// without rewiring.
bool narrationOn() { return livesettings::flag(QStringLiteral("squawk/shipwatch_enabled"), true); }

struct NyNow {
    int minuteOfDay = 0;
    int weekday = 0; // 0 Sunday .. 6 Saturday
    int date = 0;    // YYYYMMDD
    QDate day;
};

// Splits a UTC millisecond time into New York clock parts, so the session checks do not depend on
// the computer's own time zone.
NyNow nyNow(qint64 ms) {
    const QDateTime dt = newYorkDateTime(ms);
    NyNow n;
    n.minuteOfDay = dt.time().hour() * 60 + dt.time().minute();
    // Qt numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0 and leaves the other days
    // as they are.
    n.weekday = dt.date().dayOfWeek() % 7;
    n.day = dt.date();
    n.date = n.day.year() * 10000 + n.day.month() * 100 + n.day.day();
    return n;
}

// Yesterday's high and low from the engine's five most recent bars of the symbol.
QList<TrackedLevel> yesterdaysRange(EngineHandle* engine, const QString& symbol) {
    // Without an engine there is no range, and the caller goes on with the gamma levels alone.
    if (!engine)
        return {};
    std::vector<QuorvaneBar> bars;
    try {
        bars = engine->getRecentBars(5, EngineHandle::seedForKey(symbol));
    } catch (const EngineError&) {
        // A failed read costs only these two levels; the error does not reach the symbol change
        // that asked for them.
        return {};
    }
    if (bars.empty())
        return {};
    // A bar stamped in milliseconds read as seconds would make every bar a day of its own; the day
    // is the symbol's trading day (ES's evening after the 18:00 reopen is already tomorrow's).
    auto day = [days = SymbolTradingDays(symbol)](const QuorvaneBar& b) { return days(barTimeSeconds(b.time)); };
    // The bars are taken as oldest first, so the last one sets the current trading day.
    const int64_t last = day(bars.back());
    int64_t prior = -1;
    // Searching back for the nearest earlier day, instead of subtracting one, steps over weekends
    // and holidays. With bars of days 10, 11, 11, 12 and 12 the current day is 12 and the prior
    // one 11, and only the two bars of day 11 form the range.
    for (auto it = bars.rbegin(); it != bars.rend(); ++it) {
        if (day(*it) < last) {
            prior = day(*it);
            break;
        }
    }
    // All the bars belong to one trading day, so there is no earlier range to give.
    if (prior < 0)
        return {};
    double high = 0, low = 0;
    bool any = false;
    for (const QuorvaneBar& b : bars) {
        if (day(b) != prior)
            continue;
        // The first bar replaces the starting zeros. Otherwise a low of 4990 would lose to 0, and
        // so would a high below zero.
        high = any ? std::max(high, b.high) : b.high;
        low = any ? std::min(low, b.low) : b.low;
        any = true;
    }
    // Crude's range lies below zero on a day it trades there; a zero or a value that is no
    // number is no level, and only that end is left unwatched.
    QList<TrackedLevel> levels;
    if (isMarketPriceOf(high, symbol))
        levels.append(TrackedLevel{high, QStringLiteral("yesterday's high")});
    if (isMarketPriceOf(low, symbol))
        levels.append(TrackedLevel{low, QStringLiteral("yesterday's low")});
    return levels;
}

} // namespace

// The window is the parent and destroys the wiring, so the reference to it stays valid for the
// wiring's life. The list entry made here is how depth books find the wiring.
ShipWatchWiring::ShipWatchWiring(ShellHost& window) : QObject(&window), m_window(window) {
    setObjectName(QStringLiteral("shipWatchWiring"));
    liveWindowRegistries<ShipWatchWiring>().append(this);
}

// Leaving the list here keeps a later depth book from reaching a destroyed wiring.
ShipWatchWiring::~ShipWatchWiring() { liveWindowRegistries<ShipWatchWiring>().removeOne(this); }

QList<ShipWatchWiring*> ShipWatchWiring::wiringsOf(const AppCore* core) {
    QList<ShipWatchWiring*> out;
    forWindowRegistriesOf<ShipWatchWiring>(core, [&](ShipWatchWiring& w) { out.append(&w); });
    return out;
}

// Finds the wiring by the object name the constructor sets. The two strings must stay equal, or
// each call would make another wiring.
ShipWatchWiring* ShipWatchWiring::of(ShellHost& window) {
    if (auto* w = window.findChild<ShipWatchWiring*>(QStringLiteral("shipWatchWiring"), Qt::FindDirectChildrenOnly))
        return w;
    return new ShipWatchWiring(window);
}

// Swaps the narrator's assistant and works before or after wire: with no narrator yet the pointer
// is only kept, and wire connects it. Null and the assistant already in use change nothing.
void ShipWatchWiring::useAssistant(VoiceAssistant* assistant) {
    if (!assistant || assistant == m_assistant)
        return;
    // Parentage decides ownership. An assistant made by wire is a child of this object and is
    // deleted; one that belongs elsewhere only loses its connections to the narrator.
    if (m_assistant && m_assistant->parent() == this)
        m_assistant->deleteLater();
    else if (m_assistant && m_watch)
        disconnect(m_assistant, nullptr, m_watch, nullptr);
    m_assistant = assistant;
    if (!m_watch)
        return;
    m_watch->assistant = m_assistant;
    connect(m_assistant, &VoiceAssistant::backgroundReady, m_watch, &ShipWatch::onEnrichmentReady);
}

// Wall-clock time, or the replacement clock when one is set. It serves dates and release times;
// intervals are measured on the steady clock instead.
qint64 ShipWatchWiring::nowMs() const { return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch(); }

// Builds the narrator once; the existing narrator is the mark that this step has run.
void ShipWatchWiring::wire() {
    if (m_watch)
        return;
    m_watch = new ShipWatch(&m_window);
    m_watch->attach(m_window.streamClient(), m_window.tradeBus());
    // An assistant of its own until the voice layer hands over the window's (useAssistant).
    if (!m_assistant)
        m_assistant = new VoiceAssistant(this);
    m_watch->assistant = m_assistant;
    connect(m_assistant, &VoiceAssistant::backgroundReady, m_watch, &ShipWatch::onEnrichmentReady);
    m_cross = new CrossMarketModel(&m_window);
    m_cross->attach(m_window.tradeBus());
    const QString focus = m_window.onScreenFocusSymbol();
    m_cross->setFocus(focus);
    // Has to come after the narrator is made, since the push returns at once without one.
    pushShipWatchLevels(focus);
    // The signal's own symbol is ignored and the window is asked for its focus, because a bus
    // change need not move the focus while the main chart shows another symbol.
    const auto refocus = [this] { pushShipWatchLevels(m_window.onScreenFocusSymbol()); };
    if (SymbolBus* bus = m_window.symbolBus())
        connect(bus, &SymbolBus::symbolChanged, this, refocus);
    // The main chart's own symbol decides the focus while it shows one: the chart there is now
    // and every one built later (a closed chart dock comes back with a new chart).
    PrimaryChartRegistry* charts = PrimaryChartRegistry::of(m_window);
    if (Chart* chart = charts->primary())
        followPrimaryChart(chart);
    connect(charts, &PrimaryChartRegistry::chartBuilt, this, &ShipWatchWiring::followPrimaryChart);
}

// Creates one fetcher per feed, so each reply arrives in the slot that can parse it. The timer
// doubles as the mark that this step has run.
void ShipWatchWiring::wireFetchers() {
    if (m_poll)
        return;
    m_calendar = new PanelDataFetcher(this);
    m_news = new PanelDataFetcher(this);
    m_kelvox = new PanelDataFetcher(this);
    connect(m_calendar, &PanelDataFetcher::fetched, this, &ShipWatchWiring::onEconCalendarFetched);
    connect(m_news, &PanelDataFetcher::fetched, this, &ShipWatchWiring::onNewsFetched);
    connect(m_kelvox, &PanelDataFetcher::fetched, this, &ShipWatchWiring::onKelvoxFetched);
    m_poll = new QTimer(this);
    m_poll->setInterval(kPollMs);
    connect(m_poll, &QTimer::timeout, this, &ShipWatchWiring::onShipWatchPoll);
    m_poll->start();
}

void ShipWatchWiring::followPrimaryChart(Chart* chart) {
    if (!chart)
        return;
    // The connection starts at the chart's event object and ends with it, so a rebuilt chart needs
    // a new call, which chartBuilt provides. A blank symbol leaves the levels untouched.
    connect(&chart->events(), &ChartEvents::symbolChanged, this, [this](const QString& symbol) {
        if (!symbol.trimmed().isEmpty())
            pushShipWatchLevels(m_window.onScreenFocusSymbol());
    });
}

// Replaces the watched levels with those of the given symbol: gamma levels first, then the prior
// day's range. Either part may be empty without holding back the other.
void ShipWatchWiring::pushShipWatchLevels(const QString& symbolIn) {
    if (!m_watch)
        return;
    const QString symbol = symbolIn.trimmed().toUpper();
    m_watch->setFocusSymbol(symbol);
    if (symbol.isEmpty()) {
        // With no symbol in focus the old levels are cleared, so none of the previous symbol stays
        // watched.
        m_watch->setTrackedLevels(symbol, {});
        return;
    }
    // The focus above is set even with narration off; only the gathering of levels is skipped.
    if (!narrationOn())
        return;
    QList<TrackedLevel> levels;
    const QString gammaSymbol = gexSymbolFor(symbol);
    // An empty gamma symbol means the instrument has no gamma levels to look up.
    if (!gammaSymbol.isEmpty()) {
        if (GexFetchCycle* cycle = GexWindowWiring::of(m_window)->cycle())
            levels = narratorGammaLevels(cycle->cache().gexLevelCache.value(gammaSymbol));
    }
    levels += yesterdaysRange(m_window.core() ? m_window.core()->engine() : nullptr, symbol);
    m_watch->setTrackedLevels(symbol, levels);
}

void ShipWatchWiring::onShipWatchPoll() {
    if (!m_watch || !m_poll)
        return;
    const QSettings& s = livesettings::store();
    // Two clocks are read on purpose: the wall clock gives the New York time and the countdown to
    // releases, the steady one measures intervals and is not upset when the wall clock is set.
    const qint64 now = nowMs();
    const qint64 steady = m_steady();
    const ShipWatchPollPlan plan =
        shipWatchPollPlan(narrationOn(), prefs::storedFlag(s.value(QStringLiteral("squawk/shipwatch_kelvox_enabled")), true),
                          steady, m_lastCalendarMs);
    // With narration off the poll ends here, before any request or offer, and the cross-market
    // model is switched off as well.
    if (plan.deactivateCrossMarket) {
        if (m_cross)
            m_cross->setActive(false);
        return;
    }
    if (plan.news && m_news)
        m_news->fetch(QStringLiteral("/api/news"), kFetchTimeoutMs);
    if (plan.kelvox && m_kelvox)
        m_kelvox->fetch(QStringLiteral("/live/kelvox"), kFetchTimeoutMs);
    if (plan.calendar && m_calendar) {
        m_calendar->fetch(QStringLiteral("/api/panels/econ-calendar"), kFetchTimeoutMs);
        // Stamped at the request, not at the reply, so a calendar request that fails is repeated
        // only after the hour.
        m_lastCalendarMs = steady;
    }
    const NyNow ny = nyNow(now);
    const QString focus = m_window.onScreenFocusSymbol();
    // A US market holiday: the holiday's thin session is said, and no cash-session moment.
    const bool holiday = isUsMarketHoliday(ny.day.year(), ny.day.month(), ny.day.day());
    // Fed on each poll that gets this far, whatever the session setting says; that setting only
    // decides whether the mark is offered.
    const QString mark = m_watch->feedSessionPure(ny.minuteOfDay, ny.weekday, ny.date, holiday);
    if (!mark.isEmpty() && narrationOn() && prefs::storedFlag(s.value(QStringLiteral("squawk/shipwatch_session_enabled")), true)) {
        m_watch->observe(QStringLiteral("session"), focus, mark);
        logFormatted(LogLevel::Info, "shipwatch: session mark offered {} {}", ny.minuteOfDay, mark.toStdString());
    }
    if (quietLineClockAllows(ny.minuteOfDay, ny.weekday)) {
        // Set once, at the first poll whose clock allows a quiet line. Silence is counted from
        // here until something has been spoken.
        if (m_firstQuietCheckMs == 0)
            m_firstQuietCheckMs = steady;
        QuietLineInputs in;
        in.minuteOfDay = ny.minuteOfDay;
        in.weekday = ny.weekday;
        SquawkEngine* squawk = SquawkEngine::instance();
        in.squawkEnabled = squawk->enabled();
        in.nowMs = steady;
        const qint64 sinceLine = squawk->msSinceLastLine();
        in.lastSpokenMs = sinceLine < 0 ? 0 : steady - sinceLine;
        in.firstQuietCheckMs = m_firstQuietCheckMs;
        in.lastQuietLineMs = m_lastQuietLineMs;
        if (quietLineDue(in)) {
            // The interval restarts with the offer, whether or not the narrator speaks it.
            m_lastQuietLineMs = steady;
            m_watch->observe(QStringLiteral("quiet"), focus, QStringLiteral("It has gone quiet. Nothing worth calling yet."));
        }
    }
    for (const EconRelease& r : m_releases) {
        // Whole seconds are used, so a release less than a second away already counts as 0 and is
        // skipped, like one that has passed. The cap below keeps the value within an int.
        const qint64 seconds = (r.atMs - now) / 1000;
        if (seconds > 0)
            m_watch->offerEconTminus(r.key, r.spoken, int(std::min<qint64>(seconds, 1 << 30)));
    }
    const std::pair<const char*, const char*> indices[] = {
        {"ES", "The S and P"}, {"NQ", "The Nasdaq"}, {"RTY", "The Russell"}, {"YM", "The Dow"}};
    double pct = 0;
    bool focusIsIndex = false;
    for (const auto& [sym, spoken] : indices) {
        // Noted even when the index has no day change, so a focus on one of the four is not
        // offered a second time below under its bare symbol.
        focusIsIndex = focusIsIndex || focus == QLatin1String(sym);
        if (m_window.dayChangePct(QLatin1String(sym), &pct))
            m_watch->offerMove(QLatin1String(sym), QLatin1String(spoken), pct);
    }
    if (!focus.isEmpty() && !focusIsIndex && m_window.dayChangePct(focus, &pct))
        m_watch->offerMove(focus, focus, pct);
    NamedMoves megacaps;
    for (const char* sym : {"NVDA", "AAPL", "MSFT", "GOOGL", "AMZN", "META", "TSLA"}) {
        // The value is used only when the call reports success; a stock without a day change is
        // left out instead of counting as 0.
        if (m_window.dayChangePct(QLatin1String(sym), &pct))
            megacaps.append({SquawkEngine::spokenSymbol(QLatin1String(sym)), pct});
    }
    if (WindowFeeds* feeds = WindowFeeds::of(&m_window)) {
        if (Mag7Aggregator* basket = feeds->stockBasket()) {
            NamedMoves legs;
            bool anyPrint = false;
            for (const Mag7Leg& leg : basket->legs()) {
                legs.append({SquawkEngine::spokenSymbol(leg.symbol), leg.pressure});
                anyPrint = anyPrint || leg.pressure != 0;
            }
            // When every leg's pressure is zero there is no leader to name, so nothing is offered.
            if (anyPrint)
                m_watch->offerLeadership(legs);
        }
    }
    // Fewer than three known moves are too few to set against an index.
    if (megacaps.size() >= 3) {
        QString index = focus.trimmed().toUpper();
        // The micro contracts are compared as their full-size index: a focus on MES ends as root
        // ES, spoken as "the S and P". Roots other than ES and NQ get no comparison.
        if (index == QLatin1String("MES"))
            index = QStringLiteral("ES");
        if (index == QLatin1String("MNQ"))
            index = QStringLiteral("NQ");
        const QString root = tape::rootOf(index);
        if ((root == QLatin1String("ES") || root == QLatin1String("NQ")) && m_window.dayChangePct(root, &pct)) {
            const QString spoken = root == QLatin1String("ES") ? QStringLiteral("the S and P") : QStringLiteral("the Nasdaq");
            m_watch->offerDivergence(root, spoken, pct, megacaps);
            m_watch->offerDrag(root, spoken, pct, megacaps);
        }
    }
    if (m_cross) {
        const bool active = prefs::storedFlag(s.value(QStringLiteral("squawk/shipwatch_cross_enabled")), true);
        m_cross->setActive(active);
        if (active && !focus.isEmpty()) {
            // A level push does not touch this model, so its focus is brought up to date here,
            // before the read, and the reading belongs to the symbol it is offered for.
            m_cross->setFocus(focus);
            m_watch->offerCross(focus, m_cross->read());
        }
    }
}

// The whole list is offered again at each reply, with the id beside each title. The fetchers can
// be wired before the narrator exists, hence the check.
void ShipWatchWiring::onNewsFetched(const QByteArray& body) {
    if (!m_watch)
        return;
    for (const Headline& h : parseHeadlines(body))
        m_watch->offerNewsHeadline(h.id, h.title);
}

void ShipWatchWiring::onKelvoxFetched(const QByteArray& body) {
    if (!m_watch)
        return;
    // A posting time of 0 is passed on as it is and means the time is unknown.
    for (const Statement& st : parseStatements(body))
        m_watch->offerKelvoxStatement(st.id, st.text, st.tier, st.postedMs);
}

void ShipWatchWiring::onEconCalendarFetched(const QByteArray& body) {
    // An unreadable reply keeps the earlier releases, while a readable one without matches clears
    // them. The day is New York's at the moment the reply arrives.
    if (auto list = parseEconCalendar(body, nyNow(nowMs()).day))
        m_releases = *list;
}

void fillToolsMenu(ShellHost& window, QMenu* menu) {
    // Scoring a level starts with the primary chart's horizontal-level tool; without a primary
    // chart there is nothing to score on.
    QAction* score = menus::addEnglishEntry(menu, "Score a &Level");
    // The primary chart is looked up at the click, not when the menu is built, since the chart may
    // have been closed or rebuilt in between.
    QObject::connect(score, &QAction::triggered, &window, [w = &window] {
        if (ChartParts* chart = partsOf(PrimaryChartRegistry::of(*w)->primary()))
            chart->drawings().setDrawTool(ChartDrawTool::Horizontal);
    });
    const QSettings& s = livesettings::store();
    QMenu* sonar = menu->addMenu(QStringLiteral("DOM &Sonar"));
    auto* group = new QActionGroup(&window);
    group->setExclusive(true);
    const int stored = s.value(QStringLiteral("squawk/sonar_mode"), 0).toInt();
    const std::pair<const char*, int> modes[] = {{"&Off", 0}, {"&Tones", 1}, {"Tones + &Voice", 2}};
    for (const auto& [text, mode] : modes) {
        QAction* a = menus::addEnglishEntry(sonar, text);
        a->setCheckable(true);
        // A stored mode outside 0 to 2 leaves all three entries unchecked.
        a->setChecked(stored == mode);
        group->addAction(a);
        // Listens to triggered, not toggled, so the entry that loses its check in the exclusive
        // group does not write its own mode as well.
        QObject::connect(a, &QAction::triggered, a,
                         [m = mode] { QSettings().setValue(QStringLiteral("squawk/sonar_mode"), m); });
    }
    const std::pair<const char*, std::pair<const char*, bool>> toggles[] = {
        {"Order-Flow &Call-outs", {"squawk/shipwatch_tape_enabled", true}},
        {"Flow &Regime Call-outs", {"squawk/shipwatch_flow_enabled", false}},
    };
    for (const auto& [text, setting] : toggles) {
        QAction* a = menus::addEnglishEntry(menu, text);
        a->setCheckable(true);
        // The key is copied into a string the lambda can own, because the click comes long after
        // this function has returned.
        const QString key = QLatin1String(setting.first);
        // The check is set before the connection is made, so building the menu writes no setting.
        a->setChecked(prefs::storedFlag(s.value(key), setting.second));
        QObject::connect(a, &QAction::toggled, a, [key](bool on) { QSettings().setValue(key, on); });
    }
}

void registerShipWatch(AppCore& core) {
    core.tables().wire.fill(WireStep::NarratorAndCrossMarket, [](ShellHost& w) { ShipWatchWiring::of(w)->wire(); });
    // The books reach the narrator in the turn that hands them to every other reader: a call of
    // its own, posted from the stream for each book, cost the stream thread a second wake of the
    // window and the window a second call to dispatch.
    const AppCore* owner = &core;
    // The wirings are looked up for each book, so windows opened later are reached too. Only this
    // core's windows are served, and one whose narrator is not built yet is passed over.
    core.receivers().depth.fill(DepthReceiver::Narrator, [owner](const QString& symbol, const DepthBookPtr& book) {
        for (ShipWatchWiring* wiring : ShipWatchWiring::wiringsOf(owner))
            if (ShipWatch* narrator = wiring->narrator())
                narrator->onDepthBook(symbol, book);
    });
    // The first poll runs 30 s after start-up; a poll before the narrator exists does nothing.
    core.tables().wire.fill(WireStep::PanelFetchers, [](ShellHost& w) { ShipWatchWiring::of(w)->wireFetchers(); });
    menus::setToolsMenuFiller(&fillToolsMenu);
}

} // namespace quorvane
