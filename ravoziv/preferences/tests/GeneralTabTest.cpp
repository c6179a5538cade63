// The General tab: what it shows on a first opening, the opening layout's fallbacks, the stored
// forms of the interval, marquee and zone, the webhook's refusals, the services written through
// their owners, and a feed tool tip that promises only what the feed carries.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "PrefsTestKit.h"
#include "localfeed/AlertWebhook.h"
#include "localfeed/LocalDataServer.h"
#include "preferences/SettingsDialog.h"
#include "services/CrashUploader.h"
#include "services/DiscordPresence.h"

using namespace quorvane;
using namespace quorvane::prefstest;

namespace {

TEST(GeneralTab, AFirstOpeningShowsTheDefaults) {
    PrefsWorld world;
    SettingsDialog dialog;
    for (const char* box : {"prefAlertAudio", "prefAlertPopFront", "prefAutoOpenChart"})
        EXPECT_TRUE(child<QCheckBox>(dialog, box)->isChecked()) << box;
    // The entry's data is the name that gets stored, and its text is only the label, so the two
    // are checked apart.
    EXPECT_EQ(child<QComboBox>(dialog, "prefOpeningLayout")->currentData().toString(), "opening");
    EXPECT_EQ(child<QComboBox>(dialog, "prefOpeningLayout")->currentText(), "Opening");
    EXPECT_EQ(child<QComboBox>(dialog, "prefOpeningLayout")->itemText(0), "Restore my last layout");
    EXPECT_EQ(child<QSpinBox>(dialog, "prefNewsInterval")->value(), 60);
    EXPECT_EQ(child<QLineEdit>(dialog, "prefMarquee")->text(), "ES,NQ,RTY,YM,BTC,VIX");
    EXPECT_EQ(child<QComboBox>(dialog, "prefTzMode")->currentText(), "Exchange (New York)");
    EXPECT_EQ(child<QLineEdit>(dialog, "prefTzIana")->text(), "America/New_York");
    // The zone is shown in exchange mode too, but can be edited only in custom mode.
    EXPECT_FALSE(child<QLineEdit>(dialog, "prefTzIana")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(dialog, "prefLocalFeed")->isChecked());
    // Compared with the server's own constant, so a change of the default port needs no change
    // here.
    EXPECT_EQ(child<QSpinBox>(dialog, "prefLocalFeedPort")->value(), LocalDataServer::kDefaultPort);
    EXPECT_FALSE(child<QSpinBox>(dialog, "prefLocalFeedPort")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(dialog, "prefWebhookUrl")->isEnabled());
}

TEST(GeneralTab, AnOpeningLayoutThatNamesNoPresetFallsBackByProcess) {
    // A stored name that matches no preset falls back to "opening" when the switch is unset or 1,
    // and to the last layout, whose data is empty, when it is 0. A stored empty name is itself a
    // choice: it stays empty even with the switch at 1.
    const struct {
        const char* stored;
        const char* openingSwitch; // QUORVANE_OPENING_LAYOUT; empty: unset (a trader's start)
        const char* expected;
    } rows[] = {
        {"no-such-desk", "", "opening"}, {"no-such-desk", "1", "opening"}, {"no-such-desk", "0", ""}, {"", "1", ""},
        {"opening", "", "opening"},
    };
    for (const auto& row : rows) {
        PrefsWorld world;
        // Set before the dialog is built, because the fallback is settled while the box is being
        // filled.
        world.sandbox.setEnv("QUORVANE_OPENING_LAYOUT", row.openingSwitch);
        QSettings().setValue(QStringLiteral("shell/opening_preset"), QString::fromLatin1(row.stored));
        SettingsDialog dialog;
        EXPECT_EQ(child<QComboBox>(dialog, "prefOpeningLayout")->currentData().toString(), row.expected)
            << row.stored << " / " << row.openingSwitch;
    }
    PrefsWorld world;
    SettingsDialog dialog;
    child<QComboBox>(dialog, "prefOpeningLayout")->setCurrentIndex(0);
    dialog.onAccept();
    // The key has to exist although its value is empty. Without it the next dialog would show
    // "opening", as on a first opening, and the choice to restore the last layout would be lost.
    EXPECT_TRUE(QSettings().contains(QStringLiteral("shell/opening_preset")));
    EXPECT_EQ(QSettings().value(QStringLiteral("shell/opening_preset")).toString(), "");
}

TEST(GeneralTab, StoredFormsOfTheIntervalTheMarqueeAndTheZone) {
    PrefsWorld world;
    // 5 seconds is below the least interval of 15. The dialog shows 15, and OK then stores 15 in
    // place of the 5.
    QSettings().setValue(QStringLiteral("prefs/news_refresh_secs"), 5);
    {
        SettingsDialog dialog;
        EXPECT_EQ(child<QSpinBox>(dialog, "prefNewsInterval")->value(), 15);
        // Splitting at the commas gives " es", " nq", "", "rty " and "". Trimming, dropping the
        // empty parts and raising the case leaves ES,NQ,RTY.
        child<QLineEdit>(dialog, "prefMarquee")->setText(QStringLiteral(" es, nq,,rty ,"));
        auto* mode = child<QComboBox>(dialog, "prefTzMode");
        // Looked up by its data, so the test does not depend on the label or place of the entry.
        mode->setCurrentIndex(mode->findData(QStringLiteral("custom")));
        EXPECT_TRUE(child<QLineEdit>(dialog, "prefTzIana")->isEnabled());
        child<QLineEdit>(dialog, "prefTzIana")->setText(QStringLiteral("  Europe/Brussels  "));
        dialog.onAccept();
        // A refused OK writes nothing, so the test stops here rather than report every stored
        // value below as wrong.
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    QSettings s;
    EXPECT_EQ(s.value(QStringLiteral("prefs/news_refresh_secs")).toInt(), 15);
    EXPECT_EQ(s.value(QStringLiteral("prefs/marquee_symbols")).toString(), "ES,NQ,RTY");
    EXPECT_EQ(s.value(QStringLiteral("prefs/display_tz_mode")).toString(), "custom");
    EXPECT_EQ(s.value(QStringLiteral("prefs/display_tz_iana")).toString(), "Europe/Brussels");
    {
        SettingsDialog dialog;
        EXPECT_EQ(child<QLineEdit>(dialog, "prefMarquee")->text(), "ES,NQ,RTY");
        // Back to the exchange clock: the named zone is left as it was, whatever the edit holds.
        child<QComboBox>(dialog, "prefTzMode")->setCurrentIndex(0);
        // setText works on a disabled edit too. The text names no real zone, yet OK is accepted,
        // so the zone is checked only in custom mode.
        child<QLineEdit>(dialog, "prefTzIana")->setText(QStringLiteral("Nowhere/Else"));
        dialog.onAccept();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(s.value(QStringLiteral("prefs/display_tz_mode")).toString(), "exchange");
    EXPECT_EQ(s.value(QStringLiteral("prefs/display_tz_iana")).toString(), "Europe/Brussels");
    // An emptied marquee empties the strip.
    SettingsDialog dialog;
    child<QLineEdit>(dialog, "prefMarquee")->clear();
    dialog.onAccept();
    EXPECT_EQ(s.value(QStringLiteral("prefs/marquee_symbols")).toString(), "");
    // A stored empty list is not the same as a missing key: the strip stays empty and does not
    // return to the six default symbols.
    EXPECT_TRUE(SettingsDialog::marqueeSymbols().isEmpty());
}

TEST(GeneralTab, AnEmptyCustomZoneIsNamedInItsRefusal) {
    PrefsWorld world;
    SettingsDialog dialog;
    auto* mode = child<QComboBox>(dialog, "prefTzMode");
    mode->setCurrentIndex(mode->findData(QStringLiteral("custom")));
    child<QLineEdit>(dialog, "prefTzIana")->clear();
    dialog.onAccept();
    // The refused text is quoted in the message even when it is empty, so the quotes stand with
    // nothing between them.
    EXPECT_EQ(child<QLabel>(dialog, "prefTzError")->text(),
              "Invalid timezone \"\" - use an IANA name like Europe/Brussels");
    // The mode was changed in the dialog too, and the refusal must keep it from being stored on
    // its own.
    EXPECT_FALSE(QSettings().contains(QStringLiteral("prefs/display_tz_mode")));
}

TEST(GeneralTab, TheWebhookRefusesWithTheSentenceOfItsRuleAndWritesNothing) {
    const char* refused[] = {"", "not a url at all", "https://127.0.0.1:9000/x", "http://localhost:9000/x",
                             "http://10.0.0.7:9000/x", "http://127.0.0.1/x"};
    for (const char* url : refused) {
        PrefsWorld world;
        SettingsDialog dialog;
        // Connected before OK is run, because the spy counts only signals sent after it was made.
        QSignalSpy applied(&dialog, &SettingsDialog::preferencesApplied);
        child<QCheckBox>(dialog, "prefWebhook")->setChecked(true);
        EXPECT_TRUE(child<QLineEdit>(dialog, "prefWebhookUrl")->isEnabled());
        child<QLineEdit>(dialog, "prefWebhookUrl")->setText(QString::fromLatin1(url));
        // A change on another tab serves as a witness: if any tab were saved before the address is
        // checked, risk/vitals_enabled would turn up in the settings.
        child<QCheckBox>(dialog, "riskVitals")->setChecked(false);
        // Leaves the General tab, so that finding index 0 afterwards proves the refusal brought
        // the user back to the error.
        dialog.tabs()->setCurrentIndex(2);
        dialog.onAccept();
        QString sentence;
        // The expected sentence comes from the validator itself, so the label is held to the same
        // wording without repeating it here.
        ASSERT_FALSE(AlertWebhook::validateWebhookUrl(QString::fromLatin1(url), &sentence)) << url;
        auto* error = child<QLabel>(dialog, "prefWebhookError");
        // The dialog is never shown, so isVisible would be false for every child; isHidden tells
        // whether the label itself is hidden.
        EXPECT_FALSE(error->isHidden()) << url;
        EXPECT_EQ(error->text(), sentence) << url;
        EXPECT_FALSE(sentence.isEmpty());
        EXPECT_EQ(dialog.tabs()->currentIndex(), 0);
        EXPECT_EQ(applied.count(), 0);
        EXPECT_FALSE(QSettings().contains(QStringLiteral("risk/vitals_enabled"))) << url;
        EXPECT_FALSE(AlertWebhook::prefEnabled());
    }
    // Switched off, the address is not checked and is kept as typed.
    PrefsWorld world;
    SettingsDialog dialog;
    // The webhook box is left off, and setText reaches the edit although it is disabled.
    child<QLineEdit>(dialog, "prefWebhookUrl")->setText(QStringLiteral("not a url at all"));
    dialog.onAccept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(AlertWebhook::prefUrl(), "not a url at all");
}

// What the dialog saved is read back through each service's own functions and not by settings key,
// so the keys can change inside a service without touching this test.
TEST(GeneralTab, TheServicesAreWrittenThroughTheirOwners) {
    PrefsWorld world;
    {
        SettingsDialog dialog;
        child<QCheckBox>(dialog, "prefCrashUpload")->setChecked(true);
        child<QCheckBox>(dialog, "prefLocalFeed")->setChecked(true);
        // Switching the feed on unlocks the port at once, before anything is saved.
        EXPECT_TRUE(child<QSpinBox>(dialog, "prefLocalFeedPort")->isEnabled());
        child<QSpinBox>(dialog, "prefLocalFeedPort")->setValue(46001);
        child<QCheckBox>(dialog, "prefWebhook")->setChecked(true);
        child<QLineEdit>(dialog, "prefWebhookUrl")->setText(QStringLiteral("http://127.0.0.1:9000/quorvane"));
        dialog.onAccept();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(CrashUploader::isEnabled());
    EXPECT_TRUE(LocalDataServer::prefEnabled());
    EXPECT_EQ(LocalDataServer::prefPort(), 46001);
    EXPECT_TRUE(AlertWebhook::prefEnabled());
    EXPECT_EQ(AlertWebhook::prefUrl(), "http://127.0.0.1:9000/quorvane");
    SettingsDialog again;
    EXPECT_TRUE(child<QCheckBox>(again, "prefLocalFeed")->isChecked());
    EXPECT_EQ(child<QSpinBox>(again, "prefLocalFeedPort")->value(), 46001);
    // Compared with the server's line at this moment, so the test need not assume whether the feed
    // is running.
    EXPECT_EQ(child<QLabel>(again, "prefLocalFeedStatus")->text(), LocalDataServer::instance().statusLine());
}

TEST(GeneralTab, WithoutADiscordApplicationThePresenceIsLeftAlone) {
    PrefsWorld world;
    world.sandbox.setEnv("QUORVANE_DISCORD_APP_ID", QByteArray());
    ASSERT_FALSE(DiscordPresence::isConfigured());
    // Both choices are stored as on before the dialog opens, while its boxes come up off and
    // disabled.
    DiscordPresence::setSharingEnabled(true);
    DiscordPresence::setContextShared(true);
    SettingsDialog dialog;
    auto* share = child<QCheckBox>(dialog, "prefDiscordShare");
    EXPECT_FALSE(share->isEnabled());
    EXPECT_FALSE(share->isChecked());
    EXPECT_EQ(share->text(), "Show Quorvane on my Discord profile (not available in this build)");
    EXPECT_FALSE(child<QCheckBox>(dialog, "prefDiscordContext")->isEnabled());
    // If OK wrote what the disabled boxes show, the stored choices would turn to false and be lost
    // for a build that does have the application.
    dialog.onAccept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(DiscordPresence::sharingEnabled());
    EXPECT_TRUE(DiscordPresence::contextShared());
}

TEST(GeneralTab, WithADiscordApplicationTheContextFollowsTheShare) {
    PrefsWorld world;
    world.sandbox.setEnv("QUORVANE_DISCORD_APP_ID", "123456789012345678");
    ASSERT_TRUE(DiscordPresence::isConfigured());
    SettingsDialog dialog;
    auto* share = child<QCheckBox>(dialog, "prefDiscordShare");
    auto* context = child<QCheckBox>(dialog, "prefDiscordContext");
    EXPECT_TRUE(share->isEnabled());
    // The context box has no meaning without the share, so it unlocks only once the share is
    // ticked, and again without waiting for OK.
    EXPECT_FALSE(context->isEnabled());
    share->setChecked(true);
    EXPECT_TRUE(context->isEnabled());
    context->setChecked(true);
    dialog.onAccept();
    EXPECT_TRUE(DiscordPresence::sharingEnabled());
    EXPECT_TRUE(DiscordPresence::contextShared());
}

TEST(GeneralTab, TheFeedToolTipSaysWhoCanReadItAndWhatItCarries) {
    PrefsWorld world;
    SettingsDialog dialog;
    // The checks look for single words, so the sentence can be reworded as long as it still says
    // who can read the feed and what is in it.
    const QString tip = child<QCheckBox>(dialog, "prefLocalFeed")->toolTip();
    // The loopback port answers every account on the computer, and the feeds are quotes and fills.
    EXPECT_TRUE(tip.contains("any account on this computer")) << tip.toStdString();
    // Letter case is ignored here, so that "Position" at the start of a sentence would be caught
    // as well.
    EXPECT_FALSE(tip.contains("position", Qt::CaseInsensitive)) << tip.toStdString();
    EXPECT_TRUE(tip.contains("quotes")) << tip.toStdString();
    EXPECT_TRUE(tip.contains("fills")) << tip.toStdString();
}

} // namespace
