// The COT positioning table; see CotReportWindow.h.
#include "panels/positioning/CotReportWindow.h"

#include <QJsonArray>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "core/Theme.h"
#include "core/Translation.h"
#include "market/FuturesMonthCodes.h"
#include "panels/filings/filings.h"
#include "panels/kit/FeedStatus.h"
#include "panels/scanners/wire.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"

namespace quorvane {

namespace {

struct MicroRoot {
    const char* micro;
    const char* full;
};
constexpr MicroRoot kMicroRoots[] = {{"MES", "ES"},  {"MNQ", "NQ"}, {"MYM", "YM"},
                                     {"M2K", "RTY"}, {"MGC", "GC"}, {"MCL", "CL"}};

// A figure the report lacks is NaN and reads as the missing mark: read as 0 a contract without
// its rank showed "0", a five-year low of crowding in bold on a cold heat cell, and its nets
// "+0K" in green.
QString thousands(double v) { return std::isnan(v) ? numtext::missing() : numtext::asprintfPlusOnZero("%+.0fK", v / 1000.0); }

// The figure as its thousands text shows it: one under half a thousand contracts writes as "+0K"
// and is painted as no position or no change, not with the side its few contracts lean to (a
// red, bold "+0K" for a change of -300).
double shownThousands(double v) { return numtext::asShown(v / 1000.0, 0) == 0 ? 0.0 : v; }

QColor signColour(double v) {
    v = shownThousands(v);
    return std::isnan(v) ? kTextMuted : v >= 0 ? kLong : kShort;
}

} // namespace

CotReportWindow::CotReportWindow(EngineHandle* engine, QWidget* parent)
    : RankedTablePanel(engine, kPath, kRefreshMs, Asks::Always, QSize(640, 240), parent) {}

QString CotReportWindow::rootOf(const QString& symbol) {
    // ESZ5 and ESZ25 both give ES; a root must remain.
    const QString s = withoutContractTail(symbol.trimmed().toUpper());
    for (const MicroRoot& m : kMicroRoots)
        if (s == QLatin1String(m.micro))
            return QString::fromLatin1(m.full);
    return s;
}

void CotReportWindow::setSymbol(const QString& symbol) {
    const QString root = rootOf(symbol);
    if (root == m_linkedRoot)
        return;
    m_linkedRoot = root;
    markContentDirty();
}

void CotReportWindow::sortRows(QList<Row>& rows) {
    // Stable, so rows of one rank keep the service's order and do not swap between refreshes.
    // A rank not known sorts last, through a key: NaN compares false both ways.
    const auto key = [](const Row& r) { return std::isnan(r.mmNetRank) ? -1.0 : r.mmNetRank; };
    std::stable_sort(rows.begin(), rows.end(), [&key](const Row& a, const Row& b) { return key(a) > key(b); });
}

void CotReportWindow::readDocument(const QJsonObject& root) {
    const auto number = [](const QJsonValue& v) { return feed::figureOrGap(v); };
    QList<Row> rows;
    QString date;
    for (const QJsonValue& value : root.value(QLatin1String("entries")).toArray()) {
        const QJsonObject o = value.toObject();
        const QString symbol = o.value(QLatin1String("symbol")).toString();
        if (symbol.isEmpty())
            continue;
        rows.append({symbol, number(o.value(QLatin1String("managed_money_net"))),
                     number(o.value(QLatin1String("managed_money_net_change_wow"))),
                     number(o.value(QLatin1String("managed_money_net_pct_rank"))),
                     number(o.value(QLatin1String("open_interest"))), number(o.value(QLatin1String("producer_net")))});
        if (date.isEmpty())
            date = o.value(QLatin1String("report_date")).toString();
    }
    sortRows(rows);
    m_rows = std::move(rows);
    m_reportDate = date;
}

QList<CotReportWindow::Row> CotReportWindow::displayRows(int* pinned) const {
    QList<Row> rows = m_rows;
    int at = -1;
    if (!m_linkedRoot.isEmpty()) {
        for (int i = 0; i < rows.size(); ++i) {
            if (rows.at(i).symbol.compare(m_linkedRoot, Qt::CaseInsensitive) == 0) {
                at = i;
                break;
            }
        }
    }
    if (at > 0)
        rows.move(at, 0);
    if (pinned)
        *pinned = at >= 0 ? 0 : -1;
    return rows;
}

void CotReportWindow::paintContent(QPainter& p, const QRect& rect) {
    using filings::span;
    const int H = rect.height();
    const int top = paintFrame(p, rect, "COT \u2014 MANAGED MONEY", "COT data unavailable: %1",
                               "Awaiting Commitments of Traders weekly report\u2026");
    if (top < 0)
        return;

    const QFont base = p.font();
    p.setFont(wire::font(base, 8.5, 700));
    p.setPen(kAccent);
    const int hy0 = top + 4;
    const int hy1 = top + 22;
    // The columns are placed left to right once; an Arabic desk reads them from the right.
    const dense::TableSpan side = dense::tableSpan(p, 0, rect.width());
    const auto cell = [&side](int x1, int y1, int x2, int y2) { return side.box(filings::span(x1, y1, x2, y2)); };
    const Qt::Alignment right = side.align(Qt::AlignRight | Qt::AlignVCenter);
    const Qt::Alignment left = side.align(Qt::AlignLeft | Qt::AlignVCenter);
    // A head longer than its column in the trader's language ("Produtores líquido") is set
    // smaller to fit; drawn as it was, it ran into the head before it.
    dense::fittedCaption(p, cell(10, hy0, 79, hy1), left, tr_("Symbol"));
    dense::fittedCaption(p, cell(80, hy0, 189, hy1), right, tr_("MM Net"));
    dense::fittedCaption(p, cell(190, hy0, 279, hy1), right, tr_("\u0394WoW"));
    dense::fittedCaption(p, cell(280, hy0, 354, hy1), right, tr_("%Rank"));
    dense::fittedCaption(p, cell(355, hy0, 449, hy1), right, tr_("OI"));
    dense::fittedCaption(p, cell(450, hy0, 564, hy1), right, tr_("Producer Net"));
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(kBorder, 1));
    p.drawLine(cell(10, top + 23, 565, top + 23).topLeft(), cell(10, top + 23, 565, top + 23).topRight());
    p.restore();

    double largestNet = 0;
    double oiLow = 1e18;
    double oiHigh = 0;
    for (const Row& r : m_rows) {
        largestNet = std::max(largestNet, std::fabs(r.mmNet));
        if (r.openInterest > 0) {
            oiLow = std::min(oiLow, r.openInterest);
            oiHigh = std::max(oiHigh, r.openInterest);
        }
    }
    const double oiSpan = oiHigh > oiLow ? oiHigh - oiLow : 1.0;

    int pinned = -1;
    const QList<Row> rows = displayRows(&pinned);
    for (int i = 0; i < rows.size(); ++i) {
        const int y = top + 27 + 20 * i;
        if (y + 20 > H - 17)
            break;
        const int y1 = y + 19;
        const Row& r = rows.at(i);
        dense::zebraRow(p, cell(10, y, 564, y1), i);
        const bool isPinned = i == pinned;
        if (isPinned) {
            p.fillRect(cell(10, y, 564, y1), kBgInput);
            p.fillRect(cell(10, y, 11, y1), kAccent);
        }
        p.setFont(wire::font(base, 9, isPinned ? 700 : 400));
        p.setPen(isPinned ? kAccent : kTextPrimary);
        p.drawText(isPinned ? cell(14, y, 83, y1) : cell(10, y, 79, y1), left, r.symbol.left(8));

        const QColor netColour = signColour(r.mmNet);
        if (!std::isnan(r.mmNet))
            side.paintTurned(p, span(82, y + 2, 187, y1 - 2), [&](const QRect& bar) {
                dense::dataBar(p, bar, largestNet > 0 ? std::fabs(r.mmNet) / largestNet : 0.0, netColour);
            });
        p.setFont(wire::font(base, 9, std::isnan(r.mmNet) ? 400 : 700));
        p.setPen(netColour);
        p.drawText(cell(80, y, 186, y1), right, thousands(r.mmNet));

        const double change = shownThousands(r.mmNetChange);
        p.setFont(wire::font(base, 9, change != 0 && !std::isnan(change) ? 700 : 400));
        p.setPen(signColour(r.mmNetChange));
        p.drawText(cell(190, y, 276, y1), right, thousands(r.mmNetChange));

        const bool ranked = !std::isnan(r.mmNetRank);
        if (ranked)
            dense::heatCell(p, cell(280, y, 354, y1), r.mmNetRank / 100.0);
        p.setFont(wire::font(base, 9, ranked && (r.mmNetRank <= 20 || r.mmNetRank >= 80) ? 700 : 400));
        p.setPen(ranked ? kTextPrimary : kTextMuted);
        p.drawText(cell(280, y, 354, y1), side.align(Qt::AlignCenter),
                   ranked ? numtext::asprintf("%.0f", r.mmNetRank) : numtext::missing());

        const double oiFraction = r.openInterest > 0 ? std::clamp((r.openInterest - oiLow) / oiSpan, 0.0, 1.0) : 0.0;
        side.paintTurned(p, span(357, y + 2, 447, y1 - 2),
                         [&](const QRect& bar) { dense::dataBar(p, bar, oiFraction, kTextMuted); });
        p.setFont(wire::font(base, 8.5, 400));
        p.setPen(kTextMuted);
        p.drawText(cell(355, y, 446, y1), right,
                   std::isnan(r.openInterest) ? numtext::missing() : dense::fmtCompactCount(r.openInterest));

        p.setFont(wire::font(base, 9, std::isnan(r.producerNet) ? 400 : 700));
        p.setPen(signColour(r.producerNet));
        p.drawText(cell(450, y, 561, y1), right, thousands(r.producerNet));
    }
    p.setFont(base);

    QString footer = tr_("COT \u00b7 %1 \u00b7 %Rank = 5y percentile (heat = low\u2192crowded)")
                         .arg(m_reportDate.isEmpty() ? QStringLiteral("\u2014") : m_reportDate);
    if (pinned >= 0)
        footer += QStringLiteral(" \u00b7 linked %1").arg(rows.first().symbol);
    dense::legendFooter(p, rect, footer, {{tr_("MM long"), kLong}, {tr_("MM short"), kShort}}, true);
}

} // namespace quorvane
