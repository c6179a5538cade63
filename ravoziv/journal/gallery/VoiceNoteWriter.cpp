// The voice-note WAV writer; see VoiceNoteWriter.h.
#include "journal/gallery/VoiceNoteWriter.h"

#include "core/StoredFile.h"
#include "voice/WavFile.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace quorvane {

namespace {

constexpr int kHeaderBytes = 44;
constexpr qint64 kShortestKeptBytes = 4800; // 0.15 s at 16 kHz mono 16-bit

// The canonical header of an empty note; finalize writes both sizes once the samples are in.
QByteArray wavHeader() { return pcm16MonoWav(QByteArray(), 16000); }

bool patchSize(QFile& f, qint64 offset, quint32 value) {
    char le[4];
    qToLittleEndian<quint32>(value, le);
    return f.seek(offset) && f.write(le, 4) == 4;
}

// The rename must reach the disk with the folder entry, or a power cut could lose a kept note.
void syncFolder(const QString& path) {
    QFile folder(QFileInfo(path).absolutePath());
    if (folder.open(QIODevice::ReadOnly))
        syncFileDescriptor(folder.handle());
}

} // namespace

VoiceNoteWriter::~VoiceNoteWriter() {
    if (file_.isOpen())
        discard();
}

QString VoiceNoteWriter::partPath(const QString& path) {
    const QFileInfo info(path);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".part");
}

qint16 VoiceNoteWriter::toPcm16(float x) {
    if (std::isnan(x))
        return 0;
    if (x < -1.0f)
        return -32767;
    if (x > 1.0f)
        return 32767;
    return static_cast<qint16>(static_cast<int>(x * 32767.0f)); // the cast truncates toward zero
}

bool VoiceNoteWriter::begin(const QString& path) {
    if (file_.isOpen() || path.isEmpty())
        return false;
    file_.setFileName(partPath(path));
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    target_ = path;
    dataBytes_ = 0;
    if (file_.write(wavHeader()) < kHeaderBytes) {
        discard();
        return false;
    }
    return true;
}

void VoiceNoteWriter::appendF32(const QByteArray& samples) {
    if (!file_.isOpen() || samples.size() < 4)
        return;
    const qsizetype count = samples.size() / 4;
    QByteArray out(count * 2, '\0');
    for (qsizetype i = 0; i < count; ++i) {
        float x;
        std::memcpy(&x, samples.constData() + i * 4, 4);
        qToLittleEndian<qint16>(toPcm16(x), out.data() + i * 2);
    }
    const qint64 written = file_.write(out);
    if (written > 0)
        dataBytes_ += written;
}

bool VoiceNoteWriter::finalize() {
    if (!file_.isOpen())
        return false;
    if (dataBytes_ < kShortestKeptBytes) {
        discard();
        return false;
    }
    const bool patched = patchSize(file_, 4, quint32(dataBytes_ + 36)) && patchSize(file_, 40, quint32(dataBytes_));
    const bool flushed = patched && file_.flush() && syncFileDescriptor(file_.handle());
    file_.close();
    const QString part = file_.fileName();
    QFile::remove(target_); // a note of the same name is replaced, as the truncating open did
    if (!flushed || !QFile::rename(part, target_)) {
        QFile::remove(part);
        dataBytes_ = 0;
        return false;
    }
    syncFolder(target_);
    dataBytes_ = 0;
    return true;
}

void VoiceNoteWriter::discard() {
    file_.close();
    QFile::remove(file_.fileName());
    dataBytes_ = 0;
}

} // namespace quorvane
