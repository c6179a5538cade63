// The liveness gauge; see AliveLayerWidget.h. Its colours are fixed and do not follow the theme.
#include "desk/AliveLayerWidget.h"

#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

#include "render/canvas/SkCanvas.h"
#include "selftest/FixedClock.h"

namespace quorvane {

namespace {

constexpr SkColor kGreen = SkColorSetRGB(0x22, 0xC5, 0x5E);
constexpr SkColor kGrey = SkColorSetRGB(0x70, 0x77, 0x80);
constexpr SkColor kOrange = SkColorSetRGB(0xFF, 0x6B, 0x35);
constexpr SkColor kRed = SkColorSetRGB(0xEF, 0x44, 0x44);

SkColor withAlpha(SkColor c, unsigned alpha) { return (c & 0x00FFFFFFu) | (SkColor(alpha) << 24); }

unsigned ledAlpha(double e, double pulse) {
    const double a = std::clamp(0.28 + 0.42 * std::clamp(e, 0.0, 1.0) + 0.55 * pulse, 0.0, 1.0);
    return std::min(255u, unsigned(a * 255 + 0.5));
}

float barEnd(double e) { return float(18 + 44 * std::clamp(e, 0.0, 1.0)); }

// What an intensity paints outside a flash: the LED's shade and the bar's end, rounded to the
// pixel as the canvas fills it. Two intensities with the same look paint the same picture.
struct Look {
    unsigned led;
    int bar;
    bool operator==(const Look&) const = default;
};
Look lookOf(double e) { return {ledAlpha(e, 0), qRound(double(barEnd(e)))}; }

// How often the drains' rate is read into the gauge, as a trader reads a status figure.
constexpr int kSampleMs = 1000;

} // namespace

AliveLayerWidget::AliveLayerWidget(QWidget* parent) : RasterCard(parent) {
    setObjectName(QStringLiteral("aliveLayer"));
    // 196 × 20 where the status bar has room; it never makes the window wider than the saved
    // desk, so it may be given less and then shows its left part.
    resize(196, 20);
    setFixedHeight(20);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_lastTickMs = fixedOrWallNowMs();
    makeSurface(196, 20);
    m_timer = new QTimer(this);
    m_timer->setInterval(60);
    connect(m_timer, &QTimer::timeout, this, [this] { onTick(); });
    m_sampleTimer = new QTimer(this);
    m_sampleTimer->setSingleShot(true);
    connect(m_sampleTimer, &QTimer::timeout, this, &AliveLayerWidget::takeSample);
}

bool AliveLayerWidget::ticking() const { return m_timer->isActive(); }

// A gauge put out of sight (given way on a crowded bar, switched off, its window hidden) has no
// picture to ease: it takes each target as it comes and is drawn settled when it shows again. A
// gauge never shown nor hidden (a shot, a test) eases on its own as before.
bool AliveLayerWidget::outOfSight() const { return testAttribute(Qt::WA_WState_ExplicitShowHide) && !isVisible(); }

// The first step after a pause eases by the time since the restart, not since the last tick.
void AliveLayerWidget::startTicking() {
    if (outOfSight()) {
        m_shown = m_target;
        return;
    }
    if (m_timer->isActive())
        return;
    m_lastTickMs = fixedOrWallNowMs();
    m_timer->start();
}

void AliveLayerWidget::setFeedRate(double eventsPerSecond) {
    const double rate = std::max(eventsPerSecond, 0.0);
    m_target = rate / (rate + 300.0);
    // The first data after silence lights the gauge at once instead of easing up from dark.
    if (m_target > 0 && m_shown <= 0.0001)
        m_shown = 0.9 * m_target;
    // A target the picture already shows has nothing to ease: the gauge takes it as it is.
    if (lookOf(m_shown) == lookOf(m_target) && !m_timer->isActive())
        m_shown = m_target;
    if (m_shown != m_target)
        startTicking();
}

void AliveLayerWidget::sampleFeedRate(double eventsPerSecond) {
    // Out of sight no reading is shown, so none waits for its second: the newest is the target.
    if (outOfSight()) {
        m_sampleTimer->stop();
        m_holding = false;
        m_heldRate = eventsPerSecond;
        setFeedRate(eventsPerSecond);
        return;
    }
    m_heldRate = eventsPerSecond;
    m_holding = true;
    // The first data after silence lights the gauge at once.
    if (m_shown <= 0.0001 && eventsPerSecond > 0) {
        m_sampleTimer->stop();
        takeSample();
        return;
    }
    if (!m_sampleTimer->isActive())
        m_sampleTimer->start(
            int(std::clamp<std::int64_t>(kSampleMs - (fixedOrWallNowMs() - m_sampledMs), 0, kSampleMs)));
}

// A sample that would move the bar by less than a whole pixel leaves the gauge as it stands:
// the rate of a steady feed jitters from drain to drain around what the bar shows.
void AliveLayerWidget::takeSample() {
    if (!m_holding)
        return;
    m_holding = false;
    m_sampledMs = fixedOrWallNowMs();
    const double rate = std::max(m_heldRate, 0.0);
    const double target = rate / (rate + 300.0);
    if (m_shown <= 0.0001 || target == 0 || std::fabs(barEnd(target) - barEnd(m_target)) >= 1)
        setFeedRate(m_heldRate);
}

std::int64_t AliveLayerWidget::flashAgeMs() const {
    if (!m_heartbeatSteadyMs)
        return -1;
    const std::int64_t age = std::max<std::int64_t>(m_steady() - *m_heartbeatSteadyMs, 0);
    return age <= 699 ? age : -1;
}

void AliveLayerWidget::noteHeartbeat() {
    m_heartbeatSteadyMs = m_steady();
    if (!m_quiet)
        startTicking();
}

void AliveLayerWidget::setRtt(double ms) {
    // A settled gauge no longer repaints on its tick, so a new round trip asks for its own frame.
    if (ms >= 0 && ms != m_rtt) {
        m_rtt = ms;
        update();
    }
}

void AliveLayerWidget::setSessionPhase(const QString& phase) {
    if (phase == m_phase)
        return;
    m_phase = phase;
    update();
}

void AliveLayerWidget::setQuiet(bool quiet) {
    if (quiet == m_quiet)
        return;
    m_quiet = quiet;
    update();
}

bool AliveLayerWidget::onTick() {
    const std::int64_t now = fixedOrWallNowMs();
    std::int64_t step = now - m_lastTickMs;
    m_lastTickMs = now;
    if (step < 0 || step > 1000)
        step = 60;
    if (m_quiet || outOfSight()) {
        m_shown = m_target;
        m_timer->stop();
        return false;
    }
    m_shown += (m_target - m_shown) * (1.0 - std::exp(-double(step) / 360.0));
    const bool heartbeatRecent = flashAgeMs() >= 0;
    // Within a twentieth of a pixel of the bar and a fraction of a shade of the LED: the glow has
    // arrived. It is shown at the target from then on, and a steady rate paints nothing more.
    if (!heartbeatRecent && (std::fabs(m_target - m_shown) <= 0.0005 || lookOf(m_shown) == lookOf(m_target))) {
        m_shown = m_target;
        m_timer->stop();
        // The frame of a flash that ended between two ticks is painted once more without it.
        if (!m_pulsePainted)
            return false;
    }
    update();
    return true;
}

void AliveLayerWidget::hideEvent(QHideEvent* event) {
    RasterCard::hideEvent(event);
    m_timer->stop();
    m_shown = m_target;
}

// Shown again within a heartbeat's flash, the flash fades out on the tick as it would have.
void AliveLayerWidget::showEvent(QShowEvent* event) {
    RasterCard::showEvent(event);
    if (!m_quiet && flashAgeMs() >= 0)
        startTicking();
}

void AliveLayerWidget::paintSurface(SkCanvas* c, int width, int height) {
    const float cy = float(height) * 0.5f;
    double pulse = 0.0;
    if (const std::int64_t flash = flashAgeMs(); !m_quiet && flash >= 0)
        pulse = 1.0 - double(flash) / 700.0;
    m_pulsePainted = pulse > 0;
    const double e = std::clamp(m_shown, 0.0, 1.0);

    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setColor(withAlpha(kGreen, ledAlpha(e, pulse)));
    c->drawCircle(9, cy, 3.3f, paint);

    paint.setAntiAlias(false);
    paint.setColor(SkColorSetRGB(0x1A, 0x1A, 0x1E));
    c->drawRect(SkRect::MakeLTRB(18, cy - 2, 62, cy + 2), paint);
    paint.setColor(withAlpha(kGreen, 0xD1));
    c->drawRect(SkRect::MakeLTRB(18, cy - 2, barEnd(e), cy + 2), paint);

    paint.setColor(withAlpha(kGrey, 0x80));
    paint.setStrokeWidth(1);
    c->drawLine(70, 4, 70, float(height - 4), paint);
    c->drawLine(124, 4, 124, float(height - 4), paint);

    const float baseline = cy + 3.2f;
    if (m_rtt < 0) {
        deskText(c, QStringLiteral("RTT --"), 76, baseline, 9, kGrey);
    } else {
        // The colour is judged on the measured value, the text shows it rounded.
        const SkColor colour = m_rtt < 30 ? kGreen : m_rtt < 80 ? kOrange : kRed;
        deskText(c, QStringLiteral("%1ms").arg(qRound64(m_rtt)), 76, baseline, 9, colour);
    }
    if (m_phase.isEmpty())
        deskText(c, QStringLiteral("--"), 130, baseline, 9, kGrey);
    else
        deskText(c, m_phase, 130, baseline, 9, kOrange);
    (void)width;
}

} // namespace quorvane
