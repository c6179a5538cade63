// FIX 4.4 frames for the broker session.
#include "trading/fix/FixFrame.h"

#include <QLatin1StringView>

#include <cstdio>
#include <cstdlib>

namespace quorvane::fix {

namespace {

// Each byte is taken as unsigned: with a signed char, bytes from 0x80 up would be subtracted. For
// example "8=" gives 56 + 61 = 117. Wrapping of the sum would do no harm, as 2^32 is a multiple of
// 256.
int fixFrameByteSum(const char* data, qsizetype size) {
    unsigned sum = 0;
    for (qsizetype i = 0; i < size; ++i)
        sum += static_cast<unsigned char>(data[i]);
    return static_cast<int>(sum % 256);
}

// Expects 0 to 255, the range of the byte sum. CheckSum is always three digits, so 7 becomes
// "007"; the fourth byte of the buffer is for the terminating null.
QByteArray fixFrameThreeDigits(int value) {
    char text[4];
    std::snprintf(text, sizeof text, "%03d", value);
    return QByteArray(text, 3);
}

// Stricter than Qt's number parsing, which also accepts a sign: "+5" and "-1" are refused here,
// and so is empty text.
bool fixFrameAllDigits(const QByteArray& text) {
    if (text.isEmpty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

// Tags 8, 9, 35 and 10 are written here, so the fields must not contain them. Values go in as they
// are and must hold no SOH, which would end the field early. BodyLength counts from "35=" through
// the last delimiter before "10=": type "0" with field 34=5 gives 5 + 5 = 10.
QByteArray buildFixFrame(const QByteArray& msgType, const FieldList& fields) {
    // Written in one buffer sized up front: a field may be the Logon's password, and a body built
    // apart (or a buffer grown on the way) would leave a copy of it in the heap when freed.
    qsizetype bodySize = 3 + msgType.size() + 1;
    for (const auto& [tag, value] : fields)
        bodySize += QByteArray::number(tag).size() + 1 + value.size() + 1;
    const QByteArray length = QByteArray::number(bodySize);
    QByteArray frame;
    // "8=FIX.4.4|9=" and its delimiter, the body, then "10=nnn|".
    frame.reserve(12 + length.size() + 1 + bodySize + 7);
    frame.append("8=FIX.4.4").append(kSoh).append("9=").append(length).append(kSoh);
    frame.append("35=").append(msgType).append(kSoh);
    for (const auto& [tag, value] : fields)
        frame.append(QByteArray::number(tag)).append('=').append(value).append(kSoh);
    // Taken before the trailer is added, because CheckSum covers all bytes up to and including the
    // delimiter in front of "10=".
    const int sum = fixFrameByteSum(frame.constData(), frame.size());
    frame.append("10=").append(fixFrameThreeDigits(sum)).append(kSoh);
    return frame;
}

// Keeps the order and repeated tags, which rebuilding a frame depends on. A value may itself
// contain "=", since the split is at the first one, and a last field without its delimiter is
// still taken.
FieldList parseFixFieldList(const QByteArray& frame) {
    FieldList out;
    qsizetype at = 0;
    while (at < frame.size()) {
        const qsizetype eq = frame.indexOf('=', at);
        if (eq < 0)
            break;
        qsizetype end = frame.indexOf(kSoh, eq + 1);
        if (end < 0)
            end = frame.size();
        bool ok = false;
        const int tag = QByteArrayView(frame.constData() + at, eq - at).toInt(&ok);
        if (ok)
            out.append({tag, frame.mid(eq + 1, end - eq - 1)});
        at = end + 1;
    }
    return out;
}

FieldTable parseFixFields(const QByteArray& frame) {
    FieldTable out;
    for (const auto& [tag, value] : parseFixFieldList(frame))
        out.insert(tag, value);
    return out;
}

// Returns 0 for a field that is absent, empty, not all digits or too large for 64 bits. FIX
// sequence numbers start at 1, so 0 can stand for "none".
uint64_t fieldAsSeq(const FieldTable& fields, int tag) {
    const auto it = fields.constFind(tag);
    if (it == fields.constEnd())
        return 0;
    const QByteArray text = it->trimmed();
    if (!fixFrameAllDigits(text))
        return 0;
    bool ok = false;
    const qulonglong v = text.toULongLong(&ok);
    return ok ? v : 0;
}

// On false the target is left untouched, so a default set by the caller survives. A null target
// just tests whether the field holds a number.
bool fieldAsDouble(const FieldTable& fields, int tag, double* out) {
    const auto it = fields.constFind(tag);
    if (it == fields.constEnd())
        return false;
    const QByteArray text = it->trimmed();
    if (text.isEmpty())
        return false;
    bool ok = false;
    const double v = text.toDouble(&ok); // C locale, whole text
    if (!ok)
        return false;
    if (out)
        *out = v;
    return true;
}

// Changes MsgSeqNum in place and then mends BodyLength and CheckSum, leaving the other fields and
// their order alone. Without a delimited tag 34 the frame comes back unchanged.
QByteArray reframeWithSeq(const QByteArray& frame, uint64_t seq) {
    // The leading delimiter ties each search to the start of a field, so "34=" is not found inside
    // "134=".
    static const QByteArray k34 = QByteArray(1, kSoh) + "34=";
    static const QByteArray k9 = QByteArray(1, kSoh) + "9=";
    static const QByteArray k10 = QByteArray(1, kSoh) + "10=";
    const qsizetype at34 = frame.indexOf(k34);
    if (at34 < 0)
        return frame;
    const qsizetype valueStart = at34 + k34.size();
    const qsizetype valueEnd = frame.indexOf(kSoh, valueStart);
    if (valueEnd < 0)
        return frame;
    QByteArray out = frame;
    out.replace(valueStart, valueEnd - valueStart, QByteArray::number(static_cast<qulonglong>(seq)));

    const qsizetype at9 = out.indexOf(k9);
    const qsizetype p9 = at9 < 0 ? -1 : out.indexOf(kSoh, at9 + k9.size());
    const qsizetype p10 = out.indexOf(k10);
    if (at9 < 0 || p9 < 0 || p10 < 0 || p10 < p9)
        return out;
    // p9 is the delimiter after BodyLength and p10 the one before "10=", so the difference counts
    // the body including its last delimiter. Going from number 9 to 10 raises it by one.
    out.replace(at9 + k9.size(), p9 - at9 - k9.size(), QByteArray::number(p10 - p9));
    // Searched again because the new BodyLength may have more or fewer digits, as from 99 to 100,
    // which moves the trailer.
    const qsizetype p = out.indexOf(k10);
    const int sum = fixFrameByteSum(out.constData(), p + 1);
    QByteArray result = out.left(p);
    result.append(kSoh).append("10=").append(fixFrameThreeDigits(sum)).append(kSoh);
    return result;
}

// Rebuilds the message under a new identity, number and time. The old values of those tags are
// dropped, the new ones go first, and the remaining fields follow in their old order. Without a
// MsgType the result is empty, which the caller has to check for.
QByteArray restampHeader(const QByteArray& frame, const QByteArray& sender, const QByteArray& target, uint64_t seq,
                         const QByteArray& sendingTime) {
    const FieldList all = parseFixFieldList(frame);
    QByteArray msgType;
    FieldList rest;
    rest.reserve(all.size());
    for (const auto& field : all) {
        switch (field.first) {
        case 8:
        case 9:
        case 10:
        case 49:
        case 56:
        case 34:
        case 52:
            break;
        case 35:
            if (msgType.isEmpty())
                msgType = field.second;
            break;
        default:
            rest.append(field);
        }
    }
    if (msgType.isEmpty())
        return {};
    FieldList fields{
        {49, sender}, {56, target}, {34, QByteArray::number(static_cast<qulonglong>(seq))}, {52, sendingTime}};
    fields.append(rest);
    return buildFixFrame(msgType, fields);
}

// The extra fields go after the existing ones, and sequence number and header values stay as they
// were. Length and checksum can't be kept, so the frame is built anew around its first tag 35.
QByteArray appendFields(const QByteArray& frame, const FieldList& extra) {
    const FieldList all = parseFixFieldList(frame);
    QByteArray msgType;
    FieldList body;
    for (const auto& field : all) {
        if (field.first == 8 || field.first == 9 || field.first == 10)
            continue;
        if (field.first == 35 && msgType.isEmpty()) {
            msgType = field.second;
            continue;
        }
        body.append(field);
    }
    body.append(extra);
    return buildFixFrame(msgType, body);
}

// Tag 554 is the Logon password; the fixed mask hides its length too. The match is made at the
// start of a field, so "1554=" or a value containing "554=" is left as it is.
QByteArray frameForLog(const QByteArray& frame) {
    QByteArray out;
    out.reserve(frame.size());
    qsizetype at = 0;
    while (at < frame.size()) {
        qsizetype end = frame.indexOf(kSoh, at);
        if (end < 0)
            end = frame.size();
        const QByteArrayView field(frame.constData() + at, end - at);
        if (field.startsWith("554="))
            out.append("554=***");
        else
            out.append(field.data(), field.size());
        if (end < frame.size())
            out.append('|');
        at = end + 1;
    }
    return out;
}

// Bytes already passed over are removed here rather than in next(), so taking several frames from
// one read costs a single move of the buffer.
void FixFrameReader::append(const char* data, qsizetype size) {
    if (head_ > 0) {
        buffer_.remove(0, head_);
        head_ = 0;
    }
    buffer_.append(data, size);
}

// Frame and Dropped both mean more may be waiting, so call again; NeedMore asks for another
// append(). TooLong consumes nothing, so calling again gives the same answer and the caller can't
// read on past it.
FixFrameReader::Status FixFrameReader::next(QByteArray* frame, QByteArray* why) {
    static const QByteArray kBegin("8=FIX");
    static const QByteArray kHeader = QByteArray("8=FIX.4.4") + kSoh + "9=";
    const qsizetype start = buffer_.indexOf(kBegin, head_);
    if (start < 0) {
        // Keep a tail that could still become "8=FIX" with the next read.
        const qsizetype keep = kBegin.size() - 1;
        // With "xx8=FI" in the buffer the last four bytes stay, and an "X" in the next read
        // completes the mark.
        if (buffer_.size() - head_ > keep)
            head_ = buffer_.size() - keep;
        return Status::NeedMore;
    }
    head_ = start;
    const char* d = buffer_.constData() + head_;
    const qsizetype avail = buffer_.size() - head_;
    auto dropOne = [&](const char* reason) {
        if (why)
            *why = reason;
        // Only one byte is skipped, not the announced length: a wrong BodyLength could otherwise
        // swallow a good frame that starts inside it.
        consume(1); // resume at the next "8=FIX"
        return Status::Dropped;
    };
    if (avail < kHeader.size())
        return Status::NeedMore;
    if (QByteArrayView(d, kHeader.size()) != QByteArrayView(kHeader))
        return dropOne("BeginString is not FIX.4.4");
    const qsizetype lenStart = kHeader.size();
    const qsizetype lenEndAbs = buffer_.indexOf(kSoh, head_ + lenStart);
    if (lenEndAbs < 0) {
        // Nine digits may still be waiting for their delimiter; a tenth byte without one can't
        // become a valid length.
        if (avail - lenStart > 9)
            return dropOne("BodyLength unreadable");
        return Status::NeedMore;
    }
    const qsizetype lenEnd = lenEndAbs - head_;
    const QByteArray lenText(d + lenStart, lenEnd - lenStart);
    // The cap of nine digits keeps the sums below from overflowing, even with a 32-bit size.
    if (!fixFrameAllDigits(lenText) || lenText.size() > 9)
        return dropOne("BodyLength unreadable");
    const qsizetype bodyLen = lenText.toLongLong();
    // With "9=10" the delimiter after the length is at offset 14, the trailer starts at 14 + 1 +
    // 10 = 25, and the frame is 32 bytes long.
    const qsizetype trailerAt = lenEnd + 1 + bodyLen;
    const qsizetype total = trailerAt + 7; // "10=nnn" SOH
    // Checked before waiting for the rest, so a huge announced length is refused at once instead
    // of filling the buffer.
    if (total > maxFrameBytes_) {
        if (why)
            *why = "frame longer than the limit";
        return Status::TooLong;
    }
    if (avail < total)
        return Status::NeedMore;
    if (d[trailerAt - 1] != kSoh || d[trailerAt] != '1' || d[trailerAt + 1] != '0' || d[trailerAt + 2] != '=' ||
        d[total - 1] != kSoh)
        return dropOne("BodyLength does not end at the trailer");
    const QByteArray sumText(d + trailerAt + 3, 3);
    if (!fixFrameAllDigits(sumText) || sumText.toInt() != fixFrameByteSum(d, trailerAt))
        return dropOne("CheckSum does not match the bytes");
    // Copied before consuming, since d points into the reader's own buffer.
    if (frame)
        *frame = QByteArray(d, total);
    consume(total);
    return Status::Frame;
}

} // namespace quorvane::fix
