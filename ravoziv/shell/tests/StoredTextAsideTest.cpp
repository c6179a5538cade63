// Stored values the terminal reads leniently (a value it cannot read opens as nothing) are kept
// aside before the next save writes over them, and left alone when they cannot be kept.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>

#include <functional>
#include <memory>

#include "HttpService.h"
#include "Sandbox.h"
#include "ToastCards.h"
#include "chart/ChartThemeSettings.h"
#include "journal/playbook/PlaybookDraft.h"
#include "levels/DrawingStylePresets.h"
#include "panels/scanners/ScannerWindow.h"
#include "shell/ToastManager.h"

using namespace quorvane;

namespace {

// One row per stored value. Both tests loop over the same rows: they write `stored` under `key`,
// run `save`, then look at the key, the data folder and the toasts. Only the first test reads
// `afterSave`.
struct Case {
    const char* name; // the kept file's stem
    const char* key;
    QVariant stored; // as another version (or a cut-short write) left it
    std::function<void()> save;
    QVariant afterSave; // the key once the save went through; invalid: removed
};

// Members are built in declaration order and destroyed in reverse, so the sandbox is there before
// the service and the anchor, and outlives both.
class StoredTextAsideTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        // The reply and the backend address are in place before any case runs, because one of the
        // saves builds a ScannerWindow.
        service.setReply(QStringLiteral("/api/panels/market-movers"), testkit::HttpReply::json(R"({"rows":[]})"));
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        anchor.resize(800, 600);
        ToastManager::instance().setAnchor(&anchor);
    }
    // The manager is process-wide and holds a pointer to a member of this fixture, so it has to
    // let go before the anchor is destroyed.
    void TearDown() override { ToastManager::instance().setAnchor(nullptr); }

    QList<Case> cases() {
        // Cut off inside the playbook's name, so this is not complete JSON and cannot be parsed.
        const QString draft = QStringLiteral(R"({"snapshotId":3,"snapshotUpdatedMs":17,"playbook":{"name":"Open Dri)");
        // The first two rows store an object where the save writes an array, the third an array
        // where it writes an object, and the last a broken text. The rows also mix QString and
        // QByteArray, which the byte comparison in the first test has to tell apart.
        return {
            {"drawing-style-presets", "chart/drawing_style_presets",
             QStringLiteral(R"({"version":2,"presets":[{"name":"Wide Red","colorIndex":4}]})"),
             [] { DrawingStylePresets::addOrReplace({QStringLiteral("Thin"), 2, 1, 0}); },
             QStringLiteral(R"([{"colorIndex":2,"lineStyle":0,"lineWidth":1,"name":"Thin"}])")},
            {"scanner-conditions", "scanner/conditions",
             QByteArray(R"({"version":2,"all":[{"field":"volume","op":">=","value":2500000}]})"),
             [] {
                 auto w = std::make_unique<ScannerWindow>(nullptr);
                 w->onAddCondition();
             },
             QByteArray(R"([{"field":1,"op":0,"value":2}])")},
            {"chart-theme-overrides", "chartV3/themeOverrides",
             QByteArray(R"([{"chart":"primary","theme":"midnight"}])"),
             [] {
                 // A read, change and write round trip. The stored array yields no overrides, so
                 // the written object holds only the key inserted here.
                 QJsonObject overrides = readChartThemeOverrides();
                 overrides.insert(QStringLiteral("primary"), QStringLiteral("quorvane"));
                 writeChartThemeOverrides(overrides);
             },
             QByteArray(R"({"primary":"quorvane"})")},
            {"playbook-draft", "playbook/unsavedDraft", draft,
             [] {
                 // No write call here: the failed read itself must move the text aside and remove
                 // the key, hence the invalid QVariant as the expected value.
                 PlaybookDraft read;
                 EXPECT_FALSE(readPlaybookDraft(&read));
             },
             QVariant()},
        };
    }

    static QString dataFolder() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

    testkit::Sandbox sandbox;
    testkit::HttpService service;
    QWidget anchor;
};

TEST_F(StoredTextAsideTest, UnreadableStoredTextIsKeptAsideBeforeASaveWritesOverIt) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        QSettings().setValue(QLatin1String(c.key), c.stored);
        // Taken before the save, so that only cards raised by this case are searched below.
        const QList<ToastWidget*> before = ToastManager::instance().cards();
        c.save();
        EXPECT_EQ(QSettings().value(QLatin1String(c.key)).toString(), c.afterSave.toString());
        // A missing key and an empty value both read as an empty string, so the check above cannot
        // tell them apart; this one can.
        EXPECT_EQ(QSettings().contains(QLatin1String(c.key)), c.afterSave.isValid());
        const QDir data(dataFolder());
        const QStringList kept =
            data.entryList({QString::fromLatin1(c.name) + QStringLiteral(".unreadable-*.json")}, QDir::Files);
        EXPECT_EQ(kept.size(), 1);
        // Skips to the next case instead of ending the test, and keeps first() from being called
        // on an empty list.
        if (kept.size() != 1)
            continue;
        const QByteArray bytes = testkit::Sandbox::readFile(data.filePath(kept.first()));
        // The copy must match the stored value byte for byte: a QByteArray as it is, a QString as
        // UTF-8.
        EXPECT_EQ(bytes, c.stored.typeId() == QMetaType::QByteArray ? c.stored.toByteArray()
                                                                    : c.stored.toString().toUtf8());
        EXPECT_TRUE(testkit::newCardTexts(before).join(u' ').contains(QDir::toNativeSeparators(data.filePath(kept.first()))))
            << testkit::newCardTexts(before).join(u'|').toStdString();
    }
}

TEST_F(StoredTextAsideTest, UnreadableStoredTextThatCannotBeKeptAsideIsNotWrittenOver) {
    // A file where the data folder should be: nothing can be kept there.
    const QString folder = dataFolder();
    // Creates only the parent, leaving the data folder's own name free for the file that blocks
    // it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).absolutePath()));
    QFile block(folder);
    // Opening for writing is what creates the file; it stays behind, empty, after the close.
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        QSettings().setValue(QLatin1String(c.key), c.stored);
        const QList<ToastWidget*> before = ToastManager::instance().cards();
        c.save();
        EXPECT_EQ(QSettings().value(QLatin1String(c.key)).toString(), c.stored.toString());
        EXPECT_FALSE(testkit::newCardTexts(before).isEmpty()) << "the trader is told nothing was saved over it";
    }
}

} // namespace
