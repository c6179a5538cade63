// A status-bar readout ("ALERTS  0 ARMED") that a crowded bar may narrow: past its room the
// text is elided at the right, but never before its first number, so the count stays readable
// in every language. While it is cut short, the whole text is its tool tip.
#pragma once

#include "shell/PaddedLabel.h"

namespace quorvane {

class ReadoutLabel : public PaddedLabel {
    Q_OBJECT
public:
    explicit ReadoutLabel(const QString& text, QWidget* parent = nullptr);
    // The text as painted at the current width.
    QString shownText() const;
    // How far a crowded bar may cut it: through its first number (the count stays, "ALERTS 0…"),
    // to the number alone ("0…"), or to its first few letters (a word readout, "GES…").
    enum class Compact { ThroughFirstNumber, FirstNumberOnly, FirstLetters };
    void setCompact(Compact rule, int letters = 3);
    // The shortest form it paints, by its rule, with an ellipsis where it cuts.
    QString compactText() const;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Compact m_compact = Compact::ThroughFirstNumber;
    int m_letters = 3;
};

} // namespace quorvane
