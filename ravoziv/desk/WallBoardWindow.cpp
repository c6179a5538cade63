// The wall board; see WallBoardWindow.h.
#include "desk/WallBoardWindow.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "core/DisplayClock.h"
#include "core/Theme.h"
#include "desk/DeskPaint.h"
#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "market/FuturesSymbols.h"
#include "market/Instruments.h"
#include "market/PriceText.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"

namespace quorvane {

namespace {

// Gathers live trades, polled quotes, polled market status and alert fires into members, and
// paints the whole board from them. The handlers store values and ask for a repaint, so paintEvent
// is where a value is judged fresh, stale or missing. Timers started in the constructor poll the
// two endpoints and repaint once a second, but act only while the board is visible, so armOnScreen
// makes the first fetches itself. Symbols should be set before that call, since a quote fetch with
// no rows does nothing. The board never closes itself: it emits exitRequested with a reason and
// leaves the rest to the listener.
QString fireText(const WallBoardWindow::Fire& fire) {
    const AlertEntry& rule = fire.rule;
    if (AlertEntry::isBookAlert(rule)) {
        QString detail = rule.firedDetail.trimmed();
        // The detail is cut at the first two spaces followed by a bracket: "Bid wall  (x3)"
        // becomes "Bid wall". With no such mark indexOf gives -1 and the detail stays whole.
        const qsizetype cut = detail.indexOf(QLatin1String("  ("));
        if (cut > 0)
            detail = detail.left(cut);
        // An empty detail falls back to the rule's summary, so the line is never a bare symbol.
        return detail.isEmpty() ? AlertEntry::ruleSummary(rule) : QStringLiteral("%1  %2").arg(rule.symbol, detail);
    }
    // The threshold the rule asked for comes first and the price that fired it follows the @, both
    // in the symbol's own price format.
    return QStringLiteral("%1 %2 %3  @ %4")
        .arg(rule.symbol, AlertEntry::opLabel(rule.op), priceStrForSymbol(rule.threshold, rule.symbol),
             priceStrForSymbol(fire.price, rule.symbol));
}

} // namespace

WallBoardWindow::WallBoardWindow(QWidget* parent) : QWidget(parent) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // This promises Qt that each paint covers every pixel, which paintEvent keeps by filling the
    // whole rect with kBg before anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Closing only hides the board, so whoever owns it must also delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr_("Wall board"));
    setAccessibleDescription(tr_("Big-type glanceable desk board"));
    m_quoteFetcher = new PanelDataFetcher(this);
    connect(m_quoteFetcher, &PanelDataFetcher::fetched, this, &WallBoardWindow::onQuotes);
    m_statusFetcher = new PanelDataFetcher(this);
    connect(m_statusFetcher, &PanelDataFetcher::fetched, this, &WallBoardWindow::onStatus);
    // A failed status fetch keeps the last state and only marks it stale. Quote failures have no
    // handler here, so the rows simply keep their last quote.
    connect(m_statusFetcher, &PanelDataFetcher::failed, this, [this](const QString&) {
        m_statusFailed = true;
        update();
    });
    // The act is copied into the timer's lambda because the timer outlives this constructor. A
    // hidden board skips the act but its timer keeps running, so work resumes at the next tick
    // after it is shown.
    const auto every = [this](int ms, auto act) {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, act] {
            if (isVisible())
                act();
        });
        timer->start(ms);
    };
    every(20000, [this] { fetchQuoteBasis(); });
    every(30000, [this] { fetchStatus(); });
    // The clock, the countdown and the 15-second freshness of trades change with time alone, so
    // they need a repaint even when no data comes in.
    every(1000, [this] { update(); });
}

void WallBoardWindow::armOnScreen(QScreen* screen) {
    if (!screen)
        return;
    // Set before the window is shown, because onScreenChanged compares against it.
    m_armedScreen = screen;
    // Asking for the id creates the native window; before that windowHandle() would be null and
    // the screen could not be set ahead of show().
    winId();
    if (QWindow* native = windowHandle())
        native->setScreen(screen);
    setGeometry(screen->geometry());
    show();
    raise();
    activateWindow();
    // The timers first fire after 20 and 30 seconds, so without these two fetches a new board
    // would stay empty that long.
    fetchQuoteBasis();
    fetchStatus();
}

void WallBoardWindow::fetchQuoteBasis() {
    if (m_rows.isEmpty())
        return;
    QStringList symbols;
    // Each symbol is encoded on its own and the commas are added afterwards, so "BTC/USD" goes out
    // as "BTC%2FUSD" while the separators stay plain.
    for (const Row& r : m_rows)
        symbols.append(QString::fromUtf8(QUrl::toPercentEncoding(r.symbol)));
    m_quoteFetcher->fetch(QStringLiteral("/api/panels/batch-quote?symbols=%1").arg(symbols.join(QLatin1Char(','))),
                          9000);
}

void WallBoardWindow::fetchStatus() { m_statusFetcher->fetch(QStringLiteral("/api/panels/market-status"), 9000); }

// Builds fresh rows, so earlier trades and quotes are dropped, even for a symbol that stays on the
// list. Rows keep the given order and duplicates are not merged.
void WallBoardWindow::setSymbols(const QList<QString>& symbols) {
    m_rows.clear();
    for (const QString& s : symbols) {
        const QString symbol = s.trimmed();
        // Blank names are skipped before the count is checked, so they do not use up one of the
        // twelve places.
        if (symbol.isEmpty())
            continue;
        if (m_rows.size() >= 12)
            break;
        Row row{symbol};
        // Worked out once per symbol here, then used by paintEvent in every price check for the
        // row.
        row.belowZero = canTradeBelowZero(symbol);
        m_rows.append(row);
    }
    update();
}

void WallBoardWindow::setConnected(bool connected) {
    m_connected = connected;
    update();
}

void WallBoardWindow::setFlowing(bool flowing) {
    m_flowing = flowing;
    update();
}

void WallBoardWindow::setAlertsWired(bool wired) {
    m_alertsWired = wired;
    update();
}

void WallBoardWindow::onTrades(const TradeTickList& trades) {
    // One arrival time serves the whole batch. It comes from the same clock paintEvent reads, so
    // freshness measures time since arrival and not the trade's own stamp.
    const std::int64_t now = fixedOrWallNowMs();
    bool changed = false;
    // There is no early exit: one trade may match several rows, and when a batch holds several
    // trades for a row, the last in the list wins.
    for (const TradeTick& t : trades)
        for (Row& row : m_rows)
            if (tradeSymbolMatches(row.symbol, t.symbol)) {
                row.tradePrice = t.price;
                row.tradeAtMs = now;
                changed = true;
            }
    // A hidden board still stores the prices and only skips the repaint.
    if (changed && isVisible())
        update();
}

void WallBoardWindow::onAlertFired(const AlertEntry& rule, double price) {
    // Newest first, so the trim below drops the oldest: a ninth fire pushes out the first. The
    // time is kept in UTC and put through displayDateTime only when painted.
    m_fires.prepend(Fire{rule, price, QDateTime::fromMSecsSinceEpoch(fixedOrWallNowMs(), QTimeZone::utc())});
    while (m_fires.size() > 8)
        m_fires.removeLast();
    if (isVisible())
        update();
}

void WallBoardWindow::onQuotes(const QByteArray& body) {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    // A reply that is not an object leaves the quotes as they were.
    if (!doc.isObject())
        return;
    for (const QJsonValue& v : doc.object().value(QLatin1String("quotes")).toArray()) {
        const QJsonObject q = v.toObject();
        const QString symbol = q.value(QLatin1String("symbol")).toString();
        for (Row& row : m_rows)
            if (tradeSymbolMatches(row.symbol, symbol)) {
                // A missing or non-numeric field reads as 0.0, the same as a row that was never
                // quoted, and overwrites the earlier value.
                row.quoteLast = q.value(QLatin1String("last")).toDouble();
                row.prevClose = q.value(QLatin1String("prev_close")).toDouble();
            }
    }
    update();
}

void WallBoardWindow::onStatus(const QByteArray& body) {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    // A reply that is not a status is a failure: the last known state stays, marked stale,
    // rather than being wiped to "awaiting".
    if (!doc.isObject()) {
        m_statusFailed = true;
        update();
        return;
    }
    const QJsonObject o = doc.object();
    // An object without a state leaves this empty, and paintEvent then shows AWAITING STATUS.
    m_marketState = o.value(QLatin1String("state")).toString();
    m_nextChangeLabel = o.value(QLatin1String("next_change_label")).toString();
    // A stamp no 64-bit count holds is no stamp (the cast would be undefined).
    const double nextMs = o.value(QLatin1String("next_change_ms")).toDouble();
    m_nextChangeMs = std::fabs(nextMs) < 9.2e18 ? std::int64_t(nextMs) : 0;
    m_statusFailed = false;
    // Anything other than "live", a missing field included, counts as not live: the state is
    // painted dimmed over the EST footer.
    m_dataLive = o.value(QLatin1String("data_state")).toString() == QLatin1String("live");
    update();
}

QString WallBoardWindow::countdownText(std::int64_t d) {
    if (d <= 0)
        return QStringLiteral("\u2014");
    // Hours are neither padded nor wrapped at a day: 93784000 ms gives "26:03:04". Part seconds
    // are cut off, so the last 999 ms read "0:00:00" before the dash takes over.
    return QStringLiteral("%1:%2:%3")
        .arg(d / 3600000)
        .arg((d / 60000) % 60, 2, 10, QLatin1Char('0'))
        .arg((d / 1000) % 60, 2, 10, QLatin1Char('0'));
}

void WallBoardWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        emit exitRequested(QStringLiteral("esc"));
        return;
    }
    QWidget::keyPressEvent(event);
}

void WallBoardWindow::mousePressEvent(QMouseEvent*) { emit exitRequested(QStringLiteral("click")); }

void WallBoardWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // showEvent runs on every show, and the unique connection keeps a second show from emitting
    // the exit twice for one screen change. Connecting here, after armOnScreen has set the screen,
    // also keeps that first placement from counting as a move.
    if (QWindow* native = windowHandle())
        connect(native, &QWindow::screenChanged, this, &WallBoardWindow::onScreenChanged, Qt::UniqueConnection);
}

void WallBoardWindow::onScreenChanged(QScreen* screen) {
    // The reason text matters: WallModeController::disarm keeps the stored record for exactly
    // "screen lost". A board that was never armed ignores screen changes.
    if (m_armedScreen && screen != m_armedScreen)
        emit exitRequested(QStringLiteral("screen lost"));
}

void WallBoardWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const int w = width();
    const int h = height();
    // The unit for every size below. On a board 1080 pixels high u is 20, the header H is 28 and
    // the gap g is 10.
    const double u = h / 54.0;
    const int H = int(u * 1.4);
    const int g = int(u * 0.5);
    const int g2 = g / 2;
    const QFont base = font();
    // Read once, so the clock, the freshness of trades and the countdown agree within one paint.
    const std::int64_t now = fixedOrWallNowMs();
    p.fillRect(rect(), kBg);

    QFont title = deskFont(base, u * 0.55, 700);
    quorvane::setTracking(title, QFont::PercentageSpacing, 118);
    p.setFont(title);
    p.setPen(kAccentDim);
    p.drawText(QRect(int(u), 0, w / 3, H), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("QUORVANE // WALL"));
    const QFont clockFont = deskFont(base, u * 0.55, 700);
    p.setFont(clockFont);
    p.setPen(kTextPrimary);
    const QDateTime nowTime = QDateTime::fromMSecsSinceEpoch(now);
    p.drawText(QRect(QPoint(w / 3, 0), QPoint(2 * (w / 3) - 1, H - 1)), Qt::AlignCenter,
               QStringLiteral("%1   \u00B7   %2 UTC")
                   .arg(displayDateTime(nowTime).toString(QStringLiteral("HH:mm:ss")),
                        nowTime.toUTC().toString(QStringLiteral("HH:mm"))));
    // The flowing flag counts only while connected, so one left true after a disconnect cannot
    // show LIVE.
    const QColor light = m_connected ? (m_flowing ? kLedLive : kLedReconnecting) : kLedOffline;
    const QString lightText = m_connected ? (m_flowing ? tr_("LIVE") : tr_("QUIET")) : tr_("OFFLINE");
    const int r = int(u * 0.35) / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawEllipse(QPoint(w - int(u * 4.4), H / 2), r, r);
    p.setPen(light);
    p.drawText(QRect(w - int(u * 4), 0, int(u * 3.4), H), Qt::AlignLeft | Qt::AlignVCenter, lightText);

    const int T = H + g;
    // The height left under the header with a gap above and below: 1080 - 28 - 20 = 1032. Quotes
    // take all of it; status and alerts share it in the right-hand column.
    const int P = h - H - 2 * g;
    const int q = int((w - 2 * g) * 0.62);
    const QRect quotes(g, T, q - g2, P);
    const QRect status(g + q + g2, T, w - 2 * g - q - g2, int(P * 0.42));
    const QRect alerts(QPoint(status.left(), status.bottom() + g + 1), QPoint(status.right(), quotes.bottom() - 1));
    for (const QRect& panel : {quotes, status, alerts})
        p.fillRect(panel, kBgCard);

    // Quotes.
    if (m_rows.isEmpty()) {
        p.setFont(deskFont(base, u * 0.7, 400));
        p.setPen(kTextDimmed);
        p.drawText(quotes, Qt::AlignCenter, tr_("NO WATCHLIST SYMBOLS"));
    } else {
        const int n = int(m_rows.size());
        // Whole pixels per row, with the remainder left at the bottom: 1032 over 7 rows gives 147
        // each and 3 spare.
        const int R = P / n;
        // The cap keeps a short list from growing huge: twelve rows of 86 pixels would allow 36.1,
        // but the cap at that height is 22.
        p.setFont(deskFont(base, std::min(R * 0.42, u * 1.1), 700));
        for (int i = 0; i < n; ++i) {
            const Row& row = m_rows[i];
            const QRect band(QPoint(quotes.left() + g, T + i * R), QPoint(quotes.right() - g, T + i * R + R - 1));
            p.setPen(kTextPrimary);
            p.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, row.symbol);
            // A trade 14999 ms old is still fresh and one of 15000 ms is not. The test above zero
            // keeps a row that never traded from counting as fresh.
            const bool fresh = row.tradeAtMs > 0 && now - row.tradeAtMs < 15000;
            // Crude through zero and a calendar spread keep their prices below it; the change is
            // read over the size of the previous close, so a rise from -2.00 to -1.00 is +50%.
            const bool quoted = isMarketPrice(row.quoteLast, row.belowZero);
            // A fresh trade comes first, then the polled quote, then an old trade when there is no
            // usable quote. Only the first is painted bright.
            const double price = fresh ? row.tradePrice : quoted ? row.quoteLast : row.tradePrice;
            const bool priced = isMarketPrice(price, row.belowZero);
            p.setPen(fresh ? kTextPrimary : kTextDimmed);
            p.drawText(band, Qt::AlignCenter, priced ? priceStrForSymbol(price, row.symbol) : QStringLiteral("\u2014"));
            // The change is measured from the price on show, so it moves with live trades between
            // quote polls.
            if (priced && isMarketPrice(row.prevClose, row.belowZero)) {
                // Signed and coloured as written: a change that writes as 0.00% is no fall.
                const double pct = numtext::asShown((price - row.prevClose) / std::fabs(row.prevClose) * 100.0, 2);
                p.setPen(pct >= 0 ? kLong : kShort);
                p.drawText(band, Qt::AlignRight | Qt::AlignVCenter, numtext::orMissing(pct, [&] {
                               return QStringLiteral("%1%2%").arg(pct >= 0 ? QStringLiteral("+") : QString(),
                                                                  numtext::number(pct, 'f', 2));
                           }));
            } else {
                p.setPen(kTextDimmed);
                p.drawText(band, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("\u2014"));
            }
        }
    }

    // Market status.
    if (m_marketState.isEmpty()) {
        p.setFont(deskFont(base, u * 0.7, 400));
        p.setPen(kTextDimmed);
        p.drawText(status, Qt::AlignCenter, tr_("AWAITING STATUS"));
    } else {
        // A state that is neither "closed" nor "open" takes the accent colour.
        const QColor stateColour = m_marketState == QLatin1String("closed") ? kShort
                                   : m_marketState == QLatin1String("open") ? kLong
                                                                             : kAccent;
        const bool live = m_dataLive && !m_statusFailed;
        p.setFont(deskFont(base, u * 2.4, 700));
        p.setPen(live ? kAccentEmber : kTextDimmed);
        p.drawText(QRect(QPoint(status.left() + g, status.top() + g),
                         QPoint(status.right() - g, status.bottom() - int(u * 3.4))),
                   Qt::AlignCenter, tr_(m_marketState.toUpper()));
        p.setFont(deskFont(base, u * 2.6, 700));
        p.setPen(stateColour);
        // Counted from the stored change time, so it runs on between status polls and shows the
        // dash once that time has passed, until a reply brings a later one.
        p.drawText(QRect(status.left(), status.bottom() - int(u * 3.6), status.width(), int(u * 2.6)), Qt::AlignCenter,
                   countdownText(m_nextChangeMs - now));
        p.setFont(deskFont(base, u * 0.55, 400));
        p.setPen(live ? kTextDimmed : kWarning);
        // Failure is checked first because m_dataLive still holds the answer of the last good
        // reply.
        const QString footer = m_statusFailed ? tr_("STALE \u2014 last known")
                               : m_dataLive   ? m_nextChangeLabel
                                              : tr_("EST \u2014 clock only");
        p.drawText(QRect(status.left(), status.bottom() - int(u), status.width(), int(u * 0.9)), Qt::AlignCenter, footer);
    }

    // Alert fires.
    QFont alertTitle = deskFont(base, u * 0.5, 700);
    quorvane::setTracking(alertTitle, QFont::PercentageSpacing, 118);
    p.setFont(alertTitle);
    p.setPen(kAccentDim);
    p.drawText(QRect(QPoint(alerts.left() + g, alerts.top() + g2), QPoint(alerts.right() - g, alerts.bottom())),
               Qt::AlignLeft | Qt::AlignTop, tr_("ALERT FIRES"));
    // Being unwired wins over having fires: earlier ones stay in m_fires but are hidden until the
    // board is wired again. This branch returns, so anything painted after the alerts would be
    // skipped.
    if (!m_alertsWired || m_fires.isEmpty()) {
        p.setFont(deskFont(base, u * 0.6, 400));
        p.setPen(kTextDimmed);
        p.drawText(alerts, Qt::AlignCenter,
                   m_alertsWired ? tr_("NO FIRES THIS SESSION") : tr_("ALERTS PANEL CLOSED \u2014\nOPEN IT TO ARM"));
        return;
    }
    const QFont fireFont = deskFont(base, u * 0.62, 400);
    p.setFont(fireFont);
    const int pitch = int(u * 1.1);
    int top = alerts.top() + H;
    for (const Fire& fire : m_fires) {
        // Stops at the first row that would not fit whole; as the list is newest first, the oldest
        // are left out.
        if (top + pitch > alerts.bottom())
            break;
        const QRect rowRect(QPoint(alerts.left() + g, top), QPoint(alerts.right() - g, top + pitch - 1));
        p.setPen(kAccent);
        p.drawText(rowRect, Qt::AlignLeft | Qt::AlignVCenter, displayDateTime(fire.firedAt).toString(QStringLiteral("HH:mm")));
        const QRect textRect = rowRect.adjusted(int(u * 2.2), 0, 0, 0);
        p.setPen(kTextPrimary);
        // Measured with the same font the painter uses, so a long line ends in an ellipsis inside
        // the panel.
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(fireFont).elidedText(fireText(fire), Qt::ElideRight, textRect.width()));
        top += pitch;
    }
}

} // namespace quorvane
