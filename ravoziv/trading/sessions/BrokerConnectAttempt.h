// One engine client creation of a broker session, run off the GUI thread: the engine blocks
// its caller until the peer answered (the IBKR keep-alive and stream open, the tastytrade
// sign-in), and a peer that accepts and never answers must hold the connect, never the window.
// It ends once, by the engine's answer, the session's limit or the trader's cancel; a handle
// the engine makes for a connect given up is destroyed unused.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QTimer;

namespace quorvane {

class EventDispatcher;

class BrokerConnectAttempt : public QObject {
    Q_OBJECT
public:
    // The engine's creation call, run on a pool thread: the handle, or null with the reason
    // (read there, since the engine's last error is per thread).
    using Create = std::function<void*(QString* error)>;
    using Destroy = void (*)(void*);
    // On the GUI thread: the handle (the receiver owns it), or null with the reason.
    using Done = std::function<void(void* handle, const QString& error)>;

    BrokerConnectAttempt(Destroy destroy, EventDispatcher* dispatcher, QObject* parent);
    ~BrokerConnectAttempt() override;

    // False when one is under way already (its end is still to come).
    bool start(Create create, int limitMs, const QString& limitText, Done done);
    // Ends the creation under way with `why`; nothing when there is none.
    void cancel(const QString& why);
    bool running() const { return pending_ != nullptr; }
    // A handle of a connect given up may still be speaking on the engine's events.
    bool givenUpHandleAlive() const { return givenUpAlive_ > 0; }

private:
    struct Pending;
    struct Made;
    void end(const std::shared_ptr<Pending>& pending, Made& made);
    void dispose(Made& made);

    const Destroy destroy_;
    QPointer<EventDispatcher> dispatcher_;
    std::shared_ptr<Pending> pending_;
    Done done_;
    QTimer* limit_ = nullptr;
    QString limitText_;
    int givenUpAlive_ = 0;
};

} // namespace quorvane
