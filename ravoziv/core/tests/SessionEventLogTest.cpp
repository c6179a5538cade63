// Session event log: file lines, reading back by window and symbol, and pruning.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <cmath>

#include "FileSizeLimit.h"
#include "Sandbox.h"
#include "core/SessionEventLog.h"

using namespace quorvane;
using quorvane::testkit::Sandbox;

namespace {

// Leaves ctx as SessionEvent constructs it; the assertions below rely on unset prices staying NaN
// and being left out of the written line. Text passes through fromLatin1, so arguments should stay
// plain ASCII.
SessionEvent event(int64_t t, SessionEventKind kind, const char* sym, const char* detail = "") {
    SessionEvent e;
    e.tMs = t;
    e.kind = kind;
    e.sym = QString::fromLatin1(sym);
    e.detail = QString::fromLatin1(detail);
    return e;
}

} // namespace

TEST(SessionEventKinds, KeysRoundTripAndUnknownsFallBack) {
    // Each value from 0 to 11 needs a key of its own: if two kinds shared one, the lookup could
    // return only one of them and the round trip would fail.
    for (int v = 0; v <= 11; ++v) {
        const auto kind = static_cast<SessionEventKind>(v);
        EXPECT_EQ(sessionEventKindFromKey(sessionEventKindKey(kind)), kind) << v;
    }
    EXPECT_EQ(sessionEventKindKey(SessionEventKind::OrderModify), QStringLiteral("order_modify"));
    // 12 is the first value past the loop's range and 40 lies well beyond it; both must yield a
    // usable key rather than an empty one.
    EXPECT_EQ(sessionEventKindKey(static_cast<SessionEventKind>(12)), QStringLiteral("unknown"));
    EXPECT_EQ(sessionEventKindKey(static_cast<SessionEventKind>(40)), QStringLiteral("unknown"));
    // Lookup does not forgive a capital letter, unlike the symbol filter tested further down.
    EXPECT_EQ(sessionEventKindFromKey(QStringLiteral("Arm")), SessionEventKind::Unknown);
    EXPECT_EQ(sessionEventKindFromKey(QStringLiteral("unknown")), SessionEventKind::Unknown);
}

// One test drives the process-wide log through its life: before a session, a session's
// file and lines, reading back, and a second session in another folder.
TEST(SessionEventLog, RecordsAndReadsBackByWindowAndSymbol) {
    Sandbox sandbox;
    SessionEventLog& log = SessionEventLog::instance();
    const QString folder = sandbox.path(QStringLiteral("sessions-a"));

    // The log is one instance for the whole process, so a test that ran earlier may already have
    // begun a session. The checks for the state before a session hold only while no folder is set.
    if (log.sessionDir().isEmpty()) {
        log.record(event(1, SessionEventKind::Arm, "ES"));
        EXPECT_EQ(log.eventCount(), 0);
        EXPECT_TRUE(log.eventsInRange(0, 1 << 30).isEmpty());
    }

    log.beginSession(777, folder);
    EXPECT_EQ(log.sessionStartMs(), 777);
    EXPECT_EQ(log.sessionDir(), folder);
    // Beginning a session creates no file; the first record does.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/session-777.jsonl")));

    SessionEvent withCtx = event(1000, SessionEventKind::OrderSubmit, "ES", "BUY 1 @ 5000.25");
    withCtx.ctx.last = 5000.0;
    withCtx.ctx.ask = 5000.25;
    log.record(withCtx);
    log.record(event(2000, SessionEventKind::Fill, "NQ"));
    log.record(event(3000, SessionEventKind::OrderModify, "es"));
    log.record(event(4000, SessionEventKind::Note, ""));
    EXPECT_EQ(log.eventCount(), 4);

    const QList<QByteArray> lines = Sandbox::readFile(folder + QStringLiteral("/session-777.jsonl")).split('\n');
    // Four records, each ended by a newline, split into five pieces, the last of them empty.
    ASSERT_EQ(lines.size(), 5);
    // Keys come out in alphabetical order because QJsonObject sorts them. The bid was never set,
    // so it has no entry, and 5000.0 is written as 5000.
    EXPECT_EQ(
        lines[0],
        R"({"ctx":{"ask":5000.25,"last":5000},"detail":"BUY 1 @ 5000.25","sym":"ES","tMs":1000,"type":"order_submit"})");
    EXPECT_EQ(lines[1], R"({"sym":"NQ","tMs":2000,"type":"fill"})");
    // An empty symbol is still written, whereas an empty detail and a ctx without prices are
    // omitted.
    EXPECT_EQ(lines[3], R"({"sym":"","tMs":4000,"type":"note"})");

    // A malformed line, a non-object line and an unknown type in the same file.
    QFile f(folder + QStringLiteral("/session-777.jsonl"));
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("not json\n[1,2]\n\n{\"tMs\":2500.9,\"type\":\"teleport\",\"sym\":\"CL\"}\n");
    f.close();

    const QVector<SessionEvent> all = log.eventsInRange(0, 10000);
    // Four recorded events plus the CL line make five; the broken line, the array and the blank
    // line are skipped without ending the read.
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(all[0].detail, QStringLiteral("BUY 1 @ 5000.25"));
    EXPECT_EQ(all[0].ctx.last, 5000.0);
    EXPECT_TRUE(std::isnan(all[0].ctx.bid));
    EXPECT_EQ(all[0].ctx.ask, 5000.25);
    EXPECT_TRUE(std::isnan(all[1].ctx.last) && std::isnan(all[1].ctx.bid) && std::isnan(all[1].ctx.ask));
    // The CL line stands last in the file but comes back third, since results are ordered by time.
    // Its 2500.9 is cut to 2500, not rounded up.
    EXPECT_EQ(all[2].tMs, 2500);
    EXPECT_EQ(all[2].kind, SessionEventKind::Unknown);
    EXPECT_EQ(all[3].kind, SessionEventKind::OrderModify);

    const QVector<SessionEvent> window = log.eventsInRange(1500, 3500);
    ASSERT_EQ(window.size(), 3);
    EXPECT_EQ(window[0].tMs, 2000);
    EXPECT_EQ(window[2].tMs, 3000);
    // Both ends of the window are inclusive, so a window of a single millisecond still finds its
    // event; a reversed window gives an empty list.
    ASSERT_EQ(log.eventsInRange(2000, 2000).size(), 1);
    EXPECT_TRUE(log.eventsInRange(3000, 2000).isEmpty());

    // The filter is trimmed and compared without case, so both spellings match the events at 1000
    // ("ES") and 3000 ("es"). The note with an empty symbol does not match.
    for (const char* filter : {"ES", " es "}) {
        const QVector<SessionEvent> es = log.eventsInRange(0, 10000, QString::fromLatin1(filter));
        ASSERT_EQ(es.size(), 2) << filter;
        EXPECT_EQ(es[0].tMs, 1000);
        EXPECT_EQ(es[1].tMs, 3000);
    }

    // A new session in the same folder keeps the earlier file readable.
    log.beginSession(888, folder);
    // A symbol with an exchange prefix and contract suffix still answers to the filter "ES". Its
    // time falls between the two earlier matches, so the result must merge both files by time.
    log.record(event(1500, SessionEventKind::Arm, "CME_MINI:ES1!"));
    const QVector<SessionEvent> both = log.eventsInRange(0, 10000, QStringLiteral("ES"));
    ASSERT_EQ(both.size(), 3);
    EXPECT_EQ(both[1].tMs, 1500);
    // The count covers the current session only: 1 here, not 5.
    EXPECT_EQ(log.eventCount(), 1);
}

TEST(SessionEventLog, BeginningASessionKeepsTheNewest60WithTheirNotes) {
    Sandbox sandbox;
    const QString folder = sandbox.path(QStringLiteral("sessions-b"));
    const QDateTime base = QDateTime::currentDateTime().addDays(-1);
    for (int i = 0; i < 65; ++i) {
        const QString stem = folder + QStringLiteral("/session-%1").arg(1000 + i);
        const QString file = sandbox.writeFile(QStringLiteral("sessions-b/session-%1.jsonl").arg(1000 + i), "{}\n");
        // The notes keep their fresh write times, so a note can only be pruned correctly through
        // its session's name, not by its own age.
        sandbox.writeFile(QStringLiteral("sessions-b/session-%1-note-5.wav").arg(1000 + i), "RIFF");
        // Modification order is the reverse of name order, so pruning must go by time.
        QFile f(file);
        // setFileTime works only on an open file.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Each file is a minute older than the one before: session-1000 is the newest and
        // session-1064 the oldest, 64 minutes behind.
        ASSERT_TRUE(f.setFileTime(base.addSecs(-60 * i), QFileDevice::FileModificationTime));
        (void)stem;
    }
    SessionEventLog::instance().beginSession(5000, folder);
    const QDir dir(folder);
    const QStringList sessions = dir.entryList({QStringLiteral("session-*.jsonl")}, QDir::Files);
    const QStringList notes = dir.entryList({QStringLiteral("*.wav")}, QDir::Files);
    // 65 files less the five oldest, 1060 to 1064, leave 60. The session just begun has no file
    // yet and takes no place among them.
    EXPECT_EQ(sessions.size(), 60);
    EXPECT_EQ(notes.size(), 60);
    for (int i = 60; i < 65; ++i) {
        EXPECT_FALSE(dir.exists(QStringLiteral("session-%1.jsonl").arg(1000 + i)));
        EXPECT_FALSE(dir.exists(QStringLiteral("session-%1-note-5.wav").arg(1000 + i)));
    }
    EXPECT_TRUE(dir.exists(QStringLiteral("session-1000.jsonl")));
}

// A disk that fills while the trader works: the event it refused is not counted, and the
// events recorded once it has room read back whole, none lost behind the line it cut short.
TEST(SessionEventLog, AnEventTheDiskRefusedCostsNoLaterEvent) {
    Sandbox sandbox;
    SessionEventLog& log = SessionEventLog::instance();
    const QString folder = sandbox.path(QStringLiteral("sessions-full"));
    const QString file = folder + QStringLiteral("/session-4242.jsonl");
    log.beginSession(4242, folder);
    // This record creates the file, so the size taken below is that of one whole line.
    log.record(event(1000, SessionEventKind::OrderSubmit, "ES", "BUY 2 @ 5000.25"));
    {
        // Room for the start of the next line only.
        testkit::FileSizeLimit full(static_cast<rlim_t>(QFileInfo(file).size() + 12));
        ASSERT_TRUE(full.set());
        // At most 12 bytes of this line fit, which reaches only as far as {"detail":"B and leaves
        // no closing newline.
        log.record(event(2000, SessionEventKind::Fill, "ES", "BOUGHT 2 @ 5000.25"));
    }
    EXPECT_EQ(log.eventCount(), 1) << "a refused event is not counted as written";
    // Appended straight after a cut-off fragment, this event would share its line, fail to parse
    // and be skipped on reading.
    log.record(event(3000, SessionEventKind::Flatten, "ES"));
    log.record(event(4000, SessionEventKind::Note, "ES", "out at the high"));
    EXPECT_EQ(log.eventCount(), 3);

    const QVector<SessionEvent> back = log.eventsInRange(0, 10000);
    // The events at 1000, 3000 and 4000 come back, and the refused one at 2000 leaves no trace. On
    // failure the raw file is printed to show how the lines ended up.
    ASSERT_EQ(back.size(), 3) << Sandbox::readFile(file).constData();
    EXPECT_EQ(back[0].tMs, 1000);
    EXPECT_EQ(back[1].kind, SessionEventKind::Flatten);
    EXPECT_EQ(back[2].detail, QStringLiteral("out at the high"));
}
