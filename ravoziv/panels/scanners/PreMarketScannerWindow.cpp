/*
 * Turns a service reply about market movers into a filtered table with tags and gap bars, and puts
 * a picked symbol on the SymbolBus. read builds the whole list in one go, tagged and sorted, and
 * adoptReply hands the result to adoptRows together with m_rows. The filter leaves m_rows alone: a
 * change only marks the content dirty, and paintFeed then rebuilds m_shown as indices into m_rows.
 * Painting also registers the symbol of each drawn row as a hit, so rowPicked works on a symbol
 * and not on a row number. Missing figures travel as NaN from read to the drawing code, which
 * shows a dash for them.
 */
#include "panels/scanners/PreMarketScannerWindow.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <cmath>

#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/kit/FeedStatus.h"
#include "panels/scanners/wire.h"
#include "render/dense.h"
#include "shell/SymbolBus.h"
#include "core/numtext.h"
#include "data/PanelDataFetcher.h"

namespace quorvane {

namespace {

constexpr int kMoverRowHeight = 18;
// The seven widths add up to kMoverTableWidth (84 + 76 + 110 + 76 + 96 + 70 + 90 = 602), so a
// change to one of them needs a change to the total as well.
constexpr int kMoverColumnWidths[7] = {84, 76, 110, 76, 96, 70, 90};
constexpr int kMoverTableWidth = 602;

const char* const kMoverFilterSheet =
    "QLabel{color:#a0a5aa;font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif;font-size:8pt;}"
    "QComboBox{background:#0a0a0c;color:#f0f0f0;border:1px solid "
    "#1a1a1e;border-radius:0;font-family:'Tahoma','Verdana',"
    "'Segoe UI','Arial',sans-serif;font-size:8pt;padding:1px 6px;}QComboBox:hover{border:1px solid #ff6b35;}"
    "QComboBox::drop-down{border:0;width:14px;}QComboBox QAbstractItemView{background:#0a0a0c;color:#d0d0d0;"
    "selection-background-color:#1a1a1e;border:1px solid #1a1a1e;}";

// Compares the untranslated tag, so it must be given the text tagFor returned and not what tr_
// makes of it. The low, the gap down and the loser have no test of their own and fall through to
// kShort.
QColor moverTagColour(const QString& tag) {
    if (tag.startsWith(QLatin1String("52W Hi")))
        return kLong;
    if (tag == QLatin1String("Unusual"))
        return kAccent;
    if (tag == QLatin1String("Gap Up") || tag == QLatin1String("Gainer"))
        return kLong;
    return kShort;
}

// The fraction as its two-decimal percent writes it: a move under half a basis point reads
// "0.00%", and painted red and tagged a loser it showed a fall the figure does not. Rounded as
// printf rounds it.
double shownFraction(double fraction) { return numtext::asShown(fraction * 100.0, 2) == 0.0 ? 0.0 : fraction; }

// A figure the service did not send (a name with no pre-market trade yet) reads as "—", never 0.
QString moverPercent(double fraction) {
    return std::isnan(fraction) ? wire::dash() : numtext::asprintf("%+.2f%%", shownFraction(fraction) * 100.0);
}
// NaN has to be caught first: NaN >= 0 is false, so a missing figure would otherwise get the
// colour of a fall. The sign is taken from the shown value, so -0.00004 (-0.004 %) prints as
// "+0.00%" and is coloured kLong.
QColor moverSignColour(double fraction) {
    return std::isnan(fraction) ? kTextDimmed : shownFraction(fraction) >= 0 ? kLong : kShort;
}

} // namespace

PreMarketScannerWindow::PreMarketScannerWindow(SymbolBus* bus, QWidget* parent)
    : FeedPanel(*feedSpec("preMarketScanner"), nullptr, parent), m_bus(bus) {
    // The entries stand in the order of the Filter enum, because paintFeed passes the box's index
    // straight to passes. A view added or moved here must be added or moved there too.
    m_filter = wire::filterBar(this, QString::fromLatin1(kMoverFilterSheet),
                               {QStringLiteral("All movers"), QStringLiteral("Gappers Up (\u2265+2%)"),
                                QStringLiteral("Gappers Down (\u2264-2%)"),
                                QStringLiteral("Unusual Volume (RVOL\u22653)"), QStringLiteral("52W Highs")},
                               180);
    connect(m_filter, &QComboBox::currentIndexChanged, this, &PreMarketScannerWindow::onFilterChanged);
    startFeed();
}

// The first matching rule wins, so a name with a 3 % gap and an RVOL of 5 is tagged "Gap Up" and
// not "Unusual". A NaN gap or RVOL fails its comparisons and falls through to the next rule; only
// the change needs an explicit test, since it would otherwise end as "Loser". A change that shows
// as 0.00% counts as a gainer.
QString PreMarketScannerWindow::tagFor(const Mover& m) {
    if (m.hit52wHigh)
        return QStringLiteral(QT_TR_NOOP("52W Hi"));
    if (m.hit52wLow)
        return QStringLiteral(QT_TR_NOOP("52W Lo"));
    if (m.gap >= 0.02)
        return QStringLiteral(QT_TR_NOOP("Gap Up"));
    if (m.gap <= -0.02)
        return QStringLiteral(QT_TR_NOOP("Gap Dn"));
    if (m.rvol >= 3.0)
        return QStringLiteral(QT_TR_NOOP("Unusual"));
    if (std::isnan(m.change))
        return {};
    return shownFraction(m.change) >= 0 ? QStringLiteral(QT_TR_NOOP("Gainer")) : QStringLiteral(QT_TR_NOOP("Loser"));
}

// Tests the figures and not the tag, so a name tagged "52W Hi" with a 3 % gap is also listed under
// GappersUp. The limits repeat those in tagFor and have to move with them. A NaN figure fails its
// view, and an index without a case, such as the -1 of a box with no selection, shows everything.
bool PreMarketScannerWindow::passes(const Mover& m, int filter) {
    switch (filter) {
    case GappersUp:
        return m.gap >= 0.02;
    case GappersDown:
        return m.gap <= -0.02;
    case UnusualVolume:
        return m.rvol >= 3.0;
    case Highs52w:
        return m.hit52wHigh;
    default:
        return true;
    }
}

// Nothing means the reply could not be used; a reply with a list but no usable movers gives an
// empty list instead. An element that is not an object becomes an empty one, has no symbol and is
// skipped.
std::optional<QList<PreMarketScannerWindow::Mover>> PreMarketScannerWindow::read(const QByteArray& body) {
    const QJsonDocument doc = PanelDataFetcher::replyDocument(body);
    if (!doc.isObject())
        return std::nullopt;
    QList<Mover> movers;
    QSet<QString> seen;
    const std::optional<QJsonArray> list = replyList(doc.object(), QStringLiteral("rows"));
    if (!list)
        return std::nullopt;
    for (const QJsonValue& v : *list) {
        const QJsonObject o = v.toObject();
        Mover m;
        m.symbol = o.value(QLatin1String("symbol")).toString();
        // One row per name: a symbol the service sent twice keeps its first row.
        if (m.symbol.isEmpty() || seen.contains(m.symbol))
            continue;
        seen.insert(m.symbol);
        m.lastPrice = feed::figureOrGap(o.value(QLatin1String("last_price")));
        m.change = feed::figureOrGap(o.value(QLatin1String("change_pct")));
        m.gap = feed::figureOrGap(o.value(QLatin1String("gap_pct")));
        m.volume = feed::figureOrGap(o.value(QLatin1String("volume")));
        m.rvol = feed::figureOrGap(o.value(QLatin1String("rvol")));
        m.hit52wHigh = o.value(QLatin1String("hit_52w_hi")).toBool();
        m.hit52wLow = o.value(QLatin1String("hit_52w_lo")).toBool();
        // Kept apart from the tag, which may name something stronger: paintFeed still highlights
        // the RVOL cell of a "Gap Up" name through this flag. It has the same limit as tagFor and
        // the UnusualVolume view.
        m.unusual = m.rvol >= 3.0;
        m.tag = tagFor(m);
        movers.append(m);
    }
    // A name without a gap goes under every gap (NaN in the comparison broke the sort's order),
    // and equal gaps keep the service's order, so a refresh does not swap rows under the pointer.
    const auto size = [](const Mover& m) { return std::isnan(m.gap) ? -1.0 : std::fabs(m.gap); };
    // Gaps of 0.02, none, -0.05 and 0 have the sizes 0.02, -1, 0.05 and 0, so they end up as
    // -0.05, 0.02, 0, none.
    std::stable_sort(movers.begin(), movers.end(), [&](const Mover& a, const Mover& b) { return size(a) > size(b); });
    return movers;
}

bool PreMarketScannerWindow::adoptReply(const QByteArray& body, bool* live) {
    return adoptRows(read(body), m_rows, live);
}

// No new request is needed: the filter is applied while painting, to the rows already held.
void PreMarketScannerWindow::onFilterChanged() { markContentDirty(); }

// Looks at m_rows and not at m_shown. A filter that matches nothing therefore gives a table
// without rows and a MOVERS count of 0, not the waiting text.
QString PreMarketScannerWindow::emptyStateText() const {
    if (!m_rows.isEmpty())
        return {};
    return offlineOr(QStringLiteral(QT_TR_NOOP("Awaiting market movers...")));
}

void PreMarketScannerWindow::paintFeed(QPainter& p, const QRect& rect) {
    const int W = rect.width();
    const int PH = rect.height();
    const QFont base = wire::baseFont();
    p.setFont(base);
    p.fillRect(rect, kBgCard);

    const int filter = m_filter ? m_filter->currentIndex() : 0;
    // Rebuilt on each paint from the current rows and filter. The indices belong to the m_rows of
    // this paint, and their order is the sort order made in read.
    m_shown.clear();
    m_painted = 0;
    for (int i = 0; i < m_rows.size(); ++i)
        if (passes(m_rows[i], filter))
            m_shown.append(i);
    const Mover* top = nullptr;
    const Mover* bottom = nullptr;
    for (const int i : std::as_const(m_shown)) {
        const Mover& m = m_rows[i];
        // A NaN taken as the first extreme would stay there, because no later change compares
        // greater or smaller than it.
        if (std::isnan(m.change))
            continue;
        // The strict comparison keeps the earlier row when changes are equal, which is the one
        // with the larger or an equal gap. With a single figure, top and bottom are the same
        // mover.
        if (!top || m.change > top->change)
            top = &m;
        if (!bottom || m.change < bottom->change)
            bottom = &m;
    }
    QList<dense::HeaderField> fields;
    if (!m_rows.isEmpty()) {
        const auto extreme = [](const Mover* m) {
            return m ? QStringLiteral("%1 %2").arg(m->symbol, moverPercent(m->change)) : QString();
        };
        fields.append({QStringLiteral("MOVERS"), QString::number(m_shown.size()), QColor()});
        fields.append({QStringLiteral("TOP"), extreme(top), top ? moverSignColour(top->change) : kShort});
        fields.append({QStringLiteral("BOTTOM"), extreme(bottom), bottom ? moverSignColour(bottom->change) : kShort});
    }
    p.save();
    // The header is drawn 28 pixels down, and H is measured in that shifted system. After restore
    // the code adds the 28 back: the empty text starts at H + 28 and the banner 8 pixels lower, at
    // H + 36.
    p.translate(0, 28);
    const int H = dense::securityHeader(p, W, QStringLiteral("PRE-MARKET SCANNER"), QString(), fields, headerStatus(),
                                        headerStatusColour(), QString());
    p.restore();
    if (m_rows.isEmpty()) {
        dense::honestEmpty(p, wire::box(0, H + 28, W - 1, PH - 1), emptyStateText());
        return;
    }
    const int B = dense::sectionBanner(p, 10, H + 36, W - 20, QStringLiteral("MOVERS"), 15);
    // Limits only the rule under the headings and the row stripes; the columns keep their fixed
    // widths on a narrow panel.
    const int tableWidth = std::min(W - 20, kMoverTableWidth);
    // The columns are placed left to right once; an Arabic desk reads them from the right, the
    // table at the right edge and each gap bar turned with its row.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    int lefts[7];
    // Running sum from the left margin of 10: the columns start at 10, 94, 170, 280, 356, 452 and
    // 522.
    for (int c = 0, x = 10; c < 7; x += kMoverColumnWidths[c], ++c)
        lefts[c] = x;
    const auto column = [&](int c, int top, int bottom) {
        return wire::box(lefts[c], top, lefts[c] + kMoverColumnWidths[c] - 5, bottom);
    };
    p.setFont(wire::font(base, 7.5, 700));
    p.setPen(kAccent);
    const QString headings[7] = {tr_("Ticker"), tr_("Last"), tr_("Gap %"), tr_("Chg %"),
                                 tr_("Volume"), tr_("RVOL"), tr_("Tag")};
    for (int c = 0; c < 7; ++c)
        dense::fittedCaption(p, side.box(column(c, B, B + 15)),
                             side.align((c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter), headings[c]);
    p.fillRect(side.box(wire::box(10, B + 16, 10 + tableWidth, B + 16)), kBorder);

    m_rowsTop = B + 17;
    m_rowHeight = kMoverRowHeight;
    const QFont regular = wire::font(base, 8.5, 400);
    const QFont bold = wire::font(base, 8.5, 700);
    for (int i = 0; i < m_shown.size(); ++i) {
        const int rowTop = m_rowsTop + kMoverRowHeight * i;
        // The last row may start at PH - 35, which puts its bottom at PH - 18 and leaves the strip
        // below it for the legend footer.
        if (rowTop > PH - 35)
            break;
        const int rowBottom = rowTop + 17;
        const Mover& m = m_rows[m_shown[i]];
        // The hit area spans the panel's full width and the full row height, so neighbouring rows
        // leave no gap between them and the area is the same when the columns are mirrored.
        addHit(QRect(0, rowTop, W, kMoverRowHeight), m.symbol);
        dense::zebraRow(p, side.box(wire::box(10, rowTop, tableWidth + 9, rowBottom)), i);
        wire::cell(p, side, column(0, rowTop, rowBottom), m.symbol, kAccent, bold);
        const auto sent = [](double figure, const QString& text) { return std::isnan(figure) ? wire::dash() : text; };
        wire::cell(p, side, column(1, rowTop, rowBottom), sent(m.lastPrice, numtext::number(m.lastPrice, 'f', 2)),
                   kTextPrimary, regular, Qt::AlignRight);
        // Drawn before the percentage so that the text lies on top. A gap of 8 % fills the bar: 4
        // % gives 0.5, and -12 % is clamped to -1. NaN is kept out because clamp would pass it on.
        if (!std::isnan(m.gap))
            side.paintTurned(
                p, wire::box(lefts[2], rowTop + 1, lefts[2] + 110 - 5, rowTop + 16),
                [&](const QRect& bar) { dense::divergingBar(p, bar, std::clamp(m.gap / 0.08, -1.0, 1.0)); });
        wire::cell(p, side, column(2, rowTop, rowBottom), moverPercent(m.gap), moverSignColour(m.gap), bold,
                   Qt::AlignRight);
        wire::cell(p, side, column(3, rowTop, rowBottom), moverPercent(m.change), moverSignColour(m.change), regular,
                   Qt::AlignRight);
        wire::cell(p, side, column(4, rowTop, rowBottom), sent(m.volume, dense::fmtCompactCount(m.volume)),
                   kTextSecondary, regular, Qt::AlignRight);
        wire::cell(p, side, column(5, rowTop, rowBottom), sent(m.rvol, numtext::asprintf("%.2fx", m.rvol)),
                   m.unusual ? kAccent : kTextSecondary, m.unusual ? bold : regular, Qt::AlignRight);
        // A tag longer than its column in the trader's language ("Gap ribassista") is set smaller
        // to fit; drawn as it was, it ran into the relative volume before it.
        p.setFont(bold);
        // The colour is looked up with the stored English tag; only the caption goes through tr_.
        p.setPen(m.tag.isEmpty() ? kTextDimmed : moverTagColour(m.tag));
        dense::fittedCaption(p, side.box(column(6, rowTop, rowBottom)), side.align(Qt::AlignRight | Qt::AlignVCenter),
                             m.tag.isEmpty() ? wire::dash() : tr_(m.tag));
        // Counts the rows that found room, which may be fewer than m_shown holds.
        ++m_painted;
    }
    p.setFont(base);
    dense::legendFooter(
        p, rect,
        QStringLiteral("Live screener - sorted by |Gap %| - RVOL >= 3x flagged - click a row to chart the "
                       "symbol"),
        {{QStringLiteral("gap up"), kLong},
         {QStringLiteral("gap down"), kShort},
         {QStringLiteral("RVOL>=3"), kAccent}});
}

// Only a left press is passed on to FeedPanel; other buttons end here and pick nothing.
void PreMarketScannerWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        FeedPanel::mousePressEvent(event);
}

// The symbol painted under the press, not the row now at that place: a reply that came after
// the last paint may have reordered the list, and the trader clicked what they saw.
void PreMarketScannerWindow::rowPicked(const QString& symbol) {
    // A symbol that has left the list since the paint is ignored. One that is still in m_rows
    // counts even if the current filter hides it, and without a bus nothing happens.
    if (m_bus && std::any_of(m_rows.begin(), m_rows.end(), [&](const auto& r) { return r.symbol == symbol; }))
        m_bus->setSymbol(symbol);
}

} // namespace quorvane
