// The narrator's spine: category switches, the per-category governor, the observation batch
// that becomes one spoken line, the live-stream attachment and the tape timer.
#include "voice/narration/ShipWatch.h"

#include <QDateTime>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <iterator>

#include "core/FrameClock.h"
#include "core/LiveSettings.h"
#include "core/PreferenceReaders.h"
#include "core/Logging.h"
#include "core/Translation.h"
#include "data/TradeBus.h"
#include "data/WsStreamClient.h"
#include "market/Instruments.h"
#include "voice/CalloutLog.h"
#include "voice/SquawkEngine.h"
#include "voice/VoiceAssistant.h"
#include "voice/spokentemplates.h"

namespace quorvane {

namespace {

struct CategoryRow {
    const char* key;
    int weight;
    int cap;
    qint64 gap;
    qint64 perSymbol; // 0: no per-symbol gap
};

// Weights and governor limits by category; the last row is every other key.
constexpr CategoryRow kCategories[] = {
    {"econ", 100, 6, 0, 0},
    {"session", 90, 8, 5000, 0},
    {"level", 80, 20, 12000, 30000},
    {"extreme", 80, 10, 25000, 120000},
    {"flow", 79, 8, 45000, 180000},
    {"absorption", 78, 12, 20000, 90000},
    {"divergence", 75, 6, 30000, 300000},
    {"news", 70, 10, 25000, 0},
    {"kelvox", 65, 20, 15000, 0},
    {"dom", 55, 10, 20000, 60000},
    {"imbalance", 50, 10, 25000, 120000},
    {"leadership", 45, 8, 30000, 240000},
    {"cross", 42, 8, 30000, 300000},
    {"drag", 40, 8, 30000, 300000},
    {"move", 30, 12, 20000, 300000},
    {"print", 25, 10, 15000, 60000},
    {"quiet", 8, 6, 600000, 600000},
    {"narrate", 25, 40, 20000, 60000},
    {"vol", 25, 8, 30000, 600000},
    {"range", 25, 8, 30000, 600000},
    {nullptr, 25, 10, 15000, 60000},
};

const CategoryRow& rowFor(const QString& category) {
    for (const CategoryRow& r : kCategories) {
        if (!r.key || category == QLatin1String(r.key))
            return r;
    }
    return kCategories[std::size(kCategories) - 1];
}

// Reads a tape threshold as a number; a stored value that is not a number reads as 0.
double tapeSetting(const QSettings& s, const QString& root, const char* name, double fallback) {
    const QVariant v = s.value(tape::settingKey(root, name), fallback);
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0.0;
}

} // namespace

ShipWatch::ShipWatch(QObject* parent) : QObject(parent) {
    tapeDetector.reset();
    tapeLane.reset();
    tapeEvents.reserve(64);
    tapeSpoken.reserve(8);
    // Every 250 ms on average, riding on a frame that wakes the thread anyway where one comes
    // within two frames of it.
    tapeTimer = new FrameTimer(this);
    tapeTimer->setWholeFrames(true);
    tapeTimer->setKeepsItsGrid(true);
    tapeTimer->setSlack(2 * frames::kFrameMs);
    connect(tapeTimer, &FrameTimer::timeout, this, &ShipWatch::onTapeTimer);
    tapeTimer->start(250);
}

ShipWatch::~ShipWatch() = default;

qint64 ShipWatch::nowMs() const {
    return clockOverride ? clockOverride() : QDateTime::currentMSecsSinceEpoch();
}

SquawkEngine& ShipWatch::squawk() const { return squawkOverride ? *squawkOverride : *SquawkEngine::instance(); }

int ShipWatch::weightOf(const QString& category) { return rowFor(category).weight; }

// Read on every book and print: through the long-lived store handle, so a switch turned in the
// settings takes effect at the next event without a settings file being opened for each.
bool ShipWatch::switchesOn(const char* ownKey) {
    if (!livesettings::flag(QStringLiteral("squawk/shipwatch_enabled"), true))
        return false;
    return !ownKey || livesettings::flag(QLatin1String(ownKey), true);
}

ShipWatch::Gate ShipWatch::gate() {
    const qint64 now = steadyMs();
    if (lastGateReadMs != 0 && now >= lastGateReadMs && now - lastGateReadMs <= 749)
        return gateState;
    lastGateReadMs = now;
    {
        const QSettings& s = livesettings::store();
        gateState.sonarMode = s.value(QStringLiteral("squawk/sonar_mode"), 0).toInt();
        gateState.enabled = prefs::storedFlag(s.value(QStringLiteral("squawk/shipwatch_enabled")), true);
        gateState.dom = prefs::storedFlag(s.value(QStringLiteral("squawk/shipwatch_dom_enabled")), true);
        gateState.level = prefs::storedFlag(s.value(QStringLiteral("squawk/shipwatch_level_enabled")), true);
        gateState.absorption = prefs::storedFlag(s.value(QStringLiteral("squawk/shipwatch_absorption_enabled")), true);
        gateState.extreme = prefs::storedFlag(s.value(QStringLiteral("squawk/shipwatch_extreme_enabled")), true);
        gateState.flow = prefs::storedFlag(s.value(QStringLiteral("squawk/shipwatch_flow_enabled")), false);
        gateState.tape = prefs::storedFlag(s.value(QStringLiteral("squawk/shipwatch_tape_enabled")), true);
    }
    if (!focusSymbol.isEmpty()) {
        bool ok = false;
        const tape::Thresholds th = tapeThresholdsFor(focusSymbol, &ok);
        if (!(tapeSymbol == focusSymbol && th == tapeThresholds && ok == tapeOk)) {
            const bool symbolChanged = tapeSymbol != focusSymbol;
            if (symbolChanged || ok != tapeOk) {
                logFormatted(LogLevel::Info, "ShipWatch tape lane {} for {}: block {}@<={}px, sweep {}@>={}px, absorb {} ({})",
                             ok ? "ON" : "OFF", focusSymbol.toStdString(), th.blockMin, th.blockMaxPrices, th.sweepMin,
                             th.sweepMinPrices, th.absorbMin,
                             ok ? std::string("measured or set thresholds")
                                : ("no thresholds for this root: set squawk/tape/" + tape::rootOf(focusSymbol).toStdString() +
                                   "/* to enable"));
            }
            tapeSymbol = focusSymbol;
            tapeThresholds = th;
            tapeOk = ok;
            if (symbolChanged) {
                tapeDetector.configure(th);
                tapeDetector.reset();
            } else {
                tapeDetector.configure(th);
            }
            tapeLane.thresholds = th;
            tapeLane.reset();
            lastTradeSteadyMs = 0;
        }
    }
    return gateState;
}

tape::Thresholds ShipWatch::tapeThresholdsFor(const QString& symbol, bool* ok) {
    const QString root = tape::rootOf(symbol);
    tape::Thresholds th;
    const bool measured = tape::measuredDefaults(root, &th);
    if (!measured) {
        th.blockMin = 0;
        th.sweepMin = 0;
        th.absorbMin = 0;
        th.tick = SquawkEngine::tickFor(root);
    }
    const QSettings& s = livesettings::store();
    th.blockMin = tapeSetting(s, root, "block_min", th.blockMin);
    th.blockMaxPrices = int(tapeSetting(s, root, "block_max_prices", th.blockMaxPrices));
    th.sweepMin = tapeSetting(s, root, "sweep_min", th.sweepMin);
    th.sweepMinPrices = int(tapeSetting(s, root, "sweep_min_prices", th.sweepMinPrices));
    th.absorbMin = tapeSetting(s, root, "absorb_min", th.absorbMin);
    th.absorbThroughTicks = int(tapeSetting(s, root, "absorb_through_ticks", th.absorbThroughTicks));
    th.tick = tapeSetting(s, root, "tick", th.tick);
    th.belowZero = canTradeBelowZero(symbol);
    const bool anySet = s.contains(tape::settingKey(root, "block_min")) || s.contains(tape::settingKey(root, "sweep_min")) ||
                        s.contains(tape::settingKey(root, "absorb_min"));
    const bool enabled = s.value(tape::settingKey(root, "enabled"), measured || anySet).toBool();
    if (ok)
        *ok = enabled && (th.blockMin > 0 || th.sweepMin > 0 || th.absorbMin > 0) && th.tick > 0;
    return th;
}

void ShipWatch::setFocusSymbol(const QString& symbol) {
    const QString up = symbol.toUpper();
    if (up == focusSymbol)
        return;
    // What was gathered or queued of the old market is not said once the trader watches another:
    // heard after the switch, it would be taken for news of the new one.
    if (!focusSymbol.isEmpty()) {
        const QString old = focusSymbol;
        // Only what was read off its own prints and book: a day move or a cross-market read
        // names its market and stays true whatever the trader watches.
        static const QLatin1StringView kReadOffTheTape[] = {
            QLatin1StringView("print"), QLatin1StringView("level"), QLatin1StringView("absorption"),
            QLatin1StringView("extreme"), QLatin1StringView("flow"), QLatin1StringView("dom"),
            QLatin1StringView("imbalance")};
        pending.removeIf([&old](const Observation& o) {
            return o.symbol == old && std::find(std::begin(kReadOffTheTape), std::end(kReadOffTheTape), o.category) !=
                                          std::end(kReadOffTheTape);
        });
        squawk().withdrawShipWatch(old);
        // The tape read so far is the old market's, its closed blocks and the one still open:
        // its next run would say them under the new one's name.
        tapeDetector.reset();
        tapeLane.reset();
        tapeEvents.clear();
        tapeSpoken.clear();
        lastTradeSteadyMs = 0;
    }
    focusSymbol = up;
    // A symbol's prints are read only while it is the focus: the side of its levels and the
    // pushes into them are from the last time it was, and a cross made while the trader watched
    // another market is no news to say as it happens. Its first print takes the sides afresh.
    if (const auto it = levelStates.find(up); it != levelStates.end()) {
        it->side.clear();
        it->inZone.clear();
        it->pushes.clear();
    }
    focusPrice.reset();
    focusNewestPrintUs = 0;
    if (const double* recent = recentPrices.find(up))
        focusPrice = *recent;
    lastGateReadMs = 0;
}

std::optional<double> ShipWatch::priceOf(const QString& symbol) const {
    if (!focusSymbol.isEmpty() && symbol == focusSymbol)
        return focusPrice;
    if (const double* recent = recentPrices.find(symbol))
        return *recent;
    return std::nullopt;
}

void ShipWatch::attach(WsStreamClient* client, TradeBus* bus) {
    if (!client)
        return;
    if (bus)
        connect(bus, &TradeBus::tradesReceived, this, &ShipWatch::onTradeBatch);
    else
        connect(client, &WsStreamClient::tradeReceived, this, &ShipWatch::onTrade);
}

void ShipWatch::onTradeBatch(const TradeTickList& trades) {
    const Gate g = gate();
    if (g.sonarMode > 0 || g.enabled) {
        for (const TradeTick& t : trades)
            onTradeEx(t.symbol, t.price, t.size, t.buy, t.timeUs);
    }
    if (tapeOk && g.enabled && g.tape && (!tapeEvents.isEmpty() || tapeLane.hasPending))
        tapeOffer(steadyMs());
}

void ShipWatch::onTapeTimer() {
    if (!tapeOk || lastTradeSteadyMs == 0) {
        // Nothing has fed the tape since its lane was set: the next print that does wakes it.
        tapeTimer->stop();
        return;
    }
    const Gate g = gate();
    if (!g.enabled || !g.tape)
        return;
    const qint64 now = steadyMs();
    tapeDetector.advance(tapeDetector.nowMs() + (now - lastTradeSteadyMs), &tapeEvents);
    if (!tapeEvents.isEmpty() || tapeLane.hasPending)
        tapeOffer(now);
}

bool ShipWatch::governorAllows(const QString& category, const QString& symbol, qint64 now) {
    const CategoryRow& row = rowFor(category);
    ClassGov& g = governor[category];
    if (g.windowStartMs == 0 || now - g.windowStartMs >= 3600000) {
        g.windowStartMs = now;
        g.windowCount = 0;
    } else if (g.windowCount >= row.cap) {
        return false;
    }
    if (g.lastMs != 0 && now - g.lastMs < row.gap)
        return false;
    if (row.perSymbol > 0) {
        const qint64 last = g.lastBySymbol.value(symbol, 0);
        if (last != 0 && now - last < row.perSymbol)
            return false;
    }
    g.lastMs = now;
    g.lastBySymbol.insert(symbol, now);
    ++g.windowCount;
    return true;
}

void ShipWatch::observe(const QString& category, const QString& symbol, const QString& text) {
    if (text.isEmpty())
        return;
    pending.append(Observation{category, symbol.toUpper(), text, weightOf(category), steadyMs()});
    if (!narrationScheduled) {
        narrationScheduled = true;
        QTimer::singleShot(600, Qt::PreciseTimer, this, [this] {
            narrationScheduled = false;
            narrateNow();
        });
    }
}

bool ShipWatch::railAndObserve(const QString& category, const QString& symbol, const QString& line) {
    bool refused = false;
    const QString railed = VoiceAssistant::applyHonestyRail(line, &refused);
    if (refused)
        return false;
    observe(category, symbol, railed);
    return true;
}

void ShipWatch::narrateNow() {
    if (pending.isEmpty())
        return;
    const qint64 now = steadyMs();
    const QList<Observation> batch = std::exchange(pending, {});
    const QString line = narratePure(batch, now);
    if (line.isEmpty())
        return;
    // The line is charged, logged and keyed under the fact that leads it, not the batch's oldest.
    QString symbol;
    {
        QList<Observation> kept;
        for (const Observation& o : batch) {
            if (now - o.atMs <= 8000)
                kept.append(o);
        }
        int lead = -1;
        for (int i = 0; i < kept.size(); ++i) {
            if (lead < 0 || kept[i].weight > kept[lead].weight ||
                (kept[i].weight == kept[lead].weight && kept[i].atMs > kept[lead].atMs))
                lead = i;
        }
        if (lead >= 0)
            symbol = kept[lead].symbol;
    }
    if (!governorAllows(QStringLiteral("narrate"), symbol, now))
        return;
    bool refused = false;
    const QString railed = VoiceAssistant::applyHonestyRail(line, &refused);
    if (refused)
        return;
    const int tier = (railed.contains(QLatin1String("seconds.")) || railed.contains(QLatin1String("crossed"))) ? 1 : 2;
    const QString up = symbol.toUpper();
    CalloutLog::instance()->record(QStringLiteral("watch"), up, priceOf(up).value_or(priceOf(symbol).value_or(0.0)),
                                   railed);
    squawk().announceShipWatch(QStringLiteral("narrate"), symbol, railed, SquawkEngine::Tier(tier));
}

QString ShipWatch::narratePure(const QList<Observation>& observations, qint64 now) const {
    QList<Observation> kept;
    for (const Observation& o : observations) {
        if (now - o.atMs <= 8000)
            kept.append(o);
    }
    if (kept.isEmpty())
        return QString();
    int lead = 0;
    for (int i = 1; i < kept.size(); ++i) {
        if (kept[i].weight > kept[lead].weight || (kept[i].weight == kept[lead].weight && kept[i].atMs > kept[lead].atMs))
            lead = i;
    }
    const Observation& l = kept[lead];
    int support = -1;
    for (int i = 0; i < kept.size(); ++i) {
        if (i == lead || kept[i].category == l.category)
            continue;
        const QString& c = kept[i].category;
        const bool qualifies = c == QLatin1String("drag") || c == QLatin1String("leadership") ||
                               c == QLatin1String("cross") || kept[i].symbol == l.symbol;
        if (!qualifies)
            continue;
        if (support < 0 || kept[i].weight > kept[support].weight)
            support = i;
    }
    QString text = l.text;
    if (support >= 0)
        text += QLatin1Char(' ') + kept[support].text;
    return text + confluenceClause(kept, l.symbol);
}

QString ShipWatch::confluenceClause(const QList<Observation>& observations, const QString& symbol) {
    static const char* const bull[] = {"lifting the offer", "bids outweigh", "crossed above", " up "};
    static const char* const bear[] = {"hitting the bid", "offers outweigh", "crossed below", " down ", " off "};
    QSet<QString> categories;
    int bullish = 0;
    int bearish = 0;
    for (const Observation& o : observations) {
        if (o.symbol != symbol && o.symbol != QLatin1String("MAG7"))
            continue;
        // The narrator says its lines in the desk language; their lean is read from the English
        // they were said from, so a German desk hears the agreement an English one does.
        const QString t = spokentemplates::englishOfDeskLine(o.text).toLower();
        bool isBull = false, isBear = false;
        for (const char* w : bull)
            isBull = isBull || t.contains(QLatin1String(w));
        for (const char* w : bear)
            isBear = isBear || t.contains(QLatin1String(w));
        if (isBull == isBear)
            continue;
        categories.insert(o.category);
        (isBull ? bullish : bearish) += 1;
    }
    if (categories.size() < 2)
        return QString();
    return (bullish > 0 && bearish > 0)
               ? QLatin1Char(' ') + tr_("These disagree.") + QLatin1Char(' ') + tr_("This is a pass.")
               : QLatin1Char(' ') + tr_("They agree.");
}

} // namespace quorvane
