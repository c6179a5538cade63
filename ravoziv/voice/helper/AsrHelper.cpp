// quorvane-asr-helper: the terminal's speech recogniser, a separate program so a crash or a stall
// in the decoder never takes the terminal with it. It speaks the "QASR" frames on its standard
// input and output: one ready frame once the model is loaded, then per utterance partial frames
// while audio arrives and one final frame at the end of the utterance, all carrying the
// utterance's id. A model folder of another layout gets an error frame naming what it found; a
// stop frame or the end of input ends it. The decoder is Debian's pocketsphinx with its US English
// acoustic model, language model and dictionary ("pocketsphinx-en-us").
//
// What the terminal can be told comes in the hot-word file (one phrase a line): the helper listens
// for those through a trigram model of them whose free-speech branch is the general model's most
// common words (CommandSearch.h), decoded as the audio arrives, and an utterance is a command only
// when that search hears one of the phrases whole. Anything else (a question for the co-pilot, a
// journal note, a sentence to someone in the room) is decoded again with the general language
// model from the same audio, so dictation keeps every word and ordinary speech is never forced
// onto the nearest command. An utterance that calls the terminal by its name is read again by the
// wake grammar, where the name competes with words that sound like it: a near miss ("hey
// corvette") is free speech. The hot-word score weighs the phrases against free speech.
#include <pocketsphinx.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "voice/HelperFrames.h"
#include "voice/helper/AsrGrammar.h"
#include "voice/helper/CommandSearch.h"
#include "voice/helper/Dither.h"

namespace {

namespace asrgrammar = quorvane::asrgrammar;

constexpr quint32 kMagic = quorvane::helperframe::magicOf("QASR");
constexpr quint32 kMaxPayload = 8388608;
// The longest probe the wake word sends: its 2.6 s of history.
constexpr int kProbeSamples = 2600 * 16;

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

constexpr const char* kCommands = "commands";
constexpr const char* kWake = "wake";
constexpr const char* kGeneral = "_default"; // the language model given at start

// The hot-word phrases as the command search (a language model of them with a free-speech
// branch), and the wake phrases among them for the wake grammar.
asrgrammar::CommandSearch loadCommands(ps_decoder_t* ps, const QString& path, double hotwordScore) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    std::vector<std::string> phrases;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            phrases.push_back(line.trimmed().toStdString());
    asrgrammar::CommandSearch s = asrgrammar::loadCommandSearch(ps, phrases, kCommands, hotwordScore);
    const asrgrammar::Grammar& g = s.grammar;
    std::vector<std::string> named;
    std::string coined;
    for (const asrgrammar::Coined& c : g.coined)
        if (std::find(named.begin(), named.end(), c.word) == named.end()) {
            named.push_back(c.word);
            coined += (coined.empty() ? "" : ", ") + c.word;
        }
    std::fprintf(stderr,
                 "hot words: %d phrases in the command search, %d left out, %d pronunciations coined%s%s; %d "
                 "words of free speech\n",
                 g.phrases, int(g.dropped.size()), int(g.coined.size()), coined.empty() ? "" : ": ", coined.c_str(),
                 s.freeWords);
    for (const std::string& d : g.dropped)
        std::fprintf(stderr, "hot words: left out \"%s\" (a word nothing could pronounce)\n", d.c_str());
    if (!s.ok)
        std::fprintf(stderr, "hot words: no command search — every utterance goes to the general model\n");
    return s;
}

QByteArray hypothesis(ps_decoder_t* ps) {
    int32 score = 0;
    const char* hyp = ps_get_hyp(ps, &score);
    return hyp ? QByteArray(hyp) : QByteArray();
}

// The utterance's audio read again by another search; the command grammar is in use after.
QByteArray readAgain(ps_decoder_t* ps, const char* search, const std::vector<short>& pcm) {
    ps_set_search(ps, search);
    ps_start_utt(ps);
    ps_process_raw(ps, pcm.data(), pcm.size(), FALSE, TRUE);
    ps_end_utt(ps);
    const QByteArray text = hypothesis(ps);
    ps_set_search(ps, kCommands);
    return text;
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
    const QByteArray hmm = (modelDir + QStringLiteral("/en-us")).toLocal8Bit();
    const QByteArray lm = (modelDir + QStringLiteral("/en-us.lm.bin")).toLocal8Bit();
    const QByteArray dict = (modelDir + QStringLiteral("/cmudict-en-us.dict")).toLocal8Bit();
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(), "-dict",
                                   dict.constData(), "-logfn", "/dev/null", nullptr);
    ps_decoder_t* ps = config ? ps_init(config) : nullptr;
    if (!ps) {
        send(13, 0, QStringLiteral("pocketsphinx could not load the model in %1").arg(modelDir).toUtf8());
        return 2;
    }
    const asrgrammar::CommandSearch searches = loadCommands(ps, hotwords, hotwordScore);
    send(10, 0);

    QByteArray buffer;
    std::vector<int16> pcm;
    std::vector<short> heard; // the utterance so far, for a second reading by the general model
    asrgrammar::Dither dither;
    quint32 current = 0;
    bool open = false;
    std::string lastPartial;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(0, chunk, sizeof chunk);
        if (n <= 0)
            break;
        buffer.append(chunk, n);
        int desync = 0;
        for (const auto& f : quorvane::helperframe::take(buffer, kMagic, kMaxPayload, &desync)) {
            if (f.type == 3) {
                ps_free(ps);
                cmd_ln_free_r(config);
                return 0;
            }
            if (f.type == 1) {
                if (!open || f.id != current) {
                    if (open)
                        ps_end_utt(ps); // an utterance the terminal never closed
                    ps_start_utt(ps);
                    open = true;
                    current = f.id;
                    lastPartial.clear();
                    heard.clear();
                    dither = asrgrammar::Dither();
                }
                const auto* samples = reinterpret_cast<const float*>(f.payload.constData());
                const qsizetype count = f.payload.size() / 4;
                pcm.resize(size_t(count));
                for (qsizetype i = 0; i < count; ++i) {
                    const float s = std::isfinite(samples[i]) ? samples[i] : 0.0f;
                    pcm[size_t(i)] = dither(int16(std::lround(std::fmax(-1.0f, std::fmin(1.0f, s)) * 32767.0f)));
                }
                ps_process_raw(ps, pcm.data(), size_t(count), FALSE, FALSE);
                heard.insert(heard.end(), pcm.begin(), pcm.end());
                int32 score = 0;
                const char* hyp = ps_get_hyp(ps, &score);
                if (hyp && *hyp && lastPartial != hyp) {
                    lastPartial = hyp;
                    send(11, current, QByteArray(hyp));
                }
            } else if (f.type == 2) {
                QByteArray text;
                if (open && f.id == current) {
                    ps_end_utt(ps);
                    text = hypothesis(ps);
                    open = false;
                    // A command is a phrase heard whole; the wake phrase is told from what only
                    // sounds like it by the wake grammar, read only when the search heard the name.
                    bool command = searches.ok && asrgrammar::heardWhole(searches, text.toStdString());
                    bool woke = false;
                    // A burst as short as the wake word's probes is read by the wake grammar too,
                    // against what the search heard: the search alone may hear the name as
                    // anything.
                    const bool calls = asrgrammar::callsTheTerminal(text.toStdString());
                    const bool probeSized = heard.size() <= size_t(kProbeSamples);
                    const std::string wakeGrammar =
                        calls || probeSized
                            ? asrgrammar::wakeGrammar(searches.grammar, command ? text.toStdString() : std::string())
                            : std::string();
                    if (!wakeGrammar.empty() && !heard.empty() && ps_set_jsgf_string(ps, kWake, wakeGrammar.c_str()) == 0) {
                        const QByteArray wake = readAgain(ps, kWake, heard);
                        woke = asrgrammar::callsTheTerminal(wake.toStdString());
                        if (woke) {
                            text = wake;
                        } else if (calls) {
                            command = false;
                            std::fprintf(stderr, "utterance %u: \"%s\" is not the wake phrase (its grammar hears \"%s\")\n",
                                         unsigned(current), text.constData(), wake.constData());
                        }
                    }
                    if (searches.ok && !command && !woke && !heard.empty()) {
                        // Free speech: the general model reads the same audio again.
                        std::fprintf(stderr, "utterance %u: not a command (\"%s\"), heard as free speech\n",
                                     unsigned(current), text.constData());
                        text = readAgain(ps, kGeneral, heard);
                    }
                    heard.clear();
                }
                // An utterance with no audio still gets its (empty) final, so the terminal can settle it.
                send(12, f.id, text);
            }
        }
        if (desync) {
            std::fprintf(stderr, "bad frame from the terminal — stopping\n");
            break;
        }
    }
    ps_free(ps);
    cmd_ln_free_r(config);
    return 0;
}
