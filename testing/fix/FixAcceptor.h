// A FIX 4.4 acceptor for tests, on 127.0.0.1: it answers or withholds Logon, sends heartbeats,
// TestRequests, ResendRequests, replays and SequenceResets, ExecutionReports and the
// reconciliation answers a test scripts, goes silent or drops mid-frame, and checks every
// frame it receives with its own reader (BodyLength, CheckSum, CompIDs, and no MsgSeqNum
// repeated or skipped over the whole run, across reconnects). Like a broker's engine, it acts
// on nothing numbered above a hole until the hole is filled, and never on a message a
// SequenceReset-GapFill steps over.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace quorvane::testkit {

using FixFields = QList<QPair<int, QByteArray>>;

struct FixReceived {
    QByteArray raw;
    QHash<int, QByteArray> fields;
    QByteArray type() const { return fields.value(35); }
    QByteArray value(int tag) const { return fields.value(tag); }
};

class FixAcceptor : public QObject {
    Q_OBJECT
public:
    explicit FixAcceptor(QObject* parent = nullptr);
    ~FixAcceptor() override;

    // Listens on 127.0.0.1 (any free port unless one is given); with tls, every connection
    // is served over TLS with the certificate made for this run.
    quint16 listen(bool tls = false, quint16 port = 0);
    quint16 port() const;
    void close();

    // The PEM file of this run's CA (valid while the acceptor lives) and of an unrelated CA.
    QString caFile() const;
    QString otherCaFile() const;

    // Script.
    QByteArray senderCompId = "BROKER";
    QByteArray targetCompId = "QUORVANE";
    bool answerLogon = true;
    bool answerTestRequests = true;
    bool sendHeartbeats = true;
    bool answerResendRequests = true;
    bool resendOnGap = true; // ask the session to fill numbers it skipped
    // Off: a message above a hole is acted on at once, as if the hole did not matter.
    bool holdAboveGap = true;
    // On: the Logon is answered with ResetSeqNumFlag(141)=Y, numbered 1, both sides' numbering
    // starting again (a broker's start-of-day reset).
    bool resetOnLogon = false;
    // On: as a broker's engine watches a session, one that sends nothing for 1.5 of its heartbeat
    // intervals is sent a TestRequest, and one that still sends nothing for another interval is
    // logged out with Text "Heartbeat timeout" and dropped.
    bool checkSessionHeartbeats = false;
    std::function<void(const FixReceived&)> onMessage;

    // Sends an application or session message numbered from this acceptor's own counter.
    // While no session is connected the number is still taken and the message kept, as a real
    // broker keeps numbering: a ResendRequest later replays it.
    quint64 send(const QByteArray& msgType, const FixFields& fields);
    // Sends with a chosen MsgSeqNum (and PossDupFlag when possDup); does not move the counter.
    void sendWithSeq(const QByteArray& msgType, quint64 seq, const FixFields& fields, bool possDup = false);
    // Takes a number and keeps the message for a later replay without sending it (a message
    // the session never saw).
    quint64 withhold(const QByteArray& msgType, const FixFields& fields);
    // Answers a ResendRequest: application messages again with PossDupFlag, session messages
    // as SequenceReset-GapFill runs (end 0: up to the last number taken).
    void replay(quint64 begin, quint64 end);
    void sendRaw(const QByteArray& bytes);
    // A Logon with ResetSeqNumFlag(141)=Y numbered 1 on a live session: from here both sides
    // number from 1, and the session's next message must be its own such Logon, numbered 1.
    void resetSequence();
    // Writes the first half of a frame and drops the connection.
    void dropMidFrame(const QByteArray& msgType, const FixFields& fields);
    void dropConnection();
    // Stops every automatic answer and heartbeat (a peer that went quiet).
    void setSilent(bool silent);

    quint64 nextOutSeq() const { return nextOut_; }
    void setNextOutSeq(quint64 seq) { nextOut_ = seq; }
    // The number this acceptor expects next from the session, as a broker that has seen the
    // numbers below it (in an earlier run) does.
    void setExpectedInSeq(quint64 seq) { expectedIn_ = seq; }
    // Messages received but never acted on: a gap fill stepped over their numbers.
    const QList<FixReceived>& discarded() const { return discarded_; }

    bool connected() const;
    int connections() const { return connections_; }
    qint64 bytesReceived() const { return bytesReceived_; }
    const QList<FixReceived>& received() const { return received_; }
    QList<FixReceived> receivedOfType(const QByteArray& msgType) const;
    // Every frame that failed a check, and every MsgSeqNum repeated or left unfilled.
    QStringList faults() const;
    // MsgSeqNums seen from the session over the run (gap fills excluded).
    const QList<quint64>& seenSeqs() const { return seenSeqs_; }

    static QByteArray frame(const QByteArray& sender, const QByteArray& target, const QByteArray& msgType, quint64 seq,
                            const FixFields& fields, bool possDup = false);

signals:
    void messageReceived(const quorvane::testkit::FixReceived& message);
    void sessionConnected();
    void sessionDisconnected();

private:
    class Server;
    void onIncoming(QTcpSocket* socket);
    void onReadyRead();
    void handle(const FixReceived& m);
    void act(const FixReceived& m, quint64 askFrom);
    void drainHeld();
    void sendResetLogon(const QByteArray& heartBtInt);
    void onLivenessDeadline();
    void write(const QByteArray& bytes);

    Server* server_ = nullptr;
    QTcpSocket* socket_ = nullptr;
    QTimer* heartbeat_ = nullptr;
    QTimer* liveness_ = nullptr;
    qint64 sessionHeartBtMs_ = 0;
    QByteArray livenessProbe_; // the TestReqID sent to a quiet session, empty when none is out
    int livenessProbes_ = 0;
    bool tls_ = false;
    QByteArray inbound_;
    quint64 nextOut_ = 1;
    QHash<quint64, QPair<QByteArray, FixFields>> sent_;
    quint64 expectedIn_ = 0;
    QMap<quint64, FixReceived> held_;
    QList<quint64> actedEarly_; // Logons above a hole: answered at once, their numbers still held
    bool resendAsked_ = false;
    bool resetAsked_ = false; // a reset Logon went out and the session's answer is due
    QList<FixReceived> discarded_;
    QList<quint64> unfilled_;
    QList<quint64> seenSeqs_;
    QStringList faults_;
    QList<FixReceived> received_;
    qint64 bytesReceived_ = 0;
    int connections_ = 0;
    bool silent_ = false;
    QString caPath_;
    QString otherCaPath_;
    QByteArray certPem_;
    QByteArray keyPem_;
    QString dir_;
};

} // namespace quorvane::testkit
