// A label with room beside its text (its contents margins) that keeps that room through a style
// change: a frame recomputes its margins from its frame on every style change and drops them
// when it stands narrower than they are, as a status-bar caption the bar squeezed does when the
// theme or the application's sheet changes, and the caption then lays out without its room.
#pragma once

#include <QLabel>
#include <QMargins>
#include <QPointer>

namespace quorvane {

class PaddedLabel : public QLabel {
    Q_OBJECT
public:
    explicit PaddedLabel(const QString& text, QWidget* parent = nullptr);
    // The room beside the text; use this rather than setContentsMargins, which a style change undoes.
    void setPadding(int left, int right);
    // For a caption whose text changes several times a second on a flat ground (a status bar's):
    // the label lays that ground's colour under its text itself, so a new text repaints the label
    // alone and not every widget under it down to the window. The label must stand wholly on
    // the ground's flat part.
    void paintGroundOf(QWidget* ground);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QMargins m_padding;
    QPointer<QWidget> m_ground;
};

} // namespace quorvane
