// The live touch classifier; see LevelTouchEngine.h.
#include "levels/LevelTouchEngine.h"

#include "levels/LevelsStore.h"
#include "market/Instruments.h"

#include <QDateTime>

#include <cmath>

namespace quorvane {

// Created on first use and never deleted. The null store makes store() look up the shared
// LevelsStore at each call.
LevelTouchEngine& LevelTouchEngine::instance() {
    static LevelTouchEngine* engine = new LevelTouchEngine(nullptr);
    return *engine;
}

LevelTouchEngine::LevelTouchEngine(LevelsStore* store, QObject* parent) : QObject(parent), m_store(store) {}

LevelsStore* LevelTouchEngine::store() const { return m_store ? m_store : &LevelsStore::instance(); }

// Replaces the whole level set of a symbol; levels not in the list stop being classified. An
// unchanged level keeps its classifier, and with it any visit under way.
void LevelTouchEngine::setActiveLevels(const QString& symbol, const QList<LevelObject>& levels) {
    const QString key = symbol.toUpper();
    SymbolState next;
    next.tickSize = tickSizeForSymbol(key);
    const auto current = m_states.constFind(key);
    // Carried over so that ticks older than those already seen stay rejected after the levels
    // change.
    if (current != m_states.constEnd())
        next.lastTimeUs = current->lastTimeUs;
    for (const LevelObject& level : levels) {
        if (level.id == 0)
            continue;
        bool kept = false;
        if (current != m_states.constEnd()) {
            const auto it = current->classifiers.constFind(level.id);
            if (it != current->classifiers.constEnd()) {
                const LevelObject& old = it->level;
                // Only the geometry decides. A moved level starts afresh, since its open visit or
                // break belonged to the old position.
                if (old.kind == level.kind && std::fabs(old.price1 - level.price1) <= 1e-9 &&
                    std::fabs(old.price2 - level.price2) <= 1e-9 && old.t1Ms == level.t1Ms && old.t2Ms == level.t2Ms) {
                    next.classifiers.insert(level.id, *it);
                    kept = true;
                }
            }
        }
        if (!kept)
            next.classifiers.insert(level.id, LevelTouchClassifier(level, next.tickSize > 0 ? next.tickSize : 0.01));
        // Kept outside the classifier, so muting or unmuting does not reset the level's state.
        next.mutedById.insert(level.id, level.muted);
        next.symbolById.insert(level.id, level.symbol);
    }
    // Without an entry, onTick returns early for this symbol; its last tick time is forgotten as
    // well.
    if (next.classifiers.isEmpty())
        m_states.remove(key);
    else
        m_states.insert(key, next);
}

// The tick's own time only guards the order, while the classifier is fed the clock's milliseconds.
void LevelTouchEngine::onTick(const QString& symbol, double price, int64_t timeUs) {
    const QString key = symbol.toUpper();
    auto it = m_states.find(key);
    if (it == m_states.end())
        return;
    // A time of 0 or less skips the order check; equal times are accepted, as several prints can
    // share one.
    if (timeUs > 0) {
        if (timeUs < it->lastTimeUs)
            return;
        it->lastTimeUs = timeUs;
    }
    const int64_t now = m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
    LevelsStore* s = store();
    bool changed = false;
    for (auto c = it->classifiers.begin(); c != it->classifiers.end(); ++c) {
        const int64_t id = c.key();
        if (it->mutedById.value(id)) {
            // A muted level still follows the price and only its rows are dropped, so after
            // unmuting it continues from the true state.
            c->onTick(now, price, TouchSource::Live, [](const LevelTouchRow&) {});
            continue;
        }
        const QString levelSymbol = it->symbolById.value(id, key);
        c->onTick(now, price, TouchSource::Live, [&](const LevelTouchRow& row) {
            // When the store does not take the row, neither the stamp nor the signal follows.
            if (s->recordTouch(id, levelSymbol, row)) {
                changed = true;
                // The live record of this visit stands; a later backfill starts after it.
                s->setClassifiedUntil(id, row.tsMs);
            }
        });
    }
    // Emitted once per tick and after the loop, so a directly connected slot may call
    // setActiveLevels without changing the classifiers being iterated.
    if (changed)
        emit touchesChanged(key);
}

// Runs the same state machine as live ticks but only collects rows; LevelBackfiller stores them in
// bulk. Ticks must come in time order, as each is compared with the one before.
void LevelTouchEngine::classifyHistoricalTick(LevelTouchClassifier& classifier, int64_t tMs, double price,
                                              QList<LevelTouchRow>& rows) {
    classifier.onTick(tMs, price, TouchSource::Backfill, [&rows](const LevelTouchRow& row) { rows.append(row); });
}

} // namespace quorvane
