// The terminal's number fields: spin boxes that read a figure typed in either convention of
// decimal mark (core/TypedFigure.h) and show it back in the terminal's own form once the field
// is left. A plain QDoubleSpinBox read "4512,25" as 451225, and a plain QSpinBox dropped the
// mark of "1,5" or "2.5" and took 15 or 25 contracts.
#pragma once

#include <QDoubleSpinBox>
#include <QSpinBox>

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

    // Fits the field to a symbol the trader is typing beside it: new decimals and range, the
    // figure the trader set kept whole. A plain setDecimals rounds the value, so retyping
    // "SHIB-PERP" passed through "S", a share of four decimals, and its 0.00001234 was 0 by the
    // time the symbol was finished; a range without figures below zero ("C" on the way to "CLK0")
    // clamped -5.25 to 0 the same way. The figure is shown as the fitted field can, and comes
    // back whole when a later fit can hold it, unless the trader has changed it in between.
    void fitKeepingFigure(int decimals, double minimum, double maximum);
    // The figure the field holds for the trader: the kept one while the field shows it as the
    // last fit left it, else the value shown.
    double heldFigure() const;

protected:
    // The typed text as the base box reads it: prefix and suffix kept, the figure between them
    // in the terminal's form. A null text when it reads either way and that is refused.
    QString readable(const QString& input) const;

private:
    bool m_eitherWayRefused = false;
    bool m_figureKept = false;
    double m_keptFigure = 0; // the trader's figure across fits
    double m_shownAfterFit = 0; // what the last fit left shown
};

// A whole-number field: a figure with a decimal part ("1,5" on a desk that writes decimal commas,
// "2.5" anywhere) is no count. It is not taken: leaving the field or pressing Enter puts back the
// count the field held before the trader began typing, rather than the digits run together (15,
// 25) or the count typed on the way (2). Thousands written either way ("1.000", "1,000") count.
class CountSpinBox : public QSpinBox {
public:
    explicit CountSpinBox(QWidget* parent = nullptr);

    QValidator::State validate(QString& input, int& pos) const override;
    int valueFromText(const QString& text) const override;
    void fixup(QString& input) const override;

protected:
    // As FigureSpinBox::readable; a null text when the figure has a decimal part.
    QString readable(const QString& input) const;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Whether the text now shown has a decimal part.
    bool refusedText() const;
    void endEdit(bool refused);
    int m_beforeEdit = 0; // the count before the trader's typing began
    bool m_typing = false;
};

} // namespace quorvane
