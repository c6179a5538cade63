// The decimal number field that reads a decimal comma as meant.
#include "core/FigureSpinBox.h"

#include "core/TypedFigure.h"

namespace quorvane {

QString FigureSpinBox::readable(const QString& input) const {
    QString figure = input;
    const QString pre = prefix();
    const QString post = suffix();
    const bool hasPre = !pre.isEmpty() && figure.startsWith(pre);
    if (hasPre)
        figure.remove(0, pre.size());
    const bool hasPost = !post.isEmpty() && figure.endsWith(post);
    if (hasPost)
        figure.chop(post.size());
    if (!specialValueText().isEmpty() && input == specialValueText())
        return input;
    const TypedFigure read = readTypedFigure(figure, deskDecimalMark(), decimals());
    if (read.eitherWay && m_eitherWayRefused)
        return QString();
    return (hasPre ? pre : QString()) + read.text + (hasPost ? post : QString());
}

QValidator::State FigureSpinBox::validate(QString& input, int& pos) const {
    QString read = readable(input);
    if (read.isNull())
        return QValidator::Intermediate;
    int at = std::min<int>(pos, int(read.size()));
    return QDoubleSpinBox::validate(read, at);
}

double FigureSpinBox::valueFromText(const QString& text) const {
    const QString read = readable(text);
    return QDoubleSpinBox::valueFromText(read.isNull() ? text : read);
}

void FigureSpinBox::fixup(QString& input) const {
    // The base drops every comma as a thousands separator, which is how "4512,25" became 451225.
    const QString read = readable(input);
    if (!read.isNull())
        input = read;
    QDoubleSpinBox::fixup(input);
}

} // namespace quorvane
