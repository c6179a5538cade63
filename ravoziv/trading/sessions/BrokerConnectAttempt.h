// One engine client creation of a broker session, run off the GUI thread: the engine blocks
// its caller until the peer answered (the IBKR keep-alive and stream open, the tastytrade
// sign-in), and a peer that accepts and never answers must hold the connect, never the window.
// It ends once, by the engine's answer, the session's limit or the trader's cancel; a handle
// the engine makes for a connect given up is destroyed unused.
//
// Each creation has a thread of its own that nothing joins: the engine's call cannot be
// interrupted, and a quit must not wait for a peer that never answers. What it makes once its
// attempt is gone (the session went, the terminal quit) it destroys itself.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace quorvane {

class EventDispatcher;

class BrokerConnectAttempt : public QObject {
    Q_OBJECT
public:
    // The engine's creation call, run on a thread of its own: the handle, or null with the
    // reason (read there, since the engine's last error is per thread).
    using Create = std::function<void*(QString* error)>;
    using Destroy = void (*)(void*);
    // On the GUI thread: the handle (the receiver owns it), or null with the reason.
    using Done = std::function<void(void* handle, const QString& error)>;

    // `engineBoundMs`: how long the engine's own call may take at most, whatever the limit.
    BrokerConnectAttempt(Destroy destroy, int engineBoundMs, EventDispatcher* dispatcher, QObject* parent);
    ~BrokerConnectAttempt() override;

    // False when one is under way already (its end is still to come).
    bool start(Create create, int limitMs, const QString& limitText, Done done);
    // Ends the creation under way with `why`; nothing when there is none.
    void cancel(const QString& why);
    bool running() const { return pending_ != nullptr; }
    // A creation given up is still out in the engine: a handle it makes speaks on the engine's
    // events, which carry no mark of their client, until it is closed.
    bool givenUpHandleAlive() const { return !givenUp_.empty(); }
    // Milliseconds until the creation under way ends at the latest (its limit); without one,
    // until the last creation given up is back at the latest (the engine's bound from its
    // start); 0 when none is out.
    qint64 leftMs() const;
    // Creation threads of the whole process still running: inside the engine, or destroying
    // the handle they made for nobody. The process must not tear its statics down under them.
    static int creationsOut();

private:
    struct Pending;
    struct Made;
    struct Link;
    void end(const std::shared_ptr<Pending>& pending, Made& made);
    void dispose(const std::shared_ptr<Pending>& pending, Made& made);

    const Destroy destroy_;
    const int engineBoundMs_;
    QPointer<EventDispatcher> dispatcher_;
    std::shared_ptr<Link> link_;
    std::shared_ptr<Pending> pending_;
    std::vector<std::shared_ptr<Pending>> givenUp_;
    Done done_;
    QTimer* limit_ = nullptr;
    QString limitText_;
};

} // namespace quorvane
