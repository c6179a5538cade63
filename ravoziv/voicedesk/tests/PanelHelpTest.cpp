// The "?" of three docks of a real window: a ladder whose fact the databank holds by its help
// key (read aloud from its spoken text, the popover in the window's colours with its trap), a
// board found by the name rule and read aloud from its written fact, and a dock with no fact
// that says so and speaks nothing; with the voice off the popover says so and nothing is
// spoken. Also the help keys of object names, one action per dock however often it is
// installed, and the pointer aimed at the dock's content in window coordinates.
#include "voicedesk/PanelHelp.h"

#include "RecordingVoice.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "voice/KnowledgeDatabank.h"
#include "voice/SoundEngine.h"
#include "voice/SquawkEngine.h"
#include "voicedesk/SoundWiring.h"
#include "KeptPictures.h"
#include "PostedAfter.h"

#include <DockManager.h>
#include <DockWidget.h>

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace quorvane {
namespace {

// Triggers the help action of docks in a shell window and checks what is spoken, shown and pointed
// at. SetUp fills the process-wide databank, gives the shared squawk engine a recording voice and
// a hand-driven clock, puts a recorder in place of the spotlight, and then builds the core and the
// window. A test adds a dock, triggers its action, runs the speech with speakAll and reads the
// popover's labels. TearDown puts the shared parts back because they outlive the fixture. One test
// without the fixture checks how object names map to help keys.
class PanelHelpTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        KnowledgeDatabank& bank = KnowledgeDatabank::instance();
        bank.clear();
        const auto fact = [](const char* title, const char* text, const char* trap, const char* spoken) {
            DatabankFact f;
            f.title = QString::fromUtf8(title);
            f.fact = QString::fromUtf8(text);
            f.commonTrap = QString::fromUtf8(trap);
            f.spoken = QString::fromUtf8(spoken);
            return f;
        };
        bank.setFactForPanelKey(QStringLiteral("dom-v2"),
                                fact("Depth Ladder", "Resting size on each price, best bid and ask in the middle.",
                                     "Reading pulled size as real support.",
                                     "This is the ladder: resting size on every price."));
        // The empty trap hides the trap line and the empty spoken text makes the fact itself be
        // read aloud; the board test relies on both.
        bank.setFactForPanelKey(QStringLiteral("journal-board"),
                                fact("Journal Board", "Your day's trades as cards.", "", ""));
        squawk = SquawkEngine::instance();
        // The fixture keeps a plain pointer and does not delete the voice itself. The tests read
        // it only before TearDown gives the engine a null voice.
        voice = new testkit::RecordingVoice;
        squawk->setVoice(voice);
        // This hook and the spotlight below capture the fixture, so both have to be taken out
        // again before it is destroyed.
        squawk->setClockForTest([this] { return now; });
        setPanelSpotlight([this](ShellHost&, const QRect& rect, int ms) {
            pointed << rect;
            pointedMs = ms;
        });
        core = std::make_unique<AppCore>(&engine, &dispatcher);
        registerSound(*core);
        window = testkit::makeShellWindow(core.get(), nullptr, true);
        window->show();
    }
    void TearDown() override {
        setPanelSpotlight({});
        // The window was built on a raw pointer to the core, so it has to go first.
        window.reset();
        core.reset();
        squawk->setVoice(nullptr);
        squawk->setClockForTest({});
        KnowledgeDatabank::instance().resetForTest();
        // One test mutes the shared sound engine; left muted, it would silence the tests that run
        // after it in the same process.
        SoundEngine::instance().setMuted(false);
    }
    // The object name is set before the dock joins the manager, so it is already there for
    // whatever runs when the manager gains a dock. The body's minimum size gives the pointer a
    // real rectangle to aim at.
    ads::CDockWidget* addDock(const char* objectName, const char* title) {
        auto* dock = new ads::CDockWidget(QString::fromLatin1(title));
        dock->setObjectName(QString::fromLatin1(objectName));
        auto* body = new QLabel(QStringLiteral("body"));
        body->setMinimumSize(200, 150);
        dock->setWidget(body);
        window->dockManager()->addDockWidget(ads::RightDockWidgetArea, dock);
        return dock;
    }
    // Returns null for no help action and also for more than one, so a non-null answer proves
    // there is exactly one.
    static QAction* helpAction(ads::CDockWidget* dock) {
        QAction* found = nullptr;
        int count = 0;
        for (QAction* a : dock->titleBarActions())
            if (a->objectName() == QLatin1String("panel-help-action")) {
                found = a;
                ++count;
            }
        return count == 1 ? found : nullptr;
    }
    void speakAll() {
        // Nothing waits for real time. The engine tells how many milliseconds remain until its
        // next pump, or a negative number when none is due; the clock jumps by that much and the
        // pump runs. With 250 ms left, the clock goes from 1000000 to 1000250. The limit of ten
        // rounds keeps a pump that rearms itself from looping forever.
        for (int i = 0; i < 10 && squawk->pumpArmedInForTest() >= 0; ++i) {
            now += squawk->pumpArmedInForTest();
            squawk->pumpForTest();
        }
    }
    QFrame* popover() const { return window->findChild<QFrame*>(QStringLiteral("panelHelpPopover")); }
    // Call this only once a popover exists and holds a label of that name, as neither lookup is
    // checked for null.
    QString label(const char* name) const { return popover()->findChild<QLabel*>(QString::fromLatin1(name))->text(); }
    bool trapShown() const {
        // isHidden reads the label's own flag, whereas isVisible would also depend on every parent
        // being on screen.
        return !popover()->findChild<QLabel*>(QStringLiteral("panelHelpPopoverTrap"))->isHidden();
    }

    // Declared before the window so that it is destroyed after it, should TearDown not have reset
    // them.
    std::unique_ptr<AppCore> core;
    std::unique_ptr<ShellHost> window;
    SquawkEngine* squawk = nullptr;
    testkit::RecordingVoice* voice = nullptr;
    qint64 now = 1000000;
    QList<QRect> pointed;
    int pointedMs = 0;
};

// Pixels within a small distance of the colour.
int pixelsNear(const QImage& image, QColor colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The three channel differences are added up. The title's orange (255, 107, 53) and
            // the trap's amber (255, 176, 32) are 0 + 69 + 21 = 90 apart, beyond the limit of 60,
            // so a pixel of exactly one colour is not counted as the other.
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <
                60)
                ++n;
        }
    return n;
}

TEST(PanelHelpKeys, ObjectNamesGiveTheirHelpKeys) {
    // Besides dropping "-panel" or a "#" number, some names lead to a key of another name:
    // "gameFilm" gives "replay", and "scanner-7" gives "movers-scanner" while "scanner-panel"
    // stays "scanner". Case matters, so "-Panel" and "DomV2" give no key.
    const struct {
        const char* name;
        const char* key;
    } cases[] = {
        {"journal-board-panel", "journal-board"},
        {"footprint-v2-panel", "footprint"},
        {"chartGrid", "chart-grid"},
        {"gameFilm#3", "replay"},
        {"domV2#12", "dom-v2"},
        {"chartV3extra#1", "chart"},
        {"scanner-7", "movers-scanner"},
        {"scanner-panel", "scanner"},
        {"voice-dock", ""},
        {"journal-board-Panel", ""},
        {"DomV2#1", ""},
        {"engine-ffi-diagnostics", "engine-diagnostics"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(helpPanelKeyForObjectName(QString::fromLatin1(c.name)), QString::fromLatin1(c.key)) << c.name;
}

TEST_F(PanelHelpTest, ALadderIsPointedAtReadAloudAndExplainedWithItsTrap) {
    ads::CDockWidget* dock = addDock("dom-v2-panel", "DOM");
    QAction* help = helpAction(dock);
    ASSERT_NE(help, nullptr) << "every dock the manager gains has one help action";
    installPanelHelpButton(*window, dock);
    EXPECT_NE(helpAction(dock), nullptr) << "a second install adds no second action";
    EXPECT_EQ(help->toolTip(), QStringLiteral("Explain this panel — the ship tells you what it is and how to read it"));
    EXPECT_FALSE(help->icon().isNull());

    help->trigger();
    ASSERT_TRUE(testkit::ranPostedAfter(window.get()));
    ASSERT_EQ(pointed.size(), 1) << "the pointer runs a turn of the event loop later";
    EXPECT_EQ(pointedMs, kPanelSpotlightMs);
    QWidget* content = dock->widget();
    // The expected place goes through global coordinates, so it holds however many containers lie
    // between the content and the window.
    EXPECT_EQ(pointed.first(), QRect(window->mapFromGlobal(content->mapToGlobal(QPoint(0, 0))), content->size()));
    speakAll();
    EXPECT_EQ(voice->said, QStringList{QStringLiteral("This is the ladder: resting size on every price.")});

    ASSERT_NE(popover(), nullptr);
    EXPECT_TRUE(popover()->isVisible());
    // The title comes from the fact, in capitals, and not from the dock's own title "DOM".
    EXPECT_EQ(label("panelHelpPopoverTitle"), QStringLiteral("DEPTH LADDER"));
    EXPECT_EQ(label("panelHelpPopoverBody"), QStringLiteral("Resting size on each price, best bid and ask in the "
                                                            "middle.\n\n▸ The ship is reading this aloud."));
    EXPECT_TRUE(trapShown());
    EXPECT_EQ(label("panelHelpPopoverTrap"), QStringLiteral("⚠ The trap: Reading pulled size as real support."));
    EXPECT_LE(popover()->width(), 380);

    const QImage shot = popover()->grab().toImage();
    testkit::keepPicture(shot, QStringLiteral("panel-help-popover.png"));
    EXPECT_GT(pixelsNear(shot, QColor(0x0a, 0x0a, 0x0c)), shot.width() * shot.height() / 2) << "the dark card";
    EXPECT_GT(pixelsNear(shot, QColor(0xff, 0x6b, 0x35)), 20) << "the orange title";
    EXPECT_GT(pixelsNear(shot, QColor(0xff, 0xb0, 0x20)), 20) << "the amber trap";
}

TEST_F(PanelHelpTest, ABoardIsReadFromItsFactAndAPanelWithoutOneSaysSo) {
    ads::CDockWidget* board = addDock("journal-board-panel", "Board");
    helpAction(board)->trigger();
    speakAll();
    EXPECT_EQ(voice->said, QStringList{QStringLiteral("Your day's trades as cards.")}) << "no spoken text: the fact";
    EXPECT_EQ(label("panelHelpPopoverTitle"), QStringLiteral("JOURNAL BOARD"));
    EXPECT_FALSE(trapShown()) << "no trap, no trap line";

    ads::CDockWidget* plain = addDock("voice-dock", "Zev ode Vaze");
    // The recorder keeps what the board said, so it is emptied before checking that the next dock
    // says nothing.
    voice->said.clear();
    helpAction(plain)->trigger();
    speakAll();
    EXPECT_TRUE(voice->said.isEmpty()) << "nothing to explain, nothing spoken";
    // Without a fact the dock's own title is used, also in capitals.
    EXPECT_EQ(label("panelHelpPopoverTitle"), QStringLiteral("ZEV ODE VAZE"));
    EXPECT_EQ(label("panelHelpPopoverBody"), QStringLiteral("A guided explanation for this panel is coming soon."));
    EXPECT_FALSE(trapShown());
    const QImage shot = popover()->grab().toImage();
    EXPECT_EQ(pixelsNear(shot, QColor(0xff, 0xb0, 0x20)), 0) << "no amber trap line";
}

TEST_F(PanelHelpTest, WithTheVoiceOffNothingIsSpokenAndThePopoverSaysSo) {
    ads::CDockWidget* dock = addDock("dom-v2-panel", "DOM");
    SoundEngine::instance().setMuted(true);
    // Asked for after muting, because the popover quotes this reason. The test takes the wording
    // from the engine, so a change of the text there does not break it.
    const QString why = squawk->speechUnavailableReason();
    ASSERT_FALSE(why.isEmpty());
    helpAction(dock)->trigger();
    speakAll();
    EXPECT_TRUE(voice->said.isEmpty());
    EXPECT_EQ(label("panelHelpPopoverBody"),
              QStringLiteral("Resting size on each price, best bid and ask in the middle.\n\n▸ The ship's voice is off "
                             "here (%1), so this is not read aloud.")
                  .arg(why));
    EXPECT_TRUE(trapShown());
}

} // namespace
} // namespace quorvane
