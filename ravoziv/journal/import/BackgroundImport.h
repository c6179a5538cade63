// An import booked off the window's thread: the batch goes into the journal file on a worker
// with a connection of its own, reports how far it has come, can be cancelled until its commit,
// and is taken into the window's store when it is done. A quit while it runs cancels it and
// waits, so the file holds all of the batch or none of it.
#pragma once

#include "journal/TradeStore.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace quorvane {

class BackgroundImport : public QObject {
    Q_OBJECT
public:
    explicit BackgroundImport(TradeStore& store, QObject* parent = nullptr);
    ~BackgroundImport() override;

    // Starts the batch; false (and nothing started) while one runs. A store that cannot hand
    // the batch to another connection (no file, writes still waiting) books it in place.
    bool start(QList<TradeStore::ImportedFill> fills, const QString& defaultAccount, const QString& tagName,
               const QString& source);
    // The same over fills read as they are booked (a file's, ExportFills): the feed is read on
    // the worker, and the caller may look at it again once `finished` came.
    bool start(std::shared_ptr<TradeStore::ImportFeed> feed, const QString& defaultAccount, const QString& tagName,
               const QString& source);
    // Asks the batch to stop before its commit; `finished` still follows.
    void cancel();
    bool running() const { return worker_ != nullptr; }
    // Blocks until a running batch has stopped (quit, destruction).
    void wait();

signals:
    void progress(int done, int total);
    void finished(const TradeStore::ImportSummary& summary);

private:
    // Takes a finished batch into the store, once.
    void complete();
    // `book` runs on the worker, `inPlace` here when the store cannot hand the batch over.
    using Booking = std::function<TradeStore::ImportHandover(const QString& path, const TradeStore::ImportProgress&)>;
    bool run(const Booking& book, const std::function<TradeStore::ImportSummary()>& inPlace);

    struct Shared {
        std::atomic<bool> cancelled{false};
        TradeStore::ImportHandover handover;
    };
    TradeStore& store_;
    QThread* worker_ = nullptr;
    std::shared_ptr<Shared> shared_;
};

} // namespace quorvane
