// The analyst ratings panel; see AnalystRatingsWindow.h.
#include "panels/research/AnalystRatingsWindow.h"

#include <QFontMetrics>
#include <QJsonArray>
#include <QPainter>

#include <algorithm>
#include <optional>
#include <utility>

#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/filings/filings.h"
#include "panels/research/CompanyFollow.h"
#include "panels/research/research.h"
#include "render/dense.h"
#include "core/numtext.h"

namespace quorvane {

namespace analyst_ratings_panel {

// The path and the LOADING text are all this panel sets; every other rule keeps its default.
// QT_TR_NOOP only marks the text for the translators, and %1 stays in it to be filled later.
company::FollowRules followRules() {
    company::FollowRules rules;
    rules.path = AnalystRatingsWindow::kPath;
    rules.loading = QT_TR_NOOP("LOADING %1\u2026");
    return rules;
}

// Works on a copy, so the base lends its family and its size, weight and tracking are replaced.
// Percentage spacing counts 100 as unchanged, so 108 sets the letters 8% wider apart.
QFont sized(const QFont& base, double points, int weight, double spacingPct) {
    QFont f = base;
    f.setPointSizeF(points);
    f.setWeight(QFont::Weight(weight));
    quorvane::setTracking(f, QFont::PercentageSpacing, spacingPct);
    return f;
}

// Asks for the theme on each call, so the next paint after a theme switch takes the new colour.
QColor trackColour() { return currentThemeRef() == Theme::Light ? kTextDisabled : QColor(0x55, 0x5a, 0x60); }

// The consensus bar from x0 over the length: buy, hold in the track colour, sell to the end.
void consensusBar(QPainter& p, int x0, int y0, int y1, int length, int buySide, int hold, int total) {
    // The total must be at least 1, which both calls see to. Multiplying before dividing keeps the
    // integer maths from falling to 0, and sell takes whatever the truncation leaves: 7 buy and 3
    // hold of 12 over 692 px give 4844 / 12 = 403 and 173, so sell gets the last 116.
    const int buyW = buySide * length / total;
    const int holdW = hold * length / total;
    p.fillRect(filings::span(x0, y0, x0 + buyW - 1, y1), kLong);
    p.fillRect(filings::span(x0 + buyW, y0, x0 + buyW + holdW - 1, y1), trackColour());
    p.fillRect(filings::span(x0 + buyW + holdW, y0, x0 + length - 1, y1), kShort);
}

} // namespace analyst_ratings_panel

// The two connections are the way answers come in: setSymbol and refresh only ask, and onFetched
// or onFetchFailed stores the outcome and marks the content dirty.
AnalystRatingsWindow::AnalystRatingsWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine),
      m_follow(new company::CompanyFollow(this, analyst_ratings_panel::followRules())) {
    // The fixed columns of the changes table end at x = 536, so a width of 720 still leaves room
    // for the target column.
    setMinimumSize(720, 380);
    // Tells Qt not to clear the background before painting, which holds only while paintContent
    // fills its whole rect first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_follow, &company::CompanyFollow::replied, this, &AnalystRatingsWindow::onFetched);
    connect(m_follow, &company::CompanyFollow::failed, this, &AnalystRatingsWindow::onFetchFailed);
}

QString AnalystRatingsWindow::symbol() const { return m_follow->symbol(); }

// The match is on the whole word and its case. Any other word, the empty one included, goes on to
// ratingWord. The table holds untranslated labels and tr_ runs on each call, so a change of
// language needs no rebuild.
QString AnalystRatingsWindow::ratingShort(const QString& rating) {
    struct Short {
        const char* rating;
        const char* label;
    };
    static constexpr Short kShorts[] = {{"STRONGBUY", QT_TR_NOOP("Str Buy")},
                                        {"BUY", QT_TR_NOOP("Buy")},
                                        {"HOLD", QT_TR_NOOP("Hold")},
                                        {"SELL", QT_TR_NOOP("Sell")},
                                        {"STRONGSELL", QT_TR_NOOP("Str Sell")}};
    for (const Short& s : kShorts)
        if (rating == QLatin1String(s.rating))
            return tr_(s.label);
    return ratingWord(rating);
}

QString AnalystRatingsWindow::ratingWord(const QString& rating) {
    // The firms' other words ("OUTPERFORM", "OVERWEIGHT") read as the trader's desk says them,
    // through a row of their own kind so that a rating never takes the row of the same word in
    // another use; a word without one is the firm's and is shown as it came.
    if (rating.isEmpty())
        return rating;
    // An empty probe result means the word has no row under its sense key, and the rating itself
    // is then returned without the suffix.
    const QString shown = trProbe(rating + QLatin1String(kRatingSense));
    return shown.isEmpty() ? rating : shown;
}

// When change returns false, nothing is repainted and nothing is asked. Otherwise the content is
// marked dirty before the request, so the panel need not wait for the reply to repaint.
void AnalystRatingsWindow::setSymbol(const QString& symbol) {
    if (!m_follow->change(symbol, m_live, m_status))
        return;
    markContentDirty();
    refresh();
}

void AnalystRatingsWindow::refresh() {
    if (m_follow->askOrRefuse(m_live, m_status))
        markContentDirty();
}

void AnalystRatingsWindow::onFetched(const QByteArray& body) {
    QString failure;
    // A body that gives no document takes the same route as a failed request, before any member is
    // touched, so the figures of the last good reply stay whole.
    const std::optional<QJsonObject> doc = m_follow->document(body, &failure);
    if (!doc) {
        onFetchFailed(failure);
        return;
    }
    // With "consensus" missing, toObject gives an empty object, and the reads below go through
    // their own handling of a missing value.
    const QJsonObject c = doc->value(QLatin1String("consensus")).toObject();
    const auto count = [](const QJsonObject& o, const char* key) {
        return research::wholeNumber(o.value(QLatin1String(key)));
    };
    m_strongBuy = count(c, "n_strong_buy");
    m_buy = count(c, "n_buy");
    m_hold = count(c, "n_hold");
    m_sell = count(c, "n_sell");
    m_strongSell = count(c, "n_strong_sell");
    // A count the service leaves out is a bucket of none, but a consensus of which it sent no
    // count at all (no "consensus" beside the rating changes) is not known: read as 0 it said
    // "0 analysts" cover a stock whose changes list five firms.
    m_countsKnown = false;
    // One readable count is enough: a consensus that sends only n_buy is known, and one that sends
    // none of the five is not.
    for (const char* key : {"n_strong_buy", "n_buy", "n_hold", "n_sell", "n_strong_sell"})
        m_countsKnown = m_countsKnown || research::countOf(c.value(QLatin1String(key))).has_value();
    const QJsonValue mean = c.value(QLatin1String("target_mean"));
    // The flag, not the value, says whether there is a mean: when the reply has none, m_targetMean
    // keeps its earlier number, so test the flag before each use. The last price works the same
    // way, while the high and low have no flag and are shown only above 0.
    m_hasTargetMean = mean.isDouble();
    if (m_hasTargetMean)
        m_targetMean = mean.toDouble();
    m_targetHigh = research::number(c.value(QLatin1String("target_high")));
    m_targetLow = research::number(c.value(QLatin1String("target_low")));
    const QJsonValue last = c.value(QLatin1String("last_price"));
    m_hasLastPrice = last.isDouble();
    if (m_hasLastPrice)
        m_lastPrice = last.toDouble();

    QList<Change> changes;
    for (const QJsonValue& v : doc->value(QLatin1String("changes")).toArray()) {
        const QJsonObject e = v.toObject();
        Change ch;
        ch.firm = e.value(QLatin1String("firm")).toString();
        // An entry that is not an object reads as an empty one, so it is dropped here together
        // with the entries that name no firm.
        if (ch.firm.isEmpty())
            continue;
        ch.action = e.value(QLatin1String("action")).toString();
        ch.fromRating = e.value(QLatin1String("from_rating")).toString();
        ch.toRating = e.value(QLatin1String("to_rating")).toString();
        ch.date = e.value(QLatin1String("date")).toString();
        const QJsonValue prior = e.value(QLatin1String("price_target_prior"));
        const QJsonValue next = e.value(QLatin1String("price_target_new"));
        // The flags tell a target that was not sent from a target of 0; the table chooses its text
        // by them.
        ch.hasPriceTargetPrior = prior.isDouble();
        ch.priceTargetPrior = ch.hasPriceTargetPrior ? prior.toDouble() : 0;
        ch.hasPriceTargetNew = next.isDouble();
        ch.priceTargetNew = ch.hasPriceTargetNew ? next.toDouble() : 0;
        changes.append(ch);
    }
    // Stable: actions of one day keep the service's order on every reply.
    std::stable_sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.date > b.date; });
    m_changes = changes;

    m_trend.clear();
    for (const QJsonValue& v : doc->value(QLatin1String("trend")).toArray()) {
        const QJsonObject e = v.toObject();
        // The values fill TrendPeriod by position, so their order must follow the order of its
        // fields.
        TrendPeriod t{e.value(QLatin1String("period")).toString(),
                      count(e, "n_strong_buy"),
                      count(e, "n_buy"),
                      count(e, "n_hold"),
                      count(e, "n_sell"),
                      count(e, "n_strong_sell")};
        // Periods without a single rating are left out, so the total of a stored one can be
        // divided by.
        if (t.total() >= 1)
            m_trend.append(t);
    }

    // Must come after the counts, the mean and the changes are stored, as it reads all three. Any
    // one of them makes the panel live; a last price or a trend alone does not, and the status is
    // then NO RATINGS.
    m_live = analysts() > 0 || m_hasTargetMean || !m_changes.isEmpty();
    m_status = m_live ? QStringLiteral("LIVE") : QStringLiteral("NO RATINGS");
    markContentDirty();
}

// Only the status changes. A live panel goes on painting its last figures, with the status light
// muted because the text is no longer LIVE.
void AnalystRatingsWindow::onFetchFailed(const QString& reason) {
    m_status = m_follow->failureStatus(m_live, reason);
    markContentDirty();
}

void AnalystRatingsWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBgCard);
    const int W = rect.width();
    const int H = rect.height();
    const QString sym = symbol();
    const int N = analysts();
    const int buySide = m_strongBuy + m_buy;
    const int sellSide = m_sell + m_strongSell;
    const auto known = [this](int n) { return m_countsKnown ? QString::number(n) : numtext::missing(); };

    QList<dense::HeaderField> fields;
    if (m_live) {
        // The upside needs both prices and a last price above 0 to divide by. A mean of 110
        // against a last of 100 gives 100 * (1.1 - 1) = +10.0%. Its colour is picked from the
        // value at one decimal, the precision of the text beside it.
        const bool upside = m_hasTargetMean && m_hasLastPrice && m_lastPrice > 0;
        const double up = upside ? 100.0 * (m_targetMean / m_lastPrice - 1.0) : 0;
        fields = {
            {QStringLiteral("N"), known(N), QColor()},
            {QStringLiteral("BUY"), known(buySide), kLong},
            {QStringLiteral("HOLD"), known(m_hold), QColor()},
            {QStringLiteral("SELL"), known(sellSide), kShort},
            {QStringLiteral("TGT"), m_hasTargetMean ? numtext::asprintf("%.2f", m_targetMean) : QString(), QColor()},
            {QStringLiteral("UPSIDE"), upside ? numtext::asprintf("%+.1f%%", up) : QString(),
             upside ? (numtext::asShown(up, 1) >= 0 ? kLong : kShort) : QColor()},
            {QStringLiteral("LAST"), m_hasLastPrice ? numtext::asprintf("%.2f", m_lastPrice) : QString(), QColor()},
            {QStringLiteral("HIGH"), m_targetHigh > 0 ? numtext::asprintf("%.2f", m_targetHigh) : QString(), QColor()},
            {QStringLiteral("LOW"), m_targetLow > 0 ? numtext::asprintf("%.2f", m_targetLow) : QString(), QColor()}};
    }
    // The header returns the y where the body starts; the bar, its captions and the table are all
    // placed from it.
    const int top = dense::securityHeader(p, W, QStringLiteral("ANALYST RATINGS"), sym, fields, m_status,
                                          m_status == QLatin1String("LIVE") ? kLedLive : kTextMuted,
                                          QStringLiteral("view.panel.analystRatings"));
    // Below this return the panel is live, but N may still be 0, since a target mean or a rating
    // change alone makes it live. Anything that divides by N needs its own check.
    if (!m_live) {
        QString note = company::CompanyFollow::symbolNote(sym);
        if (note.isEmpty())
            note =
                m_status.startsWith(QLatin1String("OFFLINE")) ? m_status : tr_("No analyst coverage for %1").arg(sym);
        QFont f = p.font();
        f.setPointSizeF(10);
        p.setFont(f);
        p.setPen(kTextMuted);
        p.drawText(rect, Qt::AlignCenter, note);
        return;
    }

    const QFont caption = analyst_ratings_panel::sized(p.font(), 9, 400, 108);
    // Leaves a margin of 14 px on each side: at a width of 720 the bar is 692 long and runs from
    // 14 to 705.
    const int L = W - 28;
    p.setFont(caption);
    p.setPen(kTextMuted);
    const QRect captionBox = filings::span(14, top + 6, W - 15, top + 21);
    // Unknown counts are passed as no number at all, so that the caption does not claim 0
    // analysts.
    p.drawText(captionBox, Qt::AlignLeft | Qt::AlignVCenter,
               research::countArg("CONSENSUS \u2014 %1 analyst", "CONSENSUS \u2014 %1 analysts",
                                  m_countsKnown ? std::optional<int>(N) : std::nullopt));
    const TrendPeriod* ago = nullptr;
    for (const TrendPeriod& t : m_trend)
        if (t.period == QLatin1String("-3m")) {
            ago = &t;
            break;
        }
    bool differs = false;
    // Compares the widths in whole pixels, not the counts, so the thin bar appears only if an edge
    // would visibly move. Over 692 px, 6 buys of 12 then and 12 of 24 now both give 346, while 7
    // of 12 now gives 403 and differs. A true result also guarantees that ago is set and its total
    // is not 0, which the drawing below relies on.
    if (ago && N >= 1 && ago->total() >= 1) {
        const int T = ago->total();
        differs = (ago->strongBuy + ago->buy) * L / T != buySide * L / N ||
                  (ago->sell + ago->strongSell) * L / T != sellSide * L / N;
    }
    if (differs) {
        p.setPen(kTextDimmed);
        p.drawText(captionBox, Qt::AlignRight | Qt::AlignVCenter, tr_("thin bar = 3 months ago"));
    }
    // Without a bar the divider sits at top + 28. With one it moves below the captions, to top +
    // 72, or to top + 78 when the thin bar pushes them down.
    int yd = top + 28;
    if (N >= 1) {
        analyst_ratings_panel::consensusBar(p, 14, top + 28, top + 43, L, buySide, m_hold, N);
        if (differs)
            analyst_ratings_panel::consensusBar(p, 14, top + 46, top + 49, L, ago->strongBuy + ago->buy, ago->hold,
                                                ago->total());
        const int y0 = differs ? top + 50 : top + 44;
        p.setFont(caption);
        // Each side is rounded by itself, so the three need not add up to 100%: three equal sides
        // read 33% each.
        const auto pct = [N](int n) { return numtext::asprintf("%.0f%%", 100.0 * n / N); };
        // The three sides follow one another across the bar's length, each as wide as its words:
        // in fixed boxes that overlapped, the hold side ran over the buy side's "(11 strong)" and
        // the sell side lost its own. A line longer than the bar is shared out and set smaller.
        const std::pair<QString, QColor> sides[] = {
            {tr_("%1 \u00b7 %2 Buy (%3 strong)").arg(pct(buySide)).arg(buySide).arg(m_strongBuy), kLong},
            {tr_("%1 \u00b7 %2 Hold").arg(pct(m_hold)).arg(m_hold), kTextMuted},
            {tr_("%1 \u00b7 %2 Sell (%3 strong)").arg(pct(sellSide)).arg(sellSide).arg(m_strongSell), kShort}};
        constexpr int kGap = 18;
        const QFontMetrics fm(caption);
        // Two gaps lie between three captions, and each caption gets 2 px to spare. Captions of
        // 360, 100 and 360 want 862 px; on a bar of 692 the share is about 0.80, giving boxes of
        // 290, 81 and 290 with gaps of 14, 689 in all. Truncating each part keeps the sum within
        // the bar.
        double wanted = 2 * kGap;
        for (const auto& side : sides)
            wanted += fm.horizontalAdvance(side.first) + 2;
        const double share = std::min(1.0, L / wanted);
        int x = 14;
        for (const auto& [text, colour] : sides) {
            const int width = int((fm.horizontalAdvance(text) + 2) * share);
            p.setPen(colour);
            dense::fittedCaption(p, filings::span(x, y0 + 6, x + width - 1, y0 + 21), Qt::AlignLeft | Qt::AlignVCenter,
                                 text);
            x += width + int(kGap * share);
        }
        yd = y0 + 28;
    }
    p.setPen(kBorder);
    p.drawLine(14, yd, W - 14, yd);

    const QFont title = analyst_ratings_panel::sized(p.font(), 9, 700, 110);
    p.setFont(title);
    p.setPen(kAccent);
    p.drawText(filings::span(14, yd + 10, W - 15, yd + 25), Qt::AlignLeft | Qt::AlignVCenter,
               tr_("RECENT RATING CHANGES"));
    // The row cells below repeat these widths as fixed numbers: from 14 the columns begin at 106,
    // 306, 406 and 536. Change a width and the boxes must change with it.
    const QList<int> widths = {92, 200, 100, 130, 0};
    // A right-to-left desk reads the changes from the right: the date there, the target at the left.
    const dense::TableSpan side = dense::tableSpan(p, 14, L);
    const int hb = dense::columnHeaders(p, 14, yd + 32, L,
                                        {QStringLiteral("Date"), QStringLiteral("Firm"), QStringLiteral("Action"),
                                         QStringLiteral("Rating"), QStringLiteral("Target")},
                                        widths, 0, true, {}, 0, 4, side.mirrored);
    const QFont rowFont = analyst_ratings_panel::sized(title, 9.5, 400, 110);
    QFont actionFont = rowFont;
    actionFont.setWeight(QFont::Bold);
    int drawn = 0;
    for (int i = 0; i < m_changes.size(); ++i) {
        // Rows are 18 px apart. The last one allowed starts at H - 36 and its text box ends at H -
        // 19, clear of the footer line that begins at H - 16.
        const int y = hb + 4 + 18 * i;
        if (y > H - 36)
            break;
        const Change& c = m_changes.at(i);
        // The stripe goes down before the text it lies under. Cell boxes are written for
        // left-to-right reading and turned by side.box and side.align, so a new cell must pass
        // through both.
        if (i % 2 == 0)
            p.fillRect(side.box(filings::span(14, y - 2, W - 15, y + 15)), kZebra);
        p.setFont(rowFont);
        p.setPen(kTextMuted);
        p.drawText(side.box(filings::span(16, y, 107, y + 17)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   c.date.isEmpty() ? QStringLiteral("\u2014") : c.date);
        p.setPen(kTextPrimary);
        p.drawText(side.box(filings::span(106, y, 299, y + 17)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   QFontMetrics(rowFont).elidedText(c.firm, Qt::ElideRight, 192));
        struct Action {
            const char* code;
            const char* label;
            const QColor* colour;
        };
        const Action actions[] = {{"UPGRADE", QT_TR_NOOP("Upgrade"), &kLong},
                                  {"DOWNGRADE", QT_TR_NOOP("Downgrade"), &kShort},
                                  {"INITIATED", QT_TR_NOOP("Initiated"), &kAccent},
                                  {"REITERATED", QT_TR_NOOP("Reiterated"), &kTextMuted},
                                  {"SUSPENDED", QT_TR_NOOP("Suspended"), &kTextMuted}};
        // A code missing from the table is shown as it was sent, in the muted colour.
        QString actionText = c.action;
        QColor actionColour = kTextMuted;
        for (const Action& a : actions)
            if (c.action == QLatin1String(a.code)) {
                actionText = tr_(a.label);
                actionColour = *a.colour;
            }
        // The action and rating words of a longer language are set smaller, then elided, in their
        // columns, never cut mid-glyph at the next one.
        p.setFont(actionFont);
        p.setPen(actionColour);
        dense::fittedCaption(p, side.box(filings::span(306, y, 405, y + 17)),
                             side.align(Qt::AlignLeft | Qt::AlignVCenter), actionText);
        p.setFont(rowFont);
        p.setPen(kTextPrimary);
        // Read right to left, the change's arrow points the way its language reads ("%1←%2" in
        // Arabic); the pair has a row of its own kind so no other arrow pattern takes it.
        static const QString kChange = QStringLiteral("%1\u2192%2");
        const QString changeForm = trProbe(kChange + QLatin1String(kRatingChangeSense));
        // The arrow appears only for a real change: HOLD to BUY names both ratings, while BUY to
        // BUY or an empty earlier rating shows just the new one. Passing both words in one arg
        // call keeps a percent sign in the first from being taken as a place marker.
        const QString rating =
            !c.fromRating.isEmpty() && c.fromRating != c.toRating
                ? (changeForm.isEmpty() ? kChange : changeForm).arg(ratingShort(c.fromRating), ratingShort(c.toRating))
                : ratingShort(c.toRating);
        dense::fittedCaption(p, side.box(filings::span(406, y, 535, y + 17)),
                             side.align(Qt::AlignLeft | Qt::AlignVCenter), rating);
        QString target = QStringLiteral("\u2014");
        QColor targetColour = kTextMuted;
        // Two targets show the move, coloured by its direction: 150 to 165 reads 150.00→165.00 in
        // kLong, and equal ones stay muted. A new target alone is shown plain, and an earlier one
        // alone leaves the dash.
        if (c.hasPriceTargetPrior && c.hasPriceTargetNew) {
            target =
                QStringLiteral("%1\u2192%2")
                    .arg(numtext::asprintf("%.2f", c.priceTargetPrior), numtext::asprintf("%.2f", c.priceTargetNew));
            targetColour = c.priceTargetNew > c.priceTargetPrior   ? kLong
                           : c.priceTargetNew < c.priceTargetPrior ? kShort
                                                                   : kTextMuted;
        } else if (c.hasPriceTargetNew) {
            target = numtext::asprintf("%.2f", c.priceTargetNew);
        }
        p.setPen(targetColour);
        p.drawText(side.box(filings::span(536, y, W - 9, y + 17)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   target);
        ++drawn;
    }
    // Starts at hb + 2, the top of the first row's stripe, and is as tall as the rows really
    // drawn, which may be fewer than m_changes holds.
    if (drawn > 0)
        dense::sortedColumnWash(p, 14, hb + 2, L, widths, 0, 18 * drawn, side.mirrored);
    p.setFont(analyst_ratings_panel::sized(title, 8.5, 400, 110));
    p.setPen(kTextMuted);
    p.drawText(filings::span(14, H - 16, W - 15, H - 3), Qt::AlignLeft | Qt::AlignVCenter,
               tr_("Analyst consensus + price targets \u00b7 follows the active chart symbol"));
}

} // namespace quorvane
