// What the clip tests share: ffprobe's reading of a written MP4, a frame of it decoded back to
// a picture, sox for WAV fixtures, and WAV files built byte by byte. ffprobe, ffmpeg and sox come
// with scripts/bootstrap.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace quorvane::cliptest {

// Runs a tool to its end (at most 60 s); its standard output, or empty when it is missing or
// fails. `missing` tells the first apart.
inline QByteArray runTool(const QString& tool, const QStringList& args, bool* missing = nullptr) {
    const QString exe = QStandardPaths::findExecutable(tool);
    if (missing)
        *missing = exe.isEmpty();
    if (exe.isEmpty())
        return {};
    QProcess p;
    p.start(exe, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

struct Probe {
    bool ok = false;
    double duration = 0; // the container's, in seconds
    QJsonObject video;   // the first video stream, empty without one
    QJsonObject audio;   // the first audio stream, empty without one
    int streams = 0;
};

inline Probe probe(const QString& path) {
    Probe out;
    const QByteArray json = runTool(QStringLiteral("ffprobe"),
                                    {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                                     QStringLiteral("-show_streams"), QStringLiteral("-show_format"),
                                     QStringLiteral("-of"), QStringLiteral("json"), path});
    const QJsonObject doc = QJsonDocument::fromJson(json).object();
    if (doc.isEmpty())
        return out;
    out.ok = true;
    out.duration = doc.value("format").toObject().value("duration").toString().toDouble();
    for (const QJsonValue& v : doc.value("streams").toArray()) {
        const QJsonObject s = v.toObject();
        ++out.streams;
        const QString type = s.value("codec_type").toString();
        if (type == QLatin1String("video") && out.video.isEmpty())
            out.video = s;
        if (type == QLatin1String("audio") && out.audio.isEmpty())
            out.audio = s;
    }
    return out;
}

inline double number(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString().toDouble() : v.toDouble();
}

// Frame `index` of a clip decoded back to a picture (PNG beside the clip, kept for a look).
inline QImage frameOf(const QString& clip, int index, const QString& png) {
    QFile::remove(png);
    runTool(QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), clip, QStringLiteral("-vf"),
             QStringLiteral("select=eq(n\\,%1)").arg(index), QStringLiteral("-vsync"), QStringLiteral("0"),
             QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-y"), png});
    return QImage(png);
}

// A WAV file as bytes: RIFF/WAVE, a "fmt " chunk and the data, with every size field given.
struct WavSpec {
    int format = 1;
    int channels = 1;
    int rate = 16000;
    int bits = 16;
    std::vector<int16_t> samples;  // interleaved
    quint32 riffSize = 0xFFFFFFFE; // 0xFFFFFFFE: the true size
    quint32 dataSize = 0xFFFFFFFE;
    QByteArray extraChunkBeforeData; // a whole chunk, pad byte included
};

inline void putLe(QByteArray& b, quint32 v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
}

inline QByteArray wavBytes(const WavSpec& w) {
    QByteArray fmt;
    putLe(fmt, quint32(w.format), 2);
    putLe(fmt, quint32(w.channels), 2);
    putLe(fmt, quint32(w.rate), 4);
    putLe(fmt, quint32(w.rate * w.channels * w.bits / 8), 4);
    putLe(fmt, quint32(w.channels * w.bits / 8), 2);
    putLe(fmt, quint32(w.bits), 2);
    QByteArray data;
    for (int16_t s : w.samples)
        putLe(data, quint16(s), 2);
    QByteArray body("WAVE");
    body += "fmt ";
    putLe(body, 16, 4);
    body += fmt;
    body += w.extraChunkBeforeData;
    body += "data";
    putLe(body, w.dataSize == 0xFFFFFFFE ? quint32(data.size()) : w.dataSize, 4);
    body += data;
    QByteArray out("RIFF");
    putLe(out, w.riffSize == 0xFFFFFFFE ? quint32(body.size()) : w.riffSize, 4);
    return out + body;
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace quorvane::cliptest
