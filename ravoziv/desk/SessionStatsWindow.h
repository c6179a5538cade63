// The session statistics panel: the key levels of the last six sessions of the current symbol
// (high, low, range, VWAP, initial balance) from the engine's bars, polled once a second while
// shown; a level that moved flashes its row in the direction of the move.
#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "desk/SessionLevels.h"
#include "market/SteadyClock.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class SymbolBus;

class SessionStatsWindow : public QWidget {
    Q_OBJECT
public:
    struct Stats {
        QString label; // "Today", else the session's trade date
        SessionLevels levels;
    };

    SessionStatsWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);

    const std::vector<Stats>& rows() const { return m_rows; }
    QString symbol() const { return m_symbol; }
    bool flashTimerActive() const;
    // The end of a key's flash ("Today:hod") and its direction; 0 when none was recorded.
    std::int64_t flashUntil(const QString& key) const { return m_flashUntil.value(key, 0); }
    int flashDirection(const QString& key) const { return m_flashDirection.value(key, 0); }
    void recompute();
    void setSteadyClockForTest(std::function<std::int64_t()> clock) { m_steady.set(std::move(clock)); }

public slots:
    void onSymbolChanged(const QString& symbol);
    void onTick();
    void onFlashTick();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int dayStartHour() const;

    EngineHandle* m_engine = nullptr;
    SymbolBus* m_bus = nullptr;
    QString m_symbol;
    std::uint64_t m_symbolKey = 0;
    QTimer* m_refresh = nullptr;
    std::vector<Stats> m_rows;
    std::int64_t m_lastBarMs = 0;
    // Since when the panel has shown no bars, on the steady clock: its 12 s of LOADING are the
    // machine's time, whatever its clock reads meanwhile.
    std::optional<std::int64_t> m_emptySinceSteadyMs;
    SteadyClockSeam m_steady;
    QTimer* m_flashTimer = nullptr;
    QHash<QString, double> m_previous;
    QHash<QString, std::int64_t> m_flashUntil;
    QHash<QString, int> m_flashDirection;
};

} // namespace quorvane
