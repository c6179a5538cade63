// The number fields that read a decimal comma as meant.
#include "core/FigureSpinBox.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "core/TypedFigure.h"

namespace quorvane {

namespace {

// The field's text with the figure between its prefix and suffix read in the terminal's form;
// the special value's text as it stands.
QString readField(const QAbstractSpinBox& box, const QString& input, const QString& pre, const QString& post,
                  int decimals, TypedFigure* figureRead) {
    if (!box.specialValueText().isEmpty() && input == box.specialValueText())
        return input;
    QString figure = input;
    const bool hasPre = !pre.isEmpty() && figure.startsWith(pre);
    if (hasPre)
        figure.remove(0, pre.size());
    const bool hasPost = !post.isEmpty() && figure.endsWith(post);
    if (hasPost)
        figure.chop(post.size());
    const TypedFigure read = readTypedFigure(figure, deskDecimalMark(), decimals);
    *figureRead = read;
    return (hasPre ? pre : QString()) + read.text + (hasPost ? post : QString());
}

// The base box's verdict on the text as read; a text read as no value is on its way to one.
template <typename BaseValidate>
QValidator::State validateRead(QString read, int pos, BaseValidate base) {
    if (read.isNull())
        return QValidator::Intermediate;
    int at = std::min<int>(pos, int(read.size()));
    return base(read, at);
}

template <typename BaseFixup>
void fixupRead(const QString& read, QString& input, BaseFixup base) {
    if (!read.isNull())
        input = read;
    base(input);
}

} // namespace

QString FigureSpinBox::readable(const QString& input) const {
    TypedFigure figure;
    const QString read = readField(*this, input, prefix(), suffix(), decimals(), &figure);
    return figure.eitherWay && m_eitherWayRefused ? QString() : read;
}

QValidator::State FigureSpinBox::validate(QString& input, int& pos) const {
    return validateRead(readable(input), pos,
                        [this](QString& text, int& at) { return QDoubleSpinBox::validate(text, at); });
}

double FigureSpinBox::valueFromText(const QString& text) const {
    const QString read = readable(text);
    return QDoubleSpinBox::valueFromText(read.isNull() ? text : read);
}

void FigureSpinBox::fixup(QString& input) const {
    // The base drops every comma as a thousands separator, which is how "4512,25" became 451225.
    fixupRead(readable(input), input, [this](QString& text) { QDoubleSpinBox::fixup(text); });
}

double FigureSpinBox::heldFigure() const {
    return m_figureKept && value() == m_shownAfterFit ? m_keptFigure : value();
}

void FigureSpinBox::fitKeepingFigure(int decimals, double minimum, double maximum) {
    m_keptFigure = heldFigure();
    setDecimals(decimals);
    setRange(minimum, maximum);
    setValue(m_keptFigure);
    m_figureKept = true;
    m_shownAfterFit = value();
}

QString CountSpinBox::readable(const QString& input) const {
    TypedFigure figure;
    const QString read = readField(*this, input, prefix(), suffix(), 0, &figure);
    return figure.text.contains(QLatin1Char('.')) ? QString() : read;
}

QValidator::State CountSpinBox::validate(QString& input, int& pos) const {
    return validateRead(readable(input), pos, [this](QString& text, int& at) { return QSpinBox::validate(text, at); });
}

int CountSpinBox::valueFromText(const QString& text) const {
    const QString read = readable(text);
    return QSpinBox::valueFromText(read.isNull() ? text : read);
}

CountSpinBox::CountSpinBox(QWidget* parent) : QSpinBox(parent) {
    // A value set by the program or by the arrows is the count an edit starts from; one that
    // follows the keys while the trader types is not.
    connect(this, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_typing)
            m_beforeEdit = v;
    });
}

bool CountSpinBox::refusedText() const { return readable(lineEdit()->text()).isNull(); }

void CountSpinBox::endEdit(bool refused) {
    m_typing = false;
    if (refused)
        setValue(m_beforeEdit);
    m_beforeEdit = value();
}

void CountSpinBox::focusOutEvent(QFocusEvent* e) {
    const bool refused = m_typing && refusedText();
    QSpinBox::focusOutEvent(e);
    endEdit(refused);
}

void CountSpinBox::keyPressEvent(QKeyEvent* e) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (!enter) {
        m_typing = m_typing || !e->text().isEmpty() || e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete;
        QSpinBox::keyPressEvent(e);
        return;
    }
    const bool refused = m_typing && refusedText();
    QSpinBox::keyPressEvent(e);
    endEdit(refused);
}

void CountSpinBox::fixup(QString& input) const {
    // The base drops the mark of "2.5" and would take 25.
    fixupRead(readable(input), input, [this](QString& text) { QSpinBox::fixup(text); });
}

} // namespace quorvane
