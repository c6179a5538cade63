// The per-feed lamp row of the status bar: one lamp and caption per broker or venue feed,
// coloured from the words of the feed's state text, with connect and drop cues held back
// while the terminal is still starting.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QFrame;
class QHBoxLayout;
class QLabel;

namespace quorvane {

class ConnectionStatusBar : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kPostSettleGraceMs = 30000;
    static constexpr qint64 kFirstLampGraceMs = 90000;

    struct Feed {
        QFrame* led = nullptr;
        QLabel* label = nullptr;
        int state = 0;
        bool droppedOnce = false;
    };

    // The feed cues; the sound engine plays them from cueRequested.
    enum class Cue { Connect, Reconnect, Disconnect };
    Q_ENUM(Cue)

    // Monotonic milliseconds. The grace windows read the row's clock through this.
    using Clock = std::function<qint64()>;

    explicit ConnectionStatusBar(QWidget* parent = nullptr);

    void setStatus(const QString& key, const QString& label, const QString& detail);
    // 1 live, 2 connecting or listening, 3 down. Negations are read first: "not connected",
    // "no connection" and "unable to connect" are down, and "live" counts as a word, so
    // "delivered" does not light the lamp.
    static int ledStateFor(const QString& text);
    int aggregateState(const QStringList& keys) const;
    static void notifyStartupSettled();

    // Replaces the clock (an empty one restores the real clock) and forgets the first lamp and
    // the settle, as in a new process. For tests of the grace windows.
    static void setClockForTesting(Clock clock);

    // Read by tests and by the route lamp.
    const QHash<QString, Feed>& feeds() const { return m_feeds; }
    QStringList feedOrder() const { return m_order; }

signals:
    // A feed came up or dropped outside the start-up grace.
    void cueRequested(const QString& key, quorvane::ConnectionStatusBar::Cue cue);

private:
    QHBoxLayout* m_row;
    QHash<QString, Feed> m_feeds;
    QStringList m_order;
};

} // namespace quorvane
