// The market narrator's switches run in memory on pure feeds with the clock as an argument, so
// every check is deterministic; the tape call-out test also asks the clip voice what it can say.
#include "app/switches/NarrationSwitches.h"

#include <QApplication>
#include <QSettings>
#include <QSet>
#include <QStringList>

#include <cmath>
#include <cstdio>

#include "app/switches/SelfTestSwitch.h"
#include "core/Translation.h"
#include "selftest/HarnessCheckPrinter.h"
#include "selftest/HarnessSandbox.h"
#include "voice/ConcatTtsVoice.h"
#include "voice/VoiceAssistant.h"
#include "voice/narration/ShipWatch.h"
#include "voice/narration/ShipWatchChecks.h"
#include "voice/tape/TapeReplay.h"

namespace quorvane::switches {

namespace {

// "<name>" on a pass, "<name> - <detail>" on a failure that carries a detail.
void printCheck(HarnessCheckPrinter& p, bool pass, const QString& name, const QString& detail) {
    p.check(pass, name, (pass || detail.isEmpty()) ? QString() : QStringLiteral("- ") + detail);
}

QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// The six tape events every line kind is composed from.
tape::EventList fixtureEvents() {
    // A helper for one event: `fromPrice` gets the same value as `price`, and the fields not named
    // here keep their defaults.
    auto ev = [](int kind, bool buyer, double size, double price, int ticks) {
        tape::Event e;
        e.kind = kind;
        e.buyer = buyer;
        e.size = size;
        e.price = e.fromPrice = price;
        e.ticks = ticks;
        return e;
    };
    // The order matters to the caller: runTapeCalloutsTest takes index 4, the absorption of 98
    // lots, for the short holding line.
    return {ev(tape::Event::Sweep, true, 51, 30819, 10),         ev(tape::Event::Sweep, false, 163, 30803.75, 33),
            ev(tape::Event::Block, false, 80, 30824.25, 33),     ev(tape::Event::Block, true, 41, 30800, 33),
            ev(tape::Event::Absorption, false, 98, 30824.25, 33), ev(tape::Event::Absorption, true, 1200, 30866.5, 33)};
}

} // namespace

// The cases themselves are in runShipWatchChecks, which reports each result through the callback.
// This function turns them into printed lines and the exit code.
int runShipWatchTest(const SelfTestRun& run) {
    HarnessCheckPrinter p(QStringLiteral("shipwatchtest"), run.value);
    narrationcheck::runShipWatchChecks(
        [&p](bool pass, const QString& name, const QString& detail) { printCheck(p, pass, name, detail); });
    std::fprintf(stderr, "%s\n", qPrintable(p.prefixSummary()));
    return p.exitCode();
}

// Goes from the tape reader to the settings, then to the wording and last to the clips. What the
// last stage expects depends on the locale and on how many tape clips the voice can resolve.
int runTapeCalloutsTest(const SelfTestRun& run) {
    qputenv("QUORVANE_SILENT", "1");
    // Entered before the first QSettings object is made, because the block below removes and
    // writes keys under "squawk/tape".
    const auto store = enterHarnessRun(run.app, QStringLiteral("QUORVANE_TAPECALLOUTSTEST"), HarnessIsolation::Sandbox);
    HarnessCheckPrinter p(QStringLiteral("tapecalloutstest"), run.value);
    tape::runSelftest([&p](bool pass, const QString& name, const QString& detail) { printCheck(p, pass, name, detail); });

    {
        QSettings s;
        s.remove(QStringLiteral("squawk/tape"));
        // Each flag starts as the opposite of what is expected, so a call that leaves its flag
        // untouched fails the check. NQ is asked for as the contract "NQZ6" to show that the month
        // and year are dropped to reach the root.
        bool nq = false, es = false, mnq = true, cl = true;
        const tape::Thresholds nqTh = ShipWatch::tapeThresholdsFor(QStringLiteral("NQZ6"), &nq);
        ShipWatch::tapeThresholdsFor(QStringLiteral("ES"), &es);
        ShipWatch::tapeThresholdsFor(QStringLiteral("MNQ"), &mnq);
        ShipWatch::tapeThresholdsFor(QStringLiteral("CL"), &cl);
        printCheck(p, nq && es && !mnq && !cl && nqTh.blockMin == 40, QStringLiteral("settings-default-on-for-nq-es-only"),
                   QStringLiteral("NQZ6 on=%1 ES on=%2 MNQ on=%3 CL on=%4").arg(flag(nq), flag(es), flag(mnq), flag(cl)));
        // Three kinds of override are set. CL gets a block size and no enabled key, and must still
        // come on; NQ changes one threshold and must keep its sweep minimum of 50; ES is switched
        // off by its enabled key.
        s.setValue(QStringLiteral("squawk/tape/CL/block_min"), 20);
        s.setValue(QStringLiteral("squawk/tape/NQ/block_min"), 60);
        s.setValue(QStringLiteral("squawk/tape/ES/enabled"), false);
        // Pushes the values out of this object, so that a reader with its own QSettings finds
        // them.
        s.sync();
        bool clOn = false, nqOn = false, esOn = true;
        const tape::Thresholds clTh = ShipWatch::tapeThresholdsFor(QStringLiteral("CLX6"), &clOn);
        const tape::Thresholds nq2 = ShipWatch::tapeThresholdsFor(QStringLiteral("NQ"), &nqOn);
        ShipWatch::tapeThresholdsFor(QStringLiteral("ES"), &esOn);
        // The tick is compared within a small tolerance because 0.01 has no exact binary form.
        const bool ok = clOn && clTh.blockMin == 20 && std::fabs(clTh.tick - 0.01) <= 1e-12 && nqOn && nq2.blockMin == 60 &&
                        nq2.sweepMin == 50 && !esOn;
        printCheck(p, ok, QStringLiteral("settings-override-defaults-per-root"),
                   QStringLiteral("CL on=%1 block=%2 tick=%3 | NQ on=%4 block=%5 sweep=%6 | ES on=%7")
                       .arg(flag(clOn), tape::shortNumber(clTh.blockMin), tape::shortNumber(clTh.tick), flag(nqOn),
                            tape::shortNumber(nq2.blockMin), tape::shortNumber(nq2.sweepMin), flag(esOn)));
        // Takes the overrides away again so that the later stages run on the defaults.
        s.remove(QStringLiteral("squawk/tape"));
    }

    const tape::EventList events = fixtureEvents();
    QStringList lines;
    for (const tape::Event& e : events)
        lines << tape::composeLine(e, 0.25, false);
    // With the last argument true, the same event is worded as the short follow-up and not as a
    // full line.
    const QString holding = tape::composeLine(events[4], 0.25, true);
    printCheck(p, holding == QLatin1String("It is holding."), QStringLiteral("holding-short-form"), holding);
    {
        bool all = true;
        // Seven lines are tried: the six full ones and the holding line. The loop does not stop at
        // a refusal, so each refused line is printed and not just the first.
        for (const QString& l : lines + QStringList{holding}) {
            bool refused = false;
            VoiceAssistant::applyHonestyRail(l, &refused);
            if (refused) {
                all = false;
                p.line(QStringLiteral("  rail refused: ") + l);
            }
        }
        printCheck(p, all, QStringLiteral("every-line-kind-passes-the-honesty-rail"), QString());
    }

    ConcatTtsVoice voice;
    // The fixed phrases of the tape lines. Their number is repeated as 8 in the clip test below,
    // so a phrase added here has to change that number and its message too.
    static const char* const kClipTexts[] = {"lot buyer lifted the offer at", "lot seller hit the bid at", "lot buyer swept",
                                             "lot seller swept", "up to the", "down to the", "lots hit the bid at",
                                             "lots lifted the offer at"};
    int resolved = 0;
    QStringList missing;
    for (const char* text : kClipTexts) {
        QStringList keys;
        // A phrase counts when it resolves to exactly one clip and that clip is a tape one. A
        // phrase pieced together from several word clips is listed as missing.
        if (voice.resolveToKeys(QLatin1String(text), &keys) && keys.size() == 1 && keys[0].startsWith(QLatin1String("tape_")))
            ++resolved;
        else
            missing << QLatin1String(text);
    }
    int speakable = 0;
    QString firstReason;
    for (const QString& l : lines) {
        QString reason;
        // The first reason given is kept, so the check's detail names the first line that failed
        // and is not overwritten by later ones.
        if (ShipWatch::tapeLineSpeakable(l, &reason, &voice))
            ++speakable;
        else if (firstReason.isEmpty())
            firstReason = reason;
    }
    const QString locale = currentLocale();
    if (locale == QLatin1String("en")) {
        // While the clip set is incomplete, the expectation is turned round: not one full line may
        // be speakable, and a reason must be given. With 7 of 8 phrases resolved, a single
        // speakable line already fails the check.
        if (resolved < 8) {
            p.line(QStringLiteral("tapecalloutstest: PENDING %1 of 8 tape clips in the manifest (missing: %2) - the lane logs and "
                                  "skips every line until they land")
                       .arg(resolved)
                       .arg(missing.join(QStringLiteral(", "))));
            printCheck(p, speakable == 0 && !firstReason.isEmpty(), QStringLiteral("tape-lines-skip-while-clips-missing"),
                       firstReason);
        } else {
            printCheck(p, speakable == int(lines.size()), QStringLiteral("english-tape-lines-branded"), firstReason);
            int stitched = 0;
            QString lastError;
            for (const QString& l : lines + QStringList{holding}) {
                QList<QStringList> groups;
                std::vector<float> pcm;
                int rate = 0;
                QString err;
                // Both steps must succeed and leave real audio: the line is split into groups of
                // clip keys, then the clips are joined into samples with a rate above zero. If the
                // first step fails, the second is not run and `err` stays empty, so the line
                // itself is reported.
                if (voice.resolveLineBranded(l, &groups) && voice.stitchKeys(groups, &pcm, &rate, &err) && !pcm.empty() &&
                    rate > 0)
                    ++stitched;
                else
                    lastError = err.isEmpty() ? l : err;
            }
            // 7 is the six fixture events plus the holding line; a change in fixtureEvents has to
            // be carried over here.
            printCheck(p, stitched == 7, QStringLiteral("english-tape-lines-stitch-from-clips"),
                       QStringLiteral("%1 of %2, bad clip %3").arg(stitched).arg(7).arg(lastError));
        }
    } else {
        // In any other locale no full tape line may be speakable, whatever clips are present.
        printCheck(p, speakable == 0, QStringLiteral("non-english-desk-skips-tape-lines"),
                   QStringLiteral("%1 of %2 would speak on a %3 desk").arg(speakable).arg(lines.size()).arg(locale));
    }
    p.line(QStringLiteral("tapecalloutstest: %1 (%2 failures)")
               .arg(p.failures() == 0 ? QStringLiteral("ALL PASS") : QStringLiteral("FAILED"))
               .arg(p.failures()));
    return p.exitCode();
}

int runTapeReplay(const SelfTestRun& run) {
    // For example, "tape.csv;NQ;2;6;3" replays tape.csv with the NQ thresholds, wants 2 to 6
    // spoken lines an hour in the cash session and at most 3 at night. With the file name alone
    // the root is NQ and no rate is judged.
    const QStringList fields = run.value.split(QLatin1Char(';'));
    const QString path = fields.value(0);
    const QString root = fields.size() >= 2 ? fields[1] : QStringLiteral("NQ");
    tape::Thresholds th;
    // The root is tested before the file is touched, so an unknown root returns 2 even when the
    // path is wrong as well.
    if (!tape::measuredDefaults(root, &th)) {
        std::fprintf(stderr, "tapereplay: no measured thresholds for %s\n", qPrintable(root));
        return 2;
    }
    tape::ReplayStats st;
    QString error;
    if (!tape::replayFile(path, th, &st, &error)) {
        std::fprintf(stderr, "tapereplay: %s\n", qPrintable(error));
        return 2;
    }
    // After a successful replay `error` is printed as the lead of the summary. Index 1 of the
    // rates is the cash session and index 0 the night.
    std::fprintf(stderr,
                 "tapereplay: %s prints=%lld untimed=%lld cash %.1f h raw %.2f/h (block %d sweep %d absorb %d) spoken %.2f/h | "
                 "night %.1f h raw %.2f/h spoken %.2f/h\n",
                 qPrintable(error), static_cast<long long>(st.rows), static_cast<long long>(st.untimedPrints), st.cashHours,
                 st.rawPerHour(1), st.raw[1][0], st.raw[1][1], st.raw[1][2], st.spokenPerHour(1), st.offHours,
                 st.rawPerHour(0), st.spokenPerHour(0));
    qputenv("QUORVANE_SILENT", "1");
    ConcatTtsVoice voice;
    QStringList distinct;
    QSet<QString> seen;
    for (const QString& l : st.lines) {
        // The five characters of the marker and all before them are cut off, which leaves the
        // spoken words. With the time left in, the same words at two moments would count as two
        // lines. A line without the marker is used whole.
        const int at = l.indexOf(QLatin1String(" ET  "));
        const QString text = at >= 0 ? l.mid(at + 5) : l;
        // The set answers whether a text was seen; the list keeps the order of first appearance,
        // so the refusal reported first is also the earliest on the tape.
        if (!seen.contains(text)) {
            seen.insert(text);
            distinct << text;
        }
    }
    int refused = 0;
    QString first;
    for (const QString& text : distinct) {
        QString reason;
        if (!ShipWatch::tapeLineSpeakable(text, &reason, &voice)) {
            if (refused++ == 0)
                first = text + QStringLiteral(" - ") + reason;
        }
    }
    const QString locale = currentLocale();
    std::fprintf(stderr, "tapereplay: %lld distinct lines, %d not sayable from clips (locale %s)%s\n",
                 static_cast<long long>(distinct.size()), refused, qPrintable(locale),
                 first.isEmpty() ? "" : qPrintable(QStringLiteral(" - first: ") + first));
    // However many lines are refused, they add one failure, and none outside the English locale.
    int failures = (refused > 0 && locale == QLatin1String("en")) ? 1 : 0;
    if (fields.size() >= 4) {
        const double lo = fields[2].toDouble();
        const double hi = fields[3].toDouble();
        const double cash = st.spokenPerHour(1);
        // Both bounds are allowed values: with 2 and 6, a rate of 6.0 passes and 6.1 fails. The
        // verdict printed below also includes a failure from the refused lines.
        failures += (cash < lo || cash > hi) ? 1 : 0;
        if (fields.size() >= 5)
            failures += st.spokenPerHour(0) > fields[4].toDouble() ? 1 : 0;
        std::fprintf(stderr, "tapereplay: %s\n", failures == 0 ? "PASS" : "FAIL");
    }
    return failures;
}

} // namespace quorvane::switches
