// The hands-free microphone card; see WakeWordIndicator.h.
#include "voicedesk/WakeWordIndicator.h"
#include "voicedesk/OverlayActivation.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "core/Theme.h"
#include "core/Translation.h"

namespace quorvane {

WakeWordIndicator::WakeWordIndicator(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("wake-word-indicator"));
    // Showing the card must not take the keyboard from the window being worked in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    handActivationBack(this);
    setFixedSize(268, 34);
    m_pulse = new QTimer(this);
    m_pulse->setInterval(60);
    connect(m_pulse, &QTimer::timeout, this, &WakeWordIndicator::onPulse);
    // The left click runs onKill, and the signal is emitted from this callback: one put in its
    // place must emit it too if listeners still count on it.
    onKill = [this] { emit killRequested(); };
}

bool WakeWordIndicator::pulsing() const { return m_pulse->isActive(); }

void WakeWordIndicator::setPhrase(const QString& phrase) {
    m_phrase = phrase;
    update();
}

// The card is placed before it is shown, so it doesn't appear at its old spot first. An anchor
// deleted later reads as null through the QPointer.
void WakeWordIndicator::showOver(QWidget* anchor) {
    m_anchor = anchor;
    reposition();
    show();
    raise();
    if (!m_pulse->isActive())
        m_pulse->start();
}

// Also stores the anchor's state and frame, which onPulse compares to notice a move.
void WakeWordIndicator::reposition() {
    QWidget* anchor = m_anchor.data();
    m_anchorHidden = !anchor || anchor->isMinimized() || !anchor->isVisible();
    m_lastAnchorGeometry = anchor ? anchor->frameGeometry() : QRect();
    const QScreen* primary = QGuiApplication::primaryScreen();
    // With no usable anchor the card goes by the primary screen's free area; with no screen either
    // it stays where it is.
    QRect reference = m_anchorHidden || m_lastAnchorGeometry.isEmpty()
                          ? (primary ? primary->availableGeometry() : QRect())
                          : m_lastAnchorGeometry;
    if (reference.isEmpty())
        return;
    // QRect::right() is the last pixel inside, hence the width less one. For an anchor from 0,
    // 1920 wide, x is 1919 - 267 - 19 = 1633.
    int x = reference.right() - (width() - 1) - 19;
    int y = reference.top() + 18;
    // The anchor's centre picks the screen when it straddles two; a centre off every screen falls
    // back to the primary.
    const QScreen* screen = QGuiApplication::screenAt(reference.center());
    if (!screen)
        screen = primary;
    if (screen) {
        const QRect avail = screen->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower, which std::clamp
        // requires, on a screen smaller than the card.
        x = std::clamp(x, avail.left(), std::max(avail.left(), avail.right() - width()));
        y = std::clamp(y, avail.top(), std::max(avail.top(), avail.bottom() - height()));
    }
    move(x, y);
}

// The pulse timer also does the following: each step looks at the anchor and moves the card only
// if it was hidden, shown, moved or resized. Frame changes while it is hidden are ignored until it
// shows again.
void WakeWordIndicator::onPulse() {
    m_pulsePhase += 0.14f;
    if (m_pulsePhase > 100000.0f)
        m_pulsePhase -= 100000.0f;
    if (QWidget* anchor = m_anchor.data()) {
        const bool hidden = anchor->isMinimized() || !anchor->isVisible();
        if (hidden != m_anchorHidden || (!hidden && anchor->frameGeometry() != m_lastAnchorGeometry))
            reposition();
    }
    update();
}

void WakeWordIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_pulse->isActive())
        m_pulse->start();
}

void WakeWordIndicator::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_pulse->stop();
}

void WakeWordIndicator::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    if (onKill)
        onKill();
}

void WakeWordIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), kBgCard);
    p.fillRect(QRect(0, 0, width(), 2), kError);
    p.setPen(QPen(kBorderStrong, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
    // Swings between 0.1 and 1.0, so the halo's opacity runs from 0.02 to 0.2 and the dot's from
    // 0.64 to 1.0. At 0.14 a step, one swing takes about 45 steps, or 2.7 seconds.
    const double pulse = 0.55 + 0.45 * std::sin(double(m_pulsePhase));
    const double half = height() / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(kError);
    p.setOpacity(0.2 * pulse);
    p.drawEllipse(QRectF(7, half - 9, 18, 18));
    p.setOpacity(0.6 + 0.4 * pulse);
    p.drawEllipse(QRectF(11.5, half - 4.5, 9, 9));
    // Without this the text would fade with the dot.
    p.setOpacity(1.0);
    p.setFont(uiFont(9, QFont::Bold));
    p.setPen(kTextPrimary);
    p.drawText(QRect(30, 3, width() - 38, 15), Qt::AlignLeft | Qt::AlignVCenter, tr_("MIC LIVE"));
    const QFont small = uiFont(8, QFont::Normal);
    p.setFont(small);
    p.setPen(kTextMuted);
    const QString subtitle = m_phrase.isEmpty() ? tr_("hands-free listening — click to stop")
                                                : tr_("listening for \"%1\" — click to stop").arg(m_phrase);
    // Measured in the font it is drawn with, so a long phrase ends in an ellipsis within the 230
    // pixels left.
    p.drawText(QRect(30, 16, width() - 38, 15), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(small).elidedText(subtitle, Qt::ElideRight, width() - 38));
}

} // namespace quorvane
