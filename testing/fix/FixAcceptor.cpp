// The scriptable FIX acceptor. Its reader is its own, written apart from the session's, so a
// framing fault on one side cannot hide behind the same fault on the other.
#include "FixAcceptor.h"

#include "TestCertificates.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <memory>

namespace quorvane::testkit {

namespace {

// Acts as the counterparty of a FIX 4.4 session over one TCP or TLS connection at a time. Bytes
// are cut into frames and checked in onReadyRead(), handle() puts the frames in sequence order,
// and act() answers them and tells the test. Outgoing messages are numbered and remembered by
// send() so that replay() can serve a resend request later. Sequence state outlives a connection,
// while timers, the inbound buffer and held messages start afresh with each one. Two timers send
// heartbeats and watch for a session gone quiet.
constexpr char kAccSoh = '\x01';

QByteArray accTime() {
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HH:mm:ss.zzz")).toLatin1();
}

// The sum may wrap without harm: unsigned arithmetic wraps at a multiple of 256, so the remainder
// stays right.
int accSum(const QByteArray& b, qsizetype n) {
    unsigned s = 0;
    for (qsizetype i = 0; i < n; ++i)
        s += static_cast<unsigned char>(b[i]);
    return static_cast<int>(s % 256);
}

// Checks one complete frame; empty when it is sound.
QString accFault(const QByteArray& f) {
    const QByteArray head = QByteArray("8=FIX.4.4") + kAccSoh + "9=";
    if (!f.startsWith(head))
        return QStringLiteral("BeginString");
    const qsizetype lenEnd = f.indexOf(kAccSoh, head.size());
    const qsizetype trailer = f.lastIndexOf(QByteArray(1, kAccSoh) + "10=");
    // The trailer index is that of the separator before "10=", so separator, tag, three digits and
    // final separator make exactly 8 bytes.
    if (lenEnd < 0 || trailer < 0 || f.size() != trailer + 8 || f.back() != kAccSoh)
        return QStringLiteral("trailer");
    const qsizetype declared = f.mid(head.size(), lenEnd - head.size()).toLongLong();
    // The body runs from after the length field's separator up to and including the one before
    // "10=". With "9=5" the length ends at index 13, and the body "35=0" plus separator fills 14
    // to 18: 18 + 1 - 14 = 5.
    if (declared != trailer + 1 - (lenEnd + 1))
        return QStringLiteral("BodyLength %1 but body is %2").arg(declared).arg(trailer + 1 - (lenEnd + 1));
    const int want = accSum(f, trailer + 1);
    if (f.mid(trailer + 4, 3).toInt() != want)
        return QStringLiteral("CheckSum %1 but bytes sum to %2")
            .arg(QString::fromLatin1(f.mid(trailer + 4, 3)))
            .arg(want);
    return {};
}

// Splits at the first '=' only, so a value may contain more of them. A repeated tag keeps its last
// value, so the entries of a repeating group cannot be read from the result.
QHash<int, QByteArray> accFields(const QByteArray& f) {
    QHash<int, QByteArray> out;
    for (const QByteArray& part : f.split(kAccSoh)) {
        const qsizetype eq = part.indexOf('=');
        if (eq > 0)
            out.insert(part.left(eq).toInt(), part.mid(eq + 1));
    }
    return out;
}

} // namespace

// Overrides incomingConnection() so that sockets go straight to the owner and QTcpServer's own
// pending queue stays unused.
class FixAcceptor::Server : public QTcpServer {
public:
    explicit Server(FixAcceptor* owner) : QTcpServer(owner), owner_(owner) {}
    bool tls = false;
    QSslConfiguration conf;

protected:
    void incomingConnection(qintptr handle) override {
        if (!tls) {
            auto* s = new QTcpSocket(owner_);
            s->setSocketDescriptor(handle);
            owner_->onIncoming(s);
            return;
        }
        auto* s = new QSslSocket(owner_);
        s->setSocketDescriptor(handle);
        s->setSslConfiguration(conf);
        // Handed over before encryption starts, so the acceptor's signal handlers are in place for
        // whatever the handshake brings. The owner therefore announces the connection before the
        // TLS handshake is done.
        owner_->onIncoming(s);
        s->startServerEncryption();
    }

private:
    FixAcceptor* owner_;
};

FixAcceptor::FixAcceptor(QObject* parent) : QObject(parent) {
    heartbeat_ = new QTimer(this);
    connect(heartbeat_, &QTimer::timeout, this, [this] {
        if (sendHeartbeats && !silent_ && connected())
            send("0", {});
    });
    // Single shot and re-armed by each sound frame, so it fires only after a quiet spell.
    liveness_ = new QTimer(this);
    liveness_->setSingleShot(true);
    connect(liveness_, &QTimer::timeout, this, &FixAcceptor::onLivenessDeadline);
}

// Works in two stages. The first expiry sends a TestRequest and allows one more interval; a second
// with the probe still unanswered logs out and disconnects. Any sound frame clears the probe in
// handle(), not just the matching Heartbeat. With a HeartBtInt of 10, the probe goes out after 15
// quiet seconds and the Logout at 25.
void FixAcceptor::onLivenessDeadline() {
    if (!checkSessionHeartbeats || silent_ || !connected() || sessionHeartBtMs_ <= 0)
        return;
    if (livenessProbe_.isEmpty()) {
        livenessProbe_ = "LIVE-" + QByteArray::number(++livenessProbes_);
        send("1", {{112, livenessProbe_}});
        liveness_->start(int(std::min<qint64>(sessionHeartBtMs_, INT_MAX)));
        return;
    }
    livenessProbe_.clear();
    send("5", {{58, "Heartbeat timeout"}});
    socket_->flush();
    socket_->disconnectFromHost();
}

FixAcceptor::~FixAcceptor() { close(); }

// Returns the port really bound, which matters when 0 is passed and the system picks one. With
// TLS, the certificates are made anew and the CA files stay on disk until close().
quint16 FixAcceptor::listen(bool tls, quint16 port) {
    tls_ = tls;
    server_ = new Server(this);
    if (tls) {
        const TestPki pki = makeTestPki();
        // Time and object address together keep the directories of two acceptors alive in one
        // process apart.
        dir_ = QDir::tempPath() + QStringLiteral("/fixacceptor-") +
               QString::number(QDateTime::currentMSecsSinceEpoch()) + QLatin1Char('-') +
               QString::number(reinterpret_cast<quintptr>(this), 16);
        QDir().mkpath(dir_);
        caPath_ = dir_ + QStringLiteral("/ca.pem");
        otherCaPath_ = dir_ + QStringLiteral("/other-ca.pem");
        QFile a(caPath_);
        a.open(QIODevice::WriteOnly);
        a.write(pki.caCertPem);
        a.close();
        QFile b(otherCaPath_);
        b.open(QIODevice::WriteOnly);
        b.write(pki.otherCaCertPem);
        b.close();
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(QSslCertificate(pki.serverCertPem, QSsl::Pem));
        conf.setPrivateKey(QSslKey(pki.serverKeyPem, QSsl::Ec, QSsl::Pem));
        conf.setPeerVerifyMode(QSslSocket::VerifyNone);
        server_->tls = true;
        server_->conf = conf;
    }
    server_->listen(QHostAddress::LocalHost, port);
    return server_->serverPort();
}

quint16 FixAcceptor::port() const { return server_ ? server_->serverPort() : 0; }

void FixAcceptor::close() {
    if (socket_) {
        // abort() emits disconnected at once. Cutting the connection first keeps the handler from
        // clearing socket_ in the middle of this block, and also means that close() raises no
        // sessionDisconnected. The timers may run on, since their handlers check connected().
        socket_->disconnect(this);
        socket_->abort();
        socket_->deleteLater();
        socket_ = nullptr;
    }
    if (server_)
        server_->close();
    if (!dir_.isEmpty()) {
        QDir(dir_).removeRecursively();
        dir_.clear();
    }
}

QString FixAcceptor::caFile() const { return caPath_; }
QString FixAcceptor::otherCaFile() const { return otherCaPath_; }

bool FixAcceptor::connected() const { return socket_ && socket_->state() == QAbstractSocket::ConnectedState; }

// The newest connection wins: an earlier one is aborted without a sessionDisconnected. The
// outgoing counter, the sent messages and the expected inbound number carry over, so a session can
// reconnect and recover what it missed.
void FixAcceptor::onIncoming(QTcpSocket* socket) {
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
        socket_->deleteLater();
    }
    // The old link's heartbeat goes with it (its disconnect, cut off above, no longer stops it): a
    // new link hears nothing before its Logon is answered, which starts the heartbeat again.
    heartbeat_->stop();
    liveness_->stop();
    livenessProbe_.clear();
    socket_ = socket;
    inbound_.clear();
    // What waited above a hole on the old connection is gone with it; the numbers stay expected.
    held_.clear();
    actedEarly_.clear();
    // Lets a hole that is still open be asked for again on the new link.
    resendAsked_ = false;
    ++connections_;
    connect(socket, &QIODevice::readyRead, this, &FixAcceptor::onReadyRead);
    connect(socket, &QAbstractSocket::disconnected, this, [this, socket] {
        heartbeat_->stop();
        liveness_->stop();
        if (socket_ == socket) {
            // Deleted later because this runs inside the socket's own signal. The pointer is
            // cleared before the signal below, so a slot already finds connected() false.
            socket_->deleteLater();
            socket_ = nullptr;
        }
        emit sessionDisconnected();
    });
    emit sessionConnected();
}

// Only builds the bytes; counters and history are left to the callers. BodyLength counts from
// "35=" to the last separator before the trailer, which is why the body is assembled first.
QByteArray FixAcceptor::frame(const QByteArray& sender, const QByteArray& target, const QByteArray& msgType,
                              quint64 seq, const FixFields& fields, bool possDup) {
    QByteArray body = "35=" + msgType + kAccSoh + "49=" + sender + kAccSoh + "56=" + target + kAccSoh +
                      "34=" + QByteArray::number(seq) + kAccSoh;
    if (possDup)
        body += QByteArray("43=Y") + kAccSoh + "122=" + accTime() + kAccSoh;
    body += "52=" + accTime() + kAccSoh;
    for (const auto& [tag, value] : fields)
        body += QByteArray::number(tag) + '=' + value + kAccSoh;
    QByteArray f = QByteArray("8=FIX.4.4") + kAccSoh + "9=" + QByteArray::number(body.size()) + kAccSoh + body;
    const int sum = accSum(f, f.size());
    // The checksum field has three digits, so a sum of 7 is written as 007.
    f += "10=" + QByteArray::number(sum).rightJustified(3, '0') + kAccSoh;
    return f;
}

// The number is used and the message stored even when no one is connected, because write() then
// drops the bytes. A session that connects later sees the gap and can fetch the message with a
// ResendRequest.
quint64 FixAcceptor::send(const QByteArray& msgType, const FixFields& fields) {
    const quint64 seq = nextOut_++;
    sent_.insert(seq, {msgType, fields});
    write(frame(senderCompId, targetCompId, msgType, seq, fields));
    return seq;
}

// Touches neither the counter nor the history, so a test can repeat or skip numbers, and replay()
// can resend without storing again.
void FixAcceptor::sendWithSeq(const QByteArray& msgType, quint64 seq, const FixFields& fields, bool possDup) {
    write(frame(senderCompId, targetCompId, msgType, seq, fields, possDup));
}

// Makes a gap on purpose: the session notices at the next frame sent, and replay() can still
// deliver the message.
quint64 FixAcceptor::withhold(const QByteArray& msgType, const FixFields& fields) {
    const quint64 seq = nextOut_++;
    sent_.insert(seq, {msgType, fields});
    return seq;
}

void FixAcceptor::sendRaw(const QByteArray& bytes) { write(bytes); }

void FixAcceptor::resetSequence() { sendResetLogon("1"); }

void FixAcceptor::sendResetLogon(const QByteArray& heartBtInt) {
    nextOut_ = 1;
    sent_.clear();
    // From here until the session's own reset Logon arrives, handle() ignores other frames, since
    // they carry numbers from before the reset. The counter is set back first so that this Logon
    // goes out as number 1.
    resetAsked_ = true;
    send("A", {{98, "0"}, {108, heartBtInt}, {141, "Y"}});
}

void FixAcceptor::write(const QByteArray& bytes) {
    if (connected())
        socket_->write(bytes);
}

void FixAcceptor::dropMidFrame(const QByteArray& msgType, const FixFields& fields) {
    // The number is consumed but the message is not stored, so a later replay covers it with a gap
    // fill.
    const QByteArray f = frame(senderCompId, targetCompId, msgType, nextOut_++, fields);
    write(f.left(f.size() / 2));
    if (socket_)
        socket_->flush();
    dropConnection();
}

// Unlike close(), this leaves the handlers connected, so sessionDisconnected is raised and the
// server goes on listening.
void FixAcceptor::dropConnection() {
    if (socket_)
        socket_->abort();
}

// Silence stops automatic answers only; a direct send() still writes. Turning it off does not
// restart the heartbeat, which waits for the next answered Logon.
void FixAcceptor::setSilent(bool silent) {
    silent_ = silent;
    if (silent)
        heartbeat_->stop();
}

QList<FixReceived> FixAcceptor::receivedOfType(const QByteArray& msgType) const {
    QList<FixReceived> out;
    for (const FixReceived& r : received_)
        if (r.type() == msgType)
            out.append(r);
    return out;
}

// Gaps are judged at the moment of the call, so one that is still being resent shows up here and
// disappears once it is filled.
QStringList FixAcceptor::faults() const {
    QStringList out = faults_;
    for (quint64 s : unfilled_)
        out << QStringLiteral("MsgSeqNum %1 skipped and never filled").arg(s);
    return out;
}

void FixAcceptor::onReadyRead() {
    auto* socket = qobject_cast<QTcpSocket*>(sender());
    if (!socket)
        return;
    const QByteArray bytes = socket->readAll();
    bytesReceived_ += bytes.size();
    inbound_ += bytes;
    for (;;) {
        const qsizetype start = inbound_.indexOf("8=FIX");
        // Whatever is buffered stays, as it may be the beginning of a header whose rest is still
        // to come.
        if (start < 0)
            break;
        if (start > 0) {
            faults_ << QStringLiteral("%1 stray byte(s) before a frame").arg(start);
            inbound_.remove(0, start);
        }
        // 12 is the size of "8=FIX.4.4", its separator and "9=".
        const qsizetype lenEnd = inbound_.indexOf(kAccSoh, 12);
        if (lenEnd < 0)
            break;
        const qsizetype body = inbound_.mid(12, lenEnd - 12).toLongLong();
        // The 7 covers "10=", three digits and a separator. A body of 5 with the length ending at
        // 13 gives 13 + 1 + 5 + 7 = 26 bytes. Anything shorter waits for the next read.
        const qsizetype total = lenEnd + 1 + body + 7;
        if (inbound_.size() < total)
            break;
        const QByteArray f = inbound_.left(total);
        inbound_.remove(0, total);
        FixReceived m{f, accFields(f)};
        const QString fault = accFault(f);
        if (!fault.isEmpty()) {
            faults_ << fault;
            // A damaged frame never reaches handle(), so its number remains unseen and the next
            // sound frame exposes a gap.
            continue;
        }
        handle(m);
    }
}

// Sorts a sound frame into one of several cases: reset answer, gap fill, expected number, number
// too high, or number already passed. The frame is recorded before any of this, so received_ also
// holds duplicates and frames that are later ignored.
void FixAcceptor::handle(const FixReceived& m) {
    received_.append(m);
    if (checkSessionHeartbeats && sessionHeartBtMs_ > 0) {
        livenessProbe_.clear();
        liveness_->start(int(std::min<qint64>(sessionHeartBtMs_ * 3 / 2, INT_MAX)));
    }
    // The identifiers are mirrored: the session's sender is our target. A mismatch is noted and
    // processing goes on.
    if (m.value(49) != targetCompId || m.value(56) != senderCompId)
        faults_ << QStringLiteral("CompIDs 49=%1 56=%2")
                       .arg(QString::fromUtf8(m.value(49)), QString::fromUtf8(m.value(56)));
    const quint64 seq = m.value(34).toULongLong();
    const bool possDup = m.value(43) == "Y";
    const bool gapFill = m.type() == "4" && m.value(123) == "Y";
    if (m.type() == "A" && m.value(141) == "Y") {
        // The answer to our reset: numbered 1, and nothing before it is owed any more.
        if (!resetAsked_)
            faults_ << QStringLiteral("a reset Logon nobody asked for");
        if (seq != 1)
            faults_ << QStringLiteral("reset Logon numbered %1, not 1").arg(seq);
        resetAsked_ = false;
        held_.clear();
        actedEarly_.clear();
        unfilled_.clear();
        resendAsked_ = false;
        seenSeqs_.append(seq);
        expectedIn_ = seq + 1;
        // Reported directly and not through act(), which would answer this Logon with another one.
        if (onMessage)
            onMessage(m);
        emit messageReceived(m);
        return;
    }
    if (resetAsked_)
        return; // numbered before the session read the reset (a heartbeat already on its way)
    if (gapFill) {
        const quint64 newSeq = m.value(36).toULongLong();
        // A gap fill numbered 5 with NewSeqNo 8 settles 5, 6 and 7 and moves the expected number
        // to 8. It never moves that number back.
        unfilled_.removeIf([&](quint64 s) { return s >= seq && s < newSeq; });
        if (newSeq > expectedIn_)
            expectedIn_ = newSeq;
        act(m, 0);
        drainHeld();
        return;
    }
    // Zero means nothing has been taken yet, so the first frame may carry any number.
    if (expectedIn_ == 0 || seq == expectedIn_) {
        if (!possDup)
            seenSeqs_.append(seq);
        unfilled_.removeAll(seq);
        expectedIn_ = seq + 1;
        act(m, 0);
        drainHeld();
        return;
    }
    if (seq > expectedIn_) {
        if (!possDup)
            seenSeqs_.append(seq);
        quint64 askFrom = 0;
        // Asks once per hole. Expecting 4 and getting 7 marks 4, 5 and 6 as unfilled and asks from
        // 4; frames arriving after that are just held.
        if (!resendAsked_) {
            for (quint64 s = expectedIn_; s < seq; ++s)
                if (!unfilled_.contains(s))
                    unfilled_.append(s);
            askFrom = expectedIn_;
            resendAsked_ = true;
        }
        if (!holdAboveGap) {
            // The old way: the hole is noted, the message acted on, the count moved past it.
            resendAsked_ = false;
            expectedIn_ = seq + 1;
            act(m, askFrom);
            return;
        }
        held_.insert(seq, m);
        // A Logon and a ResendRequest are answered at once (the session's replay cannot start
        // before them); their numbers still wait in line.
        if (m.type() == "A" || m.type() == "2") {
            actedEarly_.append(seq);
            act(m, askFrom);
        } else if (askFrom != 0 && resendOnGap && !silent_) {
            send("2", {{7, QByteArray::number(askFrom)}, {16, "0"}});
        }
        return;
    }
    // After 4 to 6 have filled the hole, a held 7 is taken from held_. The open-ended resend then
    // brings 7 again, and that copy ends here.
    if (possDup)
        return; // a replay of what was already taken: dropped, as a broker drops it
    faults_ << QStringLiteral("MsgSeqNum %1 repeated (expected %2), MsgType %3")
                   .arg(seq)
                   .arg(expectedIn_)
                   .arg(QString::fromUtf8(m.type()));
    act(m, 0);
}

// Relies on begin() giving the lowest held number. With 7 expected and 7, 8 and 10 held, it acts
// on 7 and 8 and stops at 10. Stopping early leaves resendAsked_ set; it is cleared only when
// nothing is held any more.
void FixAcceptor::drainHeld() {
    while (!held_.isEmpty()) {
        const auto first = held_.begin();
        if (first.key() > expectedIn_)
            return;
        const FixReceived m = first.value();
        const quint64 seq = first.key();
        // Copied and erased before act(), because a callback may drop or replace the connection
        // and empty held_, which would leave the iterator dangling.
        held_.erase(first);
        if (seq < expectedIn_) {
            // Stepped over by a gap fill: the session said there was nothing here to act on.
            if (!actedEarly_.removeOne(seq))
                discarded_.append(m);
            continue;
        }
        expectedIn_ = seq + 1;
        // A Logon or ResendRequest answered on arrival only takes its place in the count here and
        // is not answered twice.
        if (!actedEarly_.removeOne(seq))
            act(m, 0);
    }
    resendAsked_ = false;
}

// Sends the automatic answers first and tells the test afterwards, so a callback's own messages
// get later numbers. Silence suppresses the answers but not the notifications. A nonzero askFrom
// is the first missing number to request.
void FixAcceptor::act(const FixReceived& m, quint64 askFrom) {
    if (!silent_) {
        if (m.type() == "A" && answerLogon) {
            if (resetOnLogon)
                sendResetLogon(m.value(108));
            else
                send("A", {{98, "0"}, {108, m.value(108)}});
            // HeartBtInt is in seconds. Zero leaves both timers unstarted, and the cap keeps a
            // huge value within the int that the timer takes.
            const qint64 hb = m.value(108).toLongLong();
            sessionHeartBtMs_ = hb * 1000;
            if (checkSessionHeartbeats && hb > 0)
                liveness_->start(int(std::min<qint64>(sessionHeartBtMs_ * 3 / 2, INT_MAX)));
            if (sendHeartbeats && hb > 0)
                heartbeat_->start(int(std::min<qint64>(hb * 1000, INT_MAX)));
        } else if (m.type() == "1" && answerTestRequests) {
            send("0", {{112, m.value(112)}});
        } else if (m.type() == "2" && answerResendRequests) {
            replay(m.value(7).toULongLong(), m.value(16).toULongLong());
        } else if (m.type() == "5") {
            send("5", {});
        }
        // Asked after the logon answer, as a broker does.
        if (askFrom != 0 && resendOnGap)
            send("2", {{7, QByteArray::number(askFrom)}, {16, "0"}});
    }
    if (onMessage)
        onMessage(m);
    emit messageReceived(m);
}

// Resends application messages as possible duplicates and covers each run of session-level or
// unstored numbers with one gap fill. Say 1 is a Logon, 2 and 5 are orders, 3 is a Heartbeat and 4
// was never stored: a request from 1 yields a fill from 1 to 2, message 2, a fill from 3 to 5, and
// message 5.
void FixAcceptor::replay(quint64 begin, quint64 end) {
    // An end of 0 or beyond the last number sent means up to the latest.
    const quint64 last = (end == 0 || end >= nextOut_) ? nextOut_ - 1 : end;
    quint64 s = begin;
    while (s <= last) {
        const auto it = sent_.constFind(s);
        const bool admin = it == sent_.constEnd() || it->first == "0" || it->first == "1" || it->first == "2" ||
                           it->first == "4" || it->first == "5" || it->first == "A";
        if (!admin) {
            sendWithSeq(it->first, s, it->second, true);
            ++s;
            continue;
        }
        quint64 t = s;
        while (t <= last) {
            const auto jt = sent_.constFind(t);
            const bool a = jt == sent_.constEnd() || jt->first == "0" || jt->first == "1" || jt->first == "2" ||
                           jt->first == "4" || jt->first == "5" || jt->first == "A";
            if (!a)
                break;
            ++t;
        }
        // NewSeqNo names the next number to expect, so a run reaching the end gives last + 1.
        sendWithSeq("4", s, {{123, "Y"}, {36, QByteArray::number(t)}}, true);
        s = t;
    }
}

} // namespace quorvane::testkit
