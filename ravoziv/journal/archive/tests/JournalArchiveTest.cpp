// The archive format and its one writer and checker: the manifest's rules as tables, an export
// that verifies and carries what the book holds (trades.csv cell by cell, images named apart,
// the image budget), each kind of tampering refused with its own sentence, and an export that
// fails at any step leaving the archive already at the destination byte for byte, with nothing
// half-written beside it.
#include <gtest/gtest.h>

#include "ArchiveTestKit.h"
#include "LocaleScope.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>

using namespace quorvane;
using namespace quorvane::archivetest;

namespace {

// The smallest manifest fromJson accepts, from which the format tests make their variants. The
// counts, kind and build stay at their defaults. One file has no origin and one has, so that both
// forms go through the JSON. payloadSha256 is computed from m.files and so has to be set after
// them; a test that changes a path or a checksum must compute it again to stay consistent.
ArchiveManifest validManifest() {
    ArchiveManifest m;
    m.format = QLatin1String(ArchiveManifest::kFormat);
    m.formatVersion = 1;
    m.createdUnixMs = 1741097109000; // 2025-03-04 14:05:09 UTC
    m.files = {{QStringLiteral("journal.db"), 10, QString(64, QLatin1Char('a')), QString()},
               {QStringLiteral("captures/a.png"), 3, QString(64, QLatin1Char('b')), QStringLiteral("/x/a.png")}};
    m.payloadSha256 = payloadHash(m.files);
    return m;
}

// Names in one folder, without descending into it, that carry the marks of a half-written or
// set-aside archive. Hidden entries and folders are listed too, so a dot-file cannot slip past. A
// folder that does not exist gives an empty list as well, so a test that relies on this should
// also know the folder is there.
QStringList leftovers(const QString& dir) {
    QStringList out;
    for (const QString& name : QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        if (name.contains(QLatin1String(".part-")) || name.contains(QLatin1String(".prev-")))
            out << name;
    return out;
}

} // namespace

// The rule as a table: three fixed names at the top level, or captures/ followed by one plain file
// name. Case counts, a slash or backslash after captures/ is refused, and so are the bare folder,
// "." and "..", so an accepted name cannot point outside the captures folder.
TEST(ArchiveFormat, AllowedEntries) {
    const struct {
        const char* name;
        bool allowed;
    } cases[] = {{"captures/a.png", true}, {"journal.db", true},       {"manifest.json", true},
                 {"trades.csv", true},     {"captures/", false},       {"captures/.", false},
                 {"captures/..", false},   {"captures/x/y.png", false}, {"captures/x\\y.png", false},
                 {"Captures/a.png", false}, {"/journal.db", false},     {"", false},
                 {"captures/../x", false}, {"notes.txt", false},       {"Journal.db", false}};
    for (const auto& c : cases)
        EXPECT_EQ(isAllowedEntry(QString::fromLatin1(c.name)), c.allowed) << c.name;
}

TEST(ArchiveFormat, ManifestRoundTripAndAcceptance) {
    const ArchiveManifest m = validManifest();
    bool ok = false;
    const ArchiveManifest back = ArchiveManifest::fromJson(m.toJson(), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(back.files.size(), 2);
    EXPECT_EQ(back.files.at(1).origin, QStringLiteral("/x/a.png"));
    EXPECT_EQ(back.files.at(0).origin, QString());
    EXPECT_FALSE(m.toJson().contains("\"origin\": \"\"")) << "an empty origin is not written";
    // validManifest sets the time in milliseconds and nowhere as text, so the readable UTC form in
    // the JSON has to be derived from createdUnixMs.
    EXPECT_TRUE(m.toJson().contains("\"createdUtc\": \"2025-03-04T14:05:09Z\""));
    EXPECT_EQ(back.payloadSha256, m.payloadSha256);

    // Parses a fresh copy of the valid JSON on each call, so edits do not add up from one
    // expectation to the next. accepted starts as true: a refusal is seen only if fromJson really
    // writes false to it.
    const auto edited = [&m](const std::function<void(QJsonObject&)>& edit) {
        QJsonObject o = QJsonDocument::fromJson(m.toJson()).object();
        edit(o);
        bool accepted = true;
        const ArchiveManifest r = ArchiveManifest::fromJson(QJsonDocument(o).toJson(), &accepted);
        return std::make_pair(accepted, r);
    };
    EXPECT_FALSE(edited([](QJsonObject& o) { o[QStringLiteral("formatVersion")] = 2; }).first);
    // The same words in another case: the format name is compared exactly.
    EXPECT_FALSE(edited([](QJsonObject& o) { o[QStringLiteral("format")] = QStringLiteral("Quorvane-Journal-Archive"); })
                     .first);
    EXPECT_FALSE(edited([](QJsonObject& o) { o[QStringLiteral("files")] = QJsonArray(); }).first);
    EXPECT_FALSE(edited([](QJsonObject& o) { o.remove(QStringLiteral("payloadSha256")); }).first);
    EXPECT_FALSE(edited([](QJsonObject& o) { o[QStringLiteral("createdUnixMs")] = 0; }).first);
    // A number's notation does not matter as long as its value is whole: 1.7e12 has to arrive as
    // 1700000000000 milliseconds, not be refused for looking like a fraction.
    const auto exponent = edited([](QJsonObject& o) { o[QStringLiteral("createdUnixMs")] = 1.7e12; });
    EXPECT_TRUE(exponent.first);
    EXPECT_EQ(exponent.second.createdUnixMs, 1700000000000);
    // Unusable counts read as 0 instead of being rounded or wrapped: 2.5 is not whole, and 1e12 is
    // whole but far above 2147483647, the most a 32-bit int holds.
    const auto fraction = edited([](QJsonObject& o) {
        QJsonObject counts = o[QStringLiteral("counts")].toObject();
        counts[QStringLiteral("fills")] = 2.5;
        counts[QStringLiteral("tags")] = 1e12;
        o[QStringLiteral("counts")] = counts;
    });
    EXPECT_EQ(fraction.second.fills, 0);
    EXPECT_EQ(fraction.second.tags, 0);
    bool bad = true;
    // Valid JSON whose root is an array still is no manifest. The caller gets a default one with
    // an empty format, and the flag tells it apart from a parsed one.
    EXPECT_EQ(ArchiveManifest::fromJson("[1,2]", &bad).format, QString());
    EXPECT_FALSE(bad);
    ArchiveManifest::fromJson("{not json", &bad);
    EXPECT_FALSE(bad);
}

// What the payload checksum depends on. Each variant starts again from m.files, so one change is
// tested at a time: reordering the list, or changing a size or an origin, leaves the hash alone,
// while another path, another file checksum or a missing file changes it.
TEST(ArchiveFormat, PayloadChecksumCoversPathsAndChecksumsOnly) {
    const ArchiveManifest m = validManifest();
    QList<ArchiveFile> files = m.files;
    std::swap(files[0], files[1]);
    EXPECT_EQ(payloadHash(files), m.payloadSha256) << "order";
    files = m.files;
    files[0].bytes = 99;
    files[1].origin = QStringLiteral("/elsewhere");
    EXPECT_EQ(payloadHash(files), m.payloadSha256) << "sizes and origins";
    files = m.files;
    files[1].path = QStringLiteral("captures/b.png");
    EXPECT_NE(payloadHash(files), m.payloadSha256);
    files = m.files;
    files[0].sha256[0] = QLatin1Char('c');
    EXPECT_NE(payloadHash(files), m.payloadSha256);
    files = m.files;
    files.removeLast();
    EXPECT_NE(payloadHash(files), m.payloadSha256);
    // An empty list hashes to the SHA-256 of zero bytes, so payloadHash puts no header or
    // separator of its own in front of the files.
    EXPECT_EQ(payloadHash({}), QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
}

// The figures show where the unit and the rounding change. Below 1024, negatives included, the
// count is printed as it is. KB is rounded to a whole number (1600 / 1024 = 1.56, so "2 KB"), MB
// has one decimal (1572864 / 1048576 = 1.5) and GB has two.
TEST(ArchiveFormat, HumanBytesAndDescription) {
    const struct {
        qint64 bytes;
        const char* text;
    } sizes[] = {{-5, "-5 B"},          {0, "0 B"},           {1023, "1023 B"},         {1024, "1 KB"},
                 {1600, "2 KB"},        {1048576, "1.0 MB"},  {1572864, "1.5 MB"},      {402653184, "384.0 MB"},
                 {1073741824, "1.00 GB"}};
    for (const auto& s : sizes)
        EXPECT_EQ(JournalArchive::humanBytes(s.bytes), QLatin1String(s.text)) << s.bytes;

    // The manifest says neither that images are included nor why they are not, so describe() has
    // to admit that the reason is unknown. The build and schema were not set either, which gives
    // "unknown build" and "v0". The checksum is cut to its first 12 characters.
    ArchiveManifest m = validManifest();
    m.closedTrades = 3;
    m.fills = 7;
    QStringList lines = m.describe();
    EXPECT_EQ(lines.first(), QStringLiteral("Taken 2025-03-04 14:05:09Z UTC"));
    EXPECT_EQ(lines.at(1), QStringLiteral("3 closed round trips · 7 fills · 0 open positions"));
    EXPECT_TRUE(lines.contains(QStringLiteral("No capture images in this archive — this archive does not record why")));
    EXPECT_EQ(lines.last(), QStringLiteral("Built by an unknown build · schema v0 · checksum ") + m.payloadSha256.left(12));
    EXPECT_EQ(lines.size(), 6);
    // The same manifest, now with images and gaps. One missing image takes the singular sentence
    // and two pending trades the plural. Both gaps must be told to the trader, because the archive
    // itself cannot show what is not in it.
    m.capturesIncluded = true;
    m.captureFiles = 2;
    m.captureBytes = 1572864;
    m.capturesMissing = 1;
    m.pendingCloseWrites = 2;
    m.appVersion = QStringLiteral("9.1");
    lines = m.describe();
    EXPECT_TRUE(lines.contains(QStringLiteral("2 capture images (1.5 MB)")));
    EXPECT_TRUE(lines.contains(QStringLiteral("1 capture image a trade still points at was already gone from this "
                                              "machine and could not be archived")));
    EXPECT_TRUE(lines.contains(QStringLiteral("2 just-closed trades had not reached the database yet and are NOT in here")));
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("Built by 9.1 · schema v0")));
}

TEST(ArchiveExport, WritesWhatTheBookHoldsAndProvesIt) {
    BookWorld w;
    const qint64 a = w.roundTrip("ESM26", 5000, 5010);
    const qint64 b = w.roundTrip("NQM26", 18000, 17990);
    const qint64 c = w.roundTrip("ESM26", 5020, 5025);
    // Quotes, a comma and a line break in one note: the three things that force a CSV field into
    // quotes. The break also spreads this trade over two pieces when the text is split by lines
    // further down.
    w.store->setNote(a, QStringLiteral("held, \"textbook\"\nsecond line"));
    // Two images named alike in different folders, a third one alike, one without a suffix
    // twice, one gone from disk that two trades point at, and a path two trades share.
    const QString chart1 = w.image(QStringLiteral("one/chart.png"), 1);
    const QString chart2 = w.image(QStringLiteral("two/chart.png"), 2);
    const QString chart3 = w.image(QStringLiteral("three/chart.png"), 3);
    const QString shot1 = w.image(QStringLiteral("one/shot"), 4);
    const QString shot2 = w.image(QStringLiteral("two/shot"), 5);
    const QString gone = w.box.path(QStringLiteral("gone/lost.png"));
    w.attach(a, {chart1, chart2, gone});
    w.attach(b, {chart3, shot1, gone, chart1});
    w.attach(c, {shot2});
    // None of the folders out/new/folder exists yet, so the export has to create the whole path
    // before it writes.
    const QString dest = w.box.path(QStringLiteral("out/new/folder/journal.zip"));
    // The three options are the kind written into the manifest, whether images are wanted, and the
    // image budget in bytes, where -1 sets no limit.
    JournalArchive::ExportOptions options{QStringLiteral("export"), true, -1};
    const ArchiveResult r = JournalArchive::exportFrom(*w.db, 0, dest, options);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.path, dest);
    EXPECT_EQ(r.bytes, QFileInfo(dest).size());
    EXPECT_EQ(r.manifest.closedTrades, 3);
    EXPECT_EQ(r.manifest.fills, 6);
    EXPECT_EQ(r.manifest.kind, QStringLiteral("export"));
    // Images are counted by path, not by mention. The three trades name eight paths in total;
    // chart1 and the lost file appear twice, so six are distinct. Five of them are on disk and are
    // archived, and the lost one counts once as missing although two trades point at it.
    EXPECT_EQ(r.manifest.captureFiles, 5);
    EXPECT_EQ(r.manifest.capturesMissing, 1);
    EXPECT_TRUE(r.manifest.capturesIncluded);
    EXPECT_EQ(r.manifest.schemaVersion, JournalDb::kSchemaVersion);
    EXPECT_TRUE(leftovers(QFileInfo(dest).absolutePath()).isEmpty());
    // Reads the finished file again from disk, so the result rests on what was written and not on
    // what the export believed it wrote. The equal payload checksum shows that the manifest inside
    // is the one the caller was handed.
    const ArchiveResult v = JournalArchive::verify(dest);
    ASSERT_TRUE(v.ok) << v.error.toStdString();
    EXPECT_EQ(v.manifest.payloadSha256, r.manifest.payloadSha256);

    QHash<QString, QByteArray> entries;
    QStringList order;
    for (const auto& [name, bytes] : zipEntries(dest)) {
        entries.insert(name, bytes);
        order << name;
    }
    // The order in the zip is fixed at its ends: the database first, trades.csv second and the
    // manifest last. The cases in ArchiveVerify rely on the last place when they insert an extra
    // entry before the manifest.
    EXPECT_EQ(order.first(), QStringLiteral("journal.db"));
    EXPECT_EQ(order.at(1), QStringLiteral("trades.csv"));
    EXPECT_EQ(order.last(), QStringLiteral("manifest.json"));
    // Images that share a file name are numbered in the order the trades bring them: trade a gives
    // chart.png and chart_2.png, then trade b gives chart_3.png. Comparing the bytes proves that
    // no image was stored under another one's name.
    EXPECT_EQ(entries.value(QStringLiteral("captures/chart.png")), readAll(chart1));
    EXPECT_EQ(entries.value(QStringLiteral("captures/chart_2.png")), readAll(chart2));
    EXPECT_EQ(entries.value(QStringLiteral("captures/chart_3.png")), readAll(chart3));
    EXPECT_EQ(entries.value(QStringLiteral("captures/shot")), readAll(shot1));
    // The number goes between the name and its suffix, and the dot is written even when the suffix
    // is empty, so the second "shot" becomes "shot_2.".
    EXPECT_EQ(entries.value(QStringLiteral("captures/shot_2.")), readAll(shot2));
    // After renaming, the entry's name no longer tells which file it came from. The manifest's
    // origin does, and here has to lead from chart_2.png back to two/chart.png.
    for (const ArchiveFile& f : r.manifest.files) {
        if (f.path == QLatin1String("captures/chart_2.png")) {
            EXPECT_EQ(f.origin, chart2);
        }
    }

    // A plain split by line breaks also cuts inside quoted fields. Trade a therefore takes up
    // pieces 1 and 2, joined again below, and trade b starts at piece 3.
    const QStringList csv = QString::fromUtf8(entries.value(QStringLiteral("trades.csv"))).split(QLatin1Char('\n'));
    EXPECT_EQ(csv.first(), QStringLiteral("trade_id,account,symbol,side,qty_max,multiplier,opened_utc,closed_utc,hold_ms,"
                                          "avg_entry,avg_exit,fills,gross_pnl,fees,net_pnl,planned_stop,planned_target,"
                                          "initial_risk,r_multiple,mfe,mae,rating,tags,playbook,captures,note"));
    const QString first = csv.at(1) + QLatin1Char('\n') + csv.at(2);
    // Traced from the kit: the clock starts at 2026-01-01 00:00 and moves on 60000 ms before each
    // fill, so the entry is at 00:01, the exit at 00:02 and the hold is 60000. One contract gains
    // 10 points at a multiplier of 50, which is 500.00. The expected text stops before the fees,
    // so their amount is not fixed here.
    EXPECT_TRUE(first.startsWith(QStringLiteral("%1,PAPER,ESM26,LONG,1,50,2026-01-01T00:01:00Z,2026-01-01T00:02:00Z,"
                                                "60000,5000,5010,2,500.00,")
                                     .arg(a)))
        << first.toStdString();
    // The captures column keeps the images' names as they were on disk, joined by a bar, with the
    // missing one among them. It does not use the numbered names of the zip, so chart.png stands
    // there twice. Quotes inside the note are doubled.
    EXPECT_TRUE(first.contains(QStringLiteral(",chart.png|chart.png|lost.png,\"held, \"\"textbook\"\"\nsecond line\"")))
        << first.toStdString();
    EXPECT_TRUE(csv.at(3).contains(QStringLiteral(",NQM26,LONG,")));
}

// Values that fill() would not produce are put straight into the table, so that the CSV writer
// meets zero and NULL columns and a trade without any fills.
TEST(ArchiveExport, TradesCsvCornersFromTheFile) {
    BookWorld w;
    w.roundTrip("ESM26", 5000, 5010);
    QSqlQuery q(w.db->database());
    // A trade without fills, opened at 0, short by a zero direction, with NULL numbers.
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO trades (account, symbol, direction, qty_max, multiplier, open_ms, "
                                      "close_ms, gross_pnl, fees, net_pnl, planned_stop, r_multiple, note) VALUES "
                                      "('X,Y', 'CL', 0, 2, 1000, 0, 1767300000000, 1.005, 0, -3.333, NULL, 0.12345, 'a')")));
    const QString dest = w.box.path(QStringLiteral("j.zip"));
    // The second argument is the number of closed trades not yet written to the database. The
    // export cannot see them in the file, so it carries the caller's figure into the manifest.
    const ArchiveResult r = JournalArchive::exportFrom(*w.db, 2, dest, {QStringLiteral("backup"), true, -1});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.manifest.pendingCloseWrites, 2);
    EXPECT_EQ(r.manifest.capturesSkippedReason, QStringLiteral("this book has no capture images yet"));
    QString csv;
    for (const auto& [name, bytes] : zipEntries(dest))
        if (name == QLatin1String("trades.csv"))
            csv = QString::fromUtf8(bytes);
    // Piece 0 is the header and piece 1 the round trip, so the inserted trade is piece 2.
    const QString row = csv.split(QLatin1Char('\n')).at(2);
    // An open time of 0 means unknown and leaves both the opening time and the hold empty. Without
    // fills there is no average entry or exit, but their count is a plain 0. NULL plans stay
    // empty, while excursions that were never set print as 0.00. 1.005 comes out as 1.00 because
    // the nearest double lies just below it, and R keeps three decimals: 0.12345 gives 0.123. The
    // comma forces quotes around the account.
    EXPECT_TRUE(row.endsWith(QStringLiteral(",\"X,Y\",CL,SHORT,2,1000,,2026-01-01T20:40:00Z,,,,0,1.00,0.00,-3.33,,,,0.123,"
                                            "0.00,0.00,0,,,,a")))
        << row.toStdString();
}

// trades.csv is the copy that "opens in any spreadsheet": a note, tag, playbook or account that
// begins like a formula opens as its text there, while the figures and a plain number stay as
// they are.
TEST(ArchiveExport, TradesCsvOpensFormulaLikeTextAsText) {
    BookWorld w;
    const qint64 a = w.roundTrip("ESM26", 5000, 4990);
    QSqlQuery q(w.db->database());
    // SQL writes a quote inside a string as two, so the stored note holds single quotes: =cmd|' /C
    // calc'!A0. The three text fields begin with @, + and =, each of which can start a formula in
    // a spreadsheet.
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE trades SET account = '@desk', playbook_label = '+gap', note = "
                                      "'=cmd|'' /C calc''!A0' WHERE id = %1")
                           .arg(a)));
    // Two values that begin with a minus: the account is a complete number, the note is words
    // after a digit. Looking at the first character alone would treat them alike.
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO trades (account, symbol, direction, qty_max, multiplier, open_ms, "
                                      "close_ms, net_pnl, note) VALUES ('-7', 'CL', 1, 1, 1000, 0, 1767300000000, "
                                      "-3.5, '-2 ticks of slippage')")));
    const QString dest = w.box.path(QStringLiteral("j.zip"));
    const ArchiveResult r = JournalArchive::exportFrom(*w.db, 0, dest, {QStringLiteral("export"), false, -1});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    QStringList csv;
    for (const auto& [name, bytes] : zipEntries(dest))
        if (name == QLatin1String("trades.csv"))
            csv = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    ASSERT_GE(csv.size(), 3);
    EXPECT_TRUE(csv.at(1).startsWith(QStringLiteral("%1,'@desk,ESM26,LONG,").arg(a))) << csv.at(1).toStdString();
    // A leading apostrophe makes a spreadsheet show the field as text. The empty field between the
    // two is the captures column, since this trade has no images.
    EXPECT_TRUE(csv.at(1).endsWith(QStringLiteral(",'+gap,,'=cmd|' /C calc'!A0"))) << csv.at(1).toStdString();
    // A computed figure keeps its minus sign without an apostrophe, or the column could no longer
    // be summed: 10 points lost at 50 each is -500.00.
    EXPECT_TRUE(csv.at(1).contains(QStringLiteral(",-500.00,"))) << csv.at(1).toStdString();
    EXPECT_TRUE(csv.at(2).contains(QStringLiteral(",-7,CL,LONG,"))) << csv.at(2).toStdString();
    EXPECT_TRUE(csv.at(2).endsWith(QStringLiteral(",-3.50,,,,,0.00,0.00,0,,,,'-2 ticks of slippage")))
        << csv.at(2).toStdString();
}

TEST(ArchiveExport, ImagesByChoiceAndBudget) {
    struct Case {
        bool wanted;
        qint64 budget;
        bool withImage;
        bool included;
        const char* reasonStart;
    };
    // Each row gives the wish, the budget, whether the book has an image, and what must follow. A
    // budget of 0 is a real limit that no image fits, unlike -1. The last row shows which reason
    // comes first: a book without images says so even when images were not wanted.
    const Case cases[] = {
        {true, -1, true, true, ""},
        {true, 0, true, false, "%1 of images is over this backup's 0 B budget"},
        {true, 1 << 20, true, true, ""},
        {false, -1, true, false, "they were left out on purpose"},
        {true, -1, false, false, "this book has no capture images yet"},
        {false, -1, false, false, "this book has no capture images yet"},
    };
    // A new book for each row, so an image attached in one row cannot change the reason given in
    // the next.
    for (const Case& c : cases) {
        BookWorld w;
        const qint64 id = w.roundTrip("ESM26", 5000, 5010);
        QString img;
        if (c.withImage) {
            img = w.image(QStringLiteral("img/a.png"), 9);
            w.attach(id, {img});
        }
        const ArchiveResult r =
            JournalArchive::exportFrom(*w.db, 0, w.box.path(QStringLiteral("a.zip")), {QStringLiteral("backup"), c.wanted, c.budget});
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.manifest.capturesIncluded, c.included);
        EXPECT_EQ(r.manifest.captureFiles, c.included ? 1 : 0);
        QString reason = QString::fromLatin1(c.reasonStart);
        reason.replace(QStringLiteral("%1"), JournalArchive::humanBytes(QFileInfo(img).size()));
        // An expected text that is empty needs its own branch, because every string starts with
        // the empty one and startsWith would then pass for any reason.
        EXPECT_TRUE(reason.isEmpty() ? r.manifest.capturesSkippedReason.isEmpty()
                                     : r.manifest.capturesSkippedReason.startsWith(reason))
            << r.manifest.capturesSkippedReason.toStdString() << " | " << reason.toStdString();
    }
    // A trade that points at a file which is not there is another case than a book without images,
    // and the manifest has to give it another reason.
    BookWorld gone;
    const qint64 id = gone.roundTrip("ESM26", 5000, 5010);
    gone.attach(id, {gone.box.path(QStringLiteral("nowhere.png"))});
    const ArchiveResult r =
        JournalArchive::exportFrom(*gone.db, 0, gone.box.path(QStringLiteral("a.zip")), {QStringLiteral("export"), true, -1});
    EXPECT_EQ(r.manifest.capturesSkippedReason,
              QStringLiteral("none of the images this book points at are still on this machine"));
}

// Every case starts from one good archive and breaks one thing, then expects the exact sentence.
// That fixes the order of the checks too: a case that trips an earlier check would report the
// wrong sentence.
TEST(ArchiveVerify, EachTamperingWithItsSentence) {
    BookWorld w;
    const qint64 id = w.roundTrip("ESM26", 5000, 5010);
    w.attach(id, {w.image(QStringLiteral("i/a.png"), 1)});
    const QString good = w.box.path(QStringLiteral("good.zip"));
    ASSERT_TRUE(JournalArchive::exportFrom(*w.db, 0, good, {QStringLiteral("export"), true, -1}).ok);
    const QList<std::pair<QString, QByteArray>> entries = zipEntries(good);
    const ArchiveManifest manifest = manifestOf(entries);
    const auto withManifest = [&](const ArchiveManifest& m) {
        QList<std::pair<QString, QByteArray>> out;
        for (const auto& e : entries)
            out.append({e.first, e.first == QLatin1String("manifest.json") ? m.toJson() : e.second});
        return out;
    };
    // The extra entry goes in just before the last one, so the manifest keeps its place at the end
    // and position is not what makes the archive fail.
    const auto withEntry = [&](const QString& name, const QByteArray& bytes) {
        QList<std::pair<QString, QByteArray>> out = entries;
        out.insert(out.size() - 1, {name, bytes});
        return out;
    };
    // A null byte array drops the entry, while an empty one that is not null keeps it with no
    // content. The table uses both forms for the manifest, QByteArray() for a missing one and
    // QByteArray("") for an empty one.
    const auto replaced = [&](const QString& name, const QByteArray& bytes) {
        QList<std::pair<QString, QByteArray>> out;
        for (const auto& e : entries)
            if (e.first == name) {
                if (!bytes.isNull())
                    out.append({name, bytes});
            } else {
                out.append(e);
            }
        return out;
    };
    QByteArray flipped;
    for (const auto& e : entries)
        if (e.first == QLatin1String("trades.csv"))
            flipped = e.second;
    // One byte changes and the length stays. writeZip then packs the altered bytes with a matching
    // CRC of their own, so the zip is sound and the manifest's checksum is what has to catch it.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x5A);
    ArchiveManifest v2 = manifest;
    v2.formatVersion = 2;
    ArchiveManifest listEdited = manifest;
    // payloadSha256 is left as it was on purpose: the list no longer agrees with it. The variants
    // that follow compute it again, so that they get past this check and fail on their own rule.
    listEdited.files[1].sha256 = QString(64, QLatin1Char('0'));
    ArchiveManifest badPath = manifest;
    badPath.files.append({QStringLiteral("captures/x/y.png"), 1, sha("y"), QString()});
    badPath.payloadSha256 = payloadHash(badPath.files);
    ArchiveManifest twice = manifest;
    // The zip holds this entry once. The first listing uses it up and the second finds nothing,
    // which is why the expected sentence speaks of a file that is not in the archive.
    twice.files.append(manifest.files.at(1));
    twice.payloadSha256 = payloadHash(twice.files);
    ArchiveManifest empty = manifest;
    empty.files.clear();
    empty.payloadSha256 = payloadHash(empty.files);

    struct Case {
        const char* label;
        QList<std::pair<QString, QByteArray>> zip;
        QString error;
    };
    // Size is judged before the checksum: "trade_id" is 8 bytes, so the shortened trades.csv is
    // called truncated and not corrupt. A second zip entry under a listed name counts as one file
    // too many, because one listing accounts for one entry.
    const QList<Case> cases = {
        {"flipped byte", replaced(QStringLiteral("trades.csv"), flipped),
         QStringLiteral("trades.csv failed its checksum — the archive is corrupt")},
        {"extra capture", withEntry(QStringLiteral("captures/extra.png"), "x"),
         QStringLiteral("The archive contains 1 file the manifest does not account for.")},
        {"second copy of a listed entry", withEntry(QStringLiteral("trades.csv"), "x"),
         QStringLiteral("The archive contains 1 file the manifest does not account for.")},
        {"parent reference", withEntry(QStringLiteral("captures/../x"), "x"),
         QStringLiteral("The archive contains an entry this format does not allow ('captures/../x').")},
        {"top-level file", withEntry(QStringLiteral("notes.txt"), "x"),
         QStringLiteral("The archive contains an entry this format does not allow ('notes.txt').")},
        {"format version 2", withManifest(v2),
         QStringLiteral("The archive's manifest is unreadable or was written by a newer build than this one.")},
        {"list edited without its checksum", withManifest(listEdited),
         QStringLiteral("The manifest's own file list does not match its checksum.")},
        {"empty manifest", replaced(QStringLiteral("manifest.json"), QByteArray("")),
         QStringLiteral("The archive carries no manifest, so there is nothing to check it against. I will not treat it "
                        "as a Quorvane journal backup.")},
        {"empty file list", withManifest(empty),
         QStringLiteral("The archive's manifest is unreadable or was written by a newer build than this one.")},
        {"no manifest", replaced(QStringLiteral("manifest.json"), QByteArray()),
         QStringLiteral("The archive carries no manifest, so there is nothing to check it against. I will not treat it "
                        "as a Quorvane journal backup.")},
        {"a folder in a listed path", withManifest(badPath),
         QStringLiteral("The manifest lists a path this format does not allow ('captures/x/y.png').")},
        {"a path listed twice", withManifest(twice),
         QStringLiteral("%1 is listed in the manifest but is not in the archive.").arg(manifest.files.at(1).path)},
        {"truncated", replaced(QStringLiteral("trades.csv"), QByteArray("trade_id")),
         QStringLiteral("trades.csv read back as 8 B of the %1 the manifest records — the archive is truncated")
             .arg(JournalArchive::humanBytes(manifest.files.at(1).bytes))},
        {"missing listed entry", replaced(QStringLiteral("trades.csv"), QByteArray()),
         QStringLiteral("trades.csv is listed in the manifest but is not in the archive.")},
    };
    // The same path serves every case; writeZip removes the previous file first. A refused archive
    // must still report its path, and must not be flagged as too large, which is a separate kind
    // of failure.
    for (const Case& c : cases) {
        const QString path = w.box.path(QStringLiteral("bad.zip"));
        writeZip(path, c.zip);
        const ArchiveResult r = JournalArchive::verify(path);
        EXPECT_FALSE(r.ok) << c.label;
        EXPECT_EQ(r.error, c.error) << c.label;
        EXPECT_FALSE(r.entryTooLarge) << c.label;
        EXPECT_EQ(r.path, path);
    }
    // Files the manifest does not account for are counted in the trader's language.
    {
        const i18n_testing::EnglishAfterScope english;
        struct Said {
            const char* locale;
            int extra;
            const char* error;
        };
        // The counts are picked by plural form. German tells 1 from the rest, Japanese has a
        // single form, and Arabic has different wording for 1, 2, a few (5) and many (11), so one
        // pattern with a number in it would not do.
        const Said said[] = {
            {"de", 1, "Das Archiv enthält 1 Datei, die das Manifest nicht aufführt."},
            {"de", 2, "Das Archiv enthält 2 Dateien, die das Manifest nicht aufführt."},
            {"de", 11, "Das Archiv enthält 11 Dateien, die das Manifest nicht aufführt."},
            {"ja", 1, "アーカイブにマニフェストに記載のないファイルが 1 件含まれています。"},
            {"ja", 5, "アーカイブにマニフェストに記載のないファイルが 5 件含まれています。"},
            {"ar", 1, "يحتوي الأرشيف على ملف واحد لا يذكره البيان."},
            {"ar", 2, "يحتوي الأرشيف على ملفين لا يذكرهما البيان."},
            {"ar", 5, "يحتوي الأرشيف على 5 ملفات لا يذكرها البيان."},
            {"ar", 11, "يحتوي الأرشيف على 11 ملفًا لا يذكرها البيان."},
        };
        for (const Said& c : said) {
            // The added names are allowed by the format and differ from each other, so their
            // number is the one thing wrong with the archive.
            QList<std::pair<QString, QByteArray>> zip = entries;
            for (int i = 0; i < c.extra; ++i)
                zip.insert(zip.size() - 1, {QStringLiteral("captures/extra-%1.png").arg(i), "x"});
            const QString path = w.box.path(QStringLiteral("extra.zip"));
            writeZip(path, zip);
            setCurrentLocale(QString::fromLatin1(c.locale));
            EXPECT_EQ(JournalArchive::verify(path).error, QString::fromUtf8(c.error)) << c.locale << " " << c.extra;
            setCurrentLocale(QStringLiteral("en"));
        }
    }
    // Folder entries other tools store are ignored.
    const QString folders = w.box.path(QStringLiteral("folders.zip"));
    writeZip(folders, entries, {QStringLiteral("captures")});
    EXPECT_TRUE(JournalArchive::verify(folders).ok) << JournalArchive::verify(folders).error.toStdString();
    // Not a file, not a zip, a byte flipped in the middle of the file.
    EXPECT_EQ(JournalArchive::verify(w.box.path(QStringLiteral("none.zip"))).error,
              QStringLiteral("There is no file at %1.").arg(QDir::toNativeSeparators(w.box.path(QStringLiteral("none.zip")))));
    // The sandbox folder exists, so this passes the check for a missing file and has to fail as
    // something that cannot be read as an archive.
    EXPECT_EQ(JournalArchive::verify(w.box.root()).error, QStringLiteral("That file is not a readable archive."));
    writeAll(w.box.path(QStringLiteral("text.zip")), "just text");
    EXPECT_EQ(JournalArchive::verify(w.box.path(QStringLiteral("text.zip"))).error,
              QStringLiteral("That file is not a readable archive."));
    QByteArray raw = readAll(good);
    // Unlike the flipped byte above, this one is changed in the zip file itself. Whether it hits
    // packed data or a header depends on the archive's layout, so the test asks for a refusal but
    // not for a certain sentence.
    raw[raw.size() / 2] = char(raw[raw.size() / 2] ^ 0x5A);
    writeAll(w.box.path(QStringLiteral("flip.zip")), raw);
    EXPECT_FALSE(JournalArchive::verify(w.box.path(QStringLiteral("flip.zip"))).ok);
    // A listed empty entry passes when its checksum is that of nothing.
    ArchiveManifest emptyEntry = manifest;
    emptyEntry.files.append({QStringLiteral("captures/empty.png"), 0, sha(QByteArray()), QString()});
    emptyEntry.payloadSha256 = payloadHash(emptyEntry.files);
    QList<std::pair<QString, QByteArray>> withEmpty = withManifest(emptyEntry);
    withEmpty.insert(withEmpty.size() - 1, {QStringLiteral("captures/empty.png"), QByteArray()});
    writeZip(w.box.path(QStringLiteral("empty-entry.zip")), withEmpty);
    EXPECT_TRUE(JournalArchive::verify(w.box.path(QStringLiteral("empty-entry.zip"))).ok);
}

TEST(ArchiveVerify, AnEntryTooLargeToReadBackIsNamedAsSuch) {
    BookWorld w;
    w.roundTrip("ESM26", 5000, 5010);
    const QString good = w.box.path(QStringLiteral("good.zip"));
    ASSERT_TRUE(JournalArchive::exportFrom(*w.db, 0, good, {QStringLiteral("export"), true, -1}).ok);
    // The ceiling is a static setting that outlives the call. Both results are therefore taken
    // while it is lowered, and it is put back with -1 before the first expectation, so that a
    // failure here does not reach the tests that run later.
    JournalArchive::setReadBackCeilingForTest(1024);
    const ArchiveResult r = JournalArchive::verify(good);
    const ArchiveResult e = JournalArchive::exportFrom(*w.db, 0, w.box.path(QStringLiteral("big.zip")),
                                                       {QStringLiteral("export"), true, -1});
    JournalArchive::setReadBackCeilingForTest(-1);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.entryTooLarge);
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("journal.db is "))) << r.error.toStdString();
    EXPECT_TRUE(r.error.endsWith(QStringLiteral("this build's zip reader cannot read an entry that large back — I will "
                                                "not hand you an archive I could not prove. Your journal is untouched.")));
    EXPECT_FALSE(e.ok);
    EXPECT_TRUE(e.entryTooLarge);
    EXPECT_EQ(e.error, r.error) << "the export passes the read-back's own sentence on";
    // The export proves its archive before moving it into place, so one that cannot be read back
    // never appears under its final name, and the working files are gone as well.
    EXPECT_FALSE(QFileInfo::exists(w.box.path(QStringLiteral("big.zip"))));
    EXPECT_TRUE(leftovers(w.box.root()).isEmpty());
}

// A book one of whose tables trades.csv is read from cannot be read (a table or column gone
// from a file another tool or a damaged migration left): the export wrote trades.csv with the
// header alone, or with every trade's tags or fills missing, and said the archive was good. A
// trader's own archive (an export, a generation) now fails, saying what could not be read, and
// leaves the archive already there byte for byte with nothing of the attempt beside it. The
// copy a restore keeps of the book it replaces still goes ahead with what could be read, and
// says what that was not.
TEST(ArchiveExport, ATradesCsvQueryThatFailsFailsATradersArchiveButNotARestoresSafetyCopy) {
    BookWorld w;
    const qint64 id = w.roundTrip("ESM26", 5000, 5010);
    ASSERT_TRUE(w.store->setNote(id, QStringLiteral("kept")));
    const QString dir = w.box.path(QStringLiteral("exports"));
    const QString dest = dir + QStringLiteral("/journal.zip");
    ASSERT_TRUE(JournalArchive::exportFrom(*w.db, 0, dest, {QStringLiteral("export"), true, -1}).ok);
    const QByteArray before = readAll(dest);
    // Each row renames a column or a table so that one query fails, and holds the statement that
    // undoes it. Where csvLine is null the test asks for no more than the header; with tags or
    // fills gone the trade's own line has to survive.
    const struct {
        const char* damage;
        const char* repair;
        const char* unread;  // what the restore's copy says it could not read
        const char* csvLine; // the start of the trade's line in that copy's trades.csv, or none
    } books[] = {
        {"ALTER TABLE trades RENAME COLUMN playbook_label TO playbook_gone",
         "ALTER TABLE trades RENAME COLUMN playbook_gone TO playbook_label", "trades: ", nullptr},
        {"ALTER TABLE trade_tags RENAME TO trade_tags_gone", "ALTER TABLE trade_tags_gone RENAME TO trade_tags",
         "tags: ", ",PAPER,ESM26,LONG,"},
        {"ALTER TABLE fills RENAME TO fills_gone", "ALTER TABLE fills_gone RENAME TO fills",
         "fills: ", ",PAPER,ESM26,LONG,"},
        {"ALTER TABLE trades RENAME COLUMN screenshots TO screenshots_gone",
         "ALTER TABLE trades RENAME COLUMN screenshots_gone TO screenshots", "captures: ", nullptr},
    };
    QSqlQuery q(w.db->database());
    for (const auto& book : books) {
        SCOPED_TRACE(book.damage);
        ASSERT_TRUE(q.exec(QString::fromLatin1(book.damage))) << q.lastError().text().toStdString();
        for (const char* kind : {"export", "backup"}) {
            const ArchiveResult r = JournalArchive::exportFrom(*w.db, 0, dest, {QString::fromLatin1(kind), true, -1});
            EXPECT_FALSE(r.ok) << kind;
            EXPECT_TRUE(
                r.error.startsWith(QStringLiteral("The journal snapshot could not be read in full for trades.csv (")))
                << kind << ": " << r.error.toStdString();
            EXPECT_TRUE(r.error.contains(QLatin1String(book.unread))) << r.error.toStdString();
            EXPECT_TRUE(r.error.endsWith(
                QStringLiteral("), so I will not claim it is a good archive. Nothing at the destination was changed.")))
                << r.error.toStdString();
            // Byte equality with the archive made before the damage: a failed attempt must neither
            // replace nor touch it.
            EXPECT_EQ(readAll(dest), before) << kind;
            EXPECT_TRUE(leftovers(dir).isEmpty()) << kind << ": " << leftovers(dir).join(' ').toStdString();
        }
        const QString safety = dir + QStringLiteral("/safety.quorvanebak");
        const ArchiveResult kept =
            JournalArchive::exportFrom(*w.db, 0, safety, {QStringLiteral("pre-restore"), true, -1});
        // The book is repaired before the copy is examined. The result is already in kept, and the
        // next row has to start from a whole book to damage one thing alone.
        ASSERT_TRUE(q.exec(QString::fromLatin1(book.repair))) << book.repair;
        ASSERT_TRUE(kept.ok) << kept.error.toStdString();
        EXPECT_TRUE(kept.unread.contains(QLatin1String(book.unread))) << kept.unread.toStdString();
        EXPECT_TRUE(JournalArchive::verify(safety).ok);
        QString csv;
        for (const auto& [name, bytes] : zipEntries(safety))
            if (name == QLatin1String("trades.csv"))
                csv = QString::fromUtf8(bytes);
        const QStringList lines = csv.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty()) << "the header is always there";
        if (book.csvLine) {
            ASSERT_EQ(lines.size(), 2) << csv.toStdString();
            EXPECT_TRUE(lines.at(1).startsWith(QString::number(id) + QLatin1String(book.csvLine))) << csv.toStdString();
            // The note is the last column, so finding it at the end shows that the line was
            // written through to its end although another table could not be read.
            EXPECT_TRUE(lines.at(1).endsWith(QLatin1String(",kept"))) << csv.toStdString();
        }
        QFile::remove(safety);
    }
    EXPECT_TRUE(JournalArchive::exportFrom(*w.db, 0, dest, {QStringLiteral("export"), true, -1}).ok)
        << "the repaired book exports";
    // On a whole book the tolerant kind has nothing to report, so a filled unread always means
    // that something was left out.
    EXPECT_TRUE(JournalArchive::exportFrom(*w.db, 0, dest, {QStringLiteral("pre-restore"), true, -1}).unread.isEmpty());
}

TEST(ArchiveExport, AFailureAtAnyStepLeavesTheOldArchiveByteForByte) {
    BookWorld w;
    w.roundTrip("ESM26", 5000, 5010);
    const QString dir = w.box.path(QStringLiteral("exports"));
    const QString dest = dir + QStringLiteral("/journal.zip");
    ASSERT_TRUE(JournalArchive::exportFrom(*w.db, 0, dest, {QStringLiteral("export"), true, -1}).ok);
    const QByteArray before = readAll(dest);
    // The book changes after the first export, so an archive that did get replaced would differ
    // from the saved bytes. With the same book, equality would prove less.
    w.roundTrip("NQM26", 18000, 18010);
    const QString native = QDir::toNativeSeparators(dest);
    const struct {
        int step;
        QString error;
    } steps[] = {
        {0, QStringLiteral("Could not snapshot the journal: ")},
        {1, QStringLiteral("The journal snapshot could not be re-opened for verification, so I will not claim it is a "
                           "good archive.")},
        {2, QStringLiteral("Could not create ")},
        {3, QStringLiteral("Could not read the journal snapshot back to archive it.")},
        {4, QStringLiteral("Writing the archive failed — the disk may be full. Nothing at the destination was changed.")},
        {5, QStringLiteral("The archive did not verify (injected read-back failure) — it was discarded and nothing was "
                           "overwritten.")},
        {6, QStringLiteral("Could not replace %1 — it may be open in another program. The archive that was already "
                           "there is untouched.")
                .arg(native)},
        {7, QStringLiteral("Could not move the finished archive into place at %1. Whatever was already there is still "
                           "there.")
                .arg(native)},
    };
    // One step is made to fail at a time, and the switch goes back to -1 before anything is
    // checked. The sentences are compared by their start, since some go on with a cause or a path.
    for (const auto& s : steps) {
        JournalArchive::failExportStepForTest(s.step);
        const ArchiveResult r = JournalArchive::exportFrom(*w.db, 0, dest, {QStringLiteral("export"), true, -1});
        JournalArchive::failExportStepForTest(-1);
        EXPECT_FALSE(r.ok) << s.step;
        EXPECT_TRUE(r.error.startsWith(s.error)) << s.step << ": " << r.error.toStdString();
        EXPECT_EQ(readAll(dest), before) << s.step;
        EXPECT_TRUE(leftovers(dir).isEmpty()) << s.step << ": " << leftovers(dir).join(' ').toStdString();
    }
    // Refusals before anything is written.
    EXPECT_EQ(JournalArchive::exportFrom(*w.db, 0, QString(), {}).error,
              QStringLiteral("No destination was given for the archive."));
    // An existing folder as the destination is refused by name, before any work, and the folder's
    // content stays as it is.
    EXPECT_EQ(JournalArchive::exportFrom(*w.db, 0, dir, {}).error,
              QStringLiteral("%1 is a folder, not a file — give me a file name to write the archive to.")
                  .arg(QDir::toNativeSeparators(dir)));
    {
        // The open transaction lives to the end of this block. While it does, the export refuses,
        // as a copy taken now could hold half a write; once the block ends, the export below is
        // free to run.
        JournalTransaction tx(*w.db);
        EXPECT_EQ(JournalArchive::exportFrom(*w.db, 0, dest, {}).error,
                  QStringLiteral("A journal write is in flight. I will not snapshot a book mid-write — try again in a "
                                 "moment."));
    }
    EXPECT_EQ(readAll(dest), before);
    // And a good export replaces it, leaving only the new archive.
    const ArchiveResult r = JournalArchive::exportFrom(*w.db, 0, dest, {QStringLiteral("export"), true, -1});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.manifest.closedTrades, 2);
    EXPECT_NE(readAll(dest), before);
    EXPECT_TRUE(leftovers(dir).isEmpty());
    // Lists the whole folder instead of looking for the known marks, so a stray file under any
    // other visible name would be noticed too.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("journal.zip")});
}
