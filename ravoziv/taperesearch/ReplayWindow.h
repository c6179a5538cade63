// The demo replay transport: a replay clock over a fixed demo session of ES (the previous day's
// cash session) with play, pause, stop, steps, jumps, speed and a scrubber. It loads no data and
// feeds nothing; it only shows where the clock stands.
#pragma once

#include <QDateTime>
#include <QWidget>

#include <cstdint>

#include "market/NewYorkClock.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;

namespace quorvane {

class EngineHandle;

// The cash session of the UTC day before `nowMs`, 09:30 to 16:00 New York time (14:30 to 21:00
// UTC in winter, an hour earlier in summer time): the local clock plays no part.
CashSessionSpan demoSessionAt(int64_t nowMs);

class ReplayWindow : public QWidget {
    Q_OBJECT
public:
    enum class PlayState { Stopped = 0, Playing = 1, Paused = 2 };
    static constexpr int kTickMs = 100;

    ReplayWindow(EngineHandle* engine, QWidget* parent = nullptr);
    ~ReplayWindow() override;

    void refreshTimeDisplay();

    PlayState state() const { return m_state; }
    double speed() const { return m_speed; }
    int progressPercent() const { return m_progressPercent; }
    QDateTime sessionStart() const { return m_sessionStart; }
    QDateTime sessionEnd() const { return m_sessionEnd; }
    QDateTime currentTime() const { return m_currentTime; }
    EngineHandle* engine() const { return m_engine; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* statusLabel() const { return m_statusLabel; }
    QLabel* timeLabel() const { return m_timeLabel; }
    QLabel* percentLabel() const { return m_percentLabel; }
    QPushButton* playButton() const { return m_playButton; }
    QPushButton* pauseButton() const { return m_pauseButton; }
    QPushButton* stopButton() const { return m_stopButton; }
    QComboBox* speedCombo() const { return m_speedCombo; }
    QSlider* scrubber() const { return m_scrubber; }
    QTimer* tickTimer() const { return m_tickTimer; }

public slots:
    void onPlay();
    void onPause();
    void onStop();
    void onJumpStart();
    void onJumpEnd();
    void onStepBackward();
    void onStepForward();
    void onSpeedChanged(int index);
    void onScrubberChanged(int value);
    void tick();

private:
    void buildLayout();
    void enterState(PlayState state);
    void positionFromClock();
    void updateStatusLabel();
    int64_t spanMs() const;

    EngineHandle* m_engine = nullptr;
    QDateTime m_sessionStart;
    QDateTime m_sessionEnd;
    QDateTime m_currentTime;
    PlayState m_state = PlayState::Stopped;
    double m_speed = 1.0;
    int m_progressPercent = 0;
    QLabel* m_titleLabel = nullptr;
    QPushButton* m_jumpStartButton = nullptr;
    QPushButton* m_stepBackButton = nullptr;
    QPushButton* m_playButton = nullptr;
    QPushButton* m_pauseButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    QPushButton* m_stepForwardButton = nullptr;
    QPushButton* m_jumpEndButton = nullptr;
    QComboBox* m_speedCombo = nullptr;
    QSlider* m_scrubber = nullptr;
    QLabel* m_statusLabel = nullptr;
    QLabel* m_timeLabel = nullptr;
    QLabel* m_percentLabel = nullptr;
    QTimer* m_tickTimer = nullptr;
};

} // namespace quorvane
