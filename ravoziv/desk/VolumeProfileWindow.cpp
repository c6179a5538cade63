// The volume profile panel; see VolumeProfileWindow.h.
#include "desk/VolumeProfileWindow.h"

#include <QFontMetrics>
#include <QList>
#include <QPainter>
#include <QRect>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/Theme.h"
#include "core/numtext.h"
#include "desk/DeskPaint.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "desk/DeskBars.h"
#include "market/FuturesSymbols.h"
#include "market/Instruments.h"
#include "market/PriceText.h"
#include "render/dense.h"
#include "shell/SymbolBus.h"

namespace quorvane {

namespace {


} // namespace

VolumeProfileWindow::VolumeProfileWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_bus(bus) {
    setMinimumSize(280, 320);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (m_bus) {
        m_symbol = m_bus->symbol();
        connect(m_bus, &SymbolBus::symbolChanged, this, &VolumeProfileWindow::onSymbolChanged);
    }
    if (m_symbol.isEmpty())
        m_symbol = QStringLiteral("ES");
    m_symbolKey = deskBarKey(m_symbol);
    m_belowZero = canTradeBelowZero(m_symbol);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &VolumeProfileWindow::onTick);
    m_timer->start(500);
    recompute();
}

void VolumeProfileWindow::onSymbolChanged(const QString& symbol) {
    if (symbol.isEmpty() || symbol == m_symbol)
        return;
    m_symbol = symbol;
    m_symbolKey = deskBarKey(symbol);
    m_belowZero = canTradeBelowZero(symbol);
    m_liveTradePrice = 0.0;
    recompute();
    markContentDirty();
}

void VolumeProfileWindow::onTick() {
    if (!isVisible())
        return;
    recompute();
    markContentDirty();
}

void VolumeProfileWindow::setLastTrade(const QString& symbol, double price, double, bool) {
    if (!isMarketPrice(price, m_belowZero) || !tradeSymbolMatches(m_symbol, symbol) || price == m_liveTradePrice)
        return;
    m_lastPrice = m_liveTradePrice = price;
    markContentDirty();
}

void VolumeProfileWindow::recompute() {
    m_profile = VolumeProfile{};
    m_lastPrice = 0.0;
    m_barCount = 0;
    if (!m_engine)
        return;
    const std::vector<QuorvaneBar> bars = readDecimatedBars(*m_engine, 80, m_symbolKey);
    if (bars.empty())
        return;
    m_profile = computeVolumeProfile(bars);
    m_barCount = int(bars.size());
    m_lastPrice = isMarketPrice(m_liveTradePrice, m_belowZero) ? m_liveTradePrice : bars.back().close;
}

void VolumeProfileWindow::paintContent(QPainter& p, const QRect& rect) {
    const int W = rect.width();
    const int H = rect.height();
    const VolumeProfile& vp = m_profile;
    // Placed left to right once; an Arabic desk reads the profile from the right: the title at the
    // right edge, the price scale at the right and the bars growing leftwards from it, the value
    // area's and the last price's tags at the left. Prices keep their own order either way.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const auto line = [&](int x1, int y, int x2) {
        const QRect placed = side.box(QRect(x1, y, x2 - x1, 1));
        p.drawLine(placed.left(), y, placed.left() + placed.width(), y);
    };
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(rect, kBg);
    p.fillRect(QRect(0, 0, W, 38), kBgInput);
    const QFont base = font();
    p.setFont(deskFont(base, 11, QFont::Bold));
    p.setPen(deskThemed(0xE8ECF2, kTextPrimary));
    p.drawText(side.box(QRect(10, 0, W - 20, 38)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
               tr_("VOL PROFILE  %1").arg(m_symbol));
    if (vp.total <= 0) {
        p.setPen(deskThemed(0x707680, kTextDimmed));
        p.drawText(rect, Qt::AlignCenter, tr_("Waiting for data\u2026"));
        return;
    }
    // Prices print as the symbol's tick writes them.
    const auto price = [this](double v) { return priceStrForSymbol(v, m_symbol); };
    p.setFont(deskFont(base, 9.5, QFont::Normal));
    p.setPen(deskThemed(0xA0A8B0, kTextMuted));
    const double width = vp.width();
    p.drawText(side.box(QRect(0, 0, W - 12, 38)), side.align(Qt::AlignRight | Qt::AlignVCenter),
               tr_("POC %1").arg(price(vp.pocPrice())));
    const double largest = *std::max_element(vp.buckets.begin(), vp.buckets.end());
    if (W <= 68 || H <= 66 || largest <= 0)
        return;
    const int PH = H - 66;
    const double row = PH / 30.0;
    const int BL = W - 68;
    const int RX = W - 12;
    const QColor scale = deskThemed(0x707880, kTextDimmed);
    const QFont small = deskFont(base, 8.5, QFont::Normal);
    p.setFont(small);
    for (int k = 0; k <= 4; ++k) {
        const int y = int(k / 4.0 * PH);
        p.setPen(scale);
        // A coin's eight decimals are wider than the scale's column: set smaller, never cut.
        dense::fittedFigure(p, side.box(QRect(2, y + 37, 52, 14)), side.align(Qt::AlignRight | Qt::AlignVCenter),
                            price(vp.high - k / 4.0 * (vp.high - vp.low)), 0.6);
        p.setPen(QPen(deskThemed(0x1F242A, kBorder), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        line(56, y + 44, RX);
    }
    for (int j = 0; j < VolumeProfile::kBuckets; ++j) {
        const QColor c = j == vp.poc ? kAccent
                         : (j >= vp.valueLow && j <= vp.valueHigh) ? kLong
                                                                    : deskThemed(0x2A3340, kBorderStrong);
        p.fillRect(side.box(QRect(56, 44 + int(row * (29 - j)), int(vp.buckets[std::size_t(j)] / largest * BL),
                                  std::max(1, int(row - 1)))),
                   c);
    }
    const int a = int(row * (29 - vp.valueHigh + 0.5));
    const int b = int(row * (29 - vp.valueLow + 0.5));
    p.setPen(QPen(scale, 1.2, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    line(56, a + 44, RX);
    line(56, b + 44, RX);
    // The last price's tag, drawn over the value area's edges after them: an edge's label whose
    // rows it meets stands left of it, as a price near the value area's high hid "VAH".
    // A market that trades below zero keeps its marker there: crude at -12 sits in its profile.
    const bool tagged = isMarketPrice(m_lastPrice, m_belowZero) && vp.low < vp.high;
    const int tagY = tagged ? int((vp.high - m_lastPrice) / (vp.high - vp.low) * PH) + 44 : 0;
    // The tag keeps its right edge and grows leftwards for a price longer than an index's, as a
    // coin's eight decimals are.
    const QString tagText = tagged ? price(m_lastPrice) : QString();
    const int tagWidth =
        std::max(56, int(std::ceil(QFontMetricsF(deskFont(base, 9, QFont::Bold)).horizontalAdvance(tagText))) + 6);
    const QRect tagRect(W - 16 - tagWidth, tagY - 9, tagWidth, 18);
    // The price's line, drawn after the labels too, breaks under the text of one it crosses.
    QList<std::pair<int, int>> lineGaps;
    p.setPen(deskThemed(0x9098A2, kTextMuted));
    const auto edgeLabel = [&](int top, const QString& text) {
        QRect label(W - 92, top, 78, 14);
        if (tagged && label.top() <= tagRect.bottom() && label.bottom() >= tagRect.top()) {
            label.translate(tagRect.left() - 4 - label.right(), 0);
            if (tagY >= label.top() && tagY <= label.bottom()) {
                const int advance = int(std::ceil(p.fontMetrics().horizontalAdvance(text)));
                lineGaps.append({label.right() + 1 - advance - 3, label.right() + 3});
            }
        }
        dense::fittedFigure(p, side.box(label), side.align(Qt::AlignRight | Qt::AlignVCenter), text);
    };
    edgeLabel(a + 30, tr_("VAH %1").arg(price(vp.low + (vp.valueHigh + 1) * width)));
    edgeLabel(b + 46, tr_("VAL %1").arg(price(vp.low + vp.valueLow * width)));
    p.setPen(QColor(0xFF, 0xC0, 0x40));
    p.setFont(deskFont(base, 9, QFont::Bold));
    const int c = int(row * (29 - vp.poc + 0.5));
    p.drawText(side.box(QRect(60, c + 37, 60, 14)), side.align(Qt::AlignLeft | Qt::AlignVCenter), tr_("POC"));
    p.setFont(small);
    if (tagged) {
        const QColor mc = m_lastPrice < vp.pocPrice() ? kShort : kLong;
        const int y = tagY;
        p.setPen(QPen(mc, 1.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        std::sort(lineGaps.begin(), lineGaps.end());
        int from = 56;
        for (const auto& [gapFrom, gapTo] : lineGaps) {
            if (gapFrom > from)
                line(from, y, gapFrom);
            from = std::max(from, gapTo);
        }
        if (from < RX)
            line(from, y, RX);
        const QRect tag = side.box(tagRect);
        p.fillRect(tag, mc);
        p.setPen(kBgCard);
        p.setFont(deskFont(base, 9, QFont::Bold));
        dense::fittedFigure(p, tag, Qt::AlignCenter, tagText);
    }
    p.setPen(scale);
    p.setFont(small);
    // An Arabic desk reads the line from the right, each counted piece in its own isolate, or a
    // count would join the next piece's word ("80 شريحةً 30") and the volume would lead from the left.
    const QRect footer = side.box(QRect(56, H - 20, W - 68, 18));
    if (side.mirrored) {
        p.save();
        p.setLayoutDirection(Qt::RightToLeft);
        p.drawText(footer, side.align(Qt::AlignLeft | Qt::AlignVCenter), dense::isolatedPieces(footerLine()));
        p.restore();
    } else {
        p.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter, footerLine());
    }
}

QString VolumeProfileWindow::footerLine() const {
    // The bars the profile was built from, which a young series holds fewer of than the 80 read.
    return QStringList{QStringLiteral("\u03A3V %1").arg(numtext::number(m_profile.total, 'f', 0)),
                       trCountArg("1 bar", "%1 bars", m_barCount),
                       trCountArg("%1 bucket", "%1 buckets", VolumeProfile::kBuckets)}
        .join(QStringLiteral("  \u00B7  "));
}

} // namespace quorvane
