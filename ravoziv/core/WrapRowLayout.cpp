#include "WrapRowLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace quorvane {

namespace {

// An item's size hint as its widget gives it now. The layout item keeps the hint it last read
// until the widget's own layout runs, a turn of the event loop later: a caption and its figure
// in a small widget of their own, retranslated into longer words, were placed at the English
// width and drawn cut ("スポ" of "スポット").
QSize freshHint(QLayoutItem* item) {
    if (QWidget* w = item->widget())
        return QWidgetItem(w).sizeHint();
    return item->sizeHint();
}

} // namespace

WrapRowLayout::WrapRowLayout(int hSpacing, int vSpacing) : m_hSpacing(hSpacing), m_vSpacing(vSpacing) {}

WrapRowLayout::~WrapRowLayout() {
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void WrapRowLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
    invalidate();
}

int WrapRowLayout::count() const { return static_cast<int>(m_items.size()); }

QLayoutItem* WrapRowLayout::itemAt(int index) const {
    return (index >= 0 && index < m_items.size()) ? m_items.at(index) : nullptr;
}

QLayoutItem* WrapRowLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

QSize WrapRowLayout::sizeHint() const {
    int w = 0;
    int h = 0;
    bool first = true;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize s = freshHint(item);
        w += s.width() + (first ? 0 : m_hSpacing);
        h = std::max(h, s.height());
        first = false;
    }
    const QMargins m = contentsMargins();
    return {w + m.left() + m.right(), h + m.top() + m.bottom()};
}

QSize WrapRowLayout::minimumSize() const {
    int w = -1;
    int h = -1;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize s = freshHint(item);
        w = std::max(w, s.width());
        h = std::max(h, s.height());
    }
    const QMargins m = contentsMargins();
    return {w + m.left() + m.right(), h + m.top() + m.bottom()};
}

void WrapRowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    place(rect, true);
}

bool WrapRowLayout::hasHeightForWidth() const { return true; }

int WrapRowLayout::heightForWidth(int width) const { return place(QRect(0, 0, width, 0), false); }

int WrapRowLayout::place(const QRect& r, bool apply) const {
    const QMargins m = contentsMargins();
    const int x0 = r.left() + m.left();
    const int right = r.right() + 1 - m.right();
    int y = r.top() + m.top();
    int x = x0;
    int rowH = 0;
    int lastVisible = -1;
    for (int i = 0; i < m_items.size(); ++i)
        if (!m_items.at(i)->isEmpty())
            lastVisible = i;
    if (lastVisible < 0)
        return m.top() + m.bottom();
    const Qt::LayoutDirection direction = parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
    for (int i = 0; i <= lastVisible; ++i) {
        QLayoutItem* item = m_items.at(i);
        if (item->isEmpty())
            continue;
        QSize s = freshHint(item);
        if (x > x0 && x + s.width() > right) {
            y += rowH + m_vSpacing;
            x = x0;
            rowH = 0;
        }
        if (growBeforePinned && pinLastRight && i < lastVisible && (item->expandingDirections() & Qt::Horizontal)) {
            bool nextShown = false;
            for (int j = i + 1; j < lastVisible && !nextShown; ++j)
                nextShown = !m_items.at(j)->isEmpty();
            const int pinned = freshHint(m_items.at(lastVisible)).width();
            // Only when the pinned item still fits behind this one in the same row.
            if (!nextShown && x + s.width() + m_hSpacing + pinned <= right) {
                const int room = right - pinned - x - m_hSpacing;
                const int share = (room + 1) / 2;
                s.setWidth(std::clamp(share, s.width(), std::max(s.width(), item->maximumSize().width())));
            }
        }
        int left = x;
        if (i == lastVisible && pinLastRight && x < right - s.width())
            left = right - s.width();
        // On a right-to-left desk the rows run from the right, as a box layout's do.
        if (apply)
            item->setGeometry(QStyle::visualRect(direction, r, QRect(left, y, s.width(), s.height())));
        x = left + s.width() + m_hSpacing;
        rowH = std::max(rowH, s.height());
    }
    return y + rowH + m.bottom() - r.top();
}

void WrapRowLayout::addLabelledField(const QString& caption, QWidget* field) {
    auto* cell = new QWidget(parentWidget());
    auto* pair = new QHBoxLayout(cell);
    pair->setContentsMargins(0, 0, 0, 0);
    pair->setSpacing(6);
    pair->addWidget(new QLabel(caption, cell));
    field->setParent(cell);
    pair->addWidget(field);
    addWidget(cell);
}

} // namespace quorvane
