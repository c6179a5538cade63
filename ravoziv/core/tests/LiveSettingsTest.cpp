// The long-lived settings reader: a value written anywhere in the process (set, removed, a
// whole group cleared) reads back at the next read, on the thread that wrote it and on another,
// and a store that moved (a new sandbox, a harness run) is read at its new place, not the old.
#include "core/LiveSettings.h"

#include "Sandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace quorvane {
namespace {

const QString kKey = QStringLiteral("squawk/shipwatch_imbalance_enabled");

// The value the reader gives on a thread of its own, as a pool or stream thread reads it.
QVariant readOnAnotherThread(const QString& key) {
    QVariant seen;
    std::unique_ptr<QThread> t(QThread::create([&] { seen = livesettings::value(key, QStringLiteral("unset")); }));
    t->start();
    t->wait();
    return seen;
}

TEST(LiveSettings, EveryWriteOfTheProcessReadsBackAtOnce) {
    testkit::Sandbox sandbox;
    struct Step {
        const char* what;
        std::function<void()> write;
        QVariant expected;
    };
    const Step steps[] = {
        {"nothing stored: the fallback", [] {}, QStringLiteral("unset")},
        {"set through a QSettings still open", [] { QSettings().setValue(kKey, false); }, false},
        {"set again, then flushed by its writer",
         [] {
             QSettings s;
             s.setValue(kKey, true);
             s.sync();
         },
         true},
        {"removed", [] { QSettings().remove(kKey); }, QStringLiteral("unset")},
        {"set, then its group removed",
         [] {
             QSettings s;
             s.setValue(kKey, 7);
             s.remove(QStringLiteral("squawk"));
         },
         QStringLiteral("unset")},
        {"set, then the whole store cleared",
         [] {
             QSettings().setValue(kKey, 3);
             QSettings().clear();
         },
         QStringLiteral("unset")},
        {"set last", [] { QSettings().setValue(kKey, QStringLiteral("off")); }, QStringLiteral("off")},
    };
    // The reader is opened before the first write, as it is by the first book of a session.
    livesettings::store();
    for (const Step& step : steps) {
        step.write();
        EXPECT_EQ(livesettings::value(kKey, QStringLiteral("unset")), step.expected) << step.what;
        EXPECT_EQ(readOnAnotherThread(kKey), step.expected) << step.what << " (another thread)";
    }
    QSettings().setValue(kKey, false);
    EXPECT_FALSE(livesettings::flag(kKey, true));
    QSettings().remove(kKey);
    EXPECT_TRUE(livesettings::flag(kKey, true));
}

TEST(LiveSettings, AMovedStoreIsReadAtItsNewPlace) {
    QString firstFile;
    {
        testkit::Sandbox first;
        QSettings().setValue(kKey, QStringLiteral("first"));
        QSettings().sync();
        ASSERT_EQ(livesettings::value(kKey), QStringLiteral("first"));
        firstFile = livesettings::store().fileName();
    }
    testkit::Sandbox second;
    EXPECT_NE(livesettings::store().fileName(), firstFile);
    EXPECT_EQ(livesettings::store().fileName(), QSettings().fileName());
    EXPECT_EQ(livesettings::value(kKey, QStringLiteral("unset")), QStringLiteral("unset"));
    QSettings().setValue(kKey, QStringLiteral("second"));
    EXPECT_EQ(livesettings::value(kKey), QStringLiteral("second"));
    EXPECT_EQ(readOnAnotherThread(kKey), QStringLiteral("second"));
}

// Every rewrite of the settings file is a new file renamed over the old one.
ino_t fileIdentity(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(LiveSettings, ABurstOfWritesIsReadBackAtOnceAndReachesTheDiskOnceAtTheNextTurn) {
    testkit::Sandbox sandbox;
    livesettings::write(kKey, 1);
    ASSERT_TRUE(livesettings::flushNow());
    const QString file = livesettings::writer().fileName();
    const ino_t before = fileIdentity(file);
    ASSERT_NE(before, ino_t(0));
    ASSERT_TRUE(fileBytes(file).contains("shipwatch_imbalance_enabled=1")) << "flushNow left it in memory";

    const std::pair<const char*, QVariant> burst[] = {
        {"voice/ship_defaults_seeded_v1", true},
        {"activation/installId", QStringLiteral("2f1c")},
        {"voice/boot_welcome_last", 4},
        {"journal/crashImports", QStringList{QStringLiteral("a.ips"), QStringLiteral("b.ips")}},
    };
    for (const auto& [key, value] : burst)
        livesettings::write(QLatin1String(key), value);
    livesettings::remove(kKey);
    for (const auto& [key, value] : burst) {
        EXPECT_EQ(livesettings::value(QLatin1String(key)), value) << key;
        EXPECT_EQ(QSettings().value(QLatin1String(key)), value) << key << " (a QSettings of its own)";
        EXPECT_EQ(readOnAnotherThread(QLatin1String(key)), value) << key << " (another thread)";
    }
    EXPECT_FALSE(livesettings::store().contains(kKey));

    QCoreApplication::sendPostedEvents();
    const ino_t after = fileIdentity(file);
    EXPECT_NE(after, before) << "the turn did not write the burst";
    const QByteArray bytes = fileBytes(file);
    for (const char* line :
         {"ship_defaults_seeded_v1=true", "installId=2f1c", "boot_welcome_last=4", "crashImports=a.ips, b.ips"})
        EXPECT_TRUE(bytes.contains(line)) << line << " is not on disk:\n" << bytes.constData();
    EXPECT_FALSE(bytes.contains("shipwatch_imbalance_enabled")) << "the removed key is still on disk";

    // The same values again, and a removed key removed again: nothing to write.
    for (const auto& [key, value] : burst)
        livesettings::write(QLatin1String(key), value);
    livesettings::remove(kKey);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(fileIdentity(file), after) << "a burst that changed nothing rewrote the file";
}

TEST(LiveSettings, AValueReadBackAsTextIsNotWrittenAgainInItsOwnType) {
    testkit::Sandbox sandbox;
    const QString file = livesettings::writer().fileName();
    // As a start finds the file another start wrote: flags and numbers come back as text.
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[prefs]\nhas_launched_before=true\nfirst_run_step=3\nlabel=abc\n");
    }
    livesettings::writer().sync();
    ASSERT_EQ(livesettings::value(QStringLiteral("prefs/has_launched_before")), QStringLiteral("true"));
    const ino_t before = fileIdentity(file);
    livesettings::write(QStringLiteral("prefs/has_launched_before"), true);
    livesettings::write(QStringLiteral("prefs/first_run_step"), 3);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(fileIdentity(file), before) << "values the file already held were written again";
    // Text that is no number is replaced by the number.
    livesettings::write(QStringLiteral("prefs/label"), 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_NE(fileIdentity(file), before);
    EXPECT_EQ(livesettings::value(QStringLiteral("prefs/label")), 0);
}

TEST(LiveSettings, WhatTheWriterHoldsWhenTheStoreMovesGoesToTheStoreItWasWrittenFor) {
    QString firstFile;
    {
        testkit::Sandbox first;
        firstFile = livesettings::writer().fileName();
        livesettings::write(kKey, QStringLiteral("first"));
        testkit::Sandbox second;
        EXPECT_NE(livesettings::writer().fileName(), firstFile);
        EXPECT_TRUE(fileBytes(firstFile).contains("shipwatch_imbalance_enabled=first"));
        EXPECT_EQ(livesettings::value(kKey, QStringLiteral("unset")), QStringLiteral("unset"));
    }
}

// A wait for the keychain turns a loop nested in the window's construction: what was written
// before it stays off the disk until the next turn of the outer loop, and is not lost.
TEST(LiveSettings, ANestedLoopTurnedWhileWritesAreHeldLeavesThemForTheNextTurn) {
    testkit::Sandbox sandbox;
    livesettings::write(kKey, 1);
    ASSERT_TRUE(livesettings::flushNow());
    const QString file = livesettings::writer().fileName();
    const ino_t before = fileIdentity(file);

    const auto turnNestedLoop = [] {
        QEventLoop nested;
        QTimer::singleShot(0, &nested, &QEventLoop::quit);
        nested.exec();
    };
    {
        const livesettings::NestedTurnsHoldWrites outer;
        livesettings::write(kKey, 2);
        turnNestedLoop();
        {
            const livesettings::NestedTurnsHoldWrites inner;
            turnNestedLoop();
        }
        turnNestedLoop();
        EXPECT_EQ(fileIdentity(file), before) << "a nested turn wrote the file while writes were held";
        EXPECT_EQ(livesettings::value(kKey).toInt(), 2) << "a held write does not read back";
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_NE(fileIdentity(file), before) << "the turn after the hold did not write";
    EXPECT_TRUE(fileBytes(file).contains("shipwatch_imbalance_enabled=2"));

    // Without a hold the nested turn writes, as any turn does.
    livesettings::write(kKey, 3);
    const ino_t held = fileIdentity(file);
    turnNestedLoop();
    EXPECT_NE(fileIdentity(file), held);
}

} // namespace
} // namespace quorvane
