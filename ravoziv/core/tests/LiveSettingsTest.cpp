// The long-lived settings reader: a value written anywhere in the process (set, removed, a
// whole group cleared) reads back at the next read, on the thread that wrote it and on another,
// and a store that moved (a new sandbox, a harness run) is read at its new place, not the old.
#include "core/LiveSettings.h"

#include "Sandbox.h"

#include <QSettings>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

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

} // namespace
} // namespace quorvane
