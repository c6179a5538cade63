// See ReportCardRenderer.h.
#include "journal/ReportCardRenderer.h"

#include "core/DeskDay.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "journal/analytics/AnalyticsFormat.h"
#include "data/JournalLabels.h"
#include "journal/TradeStore.h"
#include "render/dense.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>
#include <limits>

namespace quorvane {

namespace {

// Builds a report card from the trade journal, as an image through render or as text lines through
// cardTextLines. Both pick the store with storeOf, get the key figures from computeHeadline and
// take the source label, histogram and footer from the same helpers, so the two forms rest on the
// same numbers. The request's scope steers the helpers: 0 is the whole filter, 2 is one tag, and
// another value is a playbook node. NaN marks a figure that cannot be worked out; it shows as a
// dash or, for a profit factor with wins, as infinity. Nothing is kept between calls.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
const QString kDash = QStringLiteral("—");
const QString kInfinity = QStringLiteral("∞");

// A null store means the application's own journal; a caller can pass another one to build a card
// from its trades.
const TradeStore& storeOf(const TradeStore* store) { return store ? *store : TradeStore::instance(); }

// Works on its own copy of the filter, so the request stays unchanged while drills are kept out of
// the figures.
TradeFilter statFilter(TradeFilter filter) {
    filter.excludeDrills = true;
    return filter;
}

// Tells whether a trade belongs to the card's tag or playbook node. It is not meant for scope 0,
// which would fall into the playbook test; callers deal with that scope first.
bool inScope(const ReportCardRequest& r, const RoundTripTrade& t) {
    if (r.scope == 2)
        return t.tagIds.contains(r.scopeId);
    // A node id counts only together with its snapshot, so node 7 of one snapshot does not match
    // node 7 of another. Snapshot -1 and node 0 mean no link, and without these checks two
    // unlinked sides would match.
    return t.playbookSnapshotId != -1 && t.playbookNodeId != 0 && r.playbookSnapshotId != -1 &&
           t.playbookNodeId == r.scopeId && t.playbookSnapshotId == r.playbookSnapshotId;
}

// Gives the closed, non-drill trades whose money is known, narrowed to the scope. The equity curve
// of a playbook card, the fill count and the fee disclosure rest on this list.
QList<RoundTripTrade> scopedTrades(const ReportCardRequest& r, const TradeStore& store) {
    TradeFilter f = statFilter(r.filter);
    f.includeOpen = false;
    QList<RoundTripTrade> trades = tripsWithKnownMoney(store.trades(f));
    if (r.scope == 0)
        return trades;
    QList<RoundTripTrade> kept;
    for (const RoundTripTrade& t : trades)
        if (inScope(r, t))
            kept << t;
    return kept;
}

// The figures of the four tiles, both as numbers and as finished texts. The numbers remain set in
// a small sample, where the texts become dashes, so check smallSample before using them.
struct Headline {
    int trades = 0;
    // Trades with a win or a loss; break-even trades count in trades but not here.
    int decided = 0;
    double winPct = kNone;
    double expectancyR = kNone;
    double profitFactor = kNone;
    bool empty = true;
    bool smallSample = false;
    bool anyWin = false;
    QString tradesText, winText, expectancyText, profitFactorText;
};

// Works out the figures from a list of trades. Net results of +300, -100 and 0 give 3 trades, 2
// decided, a win rate of 50% and a profit factor of 3.
void edgeFromTrades(const QList<RoundTripTrade>& trades, Headline* h) {
    int wins = 0, losses = 0, countR = 0;
    double winSum = 0, lossSum = 0, sumR = 0;
    for (const RoundTripTrade& t : trades) {
        if (t.netPnl > 0) {
            ++wins;
            winSum += t.netPnl;
        } else if (t.netPnl < 0) {
            ++losses;
            lossSum += -t.netPnl;
        }
        // A trade without an R multiple is left out of both sum and count, so it does not pull the
        // average towards zero. Values of 2, -1 and NaN give 0.5.
        if (!std::isnan(t.rMultiple)) {
            sumR += t.rMultiple;
            ++countR;
        }
    }
    h->trades = int(trades.size());
    h->decided = wins + losses;
    h->anyWin = wins > 0;
    h->winPct = h->decided > 0 ? wins * 100.0 / h->decided : kNone;
    // An average over the trades that have an R, which may be fewer than the trades shown on the
    // card.
    h->expectancyR = countR > 0 ? sumR / countR : kNone;
    if (lossSum > 1e-9)
        h->profitFactor = winSum / lossSum;
    else if (winSum > 1e-9)
        h->profitFactor = std::numeric_limits<double>::infinity();
}

// Fills the numbers and then their texts. A scoped card with trades is counted by edgeFromTrades,
// while an unscoped card uses the store's own totals.
Headline computeHeadline(const ReportCardRequest& r, const TradeStore& store) {
    Headline h;
    const QList<RoundTripTrade> scoped = r.scope != 0 ? scopedTrades(r, store) : QList<RoundTripTrade>();
    if (!scoped.isEmpty()) {
        edgeFromTrades(scoped, &h);
    } else {
        const AnalyticsStats a = store.analyticsStats(statFilter(r.filter));
        h.trades = a.totals.trades;
        h.decided = a.totals.wins + a.totals.losses;
        h.anyWin = a.totals.wins > 0;
        // With nothing decided this is 0 instead of NaN, but it is not seen: such a card is either
        // empty or a small sample.
        h.winPct = h.decided < 1 ? 0 : a.totals.wins * 100.0 / h.decided;
        h.expectancyR = a.totals.countR >= 1 ? a.totals.sumR / a.totals.countR : kNone;
        // Without losses the factor stays NaN here, unlike in edgeFromTrades, which sets infinity.
        // The text below brings the two together through anyWin.
        h.profitFactor = a.totals.grossLoss > 1e-9 ? a.totals.grossWin / a.totals.grossLoss : kNone;
    }
    h.empty = h.trades < 1;
    // Judged by decided trades, not by all of them: 12 trades of which 8 broke even leave 4
    // decided and make a small sample.
    h.smallSample = h.trades > 0 && h.decided < 5;
    h.tradesText = QString::number(h.trades);
    if (h.smallSample) {
        h.winText = h.expectancyText = h.profitFactorText = kDash;
    } else {
        h.winText = std::isnan(h.winPct) ? kDash : numtext::asprintf("%.0f%%", h.winPct);
        h.expectancyText = std::isnan(h.expectancyR) ? kDash : fmtR(h.expectancyR);
        // Infinity, or NaN with at least one win, shows as the infinity sign; NaN without a win
        // shows as a dash.
        if (std::isinf(h.profitFactor))
            h.profitFactorText = kInfinity;
        else if (std::isnan(h.profitFactor))
            h.profitFactorText = h.anyWin ? kInfinity : kDash;
        else
            h.profitFactorText = numtext::asprintf("%.2f", h.profitFactor);
    }
    return h;
}

// Lifts the account, source and drill exclusions, so the source label also names trades that the
// figures leave out. Open trades stay out.
QList<RoundTripTrade> labelTrades(TradeFilter filter, const TradeStore& store) {
    filter.includeOpen = false;
    filter.excludeAccount.clear();
    filter.excludeSource.clear();
    filter.excludeDrills = false;
    return store.trades(filter);
}

// Applies the same scope test as the figures, but to the wider list from labelTrades.
QString scopedSourceMixLabel(const ReportCardRequest& r, const TradeStore& store) {
    QList<RoundTripTrade> trades = labelTrades(r.filter, store);
    if (r.scope != 0) {
        QList<RoundTripTrade> kept;
        for (const RoundTripTrade& t : trades)
            if (inScope(r, t))
                kept << t;
        trades = kept;
    }
    return sourceMixLabelForTrades(trades);
}

// Counts trades per R bucket. Trades without an R go into noR instead of a bar, so the bars can
// add up to less than the trade count.
RHistogram scopedRHistogram(const ReportCardRequest& r, const TradeStore& store) {
    if (r.scope == 0)
        return store.rHistogram(statFilter(r.filter));
    RHistogram h;
    for (const RoundTripTrade& t : scopedTrades(r, store)) {
        if (std::isnan(t.rMultiple))
            ++h.noR;
        else
            ++h.bins[size_t(RHistogram::bucketOf(t.rMultiple))];
    }
    return h;
}

// Counts the fills of both sides: a trip with two entries and one exit adds 3.
int fillsCount(const QList<RoundTripTrade>& trades) {
    int n = 0;
    for (const RoundTripTrade& t : trades)
        n += int(t.entryFills.size() + t.exitFills.size());
    return n;
}

// The title "Weekly" with the scope label "Pullback" gives "WEEKLY  ·  PULLBACK"; an unscoped card
// ignores the label.
QString titleLine(const ReportCardRequest& r) {
    QString title = r.title.toUpper();
    if (r.scope != 0 && !r.scopeLabel.isEmpty())
        title += QStringLiteral("  ·  ") + r.scopeLabel.toUpper();
    return title;
}

// An empty disclosure adds no separator, so the line does not end in a loose dot.
QString footerText(int fills, const QString& disclosure) {
    QString text = QStringLiteral("Computed from %1 journaled fills · Verified by your Quorvane journal").arg(fills);
    if (!disclosure.isEmpty())
        text += QStringLiteral(" · ") + disclosure;
    return text;
}

// Spacing is a percentage of the normal letter width: 100 leaves it as it is and the default 112
// spreads it by 12 percent.
QFont cardFont(const QFont& base, int weight, double points, double spacing = 112) {
    QFont f(base);
    f.setWeight(QFont::Weight(weight));
    f.setPointSizeF(points);
    quorvane::setTracking(f, QFont::PercentageSpacing, spacing);
    return f;
}

} // namespace

QString ReportCardRenderer::sourceMixLabel(const TradeFilter& filter, const TradeStore* store) {
    return sourceMixLabelForTrades(labelTrades(filter, storeOf(store)));
}

// The journal's one wording of its fee disclosure, shared with the ladder and the measured edge.
QString ReportCardRenderer::feeHonestyLabel(const QList<RoundTripTrade>& trades) {
    return quorvane::feeHonestyLabel(trades);
}

// Lists the card's texts roughly in drawing order, with fixed English captions where render
// translates most of its own. Bar counts and curve values are left out. A change to the texts in
// render has to be repeated here.
QStringList ReportCardRenderer::cardTextLines(const ReportCardRequest& r, const TradeStore* store) {
    const TradeStore& s = storeOf(store);
    const Headline h = computeHeadline(r, s);
    QStringList lines{QStringLiteral("QUORVANE"), QStringLiteral("REPORT CARD"), titleLine(r),
                      scopedSourceMixLabel(r, s)};
    // An empty card ends here with a footer of 0 fills, as render does after its header.
    if (h.empty) {
        lines << QStringLiteral("No journaled trades in this scope.")
              << QStringLiteral("Import a CSV or trade to issue a card.") << footerText(0, QString());
        return lines;
    }
    if (h.smallSample)
        lines << QStringLiteral("SMALL SAMPLE · n=%1").arg(h.decided);
    lines << QStringLiteral("TRADES") << h.tradesText << QStringLiteral("WIN %") << h.winText
          << QStringLiteral("EXPECTANCY") << h.expectancyText << QStringLiteral("PROFIT FACTOR") << h.profitFactorText
          << QStringLiteral("R-MULTIPLE DISTRIBUTION");
    for (int i = 0; i < 8; ++i)
        lines << RHistogram::bucketLabel(i);
    const RHistogram hist = scopedRHistogram(r, s);
    if (hist.noR >= 1)
        lines << QStringLiteral("%1 no-stop").arg(hist.noR);
    lines << QStringLiteral("EQUITY CURVE") << (r.showDollars ? QStringLiteral("EQUITY ($)") : QStringLiteral("EQUITY (INDEX)"));
    const QList<RoundTripTrade> scoped = scopedTrades(r, s);
    lines << footerText(fillsCount(scoped), feeHonestyLabel(scoped));
    return lines;
}

// Draws from top to bottom at fixed heights: header, tiles, bars, curve, footer. Widths follow the
// image, and extra height goes to the curve.
QImage ReportCardRenderer::render(const ReportCardRequest& r, const TradeStore* store) {
    const TradeStore& s = storeOf(store);
    // Smaller requests are raised to 420 by 360, since the offsets below are fixed and would run
    // into each other.
    const int W = r.width > 420 ? r.width : 420;
    const int H = r.height > 360 ? r.height : 360;
    QImage image(W, H, QImage::Format_ARGB32_Premultiplied);
    image.fill(kBg);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Kept because each setFont replaces the painter's font; the sections and cardFont start again
    // from this one.
    const QFont base = p.font();
    p.setPen(QPen(kBorderStrong, 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel offset centres the one-pixel border on whole pixels; on whole coordinates
    // antialiasing would smear it over two.
    p.drawRect(QRectF(0.5, 0.5, W - 1, H - 1));
    const Headline h = computeHeadline(r, s);

    p.setFont(cardFont(base, 700, 13, 140));
    p.setPen(kAccent);
    p.drawText(QRect(20, 20, W - 40, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("QUORVANE"));
    p.setFont(cardFont(base, 700, 9));
    p.setPen(kAccentDim);
    p.drawText(QRect(20, 20, W - 40, 22), Qt::AlignRight | Qt::AlignVCenter, tr_("REPORT CARD"));
    p.setFont(cardFont(base, 700, 16));
    p.setPen(r.scope != 0 && r.scopeColor.isValid() ? r.scopeColor : kTextPrimary);
    p.drawText(QRect(20, 46, W - 40, 24), Qt::AlignLeft | Qt::AlignVCenter, titleLine(r));
    dense::statusDot(p, 23, 80, kAccentDim, 3);
    p.setFont(cardFont(base, 400, 9));
    p.setPen(kTextMuted);
    p.drawText(QRect(32, 72, W - 52, 16), Qt::AlignLeft | Qt::AlignVCenter, scopedSourceMixLabel(r, s));
    if (h.smallSample) {
        p.setFont(cardFont(base, 700, 9));
        p.setPen(kShort);
        p.drawText(QRect(20, 72, W - 40, 16), Qt::AlignRight | Qt::AlignVCenter,
                   tr_("SMALL SAMPLE · n=%1").arg(h.decided));
    }
    p.setPen(QPen(kBorder, 1));
    p.drawLine(20, 92, W - 20, 92);

    if (h.empty) {
        p.setFont(base);
        dense::honestEmpty(p, QRect(20, 100, W - 40, H - 140),
                           tr_("No journaled trades in this scope.\nImport a CSV or trade to issue a card."));
        dense::legendFooter(p, QRect(20, 0, W - 40, H - 6),
                            trCount("Computed from %1 journaled fill · Verified by your Quorvane journal",
                                    "Computed from %1 journaled fills · Verified by your Quorvane journal", 0)
                                .arg(0),
                            {}, false);
        // The painter is ended before the image is returned, so none is active on it while it is
        // handed over.
        p.end();
        return image;
    }

    // Four tiles and three gaps of 8 fill the width between margins of 20: at W 420 a tile is 89
    // wide, and 4 × 89 + 24 = 380.
    const int C = (W - 64) / 4;
    const QColor dim = kTextDimmed;
    // NaN and values within 1e-9 of zero take the neutral colour, so rounding noise does not tint
    // a break-even result.
    auto signed_ = [](double v) { return std::isnan(v) || std::fabs(v) < 1e-9 ? kTextPrimary : v > 0 ? kLong : kShort; };
    const QColor winColour = h.smallSample ? dim : std::isnan(h.winPct) ? kTextPrimary : h.winPct >= 50 ? kLong : kShort;
    const QColor expColour = h.smallSample ? dim : signed_(h.expectancyR);
    double pf = h.profitFactor;
    // The 99 only picks the colour: a factor shown as infinity is coloured as a good one. The
    // tile's text was made earlier and is not affected.
    if (std::isinf(pf) || (std::isnan(pf) && h.profitFactorText == kInfinity))
        pf = 99;
    const QColor pfColour = h.smallSample ? dim : std::isnan(pf) ? kTextPrimary : pf >= 1 ? kLong : kShort;
    const struct {
        const char* caption;
        QString value;
        QColor colour;
    } tiles[4] = {{"TRADES", h.tradesText, kTextPrimary},
                  {"WIN %", h.winText, winColour},
                  {"EXPECTANCY", h.expectancyText, expColour},
                  {"PROFIT FACTOR", h.profitFactorText, pfColour}};
    p.setFont(base);
    for (int i = 0; i < 4; ++i)
        dense::statTile(p, QRect(20 + i * (C + 8), 100, C, 64), QString::fromLatin1(tiles[i].caption), tiles[i].value,
                        tiles[i].colour);

    dense::sectionBanner(p, 20, 176, W - 40, tr_("R-MULTIPLE DISTRIBUTION"), 15);
    const RHistogram hist = scopedRHistogram(r, s);
    const int B = (W - 52) / 8;
    // The tallest bar sets the scale; starting at 1 keeps the divisor above zero.
    int M = 1;
    for (const int c : hist.bins)
        M = std::max(M, c);
    // The tallest bar is 56 pixels high. With a highest count of 4, a bucket of 3 gets 42 pixels
    // and starts at y 210, above the axis at 252.
    const int A = 247 - 191;
    p.setFont(cardFont(base, 700, 7.5));
    for (int i = 0; i < 8; ++i) {
        const int x = 28 + i * B;
        const int c = hist.bins[size_t(i)];
        if (c >= 1) {
            // Rounding can leave a bar without height: a count of 1 against a highest count of 113
            // gives 0. Its number is still drawn, so the bucket does not look empty.
            const int barH = int(std::lround(double(A) * c / M));
            // The first four buckets are drawn as losses and the last four as gains, so this split
            // depends on the order of the histogram's buckets.
            QColor fill = i < 4 ? kShort : kLong;
            fill.setAlpha(210);
            p.fillRect(QRect(x, 252 - barH, B - 4, barH), fill);
            p.setPen(kTextSecondary);
            p.drawText(QRect(x - 2, 240 - barH, B, 11), Qt::AlignHCenter | Qt::AlignBottom, QString::number(c));
        }
        p.setPen(kTextMuted);
        p.drawText(QRect(x - 2, 253, B, 14), Qt::AlignCenter, numtext::leftToRight(RHistogram::bucketLabel(i)));
    }
    p.setPen(QPen(kBorderStrong, 1));
    p.drawLine(26, 252, W - 27, 252);
    if (hist.noR >= 1) {
        p.setFont(cardFont(base, 400, 7.5));
        p.setPen(kTextDimmed);
        p.drawText(QRect(20, 176, W - 48, 15), Qt::AlignRight | Qt::AlignVCenter, trCountArg("%1 no-stop", "%1 no-stop", hist.noR));
    }

    p.setFont(base);
    dense::sectionBanner(p, 20, 280, W - 40, tr_("EQUITY CURVE"), 15);
    QList<double> series;
    QList<qint64> times;
    const QList<RoundTripTrade> scoped = scopedTrades(r, s);
    if (r.scope == 1) {
        double sum = 0;
        // Adds up from the end of the list to its start, so the curve runs forward in time only if
        // the store lists the newest trade first.
        for (auto it = scoped.crbegin(); it != scoped.crend(); ++it) {
            sum += it->netPnl;
            series << sum;
            times << it->closeMs;
        }
    } else {
        const EquityCurves curves =
            s.equityCurves(statFilter(r.filter), r.scope == 2 ? QList<int>{r.scopeId} : QList<int>{});
        // A tag with a curve of its own uses it; the times come from the shared list, which is why
        // their number is compared with the points further down.
        series = r.scope == 2 && curves.byTag.contains(r.scopeId) ? curves.byTag.value(r.scopeId) : curves.equity;
        times = curves.closeTimesMs;
    }
    const QRect chart(24, 299, W - 48, H - 360);
    // A line needs two points, so one closed trade gets the note instead of a curve.
    if (series.size() <= 1) {
        dense::honestEmpty(p, chart, tr_("not enough closed trades for a curve"));
    } else {
        // Read before the rescaling below, which maps values to 0 to 100 and would hide that a
        // curve ended in a loss.
        const double last = series.last();
        dense::ProChartOpts opts;
        opts.color = std::isnan(last) || std::fabs(last) < 1e-9 ? kTextPrimary : last > 0 ? kLong : kShort;
        // Without dollars the curve is stretched between its lowest and highest point, so its
        // shape shows but not the amounts: -50, 0, 150 become 0, 25, 100. A flat curve becomes all
        // zeros, as the 1e-9 prevents a division by zero.
        if (!r.showDollars) {
            double lo = series.first(), hi = series.first();
            for (const double v : std::as_const(series)) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            for (double& v : series)
                v = (v - lo) / std::max(hi - lo, 1e-9) * 100;
        }
        opts.name = r.showDollars ? tr_("EQUITY ($)") : tr_("EQUITY (INDEX)");
        if (r.showDollars)
            opts.format = [](double v) { return dense::fmtCompactDollars(v); };
        else
            opts.format = [](double v) { return numtext::asprintf("%.0f", v); };
        // Only a dollar curve has a break-even line at 0; on the index scale 0 is merely the
        // lowest point, so NaN is passed.
        opts.baseline = r.showDollars ? 0.0 : kNone;
        opts.endPill = r.showDollars;
        opts.markExtremes = false;
        opts.showMa = false;
        opts.showBand = false;
        // The desk's days, as the card's period: a Tokyo machine put New York's Monday afternoon
        // under Tuesday.
        if (times.size() == series.size() && times.size() >= 6) {
            // Reached only when times and points pair up one to one and there are at least six;
            // otherwise the chart gets no date labels.
            DeskDayCursor days;
            for (const qint64 ms : std::as_const(times))
                opts.labels << uiDate(days.dateOf(ms), QStringLiteral("MMM d"));
        }
        dense::proChart(p, QRectF(chart), series, opts);
    }

    const QString footer = footerText(fillsCount(scoped), feeHonestyLabel(scoped));
    const QImage logo(QStringLiteral(":/logo.png"));
    // If the logo cannot be loaded the card is drawn without it, and the footer keeps its place.
    if (!logo.isNull()) {
        p.setOpacity(0.85);
        p.drawImage(W - 48, H - 30, logo.scaled(28, 28, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        // Opacity stays in force until it is changed, so without this the footer would be faded as
        // well.
        p.setOpacity(1);
    }
    p.setFont(cardFont(base, 400, 8.5));
    p.setPen(kTextDimmed);
    // The text is cut to the width it is drawn in, measured with the font just set. It ends 10
    // pixels before the logo, at W - 58 against W - 48.
    p.drawText(QRect(20, H - 30, W - 78, 28), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(p.font()).elidedText(footer, Qt::ElideRight, W - 78));
    p.end();
    return image;
}

} // namespace quorvane
