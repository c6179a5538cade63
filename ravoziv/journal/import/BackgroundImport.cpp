// See BackgroundImport.h.
#include "journal/import/BackgroundImport.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <utility>

namespace quorvane {

BackgroundImport::BackgroundImport(TradeStore& store, QObject* parent) : QObject(parent), store_(store) {
    // The store's quit flush writes to the file: the batch lets go of it first.
    // A batch that committed before the cancel came is taken in at once: the flush must not
    // write this store's older picture of the trips the batch went to.
    connect(&store_, &TradeStore::aboutToFlush, this, [this] {
        cancel();
        wait();
        complete();
    });
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            cancel();
            wait();
            complete();
        });
}

BackgroundImport::~BackgroundImport() {
    cancel();
    wait();
    // Taken in without a word: whoever listened may be going away with this object.
    if (worker_) {
        const std::shared_ptr<Shared> shared = std::exchange(shared_, nullptr);
        store_.adoptImport(std::move(shared->handover));
        store_.releaseFillsAfterBackgroundImport();
    }
    delete worker_;
}

bool BackgroundImport::start(QList<TradeStore::ImportedFill> fills, const QString& defaultAccount,
                             const QString& tagName, const QString& source) {
    auto shared = std::make_shared<QList<TradeStore::ImportedFill>>(std::move(fills));
    return run(
        [=](const QString& path, const TradeStore::ImportProgress& progress) {
            return TradeStore::importOnOwnConnection(path, std::move(*shared), defaultAccount, tagName, source,
                                                     progress);
        },
        [=, this] { return store_.importFills(std::move(*shared), defaultAccount, tagName, source); });
}

bool BackgroundImport::start(std::shared_ptr<TradeStore::ImportFeed> feed, const QString& defaultAccount,
                             const QString& tagName, const QString& source) {
    return run(
        [=](const QString& path, const TradeStore::ImportProgress& progress) {
            return TradeStore::importOnOwnConnection(path, *feed, defaultAccount, tagName, source, progress);
        },
        [=, this] { return store_.importFills(*feed, defaultAccount, tagName, source); });
}

bool BackgroundImport::run(const Booking& book, const std::function<TradeStore::ImportSummary()>& inPlace) {
    if (worker_)
        return false;
    const QString blocker = store_.backgroundImportBlocker();
    if (!blocker.isEmpty()) {
        // No file of its own to write on, or writes still waiting for it: booked here, as before.
        const TradeStore::ImportSummary summary = inPlace();
        QMetaObject::invokeMethod(
            this, [this, summary] { emit finished(summary); }, Qt::QueuedConnection);
        return true;
    }
    auto shared = std::make_shared<Shared>();
    shared_ = shared;
    const QString path = store_.database().dbPath();
    worker_ = QThread::create([=, this] {
        const auto reportAndCancel = [this, shared](int done, int total) {
            if (shared->cancelled.load())
                return false;
            if (done >= 0)
                QMetaObject::invokeMethod(
                    this, [this, done, total] { emit progress(done, total); }, Qt::QueuedConnection);
            return true;
        };
        shared->handover = book(path, reportAndCancel);
    });
    worker_->setObjectName(QStringLiteral("journal-import-book"));
    store_.holdFillsForBackgroundImport();
    connect(worker_, &QThread::finished, this, &BackgroundImport::complete);
    worker_->start();
    return true;
}

void BackgroundImport::complete() {
    if (!worker_ || !worker_->isFinished())
        return;
    worker_->deleteLater();
    worker_ = nullptr;
    const std::shared_ptr<Shared> shared = std::exchange(shared_, nullptr);
    const TradeStore::ImportSummary summary = shared->handover.summary;
    store_.adoptImport(std::move(shared->handover));
    store_.releaseFillsAfterBackgroundImport();
    emit finished(summary);
}

void BackgroundImport::cancel() {
    if (shared_)
        shared_->cancelled = true;
}

void BackgroundImport::wait() {
    if (worker_)
        worker_->wait();
}

} // namespace quorvane
