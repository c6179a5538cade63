// The "MIC LIVE" card that sits over the top right of the main window while hands-free listening
// holds the microphone open, pulsing; one left click switches hands-free listening off. It
// follows the window (minimised: the primary screen) and always stays inside the screen.
#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include "voice/WakeWord.h"

class QTimer;

namespace quorvane {

class WakeWordIndicator : public QWidget, public MicLiveIndicator {
    Q_OBJECT
public:
    explicit WakeWordIndicator(QWidget* parent = nullptr);

    void setPhrase(const QString& phrase) override;
    void setSummary(const QString& text) override { setToolTip(text); }
    void showOver(QWidget* anchor) override;
    void hideIndicator() override { hide(); }

    QString phrase() const { return m_phrase; }
    bool pulsing() const;
    // Where the card goes for the anchor as it stands now.
    void reposition();
    void pulseForTest() { onPulse(); }

signals:
    void killRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void onPulse();

    QTimer* m_pulse;
    QString m_phrase;
    float m_pulsePhase = 0;
    QPointer<QWidget> m_anchor;
    QRect m_lastAnchorGeometry;
    bool m_anchorHidden = false;
};

} // namespace quorvane
