// Reading another platform's trade export into journal fills: the text split into rows, the
// preset recognised (or the export refused), the columns resolved, the rows parsed into fills
// with a de-duplication key each, and a preview of the round trips they make. Pure functions,
// safe on any thread; the callers (the watched folder, the import dialog) read the file, call
// them in that order and hand the fills to TradeStore::importFills.
#pragma once

#include "journal/TradeStore.h"
#include "journal/import/ImportPreset.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTime>
#include <QTimeZone>

#include <memory>

namespace quorvane::journal_import {

using CsvRows = QList<QStringList>;

// Column indexes into a header row, -1 when absent.
struct ColumnMap {
    int time = -1;
    int timeFallback = -1;
    int symbol = -1;
    int side = -1;
    int quantity = -1;
    int price = -1;
    int commission = -1;
    int fees = -1;
    int account = -1;
    int execId = -1;
    int orderId = -1;
    int multiplier = -1;
    int activity = -1;
    int required = -1;
};

struct ParsedRows {
    QList<TradeStore::ImportedFill> fills; // accepted, in row order
    int filtered = 0;                      // dropped by the row-kind filter or the required column
    int bad = 0;                           // passed the filters but gave no valid fill
    int multiplierMismatches = 0;          // futures whose file multiplier differs from the table
    int distinctSides = 0;
    QStringList sideWords; // the first five different raw side cells of accepted fills
    // Rows refused for a quantity that is not whole (1-based row numbers of the split file,
    // the header being row 1); they are in `bad` too. A fill is never rounded to a size that
    // was not traded.
    QList<int> fractionalRows;
};

struct FifoPreview {
    int roundTrips = 0; // times a position returned to flat
    int neverFlat = 0;  // account-and-symbol keys left open
};

// The largest export read; larger files are refused with a reason.
inline constexpr qint64 kMaxExportBytes = 512LL * 1024 * 1024;

// How an export's bytes were read as text.
enum class ExportDecoding { Utf8, Utf16Le, Utf16Be, Windows1252, Refused };

// An export's bytes as text without its byte-order mark: UTF-8 (with or without a mark), UTF-16
// LE or BE by its mark, else Windows-1252 for bytes that are not UTF-8. A NUL byte refuses the
// file, `error` naming its row (the header is row 1).
ExportDecoding decodeExportBytes(const QByteArray& bytes, QString* text, QString* error);

// Reads an export as text (decodeExportBytes). A folder, device, pipe or file past
// kMaxExportBytes is refused; `error` is one sentence naming the file. `refusedText` is set
// when the file was read but its bytes are no export's text (a NUL byte).
bool readExportText(const QString& path, QString* text, QString* error, bool* refusedText = nullptr);

QString headerToken(const QString& cell);
// Semicolon, tab or comma, counted on the first line outside quotes.
QChar detectDelimiter(const QString& text);
// An export's text a row at a time, split as parseCsvText splits it: a large export is never
// held as rows as well as text. The text outlives the splitter.
class CsvRowSplitter {
public:
    CsvRowSplitter(const QString& text, QChar delimiter);
    // The next row that has a field; false at the end of the text.
    bool next(QStringList* row);

private:
    const QChar* data_;
    qsizetype size_;
    qsizetype at_ = 0;
    QChar delimiter_;
    qsizetype widest_ = 0; // rows of one file have about as many fields as the one before
};
CsvRows parseCsvText(const QString& text, QChar delimiter);
const RejectRule* detectReject(const QStringList& headerRow);
const ImportPreset* detectPreset(const QStringList& headerRow);
ColumnMap resolveColumns(const ImportPreset& preset, const QStringList& headerRow);
// Text ready for QString::toDouble: currency marks and grouping gone, the decimal mark a dot.
QString cleanNumber(const QString& cell, bool decimalCommaHint);
// The cell's number as QString::toDouble reads its cleaned text; plain decimal text, most of an
// export's cells, is read without Qt's locale machinery.
double readNumber(const QString& cell, bool decimalCommaHint, bool* ok);
// "BUY", "SELL" or empty; an empty cell takes the quantity's sign.
QString normalizeSide(const QString& cell, int quantitySign);
// True when no cell of the row reads as a number: the row is a header.
bool looksLikeHeader(const QStringList& row);

// A preset's date format read as digits and separators ("yyyy", "MM", "M", "dd", "d", "HH", "H",
// "h" with "AP", "mm", "ss", "z", "zzz"): false when the text does not fit or the format holds a
// section it does not know, and the caller asks Qt's parser.
bool readWallClockNumeric(QStringView text, QStringView format, QDate* date, QTime* time);
// ms since the epoch, 0 when the cell gives no time in 1990..2100.
qint64 parsePresetTime(const QString& cell, const ImportPreset& preset, const QTimeZone& zone);
ParsedRows parsePresetRows(const CsvRows& rows, int firstRow, const ImportPreset& preset, const ColumnMap& columns,
                           const QTimeZone& zone, bool decimalCommaHint);
// The same parse fed a row at a time (the watched folder's reader, straight from a
// CsvRowSplitter): what it keeps between rows is the fills and what they share (accounts,
// symbols), never the rows.
class PresetRowParser {
public:
    PresetRowParser(const ImportPreset& preset, const ColumnMap& columns, const QTimeZone& zone, bool decimalCommaHint);
    ~PresetRowParser();
    PresetRowParser(const PresetRowParser&) = delete;
    PresetRowParser& operator=(const PresetRowParser&) = delete;
    // Room for about this many fills at once, so a large file's list is not copied as it grows.
    void reserve(qsizetype rows);
    // `rowIndex` counts the split file's rows from 0, the header being row 0.
    void add(const QStringList& row, int rowIndex);
    ParsedRows finish();

private:
    struct State;
    std::unique_ptr<State> s_;
};
// 40 lower-case hex digits over account, symbol, time, side, quantity, price and order id. The
// n-th identical fill of one file (n from 1) carries n as well, so equal partial fills each
// book once and a file that grows keeps the keys of the rows it had.
QString syntheticImportKey(const TradeStore::ImportedFill& fill, int occurrence = 1);
// Gives every fill without a key its synthetic key, counting identical fills in list order.
void assignSyntheticKeys(QList<TradeStore::ImportedFill>* fills);
FifoPreview simulateFifo(QList<TradeStore::ImportedFill> fills);

// Any CSV of fills, read through six columns the trader points at the file.
// The import source every generic fill is booked under: generic fills carry synthetic keys
// too, so the same file imported twice books its fills once.
inline constexpr char kGenericCsvSource[] = "generic-csv";

// How a generic time cell is read: the import dialog's DATE FORMAT positions.
enum class GenericDateFormat : int {
    AutoDetect = 0,
    Iso8601 = 1,
    YearMonthDay = 2,
    UsMonthDayYear = 3,
    EuDayMonthYear = 4,
    DottedDayMonthYear = 5,
    UnixEpoch = 6,
};

struct GenericColumns {
    int time = -1; // column numbers from 0; -1 unmapped
    int symbol = -1;
    int side = -1;
    int quantity = -1;
    int price = -1;
    int fee = -1;
    GenericDateFormat dateFormat = GenericDateFormat::AutoDetect;
    bool decimalComma = false; // the file is ";"-separated
};

// Seconds (up to 11 digits) or milliseconds (12 or more) since the epoch, a fraction after a
// dot dropped; 0 unless the text is such a number of at least 9 digits in 1990..2100.
qint64 parseEpochMs(const QString& text);
// A time cell in the chosen format (texts without a zone in the machine's zone); 0 when none
// of the format's forms gives a time in 1990..2100.
qint64 parseGenericTime(const QString& text, GenericDateFormat format);
// Rows from `firstRow` on. A row of blank cells is passed over; a row that gives no complete
// fill is bad, a fractional quantity named in fractionalRows (never rounded). Every fill gets
// its synthetic key (the n-th identical fill counting itself).
ParsedRows parseGenericRows(const CsvRows& rows, int firstRow, const GenericColumns& columns);

} // namespace quorvane::journal_import
