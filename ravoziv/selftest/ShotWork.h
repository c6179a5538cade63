// Work a panel starts for a screenshot run (a round trip it trades first, a note it types), so
// that the picture shows what the panel does rather than its empty state. The panel screenshot
// waits for every one of these under its target, as it waits for a fetch, before it captures,
// and prints each one's outcome beside its verdict.
#pragma once

#include <QObject>
#include <QString>

namespace quorvane {

class ShotWork : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool done() const { return m_done; }
    // What the work came to ("booked …", "refused …"); empty while it runs.
    const QString& outcome() const { return m_outcome; }
    // Once: the work is over, done or given up; later calls change nothing.
    void finish(const QString& outcome) {
        if (m_done)
            return;
        m_done = true;
        m_outcome = outcome;
        emit finished();
    }

signals:
    void finished();

private:
    bool m_done = false;
    QString m_outcome;
};

} // namespace quorvane
