// One panel shot's wait and capture. The panel is shown and the picture is taken once it shows
// its data: every request made under it has been answered, every piece of work it started for
// the shot is over, the daily bars the shot named are in, no change the panel timed is about to
// replace its picture, and the picture scores as a working panel. Each of those is an event (a
// reply, a finished work, an ingest, a timer, a repaint the panel asks for), so a slow service
// makes a shot later, never earlier than its data. Only when the wait runs out is the panel
// judged as it stands, and a panel whose own work is still unfinished then (a sheet halfway
// through its series) never passes.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>

#include "app/switches/PanelShotOptions.h"
#include "app/switches/PanelShotSwitch.h"
#include "app/switches/PanelShotTrace.h"

class QEventLoop;
class QTimer;

namespace quorvane {
class EngineHandle;
class ShotWork;
} // namespace quorvane

namespace quorvane::switches {

class PanelShotTake : public QObject {
    Q_OBJECT
public:
    PanelShotTake(QWidget* target, EngineHandle* engine, const PanelShotOptions& options, PanelShotTrace trace,
                  QObject* parent = nullptr);
    ~PanelShotTake() override;

    // Called once more when the panel's data is in, before it is judged (the chart hooks, which
    // the chart's own first load would otherwise overwrite).
    void setRehook(std::function<void()> rehook) { m_rehook = std::move(rehook); }

    // Shows the panel and turns the event loop until the picture (and any frames) are taken.
    void run();

    const QImage& picture() const { return m_picture; }
    const PanelShotScore& score() const { return m_score; }
    // What the shot still waited for when its wait ran out; empty when the data came first.
    const QStringList& unanswered() const { return m_unanswered; }
    bool waitRanOut() const { return m_waitRanOut; }
    // Work under the panel that was not over when the picture was taken.
    bool workUnfinished() const { return m_workUnfinished; }
    int framesSaved() const { return m_framesSaved; }
    int framesInked() const { return m_framesInked; }

    // The panel's picture: its own surface where it keeps one, else the widget grabbed.
    static QImage grab(QWidget* target, const PanelShotTrace& trace);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startBars();
    void adoptSources();
    QStringList outstanding() const;
    void lookSoon();
    void look();
    // Whether a one-off timer of the panel is about to change what it shows; it calls for a
    // look when it fires.
    bool awaitChangeDue();
    void waitRanOutNow();
    void takeAsItStands();
    void settle(const QImage& image);
    void captureFrames();
    void finish();

    QPointer<QWidget> m_target;
    EngineHandle* m_engine;
    PanelShotOptions m_options;
    PanelShotTrace m_trace;
    std::function<void()> m_rehook;
    QEventLoop* m_loop = nullptr;
    QTimer* m_soon = nullptr;
    QElapsedTimer m_shown;
    QElapsedTimer m_sinceGrab;
    QSet<QObject*> m_watched; // fetchers, works and feeds whose signals call look()
    QStringList m_barSymbols;
    bool m_refreshAfterBars = false;
    QSet<QString> m_barsDone; // symbols whose bars are in, or whose fetch failed
    bool m_adopted = false;   // the sources the panel had as it was shown are known
    bool m_grabbing = false;
    bool m_mouseSent = false;
    bool m_rehooked = false;
    bool m_settled = false;
    bool m_done = false;
    bool m_waitRanOut = false;
    bool m_workUnfinished = false;
    QImage m_picture;
    PanelShotScore m_score;
    QStringList m_unanswered;
    int m_frameAttempts = 0;
    int m_framesSaved = 0;
    int m_framesInked = 0;
};

} // namespace quorvane::switches
