// FIX 4.4 tag=value frames: building, reading, re-stamping, and cutting checked frames out of
// a received byte stream. No session state lives here, so the fuzzer and the benchmarks can
// drive the same code the session runs.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>

#include <cstdint>

namespace quorvane::fix {

using FieldList = QList<QPair<int, QByteArray>>;
using FieldTable = QHash<int, QByteArray>;

inline constexpr char kSoh = '\x01';

// "8=FIX.4.4", BodyLength, "35=" MsgType, the fields in the given order, CheckSum.
QByteArray buildFixFrame(const QByteArray& msgType, const FieldList& fields);

// Tag table of a frame; a repeated tag keeps its last value, a non-numeric tag is skipped.
FieldTable parseFixFields(const QByteArray& frame);

// Every field in wire order, for repeating groups.
FieldList parseFixFieldList(const QByteArray& frame);

// The field as a sequence number; 0 when absent or not a whole decimal number.
uint64_t fieldAsSeq(const FieldTable& fields, int tag);

// True and *out set when the tag holds a whole C-locale number; *out untouched otherwise.
bool fieldAsDouble(const FieldTable& fields, int tag, double* out);

// Puts a new MsgSeqNum into a frame and fixes BodyLength and CheckSum; a frame without
// tag 34 comes back unchanged.
QByteArray reframeWithSeq(const QByteArray& frame, uint64_t seq);

// Rebuilds a frame encoded elsewhere with this session's header: 49, 56, 34 and 52 are
// replaced (or added) right after MsgType, everything else keeps its order. Empty when the
// input has no MsgType.
QByteArray restampHeader(const QByteArray& frame, const QByteArray& sender, const QByteArray& target, uint64_t seq,
                         const QByteArray& sendingTime);

// Appends fields before the trailer of a frame and frames it again.
QByteArray appendFields(const QByteArray& frame, const FieldList& extra);

// The frame with '|' for SOH and the value of tag 554 (Password) masked, for logs.
QByteArray frameForLog(const QByteArray& frame);

// Cuts checked frames out of received bytes: BeginString "FIX.4.4", BodyLength and CheckSum
// must agree with the bytes. Anything in front of "8=FIX" is skipped; a frame that fails a
// check is dropped and reading resumes at the next "8=FIX".
class FixFrameReader {
public:
    enum class Status { Frame, NeedMore, Dropped, TooLong };

    explicit FixFrameReader(int maxFrameBytes = 64 * 1024) : maxFrameBytes_(maxFrameBytes) {}

    void append(const QByteArray& bytes) { append(bytes.constData(), bytes.size()); }
    void append(const char* data, qsizetype size);
    void clear() {
        buffer_.clear();
        head_ = 0;
    }
    qsizetype buffered() const { return buffer_.size() - head_; }

    // Frame: *frame holds the next checked frame. Dropped: a garbled frame was thrown away
    // (*why says what was wrong); call again. TooLong: the stream declares or holds a frame
    // longer than the limit; the caller should drop the link.
    Status next(QByteArray* frame, QByteArray* why = nullptr);

private:
    void consume(qsizetype n) { head_ += n; }

    // Frames are read from head_ on; the consumed front is dropped only when appending, so a
    // burst of frames costs no copy per frame.
    QByteArray buffer_;
    qsizetype head_ = 0;
    int maxFrameBytes_;
};

} // namespace quorvane::fix
