// A label with room beside its text (its contents margins) that keeps that room through a style
// change: a frame recomputes its margins from its frame on every style change and drops them
// when it stands narrower than they are, as a status-bar caption the bar squeezed does when the
// theme or the application's sheet changes, and the caption then lays out without its room.
#pragma once

#include <QLabel>
#include <QMargins>

namespace quorvane {

class PaddedLabel : public QLabel {
    Q_OBJECT
public:
    explicit PaddedLabel(const QString& text, QWidget* parent = nullptr);
    // The room beside the text; use this rather than setContentsMargins, which a style change undoes.
    void setPadding(int left, int right);

protected:
    void changeEvent(QEvent* event) override;

private:
    QMargins m_padding;
};

} // namespace quorvane
