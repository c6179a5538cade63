// An export read as it is used, on real files: its text a piece at a time decodes exactly as
// the whole file does (whatever the encoding, wherever the pieces fall, a stray byte at the end
// deciding how the first line reads, a NUL refused by its row), its rows split as the whole
// text splits, and its fills leave in time order with the keys the whole file gives them, an
// export out of order put in order, while what is held at once stays a piece and a window.
#include <gtest/gtest.h>

#include "Sandbox.h"
#include "journal/import/ExportFills.h"
#include "journal/import/journal_import.h"
#include "market/WallClockZone.h"

#include <QDateTime>
#include <QTime>

#include <algorithm>

#include <ostream>

// Texts in failures as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace quorvane;
using namespace quorvane::journal_import;

namespace {

QString text16(std::u16string_view s) { return QString(reinterpret_cast<const QChar*>(s.data()), qsizetype(s.size())); }

QByteArray utf16(const QString& text, bool littleEndian, bool mark = true) {
    QByteArray out = mark ? (littleEndian ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2)) : QByteArray();
    for (const QChar c : text) {
        const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
        out.append(littleEndian ? lo : hi).append(littleEndian ? hi : lo);
    }
    return out;
}

struct ReadBack {
    bool ok = false;
    ExportDecoding how = ExportDecoding::Refused;
    QString text;
    QString error;
    qsizetype widestPiece = 0;
};

ReadBack readInPieces(const QString& path, qsizetype chunkBytes) {
    ReadBack r;
    ExportTextReader reader(chunkBytes);
    r.ok = reader.open(path, &r.error);
    if (!r.ok)
        return r;
    r.how = reader.decoding();
    QString piece;
    while (reader.next(&piece)) {
        r.widestPiece = std::max(r.widestPiece, piece.size());
        r.text += piece;
    }
    return r;
}

// A MotiveWave executions export, a row a fill at `at` seconds after the open: rows with a
// ticket are keyed by it, rows without one by their content (identical ones counting themselves).
struct Row {
    int at;
    bool ticket = true;
};

QByteArray motiveWave(const QList<Row>& rows) {
    QByteArray out = "Account,Ticket,Symbol,Time,Action,Quantity,Price,Commission\n";
    const QDateTime start(QDate(2026, 1, 2), QTime(9, 30));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const int at = rows[i].at;
        out += QStringLiteral("SIMU,%1,ES,%2,%3,1,%4,2.10\n")
                   .arg(rows[i].ticket ? QStringLiteral("T%1").arg(i) : QString(),
                        start.addSecs(at).toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")),
                        at % 4 < 2 ? QStringLiteral("BOT") : QStringLiteral("SLD"))
                   .arg(5000 + at % 7)
                   .toUtf8();
    }
    return out;
}

QList<Row> inTimeOrder(int count) {
    QList<Row> rows;
    for (int at = 0; at < count; ++at) {
        rows << Row{at};
        // Identical fills without a ticket: two at one time, three at another.
        if (at == 1000)
            rows << Row{at, false} << Row{at, false};
        if (at == 1500)
            rows << Row{at, false} << Row{at, false} << Row{at, false};
    }
    return rows;
}

ExportFills::Reading readingOf(const QByteArray& bytes) {
    const QStringList header =
        parseCsvText(QString::fromUtf8(bytes.left(bytes.indexOf('\n'))), QLatin1Char(',')).first();
    ExportFills::Reading r;
    r.preset = detectPreset(header);
    r.columns = resolveColumns(*r.preset, header);
    r.zone = zoneForId(r.preset->defaultTimeZone);
    return r;
}

// The fills of the whole file parsed at once, booked in time order, equal times in file order.
QList<TradeStore::ImportedFill> wholeFile(const QByteArray& bytes) {
    QString text;
    decodeExportBytes(bytes, &text, nullptr);
    const CsvRows rows = parseCsvText(text, detectDelimiter(text));
    const ImportPreset* preset = detectPreset(rows.first());
    QList<TradeStore::ImportedFill> fills = parsePresetRows(rows, 1, *preset, resolveColumns(*preset, rows.first()),
                                                            zoneForId(preset->defaultTimeZone), false)
                                                .fills;
    std::stable_sort(
        fills.begin(), fills.end(),
        [](const TradeStore::ImportedFill& a, const TradeStore::ImportedFill& b) { return a.timeMs < b.timeMs; });
    return fills;
}

QStringList described(const QList<TradeStore::ImportedFill>& fills) {
    QStringList out;
    for (const TradeStore::ImportedFill& f : fills)
        out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                   .arg(f.timeMs)
                   .arg(f.symbol, f.side)
                   .arg(f.qty)
                   .arg(f.price)
                   .arg(f.importKey);
    return out;
}

struct Pulled {
    QList<TradeStore::ImportedFill> fills; // since the last restart
    int restarts = 0;
    qsizetype widestWindow = 0;
};

Pulled pullAll(ExportFills& feed) {
    Pulled p;
    QList<TradeStore::ImportedFill> window;
    for (;;) {
        const ExportFills::Pull pull = feed.next(&window);
        if (pull == ExportFills::Pull::End || pull == ExportFills::Pull::Failed)
            break;
        if (pull == ExportFills::Pull::Restart) {
            ++p.restarts;
            p.fills.clear();
            continue;
        }
        p.widestWindow = std::max(p.widestWindow, window.size());
        p.fills.append(window);
    }
    return p;
}

} // namespace

// Each case is read in pieces of many sizes, so that every mark, multi-byte sequence, surrogate
// pair and line end is cut somewhere; each must read as it is written here, whole.
TEST(ExportText, PiecesDecodeAsTheWholeFileDoes) {
    testkit::Sandbox box;
    const QString account = text16(u"M\u00DCLLER\u2013\u20AC");
    const QByteArray rowsUtf8 = QStringLiteral("Account,Price\n%1,5000\nx\U0001F600y,1\n").arg(account).toUtf8();
    const QByteArray lateStray = QByteArray("Account\n\xC3\x9C") + QByteArray(300, 'a') + "\n\xFF";
    const QByteArray nul("a,b\nc,d\ne,\0f\n", 13);
    const QString nulIn16 = QStringLiteral("a,b\nc") + QChar(0) + QStringLiteral("d\n");
    struct Case {
        const char* name;
        QByteArray bytes;
        ExportDecoding how; // Refused: `text` is the reason
        QString text;
    };
    const Case cases[] = {
        {"UTF-8", rowsUtf8, ExportDecoding::Utf8, QString::fromUtf8(rowsUtf8)},
        {"UTF-8 with its mark", QByteArray("\xEF\xBB\xBF") + rowsUtf8, ExportDecoding::Utf8,
         QString::fromUtf8(rowsUtf8)},
        {"UTF-16 LE", utf16(QString::fromUtf8(rowsUtf8), true), ExportDecoding::Utf16Le, QString::fromUtf8(rowsUtf8)},
        {"UTF-16 BE", utf16(QString::fromUtf8(rowsUtf8), false), ExportDecoding::Utf16Be, QString::fromUtf8(rowsUtf8)},
        {"Windows-1252", QByteArray("Account\nM\xDCLLER\x96\x80\n"), ExportDecoding::Windows1252,
         QStringLiteral("Account\n%1\n").arg(account)},
        // One byte that is not UTF-8, at the very end, makes the first rows Windows-1252 too.
        {"a stray byte at the end", lateStray, ExportDecoding::Windows1252,
         text16(u"Account\n\u00C3\u0153") + QString(300, QLatin1Char('a')) + text16(u"\n\u00FF")},
        {"a cut sequence at the end", QByteArray("a,b\n\xE2\x82"), ExportDecoding::Windows1252,
         text16(u"a,b\n\u00E2\u201A")},
        {"UTF-16 ending in half a unit", utf16(QStringLiteral("a,b\n"), true) + "c", ExportDecoding::Utf16Le,
         text16(u"a,b\n\uFFFD")},
        // Qt's UTF-16 decoder passes a lone surrogate through, in pieces as whole.
        {"UTF-16 with a lone high surrogate", utf16(text16(u"a,b\n\xD83D"), true), ExportDecoding::Utf16Le,
         text16(u"a,b\n\xD83D")},
        {"a NUL byte", nul, ExportDecoding::Refused,
         QStringLiteral("row 3 holds a NUL byte; an export is text without any.")},
        {"a NUL in UTF-16", utf16(nulIn16, false), ExportDecoding::Refused,
         QStringLiteral("row 2 holds a NUL byte; an export is text without any.")},
        // After a mark, the bytes the mark's own read holds are the body's first: a NUL among
        // them refuses the file however few bytes follow (a fuzz find: a marked export that fits
        // one read was accepted with its NULs in the text).
        {"a NUL after a mark", QByteArray("\xEF\xBB\xBF") + nul, ExportDecoding::Refused,
         QStringLiteral("row 3 holds a NUL byte; an export is text without any.")},
        {"a NUL after a mark in bytes that are no UTF-8", QByteArray("\xEF\xBB\xBF\0a\0t\xFA" "d\0,\xFAR\0\n\0", 16),
         ExportDecoding::Refused, QStringLiteral("row 1 holds a NUL byte; an export is text without any.")},
        // Saved without its mark, UTF-16 is zero every other byte: it says what the file is.
        {"UTF-16 LE without its mark", utf16(QString::fromUtf8(rowsUtf8), true, false), ExportDecoding::Refused,
         QStringLiteral("it looks like UTF-16 text without a byte-order mark; save it again as UTF-8, or as UTF-16 "
                        "with its mark.")},
        {"UTF-16 BE without its mark", utf16(QString::fromUtf8(rowsUtf8), false, false), ExportDecoding::Refused,
         QStringLiteral("it looks like UTF-16 text without a byte-order mark; save it again as UTF-8, or as UTF-16 "
                        "with its mark.")},
        {"nothing", QByteArray(), ExportDecoding::Utf8, QString()},
        {"a mark alone", QByteArray("\xEF\xBB\xBF"), ExportDecoding::Utf8, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = box.writeFile(QStringLiteral("export.csv"), c.bytes);
        QString wholeText;
        QString why;
        EXPECT_EQ(decodeExportBytes(c.bytes, &wholeText, &why), c.how);
        EXPECT_EQ(c.how == ExportDecoding::Refused ? why : wholeText, c.text);
        for (const qsizetype chunk : {4, 5, 6, 7, 8, 9, 10, 11, 13, 64, 1 << 20}) {
            SCOPED_TRACE(chunk);
            const ReadBack r = readInPieces(path, chunk);
            if (c.how == ExportDecoding::Refused) {
                EXPECT_FALSE(r.ok);
                EXPECT_EQ(r.error, QStringLiteral("export.csv: %1").arg(c.text));
                continue;
            }
            ASSERT_TRUE(r.ok) << r.error.toStdString();
            EXPECT_EQ(r.how, c.how);
            EXPECT_EQ(r.text, c.text);
            // A piece is one read of the file and what the last one cut, never the whole text.
            EXPECT_LE(r.widestPiece, chunk + 4);
        }
    }
}

// The splitter fed a piece at a time gives the rows the whole text gives, wherever a quote, an
// escaped quote or a line end falls, and holds the piece and the row running over it only.
TEST(CsvReading, RowsSplitAsTheyArriveAsTheWholeTextSplits) {
    const char* const texts[] = {
        "a,\"b,\"\"c\"\"\nd\",e\n",
        "a,b\n\n\"\"\nc,d",
        "a,b\rc,d\r",
        "x\r\ny\r\n",
        "ab\"c,d\"e,f\n",
        "\"\"\"\",\"\"\n\"a\"\"\",b\n",
        "a,\"never closed\nb,c",
        ",\n,,\n",
        "a,b\r\nc,d\re,f\n\r\r",
        "\"a\rb\",c\r",
    };
    for (const char* t : texts) {
        const QString text = QString::fromUtf8(t);
        const CsvRows whole = parseCsvText(text, QLatin1Char(','));
        for (qsizetype size = 1; size <= 8; ++size) {
            SCOPED_TRACE(testing::Message() << t << " in pieces of " << size);
            qsizetype at = 0;
            CsvRowSplitter split(
                [&](QString* piece) {
                    if (at >= text.size())
                        return false;
                    *piece = text.mid(at, size);
                    at += size;
                    return true;
                },
                QLatin1Char(','));
            CsvRows rows;
            QStringList row;
            while (split.next(&row))
                rows << row;
            EXPECT_EQ(rows, whole);
        }
    }
    QString big;
    for (int i = 0; i < 5000; ++i)
        big += QStringLiteral("%1,\"quoted, %2\",tail\n").arg(i).arg(i * 7);
    qsizetype at = 0;
    CsvRowSplitter split(
        [&](QString* piece) {
            if (at >= big.size())
                return false;
            *piece = big.mid(at, 100);
            at += 100;
            return true;
        },
        QLatin1Char(','));
    QStringList row;
    int rows = 0;
    while (split.next(&row))
        ++rows;
    EXPECT_EQ(rows, 5000);
    EXPECT_LE(split.heldHighWater(), 100 + 40) << "a piece and the row that runs over it";
}

// In time order the fills leave a window at a time, each with the key the whole file gives it
// (the second and third of identical fills without a ticket counting themselves), and what is
// held at once is a piece of the text, the windows read ahead and the key counts of one time.
TEST(ExportFills, AnExportLeavesAWindowAtATimeWithTheWholeFilesKeys) {
    testkit::Sandbox box;
    const QByteArray bytes = motiveWave(inTimeOrder(20000));
    const QString path = box.writeFile(QStringLiteral("executions.csv"), bytes);
    ExportFills::Recognition recognition;
    const std::unique_ptr<ExportFills> recognised = ExportFills::recognise(path, &recognition);
    ASSERT_NE(recognised, nullptr);
    EXPECT_EQ(recognition.presetId, QStringLiteral("mw-executions"));
    ExportFills small(path, readingOf(bytes), 128, 2048);
    const QStringList expected = described(wholeFile(bytes));
    for (ExportFills* feed : {recognised.get(), &small}) {
        const Pulled p = pullAll(*feed);
        EXPECT_EQ(p.restarts, 0);
        EXPECT_EQ(described(p.fills), expected);
        EXPECT_FALSE(feed->footprint().staged);
        EXPECT_EQ(feed->counts().accepted, 20005);
        EXPECT_LE(p.widestWindow, feed == &small ? 128 : ExportFills::kWindow);
    }
    const ExportFills::Footprint f = small.footprint();
    EXPECT_LE(f.fillsHeld, ExportFills::kWindowsAhead * 128);
    EXPECT_LE(f.textHeld, 2048 + 80) << "a piece of the file and the row that runs over it";
    EXPECT_LE(f.keyCountsHeld, 3) << "the keys of one time";
}

// An export newest first, or one that goes back in time after a while, leaves in time order
// with the keys the whole file gives it: found out in the first window it is put in order at
// once; found out later, it starts over once, in order.
TEST(ExportFills, AnExportOutOfTimeOrderLeavesInTimeOrder) {
    testkit::Sandbox box;
    const QList<Row> forwards = inTimeOrder(3000);
    QList<Row> newestFirst = forwards;
    std::reverse(newestFirst.begin(), newestFirst.end());
    // In order for a while, then the rows of the first part again, older than all before them.
    const QList<Row> backAgain = forwards.mid(1200) + forwards.mid(0, 1200);
    const struct {
        const char* name;
        QList<Row> rows;
        int restarts;
    } cases[] = {{"newest first", newestFirst, 0}, {"back in time after a while", backAgain, 1}};
    const QStringList sameFills = described(wholeFile(motiveWave(forwards)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = motiveWave(c.rows);
        const QStringList whole = described(wholeFile(bytes));
        ExportFills fills(box.writeFile(QStringLiteral("executions.csv"), bytes), readingOf(bytes), 256);
        const Pulled p = pullAll(fills);
        EXPECT_EQ(p.restarts, c.restarts);
        EXPECT_EQ(described(p.fills), whole);
        EXPECT_TRUE(fills.footprint().staged);
        EXPECT_LE(p.widestWindow, 256);
        EXPECT_EQ(fills.counts().accepted, 3005) << "the counts are those of one reading of the file";
        // A ticket goes with its row, so the fills without one are those keyed alike in every
        // order of the rows.
        const auto keyedByContent = [](const QStringList& fills) {
            QStringList out;
            for (const QString& d : fills)
                if (d.section(QLatin1Char(' '), 5).size() == 40)
                    out << d;
            out.sort();
            return out;
        };
        EXPECT_EQ(keyedByContent(whole), keyedByContent(sameFills));
        EXPECT_EQ(keyedByContent(whole).size(), 5);
    }
}
