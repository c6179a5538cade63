// The quad chart; see MultiChartWindow.h.
#include "desk/MultiChartWindow.h"

#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QPainter>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Theme.h"
#include "core/Translation.h"
#include "market/PriceText.h"
#include "desk/DeskPaint.h"
#include "data/PanelDataFetcher.h"
#include "market/ChartFetchSymbol.h"
#include "render/TextPlace.h"
#include "render/dense.h"
#include "shell/SymbolBus.h"

namespace quorvane {

namespace {

const QString kConnecting = QStringLiteral("Connecting\u2026");

} // namespace

MultiChartWindow::MultiChartWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_bus(bus) {
    setMinimumSize(620, 480);
    setAttribute(Qt::WA_OpaquePaintEvent);
    const char* resolutions[] = {"1m", "5m", "15m", "1h"};
    for (int i = 0; i < 4; ++i) {
        Cell& c = m_cells[std::size_t(i)];
        c.resolution = QString::fromLatin1(resolutions[i]);
        c.status = LocaleText::fromEnglish(kConnecting);
        c.fetcher = new PanelDataFetcher(this);
        connect(c.fetcher, &PanelDataFetcher::fetched, this,
                [this, i](const QByteArray& body) { ingestCell(i, body); });
        connect(c.fetcher, &PanelDataFetcher::failed, this, [this, i](const QString&) { cellFailed(i); });
    }
    if (m_bus) {
        m_symbol = m_bus->symbol();
        connect(m_bus, &SymbolBus::symbolChanged, this, &MultiChartWindow::onSymbolChanged);
    }
    if (m_symbol.isEmpty())
        m_symbol = QStringLiteral("ES");
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &MultiChartWindow::refresh);
    m_timer->start(30000);
    refresh();
}

void MultiChartWindow::refresh() {
    if (!isVisible())
        return;
    const QString symbol = QString::fromUtf8(QUrl::toPercentEncoding(chartFetchSymbol(m_symbol)));
    for (Cell& c : m_cells)
        c.fetcher->fetch(QStringLiteral("/api/chart?symbol=%1&resolution=%2").arg(symbol, c.resolution), 9000);
}

void MultiChartWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

void MultiChartWindow::onSymbolChanged(const QString& symbol) {
    if (symbol.isEmpty() || symbol == m_symbol)
        return;
    m_symbol = symbol;
    for (Cell& c : m_cells) {
        // Hidden, no new request replaces the old symbol's: its answer would land under the new one.
        c.fetcher->abandon();
        c.opens.clear();
        c.highs.clear();
        c.lows.clear();
        c.closes.clear();
        c.status = LocaleText::fromEnglish(kConnecting);
    }
    update();
    refresh();
}

void MultiChartWindow::cellFailed(int index) {
    Cell& c = m_cells[std::size_t(index)];
    c.status = LocaleText::fromEnglish(c.closes.empty() ? "NO LIVE FEED" : "STALE");
    update();
}

void MultiChartWindow::ingestCell(int index, const QByteArray& body) {
    if (index < 0 || index > 3)
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject()) {
        cellFailed(index);
        return;
    }
    const QJsonArray ohlc = doc.object().value(QLatin1String("ohlc")).toArray();
    Cell& c = m_cells[std::size_t(index)];
    c.opens.clear();
    c.highs.clear();
    c.lows.clear();
    c.closes.clear();
    // The last sixty bars with all four prices: a price the service sent as null or left out is
    // no price of 0, which stretched the pane's scale down to zero and flattened every candle.
    std::vector<QJsonObject> kept;
    for (qsizetype i = ohlc.size() - 1; i >= 0 && kept.size() < 60; --i) {
        const QJsonObject o = ohlc.at(i).toObject();
        const auto sound = [&o](const char* name) {
            const QJsonValue v = o.value(QLatin1String(name));
            return v.isDouble() && std::isfinite(v.toDouble());
        };
        if (sound("open") && sound("high") && sound("low") && sound("close") &&
            o.value(QLatin1String("high")).toDouble() >= o.value(QLatin1String("low")).toDouble())
            kept.push_back(o);
    }
    for (auto o = kept.rbegin(); o != kept.rend(); ++o) {
        c.opens.push_back(o->value(QLatin1String("open")).toDouble());
        c.highs.push_back(o->value(QLatin1String("high")).toDouble());
        c.lows.push_back(o->value(QLatin1String("low")).toDouble());
        c.closes.push_back(o->value(QLatin1String("close")).toDouble());
    }
    c.status = LocaleText::fromEnglish(c.closes.empty() ? "NO LIVE FEED" : "LIVE");
    update();
}

void MultiChartWindow::setCrosshairFraction(double fraction) {
    if (fraction == m_crosshair)
        return;
    m_crosshair = fraction;
    update();
}

void MultiChartWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(rect(), kBg);
    const int right = width() - 1;
    const int bottom = height() - 1;
    const int cw = (right - 3) / 2;
    const int ch = (bottom - 3) / 2;
    const QRect boxes[4] = {QRect(QPoint(0, 0), QPoint(cw - 1, ch - 1)),
                            QRect(QPoint(cw + 4, 0), QPoint(2 * cw + 3, ch - 1)),
                            QRect(QPoint(0, ch + 4), QPoint(cw - 1, 2 * ch + 3)),
                            QRect(QPoint(cw + 4, ch + 4), QPoint(2 * cw + 3, 2 * ch + 3))};
    const QFont base = font();
    // An Arabic desk reads the grid from the right: the first pane at the top right, each pane's
    // caption at its right edge and its range at its left. A pane's candles keep time running
    // left to right, with the last close tagged at the newest end, on every desk.
    const dense::TableSpan side = dense::tableSpan(p, 0, 2 * cw + 4);
    for (int k = 0; k < 4; ++k) {
        const Cell& c = m_cells[std::size_t(k)];
        const QRect pane = side.box(boxes[k]);
        const int x1 = pane.left();
        const int y1 = pane.top();
        const int x2 = pane.right();
        const int y2 = pane.bottom();
        const TextPlaceScope onPane(p, TextPlaceKind::Plot, QRectF(pane));
        p.fillRect(pane, deskThemed(0x101218, kBgCard));
        p.setPen(QPen(deskThemed(0x23272e, kBorderStrong), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)));
        const QRect strip(QPoint(x1 + 6, y1 + 2), QPoint(x2 - 6, y1 + 19));
        const auto title = [&] {
            p.setFont(deskFont(base, 9.5, QFont::Bold));
            p.setPen(deskThemed(0xe8ecf2, kTextPrimary));
            p.drawText(strip, side.align(Qt::AlignLeft | Qt::AlignVCenter),
                       QStringLiteral("%1 \u00B7 %2").arg(m_symbol, c.resolution));
        };
        const std::size_t n = c.closes.size();
        if (n <= 1) {
            title();
            p.setFont(deskFont(base, 9, QFont::Normal));
            p.setPen(deskThemed(0x707680, kTextDimmed));
            p.drawText(pane, Qt::AlignCenter, c.status.text());
            continue;
        }
        const int plotW = x2 - x1 - 51;
        const int plotH = y2 - y1 - 25;
        if (plotW < 4 || plotH < 4)
            continue;
        const double lo = *std::min_element(c.lows.begin(), c.lows.end());
        const double hi = *std::max_element(c.highs.begin(), c.highs.end());
        // The least pad and span are a ten-thousandth of the price (of a point from a price of 1
        // up): a fixed 0.0001 is three hundred times a coin's whole hour under a cent, and drew
        // its candles as one flat line across the middle.
        const double least = 0.0001 * std::clamp(std::max(std::fabs(lo), std::fabs(hi)), 1e-12, 1.0);
        const double pad = std::max(0.05 * (hi - lo), least);
        const double lo2 = lo - pad;
        const double span = std::max(hi + pad - lo2, least);
        const double left = x1 + 4;
        const double base_ = y2 - 4;
        const double slot = double(plotW) / double(n);
        const double body = std::max(0.7 * slot, 1.0);
        const auto y = [&](double v) { return base_ - (v - lo2) / span * plotH; };
        const auto colourOf = [&c](std::size_t i) { return c.closes[i] >= c.opens[i] ? kLong : kShort; };
        for (std::size_t i = 0; i < n; ++i) {
            const QColor col = colourOf(i);
            const double cx = left + (double(i) + 0.5) * slot;
            p.setPen(QPen(col, 1));
            p.drawLine(QPointF(cx, y(c.highs[i])), QPointF(cx, y(c.lows[i])));
            const double top = std::min(y(c.opens[i]), y(c.closes[i]));
            p.fillRect(QRectF(cx - body / 2, top, body, std::max(std::fabs(y(c.opens[i]) - y(c.closes[i])), 1.0)), col);
        }
        const QColor lastColour = colourOf(n - 1);
        const double ly = y(c.closes.back());
        // The close and the range as the symbol's tick writes them (a coin's eight decimals, a
        // bond's 32nds); the tag keeps its right edge and grows leftwards over the newest candles
        // for a close longer than its 42 px.
        const QString closeText = priceStrForSymbol(c.closes.back(), m_symbol);
        const QFont tagFont = deskFont(base, 9, QFont::Bold);
        const int tagLeft =
            std::min(x2 - 46, x2 - 5 - int(std::ceil(QFontMetricsF(tagFont).horizontalAdvance(closeText))) - 5);
        p.setPen(QPen(lastColour, 1, Qt::DashLine));
        p.drawLine(QPointF(left, ly), QPointF(tagLeft - 2, ly));
        const int t = int(ly - 9);
        const QRect tag(QPoint(tagLeft, t), QPoint(x2 - 5, t + 17));
        p.fillRect(tag, lastColour);
        p.setFont(tagFont);
        p.setPen(currentThemeRef() == Theme::Light ? kTextPrimary : kBgCard);
        {
            const TextPlaceScope atClose(p, TextPlaceKind::Axis);
            p.drawText(tag, Qt::AlignCenter, closeText);
        }
        if (m_crosshair >= 0 && m_crosshair <= 1) {
            QColor accent = kAccent;
            accent.setAlpha(176);
            const double x = left + m_crosshair * plotW;
            p.setPen(QPen(accent, 1, Qt::DashLine));
            p.drawLine(QPointF(x, y1 + 22), QPointF(x, y2 - 4));
        }
        title();
        p.setFont(deskFont(base, 8.5, QFont::Normal));
        p.setPen(deskThemed(0x808892, kTextMuted));
        p.drawText(strip, side.align(Qt::AlignRight | Qt::AlignVCenter),
                   tr_("rng %1").arg(priceDifferenceStr(hi - lo, m_symbol, c.closes.back())));
    }
}

} // namespace quorvane
