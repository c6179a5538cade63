// quorvane-asr-helper: the terminal's speech recogniser, a separate program so a crash or a stall
// in the decoder never takes the terminal with it. It speaks the "QASR" frames on its standard
// input and output: one ready frame once the model is loaded, then per utterance partial frames
// while audio arrives and one final frame at the end of the utterance, all carrying the
// utterance's id. A model folder of another layout gets an error frame naming what it found; a
// stop frame or the end of input ends it. The decoder is Debian's pocketsphinx with its US English
// acoustic model, language model and dictionary ("pocketsphinx-en-us").
//
// What the terminal can be told comes in the hot-word file (one phrase a line): the helper hears
// each utterance through the general model and, beside it, a search of those phrases (a trigram
// model of them whose free-speech branch is the general model's most common words), both read as
// the audio arrives (Listening.h). An utterance is a command only when the search hears one of the
// phrases whole; anything else (a question for the co-pilot, a journal note, a sentence to someone
// in the room) keeps the general model's words, so ordinary speech is never forced onto the
// nearest command. An utterance that calls the terminal by its name is read again by the wake
// grammar, where the name competes with words that sound like it: a near miss ("hey corvette") is
// free speech. A phrase heard whole that scores under the floor is free speech too, but goes to
// the terminal in a "not sure" frame just before the final, so that it can ask whether it was
// meant rather than drop a command a room's noise made doubtful. The search is built while the first utterances may already arrive: the ready frame
// follows the model, and an utterance that ends before the search is there waits for it. The
// hot-word score weighs the phrases against free speech.
#include <pocketsphinx.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "voice/HelperFrames.h"
#include "voice/helper/AsrGrammar.h"
#include "voice/helper/Listening.h"

namespace {

namespace asrgrammar = quorvane::asrgrammar;

constexpr quint32 kMagic = quorvane::helperframe::magicOf("QASR");
constexpr quint32 kMaxPayload = 8388608;

void writeAll(const QByteArray& bytes) {
    const char* p = bytes.constData();
    qsizetype size = bytes.size();
    while (size > 0) {
        const ssize_t n = ::write(1, p, size_t(size));
        if (n <= 0)
            std::_Exit(0); // the terminal has gone away
        p += n;
        size -= n;
    }
}

void send(quint32 type, quint32 id, const QByteArray& payload = QByteArray()) {
    writeAll(quorvane::helperframe::encode(kMagic, type, id, payload));
}

// What is in a folder that is not the layout this helper decodes, for the error frame.
QString layoutFault(const QString& dir) {
    const QString need = QStringLiteral("en-us/mdef, en-us.lm.bin and cmudict-en-us.dict");
    if (dir.isEmpty())
        return QStringLiteral("no model folder given (--model-dir); this helper needs the pocketsphinx-en-us layout "
                              "(%1)")
            .arg(need);
    if (QFileInfo::exists(dir + QStringLiteral("/tokens.txt")))
        return QStringLiteral("model folder %1 holds a sherpa-onnx streaming model (tokens.txt, encoder, decoder, "
                              "joiner); this helper decodes the pocketsphinx-en-us layout (%2)")
            .arg(dir, need);
    for (const char* part : {"/en-us/mdef", "/en-us.lm.bin", "/cmudict-en-us.dict"})
        if (!QFileInfo(dir + QLatin1String(part)).isFile())
            return QStringLiteral("model folder %1 is not a pocketsphinx-en-us layout (no %2; needs %3)")
                .arg(dir, QString::fromLatin1(part + 1), need);
    return QString();
}

// The command search's decoder from the hot-word file, said about on standard error. Its words are
// looked up in the whole pronouncing dictionary, `whole`, freed once the search is built; should
// the file not have been read, in `general`'s, which then holds all of it and which the loading
// only reads while the general model decodes.
asrgrammar::CommandDecoder loadCommands(const asrgrammar::ModelFiles& files, ps_decoder_t* general,
                                        std::shared_ptr<const asrgrammar::DictionaryFile> whole, const QString& path,
                                        double hotwordScore, const std::vector<std::string>& freeSpeech) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    std::vector<std::string> phrases;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            phrases.push_back(line.trimmed().toStdString());
    const asrgrammar::Lookup lookup = whole && whole->ok() ? whole->lookup() : [general](const std::string& w) {
        return asrgrammar::dictionaryPhones(general, w);
    };
    asrgrammar::CommandDecoder d = asrgrammar::loadCommandDecoder(files, lookup, phrases, hotwordScore, freeSpeech);
    whole.reset();
    const asrgrammar::Grammar& g = d.search.grammar;
    std::vector<std::string> named;
    std::string coined;
    for (const asrgrammar::Coined& c : g.coined)
        if (std::find(named.begin(), named.end(), c.word) == named.end()) {
            named.push_back(c.word);
            coined += (coined.empty() ? "" : ", ") + c.word;
        }
    std::fprintf(stderr,
                 "hot words: %d phrases in the command search, %d left out, %d pronunciations coined%s%s; %d "
                 "words of free speech; loaded in %lld ms\n",
                 g.phrases, int(g.dropped.size()), int(g.coined.size()), coined.empty() ? "" : ": ", coined.c_str(),
                 d.search.freeWords, d.loadMs);
    if (d.ps)
        std::fprintf(stderr, "hot words: the command search makes its %s\n", asrgrammar::passesOf(d.ps).c_str());
    if (d.ps && !d.hasPhoneLoop())
        std::fprintf(stderr, "hot words: no phone loop for the name's onset; the wake grammar alone hears the name\n");
    for (const std::string& dropped : g.dropped)
        std::fprintf(stderr, "hot words: left out \"%s\" (a word nothing could pronounce)\n", dropped.c_str());
    if (!d.ok())
        std::fprintf(stderr, "hot words: no command search — every utterance goes to the general model\n");
    return d;
}

// What an utterance's scores said, for the log line that names it.
std::string heardEvidence(const asrgrammar::Utterance::Result& r) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "%s, %.1f over free speech a frame, %.1f on the sound alone; its words %d of %d frames, %d voiced; "
                  "free speech heard %d words in %d frames",
                  r.heardWhole ? "a phrase whole" : "no phrase whole", r.margin, r.acousticMargin, r.commandWordFrames,
                  r.frames, r.voicedFrames, r.generalWords, r.generalWordFrames);
    return line;
}

// How the phrase heard but for one word read against what the search heard, for the log.
std::string asSaid(const asrgrammar::Utterance::Result& r) {
    if (!r.nearPhraseRead)
        return "its words cannot be read to the burst's end";
    char line[96];
    std::snprintf(line, sizeof line, "read as said, %.1f a frame against what was heard", r.nearPhraseGain);
    return line;
}

} // namespace

int main(int argc, char** argv) {
    QString modelDir, hotwords;
    double hotwordScore = 2.0;
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--model-dir")
            modelDir = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--hotwords-file")
            hotwords = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--hotwords-score")
            hotwordScore = std::max(0.0, std::atof(argv[++i]));
    }
    if (const QString fault = layoutFault(modelDir); !fault.isEmpty()) {
        send(13, 0, fault.toUtf8());
        return 1;
    }
    const asrgrammar::ModelFiles files{(modelDir + QStringLiteral("/en-us")).toStdString(),
                                       (modelDir + QStringLiteral("/en-us.lm.bin")).toStdString(),
                                       (modelDir + QStringLiteral("/cmudict-en-us.dict")).toStdString()};
    std::vector<std::string> freeSpeech;
    auto whole = std::make_shared<const asrgrammar::DictionaryFile>(files.dict);
    ps_decoder_t* general = asrgrammar::newDecoder(files, true, &freeSpeech, whole.get());
    if (!general) {
        send(13, 0, QStringLiteral("pocketsphinx could not load the model in %1").arg(modelDir).toUtf8());
        return 2;
    }
    std::fprintf(stderr, "general model: makes its %s\n", asrgrammar::passesOf(general).c_str());
    // The terminal may speak as soon as the model is in: the command search loads beside it.
    std::future<asrgrammar::CommandDecoder> loading = std::async(std::launch::async, loadCommands, files, general,
                                                                 std::move(whole), hotwords, hotwordScore, freeSpeech);
    asrgrammar::CommandDecoder commands;
    bool loaded = false;
    const auto ready = [&](bool wait) -> const asrgrammar::CommandDecoder* {
        if (!loaded && (wait || loading.wait_for(std::chrono::seconds(0)) == std::future_status::ready)) {
            commands = loading.get();
            loaded = true;
        }
        return loaded && commands.ok() ? &commands : nullptr;
    };
    const auto release = [&] {
        ready(true);
        asrgrammar::release(commands);
        ps_free(general);
    };
    send(10, 0);

    asrgrammar::Utterance utterance(general);
    QByteArray buffer;
    quint32 current = 0;
    std::string lastPartial;
    // The question the desk waits on a yes to, named for the utterance that may answer it.
    quint32 answerId = 0;
    std::string question;
    // When the utterance's audio began to arrive and how much has come since: an end frame read
    // later than its audio was due waited behind the decoding.
    std::chrono::steady_clock::time_point firstAudio;
    double audioMs = 0;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(0, chunk, sizeof chunk);
        if (n <= 0)
            break;
        buffer.append(chunk, n);
        int desync = 0;
        for (const auto& f : quorvane::helperframe::take(buffer, kMagic, kMaxPayload, &desync)) {
            if (f.type == 3) {
                release();
                return 0;
            }
            if (f.type == 4) {
                answerId = f.id;
                question = f.payload.toStdString();
            } else if (f.type == 1) {
                if (!utterance.isOpen() || f.id != current) {
                    utterance.begin(); // closes one the terminal never ended
                    current = f.id;
                    if (f.id == answerId && !question.empty())
                        utterance.awaitAnswer(question);
                    lastPartial.clear();
                    firstAudio = std::chrono::steady_clock::now();
                    audioMs = -double(f.payload.size() / 4) / 16.0; // due from the first chunk on
                }
                audioMs += double(f.payload.size() / 4) / 16.0;
                utterance.hear(reinterpret_cast<const float*>(f.payload.constData()), size_t(f.payload.size() / 4),
                               ready(false));
                if (const std::string hyp = utterance.partial(); !hyp.empty() && hyp != lastPartial) {
                    lastPartial = hyp;
                    send(11, current, QByteArray::fromStdString(hyp));
                }
            } else if (f.type == 2) {
                std::string text, notSure;
                if (utterance.isOpen() && f.id == current) {
                    if (!loaded)
                        std::fprintf(stderr, "utterance %u: waiting for the command search to load\n",
                                     unsigned(current));
                    const auto ended = std::chrono::steady_clock::now();
                    const asrgrammar::Utterance::Result r = utterance.finish(ready(true));
                    text = r.text;
                    notSure = r.notSureOf;
                    const std::string evidence = heardEvidence(r);
                    if (r.readAgainInTheRoom)
                        std::fprintf(stderr,
                                     "utterance %u: read again in the room's cepstral mean (energy %.1f, the "
                                     "model's %.1f)\n",
                                     unsigned(current), r.roomMean0, r.modelMean0);
                    if (!r.answer.empty())
                        std::fprintf(stderr,
                                     "utterance %u: as the answer to \"%s\", heard \"%s\", %.1f over free speech a "
                                     "frame; its words %d frames of %d voiced, %d phones astray%s\n",
                                     unsigned(current), question.c_str(), r.answer.c_str(), r.answerEvidence.margin,
                                     r.answerEvidence.answerFrames, r.answerEvidence.voicedFrames,
                                     r.answerEvidence.strayPhones,
                                     r.answeredYes ? "; taken for a yes" : "");
                    if (r.command)
                        std::fprintf(stderr, "utterance %u: command \"%s\", %s\n", unsigned(current),
                                     r.heardCommand.c_str(), evidence.c_str());
                    if (r.readWarped)
                        std::fprintf(stderr,
                                     "utterance %u: read warped, the wake grammar heard \"%s\" (unwarped \"%s\"), "
                                     "%.2f a frame over the unwarped reading%s\n",
                                     unsigned(current), r.warpedWake.c_str(), r.unwarpedWake.c_str(), r.warpGain,
                                     r.woke ? "" : ", under the floor");
                    if (r.woke)
                        std::fprintf(stderr,
                                     "utterance %u: the wake phrase (\"%s\"; the command search heard \"%s\"; the "
                                     "name's phones %s; the voice %.1f dB over the room)\n",
                                     unsigned(current), r.wake.c_str(), r.heardCommand.c_str(), r.nameSounds.c_str(),
                                     r.voiceOverRoomDb);
                    if (!r.withoutKSounds.empty())
                        std::fprintf(stderr,
                                     "utterance %u: the wake grammar heard the name without its K; the phones "
                                     "from before it (%s) %s\n",
                                     unsigned(current), r.withoutKSounds.c_str(),
                                     r.keptItsK ? "say its K" : "say no K before its W");
                    if (!r.wholeBurstSounds.empty())
                        std::fprintf(stderr,
                                     "utterance %u: the wake grammar heard a word that sounds like the name; the "
                                     "phones of the whole burst (%s) %s\n",
                                     unsigned(current), r.wholeBurstSounds.c_str(),
                                     r.saidToItsEnd ? "say the name to its end" : "do not say the name to its end");
                    if (r.nameOpenedOtherwise)
                        std::fprintf(stderr,
                                     "utterance %u: the wake grammar heard \"%s\", but the name's phones (%s) do not "
                                     "open as the name does%s (the voice %.1f dB over the room)\n",
                                     unsigned(current), r.wake.c_str(), r.nameSounds.c_str(),
                                     r.inALoudRoom ? " in a loud room" : "", r.voiceOverRoomDb);
                    if (r.nearMissOfTheName)
                        std::fprintf(stderr, "utterance %u: \"%s\" is not the wake phrase (its grammar hears \"%s\")\n",
                                     unsigned(current), r.heardCommand.c_str(), r.wake.c_str());
                    else if (!r.command && !r.woke && !r.heardCommand.empty())
                        std::fprintf(stderr, "utterance %u: not a command (\"%s\", %s), heard as free speech%s\n",
                                     unsigned(current), r.heardCommand.c_str(), evidence.c_str(),
                                     !r.notSure     ? ""
                                     : r.nearPhrase ? ("; but for one word it is \"" + r.notSureOf +
                                                       "\", which goes with it, not sure (" + asSaid(r) + ")")
                                                          .c_str()
                                                    : "; the phrase goes with it, not sure");
                    if (!r.refusedNearPhrase.empty())
                        std::fprintf(stderr, "utterance %u: but for one word it is \"%s\", asked nothing (%s)\n",
                                     unsigned(current), r.refusedNearPhrase.c_str(), asSaid(r).c_str());
                    if (!r.wake.empty() && !r.woke && !r.nearMissOfTheName && !r.nameOpenedOtherwise)
                        std::fprintf(stderr, "utterance %u: the wake grammar heard \"%s\"\n", unsigned(current),
                                     r.wake.c_str());
                    std::fprintf(
                        stderr,
                        "utterance %u: %d ms of audio, read as it came in %.0f ms by the general model and "
                        "%.0f ms by the command search; its end read %.0f ms after its audio was due, "
                        "then %.0f ms to its final (%.0f ms ending the searches)\n",
                        unsigned(current), r.frames * 10, r.generalMs, r.commandsMs,
                        std::max(0.0, std::chrono::duration<double, std::milli>(ended - firstAudio).count() - audioMs),
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - ended).count(),
                        r.endMs);
                }
                // A phrase heard whole under the floor goes just before the final that keeps the
                // general model's words: the terminal may ask whether it was meant, and one that
                // does not know the mark reads only the words.
                if (!notSure.empty())
                    send(14, f.id, QByteArray::fromStdString(notSure));
                // An utterance with no audio still gets its (empty) final, so the terminal can settle it.
                send(12, f.id, QByteArray::fromStdString(text));
                const auto settling = std::chrono::steady_clock::now();
                std::string freeSpeech;
                if (utterance.settle(&freeSpeech))
                    std::fprintf(
                        stderr, "utterance %u: the general model's end after the final took %.0f ms (it heard \"%s\")\n",
                        unsigned(f.id),
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - settling).count(),
                        freeSpeech.c_str());
            }
        }
        if (desync) {
            std::fprintf(stderr, "bad frame from the terminal — stopping\n");
            break;
        }
    }
    release();
    return 0;
}
