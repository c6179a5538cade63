// See ColoredPnlDelegate.h.
#include "trading/panels/ColoredPnlDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "core/FrameClock.h"
#include "core/Theme.h"

namespace quorvane {

bool cutByViewEdge(const QStyleOptionViewItem& option, const QRect& textRect, Qt::Alignment align,
                   const QString& text) {
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    if (!view || text.isEmpty())
        return false;
    const QRect shown = view->viewport()->rect();
    // Most cells lie wholly in view: nothing to measure.
    if (option.rect.left() >= shown.left() && option.rect.right() <= shown.right())
        return false;
    const QSize need(QFontMetrics(option.font).horizontalAdvance(text), textRect.height());
    const QRect placed = QStyle::alignedRect(option.direction, align, need, textRect);
    return placed.left() < shown.left() || placed.right() > shown.right();
}

void WholeTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    if (cutByViewEdge(opt, textRect, opt.displayAlignment, opt.text))
        opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
}

ColoredPnlDelegate::ColoredPnlDelegate(QObject* parent, int rawValueRole, int flashRole)
    : QStyledItemDelegate(parent), m_rawRole(rawValueRole), m_flashRole(flashRole) {}

ColoredPnlDelegate* ColoredPnlDelegate::stepped(QObject* parent, int rawValueRole, int flashRole,
                                                std::function<qint64()> modelNowMs) {
    auto* d = new ColoredPnlDelegate(parent, rawValueRole, flashRole);
    d->steppedWash = true;
    d->nowMs = std::move(modelNowMs);
    return d;
}

int ColoredPnlDelegate::washAlpha(qint64 flashValue, qint64 nowMs, bool selected) {
    if (flashValue == 0 || selected)
        return 0;
    const qint64 age = nowMs - std::llabs(flashValue);
    if (age < 0 || age > 299)
        return 0;
    const double f = 1.0 - double(age) / 300.0;
    return int(f * f * 96.0);
}

namespace {

// The curve's alpha at an age, for a wash that is not on a selected cell.
int alphaAtAge(qint64 age) { return ColoredPnlDelegate::washAlpha(-1, age + 1, false); }

// The age a wash is painted at: its age at the grid's last frame; a wash begun since that frame
// is at its start. The grid is the frame clock's whole frames: every wash of every table steps on
// it, so one wake of a model's flash timer turns every wash that fades however their starts are
// staggered, and the tables' timers wake in the same turn as the other panels' frame work.
qint64 frameAge(qint64 start, qint64 nowMs) { return std::max<qint64>(frames::wholeAtOrBefore(nowMs), start) - start; }

} // namespace

int ColoredPnlDelegate::washStepAlpha(qint64 flashValue, qint64 nowMs, bool selected) {
    if (flashValue == 0 || selected)
        return 0;
    const qint64 start = std::llabs(flashValue);
    if (nowMs < start)
        return 0;
    return alphaAtAge(frameAge(start, nowMs));
}

qint64 ColoredPnlDelegate::nextWashStepMs(qint64 flashValue, qint64 nowMs) {
    if (flashValue == 0)
        return 0;
    const qint64 start = std::llabs(flashValue);
    if (nowMs < start)
        return start;
    // The frame where the curve reaches 0 is the last: the wash has gone.
    return alphaAtAge(frameAge(start, nowMs)) == 0 ? 0 : frames::wholeAtOrBefore(nowMs) + frames::kFrameMs;
}

void ColoredPnlDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QString text = opt.text;
    opt.text.clear();
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    const bool selected = opt.state & QStyle::State_Selected;
    const qint64 flash = index.data(m_flashRole).toLongLong();
    const qint64 now = nowMs ? nowMs() : QDateTime::currentMSecsSinceEpoch();
    const int alpha = steppedWash ? washStepAlpha(flash, now, selected) : washAlpha(flash, now, selected);
    if (alpha > 0) {
        QColor wash = flash > 0 ? kLong : kShort;
        wash.setAlpha(alpha);
        painter->fillRect(opt.rect, wash);
    }

    QColor pen = kTextPrimary;
    if (colourByValue) {
        pen = kTextSecondary;
        const QVariant raw = index.data(m_rawRole);
        bool ok = false;
        const double v = raw.isValid() ? raw.toDouble(&ok) : 0.0;
        if (ok && v > 0)
            pen = kLong;
        else if (ok && v < 0)
            pen = kShort;
    }
    painter->save();
    painter->setPen(pen);
    painter->setFont(opt.font);
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    const Qt::Alignment align = opt.displayAlignment ? opt.displayAlignment : (Qt::AlignRight | Qt::AlignVCenter);
    if (!cutByViewEdge(opt, textRect, align, text))
        painter->drawText(textRect, static_cast<int>(align), text);
    painter->restore();
}

} // namespace quorvane
