// The insider activity panel; see InsiderActivityWindow.h.
#include "panels/research/InsiderActivityWindow.h"

#include <QFontMetrics>
#include <QJsonArray>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "panels/filings/filings.h"
#include "panels/research/CompanyFollow.h"
#include "panels/research/research.h"
#include "render/dense.h"
#include "core/numtext.h"

namespace quorvane {

namespace insider_panel {

// Gives the follower this panel's service path and leaves its other rules at their defaults.
company::FollowRules insiderRules() {
    company::FollowRules rules;
    rules.path = InsiderActivityWindow::kPath;
    return rules;
}

// Matches the codes exactly. An unknown relationship is shown as received, so a new code is still
// readable in the column.
QString roleLabel(const QString& relationship) {
    if (relationship == QLatin1String("DIRECTOR"))
        return tr_("Director");
    if (relationship == QLatin1String("OFFICER"))
        return tr_("Officer");
    if (relationship == QLatin1String("TENPCT"))
        return tr_("10% Owner");
    return relationship;
}

// The colour is held by address and read only when a row matches, in the return of typeLabel.
struct TypeLabel {
    const char* code;
    const char* label;
    const QColor* colour;
};

// QT_TR_NOOP only marks the words for the translation files; tr_ translates the chosen one at each
// call. The match is exact and case-sensitive, and a code outside the table becomes a muted
// "Other".
QPair<QString, QColor> typeLabel(const QString& type) {
    const TypeLabel labels[] = {{"OPENMARKETBUY", QT_TR_NOOP("Buy"), &kLong},
                                {"OPENMARKETSELL", QT_TR_NOOP("Sell"), &kShort},
                                {"OPTIONEXERCISE", QT_TR_NOOP("Exercise"), &kTextMuted},
                                {"GRANT", QT_TR_NOOP("Grant"), &kTextMuted},
                                {"GIFT", QT_TR_NOOP("Gift"), &kTextMuted}};
    for (const TypeLabel& l : labels)
        if (type == QLatin1String(l.code))
            return {tr_(l.label), *l.colour};
    return {tr_("Other"), kTextMuted};
}

} // namespace insider_panel

InsiderActivityWindow::InsiderActivityWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_follow(new company::CompanyFollow(this, insider_panel::insiderRules())) {
    // The table is 740 pixels wide from x 10 whatever the panel's width: the panel is never
    // narrower than the table and its margins, so the dates are never cut.
    setMinimumSize(760, 320);
    // Qt leaves the old pixels in place with this attribute, so the fill at the start of
    // paintContent must cover the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The follower reports a reply or a failure, and each has its own slot; both end in a repaint.
    connect(m_follow, &company::CompanyFollow::replied, this, &InsiderActivityWindow::onFetched);
    connect(m_follow, &company::CompanyFollow::failed, this, &InsiderActivityWindow::onFetchFailed);
}

QString InsiderActivityWindow::symbol() const { return m_follow->symbol(); }

// Accepts several spellings: "S" and "Sale" pass by their first letter, "OPENMARKETSELL" by the
// word inside it. "GRANT" and "GIFT" pass none of the tests. A new type that begins with S would
// count as a sale.
bool InsiderActivityWindow::isSale(const QString& txType) {
    return txType.compare(QLatin1String("sell"), Qt::CaseInsensitive) == 0 ||
           txType.startsWith(QLatin1Char('S'), Qt::CaseInsensitive) ||
           txType.contains(QLatin1String("SELL"), Qt::CaseInsensitive);
}

QString InsiderActivityWindow::stakeText(double pct) {
    if (!numtext::finite(pct))
        return numtext::missing();
    // Large changes drop the decimal to fit the narrow column: 12.34 is written with one decimal,
    // 150.4 with none. The magnitude is tested, so -250 drops it too.
    const int decimals = std::fabs(pct) >= 100 ? 0 : 1;
    return numtext::signedFixed(pct, decimals) + QLatin1Char('%');
}

// Returns early if the follower sees no change. The repaint is marked before asking, because
// refresh does so only when askOrRefuse returns true.
void InsiderActivityWindow::setSymbol(const QString& symbol) {
    if (!m_follow->change(symbol, m_hasEvents, m_statusText))
        return;
    markContentDirty();
    refresh();
}

void InsiderActivityWindow::refresh() {
    if (m_follow->askOrRefuse(m_hasEvents, m_statusText))
        markContentDirty();
}

// Turns the events into pairs of UTC midnight in milliseconds and a flag: 1 for a sale, 0 for
// everything else, grants and gifts included. An event whose date cannot be read gives no mark,
// though it still has its row in the table.
QList<QPair<qint64, int>> InsiderActivityWindow::marks() const {
    QList<QPair<qint64, int>> out;
    for (const Event& e : m_events) {
        const QDate day = research::isoDate(e.txDate);
        if (day.isValid())
            out.append({research::utcMidnightMs(day), isSale(e.txType) ? 1 : 0});
    }
    return out;
}

// Builds the new list aside and swaps it in whole, so a body without a document leaves the current
// table as it was. Dates are compared as text, which puts year-month-day dates newest first and
// empty ones last.
void InsiderActivityWindow::onFetched(const QByteArray& body) {
    QString failure;
    const std::optional<QJsonObject> doc = m_follow->document(body, &failure);
    if (!doc) {
        onFetchFailed(failure);
        return;
    }
    QList<Event> events;
    for (const QJsonValue& v : doc->value(QLatin1String("events")).toArray()) {
        const QJsonObject o = v.toObject();
        Event e;
        e.insiderName = o.value(QLatin1String("insider_name")).toString();
        // An entry without a name is dropped here, so it reaches neither the table nor the marks.
        if (e.insiderName.isEmpty())
            continue;
        e.relationship = o.value(QLatin1String("relationship")).toString();
        e.txType = o.value(QLatin1String("tx_type")).toString();
        e.txDate = o.value(QLatin1String("tx_date")).toString();
        // Missing shares become NaN, which the table shows as missing; zero would read as a
        // reported figure.
        e.shares = research::number(o.value(QLatin1String("shares")), filings::kNaN);
        const QJsonValue value = o.value(QLatin1String("value_usd"));
        // The flag keeps a reported value of 0 apart from no value: the first is printed, the
        // second is a dash.
        e.hasValue = value.isDouble();
        e.valueUsd = e.hasValue ? value.toDouble() : 0;
        const QJsonValue pct = o.value(QLatin1String("pct_change_holding"));
        e.hasPct = pct.isDouble();
        e.pctChangeHolding = e.hasPct ? pct.toDouble() : 0;
        events.append(e);
    }
    // Stable: the filings of one day keep the service's order on every reply.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.txDate > b.txDate; });
    m_events = events;
    const QJsonObject s = doc->value(QLatin1String("summary")).toObject();
    // A summary the service could not make reads its counts as missing: "BUYERS 0" and "0 buy"
    // filings over a week of purchases would say no insider bought.
    m_buyCount30d = research::countOf(s.value(QLatin1String("buy_count_30d")));
    m_sellCount30d = research::countOf(s.value(QLatin1String("sell_count_30d")));
    m_uniqueBuyers30d = research::countOf(s.value(QLatin1String("unique_buyers_30d")));
    m_uniqueSellers30d = research::countOf(s.value(QLatin1String("unique_sellers_30d")));
    m_buyValue30d = research::number(s.value(QLatin1String("buy_value_30d")));
    m_sellValue30d = research::number(s.value(QLatin1String("sell_value_30d")));
    // Only the events decide this. A summary that arrives without events leaves the panel on its
    // note, with no header fields.
    m_hasEvents = !m_events.isEmpty();
    m_statusText = m_hasEvents ? QStringLiteral("LIVE") : QStringLiteral("NO FORM-4 DATA");
    // Must follow the assignment of m_events, because marks() reads it. It is emitted for an empty
    // list as well, so a listener learns that this symbol has no marks; a failed request emits
    // nothing.
    emit insiderMarksReady(symbol(), marks());
    markContentDirty();
}

// Touches only the status, so events already loaded stay in the table.
void InsiderActivityWindow::onFetchFailed(const QString& reason) {
    m_statusText = m_follow->failureStatus(m_hasEvents, reason);
    markContentDirty();
}

// The header returns B, the column headings return R0, and each row is placed from R0. Without
// events it stops after the header and a centred note.
void InsiderActivityWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBgCard);
    const int Wd = rect.width();
    const int Hgt = rect.height();
    const QString sym = symbol();
    QList<dense::HeaderField> fields;
    if (m_hasEvents) {
        fields = {
            {QStringLiteral("BUYERS"), research::countText(m_uniqueBuyers30d), kLong},
            {QStringLiteral("SELLERS"), research::countText(m_uniqueSellers30d), kShort},
            {QStringLiteral("BOUGHT"), m_buyValue30d > 0 ? dense::fmtCompactDollars(m_buyValue30d) : QString(), kLong},
            {QStringLiteral("SOLD"), m_sellValue30d > 0 ? dense::fmtCompactDollars(m_sellValue30d) : QString(),
             kShort}};
        if (m_buyValue30d > 0 || m_sellValue30d > 0) {
            // The difference is printed without its sign, and the colour tells the direction: 2
            // million bought and 5 million sold shows 3 million in the short colour.
            const double diff = m_buyValue30d - m_sellValue30d;
            fields.append(
                {QStringLiteral("NET"), dense::fmtCompactDollars(std::fabs(diff)), diff >= 0 ? kLong : kShort});
        }
    }
    const int B = dense::securityHeader(p, Wd, QStringLiteral("INSIDER ACTIVITY"), sym, fields, m_statusText,
                                        m_statusText == QLatin1String("LIVE") ? kLedLive : kTextMuted,
                                        QStringLiteral("view.panel.insiderActivity"));
    if (!m_hasEvents) {
        QString note = company::CompanyFollow::symbolNote(sym);
        // An offline status is shown in place of the usual note, since a failed request does not
        // prove that there was no activity.
        if (note.isEmpty())
            note = m_statusText.startsWith(QLatin1String("OFFLINE")) ? m_statusText
                                                                     : tr_("No recent Form-4 activity for %1").arg(sym);
        QFont f = p.font();
        f.setPointSizeF(10);
        p.setFont(f);
        p.setPen(kTextMuted);
        p.drawText(rect, Qt::AlignCenter, note);
        return;
    }
    // These add up to 740, the width passed to the heading and the wash. From x 10 the columns
    // begin at 10, 205, 297, 379, 479, 551 and 656, and the fixed x values in the row loop repeat
    // those edges, so a changed width must be carried into them.
    const QList<int> widths = {195, 92, 82, 100, 72, 105, 94};
    const QList<Qt::Alignment> align = {Qt::AlignLeft,  Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignRight,
                                        Qt::AlignRight, Qt::AlignRight,   Qt::AlignRight};
    // A right-to-left desk reads the table from the right edge of the panel: the insider's
    // column there, the date at the left.
    const dense::TableSpan side = dense::tableSpan(p, 0, Wd);
    // Index 6 is the date column, the one the events are sorted by; the wash below is given the
    // same index.
    const int R0 = dense::columnHeaders(p, side.left(10, 740), B + 6, 740,
                                        {QStringLiteral("Insider"), QStringLiteral("Role"), QStringLiteral("Type"),
                                         QStringLiteral("Shares"), QStringLiteral("% Stake"), QStringLiteral("Value"),
                                         QStringLiteral("Date")},
                                        widths, 6, true, align, 6, 4, side.mirrored);
    QFont rowFont = p.font();
    rowFont.setWeight(QFont::Normal);
    rowFont.setPointSizeF(9.5);
    int drawn = 0;
    for (int i = 0; i < m_events.size(); ++i) {
        const int top = R0 + 4 + 23 * i;
        // Keeps whole rows clear of the footer. A row's text ends at top + 22, so the last one
        // allowed ends at Hgt - 21, above the footer's start at Hgt - 18. Older events beyond that
        // are not drawn.
        if (top > Hgt - 43)
            break;
        const Event& e = m_events.at(i);
        // Each stripe is 23 pixels high with both ends counted, equal to the row step, so the
        // stripes line up with the rows. Text starts 2 pixels lower.
        if (i % 2 == 0)
            p.fillRect(side.box(filings::span(10, R0 + 2 + 23 * i, 749, R0 + 24 + 23 * i)), kZebra);
        p.setFont(rowFont);
        // Mirrors the box and the alignment together, so callers give plain left-to-right
        // positions.
        const auto text = [&](int x1, int x2, Qt::Alignment a, const QString& t, const QColor& colour) {
            p.setPen(colour);
            p.drawText(side.box(filings::span(x1, top, x2, top + 22)), side.align(a | Qt::AlignVCenter), t);
        };
        // The + 1 counts both end pixels of the box: 16 to 204 is 189 pixels.
        text(16, 204, Qt::AlignLeft, QFontMetrics(rowFont).elidedText(e.insiderName, Qt::ElideRight, 204 - 16 + 1),
             kTextPrimary);
        // A role or a kind in a language's longer word ("F\u00fchrungskraft", "Administrateur") is set
        // smaller to fit its column; centred as it was, it lost letters on both sides.
        const auto fitted = [&](int x1, int x2, const QString& t, const QColor& colour) {
            p.setPen(colour);
            dense::fittedCaption(p, side.box(filings::span(x1, top, x2, top + 22)),
                                 side.align(Qt::AlignHCenter | Qt::AlignVCenter), t);
        };
        fitted(205, 296, insider_panel::roleLabel(e.relationship), kTextMuted);
        const auto [typeText, typeColour] = insider_panel::typeLabel(e.txType);
        fitted(297, 378, typeText, typeColour);
        // The compact number is made from the magnitude and the sign is added separately. Missing
        // shares are muted rather than coloured as a buy or a sale.
        text(379, 474, Qt::AlignRight,
             numtext::orMissing(
                 e.shares,
                 [&] { return numtext::signedFigure(e.shares, dense::fmtCompactCount(std::fabs(e.shares))); }),
             std::isnan(e.shares) ? kTextMuted : e.shares >= 0 ? kLong : kShort);
        // The colour follows the value rounded to one decimal, so -0.04 counts as zero and is not
        // shown as a reduction.
        if (e.hasPct)
            text(479, 546, Qt::AlignRight, stakeText(e.pctChangeHolding),
                 numtext::asShown(e.pctChangeHolding, 1) >= 0 ? kLong : kShort);
        else
            text(479, 546, Qt::AlignRight, QStringLiteral("\u2014"), kTextMuted);
        text(551, 651, Qt::AlignRight, e.hasValue ? dense::fmtCompactDollars(e.valueUsd) : QStringLiteral("\u2014"),
             kTextPrimary);
        text(656, 745, Qt::AlignRight, e.txDate.isEmpty() ? QStringLiteral("\u2014") : e.txDate, kTextMuted);
        ++drawn;
    }
    // Comes after the loop because its height, 23 pixels for each row drawn, is known only then.
    // With no rows there is nothing to wash.
    if (drawn > 0)
        dense::sortedColumnWash(p, side.left(10, 740), R0 + 2, 740, widths, 6, 23 * drawn, side.mirrored);
    QFont foot = p.font();
    foot.setWeight(QFont::Normal);
    foot.setPointSizeF(8.5);
    p.setFont(foot);
    p.setPen(kTextMuted);
    // Both counts go into a single arg call, which replaces %1 and %2 in one pass. The percent
    // sign of "% Stake" has no digit after it and is left alone.
    p.drawText(filings::span(10, Hgt - 18, Wd - 11, Hgt - 5), Qt::AlignLeft | Qt::AlignVCenter,
               // Each count takes its own plural form: one noun cannot agree with both.
               tr_("Form 4 \u00b7 %1 / %2 in the 30d open-market window \u00b7 % Stake = the transaction against "
                   "that insider's holding before it")
                   .arg(research::countArg("%1 buy", "%1 buy", m_buyCount30d),
                        research::countArg("%1 sell filing", "%1 sell filings", m_sellCount30d)));
}

} // namespace quorvane
