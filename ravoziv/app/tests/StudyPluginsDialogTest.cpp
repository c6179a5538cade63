// The plug-in trust dialog offscreen: its rows, a declined confirmation, a failed load that
// leaves nothing trusted, a load that trusts, two byte-identical files, and a trust the full
// disk cannot keep.
#include "app/StudyPluginsDialog.h"
#include "core/Translation.h"
#include "studies/PluginGuard.h"
#include "studies/StudyTrust.h"

#include "LocaleScope.h"
#include "Sandbox.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

class StudyPluginsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        studies::StudyTrust::instance().resetForTest();
        studies::StudyTrust::instance().setManifestDir(box.path("appdata"));
        studies::guard::setHasSehForTest(1);
        StudyPluginsDialog::setConfirmForTest([this](const QString& title, const QString& text) {
            asked.append(title + "|" + text);
            return answer;
        });
        StudyPluginsDialog::setAlertForTest(
            [this](const QString& title, const QString& text) { alerts.append(title + "|" + text); });
    }
    void TearDown() override {
        StudyPluginsDialog::setConfirmForTest({});
        StudyPluginsDialog::setAlertForTest({});
        studies::StudyTrust::instance().resetForTest();
    }
    QString copy(const char* from, const QString& name) {
        const QString to = box.path("user/" + name);
        box.writeFile("user/.keep", "");
        QFile::copy(QString::fromUtf8(from), to);
        return to;
    }
    static QList<QPushButton*> trustButtons(const QDialog& d) {
        QList<QPushButton*> out;
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text() == tr_("Trust && Load"))
                out.append(b);
        return out;
    }
    static QLabel* statusOf(const QDialog& d, int row) {
        QList<QLabel*> out;
        for (QLabel* l : d.findChildren<QLabel*>())
            if (l->minimumWidth() == 120)
                out.append(l);
        return row < out.size() ? out[row] : nullptr;
    }

    ::quorvane::testkit::Sandbox box;
    QStringList asked;
    QStringList alerts;
    bool answer = true;
};

TEST_F(StudyPluginsDialogTest, AnEmptyListSaysSoAndOffersOnlyClose) {
    StudyPluginsDialog d({});
    EXPECT_EQ(d.windowTitle(), "Manage Study Plugins");
    EXPECT_TRUE(trustButtons(d).isEmpty());
    bool noneLine = false;
    for (QLabel* l : d.findChildren<QLabel*>())
        noneLine = noneLine || l->text().contains("No untrusted study plugins.");
    EXPECT_TRUE(noneLine);
    EXPECT_TRUE(d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close));
    EXPECT_TRUE(d.findChild<QLabel*>("pluginsIntro")->text().contains("<b>native code with full access"));
}

TEST_F(StudyPluginsDialogTest, RowsMoveFromBlockedToLoadedOrFailed) {
    const QString good = copy(QUORVANE_TEST_PLUGIN_V1, "good.so");
    const QString twin = copy(QUORVANE_TEST_PLUGIN_V1, "twin.so");
    const QString bad = copy(QUORVANE_TEST_PLUGIN_CRASH_DESCRIBE, "bad.so");
    StudyPluginsDialog d({good, twin, bad});
    QSignalSpy changed(&d, &StudyPluginsDialog::pluginsChanged);
    const auto buttons = trustButtons(d);
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(statusOf(d, 0)->text(), "blocked");

    answer = false;
    buttons[0]->click();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith("Trust study plugin?|good.so\n\n"));
    EXPECT_EQ(statusOf(d, 0)->text(), "blocked");
    EXPECT_TRUE(buttons[0]->isEnabled());
    EXPECT_FALSE(studies::StudyTrust::instance().isTrusted(good));

    answer = true;
    buttons[2]->click();
    EXPECT_EQ(statusOf(d, 2)->text(), "load failed");
    EXPECT_TRUE(buttons[2]->isEnabled());
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].startsWith("Load failed|Couldn't load bad.so: describe faulted")) << alerts[0].toStdString();
    EXPECT_FALSE(studies::StudyTrust::instance().isTrusted(bad)) << "a failed load leaves nothing trusted";

    buttons[0]->click();
    EXPECT_EQ(statusOf(d, 0)->text(), QString::fromUtf8("trusted \u00b7 loaded \u2713"));
    EXPECT_FALSE(buttons[0]->isEnabled());
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(studies::StudyTrust::instance().isTrusted(good));
    // The twin shares the digest, so it is trusted too, but its row still waits for its button.
    EXPECT_TRUE(studies::StudyTrust::instance().isTrusted(twin));
    EXPECT_EQ(statusOf(d, 1)->text(), "blocked");
}

// A trader on a German desk reads why a file did not load in German: the loader's fixed reason
// is looked up, not set in English inside a German sentence.
TEST_F(StudyPluginsDialogTest, AFailedLoadSaysWhyInTheTradersLanguage) {
    i18n_testing::EnglishAfterScope english;
    setCurrentLocale(QStringLiteral("de"));
    const QString old = copy(QUORVANE_TEST_PLUGIN_BAD_ABI, "old.so");
    StudyPluginsDialog d({old});
    const auto buttons = trustButtons(d);
    ASSERT_EQ(buttons.size(), 1);
    buttons[0]->click();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].endsWith(QString::fromUtf8(
        "old.so konnte nicht geladen werden: Dieses Plugin wurde für eine andere App-Version erstellt und kann nicht "
        "geladen werden.")))
        << alerts[0].toStdString();
}

// Trusting a file while the trust list cannot be written (here a folder sits where the list
// belongs) loads it now, but the next start blocks it again: the row and an alert say so rather
// than "trusted", and once the list can be written the same button trusts it for good.
TEST_F(StudyPluginsDialogTest, ATrustTheListCannotKeepIsSaidAndTheNextStartBlocksTheFile) {
    const QString good = copy(QUORVANE_TEST_PLUGIN_V1, "good.so");
    const QString manifest = studies::StudyTrust::instance().manifestPath();
    const auto nextStart = [this] {
        studies::StudyTrust::instance().resetForTest();
        studies::StudyTrust::instance().setManifestDir(box.path("appdata"));
    };
    {
        StudyPluginsDialog d({good});
        ASSERT_TRUE(QDir().mkpath(manifest));
        trustButtons(d).at(0)->click();
        EXPECT_EQ(statusOf(d, 0)->text(), QString::fromUtf8("loaded \u00b7 trust not saved"));
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_EQ(alerts[0], QStringLiteral("Trust not saved|good.so is loaded, but the trust list (%1) couldn't be "
                                            "written, so it will be blocked again at the next start. Check that the "
                                            "folder is writable and has free space, then trust it again.")
                                 .arg(manifest));
    }
    nextStart();
    EXPECT_FALSE(studies::StudyTrust::instance().isTrusted(good)) << "the alert said it would be blocked";

    ASSERT_TRUE(QDir(manifest).removeRecursively());
    StudyPluginsDialog again({good});
    trustButtons(again).at(0)->click();
    EXPECT_EQ(statusOf(again, 0)->text(), QString::fromUtf8("trusted \u00b7 loaded \u2713"));
    EXPECT_EQ(alerts.size(), 1);
    nextStart();
    EXPECT_TRUE(studies::StudyTrust::instance().isTrusted(good));
}

} // namespace
} // namespace quorvane
