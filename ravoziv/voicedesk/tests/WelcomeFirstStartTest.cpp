// The first-run welcome through a real window on fresh settings: the start writes its own voice
// settings long before the welcome is chosen, so the choice reads the store as the start found
// it. The first start plays the first-run clip, the next start one of the rotation; the entry's
// look at the store survives the agreement's acceptance written before any window.
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "core/FirstStart.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "voice/BootVoice.h"
#include "voice/SoundEngine.h"
#include "voicedesk/SquawkWiring.h"
#include "voicedesk/VoiceWiring.h"

using namespace quorvane;

namespace {

class WelcomeFirstStartTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        firststart::forgetForTest();
    }
    void TearDown() override { firststart::forgetForTest(); }

    // One start of the terminal: its core, its window and the deferred start-up kicks.
    void start() {
        AppCore core(&engine, &dispatcher);
        registerSquawk(core);
        registerVoice(core);
        const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
        ShellHost& window = *windowOwner;
        window.show();
        window.deferStartupKicks();
    }
    static int firstRunRequests() { return SoundEngine::instance().clipRequestCount(bootvoice::welcomeClipRelPath(4)); }
};

} // namespace

TEST_F(WelcomeFirstStartTest, TheFirstStartWelcomesAndTheNextDoesNot) {
    ASSERT_TRUE(QSettings().allKeys().isEmpty());
    const int before = firstRunRequests();
    start();
    EXPECT_TRUE(QSettings().value("voice/default_on_seeded_v1").toBool()) << "the start wrote its own settings";
    EXPECT_EQ(firstRunRequests(), before + 1) << "the first start plays the first-run clip";
    EXPECT_EQ(QSettings().value("voice/boot_welcome_last").toInt(), -1);

    start();
    EXPECT_EQ(firstRunRequests(), before + 1) << "a second start does not";
}

TEST_F(WelcomeFirstStartTest, TheEntrysLookOutlivesTheAgreementsWrite) {
    ASSERT_TRUE(QSettings().allKeys().isEmpty());
    firststart::noteProcessStart();
    QSettings().setValue("eula/acceptedVersion", 5);
    firststart::noteProcessStart(); // a second look changes nothing
    EXPECT_TRUE(AppCore(&engine, &dispatcher).firstStart()) << "the start the entry looked at";
    EXPECT_FALSE(AppCore(&engine, &dispatcher).firstStart()) << "a later start in the same process";
}
