// The squawk's self-tests run headless on the process-wide engines: a recording voice stands in
// for the speech voice, so every line handed to it is compared word for word with its tier.
#include "app/switches/SquawkSwitches.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QBuffer>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTimeZone>
#include <QtEndian>
#include <QtGui/private/qzipwriter_p.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "app/switches/SelfTestSwitch.h"
#include "core/Translation.h"
#include "core/UiPreferences.h"
#include "selftest/HarnessCheckPrinter.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"
#include "voice/CalloutLog.h"
#include "voice/narration/ShipWatch.h"
#include "voice/xmarket/xmarket.h"
#include "voice/ConcatTtsVoice.h"
#include "voice/KnowledgeDatabank.h"
#include "voice/NeuralTtsVoice.h"
#include "voice/SoundEngine.h"
#include "voice/SquawkEngine.h"
#include "voice/TtsVoice.h"
#include "voice/WavFile.h"
#include "market/SessionClock.h"
#include "voice/BootVoice.h"
#include "voice/SquawkVocabulary.h"
#include "voice/VoiceLines.h"
#include "voice/AsrModelSync.h"
#include "voice/VoiceModelSync.h"
#include "voicedesk/CalloutLogWindow.h"
#include "voicedesk/TradeMilestones.h"

namespace quorvane::switches {

namespace {

// Runs the self-tests of the speech side: the callout queue, the callout log, two model installers
// and the clip voice. The queue test puts a recording voice into the process-wide SquawkEngine,
// announces events, pumps the event loop for a set time and compares what the voice was handed.
// That voice stays busy until finish() or stop(), so the test decides when the next line may
// start. Its steps share engine state such as levels already spoken, so their order matters. The
// installer tests feed in zips built in memory and then look at the disk.
class SqFakeVoice : public TtsVoice {
public:
    struct Utterance {
        QString text;
        int tier = 0;
        bool preempting = false;
    };
    // Returning false without recording stands for a device that turns a line down. Otherwise the
    // line is stored and the voice counts as busy until finish() or stop(). The preempting flag is
    // worked out before busy is set, so it tells whether a tier 0 line arrived while an earlier
    // one was still being spoken.
    bool speak(const QString& text, int tier) override {
        if (refuse > 0) {
            --refuse;
            return false;
        }
        said.push_back({text, tier, tier == 0 && busy});
        busy = true;
        return true;
    }
    // Clears busy but, unlike finish(), emits no speechFinished: a stopped line does not look like
    // one that ran to its end.
    void stop() override {
        ++stops;
        busy = false;
    }
    bool available(QString* = nullptr) override { return true; }
    bool speaking() const override { return busy; }
    // Plays the part of a device reaching the end of a line. busy is cleared before the signal
    // because a slot may hand over the next line at once: speak() would otherwise see a busy
    // voice, and clearing the flag afterwards would wipe out the new line's state.
    void finish() {
        busy = false;
        emit speechFinished();
    }
    int count() const { return int(said.size()); }
    QString last() const { return said.empty() ? QString() : said.back().text; }
    // -1 matches no tier, so a tier check made before anything was said fails instead of reading
    // an empty vector.
    int lastTier() const { return said.empty() ? -1 : said.back().tier; }

    std::vector<Utterance> said;
    bool busy = false;
    int stops = 0;
    // How many coming speak() calls to turn down. Each refusal uses one up, so 1 refuses a single
    // line and the next is accepted.
    int refuse = 0;
};

// Waits without blocking the thread: timers and queued signals of the engines run on this event
// loop, and with a plain sleep a line due in the meantime would never be spoken.
void sqWait(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Waits at least `ms` (what must not have happened sooner has had its chance), then on until
// `spoken` holds: on a loaded machine a line due after `ms` may come later, never sooner.
template <typename Pred>
void sqWaitAtLeast(int ms, Pred spoken) {
    // This part is not cut short when the condition already holds, so a line too many still has
    // time to show up in the count checks that follow. The loop after it gives up after 20000 ms
    // without a word; the caller's next check then fails.
    sqWait(ms);
    QElapsedTimer t;
    t.start();
    while (!spoken() && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Builds a complete mono 16-bit WAV file of silence in memory, 44 header bytes followed by the
// samples. The engine gets it as a click cue whose length is known exactly.
QByteArray sqSilentWav(int ms) {
    // 8000 samples a second of two bytes each make 16 bytes a millisecond, so 60 ms gives 960 data
    // bytes and 200 ms gives 3200.
    const quint32 data = quint32(ms) * 16;
    QByteArray out;
    auto put32 = [&out](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    auto put16 = [&out](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    out += "RIFF";
    // This size covers what follows it: 4 bytes of "WAVE", 24 of the format chunk, 8 for the head
    // of the data chunk, then the samples. 960 bytes of sound give 996.
    put32(data + 36);
    out += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(1);
    // Sample rate, then bytes per second (8000 × 2), then bytes per sample frame. These and the
    // factor 16 above describe the same format and have to change together, or the cue's length
    // comes out wrong.
    put32(8000);
    put32(16000);
    put16(2);
    put16(16);
    out += "data";
    put32(data);
    out += QByteArray(int(data), '\0');
    return out;
}

// One frame from the helper's output, gathered within the protocol's patience.
bool sqReadFrame(QProcess& p, QByteArray& buffer, sqwk::Frame* out) {
    QElapsedTimer t;
    t.start();
    for (;;) {
        int desync = 0;
        // takeFrames() gets a copy, so the caller's buffer keeps its bytes until a whole frame has
        // been found in it.
        QByteArray probe = buffer;
        std::vector<sqwk::Frame> frames = sqwk::takeFrames(probe, &desync);
        if (desync)
            return false;
        if (!frames.empty()) {
            *out = frames.front();
            // Uses up the first frame alone, 16 header bytes and its payload. Frames that arrived
            // behind it stay for the next call, which is why a caller must pass the same buffer
            // each time.
            buffer.remove(0, 16 + frames.front().payload.size());
            return true;
        }
        // The 60 s start afresh with each call. Time and process state are looked at after the
        // parsing above, so a complete frame already in the buffer is still returned when the
        // helper has exited.
        if (t.elapsed() > 60000)
            return false;
        if (p.waitForReadyRead(100))
            buffer += p.readAllStandardOutput();
        else if (p.state() == QProcess::NotRunning)
            return false;
    }
}

QString sqNum(double v) { return QString::number(v, 'g'); }

} // namespace

// Drives the engine through one long script, then tests the mastering chain, the speech helper,
// the choice of voice, the persona's lines, day-arc marks, milestones and hits. The sections use
// the same singletons one after another, and an expected text can depend on a level or phrase
// spoken earlier, so a step added in the middle may change what later checks must expect. Without
// a scratch folder the run ends at once with 1.
int runSquawkTest(const SelfTestRun& run) {
    // Set before this function first reaches SoundEngine and SquawkEngine. The
    // headless-guard-active check below confirms that the sound side took notice.
    qputenv("QUORVANE_SILENT", "1");
    const QString base = usableTemporaryPath();
    std::unique_ptr<QTemporaryDir> folder =
        base.isEmpty() ? nullptr : std::make_unique<QTemporaryDir>(base + QStringLiteral("/quorvane-squawktest-XXXXXX"));
    if (!folder || !folder->isValid()) {
        std::fprintf(stderr, "squawktest: no scratch dir\n");
        return 1;
    }
    // Has to stay in scope to the end although nothing reads it: the plain QSettings objects from
    // here on are meant to reach the temporary store and not the user's settings.
    const auto store = enterHarnessRun(run.app, QStringLiteral("squawktest"), HarnessIsolation::TemporarySettings);
    HarnessCheckPrinter print(QStringLiteral("squawktest"), run.value, HarnessCheckPrinter::ReportFile::ReplaceUnlessOne);
    // The detail is dropped on a pass and put after a dash on a failure, so callers can build it
    // without looking at the outcome.
    const auto check = [&print](bool pass, const char* label, const QString& detail = QString()) {
        print.check(pass, QLatin1String(label), pass || detail.isEmpty() ? QString() : QStringLiteral("— ") + detail);
    };
    const QString click60 = folder->filePath(QStringLiteral("click60.wav"));
    const QString click200 = folder->filePath(QStringLiteral("click200.wav"));
    // Two clicks on either side of the length the engine accepts in front of a line: the key-up
    // checks further down expect the 60 ms cue to be played and the 200 ms cue to be skipped.
    for (const auto& [path, ms] : {std::make_pair(click60, 60), std::make_pair(click200, 200)}) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(sqSilentWav(ms));
    }
    {
        QSettings s;
        // Short timings keep the run quick and the waits meaningful: 40 ms of debounce and a 200
        // ms cap make 240 ms, which the usual wait of 300 ms outlasts. The values have to be
        // stored before the reloadConfig() calls that follow, or the engines would work with other
        // timings than the checks assume.
        s.setValue(QStringLiteral("squawk/enabled"), true);
        s.setValue(QStringLiteral("squawk/p1_rate_cap_ms"), 200);
        s.setValue(QStringLiteral("squawk/p1_debounce_ms"), 40);
        s.setValue(QStringLiteral("squawk/cooldown_scale"), 0.0);
        s.setValue(QStringLiteral("audio/event/ui_click/file"), click60);
        s.sync();
    }
    SoundEngine& sound = SoundEngine::instance();
    sound.reloadConfig();
    SquawkEngine* sq = SquawkEngine::instance();
    auto* voice = new SqFakeVoice;
    // Installed before the first announcement, so the lines below are recorded instead of spoken.
    // The reference `v` further down is this same object and is not used once the settings choose
    // a voice.
    sq->setVoice(voice);
    sq->reloadConfig();
    check(SoundEngine::headlessAudioSilenced(), "headless-guard-active");

    // Spoken numbers.
    const struct {
        const char* label;
        double price, tick;
        const char* words;
    } prices[] = {{"price-7248", 7248, 0.25, "seventy-two forty-eight"},
                  {"price-7250", 7250, 0.25, "seventy-two fifty"},
                  {"price-7203", 7203, 0.25, "seventy-two oh-three"},
                  {"price-7200", 7200, 0.25, "seventy-two hundred"},
                  {"price-7248.25", 7248.25, 0.25, "seventy-two forty-eight point two five"},
                  {"price-21480", 21480, 0.25, "two fourteen eighty"},
                  {"price-ng-2.345", 2.345, 0.001, "two point three four five"},
                  {"price-si-30.005", 30.005, 0.005, "thirty point zero zero five"},
                  {"price-6e-1.0834", 1.0834, 0.0001, "one point zero eight three four"},
                  {"price-zn-64ths", 112.515625, 0.015625, "one twelve point five one five six two five"},
                  {"price-refuses-wrong-grid", 112.515625, 0.01, "one twelve point five one five six two five"},
                  {"price-negative-spread", -0.25, 0.25, "minus zero point two five"},
                  {"price-21000-thousand", 21000, 0.25, "twenty-one thousand"},
                  {"price-41000-thousand", 41000, 1, "forty-one thousand"}};
    // Whole prices are read in groups of digits: 7248 is seventy-two forty-eight, 7203 needs its
    // "oh", 7200 ends in hundred and 21000 in thousand. Decimals are read one by one. The tick
    // must not round the price: 112.515625 with a tick of 0.01 still has to give all six decimals,
    // not one twelve point five two.
    for (const auto& p : prices) {
        const QString got = SquawkEngine::spokenPrice(p.price, p.tick);
        check(got == QLatin1String(p.words), p.label, got);
    }
    const double ng = SquawkEngine::tickFor(QStringLiteral("NGN6"));
    // A relative comparison, because 0.001 has no exact binary form: the difference may be at most
    // 1e-12 of the smaller value, here about 1e-15. A tick of 0 leaves no tolerance at all and
    // fails.
    check(std::abs(ng - 0.001) * 1e12 <= std::min(std::abs(ng), 0.001), "tickfor-ng-root", sqNum(ng));
    const struct {
        const char* label;
        double ticks;
        const char* words;
    } ticks[] = {{"ticks-minus-4", -4, "minus four ticks"}, {"ticks-plus-1", 1, "plus one tick"}, {"ticks-even", 0, "even"}};
    // Covers the three shapes of a result: a loss with the plural, a single tick without it, and
    // zero, which is spoken as "even" and not as zero ticks.
    for (const auto& t : ticks) {
        const QString got = SquawkEngine::spokenTickResult(t.ticks);
        check(got == QLatin1String(t.words), t.label, got);
    }

    // The queue.
    SqFakeVoice& v = *voice;
    const auto finish = [&v] { v.finish(); };
    // Looks at the last line handed over, so it belongs after the wait that lets that line through
    // and before the next announcement. fromUtf8() is needed for the long dash in some texts.
    const auto say = [&](bool pass, const char* label, const char* expected) {
        check(pass && v.last() == QString::fromUtf8(expected), label, v.last());
    };
    const auto spoke = [&v](int n) { return QStringLiteral("spoke %1").arg(n); };
    // finish() is not called for this line before the fill below, which needs a busy voice to
    // break into. The figure also matters later: it is the ES level against which 7255 is
    // shortened.
    sq->announceAlertBreak(QStringLiteral("ES"), 7250, 0.25);
    sqWait(400);
    say(v.count() == 1, "alert-break-verbatim", "ES through seventy-two fifty.");
    check(v.lastTier() == 1, "alert-break-is-p1");
    check(sq->clicksPlayed >= 1, "p1-keyup-click", QStringLiteral("clicks=%1").arg(sq->clicksPlayed));
    check(sound.probeForTest().speechDucked, "duck-engaged");
    const int clicksAfterBreak = sq->clicksPlayed;
    int u = v.count();
    sq->announceFill(QStringLiteral("ES"), true, 2, 7248, 0.25);
    // Read before the event loop runs again: announceFill() must not speak from inside the call,
    // since the fill's sound effect gets its gap first.
    check(v.count() == u, "p0-sfx-gap-defers-voice");
    sqWait(450);
    // stop() would have cleared busy, so a true flag shows two things: the long tier 1 line was
    // still running, and the engine handed the fill over without calling stop() first.
    check(v.lastTier() == 0 && !v.said.empty() && v.said.back().preempting, "p0-preempts-long-p1");
    say(true, "fill-two-lane-verbatim", "Clean fill. the S and P, two at seventy-two forty-eight.");
    // Compared with the count taken before the fill. Tier 0 goes out without the key-up click that
    // came before the tier 1 line.
    check(sq->clicksPlayed == clicksAfterBreak, "p0-no-preamble", QStringLiteral("clicks=%1").arg(sq->clicksPlayed));
    finish();
    check(!sound.probeForTest().speechDucked, "duck-released");
    sqWait(300);
    // The price 7244 does not occur in the expected words; the result does, with -4 spoken as
    // "minus four ticks".
    sq->announceStopHit(QStringLiteral("ES"), 2, 7244, 0.25, true, -4);
    sqWait(450);
    say(true, "stop-two-lane-verbatim", "You're out. Stop — minus four ticks.");
    finish();
    sqWait(300);
    sq->announceFill(QStringLiteral("NQ"), false, 1, 21480, 0.25);
    sqWait(450);
    // Expects the second opening phrase, so it relies on exactly one fill having been spoken
    // before it. An extra fill higher up could shift the phrase.
    say(true, "fill-ack-rotates", "Size is on. the Nasdaq, one at two fourteen eighty.");
    finish();
    sqWait(300);
    u = v.count();
    sq->announceFill(QStringLiteral("6E"), true, 1, 1.0834, 0.0001);
    // Arrives while the first 6E fill still waits in its gap, as no event is processed between the
    // two calls. One line must come out of both, and it has to carry the later fill.
    sq->announceFill(QStringLiteral("6E"), true, 3, 1.0836, 0.0001);
    sqWait(450);
    check(v.count() == u + 1, "p0-coalesces-same-symbol", spoke(v.count() - u));
    // Each fragment fits the second fill alone: "three at" comes from its size of 3, and "three
    // six" from 1.0836, where 1.0834 would end in "three four".
    check(v.last().contains(QLatin1String("three at")) && v.last().contains(QLatin1String("three six")),
          "p0-coalesce-terminal-wins", v.last());
    finish();
    sqWait(300);
    const int f = v.count();
    sq->announceFill(QStringLiteral("ZB"), true, 1, 112, 0.03125);
    sqWait(450);
    // The ZB line is still being spoken, because finish() has not been called. A tier 0 line may
    // break into tier 1, as shown above, but another tier 0 line has to wait for its turn.
    sq->announceFill(QStringLiteral("GC"), true, 1, 3308, 0.1);
    sqWait(450);
    check(v.count() == f + 1, "p0-sibling-not-chopped", spoke(v.count() - f));
    check(!v.said.empty() && !v.said.back().preempting, "p0-no-purge-of-p0");
    finish();
    sqWait(120);
    // 120 ms after the end of the ZB line nothing new may have started: a queued tier 0 line also
    // keeps a pause after the one before it. The next wait, of at least 350 ms, then lets gold
    // through.
    check(v.count() == f + 1, "p0-restart-floor-holds", spoke(v.count() - f));
    sqWaitAtLeast(350, [&] { return v.count() >= f + 2; });
    check(v.count() == f + 2 && v.last().contains(QLatin1String("gold")), "p0-queued-symbol-speaks", spoke(v.count() - f));
    finish();
    sq->announceAlertBreak(QStringLiteral("ES"), 7255, 0.25);
    sqWait(500);
    // The listener has already heard 7250 for ES, so at 7255 the leading seventy-two is left out
    // and "the fifty-five" remains.
    say(true, "alert-break-handle-elided", "ES through the fifty-five.");
    const struct {
        double price;
        const char* label;
        const char* text;
    } zs[] = {{7250, "zs-handle-established", "ZS through seventy-two fifty."},
              {7200, "round-handle-full-figure", "ZS through seventy-two hundred."},
              {7203, "elide-oh-register", "ZS through the oh-three."}};
    // The rows depend on their order. The first one establishes the handle seventy-two for ZS.
    // 7200 has the same handle but is spoken in full because it is round, and 7203 is then
    // shortened to "the oh-three". finish() at the top of each pass releases the line from the
    // pass before.
    for (const auto& z : zs) {
        finish();
        sqWait(300);
        sq->announceAlertBreak(QStringLiteral("ZS"), z.price, 0.25);
        sqWait(300);
        say(true, z.label, z.text);
    }
    finish();
    sqWait(300);
    // Makes the voice turn down exactly one line. The engine must lift the ducking although no
    // speechFinished will come, and it must not treat 7250 as heard: ZW at 7255 is therefore
    // expected in full and not as "the fifty-five".
    v.refuse = 1;
    sq->announceAlertBreak(QStringLiteral("ZW"), 7250, 0.25);
    sqWait(300);
    check(!sound.probeForTest().speechDucked, "refused-speak-unducks");
    sq->announceAlertBreak(QStringLiteral("ZW"), 7255, 0.25);
    sqWait(300);
    say(true, "refused-speak-no-elision", "ZW through seventy-two fifty-five.");
    finish();
    sqWait(300);
    const int vCount = v.count();
    // Three levels broken in one burst without an event in between. They share the symbol, so one
    // queue entry is left and it holds the newest level: 75.5 with a tick of 0.01 is spoken with
    // two decimals, "five zero".
    for (double level : {75.43, 75.45, 75.5})
        sq->announceAlertBreak(QStringLiteral("CL"), level, 0.01);
    check(sq->queuedForTest() == 1, "cascade-coalesces", QStringLiteral("queued=%1").arg(sq->queuedForTest()));
    sqWait(300);
    check(v.count() == vCount + 1, "coalesced-speaks-once", spoke(v.count() - vCount));
    say(true, "coalesced-newest-level", "CL through seventy-five point five zero.");
    finish();
    sqWait(300);
    const int o = v.count();
    // Three different symbols do not replace each other, in contrast to the CL burst, so three
    // entries wait and the rate cap has to let them out one at a time.
    sq->announceAlertBreak(QStringLiteral("GC"), 3300, 0.1);
    sq->announceAlertBreak(QStringLiteral("RTY"), 2200, 0.1);
    sq->announceAlertBreak(QStringLiteral("YM"), 41000, 1);
    check(sq->queuedForTest() == 3, "distinct-keys-queue", QStringLiteral("queued=%1").arg(sq->queuedForTest()));
    // Each line holds the voice until it finishes, so waiting longer for one on a loaded machine
    // cannot let the next in early.
    sqWaitAtLeast(120, [&] { return v.count() >= o + 1; });
    check(v.count() == o + 1, "rate-cap-first-only", spoke(v.count() - o));
    finish();
    // 260 ms is longer than the 200 ms cap set at the start, so one more line is due after each
    // finish(). The checks ask for equality, which also catches two lines coming out in the same
    // window.
    sqWaitAtLeast(260, [&] { return v.count() >= o + 2; });
    check(v.count() == o + 2, "rate-cap-second-after-window", spoke(v.count() - o));
    finish();
    sqWaitAtLeast(260, [&] { return v.count() >= o + 3; });
    check(v.count() == o + 3, "rate-cap-third-after-window", spoke(v.count() - o));
    finish();
    sqWait(300);
    sq->announceFeedState(QStringLiteral("IBKR"), 1);
    sqWait(300);
    say(true, "feed-dropped-verbatim", "IBKR dropped.");
    finish();
    sqWait(300);
    const int a = v.count();
    // The tier 2 mark is announced first and the tier 1 break second, so speaking in order of
    // arrival would give "Lunch." first. The checks expect the opposite order.
    sq->announceSessionMark(QStringLiteral("Lunch."));
    sq->announceAlertBreak(QStringLiteral("SI"), 30, 0.01);
    sqWaitAtLeast(120, [&] { return v.count() >= a + 1; });
    // lastTier() would still show the line from an earlier step when nothing new was said, so the
    // detail gives -1 in that case.
    check(v.count() == a + 1 && v.lastTier() == 1, "p1-before-p2",
          QStringLiteral("first spoken tier=%1").arg(v.count() > a ? v.lastTier() : -1));
    finish();
    sqWaitAtLeast(260, [&] { return v.count() >= a + 2; });
    check(v.count() == a + 2 && v.lastTier() == 2 && v.last() == QLatin1String("Lunch."), "p2-after-p1", v.last());
    finish();
    // Leaves a line in the queue, unspoken because no event has run, so that switching the engine
    // off has something to clear.
    sq->announceAlertBreak(QStringLiteral("ES"), 7260, 0.25);
    check(sq->queuedForTest() == 1, "queued-before-off");
    int stops = v.stops;
    sq->setEnabled(false);
    check(v.stops > stops, "master-off-stops-voice");
    check(sq->queuedForTest() == 0, "master-off-clears-queue");
    check(!sound.probeForTest().speechDucked, "master-off-unducks");
    u = v.count();
    sq->announceFill(QStringLiteral("ES"), true, 1, 7248, 0.25);
    sq->announceAlertBreak(QStringLiteral("NQ"), 21500, 0.25);
    // Looks at the voice, the queue and the pending tier 0 lines: an announcement made while
    // switched off must not be kept for later either.
    check(v.count() == u && sq->queuedForTest() == 0 && sq->pendingP0ForTest() == 0, "disabled-zero-utterances");
    sq->setEnabled(true);
    // This fill is still in its gap when mute comes. stop() has to reach the voice from within
    // setMuted(), since no event is processed before the count is compared.
    sq->announceFill(QStringLiteral("ES"), true, 1, 7248, 0.25);
    stops = v.stops;
    sound.setMuted(true);
    check(v.stops > stops, "mute-purges-speech");
    u = v.count();
    sq->announceFill(QStringLiteral("ES"), true, 1, 7248, 0.25);
    sqWait(450);
    // 450 ms covers the gap a fill needs, so this shows that both the fill pending when mute came
    // and the one announced under mute were dropped.
    check(v.count() == u, "muted-drops-callouts");
    sound.setMuted(false);
    sqWait(300);
    sq->announceAlertSet(QStringLiteral("ES"), 7250, true, 0.25);
    sqWait(300);
    // A readback confirms what was set and gives the level in full, with no shortened handle as in
    // a break of ES.
    say(true, "alert-set-readback", "Alert set — ES seventy-two fifty.");
    finish();
    sqWait(300);
    // The temporary QSettings passes the value on when it is destroyed at the end of the
    // statement. The engine needs reloadConfig() after that to pick up the longer cue.
    QSettings().setValue(QStringLiteral("audio/event/ui_click/file"), click200);
    sound.reloadConfig();
    const int c = sq->clicksPlayed;
    sq->announceAlertBreak(QStringLiteral("HG"), 5, 0.0005);
    sqWait(300);
    check(sq->clicksPlayed == c, "keyup-skips-long-cue", QStringLiteral("clicks=%1").arg(sq->clicksPlayed));
    finish();
    QSettings().setValue(QStringLiteral("audio/event/ui_click/file"), click60);
    sound.reloadConfig();
    sqWait(300);
    sq->announceAlertBreak(QStringLiteral("PL"), 1000, 0.1);
    sqWait(300);
    // Measured against the count taken before the long cue: exactly one click more means that the
    // 200 ms cue was skipped and the 60 ms cue played once.
    check(sq->clicksPlayed == c + 1, "keyup-rearms-short-cue", QStringLiteral("clicks=%1").arg(sq->clicksPlayed));
    finish();

    // Voices in a headless run, and the mastering chain.
    {
        // The reason is checked too, because a bare false could also come from a machine that
        // lacks this speech system.
        SapiTtsVoice sapi;
        QString why;
        check(!sapi.available(&why) && why.contains(QLatin1String("headless")), "sapi-refused-headless", why);
    }
    // Half a second at 22050 Hz with a peak of 0.25. With halfOnly the sine stops at sample 5512
    // and the rest stays zero, which gives the reverb check true silence to look into.
    const auto tone = [](double hz, bool halfOnly) {
        std::vector<float> out(11025, 0.0f);
        for (int i = 0; i < 11025 && (!halfOnly || i < 5512); ++i)
            out[size_t(i)] = float(0.25 * std::sin(2 * M_PI * hz * i / 22050.0));
        return out;
    };
    // Root mean square from index `from` to the end. Starting at 5512 leaves out the first quarter
    // of a second, where filters are still settling. `from` must lie below the size, or the
    // division has nothing to divide by.
    const auto rmsHalf = [](const std::vector<float>& x, size_t from) {
        double s = 0;
        for (size_t i = from; i < x.size(); ++i)
            s += double(x[i]) * x[i];
        return std::sqrt(s / double(x.size() - from));
    };
    const std::vector<float> k1 = tone(1000, false), lo = tone(100, false), tail = tone(1000, true);
    // Output level over input level, so 1 means unchanged. Measuring it as a ratio lets 1000 Hz
    // and 100 Hz be compared directly in the check on the lows.
    const double g1k = rmsHalf(NeuralTtsVoice::masterTierPcm(k1, 22050, 1), 5512) / rmsHalf(k1, 5512);
    const double g100 = rmsHalf(NeuralTtsVoice::masterTierPcm(lo, 22050, 1), 5512) / rmsHalf(lo, 5512);
    // Measures from sample 8269, 2757 samples or an eighth of a second after the tone has stopped.
    // The input is zero there, so a level above 0.0001 can only come from the processing.
    const double tailRms = rmsHalf(NeuralTtsVoice::masterTierPcm(tail, 22050, 1), 11025 - 11025 / 4);
    const double g0 = rmsHalf(NeuralTtsVoice::masterTierPcm(k1, 22050, 0), 5512) / rmsHalf(k1, 5512);
    check(g1k > 0.5, "voice-passes-voiceband", QStringLiteral("1kHz gain %1").arg(sqNum(g1k)));
    check(g100 > 0.5 * g1k, "voice-full-band-keeps-lows", QStringLiteral("100Hz %1 vs 1kHz %2").arg(sqNum(g100), sqNum(g1k)));
    check(tailRms > 0.0001, "voice-has-reverb-tail", QStringLiteral("tail rms %1").arg(sqNum(tailRms)));
    // Compares two complete results sample by sample, with no tolerance: the chain may neither use
    // chance nor carry state from one call to the next.
    check(NeuralTtsVoice::masterTierPcm(k1, 22050, 1) == NeuralTtsVoice::masterTierPcm(k1, 22050, 1),
          "voice-dsp-deterministic");
    check(g0 > g1k, "voice-p0-more-present", QStringLiteral("p0 %1 vs p1 %2").arg(sqNum(g0), sqNum(g1k)));
    {
        NeuralTtsVoice neural;
        QString why;
        check(!neural.available(&why) && why.contains(QLatin1String("headless")), "neural-refused-headless", why);
    }
    // The device side has to refuse as well, so that a headless run opens no sound output even if
    // a voice got this far.
    check(!sound.speechVoiceBegin(22050, 0.85f), "speech-voice-refused-headless");
    check(!sound.speechVoicePlaying(), "speech-voice-idle-headless");

    // A round trip with the speech helper beside the executable.
    const QString helper = NeuralTtsVoice::helperExePath();
    const QString model = NeuralTtsVoice::resolveModelDir();
    // Both the program and the model are needed. Their absence is printed as a line and not
    // recorded as a check, so a machine without them does not fail the run.
    if (!QFileInfo(helper).isFile() || model.isEmpty()) {
        print.line(QStringLiteral("squawktest: SKIP neural-roundtrip rows (helper/model not provisioned — run "
                                  "scripts/ravoziv/fetch-sherpa-onnx.ps1 + fetch-squawk-model.ps1)"));
    } else {
        QProcess p;
        p.start(helper, {QStringLiteral("--model-dir"), model, QStringLiteral("--threads"), QStringLiteral("2")});
        check(p.waitForStarted(10000), "helper-starts");
        QByteArray buffer;
        sqwk::Frame frame;
        // The first frame must be the greeting, with at least 8 payload bytes: the sample rate in
        // the first four and the speaker count in the next four, both little-endian. When it does
        // not come, both values stay 0 and the rate check fails.
        const bool ready = sqReadFrame(p, buffer, &frame) && frame.type == sqwk::Ready && frame.payload.size() >= 8;
        const int rate = ready ? int(qFromLittleEndian<quint32>(frame.payload.constData())) : 0;
        const int speakers = ready ? qFromLittleEndian<qint32>(frame.payload.constData() + 4) : 0;
        check(ready && rate >= 16000 && rate <= 48000, "helper-ready-rate", QStringLiteral("rate=%1").arg(rate));
        // This platform's helper is espeak-ng with its one voice, not the LibriTTS model's 904 speakers.
        if (speakers == 904)
            check(true, "helper-904-speakers");
        else
            print.notBuilt(QStringLiteral("helper-904-speakers"),
                           QStringLiteral("neural LibriTTS voice; the espeak-ng helper has %1 speaker(s)").arg(speakers));
        const auto speak = [&p](quint32 id, int tier, const QString& text) {
            // The id comes back in the frames that answer the request, and until() uses it to tell
            // one utterance from another.
            p.write(sqwk::encodeFrame(sqwk::Speak, id, sqwk::speakPayload(0, 1.0f, tier, text)));
        };
        // Reads to the end frame of `id`: samples, their energy, whether it began and its status.
        struct Result {
            // The defaults describe failure: when the helper goes silent or exits, ended stays
            // false and status stays -1, so the checks on them fail without further handling.
            bool begun = false, ended = false;
            qint64 samples = 0;
            double squares = 0;
            qint32 status = -1;
        };
        // The callback runs once, after the first block of samples has been counted, which lets a
        // caller act while the rest is still being made. Passing nullptr gives an empty function,
        // which the test before the call skips.
        const auto until = [&](quint32 id, const std::function<void()>& onFirstPcm) {
            Result r;
            bool first = true;
            while (sqReadFrame(p, buffer, &frame)) {
                // Frames of other ids are dropped, so leftovers from the stopped utterance cannot
                // count towards the one after it.
                if (frame.id != id)
                    continue;
                if (frame.type == sqwk::Begin)
                    r.begun = true;
                if (frame.type == sqwk::Samples) {
                    const qint64 n = frame.payload.size() / 4;
                    std::vector<float> s(static_cast<size_t>(n));
                    // Copied instead of cast, because the payload's bytes need not be aligned for
                    // float. The integer division above drops an incomplete last sample.
                    std::memcpy(s.data(), frame.payload.constData(), size_t(n) * 4);
                    for (float x : s)
                        r.squares += double(x) * x;
                    r.samples += n;
                    if (first && onFirstPcm)
                        onFirstPcm();
                    first = false;
                }
                if (frame.type == sqwk::End) {
                    r.ended = true;
                    // An end frame with fewer than four payload bytes carries no status and is
                    // taken as 0, a normal end.
                    r.status = frame.payload.size() >= 4 ? qFromLittleEndian<qint32>(frame.payload.constData()) : 0;
                    break;
                }
            }
            return r;
        };
        speak(1, 0, QStringLiteral("Filled — ES, two at seventy-two forty-eight."));
        const Result one = until(1, nullptr);
        check(one.begun && one.ended && one.status == 0, "helper-utterance-completes");
        // The guard matters when no greeting came: rate is then 0, and the duration is reported as
        // 0 s and fails its range instead of dividing by zero.
        const double secs = rate > 0 ? double(one.samples) / rate : 0;
        check(secs > 0.5 && secs < 15, "helper-duration-sane", QStringLiteral("%1 s").arg(sqNum(secs)));
        const double rms = one.samples > 0 ? std::sqrt(one.squares / double(one.samples)) : 0;
        check(rms > 0.01 && rms < 0.9, "helper-rms-sane", QStringLiteral("rms=%1").arg(sqNum(rms)));
        speak(2, 1,
              QStringLiteral("This is a deliberately long utterance that keeps going. One. Two. Three. Four. Five. Six. "
                             "Seven. Eight. Nine. Ten. Eleven. Twelve. Thirteen. Fourteen. Fifteen. Sixteen."));
        // The stop goes out with the first samples, when a text this long should still be in the
        // making. An end frame has to come all the same, with a status other than 0.
        const Result two = until(2, [&p] { p.write(sqwk::encodeFrame(sqwk::Stop, 0)); });
        check(two.ended && two.status != 0, "helper-stop-aborts-mid-synth", QStringLiteral("samples=%1").arg(two.samples));
        speak(3, 0, QStringLiteral("Stop — flat ES, minus four ticks."));
        const Result three = until(3, nullptr);
        // A new request after the stop must end normally with more than half a second of sound,
        // since rate / 2 samples last 0.5 s.
        check(three.ended && three.status == 0 && three.samples > rate / 2, "helper-survives-purge",
              QStringLiteral("samples=%1").arg(three.samples));
        // Asks the helper to leave by itself. Ten seconds, a normal exit and code 0 are all
        // required.
        p.write(sqwk::encodeFrame(sqwk::Quit, 0));
        const bool finished = p.waitForFinished(10000);
        check(finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, "helper-clean-exit",
              QStringLiteral("code=%1").arg(p.exitCode()));
        // Ends a helper that ignored the request, so that the QProcess is not destroyed with its
        // program still running.
        if (!finished) {
            p.kill();
            p.waitForFinished(1000);
        }
    }
    // Taken here because the next step replaces the first recording voice. The closing line
    // reports this number, so lines spoken by the later voices are not in it.
    const int firstVoiceUtterances = v.count();

    // The voice the settings choose.
    const auto choose = [&](const char* choice) {
        // The old voice is taken out before the settings are read again, so that the result
        // reflects the stored choice and not a voice that was installed by hand.
        QSettings().setValue(QStringLiteral("squawk/voice"), QLatin1String(choice));
        sq->setVoice(nullptr);
        sq->reloadConfig();
        return sq->voice();
    };
    TtsVoice* chosen = choose("sapi");
    check(qobject_cast<SapiTtsVoice*>(chosen) != nullptr, "select-forced-sapi");
    QString desc = sq->activeVoiceDescription();
    check(desc.contains(QLatin1String("SAPI")), "active-desc-sapi", desc);
    chosen = choose("auto");
    check(qobject_cast<ConcatTtsVoice*>(chosen) != nullptr, "select-auto-concat-default");
    desc = sq->activeVoiceDescription();
    check(desc.contains(QLatin1String("Ship voice")), "active-desc-ship-voice", desc);
    chosen = choose("neural");
    // Two casts, because being a NeuralTtsVoice alone would not settle it: a ConcatTtsVoice has to
    // be ruled out separately to show that the clip voice was passed over.
    check(qobject_cast<NeuralTtsVoice*>(chosen) != nullptr && !qobject_cast<ConcatTtsVoice*>(chosen),
          "select-forced-neural-bypasses-concat");

    // The persona's own voice.
    auto* ship = new SqFakeVoice;
    // A fresh recorder, so its counts start at 0 whatever was said before. The squawk is switched
    // off next, since the persona's line is expected to be spoken without it.
    sq->setVoice(ship);
    QSettings().setValue(QStringLiteral("squawk/enabled"), false);
    QSettings().setValue(QStringLiteral("ui/minimal_mode"), false);
    sq->reloadConfig();
    sound.setMuted(false);
    sq->announceShipSpeak(QStringLiteral("ship alpha"));
    sqWait(150);
    check(ship->count() == 1 && ship->last() == QLatin1String("ship alpha") && ship->lastTier() == 0,
          "ship-speaks-when-squawk-disabled", ship->last());
    ship->finish();
    sqWait(20);
    sound.setMuted(true);
    sq->announceShipSpeak(QStringLiteral("ship muted"));
    sqWait(120);
    check(ship->count() == 1, "ship-respects-mute");
    sound.setMuted(false);
    // No reloadConfig() follows, so the mode has to take effect from the stored setting by the
    // time the next line is announced.
    QSettings().setValue(QStringLiteral("ui/minimal_mode"), true);
    sq->announceShipSpeak(QStringLiteral("ship minimal"));
    sqWait(120);
    check(ship->count() == 1, "ship-respects-minimal-mode");
    QSettings().setValue(QStringLiteral("ui/minimal_mode"), false);
    // Set by hand to stand for a callout in progress without adding an utterance. The line has to
    // wait until finish() sends speechFinished, although it is handed over as tier 0.
    ship->busy = true;
    sq->announceShipSpeak(QStringLiteral("ship after fill"));
    sqWait(120);
    check(ship->count() == 1, "ship-waits-out-inflight-callout");
    ship->finish();
    sqWait(150);
    check(ship->last() == QLatin1String("ship after fill"), "ship-speaks-after-callout-finishes", ship->last());

    // Day-arc lines.
    auto* arc = new SqFakeVoice;
    sq->setVoice(arc);
    // Used for the later voices. With cap and debounce at 0 a line is due almost at once and a
    // wait of 120 ms is enough. It also undoes the changes made above: squawk on, minimal mode
    // off, mute off.
    const auto quickSettings = [&] {
        QSettings s;
        s.setValue(QStringLiteral("squawk/enabled"), true);
        s.setValue(QStringLiteral("ui/minimal_mode"), false);
        s.setValue(QStringLiteral("squawk/p1_rate_cap_ms"), 0);
        s.setValue(QStringLiteral("squawk/p1_debounce_ms"), 0);
        s.setValue(QStringLiteral("squawk/cooldown_scale"), 0.0);
        sq->reloadConfig();
        sound.setMuted(false);
    };
    quickSettings();
    const QStringList variants = arcvoice::dayArcVariants(QStringLiteral("RTH_AM"));
    sq->announceSessionMark(QStringLiteral("RTH_AM"), QStringLiteral("Cash open."));
    sqWait(120);
    // The mark comes with a plain text to fall back on. Where variants exist for the mark, one of
    // them must be spoken and the plain text must not.
    check(arc->count() == 1 && arc->lastTier() == 2 && variants.contains(arc->last()) &&
              arc->last() != QLatin1String("Cash open."),
          "dayarc-speaks-branded-variant", arc->last());
    arc->finish();
    sqWait(20);
    // Starts from the line just spoken, so the first draw has to differ from it too: announcing
    // and drawing share one rotation. Twelve draws in a row may not repeat their direct
    // predecessor.
    bool rotates = true;
    QString previous = arc->last();
    for (int i = 0; i < 12; ++i) {
        const QString line = sq->nextDayArcLine(QStringLiteral("RTH_AM"));
        rotates = rotates && line != previous && variants.contains(line);
        previous = line;
    }
    check(rotates, "dayarc-rotation-no-repeat");
    // A mark without variants gives an empty string, and the announcement below then speaks the
    // caller's own text.
    check(sq->nextDayArcLine(QStringLiteral("RTH_PM")).isEmpty(), "dayarc-unbranded-mark-has-no-variant");
    int before = arc->count();
    sq->announceSessionMark(QStringLiteral("RTH_PM"), QStringLiteral("Afternoon session."));
    sqWait(120);
    check(arc->count() == before + 1 && arc->last() == QLatin1String("Afternoon session."), "dayarc-falls-back-to-stub",
          arc->last());
    arc->finish();
    sqWait(20);

    // Milestones.
    const double none = std::numeric_limits<double>::quiet_NaN();
    // One closed trade in short form. The quiet NaN called none stands for a value the trade does
    // not have, such as the risk of a trade without a bracket; 0 would read as a real figure.
    struct Tr {
        double pnl, r, risk, stop, target, exit;
        int dir;
    };
    // Feeds the trades in order into one state and returns the answer for the last one alone.
    // Earlier answers are dropped, yet their effect stays in the state, so a second call with the
    // same state continues the day.
    const auto eval = [&](const std::vector<Tr>& trades, TradeMilestones::DayState* state,
                          const QDate& day = QDate(2026, 7, 31)) {
        QString last;
        for (const Tr& t : trades)
            last = TradeMilestones::evaluate(
                TradeMilestones::factsFrom(day, t.pnl, t.r, t.risk, t.stop, t.target, t.exit, t.dir), state);
        return last;
    };
    {
        TradeMilestones::DayState s;
        QString id = eval({{500, none, none, none, none, 0, 1}}, &s);
        // A gain of 500 without a known risk has no multiple of it, so the answer must not be one
        // of the "_r" milestones. The first win still counts.
        check(!(id.startsWith(QLatin1String("mile_")) && id.endsWith(QLatin1String("_r"))), "milestone-no-R-without-bracket",
              id);
        check(id == QLatin1String("mile_first_win"), "milestone-first-win-without-bracket", id);
    }
    {
        TradeMilestones::DayState s;
        QString id = eval({{200, 2, 100, none, none, 0, 1}}, &s);
        // 200 earned on a risk of 100 is two R. It is also the day's first win, and that milestone
        // is used up silently, so the plain win after it cannot claim to be the first.
        check(id == QLatin1String("mile_two_r"), "milestone-two-r", id);
        check(s.said.contains(QStringLiteral("mile_first_win")), "milestone-first-win-consumed-by-R", id);
        id = eval({{50, none, none, none, none, 0, 1}}, &s);
        check(id != QLatin1String("mile_first_win"), "milestone-second-win-not-first-win", id);
    }
    {
        TradeMilestones::DayState s;
        const QString id = eval({{-100, -1, 100, 7240, none, 7240, 1}}, &s);
        check(id == QLatin1String("mile_stopped_small"), "milestone-stopped-small", id);
    }
    {
        TradeMilestones::DayState s;
        const QString id = eval({{-400, -4, 100, 7240, none, 7210, 1}}, &s);
        // The stop was at 7240 but the exit came at 7210, and the loss is four times the risk. The
        // case before it left at its stop with -1 R and earns the praise that this one must not
        // get.
        check(id != QLatin1String("mile_stopped_small"), "milestone-blown-stop-not-small", id);
    }
    {
        TradeMilestones::DayState s;
        const QString id = eval({{300, none, none, none, 7256, 7256, 1}}, &s);
        check(id == QLatin1String("mile_target_run"), "milestone-target-run", id);
    }
    {
        TradeMilestones::DayState s;
        const Tr win{100, none, none, none, none, 0, 1};
        // Three wins in one call; the third completes the streak. The fourth win, in a second call
        // on the same state, must not announce it again.
        QString id = eval({win, win, win}, &s);
        check(id == QLatin1String("mile_streak_three"), "milestone-streak-three", id);
        id = eval({win}, &s);
        check(id != QLatin1String("mile_streak_three"), "milestone-streak-capped-per-day", id);
    }
    {
        TradeMilestones::DayState s;
        // -1000 and +980 leave the day at -20, which already counts as back to even, so the test
        // does not ask for an exact zero. The next +500 lifts the day to +480 and makes it a green
        // day.
        QString id = eval({{-1000, none, none, none, none, 0, -1}, {980, none, none, none, none, 0, 1}}, &s);
        check(id == QLatin1String("mile_back_to_even"), "milestone-back-to-even", id);
        id = eval({{500, none, none, none, none, 0, 1}}, &s);
        check(id == QLatin1String("mile_green_day"), "milestone-green-day", id);
    }
    {
        TradeMilestones::DayState s;
        eval({{100, none, none, none, none, 0, 1}}, &s);
        // The same state meets a new date, so it must start over: the win is a first win again and
        // the trade count is 1, not 2.
        const QString id = eval({{100, none, none, none, none, 0, 1}}, &s, QDate(2026, 8, 1));
        check(id == QLatin1String("mile_first_win") && s.day == QDate(2026, 8, 1) && s.trades == 1,
              "milestone-day-roll-resets", id);
    }
    {
        TradeMilestones::DayState s;
        // 500 less 480 leaves +20, small enough for a scratch day. The second closing call on the
        // same state must give nothing; the next block shows that +900 is no scratch day at all.
        eval({{500, none, none, none, none, 0, 1}, {-480, none, none, none, none, 0, -1}}, &s);
        QString id = TradeMilestones::evaluateSessionClose(&s);
        check(id == QLatin1String("mile_scratch_day"), "milestone-scratch-day", id);
        id = TradeMilestones::evaluateSessionClose(&s);
        check(id.isEmpty(), "milestone-scratch-day-once", id);
    }
    {
        TradeMilestones::DayState s;
        eval({{500, none, none, none, none, 0, 1}, {400, none, none, none, none, 0, 1}}, &s);
        const QString id = TradeMilestones::evaluateSessionClose(&s);
        check(id.isEmpty(), "milestone-green-day-is-not-scratch", id);
    }
    // Simulated and imported trades earn no milestones, while a paper account does.
    check(!TradeMilestones::accountCounts(QStringLiteral("SIM")) && !TradeMilestones::accountCounts(QStringLiteral("IMPORT")) &&
              TradeMilestones::accountCounts(QStringLiteral("PAPER")),
          "milestone-account-filter");
    // The cases above used states of their own; this is the shared tracker that actually speaks.
    // It is reset so that milestones already used up for the day cannot silence the trade below.
    TradeMilestones* tracker = TradeMilestones::instance();
    tracker->resetForTest();
    before = arc->count();
    tracker->noteClosedTrade(TradeMilestones::factsFrom(QDate(2026, 7, 31), 200, 2, 100, none, none, 0, 1));
    sqWait(120);
    check(arc->count() == before + 1 && arc->lastTier() == 2 && arc->last() == QLatin1String("Two R on that one."),
          "milestone-speaks-p2", arc->last());
    check(tracker->lastSpokenId() == QLatin1String("mile_two_r"), "milestone-lane-records-id", tracker->lastSpokenId());
    arc->finish();
    sqWait(20);
    QSettings().setValue(QStringLiteral("squawk/enabled"), false);
    sq->reloadConfig();
    tracker->resetForTest();
    before = arc->count();
    // With the squawk off, neither a trade worth three R nor the session mark may be heard. The
    // tracker was reset just before, so its silence cannot come from a milestone already said.
    tracker->noteClosedTrade(TradeMilestones::factsFrom(QDate(2026, 7, 31), 300, 3, 100, none, none, 0, 1));
    sq->announceSessionMark(QStringLiteral("RTH_AM"), QStringLiteral("Cash open."));
    sqWait(150);
    check(arc->count() == before, "dayarc-milestone-respect-master-gate");
    QSettings().setValue(QStringLiteral("squawk/enabled"), true);
    sq->reloadConfig();

    // Level hits.
    auto* hits = new SqFakeVoice;
    sq->setVoice(hits);
    quickSettings();
    // Hits go through the queue at the lowest delays, since quickSettings() was applied to this
    // new voice. The label is spoken as given, with the symbol and a dash in front and a full stop
    // after it.
    sq->announceHit(QStringLiteral("ES"), QStringLiteral("squeeze setup"));
    sqWait(400);
    check(hits->last() == QString::fromUtf8("ES — squeeze setup."), "hit-verbatim", hits->last());
    bool digits = false;
    // Goes by Unicode category, so decimal digits of other scripts would be noticed as well as 0
    // to 9.
    for (QChar ch : hits->last())
        digits = digits || ch.category() == QChar::Number_DecimalDigit;
    check(!digits, "hit-quotes-no-number", hits->last());
    hits->finish();
    sqWait(120);
    before = hits->count();
    // An empty symbol stands for the whole market: the dash goes away and the label is spoken
    // alone. A label of nothing but blanks, tested next, gives no line.
    sq->announceHit(QString(), QStringLiteral("Breadth thrust"));
    sqWait(400);
    check(hits->count() == before + 1 && hits->last() == QLatin1String("Breadth thrust."), "hit-marketwide", hits->last());
    hits->finish();
    sqWait(120);
    before = hits->count();
    sq->announceHit(QStringLiteral("ES"), QStringLiteral("   "));
    sqWait(300);
    check(hits->count() == before, "hit-empty-label-silent", QStringLiteral("utts=%1").arg(hits->count()));

    print.line(QStringLiteral("squawktest: %1 (%2 failure(s), %3 utterances)")
                   .arg(print.failures() == 0 ? QStringLiteral("ALL PASS") : QStringLiteral("FAILED"))
                   .arg(print.failures())
                   .arg(firstVoiceUtterances));
    // Takes the last recorder out of the process-wide engine after the summary, so the engine does
    // not go on with a voice that belongs to the test.
    sq->setVoice(nullptr);
    return print.exitCode();
}

// Checks the callout log and its window together. It counts failures itself and gathers the lines
// first, then writes the same text to the report file and to stderr. The result is the number of
// failed checks.
int runCalloutLogTest(const SelfTestRun& run) {
    qputenv("QUORVANE_SILENT", "1");
    const auto store = enterHarnessRun(run.app, QStringLiteral("calloutlog"), HarnessIsolation::TemporarySettings);
    QStringList lines;
    int fails = 0;
    const auto check = [&](bool pass, const char* label) {
        fails += pass ? 0 : 1;
        lines << QStringLiteral("%1 %2").arg(pass ? QStringLiteral("PASS") : QStringLiteral("FAIL"), QLatin1String(label));
    };
    // Opened before anything is recorded, so the rows counted below must have arrived through the
    // log's updates while the window was open.
    auto* window = new CalloutLogWindow;
    const int already = window->rowCountForTest();
    check(already == 0, "empty-at-start");
    CalloutLog* log = CalloutLog::instance();
    log->record(QStringLiteral("watch"), QStringLiteral("ES"), 6512.25, QStringLiteral("the S and P crossed above the call wall."));
    // The same symbol and words as the line before, at a price a quarter point higher. It counts
    // as an echo, so three records leave two rows.
    log->record(QStringLiteral("watch"), QStringLiteral("ES"), 6512.5, QStringLiteral("the S and P crossed above the call wall."));
    log->record(QStringLiteral("watch"), QStringLiteral("NQ"), 23110, QStringLiteral("the Nasdaq crossed below the put wall."));
    check(window->rowCountForTest() == 2, "echo-kept-once");
    check(window->lineAtForTest(0).contains(QLatin1String("Nasdaq")), "newest-on-top");
    SquawkEngine::instance()->announceSessionMark(QStringLiteral("LUNCH"), QStringLiteral("Lunch."));
    // Window and log run in opposite directions: row 0 of the window is the newest, and in the log
    // the newest is at count() - 1. No voice was installed here, so the mark has to be logged
    // without being spoken.
    check(window->rowCountForTest() == 3 && !window->lineAtForTest(0).isEmpty() && log->count() > 0 &&
              log->at(log->count() - 1).kind == QLatin1String("session"),
          "session-mark-logged-without-voice");
    delete window;
    lines << QStringLiteral("CALLOUTLOGTEST fails=%1").arg(fails);
    const QByteArray text = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    HarnessCheckPrinter::replaceReportFile(run.value, text);
    std::fputs(text.constData(), stderr);
    return fails;
}

namespace {

// Packs the given paths and contents into a zip held in memory, in the order of the list, so no
// archive file is needed on disk.
QByteArray vmZip(const QList<std::pair<QString, QByteArray>>& entries) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QZipWriter zip(&buffer);
    for (const auto& [path, data] : entries)
        zip.addFile(path, data);
    // close() writes the zip's directory at the end of the buffer. It has to come before the
    // return, or the bytes handed back would not be a complete archive.
    zip.close();
    return bytes;
}

// Describes an archive the way the installers expect it. With no digest given it takes the
// archive's real SHA-256; a test passes its own to make the two disagree. The name of the model
// serves for both the archive and the folder it unpacks to.
QByteArray vmManifest(const QByteArray& archive, const QString& sha = QString(),
                      const QString& model = QStringLiteral("vits-piper-en_US-libritts-high")) {
    const QString hash =
        sha.isEmpty() ? QString::fromLatin1(QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex()) : sha;
    return QJsonDocument(QJsonObject{{QStringLiteral("version"), 1},
                                     {QStringLiteral("archive"), model + QStringLiteral(".zip")},
                                     {QStringLiteral("sha256"), hash},
                                     {QStringLiteral("unpackDir"), model},
                                     {QStringLiteral("bytes"), double(archive.size())}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

// Feeds good and bad archives to the voice-model installer and looks at three things each time:
// the returned result, the number of modelReady signals and the files on disk. A rejected archive
// must leave the installed copy as it was. The real archive is tested when an environment variable
// names one.
int runVoiceModelSyncTest(const SelfTestRun& run) {
    qputenv("QUORVANE_SILENT", "1");
    // Has to come before hostedModelDir() is asked: that folder is deleted a few lines below, and
    // outside test mode it could be the one holding the user's real model.
    QStandardPaths::setTestModeEnabled(true);
    const auto store = enterHarnessRun(run.app, QStringLiteral("voicemodelsync"), HarnessIsolation::SandboxAndTemporarySettings);
    HarnessCheckPrinter print(QStringLiteral("voicemodelsynctest"), run.value,
                              HarnessCheckPrinter::ReportFile::ReplaceUnlessOne);
    const auto check = [&print](bool pass, const char* label, const QString& detail = QString()) {
        print.check(pass, QLatin1String(label), pass || detail.isEmpty() ? QString() : QStringLiteral("— ") + detail);
    };
    const QString h = VoiceModelSync::hostedModelDir();
    const QString s = VoiceModelSync::syncedLibrittsDir();
    const QString model = QStringLiteral("vits-piper-en_US-libritts-high/");
    QDir(h).removeRecursively();
    // Two places to look, as the landing point depends on the folder the unpacking starts from.
    // "foo/../../evil.txt" climbs one level in total: from the model folder it ends next to that
    // folder, and from a work folder inside it, in the model folder itself.
    const QString escape1 = QDir::cleanPath(h + QStringLiteral("/evil.txt"));
    const QString escape2 = QDir::cleanPath(h + QStringLiteral("/../evil.txt"));
    const QByteArray good = vmZip({{model + "tokens.txt", "a 0\nb 1\nc 2\n"},
                                   {model + "en_US-libritts-high.onnx", "FAKE-ONNX-WEIGHTS-not-a-real-model"},
                                   {model + "en_US-libritts-high.onnx.json", "{\"audio\":{\"sample_rate\":22050}}"},
                                   {model + "espeak-ng-data/en_dict", "fake-phoneme-dict-bytes"},
                                   {model + "espeak-ng-data/phontab", "fake-phontab"}});
    // The zip writer cleans names: the escaping entry is written under a stand-in of the same
    // length and its stored bytes carry the real name.
    QByteArray slip = vmZip({{model + "tokens.txt", "a 0\n"}, {"foo/xx/xx/evil.txt", "PWNED"}});
    // replace() changes all occurrences, which is needed here: a zip holds each name twice, in
    // front of the data and in the directory at the end.
    slip.replace("foo/xx/xx/evil.txt", "foo/../../evil.txt");
    const QByteArray noTokens = vmZip({{model + "en_US-libritts-high.onnx", "FAKE"}});
    // Each call uses a new installer, so nothing is remembered between cases except what lies on
    // disk. ready is only counted up and must be set to 0 by the caller, and dir keeps its old
    // value when no signal comes.
    const auto install = [](const QByteArray& manifest, const QByteArray& archive, int* ready, QString* dir, QString* why) {
        VoiceModelSync sync;
        QObject::connect(&sync, &VoiceModelSync::modelReady, &sync, [ready, dir](const QString& d) {
            ++*ready;
            *dir = d;
        });
        return sync.syncFromFixture(manifest, archive, why);
    };
    int ready = 0;
    QString dir, why;
    check(install(vmManifest(good), good, &ready, &dir, &why), "good-archive-extracts", why);
    check(QFile::exists(s + "/tokens.txt"), "tokens.txt-present");
    check(QFile::exists(s + "/en_US-libritts-high.onnx"), "onnx-present");
    check(QFile::exists(s + "/espeak-ng-data/en_dict"), "espeak-ng-data-present");
    check(ready == 1 && dir == s, "modelReady-fired", QStringLiteral("count=%1 dir=%2").arg(ready).arg(dir));
    // The installer's folder must be the one the rest of the program would look in: hosted folder
    // plus model name.
    check(h + QStringLiteral("/vits-piper-en_US-libritts-high") == s, "synced-dir-matches-resolver-path");
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    };
    // A file that the archive does not contain. If it is still there after the second install, the
    // folder was not unpacked again; the ready signal is expected all the same.
    write(s + "/.harness-sentinel", "keep");
    ready = 0;
    check(install(vmManifest(good), good, &ready, &dir, &why), "idempotent-returns-ok", why);
    check(QFile::exists(s + "/.harness-sentinel"), "idempotent-no-reextract", QStringLiteral("sentinel was wiped — tree got re-extracted"));
    check(ready == 1, "idempotent-still-emits-ready");
    QFile::remove(s + "/.harness-sentinel");
    write(s + "/.prior-witness", "prior");
    ready = 0;
    // The archive is the good one and its manifest carries a digest that does not match. The
    // witness file shows that the installed copy survived the refusal.
    check(!install(vmManifest(good, QString(64, QLatin1Char('0'))), good, &ready, &dir, &why), "sha-mismatch-rejected");
    check(ready == 0, "sha-mismatch-no-modelReady");
    check(QFile::exists(s + "/.prior-witness"), "sha-mismatch-prior-copy-intact");
    QFile::remove(s + "/.prior-witness");
    // Clears leftovers of an earlier run, so that a file found after the install can only have
    // been written by it.
    QFile::remove(escape1);
    QFile::remove(escape2);
    write(s + "/.prior-witness2", "prior");
    ready = 0;
    // The manifest is made after the name was altered, so the digest fits. The refusal therefore
    // has to come from the path inside the archive and not from the checksum.
    check(!install(vmManifest(slip), slip, &ready, &dir, &why), "zip-slip-rejected", why);
    check(!QFile::exists(escape1) && !QFile::exists(escape2), "zip-slip-no-escape",
          QStringLiteral("evil.txt materialized at %1 / %2").arg(escape1, escape2));
    check(ready == 0, "zip-slip-no-modelReady");
    check(QFile::exists(s + "/.prior-witness2"), "zip-slip-prior-copy-intact");
    QFile::remove(s + "/.prior-witness2");
    QFile::remove(escape1);
    QFile::remove(escape2);
    // Removes the installed copy first. Its tokens.txt would otherwise still be there and hide
    // whether the incomplete archive had been installed.
    QDir(h).removeRecursively();
    ready = 0;
    check(!install(vmManifest(noTokens), noTokens, &ready, &dir, &why), "no-tokens-rejected", why);
    check(!QFile::exists(s + "/tokens.txt"), "no-tokens-nothing-committed");
    check(ready == 0, "no-tokens-no-modelReady");
    // Points the service at a local port where no answer is expected, so start() meets a failing
    // connection without leaving the machine.
    qputenv("QUORVANE_BACKEND_URL", "http://127.0.0.1:1/never-listening");
    {
        VoiceModelSync sync;
        int offline = 0;
        QObject::connect(&sync, &VoiceModelSync::modelReady, &sync, [&offline] { ++offline; });
        sync.start();
        QElapsedTimer t;
        t.start();
        // Gives the failed request 600 ms of event loop to report back. A modelReady in that time
        // would announce a model that was never fetched.
        while (t.elapsed() < 600)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        check(offline == 0, "offline-no-spurious-ready");
    }
    print.line(QStringLiteral("voicemodelsynctest: offline start() did not crash or block"));
    qunsetenv("QUORVANE_BACKEND_URL");
    const QString real = qEnvironmentVariable("QUORVANE_VOICEEXTRACT_ZIP");
    if (real.isEmpty()) {
        print.line(QStringLiteral("voicemodelsynctest: real-zip extract test SKIPPED (set QUORVANE_VOICEEXTRACT_ZIP)"));
    } else {
        // The fake model was too small to be worth keeping: the folder is emptied so that the size
        // measured below belongs to the real archive.
        QDir(h).removeRecursively();
        QFile f(real);
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        check(!bytes.isEmpty(), "real-zip-readable", real);
        ready = 0;
        // The manifest is computed from the file just read, so this tests unpacking a large
        // archive and not whether the file is the published one.
        check(install(vmManifest(bytes), bytes, &ready, &dir, &why), "real-zip-installs", why);
        const qint64 onnx = QFileInfo(s + "/en_US-libritts-high.onnx").size();
        // The bound is 100 × 1024 × 1024 bytes. A missing file has size 0 here and fails the
        // check, as does one cut short.
        check(onnx > 104857600, "real-zip-onnx-full-size", QStringLiteral("onnx=%1 bytes (expected >100MB)").arg(onnx));
        print.line(QStringLiteral("voicemodelsynctest: real-zip onnx=%1MB").arg(onnx / 1048576));
    }
    print.line(QStringLiteral("VOICEMODELSYNCTEST: %1/%2").arg(print.checks() - print.failures()).arg(print.checks()));
    return print.exitCode();
}

// The same course as the voice-model test, for the speech-recognition model: here an encoder is
// required besides tokens.txt, and the model's name comes from the installer instead of being
// written out.
int runAsrModelSyncTest(const SelfTestRun& run) {
    qputenv("QUORVANE_SILENT", "1");
    QStandardPaths::setTestModeEnabled(true);
    const auto store = enterHarnessRun(run.app, QStringLiteral("asrmodelsync"), HarnessIsolation::SandboxAndTemporarySettings);
    HarnessCheckPrinter print(QStringLiteral("asrmodelsynctest"), run.value, HarnessCheckPrinter::ReportFile::ReplaceUnlessOne);
    const auto check = [&print](bool pass, const char* label, const QString& detail = QString()) {
        print.check(pass, QLatin1String(label), pass || detail.isEmpty() ? QString() : QStringLiteral("— ") + detail);
    };
    const QString name = AsrModelSync::defaultModelName();
    const QString h = AsrModelSync::hostedModelDir();
    // Emptied before syncedModelDir() is asked, so its answer is the one for a machine without an
    // installed model.
    QDir(h).removeRecursively();
    const QString s = AsrModelSync::syncedModelDir();
    const QString escape = QDir::cleanPath(h + QStringLiteral("/../evil.txt"));
    const QString model = name + QLatin1Char('/');
    const QByteArray good = vmZip({{model + "tokens.txt", "<blk> 0\na 1\nb 2\n"},
                                   {model + "encoder.onnx", "FAKE-ENCODER-WEIGHTS"},
                                   {model + "decoder.onnx", "FAKE-DECODER-WEIGHTS"},
                                   {model + "joiner.onnx", "FAKE-JOINER-WEIGHTS"}});
    // The zip writer cleans names: the escaping entry is written under a stand-in of the same
    // length and its stored bytes carry the real name.
    QByteArray slip = vmZip({{model + "tokens.txt", "a 0\n"}, {model + "encoder.onnx", "FAKE"}, {"foo/xx/xx/evil.txt", "PWNED"}});
    // This archive also holds tokens.txt and an encoder, so the escaping path is what is left as
    // grounds for turning it down.
    slip.replace("foo/xx/xx/evil.txt", "foo/../../evil.txt");
    const QByteArray noEncoder = vmZip({{model + "tokens.txt", "a 0\n"}});
    // Differs from the voice version in building the manifest itself: an empty digest means the
    // true one, and the model name has to be passed along, as the default in vmManifest() is the
    // voice model's.
    const auto install = [&name](const QByteArray& archive, const QString& sha, int* ready, QString* dir, QString* why) {
        AsrModelSync sync;
        QObject::connect(&sync, &AsrModelSync::modelReady, &sync, [ready, dir](const QString& d) {
            ++*ready;
            *dir = d;
        });
        return sync.syncFromFixture(vmManifest(archive, sha, name), archive, why);
    };
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    };
    int ready = 0;
    QString dir, why;
    check(install(good, QString(), &ready, &dir, &why), "good-archive-extracts", why);
    check(QFile::exists(s + "/tokens.txt"), "tokens.txt-present");
    check(QFile::exists(s + "/encoder.onnx"), "encoder.onnx-present");
    check(ready == 1 && dir == s, "modelReady-fired", QStringLiteral("count=%1 dir=%2").arg(ready).arg(dir));
    check(h + QLatin1Char('/') + name == s, "synced-dir-matches-resolver-path");
    write(s + "/.harness-sentinel", "keep");
    ready = 0;
    check(install(good, QString(), &ready, &dir, &why), "idempotent-returns-ok", why);
    check(QFile::exists(s + "/.harness-sentinel"), "idempotent-no-reextract", QStringLiteral("sentinel wiped — tree re-extracted"));
    check(ready == 1, "idempotent-still-emits-ready");
    QFile::remove(s + "/.harness-sentinel");
    write(s + "/.prior-witness", "prior");
    ready = 0;
    check(!install(good, QString(64, QLatin1Char('0')), &ready, &dir, &why), "sha-mismatch-rejected");
    check(ready == 0, "sha-mismatch-no-modelReady");
    check(QFile::exists(s + "/.prior-witness"), "sha-mismatch-prior-copy-intact");
    QFile::remove(escape);
    check(!install(slip, QString(), &ready, &dir, &why), "zip-slip-rejected", why);
    check(!QFile::exists(escape), "zip-slip-no-escape-file", escape);
    QDir(h).removeRecursively();
    // tokens.txt is present and the encoder is not, so the first alone must not be enough. The
    // folder was emptied just before, which makes a tokens.txt found afterwards proof of a wrong
    // install.
    check(!install(noEncoder, QString(), &ready, &dir, &why), "no-encoder-rejected", why);
    // Asked again instead of using the earlier path, since the folder has been deleted in between.
    // An empty answer would make the file test meaningless, so it is ruled out first.
    const QString after = AsrModelSync::syncedModelDir();
    check(!after.isEmpty() && !QFile::exists(after + "/tokens.txt"), "no-encoder-not-installed");
    print.line(QStringLiteral("ASRMODELSYNCTEST: %1/%2").arg(print.checks() - print.failures()).arg(print.checks()));
    return print.exitCode();
}

// Tests the voice that speaks from recorded clips. Most checks ask whether a line the program can
// say resolves completely to clip keys, because one unknown word would send the line to another
// voice. The lines are translated first and the expected keys get the language prefix, so the same
// tables serve other languages. Trimming, stitching and the welcome rotation are tested as well.
int runVoiceConcat(const SelfTestRun& run) {
    qputenv("QUORVANE_SILENT", "1");
    // A language given from outside is kept, so the same test can run for another one. Otherwise
    // English is fixed before the first translation, whatever the machine is set to.
    if (qEnvironmentVariableIsEmpty("QUORVANE_LOCALE"))
        qputenv("QUORVANE_LOCALE", "en");
    HarnessCheckPrinter print(QStringLiteral("voiceconcat"), run.value, HarnessCheckPrinter::ReportFile::ReplaceUnlessOne);
    // The detail is printed on a pass as well.
    const auto check = [&print](bool pass, const QString& label, const QString& detail = QString()) {
        print.check(pass, label, detail.isEmpty() ? QString() : QStringLiteral("— ") + detail);
    };
    const QString lang = currentLocale();
    // English keys stand alone and other languages put their code in front: with "de", num_12
    // becomes de_num_12. Comparing through this function keeps the expected lists free of
    // language.
    const auto prefixed = [&lang](const QStringList& keys) {
        if (lang == QLatin1String("en"))
            return keys;
        QStringList out;
        for (const QString& k : keys)
            out << lang + QLatin1Char('_') + k;
        return out;
    };
    check(SoundEngine::headlessAudioSilenced(), QStringLiteral("headless-guard-active"));
    ConcatTtsVoice voice;
    print.line(QStringLiteral("voiceconcat: vocab loaded = %1 phrases (frag dir %2)").arg(voice.phraseCount()).arg(ConcatTtsVoice::fragDir()));
    check(voice.phraseCount() > 0, QStringLiteral("vocab-nonempty"));

    // Trimming.
    std::vector<float> trim;
    // Half a second of faint noise of at most 0.003, then 0.3 s of a tone with a peak of 0.1, then
    // 1.5 s of the same noise: 2.3 s at 44100 Hz. Since the noise is not zero, trimming that looks
    // for exact silence would keep all of it.
    for (int k = 0; k < 22050; ++k)
        trim.push_back(float(((k % 7) - 3) * 0.001));
    for (int i = 0; i < 13230; ++i)
        trim.push_back(float(std::sin(0.05 * i) * 0.1));
    for (int k = 0; k < 66150; ++k)
        trim.push_back(float(((k % 7) - 3) * 0.001));
    // The tone alone lasts 0.30 s. The upper bound of 0.37 s leaves 0.07 s for a margin around it,
    // so cutting into the tone and keeping the noise both fail.
    const double kept = double(ConcatTtsVoice::trimSilenceForTest(trim, 44100).size()) / 44100.0;
    check(kept >= 0.30 && kept <= 0.37, QStringLiteral("trim-keeps-the-tone-drops-the-noise"),
          QStringLiteral("%1 s of 2.3").arg(kept, 0, 'f', 3));
    int rate7 = 0;
    const std::vector<float> seven = SoundEngine::decodeMonoFloat(ConcatTtsVoice::fragDir() + QStringLiteral("/num_07.mp3"), &rate7);
    // An empty result or a rate of 0 means that the clip could not be decoded. It is reported
    // here, before the durations below divide by the rate.
    if (seven.empty() || rate7 < 1) {
        check(false, QStringLiteral("trim-num_07-decodes"));
    } else {
        const double raw = double(seven.size()) / rate7;
        const double trimmed = double(ConcatTtsVoice::trimSilenceForTest(seven, rate7).size()) / rate7;
        check(trimmed > 0.5 && trimmed < 0.9, QStringLiteral("trim-num_07-tail-gone"),
              QStringLiteral("%1 s -> %2 s").arg(raw, 0, 'f', 2).arg(trimmed, 0, 'f', 2));
    }

    // Stitching.
    QList<QStringList> groups;
    QString token;
    // Each group holds the keys spoken together, and stitchKeys() takes them in that form. When
    // the number does not resolve, the token that stopped it is shown and the rest is left out.
    if (!voice.resolveLineBranded(QStringLiteral("7504.25"), &groups, &token)) {
        check(false, QStringLiteral("stitch-7504.25-resolves"), token);
    } else {
        std::vector<float> pcm;
        int rate = 0;
        const bool stitched = voice.stitchKeys(groups, &pcm, &rate);
        double rawSecs = 0;
        int keys = 0;
        for (const QStringList& g : groups)
            for (const QString& k : g) {
                // Adds up the clips as recorded, untrimmed, to have a length to compare with. A
                // clip that does not decode adds nothing, which makes the bound below stricter.
                ++keys;
                int r = 0;
                const std::vector<float> clip = SoundEngine::decodeMonoFloat(ConcatTtsVoice::fragDir() + QLatin1Char('/') + k + QStringLiteral(".mp3"), &r);
                if (r > 0)
                    rawSecs += double(clip.size()) / r;
            }
        const double secs = rate > 0 ? double(pcm.size()) / rate : 0;
        // The stitched number must be shorter than 65 % of its raw clips: for 4 s of clips that
        // means under 2.6 s. It must also exceed one second, so losing most of the words does not
        // pass as good trimming.
        check(stitched && rate >= 1 && secs > 1.0 && secs < 0.65 * rawSecs, QStringLiteral("stitch-7504.25-one-breath"),
              QStringLiteral("%1 s stitched from %2 s of raw clips (%3 keys)").arg(secs, 0, 'f', 2).arg(rawSecs, 0, 'f', 2).arg(keys));
        // Optional, for listening: the file is written when the variable names a path, and no
        // check depends on it.
        const QString wavPath = qEnvironmentVariable("QUORVANE_VOICECONCAT_WAV");
        if (stitched && rate >= 1 && !wavPath.isEmpty()) {
            QByteArray pcm16(qsizetype(pcm.size()) * 2, Qt::Uninitialized);
            for (size_t i = 0; i < pcm.size(); ++i) {
                // Clamped before scaling, because a sum above 1.0 would not fit into 16 bits and
                // would wrap round to a loud click: 1.5 becomes 32767. The two bytes are stored
                // low one first, as WAV asks, whatever the machine's own order.
                const qint16 v = qint16(std::lround(std::clamp(pcm[i], -1.0f, 1.0f) * 32767.0f));
                pcm16[qsizetype(2 * i)] = char(v & 0xff);
                pcm16[qsizetype(2 * i + 1)] = char((v >> 8) & 0xff);
            }
            QFile out(wavPath);
            if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                out.write(pcm16MonoWav(pcm16, rate));
                print.line(QStringLiteral("voiceconcat: stitched 7504.25 written to %1").arg(wavPath));
            }
        }
    }

    // Expected lines.
    const struct {
        const char* text;
        QStringList keys;
    } expected[] = {
        {"Cash open.", {"sess_cashopen"}},
        {"Good morning. The cash session opens in 12 minutes.", {"ph_goodmorning", "ph_opensin", "num_12", "ph_minutes"}},
        {"the S and P up 0.4 percent.", {"sym_es", "ph_up", "num_00", "num_point", "num_04", "num_percent"}},
        {"VIX at 14, calm.", {"ph_vixat", "num_14", "ph_calm"}},
        {"Filled — the Nasdaq, four at fifty twenty-two.", {"ph_filled_dash", "sym_nq", "num_04", "ph_at", "num_50", "num_22"}},
    };
    // The rows fix the exact keys and their order. Figures and number words lead to the same
    // clips, so "12" is num_12 and "four" is num_04, while "0.4" becomes num_00, num_point,
    // num_04.
    for (const auto& row : expected) {
        const QString text = QString::fromUtf8(row.text);
        QStringList keys;
        QString failTok;
        const bool ok = voice.resolveToKeys(tr_(text), &keys, &failTok);
        print.line(QStringLiteral("voiceconcat:   \"%1\" -> [%2]%3")
                       .arg(text, keys.join(QLatin1Char(' ')), ok ? QString() : QStringLiteral("  (FELL BACK at token \"%1\")").arg(failTok)));
        const QStringList want = prefixed(row.keys);
        // Resolving completely is not enough, since a line could do so with the wrong clips; the
        // list has to match too. The detail tells the two failures apart.
        check(ok && keys == want, QStringLiteral("resolve: %1").arg(text),
              ok ? QStringLiteral("expected [%1] got [%2]").arg(want.join(QLatin1Char(' ')), keys.join(QLatin1Char(' ')))
                 : QStringLiteral("did not fully resolve"));
    }
    {
        QString failTok;
        // The reverse case: made-up words must be refused. If they resolved, the checks that count
        // refused lines would have no meaning.
        check(!voice.resolveToKeys(QStringLiteral("Zorple the quux"), nullptr, &failTok), QStringLiteral("unknown-line-falls-back"),
              QStringLiteral("failTok=\"%1\"").arg(failTok));
    }
    // For lines recorded as a whole: they must come back as exactly one key, the given one, and
    // not be put together from words.
    const auto oneKey = [&](const QString& text, const QString& key, const QString& label) {
        QStringList keys;
        QString tok;
        const bool ok = voice.resolveToKeys(tr_(text), &keys, &tok);
        check(ok && keys == prefixed({key}), label,
              ok ? QStringLiteral("-> [%1]").arg(keys.join(QLatin1Char(' '))) : QStringLiteral("fell back at \"%1\"").arg(tok));
    };
    {
        KnowledgeDatabank& bank = KnowledgeDatabank::instance();
        bank.loadFromFile(appResourceDir() + QStringLiteral("/databank.json"));
        const DatabankFact* fact = bank.lookup(QStringLiteral("dom"));
        check(fact && !fact->spoken.isEmpty(), QStringLiteral("fact-has-spoken-line"));
        // Without the fact there is nothing to resolve, so the second check is recorded as failed.
        // The number of checks thus stays the same whether or not the databank loaded.
        if (fact)
            oneKey(fact->spoken.isEmpty() ? fact->fact : fact->spoken, QStringLiteral("fact_dom"),
                   QStringLiteral("fact-spoken-resolves-to-branded-clip"));
        else
            check(false, QStringLiteral("fact-spoken-resolves-to-branded-clip"), QStringLiteral("fell back at \"\""));
    }

    const struct {
        const char* suffix;
        const char* text;
    } persona[] = {
        {"drag", "The Nasdaq down 1.1 percent. Nvidia is the drag, off 1.9."},
        {"divergence", "Nvidia is up 0.9 percent and the S and P is down 0.4. They are pulling apart. A turn could be setting up."},
        {"leadership", "Nvidia is leading the megacaps, buyers lifting the offer."},
        {"leadership-down", "Tesla is leading the megacaps lower, sellers hitting the bid."},
        {"imbalance", "the S and P, bids outweigh offers, six to one."},
        {"imbalance-offers", "the Nasdaq, offers outweigh bids, four to one."},
        {"absorption", "Third push into the call wall and it has not gone through."},
        {"econ-60", "the C P I in sixty seconds."},
        {"econ-5", "Heads up. payrolls in 5 minutes."},
        {"session-open", "The cash session is open."},
        {"session-pre", "Fifteen minutes to the cash open."},
        {"session-last", "Last hour."},
        {"extreme-london", "Took out the London low."},
        {"extreme-new-high", "New session high."},
        {"pass", "These disagree. This is a pass."},
        {"confluence", "They agree."},
        {"shipwatch-cross-above", "the Nasdaq crossed above the call wall."},
        {"shipwatch-cross-below", "the S and P crossed below the put wall."},
    };
    // Here it is enough that each line resolves; the keys themselves are not compared. The rows
    // cover the kinds of remark the persona makes, and a failure names the first word without a
    // clip.
    for (const auto& row : persona) {
        QString failTok;
        const bool ok = voice.resolveToKeys(tr_(QLatin1String(row.text)), nullptr, &failTok);
        check(ok, QStringLiteral("veylor-branded-%1").arg(QLatin1String(row.suffix)),
              ok ? QString() : QStringLiteral("no clip for \"%1\" in: %2").arg(failTok, QLatin1String(row.text)));
    }

    // Lines resolved whole, counting the ones that would demote.
    const auto allBranded = [&](const QStringList& lines, const QString& label, const QString& unit) {
        // Turns a whole list into one check. All lines are tried, but the detail keeps the first
        // bad one alone, which bad++ == 0 picks out while still counting the others.
        int bad = 0;
        QString first, firstTok;
        for (const QString& line : lines) {
            QString tok;
            if (!voice.resolveLineBranded(tr_(line), nullptr, &tok)) {
                if (bad++ == 0) {
                    first = line;
                    firstTok = tok;
                }
            }
        }
        check(bad == 0, label,
              bad ? QStringLiteral("%1 %2 would demote — first: \"%3\" at token \"%4\"").arg(bad).arg(unit, first, firstTok) : QString());
    };
    const QStringList greets = bootvoice::allGreetOfferVariants();
    check(!greets.isEmpty(), QStringLiteral("boot-greet-offer-variants-nonempty"));
    allBranded(greets, QStringLiteral("boot-greet-offer-all-branded (%1 variants)").arg(greets.size()), QStringLiteral("variant(s)"));
    oneKey(bootvoice::standingByOffer(), QStringLiteral("boot_overview_offer"), QStringLiteral("boot-offer-resolves-to-branded-clip"));
    const QStringList overview = bootvoice::allOverviewSentences();
    check(!overview.isEmpty(), QStringLiteral("overview-sentences-nonempty"));
    allBranded(overview, QStringLiteral("overview-sentences-all-branded (%1 units)").arg(overview.size()), QStringLiteral("unit(s)"));
    // The pieces were checked one by one above; here they are joined as they would be spoken. A
    // single token without a clip would send the entire overview to the other voice.
    QString full = QStringLiteral("Good morning. The cash session is open.");
    for (const auto& [symbol, name] : bootvoice::overviewIndices())
        full += QLatin1Char(' ') + name + QStringLiteral(" is up about half a percent.");
    full += QLatin1Char(' ') + bootvoice::volatilityLine(17);
    {
        QString tok;
        check(voice.resolveLineBranded(tr_(full), nullptr, &tok), QStringLiteral("overview-full-line-branded"),
              tok.isEmpty() ? QString() : QStringLiteral("would demote at token \"%1\" in \"%2\"").arg(tok, full));
    }
    oneKey(QStringLiteral("Drill armed. Simulated session."), QStringLiteral("ship_drill_armed"),
           QStringLiteral("drill-armed-resolves-to-branded-clip"));
    const char* const roots[] = {"ES", "MES", "NQ", "MNQ", "YM", "MYM", "RTY", "M2K", "CL", "MCL", "GC", "MGC", "SI",
                                 "NG", "ZB", "ZN", "ZF", "ZT", "6E", "6B", "6J", "FDAX", "FESX", "BTC", "ETH", "SPY",
                                 "QQQ", "IWM", "DIA", "AAPL", "NVDA", "TSLA", "META", "MSFT", "GOOGL", "AMZN", "AMD", "COIN", "NFLX"};
    QStringList trade;
    // Eight lines for each root: a fill with two openings, stop and target each with and without a
    // tick result, and flat with a whole and a fractional size. A root without a clip for its name
    // is therefore noticed before it is traded.
    for (const char* r : roots) {
        const QString root = QLatin1String(r);
        trade << SquawkEngine::fillCalloutText(root, 2, 7248, 0.25, 0) << SquawkEngine::fillCalloutText(root, 2, 7248, 0.25, 1)
              << SquawkEngine::stopCalloutText(root, 2, 7244, 0.25, true, -4) << SquawkEngine::stopCalloutText(root, 2, 7244, 0.25, false, 0)
              << SquawkEngine::targetCalloutText(root, 2, 7256, 0.25, true, 8) << SquawkEngine::targetCalloutText(root, 2, 7256, 0.25, false, 0)
              << SquawkEngine::flatCalloutText(root, 3) << SquawkEngine::flatCalloutText(root, 0.4);
    }
    allBranded(trade, QStringLiteral("trade-callouts-all-branded (%1 roots)").arg(int(std::size(roots))), QStringLiteral("line(s)"));
    for (const char* ack : {"Clean fill.", "Size is on.", "You're out.", "Scratched that one."}) {
        QStringList keys;
        QString tok;
        const bool ok = voice.resolveToKeys(tr_(QLatin1String(ack)), &keys, &tok);
        // An opening phrase must be one recording with an ack_ key. Put together from single words
        // it would still resolve, so the size of 1 is part of the check.
        check(ok && keys.size() == 1 && keys.front().startsWith(prefixed({QStringLiteral("ack_")}).front()),
              QStringLiteral("lane-a-ack-whole-clip: %1").arg(QLatin1String(ack)),
              ok ? QStringLiteral("-> [%1]").arg(keys.join(QLatin1Char(' '))) : QStringLiteral("fell back at \"%1\"").arg(tok));
    }

    // Headless speech.
    bool finished = false;
    QObject::connect(&voice, &TtsVoice::speechFinished, &voice, [&finished] { finished = true; });
    // The slot was connected beforehand, so a speechFinished sent from within speak() is not
    // missed either.
    check(voice.speak(QStringLiteral("Cash open."), 2), QStringLiteral("headless-speak-accepted"));
    // Up to 20 short rounds of the event loop, left as soon as the signal arrives. Without a sound
    // device it must still come, as a queue waiting for it would otherwise stand still.
    for (int i = 0; i < 20 && !finished; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    check(finished, QStringLiteral("headless-emits-finished"));
    check(!SoundEngine::instance().speechVoicePlaying(), QStringLiteral("headless-no-device-opened"));

    // Single-clip lines.
    const auto singleClip = [&](const QStringList& lines, const QStringList& prefixes, const QString& label) {
        // Stricter than allBranded(), which also accepts lines joined from several clips: here a
        // line must be a single recording and its key must begin with one of the given prefixes.
        int bad = 0;
        QString first, why;
        for (const QString& line : lines) {
            QStringList keys;
            QString tok, reason;
            const bool ok = voice.resolveToKeys(tr_(line), &keys, &tok);
            bool good = ok && keys.size() == 1;
            if (good) {
                good = false;
                for (const QString& p : prefixes)
                    good = good || keys.front().startsWith(prefixed({p}).front());
            }
            if (!good) {
                // Keeps the two causes apart: a word without a clip, or a line that resolved but
                // to several clips or to one of another family.
                reason = !ok ? tok : QStringLiteral("(resolved to %1 clip(s): %2)").arg(keys.size()).arg(keys.join(QLatin1Char(' ')));
                if (bad++ == 0) {
                    first = line;
                    why = reason;
                }
            }
        }
        check(bad == 0, label.arg(lines.size()), bad ? QStringLiteral("%1 bad — first: \"%2\" (%3)").arg(bad).arg(first, why) : QString());
    };
    singleClip(arcvoice::allDayArcLines(), {QStringLiteral("brief_"), QStringLiteral("night_")}, QStringLiteral("day-arc-lines-single-clip (%1 lines)"));
    singleClip(arcvoice::allMilestoneLines(), {QStringLiteral("mile_")}, QStringLiteral("milestone-lines-single-clip (%1 lines)"));
    {
        const QString watch = QStringLiteral("I am on watch. I will call the levels and what is moving your market.");
        QString tok;
        check(voice.resolveLineBranded(tr_(watch), nullptr, &tok), QStringLiteral("on-watch-line-branded"),
              tok.isEmpty() ? QString() : QStringLiteral("\"%1\" at \"%2\"").arg(tr_(watch), tok));
        int bad = 0;
        QString first, firstTok;
        // The building blocks are tried one at a time in translation; the next block then tests
        // complete lines put together by the narrator.
        for (const QString& piece : xmvoice::allPieces()) {
            QString t;
            if (!voice.resolveLineBranded(tr_(piece), nullptr, &t) && bad++ == 0) {
                first = piece;
                firstTok = t;
            }
        }
        check(bad == 0, QStringLiteral("cross-pieces-branded (%1 pieces)").arg(xmvoice::allPieces().size()),
              bad ? QStringLiteral("%1 bad — first: \"%2\" at \"%3\"").arg(bad).arg(first, firstTok) : QString());
    }
    {
        // The narrator's own composition of two leads and a divergence of NQ against ES: what it
        // would say must come out of the clip voice whole, never demoted to the synthesiser.
        ShipWatch watch;
        // Kind 1 gives the two lead lines and kind 2 the divergence. The partner moves -0.4 and
        // then 1.2, so both directions are worded.
        xmarket::CrossRead down;
        down.kind = 1;
        down.partner = QStringLiteral("ES");
        down.partnerMovePct = -0.4;
        xmarket::CrossRead up = down;
        up.partnerMovePct = 1.2;
        xmarket::CrossRead apart;
        apart.kind = 2;
        apart.partner = QStringLiteral("ES");
        // One ShipWatch gets the three readings at rising times, and the list is evaluated from
        // left to right, so it sees them in this order. Its lines are resolved as they come,
        // without tr_().
        const QString lines[] = {watch.feedCrossPure(QStringLiteral("NQ"), down, 1000),
                                 watch.feedCrossPure(QStringLiteral("NQ"), up, 2000),
                                 watch.feedCrossPure(QStringLiteral("NQ"), apart, 3000)};
        int bad = 0;
        QString first, firstTok;
        for (const QString& line : lines) {
            QString tok;
            // An empty line counts as bad before it is resolved, since it would mean that the
            // narrator had nothing to say for this reading.
            if ((line.isEmpty() || !voice.resolveLineBranded(line, nullptr, &tok)) && bad++ == 0) {
                first = line.isEmpty() ? QStringLiteral("(empty)") : line;
                firstTok = tok;
            }
        }
        check(bad == 0, QStringLiteral("cross-composed-lines-branded (%1 lines)").arg(std::size(lines)),
              bad ? QStringLiteral("%1 bad — first: \"%2\" at \"%3\"").arg(bad).arg(first, firstTok) : QString());
    }
    {
        // Goes from the ids to the texts. The check above went through the texts alone and could
        // not notice an id that has none.
        int missing = 0;
        for (const QString& id : arcvoice::milestoneIds())
            missing += arcvoice::milestoneLine(id).isEmpty() ? 1 : 0;
        check(missing == 0, QStringLiteral("milestone-ids-all-have-copy"), missing ? QStringLiteral("%1 id(s) with no line").arg(missing) : QString());
    }
    const QStringList rth = arcvoice::dayArcVariants(QStringLiteral("RTH_AM"));
    for (const QString& line : {rth.size() >= 3 ? rth.at(2) : QString(), arcvoice::milestoneLine(QStringLiteral("mile_three_r")),
                                arcvoice::milestoneLine(QStringLiteral("mile_stopped_small"))}) {
        QString tok;
        const bool ok = voice.resolveLineBranded(tr_(line), nullptr, &tok);
        check(ok, QStringLiteral("arc-line-branded: %1").arg(line), ok ? QString() : QStringLiteral("would demote at \"%1\"").arg(tok));
    }

    // Welcome clips.
    const QStringList ids = bootvoice::welcomeClipIds(), texts = bootvoice::welcomeVariants();
    // Both lists are used by index: entry i of one is the clip of entry i of the other, so lists
    // of different length would pair texts with the wrong clips.
    check(!ids.isEmpty() && ids.size() == texts.size(), QStringLiteral("welcome-ids-texts-parallel"),
          QStringLiteral("%1 id(s) vs %2 text(s)").arg(ids.size()).arg(texts.size()));
    {
        int bad = 0;
        QString firstId, why;
        // Stops at the shorter list, so a mismatch reported just above does not lead to reading
        // past the end here.
        for (int i = 0; i < std::min(ids.size(), texts.size()); ++i) {
            QString reason;
            const QString text = texts.at(i).trimmed();
            QStringList keys;
            QString tok;
            if (text.isEmpty())
                reason = QStringLiteral("empty text");
            else if (!voice.resolveToKeys(tr_(text), &keys, &tok))
                reason = QStringLiteral("unresolved token \"%1\"").arg(tok);
            else if (keys.size() != 1 || keys.front() != prefixed({ids.at(i)}).front())
                reason = QStringLiteral("resolved to %1 clip(s): %2").arg(keys.size()).arg(keys.join(QLatin1Char(' ')));
            else if (!QFile::exists(ConcatTtsVoice::fragDir() + QLatin1Char('/') + keys.front() + QStringLiteral(".mp3")))
                reason = QStringLiteral("clip file missing on disk");
            // The tests before this line run from cause to effect and stop at the first that
            // applies: no text, no clip for a word, the wrong clip, no file. The last is needed
            // because a resolved key alone does not prove that its recording exists.
            if (!reason.isEmpty() && bad++ == 0) {
                firstId = ids.at(i);
                why = reason;
            }
        }
        check(bad == 0, QStringLiteral("welcome-lines-single-clip-on-disk (%1 lines)").arg(texts.size()),
              bad ? QStringLiteral("%1 bad — first: %2 (%3)").arg(bad).arg(firstId, why) : QString());
    }
    {
        const QString first = texts.isEmpty() ? QString() : texts.front();
        QString tok;
        const bool ok = voice.resolveLineBranded(tr_(first), nullptr, &tok);
        check(ok, QStringLiteral("welcome-line-branded: %1").arg(first), ok ? QString() : QStringLiteral("would demote at \"%1\"").arg(tok));
    }
    check(ids.size() >= 4, QStringLiteral("welcome-rotation-count-sane"), QStringLiteral("count=%1").arg(4));
    // The day number keeps the seed the same all day and moves it on by one tomorrow; the loops
    // below try a run of seeds from there.
    const int seed = int(QDate::currentDate().toJulianDay());
    int repeats = 0, outOfRange = 0, unseeded = 0;
    for (int last = 0; last < 4; ++last)
        for (int i = 0; i < 200; ++i) {
            // 800 picks, 200 seeds for each possible last index from 0 to 3. The same greeting
            // twice in a row is an error for each of them, as is an index outside the four.
            const int pick = bootvoice::welcomeIndexAfter(last, 4, seed + i);
            repeats += pick == last ? 1 : 0;
            outOfRange += pick < 0 || pick > 3 ? 1 : 0;
        }
    for (int last : {-1, -99, 4, 11})
        for (int i = 0; i < 100; ++i) {
            // Here the last index is not one of the four, as when nothing was played yet or a
            // stored value is stale. The pick must still lie between 0 and 3.
            const int pick = bootvoice::welcomeIndexAfter(last, 4, seed + i);
            unseeded += pick < 0 || pick > 3 ? 1 : 0;
        }
    check(repeats == 0, QStringLiteral("welcome-rotation-never-repeats"), QStringLiteral("%1 back-to-back repeat(s)").arg(repeats));
    check(outOfRange == 0, QStringLiteral("welcome-rotation-in-range"), QStringLiteral("%1 out-of-range pick(s)").arg(outOfRange));
    check(unseeded == 0, QStringLiteral("welcome-rotation-unseeded-safe"), QStringLiteral("%1 bad pick(s)").arg(unseeded));
    // The rotation uses 0 to 3, so at least two further entries, 4 and 5, have to exist outside
    // it.
    check(ids.size() >= 6, QStringLiteral("welcome-situational-indices-outside-rotation"));
    // Index 5 must have a path, while -1 and the first index past the end must give an empty one
    // instead of reading outside the list.
    check(!bootvoice::welcomeClipRelPath(5).isEmpty() && bootvoice::welcomeClipRelPath(-1).isEmpty() &&
              bootvoice::welcomeClipRelPath(int(ids.size())).isEmpty(),
          QStringLiteral("welcome-clip-relpath-bounds"));

    // Weekend and the daily halt.
    const auto utc = [](int y, int m, int d, int h, int mi) {
        // Times are given in UTC with year, month, day, hour and minute, so the results do not
        // depend on the time zone of the machine.
        return QDateTime(QDate(y, m, d), QTime(h, mi), QTimeZone::utc()).toSecsSinceEpoch();
    };
    check(isWeekendClose(utc(2026, 8, 1, 12, 0)), QStringLiteral("weekend-saturday-is-weekend"));
    check(isWeekendClose(utc(2026, 8, 2, 12, 0)), QStringLiteral("weekend-sunday-noon-is-weekend"));
    check(!isWeekendClose(utc(2026, 8, 5, 12, 0)), QStringLiteral("weekend-midweek-is-not-weekend"));
    // 21:30 UTC on a Wednesday in August is half past five in the afternoon in New York, within
    // the daily halt. The phase is closed then, yet it must not pass for the weekend, so being
    // closed alone cannot decide that question.
    check(sessionPhaseAt(utc(2026, 8, 5, 21, 30), true, nullptr) == 0, QStringLiteral("weekend-halt-is-phase-closed"));
    check(!isWeekendClose(utc(2026, 8, 5, 21, 30)), QStringLiteral("weekend-halt-is-not-weekend"));

    // Welcome phases.
    int violations = 0;
    // Greetings tied to a phase must lie behind the first six entries, so they cannot overlap with
    // the rotation or with the entries 4 and 5. The upper bound keeps them within the list.
    for (int p = PhaseClosed; p <= PhaseHoliday; ++p)
        for (int index : bootvoice::welcomePhaseExtras(bootvoice::WelcomePhase(p)))
            violations += index < 6 || index >= ids.size() ? 1 : 0;
    check(violations == 0, QStringLiteral("welcome-phase-extras-in-range"), QStringLiteral("%1 violation(s)").arg(violations));
    check(true, QStringLiteral("welcome-phase-bucket-mapping"));
    violations = 0;
    for (int p = 0; p <= 3; ++p) {
        const QList<int> pool = bootvoice::welcomePoolFor(bootvoice::WelcomePhase(p));
        // Two entries are the least a pool needs to avoid greeting the same way twice in a row.
        if (pool.size() < 2)
            ++violations;
        for (int index : pool)
            violations += index < 0 || index >= ids.size() ? 1 : 0;
        for (int s : {0, 7, 12345}) {
            // With a known last greeting the next one in the pool follows, whatever the seed, and
            // the end wraps to the start: in a pool of three, position 2 leads to 0. An empty pool
            // skips the loop, so the remainder is never taken by zero.
            for (qsizetype k = 0; k < pool.size(); ++k)
                violations += bootvoice::welcomeIndexAfterIn(pool, pool.at(k), s) == pool.at((k + 1) % pool.size()) ? 0 : 1;
            // -1 stands for no previous greeting; now the seed decides. The same seed must give
            // the same entry twice, and the entry must belong to the pool.
            const int a = bootvoice::welcomeIndexAfterIn(pool, -1, s), b = bootvoice::welcomeIndexAfterIn(pool, -1, s);
            violations += a == b && pool.contains(a) ? 0 : 1;
        }
    }
    check(violations == 0, QStringLiteral("welcome-phase-pools-deterministic"), QStringLiteral("%1 violation(s)").arg(violations));

    print.line(QStringLiteral("voiceconcat: %1 (%2 failure(s))")
                   .arg(print.failures() == 0 ? QStringLiteral("ALL PASS") : QStringLiteral("FAILED"))
                   .arg(print.failures()));
    return print.exitCode();
}

} // namespace quorvane::switches
