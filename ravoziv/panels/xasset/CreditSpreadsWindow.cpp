// The credit conditions table; see CreditSpreadsWindow.h. The change columns are titled by
// what they hold (one day, one week, one month).
#include "panels/xasset/CreditSpreadsWindow.h"

#include <QJsonArray>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "core/Theme.h"
#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "render/RectSpan.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"

namespace quorvane {

namespace {

using paint::span;

} // namespace

CreditSpreadsWindow::CreditSpreadsWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_fetcher(new PanelDataFetcher(this)), m_refreshTimer(new QTimer(this)) {
    setMinimumSize(620, 240);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &CreditSpreadsWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &CreditSpreadsWindow::onFetchFailed);
    connect(m_refreshTimer, &QTimer::timeout, this, &CreditSpreadsWindow::refresh);
    m_refreshTimer->start(60000);
    refresh();
}

void CreditSpreadsWindow::refresh() { feed::fetchWhenVisible(*this, *m_fetcher, QString::fromLatin1(kPath)); }

void CreditSpreadsWindow::showEvent(QShowEvent* event) {
    PerfPanel::showEvent(event);
    refresh();
}

void CreditSpreadsWindow::onFetched(const QByteArray& bytes) {
    const auto root = feed::replyObject(bytes);
    if (!root) {
        onFetchFailed(feed::badJsonText());
        return;
    }
    QList<Row> rows;
    for (const QJsonValue& value : root->value(QLatin1String("rows")).toArray()) {
        const QJsonObject o = value.toObject();
        Row row;
        row.series = o.value(QLatin1String("series")).toString();
        if (row.series.isEmpty())
            continue;
        // A figure the source has not published is a gap: read as 0 it painted a z-score of
        // "+0.00", conditions at their average, and changes of "+0.00", nothing moved.
        row.levelBps = feed::figureOrGap(o.value(QLatin1String("level_bps")));
        row.change1dBps = feed::figureOrGap(o.value(QLatin1String("change_1d_bps")));
        row.change1wBps = feed::figureOrGap(o.value(QLatin1String("change_1w_bps")));
        row.change1mBps = feed::figureOrGap(o.value(QLatin1String("change_1m_bps")));
        row.pct5y = feed::figureOrGap(o.value(QLatin1String("pct_5y")));
        rows.append(row);
    }
    m_rows = rows;
    m_feed.replied(!m_rows.isEmpty());
    markContentDirty();
}

void CreditSpreadsWindow::onFetchFailed(const QString& error) {
    m_feed.failed(error, !m_rows.isEmpty());
    markContentDirty();
}

void CreditSpreadsWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBg);
    const int W = rect.width();
    const int H = rect.height();

    const dense::StatusText status = m_feed.header(!m_rows.isEmpty());
    const int h =
        dense::panelHeader(p, W, QStringLiteral("CREDIT & FINANCIAL CONDITIONS (z-score)"), status.text, status.colour);
    if (m_rows.isEmpty()) {
        // The reason is the network's own words; the sentence around it is the trader's language.
        const QString note = m_feed.offline()
                                 ? tr_("Data unavailable: %1").arg(trShown(feed::failureTextOf(m_feed.status)))
                                 : tr_("Awaiting credit-spread data\u2026");
        dense::honestEmpty(p, span(16, h, W - 17, H - 1), note, true);
        return;
    }

    const int b =
        dense::sectionBanner(p, 10, h + 4, W - 20, QStringLiteral("FINANCIAL CONDITIONS \u2014 SUBINDICES"), 15);

    // The columns are placed left to right once; an Arabic desk reads them from the right, the
    // subindex at the right edge and each change's bar growing the way the row reads. Placed, the
    // cells are drawn left to right, so a change keeps its sign in front.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const auto cell = [&side](int x1, int y1, int x2, int y2) { return side.box(span(x1, y1, x2, y2)); };
    const Qt::LayoutDirection direction = p.layoutDirection();
    p.setLayoutDirection(Qt::LeftToRight);
    QFont titleFont = p.font();
    titleFont.setWeight(QFont::Bold);
    titleFont.setPointSizeF(8);
    p.setFont(titleFont);
    p.setPen(kAccent);
    struct Title {
        QString text;
        int x1, x2;
        Qt::Alignment align;
    };
    const Title titles[] = {
        {tr_("Subindex"), 10, W - 413, Qt::AlignLeft},
        {tr_("Level"), W - 415, W - 332, Qt::AlignRight},
        {QStringLiteral("\u03941D"), W - 331, W - 254, Qt::AlignRight},
        {QStringLiteral("\u03941W"), W - 253, W - 176, Qt::AlignRight},
        {QStringLiteral("\u03941M"), W - 175, W - 98, Qt::AlignRight},
        {tr_("5Y %ile"), W - 97, W - 14, Qt::AlignRight},
    };
    // A head longer than its column in the trader's language ("Percentil 5 años") is set smaller
    // to fit; drawn as it was, it ran into the head before it.
    for (const Title& t : titles)
        dense::fittedCaption(p, cell(t.x1, b + 4, t.x2, b + 21), side.align(t.align | Qt::AlignVCenter), t.text);
    p.setPen(QPen(kBorder, 1));
    p.drawLine(10, b + 22, W - 10, b + 22);

    double scale = 1.0;
    for (const Row& r : m_rows)
        for (const double v : {r.change1dBps, r.change1wBps, r.change1mBps})
            if (std::isfinite(v))
                scale = std::max(scale, std::fabs(v));

    QFont bodyFont = p.font();
    bodyFont.setWeight(QFont::Normal);
    bodyFont.setPointSizeF(9);
    p.setFont(bodyFont);
    const QFontMetrics fm(bodyFont);
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row& r = m_rows.at(i);
        const int y = b + 26 + 20 * i;
        if (y + 20 > H - 17)
            break;
        dense::zebraRow(p, span(10, y, W - 11, y + 19), i, 0.0, 0.0);
        p.setPen(kTextPrimary);
        p.drawText(cell(10, y, W - 417, y + 19), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   fm.elidedText(r.series, Qt::ElideRight, W - 428));
        const auto figure = [](double v) { return std::isnan(v) ? numtext::missing() : numtext::asprintfPlusOnZero("%+.2f", v); };
        if (std::isnan(r.levelBps))
            p.setPen(kTextMuted);
        p.drawText(cell(W - 412, y, W - 332, y + 19), side.align(Qt::AlignRight | Qt::AlignVCenter),
                   figure(r.levelBps));
        const double changes[] = {r.change1dBps, r.change1wBps, r.change1mBps};
        for (int k = 0; k < 3; ++k) {
            const int x = W - 328 + 78 * k;
            const double v = changes[k];
            if (!std::isnan(v))
                side.paintTurned(p, span(x + 2, y + 3, x + 75, y + 16), [&](const QRect& bar) {
                    dense::divergingBar(p, bar, std::clamp(v / scale, -1.0, 1.0));
                });
            // A rise in a spread is a tightening of conditions: the legend's red.
            p.setPen(v > 0.05 ? kShort : v < -0.05 ? kLong : kTextMuted);
            p.drawText(cell(x, y, x + 74, y + 19), side.align(Qt::AlignRight | Qt::AlignVCenter), figure(v));
        }
        const int x = W - 94;
        QString pctText = QStringLiteral("\u2014");
        if (r.pct5y > 0) {
            dense::heatCell(p, cell(x + 2, y + 2, x + 81, y + 17), 1.0 - r.pct5y / 100.0);
            pctText = numtext::asprintf("%.0f%%", r.pct5y);
        }
        p.setPen(r.pct5y > 0 ? kTextPrimary : kTextMuted);
        p.drawText(cell(x, y, x + 80, y + 19), side.align(Qt::AlignRight | Qt::AlignVCenter), pctText);
    }

    p.setLayoutDirection(direction);
    dense::legendFooter(
        p, rect, QStringLiteral("z-score \u00b7 \u0394 = level change \u00b7 5Y %ile heat: loose\u2192tight"),
        {{QStringLiteral("tightening / risk-off"), kShort}, {QStringLiteral("loosening / risk-on"), kLong}});
}

} // namespace quorvane
