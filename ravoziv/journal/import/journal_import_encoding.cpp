// The text of an export in whatever encoding the platform or the spreadsheet wrote it: UTF-8,
// UTF-16 in either byte order (told by its byte-order mark), or, for bytes that are not UTF-8,
// Windows-1252, the code page spreadsheets save "CSV" in. A NUL byte is no text at all. The
// bytes are read a piece at a time: once through to tell the encoding (one stray byte at the
// end of a file decides how the first line reads) and to refuse a file that is no text, then
// again to hand out the text.
#include "journal/import/journal_import.h"

#include "core/StoredFile.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <cstring>
#include <optional>
#include <utility>

namespace quorvane::journal_import {

namespace {

// Windows-1252 at 0x80 to 0x9F, where it differs from Latin-1; 0 marks the five unassigned
// bytes, which keep their Latin-1 control character.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

QString fromWindows1252(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        const char16_t high = b >= 0x80 && b <= 0x9F ? kCp1252High[b - 0x80] : 0;
        *d++ = QChar(high ? high : char16_t(b));
    }
    return out;
}

// How much of `bytes` may be decoded on its own when more bytes follow: everything up to a
// sequence that the end of the piece cuts, which is carried into the next piece. Decoded piece
// by piece, the bytes give exactly what they give decoded whole.
qsizetype utf8Whole(QByteArrayView bytes) {
    const qsizetype n = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= n; ++back) {
        const auto c = static_cast<unsigned char>(bytes[n - back]);
        if ((c & 0xC0) == 0x80)
            continue; // a continuation byte: look further back for its lead
        if (c < 0x80)
            return n;
        const qsizetype length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        return length > back ? n - back : n;
    }
    return n;
}

// The first bytes of a file read as UTF-16 of one byte order: the text's characters are Latin
// (every unit's high byte zero, its low byte not), as an export's header is.
bool looksLikeUtf16WithoutMark(QByteArrayView head) {
    const qsizetype pairs = std::min<qsizetype>(head.size(), 16) / 2;
    if (pairs < 2)
        return false;
    for (const int high : {0, 1}) {
        bool every = true;
        for (qsizetype i = 0; i < pairs && every; ++i)
            every = head[2 * i + high] == 0 && head[2 * i + 1 - high] != 0;
        if (every)
            return true;
    }
    return false;
}

qsizetype utf16Whole(QByteArrayView bytes, bool littleEndian) {
    qsizetype n = bytes.size() & ~qsizetype(1);
    if (n >= 2) {
        const auto lo = static_cast<unsigned char>(bytes[n - (littleEndian ? 2 : 1)]);
        const auto hi = static_cast<unsigned char>(bytes[n - (littleEndian ? 1 : 2)]);
        const char16_t unit = char16_t(hi << 8 | lo);
        if (unit >= 0xD800 && unit <= 0xDBFF)
            n -= 2; // a high surrogate waits for its low half
    }
    return n;
}

} // namespace

struct ExportTextReader::State {
    enum class Body { Utf8, Windows1252, Utf16Le, Utf16Be };
    qsizetype chunk;
    StoredFileReader file;
    bool inMemory = false;
    QByteArray memory;
    qsizetype memoryAt = 0;
    QString path;

    ExportDecoding how = ExportDecoding::Utf8;
    Body body = Body::Utf8;
    qsizetype markBytes = 0;
    qsizetype bodyBytes = 0; // after the mark
    qsizetype lineFeeds = 0;

    QByteArray buffer;
    QByteArray carry;
    std::optional<QStringDecoder> decoder;
    bool leadingChecked = false;
    bool ended = false;
    QString error;

    explicit State(qsizetype c) : chunk(std::max<qsizetype>(4, c)), buffer(chunk, Qt::Uninitialized) {}

    // Up to one chunk of bytes; 0 at the end, -1 on a failure.
    qint64 readBytes() {
        if (inMemory) {
            const qsizetype n = std::min(chunk, memory.size() - memoryAt);
            std::memcpy(buffer.data(), memory.constData() + memoryAt, size_t(n));
            memoryAt += n;
            return n;
        }
        return file.read(buffer.data(), chunk, &error);
    }
    bool restart() {
        memoryAt = 0;
        if (!inMemory && !file.rewind(&error))
            return false;
        return true;
    }
    // The first read: mark, encoding, NUL, line feeds. The reason alone on a refusal.
    bool probe(QString* why, bool* refusedText);
    // The bytes after the mark once through: whether they are valid in the body's encoding,
    // their line feeds, and the line of the first NUL (-1 when none).
    bool probeBody(bool* valid, qsizetype* nulLine);
    bool startText();
};

bool ExportTextReader::State::startText() {
    carry.clear();
    leadingChecked = false;
    ended = false;
    decoder.reset();
    if (!restart())
        return false;
    // The mark is skipped once: the bytes are read from just after it.
    if (markBytes > 0) {
        carry.clear();
        qsizetype skipped = 0;
        while (skipped < markBytes) {
            const qint64 n = readBytes();
            if (n <= 0)
                return n == 0;
            const qsizetype take = std::min<qsizetype>(markBytes - skipped, n);
            skipped += take;
            if (take < n)
                carry = QByteArray(buffer.constData() + take, n - take);
        }
    }
    switch (body) {
    case Body::Utf8:
        decoder.emplace(QStringConverter::Utf8);
        break;
    case Body::Utf16Le:
        decoder.emplace(QStringConverter::Utf16LE);
        break;
    case Body::Utf16Be:
        decoder.emplace(QStringConverter::Utf16BE);
        break;
    case Body::Windows1252:
        break;
    }
    return true;
}

bool ExportTextReader::State::probeBody(bool* valid, qsizetype* nulLine) {
    const bool utf16 = body != Body::Utf8;
    const bool littleEndian = body == Body::Utf16Le;
    QStringDecoder check(utf16 ? (littleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE)
                               : QStringConverter::Utf8,
                         QStringConverter::Flag::Stateless);
    QString text;
    *valid = true;
    *nulLine = -1;
    // Each piece is checked up to the sequence its end cuts, which goes with the next piece;
    // what the file's end cuts is checked alone, as the last bytes of the whole file would be.
    const auto checkBytes = [&](QByteArrayView bytes) {
        text.resize(check.requiredSpace(bytes.size()));
        QChar* end = check.appendToBuffer(text.data(), bytes);
        text.truncate(end - text.constData());
        *valid = *valid && !check.hasError();
        if (utf16 && *nulLine < 0) {
            const qsizetype nul = text.indexOf(QChar(0));
            lineFeeds += QStringView(text).first(nul >= 0 ? nul : text.size()).count(QLatin1Char('\n'));
            if (nul >= 0)
                *nulLine = lineFeeds + 1;
        }
    };
    // In UTF-8 and in Windows-1252 alike a NUL character is a zero byte and a line feed is 0x0A,
    // so the bytes are counted as they are read; true once a NUL refuses a byte-encoded file
    // whatever its encoding (the rest need not be read).
    const auto nulAmong = [&](QByteArrayView fresh) {
        if (!utf16 && *nulLine < 0) {
            const qsizetype nul = fresh.indexOf('\0');
            lineFeeds += fresh.first(nul >= 0 ? nul : fresh.size()).count('\n');
            if (nul >= 0)
                *nulLine = lineFeeds + 1;
        }
        return !utf16 && *nulLine >= 0;
    };
    // What the mark's read held after the mark is the body's first bytes, read like any other:
    // a small marked export is all there.
    QByteArray pending = std::exchange(carry, {});
    bodyBytes = pending.size();
    if (nulAmong(pending))
        return true;
    for (;;) {
        const qint64 n = readBytes();
        if (n < 0)
            return false;
        if (n == 0)
            break;
        const QByteArrayView fresh(buffer.constData(), n);
        bodyBytes += n;
        if (nulAmong(fresh))
            return true;
        // Bytes that are not UTF-8 once make the whole file Windows-1252: what is left is only
        // searched for a NUL.
        if (!*valid && !utf16)
            continue;
        pending.append(fresh);
        const qsizetype whole = utf16 ? utf16Whole(pending, littleEndian) : utf8Whole(pending);
        checkBytes(QByteArrayView(pending).first(whole));
        pending.remove(0, whole);
        // Text that is not UTF-16 is refused as such, whatever else it holds.
        if (utf16 && !*valid)
            return true;
    }
    if (!pending.isEmpty() && (*valid || utf16))
        checkBytes(pending);
    return true;
}

bool ExportTextReader::State::probe(QString* why, bool* refusedText) {
    const auto refuse = [&](const QString& text) {
        if (why)
            *why = text;
        if (refusedText)
            *refusedText = true;
        return false;
    };
    if (!restart())
        return false;
    carry.clear();
    lineFeeds = 0;
    // The mark, and enough of what follows to tell UTF-16 that has none: the first bytes,
    // however the pieces fall.
    QByteArray head;
    while (head.size() < 16) {
        const qint64 n = readBytes();
        if (n < 0)
            return false;
        if (n == 0)
            break;
        head.append(buffer.constData(), n);
    }
    const QByteArrayView first(head);
    markBytes = 0;
    how = ExportDecoding::Utf8;
    body = Body::Utf8;
    if (first.startsWith("\xEF\xBB\xBF")) {
        markBytes = 3;
    } else if (first.startsWith("\xFF\xFE") || first.startsWith("\xFE\xFF")) {
        markBytes = 2;
        how = first.startsWith("\xFF\xFE") ? ExportDecoding::Utf16Le : ExportDecoding::Utf16Be;
        body = how == ExportDecoding::Utf16Le ? Body::Utf16Le : Body::Utf16Be;
    }
    if (!startText())
        return false;
    bool valid = true;
    qsizetype nulLine = -1;
    if (!probeBody(&valid, &nulLine))
        return false;
    if (body == Body::Utf8 && !valid) {
        // A mark said UTF-8, but the bytes are not: they are read as a spreadsheet writes them,
        // and the file still counts as marked UTF-8.
        body = Body::Windows1252;
        if (markBytes == 0)
            how = ExportDecoding::Windows1252;
    } else if (!valid) {
        return refuse(QStringLiteral("it is not valid UTF-16 text."));
    }
    // A NUL is never part of an export's text; named by its line, a header being line 1. Text
    // whose every other byte is zero from the start is UTF-16 whose mark was left out.
    if (nulLine >= 0 && markBytes == 0 && looksLikeUtf16WithoutMark(first))
        return refuse(QStringLiteral("it looks like UTF-16 text without a byte-order mark; save it again as UTF-8, "
                                     "or as UTF-16 with its mark."));
    if (nulLine >= 0)
        return refuse(QStringLiteral("row %1 holds a NUL byte; an export is text without any.").arg(nulLine));
    return startText();
}

ExportTextReader::ExportTextReader(qsizetype chunkBytes) : s_(std::make_unique<State>(chunkBytes)) {}

ExportTextReader::~ExportTextReader() = default;

bool ExportTextReader::open(const QString& path, QString* error, bool* refusedText) {
    if (refusedText)
        *refusedText = false;
    s_->inMemory = false;
    s_->path = path;
    s_->error.clear();
    QString why;
    const StoredFileRead r = s_->file.open(path, kMaxExportBytes, &why);
    if (r != StoredFileRead::Ok) {
        s_->error = r == StoredFileRead::Missing
                        ? QStringLiteral("There is no file at %1.").arg(QFileInfo(path).fileName())
                        : why;
        if (error)
            *error = s_->error;
        return false;
    }
    bool refused = false;
    QString reason;
    if (!s_->probe(&reason, &refused)) {
        s_->error = refused ? QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), reason) : s_->error;
        if (refusedText)
            *refusedText = refused;
        if (error)
            *error = s_->error;
        s_->ended = true;
        return false;
    }
    return true;
}

bool ExportTextReader::openBytes(const QByteArray& bytes, QString* error) {
    s_->inMemory = true;
    s_->memory = bytes;
    s_->error.clear();
    QString reason;
    if (!s_->probe(&reason, nullptr)) {
        s_->error = reason;
        if (error)
            *error = reason;
        s_->ended = true;
        return false;
    }
    return true;
}

ExportDecoding ExportTextReader::decoding() const { return s_->how; }

qsizetype ExportTextReader::lineFeeds() const { return s_->lineFeeds; }

QString ExportTextReader::error() const { return s_->error; }

bool ExportTextReader::rewind() { return s_->startText(); }

bool ExportTextReader::next(QString* piece) {
    State& s = *s_;
    piece->clear();
    if (s.ended)
        return false;
    // What the mark's read held after the mark is a piece of its own: no piece is longer than
    // one read of the file.
    const qint64 n = s.carry.isEmpty() ? s.readBytes() : 0;
    if (n < 0) {
        s.ended = true;
        return false;
    }
    const QByteArrayView bytes(s.buffer.constData(), n);
    if (n == 0 && s.carry.isEmpty()) {
        s.ended = true;
        // Decoded whole, UTF-16 that ends in half a unit ends in a replacement character; the
        // decoder that read it a piece at a time still holds that half. Nothing else can be
        // left in it: the first read found no cut sequence in a file it accepted.
        const bool utf16 = s.body == State::Body::Utf16Le || s.body == State::Body::Utf16Be;
        if (utf16 && s.bodyBytes % 2 == 1) {
            *piece = QString(QChar(QChar::ReplacementCharacter));
            return true;
        }
        return false;
    }
    QByteArray joined = std::exchange(s.carry, {});
    joined.append(bytes);
    if (s.body == State::Body::Windows1252) {
        *piece = fromWindows1252(joined);
    } else {
        // One decoder for the whole text: a sequence a piece cuts continues in the next, and a
        // mark is taken as one only at the start, exactly as the whole file decodes.
        QString text(s.decoder->requiredSpace(joined.size()), Qt::Uninitialized);
        QChar* end = s.decoder->appendToBuffer(text.data(), joined);
        text.truncate(end - text.constData());
        *piece = std::move(text);
    }
    if (!s.leadingChecked && !piece->isEmpty()) {
        s.leadingChecked = true;
        if (piece->startsWith(QChar(0xFEFF)))
            piece->remove(0, 1);
    }
    return true;
}

ExportDecoding decodeExportBytes(const QByteArray& bytes, QString* text, QString* error) {
    // The whole buffer as one piece: the same decoding the file reader does piece by piece.
    ExportTextReader reader(std::max<qsizetype>(bytes.size(), 4));
    QString why;
    if (!reader.openBytes(bytes, &why)) {
        if (error)
            *error = why;
        return ExportDecoding::Refused;
    }
    QString all;
    QString piece;
    while (reader.next(&piece))
        all += piece;
    if (text)
        *text = std::move(all);
    return reader.decoding();
}

bool readExportText(const QString& path, QString* text, QString* error, bool* refusedText) {
    ExportTextReader reader;
    if (!reader.open(path, error, refusedText))
        return false;
    QString all;
    QString piece;
    while (reader.next(&piece))
        all += piece;
    if (!reader.error().isEmpty()) {
        if (error)
            *error = reader.error();
        return false;
    }
    if (text)
        *text = std::move(all);
    return true;
}

} // namespace quorvane::journal_import
