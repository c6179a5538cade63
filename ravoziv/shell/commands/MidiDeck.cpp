// The MIDI deck; see MidiDeck.h. Everything but the enqueue entry runs on the GUI thread, and
// the queue lock is held only to move raw events in or out: commands, signals and logging
// always run outside it.
#include "shell/commands/MidiDeck.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

#include "core/Logging.h"
#include "core/StoredFile.h"
#include "shell/commands/CommandRegistry.h"

namespace quorvane {
namespace {

// Raw MIDI messages are stamped and queued by the enqueue entry, then drained in batches and
// decoded into presses and releases. A press either completes a learn, holds the dead-man or runs
// the bound command, and trade commands must pass a chain of checks first. The held state ties the
// parts together: it is dropped on overflow, timeout, learning, device close and removal of its
// binding, so a lost release cannot leave it on. Bindings and settings are kept in a JSON file
// that is rewritten on each change, and a file that could not be read is moved aside before the
// first write.
constexpr int kMdMinCeilingMs = 2000;
constexpr int kMdMaxCeilingMs = 300000;
constexpr char kMdDeckFileName[] = "midi_deck.json";
// A deck of pads is a few kilobytes; a file far past that is not one and is not read whole.
constexpr qint64 kMdMaxDeckFileBytes = 1024 * 1024;

int64_t mdSteadyMs() {
    // Initialising a function-local static is thread-safe in C++, which matters because the
    // enqueue entry may be the first caller, from another thread.
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // Offset so that a fresh process never reads 0, which means "released" for held-since.
    return started.elapsed() + 1;
}

std::string mdText(const QString& s) { return s.toStdString(); }

// A decimal integer within [lo, hi] and nothing else ("+1", " 1" and "01x" fail).
bool mdStrictInt(const QString& text, int lo, int hi, int* out) {
    // Four digits at most, so toInt cannot overflow. Leading zeros pass: "0016" reads as 16. On
    // failure *out keeps its old value.
    if (text.isEmpty() || text.size() > 4)
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    const int value = text.toInt();
    if (value < lo || value > hi)
        return false;
    *out = value;
    return true;
}

} // namespace

// Channels are 0 to 15 inside and 1 to 16 in text, with -1 written as "*". Note 36 on inner
// channel 9 becomes "note:10:36". The saved file uses this form, so it must stay readable by
// fromToken.
QString MidiSignal::token() const {
    const QString kindText = kind == MidiMsgKind::Note ? QStringLiteral("note") : QStringLiteral("cc");
    const QString channelText = channel < 0 ? QStringLiteral("*") : QString::number(channel + 1);
    return kindText + QLatin1Char(':') + channelText + QLatin1Char(':') + QString::number(number);
}

// The inverse of token(). A failed parse can return a partly filled signal, for example with kind
// and channel set but no valid number, so callers must look at ok and not at the result.
MidiSignal MidiSignal::fromToken(const QString& token, bool* ok) {
    if (ok)
        *ok = false;
    MidiSignal s;
    // Empty parts are kept so that "note:1:36:" counts four parts and fails instead of passing as
    // a good token.
    const QStringList parts = token.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    if (parts.size() != 3)
        return s;
    if (parts[0] == QLatin1String("note"))
        s.kind = MidiMsgKind::Note;
    else if (parts[0] == QLatin1String("cc"))
        s.kind = MidiMsgKind::ControlChange;
    else
        return s;
    int channel = 0;
    if (parts[1] == QLatin1String("*"))
        s.channel = -1;
    else if (mdStrictInt(parts[1], 1, 16, &channel))
        s.channel = channel - 1;
    else
        return s;
    if (!mdStrictInt(parts[2], 0, 127, &s.number))
        return s;
    if (ok)
        *ok = true;
    return s;
}

QString MidiSignal::display() const {
    return QStringLiteral("%1 %2 · CH %3")
        .arg(kind == MidiMsgKind::Note ? QStringLiteral("NOTE") : QStringLiteral("CC"))
        .arg(number)
        .arg(channel < 0 ? QStringLiteral("ANY") : QString::number(channel + 1));
}

MidiDeck& MidiDeck::instance() {
    // Never destroyed: a QObject torn down after the application object would touch Qt's
    // per-thread data that is gone. Its destructor has nothing to report anyway.
    static MidiDeck* deck = new MidiDeck;
    return *deck;
}

// Off until its file says otherwise, and says so before the first load.
MidiDeck::MidiDeck() : m_statusText(QStringLiteral(QT_TR_NOOP("MIDI input is off"))) { m_lastControllerValue.fill(-1); }

MidiDeck::~MidiDeck() {
    // Forgets the device and the hold without a log line or a signal.
    m_deviceHandle = nullptr;
    m_openDeviceName.clear();
    m_deadManHeld = false;
}

// The enqueue entry calls this too, so an injected clock must tolerate being called from that
// thread.
int64_t MidiDeck::nowMs() const { return m_clock ? m_clock() : mdSteadyMs(); }

// A process without a GUI application counts as active, since it has no window that could lose the
// focus.
bool MidiDeck::applicationActive() const {
    if (m_activeProbe)
        return m_activeProbe();
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return !gui || QGuiApplication::applicationState() == Qt::ApplicationActive;
}

// The environment variable replaces the whole path and no folder is created for it. With no data
// folder, the bare name resolves against the working directory.
QString MidiDeck::filePath() const {
    const QString overridden = qEnvironmentVariable("QUORVANE_MIDIDECK_FILE");
    if (!overridden.isEmpty())
        return overridden;
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (dir.isEmpty())
        return QString::fromLatin1(kMdDeckFileName);
    QDir().mkpath(dir);
    return QDir(dir).filePath(QString::fromLatin1(kMdDeckFileName));
}

// Clamps, then rounds to the nearest second: 2499 gives 2000, 2500 gives 3000 and 500 gives 2000.
// Whole seconds keep the figure in the timeout message exact.
int MidiDeck::normalizeHoldCeilingMs(int ms) {
    int64_t v = std::clamp<int64_t>(ms, kMdMinCeilingMs, kMdMaxCeilingMs);
    v = ((v + 500) / 1000) * 1000;
    return static_cast<int>(std::clamp<int64_t>(v, kMdMinCeilingMs, kMdMaxCeilingMs));
}

void MidiDeck::load() {
    // Closing first releases the hold and empties the queue, so input from before the reload
    // cannot act on the new bindings.
    if (isDeviceOpen())
        closeDevice(QStringLiteral(QT_TR_NOOP("reloading the deck's settings")), false);
    m_bindings.clear();
    m_lastControllerValue.fill(-1);

    m_keepUnreadableFile = false;
    QByteArray bytes;
    QString refusal;
    const StoredFileRead read = readStoredFile(filePath(), kMdMaxDeckFileBytes, &bytes, &refusal);
    if (read == StoredFileRead::Refused || read == StoredFileRead::Unreadable) {
        logFormatted(LogLevel::Warn, "midi: {}", mdText(refusal));
        logFormatted(LogLevel::Warn, "{}", "midi: midi_deck.json unreadable — starting with no bindings");
        // Makes the next save move this file aside first; otherwise saving the now empty bindings
        // would overwrite what the user may still want to recover.
        m_keepUnreadableFile = true;
    } else if (read == StoredFileRead::Ok) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            logFormatted(LogLevel::Warn, "{}", "midi: midi_deck.json unreadable — starting with no bindings");
            m_keepUnreadableFile = true;
        } else {
            const QJsonObject o = doc.object();
            const QJsonValue enabled = o.value(QStringLiteral("enabled"));
            // Only a JSON true switches the input on; 1 or "true" leaves it off.
            m_enabled = enabled.isBool() && enabled.toBool();
            m_deviceName = o.value(QStringLiteral("device")).toString();
            const QJsonValue ceiling = o.value(QStringLiteral("holdCeilingMs"));
            const double c = ceiling.toDouble();
            // Converting a double outside the int range is undefined in C++, so range and
            // wholeness are tested before the cast. 2500 is accepted and rounds to 3000, while
            // 2500.5 falls back to the default.
            const bool whole = ceiling.isDouble() && c == std::trunc(c) && std::fabs(c) < 2147483648.0;
            m_holdCeilingMs = normalizeHoldCeilingMs(whole ? static_cast<int>(c) : kDefaultHoldCeilingMs);
            for (const QJsonValue& item : o.value(QStringLiteral("bindings")).toArray()) {
                const QJsonObject b = item.toObject();
                const QString tokenText = b.value(QStringLiteral("signal")).toString();
                bool ok = false;
                const MidiSignal signal = MidiSignal::fromToken(tokenText, &ok);
                if (!ok) {
                    logFormatted(LogLevel::Warn, "midi: dropping unreadable binding \"{}\"", mdText(tokenText));
                    // One bad entry costs only itself; the rest of the deck still loads.
                    continue;
                }
                MidiBinding binding;
                binding.signal = signal;
                // Any other role, or none, is read as a command binding, which then needs a
                // command id to be kept.
                binding.deadMan = b.value(QStringLiteral("role")).toString() == QLatin1String("deadman");
                binding.command = b.value(QStringLiteral("command")).toString();
                if (binding.deadMan) {
                    if (signal.kind != MidiMsgKind::Note) {
                        logFormatted(LogLevel::Warn,
                                     "midi: dropping dead-man binding on \"{}\" — only a note pad can be the dead-man",
                                     mdText(signal.token()));
                        continue;
                    }
                } else if (binding.command.isEmpty()) {
                    // A binding with neither role nor command could do nothing, so it is skipped
                    // without a warning.
                    continue;
                } else if (isArmCommand(binding.command)) {
                    // bind() refuses these as well, but the file can be edited by hand, so the
                    // rule has to hold here too.
                    logFormatted(LogLevel::Warn,
                                 "midi: dropping binding to \"{}\" — the deck never dispatches an arm command",
                                 mdText(binding.command));
                    continue;
                }
                m_bindings.append(binding);
            }
        }
    }
    // Needed even when no device was open: the pad that started a hold may no longer be the
    // dead-man. It does nothing when the hold is already released.
    setDeadManHeld(false, QStringLiteral(QT_TR_NOOP("deck reloaded")));
    if (m_enabled && !m_deviceName.isEmpty())
        openDevice();
    else if (m_enabled)
        m_statusText = QStringLiteral(QT_TR_NOOP("no device selected"));
    else
        m_statusText = QStringLiteral(QT_TR_NOOP("MIDI input is off"));
}

// Returns true when the path is free for a new file. The flag is cleared only then, so after a
// failed rename each later save tries again.
bool MidiDeck::keepUnreadableFileAside() const {
    const QString path = filePath();
    // The file is already gone, so there is nothing to preserve.
    if (!QFileInfo::exists(path)) {
        m_keepUnreadableFile = false;
        return true;
    }
    const QString aside = unusedRejectedName(path);
    if (!QFile::rename(path, aside)) {
        logFormatted(LogLevel::Warn, "midi: could not keep the unreadable \"{}\" aside — it is left as it is",
                     mdText(path));
        logFormatted(LogLevel::Warn, "{}",
                     "midi: could not write midi_deck.json — bindings will not survive this session");
        // The caller gives up its save on this, which leaves the unreadable file in place.
        return false;
    }
    m_keepUnreadableFile = false;
    logFormatted(LogLevel::Warn, "midi: kept the unreadable deck as \"{}\"", mdText(aside));
    return true;
}

bool MidiDeck::save() const {
    QJsonArray bindings;
    for (const MidiBinding& b : m_bindings) {
        QJsonObject o{{QStringLiteral("signal"), b.signal.token()},
                      {QStringLiteral("role"), b.deadMan ? QStringLiteral("deadman") : QStringLiteral("command")}};
        // A dead-man runs nothing, so no command is written for it; load() recognises it by role
        // alone.
        if (!b.deadMan)
            o.insert(QStringLiteral("command"), b.command);
        bindings.append(o);
    }
    const QJsonObject root{{QStringLiteral("version"), 1},
                           {QStringLiteral("enabled"), m_enabled},
                           {QStringLiteral("device"), m_deviceName},
                           {QStringLiteral("holdCeilingMs"), m_holdCeilingMs},
                           {QStringLiteral("bindings"), bindings}};
    // A save file, so that a crash or a full disk mid-write never leaves a torn deck behind.
    // Unbuffered, so that a short write is seen here: the buffered path can hand a partly
    // written temporary file to the commit as if it were whole.
    if (m_keepUnreadableFile && !keepUnreadableFileAside())
        return false;
    QSaveFile file(filePath());
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    // The order of the tests matters: the commit runs only after a complete write. On an earlier
    // failure the save file discards its temporary copy and the previous deck stays.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size() ||
        !commitWhole(file)) {
        logFormatted(LogLevel::Warn, "{}",
                     "midi: could not write midi_deck.json — bindings will not survive this session");
        return false;
    }
    return true;
}

void MidiDeck::setEnabled(bool on) {
    if (on == m_enabled)
        return;
    m_enabled = on;
    save();
    if (on) {
        openDevice();
    } else {
        closeDevice(QStringLiteral(QT_TR_NOOP("MIDI input switched off")), false);
        // closeDevice() leaves the status text alone, so it is set here.
        m_statusText = QStringLiteral(QT_TR_NOOP("MIDI input is off"));
    }
}

void MidiDeck::setDeviceName(const QString& name) {
    if (name == m_deviceName)
        return;
    // The close reports the name of the device that was open, not the selected one, so listeners
    // hear about the old device.
    closeDevice(QStringLiteral(QT_TR_NOOP("switching input device")), false);
    m_deviceName = name;
    save();
    if (m_enabled)
        openDevice();
}

void MidiDeck::setHoldCeilingMs(int ms) {
    const int normalized = normalizeHoldCeilingMs(ms);
    // Compared after rounding, so 10200 on a ceiling of 10000 changes nothing and writes no file.
    // A new ceiling also applies to a hold in progress, at its next check.
    if (normalized == m_holdCeilingMs)
        return;
    m_holdCeilingMs = normalized;
    save();
}

void MidiDeck::openDevice() {
    // An open device keeps its status text.
    if (isDeviceOpen())
        return;
    m_statusText.clear();
    if (m_enabled && !m_deviceName.isEmpty())
        m_statusText = QStringLiteral(QT_TR_NOOP("MIDI input is only available on Windows"));
    else if (m_enabled)
        m_statusText = QStringLiteral(QT_TR_NOOP("no device selected"));
    else
        m_statusText = QStringLiteral(QT_TR_NOOP("MIDI input is off"));
}

// The release and the emptied queue happen even when no device is open; only the log line and
// deviceClosed depend on one.
void MidiDeck::closeDevice(const QString& reason, bool keepTimer) {
    // Once the device is closed its release message can no longer arrive, so the hold must end
    // here. Listeners hear of the release before the close.
    setDeadManHeld(false, reason);
    m_keepTimer = keepTimer;
    // Copied because the member is cleared before the log line and the signal need the name.
    const QString wasOpen = m_openDeviceName;
    m_deviceHandle = nullptr;
    m_openDeviceName.clear();
    m_openDeviceIndex = -1;
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        // Presses left from this device must not run after another one is opened.
        m_queue.clear();
        m_overflow = false;
    }
    if (!wasOpen.isEmpty()) {
        logFormatted(LogLevel::Info, "midi: closed \"{}\" — {}", mdText(wasOpen), mdText(reason));
        emit deviceClosed(wasOpen, reason);
    }
}

void MidiDeck::shutdown() { closeDevice(QStringLiteral(QT_TR_NOOP("terminal shutting down")), false); }

bool MidiDeck::bind(const MidiSignal& signal, const QString& commandId) {
    if (commandId.isEmpty())
        return false;
    if (isArmCommand(commandId)) {
        logFormatted(LogLevel::Warn, "midi: refused to bind arm command \"{}\"", mdText(commandId));
        return false;
    }
    // Runs backwards because a removal shifts the later entries down. If the signal was the
    // dead-man, its removal also releases the hold, and trade pads are then refused until a new
    // dead-man is mapped.
    for (qsizetype i = m_bindings.size() - 1; i >= 0; --i)
        if (m_bindings.at(i).signal == signal)
            removeBindingAt(i);
    m_bindings.append(MidiBinding{signal, false, commandId});
    save();
    emit bindingsChanged();
    return true;
}

// Leaves exactly one dead-man: every earlier one goes, along with whatever was bound to this
// signal. Replacing it while held releases the hold, so the new pad has to be pressed.
bool MidiDeck::bindDeadMan(const MidiSignal& signal) {
    if (signal.kind != MidiMsgKind::Note) {
        logFormatted(LogLevel::Warn, "midi: refused dead-man binding on \"{}\" — not a note control",
                     mdText(signal.token()));
        return false;
    }
    for (qsizetype i = m_bindings.size() - 1; i >= 0; --i)
        if (m_bindings.at(i).deadMan || m_bindings.at(i).signal == signal)
            removeBindingAt(i);
    m_bindings.append(MidiBinding{signal, true, QString()});
    save();
    emit bindingsChanged();
    return true;
}

void MidiDeck::unbind(const MidiSignal& signal) {
    bool removed = false;
    for (qsizetype i = m_bindings.size() - 1; i >= 0; --i) {
        if (m_bindings.at(i).signal == signal) {
            removeBindingAt(i);
            removed = true;
        }
    }
    // One write and one signal however many entries went, and none when nothing matched.
    if (removed) {
        save();
        emit bindingsChanged();
    }
}

void MidiDeck::clearBindings() {
    if (m_bindings.isEmpty())
        return;
    // Clearing bypasses removeBindingAt(), so the release it would have made is done here.
    setDeadManHeld(false, QStringLiteral(QT_TR_NOOP("bindings cleared")));
    m_bindings.clear();
    save();
    emit bindingsChanged();
}

void MidiDeck::removeBindingAt(qsizetype index) {
    if (index < 0 || index >= m_bindings.size())
        return;
    // The release has to come with the removal: later release messages from this pad would find no
    // dead-man binding, and the hold would last until the ceiling.
    if (m_bindings.at(index).deadMan)
        setDeadManHeld(false, QStringLiteral(QT_TR_NOOP("dead-man pad unmapped")));
    m_bindings.removeAt(index);
}

bool MidiDeck::hasDeadMan() const {
    return std::any_of(m_bindings.begin(), m_bindings.end(), [](const MidiBinding& b) { return b.deadMan; });
}

// Returns the first one in list order; with none mapped it returns false and leaves *out
// untouched.
bool MidiDeck::deadManSignal(MidiSignal* out) const {
    for (const MidiBinding& b : m_bindings) {
        if (b.deadMan) {
            if (out)
                *out = b.signal;
            return true;
        }
    }
    return false;
}

// Gives the same verdict as bindDeadMan(), with a reason that can be shown to the user. Accepting
// clears any old text in *reason.
bool MidiDeck::canBeDeadMan(const MidiSignal& signal, QString* reason) {
    if (signal.kind == MidiMsgKind::Note) {
        if (reason)
            reason->clear();
        return true;
    }
    if (reason)
        *reason = QStringLiteral(
            QT_TR_NOOP("the dead-man has to be a pad that sends notes. That control sends a value, and a "
                       "value can stay up on its own — a dead-man that can be left held is not a dead-man. "
                       "Map it to a command instead."));
    return false;
}

// A prefix test, so every id beginning this way is refused. These ids also count as trade
// commands, which is why onPress() asks this first.
bool MidiDeck::isArmCommand(const QString& commandId) { return commandId.startsWith(QLatin1String("trade.arm")); }

bool MidiDeck::isTradeCommand(const QString& commandId) { return commandId.startsWith(QLatin1String("trade.")); }

void MidiDeck::beginLearn() {
    // Releases are ignored while learning, so a hold carried into it would miss its own release.
    setDeadManHeld(false, QStringLiteral(QT_TR_NOOP("learning a new pad")));
    m_learning = true;
}

void MidiDeck::enqueueFromCallbackForWin32(uint8_t status, uint8_t data1, uint8_t data2) {
    // Stamped before the lock is taken, so time spent waiting for it counts towards the age of the
    // press.
    const int64_t arrival = nowMs();
    std::lock_guard<std::mutex> lock(m_queueLock);
    // When full, the new event is dropped and only the fact is kept. Nobody can tell later whether
    // it was the dead-man's release, so the drain treats any loss as one.
    if (m_queue.size() >= static_cast<size_t>(kQueueCapacity)) {
        m_overflow = true;
        return;
    }
    m_queue.push_back(RawEvent{status, data1, data2, arrival});
}

int MidiDeck::queuedForTest() const {
    std::lock_guard<std::mutex> lock(m_queueLock);
    return static_cast<int>(m_queue.size());
}

void MidiDeck::drainQueue() {
    // A command can run its own event loop and end up here again. The nested call returns at once,
    // so events keep their order and the batch in progress is finished first.
    if (m_draining)
        return;
    m_draining = true;
    // The destructor resets the flag on every way out, including the early return after an
    // overflow.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{m_draining};

    std::vector<RawEvent> batch;
    bool overflowed = false;
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        overflowed = m_overflow;
        m_overflow = false;
        if (overflowed) {
            // With events missing, the rest cannot be trusted to pair up, so all of it goes, and
            // presses that had been queued do not run.
            m_queue.clear();
        } else {
            // Takes at most one batch; the remainder stays queued, in order, for the next call.
            const size_t n = std::min(m_queue.size(), static_cast<size_t>(kDrainBatch));
            batch.assign(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(n));
            m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(n));
        }
    }
    if (overflowed) {
        logFormatted(LogLevel::Warn, "{}", "midi: input overflow — releasing dead-man");
        setDeadManHeld(false, QStringLiteral(QT_TR_NOOP("input overflow — press the pad again")));
        return;
    }
    for (const RawEvent& e : batch) {
        // Read anew for each event, because a command run by the previous one may have taken a
        // long time.
        const int64_t now = nowMs();
        // Checked before the event, so a trade pad pressed after the hold ran out is refused even
        // within the same batch.
        enforceHoldCeiling(now);
        const int channel = e.status & 0x0F;
        bool press = false;
        bool release = false;
        MidiMsgKind kind = MidiMsgKind::Note;
        switch (e.status & 0xF0) {
        case 0x80:
            release = true;
            break;
        // By MIDI convention a note-on with velocity 0 is a note-off, and many keyboards send it
        // that way.
        case 0x90:
            (e.data2 == 0 ? release : press) = true;
            break;
        case 0xB0: {
            kind = MidiMsgKind::ControlChange;
            // Each channel has 128 slots: controller 7 on inner channel 2 uses slot 2 * 128 + 7 =
            // 263.
            const int index = channel * 128 + e.data1;
            if (index < 0 || index >= static_cast<int>(m_lastControllerValue.size()))
                break;
            const int previous = m_lastControllerValue[static_cast<size_t>(index)];
            m_lastControllerValue[static_cast<size_t>(index)] = e.data2;
            // An unknown previous value (-1) neither presses nor releases: a knob's first
            // report after a load says where it stands, not that it was moved.
            press = e.data2 > 63 && previous >= 0 && previous <= 63;
            // Only crossing the middle counts. For 10, 100, 120, 5 the result is a press at 100,
            // nothing at 120 and a release at 5.
            release = e.data2 <= 63 && previous >= 64;
            break;
        }
        default:
            break;
        }
        // Releases have no age limit: a late one must still end the hold, whereas a late press
        // could fire a command the user no longer expects.
        if (release) {
            onRelease(kind, channel, e.data1);
        } else if (press) {
            const int64_t age = now - e.arrivalMs;
            if (age < kStalePressMs)
                onPress(kind, channel, e.data1);
            else
                logFormatted(LogLevel::Warn,
                             "midi: dropped a stale press ({} ms old) — the terminal was blocked when it arrived", age);
        }
    }
    // Covers a drain without events too, so a held pad that sends nothing more still times out
    // when the queue is polled.
    enforceHoldCeiling(nowMs());
}

void MidiDeck::setDeadManHeld(bool held, const QString& reason) {
    // A repeated press while held stops here, so it does not restart the hold time; only a release
    // and a new press do.
    if (held == m_deadManHeld)
        return;
    // State and start time are set before the signal, so a listener that asks sees the new values.
    m_deadManHeld = held;
    m_heldSinceMs = held ? nowMs() : 0;
    logFormatted(LogLevel::Info, "midi: dead-man {}{}{}", held ? "HELD" : "RELEASED", reason.isEmpty() ? "" : " — ",
                 mdText(reason));
    emit deadManChanged(held, reason);
}

void MidiDeck::enforceHoldCeiling(int64_t now) {
    // The ceiling itself is still allowed: held since 5000 with a ceiling of 10000, it lasts at
    // 15000 and ends at 15001.
    if (m_deadManHeld && now - m_heldSinceMs > m_holdCeilingMs)
        setDeadManHeld(
            false,
            QStringLiteral(QT_TR_NOOP("held past the %1s ceiling — press it again")).arg(m_holdCeilingMs / 1000));
}

// The exact channel wins over "*" wherever it stands in the list. With note:*:36 before note:3:36,
// a press on inner channel 2 gets the second and one on channel 5 the first. The pointer goes
// stale as soon as the bindings change.
const MidiBinding* MidiDeck::findBinding(MidiMsgKind kind, int channel, int number) const {
    const MidiBinding* anyChannel = nullptr;
    for (const MidiBinding& b : m_bindings) {
        if (b.signal.kind != kind || b.signal.number != number)
            continue;
        if (b.signal.channel == channel)
            return &b;
        if (b.signal.channel == -1 && !anyChannel)
            anyChannel = &b;
    }
    return anyChannel;
}

void MidiDeck::onRelease(MidiMsgKind kind, int channel, int number) {
    if (m_learning)
        return;
    const MidiBinding* binding = findBinding(kind, channel, number);
    // Only the dead-man cares about releases; a command pad acts on its press alone.
    if (binding && binding->deadMan)
        setDeadManHeld(false, QString());
}

void MidiDeck::refuse(const QString& commandId, const QString& reason) { emit commandRefused(commandId, reason); }

void MidiDeck::onPress(MidiMsgKind kind, int channel, int number) {
    if (m_learning) {
        // Cleared before the signal, so a listener may start another learn at once. The press is
        // used up: it runs nothing even if the pad is already bound.
        m_learning = false;
        const MidiSignal signal{kind, channel, number};
        emit learned(signal.token(), signal.display());
        return;
    }
    const MidiBinding* binding = findBinding(kind, channel, number);
    if (!binding)
        return;
    if (binding->deadMan) {
        setDeadManHeld(true, QString());
        return;
    }
    // A copy: running the command may change the bindings.
    const QString command = binding->command;
    if (command.isEmpty())
        return;
    // The last guard, at the moment of use, whatever way the binding got into the list.
    if (isArmCommand(command))
        return refuse(command, QStringLiteral(QT_TR_NOOP(
                                   "hardware cannot arm the terminal — ARM stays a deliberate click on the ladder")));
    const bool trade = isTradeCommand(command);
    // The checks run from what the user can fix at the deck to the terminal's own gate, so the
    // first refusal names the most direct cause. Other commands need no dead-man and skip them
    // all.
    if (trade) {
        if (!hasDeadMan())
            return refuse(command,
                          QStringLiteral(QT_TR_NOOP(
                              "no dead-man pad is mapped — a trade pad only sends while the dead-man is held")));
        if (!m_deadManHeld)
            return refuse(command, QStringLiteral(QT_TR_NOOP("hold the dead-man pad to send trade commands")));
        if (!applicationActive())
            return refuse(
                command, QStringLiteral(QT_TR_NOOP("the terminal is not the active window — trade pads only send while "
                                                   "you are on it")));
        // Without a gate trade commands are refused, not let through.
        if (!m_tradeGate) {
            logFormatted(LogLevel::Warn, "{}", "midi: trade id refused — no TradeGate installed (wiring bug)");
            return refuse(command, QStringLiteral(QT_TR_NOOP(
                                       "the deck is not wired to the terminal's ARM gate — nothing was sent")));
        }
        QString reason;
        // Asked last, so it sees only commands that passed every check of the deck itself.
        if (!m_tradeGate(command, &reason))
            return refuse(command,
                          reason.isEmpty() ? QStringLiteral(QT_TR_NOOP("the terminal's ARM gate refused it")) : reason);
    }
    // A saved binding can outlive its command, so the id is looked up at press time and the user
    // is told.
    if (!CommandRegistry::instance().contains(command))
        return refuse(command, QStringLiteral(QT_TR_NOOP("\"%1\" is not a command in this build")).arg(command));
    // A command that fails is said by the registry; the pad fired nothing.
    if (!CommandRegistry::instance().exec(command))
        return;
    if (trade)
        logFormatted(LogLevel::Info, "midi: dispatched trade command {} (dead-man held)", mdText(command));
    // Reached only when the command ran, so each press that finds a command ends in commandFired,
    // in commandRefused or in a failure the registry reports.
    emit commandFired(command);
}

} // namespace quorvane
