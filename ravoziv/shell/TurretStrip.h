// The channel strip of the status bar: four keys (SHIP, ALERTS, BRIEF, ECON) whose lamps glow
// when something real happens on their channel and fade over a few seconds. A channel that
// nothing reads keeps its lamp dark and says so in its tooltip.
#pragma once

#include <QString>
#include <QWidget>

#include "ui/PhosphorTrail.h"

class QTimer;

namespace quorvane {

class TurretStrip : public QWidget {
    Q_OBJECT
public:
    enum Channel : int { Ship = 0, Alerts = 1, Brief = 2, Econ = 3 };
    Q_ENUM(Channel)

    static constexpr int kChannels = 4;
    static constexpr int kHalfLifeMs = 700;

    struct Key {
        bool bound = false;
        bool pending = false;
        QString source;
        QString lastDetail;
        PhosphorTrail trail{kHalfLifeMs};
    };

    explicit TurretStrip(QWidget* parent = nullptr);

    void bindChannel(Channel channel, const QString& source);
    void declarePending(Channel channel, const QString& source);
    void noteActivity(Channel channel, const QString& detail, double strength);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QString tooltipFor(Channel channel) const;
    // A key's natural width: its lamp and the widest name in the current language.
    int keyWidth() const;
    // The width a key is drawn at: the natural one, or an equal share of a narrower strip.
    int shownKeyWidth() const;
    // The narrowest a key gets in a crowded bar: the lamp and a few letters.
    static constexpr int kNarrowestKey = 44;
    static QString spokenAge(qint64 ms);

    // Read by tests and by the painter.
    const Key& key(int index) const { return m_keys[index]; }
    int focusIndex() const { return m_focusIndex; }
    bool decayRunning() const;
    // The key under a point, -1 outside every key.
    int keyAt(const QPoint& pos) const;

signals:
    void channelPressed(quorvane::TurretStrip::Channel channel);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void onDecayTick();

private:
    void retuneDecayTimer();

    Key m_keys[kChannels];
    int m_hoverIndex = -1;
    int m_pressedIndex = -1;
    int m_focusIndex = 0;
    QTimer* m_decayTimer;
};

} // namespace quorvane

Q_DECLARE_METATYPE(quorvane::TurretStrip::Channel)
