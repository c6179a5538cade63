// The text of an export in whatever encoding the platform or the spreadsheet wrote it: UTF-8,
// UTF-16 in either byte order (told by its byte-order mark), or, for bytes that are not UTF-8,
// Windows-1252, the code page spreadsheets save "CSV" in. A NUL byte is no text at all.
#include "journal/import/journal_import.h"

#include <QStringDecoder>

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

bool decodeStrict(QStringConverter::Encoding e, QByteArrayView bytes, QString* out) {
    QStringDecoder decoder(e, QStringConverter::Flag::Stateless);
    *out = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace

ExportDecoding decodeExportBytes(const QByteArray& bytes, QString* text, QString* error) {
    QString t;
    ExportDecoding how = ExportDecoding::Utf8;
    const QByteArrayView all(bytes);
    if (all.startsWith("\xEF\xBB\xBF")) {
        if (!decodeStrict(QStringConverter::Utf8, all.sliced(3), &t))
            t = fromWindows1252(all.sliced(3));
    } else if (all.startsWith("\xFF\xFE") || all.startsWith("\xFE\xFF")) {
        how = all.startsWith("\xFF\xFE") ? ExportDecoding::Utf16Le : ExportDecoding::Utf16Be;
        if (!decodeStrict(how == ExportDecoding::Utf16Le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                          all.sliced(2), &t)) {
            if (error)
                *error = QStringLiteral("it is not valid UTF-16 text.");
            return ExportDecoding::Refused;
        }
    } else if (!decodeStrict(QStringConverter::Utf8, all, &t)) {
        how = ExportDecoding::Windows1252;
        t = fromWindows1252(all);
    }
    // A NUL is never part of an export's text; named by its line, a header being line 1.
    if (const qsizetype nul = t.indexOf(QChar(0)); nul >= 0) {
        const qsizetype line = QStringView(t).first(nul).count(QLatin1Char('\n')) + 1;
        if (error)
            *error = QStringLiteral("row %1 holds a NUL byte; an export is text without any.").arg(line);
        return ExportDecoding::Refused;
    }
    if (t.startsWith(QChar(0xFEFF)))
        t.remove(0, 1);
    if (text)
        *text = std::move(t);
    return how;
}

} // namespace quorvane::journal_import
