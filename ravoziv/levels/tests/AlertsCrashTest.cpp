// An alerts window firing one-shot rules on a fast gateway tape is killed at random moments,
// many times over the same settings file, and started again on it. After each kill the file must
// hold every rule ever committed, each fire logged at most once and only together with the
// rule's fired state (same time and price); and the next start must restore exactly that.
#include "ChildSignal.h"
#include "TerminalWorld.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QSet>
#include <QTimer>

#include <csignal>

#include <gtest/gtest.h>

#include "levels/alerts/AlertsModel.h"

using namespace quorvane;
using namespace quorvane::testkit;

namespace {

// Reads what a run left behind, as the file stands after the kill.
struct Left {
    QList<AlertEntry> rules;
    QList<AlertFireRecord> log;
};

Left readLeft(const QString& ini) {
    QSettings s(ini, QSettings::IniFormat);
    Left left;
    for (const QJsonValue& v : QJsonDocument::fromJson(s.value("alerts/entries").toByteArray()).array())
        left.rules.append(alerts_json::ruleFromJson(v.toObject()));
    left.log = alerts_json::fireLogFromBytes(s.value("alerts/fireLog").toByteArray());
    return left;
}

} // namespace

class AlertsCrashTest : public TerminalFixture {};

TEST_F(AlertsCrashTest, AKilledWindowLosesNoRuleAndLogsEachCrossingOnce) {
    const QString folder = sandbox.path(QStringLiteral("crash-settings"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString ini = folder + QStringLiteral("/QuorvaneCrash/alerts.ini");

    // A tape that swings between 7489 and 7515 a tick at a time: every rule's line is crossed
    // both ways again and again.
    double price = 7489.0;
    double step = 0.25;
    QTimer tape;
    tape.setInterval(1);
    QObject::connect(&tape, &QTimer::timeout, &tape, [&] {
        for (int i = 0; i < 4; ++i) {
            price += step;
            if (price >= 7515.0 || price <= 7489.0)
                step = -step;
            gateway.sendToAll(
                QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"ES","price":%1,"size":1,"side":"buy"}})")
                    .arg(price, 0, 'f', 2));
        }
    });
    tape.start();

    QRandomGenerator rng(20251218);
    constexpr int kRuns = 12;
    QSet<QString> committed;
    int expectRules = 0;
    int expectFired = -1;
    int expectLog = -1;
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE(run);
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QStringLiteral(QUORVANE_ALERTS_CRASH_CHILD_PATH), {folder, QString::number(run)});
        ASSERT_TRUE(child.waitForStarted(5000));
        QElapsedTimer waited;
        waited.start();
        QByteArray out;
        // A bound for a child that never gets there, not a speed check: a loaded two-core runner
        // can take well over ten seconds to start a window and reach the tape.
        while (!out.contains("fired\n") && waited.elapsed() < 60000 && child.state() == QProcess::Running) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            out += child.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains("ready\n")) << child.readAllStandardError().toStdString();
        ASSERT_TRUE(out.contains("fired\n")) << out.toStdString();
        // The restart saw what the last kill left.
        const QList<QByteArray> restored = out.left(out.indexOf('\n')).split(' ');
        ASSERT_EQ(restored.size(), 4);
        EXPECT_EQ(restored[1].toInt(), expectRules);
        if (expectFired >= 0) {
            EXPECT_EQ(restored[2].toInt(), expectFired);
            EXPECT_EQ(restored[3].toInt(), expectLog);
        }
        for (int i = 0; i < 8; ++i)
            committed.insert(QStringLiteral("r%1-%2").arg(run).arg(i));

        // Somewhere inside the next burst of fires and commits.
        const int delay = 1 + int(rng.bounded(60));
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < delay)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        testkit::signalChild(child, SIGKILL);
        ASSERT_TRUE(child.waitForFinished(5000));

        const Left left = readLeft(ini);
        QSet<QString> ids;
        for (const AlertEntry& e : left.rules)
            ids.insert(e.id);
        EXPECT_EQ(ids, committed) << "a committed rule was lost or an unknown one appeared";
        EXPECT_EQ(left.rules.size(), ids.size());
        QHash<QString, int> logged;
        for (const AlertFireRecord& r : left.log)
            ++logged[r.what];
        int fired = 0;
        for (const AlertEntry& e : left.rules) {
            SCOPED_TRACE(e.id.toStdString());
            const QString what = AlertEntry::ruleSummary(e);
            EXPECT_LE(logged.value(what), 1) << "one crossing logged twice: " << what.toStdString();
            EXPECT_EQ(logged.value(what) == 1, e.fired) << "the log and the rule disagree: " << what.toStdString();
            if (!e.fired)
                continue;
            ++fired;
            for (const AlertFireRecord& r : left.log) {
                if (r.what != what)
                    continue;
                EXPECT_EQ(r.whenMs, e.firedAtMs);
                EXPECT_EQ(r.price, e.firedPrice);
            }
        }
        EXPECT_GE(fired, 1);
        expectRules = int(left.rules.size());
        expectFired = fired;
        expectLog = int(left.log.size());
    }
    tape.stop();
}
