// See StatusChip.h.
#include "shell/StatusChip.h"

#include <QFontMetrics>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace quorvane {

namespace {
// Letters of the caption the compact form keeps: enough for a trader to tell the chips apart
// in every language ("● Squ…", "● テープ").
constexpr int kCompactLetters = 3;
} // namespace

StatusChip::StatusChip(QWidget* parent) : QPushButton(parent) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
}

QString StatusChip::compactText() const {
    const QString whole = text();
    // The lamp glyph and its space stay whole; the caption after them is cut.
    const qsizetype space = whole.indexOf(QLatin1Char(' '));
    const qsizetype captionAt = space < 0 ? 0 : space + 1;
    if (whole.size() - captionAt <= kCompactLetters + 1)
        return whole;
    return whole.left(captionAt + kCompactLetters) + QChar(0x2026);
}

QSize StatusChip::minimumSizeHint() const {
    const QSize whole = sizeHint();
    const QFontMetrics metrics(font());
    const int cut = metrics.horizontalAdvance(text()) - metrics.horizontalAdvance(compactText());
    return {std::max(1, whole.width() - std::max(0, cut)), whole.height()};
}

int StatusChip::textRoom() const {
    // The room the style leaves for the text is the width less the padding the full text's
    // size hint adds around it.
    const int padding = sizeHint().width() - QFontMetrics(font()).horizontalAdvance(text());
    return std::max(0, width() - padding);
}

QString StatusChip::shownText() const {
    const QFontMetrics metrics(font());
    if (metrics.horizontalAdvance(text()) <= textRoom())
        return text();
    // Qt measures the ellipsis of a right-to-left text apart from its letters and may cut one
    // more than the compact form keeps; the compact form is the floor.
    const QString elided = metrics.elidedText(text(), Qt::ElideRight, std::max(textRoom(), metrics.horizontalAdvance(compactText())));
    return elided.size() < compactText().size() ? compactText() : elided;
}

void StatusChip::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = shownText();
    painter.drawControl(QStyle::CE_PushButton, option);
}

} // namespace quorvane
