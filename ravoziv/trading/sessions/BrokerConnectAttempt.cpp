#include "trading/sessions/BrokerConnectAttempt.h"

#include "engine_bridge/EventDispatcher.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>

#include <atomic>

namespace quorvane {

namespace {

// The threads the engine's blocking creations run on. It outlives every session, and waits at
// exit for a creation still running (each ends by the engine's own deadline).
QThreadPool& bcaPool() {
    static QThreadPool pool;
    return pool;
}

} // namespace

struct BrokerConnectAttempt::Pending {
    std::atomic<bool> givenUp{false};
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

BrokerConnectAttempt::BrokerConnectAttempt(Destroy destroy, EventDispatcher* dispatcher, QObject* parent)
    : QObject(parent), destroy_(destroy), dispatcher_(dispatcher) {}

BrokerConnectAttempt::~BrokerConnectAttempt() {
    if (pending_)
        pending_->givenUp = true;
}

bool BrokerConnectAttempt::start(Create create, int limitMs, const QString& limitText, Done done) {
    if (pending_)
        return false;
    auto pending = std::make_shared<Pending>();
    pending_ = pending;
    done_ = std::move(done);
    limitText_ = limitText;
    QPointer<BrokerConnectAttempt> self(this);
    bcaPool().start([pending, self, create = std::move(create), destroy = destroy_] {
        auto made = std::make_shared<Made>();
        made->destroy = destroy;
        if (!pending->givenUp)
            made->handle = create(&made->error);
        // Back on the GUI thread; the attempt is looked at only there.
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [pending, self, made] {
                if (!self)
                    return;
                if (pending->givenUp)
                    self->dispose(*made);
                else
                    self->end(pending, *made);
            },
            Qt::QueuedConnection);
    });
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
    pending_.reset();
    ++givenUpAlive_;
    if (limit_)
        limit_->stop();
    if (Done done = std::exchange(done_, nullptr))
        done(nullptr, why);
}

void BrokerConnectAttempt::dispose(Made& made) {
    if (made.handle) {
        destroy_(made.handle);
        made.handle = nullptr;
        // Its last words (its stream's "connected", then "disconnected") are delivered now,
        // while the session still knows them for a given-up handle's.
        if (dispatcher_)
            QCoreApplication::sendPostedEvents(dispatcher_, QEvent::MetaCall);
    }
    --givenUpAlive_;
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
