// See LiveTable.h.
#include "trading/panels/LiveTable.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QBrush>
#include <QChildEvent>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QVarLengthArray>
#include <QWidget>

#include <algorithm>
#include <optional>

#include "trading/panels/ColoredPnlDelegate.h"

namespace quorvane {

namespace {

// A range wider than this is repainted whole, as the view does for any range.
constexpr int kMostCells = 64;

// Paints the viewport's ground itself, so the viewport is opaque. A style sheet that gives the
// table a ground turns the viewport's own fill off and paints that ground on the table behind
// it, so every repaint of a cell also repainted the table and the window behind the table. The
// sheet puts the same ground in the viewport's palette: filled there, the picture is the same.
// A ground that is not one solid colour (an image, a gradient, a see-through colour) is left to
// the table, as before.
class OpaqueGround final : public QObject {
public:
    explicit OpaqueGround(QWidget* viewport) : QObject(viewport), m_viewport(viewport) {
        // The figure cells painted over it count on it (laidInOneColour).
        setObjectName(QLatin1String(kOneColourGround));
        viewport->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_viewport)
            return false;
        switch (event->type()) {
        case QEvent::Paint:
            // An opaque widget gets no fill from Qt, whether it fills itself or not.
            if (m_viewport->testAttribute(Qt::WA_OpaquePaintEvent)) {
                const QBrush ground = m_viewport->palette().brush(m_viewport->backgroundRole());
                QPainter painter(m_viewport);
                for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                    painter.fillRect(r, ground);
            }
            break;
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
        case QEvent::Polish:
            follow();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void follow() {
        const QBrush ground = m_viewport->palette().brush(m_viewport->backgroundRole());
        const bool opaque = ground.style() == Qt::SolidPattern && ground.isOpaque();
        if (m_viewport->testAttribute(Qt::WA_OpaquePaintEvent) != opaque)
            m_viewport->setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    }

    QWidget* m_viewport;
};

// The table's column heads. A head that fits its column to the contents takes every change the
// model reports as a reason to measure its sections again and repaint itself whole (a role of a
// model's own counts as one that may change a size), and the head is not opaque: every price and
// every wash step then repainted the heads and the table and window behind them. A change that
// reaches no such column, or that only turns a wash (no delegate's size reads it), is passed by.
class LiveHeader final : public QHeaderView {
public:
    explicit LiveHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
        // As the table's own head.
        setSectionsClickable(true);
        setHighlightSections(true);
    }

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override {
        if (topLeft.isValid() && bottomRight.isValid() && !topLeft.parent().isValid()) {
            const bool washStep = m_washRole >= 0 && roles.size() == 1 && roles.front() == m_washRole;
            bool fitsContents = false;
            for (int c = topLeft.column(); c <= bottomRight.column() && !fitsContents; ++c)
                fitsContents = sectionResizeMode(c) == QHeaderView::ResizeToContents;
            if (washStep || !fitsContents)
                return;
        }
        QHeaderView::dataChanged(topLeft, bottomRight, roles);
    }

    // A pick moves the current cell, whose head the head repaints. Right to left, it repaints that
    // section a pixel short of the edge the style draws beside it, which the repaint of every
    // change used to cover: a pick now repaints the whole head (it is a trader's click, not a
    // stream).
    void currentChanged(const QModelIndex& current, const QModelIndex& old) override {
        QHeaderView::currentChanged(current, old);
        viewport()->update();
    }

public:
    int m_washRole = -1;
};

} // namespace

LiveTable::LiveTable(QWidget* parent) : QTableView(parent) {
    setHorizontalHeader(new LiveHeader(this));
    new OpaqueGround(viewport());
}

void LiveTable::setWashRole(int role) {
    m_washRole = role;
    if (auto* head = dynamic_cast<LiveHeader*>(horizontalHeader()))
        head->m_washRole = role;
}

// A widget's state as a style option reads it, for the view and the viewport, which share their
// window and its activation (worked out once for both: finding the window walks every holder);
// whether the pointer is over it the cell option leaves out (a cell under the pointer is told by
// its own state).
QStyle::State LiveTable::stateOf(const QWidget* widget, QStyle::State windowState) {
    QStyle::State state = windowState;
    if (widget->isEnabled())
        state |= QStyle::State_Enabled;
    if (widget->hasFocus())
        state |= QStyle::State_HasFocus;
    if (widget->isWindow())
        state |= QStyle::State_Window;
    return state;
}

QStyle::State LiveTable::windowState() const {
    const QWidget* window = this->window();
    QStyle::State state = QStyle::State_None;
    if (window->testAttribute(Qt::WA_KeyboardFocusChange))
        state |= QStyle::State_KeyboardFocusChange;
    if (window == QApplication::activeWindow() || isActiveWindow())
        state |= QStyle::State_Active;
    return state;
}

// The palettes are told apart by their colours and the colour group they read from (which
// follows the window's activation): a palette handed down anew may hold the same colours.
namespace {
bool samePalette(const QPalette& a, const QPalette& b) {
    return a.currentColorGroup() == b.currentColorGroup() && a.resolveMask() == b.resolveMask() && a == b;
}
} // namespace

LiveTable::OptionKey LiveTable::optionKey() const {
    const QWidget* port = viewport();
    OptionKey key;
    const QStyle::State around = windowState();
    key.viewState = stateOf(this, around);
    key.viewportState = stateOf(port, around);
    key.viewDirection = layoutDirection();
    key.viewportDirection = port->layoutDirection();
    key.viewPalette = palette();
    key.viewportPalette = port->palette();
    key.viewFont = font();
    key.viewportFont = port->font();
    key.locale = locale();
    key.style = style();
    key.iconSize = iconSize();
    key.elide = textElideMode();
    key.wordWrap = wordWrap();
    return key;
}

// Whether everything the kept option was worked out from reads as it did, read in place.
bool LiveTable::optionKeyHolds() const {
    const OptionKey& key = m_cellOptionKey;
    const QWidget* port = viewport();
    if (key.style != style() || key.viewDirection != layoutDirection() ||
        key.viewportDirection != port->layoutDirection() || key.iconSize != iconSize() ||
        key.elide != textElideMode() || key.wordWrap != wordWrap())
        return false;
    const QStyle::State around = windowState();
    if (key.viewState != stateOf(this, around) || key.viewportState != stateOf(port, around))
        return false;
    return samePalette(key.viewPalette, palette()) && samePalette(key.viewportPalette, port->palette()) &&
           key.viewFont == font() && key.viewFont.resolveMask() == font().resolveMask() &&
           key.viewportFont == port->font() && key.viewportFont.resolveMask() == port->font().resolveMask() &&
           key.locale == locale() && key.locale.numberOptions() == locale().numberOptions();
}

void LiveTable::initViewItemOption(QStyleOptionViewItem* option) const {
    if (m_cellOptionKept && optionKeyHolds()) {
        ++m_keptCellOptions;
        // The fields the view's own working-out sets; the rest stay the caller's.
        const QStyleOptionViewItem& kept = m_cellOption;
        option->state = kept.state;
        option->direction = kept.direction;
        option->rect = kept.rect;
        option->palette = kept.palette;
        option->fontMetrics = kept.fontMetrics;
        option->styleObject = kept.styleObject;
        option->font = kept.font;
        option->decorationSize = kept.decorationSize;
        option->decorationPosition = kept.decorationPosition;
        option->decorationAlignment = kept.decorationAlignment;
        option->displayAlignment = kept.displayAlignment;
        option->textElideMode = kept.textElideMode;
        option->showDecorationSelected = kept.showDecorationSelected;
        if (m_cellOptionKey.wordWrap)
            option->features = kept.features;
        option->locale = kept.locale;
        option->widget = kept.widget;
        return;
    }
    QTableView::initViewItemOption(option);
    m_cellOption = *option;
    m_cellOptionKey = optionKey();
    m_cellOptionKept = true;
}

QStyleOptionViewItem LiveTable::cellOptionAfresh() const {
    QStyleOptionViewItem option;
    QTableView::initViewItemOption(&option);
    return option;
}

namespace {

// The style's answers the cell option holds (its icon size, whether a pick covers the icon) and
// the font metrics for the screen change with the style or sheet and the screen, of the view or
// of its viewport.
bool movesTheCellOption(const QEvent* event) {
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::Polish:
    case QEvent::ScreenChangeInternal:
        return true;
    default:
        return false;
    }
}

} // namespace

bool LiveTable::event(QEvent* event) {
    if (movesTheCellOption(event))
        forgetCellOption();
    return QTableView::event(event);
}

bool LiveTable::viewportEvent(QEvent* event) {
    if (movesTheCellOption(event))
        forgetCellOption();
    return QTableView::viewportEvent(event);
}

// An opaque viewport scrolls by moving its pixels and painting the strip that came into sight.
// Sideways that is not the picture: a cell cut by the view's edge shows no text (a cut figure
// reads as another number), so a cell that was cut and now is not, or the other way round, is
// drawn otherwise than the pixels moved with it. Down and up, nothing is cut.
void LiveTable::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    if (dx != 0)
        viewport()->update();
}

// The views laid over the viewport (the pinned symbol column), found again after a child came or went.
const QList<QAbstractItemView*>& LiveTable::overViews() const {
    if (!m_overViewsKnown) {
        m_overViews.clear();
        for (QObject* child : children())
            if (auto* over = qobject_cast<QAbstractItemView*>(child))
                m_overViews.append(over);
        m_overViewsKnown = true;
    }
    return m_overViews;
}

void LiveTable::childEvent(QChildEvent* event) {
    QTableView::childEvent(event);
    m_overViewsKnown = false;
}

// The rectangles of the views laid over the viewport and shown, in the viewport's coordinates;
// they stand still for all of one change's cells, so they are read once for them.
LiveTable::OverRects LiveTable::overRects() const {
    ++m_overWalks;
    OverRects rects;
    for (QAbstractItemView* over : overViews())
        if (over->isVisible())
            rects.append(over->geometry().translated(-viewport()->pos()));
    return rects;
}

// Whether the views laid over the viewport (`over`) hide all of a cell's rectangle. Most cells
// meet none of them, or lie inside one, and need no region worked out.
bool LiveTable::coveredWhole(const QRect& cell, const OverRects& over) {
    QRegion covered;
    bool meets = false;
    for (const QRect& r : over) {
        if (r.contains(cell))
            return true;
        if (r.intersects(cell)) {
            meets = true;
            covered += r;
        }
    }
    return meets && (QRegion(cell) - covered).isEmpty();
}

// The part of the viewport inside every widget holding it, in the viewport's own coordinates: a
// docked table is often cut by its dock's scroll area, and a repaint asked for a cell outside it
// paints nothing, yet costs the window a repaint request. Worked out afresh from the holders'
// geometry for each change, so it cannot go stale; whatever comes into sight later is painted as
// it comes. One change's cells all stand in the same holders: it is worked out once for them.
QRect LiveTable::insideHolders() const {
    ++m_holderWalks;
    QRect part = viewport()->rect();
    QPoint at; // the viewport's corner in the holder's coordinates
    for (const QWidget* w = viewport(); w; w = w->parentWidget()) {
        part &= w->rect().translated(-at);
        if (part.isEmpty() || w->isWindow())
            break;
        at += w->pos();
    }
    return part;
}

// The view repaints its whole viewport for a change of more than one cell; the tables report a
// row's moving columns on every price and every wash step, so each cell is repainted alone, and
// a cell that is hidden under the pinned column or shows no wash is left alone. A cell of a column
// or row this view hides shows nothing (the pinned column hides all but the first): it is left
// too, unless a screen reader hears of changes.
void LiveTable::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
    if (!topLeft.isValid() || !bottomRight.isValid() || topLeft.parent() != rootIndex() ||
        bottomRight.parent() != rootIndex() ||
        (bottomRight.row() - topLeft.row() + 1) * (bottomRight.column() - topLeft.column() + 1) > kMostCells) {
        QTableView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    const bool washStep = m_washRole >= 0 && roles.size() == 1 && roles.front() == m_washRole;
    const bool reader = QAccessible::isActive();
    // The view's own handling of a cell works its rectangle out again to repaint it, and refreshes
    // the cell's editor, tells a screen reader or sizes the table to its contents where it must:
    // where none of those can be, the rectangle worked out here is repainted.
    const bool repaintOnly = !reader && state() != EditingState && sizeAdjustPolicy() == AdjustIgnored;
    const QItemSelectionModel* selection = selectionModel();
    // A row's changed cells mostly stand side by side: those that do are repainted as one
    // rectangle, one call of the viewport's update for them rather than one for each cell.
    QVarLengthArray<QRect, 16> pending;
    std::optional<QRect> inside;
    std::optional<OverRects> over;
    const auto flush = [&] {
        // In the order they stand on screen, whatever order the columns were moved into or the
        // direction they run; a grid line at most between two, which paints as it stands.
        std::sort(pending.begin(), pending.end(), [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
        QRect run;
        for (const QRect& cell : pending) {
            if (run.isValid() && cell.top() == run.top() && cell.height() == run.height() &&
                cell.left() <= run.right() + 2) {
                run = run.united(cell);
                continue;
            }
            if (run.isValid()) {
                viewport()->update(run);
                ++m_cellRepaints;
            }
            run = cell;
        }
        if (run.isValid()) {
            viewport()->update(run);
            ++m_cellRepaints;
        }
        pending.clear();
    };
    // A row's cells share its height and place: the view is asked for the rectangle of its first
    // cell (which lays out what the view has waiting), and the others stand at their columns'
    // places in that row. A cell in a span, or a grid mirrored (the view insets a span's cell
    // there), is asked of the view.
    const bool plainCells = repaintOnly && !(isRightToLeft() && showGrid());
    const int grid = showGrid() ? 1 : 0;
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        flush();
        if (!reader && isRowHidden(r))
            continue;
        std::optional<QRect> rowAt;
        for (int c = topLeft.column(); c <= bottomRight.column(); ++c) {
            if (!reader && isColumnHidden(c))
                continue;
            const QModelIndex cell = model()->index(r, c, rootIndex());
            if (washStep && ((selection && selection->isSelected(cell)) ||
                             !qobject_cast<const ColoredPnlDelegate*>(itemDelegateForIndex(cell))))
                continue;
            const bool plain = plainCells && rowSpan(r, c) == 1 && columnSpan(r, c) == 1;
            QRect shown;
            if (plain && rowAt) {
                shown = QRect(columnViewportPosition(c), rowAt->top(), columnWidth(c) - grid, rowAt->height());
            } else {
                shown = visualRect(cell);
                ++m_cellRectsAsked;
                if (plain && shown.isValid())
                    rowAt = shown;
            }
            if (!shown.isEmpty()) {
                if (!over)
                    over = overRects();
                if (coveredWhole(shown, *over))
                    continue;
            }
            if (repaintOnly && !isPersistentEditorOpen(cell)) {
                if (shown.isValid() && isVisible()) {
                    if (!inside)
                        inside = insideHolders();
                    if (shown.intersects(*inside))
                        pending.append(shown);
                }
                continue;
            }
            flush();
            QTableView::dataChanged(cell, cell, roles);
        }
    }
    flush();
}

} // namespace quorvane
