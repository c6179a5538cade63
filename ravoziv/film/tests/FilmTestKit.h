// What the film room's tests share: a sandbox with a real journal file, a pinned clock, an
// engine handle, and tape, bar and depth documents built from a few numbers.
#pragma once

#include "Sandbox.h"
#include "engine_bridge/EngineHandle.h"
#include "journal/JournalDb.h"
#include "journal/TradeStore.h"
#include "market/NewYorkClock.h"
#include "selftest/FixedClock.h"
#include "KeptPictures.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <memory>
#include <vector>

namespace quorvane::filmtest {

// 2024-06-30 00:00:00 UTC, the pinned "now" of the film's checks.
constexpr int64_t kNowMs = 1719705600000;

// 10:00 New York on a Thursday, well inside the tape's year.
inline int64_t nyMs(int hour, int minute, int second = 0) {
    return newYorkMs(QDate(2024, 6, 27), QTime(hour, minute, second));
}

// The window most cases replay: 10:00 to 10:15 New York.
inline const int64_t kFrom = nyMs(10, 0);
inline const int64_t kTo = nyMs(10, 15);

struct Print {
    int64_t ms = 0;
    double price = 0;
    double size = 1;
    bool buy = true;
};

inline QByteArray tapeJson(int64_t fromMs, int64_t toMs, const std::vector<Print>& prints, bool truncated = false,
                           bool clamped = false, const char* symbol = "ES") {
    QJsonArray ticks;
    for (const Print& p : prints)
        ticks.append(
            QJsonObject{{"t", double(p.ms * 1000)}, {"p", p.price}, {"s", p.size}, {"side", p.buy ? "b" : "s"}});
    return QJsonDocument(QJsonObject{{"symbol", symbol},
                                     {"from", double(fromMs)},
                                     {"to", double(toMs)},
                                     {"ticks", ticks},
                                     {"count", int(prints.size())},
                                     {"truncated", truncated},
                                     {"clamped", clamped}})
        .toJson(QJsonDocument::Compact);
}

// One-minute bars from `firstMinuteMs`, `count` of them, closing up a quarter each minute.
inline QByteArray barsJson(int64_t firstMinuteMs, int count, double open = 5000) {
    QJsonArray ohlc;
    for (int i = 0; i < count; ++i) {
        const double o = open + 0.25 * i;
        ohlc.append(QJsonObject{{"time", double(firstMinuteMs / 1000 + 60 * i)},
                                {"open", o},
                                {"high", o + 0.5},
                                {"low", o - 0.25},
                                {"close", o + 0.25},
                                {"volume", 100 + i}});
    }
    return QJsonDocument(QJsonObject{{"symbol", "ES"}, {"ohlc", ohlc}}).toJson(QJsonDocument::Compact);
}

struct Snapshot {
    int64_t ms = 0;
    std::vector<std::pair<double, double>> bids, asks; // price, size
};

inline QByteArray depthJson(int64_t fromMs, int64_t toMs, const std::vector<Snapshot>& snaps, bool truncated = false) {
    QJsonArray out;
    for (const Snapshot& s : snaps) {
        QJsonArray bids, asks;
        for (const auto& [p, q] : s.bids)
            bids.append(QJsonObject{{"price", p}, {"size", q}});
        for (const auto& [p, q] : s.asks)
            asks.append(QJsonObject{{"price", p}, {"size", q}});
        out.append(QJsonObject{{"t", double(s.ms)}, {"bids", bids}, {"asks", asks}});
    }
    return QJsonDocument(QJsonObject{{"symbol", "ES"},
                                     {"from", double(fromMs)},
                                     {"to", double(toMs)},
                                     {"snapshots", out},
                                     {"count", int(snaps.size())},
                                     {"truncated", truncated}})
        .toJson(QJsonDocument::Compact);
}

// Processes events until the condition holds or the budget runs out.
inline bool pumpUntil(const std::function<bool()>& done, int budgetMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > budgetMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Turns of the event loop, each processing for up to 20 ms.
inline void passes(int n) {
    for (int i = 0; i < n; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Keeps a picture for a look, in QUORVANE_TEST_PNG_DIR when it is set.
inline void keepPicture(const QImage& img, const QString& name) { testkit::keepPicture(img, name); }

// A sandbox with its own journal file and a pinned clock.
struct FilmWorld {
    testkit::Sandbox box;
    EngineHandle engine;
    std::unique_ptr<JournalDb> db;
    std::unique_ptr<TradeStore> store;

    FilmWorld() {
        fixedNowMsRef() = kNowMs;
        reopen();
    }
    ~FilmWorld() {
        store.reset();
        db.reset();
        fixedNowMsRef() = 0;
    }
    // A quit and a start on the same file.
    void reopen() {
        if (store)
            store->flushForQuit();
        store.reset();
        db.reset();
        db = std::make_unique<JournalDb>(box.path(QStringLiteral("data/journal.db")));
        store = std::make_unique<TradeStore>(*db);
    }
    QList<RoundTripTrade> simTrades(bool includeOpen = false) const {
        TradeFilter f;
        f.account = QStringLiteral("SIM");
        f.includeOpen = includeOpen;
        return store->trades(f);
    }
    QString tagName(int id) const {
        const JournalTag* tag = store->tagById(id);
        return tag ? tag->name : QString();
    }
};

} // namespace quorvane::filmtest
