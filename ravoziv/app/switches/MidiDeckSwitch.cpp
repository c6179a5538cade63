/*
 * Plays raw note messages into the MIDI deck and watches a counter to see whether a trade command
 * bound to a pad ran. Each message is queued and pumped at once, so the check after it reads the
 * settled state. The checks form one sequence on the shared deck instance: a held dead-man pad, an
 * installed gate or the counter's value carries over to the next step, so the steps cannot be
 * reordered freely. The safeguards are added one at a time, so each refusal has one cause, and are
 * then taken away again. The shared deck and command registry outlive the run, which is why the
 * end clears what was put into them.
 */
#include "app/switches/MidiDeckSwitch.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QWidget>

#include <cstdio>

#include "app/switches/SelfTestSwitch.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/commands/MidiDeck.h"

namespace quorvane::switches {

namespace {

// MIDI note numbers, which run from 0 to 127. The two must differ, or one press would act as order
// and dead-man at once.
constexpr int kMideckOrderPad = 36;
constexpr int kMideckDeadManPad = 44;

struct MideckReport {
    int failures = 0;
    void check(bool ok, const char* label) {
        if (!ok)
            ++failures;
        std::fprintf(stderr, "mideck: %s %s\n", ok ? "PASS" : "FAIL", label);
    }
};

// Trade pads only send while the terminal is the active application; a headless run has no
// active window until one is shown and activated.
void mideckBecomeActive(QWidget& front) {
    front.resize(120, 80);
    front.show();
    front.activateWindow();
    // The wait ends after two seconds even if activation never comes. The test then goes on, and
    // the check that the order pad fires is the one that would show it.
    QElapsedTimer waited;
    waited.start();
    while (QGuiApplication::applicationState() != Qt::ApplicationActive && waited.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

int runMidiDeckTest(const SelfTestRun& run) {
    const auto store = enterHarnessRun(run.app, QStringLiteral("mideck"), HarnessIsolation::TemporarySettings);
    // Set before the deck is first asked for here, and placed in the temporary store's folder;
    // `store` stays in scope to the end of the run because the file lives there.
    qputenv("QUORVANE_MIDIDECK_FILE", QDir(store->path()).filePath(QStringLiteral("mideck-selftest.json")).toUtf8());
    MidiDeck& deck = MidiDeck::instance();
    deck.clearBindings();
    QWidget front;
    mideckBecomeActive(front);

    // The command captures this local counter by reference, so it has to be unregistered before
    // the function returns.
    int noop = 0;
    CommandRegistry::instance().registerCommand(Command{QStringLiteral("trade.selftest.noop"),
                                                        QStringLiteral("Trade: self-test no-op"),
                                                        QStringLiteral("Trade"), QString(), [&noop] { ++noop; }});
    // 0x90 is note-on for the first channel, which is channel 0 in the bindings below.
    auto noteOn = [&deck](int note, int velocity) {
        deck.enqueueFromCallbackForWin32(0x90, static_cast<uint8_t>(note), static_cast<uint8_t>(velocity));
        deck.pumpInputForTest();
    };
    // A press sends no release, so a pad pressed this way stays down until a later message lets it
    // go.
    auto press = [&](int note) { noteOn(note, 100); };
    MideckReport r;

    bool ok = false;
    const MidiSignal orderPad = MidiSignal::fromToken(QStringLiteral("note:1:36"), &ok);
    r.check(ok, "token note:1:36 parses");
    r.check(orderPad.token() == QLatin1String("note:1:36"), "token round-trips");
    // Starts as true so that the check proves the parser cleared it; a flag left untouched would
    // fail.
    bool wild = true;
    MidiSignal::fromToken(QStringLiteral("cc:99:200"), &wild);
    r.check(!wild, "out-of-range token is rejected, not guessed");

    deck.bind(MidiSignal{MidiMsgKind::Note, 0, kMideckOrderPad}, QStringLiteral("trade.selftest.noop"));
    press(kMideckOrderPad);
    r.check(noop == 0, "order pad refuses with NO dead-man pad mapped");
    const MidiSignal deadMan{MidiMsgKind::Note, 0, kMideckDeadManPad};
    deck.bindDeadMan(deadMan);
    r.check(!deck.isDeadManHeld(), "mapping a dead-man pad does not arm it");
    press(kMideckOrderPad);
    r.check(noop == 0, "order pad refuses while the dead-man is not held");
    press(kMideckDeadManPad);
    r.check(deck.isDeadManHeld(), "dead-man press holds");
    // The dead-man is held from the step before, so the missing gate is the one thing left to stop
    // the order.
    deck.setTradeGate({});
    press(kMideckOrderPad);
    r.check(noop == 0, "order pad refuses with NO trade gate installed");
    deck.setTradeGate([](const QString&, QString* reason) {
        if (reason)
            *reason = QStringLiteral("ladder is SAFE");
        return false;
    });
    press(kMideckOrderPad);
    r.check(noop == 0, "order pad obeys a refusing ARM gate");
    deck.setTradeGate([](const QString&, QString*) { return true; });
    press(kMideckOrderPad);
    // The first point where both conditions hold. The counter must then stay at 1 in the later
    // refusals, which shows that no further order went out.
    r.check(noop == 1, "order pad fires with dead-man held + gate open");
    // 0x80 is note-off for the same channel.
    deck.enqueueFromCallbackForWin32(0x80, kMideckDeadManPad, 0);
    deck.pumpInputForTest();
    r.check(!deck.isDeadManHeld(), "note-off releases the dead-man");
    press(kMideckOrderPad);
    r.check(noop == 1, "order pad refuses again after release");
    press(kMideckDeadManPad);
    // In MIDI a note-on with velocity 0 means note-off, and many controllers release their pads
    // this way. Read as a press, it would leave the dead-man held after the finger is gone.
    noteOn(kMideckDeadManPad, 0);
    r.check(!deck.isDeadManHeld(), "note-on velocity 0 releases the dead-man");
    // Held again so that the shutdown has something to release; without this the next check would
    // pass on a pad already up.
    press(kMideckDeadManPad);
    r.check(deck.isDeadManHeld(), "held again before teardown");
    deck.shutdown();
    r.check(!deck.isDeadManHeld(), "shutdown fails safe (disarmed)");
    press(kMideckDeadManPad);
    deck.unbind(deadMan);
    r.check(!deck.isDeadManHeld(), "unmapping the dead-man releases it");
    r.check(!deck.hasDeadMan(), "dead-man is gone after unmap");

    deck.clearBindings();
    deck.setTradeGate({});
    CommandRegistry::instance().unregister(QStringLiteral("trade.selftest.noop"));
    std::fprintf(stderr, "mideck: %s (%d failures)\n", r.failures == 0 ? "ALL PASS" : "FAILED", r.failures);
    return r.failures;
}

} // namespace quorvane::switches
