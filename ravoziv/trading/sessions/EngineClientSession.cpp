/*
 * Runs a broker connect through one attempt object and turns its result into a handle, an error
 * text and a connectFinished signal. beginConnect decides whether a start is allowed, and the
 * attempt's callback later stores either the handle or lastError before it signals. A connect
 * given up blocks a new start until it is back, and connectLeftS supplies the wait shown for it.
 */
#include "trading/sessions/EngineClientSession.h"

#include "core/Logging.h"
#include "engine_bridge/EventDispatcher.h"

namespace quorvane {

EngineClientSession::EngineClientSession(BrokerConnectAttempt::Destroy destroy, int engineBoundMs, QString cancelText,
                                         EventDispatcher* dispatcher, QObject* parent)
    : QObject(parent), dispatcher_(dispatcher),
      attempt_(new BrokerConnectAttempt(destroy, engineBoundMs, dispatcher, this)), cancelText_(std::move(cancelText)) {
}

int EngineClientSession::connectLeftS() const {
    const qint64 ms = attempt_->leftMs();
    // A call past its bound is about to come back: a second, never "0 s".
    if (ms <= 0)
        return isConnecting() || givenUpConnectOut() ? 1 : 0;
    // Rounds up to whole seconds: 1 ms and 1000 ms both give 1, 1001 ms gives 2.
    return static_cast<int>((ms + 999) / 1000);
}

void EngineClientSession::cancelConnect() { attempt_->cancel(cancelText_); }

bool EngineClientSession::beginConnect(BrokerConnectAttempt::Create create, int limitMs, const QString& limitText,
                                       std::function<void()> took, const char* what) {
    // True here means nothing new was started: this call's create and took are dropped unused.
    if (handle_ || attempt_->running())
        return true;
    if (givenUpConnectOut()) {
        lastError = QStringLiteral("the connect given up is still waiting for the broker's answer (%1 s at most) — "
                                   "connect again then")
                        .arg(connectLeftS());
        logFormatted(LogLevel::Warn, "{} not started — {}", what, lastError.toStdString());
        return false;
    }
    lastError.clear();
    // what is captured as a bare pointer and read when the attempt ends, so it must live that
    // long, as a string literal does.
    attempt_->start(std::move(create), limitMs, limitText,
                    [this, took = std::move(took), what](void* handle, const QString& error) {
                        if (!handle) {
                            lastError = error;
                            logFormatted(LogLevel::Warn, "{} failed — {}", what, lastError.toStdString());
                            emit connectFinished(false);
                            return;
                        }
                        // The handle is stored first so that took and the signal's receivers
                        // already see hasClient() as true.
                        handle_ = handle;
                        took();
                        emit connectFinished(true);
                    });
    return true;
}

} // namespace quorvane
