// The concentration risk window; see ConcentrationRiskWindow.h.
#include "analytics/ConcentrationRiskWindow.h"

#include <QHash>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "analytics/BookFollow.h"
#include "analytics/BookLegs.h"
#include "analytics/portfolio.h"
#include "core/MonoFont.h"
#include "analytics/AnalyticsPaint.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "market/Instruments.h"
#include "render/dense.h"
#include "trading/panels/PositionsModel.h"

namespace quorvane {

namespace {

// The table is built on the first call and shared by later ones. Each symbol stands in one row
// only; a symbol listed twice would keep the sector of the later row, because insert replaces.
const QHash<QString, QString>& sectorTable() {
    static const QHash<QString, QString> table = [] {
        const struct {
            const char* sector;
            std::initializer_list<const char*> symbols;
        } rows[] = {
            {"Tech", {"AAPL", "MSFT", "GOOGL", "NVDA", "META"}},
            {"Consumer", {"AMZN", "TSLA", "WMT", "COST", "KO", "PEP"}},
            {"Financials", {"JPM", "BAC", "GS"}},
            {"Energy", {"XOM", "CVX", "OXY"}},
            {"Healthcare", {"JNJ", "PFE", "UNH"}},
            {"Index", {"SPY", "QQQ", "IWM"}},
            {"Commodity", {"GLD", "SLV", "USO"}},
        };
        QHash<QString, QString> t;
        for (const auto& row : rows)
            for (const char* s : row.symbols)
                t.insert(QString::fromLatin1(s), QString::fromLatin1(row.sector));
        return t;
    }();
    return table;
}

// The weights table's width where the panel has the room for it.
constexpr int kTableWidth = 472;

// Takes a percentage, not a fraction. Both bounds are exclusive: 20.0 still gets the warning
// colour and 10.0 the calm one.
QColor weightColour(double pct) { return pct > 20 ? kShort : (pct > 10 ? kWarning : kLong); }

} // namespace

ConcentrationRiskWindow::ConcentrationRiskWindow(PositionsModel* model, QWidget* parent)
    : PerfPanel(parent), m_model(model) {
    setMinimumSize(320, 460);
    // Qt no longer clears the widget before a paint, so the painting itself has to cover the whole
    // area or old pixels stay behind.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(true);
    QPalette pal = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::Window, kBg);
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // An empty child that fills the layout. It lets the mouse through, so clicks still reach the
    // panel.
    auto* room = new QWidget(this);
    room->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(room);
    // Run once by hand so that the figures exist before the first period. It does not touch
    // m_follow, which is still null here.
    recompute();
    m_follow = new BookFollow(this, model, kPeriodMs, [this] { recompute(); });
}

QString ConcentrationRiskWindow::sectorOf(const QString& symbol) {
    return sectorTable().value(symbol, QStringLiteral("Other"));
}

// From here on loadHoldings no longer reads the model: a later tick weighs this same list again.
void ConcentrationRiskWindow::setHoldings(const QList<Holding>& holdings) {
    m_holdings = holdings;
    m_handedIn = true;
    recompute();
}

// Leaves m_holdings with sectors filled in and sorted largest first, and m_total as their sum. The
// book is read afresh on each call unless a list was handed in.
void ConcentrationRiskWindow::loadHoldings() {
    if (!m_handedIn) {
        // The names of the open book and their exposure.
        m_holdings.clear();
        m_unknown.clear();
        // The pointer turns null when the model is destroyed; the holdings then stay empty and the
        // panel shows its empty state.
        if (m_model) {
            const BookLegs book = bookLegsOf(m_model->legSnapshot());
            m_unknown = book.unknown;
            // Legs are netted per underlying before the absolute value is taken, so a hedge within
            // one name reduces its weight, and a name netting to zero drops out. Between names
            // nothing offsets: +50,000 in one and -50,000 in another count as 50,000 each, 50%
            // apiece.
            for (const portfolio::AggRow& r : portfolio::aggregateByUnderlying(book.legs))
                if (std::fabs(r.dollarDelta) > 1e-9)
                    m_holdings.append({QString::fromStdString(r.underlying), QString(), std::fabs(r.dollarDelta)});
        }
    }
    // Summed from zero each time, since a handed-in list passes through here again on later
    // recomputes.
    m_total = 0.0;
    for (Holding& h : m_holdings) {
        // A sector that came with a handed-in holding is kept; only an empty one is looked up.
        if (h.sector.isEmpty())
            h.sector = sectorOf(h.symbol);
        m_total += h.notional;
    }
    // topShare, top5Share and the painting take the first entry as the largest, so this order must
    // hold whenever they run. Equal notionals keep the order they came in.
    std::stable_sort(m_holdings.begin(), m_holdings.end(),
                     [](const Holding& a, const Holding& b) { return a.notional > b.notional; });
}

void ConcentrationRiskWindow::recompute() {
    loadHoldings();
    if (m_holdings.isEmpty()) {
        // Without this reset a book that has just been closed would go on showing the measures of
        // its last positions.
        m_total = m_gini = m_hhi = 0.0;
        m_weighed = false;
        markContentDirty();
        return;
    }
    std::vector<double> notionals;
    // Passed in the sorted order of m_holdings, as plain dollar amounts; the weighing itself is
    // left to concentrationOf.
    for (const Holding& h : m_holdings)
        notionals.push_back(h.notional);
    const portfolio::ConcentrationFigures f = portfolio::concentrationOf(notionals);
    m_hhi = f.hhi;
    m_gini = f.gini;
    m_weighed = f.weighed;
    markContentDirty();
}

// In percent. The empty test protects front(), and the threshold keeps a near-zero total from
// blowing up the division; both cases give 0, which verdict tells apart through m_weighed.
double ConcentrationRiskWindow::topShare() const {
    return m_holdings.isEmpty() || m_total <= portfolio::kLeastWeighedNotional
               ? 0.0
               : m_holdings.front().notional / m_total * 100.0;
}

double ConcentrationRiskWindow::top5Share() const {
    if (m_total <= portfolio::kLeastWeighedNotional)
        return 0.0;
    double sum = 0.0;
    // With fewer than five names it sums them all, so a book of three names gives 100%.
    for (int i = 0; i < std::min<int>(5, int(m_holdings.size())); ++i)
        sum += m_holdings[i].notional;
    return sum / m_total * 100.0;
}

// Four equal names have weights of 0.25, an HHI of 4 × 0.0625 = 0.25 and so an effective number of
// 4. An HHI of 0 means there are no weights and gives 0 rather than a division by zero.
double ConcentrationRiskWindow::effectiveN() const { return m_hhi > 1e-9 ? 1.0 / m_hhi : 0.0; }

QString ConcentrationRiskWindow::verdict() const {
    // With no weights every share and the HHI are 0, which would read as a perfectly spread book.
    if (!m_weighed)
        return tr_("BOOK TOO SMALL TO WEIGH");
    // The HHI is kept as a fraction and judged in points. Four equal names give 2500 points and a
    // top share of 25%: neither is above the first pair of bounds, but 25 is above 15, so the
    // verdict is moderate.
    const double points = m_hhi * 10000.0;
    if (topShare() > 30 || points > 2500)
        return tr_("HIGHLY CONCENTRATED · single name > 30% or HHI > 2500");
    if (topShare() > 15 || points > 1500)
        return tr_("MODERATELY CONCENTRATED");
    return tr_("WELL DIVERSIFIED");
}

void ConcentrationRiskWindow::paintContent(QPainter& p, const QRect& rect) {
    analyticspaint::beginPaint(p, rect, kBgCard);
    const int w = rect.width();
    const QString title = tr_("Concentration Risk");
    // A book whose every leg was left out is one of unknown weights, never one awaiting positions.
    if (m_holdings.isEmpty() && !m_unknown.isEmpty()) {
        dense::securityHeader(p, w, title, QString(), {{tr_("LEFT OUT"), unknownLegsText(m_unknown), kWarning}},
                              verdict(), kTextMuted);
        return;
    }
    if (m_holdings.isEmpty()) {
        // The header returns the height it took, and what follows is placed below it.
        const int h =
            dense::securityHeader(p, w, title, QString(), {}, tr_("NO LIVE FEED · awaiting positions"), kTextDimmed);
        // Narrower than this, the panel shows its header alone.
        if (w < 140)
            return;
        dense::honestEmpty(p, QRect(QPoint(10, h), QPoint(w - 11, rect.bottom())),
                           tr_("No live feed — awaiting positions…"));
        return;
    }
    const double points = m_hhi * 10000.0;
    const double top = topShare();
    const double top5 = top5Share();
    // Repeats the bounds of verdict(), in the same order. Change them in both places, or the text
    // and its colour will disagree.
    const QColor verdictColour = !m_weighed                  ? kTextMuted
                                 : top > 30 || points > 2500 ? kShort
                                                             : (top > 15 || points > 1500 ? kWarning : kLong);
    const QColor hhiColour = points > 2500 ? kShort : (points > 1500 ? kWarning : kLong);
    const QColor top5Colour = top5 > 70 ? kShort : (top5 > 50 ? kWarning : kLong);
    // An empty value shows as "—": a book too small to weigh has none of these measures.
    const auto measure = [this](const QString& text) { return m_weighed ? text : QString(); };
    QList<dense::HeaderField> fields{{tr_("HHI"), measure(numtext::number(points, 'f', 0)), hhiColour},
                                     {tr_("EFF N"), measure(numtext::number(effectiveN(), 'f', 1)), QColor()},
                                     {tr_("TOP-5"), measure(numtext::asprintf("%.1f%%", top5)), top5Colour}};
    if (!m_unknown.isEmpty())
        fields.append({tr_("LEFT OUT"), unknownLegsText(m_unknown), kWarning});
    const int h = dense::securityHeader(p, w, title, QString(), fields, verdict(), verdictColour);
    if (w < 140)
        return;
    // A QRect made from two points includes both, so the bottom is y + hh - 1 for a height of
    // exactly hh.
    const auto span = [](int x1, int x2, int y, int hh) { return QRect(QPoint(x1, y), QPoint(x2, y + hh - 1)); };
    const QFont body = monoFont(8.5, false);
    const QFont bold = monoFont(8.5, true);
    p.setFont(body);
    p.setPen(kTextMuted);
    dense::fittedCaption(p, span(10, w - 11, h, 14), Qt::AlignLeft | Qt::AlignVCenter,
                         tr_("GINI  %1   ·   TOP NAME  %2  (%3%)")
                             .arg(m_weighed ? numtext::number(m_gini, 'f', 3) : QStringLiteral("—"),
                                  m_holdings.front().symbol,
                                  m_weighed ? numtext::number(top, 'f', 1) : QStringLiteral("—")));
    dense::sectionBanner(p, 10, h + 18, w - 20, tr_("LARGEST WEIGHTS"));
    const int y0 = h + 33;
    // The table is 472 px wide where the panel has the room; in a narrower column (the desk's
    // right one) its columns narrow together, so the weight column stays on screen.
    const int r = std::min(w - 20, kTableWidth);
    // Maps a position in the full 472 px layout to the actual width, keeping the left edge at 10.
    // In a panel 256 px wide r is 236, so 94 becomes 10 + 84 × 236 / 472 = 52. Multiplying before
    // dividing keeps the integer result from collapsing to 0.
    const auto at = [r](int x) { return 10 + (x - 10) * r / kTableWidth; };
    // Only the left and right edges of these rectangles count; cell supplies the row's top and
    // height.
    const QRect symbolCol(at(10), 0, at(94) - at(10) + 1, 1), sectorCol(at(98), 0, at(226) - at(98) + 1, 1),
        notionalCol(at(230), 0, at(358) - at(230) + 1, 1), weightCol(at(362), 0, at(478) - at(362) + 1, 1);
    // An Arabic desk reads the table from the right: each column mirrored with its alignment,
    // each text's own letters setting its direction, so a figure keeps its sign in front.
    const dense::TableSpan side = dense::tableSpan(p, 10, w - 20);
    const auto cell = [&](const QRect& col, int y, int hh) { return side.box(span(col.left(), col.right(), y, hh)); };
    const Qt::Alignment leading = side.align(Qt::AlignLeft | Qt::AlignVCenter);
    const Qt::Alignment trailing = side.align(Qt::AlignRight | Qt::AlignVCenter);
    // Paired with the restore after the rows, so the automatic text direction does not carry over
    // into the footer.
    p.save();
    p.setLayoutDirection(Qt::LayoutDirectionAuto);
    p.setFont(bold);
    p.setPen(kAccent);
    dense::fittedCaption(p, cell(symbolCol, y0, 16), leading, tr_("Symbol"));
    dense::fittedCaption(p, cell(sectorCol, y0, 16), leading, tr_("Sector"));
    dense::fittedCaption(p, cell(notionalCol, y0, 16), trailing, tr_("Notional"));
    dense::fittedCaption(p, cell(weightCol, y0, 16), trailing, tr_("Weight %"));
    p.setPen(QPen(kBorder, 1));
    const QRect rule = side.box(QRect(10, y0 + 16, r + 1, 1));
    p.drawLine(rule.left(), y0 + 16, rule.right(), y0 + 16);
    const QString note = tr_("HHI = Σw² (>2500 concentrated) · effective-N = 1/Σw² · top-5 weight · per-name "
                             ">20% = oversized · sorted by notional");
    const QList<dense::LegendKey> keys{
        {tr_("oversized"), kShort}, {tr_("caution"), kWarning}, {tr_("balanced"), kLong}, {tr_("sector"), kAccentMag}};
    // The footer's height depends on how its text wraps at this width, so it is measured before
    // the rows are drawn. The note, keys and flag must be the same as in the wholeLegendFooter
    // call at the end, or the rows could run into it.
    const int footerTop = rect.height() - 14 * dense::wholeLegendFooterLines(p, rect, note, keys, true) - 3;
    const double largestWeight =
        m_total > portfolio::kLeastWeighedNotional ? m_holdings.front().notional / m_total : 0.0;
    for (int i = 0; i < m_holdings.size(); ++i) {
        const int y = y0 + 19 + 17 * i;
        // A row that would not fit whole is not drawn. As the list is sorted these are the
        // smallest names, and they still count in all the measures above.
        if (y + 17 > footerTop)
            break;
        const Holding& hd = m_holdings[i];
        const double weight = m_total > portfolio::kLeastWeighedNotional ? hd.notional / m_total : 0.0;
        const QColor wc = m_weighed ? weightColour(weight * 100.0) : kTextMuted;
        // The stripe is drawn first, so that the row's texts and bar lie on top of it.
        dense::zebraRow(p, side.box(span(10, r + 9, y, 17)), i);
        p.setFont(bold);
        p.setPen(kAccent);
        dense::fittedCaption(p, cell(symbolCol, y, 17), leading, hd.symbol.left(8));
        p.setFont(body);
        p.setPen(kAccentMag);
        // The sector is stored in English and translated only here, so the stored value does not
        // depend on the desk's language.
        dense::fittedCaption(p, cell(sectorCol, y, 17), leading, tr_(hd.sector));
        p.setPen(kTextSecondary);
        dense::fittedFigure(p, cell(notionalCol, y, 17), trailing,
                            dense::fmtCompactDollars(hd.notional));
        // Drawn before the percentage, which is written over it.
        side.paintTurned(p, QRect(QPoint(weightCol.left() + 2, y + 2), QPoint(weightCol.right() + 1, y + 14)),
                         [&](const QRect& bar) {
                             // The bar is relative to the largest name, not to 100%: with weights
                             // of 40% and 10% the bars fill 1.0 and 0.25 of the column. A book too
                             // small to weigh has a largest weight of 0 and gets empty bars.
                             dense::dataBar(p, bar, largestWeight > 0 ? weight / largestWeight : 0.0, wc);
                         });
        p.setFont(bold);
        p.setPen(wc);
        dense::fittedFigure(p, cell(weightCol, y, 17), trailing,
                            m_weighed ? numtext::asprintf("%.2f%%", weight * 100.0) : QStringLiteral("—"));
    }
    p.restore();
    dense::wholeLegendFooter(p, rect, note, keys, true);
}

} // namespace quorvane
