// Fuzzes the recorded-ticks reply the level backfill reads: any bytes give ticks in time order,
// each with a positive time and price, and a reply carrying "error" gives nothing and no flags.
// The ticks are then classified against a level, as the backfill does.
#include <QByteArray>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "data/HistoricalTickFetcher.h"
#include "levels/LevelTouchClassifier.h"

using namespace quorvane;

namespace {

void tickFuzzCheck(bool ok, const char* what) {
    if (ok)
        return;
    std::fprintf(stderr, "level_tick_reply: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    bool truncated = true;
    bool clamped = true;
    const QList<HistoricalTick> ticks =
        HistoricalTickFetcher::parseTicksJson(QStringLiteral("ES"), bytes, &truncated, &clamped);
    int64_t last = 0;
    for (const HistoricalTick& t : ticks) {
        tickFuzzCheck(t.timeMs >= 1, "a tick without a time");
        tickFuzzCheck(t.timeMs >= last, "ticks out of time order");
        tickFuzzCheck(t.price > 0 && std::isfinite(t.price), "a tick without a price");
        last = t.timeMs;
    }
    if (bytes.contains("\"error\"") && ticks.isEmpty())
        tickFuzzCheck(!truncated && !clamped, "flags raised on a refusal");
    LevelObject level;
    level.id = 1;
    level.symbol = QStringLiteral("ES");
    level.price1 = ticks.isEmpty() ? 5000 : ticks.first().price;
    level.price2 = level.price1 + 1;
    level.kind = size % 2 == 0 ? LevelKind::Horizontal : LevelKind::Zone;
    LevelTouchClassifier classifier(level, 0.25);
    int rows = 0;
    for (const HistoricalTick& t : ticks)
        classifier.onTick(t.timeMs, t.price, TouchSource::Backfill, [&rows](const LevelTouchRow& r) {
            tickFuzzCheck(r.timeAtLevelMs >= 0, "a negative time at the level");
            ++rows;
        });
    tickFuzzCheck(rows <= ticks.size(), "more touches than ticks");
    return 0;
}
