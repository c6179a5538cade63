// The positioning statistics of the stored gamma level: how price moved after it in the past
// (by horizon), asked for the panel's book at most every five minutes while a positioning
// view shows them.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

#include "market/SteadyClock.h"
#include "options/gex/GexProfileRules.h"

class QByteArray;

namespace quorvane {

class PanelDataFetcher;

class GexPositioningHistory : public QObject {
    Q_OBJECT
public:
    explicit GexPositioningHistory(QObject* parent = nullptr);

    // Asks for the statistics of `symbol` unless a request is in flight or the last answer is
    // younger than five minutes.
    void refresh(int64_t nowMs, const QString& symbol);
    // A reply, or its failure, for the panel now on `symbol`; true when it changed the statistics.
    bool take(const QByteArray& bytes, const QString& symbol, int64_t nowMs);
    bool takeFailure(const QString& error, const QString& symbol, int64_t nowMs);
    // Forgets the statistics and whom they were asked for (a new symbol).
    void clear();
    // A reply handed in as if asked for `symbol` (the shot switch's stored reply).
    void noteRequestSymbol(const QString& symbol) { m_symbol = symbol; }

    const gexprofile::PosHistStats& stats() const { return m_stats; }
    bool inFlight() const { return m_inFlight; }
    int64_t fetchedAtMs() const { return m_fetchedAtMs; }
    // How long until the five minutes since the last answer are up (0: the next ask is due). The
    // answer's age is the machine's time: on the wall clock set back an hour, the statistics were
    // not asked again for 65 minutes.
    int64_t dueInMs() const;
    void setSteadyClockForTest(std::function<int64_t()> clock) { m_steady.set(std::move(clock)); }

signals:
    void fetched(const QByteArray& bytes);
    void failed(const QString& error);

private:
    PanelDataFetcher* m_fetcher = nullptr;
    bool m_inFlight = false;
    int64_t m_fetchedAtMs = 0;
    // When the last answer came, on the steady clock: its five minutes are a duration.
    std::optional<int64_t> m_fetchedSteadyMs;
    SteadyClockSeam m_steady;
    QString m_symbol;
    gexprofile::PosHistStats m_stats;
};

} // namespace quorvane
