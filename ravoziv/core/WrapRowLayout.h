// A layout that places widgets left to right and wraps them into further rows when the
// width runs out; its height follows the width.
#pragma once

#include <QLayout>
#include <QList>
#include <QString>

namespace quorvane {

class WrapRowLayout : public QLayout {
public:
    WrapRowLayout(int hSpacing, int vSpacing);
    ~WrapRowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    // A caption and its field kept together on one row, in a cell of the layout's widget: a
    // wrap never parts a label from the field it names.
    void addLabelledField(const QString& caption, QWidget* field);

    // Moves the last visible item to the right edge of its row when it has room there.
    bool pinLastRight = false;
    // With the last item pinned right: the item just before it, when it expands horizontally and
    // stands in the same row, shares the room up to the pinned item with a stretch, as a box
    // layout's expanding item and stretch share it: both grow alike, the item from its size hint
    // up to its maximum width. A row laid this way where everything fits draws as the one-line
    // box layout it stands in for.
    bool growBeforePinned = false;

private:
    int place(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_hSpacing;
    int m_vSpacing;
};

} // namespace quorvane
