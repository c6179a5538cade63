// broker.json across a crash: a child of this program saves the FIX settings and the Rithmic
// object in turn, without pause, and is killed with SIGKILL at random moments. Each new child
// is the next start: it reads the file with the readers the terminal starts with and saves on
// from there. The file must always hold the save before the kill or the one it was in, whole.
#include "ChildSignal.h"
#include "Sandbox.h"
#include "TerminalWorld.h"
#include "services/keychain.h"
#include "trading/TradingDesk.h"
#include "trading/fix/FixSessionConfig.h"
#include "trading/sessions/BrokerJson.h"
#include "trading/sessions/RithmicSessionConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <csignal>
#include <cstdio>

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// A key neither writer owns, large enough that a save spends real time writing and flushing,
// so most kills land inside one.
QString crashPadding() {
    static const QString text = QString(QStringLiteral("0123456789abcdef")).repeated(24 * 1024);
    return text;
}

int crashGeneration(const QString& text) { return text.startsWith(QLatin1String("GEN")) ? text.mid(3).toInt() : -1; }

void crashSave(int generation) {
    const QByteArray tag = "GEN" + QByteArray::number(generation);
    QString error;
    if (generation % 2 == 1) {
        FixSessionConfig c;
        c.host = QStringLiteral("fix.example");
        c.port = 9443;
        c.senderCompId = tag;
        c.targetCompId = "BROKER";
        c.username = QStringLiteral("fixuser");
        c.password = QStringLiteral("fix-crash-secret-") + QString::number(generation);
        c.useTls = true;
        if (!writeFixConfigToBrokerJson(c, &error))
            std::fprintf(stderr, "FIX save failed: %s\n", qPrintable(error));
    } else {
        RithmicSessionConfig c;
        c.systemName = QStringLiteral("Rithmic 01");
        c.user = QString::fromLatin1(tag);
        c.password = QStringLiteral("rithmic-crash-secret-") + QString::number(generation);
        c.orderUrl = QStringLiteral("wss://order.example.invalid:443");
        c.accountId = QStringLiteral("ACC1");
        if (!writeRithmicConfigToBrokerJson(c, &error))
            std::fprintf(stderr, "Rithmic save failed: %s\n", qPrintable(error));
    }
}

// What a start reads: the generation of each writer's part, -1 where the reader found none.
std::pair<int, int> crashRead(const QString& path) {
    const auto fix = FixSessionConfig::loadFromFile(path);
    const auto rithmic = RithmicSessionConfig::loadFromFile(path);
    return {fix ? crashGeneration(QString::fromLatin1(fix->senderCompId)) : -1,
            rithmic ? crashGeneration(rithmic->user) : -1};
}

} // namespace

// Runs only as the child of the test below: one start that reads broker.json and saves until
// it is killed.
TEST(BrokerJsonSaveChild, ReadsThenSavesUntilKilled) {
    if (qgetenv("QUORVANE_BROKER_JSON_CHILD").isEmpty())
        GTEST_SKIP() << "runs only as a save child";
    QStandardPaths::setTestModeEnabled(true);
    // The OS keychain outlives the process; this one starts holding what the last run stored.
    testkit::WorldKeychain keys;
    keys.entries.insert(QStringLiteral("fix"), QStringLiteral("fix-crash-secret-kept"));
    keys.entries.insert(QStringLiteral("rithmic"), QStringLiteral("rithmic-crash-secret-kept"));
    const auto [fix, rithmic] = crashRead(TradingDesk::brokerFilePath());
    std::printf("start %d %d\n", fix, rithmic);
    std::fflush(stdout);
    // Bounded, so a child the test failed to kill still ends.
    QElapsedTimer alive;
    alive.start();
    for (int generation = std::max(fix, rithmic) + 1; alive.elapsed() < 60000; ++generation) {
        crashSave(generation);
        std::printf("saved %d\n", generation);
        std::fflush(stdout);
    }
}

TEST(BrokerJsonCrash, AKilledSaveLeavesTheOldFileOrTheNewOneWhole) {
    testkit::Sandbox box;
    testkit::WorldKeychain keys; // memory only: the secrets of these saves must reach no file
    const QString path = TradingDesk::brokerFilePath();
    ASSERT_EQ(path, RithmicSessionConfig::defaultConfigPath()) << "the writers and the start read one file";

    // A trader's file with a large note of their own; the first two saves fill both parts.
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(QJsonObject{{QStringLiteral("notes"), crashPadding()}}).toJson());
    }
    crashSave(1);
    crashSave(2);
    ASSERT_EQ(crashRead(path), std::make_pair(1, 2));

    QRandomGenerator rng(20261218);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVANE_BROKER_JSON_CHILD"), QStringLiteral("1"));
    std::pair<int, int> expectedStart{1, 2};
    const QRegularExpression startLine(QStringLiteral("^start (-?\\d+) (-?\\d+)$"));
    const QRegularExpression savedLine(QStringLiteral("^saved (\\d+)$"));
    constexpr int kKills = 12;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE(kill);
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=BrokerJsonSaveChild.*")});
        ASSERT_TRUE(child.waitForStarted(60000));
        QByteArray out;
        QElapsedTimer waited;
        waited.start();
        // The child has read the file and finished at least one save of its own.
        while (!out.contains("saved ") && waited.elapsed() < 60000 && child.state() == QProcess::Running) {
            child.waitForReadyRead(50);
            out += child.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains("saved ")) << out.toStdString();
        // Then somewhere inside the next saves.
        const int delay = int(rng.bounded(40));
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < delay)
            child.waitForReadyRead(1);
        testkit::signalChild(child, SIGKILL);
        ASSERT_TRUE(child.waitForFinished(10000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
        out += child.readAllStandardOutput();

        int lastSaved = -1;
        bool started = false;
        for (const QByteArray& line : out.split('\n')) {
            const QString text = QString::fromLatin1(line);
            if (const auto m = startLine.match(text); m.hasMatch()) {
                started = true;
                EXPECT_EQ(std::make_pair(m.captured(1).toInt(), m.captured(2).toInt()), expectedStart)
                    << "the new start did not read what the killed run left";
            } else if (const auto s = savedLine.match(text); s.hasMatch()) {
                lastSaved = s.captured(1).toInt();
            }
        }
        ASSERT_TRUE(started);
        ASSERT_GT(lastSaved, 0);

        // The file is one document: the last save the child finished, or the one the kill
        // interrupted after its rename. Both parts are there, one generation apart, and the
        // trader's own key is as it was.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QJsonParseError err{};
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
        ASSERT_EQ(err.error, QJsonParseError::NoError) << "torn file: " << err.errorString().toStdString();
        ASSERT_TRUE(doc.isObject());
        EXPECT_EQ(doc.object().value(QStringLiteral("notes")).toString(), crashPadding());
        EXPECT_FALSE(doc.object().contains(QStringLiteral("password")));
        const auto [fix, rithmic] = crashRead(path);
        ASSERT_GE(fix, 0);
        ASSERT_GE(rithmic, 0);
        const int newest = std::max(fix, rithmic);
        EXPECT_TRUE(newest == lastSaved || newest == lastSaved + 1)
            << "file holds " << newest << ", the child had finished " << lastSaved;
        EXPECT_EQ(std::abs(fix - rithmic), 1);
        expectedStart = {fix, rithmic};
    }
    // No save, finished or cut short, left a secret in a file.
    EXPECT_EQ(box.fileHolding("crash-secret"), QString());
}
