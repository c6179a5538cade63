// The per-feed lamp row of the status bar: one lamp and caption per broker or venue feed,
// coloured from the words of the feed's state text, with connect and drop cues held back
// while the terminal is still starting.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>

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

    explicit ConnectionStatusBar(QWidget* parent = nullptr);

    void setStatus(const QString& key, const QString& label, const QString& detail);
    static int ledStateFor(const QString& text);
    int aggregateState(const QStringList& keys) const;
    static void notifyStartupSettled();

    // Read by tests and by the route lamp.
    const QHash<QString, Feed>& feeds() const { return m_feeds; }
    QStringList feedOrder() const { return m_order; }

private:
    QHBoxLayout* m_row;
    QHash<QString, Feed> m_feeds;
    QStringList m_order;
};

} // namespace quorvane
