// The Treasury auctions panel; see TreasuryAuctionsWindow.h.
#include "panels/rates/TreasuryAuctionsWindow.h"

#include <QJsonArray>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/jsonnum.h"
#include "data/PanelDataFetcher.h"
#include "panels/kit/FeedStatus.h"
#include "panels/rates/RatesFormats.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"

namespace quorvane {

namespace {
// "Note" is also a jotted note, "Bond" any bond: each type has its own sense.
constexpr struct {
    // Compared with the reply's type as exact, case-sensitive text, so "bill" or "Bills" finds no
    // entry. The same word then goes to trSense, with senseKey naming the meaning wanted.
    const char* type;
    const char* senseKey;
} kTreasuryTypes[] = {
    {"Bill", "Bill (Treasury bill)"},
    {"Note", "Note (Treasury note)"},
    {"Bond", "Bond (Treasury bond)"},
    {"TIPS", "TIPS (inflation-protected Treasury)"},
    {"FRN", "FRN (Treasury floating-rate note)"},
};
} // namespace

// Translates type and term separately, each starting from the text as sent. "Note" with "10-Year"
// has both parts looked up; "Note" with "9-Year 10-Month" keeps its term, because the pattern
// accepts a single number and unit.
QString TreasuryAuctionsWindow::shownSecurity(const QString& type, const QString& term) {
    QString shownType = type;
    for (const auto& t : kTreasuryTypes)
        if (type == QLatin1String(t.type))
            shownType = trSense(type, QString::fromLatin1(t.senseKey));
    QString shownTerm = term;
    // Anchored at both ends so that a longer term is not half translated; static so that the
    // pattern is built once, not for each row painted.
    static const QRegularExpression kTerm(QStringLiteral("^(\\d+)-(Week|Year)$"));
    const QRegularExpressionMatch m = kTerm.match(term);
    if (m.hasMatch()) {
        const qint64 n = m.captured(1).toLongLong();
        // The English singular and plural are the same text, since "13-Week" does not change with
        // its number; n is still passed so that the count can choose the form.
        shownTerm = m.captured(2) == QLatin1String("Week") ? trCountArg("%1-Week", "%1-Week", n)
                                                           : trCountArg("%1-Year", "%1-Year", n);
    }
    // The two-argument arg() fills both places in one pass, so a "%1" inside a term sent by the
    // feed is not filled again.
    return QStringLiteral("%1 %2").arg(shownType, shownTerm);
}

// The signals are connected before the first refresh(), so its outcome has a receiver. That direct
// call fills the panel at once; the timer alone would leave it waiting 15 minutes.
TreasuryAuctionsWindow::TreasuryAuctionsWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_fetcher(new PanelDataFetcher(this)), m_refreshTimer(new QTimer(this)),
      m_statusText(feed::connectingText()) {
    setMinimumSize(360, 260);
    // Qt no longer clears the background before a paint, so paintContent has to fill its whole
    // rectangle first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &TreasuryAuctionsWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &TreasuryAuctionsWindow::onFetchFailed);
    connect(m_refreshTimer, &QTimer::timeout, this, &TreasuryAuctionsWindow::refresh);
    m_refreshTimer->start(900000);
    refresh();
}

// Only starts the request; the outcome comes back through onFetched or onFetchFailed.
void TreasuryAuctionsWindow::refresh() { m_fetcher->fetch(QString::fromLatin1(kPath), 9000); }

// Both comparisons are false for NaN, so a ratio not yet known counts as Neutral, and the painting
// code relies on this. Exactly 2.6 is Strong and exactly 2.2 is Neutral.
TreasuryAuctionsWindow::Demand TreasuryAuctionsWindow::demandOf(double b) {
    if (b >= 2.6)
        return Demand::Strong;
    if (b < 2.2)
        return Demand::Soft;
    return Demand::Neutral;
}

QColor TreasuryAuctionsWindow::demandColour(double b) {
    switch (demandOf(b)) {
    case Demand::Strong:
        return kLong;
    case Demand::Soft:
        return kShort;
    case Demand::Neutral:
        break;
    }
    return kTextPrimary;
}

double TreasuryAuctionsWindow::barFraction(const QList<Auction>& auctions, double b) {
    // From here lo can only fall and hi only rise, so ordinary ratios keep comparable bars. With
    // ratios 2.4 and 3.0 the scale is 1.5 to 3.0, and 2.4 fills (2.4 - 1.5) / 1.5 = 0.6 of the
    // bar.
    double lo = 1.5;
    double hi = 2.8;
    for (const Auction& a : auctions) {
        // Leaves out NaN as well as zero, since NaN > 0 is false; one auction without results must
        // not disturb the scale of the others.
        if (a.bidToCover > 0) {
            lo = std::min(lo, a.bidToCover);
            hi = std::max(hi, a.bidToCover);
        }
    }
    const double span = hi > lo ? hi - lo : 1.0;
    // b must be a real number here, as a clamp does not turn NaN into a fraction; paintContent
    // tests isfinite before it calls.
    return std::clamp((b - lo) / span, 0.0, 1.0);
}

void TreasuryAuctionsWindow::onFetched(const QByteArray& bytes) {
    const auto root = feed::replyObject(bytes);
    // Returns before a member is touched, so an unreadable reply leaves the earlier rows and
    // summary in place.
    if (!root) {
        onFetchFailed(feed::badJsonText());
        return;
    }
    // A summary the reply lacks is unknown (a dash): read as 0 it painted an average
    // bid-to-cover of 0.00 in soft demand's red, $0 issued and "0 auctions" over 90 days of them.
    m_avgBidToCover = feed::figureOrGap(root->value(QLatin1String("avg_bid_to_cover")));
    m_totalIssuedB = feed::figureOrGap(root->value(QLatin1String("total_issued_b")));
    m_auctionCount = jsonnum::count(root->value(QLatin1String("auction_count")));
    QList<Auction> auctions;
    // A missing or wrongly typed "auctions" gives an empty array and so no rows. An element that
    // is not an object reads as an empty one and is dropped by the date test.
    for (const QJsonValue& value : root->value(QLatin1String("auctions")).toArray()) {
        const QJsonObject o = value.toObject();
        Auction a;
        a.auctionDate = o.value(QLatin1String("auction_date")).toString();
        if (a.auctionDate.isEmpty())
            continue;
        a.type = o.value(QLatin1String("type")).toString();
        a.term = o.value(QLatin1String("term")).toString();
        // An auction announced but not yet held has no results: they read as dashes, never a high
        // yield of 0.00 % and a bid-to-cover of 0.00 that the table would call soft demand.
        const auto result = [&o](const char* key) { return feed::figureOrGap(o.value(QLatin1String(key))); };
        a.highYieldPct = result("high_yield_pct");
        a.bidToCover = result("bid_to_cover");
        a.indirectPct = result("indirect_pct");
        auctions.append(a);
    }
    // The list is replaced whole and in the order sent; nothing here sorts it, though the banner
    // promises the most recent first.
    m_auctions = auctions;
    // Depends on the rows, not on the reply having parsed: a valid reply without a dated auction
    // does not count as data.
    m_statusText = feed::replyStatus(!m_auctions.isEmpty());
    m_lastFetch = OwnStamp::now();
    m_errorText.clear();
    markContentDirty();
}

// Also reached from onFetched for bad JSON. m_auctions and m_lastFetch stay as they were, so the
// last good rows remain on screen with the time they arrived.
void TreasuryAuctionsWindow::onFetchFailed(const QString& error) {
    m_errorText = error;
    m_statusText = feed::failureStatus(!m_auctions.isEmpty(), error, feed::Separator::EmDash);
    markContentDirty();
}

void TreasuryAuctionsWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBg);
    const int w = rect.width();
    const int H = rect.height();
    const bool hasRows = !m_auctions.isEmpty();

    dense::StatusText status{m_statusText, kTextMuted};
    // Only live rows have their status replaced by one based on the time of the last good reply;
    // any other status is shown as its own text in the muted colour.
    if (hasRows && m_statusText == QLatin1String("LIVE"))
        status = dense::freshnessStatus(m_lastFetch, true, m_errorText);
    const QColor avgColour = demandOf(m_avgBidToCover) == Demand::Neutral ? QColor() : demandColour(m_avgBidToCover);
    // The summary members start at 0, not NaN, so hasRows is what keeps a false 0.00 out of the
    // header before the first reply.
    const QList<dense::HeaderField> fields = {
        {tr_("AVG BTC"), hasRows && !std::isnan(m_avgBidToCover) ? numtext::asprintf("%.2f", m_avgBidToCover) : QString(),
         avgColour},
        {QStringLiteral("90D ISSUANCE"),
         hasRows && !std::isnan(m_totalIssuedB) ? dense::fmtCompactDollars(m_totalIssuedB * 1e9) : QString(), QColor()},
    };
    const int h = dense::securityHeader(p, w, QStringLiteral("TREASURY AUCTIONS"), QString(), fields, status.text,
                                        status.colour, QString());
    // An OFFLINE status is shown in full because it carries the reason; any other state without
    // rows reads as waiting.
    if (!hasRows) {
        dense::honestEmpty(p, rates::span(16, h, w - 17, H - 1),
                           m_statusText.startsWith(QLatin1String("OFFLINE"))
                               ? m_statusText
                               : tr_("Awaiting Treasury auction data\u2026"));
        return;
    }
    const int b = dense::sectionBanner(p, 10, h + 8, w - 20, QStringLiteral("RECENT AUCTIONS (most recent first)"), 15);
    QFont body = p.font();
    body.setWeight(QFont::Normal);
    body.setPointSizeF(8.5);
    QFont bold = body;
    bold.setWeight(QFont::Bold);
    const QFontMetrics fm(body);
    // The columns are placed left to right once; an Arabic desk reads them from the right, the
    // demand bar growing the way the row reads.
    const dense::TableSpan side = dense::tableSpan(p, 0, w);
    const auto cell = [&side](int x1, int y1, int x2, int y2) { return side.box(rates::span(x1, y1, x2, y2)); };
    const Qt::Alignment left = side.align(Qt::AlignLeft | Qt::AlignVCenter);
    const Qt::Alignment right = side.align(Qt::AlignRight | Qt::AlignVCenter);
    for (int i = 0; i < m_auctions.size(); ++i) {
        // The text columns of a row run from anchor - 18 to anchor + 2, and rows step by 21. With
        // b = 100 the first covers 102 to 122 and the second starts at 123.
        const int anchor = b + 20 + 21 * i;
        // Keeps the rows clear of the footer: at H = 200 the last anchor allowed is 180. Auctions
        // beyond that are not drawn.
        if (anchor + 3 > H - 17)
            break;
        const Auction& a = m_auctions.at(i);
        const int top = anchor - 18;
        const int bottom = anchor + 2;
        dense::zebraRow(p, cell(10, top, w - 11, bottom), i);
        p.setFont(body);
        p.setPen(kTextMuted);
        // Drops the year and its dash: "2025-03-11" shows as "03-11".
        p.drawText(cell(10, top, 65, bottom), left, a.auctionDate.mid(5));
        p.setPen(kTextPrimary);
        p.drawText(cell(70, top, w - 235, bottom), left,
                   fm.elidedText(shownSecurity(a.type, a.term), Qt::ElideRight, w - 306));
        p.drawText(cell(w - 230, top, w - 171, bottom), right, numtext::asprintf("%.2f%%", a.highYieldPct));
        const QColor demand = demandColour(a.bidToCover);
        if (std::isfinite(a.bidToCover))
            side.paintTurned(p, rates::span(w - 164, anchor - 16, w - 91, anchor), [&](const QRect& bar) {
                // The scale comes from the whole list, including rows that did not fit, so the
                // bars can be compared with each other and do not change with the panel's height.
                dense::dataBar(p, bar, barFraction(m_auctions, a.bidToCover), demand);
            });
        p.setFont(demandOf(a.bidToCover) == Demand::Neutral ? body : bold);
        p.setPen(demand);
        p.drawText(cell(w - 166, top, w - 89, bottom), Qt::AlignCenter, numtext::asprintf("%.2f", a.bidToCover));
        // The share arrives in percent and the heat cell is given 0 to 1: 65 becomes 0.65, and
        // anything over 100 is held at 1.
        if (std::isfinite(a.indirectPct))
            dense::heatCell(p, cell(w - 86, anchor - 16, w - 13, anchor), std::clamp(a.indirectPct / 100.0, 0.0, 1.0));
        p.setFont(body);
        p.setPen(kTextPrimary);
        p.drawText(cell(w - 88, top, w - 11, bottom), Qt::AlignCenter, numtext::asprintf("%.0f%%", a.indirectPct));
    }
    // Without a count, 0 serves only to choose the wording, and the missing mark is passed along
    // as the text for the number.
    dense::legendFooter(p, rect,
                        trCountArg("B/C = demand \u00b7 Ind% = foreign \u00b7 %1 auction/90d",
                                   "B/C = demand \u00b7 Ind% = foreign \u00b7 %1 auctions/90d",
                                   m_auctionCount.value_or(0), m_auctionCount ? QString() : numtext::missing()),
                        {{tr_("strong"), kLong}, {tr_("soft"), kShort}}, true);
}

} // namespace quorvane
