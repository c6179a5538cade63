// The chart market overlays' self-test switches; see ChartOverlaySwitches.h.
#include "app/switches/ChartOverlaySwitches.h"

#include "chart/OwnedChart.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartSeries.h"
#include "chart/ChartNavigation.h"
#include "chart/TradeMarkLayer.h"
#include "chart/DepthHeatLayer.h"
#include "chart/GexLevelsLayer.h"
#include "data/DepthBook.h"
#include "engine_bridge/EngineHandle.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <cstdio>
#include <memory>

namespace quorvane::switches {

namespace {

using OverlayResting = GexLevelsLayer::RestingLevel;

// One row runs against the fixed level 7862.25 with a tolerance of 1.0. `agree` is compared in
// every row, while `text` is compared only where it is set, so a null there leaves the wording of
// that row unchecked.
struct ConfluenceCheck {
    const char* label;
    double poc, vah, val;
    QList<OverlayResting> pairs;
    int agree;
    const char* text; // null: not checked
};

// Builds ten bids and ten asks a quarter point apart around `mid`. It depends on nothing but its
// arguments, so calling it twice with the same `k` gives both feed paths equal frames.
QJsonObject heatPodFrame(int k, double mid) {
    QJsonArray bids, asks;
    double size = 120;
    for (int i = 1; i <= 10; ++i) {
        bids.append(QJsonObject{{"price", mid - 0.25 * i}, {"size", size - 20}});
        asks.append(QJsonObject{{"price", mid + 0.25 * i}, {"size", size}});
        // The step depends on `k`, which makes frames of one sequence differ from each other. With
        // k = 2 the asks run 120, 123 and on to 147, and each bid is 20 smaller, 100 to 127.
        size += k + 1;
    }
    return QJsonObject{{"bids", bids}, {"asks", asks}};
}

} // namespace

int runConfluenceTest(const SelfTestRun&) {
    // Distances in the table are measured from here: 7861.5 is 0.75 away and counts, 7862.0 is
    // 0.25 away and wins as the nearer node, and 7870.0 is 7.75 away and stays out despite its
    // size of 5000.
    const double level = 7862.25;
    const QList<ConfluenceCheck> checks = {
        {"a wall with nothing near it stands alone", 7700, 7780, 7650, {}, 1, nullptr},
        {"VAH within a point: 2 agree, named", 7700, 7861.5, 7650, {}, 2, "VAH"},
        {"POC and VAH both near count once, by the nearest node", 7862.0, 7861.5, 7650, {}, 2, "POC"},
        {"profile + the biggest shelf in range: 3 agree",
         7700,
         7861.5,
         7650,
         {OverlayResting{7862.5, 900}, OverlayResting{7862.75, 1240}, OverlayResting{7870.0, 5000}},
         3,
         "VAH, 1240 resting"},
        {"a shelf outside the tolerance does not count", 0, 0, 0, {OverlayResting{7870.0, 5000}}, 1, nullptr},
    };
    int fails = 0;
    const auto report = [&](bool ok, const char* label) {
        fails += ok ? 0 : 1;
        std::fprintf(stderr, "confluence: %s %s\n", ok ? "PASS" : "FAIL", label);
    };
    for (const ConfluenceCheck& c : checks) {
        const GexLevelsLayer::Confluence r = GexLevelsLayer::confluenceFor(level, 1.0, c.poc, c.vah, c.val, c.pairs);
        report(r.agree == c.agree && (!c.text || r.text == QLatin1String(c.text)), c.label);
    }
    // Twenty levels of 100 keep the median of all 22 sizes at 100, so three times the median is
    // 300. The 250 level falls short of that and the 1500 level clears it.
    QList<OverlayResting> ladder;
    for (int i = 0; i < 20; ++i)
        ladder.append({7800.0 + 0.25 * i, 100});
    ladder.append({7806.0, 250});
    ladder.append({7807.0, 1500});
    const QList<OverlayResting> shelves = DepthHeatLayer::shelvesFrom(ladder);
    // The size is tested first, so an empty result fails the check instead of being indexed.
    report(shelves.size() == 1 && shelves[0].second == 1500, "only a size at 3x the median and the p90 is a shelf");
    // 5000 dwarfs its neighbour here, so only the minimum number of levels can keep it from being
    // reported.
    report(DepthHeatLayer::shelvesFrom({OverlayResting{1.0, 10}, OverlayResting{2.0, 5000}}).isEmpty(),
           "fewer than kShelfMinLevels resting: no shelf is claimed");
    std::fprintf(stderr, "CONFLUENCETEST fails=%d\n", fails);
    return fails;
}

int runHeatPodTest(const SelfTestRun&) {
    // Declared before the charts that hold its address, and the charts live in inner scopes, so it
    // outlives them.
    EngineHandle engine;
    int fails = 0;
    const auto check = [&](bool ok, const char* label) {
        if (ok) {
            std::fprintf(stdout, "HEATPODTEST ok:   %s\n", label);
        } else {
            ++fails;
            std::fprintf(stderr, "HEATPODTEST FAIL: %s\n", label);
        }
    };
    // Sends one sequence of frames to two charts, as raw JSON to the first and as a parsed, shared
    // book to the second. The order of `frames` is the same for both, because the fingerprints are
    // compared afterwards.
    const auto feed = [&](ChartParts& json, ChartParts& parsed, const QList<int>& frames, double mid) {
        for (int k : frames)
            json.layers().get<DepthHeatLayer>().ingestDepthSnapshot(QStringLiteral("ES"), heatPodFrame(k, mid));
        for (int k : frames)
            parsed.layers().get<DepthHeatLayer>().ingestDepthBook(
                QStringLiteral("ES"), std::make_shared<const DepthBook>(parseDepthBookFromJson(heatPodFrame(k, mid))));
    };
    {
        // Each scope makes its own pair of charts, so the single-frame case below does not start
        // with heat history left by this one.
        const OwnedChart a(&engine), b(&engine);
        a->setSymbol(QStringLiteral("ES"));
        b->setSymbol(QStringLiteral("ES"));
        feed(*a, *b, {0, 1, 2, 3}, 5000);
        const QByteArray fa = a->layers().get<DepthHeatLayer>().fingerprint(),
                         fb = b->layers().get<DepthHeatLayer>().fingerprint();
        // Two empty fingerprints would also be equal, so the comparison that follows proves
        // something only if this check passes too.
        check(!fa.isEmpty(), "multi-frame heat state is non-empty (levels landed)");
        check(fa == fb, "multi-frame JSON-path == POD-path fingerprint");
    }
    {
        const OwnedChart c(&engine), d(&engine);
        c->setSymbol(QStringLiteral("ES"));
        d->setSymbol(QStringLiteral("ES"));
        feed(*c, *d, {2}, 4988.25);
        const QByteArray fc = c->layers().get<DepthHeatLayer>().fingerprint(),
                         fd = d->layers().get<DepthHeatLayer>().fingerprint();
        check(!fc.isEmpty(), "single-frame fingerprint non-empty");
        check(fc == fd, "single-frame JSON-path == POD-path fingerprint");
    }
    std::fprintf(stdout, "HEATPODTEST: %d failure(s)\n", fails);
    std::fflush(stdout);
    return fails;
}

int runTradeMarkTest(const SelfTestRun& run) {
    // A plain value such as "1" has no separator and therefore never creates a file of that name.
    const bool toFile = run.value.contains('/') || run.value.contains('\\');
    int fails = 0;
    const auto check = [&](bool ok, const char* label) {
        fails += ok ? 0 : 1;
        const QByteArray line = QByteArray("trademark: ") + (ok ? "PASS " : "FAIL ") + label + "\n";
        std::fputs(line.constData(), stderr);
        if (toFile) {
            // The file is opened in append mode and closed again for each line, so finished checks
            // are on disk if a later one crashes. Lines from earlier runs stay in the file.
            QFile f(run.value);
            if (f.open(QIODevice::Append))
                f.write(line);
        }
    };
    const auto near = [](double a, double b) { return std::abs(a - b) <= 1e-6; };
    double best = 0, worst = 0;
    // Money becomes points by dividing by quantity times point value: 200 / (2 * 10) = 10 gives
    // 110, and -100 / 20 = -5 gives 95.
    bool ok = TradeMarkLayer::excursionToPrices(100, 200, -100, 2, 10, 1, &best, &worst);
    check(ok, "long: conversion ok");
    check(near(best, 110), "long: MFE 10pt above entry");
    check(near(worst, 95), "long: MAE 5pt below entry");
    // The direction of -1 mirrors the same excursions around the entry, so the best price is 90
    // and the worst 105.
    ok = TradeMarkLayer::excursionToPrices(100, 200, -100, 2, 10, -1, &best, &worst);
    check(ok, "short: conversion ok");
    check(near(best, 90), "short: MFE 10pt below entry");
    check(near(worst, 105), "short: MAE 5pt above entry");
    // Neither output could plausibly be -1 after a conversion at these prices, so finding -1
    // afterwards shows that the refusal wrote nothing.
    best = worst = -1;
    check(!TradeMarkLayer::excursionToPrices(100, 0, 0, 2, 10, 1, &best, &worst),
          "no-capture: returns false (no fake band)");
    check(best == -1 && worst == -1, "no-capture: out-params untouched");
    check(!TradeMarkLayer::excursionToPrices(0, 200, -100, 2, 10, 1, &best, &worst), "zero-entry: false");
    check(!TradeMarkLayer::excursionToPrices(100, 200, -100, 0, 10, 1, &best, &worst), "zero-qty: false");

    EngineHandle engine;
    const OwnedChart cold(&engine);
    // The chart gets a size but no symbol and no data, so the refusals below do not come from a
    // missing area to draw in.
    cold.widget()->resize(1200, 700);
    check(cold->series().loadedFirstBarMs() == 0, "cold chart: no bars");
    // The window is a well-formed ten minutes (600000 ms), so what is tested is the lack of bars
    // and not a bad range.
    check(!cold->navigation().frameTimeWindow(1780689000000, 1780689600000),
          "cold chart: frameTimeWindow refuses (defers to Film Room)");
    check(!cold->layers().get<TradeMarkLayer>().mark().active,
          "cold chart: no trade overlay by default (goldens safe)");

    const QByteArray summary = QByteArray("trademark: ") + (fails == 0 ? "ALL PASS" : "FAILED") + " (" +
                               QByteArray::number(fails) + " failure(s))\n";
    std::fputs(summary.constData(), stderr);
    if (toFile) {
        QFile f(run.value);
        if (f.open(QIODevice::Append))
            f.write(summary);
    }
    return fails;
}

} // namespace quorvane::switches
