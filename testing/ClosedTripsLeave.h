// The round trips a test closes in the process's one journal, taken out again when the test
// ends: a later test of the same process starts with a new trader's empty book, not with this
// test's day of trades on its P&L strip and status bar.
#pragma once

#include "journal/TradeStore.h"

#include <QList>
#include <QObject>

namespace quorvane::testkit {

class ClosedTripsLeave {
public:
    ClosedTripsLeave() {
        TradeStore& store = TradeStore::instance();
        closed_ = QObject::connect(&store, &TradeStore::tradeClosed, [this](qint64 id) { ids_ << id; });
        // A trip first known by a temporary number keeps its place under the one the file gave it.
        renamed_ = QObject::connect(&store, &TradeStore::tradeIdChanged, [this](qint64 from, qint64 to) {
            for (qint64& id : ids_)
                if (id == from)
                    id = to;
        });
    }
    ~ClosedTripsLeave() {
        QObject::disconnect(closed_);
        QObject::disconnect(renamed_);
        TradeStore& store = TradeStore::instance();
        for (const qint64 id : std::as_const(ids_))
            if (store.removeTrade(id))
                store.runPendingDelete();
    }
    ClosedTripsLeave(const ClosedTripsLeave&) = delete;
    ClosedTripsLeave& operator=(const ClosedTripsLeave&) = delete;

private:
    QList<qint64> ids_;
    QMetaObject::Connection closed_;
    QMetaObject::Connection renamed_;
};

} // namespace quorvane::testkit
