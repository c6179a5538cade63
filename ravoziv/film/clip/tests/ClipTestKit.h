// What the clip tests share: ffprobe's reading of a written MP4, its boxes read one by one, a
// frame of it decoded back to a picture, sox for WAV fixtures, and WAV files built byte by byte.
// ffprobe, ffmpeg and sox come with scripts/bootstrap.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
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

// An MP4 read box by box, as a player's demuxer reads it: the top-level boxes in file order
// (whether their sizes tile the file exactly), the movie header, and per track its handler,
// the media header's time scale and duration, the sample table's sample count and the time
// the decoding times add up to.
struct Mp4Track {
    QByteArray handler; // "vide", "soun"
    quint32 timescale = 0;
    quint64 duration = 0;     // the media header's, in the track's time scale
    quint64 tkhdDuration = 0; // the track header's, in the movie's time scale
    quint32 samples = 0;      // the sample-size box's count
    quint64 sttsSamples = 0;  // samples the decoding-time table covers
    quint64 sttsDuration = 0; // the decoding times added up, in the track's time scale
};

struct Mp4Layout {
    QList<QByteArray> topLevel;
    bool tiled = false; // the top-level sizes add up to the file's size, no box runs past it
    quint32 movieTimescale = 0;
    quint64 movieDuration = 0;
    QList<Mp4Track> tracks;
    const Mp4Track* track(const char* handler) const {
        for (const Mp4Track& t : tracks)
            if (t.handler == handler)
                return &t;
        return nullptr;
    }
};

inline quint64 beAt(const QByteArray& b, qsizetype at, int bytes) {
    quint64 v = 0;
    for (int i = 0; i < bytes && at + i < b.size(); ++i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

// Walks the boxes of [from, to); a box whose size runs past `to` ends the walk as not tiled.
inline bool walkBoxes(const QByteArray& b, qsizetype from, qsizetype to,
                      const std::function<void(const QByteArray&, qsizetype, qsizetype)>& visit) {
    qsizetype at = from;
    while (at + 8 <= to) {
        quint64 size = beAt(b, at, 4);
        qsizetype header = 8;
        if (size == 1) {
            size = beAt(b, at + 8, 8);
            header = 16;
        } else if (size == 0) {
            size = quint64(to - at);
        }
        if (size < quint64(header) || at + qsizetype(size) > to)
            return false;
        visit(b.mid(at + 4, 4), at + header, at + qsizetype(size));
        at += qsizetype(size);
    }
    return at == to;
}

inline Mp4Layout mp4Layout(const QString& path) {
    Mp4Layout out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray b = f.readAll();
    // Version 1 boxes carry 64-bit times: the field after the version word moves.
    const auto timed = [&b](qsizetype body, quint32* scale, quint64* duration, bool tkhd) {
        const bool v1 = quint8(b.at(body)) == 1;
        const qsizetype times = body + 4;
        if (tkhd) {
            *duration = v1 ? beAt(b, times + 24, 8) : beAt(b, times + 16, 4);
            return;
        }
        *scale = quint32(v1 ? beAt(b, times + 16, 4) : beAt(b, times + 8, 4));
        *duration = v1 ? beAt(b, times + 20, 8) : beAt(b, times + 12, 4);
    };
    std::function<void(const QByteArray&, qsizetype, qsizetype)> inTrack = [&](const QByteArray& type, qsizetype body,
                                                                                qsizetype end) {
        Mp4Track& t = out.tracks.last();
        if (type == "mdia" || type == "minf" || type == "stbl") {
            walkBoxes(b, body, end, inTrack);
        } else if (type == "tkhd") {
            quint32 unused = 0;
            timed(body, &unused, &t.tkhdDuration, true);
        } else if (type == "mdhd") {
            timed(body, &t.timescale, &t.duration, false);
        } else if (type == "hdlr") {
            t.handler = b.mid(body + 8, 4);
        } else if (type == "stsz") {
            t.samples = quint32(beAt(b, body + 8, 4));
        } else if (type == "stts") {
            const quint64 entries = beAt(b, body + 4, 4);
            for (quint64 i = 0; i < entries; ++i) {
                const quint64 count = beAt(b, body + 8 + qsizetype(i) * 8, 4);
                t.sttsSamples += count;
                t.sttsDuration += count * beAt(b, body + 12 + qsizetype(i) * 8, 4);
            }
        }
    };
    const auto inMovie = [&](const QByteArray& type, qsizetype body, qsizetype end) {
        if (type == "mvhd") {
            timed(body, &out.movieTimescale, &out.movieDuration, false);
        } else if (type == "trak") {
            out.tracks.append(Mp4Track{});
            walkBoxes(b, body, end, inTrack);
        }
    };
    out.tiled = walkBoxes(b, 0, b.size(), [&](const QByteArray& type, qsizetype body, qsizetype end) {
        out.topLevel.append(type);
        if (type == "moov")
            walkBoxes(b, body, end, inMovie);
    });
    return out;
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace quorvane::cliptest
