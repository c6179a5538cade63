// The indicator list; see MetricsPanelWindow.h. It keeps no cached picture: every repaint
// paints it all, and a flash repaints it every 33 ms while it runs.
#include "panels/macro/MetricsPanelWindow.h"

#include <optional>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QTimer>

#include "core/Theme.h"
#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "panels/kit/FeedStatus.h"
#include "panels/macro/macro.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"

namespace quorvane {

// The fetcher and the timer are children of the window, so Qt deletes them with it. The flash
// helper is handed a callback that only calls update(), so an animation step asks for a repaint
// and changes none of the readings.
MetricsPanelWindow::MetricsPanelWindow(EngineHandle* engine, const QString& endpoint, const QString& title,
                                       int refreshMs, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_fetcher(new PanelDataFetcher(this)), m_refreshTimer(new QTimer(this)),
      m_flashes(this, [this] { update(); }), m_endpoint(endpoint), m_title(title),
      m_status(feed::connectingText(true)) {
    setMinimumSize(360, 240);
    // This tells Qt that paintEvent covers every pixel, so the background isn't erased first. The
    // full fillRect there must stay ahead of any early return, or stale pixels would show.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &MetricsPanelWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &MetricsPanelWindow::onFetchFailed);
    connect(m_refreshTimer, &QTimer::timeout, this, &MetricsPanelWindow::refresh);
    m_refreshTimer->start(refreshMs);
    // The first request goes out at once, after the signals are connected; otherwise the list
    // would wait a whole refreshMs for its first data.
    m_fetcher->fetch(m_endpoint, 9000);
}

void MetricsPanelWindow::refresh() { m_fetcher->fetch(m_endpoint, 9000); }

// A reply replaces the list wholesale, so an indicator absent from it disappears. A reply that
// isn't a usable object takes the failure path and leaves the old rows alone.
void MetricsPanelWindow::onFetched(const QByteArray& body) {
    const auto root = feed::replyObject(body);
    if (!root) {
        onFetchFailed(feed::badJsonText());
        return;
    }
    QList<Metric> metrics;
    // A missing or non-array "metrics" yields an empty array, so such a reply still counts as a
    // success and empties the list.
    for (const QJsonValue& v : root->value(QLatin1String("metrics")).toArray()) {
        const QJsonObject o = v.toObject();
        // toString() gives an empty string for anything but a JSON string: a bare number 3.1
        // arrives as empty and is drawn as "-".
        Metric m{o.value(QLatin1String("label")).toString(), o.value(QLatin1String("value")).toString(),
                 o.value(QLatin1String("change")).toString(), o.value(QLatin1String("dir")).toString(),
                 o.value(QLatin1String("level")).toString()};
        // The label is the key under which flashes are recorded and looked up, so an entry without
        // one is dropped.
        if (!m.label.isEmpty())
            metrics.append(m);
    }
    const int64_t now = fixedOrWallNowMs();
    for (const Metric& m : metrics) {
        // An empty value is no reading: it neither flashes nor replaces the one remembered.
        if (m.value.isEmpty())
            continue;
        const int direction = m.dir == QLatin1String("down") ? -1 : m.dir == QLatin1String("up") ? 1 : 0;
        m_flashes.noteChanged(m.label, m.value, direction, now);
    }
    m_metrics = metrics;
    if (m_flashes.anyRecorded())
        m_flashes.startTimer();
    m_status = feed::replyStatus(!m_metrics.isEmpty());
    m_lastOk = OwnStamp::now();
    m_lastError.clear();
    update();
}

// The rows and m_lastOk are left untouched, so the last good readings stay on screen with their
// age still growing beside the error.
void MetricsPanelWindow::onFetchFailed(const QString& error) {
    m_lastError = error;
    m_status = feed::failureStatus(!m_metrics.isEmpty(), error, feed::Separator::Hyphen);
    update();
}

void MetricsPanelWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int W = width();
    const int H = height();
    const int R = W - 1;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect(), kBg);
    // One clock reading serves the whole repaint, so every row's flash is judged at the same
    // instant.
    const int64_t now = fixedOrWallNowMs();

    const int y0 = macro::paintListHeader(p, W, H, m_title, m_status, !m_metrics.isEmpty(), m_lastOk.ageMs(), m_lastError,
                                          QStringLiteral("Awaiting data..."));
    if (y0 < 0)
        return;

    const int y1 = dense::sectionBanner(p, 10, y0 + 4, W - 20, QStringLiteral("INDICATORS"), 15);
    QFont font = p.font();
    font.setWeight(QFont::Normal);
    font.setPointSizeF(8.5);
    QFont bold = font;
    bold.setWeight(QFont::Bold);
    // The columns are placed left to right once; an Arabic desk reads them from the right. The
    // boxes are placed already, so a reading keeps its sign before it ("+0.3%").
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    // Both corners are inclusive, so y to y + 16 is 17 pixels high, matching the row step. At W =
    // 360, R is 359 and the columns span 14-137, 142-255 and 262-345 before side.box places them.
    const auto cell = [&side](int x1, int y1, int x2, int y2) {
        return side.box(QRect(QPoint(x1, y1), QPoint(x2, y2)));
    };
    const Qt::Alignment left = side.align(Qt::AlignLeft | Qt::AlignVCenter);
    const Qt::Alignment right = side.align(Qt::AlignRight | Qt::AlignVCenter);
    const Qt::LayoutDirection desk = p.layoutDirection();
    for (qsizetype i = 0; i < m_metrics.size(); ++i) {
        const int y = y1 + 17 * int(i);
        // The bottom 17 pixels are kept for the footer. At H = 240 a row starting at y = 206 still
        // fits, while one at 207 ends the loop; the remaining rows aren't drawn.
        if (y + 17 > H - 17)
            break;
        const Metric& m = m_metrics[i];
        dense::flashRow(p, cell(10, y, R - 10, y + 16), int(i), m_flashes.endMs(m.label), m_flashes.direction(m.label),
                        now);
        p.setFont(font);
        p.setPen(kAccent);
        p.drawText(cell(14, y, R - 222, y + 16), left, trShown(m.label));
        // Value and change are drawn left to right whatever the desk's direction; it is restored
        // at the end of the row so that the next label follows the desk again.
        p.setLayoutDirection(Qt::LeftToRight);
        p.setFont(bold);
        // The value's colour comes from level and the change's from dir, independently. An unknown
        // or empty level falls back to the primary text colour.
        p.setPen(m.level == QLatin1String("warn")    ? kAccent
                 : m.level == QLatin1String("alert") ? kShort
                                                     : kTextPrimary);
        p.drawText(cell(R - 217, y, R - 104, y + 16), right, m.value.isEmpty() ? QStringLiteral("-") : m.value);
        p.setFont(font);
        p.setPen(macro::directionColour(m.dir, !m.change.isEmpty()));
        p.drawText(cell(R - 97, y, R - 14, y + 16), right, m.change.isEmpty() ? QStringLiteral("-") : m.change);
        p.setLayoutDirection(desk);
    }
    dense::legendFooter(p, rect(), QStringLiteral("macro indicators - latest reading vs prior"),
                        {{QStringLiteral("up"), kLong},
                         {QStringLiteral("down"), kShort},
                         {QStringLiteral("alert"), kShort},
                         {QStringLiteral("warn"), kAccent}},
                        false);
}

} // namespace quorvane
