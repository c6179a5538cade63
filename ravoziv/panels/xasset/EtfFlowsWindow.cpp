// The ETF flow table; see EtfFlowsWindow.h.
#include "panels/xasset/EtfFlowsWindow.h"

#include <QJsonArray>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "core/Theme.h"
#include "data/PanelDataFetcher.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "core/Translation.h"
#include "core/numtext.h"

namespace quorvane {

namespace {

// Polls the ETF flow endpoint, turns the JSON reply into rows and paints them as an inflow block
// above an outflow block. A refresh comes from the constructor, the minute timer or the panel
// being shown; its answer arrives at onFetched or onFetchFailed. Both end by marking the content
// dirty, and paintContent then draws from m_rows and m_feed alone. The rows are sorted once on
// arrival, so painting only filters them by the sign of the five-day flow. A failure changes the
// feed state but not the rows, which is why old figures stay on screen below the new status.
QRect etfSpan(int x1, int y1, int x2, int y2) { return QRect(QPoint(x1, y1), QPoint(x2, y2)); }

QColor etfFlowColour(double v) { return v > 0.5 ? kLong : v < -0.5 ? kShort : kTextMuted; }

} // namespace

EtfFlowsWindow::EtfFlowsWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_fetcher(new PanelDataFetcher(this)), m_refreshTimer(new QTimer(this)) {
    setMinimumSize(780, 360);
    // Qt no longer clears the background before a paint, so paintContent has to fill its whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The handlers are connected before the first refresh at the end, so no answer can come
    // without a receiver. The fetcher and the timer are children of the panel and are deleted with
    // it.
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &EtfFlowsWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &EtfFlowsWindow::onFetchFailed);
    connect(m_refreshTimer, &QTimer::timeout, this, &EtfFlowsWindow::refresh);
    m_refreshTimer->start(60000);
    refresh();
}

// The input is in millions and the unit is chosen by magnitude, so outflows switch at the same
// point: 250 gives "+250M", 1250 gives "+1.25B" and -1000 gives "-1.00B".
QString EtfFlowsWindow::flowText(double v) {
    if (std::fabs(v) >= 1000)
        return numtext::asprintfPlusOnZero("%+.2fB", v / 1000.0);
    return numtext::asprintfPlusOnZero("%+.0fM", v);
}

void EtfFlowsWindow::refresh() { feed::fetchWhenVisible(*this, *m_fetcher, QString::fromLatin1(kPath)); }

void EtfFlowsWindow::showEvent(QShowEvent* event) {
    PerfPanel::showEvent(event);
    // Asks at once on being shown, rather than leaving the panel to wait up to a minute for the
    // next timer tick.
    refresh();
}

void EtfFlowsWindow::onFetched(const QByteArray& bytes) {
    const auto root = feed::replyObject(bytes);
    if (!root) {
        // An unreadable reply takes the same path as a network failure and returns before m_rows
        // is touched.
        onFetchFailed(feed::badJsonText());
        return;
    }
    QList<Row> rows;
    for (const QJsonValue& value : root->value(QLatin1String("rows")).toArray()) {
        const QJsonObject o = value.toObject();
        Row row;
        row.symbol = o.value(QLatin1String("symbol")).toString();
        // The symbol is the one field a row must have; an entry that is not an object yields an
        // empty one and is dropped here as well.
        if (row.symbol.isEmpty())
            continue;
        row.displayName = o.value(QLatin1String("display_name")).toString();
        // A figure the reply lacks (null, missing, a text) is a gap, painted "—": read as 0 a fund
        // without a quote showed a last price of 0.00 up +0.00%, and one without flows "+0M".
        row.flow1d = feed::figureOrGap(o.value(QLatin1String("flow_1d_musd")));
        row.flow5d = feed::figureOrGap(o.value(QLatin1String("flow_5d_musd")));
        row.flow30d = feed::figureOrGap(o.value(QLatin1String("flow_30d_musd")));
        row.aum = feed::figureOrGap(o.value(QLatin1String("aum_musd")));
        row.lastPrice = feed::figureOrGap(o.value(QLatin1String("last_price")));
        row.changePct = feed::figureOrGap(o.value(QLatin1String("change_pct")));
        rows.append(row);
    }
    // Equal flows keep the reply's order, so a refresh never shuffles ties; a fund without a
    // five-day flow goes last (it stands among the outflows, as a zero flow does).
    const auto size = [](const Row& r) { return std::isnan(r.flow5d) ? -1.0 : std::fabs(r.flow5d); };
    // Sorting by magnitude serves both blocks with one pass: +120, -300, +50 becomes -300, +120,
    // +50, and each block picks its own rows in that order.
    std::stable_sort(rows.begin(), rows.end(), [&size](const Row& a, const Row& b) { return size(a) > size(b); });
    // A readable reply replaces the rows even when it holds none, so an empty list clears the
    // table; the feed state is told which case it was.
    m_rows = rows;
    m_feed.replied(!m_rows.isEmpty());
    markContentDirty();
}

void EtfFlowsWindow::onFetchFailed(const QString& error) {
    m_feed.failed(error, !m_rows.isEmpty());
    markContentDirty();
}

void EtfFlowsWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBg);
    const int W = rect.width();
    const int H = rect.height();
    const dense::StatusText status = m_feed.header(!m_rows.isEmpty());
    const int top =
        dense::panelHeader(p, W, QStringLiteral("ETF FLOWS \u2014 NET CREATIONS"), status.text, status.colour);
    if (m_rows.isEmpty()) {
        // The reason is the network's own words; the sentence around it is the trader's language.
        const QString note = m_feed.offline() ? tr_("ETF flows unavailable: %1").arg(trShown(m_feed.status.mid(10)))
                                              : tr_("Awaiting ETF-flow data\u2026");
        dense::honestEmpty(p, etfSpan(16, top, W - 17, H - 1), note, true);
        return;
    }

    // One scale covers both blocks, so a bar among the outflows can be compared with one among the
    // inflows. The floor of 1.0 keeps the division below from meeting zero when the flows are all
    // zero or missing.
    double scale = 1.0;
    for (const Row& r : m_rows)
        if (std::isfinite(r.flow5d))
            scale = std::max(scale, std::fabs(r.flow5d));
    int y = top + 4;
    int zebra = 0;
    // The figure columns have fixed offsets from N, so extra width goes to the name column. At the
    // minimum width of 780, N is 314 and the last column ends at 766.
    const int N = W - 466;

    QFont headFont = p.font();
    headFont.setWeight(QFont::Bold);
    headFont.setPointSizeF(7.5);
    QFont bodyFont = p.font();
    bodyFont.setWeight(QFont::Normal);
    bodyFont.setPointSizeF(8.5);
    const QFontMetrics bodyMetrics(bodyFont);

    // The columns are placed left to right once; an Arabic desk reads them from the right.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    // Captures y and zebra by reference: the second block starts where the first one stopped, and
    // the stripes carry on across both.
    const auto block = [&](const QString& title, bool inflows) {
        QList<const Row*> rows;
        for (const Row& r : m_rows)
            if ((r.flow5d > 0) == inflows)
                rows.append(&r);
        // A block without funds, or without room for its top, leaves out its banner too.
        if (rows.isEmpty() || y + 35 > H - 17)
            return;
        y = dense::sectionBanner(p, 10, y, W - 20, title, 15);
        p.setFont(headFont);
        p.setPen(kAccentDim);
        const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
        p.drawText(side.box(etfSpan(10, y, N + 9, y + 14)), side.align(Qt::AlignLeft | Qt::AlignVCenter), tr_("ETF"));
        p.drawText(side.box(etfSpan(N + 7, y, N + 88, y + 14)), side.align(right), tr_("1D"));
        p.drawText(side.box(etfSpan(N + 89, y, N + 170, y + 14)), side.align(right), tr_("5D"));
        p.drawText(side.box(etfSpan(N + 171, y, N + 252, y + 14)), side.align(right), tr_("30D"));
        p.drawText(side.box(etfSpan(N + 253, y, N + 328, y + 14)), side.align(right), tr_("AUM"));
        p.drawText(side.box(etfSpan(N + 329, y, N + 392, y + 14)), side.align(right), tr_("Last"));
        p.drawText(side.box(etfSpan(N + 393, y, N + 452, y + 14)), side.align(right), QStringLiteral("\u0394%"));
        y += 15;
        p.setFont(bodyFont);
        for (const Row* r : rows) {
            // Rows that do not fit are left out. As the largest flows come first, those lost are
            // the smallest of the block.
            if (y + 20 > H - 17)
                break;
            dense::zebraRow(p, side.box(etfSpan(10, y, W - 11, y + 19)), zebra++, 0.0, 0.0);
            p.setPen(kTextPrimary);
            p.drawText(
                side.box(etfSpan(10, y, N + 5, y + 19)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                bodyMetrics.elidedText(QStringLiteral("%1  %2").arg(r->symbol, r->displayName), Qt::ElideRight, N - 6));
            // A gap's cell reads the missing mark, muted.
            const auto figure = [&](int x1, int x2, double v, const QColor& pen, const QString& text) {
                const bool gap = std::isnan(v);
                p.setPen(gap ? kTextMuted : pen);
                p.drawText(side.box(etfSpan(x1, y, x2, y + 19)), side.align(right), gap ? numtext::missing() : text);
            };
            figure(N + 10, N + 88, r->flow1d, etfFlowColour(r->flow1d), flowText(r->flow1d));
            const QColor fiveDay = r->flow5d >= 0 ? kLong : kShort;
            // NaN would pass through std::min unchanged, so a gap gets no bar. The bar is painted
            // before the figure so that the text lies on top; with a scale of 400, a flow of -100
            // fills a quarter.
            if (!std::isnan(r->flow5d))
                side.paintTurned(p, etfSpan(N + 94, y + 2, N + 171, y + 17), [&](const QRect& bar) {
                    dense::dataBar(p, bar, std::min(std::fabs(r->flow5d) / scale, 1.0), fiveDay);
                });
            figure(N + 92, N + 170, r->flow5d, fiveDay, flowText(r->flow5d));
            figure(N + 174, N + 252, r->flow30d, etfFlowColour(r->flow30d), flowText(r->flow30d));
            // Assets are held in millions while the formatter is given dollars: 2500 is passed as
            // 2500000000.
            figure(N + 256, N + 328, r->aum, kTextMuted, dense::fmtCompactDollars(r->aum * 1000000.0));
            figure(N + 332, N + 392, r->lastPrice, kTextPrimary, numtext::asprintf("%.2f", r->lastPrice));
            figure(N + 396, N + 452, r->changePct, r->changePct >= 0 ? kLong : kShort,
                   numtext::asprintfPlusOnZero("%+.2f%%", r->changePct));
            y += 20;
        }
        y += 4;
    };
    block(QStringLiteral("INFLOWS"), true);
    block(QStringLiteral("OUTFLOWS"), false);

    dense::legendFooter(p, rect, QStringLiteral("net ETF creations/redemptions \u00b7 bar = 5-day flow magnitude"),
                        {{QStringLiteral("inflow"), kLong}, {QStringLiteral("outflow"), kShort}});
}

} // namespace quorvane
