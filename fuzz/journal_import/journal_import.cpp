// Fuzzes the reading of another platform's export, the outside input a trader drops into the
// watched folder: the delimiter guess, the field splitter, detection, column resolution and the
// row parser under every preset and the generic reader in every date format. Splitting never invents or loses a character outside quotes,
// and every fill the parser accepts is a real one: a time, a symbol, a side, a whole positive
// quantity, a positive finite price, a fee of zero or more and a key. The bytes are read in
// whatever encoding they come in, and a NUL byte refuses them; read a few bytes at a time and
// split as the pieces arrive, as a large export is, they give the same text and the same rows.
#include <QCoreApplication>
#include <QString>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "journal/import/journal_import.h"

using namespace quorvane;
using namespace quorvane::journal_import;

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

void checkFills(const ParsedRows& p, int dataRows) {
    check(p.filtered >= 0 && p.bad >= 0 && p.fills.size() + p.filtered + p.bad <= dataRows);
    check(p.distinctSides >= 0 && p.distinctSides <= 2 && p.sideWords.size() <= 5);
    check(p.fractionalRows.size() <= p.bad);
    for (const TradeStore::ImportedFill& f : p.fills) {
        check(f.timeMs > 0 && !f.symbol.isEmpty() && f.qty >= 1);
        check(f.side == QLatin1String("BUY") || f.side == QLatin1String("SELL"));
        check(f.price > 0 && std::isfinite(f.price) && f.fee >= 0 && std::isfinite(f.fee));
        check(!f.importKey.isEmpty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The bytes as the reader takes them: UTF-8, UTF-16 by its mark, or Windows-1252; a file
    // that is refused (a NUL byte) says which row and yields no text at all.
    QString text;
    QString why;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (decodeExportBytes(bytes, &text, &why) == ExportDecoding::Refused) {
        check(!why.isEmpty());
        return 0;
    }
    check(!text.contains(QChar(0)) && !text.startsWith(QChar(0xFEFF)));
    const QChar delimiter = detectDelimiter(text);
    check(delimiter == QLatin1Char(',') || delimiter == QLatin1Char(';') || delimiter == QLatin1Char('\t'));
    const CsvRows rows = parseCsvText(text, delimiter);
    {
        ExportTextReader pieces(4 + size % 7);
        check(pieces.openBytes(bytes, nullptr));
        QString head;
        check(detectDelimiter(pieces, &head) == delimiter);
        QString joined = head;
        CsvRowSplitter split(
            [&](QString* piece) {
                if (!head.isNull()) {
                    *piece = std::exchange(head, QString());
                    return true;
                }
                if (!pieces.next(piece))
                    return false;
                joined += *piece;
                return true;
            },
            delimiter);
        CsvRows splitRows;
        QStringList row;
        while (split.next(&row))
            splitRows << row;
        check(joined == text && splitRows == rows);
    }
    qsizetype kept = 0;
    for (const QStringList& row : rows) {
        check(!row.isEmpty());
        for (const QString& cell : row)
            kept += cell.size();
    }
    // Fields hold the text less its delimiters, quotes and line ends, never more.
    check(kept <= text.size());
    if (rows.isEmpty())
        return 0;
    detectReject(rows.first());
    looksLikeHeader(rows.first());
    if (const ImportPreset* p = detectPreset(rows.first()))
        checkFills(parsePresetRows(rows, 1, *p, resolveColumns(*p, rows.first()), QTimeZone::utc(), delimiter == ';'),
                   int(rows.size()) - 1);
    // Every preset over the same rows, as a trader choosing one by hand would.
    for (const ImportPreset& p : presets())
        checkFills(parsePresetRows(rows, 0, p, resolveColumns(p, rows.first()), QTimeZone(), false), int(rows.size()));
    // The generic reader with the first six columns in every date format: the same guarantees.
    for (int format = 0; format <= 6; ++format) {
        const GenericColumns columns{0, 1, 2, 3, 4, 5, GenericDateFormat(format), delimiter == ';'};
        checkFills(parseGenericRows(rows, 0, columns), int(rows.size()));
    }
    for (const QStringList& row : rows)
        for (const QString& cell : row) {
            parseEpochMs(cell);
            const QString n = cleanNumber(cell, true);
            check(n.size() <= cell.size());
        }
    return 0;
}
