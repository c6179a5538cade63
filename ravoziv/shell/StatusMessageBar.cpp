// The status bar that leaves its lamps in place; see StatusMessageBar.h.
#include "shell/StatusMessageBar.h"

#include <QChildEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <vector>

#include "shell/ShownText.h"

namespace quorvane {

namespace {
const char* const kGiveWayRank = "quorvane_statusGiveWay";
const char* const kGaveWay = "quorvane_statusGaveWay";

int smbRank(const QWidget* w) { return w->property(kGiveWayRank).toInt(); }

// Shown by its owner, whether or not the bar stepped it aside.
bool smbWanted(const QWidget* w) { return !w->isHidden() || StatusMessageBar::gaveWay(w); }

// The room a shown item takes at the least, as the bar's row lays it out.
int smbLeast(const QWidget* w) {
    const QSize least = w->minimumSize().width() > 0 ? w->minimumSize() : w->minimumSizeHint();
    return std::max(0, least.width());
}
} // namespace

StatusMessageBar::StatusMessageBar(QWidget* parent) : QStatusBar(parent) {}

void StatusMessageBar::setGivesWay(QWidget* widget, int rank) {
    if (!widget)
        return;
    widget->setProperty(kGiveWayRank, std::max(1, rank));
    if (auto* bar = qobject_cast<StatusMessageBar*>(widget->parentWidget()))
        bar->fitToWidth();
}

bool StatusMessageBar::gaveWay(const QWidget* widget) { return widget && widget->property(kGaveWay).toBool(); }

QSize StatusMessageBar::minimumSizeHint() const {
    // What always shows; the widgets that give way ask for no room of the window.
    QSize least = QStatusBar::minimumSizeHint();
    int width = 0, shown = 0;
    for (QObject* o : children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || !smbWanted(w) || smbRank(w) > 0)
            continue;
        width += smbLeast(w);
        ++shown;
    }
    const int spacing = layout() ? std::max(0, layout()->spacing()) : 0;
    const QMargins m = contentsMargins();
    least.setWidth(width + spacing * std::max(0, shown) + m.left() + m.right() + 8);
    return least;
}

bool StatusMessageBar::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            w->installEventFilter(this);
        break;
    case QEvent::Resize:
    case QEvent::LayoutRequest:
    case QEvent::Show: {
        const bool handled = QStatusBar::event(event);
        fitToWidth();
        return handled;
    }
    default:
        break;
    }
    return QStatusBar::event(event);
}

bool StatusMessageBar::eventFilter(QObject* watched, QEvent* event) {
    // An owner that shows or hides its widget decides again; a hide of the bar's own is no choice.
    if (!m_fitting && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        if (auto* w = qobject_cast<QWidget*>(watched); w && gaveWay(w)) {
            w->setProperty(kGaveWay, false);
            if (event->type() == QEvent::HideToParent)
                return false;
        }
        if (event->type() == QEvent::ShowToParent)
            fitToWidth();
    }
    return QStatusBar::eventFilter(watched, event);
}

void StatusMessageBar::fitToWidth() {
    // A bar not on screen has no width of its own yet; it fits when it is shown.
    if (m_fitting || !isVisible())
        return;
    m_fitting = true;
    std::vector<QWidget*> yielding;
    int need = 0, shown = 0;
    for (QObject* o : children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || !smbWanted(w))
            continue;
        ++shown;
        need += smbLeast(w);
        if (smbRank(w) > 0)
            yielding.push_back(w);
    }
    const int spacing = layout() ? std::max(0, layout()->spacing()) : 0;
    const QMargins m = contentsMargins();
    const int room = width() - m.left() - m.right() - 8;
    need += spacing * shown;
    // The highest rank steps aside first, while what is left does not fit.
    std::stable_sort(yielding.begin(), yielding.end(),
                     [](const QWidget* a, const QWidget* b) { return smbRank(a) > smbRank(b); });
    for (QWidget* w : yielding) {
        const bool fits = need <= room;
        if (!fits) {
            need -= smbLeast(w) + spacing;
            if (!w->isHidden()) {
                w->setProperty(kGaveWay, true);
                w->hide();
            }
        } else if (gaveWay(w)) {
            // Back only while the widget itself still fits beside everything else.
            w->setProperty(kGaveWay, false);
            w->show();
        }
    }
    m_fitting = false;
}

void StatusMessageBar::paintEvent(QPaintEvent*) {
    // The panel as Qt paints it (the style sheet's background and border); the items have no
    // frames in this terminal's sheet, and the message text is the label's to paint.
    QPainter p(this);
    QStyleOption opt;
    opt.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &opt, &p, this);
}

StatusMessageLabel::StatusMessageLabel(QStatusBar* bar, QWidget* parent) : QWidget(parent), m_bar(bar) {
    setObjectName(QStringLiteral("statusMessage"));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    connect(bar, &QStatusBar::messageChanged, this, &StatusMessageLabel::setMessage);
}

void StatusMessageLabel::setMessage(const QString& text) {
    m_message = text;
    setToolTip(shellShownText(text));
    updateGeometry();
    update();
}

QString StatusMessageLabel::shownText() const {
    const int room = std::max(0, width() - 8);
    return fontMetrics().elidedText(shellShownText(m_message), Qt::ElideRight, room);
}

QSize StatusMessageLabel::sizeHint() const {
    return {fontMetrics().horizontalAdvance(shellShownText(m_message)) + 8, fontMetrics().height()};
}

void StatusMessageLabel::paintEvent(QPaintEvent*) {
    if (m_message.isEmpty())
        return;
    QPainter p(this);
    // The bar's own text colour (its style sheet sets it on the bar, not on its children).
    p.setPen((m_bar ? m_bar->palette() : palette()).color(QPalette::WindowText));
    p.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

} // namespace quorvane
