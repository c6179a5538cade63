// The FIX 4.4 broker session: link, logon, liveness, reconnect and circuit breaker.
#include "trading/fix/FixSession.h"

#include "core/FrameClock.h"
#include "core/Logging.h"
#include "data/crypto/CryptoSecret.h"
#include "market/SteadyClock.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/StoredFile.h"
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
#include <climits>
#include <cstdint>
#include <optional>
#include <string>

namespace quorvane {

using fix::buildFixFrame;
using fix::fieldAsSeq;
using Fields = QHash<int, QByteArray>;

namespace {

void (*g_fixAfterPersistHook)(uint64_t) = nullptr;

// What every wait of the session is measured on (an order's answer, a status request's, the
// circuit breaker's window): set back an hour, the wall clock would leave an unanswered order
// unflagged for that hour; set forward, it would flag every order in flight at once.
int64_t fixNowMs() { return steadyClockMs(); }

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

// What follows the broker's own words when it turned the session away.
QString fixStayOfflineTail() {
    return tr_("I stay offline and do not reconnect by myself — deal with what it names, then reconnect from the "
               "connections window (Save & Reconnect).");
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
    // Each second, in the frame the desk's other seconds' timers run in: an overdue order is
    // told within the second either way.
    ackWatchdogTimer_ = new FrameTimer(this);
    connect(ackWatchdogTimer_, &FrameTimer::timeout, this, &FixSession::onAckWatchdogTick);
    reconcileTimer_ = makeTimer(true, &FixSession::onReconcileDeadline);
    connectTimer_ = makeTimer(true, &FixSession::onConnectDeadline);
    logonTimer_ = makeTimer(true, &FixSession::onLogonDeadline);
    ackWatchdogTimer_->startOnTheSecond();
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
            startLogon();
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

// English, as the log and the connections window's state names read it; the status line says
// it through tr_ in the trader's language.
QString FixSession::customerStateText(State s) {
    switch (s) {
    case State::Connecting:
        return QString::fromLatin1(QT_TR_NOOP("Broker session connecting"));
    case State::LoggingIn:
        return QString::fromLatin1(QT_TR_NOOP("Broker session authenticating"));
    case State::Online:
        return QString::fromLatin1(QT_TR_NOOP("Broker session online"));
    case State::LoggingOut:
        return QString::fromLatin1(QT_TR_NOOP("Broker session disconnecting"));
    case State::Reconnecting:
        return QString::fromLatin1(QT_TR_NOOP("Broker session reconnecting"));
    case State::CircuitOpen:
        return QString::fromLatin1(QT_TR_NOOP("Broker session offline, retry shortly"));
    default:
        return QString::fromLatin1(QT_TR_NOOP("Broker session offline"));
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
    case 13:
    case 14:
    case 15:
    case 16:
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
                   tr_("I did not connect to your broker. You have the encrypted connection turned on, and "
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
                   tr_("I did not log on to your broker: the file that keeps this session's message "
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
                       tr_("Heads up: this broker connection is not encrypted, and your login is going "
                           "over it. If your broker offers an encrypted port, switch to it."),
                       QStringLiteral("plaintext transport with credentials configured"));
        else
            raiseAlarm(Alarm::CredentialsOverPlaintext,
                       tr_("Heads up: this broker connection is not encrypted, so I am leaving your login "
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
    startLogon();
}

void FixSession::startLogon() {
    transitionTo(State::LoggingIn);
    QString why;
    if (!sendLogon(&why)) {
        // The same settings build the same refused Logon on every try: dialling again would
        // only hammer the broker and end in "no answer to the Logon". Offline before the
        // close, so the drop is a requested one and nothing is scheduled.
        transitionTo(State::OffLine);
        raiseAlarm(Alarm::LogonNotSent,
                   tr_("I did not log on to your broker: %1 I stay offline and do not reconnect by myself — correct "
                       "the broker settings in Broker Connections, then Save & Reconnect.")
                       .arg(why),
                   QStringLiteral("Logon not built from the settings, staying offline"));
        if (socket_ && socket_->state() != QAbstractSocket::UnconnectedState)
            socket_->disconnectFromHost();
        return;
    }
    heartbeatWatchdog_->start(heartbeatsMs(1500));
    // The watchdog only hears silence: a broker that keeps sending heartbeats but never answers
    // the Logon would keep the session logging in for good, never online and never trying again.
    logonTimer_->start(logonAnswerDeadlineMs());
}

int FixSession::heartbeatsMs(int thousandths) const {
    // A heartbeat setting of weeks (a file may hold any number) would overflow a timer's
    // milliseconds; past what a timer holds it waits as long as one can.
    return static_cast<int>(std::min<int64_t>(int64_t(config_.heartBtIntSecs) * thousandths, INT_MAX));
}

int FixSession::logonAnswerDeadlineMs() const {
    // As long as a silent broker is given: the watchdog's interval and a TestRequest's.
    return heartbeatsMs(2500);
}

void FixSession::onLogonDeadline() {
    if (state_ != State::LoggingIn)
        return;
    if (!pendingTestReqId_.isEmpty()) {
        // Nothing has come since the watchdog's TestRequest: the watchdog tears the link down
        // within its interval unless a frame arrives, and then this deadline has the last word.
        logonTimer_->start(heartbeatsMs(1000));
        return;
    }
    logFormatted(LogLevel::Warn,
                 "fix_session: the broker sent no answer to the Logon within {} ms although the link is alive — "
                 "dropping the link and logging on again",
                 logonAnswerDeadlineMs());
    if (socket_ && socket_->state() != QAbstractSocket::UnconnectedState)
        socket_->abort();
    else
        scheduleReconnect();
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
    logonTimer_->stop();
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
    }
    // The hole, or a report that could not be booked, is where the next logon resumes.
    expectedAtDrop_ = inboundMark();
    expectedInSeq_ = 0;
    gapOpen_ = false;
    gapBegin_ = 0;
    gapHighWater_ = 0;
    resendAttempts_ = 0;
    inbound_.clear();
    persistSeq();
    // Asked again after the next logon, while the ledger still names them.
    statusAsked_.clear();

    if (!pendingAcks_.isEmpty()) {
        QStringList ids;
        for (PendingAck& p : pendingAcks_) {
            p.inFlightAtDisconnect = true;
            ids << QString::fromUtf8(p.clOrdId);
        }
        QString shown = QStringList(ids.mid(0, 8)).join(QStringLiteral(", "));
        if (ids.size() > 8)
            shown += QLatin1Char(' ') + trCountArg("and %1 more", "and %1 more", ids.size() - 8);
        const QString tail =
            config_.reconcileOnLogon
                ? tr_("I'll ask the broker as soon as the session is back — check the broker's own screen in the "
                      "meantime.")
                : tr_("The broker-book check is switched off, so I will NOT be able to resolve this for you — check "
                      "the broker's own screen.");
        raiseAlarm(Alarm::OrderInFlightAtDisconnect,
                   trCount("The broker link dropped with %1 order unanswered: %2. I cannot tell from here whether it "
                           "reached the desk. %3",
                           "The broker link dropped with %1 orders unanswered: %2. I cannot tell from here whether "
                           "they reached the desk. %3",
                           ids.size())
                       .arg(ids.size())
                       .arg(shown, tail),
                   QStringLiteral("disconnect with %1 un-acked order(s): %2").arg(ids.size()).arg(ids.join(',')));
    }
    if (reconcileInProgress_) {
        markReconcileLegUnavailable(true, QString::fromUtf8(QT_TR_NOOP("the connection dropped mid-check")), false);
        markReconcileLegUnavailable(false, QString::fromUtf8(QT_TR_NOOP("the connection dropped mid-check")), false);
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
        // Nothing dials again from here: a passing status line would leave the trader believing
        // the terminal is still trying while no order, cancel or fill can pass.
        const qint64 failures = static_cast<qint64>(failureTimes_.size());
        const qint64 minutes = std::max<qint64>(1, (qint64(config_.circuitWindowSecs) + 59) / 60);
        raiseAlarm(Alarm::ReconnectGivenUp,
                   trCount("The broker link failed %1 time within %2 min, so I have stopped trying to reconnect: "
                           "nothing reaches your broker now, and orders already working there stand as they are. "
                           "Check your network and the broker's status, then reconnect from the connections window "
                           "(Save & Reconnect).",
                           "The broker link failed %1 times within %2 min, so I have stopped trying to reconnect: "
                           "nothing reaches your broker now, and orders already working there stand as they are. "
                           "Check your network and the broker's status, then reconnect from the connections window "
                           "(Save & Reconnect).",
                           failures)
                       .arg(failures)
                       .arg(minutes),
                   QStringLiteral("circuit open after %1 failure(s) within %2 s, no reconnect scheduled")
                       .arg(failures)
                       .arg(config_.circuitWindowSecs));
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
               tr_("I refused the broker connection — I could not verify the server's certificate, so I "
                   "will not send your credentials or orders over it. Nothing was sent."),
               QStringLiteral("TLS verification failed: %1").arg(errors));
    if (socket_ && socket_->state() != QAbstractSocket::UnconnectedState)
        socket_->abort();
    if (state_ == State::Connecting)
        scheduleReconnect();
}

// ---- outbound --------------------------------------------------------------------------

uint64_t FixSession::inboundMark() const {
    const uint64_t mark = gapOpen_ ? gapBegin_ : (expectedInSeq_ != 0 ? expectedInSeq_ : expectedAtDrop_);
    // A report that could not be booked is asked for again: the mark never passes it.
    return unbookedFrom_ != 0 && (mark == 0 || unbookedFrom_ < mark) ? unbookedFrom_ : mark;
}

void FixSession::keepUnbooked(uint64_t seq) {
    if (seq == 0)
        return;
    unbookedNow_ = seq;
    if (unbookedFrom_ == 0 || seq < unbookedFrom_)
        unbookedFrom_ = seq;
    logFormatted(LogLevel::Warn, "fix_session: report at seq {} not booked — asked for again once the journal takes "
                                 "writes, or at the next logon",
                 seq);
}

bool FixSession::persistSeq() {
    // A refused store is the only record of numbers the broker may already have seen: the
    // session never writes over it (not on a drop, not on exit); resetSequenceStore does.
    if (seqStoreBroken_)
        return false;
    const QString path = config_.sequenceFile;
    const uint64_t mark = inboundMark();
    QByteArray text = QByteArray::number(static_cast<qulonglong>(nextOutSeq_)) + '\n';
    if (mark != 0 || !pendingAcks_.isEmpty())
        text += QByteArray::number(static_cast<qulonglong>(mark)) + '\n';
    for (const PendingAck& p : pendingAcks_) {
        text += "unacked " + QByteArray::number(static_cast<qulonglong>(p.seq)) + ' ' +
                QByteArray::number(static_cast<qlonglong>(p.sentAtMs)) + ' ' + p.clOrdId.toPercentEncoding();
        if (!p.requestId.isEmpty())
            text += ' ' + p.requestId.toPercentEncoding();
        text += '\n';
    }
    const bool ok = writeSequenceStore(path, text);
    if (ok) {
        persistHeld();
        persistedInSeq_ = mark;
        ledgerDirty_ = false;
        if (persistFailedAlarmed_) {
            // Sending goes on from here; a later failure is a new one the trader must hear of.
            persistFailedAlarmed_ = false;
            logFormatted(LogLevel::Warn, "fix_session: sequence file {} can be written again, sending resumes",
                         fixStd(path));
        }
        return true;
    }
    if (!persistFailedAlarmed_) {
        persistFailedAlarmed_ = true;
        raiseAlarm(Alarm::InboundSequenceIntegrity,
                   tr_("I cannot save this session's message numbers to %1, so I have stopped sending to "
                       "your broker: after a restart I could repeat a number it has already seen. Nothing "
                       "further goes out until the file can be written.")
                       .arg(path),
                   QStringLiteral("sequence file %1 not writable").arg(path));
    }
    return false;
}

bool FixSession::writeSequenceStore(const QString& path, const QByteArray& text) const {
    if (config_.syncSequenceFile) {
        // The file and its folder reach the disk before the rename: a power cut leaves the old
        // numbers or the new ones, never an empty file.
        QString why;
        const bool ok = writeStoredFileDurably(path, text, &why);
        if (!ok)
            logFormatted(LogLevel::Error, "fix_session: {}", fixStd(why));
        return ok;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString tmp = path + QStringLiteral(".tmp");
    QFile f(tmp);
    bool ok = f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size() && f.flush();
    f.close();
    ok = ok && std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) == 0;
    if (!ok)
        QFile::remove(tmp);
    return ok;
}

QString FixSession::heldFilePath() const { return config_.sequenceFile + QStringLiteral(".held"); }

void FixSession::persistHeld() {
    // Beside the numbers, not in their file: a build before this one refuses any line it does
    // not know there, and would not start the session at all.
    QByteArray text;
    if (unbookedFrom_ != 0)
        text += "held " + QByteArray::number(static_cast<qulonglong>(unbookedFrom_)) + '\n';
    for (auto it = refusedUnrecorded_.constBegin(); it != refusedUnrecorded_.constEnd(); ++it)
        text += "refused " + QByteArray::number(static_cast<qulonglong>(it.key())) + ' ' +
                it.value().toPercentEncoding() + '\n';
    if (text == heldFileText_)
        return;
    const QString path = heldFilePath();
    const bool ok = text.isEmpty() ? (!QFileInfo::exists(path) || QFile::remove(path)) : writeSequenceStore(path, text);
    if (ok)
        heldFileText_ = text;
    else
        logFormatted(LogLevel::Error, "fix_session: {} could not be written: a report the journal refused is not "
                                      "remembered across a restart",
                     fixStd(path));
}

void FixSession::loadHeld(uint64_t storedIn) {
    QByteArray bytes;
    QString why;
    const StoredFileRead read = readStoredFile(heldFilePath(), kMaxSequenceFileBytes, &bytes, &why);
    if (read == StoredFileRead::Missing)
        return;
    if (read != StoredFileRead::Ok) {
        logFormatted(LogLevel::Error, "fix_session: {} refused: {}", fixStd(heldFilePath()), fixStd(why));
        return;
    }
    // Whatever it says, the next write puts what is held now in its place.
    heldFileText_ = bytes;
    uint64_t held = 0;
    QHash<uint64_t, QByteArray> refused;
    for (const QByteArray& line : bytes.trimmed().split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        bool ok = false;
        const uint64_t seq = parts.value(1).toULongLong(&ok);
        if (ok && seq != 0 && parts.size() == 2 && parts.at(0) == "held") {
            held = seq;
        } else if (ok && seq != 0 && seq < nextOutSeq_ && parts.size() == 3 && parts.at(0) == "refused" &&
                   !parts.at(2).isEmpty()) {
            refused.insert(seq, QByteArray::fromPercentEncoding(parts.at(2)));
        } else {
            logFormatted(LogLevel::Error, "fix_session: {} is damaged, not read", fixStd(heldFilePath()));
            return;
        }
    }
    // The numbers resume at the held report or before it; a mark past it means a build that
    // does not keep this file went on since, and nothing in it is owed any more.
    if (held == 0 || storedIn == 0 || held < storedIn) {
        logFormatted(LogLevel::Info, "fix_session: {} is older than the numbers, not used", fixStd(heldFilePath()));
        return;
    }
    unbookedFrom_ = held;
    refusedUnrecorded_ = refused;
}

void FixSession::loadPersistedSeq() {
    const auto refuse = [this](const QString& problem) {
        seqStoreBroken_ = true;
        seqStoreProblem_ = problem;
        logFormatted(LogLevel::Critical, "fix_session: sequence file {} refused: {}", fixStd(config_.sequenceFile),
                     fixStd(problem));
    };
    QByteArray bytes;
    QString why;
    switch (readStoredFile(config_.sequenceFile, kMaxSequenceFileBytes, &bytes, &why)) {
    case StoredFileRead::Missing:
        return; // a new session identity starts at 1
    case StoredFileRead::Refused:
    case StoredFileRead::Unreadable:
        return refuse(why.isEmpty() ? QStringLiteral("cannot be opened") : why);
    case StoredFileRead::Ok:
        break;
    }
    const QList<QByteArray> lines = bytes.trimmed().split('\n');
    // A number is whole, decimal and small enough that the messages after it cannot wrap.
    const auto number = [](const QByteArray& text, uint64_t* out) {
        bool ok = false;
        const qulonglong v = text.trimmed().toULongLong(&ok);
        if (!ok || v > kMaxSeqNum)
            return false;
        *out = v;
        return true;
    };
    uint64_t out = 0;
    if (!number(lines.value(0), &out) || out == 0)
        return refuse(QStringLiteral("the next outbound number is empty, not a number or too large to follow"));
    uint64_t in = 0;
    if (lines.size() > 1 && !number(lines.at(1), &in))
        return refuse(QStringLiteral("the inbound number is not a number or too large to follow"));
    QList<PendingAck> ledger;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QList<QByteArray> parts = lines.at(i).trimmed().split(' ');
        uint64_t seq = 0;
        bool msOk = false;
        const qlonglong sentAt = parts.value(2).toLongLong(&msOk);
        const QByteArray id = QByteArray::fromPercentEncoding(parts.value(3));
        // A cancel or a change also names its own id; older files have none.
        const QByteArray requestId = QByteArray::fromPercentEncoding(parts.value(4));
        // 0: sent under the numbers before the broker reset them, so no later message names it.
        if ((parts.size() != 4 && parts.size() != 5) || parts.at(0) != "unacked" || !number(parts.at(1), &seq) ||
            (seq != 0 && seq >= out) || !msOk || id.isEmpty() || (parts.size() == 5 && requestId.isEmpty()))
            return refuse(QStringLiteral("line %1 of the unanswered-order ledger is damaged").arg(i + 1));
        PendingAck p;
        p.clOrdId = id;
        p.requestId = requestId;
        p.seq = seq;
        p.sentAtMs = sentAt;
        p.overdueAlarmed = true; // named at the next logon instead
        p.inFlightAtDisconnect = true;
        p.fromEarlierRun = true;
        ledger.append(p);
    }
    nextOutSeq_ = out;
    expectedAtDrop_ = in;
    persistedInSeq_ = in;
    pendingAcks_ = ledger;
    loadHeld(in);
    logFormatted(LogLevel::Info, "fix_session: restored msgSeqNum={} from {} ({} unanswered order(s))", nextOutSeq_,
                 fixStd(config_.sequenceFile), pendingAcks_.size());
}

bool FixSession::resetSequenceStore(QString* why) {
    const auto fail = [why](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    if (state_ != State::OffLine && state_ != State::CircuitOpen && state_ != State::Reconnecting)
        return fail(QStringLiteral("The message numbers are not reset while the broker link is up."));
    if (reconnectTimer_)
        reconnectTimer_->stop();
    const QString path = config_.sequenceFile;
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        const QString aside = path + QStringLiteral(".refused-") +
                              QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        if (!QFile::rename(path, aside))
            return fail(QStringLiteral("%1 could not be set aside, so the numbering was not reset.").arg(path));
        logFormatted(LogLevel::Warn, "fix_session: sequence file {} set aside as {} by the trader", fixStd(path),
                     fixStd(aside));
    }
    seqStoreBroken_ = false;
    seqStoreProblem_.clear();
    persistFailedAlarmed_ = false;
    nextOutSeq_ = 1;
    expectedAtDrop_ = 0;
    expectedInSeq_ = 0;
    persistedInSeq_ = 0;
    unbookedFrom_ = 0;
    pendingAcks_.clear();
    refusedUnrecorded_.clear();
    // The numbers start again: nothing kept under the old ones can be asked for.
    resendable_.clear();
    statusAsked_.clear();
    if (!persistSeq())
        return fail(QStringLiteral("%1 could not be written.").arg(path));
    logFormatted(LogLevel::Warn, "fix_session: numbering reset to 1 by the trader");
    return true;
}

uint64_t FixSession::takeOutSeq(bool* persisted, const QByteArray& orderClOrdId, const QByteArray& requestId) {
    if (nextOutSeq_ >= kMaxSeqNum) {
        // Never wraps: a number past the bound would make the broker drop or misread everything.
        *persisted = false;
        return 0;
    }
    const uint64_t seq = nextOutSeq_;
    ++nextOutSeq_;
    if (!orderClOrdId.isEmpty()) {
        pendingAcks_.append(PendingAck{orderClOrdId, seq, QDateTime::currentMSecsSinceEpoch(), false, false, false,
                                       requestId == orderClOrdId ? QByteArray() : requestId, fixNowMs()});
        while (pendingAcks_.size() > 512) {
            logFormatted(LogLevel::Error, "fix_session: un-acked order ledger overflowed, stopped watching clOrdId={}",
                         fixStd(pendingAcks_.first().clOrdId));
            pendingAcks_.removeFirst();
        }
    }
    *persisted = persistSeq();
    if (!*persisted) {
        // Not kept, so not sent: the number goes back, and the next message that can be kept
        // carries it. Spent here, it would be a hole the broker asks for, or a number a restart
        // from the file hands out a second time.
        nextOutSeq_ = seq;
        if (!orderClOrdId.isEmpty() && !pendingAcks_.isEmpty() && pendingAcks_.last().seq == seq)
            pendingAcks_.removeLast();
        return 0;
    }
    if (*persisted && g_fixAfterPersistHook)
        g_fixAfterPersistHook(seq);
    return seq;
}

bool FixSession::linkWritable() const {
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState && (!tlsSocket_ || tlsReady_);
}

bool FixSession::writeGuarded(const QByteArray& bytes) {
    if (bytes.isEmpty() || !linkWritable()) {
        if (!bytes.isEmpty() && socket_ && socket_->state() == QAbstractSocket::ConnectedState)
            logFormatted(LogLevel::Error, "fix_session: refused to write before the encrypted handshake completed");
        return false;
    }
    if (isLevelEnabled(LogLevel::Debug))
        logFormatted(LogLevel::Debug, "fix_session: out {}", fixStd(fix::frameForLog(bytes)));
    socket_->write(bytes);
    return true;
}

bool FixSession::sendLogon(QString* why, bool resetSeqNum) {
    // The encoder checks the ids; the login goes in after it, so it is checked here, and a value
    // is named by its setting, never shown.
    if (const QString key = config_.fieldWithControlCharacter(); !key.isEmpty()) {
        logFormatted(LogLevel::Error, "fix_session: Logon not sent and no number used, the setting {} holds a control "
                     "character", fixStd(key));
        *why = tr_("the setting \"%1\" holds a control character (a field separator, line break or tab, often "
                   "pasted along with the value), which would corrupt every message.")
                   .arg(key);
        return false;
    }
    QString refusal;
    const std::optional<QByteArray> encoded = encodeUnderNextSeq(
        "Logon",
        [&](uint64_t seq, const char* sendingTime, uint8_t** data, size_t* len) {
            return quorvane_fix_encode_logon(config_.senderCompId.constData(), config_.targetCompId.constData(), seq,
                                             sendingTime, static_cast<uint32_t>(config_.heartBtIntSecs), data, len);
        },
        &refusal);
    if (!encoded) {
        // The encoder's words stay as it gave them, naming the field.
        *why = tr_("I could not build the Logon from your broker settings (%1).").arg(refusal);
        return false;
    }
    // Credentials go only where nobody else can read them: an encrypted link, or this machine.
    // Every field is added in one pass, so the password is copied into no frame but the one sent.
    fix::FieldList extra;
    const bool credentials = !config_.username.isEmpty() || !config_.password.isEmpty();
    if (credentials && (config_.useTls || fixIsLoopbackHost(config_.host))) {
        if (!config_.username.isEmpty())
            extra.append({553, config_.username.toUtf8()});
        if (!config_.password.isEmpty())
            extra.append({554, config_.password.text().toUtf8()});
    }
    if (resetSeqNum)
        extra.append({141, "Y"});
    QByteArray frame = extra.isEmpty() ? *encoded : fix::appendFields(*encoded, extra);
    // A number that cannot be kept has its own alarm; the Logon is not sent and the silence
    // takes the reconnect path, as before.
    bool persisted = false;
    logonSeq_ = takeOutSeq(&persisted);
    if (persisted)
        writeGuarded(frame);
    // The socket holds its own copy now: the Logon's bytes and the password's are zeroed, not
    // left to the heap.
    std::fill(frame.begin(), frame.end(), '\0');
    for (auto& field : extra)
        if (field.first == 554)
            std::fill(field.second.begin(), field.second.end(), '\0');
    return true;
}

std::optional<QByteArray> FixSession::encodeUnderNextSeq(const char* what, const EngineEncode& encode,
                                                         QString* refusal) {
    // Encoded under the number it will carry before that number is taken: a message the
    // encoder refuses never leaves, and a number spent on it would be a hole the broker asks
    // to have sent again. Nothing of the message is logged, only why it was refused.
    if (nextOutSeq_ >= kMaxSeqNum) {
        // takeOutSeq refuses the number past the bound itself
        if (refusal)
            *refusal = tr_("the message numbers have reached their end");
        return std::nullopt;
    }
    uint8_t* data = nullptr;
    size_t len = 0;
    const QByteArray t = fixSendingTimeUtc();
    const QuorvaneResult rc = encode(nextOutSeq_, t.constData(), &data, &len);
    QByteArray frame = fixTakeEngineBuffer(rc, data, len);
    if (rc != 0 || frame.isEmpty()) {
        const char* detail = quorvane_last_error_message();
        const std::string why = rc == QUORVANE_INVALID_UTF8 ? std::string("a text in it is not valid UTF-8")
                                : detail && *detail         ? std::string(detail)
                                                            : std::string("no reason given");
        logFormatted(LogLevel::Error,
                     "fix_session: {} not sent and no number used, the encoder refused it (code {}): {}", what,
                     static_cast<int>(rc), why);
        // The trader reads the refusal inside a translated alarm: the words are ours, said in the
        // desk's language; the encoder's own detail stays as it gave it, naming the field.
        if (refusal)
            *refusal = rc == QUORVANE_INVALID_UTF8 ? tr_("a text in it is not valid UTF-8")
                       : detail && *detail         ? QString::fromUtf8(detail)
                                                   : tr_("no reason given");
        return std::nullopt;
    }
    return frame;
}

bool FixSession::sendEncoded(const char* what, const EngineEncode& encode) {
    const std::optional<QByteArray> frame = encodeUnderNextSeq(what, encode);
    if (!frame)
        return false;
    bool persisted = false;
    takeOutSeq(&persisted);
    return persisted && writeGuarded(*frame);
}

void FixSession::sendLogout(const QByteArray& text) {
    sendEncoded("Logout", [&](uint64_t seq, const char* sendingTime, uint8_t** data, size_t* len) {
        return quorvane_fix_encode_logout(config_.senderCompId.constData(), config_.targetCompId.constData(), seq,
                                          sendingTime, text.isEmpty() ? nullptr : text.constData(), data, len);
    });
}

void FixSession::sendHeartbeat() {
    sendEncoded("Heartbeat", [&](uint64_t seq, const char* sendingTime, uint8_t** data, size_t* len) {
        return quorvane_fix_encode_heartbeat(config_.senderCompId.constData(), config_.targetCompId.constData(), seq,
                                             sendingTime, data, len);
    });
}

void FixSession::sendTestRequest() {
    ++testReqCounter_;
    pendingTestReqId_ = "tr-" + QByteArray::number(testReqCounter_);
    sendEncoded("TestRequest", [&](uint64_t seq, const char* sendingTime, uint8_t** data, size_t* len) {
        return quorvane_fix_encode_test_request(config_.senderCompId.constData(), config_.targetCompId.constData(), seq,
                                                sendingTime, pendingTestReqId_.constData(), data, len);
    });
}

bool FixSession::sendHeartbeatResponse(const QByteArray& testReqId) {
    const QByteArray id = testReqId; // keeps a NUL terminator for the engine
    return sendEncoded(
        "Heartbeat answering a TestRequest", [&](uint64_t seq, const char* sendingTime, uint8_t** data, size_t* len) {
            return quorvane_fix_encode_heartbeat_with_test_req_id(config_.senderCompId.constData(),
                                                                  config_.targetCompId.constData(), seq, sendingTime,
                                                                  id.constData(), data, len);
        });
}

void FixSession::sendSessionReject(uint64_t refSeq, const QByteArray& refMsgType, int reason, const QByteArray& text,
                                   int refTagId) {
    bool persisted = false;
    const uint64_t seq = takeOutSeq(&persisted);
    fix::FieldList f{{49, config_.senderCompId},
                     {56, config_.targetCompId},
                     {34, QByteArray::number(static_cast<qulonglong>(seq))},
                     {52, fixSendingTimeUtc()},
                     {45, QByteArray::number(static_cast<qulonglong>(refSeq))}};
    if (refTagId != 0)
        f.append({371, QByteArray::number(refTagId)});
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
        heartbeatWatchdog_->start(heartbeatsMs(1000));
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
    // The broker's last word on why it logged us out stands until it lets us back on.
    peerLogoutText_.clear();
    logonTimer_->stop();
    transitionTo(State::Online);
    backoffSecs_ = std::max(1, config_.reconnectInitialBackoffSecs);
    failureTimes_.clear();
    heartbeatTimer_->start(heartbeatsMs(1000));
    alarmUnansweredAtLogon();
    if (config_.reconcileOnLogon)
        beginReconciliation();
}

QList<QByteArray> FixSession::unansweredOrders() const {
    QList<QByteArray> ids;
    for (const PendingAck& p : pendingAcks_)
        if ((p.inFlightAtDisconnect || p.fromEarlierRun) && !ids.contains(p.clOrdId))
            ids.append(p.clOrdId);
    return ids;
}

void FixSession::alarmUnansweredAtLogon() {
    const QList<QByteArray> ids = unansweredOrders();
    if (ids.isEmpty())
        return;
    QStringList names;
    for (const QByteArray& id : ids)
        names << QString::fromUtf8(id);
    const QString tail =
        config_.reconcileOnLogon
            ? tr_("I'm checking the broker's book now and asking it about each unanswered order.")
            : tr_("I'm asking the broker about each unanswered order; the broker-book check is switched off, so check "
                  "the broker's own screen as well.");
    raiseAlarm(Alarm::OrderInFlightAtDisconnect,
               trCount("The session is back. %1 order of mine was sent (or about to be) before the link or the "
                       "terminal stopped, and nothing has answered it: %2. I don't know whether it is working at the "
                       "broker. It shows as unknown, and I send no new order on its symbol until the broker answers "
                       "or you settle it. %3",
                       "The session is back. %1 orders of mine were sent (or about to be) before the link or the "
                       "terminal stopped, and nothing has answered them: %2. I don't know whether they are working "
                       "at the broker. They show as unknown, and I send no new order on their symbols until the "
                       "broker answers or you settle them. %3",
                       ids.size())
                   .arg(ids.size())
                   .arg(names.join(QStringLiteral(", ")), tail),
               QStringLiteral("logon with %1 unanswered order(s): %2").arg(ids.size()).arg(names.join(',')));
    emit unansweredAtLogon(ids);
}

void FixSession::handleHeartbeat(const Fields& fields) {
    const QByteArray id = fields.value(112);
    if (!id.isEmpty())
        logFormatted(LogLevel::Info, "fix_session: heartbeat with TestReqID={}", fixStd(id));
}

void FixSession::handleTestRequest(const Fields& fields) {
    if (sendHeartbeatResponse(fields.value(112)))
        return;
    // An id that cannot go back on the wire as it came is refused by name, so the broker
    // hears why instead of waiting for an answer that never comes.
    if (state_ == State::LoggingIn || state_ == State::Online) {
        sendSessionReject(fix::fieldAsSeq(fields, 34), "1", 6, "TestReqID(112) cannot be echoed: not plain text");
    }
}

void FixSession::handleLogoutFromPeer(const Fields& fields) {
    // The broker's reason ("MsgSeqNum too low, expecting 55") is the one thing that says how to
    // get back on: it is kept for the trader and logged.
    // A broker may quote the Logon back in it: the password is masked before it is kept or shown.
    peerLogoutText_ = maskedSecrets(QString::fromUtf8(fields.value(58)).trimmed(), {config_.password.text()});
    if (peerLogoutText_.isEmpty())
        logFormatted(LogLevel::Info, "fix_session: peer-initiated logout received");
    else
        logFormatted(LogLevel::Warn, "fix_session: peer-initiated logout received: {}", fixStd(peerLogoutText_));
    const bool answeredOurs = state_ == State::LoggingOut;
    logoutTimer_->stop();
    transitionTo(State::OffLine);
    // The answer to our own Logout is expected; a Logout the broker started leaves the trader
    // offline with no reconnect, and its words must stay readable, not pass in the status bar.
    if (!answeredOurs && persistFailedAlarmed_) {
        // The broker heard nothing from this side because nothing could be numbered: its words
        // ("Heartbeat timeout") would send the trader looking at the network, not the disk.
        raiseAlarm(Alarm::BrokerLoggedOut,
                   tr_("Your broker logged this session out (\"%1\"): it heard nothing from me, because I cannot save "
                       "this session's message numbers to %2 and send nothing while I cannot. I stay offline and do "
                       "not reconnect by myself — make room on the disk or make the file writable, then reconnect "
                       "from the connections window (Save & Reconnect).")
                       .arg(peerLogoutText_.isEmpty() ? tr_("no reason given") : peerLogoutText_, config_.sequenceFile),
                   QStringLiteral("peer logout while the sequence file is not writable: %1").arg(peerLogoutText_));
    } else if (!answeredOurs) {
        const QString tail = fixStayOfflineTail();
        raiseAlarm(Alarm::BrokerLoggedOut,
                   peerLogoutText_.isEmpty()
                       ? tr_("Your broker logged this session out without saying why. %1").arg(tail)
                       : tr_("Your broker logged this session out: \"%1\". %2").arg(peerLogoutText_, tail),
                   QStringLiteral("peer logout: %1").arg(peerLogoutText_));
    }
    if (socket_ && socket_->state() != QAbstractSocket::UnconnectedState)
        socket_->disconnectFromHost();
}

void FixSession::handleLogonRejected(const Fields& fields) {
    // The same Logon would be refused again on every reconnect: the broker's reason (its Text,
    // or its reason code in plain words) is what the trader needs to get back on.
    peerLogoutText_ = maskedSecrets(QString::fromUtf8(rejectReasonText(fields, RefusalOf::Message)).trimmed(),
                                    {config_.password.text()});
    logFormatted(LogLevel::Warn, "fix_session: the broker rejected the Logon: {}", fixStd(peerLogoutText_));
    logonTimer_->stop();
    heartbeatWatchdog_->stop();
    transitionTo(State::OffLine);
    raiseAlarm(Alarm::BrokerLoggedOut,
               peerLogoutText_.isEmpty()
                   ? tr_("Your broker refused the Logon without saying why. %1").arg(fixStayOfflineTail())
                   : tr_("Your broker refused the Logon: \"%1\". %2").arg(peerLogoutText_, fixStayOfflineTail()),
               QStringLiteral("Logon rejected: %1").arg(peerLogoutText_));
    if (socket_ && socket_->state() != QAbstractSocket::UnconnectedState)
        socket_->disconnectFromHost();
}

bool FixSession::requestOrderStatus(const QByteArray& clOrdId, const QString& symbol, int side) {
    if (state_ != State::Online || clOrdId.isEmpty() || symbol.isEmpty())
        return false;
    bool persisted = false;
    const uint64_t seq = takeOutSeq(&persisted);
    const QByteArray now = fixSendingTimeUtc();
    const fix::FieldList body{{11, clOrdId},
                              {55, symbol.toUtf8()},
                              {54, side == 0   ? QByteArray("1")
                                   : side == 2 ? "5"
                                               : "2"}};
    fix::FieldList fields{{49, config_.senderCompId},
                          {56, config_.targetCompId},
                          {34, QByteArray::number(static_cast<qulonglong>(seq))},
                          {52, now}};
    fields.append(body);
    if (!persisted)
        return false;
    // Kept before it is written: a broker that asks for this number again gets the request
    // itself, and the deadline runs whether or not these bytes arrived.
    keepForResend(seq, "H", body, now, clOrdId);
    statusAsked_.insert(clOrdId, fixNowMs());
    if (!writeGuarded(buildFixFrame("H", fields)))
        return false;
    logFormatted(LogLevel::Info, "fix_session: asked the broker for the status of {}", fixStd(clOrdId));
    return true;
}

void FixSession::keepForResend(uint64_t seq, const QByteArray& msgType, const fix::FieldList& body,
                               const QByteArray& sentAt, const QByteArray& key) {
    resendable_.insert(seq, Resendable{msgType, body, sentAt, key});
    while (resendable_.size() > 256)
        resendable_.erase(resendable_.begin());
}

int FixSession::statusAnswerDeadlineSecs() const {
    return int(std::min<int64_t>(std::max<int64_t>(config_.orderAckTimeoutSecs > 0 ? config_.orderAckTimeoutSecs : 10,
                                                   2 * int64_t(config_.heartBtIntSecs)),
                                 INT_MAX));
}

void FixSession::checkStatusDeadlines() {
    // While the broker is still resending what it sent, its answer may be in that replay.
    if (statusAsked_.isEmpty() || state_ != State::Online || gapOpen_)
        return;
    const int64_t now = fixNowMs();
    const int64_t deadlineMs = static_cast<int64_t>(statusAnswerDeadlineSecs()) * 1000;
    QList<QByteArray> overdue;
    for (auto it = statusAsked_.cbegin(); it != statusAsked_.cend(); ++it)
        if (now - it.value() >= deadlineMs)
            overdue.append(it.key());
    std::sort(overdue.begin(), overdue.end());
    for (const QByteArray& id : overdue) {
        const int64_t elapsed = now - statusAsked_.take(id);
        raiseAlarm(Alarm::OrderInFlightAtDisconnect,
                   trCount("I asked your broker about order %1 %2 second ago and it has not answered. I still "
                           "don't know whether the order is working at the broker: it stays unknown, and I send no "
                           "new order on its symbol until the broker answers or you settle it from the broker's own "
                           "screen.",
                           "I asked your broker about order %1 %2 seconds ago and it has not answered. I still "
                           "don't know whether the order is working at the broker: it stays unknown, and I send no "
                           "new order on its symbol until the broker answers or you settle it from the broker's own "
                           "screen.",
                           elapsed / 1000)
                       .arg(QString::fromUtf8(id))
                       .arg(elapsed / 1000),
                   QStringLiteral("no answer to the status request for ClOrdID=%1 after %2 ms")
                       .arg(QString::fromUtf8(id))
                       .arg(elapsed));
    }
}

bool FixSession::forgetUnanswered(const QByteArray& clOrdId) {
    if (clOrdId.isEmpty())
        return false;
    bool listed = false;
    for (qsizetype i = pendingAcks_.size() - 1; i >= 0; --i) {
        const PendingAck& p = pendingAcks_.at(i);
        if (p.clOrdId == clOrdId || p.requestId == clOrdId) {
            statusAsked_.remove(p.clOrdId);
            pendingAcks_.removeAt(i);
            listed = true;
        }
    }
    statusAsked_.remove(clOrdId);
    if (listed) {
        logFormatted(LogLevel::Info, "fix_session: {} settled without a broker answer — no longer asked about",
                     fixStd(clOrdId));
        ledgerDirty_ = true;
        if (!seqStoreBroken_)
            persistSeq();
    }
    return listed;
}

} // namespace quorvane
