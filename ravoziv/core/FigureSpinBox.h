// The terminal's decimal number field: a spin box that reads a figure typed in either convention
// of decimal mark (core/TypedFigure.h) and shows it back in the terminal's own form once the
// field is left. A plain QDoubleSpinBox read "4512,25" as 451225.
#pragma once

#include <QDoubleSpinBox>

namespace quorvane {

class FigureSpinBox : public QDoubleSpinBox {
public:
    using QDoubleSpinBox::QDoubleSpinBox;

    // A figure that reads either way ("4,990") is no value until the trader writes it plainly:
    // for a field whose owner refuses an unreadable field by name. Otherwise the desk's own
    // convention reads it.
    void setEitherWayRefused(bool refused) { m_eitherWayRefused = refused; }

    QValidator::State validate(QString& input, int& pos) const override;
    double valueFromText(const QString& text) const override;
    void fixup(QString& input) const override;

protected:
    // The typed text as the base box reads it: prefix and suffix kept, the figure between them
    // in the terminal's form. A null text when it reads either way and that is refused.
    QString readable(const QString& input) const;

private:
    bool m_eitherWayRefused = false;
};

} // namespace quorvane
