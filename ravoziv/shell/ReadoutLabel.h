// A status-bar readout ("ALERTS  0 ARMED") that a crowded bar may narrow: past its room the
// text is elided at the right, but never before its first number, so the count stays readable
// in every language. While it is cut short, the whole text is its tool tip.
#pragma once

#include <QLabel>

namespace quorvane {

class ReadoutLabel : public QLabel {
    Q_OBJECT
public:
    explicit ReadoutLabel(const QString& text, QWidget* parent = nullptr);
    // The text as painted at the current width.
    QString shownText() const;
    // The shortest form it paints: the text up to its first number, then an ellipsis.
    QString compactText() const;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quorvane
