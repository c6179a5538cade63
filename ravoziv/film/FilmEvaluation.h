// The evaluation rehearsal the film room runs: past sessions replayed one after another and
// traded on the drill's paper book under an account's rules, every rule applied at the print or
// fill that breaks it, the one-line evaluation bar, END SESSION, NEXT SESSION (or RETRY SESSION
// after a failed load), days without tape skipped, and the report card at the end, saved as a
// picture.
#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;
class QWidget;

namespace quorvane {

class EvalRun;
class PaperTradingEngine;
class ReplayFeed;

class FilmEvaluation : public QObject {
    Q_OBJECT
public:
    // A session window: start and end in ms since the epoch.
    using Window = QPair<qint64, qint64>;
    // What the evaluation drives in the film room: the window it centres its card over, the
    // drill's paper book, the feed, the bar and the buttons it words, shows and turns off, the
    // session's symbol and tick as they stand, and the start of a replayed session.
    struct Host {
        QWidget* window = nullptr;
        PaperTradingEngine* sim = nullptr;
        ReplayFeed* feed = nullptr;
        QLabel* bar = nullptr;
        QPushButton* next = nullptr;
        QPushButton* runAgain = nullptr;
        QSlider* scrubber = nullptr;
        QPushButton* play = nullptr;
        std::function<QString()> symbol;
        std::function<double()> tick;
        std::function<void(qint64 fromMs, qint64 toMs, const QString& label)> startSession;
    };
    FilmEvaluation(Host host, QObject* parent);

    // Starts at window `first`: 0 for a new run, the kept next window for a resumed one. The run
    // is kept on disk at its start and at every session's end.
    void start(std::shared_ptr<EvalRun> run, const QList<Window>& windows, const QStringList& labels, int first = 0);
    void attachForTest(std::shared_ptr<EvalRun> run, const QStringList& labels);
    void startSession(int index);
    // The chip beside RUN IT AGAIN: END SESSION while a session runs, then NEXT SESSION (or
    // RETRY SESSION after a failed load).
    void startNext();
    void endSession();
    void enforce();
    void refreshBar();
    void showReport();
    QString saveReport();
    QString reportText() const;

    // The window's paths: a load without tape (true when the evaluation skips the day), a load
    // with tape, a failed load, a tape cut short, a print, a fill, and whether an order may go.
    bool loadedEmpty();
    void loadedTape(int tickCount);
    void loadFailed();
    // The session's later tape could not be had: it ends where its loaded tape ends.
    void tapeCutShort();
    void onPrint(double price, qint64 tMs);
    void onFill(bool buy, int qty, double price);
    bool allows(const QString& symbol, bool buy, int qty);

    const std::shared_ptr<EvalRun>& run() const { return m_run; }
    int index() const { return m_index; }
    bool sessionOpen() const { return m_sessionOpen; }
    bool retryPending() const { return m_retryPending; }
    QString refusal() const { return m_refusal; }
    QWidget* reportPanel() const;
    bool reportVisible() const;

private:
    void queueEnforcement();
    void keep(int next);
    void buildReport();
    QString labelAt(int index) const;

    Host m_host;
    std::shared_ptr<EvalRun> m_run;
    QList<Window> m_windows;
    QStringList m_labels;
    int m_index = 0;
    bool m_sessionOpen = false;
    bool m_retryPending = false;
    bool m_enforceQueued = false;
    QString m_refusal;
    QTimer* m_timer = nullptr;
    QFrame* m_report = nullptr;
    QLabel* m_reportLabel = nullptr;
};

} // namespace quorvane
