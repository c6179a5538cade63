// A real start of the terminal against a service that answers every request with a body without
// end, with 50 MB, or with a body that trickles in a kilobyte at a time: the chart's history,
// the bar feed's daily bars and quotes, the quote poll and the volatility index each have their
// answer refused near its cap (told in the log and on the window), the process's memory stays
// where it was while the feeds keep asking, and SIGTERM ends it through its quit path, within
// its bound.
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>

#include <gtest/gtest.h>

#include <csignal>

#include "ChildSignal.h"
#include "HttpServiceThread.h"
#include "Sandbox.h"
#include "TerminalProcess.h"

using namespace quorvane::apptest;
using quorvane::testkit::HttpReply;

namespace {

// A field of /proc/<pid>/status in bytes ("VmRSS", "VmHWM").
qint64 statusBytes(qint64 pid, const char* field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

const QByteArray kPad(1024, 'x');

struct BodyCase {
    const char* name;
    HttpReply reply;
    // The answers a start refuses, by the reader's log line; a trickle is refused by none.
    QList<const char*> refused;
};

HttpReply tricklingForever() {
    HttpReply r = HttpReply::generated(R"({"pad":")", kPad, -1);
    r.trickleMs = 50;
    r.sliceBytes = kPad.size();
    return r;
}

// Each past its own cap, or past the budget the bodies arriving together share.
const QList<const char*> kRefusedAtStart = {
    "ReplyReader: chart history from /api/chart refused: reply too large (over ",
    "ReplyReader: daily bars from /api/chart refused: reply too large (over ",
    "ReplyReader: batch quote from /api/panels/batch-quote refused: reply too large (over ",
    "ReplyReader: panel reply from /api/panels/batch-quote refused: reply too large (over ",
    "ReplyReader: VIX quote from /v8/finance/chart/^VIX refused: reply too large (over ",
};

const char* const kVixTooSlow =
    "ReplyReader: VIX quote from /v8/finance/chart/^VIX refused: reply too slow (not complete within 30 s)";
const char* const kDailyBarsTooSlow =
    "ReplyReader: daily bars from /api/chart refused: reply too slow (not complete within 60 s)";

class OutsideBodiesStart : public ::testing::TestWithParam<BodyCase> {};

} // namespace

TEST_P(OutsideBodiesStart, TheStartRefusesTheBodiesKeepsItsMemoryAndEndsOnSigterm) {
    const BodyCase& body = GetParam();
    quorvane::testkit::Sandbox sandbox;
    quorvane::testkit::HttpServiceThread service;
    ASSERT_TRUE(service.started());
    service.answerAll(body.reply);
    {
        // The public sources are asked of the same service, as the sandbox points them at
        // loopback too.
        QSettings terminal(terminalSettingsPath(), QSettings::IniFormat);
        terminal.setValue(QStringLiteral("feeds/vixPrimaryHost"), service.baseUrl());
        terminal.setValue(QStringLiteral("feeds/vixFallbackHost"), service.baseUrl());
    }
    QProcess process;
    startTerminal(process, terminalEnvironment("offscreen", {{"QUORVANE_BACKEND_URL", service.baseUrl()},
                                                             {"QUORVANE_QUIT_AFTER_MS", QStringLiteral("180000")}}));
    ASSERT_TRUE(process.waitForStarted(10000));
    const qint64 pid = process.processId();
    ASSERT_TRUE(waitForTerminalLog("Startup: first frame painted", 1, 90000)) << terminalLog().right(3000).constData();
    for (const char* line : body.refused)
        EXPECT_TRUE(waitForTerminalLog(line, 1, 90000)) << line << "\n" << terminalLog().right(3000).constData();

    // Memory once every kind has been refused, and again after the bar feed has asked once more:
    // the feeds go on asking, the terminal stays put. A trickle reaches no cap: it is ended by
    // its kind's deadline, the volatility index's first (30 s), then the daily bars' (60 s).
    const char* again = body.refused.isEmpty() ? kDailyBarsTooSlow : body.refused[1];
    if (body.refused.isEmpty())
        ASSERT_TRUE(waitForTerminalLog(kVixTooSlow, 1, 90000)) << terminalLog().right(3000).constData();
    const qint64 first = statusBytes(pid, "VmRSS");
    ASSERT_GT(first, 0);
    EXPECT_TRUE(waitForTerminalLog(again, body.refused.isEmpty() ? 1 : 2, 90000))
        << again << "\n"
        << terminalLog().right(3000).constData();
    const qint64 second = statusBytes(pid, "VmRSS");
    RecordProperty("rss_first_mb", int(first >> 20));
    RecordProperty("rss_second_mb", int(second >> 20));
    RecordProperty("rss_peak_mb", int(statusBytes(pid, "VmHWM") >> 20));
    EXPECT_LT(second - first, qint64(64) << 20) << first / 1048576 << " MB, then " << second / 1048576 << " MB";
    EXPECT_LT(statusBytes(pid, "VmHWM"), first + (qint64(160) << 20)) << "the peak stays near the caps";

    ASSERT_TRUE(quorvane::testkit::signalChild(process, SIGTERM));
    // The grace the terminal gives its own quit is 15 s; its quit road must finish inside it.
    const ProcessResult ended = finishTerminal(process, 30000);
    EXPECT_EQ(ended.exitCode, 0) << "SIGTERM ends the terminal through its quit path\n"
                                 << terminalLog().right(3000).constData();
    EXPECT_TRUE(terminalLog().contains("SIGTERM received — quitting through the normal quit path"));
    EXPECT_FALSE(terminalLog().contains("the quit did not finish within"));
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, OutsideBodiesStart,
    ::testing::Values(BodyCase{"endless", HttpReply::generated(R"({"pad":")", kPad, -1), kRefusedAtStart},
                      BodyCase{"fifty_megabytes", HttpReply::generated(R"({"pad":")", kPad, 50 << 20, R"("})"),
                               kRefusedAtStart},
                      BodyCase{"trickling", tricklingForever(), {}}),
    [](const ::testing::TestParamInfo<BodyCase>& info) { return std::string(info.param.name); });
