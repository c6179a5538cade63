// The voice dock's level strip: bars of the microphone level, orange while a capture is open and
// dim otherwise, animated only while visible and while there is a level to show or fade.
#pragma once

#include <QWidget>

#include "voicedesk/VoiceLevelModel.h"

class QTimer;

namespace quorvane {

class VoiceWaveformWidget : public QWidget {
    Q_OBJECT
public:
    explicit VoiceWaveformWidget(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {360, 64}; }
    QSize minimumSizeHint() const override { return {120, 36}; }
    bool active() const { return m_active; }
    bool ticking() const;
    // Whether a tick would still change the bars beyond their wobble: a capture is open, or a
    // level is still fading out.
    bool stirring() const;
    const VoiceLevelModel& levels() const { return m_levels; }
    // One animation step, as the timer takes it (tests step by hand).
    void tickForTest() { onTick(); }

public slots:
    void pushLevel(float level);
    void setActive(bool active);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void onTick();
    void startTicking();

    QTimer* m_tick;
    VoiceLevelModel m_levels{56};
    bool m_active = false;
};

} // namespace quorvane
