// The price dossier; see PriceDossier.h. It says what it measured and what it modelled and leaves
// out what it has no source for. Sessions beyond the twelve shown are counted, not profiled.
#include "chart/readouts/PriceDossier.h"
#include "chart/ChartRowPrice.h"
#include "chart/ChartLayerList.h"

#include "chart/ChartParts.h"
#include "chart/ChartSeries.h"
#include "chart/ChartGexData.h"
#include "chart/ChartDrawingTools.h"
#include "chart/ChartTape.h"
#include "chart/readouts/ChartReadoutDialog.h"
#include "chart/readouts/ReadoutText.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "engine_bridge/ChartV2Workspace.h"
#include "market/FloorDiv.h"
#include "market/PriceText.h"
#include "market/SessionClock.h"
#include "market/SessionTemplate.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

// Gathers what the loaded chart data says about one price into a four-column readout. build fixes
// a match band around the price and then tests drawn levels, reference levels, bars, order-flow
// clusters and held prints against that same band. Bars are first grouped into regular-hours
// sessions; the recent ones that reached the price go through modelProfile, which spreads bar
// volume over price bins and grows a value area from the fullest bin. The counter below is shared
// file state: build resets it at the start and raises it once per profiled session, so it
// describes the latest call.
int gDossierProfiled = 0;

// Both ends index the same row array, and last moves forward while the run continues, so a one-bar
// session has first equal to last.
struct DossierSession {
    uint64_t first = 0, last = 0; // bar indexes, inclusive
};

} // namespace

// Zero after a build that returned null, since the reset comes before the checks.
int PriceDossier::lastProfiledCount() { return gDossierProfiled; }

// Gives the tick count plus one, held between 32 and 2048: 100 to 110 at a tick of 0.25 is 40
// ticks and 41 bins, while 100 to 102 is 8 ticks and rises to 32. Without a positive tick the
// answer is 256.
int PriceDossier::profileBins(double low, double high, double tick) {
    if (!(tick > 0))
        return 256;
    const double ticks = (high - low) / tick;
    // Compared as a double before the conversion, so a huge range over a tiny tick cannot overflow
    // the int.
    if (ticks > 2047)
        return 2048;
    const int t = int(ticks);
    return std::max(t + 1, 32);
}

// Works on the bars of one session, with low and high as that session's extremes. A flat range or
// no volume returns early with modelled not set, and callers must test that flag before reading
// the POC and the area. The step is the range divided by the bins, so it need not equal the tick:
// 41 bins over 10 points are about 0.244 wide.
PriceDossier::Profile PriceDossier::modelProfile(const std::vector<ProfileBar>& bars, double low, double high,
                                                 double tick) {
    Profile out;
    out.bins = profileBins(low, high, tick);
    out.step = (high - low) / out.bins;
    if (!(out.step > 0))
        return out;
    const int bins = out.bins;
    std::vector<double> volume(size_t(bins), 0.0);
    // A price at the very top of the range gives raw equal to bins and belongs in the last bin.
    // That case is settled before the conversion to int, and the clamp catches prices below the
    // range.
    const auto binOf = [&](double v) {
        const double raw = (v - low) / out.step;
        const int b = raw >= double(bins) ? bins - 1 : int(raw); // truncation toward zero
        return std::clamp(b, 0, bins - 1);
    };
    double total = 0, best = 0;
    int poc = -1;
    for (const ProfileBar& bar : bars) {
        total += bar.volume;
        const int lo = binOf(bar.low), hi = binOf(bar.high);
        if (hi < lo)
            continue;
        // Both end bins count, so 900 contracts over bins 4 to 6 put 300 in each.
        const double share = bar.volume / double(hi - lo + 1);
        for (int b = lo; b <= hi; ++b) {
            volume[size_t(b)] += share;
            // The comparison is strict, so among equal bins the first to reach the peak stays the
            // POC. For a single bar, filled from the bottom up, that is normally its lowest bin.
            if (volume[size_t(b)] > best) {
                best = volume[size_t(b)];
                poc = b;
            }
        }
    }
    if (!(best > 0) || poc < 0)
        return out;
    int lo = poc, hi = poc;
    double sum = volume[size_t(poc)];
    // The float constant is slightly below 0.7 once widened to double. Writing 0.7 instead could
    // take in one more bin when the sum lands right on the boundary.
    const double target = double(0.7f) * total;
    // Takes the fuller neighbour each time, the upper one on a tie. Volumes of 1, 2, 4, 2, 1 in
    // bins 10 to 14 start at bin 12 with 4 and a target of about 7; bin 13 wins the tie for 6,
    // then bin 11 beats bin 14 and the sum of 8 ends the loop. Each turn widens the area or breaks
    // at both edges, so the loop ends.
    while (sum < target) {
        const bool up = hi + 1 < bins, down = lo - 1 >= 0;
        if (!up && !down)
            break;
        if (up && (!down || volume[size_t(hi + 1)] >= volume[size_t(lo - 1)]))
            sum += volume[size_t(++hi)];
        else
            sum += volume[size_t(--lo)];
    }
    out.modelled = true;
    // The POC is the middle of its bin, while the area runs from the bottom edge of lo to the top
    // edge of hi. With low 100, step 0.25, POC bin 12 and area bins 11 to 13, this gives 103.125,
    // 102.75 and 103.5.
    out.poc = low + (poc + 0.5) * out.step;
    out.vah = low + (hi + 1) * out.step;
    out.val = low + lo * out.step;
    return out;
}

// Returns null for a price the series does not take or a chart without rows; past that check n is
// at least 1, which the uses of rows[0] and rows[n - 1] rely on. The row pointer and count are
// taken once and used to the end, so nothing in between may change the series.
std::unique_ptr<ChartReadoutDialog> PriceDossier::build(ChartParts& chart, double p) {
    gDossierProfiled = 0;
    const QuorvaneChartV2HaBar* rows = chart.series().rows();
    const uint64_t n = chart.series().rowCount();
    // A price below zero is one where the market trades there (crude, a calendar spread).
    if (!chart.series().takesPrice(p) || !rows || n == 0)
        return nullptr;
    const QString symbol = chart.symbol();
    const double tick = chart.series().tickSize();
    // A tick of 0.25 gives a band of 0.5 on either side. Without a tick it is a ten-thousandth of
    // the price, 2 at 20000; the absolute value keeps it from going negative for prices below
    // zero.
    const double band = tick > 0 ? 2 * tick : std::abs(p) * 0.0001;
    const int d = ChartParts::decimalsForTick(tick);
    const auto price = [&](double v) { return priceStrForSymbol(v, symbol); };
    // Falls back to the larger of the two ha_ values when the bar's own high is not known; barLow
    // mirrors it with the smaller. Bar ranges below go through this pair, so matching and
    // profiling use the same extremes.
    const auto barHigh = [](const QuorvaneChartV2HaBar& r) {
        return chartprice::known(r.high) ? r.high : std::max(r.ha_high, r.ha_low);
    };
    const auto barLow = [](const QuorvaneChartV2HaBar& r) {
        return chartprice::known(r.low) ? r.low : std::min(r.ha_high, r.ha_low);
    };
    // Widens the bar by the band at both ends, edges included: a bar from 100 to 101 with a band
    // of 0.5 matches from 99.5 to 101.5.
    const auto through = [&](const QuorvaneChartV2HaBar& r) { return barLow(r) - band <= p && p <= barHigh(r) + band; };
    const QString hm = QStringLiteral("dd MMM HH:mm");

    auto dialog = std::make_unique<ChartReadoutDialog>(
        tr_("Price Dossier \u2014 %1 \u00b7 %2").arg(symbol.toUpper(), price(p)),
        QList<QString>{tr_("ITEM"), tr_("RANGE / TIME"), tr_("VOLUME"), tr_("READ")}, chart.widget());
    // With the four headers above, key and value rows let the value run across the last three
    // columns, and data rows need four cells in header order.
    ChartReadoutDialog& dlg = *dialog;

    // 2. The price against the last trade and the loaded history.
    dlg.addSection(tr_("PRICE"));
    dlg.addKv(tr_("PRICE"), price(p), ChartReadoutDialog::Accent);
    if (tick > 0)
        dlg.addKv(tr_("MATCH BAND"), tr_("\u00b12 ticks  (\u00b1%1)").arg(numtext::number(2 * tick, 'f', d)),
                  ChartReadoutDialog::Primary);
    const double last = chart.series().lastTradePrice();
    // Without a known last trade there is no distance to reckon, so the row says so instead of
    // measuring against a placeholder.
    if (chartprice::known(last)) {
        const double gap = std::abs(p - last);
        QString text = numtext::number(gap, 'f', d);
        // At a tick of 0.25, a price of 101 against a last of 100 is a gap of 1 and reads as 4
        // ticks above. Without a tick the bare distance is left, as the division would have no
        // meaning.
        if (tick > 0)
            text = trCount("%1  (%2 tick %3 last %4)", "%1  (%2 ticks %3 last %4)", pluralCountOf(gap / tick))
                       .arg(text, numtext::number(gap / tick, 'f', 0), p >= last ? tr_("above") : tr_("below"),
                            price(last));
        dlg.addKv(tr_("VS LAST"), text, p >= last ? ChartReadoutDialog::Long : ChartReadoutDialog::Short);
    } else {
        dlg.addKv(tr_("VS LAST"), tr_("no live print on this chart yet"), ChartReadoutDialog::Muted);
    }
    dlg.addKv(tr_("LOADED"),
              trCount("%1 bar \u00b7 %2 \u2192 %3", "%1 bars \u00b7 %2 \u2192 %3", n)
                  .arg(QString::number(n), readoutStamp(ChartSeries::rowTimeMs(rows[0].time), hm),
                       readoutStamp(ChartSeries::rowTimeMs(rows[n - 1].time), hm)),
              ChartReadoutDialog::Primary);

    // 3. Levels the trader drew within the band, with the tape's held-or-broke record.
    bool anyLevel = false;
    for (const LevelObject& level : std::as_const(chart.drawings().levels())) {
        bool match = false;
        // A horizontal level matches by distance, a zone when the price lies inside it or within
        // the band of an edge. The corners of a zone can come in either order, hence min and max.
        // Other kinds do not match.
        if (level.kind == LevelKind::Horizontal)
            match = std::abs(level.price1 - p) <= band;
        else if (level.kind == LevelKind::Zone)
            match =
                std::min(level.price1, level.price2) - band <= p && p <= std::max(level.price1, level.price2) + band;
        if (!match)
            continue;
        // The heading is added with the first match, so the no-level case further down can write
        // its own heading instead.
        if (!anyLevel)
            dlg.addSection(tr_("LEVELS HERE"));
        anyLevel = true;
        const QString item = level.kind == LevelKind::Zone ? tr_("ZONE %1-%2")
                                                                 .arg(price(std::max(level.price1, level.price2)),
                                                                      price(std::min(level.price1, level.price2)))
                                                           : tr_("LEVEL %1").arg(price(level.price1));
        const auto found = chart.drawings().levelTouchSummaries().constFind(level.id);
        const bool scored = found != chart.drawings().levelTouchSummaries().constEnd();
        const QString when =
            scored && found->lastTouchMs >= 1 ? readoutStamp(found->lastTouchMs, hm) : QStringLiteral("\u2014");
        QString read = tr_("not scored yet");
        // Three states are kept apart: no summary for the level, a summary without tests, and a
        // summary with counts.
        if (scored && found->touchCount == 0) {
            read = tr_("no resolved tests yet");
        } else if (scored) {
            // The rate rests on tests that held or broke, not on the test count. With 4 held and 2
            // broken it shows 66, since integer division drops the remainder. One to four decided
            // tests give the withheld wording, and none leaves the rate empty.
            const int decided = found->respectedCount + found->brokenCount;
            QString rate;
            if (decided >= 5)
                rate = tr_(" \u00b7 %1% held").arg(found->respectedCount * 100 / decided);
            else if (decided >= 1)
                rate = trCount(" \u00b7 \u2014% held (%1 decided; I do not quote a rate under %2)",
                               " \u00b7 \u2014% held (%1 decided; I do not quote a rate under %2)", decided)
                           .arg(decided)
                           .arg(5);
            // Each count with its own form: "held" and "broke" agree with theirs, not the tests'.
            read = trCountArg("%1 test", "%1 tests", found->touchCount) + QStringLiteral(" \u00b7 ") +
                   trCountArg("%1 held", "%1 held", found->respectedCount) + QStringLiteral(" \u00b7 ") +
                   trCountArg("%1 broke", "%1 broke", found->brokenCount) + rate;
        }
        dlg.addRow({item, when, QStringLiteral("\u2014"), read},
                   scored ? ChartReadoutDialog::Primary : ChartReadoutDialog::Muted);
        if (scored && found->backfilledFromMs > 0)
            dlg.addNote(tr_("Scored since %1 \u2014 I never claim history before the window the backfill actually "
                            "fetched.")
                            .arg(readoutStamp(found->backfilledFromMs, QStringLiteral("dd MMM yyyy HH:mm"))));
    }
    if (!anyLevel) {
        dlg.addSection(tr_("LEVELS HERE  \u00b7  none"));
        dlg.addNote(tr_("Respected-vs-blown is graded against a level you drew, so with no level within the "
                        "match band there is no hit rate to show. Drop a level here and the tape starts "
                        "scoring it."));
    }

    // 4. Reference levels from the service and the options feed.
    bool anyReference = false;
    // Both sources below share this helper and its flag, so the heading appears once, and not at
    // all when neither has a match.
    const auto reference = [&](const QString& label, double at, const QString& read) {
        if (!anyReference)
            dlg.addSection(tr_("REFERENCE LEVELS HERE"));
        anyReference = true;
        dlg.addRow({label, price(at), QStringLiteral("\u2014"), read}, ChartReadoutDialog::Accent);
    };
    for (const ChartPeriodLevel& level : std::as_const(chart.periodLevels()))
        if (std::abs(level.price - p) <= band)
            reference(QString::fromLatin1(level.label), level.price, tr_("server profile over the tick tape"));
    for (const RavozivGexLevel& level : std::as_const(chart.layers().get<ChartGexData>().levels()))
        if (std::abs(level.price - p) <= band)
            reference(level.label, level.price, tr_("options positioning"));

    // 5. Regular-hours sessions in one pass over the bars; trade outside them is counted apart.
    const SessionTemplate* tpl =
        chart.series().sessionTemplate() ? chart.series().sessionTemplate() : sessionTemplateForSymbol(symbol);
    const SessionClock clock(tpl);
    std::vector<DossierSession> sessions;
    int outsideBars = 0;
    double outsideVolume = 0;
    bool open = false;
    int64_t openDate = 0;
    for (uint64_t i = 0; i < n; ++i) {
        // Times above the threshold are taken as milliseconds and cut to seconds: 1700000000000
        // becomes 1700000000, and a value already in seconds passes unchanged. The clock calls and
        // the day division below work in seconds.
        const int64_t t = rows[i].time > 1000000000000LL ? rows[i].time / 1000 : rows[i].time;
        const int64_t local = t + clock.offAt(t);
        // The day number is taken after the clock's offset is added, so the day turns at
        // session-local midnight. It serves only to tell one day's run from the next.
        const int64_t date = floorDiv(local, 86400);
        const bool regular = clock.inRegularSession(t);
        // A bar outside regular hours closes the run, so regular bars after a gap on the same day
        // start a new session. A change of local date does the same when no outside bar lies
        // between.
        if (!regular) {
            open = false;
            if (through(rows[i])) {
                ++outsideBars;
                outsideVolume += rows[i].volume;
            }
            continue;
        }
        // open turns true only after a push, so back() has an element here.
        if (open && date == openDate) {
            sessions.back().last = i;
        } else {
            sessions.push_back({i, i});
            open = true;
            openDate = date;
        }
    }

    // 6. Most recent first: every session that traded here is counted, twelve are profiled.
    struct SessionRow {
        QList<QString> cells;
    };
    QList<SessionRow> built;
    int tradedHere = 0;
    for (auto s = sessions.rbegin(); s != sessions.rend(); ++s) {
        // The extremes cover the whole session, not just the bars at this price, because they
        // become the bounds of the profile and the printed range.
        double lo = barLow(rows[s->first]), hi = barHigh(rows[s->first]);
        bool touched = false;
        double volumeHere = 0;
        for (uint64_t i = s->first; i <= s->last; ++i) {
            lo = std::min(lo, barLow(rows[i]));
            hi = std::max(hi, barHigh(rows[i]));
            if (through(rows[i])) {
                touched = true;
                volumeHere += rows[i].volume;
            }
        }
        // A session that stayed at a single price has no range to divide into bins and is left out
        // of the count as well as the list.
        if (!touched || !(hi > lo))
            continue;
        // Counted ahead of the limit, and the limit skips instead of leaving the loop, so older
        // sessions still add to the total. With 15 matches the list holds 12 rows and the note
        // says 12 of 15.
        ++tradedHere;
        if (built.size() >= kProfiledSessions)
            continue;
        // Takes in the bars that missed the price too; the POC and area describe the full session.
        std::vector<ProfileBar> bars;
        bars.reserve(size_t(s->last - s->first + 1));
        for (uint64_t i = s->first; i <= s->last; ++i)
            bars.push_back({barLow(rows[i]), barHigh(rows[i]), rows[i].volume});
        const Profile profile = modelProfile(bars, lo, hi, tick);
        ++gDossierProfiled;
        QString read = tr_("traded here");
        if (profile.modelled) {
            // The POC is tested first because it lies inside the value area and would otherwise
            // read as plain value. The tolerance is at least one bin, which matters when bins are
            // wider than the band: 5000 ticks over 2048 bins make a step of about 2.4 ticks
            // against a band of 2. A price exactly on VAH or VAL counts as inside.
            if (std::abs(p - profile.poc) <= std::max(band, profile.step))
                read = tr_("AT MODELLED POC %1").arg(price(profile.poc));
            else if (p > profile.vah)
                read = tr_("above modelled VAH %1").arg(price(profile.vah));
            else if (p < profile.val)
                read = tr_("below modelled VAL %1").arg(price(profile.val));
            else
                read = tr_("in modelled value  %1-%2").arg(price(profile.val), price(profile.vah));
        }
        SessionRow row;
        row.cells = {readoutStamp(ChartSeries::rowTimeMs(rows[s->first].time), QStringLiteral("ddd dd MMM")),
                     QStringLiteral("%1-%2").arg(price(lo), price(hi)), readoutAmount(volumeHere), read};
        built.append(row);
    }
    dlg.addSection(tradedHere > 0 ? tr_("RTH SESSIONS THAT TRADED HERE  \u00b7  %1").arg(tradedHere)
                                  : tr_("RTH SESSIONS THAT TRADED HERE  \u00b7  none in the loaded range"));
    if (!built.isEmpty()) {
        dlg.addNote(tr_(
            "The POC and value area in the READ column are MODELLED, not measured: with no per-price volume ladder on "
            "this series I spread each bar's volume evenly across its own true high-low on a tick grid and read the "
            "70% area off that \u2014 the identical calculation the chart's session overlays draw, so this and the "
            "lines on your screen always agree. It is a model of where volume sat, not a count of it. The VOLUME "
            "column is not modelled: it is the real volume of the whole bars that traded through this price."));
        for (const SessionRow& row : std::as_const(built))
            dlg.addRow(row.cells, ChartReadoutDialog::Primary);
        if (tradedHere > int(built.size()))
            dlg.addNote(tr_("Showing the %1 most recent of %2 \u2014 scroll further back to load more history.")
                            .arg(int(built.size()))
                            .arg(tradedHere));
    }
    // Drawn under the session heading even when no session matched, so overnight trade at the
    // price still shows.
    if (outsideBars > 0)
        dlg.addRow({tr_("OUTSIDE RTH"), trCountArg("1 bar", "%1 bars", outsideBars), readoutAmount(outsideVolume),
                    tr_("overnight trade at this price")},
                   ChartReadoutDialog::Muted);

    // 8. The heaviest order-flow cluster within the band.
    if (chart.series().workspace()) {
        const QuorvaneChartV2Cluster* heaviest = nullptr;
        for (const QuorvaneChartV2Cluster& cluster : chart.series().workspace()->clusters()) {
            if (std::abs(cluster.price - p) > band)
                continue;
            // Ranks by the larger single side, not by the total: 300 against 10 beats 200 against
            // 200. On a tie the cluster met first stays.
            if (!heaviest || std::max(cluster.buy_volume, cluster.sell_volume) >
                                 std::max(heaviest->buy_volume, heaviest->sell_volume))
                heaviest = &cluster;
        }
        if (heaviest) {
            // Holds the index within the loaded rows, so a cluster pointing past the end takes the
            // last bar's time.
            const uint64_t bar = std::min<uint64_t>(heaviest->bar_index, n - 1);
            dlg.addSection(tr_("HEAVIEST CLUSTER HERE"));
            dlg.addRow({heaviest->sell_dominant ? tr_("SELL-DOMINANT") : tr_("BUY-DOMINANT"),
                        readoutStamp(ChartSeries::rowTimeMs(rows[bar].time), hm),
                        readoutAmount(heaviest->buy_volume + heaviest->sell_volume),
                        tr_("buy %1 \u00b7 sell %2")
                            .arg(readoutAmount(heaviest->buy_volume), readoutAmount(heaviest->sell_volume))},
                       heaviest->sell_dominant ? ChartReadoutDialog::Short : ChartReadoutDialog::Long);
        }
    }

    // 9. The largest print held within the band (the earliest of equals).
    const std::vector<ChartTape::TapePrint>& tape = chart.series().tape().tapePrints();
    const size_t count = tape.size();
    // Once the tape has wrapped, its oldest print sits at the head and not at slot 0. Five prints
    // with the head at 2 are visited as 2, 3, 4, 0, 1. This order, with the strict comparison
    // below, is what decides between prints of equal size.
    const size_t first = chart.series().tape().tapeWrapped() ? size_t(chart.series().tape().tapeHead()) : 0;
    const ChartTape::TapePrint* largest = nullptr;
    for (size_t k = 0; k < count; ++k) {
        const ChartTape::TapePrint& print = tape[(first + k) % count];
        if (std::abs(print.price - p) <= band && (!largest || print.size > largest->size))
            largest = &print;
    }
    if (largest) {
        dlg.addSection(tr_("LARGEST PRINT HELD HERE"));
        dlg.addRow({largest->buy ? tr_("BUY") : tr_("SELL"),
                    readoutStamp(largest->time, QStringLiteral("dd MMM HH:mm:ss.zzz")), readoutAmount(largest->size),
                    price(largest->price)},
                   largest->buy ? ChartReadoutDialog::Long : ChartReadoutDialog::Short);
    }

    // The text spells out limits that are fixed elsewhere: the five decided tests in the level
    // loop and the 70% in modelProfile. Changing either means changing these words and the
    // matching notes above.
    dlg.setFooter(tr_(
        "BASIS \u00b7 Sessions are this instrument's regular-hours runs \u2014 the same segmentation the chart's "
        "session overlays use \u2014 over the bars this chart has loaded, and nothing older. Trade outside those hours "
        "is counted separately in the OUTSIDE RTH row rather than dropped.\nMEASURED vs MODELLED, because the "
        "difference matters when you quote one of these numbers: VOLUME is measured \u2014 the real volume of the "
        "whole BARS that traded through this price, not volume-at-price, because this series carries no per-price "
        "ladder. The POC and value area are MODELLED off that same missing ladder: each bar's volume spread evenly "
        "across its own true high-low on a tick grid, then the 70% area, exactly as the chart draws its session "
        "overlays. Where volume sat, not a count of it.\nHeld-vs-broke comes from the tape's own touch engine, which "
        "only grades levels you drew, and a rate under five decided tests is withheld rather than printed. Anything "
        "with no real source here is left out rather than guessed."));
    // Handed back filled but not shown; the table keeps its updates off until the first show turns
    // them on.
    return dialog;
}

} // namespace quorvane
