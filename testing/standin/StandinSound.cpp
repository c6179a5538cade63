// See StandinSound.h. The cue files are short tones made here; the "de" clips reuse the boot
// voice the build writes (any MP3 the clip voice decodes), or a tone when it is missing.
#include "StandinSound.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <QtGui/private/qzipwriter_p.h>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "HttpService.h"
#include "voice/WavFile.h"
#include "voice/voicepacks.h"

#ifndef QUORVANE_STANDIN_AUDIO
// Registers handlers on an HttpService that answer with ready-made sounds, packs and pictures. The
// cue tones and their manifest are built during registration and copied into the handlers, while
// the voice pack and the model archive are made on first request and kept in function-local
// statics. Each published SHA-256 is computed from the same bytes that its download handler
// serves, so the two agree. No handler refers to a local of registerSoundAnswers, so they can run
// long after it has returned.
#define QUORVANE_STANDIN_AUDIO ""
#endif

namespace quorvane::standin {

namespace {

using testkit::HttpReply;
using testkit::HttpRequestRecord;

QString ssHex(const QByteArray& b) {
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
}

// The key does double duty as the event name in the manifest and the stem of the file name, so it
// has to be unique: inserting a repeated key into the JSON object would replace the earlier event.
struct SsCue {
    const char* key;
    double hz;
};
// One row is all a new cue needs, since registration derives the tone, the manifest entry and the
// handler from it.
constexpr SsCue kSsCues[] = {{"order_fill", 990}, {"connect", 660}, {"drill_start", 520}, {"regime_flip", 330}};

// Opens the file afresh on each call, so the recorded line picks up a clip written while the
// service runs, whereas the pack keeps whatever its first build read.
QByteArray ssClip() {
    // Adjacent literals are joined at compile time, so the macro has to expand to a string
    // literal, not a variable, and carry no trailing slash.
    QFile voice(QStringLiteral(QUORVANE_STANDIN_AUDIO "/voice/01-online.mp3"));
    if (voice.open(QIODevice::ReadOnly))
        return voice.readAll();
    return sineToneWav(700, 0.3, 300, 22050);
}

// The index handler hashes this pack and another handler serves it. Building it once keeps both on
// identical bytes even if the voice file changes between the two requests.
const QByteArray& ssDePack() {
    // The lambda runs once, on the first call; the language makes concurrent first callers wait
    // for it to finish.
    static const QByteArray pack = [] {
        const QByteArray clip = ssClip();
        return voicepacks::buildPack(QStringLiteral("de"), {{QStringLiteral("de_online.mp3"), clip},
                                                            {QStringLiteral("de_num_50.mp3"), clip},
                                                            {QStringLiteral("de_the_call_wall.mp3"), clip}});
    }();
    return pack;
}

} // namespace

void registerSoundAnswers(testkit::HttpService& http) {
    QJsonObject events;
    for (const SsCue& cue : kSsCues) {
        const QString key = QLatin1String(cue.key);
        const QByteArray bytes = sineToneWav(cue.hz, 0.3, 180, 44100);
        // The manifest's path is relative to "/sfx/": order_fill is listed as
        // "standin/order_fill.wav" and served at "/sfx/standin/order_fill.wav".
        const QString file = QStringLiteral("standin/%1.wav").arg(key);
        events.insert(key, QJsonObject{{QStringLiteral("file"), file}, {QStringLiteral("sha256"), ssHex(bytes)}});
        // Captured by value because bytes ends with this loop pass; QByteArray shares its data, so
        // the copy is cheap.
        http.setHandler(QStringLiteral("/sfx/") + file, [bytes](const HttpRequestRecord&) { return HttpReply::json(bytes); });
    }
    // Serialised only after the loop, as the text is a snapshot and would miss any event inserted
    // later.
    const QByteArray manifest = QJsonDocument(QJsonObject{{QStringLiteral("events"), events}}).toJson();
    http.setHandler(QStringLiteral("/sfx/manifest.json"),
                    [manifest](const HttpRequestRecord&) { return HttpReply::json(manifest); });
    http.setHandler(QStringLiteral("/ravoziv/voice/packs.json"), [](const HttpRequestRecord&) {
        const QJsonObject de{{QStringLiteral("sha256"), ssHex(ssDePack())},
                             {QStringLiteral("url"), QStringLiteral("/ravoziv/voice/packs/de.qvpk")}};
        return HttpReply::json(
            QJsonDocument(QJsonObject{{QStringLiteral("packs"), QJsonObject{{QStringLiteral("de"), de}}}}).toJson());
    });
    http.setHandler(QStringLiteral("/ravoziv/voice/packs/de.qvpk"),
                    [](const HttpRequestRecord&) { return HttpReply::json(ssDePack()); });

    // The hosted voice model: a manifest and an archive whose model folder holds "tokens.txt" and
    // a network file of 100 MiB of zeros (a model this size passes the install's floor; the zip
    // keeps it small). Built on the first request.
    const auto archive = [] {
        // The static belongs to the lambda's call operator, not to one closure object, so the
        // copies captured by the two handlers below share a single archive, and the manifest's
        // hash matches the download.
        static const QByteArray zip = [] {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QZipWriter writer(&buffer);
            // The manifest's unpackDir repeats this folder name without the slash, so the two
            // change together.
            const QString dir = QStringLiteral("vits-piper-en_US-libritts-high/");
            writer.addFile(dir + QStringLiteral("tokens.txt"), QByteArray("_ 0\na 1\n"));
            writer.addFile(dir + QStringLiteral("en_US-libritts-high.onnx"), QByteArray(104857600, '\0'));
            writer.addFile(dir + QStringLiteral("en_US-libritts-high.onnx.json"), QByteArray("{}"));
            writer.addFile(dir + QStringLiteral("espeak-ng-data/phontab"), QByteArray("stand-in"));
            // The zip's central directory is written on close. This has to come before the return,
            // because the writer's destructor would run only after the result had been formed.
            writer.close();
            return bytes;
        }();
        return zip;
    };
    http.setHandler(QStringLiteral("/models/squawk/manifest.json"), [archive](const HttpRequestRecord&) {
        // The lambda returns by value; binding the result to a const reference keeps that shared
        // copy alive to the end of the handler.
        const QByteArray& zip = archive();
        // The bytes field is the size of the compressed zip, not of the 100 MiB it unpacks to.
        // JSON numbers are doubles here, exact for whole values up to 2^53.
        const QJsonObject manifest{{QStringLiteral("archive"), QStringLiteral("vits-piper-en_US-libritts-high.zip")},
                                   {QStringLiteral("sha256"), ssHex(zip)},
                                   {QStringLiteral("bytes"), double(zip.size())},
                                   {QStringLiteral("version"), QStringLiteral("stand-in-1")},
                                   {QStringLiteral("unpackDir"), QStringLiteral("vits-piper-en_US-libritts-high")}};
        return HttpReply::json(QJsonDocument(manifest).toJson());
    });
    http.setHandler(QStringLiteral("/models/squawk/vits-piper-en_US-libritts-high.zip"),
                    [archive](const HttpRequestRecord&) { return HttpReply::json(archive()); });

    // No hosted recognition model: the recogniser uses the model the build lays out beside the
    // terminal, so the model sync finds nothing to fetch and keeps it.
    http.setHandler(QStringLiteral("/models/asr/manifest.json"), [](const HttpRequestRecord&) {
        return HttpReply::json(QByteArrayLiteral("{\"error\":\"no hosted recognition model\"}"), 404);
    });
    // No hosted language model either: the co-pilot says so and answers from its databank.
    http.setHandler(QStringLiteral("/models/llm/manifest.json"), [](const HttpRequestRecord&) {
        return HttpReply::json(QByteArrayLiteral("{\"error\":\"no hosted language model\"}"), 404);
    });

    // Veylor's call of yesterday: the receipt, her recorded line and the chart snapshot.
    http.setHandler(QStringLiteral("/live/veylor/today"), [](const HttpRequestRecord&) {
        const QJsonObject lines{{QStringLiteral("en"), QStringLiteral("The put wall at sixty-five hundred held. Buyers defended it twice.")},
                                {QStringLiteral("de"), QStringLiteral("Die Put-Wand bei 6500 hat gehalten.")}};
        // The audio and chart paths must match the literals registered in the two handlers below,
        // and the price agrees with the wall spoken in both languages; change them together.
        const QJsonObject receipt{{QStringLiteral("date"), QStringLiteral("2026-12-17")},
                                  {QStringLiteral("symbol"), QStringLiteral("ES")},
                                  {QStringLiteral("wall"), QStringLiteral("put")},
                                  {QStringLiteral("price"), 6500.0},
                                  {QStringLiteral("time_et"), QStringLiteral("10:42")},
                                  {QStringLiteral("held"), true},
                                  {QStringLiteral("lines"), lines},
                                  {QStringLiteral("line"), QStringLiteral("The put wall held.")},
                                  {QStringLiteral("audio"), QStringLiteral("/live/veylor/audio/2026-12-17.mp3")},
                                  {QStringLiteral("chart"), QStringLiteral("/live/veylor/chart/2026-12-17.png")}};
        return HttpReply::json(QJsonDocument(QJsonObject{{QStringLiteral("receipt"), receipt}}).toJson());
    });
    http.setHandler(QStringLiteral("/live/veylor/audio/2026-12-17.mp3"),
                    [](const HttpRequestRecord&) { return HttpReply::json(ssClip()); });
    http.setHandler(QStringLiteral("/live/veylor/chart/2026-12-17.png"), [](const HttpRequestRecord&) {
        QImage image(320, 180, QImage::Format_RGB32);
        image.fill(QColor(18, 22, 30));
        QPainter painter(&image);
        painter.setPen(QPen(QColor(255, 107, 53), 3));
        // Draws 15 joined segments, x from 0 to 280. Each end uses the next start's formula: x = 0
        // runs from (10, 120) to (30, 100), as 740 % 60 is 20, and x = 20 starts at (30, 100). The
        // last ends at x = 310, inside the 320-pixel width.
        for (int x = 0; x < 300; x += 20)
            painter.drawLine(10 + x, 120 - (x * 37 % 60), 30 + x, 120 - ((x + 20) * 37 % 60));
        // Painting is finished before the image is encoded below.
        painter.end();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // The format is named because a buffer has no file extension to infer it from.
        image.save(&buffer, "PNG");
        return HttpReply::json(png);
    });
}

} // namespace quorvane::standin
