// A status line that keeps to one line at every width. A word-wrapped label grows a line when its
// text outruns its room and loses it when the text shrinks again, and a status line rewritten each
// second then moves everything laid out against it (the table above it grew and shrank with the
// clock). Here a text wider than the room is elided in the middle, so its start (what it counts)
// and its end (the newest warning) stay in sight, and the whole text is the tool tip while cut.
#pragma once

#include <QLabel>

namespace quorvane {

class OneLineLabel : public QLabel {
    Q_OBJECT
public:
    explicit OneLineLabel(const QString& text, QWidget* parent = nullptr);
    // The text as painted at the current width.
    QString shownText() const;
    // One line high, and narrow: the room is the layout's to give, the text never asks for more.
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quorvane
