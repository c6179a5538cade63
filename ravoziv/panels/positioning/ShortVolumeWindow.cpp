// The short-sale volume heat map; see ShortVolumeWindow.h.
#include "panels/positioning/ShortVolumeWindow.h"

#include <QJsonArray>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

#include "core/Theme.h"
#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "panels/filings/filings.h"
#include "panels/research/research.h"
#include "panels/scanners/wire.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"

namespace quorvane {

ShortVolumeWindow::ShortVolumeWindow(EngineHandle* engine, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_fetcher(new PanelDataFetcher(this)), m_refreshTimer(new QTimer(this)),
      m_flashes(this, [this] { update(); }) {
    setMinimumSize(380, 240);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &ShortVolumeWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &ShortVolumeWindow::onFetchFailed);
    connect(m_refreshTimer, &QTimer::timeout, this, &ShortVolumeWindow::refresh);
    m_refreshTimer->start(kRefreshMs);
    refresh();
}

void ShortVolumeWindow::refresh() { m_fetcher->fetch(QString::fromLatin1(kPath), 9000); }

void ShortVolumeWindow::onFetched(const QByteArray& bytes) {
    const auto root = feed::replyObject(bytes);
    if (!root) {
        onFetchFailed(feed::badJsonText());
        return;
    }
    using research::number;
    m_date = root->value(QLatin1String("date")).toString();
    QList<Row> rows;
    for (const QJsonValue& value : root->value(QLatin1String("rows")).toArray()) {
        const QJsonObject o = value.toObject();
        const QString symbol = o.value(QLatin1String("symbol")).toString();
        if (symbol.isEmpty())
            continue;
        rows.append({symbol, number(o.value(QLatin1String("short_pct"))), number(o.value(QLatin1String("exempt_pct"))),
                     number(o.value(QLatin1String("short_vol"))), number(o.value(QLatin1String("total_vol")))});
    }
    const int64_t now = fixedOrWallNowMs();
    for (const Row& r : rows)
        m_flashes.note(r.symbol, r.shortPct, kFlashPoints, now);
    m_rows = std::move(rows);
    if (m_flashes.anyRecorded())
        m_flashes.startTimer();
    m_feed.replied(!m_rows.isEmpty(), now);
    update();
}

void ShortVolumeWindow::onFetchFailed(const QString& error) {
    m_feed.failed(error, !m_rows.isEmpty());
    update();
}

QString ShortVolumeWindow::displayDate(const QString& date) {
    if (date.isEmpty())
        return QStringLiteral("-");
    if (date.size() == 8)
        return QStringLiteral("%1-%2-%3").arg(date.left(4), date.mid(4, 2), date.right(2));
    return date;
}

void ShortVolumeWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintPanel(p, width(), height());
}

void ShortVolumeWindow::paintPanel(QPainter& p, int w, int h) {
    using filings::span;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(QRect(0, 0, w, h), kBg);
    m_hits.clear();
    const int64_t now = fixedOrWallNowMs();

    const bool live = !m_rows.isEmpty() && m_feed.live();
    const dense::StatusText status = live ? dense::freshnessStatus(m_feed.lastOkMs, true, m_feed.lastError, now)
                                          : dense::StatusText{m_feed.status, kTextMuted};
    const int top = dense::panelHeader(p, w, QStringLiteral("SHORT SALE HEAT MAP"), status.text, status.colour);
    if (m_rows.isEmpty()) {
        dense::honestEmpty(p, span(16, top, w - 17, h - 1),
                           m_feed.emptyNote(QStringLiteral("Awaiting daily short-volume file...")));
        return;
    }
    const int B = dense::sectionBanner(p, 10, top + 4, w - 20, QStringLiteral("SHORT % OF CONSOLIDATED VOLUME"), 15);

    const QFont base = p.font();
    p.setFont(wire::font(base, 8, 700));
    p.setPen(kAccentDim);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    p.drawText(span(10, B + 2, 69, B + 15), left, QStringLiteral("Symbol"));
    p.drawText(span(74, B + 2, 133, B + 15), right, tr_("Short%"));
    p.drawText(span(138, B + 2, 203, B + 15), right, tr_("ShortVol"));
    p.drawText(span(208, B + 2, 273, B + 15), right, tr_("TotVol"));
    p.drawText(span(278, B + 2, w - 15, B + 15), right, tr_("Exmpt%"));
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(kBorder, 1));
    p.drawLine(10, B + 17, w - 10, B + 17);
    p.restore();

    double lo = 100;
    double hi = 0;
    for (const Row& r : m_rows) {
        lo = std::min(lo, r.shortPct);
        hi = std::max(hi, r.shortPct);
    }
    const double heatSpan = std::max(hi - lo, 1.0);

    const QFont body = wire::font(base, 9, 400);
    const QFont bold = wire::font(base, 9, 700);
    for (int i = 0; i < m_rows.size(); ++i) {
        const int y = B + 20 + 18 * i;
        if (y > h - 34)
            break;
        const Row& r = m_rows.at(i);
        const int y1 = y + 17;
        const QRect row = span(10, y, w - 11, y1);
        dense::flashRow(p, row, i, m_flashes.endMs(r.symbol), flashSign(r.symbol), now);
        m_hits.append({row, r.symbol});
        p.setFont(bold);
        p.setPen(kTextPrimary);
        p.drawText(span(10, y, 69, y1), left, r.symbol);
        dense::heatCell(p, span(75, y + 1, 136, y + 16), std::clamp((r.shortPct - lo) / heatSpan, 0.0, 1.0));
        const bool heavy = r.shortPct >= 50;
        p.setFont(heavy ? bold : body);
        p.setPen(heavy ? kShort : r.shortPct <= 35 ? kLong : kTextPrimary);
        p.drawText(span(74, y, 133, y1), right, QString::asprintf("%.1f%%", r.shortPct));
        dense::dataBar(p, span(138, y + 1, 203, y + 16), r.totalVolume > 0 ? r.shortVolume / r.totalVolume : 0.0,
                       kShort);
        p.setFont(body);
        p.setPen(kTextMuted);
        p.drawText(span(138, y, 203, y1), right, dense::fmtCompactCount(r.shortVolume));
        p.drawText(span(208, y, 273, y1), right, dense::fmtCompactCount(r.totalVolume));
        p.setPen(r.exemptPct >= 1 ? kAccent : kTextMuted);
        p.drawText(span(278, y, w - 15, y1), right, QString::asprintf("%.1f%%", r.exemptPct));
    }
    p.setFont(base);
    dense::legendFooter(
        p, QRect(0, 0, w, h),
        QStringLiteral(
            "consolidated short volume %1 - heat: low short%-to-high short% - bar = short share - click to chart")
            .arg(displayDate(m_date)),
        {{tr_("rising short"), kShort}, {QStringLiteral("falling"), kLong}}, true);
}

void ShortVolumeWindow::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    for (const auto& [box, symbol] : m_hits) {
        if (box.contains(at)) {
            if (!symbol.isEmpty())
                emit symbolActivated(symbol);
            break;
        }
    }
}

} // namespace quorvane
