// See SoundWiring.h.
#include "voicedesk/SoundWiring.h"

#include "voicedesk/PanelHelp.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>

#include <DockWidget.h>

#include <algorithm>
#include <memory>

#include "core/InlineStyleSheets.h"
#include "core/PreferenceReaders.h"
#include "core/Logging.h"
#include "core/Translation.h"
#include "core/UiPreferences.h"
#include "data/FeedReceivers.h"
#include "data/MarketFeed.h"
#include "market/FuturesSymbols.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/StatusChip.h"
#include "shell/StatusMessageBar.h"
#include "shell/SymbolBus.h"
#include "voice/BootSequence.h"
#include "voice/SfxSync.h"
#include "voice/SoundEngine.h"
#include "voice/SquawkEngine.h"
#include "voicedesk/SoundLabWindow.h"

namespace quorvane {

namespace {

// Connects the sound and squawk engines to the shell: status-bar chips, menus, boot cues, dock
// cues and the audible trade tape. registerSound fills the shell's tables with callbacks, and the
// shell runs them at their steps. SoundDesk, one per window and found by its object name, holds
// the chips and repaints them from the engines' state. A trade list goes through Tape::count,
// which turns price changes into up and down ticks for the engine. The Tape object is shared
// between the trade receiver and the desk, so switching a chip can clear the price that the
// receiver compares with.
constexpr char kSwDeskName[] = "soundDesk";
// Dynamic property set on a dock once its cue is connected, so that a dock reported twice is not
// connected twice.
constexpr char kSwCueWired[] = "quorvane_dock_cue_wired";
// One factor for each phase from 0 to 4. nightDampingForPhase checks against that range by number,
// so a change of length here must be made there too.
constexpr float kSwPhaseDamping[] = {0.45f, 0.85f, 1.0f, 0.85f, 0.65f};

// Narrow padding: the bar is crowded at the default window size, and the chips sit side by side.
const QString kSwChipOff = QStringLiteral("QPushButton { color:#5a5a62; border:none; padding:0 4px; }");
const QString kSwChipOn = QStringLiteral("QPushButton { color:#ff6b35; border:none; padding:0 4px; }");
const QString kSwChipArmed = QStringLiteral("QPushButton { color:#9a5a30; border:none; padding:0 4px; }");

QPushButton* swChip(QStatusBar* bar) {
    // The chips give way before the window does, down to their compact form (the lamp and the
    // caption's first letters): a crowded bar, in a longer language or a narrower window, never
    // takes a chip away from the trader.
    return new StatusChip(bar);
}

// Text and color come from the engine's state and not from the chip's last look, so calling this
// after any change is enough to make them agree.
void swApplySfxLook(QPushButton* chip) {
    const bool on = SoundEngine::instance().uiClicksEnabled();
    chip->setText(on ? QStringLiteral("● SFX") : QStringLiteral("○ SFX"));
    setAuthoredStyleSheet(chip, on ? kSwChipOn : kSwChipOff);
}

// The sound menu of the interface-sounds chip.
void swSoundMenu(ShellHost& w, QPushButton* chip, const QPoint& at) {
    SoundEngine& engine = SoundEngine::instance();
    SoundDesk& desk = SoundDesk::ensure(w);
    QSettings settings;
    QMenu menu(chip);
    // Read once before the menu opens; the same answer chooses the menu text here and the status
    // message after the choice.
    const bool bedAssigned = !settings.value(QStringLiteral("audio/ambient/file")).toString().isEmpty();
    QAction* bed = menu.addAction(bedAssigned ? tr_("Ambient bed") : tr_("Ambient bed (assign one in the Sound Lab first)"));
    bed->setCheckable(true);
    bed->setChecked(engine.ambientBedEnabled());
    QAction* launch = menu.addAction(tr_("Launch sound (808 power-on)"));
    launch->setCheckable(true);
    // The second argument is the value for a setting not stored yet: the launch sound is on by
    // default and the full theater below is off.
    launch->setChecked(prefs::storedFlag(settings.value(QStringLiteral("audio/boot_theater")), true));
    QAction* full = menu.addAction(QStringLiteral("  · ") + tr_("Full boot theater (multi-stage)"));
    full->setCheckable(true);
    full->setChecked(prefs::storedFlag(settings.value(QStringLiteral("audio/boot_theater_full")), false));
    full->setEnabled(launch->isChecked());
    QAction* squawk = menu.addAction(tr_("Squawk callouts"));
    squawk->setCheckable(true);
    squawk->setChecked(SquawkEngine::instance()->enabled());
    QAction* notify = menu.addAction(tr_("Ravoziv notifications"));
    notify->setCheckable(true);
    notify->setChecked(prefs::storedFlag(settings.value(QStringLiteral("notifications/os_enabled")), true));
    menu.addSeparator();
    QAction* lab = menu.addAction(tr_("Open Sound Lab…"));

    // Blocks until the menu closes. A checkable action has already flipped when exec returns, so
    // isChecked below gives the new state. Dismissing the menu returns null, which matches no
    // branch, and nothing changes.
    QAction* chosen = menu.exec(chip->mapToGlobal(at));
    if (chosen == bed) {
        const bool on = bed->isChecked();
        engine.setAmbientBedEnabled(on);
        desk.showStatus(on ? (bedAssigned ? tr_("Ambient bed ON — gain rides the tape rate")
                                          : tr_("Ambient bed ARMED — silent until you assign a bed in the Sound Lab, "
                                                "then it starts"))
                           : tr_("Ambient bed off"),
                        4000);
    } else if (chosen == launch) {
        QSettings().setValue(QStringLiteral("audio/boot_theater"), launch->isChecked());
    } else if (chosen == full) {
        QSettings().setValue(QStringLiteral("audio/boot_theater_full"), full->isChecked());
        desk.showStatus(full->isChecked() ? tr_("Full boot theater ON — the multi-stage power-up plays next launch")
                                          : tr_("Boot theater = the single 808 power-on swell at launch"),
                        4000);
    } else if (chosen == squawk) {
        SquawkEngine::instance()->setEnabled(squawk->isChecked());
        // Repaints the chip at once instead of leaving it stale until the next quick-stats pass.
        desk.syncSquawkChip();
        desk.showStatus(squawk->isChecked() ? tr_("Squawk ON — fills, stops and alert breaks are spoken (tune in Settings → "
                                                  "Voice)")
                                            : tr_("Squawk off"),
                        4000);
    } else if (chosen == notify) {
        QSettings().setValue(QStringLiteral("notifications/os_enabled"), notify->isChecked());
        desk.showStatus(notify->isChecked() ? tr_("Ravoziv notifications ON — at most one feed toast per half hour, none "
                                                  "while the market is closed")
                                            : tr_("Ravoziv notifications off — the terminal keeps its own status strip"),
                        4000);
    } else if (chosen == lab) {
        // The panel is opened by a name given as text, so the compiler will not notice if the
        // opener is renamed.
        w.openPanelByOpener("onAddSoundLabPanel");
    }
}

// Builds the three chips with the bar as their parent and hands the tape and squawk chips to the
// desk, which repaints them later. The SFX chip is not kept there: it repaints itself when
// clicked.
void swBuildChips(ShellHost& w, QStatusBar* bar) {
    SoundDesk& desk = SoundDesk::ensure(w);
    desk.statusBar = bar;
    QPushButton* sfx = swChip(bar);
    sfx->setObjectName(QStringLiteral("sfxChip"));
    sfx->setToolTip(tr_("UI chrome sounds on/off — clicks, tabs and menus (event sounds: Settings → Audio). "
                        "Right-click: ambient bed / boot theater / Sound Lab."));
    swApplySfxLook(sfx);
    QObject::connect(sfx, &QPushButton::clicked, sfx, [sfx] {
        SoundEngine& engine = SoundEngine::instance();
        engine.setUiClicksEnabled(!engine.uiClicksEnabled());
        swApplySfxLook(sfx);
    });
    sfx->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(sfx, &QWidget::customContextMenuRequested, sfx,
                     [window = &w, sfx](const QPoint& at) { swSoundMenu(*window, sfx, at); });
    bar->addPermanentWidget(sfx);
    StatusMessageBar::setGivesWay(sfx, StatusGiveWay::SoundChip);

    QPushButton* tape = swChip(bar);
    tape->setObjectName(QStringLiteral("mktChip"));
    // Must be set before syncMktChip is called below, since the sync returns at once while the
    // desk has no chip.
    desk.mktChip = tape;
    // The desk is the context object, so the connection ends when the desk is destroyed and the
    // captured pointer is not used after that.
    QObject::connect(tape, &QPushButton::clicked, &desk, [d = &desk] {
        SoundEngine& engine = SoundEngine::instance();
        const bool wasOn = engine.marketTickerEnabled();
        engine.setMarketTickerEnabled(!wasOn);
        // Forgets the last price. Otherwise the first trade after a pause would sound as a tick
        // against a price from before it.
        if (d->tape)
            d->tape->lastPrice = 0;
        if (wasOn)
            d->showStatus(tr_("Tape off"), 4000);
        else if (engine.marketTickerRunning())
            d->showStatus(tr_("Tape ON — per-tick up/down audio for the active symbol (volume: Settings → "
                              "Audio, Market tape)"),
                          4000);
        else
            d->showStatus(tr_("Tape ARMED but silenced — unmute audio (or leave minimal mode / re-enable the "
                              "Market category) to hear it"),
                          4000);
        // Runs after the engine has switched, because the chip's look is read from the engine.
        d->syncMktChip();
    });
    tape->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(tape, &QWidget::customContextMenuRequested, &desk, [window = &w, d = &desk, tape](const QPoint& at) {
        QMenu menu(window);
        QAction* test = menu.addAction(tr_("Test tape (synthetic burst)"));
        if (menu.exec(tape->mapToGlobal(at)) == test)
            d->runTapeTest();
    });
    desk.syncMktChip();
    bar->addPermanentWidget(tape);
    StatusMessageBar::setGivesWay(tape, StatusGiveWay::TapeChip);

    QPushButton* squawkChip = swChip(bar);
    squawkChip->setObjectName(QStringLiteral("squawkChip"));
    desk.squawkChip = squawkChip;
    QObject::connect(squawkChip, &QPushButton::clicked, &desk, [d = &desk] { d->toggleSquawk(); });
    desk.syncSquawkChip();
    bar->addPermanentWidget(squawkChip);
    StatusMessageBar::setGivesWay(squawkChip, StatusGiveWay::SquawkChip);
}

} // namespace

// Being a child of the window ties the desk's life to it. The object name is what of() searches
// for; without it ensure() would make a new desk on every call and the chips would be spread over
// several.
SoundDesk::SoundDesk(ShellHost& window) : QObject(&window) { setObjectName(QLatin1String(kSwDeskName)); }

// Returns null when the window has no desk yet. The search stops at direct children, which is
// where the constructor puts the desk.
SoundDesk* SoundDesk::of(const ShellHost& window) {
    return window.findChild<SoundDesk*>(QLatin1String(kSwDeskName), Qt::FindDirectChildrenOnly);
}

// Creates the desk on first use. The window owns it, so callers may keep the reference while the
// window lives and must not delete it.
SoundDesk& SoundDesk::ensure(ShellHost& window) {
    SoundDesk* desk = of(window);
    return desk ? *desk : *new SoundDesk(window);
}

void SoundDesk::showStatus(const QString& text, int ms) const {
    if (statusBar)
        statusBar->showMessage(text, ms);
}

// Switches the squawk and the tape together, both to the opposite of the squawk's state. A tape
// that was on while the squawk was off therefore stays on at the first click and goes off at the
// second.
void SoundDesk::toggleSquawk() {
    SquawkEngine* squawk = SquawkEngine::instance();
    const bool wasOn = squawk->enabled();
    squawk->setEnabled(!wasOn);
    // The tape follows the squawk.
    SoundEngine::instance().setMarketTickerEnabled(!wasOn);
    if (tape)
        tape->lastPrice = 0;
    syncMktChip();
    // Spoken only when switching on, and after the engine is enabled.
    if (!wasOn)
        squawk->announceShipSpeak(QStringLiteral("Squawk online. Fills, stops and alert breaks are spoken."));
    showStatus(!wasOn ? tr_("Squawk ON — every tick chirps + fills, stops and alert breaks are spoken (Settings → Voice / "
                            "Audio)")
                      : tr_("Squawk off — ticks and callouts silent"),
               4000);
    syncSquawkChip();
}

// Called after a switch and again on every quick-stats pass, so it leaves early when the shown
// state is already right and spares the chip a new style sheet each time.
void SoundDesk::syncSquawkChip() {
    if (!squawkChip)
        return;
    const int wanted = SquawkEngine::instance()->enabled() ? 1 : 0;
    if (wanted == squawkChipState)
        return;
    squawkChipState = wanted;
    if (wanted) {
        squawkChip->setText(tr_("● Squawk"));
        squawkChip->setToolTip(
            tr_("Market squawk is ON — fills, stops and alert breaks are spoken. Click to silence. Knobs: Settings → Voice."));
        setAuthoredStyleSheet(squawkChip, kSwChipOn);
    } else {
        squawkChip->setText(tr_("○ Squawk"));
        squawkChip->setToolTip(tr_("Market squawk is OFF — click to arm spoken fills, stops and alert breaks. You'll hear a "
                                   "spoken confirmation the moment it arms. Knobs: Settings → Voice."));
        setAuthoredStyleSheet(squawkChip, kSwChipOff);
    }
}

// Works like syncSquawkChip but with three states: 0 off, 1 sounding, 2 enabled but silent.
void SoundDesk::syncMktChip() {
    if (!mktChip)
        return;
    SoundEngine& engine = SoundEngine::instance();
    // A tape that is enabled while audio is muted is not running and gives 2; once the ticker runs
    // again, the next call gives 1.
    const int wanted = !engine.marketTickerEnabled() ? 0 : (engine.marketTickerRunning() ? 1 : 2);
    // State 2 is not skipped even when unchanged, because its reason can change meanwhile, for
    // example from muted to minimal mode, and the tooltip must follow.
    if (wanted == mktChipState && wanted != 2)
        return;
    const int previous = mktChipState;
    mktChipState = wanted;
    if (wanted == 0) {
        mktChip->setText(tr_("○ Tape"));
        mktChip->setToolTip(tr_("Market tape audio is OFF — click to hear the tape: per-tick up/down sounds for the active "
                                "symbol, intensity rides the pace. Volume: Settings → Audio, Market tape."));
        setAuthoredStyleSheet(mktChip, kSwChipOff);
    } else if (wanted == 1) {
        mktChip->setText(tr_("● Tape"));
        mktChip->setToolTip(tr_("Market tape audio is ON — every up-tick is a bright tick (right), every down-tick a lower "
                                "one (left). Click to silence. Volume: Settings → Audio, Market tape."));
        setAuthoredStyleSheet(mktChip, kSwChipOn);
    } else {
        // Only the first reason that applies is named. With audio muted in minimal mode, the
        // tooltip speaks of the mute; after unmuting, the next sync names minimal mode.
        const QString reason = engine.muted()  ? tr_("master audio is muted")
                               : minimalMode() ? tr_("minimal mode is on")
                                               : tr_("the Market sound category is off (Settings → Audio) or no audio "
                                                     "device is available");
        mktChip->setText(tr_("◐ Tape"));
        mktChip->setToolTip(tr_("Market tape audio is ARMED but silenced — %1. It sounds again the moment that lifts. Click "
                                "to disarm.")
                                .arg(reason));
        // Text and tooltip are refreshed on every pass, but the style sheet is set only on
        // entering this state.
        if (previous != 2)
            setAuthoredStyleSheet(mktChip, kSwChipArmed);
    }
}

// Plays made-up ticks through the real ticker, so the trader can hear the tape without live
// trades. The state before the test is remembered, and a tape that was already running is left
// running.
void SoundDesk::runTapeTest() {
    SoundEngine& engine = SoundEngine::instance();
    const bool wasRunning = engine.marketTickerRunning();
    if (!wasRunning) {
        // The gentler way comes first: start the ticker if it is wanted already, and enable it
        // only when that did not get it running.
        engine.startMarketTickerIfWanted();
        if (!engine.marketTickerRunning())
            engine.setMarketTickerEnabled(true);
    }
    if (!engine.marketTickerRunning()) {
        showStatus(tr_("Tape test blocked — unmute audio / leave minimal mode first"), 4000);
        if (!wasRunning)
            engine.setMarketTickerEnabled(false);
        return;
    }
    showStatus(tr_("Tape test — a rally, a fade, a burst"), 3000);
    // The timer belongs to the desk's parent, the window, so it goes away with the window if that
    // closes in the middle of a test.
    auto* timer = new QTimer(parent());
    // The callback is not mutable and cannot change a captured number, so the step count lives
    // behind a shared pointer.
    auto step = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step, wasRunning] {
        SoundEngine& e = SoundEngine::instance();
        const int n = *step;
        // Steps 0 to 23 sound, about 2.4 seconds at 100 ms each, and the next timeout ends the
        // test. It also ends early if the ticker stops meanwhile, for example through a click on
        // the chip.
        if (n > 23 || !e.marketTickerRunning()) {
            timer->stop();
            // deleteLater and not delete, because this code runs inside the timer's own signal.
            timer->deleteLater();
            if (!wasRunning)
                e.setMarketTickerEnabled(false);
            return;
        }
        // Steps 0 to 7 send single up-ticks and steps 8 to 13 one tick each way. Steps 14 to 23
        // send only down-ticks, louder, two on even steps and three on odd ones.
        if (n <= 7)
            e.marketTickBatch(1, 0, 0.35f);
        else if (n <= 13)
            e.marketTickBatch(1, 1, 0.5f);
        else
            e.marketTickBatch(0, 2 + (n & 1), 0.9f);
        *step = n + 1;
    });
    timer->start(100);
}

// Counts the price changes for one symbol and remembers the last price between calls. Starting
// with no price, trades at 100, 101, 101 and 100.5 give one up-tick and one down-tick: the first
// only sets the reference and the repeat is silent.
SoundDesk::TapeCount SoundDesk::Tape::count(const QString& busSymbol, const TradeTickList& trades) {
    TapeCount c;
    if (busSymbol.isEmpty())
        return c;
    // A new symbol drops the old price, otherwise its first trade would be compared with another
    // instrument's price.
    if (busSymbol != symbol) {
        symbol = busSymbol;
        lastPrice = 0;
    }
    for (const TradeTick& trade : trades) {
        if (!tradeSymbolMatches(busSymbol, trade.symbol))
            continue;
        // A last price of 0 means that there is nothing to compare with yet, which is why the
        // chips set it to 0 to start afresh.
        if (lastPrice > 0 && trade.price != lastPrice) {
            (trade.price > lastPrice ? c.upTicks : c.downTicks) += 1;
            // Only trades that moved the price count toward the largest size, so a big trade at an
            // unchanged price does not make the tick louder.
            c.largestSize = std::max(c.largestSize, trade.size);
        }
        // Updated for every matching trade, so the next list goes on from the last trade of this
        // one.
        lastPrice = trade.price;
    }
    return c;
}

// Phase 0 gives 0.45 and phase 2 gives 1.0. A phase outside 0 to 4 also gives 1.0, so an unknown
// phase leaves the sound undamped.
float nightDampingForPhase(int phase) { return phase >= 0 && phase <= 4 ? kSwPhaseDamping[phase] : 1.0f; }

// Only registers callbacks; they act later, when the shell reaches their steps. The trade receiver
// keeps a pointer to `core`, so `core` must live as long as that receiver can be called.
void registerSound(AppCore& core) {
    ShellTables& t = core.tables();
    using W = ShellHost;

    t.construction.fill(ConstructionStep::FirstBootCue, [](W&) { BootSequence::stage(1); });
    t.construction.fill(ConstructionStep::LastBootCue, [](W&) { BootSequence::stage(4); });
    t.restore.fill(RestoreStep::BootCueRestoreBegins, [](W&) { BootSequence::stage(2); });
    t.restore.fill(RestoreStep::BootCueLayoutRestored, [](W&) { BootSequence::stage(3); });

    t.startupKicks.fill(StartupKickStep::SoundEffectSync, [](W& w) {
        // The folder is set before the sync starts, so the engine knows where hosted cues lie by
        // the time new ones arrive.
        SoundEngine::instance().hostedDir = SfxSync::hostedDir();
        SoundDesk& desk = SoundDesk::ensure(w);
        // The sync object is made and connected once per window. A repeated kick only calls
        // start() again and does not log each update twice.
        if (!desk.sfxSync) {
            desk.sfxSync = new SfxSync(&w);
            QObject::connect(desk.sfxSync, &SfxSync::packUpdated, &w, [](int count) {
                logFormatted(LogLevel::Info, "SfxSync: {} hosted cue(s) refreshed", count);
            });
        }
        desk.sfxSync->start();
    });
    t.startupKicks.fill(StartupKickStep::EngineRoomBedAndTicker, [](W& w) {
        // The bed and the ticker wait eight seconds after this kick. With the window as context,
        // the call is dropped if the window is gone by then.
        QTimer::singleShot(8000, &w, [] {
            SoundEngine::instance().startEngineRoomBed();
            SoundEngine::instance().startMarketTickerIfWanted();
        });
    });

    core.receivers().drains.fill(DrainReceiver::AmbientSound, [](int, int) {
        // Maps any rate from 0 upward into the range from 0 to below 1: a rate of 100 gives 0.25,
        // 300 gives 0.5 and 900 gives 0.75. Busy markets raise the bed ever more slowly and cannot
        // push it past full.
        const double rate = MarketFeed::rateEstimate();
        SoundEngine::instance().setAmbientIntensity(float(rate / (rate + 300.0)));
    });
    // The tape's memory (the symbol it follows and its last price), shared by the trade
    // receiver and the tape chip, which forgets the price when it is switched.
    auto tape = std::make_shared<SoundDesk::Tape>();
    core.receivers().trades.fill(TradeReceiver::MarketTickerSound, [c = &core, tape](const TradeTickList& trades) {
        SoundEngine& engine = SoundEngine::instance();
        // While the ticker is silent the trades are not counted and the last price stays as it
        // was.
        if (!engine.marketTickerRunning() || !c->symbolBus())
            return;
        const SoundDesk::TapeCount count = tape->count(c->symbolBus()->symbol(), trades);
        // A list without a price change sends nothing. The strength grows with the largest trade
        // that moved the price: size 5 gives 0.25, and 20 or more gives the full 1.0.
        if (count.upTicks + count.downTicks > 0)
            engine.marketTickBatch(count.upTicks, count.downTicks, float(std::min(count.largestSize / 20.0, 1.0)));
    });
    t.sessionArc.fill(SessionArcReceiver::NightDamping,
                      [](W&, int phase, const QString&) { SoundEngine::instance().setNightDamping(nightDampingForPhase(phase)); });

    t.statusBar.fill(StatusBarStep::SoundChips, [tape](W& w, QStatusBar* bar) {
        // Gives the desk the same Tape that the trade receiver counts with. With a separate one,
        // the chips would clear a price nobody reads.
        SoundDesk::ensure(w).tape = tape;
        swBuildChips(w, bar);
    });
    t.quickStats.fill(QuickStatsStep::TapeChipSync, [](W& w) {
        // Uses of() and not ensure(), so a refresh does not create a desk in a window that has
        // none.
        if (SoundDesk* desk = SoundDesk::of(w))
            desk->syncMktChip();
    });
    t.quickStats.fill(QuickStatsStep::SquawkChipSync, [](W& w) {
        if (SoundDesk* desk = SoundDesk::of(w))
            desk->syncSquawkChip();
    });
    t.teardown.fill(TeardownStep::StopSoundBed, [](W&) { SoundEngine::instance().stopEngineRoomBed(); });

    t.dockAdded.fill(DockAddedReceiver::SoundsAndHelp, [](W& w, ads::CDockWidget* dock) {
        // Without this mark, a dock added again would get a second connection and play its open
        // and close cues twice.
        if (!dock->property(kSwCueWired).toBool()) {
            dock->setProperty(kSwCueWired, true);
            QObject::connect(dock, &ads::CDockWidget::viewToggled, &w, [window = &w](bool shown) {
                // Checked each time the dock is toggled and not when connecting, so the many docks
                // shown or hidden during start-up or a bulk change stay quiet.
                if (window->isStartupComplete() && !window->isBulkDockChange())
                    SoundEngine::instance().play(shown ? SoundEngine::UiDockOpen : SoundEngine::UiDockClose);
            });
            // The connection above hears only later toggles, so the cue for a newly added dock is
            // played here directly.
            if (w.isStartupComplete() && !w.isBulkDockChange())
                SoundEngine::instance().play(SoundEngine::UiDockOpen);
        }
        // Stands outside the mark's check, so it runs each time the dock is reported, not just the
        // first.
        installPanelHelpButton(w, dock);
    });
    t.dockFloat.fill(DockFloatReceiver::Cue, [](W& w) {
        if (w.isStartupComplete() && !w.isBulkDockChange())
            SoundEngine::instance().play(SoundEngine::UiPanelFloat);
    });

    core.dockBuilders().set(QStringLiteral("soundLab"), [](DockHost&, ads::CDockWidget* dock) -> QWidget* {
        auto* lab = new SoundLabWindow(dock);
        dock->setWidget(lab);
        // Closing the dock hides the lab and keeps it, with its library and staged rows.
        dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
        return lab;
    });
}

} // namespace quorvane
