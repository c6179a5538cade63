// A status-bar chip (a lamp glyph and a caption, clickable) that a crowded bar may narrow
// without losing it: below the width its text asks for, the caption is elided, and the chip
// never goes narrower than its lamp and the caption's first letters. The whole text stays the
// chip's text, and its tool tip says the rest.
#pragma once

#include <QPushButton>

namespace quorvane {

class StatusChip : public QPushButton {
    Q_OBJECT
public:
    explicit StatusChip(QWidget* parent = nullptr);
    // The text as painted at the current width.
    QString shownText() const;
    // The compact form: the lamp glyph and the caption's first letters with an ellipsis, or
    // the whole text where that is no longer.
    QString compactText() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int textRoom() const;
};

} // namespace quorvane
