// The reverse-repo panel; see NyFedRrpWindow.h.
#include "panels/rates/NyFedRrpWindow.h"

#include <QJsonArray>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "data/PanelDataFetcher.h"
#include "panels/kit/FeedStatus.h"
#include "panels/rates/RatesFormats.h"
#include "panels/rates/RatesTiles.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"

namespace quorvane {

// Fetches the reverse-repo operations, keeps the latest one's figures and the accepted amounts as
// a history, and paints them as a tile, two key-value rows and an area chart. The constructor and
// a timer call refresh; onFetched stores a usable reply, and sends an unusable one to
// onFetchFailed before touching any figure. Both mark the content dirty. Once m_hasData is set,
// paintContent keeps drawing the last good figures through later failures.
NyFedRrpWindow::NyFedRrpWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_fetcher(new PanelDataFetcher(this)), m_refreshTimer(new QTimer(this)),
      m_statusText(feed::connectingText()) {
    setMinimumSize(320, 220);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &NyFedRrpWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &NyFedRrpWindow::onFetchFailed);
    connect(m_refreshTimer, &QTimer::timeout, this, &NyFedRrpWindow::refresh);
    // A repeating 30-minute timer; the call below covers the first half hour.
    m_refreshTimer->start(1800000);
    refresh();
}

void NyFedRrpWindow::refresh() { m_fetcher->fetch(QString::fromLatin1(kPath), 9000); }

// The history runs oldest first, so this compares the earliest known amount with the newest: 100,
// gap, 80 gives kShort. With fewer than two known amounts there is no direction, and the neutral
// text colour is used.
QColor NyFedRrpWindow::trendColour() const {
    const QList<double> held = dense::finiteValues(m_acceptedHistory);
    if (held.size() < 2)
        return kTextPrimary;
    return held.last() >= held.first() ? kLong : kShort;
}

void NyFedRrpWindow::onFetched(const QByteArray& bytes) {
    const auto root = feed::replyObject(bytes);
    if (!root) {
        onFetchFailed(feed::badJsonText());
        return;
    }
    const QJsonArray operations = root->value(QLatin1String("operations")).toArray();
    // A reply with no operations counts as a failure, which also guarantees that at(0) below
    // exists.
    if (operations.isEmpty()) {
        onFetchFailed(QStringLiteral("no operations"));
        return;
    }
    // An operation without a figure is unknown (a dash, a gap in the history), never $0: the
    // facility's take-up can really fall to nothing, so a 0 standing in for a gap would be believed.
    const auto figure = [](const QJsonObject& o, const char* key) { return feed::figureOrGap(o.value(QLatin1String(key))); };
    m_acceptedHistory.clear();
    // The reply is taken as newest first, so walking it backwards puts time left to right:
    // operations A, B, C are stored as C, B, A, and A supplies the latest figures.
    for (qsizetype i = operations.size() - 1; i >= 0; --i)
        m_acceptedHistory.append(figure(operations.at(i).toObject(), "accepted_usd_billions"));
    const QJsonObject latest = operations.at(0).toObject();
    m_latestAcceptedB = figure(latest, "accepted_usd_billions");
    m_stopOutRatePct = figure(latest, "stop_out_rate_pct");
    // A count the operation's record lacks is -1 and reads as a dash: 0 counterparties is a
    // facility nobody used.
    const double counterparties = figure(latest, "counterparty_count");
    // Converting NaN to int is undefined in C++, so the finite test has to come before the cast.
    m_counterpartyCount = std::isfinite(counterparties) ? int(counterparties) : -1;
    m_opDate = latest.value(QLatin1String("op_date")).toString();
    m_hasData = true;
    m_statusText = QStringLiteral("LIVE");
    m_lastFetch = OwnStamp::now();
    m_errorText.clear();
    markContentDirty();
}

void NyFedRrpWindow::onFetchFailed(const QString& error) {
    m_errorText = error;
    m_statusText = feed::failureStatus(m_hasData, error, feed::Separator::EmDash);
    markContentDirty();
}

void NyFedRrpWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBg);
    const int w = rect.width();
    const int H = rect.height();

    dense::StatusText status{m_statusText, kTextMuted};
    if (m_hasData)
        status = dense::freshnessStatus(m_lastFetch, true, m_errorText);
    const int h = dense::panelHeader(p, w, QStringLiteral("REVERSE REPO (RRP)"), status.text, status.colour);
    if (!m_hasData) {
        // The choice of note rests on the status text starting with OFFLINE, so a change to that
        // wording in failureStatus would also change which note appears.
        dense::honestEmpty(p, rates::span(16, h, w - 17, H - 1),
                           m_statusText.startsWith(QLatin1String("OFFLINE"))
                               ? tr_("Couldn't reach the reverse-repo feed")
                               : tr_("Awaiting overnight RRP data"));
        return;
    }

    const QColor trend = trendColour();
    const QString accepted =
        std::isfinite(m_latestAcceptedB) ? rates::dollarsBT(m_latestAcceptedB, 1) : numtext::missing();
    dense::statTile(p, rates::span(10, h + 8, w - 11, h + 59), QStringLiteral("ACCEPTED OVERNIGHT"), accepted, trend);
    // Drawn after the tile and inside the same rectangle, in a band 45 to 56 px below the header.
    // It is given the tile's text as well as its bounds.
    rates::tileSparkline(p, rates::span(10, h + 8, w - 11, h + 59), accepted, h + 45, h + 56, m_acceptedHistory, trend);

    const int c = dense::sectionBanner(p, 10, h + 68, w - 20, QStringLiteral("MARKET CONDITIONS"), 15);
    // Splits the width into two equal cells with 8 px between them: at w = 320, half is 146, the
    // left cell runs from 10 to 155 and the right from 164 to 309.
    const int half = (w - 28) / 2;
    const QRect left = rates::span(10, c + 2, half + 9, c + 20);
    const QRect right = rates::span(half + 18, c + 2, w - 11, c + 20);
    dense::zebraRow(p, left, 0);
    dense::kvRow(p, left, QStringLiteral("stop-out rate"), numtext::asprintf("%.2f%%", m_stopOutRatePct), kTextPrimary);
    dense::zebraRow(p, right, 0);
    dense::kvRow(p, right, QStringLiteral("counterparties"), m_counterpartyCount >= 0 ? QString::number(m_counterpartyCount) : numtext::missing(),
                 m_counterpartyCount >= 0 ? kTextPrimary : kTextMuted);

    const qsizetype n = m_acceptedHistory.size();
    if (n >= 2 && c + 28 < H - 60) {
        const int d = dense::sectionBanner(
            p, 10, c + 28, w - 20, trCountArg("ACCEPTED \u00b7 LAST %1 OP", "ACCEPTED \u00b7 LAST %1 OPS", n), 15, true);
        const int L = 10, R = w - 11, T = d + 2, B = H - 21;
        p.fillRect(rates::span(L, T, R, B), currentThemeRef() == Theme::Light ? kBgChart : QColor(0x07, 0x07, 0x09));
        const QList<double> held = dense::finiteValues(m_acceptedHistory);
        // Only finite amounts are compared, because NaN breaks the ordering max_element relies on.
        const double peak = held.isEmpty() ? 0.0 : *std::max_element(held.cbegin(), held.cend());
        // Leaves headroom above the highest point: a peak of 100 gives a top of 108. When nothing
        // is above zero the scale falls back to 1.08, which avoids dividing by zero.
        const double top = (peak > 0 ? peak : 1.0) * 1.08;
        QColor fill = trend;
        fill.setAlpha(51);
        // The line and its area break at an operation without a figure.
        for (const auto& [first, last] : dense::finiteRuns(m_acceptedHistory)) {
            QPolygonF line;
            // x is measured over the whole history, not over the run, so a run keeps its place in
            // time after a gap: with n = 5, a run starting at index 3 begins three quarters
            // across. The n >= 2 test above keeps n - 1 from being zero.
            for (qsizetype i = first; i <= last; ++i)
                line << QPointF(L + double(i) / double(n - 1) * (R - L + 1),
                                B - m_acceptedHistory.at(i) / top * (B - T + 1));
            // Closes the run down to the baseline at both ends. The area is filled first so that
            // the line lies on top of it.
            QPolygonF area = line;
            area.prepend(QPointF(line.first().x(), B));
            area.append(QPointF(line.last().x(), B));
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawPolygon(area, Qt::OddEvenFill);
            p.setPen(QPen(trend, 1.6));
            p.setBrush(Qt::NoBrush);
            // An amount with gaps on both sides has no segment to draw, so it is marked with a dot
            // instead of vanishing.
            if (line.size() == 1)
                p.drawEllipse(line.first(), 1.6, 1.6);
            else
                p.drawPolyline(line);
        }
    }

    dense::legendFooter(
        p, rect, tr_("daily ON-RRP \u00b7 %1").arg(m_opDate.isEmpty() ? QStringLiteral("\u2014") : m_opDate),
        {{tr_("drained from ~$2.3T peak"), kTextMuted}}, true);
}

} // namespace quorvane
