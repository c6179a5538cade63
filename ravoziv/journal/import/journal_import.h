// Reading another platform's trade export into journal fills: the text split into rows, the
// preset recognised (or the export refused), the columns resolved, the rows parsed into fills
// with a de-duplication key each, and a preview of the round trips they make. Pure functions
// and single-owner classes, safe on any thread. A small export may be read whole (the list
// forms); the watched folder and the import dialog stream it instead (ExportTextReader,
// CsvRowSplitter, the row parsers and ExportFills), so that what an import holds at once is a
// piece of the text and a window of fills, however long the file is.
#pragma once

#include "journal/TradeStore.h"
#include "journal/import/ImportPreset.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTime>
#include <QTimeZone>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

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
    // was not traded. The first kFractionalRowsNamed are named; `fractional` counts them all.
    QList<int> fractionalRows;
    int fractional = 0;
    // Rows refused for an execution id a spreadsheet wrote in scientific notation ("1.23457E+15"
    // for 1234567890123456): the digits it dropped would make one id of many fills, and every
    // fill after the first would be taken for a duplicate. They are in `bad` too; named as the
    // fractional rows are, with the first such id as written.
    QList<int> shortenedIdRows;
    int shortenedIds = 0;
    QString firstShortenedId;
    // The other rows in `bad`: a time, symbol, side, quantity or price that does not read. Named
    // as the fractional rows are, so a fill left out of a trip is found in the file.
    QList<int> unreadableRows;
    int accepted = 0;  // fills parsed, taken or not
    QString firstSide; // the side of the first of them
    // A date that no month-first format of the preset reads but its day-first twin does (a
    // 13/01/2026 of a platform set to a British or European locale): the file writes its dates
    // day first. `dayFirst` says the rows were read so.
    bool dayFirstSeen = false;
    bool dayFirst = false;
    // A file not split by semicolons that writes its decimals with a comma ("2,10", "5.000,25"),
    // as a spreadsheet's tab-separated text does on a European desk, and holds a figure that
    // reads either way ("110,125"): read again with the comma as its decimal mark (`decimalComma`).
    bool decimalCommaProof = false;
    bool decimalCommaAmbiguity = false;
    bool decimalComma = false;
};

inline constexpr int kFractionalRowsNamed = 50;

// Row numbers as a list a sentence names ("4, 9, 12"), in the order given.
QString rowNumbers(const QList<int>& rows);
// Every row in `bad` that is named, in file order.
QList<int> refusedRows(const ParsedRows& counts);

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

// An export's text a piece at a time, decoded exactly as decodeExportBytes decodes the whole
// file. open() reads the bytes through once to learn how they are encoded (a byte that is not
// UTF-8 anywhere makes the whole file Windows-1252) and whether they are text at all (a NUL
// byte refuses the file by its row); next() then hands out the text a piece at a time.
class ExportTextReader {
public:
    static constexpr qsizetype kDefaultChunkBytes = 1 << 20;
    explicit ExportTextReader(qsizetype chunkBytes = kDefaultChunkBytes);
    ~ExportTextReader();
    ExportTextReader(const ExportTextReader&) = delete;
    ExportTextReader& operator=(const ExportTextReader&) = delete;

    // The file at `path`, refused as readExportText refuses it and with its sentences.
    bool open(const QString& path, QString* error, bool* refusedText = nullptr);
    // Bytes already in memory; `error` is the reason alone.
    bool openBytes(const QByteArray& bytes, QString* error);
    ExportDecoding decoding() const;
    // Line feeds in the text: a bound on its rows.
    qsizetype lineFeeds() const;
    // The next piece of the text, in order, the mark left out; false at the end of the text or
    // when the file could not be read again (error()).
    bool next(QString* piece);
    // Back to the start of the text.
    bool rewind();
    QString error() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

QString headerToken(const QString& cell);
// Semicolon, tab or comma, counted on the first line outside quotes.
QChar detectDelimiter(const QString& text);
// The same for text read a piece at a time: the pieces up to the end of the first line are
// read into `head`, which the caller splits before the rest.
QChar detectDelimiter(ExportTextReader& text, QString* head);
// An export's text a row at a time, split as parseCsvText splits it: a large export is never
// held as rows as well as text. Over a whole text (which outlives the splitter), or over text
// that arrives a piece at a time, of which it holds only the piece being split and a row that
// runs on into the next piece.
class CsvRowSplitter {
public:
    CsvRowSplitter(const QString& text, QChar delimiter);
    // `more` replaces its argument by the next piece, false at the end of the text.
    CsvRowSplitter(std::function<bool(QString*)> more, QChar delimiter);
    // The next row that has a field; false at the end of the text.
    bool next(QStringList* row);
    // The most text held at once, in characters.
    qsizetype heldHighWater() const { return heldHighWater_; }
    // Whether the row next() gave last was ended by a line end rather than by the end of the
    // text: a file still being written ends in a row cut short.
    bool lastRowEnded() const { return lastRowEnded_; }

private:
    enum class Scan { RowEnded, TextEnded, NeedMore };
    Scan scanRow(QStringList* row, bool* hasField);
    // The text from `keepFrom` on, then the next piece; false when there is none.
    bool pull(qsizetype keepFrom);

    QString text_;
    const QChar* data_ = nullptr;
    qsizetype size_ = 0;
    qsizetype at_ = 0;
    QChar delimiter_;
    std::function<bool(QString*)> more_;
    bool ended_ = true;
    qsizetype widest_ = 0; // rows of one file have about as many fields as the one before
    qsizetype heldHighWater_ = 0;
    bool lastRowEnded_ = false;
};
// An export's rows straight from its reader: the delimiter told by the first line (into
// `delimiter`), then the rows as the text arrives. The reader outlives the splitter.
std::unique_ptr<CsvRowSplitter> splitExportRows(ExportTextReader& text, QChar* delimiter);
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
// A number in scientific notation ("1.23457E+15"): what a spreadsheet saves for a long id.
bool spreadsheetShortened(QStringView cell);
// True when no cell of the row reads as a number: the row is a header.
bool looksLikeHeader(const QStringList& row);

// A preset's date format read as digits and separators ("yyyy", "MM", "M", "dd", "d", "HH", "H",
// "h" with "AP", "mm", "ss", "z", "zzz"): false when the text does not fit or the format holds a
// section it does not know, and the caller asks Qt's parser.
bool readWallClockNumeric(QStringView text, QStringView format, QDate* date, QTime* time);
// ms since the epoch, 0 when the cell gives no time in 1990..2100.
qint64 parsePresetTime(const QString& cell, const ImportPreset& preset, const QTimeZone& zone);
// The preset with its month-first slash dates ("MM/dd/yyyy", "M/d/yyyy h:mm:ss AP") read day
// first instead, its other formats kept; null when it has none.
std::optional<ImportPreset> dayFirstTwin(const ImportPreset& preset);
// The rows of a file; a file whose dates prove day first is read again so (`dayFirst`).
ParsedRows parsePresetRows(const CsvRows& rows, int firstRow, const ImportPreset& preset, const ColumnMap& columns,
                           const QTimeZone& zone, bool decimalCommaHint);
// 40 lower-case hex digits over account, symbol, time, side, quantity, price and order id. The
// n-th identical fill of one file (n from 1) carries n as well, so equal partial fills each
// book once and a file that grows keeps the keys of the rows it had.
QString syntheticImportKey(const TradeStore::ImportedFill& fill, int occurrence = 1);
// Gives every fill without a key its synthetic key, counting identical fills in list order.
void assignSyntheticKeys(QList<TradeStore::ImportedFill>* fills);

// Gives fills without a key their synthetic key as they come, counting identical fills. Fills
// that are identical share their time: handed over in time order, the counts of a time that
// has passed are let go, so what is held is the count of one time's fills.
class SyntheticKeys {
public:
    explicit SyntheticKeys(bool timeOrdered) : ordered_(timeOrdered) {}
    void assign(TradeStore::ImportedFill* fill);
    void clear();
    qsizetype held() const { return seen_.size(); }

private:
    QHash<QString, int> seen_;
    qint64 time_ = 0;
    bool ordered_;
};

// An export's rows parsed into fills a row at a time (straight from a CsvRowSplitter): what it
// keeps between rows is the counts, the fills not yet taken and what they share (accounts,
// symbols), never the rows. A fill without an execution id gets its synthetic key here
// (numberKeys), or leaves without a key for a caller that numbers them in time order.
class FillRowParser {
public:
    virtual ~FillRowParser();
    // `rowIndex` counts the split file's rows from 0, the header being row 0.
    virtual void add(const QStringList& row, int rowIndex) = 0;
    // The header row, when the file has one. A data row with a filled cell beyond the header's
    // last is split somewhere it should not be (a price "5,000.25" written unquoted between
    // commas gives "5" and "000.25"), so its cells no longer line up with the columns: it is
    // refused by row, never booked at a price cut short.
    void setHeader(const QStringList& header);
    // Room for about this many fills at once, so a large list is not copied as it grows.
    void reserve(qsizetype rows) { out_.fills.reserve(std::max<qsizetype>(0, rows)); }
    // Moves the fills parsed since the last take, in row order, to the end of `out`.
    void takeFills(QList<TradeStore::ImportedFill>* out);
    qsizetype pendingFills() const { return out_.fills.size(); }
    // The counts so far, with the fills not yet taken.
    ParsedRows finish();
    // The counts so far, without the fills.
    ParsedRows counts() const;
    // A row so far proved the file's dates day first (ParsedRows::dayFirstSeen).
    bool dayFirstSeen() const { return out_.dayFirstSeen; }
    // The figures so far prove a decimal comma where one of them reads either way.
    bool decimalCommaSeen() const { return out_.decimalCommaProof && out_.decimalCommaAmbiguity; }

protected:
    explicit FillRowParser(bool numberKeys) : numberKeys_(numberKeys), keys_(false) {}
    // Counts an accepted fill and keeps it for the next take.
    void accept(TradeStore::ImportedFill&& fill);
    // A row in `bad` for a cell that does not read, named when it is fractional or not.
    void refuseUnreadable(int rowIndex, bool fractional);
    // The row has a filled cell beyond the header's last (setHeader).
    bool beyondHeader(const QStringList& row) const;
    void refuseShortenedId(int rowIndex, const QString& id);
    // A figure read without the decimal-comma hint: whether it proves a decimal comma or reads
    // either way.
    void noteCommaForm(QStringView cell);

    ParsedRows out_;
    QSet<QString> sides_;

private:
    bool numberKeys_;
    SyntheticKeys keys_;
    qsizetype headerWidth_ = 0; // the header's cells; 0 without a header
};

// The rows of a preset's export.
class PresetRowParser : public FillRowParser {
public:
    PresetRowParser(const ImportPreset& preset, const ColumnMap& columns, const QTimeZone& zone, bool decimalCommaHint,
                    bool numberKeys = true);
    ~PresetRowParser() override;
    void add(const QStringList& row, int rowIndex) override;

private:
    struct State;
    std::unique_ptr<State> s_;
};

FifoPreview simulateFifo(QList<TradeStore::ImportedFill> fills);
// The same preview fed a fill at a time, in time order: what it holds is a position per
// account and symbol.
class FifoTally {
public:
    FifoTally() = default;
    // From the positions the journal holds open, keyed "ACCOUNT|SYMBOL" as it keys its trips, with
    // the account a fill without one is booked to: the fill that closes yesterday's position
    // forms a trip, as the booking will. A held position no fill touches is not the file's.
    FifoTally(QHash<QString, qint64> held, const QString& defaultAccount);
    void add(const TradeStore::ImportedFill& fill);
    FifoPreview preview() const;
    void clear();

private:
    QHash<QString, qint64> held_;
    QString defaultAccount_;
    QHash<QString, qint64> position_;
    int roundTrips_ = 0;
};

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
    // Auto-detect once a slashed date proved the file day first (a 13/01/2026): slashed dates
    // are read day first. No position of the dialog's list; the reading turns to it by itself.
    AutoDetectDayFirst = 7,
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
// its synthetic key (the n-th identical fill counting itself). Under auto-detect, a file whose
// slashed dates prove day first is read again so (`dayFirst`).
ParsedRows parseGenericRows(const CsvRows& rows, int firstRow, const GenericColumns& columns);
// The same parse fed a row at a time.
class GenericRowParser : public FillRowParser {
public:
    explicit GenericRowParser(const GenericColumns& columns, bool numberKeys = true)
        : FillRowParser(numberKeys), c_(columns) {}
    void add(const QStringList& row, int rowIndex) override;

private:
    GenericColumns c_;
};

} // namespace quorvane::journal_import
