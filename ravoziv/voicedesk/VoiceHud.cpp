// The voice display; see VoiceHud.h.
#include "voicedesk/VoiceHud.h"
#include "voicedesk/OverlayActivation.h"

#include <QGuiApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>
#include <QScreen>
#include <QTimer>

#include <cmath>

#include "core/Translation.h"
#include "ui/PhosphorEffect.h"

namespace quorvane {

namespace {

// Draws the voice display and moves it through its states: startListening, finishListening,
// perhaps beginThinking, then showResultThenClose. Each state sets m_status, and paintEvent reads
// that together with m_text and m_levels. m_tick animates the display while it is shown, and
// m_close hides it after a delay that the current state chooses. Entering a new state replaces or
// cancels the earlier delay, so an old timer cannot close a newer state.
const QColor kHudCard(18, 18, 22, 236);
const QColor kHudBorder(255, 170, 0, 70);
const QColor kHudAccent(255, 170, 0);
const QColor kHudBright(255, 214, 128);
const QColor kHudStatus(255, 200, 90);
const QColor kHudText(238, 238, 240);
const QColor kHudPlaceholder(150, 150, 156);

} // namespace

// The window flags and attributes work together so that showing the display takes neither clicks
// nor keyboard focus from the desk. Losing activation matters here, because VoiceDesk ends a held
// capture when the application is deactivated.
VoiceHud::VoiceHud(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    // Holds both panels with a margin: the strip spans 10 to 58 down the window and the text card
    // 72 to 168. paintEvent's numbers depend on this size.
    setFixedSize(560, 188);
    handActivationBack(this);
    m_tick = new QTimer(this);
    // About 30 frames a second; the cursor blink counts these ticks.
    m_tick->setInterval(33);
    connect(m_tick, &QTimer::timeout, this, &VoiceHud::onTick);
    m_close = new QTimer(this);
    m_close->setSingleShot(true);
    connect(m_close, &QTimer::timeout, this, &VoiceHud::stopListening);
}

bool VoiceHud::ticking() const { return m_tick->isActive(); }
int VoiceHud::closeTimerIntervalForTest() const { return m_close->interval(); }
bool VoiceHud::closeTimerActiveForTest() const { return m_close->isActive(); }

void VoiceHud::showAndRaise() {
    show();
    raise();
}

void VoiceHud::startListening(QWidget* anchor) {
    // A result from the previous capture may still be waiting to close; left running, its timer
    // would hide the display in the middle of this one.
    m_close->stop();
    m_levels.reset();
    m_text.clear();
    m_status = QStringLiteral("Listening...");
    m_ticks = 0;
    QRect place = anchor ? anchor->frameGeometry() : QRect();
    if (place.isEmpty())
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            place = screen->availableGeometry();
    if (!place.isEmpty()) {
        // For an anchor at 0,0 of 1000 by 800 the centre is 499,480, and the window's corner goes
        // to 219,386. If no anchor or screen gives an area, the display stays where it was.
        const int cx = (place.left() + place.right()) / 2;
        const int cy = place.top() + int(place.height() * 0.6);
        move(cx - width() / 2, cy - height() / 2);
    }
    showAndRaise();
    m_tick->start();
}

// Does nothing when hidden, so a late call does not arm a timer for a display already closed.
void VoiceHud::finishListening() {
    if (!isVisible())
        return;
    m_levels.target = 0;
    m_status = QStringLiteral("Transcribing...");
    // A fallback of 20 seconds in case no result ever comes; showResultThenClose restarts the same
    // timer with its own delay.
    m_close->start(20000);
    update();
}

// Can open a hidden display, unlike finishListening, and then has to start the animation itself.
// The text heard so far is left in place, and the fallback close is 45 seconds.
void VoiceHud::beginThinking(const QString& text) {
    m_close->stop();
    if (!isVisible()) {
        m_tick->start();
        showAndRaise();
    }
    m_levels.target = 0;
    m_status = text.isEmpty() ? QStringLiteral("Thinking...") : text;
    m_close->start(45000);
    update();
}

// Trimming serves only to tell whether there is text; what is shown keeps its spaces.
void VoiceHud::showResultThenClose(const QString& text, int ms) {
    const QString t = text.trimmed();
    if (!isVisible()) {
        if (t.isEmpty())
            return;
        m_tick->start();
        showAndRaise();
        m_text = text;
        m_status = QStringLiteral("Heard");
    } else if (!t.isEmpty()) {
        m_text = text;
        m_status = QStringLiteral("Heard");
    } else {
        m_text.clear();
        m_status = QStringLiteral("No speech");
    }
    update();
    // Values up to 400, including zero and negative ones, become 400, and 401 onwards is used as
    // given.
    m_close->start(ms < 401 ? 400 : ms);
}

// Stops both timers before hiding, so a hidden display costs no repaints; m_close also ends here
// when it fires.
void VoiceHud::stopListening() {
    m_tick->stop();
    m_close->stop();
    hide();
}

void VoiceHud::setPartial(const QString& text) {
    m_text = text;
    update();
}

void VoiceHud::setStatus(const QString& text) {
    m_status = text;
    update();
}

void VoiceHud::onTick() {
    m_levels.tick();
    ++m_ticks;
    update();
}

QString VoiceHud::fittedText(const QString& text, const QRectF& box, QFont& font, QPaintDevice* device) {
    // A co-pilot's answer of two long sentences (a German one, a book of several legs) runs past
    // the card at its size: it is set smaller down to a size still read at a glance, and what
    // even that cannot hold ends in an ellipsis rather than in a line cut through.
    constexpr int kFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    // Captures font by reference, so each size set below is the one measured.
    const auto fits = [&](const QString& t) {
        // Measured on the device painted on: its resolution sets a point's pixels.
        return QFontMetricsF(font, device).boundingRect(box, kFlags, t).height() <= box.height();
    };
    // Tries 13, 12.5 and so on down to 9 for the card's font. The caller's font is left at the
    // size that fitted, so it must be painted with that size.
    for (double size = font.pointSizeF(); size >= 9.0; size -= 0.5) {
        font.setPointSizeF(size);
        if (fits(text))
            return text;
    }
    // Set once more because the loop need not stop at 9: a start of 12.7 last tries 9.2, and a
    // start below 9 skips the loop.
    font.setPointSizeF(9.0);
    QStringList words = text.split(QLatin1Char(' '));
    // Drops one word at a time from the end until the rest fits with its ellipsis. The cursor is
    // attached to the last word and so goes with it.
    while (words.size() > 1) {
        words.removeLast();
        const QString shorter = words.join(QLatin1Char(' ')) + QStringLiteral("\u2026");
        if (fits(shorter))
            return shorter;
    }
    // Reached when not even the first word with an ellipsis fits, or when the text has no spaces
    // to break at; it is then cut to a single line.
    return QFontMetricsF(font, device).elidedText(text, Qt::ElideRight, box.width());
}

void VoiceHud::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = width();
    const QRectF strip((w - 392) / 2, 10, 392, 48);
    p.setPen(QPen(kHudBorder, 1));
    p.setBrush(kHudCard);
    p.drawRect(strip);

    const QPointF dot(strip.x() + 22, strip.y() + 24);
    // Swings between 0.1 and 1.0, so the dot dims without vanishing. The halo uses 18 % of the
    // same value and pulses in step.
    const double a = std::sin(double(m_levels.phase) * 1.4) * 0.45 + 0.55;
    p.setPen(Qt::NoPen);
    p.setOpacity(a * 0.18);
    p.setBrush(kHudAccent);
    p.drawEllipse(dot, 9, 9);
    p.setOpacity(a);
    p.drawEllipse(dot, 5, 5);
    p.setOpacity(1.0);

    QFont statusFont = p.font();
    statusFont.setPointSizeF(9.5);
    statusFont.setWeight(QFont::Bold);
    const QRectF statusBox(strip.x() + strip.width() - 106, strip.y(), 90, 48);
    // Translated only while painting, so statusWord still returns the word as it was set.
    const QString status = trStatus(m_status);
    PhosphorEffect::glowText(p, statusBox, Qt::AlignLeft | Qt::AlignVCenter, status, statusFont, kHudStatus, 1.0);
    p.setFont(statusFont);
    p.setPen(kHudStatus);
    p.drawText(statusBox, Qt::AlignLeft | Qt::AlignVCenter, status);

    const double meterLeft = dot.x() + 16;
    // The meter takes what lies between dot and status: 370 - 10 - 122 = 238 pixels, shared evenly
    // among the bars.
    const double span = statusBox.x() - 10 - meterLeft;
    if (span > 24)
        voicebars::paint(p, m_levels, meterLeft, span / double(m_levels.history.size()), strip.y() + 24, 48 * 0.64,
                         0.05, 0.05, kHudAccent, kHudBright);

    const QRectF card((w - 520) / 2, 72, 520, 96);
    p.setPen(QPen(kHudBorder, 1));
    p.setBrush(kHudCard);
    p.drawRect(card);
    QFont textFont = p.font();
    textFont.setPointSizeF(13);
    textFont.setWeight(QFont::Normal);
    const QRectF textBox = card.adjusted(18, 12, -18, -12);
    if (!m_text.isEmpty()) {
        const QString withCursor = m_text + QLatin1Char('|');
        QPaintDevice* device = p.device();
        // Resolution and pixel ratio belong to the key because the same text measures differently
        // on another screen; moving the display there fits it again.
        if (m_fitted.text != withCursor || m_fitted.box != textBox ||
            m_fitted.pixelRatio != device->devicePixelRatioF() || m_fitted.dpi != device->logicalDpiY()) {
            // A copy, because fittedText shrinks the font it is given; the size it reaches is kept
            // with the text.
            QFont fitFont = textFont;
            m_fitted = {withCursor,
                        textBox,
                        device->devicePixelRatioF(),
                        device->logicalDpiY(),
                        fittedText(withCursor, textBox, fitFont, device),
                        fitFont.pointSizeF()};
        }
        textFont.setPointSizeF(m_fitted.pointSize);
        QString shown = m_fitted.shown;
        // The cursor shows for 15 ticks and hides for the next 15, about half a second each. The
        // test for "|" protects shortened text, which ends in an ellipsis and would otherwise lose
        // it.
        if ((m_ticks / 15) % 2 != 0 && shown.endsWith(QLatin1Char('|')))
            shown.chop(1);
        p.setFont(textFont);
        p.setPen(kHudText);
        p.drawText(textBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, shown);
    } else {
        p.setFont(textFont);
        p.setPen(kHudPlaceholder);
        p.drawText(textBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, tr_("Speak a command..."));
    }
}

} // namespace quorvane
