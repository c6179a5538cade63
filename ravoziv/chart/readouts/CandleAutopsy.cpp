// The candle autopsy; see CandleAutopsy.h. It speaks in the first person and says what it does
// not know rather than guessing: a bar with no end has no print window, and prints that rolled
// off the tape are not rebuilt.
#include "chart/readouts/CandleAutopsy.h"

#include "chart/ChartParts.h"
#include "chart/ChartRowPrice.h"
#include "chart/ChartSeries.h"
#include "chart/ChartLiveBar.h"
#include "chart/ChartTape.h"
#include "chart/readouts/ChartReadoutDialog.h"
#include "chart/readouts/ReadoutText.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "engine_bridge/ChartV2Workspace.h"
#include "market/PriceText.h"

#include <cmath>
#include <vector>

namespace quorvane {

// Tiers 1 to 3 are buying and 4 to 6 selling, each from light to deep. Zero and anything outside
// that range read as "none".
QString CandleAutopsy::climaxLabel(int tier) {
    switch (tier) {
    case 1:
        return tr_("buy \u00b7 light");
    case 2:
        return tr_("buy \u00b7 mid");
    case 3:
        return tr_("buy \u00b7 deep");
    case 4:
        return tr_("sell \u00b7 light");
    case 5:
        return tr_("sell \u00b7 mid");
    case 6:
        return tr_("sell \u00b7 deep");
    default:
        return tr_("none");
    }
}

// The order of the checks matters: no prints first, then no volume to compare with, then equality
// within a tolerance, and only then which side is larger. Writing the test as !(volume > 0) also
// catches a NaN, which every plain comparison would let through.
QString CandleAutopsy::reconciliation(int gathered, double sum, double volume) {
    if (gathered == 0)
        return tr_("no prints held \u2014 nothing to reconcile");
    if (!(volume > 0))
        return tr_("\u03a3 size %1 \u00b7 the bar reports no volume, so there is nothing to reconcile against")
            .arg(readoutAmount(sum));
    // The tolerance is a millionth of the volume, but not below 1e-6: a volume of 5,000,000 allows
    // a gap of 5. It has to come before the next test, or a rounding difference would be reported
    // as partial cover.
    if (std::abs(sum - volume) <= std::max(std::abs(volume) * 1e-6, 1e-6))
        return tr_("\u03a3 size %1 = bar volume %2 \u2014 RECONCILED").arg(readoutAmount(sum), readoutAmount(volume));
    // 750 gathered of a volume of 1000 reads as 75.0% covered.
    if (sum < volume)
        return tr_("\u03a3 size %1 of bar volume %2 \u2014 PARTIAL (%3% covered)")
            .arg(readoutAmount(sum), readoutAmount(volume), numtext::number(sum / volume * 100, 'f', 1));
    return tr_("\u03a3 size %1 vs bar volume %2 \u2014 AHEAD OF THE BAR (prints the bar's last re-seed had not counted "
               "yet)")
        .arg(readoutAmount(sum), readoutAmount(volume));
}

// Gives null when there are no rows or the index is past the last one, so the caller has to check.
// Otherwise it picks the bar's values, works out its time window, gathers the prints inside it and
// writes the sections in that order; the footer needs the gathered sum.
std::unique_ptr<ChartReadoutDialog> CandleAutopsy::build(ChartParts& chart, unsigned long index) {
    const QuorvaneChartV2HaBar* rows = chart.series().rows();
    const uint64_t n = chart.series().rowCount();
    if (!rows || index >= n)
        return nullptr;
    const QuorvaneChartV2HaBar& row = rows[index];
    const QString symbol = chart.symbol();
    const bool newest = index + 1 == n;
    const ChartLiveBar::FormingBar& fb = chart.series().liveBar().formingBar();
    // All four conditions must hold before the live bar replaces the stored row. If one fails, the
    // newest bar is read from its row and labelled closed.
    const bool forming = newest && fb.seeded && chart.series().liveBar().foldGate() && chart.series().lastBarBucketIsCurrent();

    // 1. The bar's values: the real price where there is one (below zero too: crude printed
    // -37.63), else the Heikin-Ashi one, each price by itself.
    const auto pick = [](double real, double ha) { return chartprice::realOr(real, ha); };
    // Left without values on purpose of the branches below: each of them must set all seven.
    double open, high, low, close, volume, buy, sell;
    if (forming) {
        open = pick(fb.realOpen, fb.haOpen);
        high = pick(fb.realHigh, fb.haHigh);
        low = pick(fb.realLow, fb.haLow);
        close = pick(fb.realClose, fb.haClose);
        volume = fb.volume;
        buy = fb.buyVolume;
        sell = fb.sellVolume;
    } else {
        open = pick(row.open, row.ha_open);
        high = pick(row.high, row.ha_high);
        low = pick(row.low, row.ha_low);
        close = pick(row.close, row.ha_close);
        volume = row.volume;
        buy = row.buy_volume;
        sell = row.sell_volume;
    }
    // Taken from the stored row even for a forming bar, whose other figures come from the live
    // one.
    const int climax = row.climax_tier;

    // 2. The bar's time window.
    const int64_t tfMs = chart.series().tfDurationMs();
    const int64_t start = ChartSeries::rowTimeMs(row.time);
    // Zero stands for "no known end". An older bar ends where the next one starts, whatever the
    // gap. The newest ends one timeframe after its start, or, with no fixed duration, just after
    // the present moment while it is forming. The added millisecond lets a print stamped right now
    // fall inside the half-open window.
    int64_t end = 0;
    if (!newest)
        end = ChartSeries::rowTimeMs(rows[index + 1].time);
    else if (tfMs < 1)
        end = forming ? chart.series().nowMs() + 1 : 0;
    else
        end = start + tfMs;
    // From one day upwards, 86,400,000 ms, the time of day is dropped and the weekday shown
    // instead.
    QString format = tfMs > 86399999 ? QStringLiteral("ddd dd MMM yyyy") : QStringLiteral("dd MMM  HH:mm:ss");
    if (newest && tfMs < 1)
        format = QStringLiteral("dd MMM  HH:mm:ss");

    auto dialog = std::make_unique<ChartReadoutDialog>(
        tr_("Candle Autopsy \u2014 %1 \u00b7 %2").arg(symbol.toUpper(), chart.timeframe().toUpper()),
        QList<QString>{tr_("TIME"), tr_("PRICE"), tr_("SIZE"), tr_("SIDE")},
        chart.widget());
    ChartReadoutDialog& d = *dialog;
    d.addSection(tr_("BAR  \u00b7  %1").arg(readoutStamp(start, format)));

    QList<QString> parts;
    // Shows a line and also records it as "key=value" for the fingerprint. Keys and values are the
    // translated, formatted texts, so the wording, the language, the number format and the order
    // of these calls all go into what is passed on. A line that should stay out of the fingerprint
    // has to use addKv directly.
    const auto kv = [&](const QString& key, const QString& value, ChartReadoutDialog::Tone tone) {
        d.addKv(key, value, tone);
        parts.append(key + QLatin1Char('=') + value);
    };
    const auto price = [&](double v) { return priceStrForSymbol(v, symbol); };
    kv(tr_("OPEN"), price(open), ChartReadoutDialog::Primary);
    kv(tr_("HIGH"), price(high), ChartReadoutDialog::Primary);
    kv(tr_("LOW"), price(low), ChartReadoutDialog::Primary);
    // A close equal to the open takes the long colour.
    kv(tr_("CLOSE"), price(close), close >= open ? ChartReadoutDialog::Long : ChartReadoutDialog::Short);
    const double tick = chart.series().tickSize();
    QString range = numtext::number(high - low, 'f', ChartParts::decimalsForTick(tick));
    // The tick count is added only when the tick size is known, which also guards the division: a
    // high of 101.25 and a low of 100 with a tick of 0.25 make 5 ticks.
    if (tick > 0) {
        const double ticks = (high - low) / tick;
        range =
            trCount("%1  (%2 tick)", "%1  (%2 ticks)", pluralCountOf(ticks)).arg(range, numtext::number(ticks, 'f', 0));
    }
    kv(tr_("RANGE"), range, ChartReadoutDialog::Primary);
    kv(tr_("VOLUME"), readoutAmount(volume), ChartReadoutDialog::Primary);
    // One side above zero is enough to show the split. With both at zero, a bar that has volume
    // says the split is unknown, and a bar without volume gets no delta line at all.
    if (buy > 0 || sell > 0) {
        kv(tr_("BUY VOL"), readoutAmount(buy), ChartReadoutDialog::Long);
        kv(tr_("SELL VOL"), readoutAmount(sell), ChartReadoutDialog::Short);
        // As the figure writes it: buyers and sellers a rounding apart (a coin's 0.502 against
        // 0.5) read "+0.00" in the buyers' colour, a side for a figure that shows none.
        const double delta = numtext::asShown(buy - sell, 2);
        kv(tr_("DELTA"), numtext::signedFigure(delta, readoutAmount(std::fabs(delta))),
           delta > 0   ? ChartReadoutDialog::Long
           : delta < 0 ? ChartReadoutDialog::Short
                       : ChartReadoutDialog::Muted);
    } else if (volume > 0) {
        kv(tr_("DELTA"), tr_("unknown \u2014 this feed carries no aggressor split for the bar"),
           ChartReadoutDialog::Muted);
    }
    kv(tr_("CLIMAX"), climaxLabel(climax),
       climax != 0 ? ChartReadoutDialog::Accent : ChartReadoutDialog::Muted);
    kv(tr_("STATE"), forming ? tr_("forming \u2014 not final") : tr_("closed"),
       forming ? ChartReadoutDialog::Accent : ChartReadoutDialog::Muted);
    // Added past kv because it is computed from the collected parts and cannot be one of them. It
    // is padded to 16 hexadecimal digits: 0x1AB prints as 00000000000001AB.
    d.addKv(tr_("FINGERPRINT"),
            QStringLiteral("%1").arg(chart.barFingerprint(index, parts), 16, 16, QLatin1Char('0')).toUpper(),
            ChartReadoutDialog::Primary);

    // 3. The prints held for the window, by their own trade times, oldest first.
    const std::vector<ChartTape::TapePrint>& tape = chart.series().tape().tapePrints();
    const int64_t oldest = chart.series().tape().tapeOldestMs();
    std::vector<ChartTape::TapePrint> gathered;
    double sum = 0;
    // Without a usable window nothing is gathered, so the footer's checksum reports that no prints
    // are held.
    if (end == 0 || end <= start) {
        d.addSection(tr_("PRINTS"));
        d.addNote(
            tr_("This is the newest bar of a series that rolls on traded volume rather than the clock, "
                           "so I have no honest end time to sort prints against. I would rather show you "
                           "nothing than guess the boundary."));
    } else {
        const size_t count = tape.size();
        // Once the ring has wrapped, its oldest entry sits at the head: with five entries and the
        // head at 2 the order is 2, 3, 4, 0, 1. An empty tape skips the loop, so the modulo does
        // not meet a zero count.
        const size_t first = chart.series().tape().tapeWrapped() ? size_t(chart.series().tape().tapeHead()) : 0;
        for (size_t k = 0; k < count; ++k) {
            const ChartTape::TapePrint& p = tape[(first + k) % count];
            // The end is exclusive, so a print exactly on the boundary belongs to the next bar and
            // is not counted twice. The scan does not stop at the first print past the end,
            // because a late one with an earlier trade time can still follow.
            if (p.time >= start && p.time < end) {
                gathered.push_back(p);
                sum += p.size;
            }
        }
        const int held = int(gathered.size());
        if (held > 0) {
            d.addSection(trCountArg("PRINTS  \u00b7  %1 held", "PRINTS  \u00b7  %1 held", held));
            size_t from = 0;
            if (held > kListedPrints) {
                // Said by the whole count: the noun after it agrees with that one.
                const char* const text =
                    "Showing the last %1 of %2 prints (nearest the close). The checksum below counts all %2.";
                d.addNote(trCount(text, text, held).arg(kListedPrints).arg(held));
                // Skips the earliest prints and lists the tail. The sum was taken over all of them
                // in the loop above, so shortening the list does not touch the checksum.
                from = size_t(held - kListedPrints);
            }
            for (size_t k = from; k < gathered.size(); ++k) {
                const ChartTape::TapePrint& p = gathered[k];
                d.addRow({readoutStamp(p.time, QStringLiteral("HH:mm:ss.zzz")), price(p.price), readoutAmount(p.size),
                          p.buy ? tr_("BUY") : tr_("SELL")},
                         p.buy ? ChartReadoutDialog::Long : ChartReadoutDialog::Short);
            }
        } else {
            d.addSection(tr_("PRINTS  \u00b7  none held for this bar"));
            // Three reasons for an empty list, told apart by the oldest print held. For a bar from
            // 10:00 to 10:05, zero means nothing has arrived yet, 10:03 counts as covering the
            // window, and 10:07 means the bar ended before the ledger begins.
            if (oldest == 0)
                d.addNote(tr_("No print has reached this chart yet. The ledger fills from the live tape "
                                         "while the chart is open and stays empty until the first trade lands."));
            else if (oldest < end)
                d.addNote(tr_("The ledger covers this window but holds no print inside it \u2014 nothing "
                                         "traded here while the chart was listening."));
            else
                d.addNote(
                    tr_("This bar closed before the oldest print I still hold (%1). I keep the last %2 prints per "
                        "chart and I do not reconstruct the ones that rolled off \u2014 a rebuilt tape is not a "
                        "tape.")
                        .arg(readoutStamp(oldest, QStringLiteral("dd MMM  HH:mm:ss")))
                        .arg(ChartTape::kTapeCapacity));
        }
    }

    // 4. The footer: reconciliation, the ledger, and what the fingerprint witnesses. Prints keep
    // the trade time the feed gave them, so the window above is cut on trade times.
    const QString ledger = oldest < 1 ? tr_("LEDGER \u00b7 empty.")
                                      : trCount("LEDGER \u00b7 %1 print held, oldest %2.",
                                                "LEDGER \u00b7 %1 prints held, oldest %2.", qint64(tape.size()))
                                            .arg(int(tape.size()))
                                            .arg(readoutStamp(oldest, QStringLiteral("dd MMM  HH:mm:ss")));
    // The wording depends on the same flag that chose the values, so the note matches the snapshot
    // that was fingerprinted.
    const QString fingerprintNote =
        forming
            ? tr_("FINGERPRINT \u00b7 FNV-1a over symbol \u00b7 timeframe \u00b7 bar time and every value "
                             "printed above it, exactly as printed. This bar is still forming, so its digits change "
                             "with every print it takes \u2014 they witness the snapshot in front of you, not the bar "
                             "it will become. Take the autopsy again after it closes for the digits that stay put.")
            : tr_("FINGERPRINT \u00b7 FNV-1a over symbol \u00b7 timeframe \u00b7 bar time and every value "
                             "printed above it, exactly as printed. This bar is closed, so it will print these same "
                             "digits every time \u2014 and a re-seed that revises it changes them.");
    // The three texts go in through a single arg() call, which replaces all markers in one pass.
    // Chained calls would search the inserted text again, and it can hold percent signs of its
    // own, as in "75.0% covered".
    d.setFooter(
        tr_("CHECKSUM \u00b7 %1\n%2\n%3 Print times are the trade times the feed stamps on each print (one that "
            "arrives without a time is stamped when it reached this terminal), and prints are sorted into bars "
            "by those times, so a print late off the wire still lands in the bar it traded in. Prints the feed "
            "tagged with no aggressor never reach this ledger, so a bar can legitimately reconcile short.")
            .arg(reconciliation(int(gathered.size()), sum, volume), ledger, fingerprintNote));
    return dialog;
}


} // namespace quorvane
