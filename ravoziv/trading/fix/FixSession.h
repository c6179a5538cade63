// The FIX 4.4 initiator to the broker: connects over TCP or TLS, logs on, keeps the link alive,
// numbers and persists every outbound message, admits inbound messages by sequence number and
// recovers gaps, sends the orders routed live, watches their answers, and after a logon can
// check the broker's book against ours. It never queues: what cannot go out now is refused.
#pragma once

#include "trading/fix/FixExecution.h"
#include "trading/fix/FixFrame.h"
#include "trading/fix/FixSessionConfig.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QTcpSocket;
class QSslSocket;
class QTimer;

namespace quorvane {

class FrameTimer;
struct FixSessionProbe;

class FixSession : public QObject {
    Q_OBJECT
public:
    // The four kinds of refusal a counterparty sends, each with its own reason-code field: a
    // session Reject (SessionRejectReason 373), a BusinessMessageReject (380), a rejecting
    // ExecutionReport (OrdRejReason 103) and an OrderCancelReject (CxlRejReason 102).
    enum class RefusalOf { Message, Business, Order, CancelRequest };

    enum class State : int { OffLine = 0, Connecting, LoggingIn, Online, LoggingOut, Reconnecting, CircuitOpen };
    Q_ENUM(State)
    enum class Alarm : int {
        InboundGapDetected = 0,
        InboundGapFilledBlind,
        InboundGapUnrecovered,
        InboundSequenceIntegrity,
        OrderAckOverdue,
        OrderInFlightAtDisconnect,
        OrderRefusedSessionDown,
        CancelRefusedOrderStillLive,
        TlsUnavailable,
        TlsRefused,
        CredentialsOverPlaintext,
        ReconcileUnavailable,
        ReconcileMismatch,
        // Raised by the live route, not the session: a fill it could not book, a bust of a fill
        // never booked, an OrdStatus it does not know, a reused ExecID, unknown orders at logon.
        RouteAlarm,
        // The broker ended the session with a Logout of its own; the session stays offline and
        // the broker's Text(58) is the one thing that says how to get back on.
        BrokerLoggedOut,
        // The Logon could not be built from the settings (a control character in an id or the
        // login, or anything else the encoder refuses): the session stays offline until the
        // trader corrects them, rather than dial the broker again and again for nothing.
        LogonNotSent,
        // The reconnect circuit opened: the link was lost too often in its window, and the
        // session stopped dialling until the trader connects again.
        ReconnectGivenUp,
    };
    Q_ENUM(Alarm)

    struct PendingAck {
        QByteArray clOrdId;
        uint64_t seq = 0;
        int64_t sentAtMs = 0;
        bool overdueAlarmed = false;
        bool inFlightAtDisconnect = false;
        // Read back from the sequence store: sent (or maybe sent) by an earlier run.
        bool fromEarlierRun = false;
        // A cancel's or a change's own ClOrdID(11), when it is not the order's: a confirmation
        // that leaves out OrigClOrdID(41) names only this one.
        QByteArray requestId;
        // sentAtMs is on the wall clock (the ledger file keeps it); the wait for the answer is
        // measured from this, the same moment on the steady clock (0 for an earlier run's).
        int64_t sentSteadyMs = 0;
    };
    struct BrokerWorkingOrder {
        QByteArray clOrdId;
        QByteArray origClOrdId;
        QByteArray orderId;
        QString symbol;
        char side = 0;
        bool hasOrderQty = false;
        double orderQty = 0;
        bool hasLeavesQty = false;
        double leavesQty = 0;
        bool hasPrice = false;
        double price = 0;
    };
    struct BrokerPosition {
        QString symbol;
        double netQty = 0;
        bool hasSettlPrice = false;
        double settlPrice = 0;
    };
    struct LocalWorkingOrder {
        QByteArray clOrdId;
        QString symbol;
        double qty = 0;
    };
    struct LocalPosition {
        QString symbol;
        double qty = 0;
    };
    struct ReconcileReport {
        bool ordersAvailable = false;
        bool positionsAvailable = false;
        QString ordersUnavailableReason;
        QString positionsUnavailableReason;
        // The same reasons in the trader's language, as the alarm says them; the ones above stay
        // English for the log.
        QString ordersUnavailableShown;
        QString positionsUnavailableShown;
        bool ordersUnavailableForSetup = false;
        bool positionsUnavailableForSetup = false;
        bool ordersCompared = false;
        bool positionsCompared = false;
        QList<BrokerWorkingOrder> brokerWorkingOrders;
        QList<BrokerPosition> brokerPositions;
        QList<BrokerWorkingOrder> brokerOnly;
        QList<LocalWorkingOrder> localOnly;
        QList<BrokerPosition> posMismatch;
        QList<QByteArray> unackedSeenByBroker;
        QList<QByteArray> unackedUnknown;

        bool hasDifferences() const {
            return !brokerOnly.isEmpty() || !localOnly.isEmpty() || !posMismatch.isEmpty() || !unackedUnknown.isEmpty();
        }
        bool verifiedClean() const {
            return !hasDifferences() && ordersAvailable && positionsAvailable && ordersCompared && positionsCompared;
        }
    };

    static constexpr int kMaxResendAttempts_ = 3;
    // The highest MsgSeqNum this session ever stores or sends. A store holding more (2^64-1 or
    // anything the next message could not follow without wrapping) is refused, not trusted.
    static constexpr uint64_t kMaxSeqNum = (uint64_t(1) << 62);
    // The most a sequence store can hold: two numbers and the unanswered-order ledger.
    static constexpr qint64 kMaxSequenceFileBytes = 256 * 1024;

    explicit FixSession(FixSessionConfig config, QObject* parent = nullptr);
    ~FixSession() override;

    void connectToBroker();
    // An orderly close: Logout, wait for the peer's Logout (or a short deadline), then close.
    void logout(const QByteArray& text = {});

    static bool alarmIsCritical(Alarm kind);
    static QString customerStateText(State state);
    static const char* stateName(State state);

    // Writes one engine-encoded order message (D, F or G) stamped with this session's header.
    bool sendOrder(const QByteArray& message, const QByteArray& clOrdId);

    void setLocalOrdersProvider(std::function<QList<LocalWorkingOrder>()> provider) {
        localOrdersProvider_ = std::move(provider);
    }
    void setLocalPositionsProvider(std::function<QList<LocalPosition>()> provider) {
        localPositionsProvider_ = std::move(provider);
    }

    State state() const { return state_; }
    uint64_t nextOutSeq() const { return nextOutSeq_; }
    uint64_t expectedInSeq() const { return expectedInSeq_; }
    const FixSessionConfig& config() const { return config_; }
    int pendingAckCount() const { return static_cast<int>(pendingAcks_.size()); }
    const QList<PendingAck>& pendingAcks() const { return pendingAcks_; }
    // The orders sent before the link was lost (in this run or an earlier one) that nothing
    // has answered since.
    QList<QByteArray> unansweredOrders() const;
    // The question about an order is over without a word from the broker (the trader settled
    // it from the broker's own screen, or the route knows how it ended): the session stops
    // naming it in alarms and stops asking the broker about it. True when it was listed.
    bool forgetUnanswered(const QByteArray& clOrdId);
    // How long the broker has to answer an order-status request before the trader hears of it.
    int statusAnswerDeadlineSecs() const;

    // A sequence store that could not be trusted (damaged, unreadable, a number the next message
    // cannot follow): the session neither logs on nor writes the file until the trader resets
    // it, having agreed the numbering with the broker.
    bool sequenceStoreRefused() const { return seqStoreBroken_; }
    QString sequenceStoreProblem() const { return seqStoreProblem_; }
    // Sets the refused file aside (".refused-<time>") and starts the numbering again at 1.
    // Refused while the link is up.
    bool resetSequenceStore(QString* why = nullptr);

    // The report numbered seq could not be booked (the journal refused it): the saved inbound
    // number stays at it, so askAgainForUnbooked or else the next logon asks the broker for it
    // again and its replay is handed on as new. Called while the report is being handed on.
    void keepUnbooked(uint64_t seq);
    // The journal can write again: the reports it could not book are asked for now, over the
    // link that is up, instead of at the next logon. Nothing while none waits or a gap is open.
    void askAgainForUnbooked();

    // An OrderStatusRequest for one order; false when the session is not online.
    bool requestOrderStatus(const QByteArray& clOrdId, const QString& symbol, int side);

    // Text(58) of the broker's last Logout, empty when it gave none; kept until the next logon.
    QString peerLogoutText() const { return peerLogoutText_; }

    static bool runSeqReframeSelfTest(QString* out = nullptr);

    static QByteArray fixSendingTimeUtc();

    // Test seam: called right after the sequence file has been written for a message and
    // before any of its bytes reach the socket (the crash test kills the process there).
    static void setAfterPersistHookForTesting(void (*hook)(uint64_t seq));

signals:
    void stateChanged(quorvane::FixSession::State newState);
    // After a logon, the ClOrdIDs the unanswered ledger names (from before a drop or a restart),
    // already alarmed; the route shows them unknown and asks the broker for their status.
    void unansweredAtLogon(const QList<QByteArray>& clOrdIds);
    void executionReport(const QByteArray& clOrdId, char execType, char ordStatus, double cumQty, double avgPx,
                         double lastPx, double lastQty, bool hasCommission, double commission);
    // The broker refused a message of ours (a rejecting ExecutionReport, a session Reject or a
    // business reject): the id the refused message carried, an order's ClOrdID or a cancel's or
    // change's own. `seq` is the refusal's own inbound number, for keepUnbooked.
    void brokerRejected(const QByteArray& clOrdId, const QByteArray& reasonText, uint64_t seq);
    // Every admitted ExecutionReport with all its ids, rejects and order-status answers
    // included, emitted before executionReport or brokerRejected.
    void executionDetail(const quorvane::FixExecution& report);
    // The broker refused a cancel or a replace (OrderCancelReject); the order stays as it was.
    void cancelRejected(const quorvane::FixCancelReject& reject);
    void sessionAlarm(quorvane::FixSession::Alarm kind, const QString& customerText);
    void reconciliationCompleted(const quorvane::FixSession::ReconcileReport& report);

private slots:
    void onSocketConnected();
    void onSocketReadyRead();
    void onSocketDisconnected();
    void onSocketError(QAbstractSocket::SocketError err);
    void onHeartbeatTick();
    void onHeartbeatWatchdog();
    void onReconnectTick();
    void onLogoutTimeout();
    void onResendDeadline();
    void onAckWatchdogTick();
    void onReconcileDeadline();
    void onConnectDeadline();
    void onLogonDeadline();

private:
    friend struct FixSessionProbe;

    bool buildSocket();
    void transitionTo(State next);
    void raiseAlarm(Alarm kind, const QString& customerText, const QString& logText);
    void recordFailureForCircuitBreaker();
    void scheduleReconnect();

    // Sequence file: next outbound on the first line, inbound expectation on the second.
    bool persistSeq();
    // The store written whole (a temp file renamed over it), to disk first when the config asks.
    bool writeSequenceStore(const QString& path, const QByteArray& text) const;
    // What is held for the journal (the first report not booked, refusals that named no id)
    // kept beside the sequence file, so a restart still knows it.
    QString heldFilePath() const;
    void persistHeld();
    void loadHeld(uint64_t storedIn);
    uint64_t inboundMark() const;
    void loadPersistedSeq();
    // Takes the next number and persists it; an order's ClOrdID joins the unanswered ledger in
    // the same write, so a crash before its bytes leave still names it after the restart.
    uint64_t takeOutSeq(bool* persisted, const QByteArray& orderClOrdId = {}, const QByteArray& requestId = {});
    void dropPendingAcks(const QByteArray& clOrdId, const QByteArray& origClOrdId);
    // Removes the ledger entry written under outbound seq and returns the id its refusal names
    // (a cancel's or change's own id when it has one); empty when no entry was written under it.
    QByteArray takePendingAckBySeq(uint64_t seq);
    // After a Reject or a business reject that named its request only by RefSeqNum(45) (`refSeq`,
    // taken from the ledger as `id`): when the route could not record it (`ownSeq` held), the
    // replay must name the same request, so the number keeps its id until then.
    void keepRefusalIfHeld(uint64_t ownSeq, uint64_t refSeq, const QByteArray& id);
    // A request whose answer is still wanted after the broker asks for a resend of its number:
    // it goes out again as itself (PossDupFlag), never under a gap fill.
    void keepForResend(uint64_t seq, const QByteArray& msgType, const fix::FieldList& body, const QByteArray& sentAt,
                       const QByteArray& key);
    void checkStatusDeadlines();
    void alarmUnansweredAtLogon();
    // The socket is connected and, on an encrypted link, its handshake is done.
    bool linkWritable() const;
    bool writeGuarded(const QByteArray& bytes);

    // False, with the reason for the trader in *why, when the Logon cannot be built. With
    // resetSeqNum it carries ResetSeqNumFlag(141)=Y: the answer to the broker's own reset.
    bool sendLogon(QString* why, bool resetSeqNum = false);
    // Sends the Logon and starts the two clocks its answer runs against.
    void startLogon();
    // How long a broker that keeps talking has to answer the Logon.
    // heartBtIntSecs × thousandths, in milliseconds a timer holds.
    int heartbeatsMs(int thousandths) const;
    int logonAnswerDeadlineMs() const;
    // Takes the next number, has the engine encode a session message under it and the sending
    // time, and writes it once the number is kept.
    using EngineEncode = std::function<int32_t(uint64_t seq, const char* sendingTime, uint8_t** data, size_t* len)>;
    // Encodes under the next number without taking it; nullopt (the refusal logged by `what`,
    // and its reason in *refusal) when the engine refuses the message, so a refused message
    // uses up no number.
    std::optional<QByteArray> encodeUnderNextSeq(const char* what, const EngineEncode& encode,
                                                 QString* refusal = nullptr);
    bool sendEncoded(const char* what, const EngineEncode& encode);
    void sendLogout(const QByteArray& text);
    void sendHeartbeat();
    void sendTestRequest();
    bool sendHeartbeatResponse(const QByteArray& testReqId);
    void sendSessionReject(uint64_t refSeq, const QByteArray& refMsgType, int reason, const QByteArray& text,
                           int refTagId = 0);
    void sendResendRequest(uint64_t beginSeqNo);
    void openInboundGap(uint64_t expected, uint64_t seen);
    void closeGap();
    void tearDownForStreamFault(const QByteArray& reason);

    void drainInboundBuffer();
    void dispatchMessage(const QByteArray& frame);
    bool admitInboundSeq(const QHash<int, QByteArray>& fields);
    void handleLogonResponse(const QHash<int, QByteArray>& fields);
    void handleHeartbeat(const QHash<int, QByteArray>& fields);
    void handleTestRequest(const QHash<int, QByteArray>& fields);
    void handleLogoutFromPeer(const QHash<int, QByteArray>& fields);
    // A session Reject of our Logon: the broker turned the session away as with a Logout.
    void handleLogonRejected(const QHash<int, QByteArray>& fields);
    // A Logon with ResetSeqNumFlag(141)=Y: the broker starts both sides' numbering again at 1,
    // whatever the numbers stood at.
    void handleLogonReset(const QHash<int, QByteArray>& fields);
    void handleSequenceReset(const QHash<int, QByteArray>& fields);
    void handleReject(const QHash<int, QByteArray>& fields);
    void handleResendRequestFromPeer(const QHash<int, QByteArray>& fields);
    void onTlsHandshakeRefused(const QString& errors);

    uint64_t writeOrderBytes(const QByteArray& message, const QByteArray& clOrdId);
    void handleExecutionReport(const QHash<int, QByteArray>& fields);
    FixExecution executionFrom(const QHash<int, QByteArray>& fields) const;
    void handleBusinessReject(const QHash<int, QByteArray>& fields);
    // What a refusal says, for the trader: the broker's own Text when it gave one, else its
    // reason code in plain words (empty when the code means nothing more than "refused").
    static QByteArray rejectReasonText(const QHash<int, QByteArray>& fields, RefusalOf kind);
    void handleOrderCancelReject(const QHash<int, QByteArray>& fields);

    void beginReconciliation();
    void sendOrderMassStatusRequest();
    void sendRequestForPositions();
    void handleMassStatusReport(const QHash<int, QByteArray>& fields);
    void handleRequestForPositionsAck(const QHash<int, QByteArray>& fields);
    void handlePositionReport(const QHash<int, QByteArray>& fields, const QByteArray& frame = {});
    // `shown` is the reason in the trader's language; empty, the reason's own row (a broker's
    // text has none and reads as sent).
    void markReconcileLegUnavailable(bool ordersLeg, const QString& reason, bool fromSettings,
                                     const QString& shown = QString());
    void completeOrdersLeg();
    void finishIfBothLegsDone();
    void finishReconciliation(bool timedOut);

    FixSessionConfig config_;
    QTcpSocket* socket_ = nullptr;
    QSslSocket* tlsSocket_ = nullptr;
    bool tlsReady_ = false;
    State state_ = State::OffLine;

    QTimer* heartbeatTimer_ = nullptr;
    QTimer* heartbeatWatchdog_ = nullptr;
    QTimer* reconnectTimer_ = nullptr;
    QTimer* logoutTimer_ = nullptr;
    QTimer* resendTimer_ = nullptr;
    FrameTimer* ackWatchdogTimer_ = nullptr;
    QTimer* reconcileTimer_ = nullptr;
    QTimer* connectTimer_ = nullptr;
    QTimer* logonTimer_ = nullptr;

    uint64_t nextOutSeq_ = 1;
    // MsgSeqNum of the Logon of the current connection, which a Reject may name by it alone.
    uint64_t logonSeq_ = 0;
    bool seqStoreBroken_ = false;
    QString seqStoreProblem_;
    bool persistFailedAlarmed_ = false;
    uint64_t persistedInSeq_ = 0;
    // The first inbound number a report came under that was not booked; 0 when none is owed.
    uint64_t unbookedFrom_ = 0;
    // The report being handed on was not booked.
    uint64_t unbookedNow_ = 0;
    // Outbound numbers whose refusal named no id and could not be recorded, with the request each
    // was: the refusal's replay finds its request here once the ledger entry is gone.
    QHash<uint64_t, QByteArray> refusedUnrecorded_;
    // What the held file says now, so it is written only when that changes.
    QByteArray heldFileText_;
    fix::FixFrameReader inbound_;
    int inboundGarbled_ = 0;
    uint64_t expectedInSeq_ = 0;
    bool gapOpen_ = false;
    uint64_t gapBegin_ = 0;
    uint64_t gapHighWater_ = 0;
    int resendAttempts_ = 0;
    uint64_t expectedAtDrop_ = 0;

    QList<PendingAck> pendingAcks_;
    bool ledgerDirty_ = false;
    struct Resendable {
        QByteArray msgType;
        fix::FieldList body; // every field after the standard header
        QByteArray sentAt;   // SendingTime of the first sending, OrigSendingTime(122) of a resend
        QByteArray key;      // the ClOrdID asked about, or the book check's request id
    };
    // The order-status requests and book-check requests of this session object by MsgSeqNum,
    // the newest 256.
    QMap<uint64_t, Resendable> resendable_;
    // Orders asked about with an order-status request and not answered yet, with the time asked.
    QHash<QByteArray, int64_t> statusAsked_;
    QString peerLogoutText_;
    // ExecIDs seen on this connection, each with the order it named: FIX promises an ExecID
    // unique only within a trading day, so a reused one on another order is a new report.
    QSet<QByteArray> seenExecIds_;
    QList<QByteArray> execIdOrder_;
    int backoffSecs_ = 1;
    std::vector<int64_t> failureTimes_;
    QByteArray pendingTestReqId_;
    int testReqCounter_ = 0;
    bool plaintextWarned_ = false;

    bool reconcileInProgress_ = false;
    int reconcilePass_ = 0;
    QByteArray massStatusReqId_;
    QByteArray posReqId_;
    bool ordersLegDone_ = false;
    bool positionsLegDone_ = false;
    ReconcileReport report_;
    QList<BrokerWorkingOrder> brokerOrders_;
    QList<BrokerPosition> brokerPositions_;
    QSet<QByteArray> knownOrderIds_;
    int declaredOrderReports_ = -1;
    int declaredPositionReports_ = -1;
    int orderReportsSeen_ = 0;
    int positionReportsSeen_ = 0;
    QByteArray clearingDateAsked_;
    bool setupNoticeGiven_ = false;
    std::function<QList<LocalWorkingOrder>()> localOrdersProvider_;
    std::function<QList<LocalPosition>()> localPositionsProvider_;
};

} // namespace quorvane

Q_DECLARE_METATYPE(quorvane::FixSession::ReconcileReport)
