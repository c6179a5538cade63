// Alert rules across a real kill and restart of the terminal executable on one settings file:
// a terminal started on three stored rules (two armed, one that fired in an earlier session)
// fires one armed rule on gateway prints and is killed; the file must hold every rule and each
// fire once, with its time and price; a second terminal on that file, fed the same crossing and
// a new one, fires only the new one.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

#include "ChildSignal.h"
#include "TerminalProcess.h"
#include "TerminalWorld.h"
#include "WsGateway.h"
#include "core/workspace.h"
#include "levels/alerts/AlertsModel.h"

using namespace quorvane;
using namespace quorvane::apptest;
using quorvane::testkit::TerminalFixture;
using quorvane::testkit::WsGateway;

namespace {

struct Stored {
    QHash<QString, AlertEntry> rules;
    QList<AlertFireRecord> log;
};

Stored storedAlerts() {
    QSettings store(terminalSettingsPath(), QSettings::IniFormat);
    Stored s;
    for (const QJsonValue& v : QJsonDocument::fromJson(store.value("alerts/entries").toByteArray()).array()) {
        const AlertEntry e = alerts_json::ruleFromJson(v.toObject());
        s.rules.insert(e.id, e);
    }
    s.log = alerts_json::fireLogFromBytes(store.value("alerts/fireLog").toByteArray());
    return s;
}

// Writes the rules and fire log of `earlier` into the terminal's settings file, as an earlier
// session left them.
void storeAsAnEarlierSession(const AlertsModel& earlier) {
    QSettings theirs(terminalSettingsPath(), QSettings::IniFormat);
    workspace::forgetSecondCopy(theirs);
    theirs.setValue(QStringLiteral("alerts/entries"), earlier.toJsonBytes());
    theirs.setValue(QStringLiteral("alerts/fireLog"), earlier.fireLogBytes());
    theirs.sync();
}

} // namespace

class AlertsRestart : public TerminalFixture {
protected:
    QProcessEnvironment env() const {
        return terminalEnvironment("offscreen", {{"QUORVANE_WS_URL", gateway.baseUrl()},
                                                 {"QUORVANE_WS_TOKEN", QString()},
                                                 {"QUORVANE_RAVOZIV_SYMBOL", QStringLiteral("es")}});
    }
    // Waits, running this thread's gateway, until the terminal's log holds `text` `count` times.
    bool logged(const char* text, int count, int timeoutMs = 60000) {
        return WsGateway::waitFor([&] { return terminalLog().count(text) >= count; }, timeoutMs);
    }
    void print(double price) {
        gateway.sendToAll(
            QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"ES","price":%1,"size":1,"side":"buy"}})")
                .arg(price, 0, 'f', 2));
    }
    bool subscribedToEs() {
        return WsGateway::waitFor([&] { return gateway.frameTexts().join(' ').contains(QLatin1String("trades:ES")); },
                                  60000);
    }
};

TEST_F(AlertsRestart, AKilledTerminalNeitherLosesNorRefiresAnAlert) {
    // The rules an earlier session left: one armed crossing, one one-shot that already fired.
    AlertsModel earlier;
    earlier.setCommitHook([] {});
    AlertEntry cross;
    cross.id = QStringLiteral("cross-5000");
    cross.symbol = QStringLiteral("ES");
    cross.op = AlertEntry::CrossesUp;
    cross.threshold = 5000;
    earlier.addAlert(cross);
    AlertEntry done;
    done.id = QStringLiteral("done-4000");
    done.symbol = QStringLiteral("ES");
    done.op = AlertEntry::Above;
    done.threshold = 4000;
    earlier.addAlert(done);
    earlier.setFired(0, 4000.25, QStringLiteral("earlier session"));
    AlertEntry later;
    later.id = QStringLiteral("later-5005");
    later.symbol = QStringLiteral("ES");
    later.op = AlertEntry::CrossesUp;
    later.threshold = 5005;
    earlier.addAlert(later);
    storeAsAnEarlierSession(earlier);
    const Stored seeded = storedAlerts();
    ASSERT_EQ(seeded.rules.size(), 3);
    ASSERT_EQ(seeded.log.size(), 1);
    const AlertEntry doneBefore = seeded.rules.value(QStringLiteral("done-4000"));
    ASSERT_TRUE(doneBefore.fired);

    // First start: the crossing fires the armed rule, and the terminal is killed.
    QProcess first;
    startTerminal(first, env());
    ASSERT_TRUE(first.waitForStarted(kTerminalDeadlineMs));
    ASSERT_TRUE(subscribedToEs()) << terminalLog().constData();
    ASSERT_TRUE(logged("AlertsWindow::rebuildFromWorkspace — rows=3", 1)) << terminalLog().constData();
    print(4999.00);
    print(5000.00);
    ASSERT_TRUE(logged("Alert FIRED (tick)", 1, 20000)) << terminalLog().constData();
    // The fire is logged just before it is stored; on a loaded machine the store can take longer
    // than any fixed pause, so the kill waits until the file shows the fire (a terminal that never
    // stores it fails here).
    ASSERT_TRUE(WsGateway::waitFor(
        [] { return storedAlerts().rules.value(QStringLiteral("cross-5000")).fired; }, 20000))
        << terminalLog().constData();
    testkit::signalChild(first, SIGKILL);
    ASSERT_TRUE(first.waitForFinished(kTerminalDeadlineMs));

    Stored after = storedAlerts();
    ASSERT_EQ(after.rules.size(), 3) << "a rule was lost";
    EXPECT_FALSE(after.rules.value(QStringLiteral("later-5005")).fired);
    const AlertEntry crossed = after.rules.value(QStringLiteral("cross-5000"));
    EXPECT_TRUE(crossed.fired);
    EXPECT_EQ(crossed.firedPrice, 5000.0);
    EXPECT_GT(crossed.firedAtMs, 0);
    const AlertEntry doneAfter = after.rules.value(QStringLiteral("done-4000"));
    EXPECT_TRUE(doneAfter.fired);
    EXPECT_EQ(doneAfter.firedAtMs, doneBefore.firedAtMs) << "the earlier fire fired again";
    EXPECT_EQ(doneAfter.firedDetail, doneBefore.firedDetail);
    ASSERT_EQ(after.log.size(), 2) << "each fire is logged once";
    EXPECT_EQ(after.log.last().whenMs, crossed.firedAtMs);
    EXPECT_EQ(after.log.last().price, 5000.0);

    // Second start on what the kill left: the same crossing fires nothing.
    const int firesBefore = int(terminalLog().count("Alert FIRED"));
    const int firstConnections = gateway.connectionCount();
    QProcess second;
    startTerminal(second, env());
    ASSERT_TRUE(second.waitForStarted(kTerminalDeadlineMs));
    ASSERT_TRUE(logged("AlertsWindow::rebuildFromWorkspace — rows=3", 2)) << terminalLog().constData();
    // The first terminal's subscription is still in the gateway's record: the second one's is
    // told by the connection it came on.
    ASSERT_TRUE(WsGateway::waitFor(
        [&] {
            for (int c = firstConnections; c < gateway.connectionCount(); ++c)
                if (gateway.frameTexts(c).join(' ').contains(QLatin1String("trades:ES")))
                    return true;
            return false;
        },
        60000))
        << terminalLog().constData();
    // The same crossing again, then a new one of the third rule. The prints come on one socket and
    // are evaluated in order, so once the new crossing is logged every earlier print has been
    // evaluated too: a refire of either stored one-shot would already be in the log.
    for (const double p : {4999.0, 5000.0, 5001.0, 5004.0, 5005.0})
        print(p);
    ASSERT_TRUE(logged("threshold=5005 price=5005", 1, 30000)) << terminalLog().constData();
    EXPECT_EQ(int(terminalLog().count("Alert FIRED")), firesBefore + 1)
        << "a fired one-shot fired again after the restart";
    // As on the first start, the kill waits until the file shows the new fire and its log row.
    ASSERT_TRUE(WsGateway::waitFor(
        [] {
            const Stored s = storedAlerts();
            return s.rules.value(QStringLiteral("later-5005")).fired && s.log.size() >= 3;
        },
        20000))
        << terminalLog().constData();
    testkit::signalChild(second, SIGKILL);
    ASSERT_TRUE(second.waitForFinished(kTerminalDeadlineMs));
    const Stored last = storedAlerts();
    EXPECT_EQ(last.rules.size(), 3);
    ASSERT_EQ(last.log.size(), 3);
    EXPECT_EQ(last.log.last().price, 5005.0);
    EXPECT_TRUE(last.rules.value(QStringLiteral("later-5005")).fired);
    EXPECT_EQ(last.rules.value(QStringLiteral("cross-5000")).firedAtMs, crossed.firedAtMs);
}

// Stored rules the terminal cannot read (the value cut short here): the start says so, keeps the
// bytes unchanged in a file of their own before the panel's first save writes over the key, and
// a second start on the same files finds the kept file as it was.
TEST_F(AlertsRestart, StoredRulesThatCannotBeReadAreKeptAsideBeforeTheyAreWrittenOver) {
    const QByteArray damaged(R"([{"id":"keep-1","symbol":"ES","op":"above","threshold":5000,"armed":true},)"
                             R"({"id":"keep-2","symbol":"NQ","op":"below","thr)");
    {
        QSettings theirs(terminalSettingsPath(), QSettings::IniFormat);
        workspace::forgetSecondCopy(theirs);
        theirs.setValue(QStringLiteral("alerts/entries"), damaged);
        theirs.sync();
    }
    const QDir data(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Quorvane Trading/Quorvane Ravoziv"));
    const auto kept = [&] {
        QList<QByteArray> files;
        for (const QFileInfo& f : data.entryInfoList({QStringLiteral("alerts.unreadable-*.json")}, QDir::Files)) {
            QFile in(f.absoluteFilePath());
            files << (in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("unreadable"));
        }
        return files;
    };
    ASSERT_EQ(runTerminalUntilLogged(env()).exitCode, 0) << terminalLog().constData();
    EXPECT_TRUE(terminalLog().contains("Alerts: the stored rules could not be read")) << terminalLog().constData();
    const QList<QByteArray> first = kept();
    ASSERT_EQ(first.size(), 1) << "the stored rules kept once, beside the journal";
    EXPECT_EQ(first.first(), damaged) << "byte for byte";
    EXPECT_NE(QSettings(terminalSettingsPath(), QSettings::IniFormat).value("alerts/entries").toByteArray(), damaged)
        << "the quit saved the panel's own rules over the key";

    ASSERT_EQ(runTerminalUntilLogged(env()).exitCode, 0) << terminalLog().constData();
    EXPECT_EQ(int(terminalLog().count("Alerts: the stored rules could not be read")), 1)
        << "a readable list is not set aside again";
    EXPECT_EQ(kept(), first);
}

// Stored rules that parse but hold a value of the wrong kind (another tool wrote the threshold
// as text): the engine refused the whole list, the panel started empty, and the quit's save
// wrote every rule away. The start reads each rule as far as it stands, keeps the stored text
// aside unchanged, leaves the rule that lost its price disarmed, and the quit keeps them all.
TEST_F(AlertsRestart, StoredRulesWithAValueOfTheWrongKindAreReadAsTheyStandAndKeptAside) {
    const QByteArray stored(
        R"([{"id":"whole-1","symbol":"ES","op":"above","threshold":5000,"armed":true,"fired":false,"created_ms":1765800000000},)"
        R"({"id":"quoted","symbol":"NQ","op":"below","threshold":"21000","armed":true,"fired":false,"created_ms":1765800000000},)"
        R"({"id":"whole-2","symbol":"CL","op":"below","threshold":60.5,"armed":true,"fired":false,"created_ms":1765800000000}])");
    {
        QSettings theirs(terminalSettingsPath(), QSettings::IniFormat);
        workspace::forgetSecondCopy(theirs);
        theirs.setValue(QStringLiteral("alerts/entries"), stored);
        theirs.sync();
    }
    ASSERT_EQ(runTerminalUntilLogged(env()).exitCode, 0) << terminalLog().constData();
    EXPECT_TRUE(terminalLog().contains("Alerts: the stored rules were read as they stand")) << terminalLog().constData();
    const QDir data(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Quorvane Trading/Quorvane Ravoziv"));
    const QFileInfoList kept = data.entryInfoList({QStringLiteral("alerts.unreadable-*.json")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    QFile in(kept.first().absoluteFilePath());
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), stored) << "byte for byte";

    const Stored after = storedAlerts();
    ASSERT_EQ(after.rules.size(), 3) << "the quit wrote the rules away";
    EXPECT_TRUE(after.rules.value("whole-1").armed);
    EXPECT_EQ(after.rules.value("whole-1").threshold, 5000);
    EXPECT_TRUE(after.rules.value("whole-2").armed);
    EXPECT_FALSE(after.rules.value("quoted").armed) << "a rule without its price would fire at the first print";
    EXPECT_EQ(after.rules.value("quoted").symbol, QStringLiteral("NQ"));
}

// A one-shot that fired and that the trader then switched off keeps its fire across a quit and a
// new start: the start read it back as never fired, the quit wrote that, and the trader's tick on
// "On" fired it again at the next print over a line it had already fired at.
TEST_F(AlertsRestart, AFiredAlertSwitchedOffIsStillFiredAfterARestart) {
    AlertsModel earlier;
    earlier.setCommitHook([] {});
    AlertEntry off;
    off.id = QStringLiteral("fired-then-off");
    off.symbol = QStringLiteral("ES");
    off.op = AlertEntry::Above;
    off.threshold = 5000;
    earlier.addAlert(off);
    earlier.setFired(0, 5000.25, QString());
    earlier.setArmed(0, false);
    AlertEntry idle = off;
    idle.id = QStringLiteral("never-fired-off");
    idle.threshold = 5100;
    earlier.addAlert(idle);
    earlier.setArmed(0, false);
    storeAsAnEarlierSession(earlier);
    const AlertEntry before = storedAlerts().rules.value(QStringLiteral("fired-then-off"));
    ASSERT_TRUE(before.fired);
    ASSERT_FALSE(before.armed);

    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        ASSERT_EQ(runTerminalUntilLogged(env(), {"AlertsWindow::rebuildFromWorkspace — rows=2", kRestoreSettledLine})
                      .exitCode,
                  0)
            << terminalLog().constData();
        const Stored after = storedAlerts();
        ASSERT_EQ(after.rules.size(), 2);
        const AlertEntry e = after.rules.value(QStringLiteral("fired-then-off"));
        EXPECT_TRUE(e.fired) << "the fire before the quit was forgotten";
        EXPECT_FALSE(e.armed);
        EXPECT_EQ(e.firedAtMs, before.firedAtMs);
        EXPECT_EQ(e.firedPrice, 5000.25);
        const AlertEntry n = after.rules.value(QStringLiteral("never-fired-off"));
        EXPECT_FALSE(n.fired);
        EXPECT_FALSE(n.armed);
    }
}
