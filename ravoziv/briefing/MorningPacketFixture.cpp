// The morning desk of the packet's checks; see MorningPacketFixture.h.
#include "briefing/MorningPacketFixture.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

#include "engine_bridge/EngineHandle.h"
#include "journal/TradeStore.h"
#include "levels/LevelsStore.h"
#include "levels/alerts/AlertEntry.h"
#include "levels/alerts/AlertsModel.h"
#include "trading/paper/PaperTradingEngine.h"

namespace quorvane::packetfixture {

namespace {

// Day starts are counted in seconds, as the bars' times are, while the journal's and levels'
// stamps are in milliseconds, hence the further factor of 1000 in seedLevels.
constexpr int64_t kFixtureDaySec = 86400;
constexpr int64_t kFixtureMinuteMs = 60000;
const QString kAccount = QStringLiteral("PAPER");
constexpr double kFee = 1.1;

void fill(TradeStore& store, const QString& symbol, bool buy, int qty, double price, int64_t atMs) {
    store.recordFillAt(symbol, buy ? QStringLiteral("BUY") : QStringLiteral("SELL"), qty, price, kFee, QString(), price,
                       kAccount, atMs, QString(), QString(), 1);
}

int64_t utcMs(const QDate& day, int hour, int minute) {
    return QDateTime(day, QTime(hour, minute), Qt::UTC).toMSecsSinceEpoch();
}

} // namespace

// Walks back from yesterday and prepends, which gives the oldest first: from a Monday with a count
// of 3 it returns Wednesday, Thursday and Friday. Only Saturdays and Sundays are passed over, so a
// market holiday still counts as a day.
QList<QDate> weekdaysBefore(const QDate& today, int count) {
    QList<QDate> days;
    for (QDate d = today.addDays(-1); days.size() < count; d = d.addDays(-1))
        if (d.dayOfWeek() <= 5)
            days.prepend(d);
    return days;
}

std::vector<QuorvaneBar> sessionBars(int64_t dayStartSec, int count, double base, double step) {
    std::vector<QuorvaneBar> bars;
    for (int i = 0; i < count; ++i) {
        QuorvaneBar b{};
        // Bars are 1800 seconds apart, so 40 of them span 20 hours and 25 end with the bar that
        // opens at 12:00 UTC.
        b.time = dayStartSec + 1800 * int64_t(i);
        b.open = base + step * i + 4 * std::sin(0.7 * i);
        b.close = base + step * (i + 1) - 2 * std::sin(0.7 * i);
        b.high = std::max(b.open, b.close) + 2.5;
        b.low = std::min(b.open, b.close) - 2.5;
        // Volume depends on i alone, not on base or step, and never falls below 800, so no stretch
        // of a session is without volume.
        b.volume = 1200 + 400 * std::sin(0.45 * i) + 50 * (i % 5);
        bars.push_back(b);
    }
    return bars;
}

// Trips are written oldest first, three to a day at 10:15, 12:15 and 14:15 UTC, each closed 45
// minutes after its entry and so before the next one begins.
void seedJournal(TradeStore& store, const QDate& today, int64_t nowMs) {
    static constexpr double kZ[9] = {1.0, -1.0, 0.5, -0.8, 2.0, -1.2, -0.6, 1.4, 0.9};
    const QList<QDate> days = weekdaysBefore(today, 3);
    const QString es = QStringLiteral("ES");
    for (int i = 0; i < 9; ++i) {
        const int64_t entryMs = utcMs(days[i / 3], 10 + 2 * (i % 3), 15);
        const double t = 5980 + 3 * i;
        // Even trips are long and odd ones short. Multiplying each distance by d makes a positive
        // kZ a gain on either side: trip 1 sells at 5983 with its stop at 5989, and its kZ of -1
        // buys back at 5989, a loss of 6 points.
        const int d = i % 2 == 0 ? 1 : -1;
        fill(store, es, d > 0, 1, t, entryMs);
        store.recordBracket(es, t - 6 * d, t + 12 * d, kAccount);
        // The tick comes between entry and exit and lies at least 0.3 of the 6-point risk in the
        // trade's favour, even for a loser: trip 1 sees 5981.2 before it is stopped out.
        store.onTickFor(kAccount, es, t + 6 * d * std::max(kZ[i], 0.3));
        fill(store, es, d < 0, 1, t + 6 * d * kZ[i], entryMs + 45 * kFixtureMinuteMs);
    }
    // Each closed trip bought and sold one contract, so "ES" is flat by now and this buy of two
    // opens a fresh position.
    const int64_t openedMs = nowMs - 30 * kFixtureMinuteMs;
    fill(store, es, true, 2, 6004, openedMs);
    store.recordBracket(es, 5998, 6022, kAccount);
    store.onTickFor(kAccount, es, 6010);
    fill(store, QStringLiteral("GC"), true, 1, 3301, openedMs);
    store.recordBracket(QStringLiteral("GC"), 3290, 3320, kAccount);
    store.onTickFor(kAccount, QStringLiteral("GC"), 3305.5);
}

void seedBars(EngineHandle& engine, int64_t todayUtcDay) {
    struct Session {
        int count;
        double base;
        double step;
    };
    // The earlier sessions trade on weekdays, as the futures do: on a Monday they are Thursday's
    // and Friday's.
    const QDate epoch(1970, 1, 1);
    // Today takes the last place even when it is a weekend day. The two earlier days are filled in
    // ascending, which keeps the joined bars in time order.
    int64_t days[3] = {0, 0, todayUtcDay};
    const QList<QDate> before = weekdaysBefore(epoch.addDays(todayUtcDay), 2);
    for (int k = 0; k < 2; ++k)
        days[k] = epoch.daysTo(before.at(k));
    const auto seed = [&](const char* symbol, const Session(&sessions)[3]) {
        std::vector<QuorvaneBar> bars;
        for (int k = 0; k < 3; ++k) {
            const std::vector<QuorvaneBar> day =
                sessionBars(days[k] * kFixtureDaySec, sessions[k].count, sessions[k].base, sessions[k].step);
            bars.insert(bars.end(), day.begin(), day.end());
        }
        engine.ingestBars(EngineHandle::seedForKey(QString::fromLatin1(symbol)), bars);
    };
    // Today's 25 bars end before the New York open, and the earlier days' first 25 carry the same
    // volumes, so computeOvernight, given all three sessions, arrives at a volume multiple of 1.
    seed("ES", {{40, 5968, 0.6}, {40, 5990, 0.5}, {25, 6002, 0.35}});
    seed("NQ", {{40, 21880, 1.8}, {40, 21950, 1.4}, {25, 22010, 0.9}});
    // With one bar a day and no range on the earlier one, recapFrom takes 2145 as the prior close,
    // publishes no prior high or low and turns to the intraday series for the overnight figures.
    QuorvaneBar flat{};
    flat.time = days[1] * kFixtureDaySec;
    flat.open = flat.high = flat.low = flat.close = 2145;
    QuorvaneBar now{};
    now.time = todayUtcDay * kFixtureDaySec;
    now.open = 2147;
    now.high = 2151;
    now.low = 2143.5;
    now.close = 2149.25;
    now.volume = 350000;
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("RTY")), {flat, now});
}

// The buys lie under the seeded prices and the sell above them (the last "ES" bar closes near
// 6012.5, "GC" is marked 3305.5), so none is at a price that would fill it.
void seedOrders(PaperTradingEngine& paper) {
    paper.submit(QStringLiteral("ES"), true, 1, 5985, false, 0, 0, 0.25);
    paper.submit(QStringLiteral("ES"), false, 1, 6045, false, 0, 0, 0.25);
    paper.submit(QStringLiteral("GC"), true, 1, 3280, false, 0, 0, 0.1);
}

void seedAlerts(AlertsModel& model) {
    const auto add = [&](const char* id, const char* symbol, double threshold, bool fired) {
        AlertEntry e;
        e.id = QString::fromLatin1(id);
        e.symbol = QString::fromLatin1(symbol);
        e.op = AlertEntry::Above;
        e.threshold = threshold;
        // All three are armed, and the flags are set by hand, not worked out from prices: "fix-2"
        // stays unfired although the seeded "NQ" already trades above 21800. The packet lists the
        // first two and leaves out "fix-3" because it has fired.
        e.armed = true;
        e.fired = fired;
        model.addAlert(e);
    };
    add("fix-1", "ES", 6050, false);
    add("fix-2", "NQ", 21800, false);
    add("fix-3", "ES", 7000, true);
}

void seedLevels(LevelsStore& store, int64_t todayUtcDay) {
    // Creation before today's midnight lets gradeLevels cover the whole night. The touches at
    // 03:00 UTC fall between midnight and the cash open, the only stretch it grades.
    const int64_t createdMs = (todayUtcDay - 2) * kFixtureDaySec * 1000;
    const int64_t touchMs = todayUtcDay * kFixtureDaySec * 1000 + 3 * 3600000;
    const struct {
        int64_t id;
        double price;
    } levels[] = {{90001, 6000}, {90002, 5950}, {90003, 6100}};
    for (const auto& l : levels) {
        LevelObject level;
        level.id = l.id;
        level.symbol = QStringLiteral("ES");
        level.kind = LevelKind::Horizontal;
        level.price1 = l.price;
        level.createdMs = createdMs;
        level.updatedMs = createdMs;
        store.upsert(level);
    }
    // Level 90003 gets no touch, so it counts as active but yields no graded row. Of the other two
    // the broken 90002 sorts above the held 90001.
    LevelTouchRow held;
    held.tsMs = touchMs;
    held.kind = TouchKind::Respected;
    held.price = 6001;
    held.reactionTicks = 14;
    store.recordTouch(90001, QStringLiteral("ES"), held);
    LevelTouchRow broke;
    broke.tsMs = touchMs;
    broke.kind = TouchKind::Broken;
    broke.price = 5949;
    store.recordTouch(90002, QStringLiteral("ES"), broke);
}

QByteArray calendarJson(const QDate& today, int64_t nowMs) {
    const auto event = [&](int days, const char* name, const char* importance) {
        return QJsonObject{{QStringLiteral("date"), today.addDays(days).toString(QStringLiteral("yyyy-MM-dd"))},
                           {QStringLiteral("name"), QString::fromLatin1(name)},
                           {QStringLiteral("importance"), QString::fromLatin1(importance)}};
    };
    const QJsonArray events{event(0, "Consumer Price Index (CPI)", "high"),
                            event(0, "ISM Manufacturing PMI", "med"),
                            event(1, "Producer Price Index (PPI)", "high"),
                            event(2, "Industrial Production", "med"),
                            event(6, "Retail Sales", "high"),
                            event(8, "FOMC Statement", "high")};
    // JSON numbers are doubles, which hold a present-day millisecond stamp exactly.
    return QJsonDocument(QJsonObject{{QStringLiteral("events"), events}, {QStringLiteral("as_of_ms"), double(nowMs)}})
        .toJson(QJsonDocument::Compact);
}

} // namespace quorvane::packetfixture
