// Channel strip of the status bar; see TurretStrip.h.
#include "shell/TurretStrip.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

#include "ui/PhosphorEffect.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/UiPreferences.h"

namespace quorvane {
namespace {

// English names; each is looked up where it is drawn or named in a tooltip.
const char* const kKeyNames[TurretStrip::kChannels] = {QT_TR_NOOP("SHIP"), QT_TR_NOOP("ALERTS"), QT_TR_NOOP("BRIEF"),
                                                       QT_TR_NOOP("ECON")};

// Used both for measuring in keyWidth() and for drawing in paintEvent(); the two must share one
// font, tracking included, or names would no longer fit the width worked out for them.
QFont stripFont() {
    QFont font = uiFont(8, QFont::Bold);
    quorvane::setTracking(font, QFont::PercentageSpacing, 108);
    return font;
}

// Guards each index into m_keys and kKeyNames that comes from a caller or from a mouse position,
// where -1 means no key.
bool validChannel(int channel) { return channel >= 0 && channel < TurretStrip::kChannels; }

} // namespace

TurretStrip::TurretStrip(QWidget* parent) : QWidget(parent), m_decayTimer(new QTimer(this)) {
    // Registers the enum under its qualified name, the spelling channelPressed uses, so the
    // signal's argument can travel through queued connections.
    qRegisterMetaType<TurretStrip::Channel>("quorvane::TurretStrip::Channel");
    setObjectName(QStringLiteral("turret-strip"));
    // Without tracking, move events arrive only while a button is held and the hover highlight
    // would not follow a free pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setContentsMargins(0, 0, 0, 0);
    // The keys keep their exact widths while the bar has room; a crowded bar (a longer language,
    // a narrow window) narrows all four alike, eliding their names, rather than widening the
    // window.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Only a starting value: retuneDecayTimer() sets the interval again each time it starts the
    // timer.
    m_decayTimer->setInterval(50);
    connect(m_decayTimer, &QTimer::timeout, this, &TurretStrip::onDecayTick);
}

// Turns a channel live. Binding again just replaces the source; the last detail and the trail stay
// as they were.
void TurretStrip::bindChannel(Channel channel, const QString& source) {
    if (!validChannel(channel))
        return;
    Key& k = m_keys[channel];
    k.bound = true;
    k.pending = false;
    k.source = source;
    update();
}

void TurretStrip::declarePending(Channel channel, const QString& source) {
    if (!validChannel(channel))
        return;
    Key& k = m_keys[channel];
    // A bound channel never falls back to pending, so a late declaration can't darken a lamp that
    // already has a reader.
    if (k.bound)
        return;
    k.pending = true;
    k.source = source;
    update();
}

// Activity counts only on a bound channel; anything sent earlier is dropped, not stored for later.
// The detail replaces the previous one, so the tooltip tells of the latest event alone.
void TurretStrip::noteActivity(Channel channel, const QString& detail, double strength) {
    if (!validChannel(channel) || !m_keys[channel].bound)
        return;
    Key& k = m_keys[channel];
    k.lastDetail = detail;
    // Strength is held to 0..1 before it reaches the trail, whose level the painter uses directly
    // as an opacity.
    k.trail.strike(std::clamp(strength, 0.0, 1.0));
    retuneDecayTimer();
    update();
}

bool TurretStrip::decayRunning() const { return m_decayTimer->isActive(); }

// Keeps the timer running exactly as long as some key still glows, so an idle strip costs no
// wake-ups. Called after each strike to start it and after each tick to stop it.
void TurretStrip::retuneDecayTimer() {
    bool glowing = false;
    for (const Key& k : m_keys)
        glowing = glowing || k.trail.level() > 0.0;
    if (!glowing) {
        m_decayTimer->stop();
        return;
    }
    if (!m_decayTimer->isActive()) {
        // The rate is picked only on a start: 20 ticks a second normally, 8 in minimal mode. A
        // timer already running keeps its rate.
        m_decayTimer->setInterval(minimalMode() ? 125 : 50);
        m_decayTimer->start();
    }
}

void TurretStrip::onDecayTick() {
    if (isVisible())
        update();
    // Runs for a hidden strip too, otherwise the timer would go on ticking after the glow had died
    // away.
    retuneDecayTimer();
}

int TurretStrip::keyWidth() const {
    const QFontMetrics fm(stripFont());
    int widest = 0;
    for (const char* name : kKeyNames)
        widest = std::max(widest, fm.horizontalAdvance(tr_(name)));
    // 18 px before the name and 6 px after it take 24 of the 28, which leaves 4 px to spare: a 70
    // px name gives a 98 px key with 74 px for text. Short names still get 56 px.
    return std::max(56, widest + 28);
}

QSize TurretStrip::sizeHint() const { return QSize(kChannels * keyWidth(), 20); }
QSize TurretStrip::minimumSizeHint() const { return QSize(kChannels * kNarrowestKey, 20); }

int TurretStrip::shownKeyWidth() const {
    const int natural = keyWidth();
    // With a natural width of 80, a 300 px strip gives each key 300 / 4 = 75 px. The floor of 1
    // keeps keyAt() from dividing by zero on a strip narrower than four pixels.
    return width() >= kChannels * natural ? natural : std::max(1, width() / kChannels);
}

int TurretStrip::keyAt(const QPoint& pos) const {
    if (!rect().contains(pos))
        return -1;
    // Uses the same width as the painter, so a click lands on the key that is seen. Pixels right
    // of the fourth key give index 4 or more and count as no key: at 302 px wide, keys are 75 px
    // and x = 300 is outside.
    const int index = pos.x() / shownKeyWidth();
    return validChannel(index) ? index : -1;
}

// Units are cut, not rounded: 59999 ms reads as 59s, 60000 as 1m, and 119999 still as 1m. A
// negative age stands for no activity and gives an empty text.
QString TurretStrip::spokenAge(qint64 ms) {
    if (ms < 0)
        return {};
    if (ms < 1000)
        return tr_("just now");
    if (ms <= 59999)
        return tr_("%1s ago").arg(ms / 1000);
    if (ms <= 3599999)
        return tr_("%1m ago").arg(ms / 60000);
    if (ms <= 86399999)
        return tr_("%1h ago").arg(ms / 3600000);
    return tr_("%1d ago").arg(ms / 86400000);
}

// Picks the text by state: bound with or without activity, then pending, then unfed. Bound is
// tested first, in step with bindChannel() and declarePending().
QString TurretStrip::tooltipFor(Channel channel) const {
    if (!validChannel(channel))
        return {};
    const Key& k = m_keys[channel];
    const QString name = tr_(kKeyNames[channel]);
    QString source = k.source.trimmed();
    // Internal names (functions, classes) mean nothing to a trader.
    if (source.contains(QLatin1String("::")) || source.contains(QLatin1String("()")))
        source.clear();
    if (!source.isEmpty())
        source = tr_(source);
    if (k.bound) {
        const qint64 age = k.trail.ageMs();
        if (age < 0) {
            if (source.isEmpty())
                return tr_("%1 — wired and reading. Nothing has come through this session.\nPress to open the channel.")
                    .arg(name);
            return tr_("%1 — lit by %2. Nothing has come through this session.\nPress to open the channel.")
                .arg(name, source);
        }
        QString when = spokenAge(age);
        if (!source.isEmpty())
            when = tr_("%1 · lit by %2").arg(when, source);
        const QString detail = k.lastDetail.isEmpty() ? tr_("(no detail carried)") : k.lastDetail;
        // The three-argument form fills all markers in one pass, so a percent sign followed by a
        // digit inside the detail is not taken for a marker.
        return tr_("%1 — %2\n%3\nPress to open the channel.").arg(name, when, detail);
    }
    if (k.pending)
        return tr_("%1 — nothing reads this channel until its panel is open, so I leave the lamp dark.\n"
                   "Press to open it; it reports from then on.")
            .arg(name);
    return tr_("%1 — nothing real feeds this channel yet, so I leave the lamp dark.\n"
               "I won't blink a light that isn't reading anything.")
        .arg(name);
}

// The tooltip is chosen per key at the moment of asking, because its age and detail change while
// the widget stays the same.
bool TurretStrip::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const int index = keyAt(help->pos());
        if (index >= 0)
            QToolTip::showText(help->globalPos(), tooltipFor(static_cast<Channel>(index)), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

void TurretStrip::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    const int index = keyAt(e->position().toPoint());
    m_pressedIndex = index;
    // A click also moves the keyboard focus mark, so the arrow keys carry on from the key last
    // pressed.
    if (index >= 0)
        m_focusIndex = index;
    update();
}

void TurretStrip::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    // The pressed state is cleared before the signal goes out, so a slot that opens a panel
    // doesn't leave the key drawn as held.
    const int pressed = m_pressedIndex;
    m_pressedIndex = -1;
    update();
    // Fires only when the button comes up on the key it went down on; sliding off before release
    // cancels the press.
    if (pressed >= 0 && keyAt(e->position().toPoint()) == pressed)
        emit channelPressed(static_cast<Channel>(pressed));
}

void TurretStrip::mouseMoveEvent(QMouseEvent* e) {
    const int index = keyAt(e->position().toPoint());
    // Repaints only when the pointer crosses into another key, not on every pixel of movement.
    if (index != m_hoverIndex) {
        m_hoverIndex = index;
        update();
    }
    QWidget::mouseMoveEvent(e);
}

void TurretStrip::leaveEvent(QEvent* e) {
    if (m_hoverIndex != -1) {
        m_hoverIndex = -1;
        update();
    }
    QWidget::leaveEvent(e);
}

void TurretStrip::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (validChannel(m_focusIndex))
            emit channelPressed(static_cast<Channel>(m_focusIndex));
        return;
    case Qt::Key_Left:
        // Adding kChannels - 1 steps left without a negative remainder: from 0 it gives 3 % 4 = 3,
        // the last key.
        m_focusIndex = (m_focusIndex + kChannels - 1) % kChannels;
        update();
        return;
    case Qt::Key_Right:
        m_focusIndex = (m_focusIndex + 1) % kChannels;
        update();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

void TurretStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QFont font = stripFont();
    p.setFont(font);
    const int kw = shownKeyWidth();
    const int h = height();
    const int mid = h / 2;
    for (int i = 0; i < kChannels; ++i) {
        const QRect r(i * kw, 0, kw, h);
        if (!r.intersects(rect()))
            continue;
        const Key& k = m_keys[i];
        // An unbound key is drawn dark whatever its trail holds.
        const double g = k.bound ? k.trail.level() : 0.0;
        const bool hovered = i == m_hoverIndex;
        if (hovered || i == m_pressedIndex)
            p.fillRect(r, kBgInput);
        if (hasFocus() && i == m_focusIndex) {
            p.setPen(kAccent);
            p.setBrush(Qt::NoBrush);
            // A one-pixel pen draws its right and bottom edges just outside the given rectangle,
            // so it is shrunk by one to stay within the key.
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
        const QRect lamp(r.left() + 7, mid - 2, 5, 5);
        if (k.bound && g > 0.0) {
            PhosphorEffect::glowRect(p, lamp, kAccent, g, 0);
            // A lit lamp never drops below 0.35 opacity while any glow is left; at g = 0.5 it is
            // 0.675. Opacity is put back to 1.0 after each use, or it would dim whatever is
            // painted next.
            p.setOpacity(0.35 + 0.65 * g);
            p.fillRect(lamp, kAccent);
            p.setOpacity(1.0);
        } else if (k.bound) {
            p.setOpacity(0.55);
            p.fillRect(lamp, kTextDimmed);
            p.setOpacity(1.0);
        } else {
            p.setPen(kTextDisabled);
            p.setBrush(Qt::NoBrush);
            p.drawRect(lamp.adjusted(0, 0, -1, -1));
        }
        const QRect textRect(QPoint(r.left() + 18, 0), QPoint(r.right() - 6, h - 1));
        const QString name =
            QFontMetrics(font).elidedText(tr_(kKeyNames[i]), Qt::ElideRight, std::max(0, textRect.width()));
        // First match wins: unbound, then glowing, then hovered. A dark channel therefore doesn't
        // brighten its name under the pointer.
        const QColor colour = !k.bound ? kTextDisabled : g > 0.0 ? kAccent : hovered ? kTextPrimary : kTextMuted;
        // The name's halo ends at a quarter of full level, earlier than the lamp, which glows down
        // to zero.
        if (g > 0.25) {
            p.setOpacity(g);
            PhosphorEffect::glowText(p, textRect, Qt::AlignLeft | Qt::AlignVCenter, name, font, kAccent, 1.0);
            p.setOpacity(1.0);
        }
        p.setPen(colour);
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, name);
        if (i < kChannels - 1) {
            p.setPen(kBorder);
            p.drawLine(r.right(), 3, r.right(), h - 4);
        }
        if (i == m_pressedIndex) {
            p.setPen(kAccent);
            p.drawLine(r.left(), h - 2, r.right(), h - 2);
        }
    }
}

} // namespace quorvane
