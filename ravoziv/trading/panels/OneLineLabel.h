// A status line that keeps to one line at every width. A word-wrapped label grows a line when its
// text outruns its room and loses it when the text shrinks again, and a status line rewritten each
// second then moves everything laid out against it (the table above it grew and shrank with the
// clock). Here a text wider than the room is elided in the middle, so its start (what it counts)
// and its end (the newest warning) stay in sight, and the whole text is the tool tip while cut.
//
// It asks the layout for the width a wrapped label of the same text asks for, so the windows it
// stands in open at the sizes they always did; only its height is one line's, whatever the text.
#pragma once

#include <QLabel>

namespace quorvane {

class OneLineLabel : public QLabel {
    Q_OBJECT
public:
    explicit OneLineLabel(const QString& text, QWidget* parent = nullptr);
    // Where a cut text loses its letters: the middle by default (a status keeps its start and its
    // newest end), the end for a heading, which reads from its first word.
    void setElideMode(Qt::TextElideMode mode);
    // The text as painted at the current width.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return false; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The room the text is laid out in.
    QRect textRoom() const;
    bool fitsOnOneLine() const;

    Qt::TextElideMode m_elideMode = Qt::ElideMiddle;
};

} // namespace quorvane
