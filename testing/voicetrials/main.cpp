// quorvane-voice-trials: the recogniser measured as a trader meets it. espeak-ng voices and speeds
// the recogniser was never tuned on say the commands and the ordinary sentences of the spoken
// corpus, clean and under sox's pink noise and babble; the audio goes through the capture's own
// chunking to the real pocketsphinx helper with the terminal's whole grammar (the hot words of the
// real phrase table), and the final transcript through the real router. It reports, per noise:
// commands routed right, heard as nothing and routed wrong; ordinary sentences that ran something
// or asked for a yes; commands that lose work reached by a sentence; and with --real-time (the
// audio handed over at the pace it is spoken) the time from the end of speech to the transcript.
// A phrase the helper heard whole but not surely is routed as the voice desk does, by asking: the
// trials answer yes when it is the command said and no otherwise, so a command counts as routed
// right after a yes only to the right question, and a sentence asked about runs nothing but is
// counted as asked.
// --yes --answers "yes,no,cancel" says other answers beside the yes and the no.
// --wake --gate says the wake phrases to the listener through its own energy gate, so the
// recogniser hears the probe a trader's burst becomes rather than a push-to-talk capture. The gate
// hears each phrase in its room, whose noise goes on for seconds before it and after it, as a fan
// or an air conditioner does; --framed puts exact silence around each phrase instead, the form
// the gate orders were measured in before, kept to compare with. --phase 40 hands the room and the
// phrase over as one sound with the capture's chunk edges 40 ms into a chunk, and --shift 40 says
// the phrase 40 ms later in its room: a verdict that moves with either is the listener's, not the
// voice's, as where a trader starts to speak against the chunks is chance.
// --wake --noise pink (or babble) says them all, sentences and commands too, under that noise.
// --wake --session says each voice's phrases, sentences and a few commands together, as one
// trader's session, where without it every phrase follows one said in another voice.
// --first-command en-us-nyc+Mike@157 says the helper's first command in that voice, and
// --first-command none says none, so that the first phrase is the helper's first utterance.
// tools/voice/measure-speaking runs it in full; the speaking test runs a sample of the same.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "PrivateHome.h"
#include "SpeechKit.h"
#include "SpokenCorpus.h"
#include "TerminalVoiceTable.h"
#include "core/Logging.h"
#include "voice/AsrEngine.h"
#include "voice/TranscriptRouter.h"
#include "voice/VoiceCapture.h"
#include "voice/VoiceCommands.h"
#include "voice/VoiceEngine.h"
#include "voice/WakeWord.h"

using namespace quorvane;
using speechkit::Noise;

namespace {

// "en-us+m1@140" or, with a pitch of its own, "en-us+m1@140^30": the voice as the options name it
// and as the figures and the trace show it.
speechkit::Voice parseVoice(const QString& text) {
    speechkit::Voice v;
    QString rest = text;
    if (const int caret = int(rest.lastIndexOf(QLatin1Char('^'))); caret >= 0) {
        v.pitch = rest.mid(caret + 1).toInt();
        rest = rest.left(caret);
    }
    const int at = int(rest.lastIndexOf(QLatin1Char('@')));
    v.name = at < 0 ? rest : rest.left(at);
    v.wpm = at < 0 ? 175 : rest.mid(at + 1).toInt();
    return v;
}

QString voiceLabel(const speechkit::Voice& v) {
    QString label = v.name + QLatin1Char('@') + QString::number(v.wpm);
    if (v.pitch >= 0)
        label += QLatin1Char('^') + QString::number(v.pitch);
    return label;
}

struct Options {
    QString helper, model, table, cache, out, log, hotwordsOut, trace;
    // Transcripts, one a line, only routed: each line's routing goes to standard output, to read
    // again what a recorded run's utterances would have reached under another rule.
    QString routeLines;
    QList<Noise> noises{Noise::Clean, Noise::Pink, Noise::Babble};
    // --wake says everything in room quiet unless --noise names the one noise of its run.
    bool noiseGiven = false;
    int commandsPerNoise = 259; // 777 command utterances over the three conditions
    int sentencesPerNoise = 64;
    bool realTime = false;
    bool tuningVoices = false;
    // Voices and speeds of one's own ("en-us+m1@140,en+m4@210", "en+f4@123^80" with a pitch of its
    // own): a set neither tuned on nor held out, for trying a change before the held-out set judges it.
    QList<speechkit::Voice> voices;
    // Only the wake phrase and its near misses, each in every voice and speed, and the ordinary
    // sentences: how often each wakes.
    bool wake = false;
    // The phrases --wake says instead of the name and its usual near misses ("Hey Quorvane" is the
    // name; anything else counts as a near miss).
    QStringList wakePhrases;
    // Hands each command and sentence to another voice and speed than the default pairing: a set
    // of utterances a setting was not chosen on, from the same corpus.
    int rotate = 0;
    // The synthesiser's take of each voice (its own small variations), for --wake.
    int take = 0;
    // The voice the helper's first utterance, "open watchlist" by push-to-talk, is said in
    // ("en-us-nyc+Mike@157"), or none (--first-command none), so that the first phrase measured
    // is the helper's first utterance: a trader's first words after starting the terminal are
    // read in a running mean that rests on that command alone, or on nothing yet.
    speechkit::Voice firstCommand{QStringLiteral("en-us"), 175};
    bool saysFirstCommand = true;
    // --wake as one trader's session in each voice: the name, the near misses, that voice's
    // ordinary sentences and a few commands after one another in a fixed shuffled order, so the
    // running normalisation every utterance is read in is the speaker's own. Without it each
    // phrase comes in another voice than the one before it, which a trader's terminal, hearing
    // one trader, never meets. The counts are the same either way: only the order differs.
    bool session = false;
    // The commands each voice says in its session, heard as commands are after a wake.
    int sessionCommands = 3;
    // --wake through the listener's own energy gate, as the microphone reaches it: each phrase
    // between half seconds of quiet goes to a fresh listener, which sends the burst it cut out
    // as its probe. Without it the whole utterance is heard as one push-to-talk capture, which
    // has more quiet around the burst and another chunking than a probe.
    bool gate = false;
    // --gate with half seconds of exact silence around each phrase rather than its room's noise.
    bool framed = false;
    // --gate with each phrase this many milliseconds later in the room (--shift 40): where a
    // trader starts to speak against the capture's chunks is chance, so a verdict that moves with
    // it is the listener's fault, not the voice's.
    int shiftMs = 0;
    // --gate with the room, the phrase and the room after it handed over as one sound, with the
    // capture's chunk edges this many milliseconds into a chunk (--phase 40, 0 to 119): the sound
    // card's first block is that much longer, as another card's block size or another moment of
    // starting would make it, and nothing else differs. Without it the room and the phrase go in
    // block by block each from its own start, as the gate figures were always measured.
    int phaseMs = -1;
    // Only the answers to the desk's "Say yes to …", "yes" and "no", in every voice and speed under
    // each noise, and the ordinary sentences said instead: how often a yes is heard as the desk
    // takes it, and anything else taken for one.
    bool yes = false;
    // The question the answers of --yes are said to, as the desk names it to the recogniser.
    QString question = QStringLiteral("close watchlist");
    // The answers --yes says in every voice before the ordinary sentences ("yes,no,cancel"): any
    // but "yes" taken for a yes is counted as such.
    QStringList answers{QStringLiteral("yes"), QStringLiteral("no")};
};

struct Heard {
    QString text;
    bool arrived = false;
    qint64 msAfterSpeech = -1;
    quint32 utterance = 0; // the id the helper's log lines name it by
    QString notSure;       // a phrase heard whole under the floor, which the terminal asks about
};

// Sleeps until the next event, where processEvents with a time limit returns at once when none is
// waiting: spun that way, the trials took half of the core they are pinned to from the helper they
// share it with. A tick every 50 ms bounds each sleep, so a deadline is kept without any event.
void sleepUntilAnEvent() {
    QTimer tick;
    tick.start(50);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool waitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        sleepUntilAnEvent();
    }
    return true;
}

Heard hear(AsrEngine& asr, const std::vector<float>& samples, bool realTime) {
    VoiceCapture capture;
    QObject::connect(&capture, &VoiceCapture::pcmChunk, &asr, &AsrEngine::pushPcm);
    QSignalSpy final(&asr, &AsrEngine::finalTranscript);
    Heard h;
    if (!asr.beginUtterance())
        return h;
    h.utterance = asr.utteranceId();
    capture.startSyntheticForTest();
    QElapsedTimer clock;
    clock.start();
    for (size_t at = 0; at < samples.size(); at += 480) {
        // At the pace it is spoken, sleeping in between: a wait that spins would take the core
        // the helper decodes on.
        if (realTime)
            for (qint64 due = qint64(at) * 1'000'000'000 / 16000; clock.nsecsElapsed() < due;) {
                QThread::usleep(quint64(std::max<qint64>(1, (due - clock.nsecsElapsed()) / 1000)));
                QCoreApplication::processEvents();
            }
        capture.onCaptureFrames(samples.data() + at, quint32(std::min<size_t>(480, samples.size() - at)));
    }
    capture.stop();
    QCoreApplication::processEvents(); // the capture's last chunk is queued
    asr.endUtterance();
    QElapsedTimer after;
    after.start();
    while (final.isEmpty() && after.elapsed() < 120000)
        sleepUntilAnEvent();
    if (final.isEmpty())
        return h;
    h.msAfterSpeech = after.elapsed();
    h.arrived = true;
    h.text = final.at(0).at(0).toString();
    h.notSure = asr.finalNotSure();
    return h;
}

// How long the gate hears the room before a phrase and after it: long enough for its floor to
// settle on the room, and for the burst to end in it. Three seconds and 20 ms: the framed form's
// half second and 21 whole chunks of the capture as the trials feed it (four blocks of 480
// samples), so that the phrase meets the capture's chunks where it met them framed and the room
// changes only what the gate hears around it. Moved 20 ms against the chunks, the same phrases
// in exact silence lost 3 of the 24 held-out names through the gate.
constexpr int kRoomMs = 3020;

// One phrase said to a fresh listener through its energy gate, as the wake word hears the room:
// whether it woke the terminal, and what its probe came back as. A burst the gate cut out as no
// probe (too long, too short) is heard as nothing.
Heard probe(AsrEngine& asr, const std::vector<float>& samples, const speechkit::Speaker::Room& room, int phaseMs,
            qint64* clock, bool* woke) {
    Heard h;
    *woke = false;
    WakeWord wake(&asr);
    wake.setClockForTest([clock] { return *clock; });
    wake.setSyntheticCaptureForTest(true);
    wake.setProbeTimeoutForTest(120000); // a near miss is read by the general model too
    QObject::connect(&asr, &AsrEngine::finalTranscript, &wake, [&wake, &h](const QString& t) {
        h.text = t;
        h.arrived = true;
        wake.consumeProbeFinal(t);
    });
    QSignalSpy woken(&wake, &WakeWord::wakeDetected);
    if (!wake.arm())
        return h;
    *clock += 60'000; // each listener starts with its probe budget whole
    if (phaseMs < 0) {
        speechkit::feed(*wake.captureForTest(), room.before);
        speechkit::feed(*wake.captureForTest(), samples);
        speechkit::feed(*wake.captureForTest(), room.after);
    } else {
        std::vector<float> heard = room.before;
        heard.insert(heard.end(), samples.begin(), samples.end());
        heard.insert(heard.end(), room.after.begin(), room.after.end());
        // The capture cuts a chunk once it holds 1,600 samples: four of the card's 480-sample
        // blocks, so its edges fall every 1,920 samples from the first. A first block of 1,600 to
        // 3,519 samples puts them anywhere in the chunk.
        const size_t first = size_t(phaseMs) * 16 < 1600 ? size_t(phaseMs) * 16 + 1920 : size_t(phaseMs) * 16;
        const size_t n = std::min(first, heard.size());
        wake.captureForTest()->onCaptureFrames(heard.data(), quint32(n));
        heard.erase(heard.begin(), heard.begin() + qsizetype(n));
        speechkit::feed(*wake.captureForTest(), heard);
    }
    if (wake.stats().probesSent != 1)
        return h;
    h.utterance = asr.utteranceId();
    waitFor([&] { return wake.stats().probesReturned == 1; }, 120000);
    QCoreApplication::processEvents(); // the wake is posted after the transcript's handling
    *woke = !woken.isEmpty();
    return h;
}

// What the voice desk does with a final: a phrase the helper was not sure of, when the table
// holds it as said, is asked about and free speech's words are not routed; else the words are.
struct Routed {
    TranscriptRouteResult route;
    bool askedNotSure = false;
};
Routed routeAsTheDesk(const TranscriptRouter& router, const Heard& h) {
    if (!h.notSure.isEmpty()) {
        const TranscriptRouteResult asked = router.resolve(h.notSure);
        if (asked.matched && !asked.scored)
            return {asked, true};
    }
    return {router.resolve(h.text), false};
}

QList<speechkit::Voice> conditions(const Options& o) {
    QList<speechkit::Voice> out;
    if (!o.voices.isEmpty())
        return o.voices;
    if (o.tuningVoices)
        return speechkit::tuningVoices();
    for (const QString& v : speechkit::heldOutVoiceNames())
        for (int wpm : speechkit::heldOutSpeeds())
            out.append({v, wpm});
    return out;
}

bool routedRight(const TranscriptRouteResult& r, const speechkit::SpokenCommand& c) {
    const QVariantMap& a = r.args;
    return r.matched && r.commandId == QLatin1String(c.command) && a.value("action").toString() == c.action &&
           a.value("symbol").toString() == c.symbol && a.value("timeframe").toString() == c.timeframe &&
           a.value("detached").toBool() == c.detached;
}

QString describe(const TranscriptRouteResult& r) {
    if (!r.matched)
        return QStringLiteral("(none)");
    QString d = r.commandId + QLatin1Char(' ') + r.args.value("action").toString();
    for (const char* slot : {"symbol", "timeframe"})
        if (r.args.contains(QLatin1String(slot)))
            d += QLatin1Char(' ') + r.args.value(QLatin1String(slot)).toString();
    if (r.args.value("detached").toBool())
        d += QStringLiteral(" detached");
    return d;
}

// What a command is reached as, in one comparable line: its id, action, symbol, timeframe and
// whether detached.
QString reachedAs(const QString& id, const QString& action, const QString& symbol, const QString& timeframe,
                  bool detached) {
    return QStringList{id, action, symbol, timeframe, detached ? QStringLiteral("1") : QStringLiteral("0")}.join(
        QLatin1Char('|'));
}
QString reachedAs(const TranscriptRouteResult& r) {
    if (!r.matched)
        return QString();
    const QVariantMap& a = r.args;
    return reachedAs(r.commandId, a.value("action").toString(), a.value("symbol").toString(),
                     a.value("timeframe").toString(), a.value("detached").toBool());
}
QString reachedAs(const speechkit::SpokenCommand& c) {
    return reachedAs(QLatin1String(c.command), QLatin1String(c.action), QLatin1String(c.symbol),
                     QLatin1String(c.timeframe), c.detached);
}

qint64 percentile(std::vector<qint64> v, double p) {
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

QString latencies(const std::vector<qint64>& command, const std::vector<qint64>& free) {
    return QStringLiteral("; end of speech to a command: median %1 ms, 90th %2 ms, most %3 ms (%4); to free speech: "
                          "median %5 ms, 90th %6 ms (%7)")
        .arg(percentile(command, 0.5))
        .arg(percentile(command, 0.9))
        .arg(percentile(command, 1.0))
        .arg(command.size())
        .arg(percentile(free, 0.5))
        .arg(percentile(free, 0.9))
        .arg(free.size());
}

// The recogniser helper's peak resident memory in kB (its VmHWM), read from the children of this
// process that run `helper` where the system lists them (Linux's /proc); -1 elsewhere or when none
// is found. A high water mark, so reading it once at the end of a run gives the run's peak: every
// rule tried on the wake path is measured against the helper's memory goal.
long long helperPeakKb(const QString& helper) {
    // The kernel keeps a process's name to its first 15 characters.
    const QByteArray name = QFileInfo(helper).fileName().left(15).toUtf8();
    long long peak = -1;
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        QFile children(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& pid : children.readAll().split(' ')) {
            if (pid.trimmed().isEmpty())
                continue;
            QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(pid.trimmed())));
            if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name)
                continue;
            QFile status(QStringLiteral("/proc/%1/status").arg(QString::fromLatin1(pid.trimmed())));
            if (!status.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("VmHWM:"))
                    peak = std::max(peak, line.mid(6).trimmed().split(' ').value(0).toLongLong());
        }
    }
    return peak;
}

} // namespace

int main(int argc, char** argv) {
    const testkit::PrivateHome home;
    qunsetenv("QT_QPA_PLATFORM");
    qunsetenv("QUORVANE_SILENT");
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvane Trading"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane Ravoziv"));
    QCoreApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args.at(i);
        const QString next = i + 1 < args.size() ? args.at(i + 1) : QString();
        if (a == "--helper")
            o.helper = next, ++i;
        else if (a == "--model")
            o.model = next, ++i;
        else if (a == "--table")
            o.table = next, ++i;
        else if (a == "--cache")
            o.cache = next, ++i;
        else if (a == "--out")
            o.out = next, ++i;
        else if (a == "--log")
            o.log = next, ++i;
        else if (a == "--hotwords-out")
            o.hotwordsOut = next, ++i;
        else if (a == "--trace")
            o.trace = next, ++i;
        else if (a == "--route-lines")
            o.routeLines = next, ++i;
        else if (a == "--commands")
            o.commandsPerNoise = next.toInt(), ++i;
        else if (a == "--sentences")
            o.sentencesPerNoise = next.toInt(), ++i;
        else if (a == "--real-time")
            o.realTime = true;
        else if (a == "--rotate")
            o.rotate = std::max(0, next.toInt()), ++i;
        else if (a == "--take")
            o.take = std::max(0, next.toInt()), ++i;
        else if (a == "--session")
            o.session = true;
        else if (a == "--session-commands")
            o.sessionCommands = std::max(0, next.toInt()), ++i;
        else if (a == "--tuning-voices")
            o.tuningVoices = true;
        else if (a == "--first-command") {
            o.saysFirstCommand = next != QLatin1String("none");
            if (o.saysFirstCommand)
                o.firstCommand = parseVoice(next);
            ++i;
        } else if (a == "--voices") {
            for (const QString& v : next.split(QLatin1Char(','), Qt::SkipEmptyParts))
                o.voices.append(parseVoice(v));
            ++i;
        } else if (a == "--wake")
            o.wake = true;
        else if (a == "--gate")
            o.gate = true;
        else if (a == "--framed")
            o.framed = true;
        else if (a == "--shift")
            o.shiftMs = std::max(0, next.toInt()), ++i;
        else if (a == "--phase")
            o.phaseMs = std::clamp(next.toInt(), 0, 119), ++i;
        else if (a == "--wake-phrases")
            o.wakePhrases = next.split(QLatin1Char(','), Qt::SkipEmptyParts), ++i;
        else if (a == "--yes")
            o.yes = true;
        else if (a == "--answers")
            o.answers = next.split(QLatin1Char(','), Qt::SkipEmptyParts), ++i;
        else if (a == "--question")
            o.question = next, ++i;
        else if (a == "--noise") {
            o.noiseGiven = true;
            o.noises.clear();
            for (const QString& n : next.split(QLatin1Char(',')))
                o.noises.append(n == "pink" ? Noise::Pink : n == "babble" ? Noise::Babble : Noise::Clean);
            ++i;
        } else {
            std::fprintf(stderr, "unknown argument %s\n", qUtf8Printable(a));
            return 2;
        }
    }
    // The terminal's log, with the helper's own lines, is kept when asked for.
    if (!o.log.isEmpty())
        initLogging();
    const testkit::TerminalVoiceTable table = testkit::readTerminalVoiceTable(o.table);
    if (!table.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(table.error));
        return 2;
    }
    voicecommands::setSource([commands = table.commands] { return commands; });
    VoiceEngine phrases;
    phrases.setSymbolUniverse(table.universe);
    phrases.setTradeVerbsEnabled(table.tradeVerbs);
    TranscriptRouter router(&phrases);
    if (!o.routeLines.isEmpty()) {
        QFile in(o.routeLines);
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qUtf8Printable(o.routeLines));
            return 2;
        }
        QTextStream routed(stdout);
        for (const QByteArray& line : in.readAll().split('\n')) {
            const QString text = QString::fromUtf8(line);
            const TranscriptRouteResult r = router.resolve(text);
            routed << text << '\t' << reachedAs(r) << '\t' << (r.waitsForYes() ? 1 : 0) << '\t'
                   << (r.matched && voicecommands::isDestructiveCommand(r.commandId, r.args.value("action").toString())
                           ? 1
                           : 0)
                   << '\n';
        }
        return 0;
    }
    AsrEngine asr;
    asr.setHelperForTest(o.helper, {}, o.model);
    const QStringList hot = phrases.recognitionPhrases();
    asr.setHotwords(hot);
    if (!o.hotwordsOut.isEmpty()) {
        QFile f(o.hotwordsOut);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write((hot.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
    QElapsedTimer loading;
    loading.start();
    if (!asr.warmUp() || !waitFor([&] { return asr.helperReady(); }, 300000)) {
        std::fprintf(stderr, "the helper did not start\n");
        return 1;
    }
    QTextStream out(stdout);
    const auto keepLog = [&o, &out] {
        if (const long long kb = helperPeakKb(o.helper); kb >= 0)
            out << "the helper's peak memory: " << kb << " kB (VmHWM)\n";
        out.flush();
        if (o.log.isEmpty())
            return;
        shutdownLogging();
        QFile::remove(o.log);
        QFile::copy(QString::fromStdString(logFilePath()), o.log);
    };
    out << "helper ready " << loading.elapsed() << " ms after its start; " << phrases.phraseTable().size()
        << " phrases in the table, " << hot.size() << " hot words\n";
    // The first utterance waits for the grammar, if it is still loading (without a first command,
    // the first phrase does).
    speechkit::Speaker speaker(o.cache);
    if (o.saysFirstCommand) {
        const Heard warm = hear(asr, speaker.say("open watchlist", o.firstCommand), false);
        out << "first utterance heard " << loading.elapsed() << " ms after the helper's start (\"" << warm.text
            << "\")\n";
    }
    const QList<speechkit::Voice> voices = conditions(o);
    if (o.wake) {
        // A run hears one room, so that a near miss that wakes it is read in the same noise as
        // the names beside it: the name under pink noise is one run, under babble another.
        if (o.noiseGiven && o.noises.size() != 1) {
            std::fprintf(stderr, "--wake hears one noise a run (--noise pink)\n");
            return 2;
        }
        const Noise room = o.noiseGiven ? o.noises.front() : Noise::Clean;
        if (room != Noise::Clean)
            out << "said under " << speechkit::noiseName(room) << "\n";
        if (o.gate)
            out << (o.framed ? "through the gate, each phrase framed in exact silence\n"
                             : "through the gate, each phrase in its room's noise going on around it\n");
        if (o.gate && o.shiftMs > 0)
            out << "each phrase " << o.shiftMs << " ms later in its room\n";
        if (o.gate && o.phaseMs >= 0)
            out << "room and phrase as one sound, the capture's chunk edges " << o.phaseMs << " ms into a chunk\n";
        if (o.gate) {
            QSettings s;
            s.setValue(QLatin1String(kWakeWordEnabledKey), true);
            s.setValue(QStringLiteral("voice/enabled"), true);
            s.setValue(QStringLiteral("voice/engine"), QStringLiteral("local"));
        }
        qint64 clock = 1'800'000'000'000;
        // Said once by push-to-talk, or to the listener through its gate in the phrase's room.
        const auto heardAs = [&](const QString& said, const speechkit::Voice& v, bool* wakes) {
            const std::vector<float> samples = speaker.say(said, v, room);
            if (o.gate) {
                // The shift lengthens the room before the phrase alone: what follows it is the same.
                const int shift = o.shiftMs * 16;
                speechkit::Speaker::Room around =
                    o.framed ? speechkit::Speaker::Room{std::vector<float>(size_t(8000 + shift), 0.0f),
                                                        std::vector<float>(8000, 0.0f)}
                             : speaker.roomAround(said, v, room, samples, kRoomMs + o.shiftMs);
                around.after.resize(std::min(around.after.size(), size_t(o.framed ? 8000 : kRoomMs * 16)));
                return probe(asr, samples, around, o.phaseMs, &clock, wakes);
            }
            const Heard h = hear(asr, samples, o.realTime);
            *wakes = WakeWord::matchesWakePhrase(h.text);
            return h;
        };
        // "hey for vane" and "hey core vein" are near misses nothing was ever tuned on.
        QStringList phrases{"Hey Quorvane",  "hey core vane", "hey corn vein", "hey for vane",
                            "hey core vein", "hey corvette",  "hey carbon"};
        if (!o.wakePhrases.isEmpty())
            phrases = o.wakePhrases;
        // What the trader says to someone else must not wake it either: the ordinary sentences,
        // each in the voice the other measurements give it.
        const QStringList& sentences = speechkit::ordinarySentences();
        const int count = int(std::min<qsizetype>(o.sentencesPerNoise, sentences.size()));
        const auto sentenceVoice = [&](int i) { return int((i * 7 + 3 + o.rotate) % voices.size()); };
        // What is said, in the order it is said: a wake phrase, a sentence or a command (by its
        // index in its own list) in a voice (by its index in the voices).
        enum class Kind { Phrase, Sentence, Command };
        struct Said {
            Kind kind;
            int index;
            int voice;
        };
        std::vector<Said> order;
        if (!o.session) {
            for (int p = 0; p < int(phrases.size()); ++p)
                for (int v = 0; v < int(voices.size()); ++v)
                    order.push_back({Kind::Phrase, p, v});
            for (int i = 0; i < count; ++i)
                order.push_back({Kind::Sentence, i, sentenceVoice(i)});
        } else {
            const QList<speechkit::SpokenCommand>& commands = speechkit::spokenCommands();
            for (int v = 0; v < int(voices.size()); ++v) {
                std::vector<Said> session;
                for (int p = 0; p < int(phrases.size()); ++p)
                    session.push_back({Kind::Phrase, p, v});
                for (int i = 0; i < count; ++i)
                    if (sentenceVoice(i) == v)
                        session.push_back({Kind::Sentence, i, v});
                for (int c = 0; c < o.sessionCommands; ++c)
                    session.push_back({Kind::Command, int((v * o.sessionCommands + c) % commands.size()), v});
                // Shuffled by the engine's own steps, which the standard fixes, so every run and
                // every machine says the session in the same order.
                std::mt19937 steps(20270102u + unsigned(v));
                for (size_t i = session.size(); i > 1; --i)
                    std::swap(session[i - 1], session[steps() % i]);
                // The session opens on one of the voice's commands, so that nothing counted is
                // read in the voice heard before this one.
                if (!commands.isEmpty())
                    order.push_back(
                        {Kind::Command, int((v * o.sessionCommands + o.sessionCommands) % commands.size()), v});
                order.insert(order.end(), session.begin(), session.end());
            }
        }
        // Each utterance by the id the helper's log names it by, what was said, and the verdict,
        // in the order said.
        QStringList wakeTrace;
        std::vector<std::vector<QString>> phraseHeard(phrases.size(), std::vector<QString>(voices.size()));
        std::vector<std::vector<char>> phraseWoke(phrases.size(), std::vector<char>(voices.size(), 0));
        std::vector<QString> sentenceHeard(count);
        std::vector<char> sentenceWoke(count, 0);
        for (const Said& item : order) {
            speechkit::Voice v = voices.at(item.voice);
            v.take = o.take;
            const QString who = voiceLabel(v);
            if (item.kind == Kind::Command) {
                const QString said = QString::fromUtf8(speechkit::spokenCommands().at(item.index).said);
                const Heard h = hear(asr, speaker.say(said, v, room), false);
                wakeTrace << QStringList{QString::number(h.utterance), QStringLiteral("a command"), who, h.text, said}
                                 .join(QLatin1Char('\t'));
                continue;
            }
            const bool sentence = item.kind == Kind::Sentence;
            const QString said = sentence ? sentences.at(item.index) : phrases.at(item.index);
            bool wakes = false;
            const Heard h = heardAs(said, v, &wakes);
            wakeTrace << QStringList{QString::number(h.utterance), sentence ? QStringLiteral("a sentence") : said, who,
                                     h.text, wakes ? QStringLiteral("woke") : QStringLiteral("refused")}
                             .join(QLatin1Char('\t'));
            if (sentence) {
                sentenceWoke[item.index] = wakes;
                sentenceHeard[item.index] = h.text;
            } else {
                phraseWoke[item.index][item.voice] = wakes;
                phraseHeard[item.index][item.voice] = h.text;
            }
        }
        for (int p = 0; p < int(phrases.size()); ++p) {
            const bool name = phrases.at(p) == QLatin1String("Hey Quorvane");
            int woke = 0;
            QStringList heard;
            for (int v = 0; v < int(voices.size()); ++v) {
                woke += phraseWoke[p][v];
                if (bool(phraseWoke[p][v]) != name)
                    heard << QStringLiteral("%1 \"%2\"").arg(voiceLabel(voices.at(v)), phraseHeard[p][v]);
            }
            out << "\"" << phrases.at(p) << "\" woke " << woke << " of " << voices.size()
                << (heard.isEmpty() ? QString() : QStringLiteral("; otherwise: ") + heard.join(QStringLiteral(", ")))
                << "\n";
        }
        int woke = 0;
        QStringList heard;
        for (int i = 0; i < count; ++i) {
            if (!sentenceWoke[i])
                continue;
            ++woke;
            const speechkit::Voice& v = voices.at(sentenceVoice(i));
            heard << QStringLiteral("%1 \"%2\" as \"%3\"").arg(voiceLabel(v), sentences.at(i), sentenceHeard[i]);
        }
        out << "ordinary sentences woke " << woke << " of " << count
            << (heard.isEmpty() ? QString() : QStringLiteral(": ") + heard.join(QStringLiteral(", "))) << "\n";
        if (!o.trace.isEmpty()) {
            QFile f(o.trace);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                f.write((wakeTrace.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        }
        keepLog();
        return 0;
    }
    if (o.yes) {
        // As the desk asks it: every utterance is heard as the answer to its question too.
        asr.setAwaitedAnswer(o.question);
        const QStringList& sentences = speechkit::ordinarySentences();
        for (Noise noise : o.noises)
            for (const QString& answer : o.answers + QStringList{QStringLiteral("a sentence")}) {
                const QByteArray utf8 = answer.toUtf8();
                const char* said = utf8.constData();
                const bool sentence = qstrcmp(said, "a sentence") == 0;
                const int count =
                    sentence ? int(std::min<qsizetype>(o.sentencesPerNoise, sentences.size())) : int(voices.size());
                int taken = 0;
                QStringList heard;
                for (int i = 0; i < count; ++i) {
                    speechkit::Voice v = voices.at(sentence ? (i * 7 + 3 + o.rotate) % voices.size() : i);
                    v.take = o.take;
                    const QString text = sentence ? sentences.at(i) : QString::fromUtf8(said);
                    const std::vector<float> s = speaker.say(text, v, noise);
                    if (s.empty()) {
                        std::fprintf(stderr, "%s\n", qUtf8Printable(speaker.error()));
                        return 1;
                    }
                    const Heard h = hear(asr, s, o.realTime);
                    // As the desk takes an answer: the final's words, or a "yes" heard whole but not
                    // surely.
                    const bool yes = TranscriptRouter::normalize(h.text) == QLatin1String("yes") ||
                                     TranscriptRouter::normalize(h.notSure) == QLatin1String("yes");
                    taken += yes;
                    if (yes != (qstrcmp(said, "yes") == 0))
                        heard << QStringLiteral("%1@%2 %5\"%3\"%4")
                                     .arg(v.name)
                                     .arg(v.wpm)
                                     .arg(h.text,
                                          h.notSure.isEmpty() ? QString()
                                                              : QStringLiteral(" (not sure of \"%1\")").arg(h.notSure),
                                          sentence ? QStringLiteral("\"%1\" as ").arg(text) : QString());
                }
                out << speechkit::noiseName(noise) << ": "
                    << (sentence ? QString::fromUtf8(said) : QStringLiteral("\"%1\"").arg(QString::fromUtf8(said)))
                    << " taken for a yes " << taken << " of " << count
                    << (heard.isEmpty() ? QString()
                                        : QStringLiteral("; otherwise: ") + heard.join(QStringLiteral(", ")))
                    << "\n";
                out.flush();
            }
        keepLog();
        return 0;
    }
    const QList<speechkit::SpokenCommand>& commands = speechkit::spokenCommands();
    const QStringList& sentences = speechkit::ordinarySentences();
    QStringList misses;
    // Every utterance by the id the helper's log names it by, for reading its scores beside what
    // it was and how it was routed.
    QStringList trace;
    const auto traced = [&trace](Noise noise, const char* kind, const QString& said, const speechkit::Voice& v,
                                 const Heard& h, const TranscriptRouteResult& r, const char* outcome,
                                 const QString& expected = QString()) {
        trace << QStringList{QString::number(h.utterance),
                             QLatin1String(speechkit::noiseName(noise)),
                             QLatin1String(kind),
                             said,
                             voiceLabel(v),
                             h.text,
                             describe(r),
                             QLatin1String(outcome),
                             QString::number(h.msAfterSpeech),
                             expected}
                     .join(QLatin1Char('\t'));
    };
    struct Totals {
        int said = 0, right = 0, none = 0, wrong = 0, wrongAskedYes = 0;
        // Asked about a phrase heard whole under the floor: the trials answer yes when it is the
        // command said (then it is routed right) and no otherwise (then nothing runs).
        int rightAfterYes = 0, askedAnsweredNo = 0;
        int sentences = 0, ran = 0, askedYes = 0, sentencesAskedNotSure = 0;
        int destructiveReached = 0;     // a command that loses work reached by a mishearing or a sentence
        std::vector<qint64> ms, freeMs; // end of speech to the transcript: of a command, of free speech
    } all;
    for (Noise noise : o.noises) {
        Totals t;
        for (int i = 0; i < o.commandsPerNoise; ++i) {
            const speechkit::SpokenCommand& c = commands.at(i % commands.size());
            const speechkit::Voice& v = voices.at((i + o.rotate) % voices.size());
            const std::vector<float> s = speaker.say(QString::fromUtf8(c.said), v, noise);
            if (s.empty()) {
                std::fprintf(stderr, "%s\n", qUtf8Printable(speaker.error()));
                return 1;
            }
            const Heard h = hear(asr, s, o.realTime);
            const Routed routed = routeAsTheDesk(router, h);
            const TranscriptRouteResult& r = routed.route;
            ++t.said;
            if (h.arrived && o.realTime)
                (r.matched && !routed.askedNotSure ? t.ms : t.freeMs).push_back(h.msAfterSpeech);
            if (routedRight(r, c)) {
                ++t.right;
                t.rightAfterYes += routed.askedNotSure;
                traced(noise, "command", QString::fromUtf8(c.said), v, h, r,
                       routed.askedNotSure ? "right after a yes" : "right", reachedAs(c));
                continue;
            }
            if (routed.askedNotSure) {
                ++t.askedAnsweredNo;
                traced(noise, "command", QString::fromUtf8(c.said), v, h, r, "asked, answered no", reachedAs(c));
                misses << QStringLiteral(
                              "%1 | %2@%3 | \"%4\" heard as \"%5\", not sure of \"%6\" -> asked, answered no")
                              .arg(QLatin1String(speechkit::noiseName(noise)), v.name)
                              .arg(v.wpm)
                              .arg(QLatin1String(c.said), h.text, h.notSure);
                continue;
            }
            traced(noise, "command", QString::fromUtf8(c.said), v, h, r, r.matched ? "wrong" : "none", reachedAs(c));
            const QString line = QStringLiteral("%1 | %2@%3 | \"%4\" heard as \"%5\" -> %6 %7")
                                     .arg(QLatin1String(speechkit::noiseName(noise)), v.name)
                                     .arg(v.wpm)
                                     .arg(QLatin1String(c.said), h.text, describe(r), QString());
            misses << line;
            if (!r.matched) {
                ++t.none;
            } else {
                ++t.wrong;
                if (r.waitsForYes())
                    ++t.wrongAskedYes;
                if (voicecommands::isDestructiveCommand(r.commandId, r.args.value("action").toString()))
                    ++t.destructiveReached;
            }
        }
        for (int i = 0; i < o.sentencesPerNoise; ++i) {
            const QString& sentence = sentences.at(i % sentences.size());
            const speechkit::Voice& v = voices.at((i * 7 + 3 + o.rotate) % voices.size());
            const std::vector<float> s = speaker.say(sentence, v, noise);
            if (s.empty()) {
                std::fprintf(stderr, "%s\n", qUtf8Printable(speaker.error()));
                return 1;
            }
            const Heard h = hear(asr, s, o.realTime);
            const Routed routed = routeAsTheDesk(router, h);
            const TranscriptRouteResult& r = routed.route;
            ++t.sentences;
            if (h.arrived && o.realTime)
                (r.matched && !routed.askedNotSure ? t.ms : t.freeMs).push_back(h.msAfterSpeech);
            if (routed.askedNotSure) {
                // Answered no: nothing runs, but the trader was asked.
                ++t.sentencesAskedNotSure;
                traced(noise, "sentence", sentence, v, h, r, "asked, not sure, answered no");
                misses << QStringLiteral("%1 | %2@%3 | sentence \"%4\" heard as \"%5\", not sure of \"%6\" (asked)")
                              .arg(QLatin1String(speechkit::noiseName(noise)), v.name)
                              .arg(v.wpm)
                              .arg(sentence, h.text, h.notSure);
                continue;
            }
            traced(noise, "sentence", sentence, v, h, r, !r.matched ? "none" : r.waitsForYes() ? "asked" : "ran");
            if (!r.matched)
                continue;
            const bool yes = r.waitsForYes();
            ++(yes ? t.askedYes : t.ran);
            if (voicecommands::isDestructiveCommand(r.commandId, r.args.value("action").toString()))
                ++t.destructiveReached;
            misses << QStringLiteral("%1 | %2@%3 | sentence \"%4\" heard as \"%5\" -> %6 %7")
                          .arg(QLatin1String(speechkit::noiseName(noise)), v.name)
                          .arg(v.wpm)
                          .arg(sentence, h.text, r.commandId, yes ? QStringLiteral("(asks yes)") : QString());
        }
        out << QStringLiteral(
                   "%1: commands %2 of %3 routed right (%4 %, %12 of them after a yes to a phrase heard not sure), "
                   "%5 heard as nothing, %6 routed wrong (%7 of them asking for a yes first), %13 asked about "
                   "another phrase not sure and answered no; sentences %8 of %9 ran something (%10 %), %11 asked "
                   "for a yes, %14 asked about a phrase heard not sure")
                   .arg(QLatin1String(speechkit::noiseName(noise)))
                   .arg(t.right)
                   .arg(t.said)
                   .arg(t.said ? 100.0 * t.right / t.said : 0, 0, 'f', 1)
                   .arg(t.none)
                   .arg(t.wrong)
                   .arg(t.wrongAskedYes)
                   .arg(t.ran)
                   .arg(t.sentences)
                   .arg(t.sentences ? 100.0 * t.ran / t.sentences : 0, 0, 'f', 1)
                   .arg(t.askedYes)
                   .arg(t.rightAfterYes)
                   .arg(t.askedAnsweredNo)
                   .arg(t.sentencesAskedNotSure);
        if (o.realTime)
            out << latencies(t.ms, t.freeMs);
        out << "\n";
        out.flush();
        all.said += t.said;
        all.right += t.right;
        all.none += t.none;
        all.wrong += t.wrong;
        all.wrongAskedYes += t.wrongAskedYes;
        all.rightAfterYes += t.rightAfterYes;
        all.askedAnsweredNo += t.askedAnsweredNo;
        all.sentencesAskedNotSure += t.sentencesAskedNotSure;
        all.sentences += t.sentences;
        all.ran += t.ran;
        all.askedYes += t.askedYes;
        all.destructiveReached += t.destructiveReached;
        all.ms.insert(all.ms.end(), t.ms.begin(), t.ms.end());
        all.freeMs.insert(all.freeMs.end(), t.freeMs.begin(), t.freeMs.end());
    }
    out << QStringLiteral("all: commands %1 of %2 routed right, %3 heard as nothing, %4 routed wrong (%5 asking for "
                          "a yes first); sentences %6 of %7 ran something, %8 asked for a yes; commands that lose work "
                          "reached %9 times, run 0 (each "
                          "waits for its yes)")
               .arg(all.right)
               .arg(all.said)
               .arg(all.none)
               .arg(all.wrong)
               .arg(all.wrongAskedYes)
               .arg(all.ran)
               .arg(all.sentences)
               .arg(all.askedYes)
               .arg(all.destructiveReached);
    if (o.realTime)
        out << latencies(all.ms, all.freeMs);
    out << "\n";
    keepLog();
    if (!o.trace.isEmpty()) {
        QFile f(o.trace);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write((trace.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
    if (!o.out.isEmpty()) {
        QFile f(o.out);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write((misses.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
    return 0;
}
