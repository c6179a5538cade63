// A spoken note written while the trader holds the note key: the microphone's float samples as a
// mono 16-bit 16 kHz WAV that the session's film and its clips play back. The note grows in a
// hidden sibling file and takes its name only at `finalize`, once its header is whole, so a
// crash mid-note never leaves a torn WAV under the note's name.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace quorvane {

class VoiceNoteWriter {
public:
    VoiceNoteWriter() = default;
    ~VoiceNoteWriter();
    VoiceNoteWriter(const VoiceNoteWriter&) = delete;
    VoiceNoteWriter& operator=(const VoiceNoteWriter&) = delete;

    // Starts a note bound for `path`; false while a note is open or when the file cannot be made.
    bool begin(const QString& path);
    // 32-bit floats in the machine's byte order (trailing partial floats ignored).
    void appendF32(const QByteArray& samples);
    // Keeps a note of more than 4799 data bytes under its name; a shorter one (an accidental
    // key press) is deleted. True only for a kept note.
    bool finalize();

    bool isOpen() const { return file_.isOpen(); }
    qint64 dataBytes() const { return dataBytes_; }
    // Where the open note grows until `finalize`.
    static QString partPath(const QString& path);
    // One sample as the file holds it: clipped to ±32767, truncated toward zero, NaN as 0.
    static qint16 toPcm16(float x);

private:
    void discard();

    QFile file_;
    QString target_;
    qint64 dataBytes_ = 0;
};

} // namespace quorvane
