// What the FIX session tests share: a sandbox, a scriptable acceptor on 127.0.0.1, a session
// configuration with a one-second heartbeat, the alarms a session raised, and a probe into the
// session's private timers and sequence state.
#pragma once

#include "FixAcceptor.h"
#include "PostedAfter.h"
#include "Sandbox.h"
#include "quorvane_engine.h"
#include "trading/fix/FixSession.h"

#include <QTest>
#include <QTimer>

#include <memory>

namespace quorvane {

struct FixSessionProbe {
    static int reconnectIntervalMs(const FixSession& s) { return s.reconnectTimer_->interval(); }
    static bool reconnectPending(const FixSession& s) { return s.reconnectTimer_->isActive(); }
    static void fireReconnect(FixSession& s) {
        s.reconnectTimer_->stop();
        s.onReconnectTick();
    }
    static void fireResendDeadline(FixSession& s) {
        s.resendTimer_->stop();
        s.onResendDeadline();
    }
    static void fireReconcileDeadline(FixSession& s) {
        s.reconcileTimer_->stop();
        s.onReconcileDeadline();
    }
    static void setState(FixSession& s, FixSession::State st) { s.state_ = st; }
    static bool gapOpen(const FixSession& s) { return s.gapOpen_; }
    static uint64_t gapBegin(const FixSession& s) { return s.gapBegin_; }
    static uint64_t gapHigh(const FixSession& s) { return s.gapHighWater_; }
    static int resendAttempts(const FixSession& s) { return s.resendAttempts_; }
    static bool reconcileRunning(const FixSession& s) { return s.reconcileInProgress_; }
    static void fireAckWatchdog(FixSession& s) { s.onAckWatchdogTick(); }
};

namespace fixtest {

struct AlarmRecord {
    FixSession::Alarm kind;
    QString text;
};

struct FixWorld {
    explicit FixWorld(bool tls = false) {
        port = acceptor.listen(tls);
        config.port = port;
        config.heartBtIntSecs = 1;
        config.sequenceFile = box.path(QStringLiteral("seq/broker_seq.dat"));
        config.syncSequenceFile = false;
        if (tls) {
            config.useTls = true;
            config.tlsCaFile = acceptor.caFile();
        }
    }

    std::unique_ptr<FixSession> make() {
        auto s = std::make_unique<FixSession>(config);
        QObject::connect(s.get(), &FixSession::sessionAlarm, [this](FixSession::Alarm k, const QString& t) {
            alarms.append({k, t});
        });
        return s;
    }

    // The default bounds are for a machine loaded many times over: a state or frame that is on
    // its way returns these at once, and a test that means a time passes its own.
    bool waitState(const FixSession& s, FixSession::State st, int ms = 60000) {
        return QTest::qWaitFor([&] { return s.state() == st; }, ms);
    }
    bool online(FixSession& s, int ms = 60000) {
        s.connectToBroker();
        return waitState(s, FixSession::State::Online, ms);
    }
    bool waitFor(const std::function<bool()>& pred, int ms = 60000) { return QTest::qWaitFor(pred, ms); }
    int count(FixSession::Alarm kind) const {
        int n = 0;
        for (const AlarmRecord& a : alarms)
            n += a.kind == kind ? 1 : 0;
        return n;
    }
    QString textOf(FixSession::Alarm kind) const {
        for (const AlarmRecord& a : alarms)
            if (a.kind == kind)
                return a.text;
        return {};
    }
    // What the acceptor got, for failure messages: "A:1 0:2 2:3(7=3) ...".
    std::string wire() const {
        QByteArray out;
        for (const testkit::FixReceived& r : acceptor.received()) {
            out += r.type() + ':' + r.value(34);
            if (r.type() == "2" || r.type() == "4")
                out += "(" + r.value(7) + r.value(36) + ")";
            out += ' ';
        }
        return out.toStdString();
    }
    int receivedCount(const QByteArray& type) const { return static_cast<int>(acceptor.receivedOfType(type).size()); }
    // Everything the session was to send for what came before has reached the acceptor: the
    // calls already posted on this thread have run, and then a TestRequest is answered. The
    // session reads its socket in order and writes in order, so the heartbeat that answers comes
    // after anything it wrote for the messages ahead of the TestRequest.
    bool caughtUp() {
        if (!testkit::ranPostedAfter())
            return false;
        const QByteArray id = "CAUGHT-UP-" + QByteArray::number(++testRequests);
        acceptor.send("1", {{112, id}});
        return waitFor([&] {
            for (const testkit::FixReceived& r : acceptor.receivedOfType("0"))
                if (r.value(112) == id)
                    return true;
            return false;
        });
    }

    testkit::Sandbox box;
    testkit::FixAcceptor acceptor;
    quint16 port = 0;
    FixSessionConfig config;
    QList<AlarmRecord> alarms;
    int testRequests = 0;
};

// The ClOrdIDs of the execution reports the session hands on, in order.
inline void collectReportIds(FixSession& s, QList<QByteArray>* into) {
    QObject::connect(&s, &FixSession::executionReport,
                     [into](const QByteArray& id, char, char, double, double, double, double, bool, double) {
                         into->append(id);
                     });
}

inline testkit::FixFields execReport(const QByteArray& clOrdId, const QByteArray& execId,
                                     const QByteArray& execType = "0", const QByteArray& ordStatus = "0") {
    testkit::FixFields f{{37, "B-" + clOrdId}, {11, clOrdId}, {150, execType}, {39, ordStatus},
                         {55, "ES"},           {54, "1"},     {14, "0"},       {6, "0"}};
    if (!execId.isEmpty())
        f.append({17, execId});
    return f;
}

inline // A NewOrderSingle as the engine encodes it, with its own default identity.
    QByteArray
    engineOrder(const char* clOrdId) {
    uint8_t* data = nullptr;
    size_t len = 0;
    const QuorvaneResult rc =
        quorvane_fix_encode_new_order_single("ENGINE", "DEFAULT", 1, "20260807-12:00:00.000", clOrdId, "ESZ6", '1', 1,
                                             5000.25, 0, '2', '0', "20260807-12:00:00.000", &data, &len);
    QByteArray out;
    if (rc == 0)
        out = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(len));
    quorvane_fix_free_message(data, len);
    return out;
}

} // namespace fixtest
} // namespace quorvane
