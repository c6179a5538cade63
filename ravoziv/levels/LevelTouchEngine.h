// The process-wide live touch classifier: per symbol one classifier per active level, fed the
// live trade prices; each completed touch is stored in the levels store, and the level's
// classified-up-to time moves with every stored touch, so a later backfill starts where live
// classification has already been. Muted levels keep following the price but store nothing.
#pragma once

#include "levels/LevelTouchClassifier.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

namespace quorvane {

class LevelsStore;

class LevelTouchEngine : public QObject {
    Q_OBJECT
public:
    struct SymbolState {
        double tickSize = 0.01;
        QHash<int64_t, LevelTouchClassifier> classifiers;
        QHash<int64_t, bool> mutedById;
        QHash<int64_t, QString> symbolById;
        // The newest trade time taken (µs): a print older than it is the stream's past sent
        // again after a reconnect, no new visit of a level.
        int64_t lastTimeUs = 0;
    };

    static LevelTouchEngine& instance();
    // An engine over another store (tests); the clock defaults to the wall clock.
    explicit LevelTouchEngine(LevelsStore* store, QObject* parent = nullptr);

    // Replaces the active levels of one symbol, keeping the state of unchanged levels.
    void setActiveLevels(const QString& symbol, const QList<LevelObject>& levels);
    // One live print; `timeUs` is its own trade time, 0 when it has none.
    void onTick(const QString& symbol, double price, int64_t timeUs = 0);
    // Feeds a recorded tick to a classifier of the backfill (source Backfill).
    static void classifyHistoricalTick(LevelTouchClassifier& classifier, int64_t tMs, double price,
                                       QList<LevelTouchRow>& rows);

    const QHash<QString, SymbolState>& states() const { return m_states; }
    void setClock(std::function<int64_t()> clock) { m_clock = std::move(clock); }

signals:
    void touchesChanged(const QString& symbol);

private:
    LevelsStore* store() const;

    LevelsStore* m_store = nullptr;
    QHash<QString, SymbolState> m_states;
    std::function<int64_t()> m_clock;
};

} // namespace quorvane
