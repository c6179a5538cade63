// The Treasury buybacks panel; see TreasuryBuybacksWindow.h.
#include "panels/rates/TreasuryBuybacksWindow.h"

#include <QFontMetrics>
#include <QJsonArray>
#include <QPainter>

#include <algorithm>

#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/kit/FeedStatus.h"
#include "panels/rates/RatesFormats.h"
#include "render/dense.h"
#include "core/numtext.h"

namespace quorvane {

using rates::span;

TreasuryBuybacksWindow::TreasuryBuybacksWindow(EngineHandle* engine, QWidget* parent)
    : FreshnessPanel(engine, kPath, 21600000, parent) {
    setMinimumSize(380, 280);
}

QString TreasuryBuybacksWindow::normalisedType(const QString& t) {
    if (t.contains(QLatin1String("Nominal")))
        return QStringLiteral("Coupons");
    if (t.contains(QLatin1String("Inflation")) || t == QLatin1String("TIPS"))
        return QStringLiteral("TIPS");
    if (t.contains(QLatin1String("Floating")))
        return QStringLiteral("FRN");
    return t;
}

QColor TreasuryBuybacksWindow::strengthColour(double ratio) {
    if (ratio >= 2)
        return kLong;
    if (ratio < 1)
        return kShort;
    return kTextPrimary;
}

QString TreasuryBuybacksWindow::demandText(double ratio) {
    // The ratio keeps its "×" behind its digits inside a right-to-left sentence ("×2.3" otherwise);
    // a translation that places the sign elsewhere is filled as it is.
    QString text = tr_("%1\u00d7 demand");
    text.replace(QStringLiteral("%1\u00d7"), numtext::leftToRight(QStringLiteral("%1\u00d7")));
    return text.arg(numtext::asprintf("%.1f", ratio));
}

double TreasuryBuybacksWindow::demandRatio() const {
    return m_totalRedeemed > 0 ? m_totalOffered / m_totalRedeemed : 0.0;
}

bool TreasuryBuybacksWindow::readDocument(const QJsonObject& root) {
    m_ops.clear();
    for (const QJsonValue& v : root.value(QLatin1String("operations")).toArray()) {
        const QJsonObject o = v.toObject();
        Op op;
        op.date = o.value(QLatin1String("date")).toString();
        if (op.date.isEmpty())
            continue;
        op.type = normalisedType(o.value(QLatin1String("security_type")).toString());
        op.maturity = o.value(QLatin1String("maturity_bucket")).toString();
        // An operation whose results are not yet out has no par offered or redeemed: a dash,
        // not 0.0 ($B), which reads as an operation nobody came to.
        op.offered = feed::figureOrGap(o.value(QLatin1String("offered_b")));
        op.redeemed = feed::figureOrGap(o.value(QLatin1String("redeemed_b")));
        const QJsonValue ratio = o.value(QLatin1String("ratio"));
        op.ratioPresent = ratio.isDouble();
        op.ratio = ratio.toDouble();
        m_ops.append(op);
    }
    m_latestDate = root.value(QLatin1String("latest_date")).toString();
    // Totals the reply lacks read as a dash and give no demand line, not "$0.0B" redeemed.
    m_totalOffered = feed::figureOrGap(root.value(QLatin1String("total_offered_b")));
    m_totalRedeemed = feed::figureOrGap(root.value(QLatin1String("total_redeemed_b")));
    return root.value(QLatin1String("data_state")).toString() == QLatin1String("live") && !m_ops.isEmpty();
}

void TreasuryBuybacksWindow::paintContent(QPainter& p, const QRect& rect) {
    static constexpr Frame kFrame{"TREASURY BUYBACKS", "Couldn't reach the buyback feed",
                                  "Awaiting buyback operations\u2026", false, true};
    const int y0 = paintFrame(p, rect, kFrame, kBg);
    if (y0 < 0)
        return;
    const int W = rect.width();
    const int H = rect.height();
    // The reading and the columns are placed left to right once; an Arabic desk reads them from
    // the right: the total at the right edge, the demand at the left.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    p.setFont(uiFont(12, QFont::Bold));
    p.setPen(kTextPrimary);
    dense::fittedFigure(p, side.box(span(10, y0 + 8, W - 11, y0 + 39)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                        numtext::asprintf("$%.1fB", m_totalRedeemed));
    const double d = demandRatio();
    if (d > 0) {
        p.setPen(strengthColour(d));
        p.drawText(side.box(span(10, y0 + 10, W - 11, y0 + 31)), side.align(Qt::AlignRight | Qt::AlignTop),
                   demandText(d));
    }
    p.setFont(uiFont(8));
    p.setPen(kTextDimmed);
    p.drawText(side.box(span(10, y0 + 40, W - 11, y0 + 51)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
               tr_("par redeemed \u00b7 latest operation %1").arg(m_latestDate));
    const int b = dense::sectionBanner(p, 10, y0 + 58, W - 20, QStringLiteral("RECENT OPERATIONS"), 15);

    // "Coupons" is the panel's own word for the nominal securities; TIPS, FRN and the rest are names.
    const auto typeText = [](const Op& op) { return op.type == QLatin1String("Coupons") ? tr_("Coupons") : op.type; };
    // The type column holds its widest type as the desk writes it ("سندات بقسيمة" is wider than
    // "Coupons"), the maturities keeping room for a range beside it.
    int typeRight = 99;
    {
        const QFontMetrics body(uiFont(8));
        int widest = 0;
        for (const Op& op : m_ops)
            widest = std::max(widest, body.horizontalAdvance(typeText(op)));
        typeRight = std::clamp(48 + widest + 3, 99, std::max(99, W - 155 - 90));
    }
    struct Head {
        QString text;
        int x1, x2;
        Qt::Alignment align;
    };
    const Head heads[] = {
        {tr_("DATE"), 10, 47, Qt::AlignLeft},
        {tr_("TYPE"), 48, typeRight, Qt::AlignLeft},
        {tr_("MATURITY"), typeRight + 1, W - 151, Qt::AlignLeft},
        {tr_("OFFER"), W - 150, W - 105, Qt::AlignRight},
        {tr_("REDEEM"), W - 100, W - 55, Qt::AlignRight},
        {tr_("RATIO"), W - 50, W - 11, Qt::AlignRight},
    };
    const auto cell = [&side](int x1, int y1, int x2, int y2) { return side.box(rates::span(x1, y1, x2, y2)); };
    QFont headFont = uiFont(7, QFont::Bold);
    p.setFont(headFont);
    p.setPen(kTextMuted);
    for (const Head& h : heads)
        p.drawText(cell(h.x1, b + 1, h.x2, b + 12), side.align(h.align | Qt::AlignVCenter), h.text);

    int r = b + 14;
    for (qsizetype i = 0; i < m_ops.size(); ++i, r += 17) {
        if (r > H - 34)
            break;
        const Op& op = m_ops[i];
        dense::zebraRow(p, cell(10, r, W - 11, r + 16), int(i), 0, 0);
        p.setFont(uiFont(8));
        p.setPen(kTextDimmed);
        p.drawText(cell(10, r, 47, r + 16), side.align(Qt::AlignLeft | Qt::AlignVCenter), rates::shortDate(op.date));
        p.setPen(op.type == QLatin1String("TIPS") ? kChart4 : kTextMuted);
        p.drawText(cell(48, r, typeRight, r + 16), side.align(Qt::AlignLeft | Qt::AlignVCenter), typeText(op));
        p.setPen(kTextPrimary);
        p.drawText(cell(typeRight + 1, r, W - 155, r + 16), side.align(Qt::AlignLeft | Qt::AlignVCenter), op.maturity);
        p.setPen(kTextMuted);
        dense::fittedFigure(p, cell(W - 150, r, W - 105, r + 16), side.align(Qt::AlignRight | Qt::AlignVCenter),
                            numtext::asprintf("%.1f", op.offered));
        p.setPen(kTextPrimary);
        dense::fittedFigure(p, cell(W - 100, r, W - 55, r + 16), side.align(Qt::AlignRight | Qt::AlignVCenter),
                            numtext::asprintf("%.1f", op.redeemed));
        p.setFont(uiFont(8, QFont::Bold));
        p.setPen(op.ratioPresent ? strengthColour(op.ratio) : kTextMuted);
        dense::fittedFigure(p, cell(W - 50, r, W - 11, r + 16), side.align(Qt::AlignRight | Qt::AlignVCenter),
                            op.ratioPresent ? numtext::asprintf("%.1f\u00d7", op.ratio) : QStringLiteral("\u2014"));
    }
    dense::legendFooter(p, rect,
                        QStringLiteral("par offered vs redeemed ($B) \u00b7 ratio = offered \u00f7 redeemed (demand)"),
                        {{QStringLiteral("strong"), kLong}, {QStringLiteral("soft"), kShort}}, false);
}

} // namespace quorvane
