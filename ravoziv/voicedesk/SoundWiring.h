// The sound engine in the main window, filled into the window's tables from here: boot cues,
// the hosted cue sync and the beds of the start-up kicks, the ambient intensity and the market
// ticker on the feed, night damping by session phase, the status bar's sound chips and menu,
// the dock cues, the bed's stop at teardown and the sound lab's dock.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "data/TradeTick.h"

class QPushButton;
class QStatusBar;

namespace quorvane {

class AppCore;
class ShellHost;
class SfxSync;

// The window's sound state, a child of the window named "soundDesk": the hosted cue sync, the
// market ticker's symbol and last price, the tape chip and the squawk chip.
class SoundDesk : public QObject {
    Q_OBJECT
public:
    explicit SoundDesk(ShellHost& window);
    static SoundDesk* of(const ShellHost& window);
    static SoundDesk& ensure(ShellHost& window);

    // One trade batch's up- and down-ticks of the current symbol (rules of the tape).
    struct TapeCount {
        int upTicks = 0;
        int downTicks = 0;
        double largestSize = 0;
    };

    // The symbol the tape follows and the last price it heard for it.
    struct Tape {
        QString symbol;
        double lastPrice = 0;
        // Counts a batch's moves of the bus symbol's prints (a first print only sets the price).
        TapeCount count(const QString& busSymbol, const TradeTickList& trades);
    };

    SfxSync* sfxSync = nullptr;
    std::shared_ptr<Tape> tape;
    QPushButton* mktChip = nullptr;
    int mktChipState = -1;
    QPushButton* squawkChip = nullptr;
    int squawkChipState = -1;
    QStatusBar* statusBar = nullptr;

    // Brings the tape chip in line with the engine (state 0 off, 1 on, 2 armed but silenced).
    void syncMktChip();
    // Brings the squawk chip in line with the squawk's switch.
    void syncSquawkChip();
    // The squawk chip's click: the squawk and the tape switch together; arming it says so aloud.
    void toggleSquawk();
    void showStatus(const QString& text, int ms) const;
    // The market-tape chip's "Test tape" entry: a rally, a fade and a burst through the ticker.
    void runTapeTest();
};

// The night damping of a session phase code (0..4); 1 for any other code.
float nightDampingForPhase(int phase);

void registerSound(AppCore& core);

} // namespace quorvane
