// The voice dock's waveform; see VoiceWaveformWidget.h.
#include "voicedesk/VoiceWaveformWidget.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace quorvane {

VoiceWaveformWidget::VoiceWaveformWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("voice-waveform"));
    m_tick = new QTimer(this);
    m_tick->setInterval(33);
    connect(m_tick, &QTimer::timeout, this, &VoiceWaveformWidget::onTick);
}

bool VoiceWaveformWidget::ticking() const { return m_tick->isActive(); }

namespace {
// Below this a level moves no bar by a fifth of a pixel nor its colour by a shade.
constexpr float kStill = 0.002f;
} // namespace

bool VoiceWaveformWidget::stirring() const {
    if (m_active || m_levels.target > kStill || m_levels.smoothed > kStill)
        return true;
    return std::any_of(m_levels.history.cbegin(), m_levels.history.cend(), [](float u) { return u > kStill; });
}

void VoiceWaveformWidget::startTicking() {
    if (isVisible() && !m_tick->isActive())
        m_tick->start();
}

void VoiceWaveformWidget::pushLevel(float level) {
    m_levels.push(level);
    if (m_levels.target > kStill)
        startTicking();
}

void VoiceWaveformWidget::setActive(bool active) {
    m_active = active;
    if (active)
        startTicking();
    update();
}

// A silent strip sits still: the dock is open all day on most desks, and waking the window 30
// times a second for a wobble of the idle bars costs more than the strip is worth.
void VoiceWaveformWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (stirring())
        startTicking();
}

void VoiceWaveformWidget::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_tick->stop();
}

void VoiceWaveformWidget::onTick() {
    m_levels.tick();
    update();
    if (!stirring())
        m_tick->stop();
}

void VoiceWaveformWidget::paintEvent(QPaintEvent*) {
    const int w = width(), h = height();
    if (w < 5 || h < 5)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor low = m_active ? QColor(255, 170, 0) : QColor(150, 120, 40);
    const QColor high = m_active ? QColor(255, 214, 128) : QColor(180, 150, 70);
    voicebars::paint(p, m_levels, 0, double(w) / double(m_levels.history.size()), h * 0.5, h * 0.82, 0.04, 0.04, low,
                     high);
}

} // namespace quorvane
