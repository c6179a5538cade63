// The FIX 4.4 broker session: link, logon, liveness, reconnect and circuit breaker.
#include "trading/fix/FixSession.h"

#include "core/Logging.h"
#include "quorvane_engine.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

#include <algorithm>

namespace quorvane {

using fix::buildFixFrame;
using fix::fieldAsSeq;
using Fields = QHash<int, QByteArray>;

namespace {

void (*g_fixAfterPersistHook)(uint64_t) = nullptr;

int64_t fixNowMs() { return QDateTime::currentMSecsSinceEpoch(); }

std::string fixStd(const QByteArray& b) { return b.toStdString(); }
std::string fixStd(const QString& s) { return s.toStdString(); }

// Copies an engine-encoded message and releases the engine's buffer at once.
QByteArray fixTakeEngineBuffer(QuorvaneResult rc, uint8_t* data, size_t len) {
    QByteArray out;
    if (rc == 0 && data)
        out = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(len));
    if (data)
        quorvane_fix_free_message(data, len);
    return out;
}

bool fixIsLoopbackHost(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress addr(host);
    return !addr.isNull() && addr.isLoopback();
}

} // namespace

void FixSession::setAfterPersistHookForTesting(void (*hook)(uint64_t)) { g_fixAfterPersistHook = hook; }

FixSession::FixSession(FixSessionConfig config, QObject* parent) : QObject(parent), config_(std::move(config)) {
    qRegisterMetaType<FixSession::State>();
    qRegisterMetaType<FixSession::Alarm>();
    qRegisterMetaType<FixSession::ReconcileReport>();
    if (config_.heartBtIntSecs < 1)
        config_.heartBtIntSecs = 1;
    if (config_.sequenceFile.isEmpty())
        config_.sequenceFile = FixSessionConfig::defaultSequenceFileFor(config_);
    backoffSecs_ = std::max(1, config_.reconnectInitialBackoffSecs);
    loadPersistedSeq();
    if (!buildSocket())
        logFormatted(LogLevel::Error,
                     "fix_session: encrypted transport requested but unavailable — session will refuse to connect");

    auto makeTimer = [this](bool single, void (FixSession::*slot)()) {
        auto* t = new QTimer(this);
        t->setSingleShot(single);
        connect(t, &QTimer::timeout, this, slot);
        return t;
    };
    heartbeatTimer_ = makeTimer(false, &FixSession::onHeartbeatTick);
    heartbeatWatchdog_ = makeTimer(true, &FixSession::onHeartbeatWatchdog);
    reconnectTimer_ = makeTimer(true, &FixSession::onReconnectTick);
    logoutTimer_ = makeTimer(true, &FixSession::onLogoutTimeout);
    resendTimer_ = makeTimer(true, &FixSession::onResendDeadline);
    ackWatchdogTimer_ = makeTimer(false, &FixSession::onAckWatchdogTick);
    reconcileTimer_ = makeTimer(true, &FixSession::onReconcileDeadline);
    connectTimer_ = makeTimer(true, &FixSession::onConnectDeadline);
    ackWatchdogTimer_->start(1000);
}

FixSession::~FixSession() {
    if (socket_) {
        socket_->disconnect(this);
        if (socket_->state() != QAbstractSocket::UnconnectedState)
            socket_->abort();
    }
    persistSeq();
}

bool FixSession::buildSocket() {
    if (!config_.useTls) {
        socket_ = new QTcpSocket(this);
    } else {
        if (!QSslSocket::supportsSsl()) {
            logFormatted(LogLevel::Error, "fix_session: TLS requested but no TLS backend is available on this host");
            return false;
        }
        auto* tls = new QSslSocket(this);
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (!config_.tlsCaFile.isEmpty()) {
            QList<QSslCertificate> certs = QSslCertificate::fromPath(config_.tlsCaFile, QSsl::Pem);
            if (certs.isEmpty())
                certs = QSslCertificate::fromPath(config_.tlsCaFile, QSsl::Der);
            if (certs.isEmpty()) {
                logFormatted(LogLevel::Error, "fix_session: TLS trust anchor {} yielded no usable certificates",
                             fixStd(config_.tlsCaFile));
                delete tls;
                return false;
            }
            QList<QSslCertificate> all = conf.caCertificates();
            all.append(certs);
            conf.setCaCertificates(all);
            logFormatted(LogLevel::Info, "fix_session: loaded {} extra trust anchor(s) from {}", certs.size(),
                         fixStd(config_.tlsCaFile));
        }
        tls->setSslConfiguration(conf);
        connect(tls, &QSslSocket::encrypted, this, [this] {
            connectTimer_->stop();
            tlsReady_ = true;
            logFormatted(LogLevel::Info, "fix_session: encrypted channel established");
            transitionTo(State::LoggingIn);
            sendLogon();
            heartbeatWatchdog_->start(config_.heartBtIntSecs * 1500);
        });
        connect(tls, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
            QStringList texts;
            for (const QSslError& e : errors)
                texts << e.errorString();
            onTlsHandshakeRefused(texts.join(QStringLiteral("; ")));
        });
        tlsSocket_ = tls;
        socket_ = tls;
    }
    connect(socket_, &QAbstractSocket::connected, this, &FixSession::onSocketConnected);
    connect(socket_, &QIODevice::readyRead, this, &FixSession::onSocketReadyRead);
    connect(socket_, &QAbstractSocket::disconnected, this, &FixSession::onSocketDisconnected);
    connect(socket_, &QAbstractSocket::errorOccurred, this, &FixSession::onSocketError);
    return true;
}

const char* FixSession::stateName(State s) {
    switch (s) {
    case State::OffLine:
        return "OffLine";
    case State::Connecting:
        return "Connecting";
    case State::LoggingIn:
        return "LoggingIn";
    case State::Online:
        return "Online";
    case State::LoggingOut:
        return "LoggingOut";
    case State::Reconnecting:
        return "Reconnecting";
    case State::CircuitOpen:
        return "CircuitOpen";
    }
    return "Unknown";
}

QString FixSession::customerStateText(State s) {
    switch (s) {
    case State::Connecting:
        return QStringLiteral("Broker session connecting");
    case State::LoggingIn:
        return QStringLiteral("Broker session authenticating");
    case State::Online:
        return QStringLiteral("Broker session online");
    case State::LoggingOut:
        return QStringLiteral("Broker session disconnecting");
    case State::Reconnecting:
        return QStringLiteral("Broker session reconnecting");
    case State::CircuitOpen:
        return QStringLiteral("Broker session offline, retry shortly");
    default:
        return QStringLiteral("Broker session offline");
    }
}

bool FixSession::alarmIsCritical(Alarm kind) {
    switch (static_cast<int>(kind)) {
    case 2:
    case 3:
    case 5:
    case 7:
    case 8:
    case 9:
    case 12:
        return true;
    default:
        return false;
    }
}

void FixSession::transitionTo(State next) {
    if (next != state_)
        logFormatted(LogLevel::Info, "fix_session: {} -> {}", stateName(state_), stateName(next));
    state_ = next;
    emit stateChanged(next);
}

void FixSession::raiseAlarm(Alarm kind, const QString& customerText, const QString& logText) {
    if (alarmIsCritical(kind))
        logFormatted(LogLevel::Critical, "fix_session: ALARM[{}] {}", static_cast<int>(kind), fixStd(logText));
    else
        logFormatted(LogLevel::Warn, "fix_session: alarm[{}] {}", static_cast<int>(kind), fixStd(logText));
    emit sessionAlarm(kind, customerText);
}

QByteArray FixSession::fixSendingTimeUtc() {
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HH:mm:ss.zzz")).toUtf8();
}

// ---- connecting ------------------------------------------------------------------------

void FixSession::connectToBroker() {
    if (state_ == State::Connecting || state_ == State::LoggingIn || state_ == State::Online ||
        state_ == State::LoggingOut)
        return;
    if (state_ == State::CircuitOpen)
        failureTimes_.clear();
    if (!socket_) {
        raiseAlarm(Alarm::TlsUnavailable,
                   QStringLiteral("I did not connect to your broker. You have the encrypted connection turned on, and "
                                  "this machine has no working encryption support — I will not send your credentials "
                                  "in the clear instead. Fix the setup, or turn the encrypted connection off yourself "
                                  "if your broker really is plaintext."),
                   QStringLiteral("connect refused: useTls set, no usable socket"));
        transitionTo(State::OffLine);
        return;
    }
    if (seqStoreBroken_) {
        // Logging on with a guessed number would either be refused by the broker or, worse,
        // reuse numbers it has already seen; a person has to look at the file first.
        raiseAlarm(Alarm::InboundSequenceIntegrity,
                   QStringLiteral("I did not log on to your broker: the file that keeps this session's message "
                                  "numbers (%1) is damaged or unreadable, and starting again at 1 could make the "
                                  "broker drop or misread my messages. Restore the file, or agree a reset with your "
                                  "broker and delete it.")
                       .arg(config_.sequenceFile),
                   QStringLiteral("sequence file unusable: %1").arg(seqStoreProblem_));
        transitionTo(State::OffLine);
        return;
    }
    if (state_ == State::OffLine || state_ == State::CircuitOpen)
        backoffSecs_ = std::max(1, config_.reconnectInitialBackoffSecs);
    tlsReady_ = false;
    transitionTo(State::Connecting);
    logFormatted(LogLevel::Info, "fix_session: connecting to {}:{} sender={} target={} seq={} tls={}",
                 fixStd(config_.host), config_.port, fixStd(config_.senderCompId), fixStd(config_.targetCompId),
                 nextOutSeq_, config_.useTls ? "on" : "off");
    const bool credentials = !config_.username.isEmpty() || !config_.password.isEmpty();
    if (!plaintextWarned_ && !config_.useTls && credentials) {
        plaintextWarned_ = true;
        if (fixIsLoopbackHost(config_.host))
            raiseAlarm(Alarm::CredentialsOverPlaintext,
                       QStringLiteral("Heads up: this broker connection is not encrypted, and your login is going "
                                      "over it. If your broker offers an encrypted port, switch to it."),
                       QStringLiteral("plaintext transport with credentials configured"));
        else
            raiseAlarm(Alarm::CredentialsOverPlaintext,
                       QStringLiteral("Heads up: this broker connection is not encrypted, so I am leaving your login "
                                      "out of it. If your broker needs it, switch to its encrypted port."),
                       QStringLiteral("plaintext transport with credentials configured; credentials withheld"));
    }
    connectTimer_->start(std::clamp(config_.heartBtIntSecs, 2, 30) * 1000);
    if (tlsSocket_)
        tlsSocket_->connectToHostEncrypted(config_.host, config_.port,
                                           config_.tlsPeerName.isEmpty() ? config_.host : config_.tlsPeerName);
    else
        socket_->connectToHost(config_.host, config_.port);
}

void FixSession::logout(const QByteArray& text) {
    if (state_ != State::Online && state_ != State::LoggingIn)
        return;
    sendLogout(text);
    transitionTo(State::LoggingOut);
    logoutTimer_->start(std::clamp(config_.heartBtIntSecs, 1, 10) * 1000);
}

void FixSession::onConnectDeadline() {
    if (state_ != State::Connecting)
        return;
    logFormatted(LogLevel::Warn, "fix_session: connect attempt to {}:{} ran past its deadline", fixStd(config_.host),
                 config_.port);
    if (socket_ && socket_->state() != QAbstractSocket::UnconnectedState)
        socket_->abort();
    if (state_ == State::Connecting)
        scheduleReconnect();
}

void FixSession::onSocketConnected() {
    if (tlsSocket_) {
        logFormatted(LogLevel::Info, "fix_session: TCP up, waiting on the encrypted handshake");
        return;
    }
    connectTimer_->stop();
    transitionTo(State::LoggingIn);
    sendLogon();
    heartbeatWatchdog_->start(config_.heartBtIntSecs * 1500);
}

void FixSession::onSocketReadyRead() {
    inbound_.append(socket_->readAll());
    drainInboundBuffer();
}

void FixSession::onSocketError(QAbstractSocket::SocketError) {
    logFormatted(LogLevel::Warn, "fix_session: socket error: {}", fixStd(socket_->errorString()));
    // A connect that never reached the transport produces no disconnect; it is a failed
    // attempt all the same and takes the reconnect path.
    if (state_ == State::Connecting && socket_->state() == QAbstractSocket::UnconnectedState) {
        connectTimer_->stop();
        scheduleReconnect();
    }
}

void FixSession::onSocketDisconnected() {
    connectTimer_->stop();
    heartbeatTimer_->stop();
    heartbeatWatchdog_->stop();
    resendTimer_->stop();
    tlsReady_ = false;
    if (gapOpen_) {
        // The hole is asked for again after the next logon; only a failed resend is a loss.
        logFormatted(LogLevel::Warn,
                     "fix_session: link dropped with gap open at seq {} (high water {}) — will ask "
                     "again after the next logon",
                     gapBegin_, gapHighWater_);
        expectedAtDrop_ = gapBegin_;
    } else if (expectedInSeq_ != 0) {
        expectedAtDrop_ = expectedInSeq_;
    }
    expectedInSeq_ = 0;
    gapOpen_ = false;
    gapBegin_ = 0;
    gapHighWater_ = 0;
    resendAttempts_ = 0;
    inbound_.clear();
    persistSeq();

    if (!pendingAcks_.isEmpty()) {
        QStringList ids;
        for (PendingAck& p : pendingAcks_) {
            p.inFlightAtDisconnect = true;
            ids << QString::fromUtf8(p.clOrdId);
        }
        QString shown = QStringList(ids.mid(0, 8)).join(QStringLiteral(", "));
        if (ids.size() > 8)
            shown += QStringLiteral(" and %1 more").arg(ids.size() - 8);
        const QString tail =
            config_.reconcileOnLogon
                ? QStringLiteral("I'll ask the broker as soon as the session is back — check the broker's own screen "
                                 "in the meantime.")
                : QStringLiteral("The broker-book check is switched off, so I will NOT be able to resolve them for "
                                 "you — check the broker's own screen.");
        raiseAlarm(Alarm::OrderInFlightAtDisconnect,
                   QStringLiteral("The broker link dropped with %1 order(s) unanswered: %2. I cannot tell from here "
                                  "whether they reached the desk. %3")
                       .arg(ids.size())
                       .arg(shown, tail),
                   QStringLiteral("disconnect with %1 un-acked order(s): %2").arg(ids.size()).arg(ids.join(',')));
    }
    if (reconcileInProgress_) {
        markReconcileLegUnavailable(true, QStringLiteral("the connection dropped mid-check"), false);
        markReconcileLegUnavailable(false, QStringLiteral("the connection dropped mid-check"), false);
        finishReconciliation(true);
    }
    if (state_ == State::LoggingOut || state_ == State::OffLine) {
        logoutTimer_->stop();
        transitionTo(State::OffLine);
        return;
    }
    if (state_ == State::Reconnecting || state_ == State::CircuitOpen)
        return; // already on the reconnect path
    logFormatted(LogLevel::Warn, "fix_session: socket dropped");
    scheduleReconnect();
}

void FixSession::recordFailureForCircuitBreaker() {
    const int64_t now = fixNowMs();
    failureTimes_.push_back(now);
    const int64_t oldest = now - static_cast<int64_t>(config_.circuitWindowSecs) * 1000;
    while (!failureTimes_.empty() && failureTimes_.front() < oldest)
        failureTimes_.erase(failureTimes_.begin());
}

void FixSession::scheduleReconnect() {
    recordFailureForCircuitBreaker();
    if (static_cast<int>(failureTimes_.size()) >= config_.circuitFailures) {
        transitionTo(State::CircuitOpen);
        return;
    }
    transitionTo(State::Reconnecting);
    const int delay = std::max(1, backoffSecs_);
    logFormatted(LogLevel::Info, "fix_session: reconnect scheduled in {}s", delay);
    reconnectTimer_->start(delay * 1000);
    backoffSecs_ = std::min(2 * delay, std::max(1, config_.reconnectMaxBackoffSecs));
}

void FixSession::onReconnectTick() {
    if (state_ == State::Reconnecting)
        connectToBroker();
}

void FixSession::onLogoutTimeout() {
    logFormatted(LogLevel::Warn, "fix_session: logout-ack timed out, forcing socket close");
    if (socket_ && socket_->state() != QAbstractSocket::UnconnectedState)
        socket_->abort();
    else
        transitionTo(State::OffLine);
}

void FixSession::onTlsHandshakeRefused(const QString& errors) {
    tlsReady_ = false;
    raiseAlarm(Alarm::TlsRefused,
               QStringLiteral("I refused the broker connection — I could not verify the server's certificate, so I "
                              "will not send your credentials or orders over it. Nothing was sent."),
               QStringLiteral("TLS verification failed: %1").arg(errors));
    if (socket_ && socket_->state() != QAbstractSocket::UnconnectedState)
        socket_->abort();
    if (state_ == State::Connecting)
        scheduleReconnect();
}

// ---- outbound --------------------------------------------------------------------------

uint64_t FixSession::inboundMark() const {
    if (gapOpen_)
        return gapBegin_;
    return expectedInSeq_ != 0 ? expectedInSeq_ : expectedAtDrop_;
}

bool FixSession::persistSeq() {
    // Write a sibling, flush it, rename it over the old file: a crash leaves either the old
    // number or the new one, never a torn or empty file.
    const QString path = config_.sequenceFile;
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString tmp = path + QStringLiteral(".tmp");
    QFile f(tmp);
    bool ok = f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (ok) {
        const uint64_t mark = inboundMark();
        QByteArray text = QByteArray::number(static_cast<qulonglong>(nextOutSeq_)) + '\n';
        if (mark != 0)
            text += QByteArray::number(static_cast<qulonglong>(mark)) + '\n';
        ok = f.write(text) == text.size() && f.flush();
        if (ok && config_.syncSequenceFile)
            ok = ::fsync(f.handle()) == 0;
        f.close();
        ok = ok && std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) == 0;
    }
    if (ok) {
        persistedInSeq_ = inboundMark();
        return true;
    }
    QFile::remove(tmp);
    if (!persistFailedAlarmed_) {
        persistFailedAlarmed_ = true;
        raiseAlarm(Alarm::InboundSequenceIntegrity,
                   QStringLiteral("I cannot save this session's message numbers to %1, so I have stopped sending to "
                                  "your broker: after a restart I could repeat a number it has already seen. Nothing "
                                  "further goes out until the file can be written.")
                       .arg(path),
                   QStringLiteral("sequence file %1 not writable").arg(path));
    }
    return false;
}

void FixSession::loadPersistedSeq() {
    QFile f(config_.sequenceFile);
    if (!f.exists())
        return; // a new session identity starts at 1
    if (!f.open(QIODevice::ReadOnly)) {
        seqStoreBroken_ = true;
        seqStoreProblem_ = QStringLiteral("cannot be opened");
        logFormatted(LogLevel::Critical, "fix_session: sequence file {} cannot be opened",
                     fixStd(config_.sequenceFile));
        return;
    }
    const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
    bool ok = false;
    const qulonglong out = lines.value(0).trimmed().toULongLong(&ok);
    if (!ok || out == 0) {
        seqStoreBroken_ = true;
        seqStoreProblem_ = QStringLiteral("empty or not a number");
        logFormatted(LogLevel::Critical, "fix_session: sequence file {} is empty or unreadable",
                     fixStd(config_.sequenceFile));
        return;
    }
    nextOutSeq_ = out;
    if (lines.size() > 1) {
        bool inOk = false;
        const qulonglong in = lines.at(1).trimmed().toULongLong(&inOk);
        if (inOk)
            expectedAtDrop_ = in;
    }
    persistedInSeq_ = expectedAtDrop_;
    logFormatted(LogLevel::Info, "fix_session: restored msgSeqNum={} from {}", nextOutSeq_,
                 fixStd(config_.sequenceFile));
}

uint64_t FixSession::takeOutSeq(bool* persisted) {
    const uint64_t seq = nextOutSeq_;
    ++nextOutSeq_;
    *persisted = persistSeq();
    if (*persisted && g_fixAfterPersistHook)
        g_fixAfterPersistHook(seq);
    return seq;
}

bool FixSession::writeGuarded(const QByteArray& bytes) {
    if (bytes.isEmpty() || !socket_ || socket_->state() != QAbstractSocket::ConnectedState)
        return false;
    if (tlsSocket_ && !tlsReady_) {
        logFormatted(LogLevel::Error, "fix_session: refused to write before the encrypted handshake completed");
        return false;
    }
    if (isLevelEnabled(LogLevel::Debug))
        logFormatted(LogLevel::Debug, "fix_session: out {}", fixStd(fix::frameForLog(bytes)));
    socket_->write(bytes);
    return true;
}

void FixSession::sendLogon() {
    bool persisted = false;
    const uint64_t seq = takeOutSeq(&persisted);
    uint8_t* data = nullptr;
    size_t len = 0;
    const QByteArray t = fixSendingTimeUtc();
    const QuorvaneResult rc =
        quorvane_fix_encode_logon(config_.senderCompId.constData(), config_.targetCompId.constData(), seq,
                                  t.constData(), static_cast<uint32_t>(config_.heartBtIntSecs), &data, &len);
    QByteArray frame = fixTakeEngineBuffer(rc, data, len);
    if (rc != 0) {
        logFormatted(LogLevel::Warn, "fix_session: encode_logon failed code={}", static_cast<int>(rc));
        return;
    }
    // Credentials go only where nobody else can read them: an encrypted link, or this machine.
    const bool credentials = !config_.username.isEmpty() || !config_.password.isEmpty();
    if (credentials && (config_.useTls || fixIsLoopbackHost(config_.host))) {
        fix::FieldList extra;
        if (!config_.username.isEmpty())
            extra.append({553, config_.username.toUtf8()});
        if (!config_.password.isEmpty())
            extra.append({554, config_.password.toUtf8()});
        frame = fix::appendFields(frame, extra);
    }
    if (persisted)
        writeGuarded(frame);
}

void FixSession::sendLogout(const QByteArray& text) {
    bool persisted = false;
    const uint64_t seq = takeOutSeq(&persisted);
    uint8_t* data = nullptr;
    size_t len = 0;
    const QByteArray t = fixSendingTimeUtc();
    const QuorvaneResult rc =
        quorvane_fix_encode_logout(config_.senderCompId.constData(), config_.targetCompId.constData(), seq,
                                   t.constData(), text.isEmpty() ? nullptr : text.constData(), &data, &len);
    const QByteArray frame = fixTakeEngineBuffer(rc, data, len);
    if (persisted)
        writeGuarded(frame);
}

void FixSession::sendHeartbeat() {
    bool persisted = false;
    const uint64_t seq = takeOutSeq(&persisted);
    uint8_t* data = nullptr;
    size_t len = 0;
    const QByteArray t = fixSendingTimeUtc();
    const QuorvaneResult rc = quorvane_fix_encode_heartbeat(
        config_.senderCompId.constData(), config_.targetCompId.constData(), seq, t.constData(), &data, &len);
    const QByteArray frame = fixTakeEngineBuffer(rc, data, len);
    if (persisted)
        writeGuarded(frame);
}

void FixSession::sendTestRequest() {
    ++testReqCounter_;
    pendingTestReqId_ = "tr-" + QByteArray::number(testReqCounter_);
    bool persisted = false;
    const uint64_t seq = takeOutSeq(&persisted);
    uint8_t* data = nullptr;
    size_t len = 0;
    const QByteArray t = fixSendingTimeUtc();
    const QuorvaneResult rc =
        quorvane_fix_encode_test_request(config_.senderCompId.constData(), config_.targetCompId.constData(), seq,
                                         t.constData(), pendingTestReqId_.constData(), &data, &len);
    const QByteArray frame = fixTakeEngineBuffer(rc, data, len);
    if (persisted)
        writeGuarded(frame);
}

void FixSession::sendHeartbeatResponse(const QByteArray& testReqId) {
    bool persisted = false;
    const uint64_t seq = takeOutSeq(&persisted);
    uint8_t* data = nullptr;
    size_t len = 0;
    const QByteArray t = fixSendingTimeUtc();
    const QByteArray id = testReqId; // keeps a NUL terminator for the engine
    const QuorvaneResult rc = quorvane_fix_encode_heartbeat_with_test_req_id(
        config_.senderCompId.constData(), config_.targetCompId.constData(), seq, t.constData(), id.constData(), &data,
        &len);
    const QByteArray frame = fixTakeEngineBuffer(rc, data, len);
    if (persisted)
        writeGuarded(frame);
}

void FixSession::sendSessionReject(uint64_t refSeq, const QByteArray& refMsgType, int reason, const QByteArray& text) {
    bool persisted = false;
    const uint64_t seq = takeOutSeq(&persisted);
    fix::FieldList f{{49, config_.senderCompId},
                     {56, config_.targetCompId},
                     {34, QByteArray::number(static_cast<qulonglong>(seq))},
                     {52, fixSendingTimeUtc()},
                     {45, QByteArray::number(static_cast<qulonglong>(refSeq))}};
    if (!refMsgType.isEmpty())
        f.append({372, refMsgType});
    f.append({373, QByteArray::number(reason)});
    if (!text.isEmpty())
        f.append({58, text});
    if (persisted)
        writeGuarded(buildFixFrame("3", f));
}

void FixSession::onHeartbeatTick() {
    if (state_ == State::Online)
        sendHeartbeat();
}

void FixSession::onHeartbeatWatchdog() {
    if (state_ != State::LoggingIn && state_ != State::Online)
        return;
    if (pendingTestReqId_.isEmpty()) {
        sendTestRequest();
        heartbeatWatchdog_->start(config_.heartBtIntSecs * 1000);
        return;
    }
    logFormatted(LogLevel::Warn, "fix_session: heartbeat watchdog tripped, tearing down");
    pendingTestReqId_.clear();
    if (socket_ && socket_->state() != QAbstractSocket::UnconnectedState)
        socket_->abort();
    else
        scheduleReconnect();
}

// ---- session-level inbound -------------------------------------------------------------

void FixSession::handleLogonResponse(const Fields& fields) {
    if (state_ != State::LoggingIn)
        return;
    logFormatted(LogLevel::Info, "fix_session: logon ack received (their seq {}, next expected {})",
                 fieldAsSeq(fields, 34), expectedInSeq_);
    transitionTo(State::Online);
    backoffSecs_ = std::max(1, config_.reconnectInitialBackoffSecs);
    failureTimes_.clear();
    heartbeatTimer_->start(config_.heartBtIntSecs * 1000);
    if (config_.reconcileOnLogon) {
        beginReconciliation();
        return;
    }
    int carried = 0;
    for (const PendingAck& p : pendingAcks_)
        carried += p.inFlightAtDisconnect ? 1 : 0;
    if (carried > 0)
        raiseAlarm(Alarm::ReconcileUnavailable,
                   QStringLiteral("The session is back, but the broker-book check is switched off, so I still can't "
                                  "tell you what happened to the %1 order(s) that were unanswered when the link "
                                  "dropped. Check the broker's own screen.")
                       .arg(carried),
                   QStringLiteral("reconcileOnLogon=false with %1 un-acked order(s) carried across a disconnect")
                       .arg(carried));
}

void FixSession::handleHeartbeat(const Fields& fields) {
    const QByteArray id = fields.value(112);
    if (!id.isEmpty())
        logFormatted(LogLevel::Info, "fix_session: heartbeat with TestReqID={}", fixStd(id));
}

void FixSession::handleTestRequest(const Fields& fields) { sendHeartbeatResponse(fields.value(112)); }

void FixSession::handleLogoutFromPeer(const Fields&) {
    logFormatted(LogLevel::Info, "fix_session: peer-initiated logout received");
    logoutTimer_->stop();
    transitionTo(State::OffLine);
    if (socket_ && socket_->state() != QAbstractSocket::UnconnectedState)
        socket_->disconnectFromHost();
}

} // namespace quorvane
