// The status bar that leaves its lamps in place; see StatusMessageBar.h.
#include "shell/StatusMessageBar.h"

#include <QChildEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QBoxLayout>
#include <QLayout>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <limits>
#include <vector>

#include "shell/ShownText.h"

namespace quorvane {

namespace {
const char* const kGiveWayRank = "quorvane_statusGiveWay";
const char* const kGaveWay = "quorvane_statusGaveWay";
const char* const kWantsWhole = "quorvane_statusWantsWhole";
const char* const kNarrowsFirst = "quorvane_statusNarrowsFirst";
const char* const kNarrowed = "quorvane_statusNarrowed";

int smbRank(const QWidget* w) { return w->property(kGiveWayRank).toInt(); }

// Shown by its owner, whether or not the bar stepped it aside.
bool smbWanted(const QWidget* w) { return !w->isHidden() || StatusMessageBar::gaveWay(w); }

// The room a shown item takes at the least, as the bar's row lays it out.
int smbLeast(const QWidget* w) {
    const QSize least = w->minimumSize().width() > 0 ? w->minimumSize() : w->minimumSizeHint();
    return std::max(0, least.width());
}

// The room a shown item asks for when the bar decides what gives way.
int smbAsked(const QWidget* w) {
    return w->property(kWantsWhole).toBool() ? std::max(smbLeast(w), w->sizeHint().width()) : smbLeast(w);
}
} // namespace

StatusMessageBar::StatusMessageBar(QWidget* parent) : QStatusBar(parent) {}

// A mark on one of the bar's widgets, after which the bar fits its widgets again.
void StatusMessageBar::mark(QWidget* widget, const char* property, const QVariant& value) {
    if (!widget)
        return;
    widget->setProperty(property, value);
    if (auto* bar = qobject_cast<StatusMessageBar*>(widget->parentWidget()))
        bar->fitToWidth();
}

void StatusMessageBar::setGivesWay(QWidget* widget, int rank) { mark(widget, kGiveWayRank, std::max(1, rank)); }

bool StatusMessageBar::gaveWay(const QWidget* widget) { return widget && widget->property(kGaveWay).toBool(); }

void StatusMessageBar::setWantsWhole(QWidget* widget) { mark(widget, kWantsWhole, true); }

void StatusMessageBar::setNarrowsFirst(QWidget* widget) { mark(widget, kNarrowsFirst, true); }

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
        need += smbAsked(w);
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
    narrowInTurn();
    m_fitting = false;
}

void StatusMessageBar::narrowInTurn() {
    // What is left is narrowed in the same order: the lamps' row first, then what gives way
    // first, each down to its least before the next is cut. Left to the row, every item was
    // cut alike, and the session and the alert count read "GLO…" and "0…" beside channel keys
    // that could still have narrowed.
    QBoxLayout* row = nullptr;
    for (int i = 0; layout() && !row && i < layout()->count(); ++i)
        row = qobject_cast<QBoxLayout*>(layout()->itemAt(i)->layout());
    if (!row)
        return;
    std::vector<QWidget*> shown;
    // The row's asked width as it would be with none of its items narrowed here.
    int excess = row->sizeHint().width() - row->geometry().width();
    for (int i = 0; i < row->count(); ++i) {
        QWidget* w = row->itemAt(i)->widget();
        if (!w || w->isHidden())
            continue;
        const bool narrows = w->property(kNarrowsFirst).toBool() || smbRank(w) > 0;
        if (w->property(kNarrowed).toBool())
            excess += std::max(smbLeast(w), w->sizeHint().width()) - w->maximumWidth();
        if (narrows && (w->maximumWidth() == QWIDGETSIZE_MAX || w->property(kNarrowed).toBool()))
            shown.push_back(w);
    }
    const auto turn = [](const QWidget* w) {
        return w->property(kNarrowsFirst).toBool() ? std::numeric_limits<int>::max() : smbRank(w);
    };
    std::stable_sort(shown.begin(), shown.end(), [&](const QWidget* a, const QWidget* b) { return turn(a) > turn(b); });
    for (QWidget* w : shown) {
        const int asked = std::max(smbLeast(w), w->sizeHint().width());
        const int cut = std::clamp(excess, 0, asked - smbLeast(w));
        excess -= cut;
        w->setProperty(kNarrowed, cut > 0);
        w->setMaximumWidth(cut > 0 ? asked - cut : QWIDGETSIZE_MAX);
    }
}

void StatusMessageBar::paintEvent(QPaintEvent*) {
    // The panel as Qt paints it (the style sheet's background and border); the items have no
    // frames in this terminal's sheet, and the message text is the label's to paint.
    QPainter p(this);
    QStyleOption opt;
    opt.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &opt, &p, this);
}

namespace {

// The message laid over the bar's middle: the bar's own panel colour under the label's text.
class StatusMessageOverlay : public QWidget {
public:
    StatusMessageOverlay(StatusMessageLabel* label, QStatusBar* bar) : QWidget(bar), m_label(label) {
        setObjectName(QStringLiteral("statusMessageOverlay"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QPalette& bar = parentWidget()->palette();
        p.fillRect(rect(), bar.color(QPalette::Window));
        p.setPen(bar.color(QPalette::WindowText));
        p.setFont(m_label->font());
        p.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine,
                   m_label->shownText());
    }

private:
    StatusMessageLabel* m_label;
};

} // namespace

StatusMessageLabel::StatusMessageLabel(QStatusBar* bar, QWidget* parent) : QWidget(parent), m_bar(bar) {
    setObjectName(QStringLiteral("statusMessage"));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    connect(bar, &QStatusBar::messageChanged, this, &StatusMessageLabel::setMessage);
    m_overlay = new StatusMessageOverlay(this, bar);
    bar->installEventFilter(this);
}

void StatusMessageLabel::setMessage(const QString& text) {
    m_message = text;
    setToolTip(shellShownText(text));
    updateGeometry();
    placeOverlay();
    update();
}

void StatusMessageLabel::placeOverlay() {
    if (!m_bar || !m_overlay)
        return;
    const QString text = shellShownText(m_message);
    // A pixel more than the advance: eliding measures fractional advances, and an exact fit
    // was cut by its last letter.
    const int need = fontMetrics().horizontalAdvance(text) + 9;
    if (text.isEmpty() || need <= width() || !isVisible()) {
        m_overlay->hide();
        return;
    }
    // From the label to the first widget of the bar a message must leave in sight.
    const QPoint at = mapTo(m_bar, QPoint(0, 0));
    int limit = m_bar->width();
    for (QWidget* w : m_bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w != m_overlay && w->isVisible() && w->property(kKeptVisible).toBool() && w->x() > at.x())
            limit = std::min(limit, w->x());
    const int room = limit - at.x();
    if (room <= width()) {
        m_overlay->hide();
        return;
    }
    m_overlay->setGeometry(at.x(), 0, std::min(need, room), m_bar->height());
    m_overlay->raise();
    m_overlay->show();
    m_overlay->update();
}

void StatusMessageLabel::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    placeOverlay();
}

void StatusMessageLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeOverlay();
}

bool StatusMessageLabel::eventFilter(QObject* watched, QEvent* event) {
    // The kind first: while the bar is torn down its children's removal comes through here, and
    // reading the guarded pointer then casts a widget that is no longer a status bar.
    const QEvent::Type type = event->type();
    if ((type == QEvent::Resize || type == QEvent::Show || type == QEvent::LayoutRequest) && watched == m_bar)
        QMetaObject::invokeMethod(this, &StatusMessageLabel::placeOverlay, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

QString StatusMessageLabel::shownText() const {
    const int shownWidth = m_overlay && m_overlay->isVisible() ? m_overlay->width() : width();
    const int room = std::max(0, shownWidth - 8);
    return fontMetrics().elidedText(shellShownText(m_message), Qt::ElideRight, room);
}

QSize StatusMessageLabel::sizeHint() const {
    return {fontMetrics().horizontalAdvance(shellShownText(m_message)) + 8, fontMetrics().height()};
}

void StatusMessageLabel::paintEvent(QPaintEvent*) {
    // Laid over the bar's middle, the message is the overlay's to paint.
    if (m_message.isEmpty() || (m_overlay && m_overlay->isVisible()))
        return;
    QPainter p(this);
    // The bar's own text colour (its style sheet sets it on the bar, not on its children).
    p.setPen((m_bar ? m_bar->palette() : palette()).color(QPalette::WindowText));
    p.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

} // namespace quorvane
