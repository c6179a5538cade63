// The poll the footprint and TPO windows keep on the shared profile history of their symbol:
// while live polling is on, a symbol is set and the window shows, it asks again every five
// seconds once the last answer is four seconds old. The answers and failures for the window's
// symbol are what its data-truth pill reads.
#pragma once

#include <QObject>
#include <QtGlobal>

class QString;
class QTimer;
class QWidget;

namespace quorvane {

class ProfileHistoryPoll : public QObject {
public:
    // A child of `window`; `symbol` and `dirty` are the window's and live as long as it. `name`
    // (a literal) heads the poll's log lines.
    ProfileHistoryPoll(QWidget* window, const QString* symbol, bool* dirty, const char* name);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // The last answer or build of fresh history, on the steady clock (0: none yet): on the wall
    // clock, set back an hour, the profile would be neither polled nor marked stale for that hour.
    qint64 lastMs() const { return m_lastMs; }
    bool failed() const { return m_failed; }

    // A new symbol: no answer and no failure yet, and a request while polling is on.
    void restart();
    // A request while polling is on, a symbol is set and the last answer is old (the window
    // shows again).
    void requestIfOld();
    // A profile built from history that came now counts as an answer; one built from the disk
    // cache's history alone does not.
    void markAnswered();

private:
    void request();
    bool old() const;
    bool cachedOnly() const;
    void onAnswer(const QString& symbol);
    void onFailure(const QString& symbol, const QString& error);

    QWidget* m_window;
    const QString* m_symbol;
    bool* m_dirty;
    const char* m_name;
    QTimer* m_timer;
    bool m_enabled = true;
    qint64 m_lastMs = 0;
    bool m_failed = false;
};

} // namespace quorvane
