// quorvane-asr-helper: the terminal's speech recogniser, a separate program so a crash or a stall
// in the decoder never takes the terminal with it. It speaks the "QASR" frames on its standard
// input and output: one ready frame once the model is loaded, then per utterance partial frames
// while audio arrives and one final frame at the end of the utterance, all carrying the
// utterance's id. A model folder of another layout gets an error frame naming what it found; a
// stop frame or the end of input ends it. The decoder is Debian's pocketsphinx with its US English
// acoustic model, language model and dictionary ("pocketsphinx-en-us").
#include <pocketsphinx.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "voice/HelperFrames.h"

namespace {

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

// The phrases the terminal listens for most; pocketsphinx takes no bias score, so the helper
// tells which words its dictionary cannot spell, the ones it will never hear.
void reportHotwords(ps_decoder_t* ps, const QString& path) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    int words = 0;
    QStringList unknown;
    for (const QByteArray& line : file.readAll().split('\n'))
        for (const QByteArray& word : line.simplified().split(' ')) {
            if (word.isEmpty())
                continue;
            ++words;
            const std::string w = word.toLower().toStdString();
            if (!ps_lookup_word(ps, w.c_str()) && !unknown.contains(QString::fromStdString(w)))
                unknown << QString::fromStdString(w);
        }
    std::fprintf(stderr, "hot words: %d words, %lld not in the dictionary%s%s\n", words,
                 static_cast<long long>(unknown.size()), unknown.isEmpty() ? "" : ": ",
                 unknown.join(QStringLiteral(", ")).toUtf8().constData());
}

} // namespace

int main(int argc, char** argv) {
    QString modelDir, hotwords;
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--model-dir")
            modelDir = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--hotwords-file")
            hotwords = QString::fromLocal8Bit(argv[++i]);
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
    reportHotwords(ps, hotwords);
    send(10, 0);

    QByteArray buffer;
    std::vector<int16> pcm;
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
                }
                const auto* samples = reinterpret_cast<const float*>(f.payload.constData());
                const qsizetype count = f.payload.size() / 4;
                pcm.resize(size_t(count));
                for (qsizetype i = 0; i < count; ++i) {
                    const float s = std::isfinite(samples[i]) ? samples[i] : 0.0f;
                    pcm[size_t(i)] = int16(std::lround(std::fmax(-1.0f, std::fmin(1.0f, s)) * 32767.0f));
                }
                ps_process_raw(ps, pcm.data(), size_t(count), FALSE, FALSE);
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
                    int32 score = 0;
                    if (const char* hyp = ps_get_hyp(ps, &score))
                        text = hyp;
                    open = false;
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
