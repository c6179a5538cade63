// The Discord presence client; see DiscordPresence.h.
#include "services/DiscordPresence.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QPointer>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>
#include <QUuid>
#include <QtEndian>

#include <array>

#include "core/LiveSettings.h"
#include "core/Logging.h"
#include "market/SteadyClock.h"
#include "services/HeadlessRun.h"

namespace quorvane {

namespace {

// Both keys are read back through livesettings whenever a decision is made, so no member caches
// the answer. The setters store under the same names through QSettings.
constexpr char kDpEnabledKey[] = "presence/discord_enabled";
constexpr char kDpContextKey[] = "presence/discord_context";
constexpr std::array<int, 6> kDpPauses{15000, 30000, 60000, 120000, 300000, 900000};

struct DpPanelRow {
    DiscordPresence::Surface surface;
    const char* title;
};

// Panel titles and the kind of activity each shows; any other title shows nothing but
// "Terminal open".
constexpr DpPanelRow kDpPanels[] = {
    {DiscordPresence::Surface::Charting, "Chart"},
    {DiscordPresence::Surface::Charting, "Chart Grid"},
    {DiscordPresence::Surface::Charting, "Chart (Classic)"},
    {DiscordPresence::Surface::Charting, "Spread Chart"},
    {DiscordPresence::Surface::Charting, "Quad Chart"},
    {DiscordPresence::Surface::Charting, "chartCanvasV3"},
    {DiscordPresence::Surface::Charting, "chartGrid"},
    {DiscordPresence::Surface::Book, "DOM"},
    {DiscordPresence::Surface::Tape, "Time & Sales"},
    {DiscordPresence::Surface::Tape, "Tape"},
    {DiscordPresence::Surface::Tape, "CVD"},
    {DiscordPresence::Surface::Tape, "OF Gauge"},
    {DiscordPresence::Surface::VolumeProfile, "TPO"},
    {DiscordPresence::Surface::VolumeProfile, "Volume Profile"},
    {DiscordPresence::Surface::OptionsFlow, "Gamma Stream"},
    {DiscordPresence::Surface::OptionsFlow, "Options Chain"},
    {DiscordPresence::Surface::OptionsFlow, "Deribit Options"},
    {DiscordPresence::Surface::OptionsFlow, "Greeks"},
    {DiscordPresence::Surface::OptionsFlow, "Agg Greeks"},
    {DiscordPresence::Surface::OptionsFlow, "Greeks Slide"},
    {DiscordPresence::Surface::OptionsFlow, "Vol Surface"},
    {DiscordPresence::Surface::OptionsFlow, "3D Vol Surface"},
    {DiscordPresence::Surface::OptionsFlow, "Vol Term"},
    {DiscordPresence::Surface::OptionsFlow, "Vol Cone"},
    {DiscordPresence::Surface::OptionsFlow, "Put/Call Ratio"},
    {DiscordPresence::Surface::OptionsFlow, "OPEX"},
    {DiscordPresence::Surface::Research, "Watchlist"},
    {DiscordPresence::Surface::Research, "Scanner"},
    {DiscordPresence::Surface::Research, "News Feed"},
    {DiscordPresence::Surface::Research, "Calendar"},
    {DiscordPresence::Surface::Research, "Market Breadth"},
    {DiscordPresence::Surface::Research, "Internals"},
    {DiscordPresence::Surface::Research, "Sectors"},
    {DiscordPresence::Surface::Research, "Sector Rotation"},
    {DiscordPresence::Surface::Research, "Correlation"},
    {DiscordPresence::Surface::Research, "Macro"},
    {DiscordPresence::Surface::Research, "Global Macro"},
    {DiscordPresence::Surface::Research, "Yield Curve"},
    {DiscordPresence::Surface::Research, "Earnings"},
    {DiscordPresence::Surface::Research, "Symbol Profile"},
};

bool dpEnabledSetting() { return livesettings::value(QLatin1String(kDpEnabledKey), false).toBool(); }

} // namespace

DiscordPresence* DiscordPresence::instance() {
    // The application object owns the instance and deletes it. QPointer then turns null by itself,
    // so the static never holds a dangling address.
    static QPointer<DiscordPresence> presence;
    if (!presence)
        presence = new DiscordPresence(QCoreApplication::instance());
    return presence;
}

// Construction opens no connection; that waits for applyPreferences. The start time is wall-clock
// seconds since the epoch, because it is published as a timestamp, and it is taken once, so the
// shown duration carries on across reconnects.
DiscordPresence::DiscordPresence(QObject* parent)
    : QObject(parent), m_reconnectTimer(new QTimer(this)), m_throttleTimer(new QTimer(this)),
      m_startSecs(QDateTime::currentSecsSinceEpoch()) {
    m_reconnectTimer->setSingleShot(true);
    m_throttleTimer->setSingleShot(true);
    // A finished pause starts a whole new walk. Without the reset the index would still be 10
    // after a failed walk, and tryNextSlot would go straight into another pause.
    connect(m_reconnectTimer, &QTimer::timeout, this, [this] {
        m_slotIndex = 0;
        ensureConnected();
    });
    connect(m_throttleTimer, &QTimer::timeout, this, &DiscordPresence::pushNow);
}

DiscordPresence::~DiscordPresence() {
    // Set before the abort: aborting can emit disconnected, and onDrop must find the object
    // stopped so that it schedules no further handling during destruction.
    m_stopped = true;
    if (m_socket)
        m_socket->abort();
}

bool DiscordPresence::sharingEnabled() { return dpEnabledSetting(); }

void DiscordPresence::setSharingEnabled(bool on) {
    QSettings settings;
    settings.setValue(QLatin1String(kDpEnabledKey), on);
    settings.sync();
}

bool DiscordPresence::contextShared() { return livesettings::value(QLatin1String(kDpContextKey), false).toBool(); }

void DiscordPresence::setContextShared(bool on) {
    QSettings settings;
    settings.setValue(QLatin1String(kDpContextKey), on);
    settings.sync();
}

QString DiscordPresence::applicationId() { return qEnvironmentVariable("QUORVANE_DISCORD_APP_ID").trimmed(); }

bool DiscordPresence::isConfigured() {
    const QString id = applicationId();
    if (id.size() < 17 || id.size() > 20)
        return false;
    for (const QChar c : id)
        if (!c.isDigit())
            return false;
    return true;
}

// All three conditions must hold. applyPreferences asks this each time it runs, and a false answer
// tears down a connection that is already up.
bool DiscordPresence::mayRun() { return sharingEnabled() && isConfigured() && !isHarnessRun(); }

QString DiscordPresence::sanitizeSymbol(const QString& symbol) {
    // One to 16 characters, starting with a letter or digit. Upper-casing comes first, so "
    // btc-usd " becomes "BTC-USD" and passes, while "BTC/USD" fails on the slash and yields an
    // empty string.
    static const QRegularExpression shape(QStringLiteral("\\A[A-Z0-9][A-Z0-9._\\-]{0,15}\\z"));
    // A second test, because the shape alone would accept pure numbers: "12345" fits it but has no
    // letter and is rejected.
    static const QRegularExpression letter(QStringLiteral("[A-Z]"));
    const QString s = symbol.trimmed().toUpper();
    if (!shape.match(s).hasMatch() || !letter.match(s).hasMatch())
        return QString();
    return s;
}

// Reduces a title to the part before its middle dot, then looks for a whole-title match, ignoring
// case. "DOM · ES" is cut to "DOM " and trimmed to "DOM", which gives Book. A title such as "Chart
// 2" matches no row and gives None.
DiscordPresence::Surface DiscordPresence::surfaceForPanel(const QString& title) {
    QString t = title.trimmed();
    const qsizetype dot = t.indexOf(QChar(0x00B7));
    // A dot at position 0 is not cut, since nothing would be left before it; such a title then
    // matches no row.
    if (dot > 0)
        t.truncate(dot);
    // A middle dot whose UTF-8 bytes were read as Latin-1 leaves an "Â" before it.
    while (!t.isEmpty() && (t.back().isSpace() || t.back() == QChar(0x00C2)))
        t.chop(1);
    if (t.isEmpty())
        return Surface::None;
    for (const DpPanelRow& row : kDpPanels)
        if (t.compare(QLatin1String(row.title), Qt::CaseInsensitive) == 0)
            return row.surface;
    return Surface::None;
}

// None yields an empty string, which buildActivity replaces with "Terminal open". The switch has
// no default, so compilers that check enum switches can point out a newly added surface without a
// label.
QString DiscordPresence::surfaceLabel(Surface surface) {
    switch (surface) {
    case Surface::Charting:
        return QStringLiteral("Charting");
    case Surface::Book:
        return QStringLiteral("Reading the book");
    case Surface::Tape:
        return QStringLiteral("Reading the tape");
    case Surface::VolumeProfile:
        return QStringLiteral("Volume profile");
    case Surface::OptionsFlow:
        return QStringLiteral("Options flow");
    case Surface::Research:
        return QStringLiteral("Market research");
    case Surface::None:
        break;
    }
    return QString();
}

// Builds the activity from its arguments and the art variable alone, so unchanged state serialises
// to the same bytes; pushNow relies on that to skip repeats. Without shareContext neither surface
// nor symbol enters the object.
QJsonObject DiscordPresence::buildActivity(Surface surface, const QString& symbol, bool shareContext,
                                           qint64 startSecs) {
    QJsonObject activity;
    const QString label = shareContext ? surfaceLabel(surface) : QString();
    activity.insert(QStringLiteral("details"), label.isEmpty() ? QStringLiteral("Terminal open") : label);
    if (shareContext) {
        // Cleaning happens here, at publication, because m_symbol keeps the raw text. A rejected
        // symbol leaves the "state" member out altogether.
        const QString clean = sanitizeSymbol(symbol);
        if (!clean.isEmpty())
            activity.insert(QStringLiteral("state"), clean);
    }
    if (startSecs > 0)
        activity.insert(QStringLiteral("timestamps"), QJsonObject{{QStringLiteral("start"), startSecs}});
    const QString art = qEnvironmentVariable("QUORVANE_DISCORD_ART").trimmed();
    if (!art.isEmpty())
        activity.insert(QStringLiteral("assets"),
                        QJsonObject{{QStringLiteral("large_image"), art},
                                    {QStringLiteral("large_text"), QStringLiteral("Quorvane Terminal")}});
    return activity;
}

QString DiscordPresence::socketFolder() {
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    return QStringLiteral("/tmp");
}

int DiscordPresence::backoffDelayMs(int step) {
    // Clamps the step into the table: -1 gives 15000 ms and 9 gives 900000 ms.
    const int i = step < 0 ? 0 : (step >= int(kDpPauses.size()) ? int(kDpPauses.size()) - 1 : step);
    return kDpPauses[size_t(i)];
}

// The header is eight bytes, operation then payload size. Operation 1 with a 5-byte payload starts
// 01 00 00 00 05 00 00 00. The buffer may start uninitialised because the two writes cover all
// eight bytes, and the explicit byte order keeps the result the same on any host.
QByteArray DiscordPresence::encodeFrame(quint32 op, const QByteArray& payload) {
    QByteArray frame(8, Qt::Uninitialized);
    qToLittleEndian<quint32>(op, frame.data());
    qToLittleEndian<quint32>(quint32(payload.size()), frame.data() + 4);
    frame.append(payload);
    return frame;
}

DiscordPresence::FrameRead DiscordPresence::takeFrame(QByteArray& buffer, WireFrame* frame) {
    if (buffer.size() < 8)
        return FrameRead::NeedMore;
    const quint32 op = qFromLittleEndian<quint32>(buffer.constData());
    const quint32 length = qFromLittleEndian<quint32>(buffer.constData() + 4);
    // Filled in before the size checks, so the caller can log the announced length of an oversized
    // frame. On NeedMore the payload stays empty and the header is read again next time.
    if (frame) {
        frame->op = op;
        frame->length = length;
    }
    // Checked before waiting for the payload; otherwise a huge announced length would keep the
    // buffer growing. Exactly 65536 bytes is still accepted.
    if (qint64(length) > kMaxIncomingPayload)
        return FrameRead::Oversized;
    if (buffer.size() < 8 + qsizetype(length))
        return FrameRead::NeedMore;
    if (frame)
        frame->payload = buffer.mid(8, qsizetype(length));
    // Removes just this frame and keeps what follows. With 20 bytes buffered and a length of 5, 13
    // go and 7 remain, too few for a header, so the next call returns NeedMore.
    buffer.remove(0, 8 + qsizetype(length));
    return FrameRead::Complete;
}

// Classifies a frame without touching any state; handleFrame acts on the result. Missing members
// read as 0 or an empty string, and an unknown event or operation stays Other, which is ignored.
DiscordPresence::IncomingFrame DiscordPresence::readIncoming(quint32 op, const QByteArray& payload) {
    IncomingFrame in;
    // Malformed JSON reads as an object without members: nothing is recognised in it.
    const QJsonObject object = QJsonDocument::fromJson(payload).object();
    switch (op) {
    case Frame: {
        const QString evt = object.value(QLatin1String("evt")).toString();
        if (evt == QLatin1String("READY")) {
            in.kind = Incoming::Ready;
        } else if (evt == QLatin1String("ERROR")) {
            const QJsonObject data = object.value(QLatin1String("data")).toObject();
            in.kind = Incoming::Error;
            in.code = data.value(QLatin1String("code")).toInteger();
            in.message = data.value(QLatin1String("message")).toString();
        }
        break;
    }
    case Close:
        in.kind = Incoming::Closed;
        in.code = object.value(QLatin1String("code")).toInteger();
        break;
    case Ping:
        in.kind = Incoming::Ping;
        break;
    default:
        break;
    }
    return in;
}

// The spacing of pushes is a wait: on the steady clock, which a machine clock set back or forward
// does not move.
qint64 DiscordPresence::nowMs() const { return m_clock ? m_clock() : steadyClockMs(); }

// Brings the running object in line with the stored settings, and can be called again at any time.
// An open connection is kept and its activity sent again, since the context setting may have
// changed.
void DiscordPresence::applyPreferences() {
    if (!mayRun()) {
        teardown(true);
        return;
    }
    m_stopped = false;
    // This is the one place that lifts a refusal, so after a refused handshake nothing reconnects
    // until the preferences are applied again.
    m_refused = false;
    m_reconnectTimer->stop();
    m_backoffStep = 0;
    // Forgetting the last payload makes the next push go out even when the activity is unchanged.
    m_lastPayload.clear();
    // A fresh walk starts at the first slot, where the client usually listens; a walk left
    // half-way (after a refusal, say) would otherwise wait a whole pause to get back to it.
    if (!m_socket || m_socket->state() == QLocalSocket::UnconnectedState)
        m_slotIndex = 0;
    ensureConnected();
    if (m_ready)
        pushThrottled();
}

void DiscordPresence::shutdown() { teardown(true); }

// The socket is created once and reused for every slot and reconnect, so its signals are connected
// a single time. A socket that is connecting or connected is left alone.
void DiscordPresence::ensureConnected() {
    if (m_refused || m_stopped)
        return;
    if (m_socket) {
        if (m_socket->state() != QLocalSocket::UnconnectedState)
            return;
        tryNextSlot();
        return;
    }
    m_socket = new QLocalSocket(this);
    connect(m_socket, &QLocalSocket::connected, this, &DiscordPresence::onConnected);
    connect(m_socket, &QLocalSocket::readyRead, this, &DiscordPresence::onReadyRead);
    connect(m_socket, &QLocalSocket::disconnected, this, &DiscordPresence::onDrop);
    connect(m_socket, &QLocalSocket::errorOccurred, this, &DiscordPresence::onDrop);
    tryNextSlot();
}

// Tries one slot per call. A failure comes back through onDrop and handleDrop, which call this
// again, so a walk goes from slot 0 to 9 and the call after that starts the pause.
void DiscordPresence::tryNextSlot() {
    if (m_refused || m_stopped || !m_socket)
        return;
    if (m_slotIndex < kSlots) {
        const QString path = QDir(socketFolder()).filePath(QStringLiteral("discord-ipc-%1").arg(m_slotIndex));
        // Advanced before the attempt, so m_slotIndex names the next slot to try, not the one in
        // use.
        ++m_slotIndex;
        // QLocalSocket accepts a new connection attempt only when unconnected.
        if (m_socket->state() != QLocalSocket::UnconnectedState)
            m_socket->abort();
        m_socket->connectToServer(path, QIODevice::ReadWrite);
        return;
    }
    // The setting is read again here, so a walk that finds no client ends without a new pause once
    // sharing is switched off. A pause already running is not restarted.
    if (dpEnabledSetting() && !m_reconnectTimer->isActive())
        startPause();
}

void DiscordPresence::startPause() {
    // The current step sets the pause before it advances: 15 s first, then 30 s, and so on. The
    // step stops at 5, the last table entry, until READY or applyPreferences resets it.
    m_reconnectTimer->start(backoffDelayMs(m_backoffStep));
    if (m_backoffStep <= 4)
        ++m_backoffStep;
}

void DiscordPresence::writeFrame(quint32 op, const QByteArray& payload) {
    if (!m_socket || m_socket->state() != QLocalSocket::ConnectedState)
        return;
    m_socket->write(encodeFrame(op, payload));
}

void DiscordPresence::onConnected() {
    // Bytes left from an earlier connection would shift every frame boundary of this one. m_ready
    // stays false until the client answers READY, so no activity is sent before the handshake is
    // accepted.
    m_rxBuffer.clear();
    m_ready = false;
    const QJsonObject handshake{{QStringLiteral("v"), 1}, {QStringLiteral("client_id"), applicationId()}};
    writeFrame(Handshake, QJsonDocument(handshake).toJson(QJsonDocument::Compact));
}

void DiscordPresence::onReadyRead() {
    if (!m_socket)
        return;
    m_rxBuffer.append(m_socket->readAll());
    // One read may carry several frames or only part of one. The state is checked on each round
    // because handleFrame can abort the socket; the remaining bytes are then discarded below.
    while (m_socket && m_socket->state() == QLocalSocket::ConnectedState) {
        WireFrame frame;
        const FrameRead read = takeFrame(m_rxBuffer, &frame);
        if (read == FrameRead::NeedMore)
            return;
        if (read == FrameRead::Oversized) {
            logFormatted(LogLevel::Warn, "presence: oversized frame ({} bytes) — dropping the connection", frame.length);
            m_socket->abort();
            return;
        }
        handleFrame(frame.op, frame.payload);
    }
    m_rxBuffer.clear();
}

void DiscordPresence::handleFrame(quint32 op, const QByteArray& payload) {
    const IncomingFrame in = readIncoming(op, payload);
    switch (in.kind) {
    case Incoming::Ready:
        // A new session knows nothing of earlier activity, so the last payload and push time are
        // cleared and the first push goes out at once.
        m_ready = true;
        m_backoffStep = 0;
        m_lastPayload.clear();
        m_lastPushMs = 0;
        logFormatted(LogLevel::Info, "presence: discord ready");
        if (!m_stopped)
            pushThrottled();
        return;
    case Incoming::Error:
        logFormatted(LogLevel::Warn, "presence: discord error {} — {}", in.code, in.message.toStdString());
        return;
    case Incoming::Closed:
        logFormatted(LogLevel::Info, "presence: discord closed the channel (code {})", in.code);
        // A close before READY means the handshake was turned down, and trying other slots or
        // waiting would repeat it. A close after READY counts as an ordinary drop and is retried
        // after a pause.
        if (!m_ready) {
            m_refused = true;
            logFormatted(LogLevel::Warn, "presence: handshake refused — not retrying this session");
        }
        if (m_socket)
            m_socket->abort();
        // The abort may already have reported the drop through the socket's signal; m_dropPending
        // makes the second report harmless.
        onDrop();
        return;
    case Incoming::Ping:
        // The answer carries the ping's own payload back unchanged.
        writeFrame(Pong, payload);
        return;
    case Incoming::Other:
        return;
    }
}

void DiscordPresence::onDrop() {
    // m_ready must fall at once so that nothing more is pushed, but handleDrop runs later and
    // still has to know whether a working session was lost; m_wasReady carries that over.
    if (m_ready) {
        m_ready = false;
        m_wasReady = true;
    }
    m_throttleTimer->stop();
    if (m_stopped || m_refused || m_dropPending)
        return;
    m_dropPending = true;
    // Socket errors arrive in bursts and inside the socket's own calls: one handling, later.
    QTimer::singleShot(0, this, &DiscordPresence::handleDrop);
}

void DiscordPresence::handleDrop() {
    m_dropPending = false;
    if (m_stopped || m_refused)
        return;
    // No session on this slot, so the next one is tried without delay. Losing a working session
    // instead leads to a pause and a walk from slot 0.
    if (!m_wasReady) {
        tryNextSlot();
        return;
    }
    m_wasReady = false;
    logFormatted(LogLevel::Info, "presence: discord connection dropped");
    m_slotIndex = 0;
    if (dpEnabledSetting() && !m_reconnectTimer->isActive())
        startPause();
}

// A push time of 0 means none yet, so it passes directly. With the last push at 100000 and now at
// 104000, the timer is set to 11000 ms.
void DiscordPresence::pushThrottled() {
    const qint64 now = nowMs();
    if (m_lastPushMs != 0 && now < m_lastPushMs + kMinPushSpacingMs) {
        // A running timer is left as it is, so a stream of changes cannot keep postponing the
        // push. pushNow reads the state when it fires, so the latest panel and symbol win.
        if (!m_throttleTimer->isActive())
            m_throttleTimer->start(int(m_lastPushMs + kMinPushSpacingMs - now));
        return;
    }
    pushNow();
}

void DiscordPresence::pushNow() {
    // Checked here as well because the throttle timer calls this directly.
    if (!m_ready || m_stopped)
        return;
    const QByteArray activity =
        QJsonDocument(buildActivity(m_surface, m_symbol, contextShared(), m_startSecs)).toJson(QJsonDocument::Compact);
    // Only the activity is compared, since the nonce makes each full message different. Returning
    // before m_lastPushMs is updated means a skipped repeat does not delay the next real change.
    if (activity == m_lastPayload)
        return;
    m_lastPayload = activity;
    m_lastPushMs = nowMs();
    QJsonObject args{{QStringLiteral("pid"), QCoreApplication::applicationPid()},
                     {QStringLiteral("activity"), QJsonDocument::fromJson(activity).object()}};
    const QJsonObject message{{QStringLiteral("cmd"), QStringLiteral("SET_ACTIVITY")},
                              {QStringLiteral("args"), args},
                              {QStringLiteral("nonce"), QUuid::createUuid().toString(QUuid::WithoutBraces)}};
    writeFrame(Frame, QJsonDocument(message).toJson(QJsonDocument::Compact));
}

// Compares surfaces, not titles: moving from "Chart" to "Quad Chart" stays Charting and pushes
// nothing. A change made while disconnected is kept and sent on READY.
void DiscordPresence::setActivePanel(const QString& title) {
    const Surface next = surfaceForPanel(title);
    if (next == m_surface)
        return;
    m_surface = next;
    if (m_ready && !m_stopped)
        pushThrottled();
}

void DiscordPresence::setActiveSymbol(const QString& symbol) {
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    // Without shared context, or when the symbol is rejected, the activity may come out unchanged,
    // and pushNow then sends nothing.
    if (m_ready && !m_stopped)
        pushThrottled();
}

void DiscordPresence::teardown(bool clearActivity) {
    // Comes first so that the drop reported by the abort below schedules no reconnect.
    m_stopped = true;
    m_reconnectTimer->stop();
    m_throttleTimer->stop();
    if (m_socket) {
        // A null activity clears what the profile shows. This must happen while m_ready still
        // holds and the socket is connected.
        if (clearActivity && m_ready && m_socket->state() == QLocalSocket::ConnectedState) {
            const QJsonObject args{{QStringLiteral("pid"), QCoreApplication::applicationPid()},
                                   {QStringLiteral("activity"), QJsonValue::Null}};
            const QJsonObject message{{QStringLiteral("cmd"), QStringLiteral("SET_ACTIVITY")},
                                      {QStringLiteral("args"), args},
                                      {QStringLiteral("nonce"), QUuid::createUuid().toString(QUuid::WithoutBraces)}};
            writeFrame(Frame, QJsonDocument(message).toJson(QJsonDocument::Compact));
            // abort discards unsent bytes, so the clearing frame gets up to 200 ms to leave. The
            // calling thread blocks for that time.
            m_socket->waitForBytesWritten(kClearFrameWaitMs);
        }
        m_socket->abort();
    }
    // Reset after the abort, because onDrop may have set m_wasReady during it, and a later start
    // would take that for a lost session.
    m_ready = false;
    m_wasReady = false;
    m_rxBuffer.clear();
    m_lastPayload.clear();
    m_lastPushMs = 0;
}

} // namespace quorvane
