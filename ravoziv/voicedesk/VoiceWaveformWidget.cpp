// The voice dock's waveform; see VoiceWaveformWidget.h.
#include "voicedesk/VoiceWaveformWidget.h"

#include <QPainter>
#include <QTimer>

namespace quorvane {

VoiceWaveformWidget::VoiceWaveformWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("voice-waveform"));
    m_tick = new QTimer(this);
    m_tick->setInterval(33);
    connect(m_tick, &QTimer::timeout, this, &VoiceWaveformWidget::onTick);
}

bool VoiceWaveformWidget::ticking() const { return m_tick->isActive(); }

void VoiceWaveformWidget::setActive(bool active) {
    m_active = active;
    if (active && isVisible() && !m_tick->isActive())
        m_tick->start();
    update();
}

void VoiceWaveformWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_tick->start();
}

void VoiceWaveformWidget::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_tick->stop();
}

void VoiceWaveformWidget::onTick() {
    m_levels.tick();
    update();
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
