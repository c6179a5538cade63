// The cockpit vitals in the window: when an entry is judged, the baselines fitted once per
// futures trade day (the order-move fit on its own short thread), the order moves counted per
// trade, and what is stated shown on a status-bar chip and as warning toasts.
#pragma once

#include "core/CockpitVitals.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QPushButton;
class QTimer;

namespace quorvane {

class AppCore;
class ShellHost;

class CockpitVitalsWatch : public QObject {
    Q_OBJECT
public:
    explicit CockpitVitalsWatch(ShellHost& window);

    // The window's watch, made on first use.
    static CockpitVitalsWatch& ensure(ShellHost& window);
    static CockpitVitalsWatch* of(const ShellHost& window);

    // Judges one open trade; shows and returns the fact lines.
    QList<QString> evaluateCockpitVitals(qint64 tradeId, bool atOpen);
    // Counts one order move on the symbol's open trade and states the order-move fact.
    void noteVitalsMove(const QString& symbol);
    void scheduleVitalsMoveFit(const QList<VitalsTrip>& history, qint64 dayStartMs, const QDate& day);
    void showCockpitVitals(const QList<QString>& facts);

    // The lines the last judgement at the open gave for that trade, handed once to the entry
    // snapshot.
    QList<QString> takeLinesAtOpen(qint64 tradeId) { return m_linesAtOpen.take(tradeId); }
    // Whether the trade was judged on this trade day: only then is an update judged again.
    bool judgedToday(qint64 tradeId) const { return vitalsQtySeen.contains(tradeId); }

    // Tests move the wall clock; the default is the real one.
    void setClock(std::function<qint64()> nowMs) { m_nowMs = std::move(nowMs); }
    qint64 nowMs() const;
    QPushButton* chip() const;
    bool moveFitBusy() const { return vitalsMoveFitBusy; }
    const VitalsBaseline& baseline() const { return vitalsBaseline; }
    const VitalsMoveBaseline& moveBaseline() const { return vitalsMoveBaseline; }
    int moveCount(qint64 tradeId) const { return vitalsMoveCounts.value(tradeId); }

signals:
    void moveFitFinished();

private:
    bool vitalsSilenced() const;
    qint64 dayStartMsAt(qint64 nowMs) const;

    ShellHost& m_window;
    VitalsBaseline vitalsBaseline;
    QDate vitalsDay;
    int vitalsHistoryCount = 0;
    QHash<qint64, double> vitalsQtySeen;
    QPointer<QPushButton> vitalsChip;
    QTimer* vitalsChipTimer = nullptr;
    VitalsMoveBaseline vitalsMoveBaseline;
    QDate vitalsMoveDay;
    bool vitalsMoveFitBusy = false;
    QHash<qint64, int> vitalsMoveCounts;
    QHash<qint64, QList<QString>> m_linesAtOpen;
    std::function<qint64()> m_nowMs;
};

// The watch's positions in the journal's reaction tables.
void registerCockpitVitals(AppCore& core);

} // namespace quorvane
