#include "trading/sessions/BrokerConnectAttempt.h"

#include "engine_bridge/EventDispatcher.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

namespace quorvane {

namespace {

std::atomic<int> g_creationsOut{0};

// Held by a creation thread for all it runs, the handle's destroy included.
struct CreationOut {
    CreationOut() = default;
    CreationOut(const CreationOut&) = delete;
    CreationOut& operator=(const CreationOut&) = delete;
    ~CreationOut() { g_creationsOut.fetch_sub(1, std::memory_order_acq_rel); }
};

} // namespace

int BrokerConnectAttempt::creationsOut() { return g_creationsOut.load(std::memory_order_acquire); }

struct BrokerConnectAttempt::Pending {
    std::atomic<bool> givenUp{false};
    // When the engine's own call is over at the latest.
    QDeadlineTimer engineEnd;
};

// What a creation made, destroyed with this unless it was handed on: a connect given up, or
// one that came back after its session went, leaves nothing running.
struct BrokerConnectAttempt::Made {
    Destroy destroy = nullptr;
    void* handle = nullptr;
    QString error;
    Made() = default;
    Made(const Made&) = delete;
    Made& operator=(const Made&) = delete;
    ~Made() {
        if (handle && destroy)
            destroy(handle);
    }
};

// The creation threads' way back: the attempt while it lives. A thread posts to it only under
// the lock, which the attempt's end takes to withdraw itself, so nothing is posted to an
// attempt gone (a quit, a session replaced).
struct BrokerConnectAttempt::Link {
    std::mutex mutex;
    BrokerConnectAttempt* attempt = nullptr;
};

BrokerConnectAttempt::BrokerConnectAttempt(Destroy destroy, int engineBoundMs, EventDispatcher* dispatcher,
                                           QObject* parent)
    : QObject(parent), destroy_(destroy), engineBoundMs_(engineBoundMs), dispatcher_(dispatcher),
      link_(std::make_shared<Link>()) {
    link_->attempt = this;
}

BrokerConnectAttempt::~BrokerConnectAttempt() {
    {
        std::lock_guard lock(link_->mutex);
        link_->attempt = nullptr;
    }
    if (pending_)
        pending_->givenUp = true;
    // What a thread posted before is dropped with this object, and its handle with it.
}

qint64 BrokerConnectAttempt::leftMs() const {
    if (pending_ && limit_)
        return std::max<qint64>(limit_->remainingTime(), 0);
    qint64 left = 0;
    for (const std::shared_ptr<Pending>& p : givenUp_)
        left = std::max(left, p->engineEnd.remainingTime());
    return left;
}

bool BrokerConnectAttempt::start(Create create, int limitMs, const QString& limitText, Done done) {
    if (pending_)
        return false;
    auto pending = std::make_shared<Pending>();
    pending->engineEnd = QDeadlineTimer(engineBoundMs_);
    pending_ = pending;
    done_ = std::move(done);
    limitText_ = limitText;
    // Counted before the thread exists, so a quit right after this sees it.
    g_creationsOut.fetch_add(1, std::memory_order_acq_rel);
    try {
        std::thread([link = link_, pending, create = std::move(create), destroy = destroy_]() mutable {
            // First, so it goes last: after the handle nobody took is destroyed, and after the
            // creation's own state (moved here) is freed.
            const CreationOut out;
            const Create creation = std::move(create);
            auto made = std::make_shared<Made>();
            made->destroy = destroy;
            if (!pending->givenUp)
                made->handle = creation(&made->error);
            // Declared after `made`: the lock is let go before a handle nobody takes is destroyed.
            std::lock_guard lock(link->mutex);
            BrokerConnectAttempt* attempt = link->attempt;
            if (!attempt)
                return;
            QMetaObject::invokeMethod(
                attempt,
                [attempt, pending, made] {
                    if (pending->givenUp)
                        attempt->dispose(pending, *made);
                    else
                        attempt->end(pending, *made);
                },
                Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error& e) {
        g_creationsOut.fetch_sub(1, std::memory_order_acq_rel);
        // No thread for it: the connect fails as the engine's own failure would, once this returned.
        QMetaObject::invokeMethod(
            this,
            [this, pending, why = QString::fromLocal8Bit(e.what())] {
                Made none;
                none.error = QStringLiteral("the connect could not start: %1").arg(why);
                // Given up before this ran (a Cancel in the same turn), it is cleared as a
                // returning thread's would be, or it would hold every later connect off.
                if (pending->givenUp)
                    dispose(pending, none);
                else
                    end(pending, none);
            },
            Qt::QueuedConnection);
    }
    if (!limit_) {
        limit_ = new QTimer(this);
        limit_->setSingleShot(true);
        connect(limit_, &QTimer::timeout, this, [this] { cancel(limitText_); });
    }
    limit_->start(limitMs);
    return true;
}

void BrokerConnectAttempt::cancel(const QString& why) {
    if (!pending_)
        return;
    pending_->givenUp = true;
    givenUp_.push_back(std::exchange(pending_, nullptr));
    if (limit_)
        limit_->stop();
    if (Done done = std::exchange(done_, nullptr))
        done(nullptr, why);
}

void BrokerConnectAttempt::dispose(const std::shared_ptr<Pending>& pending, Made& made) {
    if (made.handle) {
        destroy_(made.handle);
        made.handle = nullptr;
        // Its last words (its stream's "connected", then "disconnected") are delivered now,
        // while the session still knows them for a given-up handle's.
        if (dispatcher_)
            QCoreApplication::sendPostedEvents(dispatcher_, QEvent::MetaCall);
    }
    givenUp_.erase(std::remove(givenUp_.begin(), givenUp_.end(), pending), givenUp_.end());
}

void BrokerConnectAttempt::end(const std::shared_ptr<Pending>& pending, Made& made) {
    if (pending != pending_)
        return;
    pending_.reset();
    if (limit_)
        limit_->stop();
    void* handle = std::exchange(made.handle, nullptr);
    if (Done done = std::exchange(done_, nullptr))
        done(handle, made.error);
    else if (handle)
        destroy_(handle);
}

} // namespace quorvane
