// The event log writes into a temporary folder of the run, never into the trader's sessions;
// the message log is cleared before and after, so the run leaves nothing in either.
#include "app/switches/SessionLogSwitch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/switches/SelfTestSwitch.h"
#include "core/MessageLog.h"
#include "core/SessionEventLog.h"
#include "journal/gallery/VoiceNoteWriter.h"
#include "selftest/HarnessCheckPrinter.h"
#include "selftest/HarnessExit.h"
#include "selftest/HarnessSandbox.h"

namespace quorvane::switches {

// Drives the two process-wide logs with fixed input and compares exact counts. The event log part
// comes first and needs its session opened before anything is recorded; the message log part is
// independent of it. A failed check is counted and the run goes on, so one call reports the state
// of both logs.
int runSessionLogTest(const SelfTestRun&) {
    const QString base = usableTemporaryPath();
    QTemporaryDir dir(base.isEmpty() ? QString() : base + QStringLiteral("/quorvane-sessionlog-XXXXXX"));
    // The base is tested on its own because QTemporaryDir falls back to its default template when
    // given an empty one, and would then be valid somewhere other than the folder asked for.
    if (base.isEmpty() || !dir.isValid()) {
        std::fprintf(stderr, "sessionlogtest: no scratch folder under the temporary folder; refusing to run\n");
        return harness::kExitSandboxUnavailable;
    }
    HarnessCheckPrinter print(QStringLiteral("sessionlogtest"), QString());
    SessionEventLog& log = SessionEventLog::instance();
    const QString folder = dir.filePath(QStringLiteral("sessions"));
    // The session has to begin before the first record(), and the check ties its directory to the
    // run's folder by prefix, because the log picks the name below that folder itself.
    log.beginSession(1000, folder);
    print.check(QDir(log.sessionDir()).exists() && log.sessionDir().startsWith(folder),
                QStringLiteral("session dir created"));

    // Fills in only the last price of the context. Bid and ask keep their defaults, and the check
    // for absent values further down depends on that.
    const auto event = [](int64_t t, SessionEventKind kind, const char* sym, const char* detail, double last) {
        SessionEvent e;
        e.tMs = t;
        e.kind = kind;
        e.sym = QString::fromLatin1(sym);
        e.detail = QString::fromUtf8(detail);
        e.ctx.last = last;
        return e;
    };
    const double nan = std::nan("");
    // Three ES events and one NQ event at 1000, 2000, 3000 and 4000 ms give each query its own
    // answer: 4 unfiltered, 3 for ES, 2 for the window from 1500 to 3500 (the events at 2000 and
    // 3000).
    log.record(event(1000, SessionEventKind::Arm, "ES", "armed", nan));
    log.record(event(2000, SessionEventKind::OrderSubmit, "ES", "BUY 2 @ 5001.25", 5001.25));
    log.record(event(3000, SessionEventKind::SymbolSwitch, "NQ", "-> NQ", nan));
    log.record(event(4000, SessionEventKind::Flatten, "ES", "flat", nan));
    print.check(log.eventsInRange(0, 10000).size() == 4, QStringLiteral("4 events recorded"));
    const QVector<SessionEvent> es = log.eventsInRange(0, 10000, QStringLiteral("ES"));
    print.check(es.size() == 3, QStringLiteral("ES root filter -> 3 (arm/order/flatten, not NQ)"));
    // is_sorted with a strict comparison accepts equal times, so only a step backwards in tMs
    // fails.
    print.check(std::is_sorted(es.cbegin(), es.cend(),
                               [](const SessionEvent& a, const SessionEvent& b) { return a.tMs < b.tMs; }),
                QStringLiteral("events sorted ascending by tMs"));
    print.check(log.eventsInRange(1500, 3500).size() == 2,
                QStringLiteral("window [1500,3500] -> 2 (order + symbol switch)"));
    // The later checks test the iterator before reading through it, so a lost order event becomes
    // a failed check and not a read past the end.
    const auto order = std::find_if(es.cbegin(), es.cend(),
                                    [](const SessionEvent& e) { return e.kind == SessionEventKind::OrderSubmit; });
    print.check(order != es.cend() && std::fabs(order->ctx.last - 5001.25) <= 1e-6,
                QStringLiteral("ctx.last round-trips"));
    // isnan is needed because NaN compares unequal even to itself. A zero here would look like a
    // real quote.
    print.check(order != es.cend() && std::isnan(order->ctx.bid) && std::isnan(order->ctx.ask),
                QStringLiteral("absent ctx stays NaN (not fabricated to 0)"));
    print.check(sessionEventKindKey(SessionEventKind::OrderSubmit) == QLatin1String("order_submit"),
                QStringLiteral("kind key stable"));
    print.check(sessionEventKindFromKey(QStringLiteral("flatten")) == SessionEventKind::Flatten,
                QStringLiteral("kind key round-trips"));

    MessageLog& messages = MessageLog::instance();
    // The counts below are absolute, so entries left by earlier code in the process would shift
    // them.
    messages.clear();
    messages.append(MessageLog::Kind::Error, QStringLiteral("Broker session error"));
    messages.append(MessageLog::Kind::Error, QString());
    messages.append(MessageLog::Kind::Error, QStringLiteral("   "));
    print.check(messages.entries().size() == 1, QStringLiteral("msglog: blank + whitespace flashes dropped"));
    // A repeat is dropped only when it directly follows its twin. Here the count stays 1; after
    // "Feed slow" comes between, the same error text is stored again, giving error, warning,
    // error: 3 entries.
    messages.append(MessageLog::Kind::Error, QStringLiteral("Broker session error"));
    print.check(messages.entries().size() == 1, QStringLiteral("msglog: immediate exact repeat collapsed"));
    messages.append(MessageLog::Kind::Warn, QStringLiteral("Feed slow"));
    messages.append(MessageLog::Kind::Error, QStringLiteral("Broker session error"));
    print.check(messages.entries().size() == 3, QStringLiteral("msglog: repeat after other traffic kept"));
    messages.clear();
    for (int i = 0; i < 750; ++i)
        messages.append(MessageLog::Kind::Info, QStringLiteral("line %1").arg(i));
    const QList<MessageLog::Entry> kept = messages.entries();
    print.check(kept.size() == MessageLog::kCap && MessageLog::kCap == 500, QStringLiteral("msglog: bounded at kCap"));
    print.check(!kept.isEmpty() && kept.last().text == QStringLiteral("line 749"),
                QStringLiteral("msglog: newest survives the cap"));
    print.check(!kept.isEmpty() && kept.first().text == QStringLiteral("line 250"),
                QStringLiteral("msglog: oldest is the one dropped"));
    messages.clear();
    std::fprintf(stderr, "sessionlogtest: %d failure(s)\n", print.failures());
    std::fflush(stderr);
    return print.exitCode();
}

// Writes a half-second note, then reads the file back as raw bytes, so header and samples are
// checked without the writer's own code. A second writer covers a note that is too short, and the
// last part stores a note event in the session log.
int runFilmNoteTest(const SelfTestRun&) {
    const QString base = usableTemporaryPath();
    QTemporaryDir dir(base.isEmpty() ? QString() : base + QStringLiteral("/quorvane-filmnote-XXXXXX"));
    if (base.isEmpty() || !dir.isValid()) {
        std::fprintf(stderr, "filmnotetest: no scratch folder under the temporary folder; refusing to run\n");
        return harness::kExitSandboxUnavailable;
    }
    HarnessCheckPrinter print(QStringLiteral("filmnotetest"), QString());
    const QString notePath = dir.filePath(QStringLiteral("note.wav"));
    {
        // The inner block destroys the writer before the file is opened again for reading.
        VoiceNoteWriter writer;
        print.check(writer.begin(notePath), QStringLiteral("begin opens the wav"));
        print.check(writer.isOpen(), QStringLiteral("writer active after begin"));
        print.check(!writer.begin(dir.filePath(QStringLiteral("other.wav"))),
                    QStringLiteral("second begin on an open writer refused"));
        // 8000 floats of 4 bytes each. The buffer starts uninitialized, which is fine because the
        // loop sets each sample before it is used.
        QByteArray samples(8000 * 4, Qt::Uninitialized);
        auto* f = reinterpret_cast<float*>(samples.data());
        for (int i = 0; i < 8000; ++i)
            f[i] = float(0.25 * std::sin(2 * M_PI * 440.0 * i / 16000.0));
        // Two samples outside the range -1 to 1 test the clamp. Samples 100 and 101 land at bytes
        // 44 + 2 × 100 = 244 and 246 of the file, where they are read back below.
        f[100] = 2.0f;
        f[101] = -2.0f;
        writer.appendF32(samples);
        // Each 4-byte float becomes a 2-byte integer, so 8000 samples count as 16000 bytes.
        print.check(writer.dataBytes() == 16000, QStringLiteral("dataBytes counts s16 bytes"));
        print.check(writer.finalize(), QStringLiteral("finalize succeeds for a real note"));
    }
    QFile wav(notePath);
    print.check(wav.open(QIODevice::ReadOnly), QStringLiteral("wav reopens"));
    const QByteArray bytes = wav.readAll();
    print.check(bytes.size() == 16044, QStringLiteral("file = 44-byte header + data"));
    // Offsets are counted from the start of the file. A file too short for the read yields 0,
    // which fails the comparison instead of reading past the buffer.
    const auto u32 = [&bytes](int at) {
        return bytes.size() >= at + 4 ? qFromLittleEndian<quint32>(bytes.constData() + at) : 0u;
    };
    const auto s16 = [&bytes](int at) {
        return bytes.size() >= at + 2 ? qFromLittleEndian<qint16>(bytes.constData() + at) : qint16(0);
    };
    print.check(bytes.size() >= 5 && bytes.mid(0, 4) == "RIFF" && bytes.mid(8, 4) == "WAVE" &&
                    bytes.mid(36, 4) == "data",
                QStringLiteral("RIFF/WAVE/data markers"));
    // The RIFF length leaves out the first 8 bytes of the file: 16044 - 8 = 16036. The data length
    // at offset 40 counts samples only. Both depend on the amount of audio, so they are known only
    // once the note is complete.
    print.check(u32(4) == 16036, QStringLiteral("riffLen patched"));
    print.check(u32(40) == 16000, QStringLiteral("dataLen patched"));
    print.check(u32(24) == 16000, QStringLiteral("sample rate field = 16000"));
    // The rails are symmetric: -2.0 becomes -32767, not -32768.
    print.check(s16(244) == 32767 && s16(246) == -32767, QStringLiteral("f32 clamp to s16 rails"));
    const QString tapPath = dir.filePath(QStringLiteral("tap.wav"));
    {
        VoiceNoteWriter tap;
        print.check(tap.begin(tapPath), QStringLiteral("tap begin"));
        // 160 samples at 16000 per second last 10 ms, well under the 150 ms minimum.
        tap.appendF32(QByteArray(160 * 4, '\0'));
        print.check(!tap.finalize(), QStringLiteral("sub-150ms tap refused"));
    }
    // Checked after the block closes, so the file must be gone once the writer has been both
    // finalized and destroyed.
    print.check(!QFileInfo::exists(tapPath), QStringLiteral("tap stub deleted"));
    SessionEventLog& log = SessionEventLog::instance();
    // Starting a new session at 5000 puts the note at 5100 inside the queried range. The wav named
    // in its detail is not created; only the text has to come back unchanged.
    log.beginSession(5000, dir.filePath(QStringLiteral("sessions")));
    print.check(log.sessionStartMs() == 5000, QStringLiteral("sessionStartMs exposed"));
    SessionEvent note;
    note.tMs = 5100;
    note.kind = SessionEventKind::Note;
    note.sym = QStringLiteral("ES");
    note.detail = QStringLiteral("session-5000-note-5100.wav");
    log.record(note);
    const QVector<SessionEvent> events = log.eventsInRange(5000, 6000, QStringLiteral("ES"));
    print.check(events.size() == 1 && events.first().kind == SessionEventKind::Note &&
                    events.first().detail == note.detail,
                QStringLiteral("Note event round-trips with wav filename"));
    std::fprintf(stderr, "filmnotetest: %d failure(s)\n", print.failures());
    std::fflush(stderr);
    return print.exitCode();
}

} // namespace quorvane::switches
