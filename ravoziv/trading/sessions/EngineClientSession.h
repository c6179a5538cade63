// What the two sessions over an engine client handle (IBKR, tastytrade) share about
// connecting: the handle's creation off the GUI thread with its limit and its cancel, the one
// outcome signal, the last failure's text, and which engine events are the session's own.
#pragma once

#include "trading/sessions/BrokerConnectAttempt.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace quorvane {

class EventDispatcher;

class EngineClientSession : public QObject {
    Q_OBJECT
public:
    // Gives up the connect under way: connectFinished(false) at once, lastError says so, and a
    // client the engine still makes afterwards is destroyed unused.
    void cancelConnect();
    bool isConnecting() const { return attempt_->running(); }
    bool hasClient() const { return handle_ != nullptr; }
    // A connect given up is still out in the engine (at most the engine's own bound): no other
    // starts meanwhile, since the engine's events carry no mark of the client that raised them
    // and the given-up client's would be taken for the new one's.
    bool givenUpConnectOut() const { return attempt_->givenUpHandleAlive(); }
    // Whole seconds until the connect under way ends at the latest, or without one, until the
    // connect given up is back; 0 when none is out.
    int connectLeftS() const;
    // No client, no connect running, none given up still out: nothing the engine can still say
    // for this session, so it may be made again with what the trader gives now.
    bool holdsNothing() const { return !hasClient() && !isConnecting() && !givenUpConnectOut(); }

    QString lastError;

signals:
    void connectFinished(bool ok);

protected:
    // `engineBoundMs`: the engine's own bound on a creation; `cancelText`: lastError on a cancel.
    EngineClientSession(BrokerConnectAttempt::Destroy destroy, int engineBoundMs, QString cancelText,
                        EventDispatcher* dispatcher, QObject* parent);

    // Starts the creation unless a client is there or one is under way (true), or a connect given
    // up is still out (false, with lastError, nothing started). `took` runs once the client is
    // this session's, before connectFinished(true); `what` names the connect in the log.
    bool beginConnect(BrokerConnectAttempt::Create create, int limitMs, const QString& limitText,
                      std::function<void()> took, const char* what);
    // An engine event of this session's topics is its own: not while it has no client and a
    // client made for a connect given up may still be speaking.
    bool ownsEvents() const { return handle_ || !attempt_->givenUpHandleAlive(); }

    QPointer<EventDispatcher> dispatcher_;
    // The engine's client handle, owned; each session reads it as its own type.
    void* handle_ = nullptr;

private:
    BrokerConnectAttempt* attempt_ = nullptr;
    const QString cancelText_;
};

} // namespace quorvane
