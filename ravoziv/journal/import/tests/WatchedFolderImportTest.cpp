// The watched folder on a real folder, a real file-system watcher and a real journal: a dropped
// export imports once, a rescan or a touch books nothing new, an appended export books only its
// new rows, foreign and refused files are left alone, a recognised file that cannot be booked
// is reported, and each platform's times are read in the zone the trader chose for it.
#include <gtest/gtest.h>

#include "LocaleScope.h"
#include "journal/import/WatchedFolderImport.h"
#include "journal/import/journal_import.h"
#include "journal/tests/JournalTestKit.h"
#include "market/WallClockZone.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QSignalSpy>
#include <QTime>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

using namespace quorvane;

namespace {

const char kHeader[] = "Account,Ticket,Symbol,Time,Action,Quantity,Price,Commission\n";
const char kR1[] = "SIMU,T1,ES,01/02/2026 09:30:00,BOT,1,5000.00,2.10\n";
const char kR2[] = "SIMU,T2,ES,01/02/2026 09:45:00,SLD,1,5010.00,2.10\n";
const char kR3[] = "SIMU,T3,ES,01/02/2026 10:00:00,BOT,1,5010.00,2.10\n";
const char kR4[] = "SIMU,T4,ES,01/02/2026 10:15:00,SLD,1,5020.00,2.10\n";

struct FolderWorld : journaltest::StoreWorld {
    QString drop = box.path(QStringLiteral("drop"));
    WatchedFolderImport importer{*store};
    FolderWorld() { QDir().mkpath(drop); }
    QString write(const QString& name, const QByteArray& bytes) {
        const QString p = QDir(drop).filePath(name);
        QFile f(p);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return p;
    }
};

// The file-system watches the process holds open (each a descriptor the window thread polls).
int openWatches() {
    int n = 0;
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::NoDotAndDotDot))
        n += fd.symLinkTarget().contains(QLatin1String("inotify")) ? 1 : 0;
    return n;
}

// A scan reads and books on workers: wait until it has gone through its files (no clock).
void scan(WatchedFolderImport& importer) {
    QSignalSpy done(&importer, &WatchedFolderImport::scanFinished);
    importer.scanNow();
    if (done.isEmpty()) {
        ASSERT_TRUE(done.wait(60000));
    }
}

} // namespace

TEST(WatchedFolder, ImportsOnceAndOnlyTheRowsANewerExportAdds) {
    FolderWorld w;
    const QString path = w.write(QStringLiteral("executions.csv"), QByteArray(kHeader) + kR1 + kR2);
    struct Step {
        QByteArray content; // empty: import the file as it is
        int imported;
        int roundTrips;
        int duplicates;
    };
    const Step steps[] = {
        {QByteArray(kHeader) + kR1 + kR2, 2, 1, 0},
        {{}, 0, 0, 2},
        {QByteArray(kHeader) + kR1 + kR2 + kR3 + kR4, 2, 1, 2},
    };
    for (const Step& s : steps) {
        if (!s.content.isEmpty())
            w.write(QStringLiteral("executions.csv"), s.content);
        const WatchedFolderImport::FileResult r = w.importer.importFile(path);
        EXPECT_TRUE(r.recognized);
        EXPECT_EQ(r.presetId, QStringLiteral("mw-executions"));
        EXPECT_EQ(r.counts.imported, s.imported);
        EXPECT_EQ(r.counts.roundTrips, s.roundTrips);
        EXPECT_EQ(r.counts.duplicates, s.duplicates);
    }
    EXPECT_EQ(w.closed().size(), 2);
    for (const RoundTripTrade& t : w.closed())
        EXPECT_EQ(t.account, QStringLiteral("SIMU"));
}

// No folder chosen, as for a new trader: nothing is watched and no watch is held open; a folder
// chosen later is watched from then on, and one cleared lets its watch go.
TEST(WatchedFolder, AWatchIsHeldOpenOnlyWhileAFolderIsChosen) {
    if (!QFileInfo(QStringLiteral("/proc/self/fd")).isDir())
        GTEST_SKIP() << "no descriptor table to read";
    const int before = openWatches();
    FolderWorld w;
    w.importer.loadPersisted();
    EXPECT_EQ(openWatches(), before) << "a watch held open with no folder chosen";
    QSignalSpy imported(&w.importer, &WatchedFolderImport::filesImported);
    struct Step {
        bool chosen;
        const char* file;
        QByteArray content;
    };
    const Step steps[] = {
        {true, "a-executions.csv", QByteArray(kHeader) + kR1 + kR2},
        {false, nullptr, {}},
        {true, "b-executions.csv", QByteArray(kHeader) + kR3 + kR4},
    };
    for (const Step& s : steps) {
        w.importer.setFolder(s.chosen ? w.drop : QString());
        EXPECT_EQ(openWatches(), before + (s.chosen ? 1 : 0)) << (s.chosen ? "chosen" : "cleared");
        if (!s.chosen)
            continue;
        // The first scan of a chosen folder finds it empty; the export saved after it is seen by
        // the watch alone.
        while (w.importer.scanPending())
            ASSERT_TRUE(QSignalSpy(&w.importer, &WatchedFolderImport::scanFinished).wait(10000));
        imported.clear();
        w.write(QLatin1String(s.file), s.content);
        ASSERT_TRUE(imported.wait(10000)) << s.file << " saved into the chosen folder was not imported";
        EXPECT_EQ(imported.at(0).at(3).toString(), QLatin1String(s.file));
    }
    EXPECT_EQ(w.closed().size(), 2);
}

// A folder on a drive that is not connected at start, or one renamed away while watched: the
// trader is told once, and the exports saved once it is back are imported with no restart.
TEST(WatchedFolder, AFolderThatGoesAwayIsSaidOnceAndImportsAgainWhenItIsBack) {
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "gone when the terminal starts" : "renamed away while watched");
        FolderWorld w;
        QSignalSpy gone(&w.importer, &WatchedFolderImport::folderUnavailable);
        QSignalSpy imported(&w.importer, &WatchedFolderImport::filesImported);
        const QString aside = w.box.path(QStringLiteral("drop-aside"));
        if (atStart) {
            ASSERT_TRUE(QDir(w.drop).removeRecursively());
            QSettings().setValue(QStringLiteral("journal/watchedImportFolder"), w.drop);
            w.importer.loadPersisted();
        } else {
            w.importer.setFolder(w.drop);
            w.write(QStringLiteral("a-executions.csv"), QByteArray(kHeader) + kR1 + kR2);
            ASSERT_TRUE(imported.wait(60000));
            ASSERT_TRUE(QDir().rename(w.drop, aside));
        }
        // Told by the folder's own watch, or by the first scan after the start.
        ASSERT_TRUE(gone.wait(60000));
        EXPECT_EQ(gone.at(0).at(0).toString(), w.drop);
        EXPECT_TRUE(gone.at(0).at(1).toString().contains(QStringLiteral("gone"))) << gone.at(0).at(1).toString().toStdString();
        scan(w.importer);
        scan(w.importer);
        EXPECT_EQ(gone.size(), 1) << "said once, not on every look";

        imported.clear();
        if (atStart)
            QDir().mkpath(w.drop);
        else
            ASSERT_TRUE(QDir().rename(aside, w.drop));
        w.write(QStringLiteral("b-executions.csv"), QByteArray(kHeader) + kR3 + kR4);
        ASSERT_TRUE(imported.wait(60000)) << "the folder back was not looked at again";
        EXPECT_EQ(imported.last().at(3).toString(), QStringLiteral("b-executions.csv"));
        EXPECT_EQ(w.closed().size(), atStart ? 1 : 2);
        // Watched again: an export saved now is seen by the watch, with no look from outside.
        imported.clear();
        w.write(QStringLiteral("c-executions.csv"), QByteArray(kHeader) +
                                                       "SIMU,T5,ES,01/02/2026 11:00:00,BOT,1,5020.00,2.10\n"
                                                       "SIMU,T6,ES,01/02/2026 11:15:00,SLD,1,5030.00,2.10\n");
        ASSERT_TRUE(imported.wait(60000));
        EXPECT_EQ(imported.last().at(3).toString(), QStringLiteral("c-executions.csv"));
        EXPECT_EQ(gone.size(), 1);
        w.importer.setFolder(QString());
    }
}

TEST(WatchedFolder, ForeignRefusedHeaderlessAndUnreadableFiles) {
    FolderWorld w;
    struct Case {
        const char* name;
        QByteArray content;
        bool recognized;
        bool reported;
    };
    const Case cases[] = {
        {"foreign.csv", "alpha,beta,gamma\nfoo,bar,baz\n", false, false},
        {"positions.csv", "Symbol,Side,Qty,Avg Fill Price\nES,Buy,1,5000\n", false, false},
        {"numeric.csv", "1,2,3\n4,5,6\n", false, false},
        {"empty.csv", "  \n", false, false},
        {"corrupt.csv", QByteArray(kHeader) + "SIMU,,,,,,,\nx,y,z,notadate,BOT,notaqty,notaprice,\n", true, true},
        {"fractional.csv", QByteArray(kHeader) + "SIMU,T9,ES,01/02/2026 09:30:00,BOT,0.5,5000.00,2.10\n", true, true},
    };
    for (const Case& c : cases) {
        const WatchedFolderImport::FileResult r = w.importer.importFile(w.write(QString::fromLatin1(c.name), c.content));
        EXPECT_EQ(r.recognized, c.recognized) << c.name;
        EXPECT_EQ(r.counts.imported + r.counts.roundTrips, 0) << c.name;
        EXPECT_EQ(!r.error.isEmpty(), c.reported) << c.name;
    }
    EXPECT_TRUE(w.importer.importFile(w.write(QStringLiteral("fractional.csv"),
                                              QByteArray(kHeader) + "SIMU,T9,ES,01/02/2026 09:30:00,BOT,0.5,5000,0\n"))
                    .error.contains(QStringLiteral("fractional")));
    EXPECT_FALSE(w.importer.importFile(w.box.path(QStringLiteral("missing.csv"))).recognized);
    EXPECT_FALSE(w.importer.importFile(w.drop).recognized) << "a folder is not a file";
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM fills")), 0);
}

TEST(WatchedFolder, ADroppedFileImportsOnceAndARescanBooksNothing) {
    FolderWorld w;
    QSignalSpy imported(&w.importer, &WatchedFolderImport::filesImported);
    QSignalSpy failed(&w.importer, &WatchedFolderImport::importFailed);
    w.importer.setFolder(QStringLiteral("  ") + w.drop + QStringLiteral("  "));
    EXPECT_EQ(w.importer.folder(), w.drop);
    EXPECT_EQ(QSettings().value(QStringLiteral("journal/watchedImportFolder")).toString(), w.drop);
    // Two exports and two files that are not exports land at once: one scan, in name order.
    w.write(QStringLiteral("b-executions.csv"), QByteArray(kHeader) + kR3 + kR4);
    w.write(QStringLiteral("a-executions.CSV"), QByteArray(kHeader) + kR1 + kR2);
    w.write(QStringLiteral("report.xlsx"), QByteArray(kHeader) + "SIMU,T7,ES,01/02/2026 11:00:00,BOT,1,5000,0\n");
    w.write(QStringLiteral("noise.csv"), "1,2,3\n");
    while (imported.size() < 2)
        ASSERT_TRUE(imported.wait(10000));
    EXPECT_EQ(imported.at(0).at(3).toString(), QStringLiteral("a-executions.CSV"));
    EXPECT_EQ(imported.at(1).at(3).toString(), QStringLiteral("b-executions.csv"));
    EXPECT_EQ(imported.at(0).at(0).toInt(), 2);
    EXPECT_EQ(imported.at(0).at(1).toInt(), 1);
    EXPECT_EQ(w.closed().size(), 2);
    EXPECT_TRUE(failed.isEmpty());

    imported.clear();
    scan(w.importer);
    EXPECT_TRUE(imported.isEmpty()) << "a rescan without changes imports nothing";
    // A touched file is read again; its fills are all duplicates, so nothing is signalled.
    QFile touched(QDir(w.drop).filePath(QStringLiteral("a-executions.CSV")));
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    touched.setFileTime(QDateTime::currentDateTimeUtc().addSecs(60), QFileDevice::FileModificationTime);
    touched.close();
    scan(w.importer);
    EXPECT_TRUE(imported.isEmpty());
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM fills")), 4);

    // The same folder again, even with blanks around it, keeps what was seen; another clears it.
    w.importer.setFolder(w.drop + QStringLiteral(" "));
    scan(w.importer);
    EXPECT_TRUE(imported.isEmpty());
    w.importer.setFolder(QString());
    EXPECT_FALSE(w.importer.scanPending());
    EXPECT_TRUE(QSettings().value(QStringLiteral("journal/watchedImportFolder")).toString().isEmpty());
}

// The scan finds an export its platform is still writing, cut in the middle of its last fill's
// price. Nothing is booked at the cut price, and the rest of the file, written after the scan,
// is read and booked without the trader touching the folder.
TEST(WatchedFolder, AFileStillBeingWrittenIsBookedWholeOnceItIsDone) {
    FolderWorld w;
    w.importer.setFolder(w.drop);
    const QByteArray whole = QByteArray(kHeader) + kR1 + kR2;
    const qsizetype cut = whole.indexOf("5010.00") + 2; // "...,SLD,1,50"
    const QString path = w.write(QStringLiteral("executions.csv"), whole.left(cut));
    scan(w.importer);
    EXPECT_TRUE(w.closed().isEmpty()) << "a trip closed at the cut price " << w.closed().value(0).grossPnl;
    const QList<RoundTripTrade> open = w.store->trades(TradeFilter());
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.first().entryFills.size(), 1);
    EXPECT_TRUE(open.first().exitFills.isEmpty());
    // The scan the file's arrival scheduled goes by first: what follows is told by no new file.
    while (w.importer.scanPending()) {
        QSignalSpy done(&w.importer, &WatchedFolderImport::scanFinished);
        ASSERT_TRUE(done.wait(30000));
    }

    QSignalSpy imported(&w.importer, &WatchedFolderImport::filesImported);
    QFile rest(path);
    ASSERT_TRUE(rest.open(QIODevice::Append));
    rest.write(whole.mid(cut));
    rest.close();
    while (w.closed().isEmpty())
        ASSERT_TRUE(imported.wait(30000)) << "the rest of the file was never read";
    ASSERT_EQ(w.closed().size(), 1);
    EXPECT_DOUBLE_EQ(w.closed().first().grossPnl, 500.0);
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM fills")), 2);

    // A finished export without a line end after its last row books that row, also where its
    // header carries one empty cell more than its rows.
    for (const QByteArray& header : {QByteArray(kHeader), QByteArray(kHeader).replace("\n", ",\n")}) {
        FolderWorld done;
        done.importer.setFolder(done.drop);
        done.write(QStringLiteral("done.csv"), header + kR3 + QByteArray(kR4).chopped(1));
        scan(done.importer);
        ASSERT_EQ(done.closed().size(), 1) << header.constData();
        EXPECT_DOUBLE_EQ(done.closed().first().grossPnl, 500.0);
    }
}

// A commission as spreadsheets and platforms outside the dollar write it is booked as the fee it
// is: the trip's net is its gross less both fills' 2.10, however the cell spells it.
TEST(WatchedFolder, CommissionsAreBookedHoweverTheCellWritesThem) {
    const char* const commissions[] = {
        "2.10",
        "-2.10",
        "(2.10)",
        "\"($2.10)\"",
        "\xE2\x82\xAC"
        "2.10",
        "\"2,10 \xE2\x82\xAC\"",
        "\xC2\xA3"
        "2.10",
        "\"(2,10 \xE2\x82\xAC)\"",
    };
    for (const char* fee : commissions) {
        SCOPED_TRACE(fee);
        FolderWorld w;
        w.importer.setFolder(w.drop);
        QByteArray file = kHeader;
        for (const char* row : {kR1, kR2})
            file += QByteArray(row).replace("2.10", fee);
        w.write(QStringLiteral("executions.csv"), file);
        scan(w.importer);
        ASSERT_EQ(w.closed().size(), 1);
        EXPECT_DOUBLE_EQ(w.closed().first().grossPnl, 500.0);
        EXPECT_NEAR(w.closed().first().netPnl, 495.8, 1e-9);
    }
}

// The day crude went below zero: a long bought at 10.00 and sold at -37.63 books its loss, and
// keeps it across a restart; a share's row at -1 in the same export is refused, never booked.
TEST(WatchedFolder, ACrudeTripSoldBelowZeroBooksItsLossAndAShareBelowZeroIsRefused) {
    FolderWorld w;
    const QString path = w.write(QStringLiteral("executions.csv"),
                                 QByteArray(kHeader) + "SIMU,T1,CL,04/20/2020 10:00:00,BOT,1,10.00,2.10\n"
                                                       "SIMU,T2,CL,04/20/2020 14:29:00,SLD,1,-37.63,2.10\n"
                                                       "SIMU,T3,AAPL,04/20/2020 14:30:00,BOT,1,-1,1.00\n");
    const WatchedFolderImport::FileResult r = w.importer.importFile(path);
    EXPECT_EQ(r.counts.imported, 2) << "the share's row at -1 is no fill";
    EXPECT_EQ(r.counts.roundTrips, 1);
    EXPECT_EQ(r.counts.openPositions, 0);
    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "after a restart" : "as imported");
        if (restarted)
            w.reopen();
        ASSERT_EQ(w.closed().size(), 1);
        const RoundTripTrade& t = w.closed().first();
        EXPECT_EQ(t.symbol, QStringLiteral("CL"));
        EXPECT_NEAR(t.grossPnl, (-37.63 - 10.00) * 1000, 1e-6);
        EXPECT_NEAR(t.netPnl, (-37.63 - 10.00) * 1000 - 4.20, 1e-6);
        EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM trades")), 1);
    }
}

// A month of NinjaTrader fills from a British desk (02/01/2026 is the second of January), busy
// enough in its first twelve days that more windows of fills than are ever read ahead have been
// booked before the first date that can only be day first: every trip is booked once, on its
// own day.
TEST(WatchedFolder, AnExportWithItsDatesDayFirstBooksEachTripOnItsDay) {
    FolderWorld w;
    w.importer.setFolder(w.drop);
    QByteArray file = "Instrument,Action,Quantity,Price,Time,ID,E/X,Position,Order ID,Commission,Rate,Account\n";
    int trips = 0;
    for (int day = 2; day <= 30; ++day) {
        const int today = day <= 12 ? 600 : 2;
        for (int i = 0; i < today; ++i, ++trips)
            for (int leg = 0; leg < 2; ++leg) {
                const QTime at = QTime(9, 30).addSecs(2 * i + leg);
                file += QStringLiteral("ES 03-26,%1,1,%2,%3/01/2026 %4,E%5-%6,%7,-,O%5-%6,0,1,SIM\n")
                            .arg(leg == 0 ? QStringLiteral("Buy") : QStringLiteral("Sell"),
                                 leg == 0 ? QStringLiteral("5000") : QStringLiteral("5001"),
                                 QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0')), at.toString(u"HH:mm:ss"))
                            .arg(trips)
                            .arg(leg)
                            .arg(leg == 0 ? QStringLiteral("Entry") : QStringLiteral("Exit"))
                            .toLatin1();
            }
    }
    w.write(QStringLiteral("executions.csv"), file);
    scan(w.importer);
    const QList<RoundTripTrade> booked = w.closed();
    ASSERT_EQ(booked.size(), trips);
    QMap<QDate, int> perDay;
    for (const RoundTripTrade& t : booked)
        ++perDay[QDateTime::fromMSecsSinceEpoch(t.openMs).date()];
    EXPECT_EQ(perDay.firstKey(), QDate(2026, 1, 2));
    EXPECT_EQ(perDay.lastKey(), QDate(2026, 1, 30));
    EXPECT_EQ(perDay.value(QDate(2026, 1, 12)), 600);
    EXPECT_EQ(perDay.value(QDate(2026, 1, 13)), 2);
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM fills")), 2 * trips);
}

// An export opened in a spreadsheet and saved back into the folder: its long tickets are now
// "1.23457E+15", one id for every fill. Nothing is booked under it (every fill after the first
// would be skipped as a duplicate), and the trader is told which row and what to do.
TEST(WatchedFolder, AnExportWhoseIdsASpreadsheetShortenedIsRefusedByRow) {
    FolderWorld w;
    QSignalSpy failed(&w.importer, &WatchedFolderImport::importFailed);
    w.importer.setFolder(w.drop);
    QByteArray file = kHeader;
    for (const char* row : {kR1, kR2, kR3, kR4})
        file += QByteArray(row).replace(QByteArray(row).mid(5, 2), "1.23457E+15");
    w.write(QStringLiteral("executions.csv"), file);
    scan(w.importer);
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM fills")), 0);
    EXPECT_TRUE(w.store->trades(TradeFilter()).isEmpty());
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.at(0).at(1).toString(),
              QStringLiteral("its execution ids were shortened by a spreadsheet (row 2 reads 1.23457E+15) — save the "
                             "export again from the platform, not from the spreadsheet."));
}

// One row of an export that does not read is said with the rows it left out, once: the trip it
// belongs to is short a fill. A rescan of the same file books nothing and says nothing.
TEST(WatchedFolder, RowsThatCannotBeReadAreSaidByRowWhenTheRestBooks) {
    FolderWorld w;
    QSignalSpy leftOut(&w.importer, &WatchedFolderImport::rowsLeftOut);
    QSignalSpy imported(&w.importer, &WatchedFolderImport::filesImported);
    w.importer.setFolder(w.drop);
    const QString path = w.write(QStringLiteral("executions.csv"),
                                 QByteArray(kHeader) + kR1 + kR2 + "SIMU,T3,ES,01/02/2026 10:00:00,BOT,1,n/a,2.10\n" +
                                     kR4);
    scan(w.importer);
    EXPECT_EQ(w.closed().size(), 1);
    ASSERT_EQ(imported.size(), 1);
    EXPECT_EQ(imported.at(0).at(0).toInt(), 3);
    ASSERT_EQ(leftOut.size(), 1);
    EXPECT_EQ(leftOut.at(0).at(0).toString(), QStringLiteral("executions.csv"));
    EXPECT_EQ(leftOut.at(0).at(1).toString(), QStringLiteral("a fill that could not be read was left out (row 4)."));
    QFile touched(path);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTimeUtc().addSecs(5), QFileDevice::FileModificationTime));
    touched.close();
    scan(w.importer);
    EXPECT_EQ(leftOut.size(), 1);
}

// Prices written with their grouping comma, unquoted, between commas: the rows no longer line up
// with the header, and the file is said, not booked at 1 with a commission of 000.00.
TEST(WatchedFolder, AnExportSplitAtGroupingCommasIsRefusedNotBookedAtACutPrice) {
    FolderWorld w;
    QSignalSpy failed(&w.importer, &WatchedFolderImport::importFailed);
    w.importer.setFolder(w.drop);
    w.write(QStringLiteral("executions.csv"), QByteArray(kHeader) +
                                                  "SIMU,T1,AAPL,01/02/2026 09:30:00,BOT,1,1,000.00,2.10\n"
                                                  "SIMU,T2,AAPL,01/02/2026 09:45:00,SLD,1,1,010.00,2.10\n");
    scan(w.importer);
    EXPECT_TRUE(w.closed().isEmpty());
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.at(0).at(1).toString(), QStringLiteral("none of its 2 fill rows could be read."));
}

// Ten-year note fills saved by a spreadsheet on a European desk as "Unicode text" (UTF-16, tabs,
// decimal commas): the trip is an eighth of a point, 125 on one contract, not 125,000.
TEST(WatchedFolder, ASpreadsheetsEuropeanTextBooksItsPricesAsWritten) {
    FolderWorld w;
    w.importer.setFolder(w.drop);
    const QString text = QStringLiteral("Account\tTicket\tSymbol\tTime\tAction\tQuantity\tPrice\tCommission\r\n"
                                        "SIMU\tT1\tZN\t01/02/2026 09:30:00\tBOT\t1\t110,125\t2,10\r\n"
                                        "SIMU\tT2\tZN\t01/02/2026 09:45:00\tSLD\t1\t110,250\t2,10\r\n");
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    w.write(QStringLiteral("fills.txt"), bytes);
    scan(w.importer);
    ASSERT_EQ(w.closed().size(), 1);
    EXPECT_NEAR(w.closed().first().grossPnl, 125.0, 1e-9);
    EXPECT_NEAR(w.closed().first().netPnl, 120.8, 1e-9);
}

TEST(WatchedFolder, ALargeExportIsReadAndBookedWhileTheWindowStaysFree) {
    FolderWorld w;
    QByteArray big = kHeader;
    for (int i = 0; i < 20000; ++i)
        big += QStringLiteral("SIMU,T%1,ES,01/02/2026 %2,%3,1,%4,2.10\n")
                   .arg(i)
                   .arg(QTime(9, 0).addSecs(i).toString(QStringLiteral("HH:mm:ss")),
                        i % 2 ? QStringLiteral("SLD") : QStringLiteral("BOT"))
                   .arg(5000 + i % 7)
                   .toUtf8();
    w.write(QStringLiteral("executions.csv"), big);
    w.importer.setFolder(w.drop);
    int ticks = 0;
    QTimer beat;
    beat.setInterval(0);
    QObject::connect(&beat, &QTimer::timeout, [&] { ++ticks; });
    int ticksWhenImported = -1;
    QObject::connect(&w.importer, &WatchedFolderImport::filesImported, [&] { ticksWhenImported = ticks; });
    QSignalSpy imported(&w.importer, &WatchedFolderImport::filesImported);
    beat.start();
    w.importer.scanNow();
    EXPECT_TRUE(w.importer.scanPending()) << "the file is read and booked on workers, not in the scan";
    ASSERT_TRUE(imported.wait(300000));
    EXPECT_GE(ticksWhenImported, 1) << "the GUI thread kept turning while the export was read and booked";
    EXPECT_EQ(imported.at(0).at(0).toInt(), 20000);
    EXPECT_EQ(imported.at(0).at(1).toInt(), 10000);
    EXPECT_EQ(w.store->countTrades({}), 10000);
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM trades")), 10000);
}

TEST(WatchedFolder, ARecognisedFileThatFailsIsReported) {
    FolderWorld w;
    QSignalSpy failed(&w.importer, &WatchedFolderImport::importFailed);
    w.importer.setFolder(w.drop);
    // The journal refuses every fill row: the batch is refused whole and says why.
    ASSERT_TRUE(w.refuse(QStringLiteral("no_fills"), QStringLiteral("open_trips"), QStringLiteral("1")));
    w.write(QStringLiteral("executions.csv"), QByteArray(kHeader) + kR1 + kR2 + kR3);
    scan(w.importer);
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("executions.csv"));
    EXPECT_FALSE(failed.at(0).at(1).toString().isEmpty());
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM fills")), 0);
    // Once the journal takes writes again, a changed file imports.
    w.allow(QStringLiteral("no_fills"));
    w.write(QStringLiteral("executions.csv"), QByteArray(kHeader) + kR1 + kR2);
    scan(w.importer);
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM fills")), 2);
}

TEST(WatchedFolder, EachPlatformsTimesInTheZoneChosenForIt) {
    FolderWorld w;
    const QByteArray sierra = "ActivityType\tDateTime\tSymbol\tBuySell\tFillPrice\tFilledQuantity\t"
                              "FillExecutionServiceID\n"
                              "Fills\t2026-05-04 09:30:00\tESM26_FUT_CME\tBuy\t5030\t1\tX1\n"
                              "Fills\t2026-05-04 09:40:00\tESM26_FUT_CME\tSell\t5031\t1\tX2\n";
    const QByteArray ibkr = "ClientAccountID,Buy/Sell,IBCommission,Symbol,Quantity,TradePrice,DateTime,IBExecID,"
                            "LevelOfDetail\n"
                            "U1,BUY,-1,AAPL,10,212,20260504;093000,E1,EXECUTION\n"
                            "U1,SELL,-1,AAPL,-10,213,20260504;094000,E2,EXECUTION\n";
    const auto entryMs = [&w](const char* symbol) {
        for (const RoundTripTrade& t : w.closed())
            if (t.symbol == QLatin1String(symbol))
                return t.openMs;
        return qint64(0);
    };
    w.importer.importFile(w.write(QStringLiteral("sierra.txt"), sierra));
    w.importer.importFile(w.write(QStringLiteral("ibkr.csv"), ibkr));
    EXPECT_EQ(entryMs("ESM26"),
              QDateTime(QDate(2026, 5, 4), QTime(9, 30), QTimeZone::systemTimeZone()).toMSecsSinceEpoch())
        << "no zone chosen and none of its own: the machine's";
    EXPECT_EQ(entryMs("AAPL"), QDateTime(QDate(2026, 5, 4), QTime(13, 30), QTimeZone::utc()).toMSecsSinceEpoch())
        << "Interactive Brokers: New York";

    // The zone the trader picked for Sierra Chart in the import dialog holds here too.
    journaltest::StoreWorld tokyoWorld;
    WatchedFolderImport importer(*tokyoWorld.store);
    QSettings().setValue(QStringLiteral("journal/importTz/sierra-fills"), QStringLiteral("Asia/Tokyo"));
    importer.importFile(w.write(QStringLiteral("sierra.txt"), sierra));
    ASSERT_EQ(tokyoWorld.closed().size(), 1);
    EXPECT_EQ(tokyoWorld.closed().first().openMs,
              QDateTime(QDate(2026, 5, 4), QTime(0, 30), QTimeZone::utc()).toMSecsSinceEpoch());
    QSettings().remove(QStringLiteral("journal/importTz/sierra-fills"));
}

// One export as each platform or spreadsheet saves it: UTF-8 with and without its mark, UTF-16
// in both byte orders by their marks, and Windows-1252 from a spreadsheet. Each books the same
// two fills into one account spelled as the trader typed it, with the same import keys; a NUL
// byte refuses the file and names the row that holds it.
TEST(WatchedFolder, EachEncodingOfAnExportBooksTheSameAccountAndANulByteIsRefusedByRow) {
    const QString account = QStringLiteral("MÜLLER–€");
    const QString csv = QString::fromLatin1(kHeader) +
                        QStringLiteral("%1,T1,ES,01/02/2026 09:30:00,BOT,1,5000.00,2.10\n"
                                       "%1,T2,ES,01/02/2026 09:45:00,SLD,1,5010.00,2.10\n")
                            .arg(account);
    const auto utf16 = [](bool le, const QString& text) {
        QByteArray out = le ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
        for (const QChar c : text) {
            const char lo = static_cast<char>(c.unicode() & 0xFF), hi = static_cast<char>(c.unicode() >> 8);
            out.append(le ? lo : hi).append(le ? hi : lo);
        }
        return out;
    };
    // Ü is 0xDC in Latin-1 and Windows-1252; the en dash 0x96 and the euro 0x80 are Windows-1252's.
    QByteArray cp1252 = csv.toUtf8();
    cp1252.replace(account.toUtf8(), QByteArray("M\xDCLLER\x96\x80"));
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"utf8.csv", csv.toUtf8()},
        {"utf8-bom.csv", QByteArray("\xEF\xBB\xBF") + csv.toUtf8()},
        {"utf16le.csv", utf16(true, csv)},
        {"utf16be.csv", utf16(false, csv)},
        {"cp1252.csv", cp1252},
        // Excel's "CSV (Macintosh)" ends lines with a carriage return alone, Windows with the pair;
        // its "Unicode text" is UTF-16 with tabs and the pair.
        {"mac-excel.csv", QString(csv).replace(QLatin1Char('\n'), QLatin1Char('\r')).toUtf8()},
        {"windows.csv", QString(csv).replace(QLatin1String("\n"), QLatin1String("\r\n")).toUtf8()},
        {"unicode-text.txt", utf16(true, QString(csv)
                                             .replace(QLatin1Char(','), QLatin1Char('\t'))
                                             .replace(QLatin1String("\n"), QLatin1String("\r\n")))},
    };
    QStringList keysOfFirst;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FolderWorld w;
        QSignalSpy failed(&w.importer, &WatchedFolderImport::importFailed);
        w.importer.setFolder(w.drop);
        w.write(QString::fromLatin1(c.name), c.bytes);
        scan(w.importer);
        EXPECT_TRUE(failed.isEmpty());
        ASSERT_EQ(w.closed().size(), 1);
        EXPECT_EQ(w.closed().first().account, account.toUpper());
        QStringList keys;
        QSqlQuery q(w.db->database());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT import_key FROM fills ORDER BY unix_ms")));
        while (q.next())
            keys << q.value(0).toString();
        ASSERT_EQ(keys.size(), 2);
        for (const QString& k : keys)
            EXPECT_FALSE(k.contains(QChar(0xFFFD))) << "no replacement character in a key";
        if (keysOfFirst.isEmpty())
            keysOfFirst = keys;
        EXPECT_EQ(keys, keysOfFirst) << "the same fills under the same keys, whatever the encoding";
    }

    FolderWorld w;
    QSignalSpy failed(&w.importer, &WatchedFolderImport::importFailed);
    w.importer.setFolder(w.drop);
    QByteArray nul = csv.toUtf8();
    nul.insert(nul.indexOf("T2") + 1, '\0'); // the second fill row: row 3, the header being row 1
    w.write(QStringLiteral("nul.csv"), nul);
    scan(w.importer);
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("nul.csv"));
    EXPECT_TRUE(failed.at(0).at(1).toString().contains(QStringLiteral("row 3"))) << failed.at(0).at(1).toString().toStdString();
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM fills")), 0) << "no fill of the file is booked";
}

// The folder's reader parses the rows as it splits them: the fills are those of the whole file
// split first (quoted line breaks, CRLF ends, a last row without its line end, a refused
// fractional row named by its row), identical fills without a ticket count themselves, and the
// file's account is held once for all of its fills.
TEST(WatchedFolder, TheReaderParsesRowByRowAsTheWholeFileSplitFirst) {
    FolderWorld w;
    const QString text = QStringLiteral("Account,Ticket,Symbol,Time,Action,Quantity,Price,Commission,Note\r\n"
                                        "simu,T1,ES,01/02/2026 09:30:00,BOT,1,5000.00,2.10,\"first, of two\nlines\"\r\n"
                                        "simu,,ES,01/02/2026 09:31:00,BOT,1,5001.00,2.10,\r\n"
                                        "simu,,ES,01/02/2026 09:31:00,BOT,1,5001.00,2.10,\r\n"
                                        "simu,T4,ES,01/02/2026 09:32:00,SLD,1.5,5002.00,2.10,\r\n"
                                        "\r\n"
                                        "simu,,ES,01/02/2026 09:31:00,BOT,1,5001.00,2.10,\"\"\"quoted\"\"\"\r\n"
                                        "simu,T6,NQ,01/02/2026 09:33:00,SLD,3,18000.25,2.10,last");
    const QString path = w.write(QStringLiteral("rows.csv"), text.toUtf8());
    const WatchedFolderImport::PreparedFile prepared = WatchedFolderImport::prepareFile(path);
    ASSERT_TRUE(prepared.result.recognized);

    using namespace journal_import;
    const CsvRows rows = parseCsvText(text, QLatin1Char(','));
    const ImportPreset* preset = detectPreset(rows.first());
    ASSERT_NE(preset, nullptr);
    const ParsedRows whole = parsePresetRows(rows, 1, *preset, resolveColumns(*preset, rows.first()),
                                             zoneForId(preset->defaultTimeZone), false);
    EXPECT_EQ(whole.fractionalRows, QList<int>{5}) << "the 1.5 lot is row 5, the header being row 1";
    ASSERT_EQ(prepared.fills.size(), 5);
    ASSERT_EQ(prepared.fills.size(), whole.fills.size());
    for (qsizetype i = 0; i < whole.fills.size(); ++i) {
        SCOPED_TRACE(i);
        const TradeStore::ImportedFill& a = prepared.fills.at(i);
        const TradeStore::ImportedFill& b = whole.fills.at(i);
        EXPECT_EQ(a.timeMs, b.timeMs);
        EXPECT_EQ(a.symbol, b.symbol);
        EXPECT_EQ(a.side, b.side);
        EXPECT_EQ(a.qty, b.qty);
        EXPECT_EQ(a.price, b.price);
        EXPECT_EQ(a.fee, b.fee);
        EXPECT_EQ(a.account, QStringLiteral("SIMU"));
        EXPECT_EQ(a.importKey, b.importKey);
    }
    EXPECT_EQ(prepared.fills.at(4).symbol, QStringLiteral("NQ")) << "the last row, without its line end";

    // Three identical fills without a ticket: the plain key, then the second and the third.
    const TradeStore::ImportedFill& same = prepared.fills.at(1);
    EXPECT_EQ(same.importKey, syntheticImportKey(same));
    EXPECT_EQ(prepared.fills.at(2).importKey, syntheticImportKey(same, 2));
    EXPECT_EQ(prepared.fills.at(3).importKey, syntheticImportKey(same, 3));
    EXPECT_EQ(prepared.fills.at(0).importKey, QStringLiteral("T1"));

    // A million fills of one account carry one account text, not a million copies of it.
    for (const TradeStore::ImportedFill& f : prepared.fills)
        EXPECT_EQ(f.account.constData(), prepared.fills.first().account.constData());
}

// Platforms that list the newest execution first drop exports the folder must put in time
// order before a fill is booked: newest first, it books the round trips the same rows book
// oldest first, with the same keys (partial fills without a ticket counting themselves), so
// either file after the other books nothing again.
TEST(WatchedFolder, AnExportNewestFirstBooksWhatItBooksOldestFirst) {
    QList<QByteArray> rows;
    for (int i = 0; i < 6000; ++i) {
        const QString time = QTime(9, 0).addSecs(i).toString(QStringLiteral("HH:mm:ss"));
        const QString side = i % 2 ? QStringLiteral("SLD") : QStringLiteral("BOT");
        // Every hundredth trip enters in two equal lots without a ticket.
        if (i % 200 == 0) {
            for (int lot = 0; lot < 2; ++lot)
                rows << QStringLiteral("SIMU,,ES,01/02/2026 %1,BOT,1,5000.00,1.05\n").arg(time).toUtf8();
            continue;
        }
        const int qty = i % 200 == 1 ? 2 : 1;
        rows << QStringLiteral("SIMU,T%1,ES,01/02/2026 %2,%3,%4,%5,2.10\n")
                    .arg(i)
                    .arg(time, side)
                    .arg(qty)
                    .arg(5000 + i % 7)
                    .toUtf8();
    }
    const QByteArray oldestFirst = QByteArray(kHeader) + rows.join();
    std::reverse(rows.begin(), rows.end());
    const QByteArray newestFirst = QByteArray(kHeader) + rows.join();
    const auto trips = [](journaltest::StoreWorld& w) {
        QStringList out;
        for (const RoundTripTrade& t : w.closed()) {
            QStringList keys;
            for (const TradeFill& f : t.entryFills + t.exitFills)
                keys << f.importKey;
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(t.openMs)
                       .arg(t.closeMs)
                       .arg(t.netPnl, 0, 'f', 2)
                       .arg(keys.join(QLatin1Char(',')));
        }
        return out;
    };
    FolderWorld forwards;
    const WatchedFolderImport::FileResult a =
        forwards.importer.importFile(forwards.write(QStringLiteral("oldest.csv"), oldestFirst));
    FolderWorld backwards;
    const WatchedFolderImport::FileResult b =
        backwards.importer.importFile(backwards.write(QStringLiteral("newest.csv"), newestFirst));
    ASSERT_TRUE(a.counts.ok && b.counts.ok) << a.counts.error.toStdString() << b.counts.error.toStdString();
    EXPECT_EQ(a.counts.roundTrips, 3000);
    EXPECT_EQ(b.counts.roundTrips, 3000);
    EXPECT_EQ(trips(backwards), trips(forwards));
    const WatchedFolderImport::FileResult again =
        forwards.importer.importFile(forwards.write(QStringLiteral("newest.csv"), newestFirst));
    EXPECT_EQ(again.counts.imported, 0);
    EXPECT_EQ(again.counts.duplicates, 6030);
}

// A dropped export whose every fill row is unreadable is reported in the trader's language, the
// count of its rows in the form that language gives it, with and without fractional quantities.
TEST(WatchedFolder, AnUnreadableExportIsReportedWithItsRowCountInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope english;
    struct Said {
        const char* locale;
        int rows;
        bool fractional;
        QString reason;
    };
    const auto n = [](const char* text, int count) { return QString::fromUtf8(text).arg(count); };
    std::vector<Said> cases;
    for (const int c : {1, 2, 5, 11}) {
        cases.push_back(
            {"de", c, false,
             c == 1 ? n("seine %1 Fill-Zeile war nicht lesbar.", c) : n("keine seiner %1 Fill-Zeilen war lesbar.", c)});
        cases.push_back({"de", c, true,
                         c == 1 ? n("seine %1 Fill-Zeile war nicht lesbar (1 mit gebrochener Menge).", c)
                                : n("keine seiner %1 Fill-Zeilen war lesbar (%1 mit gebrochener Menge).", c)});
        cases.push_back({"ja", c, false, n("約定行 %1 行のいずれも読み取れませんでした。", c)});
        cases.push_back(
            {"ja", c, true, n("約定行 %1 行のいずれも読み取れませんでした（うち %1 行は数量が小数）。", c)});
    }
    cases.push_back({"ar", 1, false, QStringLiteral("تعذّرت قراءة صف التنفيذ الوحيد فيه.")});
    cases.push_back({"ar", 2, false, QStringLiteral("تعذّرت قراءة صفَّي التنفيذ فيه.")});
    cases.push_back({"ar", 5, false, QStringLiteral("تعذّرت قراءة كل صفوف التنفيذ الـ5 فيه.")});
    cases.push_back({"ar", 11, false, QStringLiteral("تعذّرت قراءة كل صفوف التنفيذ الـ11 فيه.")});
    cases.push_back({"ar", 1, true, QStringLiteral("تعذّرت قراءة صف التنفيذ 1 الوحيد فيه (1 بكمية كسرية).")});
    cases.push_back({"ar", 2, true, QStringLiteral("تعذّرت قراءة صفَّي التنفيذ الـ2 فيه (2 منهما بكمية كسرية).")});
    cases.push_back({"ar", 11, true, QStringLiteral("تعذّرت قراءة كل صفوف التنفيذ الـ11 فيه (11 منها بكمية كسرية).")});
    int file = 0;
    for (const Said& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.rows) + (c.fractional ? " fractional" : ""));
        FolderWorld w;
        QSignalSpy failed(&w.importer, &WatchedFolderImport::importFailed);
        w.importer.setFolder(w.drop);
        QByteArray bytes = kHeader;
        for (int i = 0; i < c.rows; ++i)
            bytes += c.fractional
                         ? QStringLiteral("SIMU,F%1,ES,01/02/2026 09:30:00,BOT,0.5,5000.00,2.10\n").arg(i).toUtf8()
                         : QByteArray("SIMU,,,,,,,\n");
        setCurrentLocale(QString::fromLatin1(c.locale));
        w.write(QStringLiteral("executions-%1.csv").arg(++file), bytes);
        scan(w.importer);
        ASSERT_EQ(failed.size(), 1);
        EXPECT_EQ(failed.at(0).at(1).toString(), c.reason);
        setCurrentLocale(QStringLiteral("en"));
    }
}
