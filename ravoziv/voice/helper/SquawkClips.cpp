// Build-time maker of the recorded-clip voice's English clips: every phrase of the squawk's
// vocabulary is said by the speech helper (espeak-ng here), written as a WAV file and encoded
// to MP3 with lame, and the phrase manifest "_manifest.json" names them all. The clips are
// stand-ins: a synthesised voice, not a recorded one.
//   quorvane_squawk_clips <frag folder> <helper> <model folder> <lame>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>

#include <cstdio>
#include <cstring>
#include <vector>

#include "voice/SqwkFrames.h"
#include "voice/SquawkVocabulary.h"
#include "voice/WavFile.h"

using namespace quorvane;

namespace {

// Everything the helper says for one request, as mono floats, and its rate; false when the
// helper stops answering.
bool sayOne(QProcess& helper, QByteArray& buffer, quint32 id, const QString& text, std::vector<float>* samples,
            int* rate) {
    // A little slower than the helper's default, as a desk voice reads.
    helper.write(sqwk::encodeFrame(sqwk::Speak, id, sqwk::speakPayload(0, 0.85f, 1, text)));
    for (;;) {
        int desync = 0;
        for (const sqwk::Frame& f : sqwk::takeFrames(buffer, &desync)) {
            if (f.id != id)
                continue;
            if (f.type == sqwk::Begin && f.payload.size() >= 4) {
                qint32 r = 0;
                std::memcpy(&r, f.payload.constData(), 4);
                *rate = r;
            } else if (f.type == sqwk::Samples) {
                const size_t n = size_t(f.payload.size()) / 4;
                const size_t at = samples->size();
                samples->resize(at + n);
                std::memcpy(samples->data() + at, f.payload.constData(), n * 4);
            } else if (f.type == sqwk::End) {
                return true;
            }
        }
        if (desync || !helper.waitForReadyRead(30000))
            return false;
        buffer += helper.readAllStandardOutput();
    }
}

// A recorded clip carries room tone before and after the voice; the stand-ins get 300 ms of it
// at each end (far below the trimmer's voiced level), so the clip voice trims them as it trims
// recordings.
std::vector<float> withRoomTone(const std::vector<float>& voice, int rate) {
    const size_t pad = size_t(rate) * 300 / 1000;
    std::vector<float> out;
    out.reserve(voice.size() + 2 * pad);
    for (size_t k = 0; k < pad; ++k)
        out.push_back(float(int(k % 7) - 3) * 0.0004f);
    out.insert(out.end(), voice.begin(), voice.end());
    for (size_t k = 0; k < pad; ++k)
        out.push_back(float(int(k % 5) - 2) * 0.0004f);
    return out;
}

QByteArray wavOf(const std::vector<float>& samples, int rate) {
    QByteArray pcm(qsizetype(samples.size()) * 2, Qt::Uninitialized);
    for (size_t i = 0; i < samples.size(); ++i) {
        const float c = samples[i] > 1.0f ? 1.0f : (samples[i] < -1.0f ? -1.0f : samples[i]);
        const qint16 v = qint16(c * 32767.0f);
        pcm[qsizetype(2 * i)] = char(v & 0xff);
        pcm[qsizetype(2 * i + 1)] = char((v >> 8) & 0xff);
    }
    return pcm16MonoWav(pcm, rate);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: quorvane_squawk_clips <frag folder> <helper> <model folder> <lame>\n");
        return 2;
    }
    const QString frag = args.at(1), helperPath = args.at(2), model = args.at(3), lame = args.at(4);
    if (lame.isEmpty() || !QFile::exists(helperPath)) {
        std::fprintf(stderr, "squawk clips: no helper or no lame; the clip voice ships without clips\n");
        return 0;
    }
    QDir().mkpath(frag);
    QProcess helper;
    helper.start(helperPath, {QStringLiteral("--model-dir"), model, QStringLiteral("--threads"), QStringLiteral("2")});
    if (!helper.waitForStarted(10000)) {
        std::fprintf(stderr, "squawk clips: the helper did not start\n");
        return 1;
    }
    QByteArray buffer;
    QJsonObject manifest;
    quint32 id = 0;
    for (const auto& [key, text] : squawkClipPhrases()) {
        std::vector<float> samples;
        int rate = 0;
        if (!sayOne(helper, buffer, ++id, text, &samples, &rate) || samples.empty() || rate < 1) {
            std::fprintf(stderr, "squawk clips: no audio for %s\n", qPrintable(key));
            return 1;
        }
        const QString wav = frag + QStringLiteral("/.") + key + QStringLiteral(".wav");
        QFile w(wav);
        if (!w.open(QIODevice::WriteOnly) || w.write(wavOf(withRoomTone(samples, rate), rate)) < 0)
            return 1;
        w.close();
        const int rc = QProcess::execute(lame, {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("64"), wav,
                                                frag + QLatin1Char('/') + key + QStringLiteral(".mp3")});
        QFile::remove(wav);
        if (rc != 0) {
            std::fprintf(stderr, "squawk clips: lame failed on %s\n", qPrintable(key));
            return 1;
        }
        manifest.insert(key, text);
    }
    helper.write(sqwk::encodeFrame(sqwk::Quit, 0));
    helper.closeWriteChannel();
    helper.waitForFinished(5000);
    QSaveFile out(frag + QStringLiteral("/_manifest.json"));
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(manifest).toJson()) < 0 || !out.commit())
        return 1;
    std::fprintf(stderr, "squawk clips: %d clips\n", int(manifest.size()));
    return 0;
}
