// The tape reader: groups the focus instrument's aggressive prints into blocks (a large order at
// one or two prices), sweeps (a large order through many prices) and absorptions (a lot of
// aggression at one price that did not move it). A plain value with no timers or I/O, fed by the
// narrator live and by the replay from a file; its clock is the prints' own.
#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace quorvane::tape {

struct Thresholds {
    double blockMin = 0;
    int blockMaxPrices = 2;
    double sweepMin = 0;
    int sweepMinPrices = 10;
    double absorbMin = 0;
    int absorbWindowMs = 15000;
    int absorbConfirmMs = 15000;
    int absorbThroughTicks = 2;
    int absorbCooldownMs = 180000;
    double tick = 0.25;
    // The market trades below zero (crude printed -37.63): a print there is a price to read,
    // where for a share it is no trade.
    bool belowZero = false;

    bool operator==(const Thresholds&) const = default;
};

struct Event {
    enum Kind : int { Block = 0, Sweep = 1, Absorption = 2 };
    int kind = Block;
    bool buyer = false;
    double size = 0;
    double price = 0;
    double fromPrice = 0;
    int prices = 0;
    int ticks = 0;
    int64_t timeMs = 0;
};

using EventList = QList<Event>;

// The instrument root of a symbol: "NQZ6" and "esh27" give "NQ" and "ES"; anything that is not a
// dated futures code is itself, trimmed and upper-cased.
QString rootOf(const QString& symbol);
// The measured thresholds of "NQ" and "ES"; false (and `out` untouched) for every other root.
bool measuredDefaults(const QString& root, Thresholds* out);
// "squawk/tape/<root>/<name>".
QString settingKey(const QString& root, const char* name);
// The tick a value of 0 or less stands for.
double effectiveTick(double tick);
// Prices and sizes this many ticks or lots from zero or more are no trade (10^15: a whole
// number a double still counts exactly, far past any market).
constexpr double kMaxPriceTicks = 1e15;
// Nearest whole number, halves away from zero; saturates at kMaxPriceTicks (0 for NaN).
int64_t roundAway(double v);
// Whether a price is fewer than kMaxPriceTicks ticks from zero.
bool priceInTicks(double price, double tick);

class Detector {
public:
    static constexpr int kMaxLevels = 64;
    static constexpr int kRangeSlots = 512;
    static constexpr int kSecondSlots = 32;

    struct Order {
        bool open = false;
        int64_t startMs = 0;
        double volume = 0;
        double low = 0;
        double high = 0;
        std::array<int64_t, kMaxLevels> levelTicks{};
        std::array<double, kMaxLevels> levelSize{};
        int storedLevels = 0;
        int pricesSeen = 0;
    };
    struct Acc {
        Acc() {
            second.fill(-1);
            volume.fill(0);
        }
        std::array<int64_t, kSecondSlots> second;
        std::array<double, kSecondSlots> volume;
        int64_t lastConfirmMs = -1;
        bool armed = false;
    };
    struct Pending {
        int64_t key = 0;
        bool buyer = false;
        double price = 0;
        int64_t dueMs = 0;
        double volume = 0;
    };
    struct RangeBucket {
        int64_t bucket = -1;
        double low = 0;
        double high = 0;
    };

    Detector();

    void configure(const Thresholds& th);
    void reset();
    // One print: `timeUs` is the exchange time (0 or less when it has none, and then
    // `fallbackMs` stands in). Completed events are appended to `out` when it is given.
    void feed(double price, double size, bool buyer, int64_t timeUs, EventList* out, int64_t fallbackMs);
    // Moves the clock on without a print: orders older than 100 ms close, due candidates confirm.
    void advance(int64_t nowMs, EventList* out);
    void confirmDue(int64_t nowMs, EventList* out);

    const Thresholds& thresholds() const { return m_th; }
    int64_t nowMs() const { return m_nowMs; }
    int64_t untimedPrints() const { return m_untimed; }
    int pendingCount() const { return int(m_pendings.size()); }

private:
    void closeOrder(int slot, EventList* out);
    void absorbFeed(double price, double size, bool buyer, int64_t now);
    int64_t priceKey(bool buyer, double price) const;

    Thresholds m_th;
    std::array<Order, 2> m_orders;
    QHash<int64_t, Acc> m_accs;
    std::vector<Pending> m_pendings;
    std::array<RangeBucket, kRangeSlots> m_ranges;
    int64_t m_nowMs = 0;
    int64_t m_untimed = 0;
};

} // namespace quorvane::tape
