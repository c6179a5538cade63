// The TPO window's keys, wheel zoom, vertical drag, symbol picker, context menu and the hover
// readout of the row under the pointer.
#include "orderflow/tpo/TpoV2Window.h"

#include "core/Translation.h"
#include "core/numtext.h"
#include "engine_bridge/TpoV2Workspace.h"
#include "market/Instruments.h"
#include "orderflow/flowkit/OrderflowPill.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/skia_text.h"
#include "shell/windows/SymbolSwitcherDialog.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace quorvane {
namespace {

// Turns keys, wheel and pointer events into changes of zoom, pan, composite, split and hover
// state, and draws the box of values for the hovered row. Pointer positions are read against
// priceBandForView and the column geometry that the last paint stored, so hovering finds nothing
// until paintScene has marked the columns valid. updateHover records a session index and a row
// key, and drawHover looks both up again in the workspace while painting. The 36 here must match
// the plot top used for painting, or the hovered row slides away from the drawn one.
constexpr float kTpoInputTop = 36.0f;

SkFont tpoInputMono(float size, bool bold = false) {
    SkFont f(monoTypeface(), size);
    f.setEmbolden(bold);
    return f;
}

void tpoInputText(SkCanvas* c, const QByteArray& text, float x, float y, const SkFont& font, uint32_t colour) {
    SkPaint p;
    p.setAntiAlias(true);
    p.setColor(colour);
    drawCachedText(c, text.constData(), x, y, font, p);
}

// Periods 0 to 25 give A to Z and 26 to 51 give a to z, so 27 is 'b'; from 52 on they all share
// '?'. A negative period is not caught, and the caller counts up from 0.
char tpoInputLetter(int period) {
    if (period < 26)
        return static_cast<char>('A' + period);
    if (period < 52)
        return static_cast<char>('a' + period - 26);
    return '?';
}

QString tpoPriceText(double price, const QString& symbol) {
    return numtext::number(price, 'f', orderflowPriceDecimals(tickSizeForSymbol(symbol)));
}

} // namespace

// Handled keys are accepted at the end; any other key goes to QWidget and returns before that, so
// a parent can still react to it.
void TpoV2Window::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_C:
        // No limit is applied here: Shift+C at 1 passes 0 on to setCompositeSessions.
        setCompositeSessions(m_compositeSessions + ((event->modifiers() & Qt::ShiftModifier) ? -1 : 1));
        break;
    case Qt::Key_G:
        setGexEnabled(!m_gexEnabled);
        break;
    case Qt::Key_R:
        setRenderMode(static_cast<RenderMode>((m_renderMode + 1) % 3));
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// One ordinary notch is 120 units, so it multiplies the zoom by 1.3 upward or 0.7 downward; up and
// then down ends at 0.91 of the start, not at the start. The clamp also catches the negative
// factor of a delta below -400.
void TpoV2Window::wheelEvent(QWheelEvent* event) {
    const int dy = event->angleDelta().y();
    if (dy == 0) {
        QWidget::wheelEvent(event);
        return;
    }
    const float zoom = std::clamp(m_zoom * (1.0f + static_cast<float>(dy) / 400.0f), 0.2f, 8.0f);
    // At a zoom limit nothing is repainted, yet the event is still accepted, so a parent does not
    // scroll instead.
    if (zoom != m_zoom) {
        m_zoom = zoom;
        update();
    }
    event->accept();
}

void TpoV2Window::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The chip rectangle comes from the last painted header; the size tests keep an unset one
        // from taking the click.
        if (m_symbolChipRect.width() > 0 && m_symbolChipRect.height() > 0 &&
            m_symbolChipRect.contains(event->position())) {
            openSymbolPicker();
            // Leaving before m_dragging is set matters, because the picker is modal and a drag
            // begun here could miss its button release.
            return;
        }
        m_dragging = true;
        // A drag takes over the pointer: mouseMoveEvent does not look for a hovered row again
        // until the button is up.
        m_hovering = false;
        m_hoverSession = -1;
        m_hoverRow = 0;
        m_dragLastY = static_cast<float>(event->position().y());
    }
    QWidget::mousePressEvent(event);
}

void TpoV2Window::mouseMoveEvent(QMouseEvent* event) {
    const float y = static_cast<float>(event->position().y());
    if (m_dragging && m_plotHeightPx > 1) {
        const float dy = y - m_dragLastY;
        m_dragLastY = y;
        if (dy != 0 && std::isfinite(dy)) {
            // m_pan counts in unzoomed spans, hence the division by zoom, with the same 0.2 floor
            // as priceBandForView. Moving 100 px on a 500 px plot at zoom 2 adds 0.2 / 2 = 0.1.
            // Dragging down raises the band's centre, so the prices follow the pointer.
            m_pan = std::clamp(m_pan + dy / m_plotHeightPx / std::max(m_zoom, 0.2f), -2.0f, 2.0f);
            update();
        }
    } else {
        if (updateHover(event->position()))
            update();
    }
    QWidget::mouseMoveEvent(event);
}

void TpoV2Window::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

// Qt delivers the second press of a double click here, and QWidget's default would pass it to
// mousePressEvent. The base is not called, so the reset does not begin another drag.
void TpoV2Window::mouseDoubleClickEvent(QMouseEvent*) {
    m_zoom = 1;
    m_pan = 0;
    update();
}

void TpoV2Window::leaveEvent(QEvent* event) {
    if (m_hovering) {
        m_hovering = false;
        m_hoverSession = -1;
        m_hoverRow = 0;
        update();
    }
    QWidget::leaveEvent(event);
}

// The menu is a child of the window but the caller must delete it. The entries depend on the state
// at this moment: a split entry appears only for a price that isMarketPriceOf accepts.
QMenu* TpoV2Window::buildContextMenu(const QPointF& at) {
    auto* menu = new QMenu(this);
    QMenu* composite = menu->addMenu(tr_("Composite profile"));
    // A count of 1 means off, since the overlay needs at least two sessions. Key C can reach
    // counts that are not listed, such as 4, and then no entry is checked.
    const struct {
        const char* text;
        int sessions;
    } entries[] = {{QT_TR_NOOP("Off (per session)"), 1},
                   {QT_TR_NOOP("Merge 2 days"), 2},
                   {QT_TR_NOOP("Merge 3 days"), 3},
                   {QT_TR_NOOP("Merge 5 days"), 5}};
    for (const auto& e : entries) {
        QAction* a = composite->addAction(tr_(e.text));
        a->setCheckable(true);
        a->setChecked(m_compositeSessions == e.sessions);
        // The handler runs after this function has returned, when the entries table is gone, so it
        // captures a plain copy of the number.
        const int n = e.sessions;
        connect(a, &QAction::triggered, this, [this, n] { setCompositeSessions(n); });
    }
    menu->addSeparator();
    if (isMarketPriceOf(m_lastPrice, m_symbol)) {
        QAction* a = menu->addAction(tr_("Split at live price (%1)").arg(tpoPriceText(m_lastPrice, m_symbol)));
        connect(a, &QAction::triggered, this, [this] {
            // The price is read when the entry is chosen, so the split can differ from the caption
            // if prints arrived while the menu was open. "Split here" instead keeps the price
            // worked out under the click.
            const double price = m_lastPrice;
            if (price != m_splitPrice) {
                m_splitPrice = price;
                update();
            }
        });
    }
    PriceBand band;
    // The height test guarantees a positive divisor for the next line; 62 is the footer height
    // that priceBandForView also takes off.
    if (hasProfile() && static_cast<float>(height()) - 62 > kTpoInputTop && priceBandForView(band)) {
        // With a plot from 36 to 436 a click at y 136 gives 0.25, and in a band of 100 to 104 that
        // is price 103. Clicks in the header or footer clamp to the band's top or bottom price.
        const double f = std::clamp((at.y() - kTpoInputTop) / (band.bottom - kTpoInputTop), 0.0, 1.0);
        const double price = band.hi - f * (band.hi - band.lo);
        if (isMarketPriceOf(price, m_symbol)) {
            QAction* a = menu->addAction(tr_("Split here (%1)").arg(tpoPriceText(price, m_symbol)));
            connect(a, &QAction::triggered, this, [this, price] {
                if (price != m_splitPrice) {
                    m_splitPrice = price;
                    update();
                }
            });
        }
    }
    if (isMarketPriceOf(m_splitPrice, m_symbol)) {
        QAction* a = menu->addAction(QStringLiteral("Clear split"));
        connect(a, &QAction::triggered, this, [this] {
            m_splitPrice = 0;
            update();
        });
    }
    return menu;
}

void TpoV2Window::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = buildContextMenu(event->pos());
    menu->exec(event->globalPos());
    // exec blocks until the menu closes. Without this call each right click would leave one more
    // menu alive until the window itself goes.
    menu->deleteLater();
    event->accept();
}

// Cancelling, or accepting with no symbol, changes nothing. Otherwise setSymbol is called before
// the signal goes out, so listeners run after the window's own change.
void TpoV2Window::openSymbolPicker() {
    SymbolSwitcherDialog dialog(nullptr, {}, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString picked = dialog.chosenSymbol();
    if (picked.isEmpty())
        return;
    setSymbol(picked);
    emit userPickedSymbol(picked);
}

// Finds the column and row under the pointer and returns whether a repaint is needed. Leaving the
// plot or the columns clears the hover, which asks for a repaint only if a box was showing.
bool TpoV2Window::updateHover(const QPointF& pos) {
    // The workspace may have changed since the columns were painted, so the index must fit both
    // the painted count and the sessions held now.
    const int n = hasProfile() ? std::min<int>(m_columnCount, static_cast<int>(m_workspace->sessions().size())) : 0;
    PriceBand band;
    const double x = pos.x(), y = pos.y();
    if (m_columnsValid && n > 0 && m_columnWidth > 0.5f && priceBandForView(band) && y >= kTpoInputTop &&
        y <= band.bottom && x >= m_columnsX && x < m_columnsX + m_columnWidth * static_cast<float>(n)) {
        // Columns starting at 6 and 120 wide put x 250 at 2.03, which is column 2.
        const int index = std::clamp(static_cast<int>((x - m_columnsX) / m_columnWidth), 0, n - 1);
        const double rowSize = m_workspace->sessions()[static_cast<size_t>(index)].session->tick_size;
        const double f = std::clamp((y - kTpoInputTop) / (band.bottom - kTpoInputTop), 0.0, 1.0);
        const double price = band.hi - f * (band.hi - band.lo);
        // The key is the row's lower edge counted in row sizes, as in price_ticks: 4500.30 at 0.25
        // gives 18001, the row from 4500.25 to 4500.50. floor, unlike a plain cast, also rounds
        // prices under zero downward.
        const qint64 row = rowSize > 0 ? static_cast<qint64>(std::floor(price / rowSize)) : 0;
        // Small moves inside one row keep the box still.
        const bool changed =
            !m_hovering || index != m_hoverSession || row != m_hoverRow || std::fabs(pos.x() - m_hoverPos.x()) >= 4;
        m_hoverRow = row;
        m_hoverSession = index;
        m_hoverPos = pos;
        m_hovering = true;
        return changed;
    }
    const bool changed = m_hovering;
    m_hovering = false;
    m_hoverSession = -1;
    m_hoverRow = 0;
    return changed;
}

// Runs inside paintScene, perhaps long after updateHover, so the stored session index is checked
// again. A row without volume still gets a box, with dashes for its values.
void TpoV2Window::drawHover(SkCanvas* canvas, const PriceBand& band, int decimals, float W, float bottom) {
    if (!hasProfile() || m_hoverSession < 0 || m_hoverSession >= static_cast<int>(m_workspace->sessions().size()))
        return;
    const TpoV2SessionView& view = m_workspace->sessions()[static_cast<size_t>(m_hoverSession)];
    const QuorvaneTpoV2Session& s = *view.session;
    if (!(s.tick_size > 0))
        return;
    double buy = 0, sell = 0, total = 0;
    bool volumeData = false;
    int rowIndex = -1;
    const auto vap = TpoV2Workspace::vapRows(s);
    for (size_t i = 0; i < vap.size(); ++i)
        if (vap[i].price_ticks == m_hoverRow) {
            // The position is kept as well as the volumes because poc_index, val_index and
            // vah_index count rows in this list, not price keys.
            rowIndex = static_cast<int>(i);
            buy = static_cast<double>(vap[i].buy_volume);
            sell = static_cast<double>(vap[i].sell_volume);
            total = static_cast<double>(vap[i].volume);
            volumeData = true;
            break;
        }
    if (view.isLive && m_live.valid) {
        // Prints since the build are kept under the same row keys; a missing key reads as 0. A row
        // known only from them keeps rowIndex -1 and so gets no level line.
        const double lb = m_live.buy.value(m_hoverRow), ls = m_live.sell.value(m_hoverRow);
        if (lb > 0 || ls > 0) {
            buy += lb;
            sell += ls;
            total += lb + ls;
            volumeData = true;
        }
    }
    const QuorvaneTpoV2TpoRow* tpoRow = nullptr;
    const auto tpo = TpoV2Workspace::tpoRows(s);
    for (const QuorvaneTpoV2TpoRow& r : tpo)
        if (r.price_ticks == m_hoverRow)
            tpoRow = &r;

    struct Row {
        QByteArray label, value;
        uint32_t colour;
    };
    std::vector<Row> rows;
    if (volumeData) {
        // Rounded after the subtraction, so buy 10.4 and sell 8.6 show 10, 9 and +2. A result of
        // -0 equals 0 and prints as a plain 0, while the colour still follows the unrounded sign.
        const double d = std::round(buy - sell);
        // Sell volume stands under bid and buy volume under ask, the sides at which such orders
        // trade.
        rows.push_back({tr_("bid").toUtf8(), numtext::fixed(std::round(sell), 0).toUtf8(), skShort(255)});
        rows.push_back({tr_("ask").toUtf8(), numtext::fixed(std::round(buy), 0).toUtf8(), skLong(255)});
        rows.push_back({tr_("delta").toUtf8(),
                        d == 0 ? QByteArray("0") : (d > 0 ? "+" : "") + numtext::fixed(d, 0).toUtf8(),
                        buy - sell > 0   ? skLong(255)
                        : buy - sell < 0 ? skShort(255)
                                         : 0xFFF0F0F0});
        rows.push_back({tr_("volume").toUtf8(), numtext::fixed(std::round(total), 0).toUtf8(), 0xFFF0F0F0});
        if (rowIndex >= 0 && static_cast<uint32_t>(rowIndex) == s.poc_index)
            rows.push_back({tr_("level").toUtf8(), "POC", m_theme.accent});
        else if (rowIndex >= 0 && static_cast<uint32_t>(rowIndex) >= s.val_index &&
                 static_cast<uint32_t>(rowIndex) <= s.vah_index)
            rows.push_back({tr_("level").toUtf8(), tr_("in value").toUtf8(), 0xFFA0A5AA});
    } else {
        for (const char* label : {"bid", "ask", "delta", "volume"})
            rows.push_back({tr_(label).toUtf8(), "--", 0xFF707780});
    }
    if (tpoRow) {
        rows.push_back({tr_("TPO").toUtf8(), QByteArray::number(tpoRow->tpo_count), 0xFFF0F0F0});
        QByteArray letters;
        int rest = 0;
        // The engine's row carries a 64-period mask; its second word is reserved, never read.
        const int periods = std::min<int>(static_cast<int>(s.tpo_period_count), 64);
        for (int p = 0; p < periods; ++p) {
            if (!(tpoRow->period_mask >> p & 1u))
                continue;
            // At most 14 letters are spelled out and the others counted: 17 set periods end in
            // "+3".
            if (letters.size() < 14)
                letters += tpoInputLetter(p);
            else
                ++rest;
        }
        if (!letters.isEmpty())
            rows.push_back(
                {tr_("periods").toUtf8(), rest ? letters + "+" + QByteArray::number(rest) : letters, 0xFFA0A5AA});
        if (tpoRow->single_print)
            rows.push_back({tr_("structure").toUtf8(), "single print", m_theme.accent});
    } else if (!tpo.empty()) {
        rows.push_back({tr_("TPO").toUtf8(), "--", 0xFF707780});
    }

    const QByteArray title = numtext::fixed(s.tick_size * static_cast<double>(m_hoverRow), decimals).toUtf8();
    const QByteArray footer =
        (view.isLive ? tr_("%1 - LIVE") : tr_("%1 - session")).arg(sessionDayLabelUtc(s.day)).toUtf8();
    const SkFont rowFont = tpoInputMono(10), titleFont = tpoInputMono(11, true);
    float labelW = 0, valueW = 0;
    for (const Row& r : rows) {
        labelW = std::max(labelW, measureAscii(rowFont, r.label.constData(), r.label.size()));
        valueW = std::max(valueW, measureAscii(rowFont, r.value.constData(), r.value.size()));
    }
    // The 30 leaves 8 px margins at both sides and at least 14 px between the longest label and
    // the longest value.
    const float boxW = std::max({valueW + labelW + 30, measureAscii(titleFont, title.constData(), title.size()) + 16,
                                 measureAscii(rowFont, footer.constData(), footer.size()) + 16});
    const float boxH = 13.0f * static_cast<float>(rows.size()) + 42;
    const auto yOf = [&](double p) {
        return kTpoInputTop + static_cast<float>((band.hi - p) / (band.hi - band.lo)) * (bottom - kTpoInputTop);
    };
    const double rowLow = s.tick_size * static_cast<double>(m_hoverRow);
    const float mid = (yOf(rowLow) + yOf(rowLow + s.tick_size)) / 2;
    float x = static_cast<float>(m_hoverPos.x()) + 14;
    // The box flips to the pointer's left when it would cross the right margin: with W 800, a 150
    // px box and the pointer at 700, 864 exceeds 796 and x becomes 536.
    if (x + boxW > W - 4)
        x = static_cast<float>(m_hoverPos.x()) - 14 - boxW;
    // The inner max keeps the upper bound from dropping under the lower one, which std::clamp
    // forbids; a box wider than the window then starts at 4.
    x = std::clamp(x, 4.0f, std::max(W - boxW - 4, 4.0f));
    const float y = std::clamp(mid - 0.4f * boxH, band.top + 2, std::max(band.top + 2, bottom - boxH - 2));

    // The half pixel centres a 1 px stroke on one pixel row. When zoomed far in, a row's middle
    // can lie outside the plot, and then no guide is drawn.
    const float guide = std::floor(mid) + 0.5f;
    if (guide > band.top && guide < bottom) {
        SkPaint p;
        p.setColor(0x8C707780);
        p.setStroke(true);
        p.setStrokeWidth(1);
        const float colX = m_columnsX + static_cast<float>(m_hoverSession) * m_columnWidth;
        canvas->drawLine(colX, guide, colX + m_columnWidth - 2, guide, p);
    }
    SkPaint box;
    // Keeps the theme's colour but sets its own alpha, so the columns barely show through the box.
    box.setColor((m_theme.bgPanel & 0x00FFFFFF) | 0xF2000000);
    canvas->drawRect(SkRect::MakeXYWH(x, y, boxW, boxH), box);
    tpoInputText(canvas, title, x + 8, y + 17, titleFont, 0xFFF0F0F0);
    SkPaint rule;
    rule.setColor(m_theme.borderStrong);
    canvas->drawRect(SkRect::MakeLTRB(x, y + 21, x + boxW, y + 22), rule);
    for (size_t i = 0; i < rows.size(); ++i) {
        const float base = y + 32.9f + 13.0f * static_cast<float>(i);
        tpoInputText(canvas, rows[i].label, x + 8, base, rowFont, 0xFFA0A5AA);
        const float vw = measureAscii(rowFont, rows[i].value.constData(), rows[i].value.size());
        tpoInputText(canvas, rows[i].value, x + boxW - 8 - vw, base, rowFont, rows[i].colour);
    }
    tpoInputText(canvas, footer, x + 8, y + 32.9f + 13.0f * static_cast<float>(rows.size()), rowFont, 0xFF707780);
}

} // namespace quorvane
