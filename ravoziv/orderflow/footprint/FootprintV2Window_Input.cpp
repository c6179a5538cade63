// The footprint window's mouse, wheel, keys, context menu, symbol picker and the hover
// readout of the cell under the pointer.
#include "orderflow/footprint/FootprintFrame.h"
#include "orderflow/footprint/FootprintV2Window.h"

#include "core/Translation.h"
#include "core/numtext.h"
#include "core/prompt.h"
#include "engine_bridge/FootprintV2Workspace.h"
#include "orderflow/flowkit/OrderflowPill.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/skia_text.h"
#include "shell/windows/SymbolSwitcherDialog.h"
#include "market/BarTime.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimeZone>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace quorvane {
namespace {

// An empty rectangle never hits. paintScene empties the chip rectangles at each paint and fills in
// only those the header reports, so a chip that was not drawn takes no clicks.
bool fpHit(const QRectF& r, const QPointF& p) { return r.width() > 0 && r.height() > 0 && r.contains(p); }

} // namespace

// The header is tested first, against the rectangles stored by the last paint. A press that hits a
// chip or the symbol returns early, so it never starts a drag; any other left press does.
void FootprintV2Window::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF p = event->position();
    if (fpHit(m_symbolRect, p)) {
        openSymbolPicker();
        return;
    }
    if (fpHit(m_numChipRect, p)) {
        setNumbersOnlyMode(!m_numbersOnly);
        return;
    }
    if (fpHit(m_gexChipRect, p)) {
        m_gexEnabled = !m_gexEnabled;
        update();
        return;
    }
    // This chip only clears the filter. Setting one needs a size and a ratio, which come from the
    // context menu.
    if (fpHit(m_filterChipRect, p)) {
        if (m_clusterFilterOn)
            setClusterFilter(false, 0, 0);
        return;
    }
    // The readout is dropped when a drag starts, because mouseMoveEvent does not call updateHover
    // while bars are being dragged and the box would stay on a cell that has moved away.
    m_dragging = true;
    m_hoverValid = false;
    m_hoverCol = -1;
    m_hoverTick = 0;
    m_dragLastX = static_cast<float>(p.x());
    m_dragLastY = static_cast<float>(p.y());
    m_dragAccum = 0;
    // The rightmost 56 pixels are the price axis, the strip that paintScene leaves to the right of
    // its grid lines. The choice is made once per press, so a drag that wanders off the axis keeps
    // zooming.
    m_dragOnPriceAxis = p.x() >= m_surfaceWidth - 56;
    QWidget::mousePressEvent(event);
}

void FootprintV2Window::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    // m_barCount is set by paintScene and is 0 without a workspace; there is then nothing to
    // scroll or zoom, and the move is treated as a hover.
    if (m_dragging && m_barCount > 0) {
        const float dx = static_cast<float>(p.x()) - m_dragLastX;
        const float dy = static_cast<float>(p.y()) - m_dragLastY;
        m_dragLastX = static_cast<float>(p.x());
        m_dragLastY = static_cast<float>(p.y());
        if (m_dragOnPriceAxis) {
            // Dragging up magnifies: 26 pixels up gives a factor of 1.1, so a zoom of 1 becomes
            // 1.1. The bounds are the same as for the Ctrl wheel.
            const float zoom = std::clamp((1 - dy / 260) * m_zoomY, 0.2f, 8.0f);
            if (zoom != m_zoomY) {
                m_zoomY = zoom;
                update();
            }
        } else {
            if (dy != 0 && m_panPlotHeight > 1) {
                // m_panY is a fraction of the unzoomed price span, while the screen shows span /
                // zoom. Dividing by the zoom keeps the price under the pointer: 50 pixels on a
                // 500-pixel plot at zoom 2 add 0.05 of the span, which is 0.1 of what is visible
                // and so again 50 pixels.
                m_panY = std::clamp(m_panY + dy / m_panPlotHeight / std::max(m_zoomY, 0.2f), -2.0f, 2.0f);
                update();
            }
            // Dragging left moves towards newer bars. Pixels short of a whole column are kept for
            // the next move: with a step of 24, 60 collected pixels scroll 2 bars and leave 12.
            m_dragAccum -= dx;
            // The floor of 8 pixels keeps the divisor positive in a very narrow window and stops
            // thin columns from racing past.
            const float step = std::max(m_columnStep, 8.0f);
            const qint64 g = static_cast<qint64>(m_dragAccum / step);
            if (g != 0) {
                m_dragAccum -= static_cast<float>(g) * step;
                // The start index that shows the newest bars, worked out with the same limits as
                // in paintScene. With 100 bars and 40 shown it is 60; with fewer bars than the
                // view holds it is 0.
                const qint64 lastStart = m_barCount - std::min<qint64>({std::max(m_visibleBars, 4), m_barCount, 60});
                // While the view follows the latest bar, m_scrollStart may be out of date, so the
                // drag counts from the position really on screen.
                const qint64 current = m_followLatest ? lastStart : std::clamp<qint64>(m_scrollStart, 0, lastStart);
                const qint64 next = std::clamp<qint64>(current + g, 0, lastStart);
                if (next != current || m_followLatest) {
                    m_scrollStart = next;
                    // Scrolling back to the end turns following on again, so new bars come into
                    // view. Anywhere else the start index stays fixed while bars are added behind
                    // it.
                    m_followLatest = next >= lastStart;
                    update();
                }
            }
        }
    } else if (updateHover(p)) {
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void FootprintV2Window::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
        m_dragOnPriceAxis = false;
    }
    QWidget::mouseReleaseEvent(event);
}

// Resets zoom, pan, bar count and scroll together. QWidget's handler then calls mousePressEvent,
// so the second press still reaches the chips or starts a drag, and it does so on the reset view.
void FootprintV2Window::mouseDoubleClickEvent(QMouseEvent* event) {
    m_visibleBars = 40;
    m_scrollStart = 0;
    m_followLatest = true;
    m_dragAccum = 0;
    m_zoomY = 1;
    m_panY = 0;
    update();
    QWidget::mouseDoubleClickEvent(event);
}

// Repaints only if a readout was showing, so leaving an idle window costs nothing.
void FootprintV2Window::leaveEvent(QEvent* event) {
    if (m_hoverValid) {
        m_hoverValid = false;
        m_hoverCol = -1;
        m_hoverTick = 0;
        update();
    }
    QWidget::leaveEvent(event);
}

void FootprintV2Window::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // A purely horizontal turn has no vertical delta and is left to the base class.
    if (delta == 0) {
        QWidget::wheelEvent(event);
        return;
    }
    // One usual notch of 120 gives 0.3. Turned up, it takes 40 bars to 28, or with Ctrl a zoom of
    // 1 to 1.3; turned down, it takes 40 bars to 52.
    const double d = delta / 400.0;
    if (event->modifiers() & Qt::ControlModifier) {
        const float zoom = std::clamp(static_cast<float>((1 + d) * m_zoomY), 0.2f, 8.0f);
        if (zoom != m_zoomY) {
            m_zoomY = zoom;
            update();
        }
    } else {
        // A fast turn of 400 or more makes the factor zero or negative; the clamp then leaves 4
        // bars.
        const int bars = std::clamp(static_cast<int>(std::round((1 - d) * m_visibleBars)), 4, 60);
        if (bars != m_visibleBars) {
            m_visibleBars = bars;
            update();
        }
    }
    event->accept();
}

void FootprintV2Window::keyPressEvent(QKeyEvent* event) {
    // G and N do the same as the GEX and NUM chips. Other keys go to the base class so that a
    // parent widget can still handle them.
    if (event->key() == Qt::Key_G) {
        m_gexEnabled = !m_gexEnabled;
        update();
        event->accept();
    } else if (event->key() == Qt::Key_N) {
        setNumbersOnlyMode(!m_numbersOnly);
        event->accept();
    } else {
        QWidget::keyPressEvent(event);
    }
}

// Built anew on each call, so that the check marks, the clear entry and the thresholds in the
// captions match the current state. The window is its parent, but the caller should delete it
// after use, or menus pile up until the window goes.
QMenu* FootprintV2Window::buildContextMenu() {
    auto* menu = new QMenu(this);
    QAction* find = menu->addAction(QStringLiteral("Find clusters\u2026"));
    connect(find, &QAction::triggered, this, [this] {
        bool ok = false;
        const int size = prompt::getInt(
            this, tr_("Find clusters"), tr_("Minimum cell size (buy + sell contracts):"),
            m_clusterMinSize > 0 ? static_cast<int>(m_clusterMinSize) : 100, 0, 100000000, 10, &ok);
        // Cancelling either prompt leaves the filter as it was; nothing is applied until both
        // answers are in.
        if (!ok)
            return;
        const int ratio =
            prompt::getInt(this, tr_("Find clusters"),
                           tr_("Minimum imbalance (N:1, one side vs the other; 1 = size only):"),
                           static_cast<int>(std::max(m_clusterMinRatio, 1.0)), 1, 1000, 1, &ok);
        if (!ok)
            return;
        // Size 0 with ratio 1 sets no condition at all, so these answers switch a running filter
        // off instead of starting one that excludes nothing.
        if (size > 0 || ratio > 1)
            setClusterFilter(true, size, ratio);
        else if (m_clusterFilterOn)
            setClusterFilter(false, 0, 0);
    });
    menu->addSeparator();
    // The texts are only marked for translation here and are translated when the entry is added. A
    // size of 0 or a ratio of 1 leaves that condition open.
    const struct {
        const char* text;
        double size, ratio;
    } presets[] = {{QT_TR_NOOP("Big clusters (>= 100)"), 100, 1},
                   {QT_TR_NOOP("Strong imbalance (>= 3:1)"), 0, 3},
                   {QT_TR_NOOP("Big + imbalanced (>= 100, 3:1)"), 100, 3}};
    for (const auto& pr : presets) {
        // Copied into locals because the lambda runs long after the array and the loop reference
        // are gone.
        const double size = pr.size, ratio = pr.ratio;
        connect(menu->addAction(tr_(pr.text)), &QAction::triggered, this,
                [this, size, ratio] { setClusterFilter(true, size, ratio); });
    }
    if (m_clusterFilterOn) {
        menu->addSeparator();
        connect(menu->addAction(QStringLiteral("Clear cluster filter")), &QAction::triggered, this,
                [this] { setClusterFilter(false, 0, 0); });
    }
    menu->addSeparator();
    QMenu* view = menu->addMenu(tr_("Cell view"));
    const struct {
        const char* text;
        CellView v;
    } views[] = {{QT_TR_NOOP("Bid \u00d7 Ask (sell | buy)"), CellView::BidAsk},
                 {QT_TR_NOOP("Delta (buy \u2212 sell)"), CellView::Delta},
                 {QT_TR_NOOP("Total (buy + sell)"), CellView::Total}};
    for (const auto& e : views) {
        QAction* a = view->addAction(tr_(e.text));
        a->setCheckable(true);
        a->setChecked(m_cellView == e.v);
        const CellView v = e.v;
        connect(a, &QAction::triggered, this, [this, v] { setCellView(v); });
    }
    menu->addSeparator();
    const QString who = m_symbol.isEmpty() ? tr_("this symbol") : m_symbol;
    // The three values go into one arg call, which replaces all the markers in a single pass, so a
    // percent sign in a symbol cannot be taken for a marker.
    QAction* marks =
        menu->addAction(tr_("Imbalance marks for %1  (%2:1, min %3)\u2026")
                            .arg(who, QString::number(m_imbRatio, 'g', 3), QString::number(m_imbMinVolume, 'g', 4)));
    connect(marks, &QAction::triggered, this, [this] {
        const QString title = tr_("Imbalance marks \u2014 %1").arg(m_symbol);
        bool ok = false;
        // The prompts work in whole numbers, so the stored values are rounded to the nearest: a
        // ratio of 2.5 is offered as 3. Both prompts must be accepted before either threshold
        // changes.
        const int ratio = prompt::getInt(
            this, title, tr_("Light a cell when one side is at least N times the opposite diagonal (N:1):"),
            static_cast<int>(m_imbRatio + 0.5), 1, 100, 1, &ok);
        if (!ok)
            return;
        const int volume = prompt::getInt(
            this, title,
            tr_("...and only when that side traded at least this many contracts (0 = no size floor):"),
            static_cast<int>(m_imbMinVolume + 0.5), 0, 100000000, 10, &ok);
        if (ok)
            setImbalanceThresholds(ratio, volume);
    });
    return menu;
}

void FootprintV2Window::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = buildContextMenu();
    // exec returns only when the menu has closed, and a chosen action's handler, prompts included,
    // uses the menu's connections; so the menu is released afterwards, and through the event loop.
    menu->exec(event->globalPos());
    menu->deleteLater();
    event->accept();
}

// Cancelling or an empty choice changes nothing. The signal follows setSymbol, so its receivers
// are told after this window has taken the symbol.
void FootprintV2Window::openSymbolPicker() {
    SymbolSwitcherDialog dialog(nullptr, {}, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString picked = dialog.chosenSymbol();
    if (picked.isEmpty())
        return;
    setSymbol(picked);
    emit userPickedSymbol(picked);
}

// Finds the column and price row under the pointer from the layout the last paintScene stored, and
// returns whether a repaint is needed.
bool FootprintV2Window::updateHover(const QPointF& pos) {
    const double x = pos.x(), y = pos.y();
    const double tick = hasWorkspace() ? m_workspace->tickSize() : 0;
    if (hasWorkspace() && m_layoutValid && tick > 0 && m_columnStep > 0.5f && m_priceTop > m_priceBottom &&
        m_visibleCols > 0 && y >= m_plotTop && y <= m_plotTop + m_plotHeight && x >= m_plotLeft &&
        x < m_plotLeft + m_columnStep * static_cast<float>(m_visibleCols)) {
        // The clamp covers rounding at the right edge, where the division could give one column
        // too many.
        const int c = std::clamp(static_cast<int>((x - m_plotLeft) / m_columnStep), 0, m_visibleCols - 1);
        // Cells are at most 90 pixels wide, so wide columns have a gap on their right. With a step
        // of 120, a pointer 100 pixels into the column is over no cell.
        if (x - m_plotLeft - c * m_columnStep <= m_cellWidth) {
            const double price = m_priceTop - (y - m_plotTop) / m_plotHeight * (m_priceTop - m_priceBottom);
            // A row reaches from its price up to one tick above, hence floor: 5000.30 at a tick of
            // 0.25 gives 20001, the row of 5000.25. For prices below zero a plain cast would pick
            // the row above.
            const qint64 k = static_cast<qint64>(std::floor(price / tick));
            // Only the horizontal distance counts, because the readout takes its height from the
            // row and not from the pointer.
            const bool same =
                m_hoverValid && c == m_hoverCol && k == m_hoverTick && std::fabs(pos.x() - m_hoverPos.x()) < 4;
            m_hoverCol = c;
            m_hoverTick = k;
            m_hoverPos = pos;
            m_hoverValid = true;
            return !same;
        }
    }
    // Off the cells, the first call asks for one repaint to remove the box; later ones return
    // false.
    if (!m_hoverValid)
        return false;
    m_hoverValid = false;
    m_hoverCol = -1;
    m_hoverTick = 0;
    return true;
}

void FootprintV2Window::paintHoverReadout(SkCanvas* canvas, const FootprintFrame& f) {
    const double tick = f.tick;
    if (!canvas || !hasWorkspace() || m_hoverCol < 0 || m_hoverCol >= m_visibleCols || m_plotHeight <= 4 ||
        !(m_priceTop > m_priceBottom) || !(tick > 0))
        return;
    // Turns the screen column into an index into all the bars of the workspace.
    const qint64 e = m_firstVisibleIndex + m_hoverCol;
    if (e < 0 || e >= static_cast<qint64>(f.bars.size()))
        return;
    const QuorvaneFootprintV2Bar& bar = f.bars[static_cast<size_t>(e)];
    double buy = 0, sell = 0, trades = 0;
    bool filled = false, poc = false;
    const auto rows = FootprintV2Workspace::rows(bar);
    // Row prices are multiples of the tick held as doubles, so the quotient may fall just short of
    // a whole number. Rounding to the nearest finds the row where floor could miss it.
    for (size_t i = 0; i < rows.size(); ++i)
        if (std::llround(rows[i].price / tick) == m_hoverTick) {
            buy = rows[i].buy_volume;
            sell = rows[i].sell_volume;
            trades = rows[i].trade_count;
            poc = i == bar.poc_index;
            filled = true;
            break;
        }
    const bool forming = e + 1 == static_cast<qint64>(f.bars.size()) && m_live.active();
    double barDelta = bar.buy_volume - bar.sell_volume;
    if (forming) {
        // The built row and the live prints are added up, as in the painted cell. A price first
        // traded since the last build has no built row, so live volume alone also counts as
        // filled.
        const double lb = m_live.buyAt(m_hoverTick), ls = m_live.sellAt(m_hoverTick);
        const double lc = m_live.countAt(m_hoverTick);
        buy += lb;
        sell += ls;
        trades += lc;
        filled = filled || lb > 0 || ls > 0 || lc > 0;
        barDelta = m_live.tickDeltaFrom(barDelta);
        // Live prints move the forming bar's point of control; name the row the plot outlines
        // (the first of the greatest merged totals), not the one of the last build.
        if (f.formingBuilt) {
            double best = 0;
            qint64 pocTick = 0;
            for (const FootprintV2VapRowView& r : f.forming)
                if (r.buyVolume + r.sellVolume > best) {
                    best = r.buyVolume + r.sellVolume;
                    pocTick = std::llround(r.price / tick);
                }
            poc = best > 0 && pocTick == m_hoverTick;
        }
    }
    struct Line {
        QByteArray label, value;
        uint32_t colour;
    };
    const auto deltaColour = [&](double d) { return d > 0 ? skLong(255) : d < 0 ? skShort(255) : m_theme.fg; };
    std::vector<Line> lines;
    if (filled) {
        // The delta is rounded from the exact difference, not from the rounded figures: a buy of
        // 12.6 and a sell of 10.4 show as 13 and 10 with a delta of +2.
        const double d = std::round(buy - sell);
        // Sellers trade at the bid and buyers at the ask, so the bid line shows the sell volume
        // and the ask line the buy volume.
        lines.push_back({tr_("bid").toUtf8(), numtext::fixed(std::round(sell), 0).toUtf8(), skShort(255)});
        lines.push_back({tr_("ask").toUtf8(), numtext::fixed(std::round(buy), 0).toUtf8(), skLong(255)});
        lines.push_back({tr_("delta").toUtf8(), fpSigned(d), deltaColour(d)});
        lines.push_back({tr_("volume").toUtf8(), numtext::fixed(std::round(buy + sell), 0).toUtf8(), m_theme.fg});
        lines.push_back({tr_("trades").toUtf8(), trades > 0 ? numtext::fixed(std::round(trades), 0).toUtf8() : "--",
                         trades > 0 ? m_theme.fg : m_theme.fgDimmed});
        if (poc)
            lines.push_back({tr_("level").toUtf8(), tr_("bar POC").toUtf8(), m_theme.accent});
    } else {
        // A row without trades keeps the same five lines, so the box does not shrink as the
        // pointer crosses gaps.
        for (const char* label : {"bid", "ask", "delta", "volume", "trades"})
            lines.push_back({tr_(label).toUtf8(), "--", m_theme.fgDimmed});
    }
    const double bd = std::round(barDelta);
    lines.push_back({tr_("bar delta").toUtf8(), fpSigned(bd), deltaColour(bd)});

    const QByteArray title = numtext::fixed(static_cast<double>(m_hoverTick) * tick, f.p).toUtf8();
    const int64_t secs = barTimeSeconds(bar.time);
    const QDateTime t = QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
    const QString hhmm = QStringLiteral("%1:%2")
                             .arg(t.time().hour(), 2, 10, QLatin1Char('0'))
                             .arg(t.time().minute(), 2, 10, QLatin1Char('0'));
    const QByteArray footer = (forming ? tr_("%1 - forming").arg(hhmm) : hhmm).toUtf8();
    const SkFont titleFont = fpMono(11, true), font = fpMono(10);
    float labelW = 0, valueW = 0;
    for (const Line& l : lines) {
        labelW = std::max(labelW, measureAscii(font, l.label.constData(), l.label.size()));
        valueW = std::max(valueW, measureAscii(font, l.value.constData(), l.value.size()));
    }
    // The 30 pixels are the margins of 8 on each side and a gap of at least 14 between label and
    // value.
    const float labelCol = labelW + 30;
    const float boxW = std::max({valueW + labelCol, measureAscii(titleFont, title.constData(), title.size()) + 16,
                                 measureAscii(font, footer.constData(), footer.size()) + 16});
    // 13 pixels per line and 42 for the title and footer: six lines make a box 120 high.
    const float boxH = 13.0f * static_cast<float>(lines.size()) + 42;
    const double P = static_cast<double>(m_hoverTick) * tick;
    const float yc = (f.y(P + tick) + f.y(P)) / 2;
    const float sw = static_cast<float>(m_surfaceWidth);
    float x = static_cast<float>(m_hoverPos.x()) + 14;
    // The box sits right of the pointer and changes to its left when it would pass the window
    // edge. The inner max keeps the clamp's upper bound from falling below its lower one, which
    // std::clamp does not allow, when the box is wider than the window.
    if (x + boxW > sw - 4)
        x = static_cast<float>(m_hoverPos.x()) - 14 - boxW;
    x = std::clamp(x, 4.0f, std::max(sw - boxW - 4, 4.0f));
    const float y =
        std::clamp(yc - 0.4f * boxH, m_plotTop + 2, std::max(m_plotTop + 2, m_plotTop + m_plotHeight - boxH - 2));
    // The half pixel centres the one-pixel guide on a single pixel row.
    const float guide = std::floor(yc) + 0.5f;
    if (guide > m_plotTop && guide < m_plotTop + m_plotHeight) {
        const float gx = m_plotLeft + static_cast<float>(m_hoverCol) * m_columnStep;
        // The mask removes the theme colour's own alpha before the new one is set, about 55
        // percent here and 95 percent for the box.
        fpLine(canvas, gx, guide, gx + m_cellWidth, guide, (m_theme.fgDimmed & 0x00FFFFFF) | 0x8C000000, 1);
    }
    fpRect(canvas, x, y, x + boxW, y + boxH, (m_theme.bgPanel & 0x00FFFFFF) | 0xF2000000);
    fpText(canvas, title, x + 8, y + 17, titleFont, m_theme.fg);
    fpRect(canvas, x, y + 21, x + boxW, y + 22, m_theme.borderStrong);
    for (size_t i = 0; i < lines.size(); ++i) {
        const float base = y + 23 + 13.0f * static_cast<float>(i) + 9.9f;
        fpText(canvas, lines[i].label, x + 8, base, font, m_theme.fgMuted);
        fpTextRight(canvas, lines[i].value, x + boxW - 8, base, font, lines[i].colour);
    }
    fpText(canvas, footer, x + 8, y + 23 + 13.0f * static_cast<float>(lines.size()) + 9.9f, font, m_theme.fgDimmed);
}

} // namespace quorvane
