// The sound wiring in a real main window: its chips in the status bar, the sound lab dock, the
// boot cue of the construction, night damping by session phase and the tape's counting.
#include "voicedesk/SoundWiring.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTreeWidget>

#include <DockWidget.h>

#include <gtest/gtest.h>

#include <memory>

#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/StatusChip.h"
#include "shell/ShellTables.h"
#include "shell/docks/KeyedDocks.h"
#include "voice/SoundEngine.h"
#include "voicedesk/SoundLabWindow.h"

using namespace quorvane;

namespace {

// A dock made by key outside the window's own layout belongs to whoever made it: the test.
using OwnedDock = std::unique_ptr<ads::CDockWidget>;

// Every window of a test is gone when it ends: a dock or a sound lab that outlives it is named.
class SoundWiringTest : public testkit::TerminalFixture {
protected:
    void TearDown() override {
        QStringList alive;
        for (QWidget* w : QApplication::allWidgets())
            if (qobject_cast<ads::CDockWidget*>(w) || qobject_cast<SoundLabWindow*>(w))
                alive << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()),
                                                          w->objectName());
        EXPECT_TRUE(alive.isEmpty()) << "outlived the test: " << alive.join(QStringLiteral(", ")).toStdString();
    }
};

TradeTick soundTick(const char* symbol, double price, double size) {
    TradeTick t;
    t.symbol = QString::fromLatin1(symbol);
    t.price = price;
    t.size = size;
    return t;
}

} // namespace

TEST_F(SoundWiringTest, ChipsDockBootCueAndDamping) {
    AppCore core(&engine, &dispatcher);
    registerSound(core);
    SoundEngine& sound = SoundEngine::instance();
    const int bootCues = sound.requestCount(SoundEngine::BootStage1);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    EXPECT_EQ(sound.requestCount(SoundEngine::BootStage1), bootCues + 1) << "the skeleton is up: stage 1";

    auto* sfx = window.statusBar()->findChild<QPushButton*>(QStringLiteral("sfxChip"));
    auto* tape = window.statusBar()->findChild<QPushButton*>(QStringLiteral("mktChip"));
    ASSERT_NE(sfx, nullptr);
    ASSERT_NE(tape, nullptr);
    EXPECT_EQ(sfx->text(), QStringLiteral("● SFX"));
    sfx->click();
    EXPECT_EQ(sfx->text(), QStringLiteral("○ SFX"));
    EXPECT_FALSE(sound.uiClicksEnabled());
    sfx->click();
    EXPECT_TRUE(sound.uiClicksEnabled());

    EXPECT_EQ(tape->text(), QStringLiteral("○ Tape"));
    tape->click(); // on, but a headless run has no device: armed and silenced
    EXPECT_TRUE(sound.marketTickerEnabled());
    EXPECT_EQ(tape->text(), QStringLiteral("◐ Tape"));
    EXPECT_TRUE(tape->toolTip().contains(QLatin1String("no audio device is available")));
    tape->click();
    EXPECT_FALSE(sound.marketTickerEnabled());
    EXPECT_EQ(tape->text(), QStringLiteral("○ Tape"));

    const OwnedDock dock(window.keyedDocks()->createDockByStem("SoundLab"));
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->objectName(), QStringLiteral("sound-lab-panel"));
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("Sound Lab"));
    EXPECT_NE(dock->findChild<SoundLabWindow*>(), nullptr);
    EXPECT_FALSE(dock->features().testFlag(ads::CDockWidget::DockWidgetDeleteOnClose));

    const struct {
        int phase;
        float damping;
    } phases[] = {{0, 0.45f}, {1, 0.85f}, {2, 1.0f}, {3, 0.85f}, {4, 0.65f}};
    for (const auto& p : phases) {
        core.tables().sessionArc.call(window, p.phase, QStringLiteral("ARC"));
        EXPECT_FLOAT_EQ(sound.nightDamping, p.damping) << p.phase;
    }
    EXPECT_FLOAT_EQ(nightDampingForPhase(9), 1.0f);
    sound.setNightDamping(1.0f);
}

TEST(SoundTape, CountsMovesOfTheBusSymbolOnly) {
    SoundDesk::Tape tape;
    // The first print only sets the price.
    SoundDesk::TapeCount c = tape.count(QStringLiteral("ES"), {soundTick("ES", 100, 3)});
    EXPECT_EQ(c.upTicks + c.downTicks, 0);
    c = tape.count(QStringLiteral("ES"), {soundTick("ESZ5", 101, 5), soundTick("NQ", 50, 99), soundTick("ES", 101, 40),
                                          soundTick("ES", 100.5, 12)});
    EXPECT_EQ(c.upTicks, 1);
    EXPECT_EQ(c.downTicks, 1) << "an unchanged price is no tick";
    EXPECT_DOUBLE_EQ(c.largestSize, 12) << "NQ and the unchanged print do not count";
    // A symbol change forgets the price.
    c = tape.count(QStringLiteral("NQ"), {soundTick("NQ", 51, 1)});
    EXPECT_EQ(c.upTicks + c.downTicks, 0);
    EXPECT_EQ(tape.symbol, QStringLiteral("NQ"));
    c = tape.count(QString(), {soundTick("NQ", 52, 1)});
    EXPECT_EQ(c.upTicks + c.downTicks, 0) << "no symbol on the bus: nothing";
}

TEST_F(SoundWiringTest, TheLabLeftItsDockShowsItsPanes) {
    AppCore core(&engine, &dispatcher);
    registerSound(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    window.resize(1400, 900);
    window.show();
    ads::CDockWidget* dock = window.dockForKey(QStringLiteral("soundLab"));
    ASSERT_NE(dock, nullptr);
    dock->toggleView(true);
    QCoreApplication::processEvents();
    QWidget* lab = dock->takeWidget();
    ASSERT_NE(qobject_cast<SoundLabWindow*>(lab), nullptr);
    lab->setParent(nullptr);
    lab->setWindowFlags(Qt::Window);
    lab->resize(900, 520);
    lab->show();
    QCoreApplication::processEvents();
    auto* fabric = static_cast<SoundLabWindow*>(lab)->fabricTreeForTest();
    EXPECT_TRUE(fabric->isVisible());
    EXPECT_GT(fabric->height(), 200);
    delete lab;
}

TEST_F(SoundWiringTest, TheChipsDoNotWidenTheNarrowestWindow) {
    // A window saved narrower than the status bar's natural width must come back at its size.
    AppCore plainCore(&engine, &dispatcher);
    const std::unique_ptr<ShellHost> plainOwner = testkit::makeShellWindow(&plainCore, nullptr, true);
    ShellHost& plain = *plainOwner;
    AppCore soundCore(&engine, &dispatcher);
    registerSound(soundCore);
    const std::unique_ptr<ShellHost> withSoundOwner = testkit::makeShellWindow(&soundCore, nullptr, true);
    ShellHost& withSound = *withSoundOwner;
    // Each of the three chips (interface sounds, tape, squawk) may take its compact form (the
    // lamp and the caption's first letters, never less) and the bar's spacing, not its full text.
    const int chips = int(withSound.statusBar()->findChildren<QPushButton*>().size()) -
                      int(plain.statusBar()->findChildren<QPushButton*>().size());
    EXPECT_EQ(chips, 3);
    int compact = 0;
    for (const char* name : {"sfxChip", "mktChip", "squawkChip"}) {
        const auto* chip = withSound.statusBar()->findChild<StatusChip*>(QLatin1String(name));
        ASSERT_NE(chip, nullptr) << name;
        EXPECT_LE(chip->minimumSizeHint().width(), chip->sizeHint().width()) << name;
        compact += chip->minimumSizeHint().width() + 10;
    }
    EXPECT_LE(withSound.statusBar()->minimumSizeHint().width(), plain.statusBar()->minimumSizeHint().width() + compact);
}
