// The CSV import dialog offscreen over a real journal, the file picker bypassed: header guess
// and column mapping, preset detection and refusal, the summary line and when Import is
// offered, the zone remembered per platform, and imports that book each fill once — a bad or
// refused file changing no row — read back after a restart on the same file.
#include <gtest/gtest.h>

#include "ChildSignal.h"
#include "LocaleScope.h"
#include "core/Translation.h"
#include "journal/import/CsvImportDialog.h"
#include "journal/tests/JournalTestKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QTimer>
#include <QTimeZone>

#include <signal.h>
#include <cstdio>

using namespace quorvane;
using namespace quorvane::journal_import;

namespace {

const char* const kCombos[6] = {"mapTIME", "mapSYMBOL", "mapSIDE", "mapQTY", "mapPRICE", "mapFEE"};

const char kMwHeader[] = "Account,Ticket,Symbol,Time,Action,Quantity,Price,Commission\n";
const char kMwRows[] = "SIMU,T1,ES,01/02/2026 09:30:00,BOT,1,5000.00,2.10\n"
                       "SIMU,T2,ES,01/02/2026 09:45:00,SLD,1,5010.00,2.10\n";

struct DialogWorld : journaltest::StoreWorld {
    QString title;
    QString body;
    DialogWorld() {
        CsvImportDialog::setAlertSinkForTest([this](QWidget*, const QString& t, const QString& b) {
            title = t;
            body = b;
        });
    }
    ~DialogWorld() { CsvImportDialog::setAlertSinkForTest(nullptr); }
    QString file(const QString& name, const QByteArray& bytes) {
        return box.writeFile(QStringLiteral("in/") + name, bytes);
    }
    int fills() { return count(QStringLiteral("SELECT COUNT(*) FROM fills")); }
    int trades() { return count(QStringLiteral("SELECT COUNT(*) FROM trades")); }
};

QComboBox* combo(CsvImportDialog& d, const char* name) { return d.findChild<QComboBox*>(QString::fromLatin1(name)); }

QList<int> mapped(CsvImportDialog& d) {
    QList<int> out;
    for (const char* c : kCombos)
        out << combo(d, c)->currentIndex();
    return out;
}

// The dialog reads and parses on a worker: wait until it caught up (no clock involved).
void settle(CsvImportDialog& d) {
    while (d.busy()) {
        QSignalSpy caughtUp(&d, &CsvImportDialog::settled);
        if (!caughtUp.wait(60000))
            break;
    }
}

void load(CsvImportDialog& d, const QString& path) {
    d.loadFile(path);
    settle(d);
}

// Import books on a worker: wait for its outcome (no clock involved).
void importNow(CsvImportDialog& d) {
    QSignalSpy booked(&d, &CsvImportDialog::booked);
    d.onImport();
    if (booked.isEmpty()) {
        ASSERT_TRUE(booked.wait(120000));
    }
}

bool importEnabled(CsvImportDialog& d) { return d.findChild<QPushButton*>(QStringLiteral("import"))->isEnabled(); }

QByteArray genericRows(int buys, int sells) {
    QByteArray out = "Time,Symbol,Side,Qty,Price,Commission\n";
    int minute = 0;
    for (int i = 0; i < buys; ++i)
        out += QStringLiteral("2026-03-02 14:%1:00,ES,Buy,1,5000.25,1.10\n")
                   .arg(minute++, 2, 10, QLatin1Char('0'))
                   .toUtf8();
    for (int i = 0; i < sells; ++i)
        out += QStringLiteral("2026-03-02 14:%1:00,ES,Sell,1,5001.25,1.10\n")
                   .arg(minute++, 2, 10, QLatin1Char('0'))
                   .toUtf8();
    return out;
}

// Alternating buys and sells of one contract a second apart: every pair a round trip.
QByteArray bigGenericFile(int rows) {
    QByteArray big = "Time,Symbol,Side,Qty,Price,Commission\n";
    for (int i = 0; i < rows; ++i) {
        const QDateTime at = QDateTime(QDate(2026, 3, 2), QTime(0, 0)).addSecs(i);
        big += QStringLiteral("%1,ES,%2,1,%3,1.10\n")
                   .arg(at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                        i % 2 ? QStringLiteral("Sell") : QStringLiteral("Buy"), QString::number(5000 + i % 9))
                   .toUtf8();
    }
    return big;
}

// What the store shows of its book: closed trades (id, close, net) and open trips by key.
QStringList bookOf(TradeStore& store) {
    QStringList out;
    TradeFilter f;
    f.includeOpen = false;
    for (const RoundTripTrade& t : store.closedAscending(f))
        out << QStringLiteral("%1 %2 %3 %4").arg(t.id).arg(t.closeMs).arg(t.netPnl, 0, 'f', 2).arg(t.entryFills.size());
    QStringList open;
    for (auto it = store.openTrips().cbegin(); it != store.openTrips().cend(); ++it)
        open << QStringLiteral("open %1 %2 %3").arg(it.key()).arg(it->posQty).arg(it->trade.entryFills.size());
    open.sort();
    return out + open;
}

// Runs the dialog's event loop until `done` holds (no clock involved).
template <typename Done>
void turnUntil(Done done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

} // namespace

TEST(CsvImportDialog, HeaderGuessAndColumnMapping) {
    DialogWorld w;
    struct Case {
        const char* name;
        QByteArray content;
        bool header;
        QList<int> combos; // list positions: 0 "—", n the n-th column
        QStringList items; // the TIME combo's items
    };
    const Case cases[] = {
        {"the six usual headers",
         "Time,Symbol,Side,Qty,Price,Commission\n2026-03-02 14:00,ES,Buy,1,5000,1\n",
         true,
         {1, 2, 3, 4, 5, 6},
         {"—", "Time", "Symbol", "Side", "Qty", "Price", "Commission"}},
        {"a numeric first row",
         "2026-03-02,ES,Buy,1,5000\n2026-03-02,ES,Sell,1,5001\n",
         false,
         {0, 0, 0, 0, 0, 0},
         {"—", "col 1", "col 2", "col 3", "col 4", "col 5"}},
        {"Date before Time", "Date,Time,Symbol,Side,Qty,Price\nx,y,z,w,v,u\n", true, {1, 3, 4, 5, 6, 0}, {}},
        {"Contracts before Symbol", "Time,Contracts,Symbol\na,b,c\n", true, {1, 2, 0, 0, 0, 0}, {}},
        {"Filled At is a time, not a price", "Filled At,Price,Qty,Ticker\na,b,c,d\n", true, {1, 4, 0, 3, 2, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CsvImportDialog d(*w.store, nullptr);
        load(d, w.file(QStringLiteral("m.csv"), c.content));
        EXPECT_EQ(d.findChild<QCheckBox*>(QStringLiteral("header"))->isChecked(), c.header);
        EXPECT_EQ(mapped(d), c.combos);
        if (!c.items.isEmpty()) {
            QStringList items;
            for (int i = 0; i < combo(d, "mapTIME")->count(); ++i)
                items << combo(d, "mapTIME")->itemText(i);
            EXPECT_EQ(items, c.items);
        }
        EXPECT_EQ(d.currentPreset(), nullptr);
    }
}

TEST(CsvImportDialog, PresetDetectedOrTheWrongExportRefused) {
    DialogWorld w;
    {
        CsvImportDialog d(*w.store, nullptr);
        load(d, w.file(QStringLiteral("executions.csv"), QByteArray(kMwHeader) + kMwRows));
        ASSERT_NE(d.currentPreset(), nullptr);
        EXPECT_EQ(d.currentPreset()->id, QStringLiteral("mw-executions"));
        EXPECT_EQ(combo(d, "source")->currentData().toString(), QStringLiteral("mw-executions"));
        const QString banner = d.findChild<QLabel*>(QStringLiteral("banner"))->text();
        EXPECT_TRUE(banner.contains(QStringLiteral("Detected: <b>MotiveWave — Executions CSV</b>")))
            << banner.toStdString();
        EXPECT_FALSE(combo(d, "dateFormat")->isEnabled());
        EXPECT_FALSE(combo(d, "timezone")->isHidden());
        EXPECT_EQ(mapped(d), (QList<int>{4, 3, 5, 6, 7, 8}));
        EXPECT_TRUE(importEnabled(d));
        EXPECT_EQ(d.statusText(), QStringLiteral("2 fills parsed  ·  → 1 round trip  ·  account labels from the file, "
                                                 "\"Imported\" tag"));
        // Back to Generic: the zone goes, the date format is free again.
        combo(d, "source")->setCurrentIndex(0);
        settle(d);
        EXPECT_EQ(d.currentPreset(), nullptr);
        EXPECT_TRUE(combo(d, "timezone")->isHidden());
        EXPECT_TRUE(combo(d, "dateFormat")->isEnabled());
    }
    {
        CsvImportDialog d(*w.store, nullptr);
        load(d, w.file(QStringLiteral("positions.csv"), "Symbol,Side,Qty,Avg Fill Price\nES,Buy,1,5000\n"));
        EXPECT_EQ(d.currentPreset(), nullptr);
        EXPECT_EQ(combo(d, "source")->currentIndex(), 0);
        const QString banner = d.findChild<QLabel*>(QStringLiteral("banner"))->text();
        EXPECT_TRUE(banner.contains(QStringLiteral("This is a POSITIONS export, not fills."))) << banner.toStdString();
        EXPECT_FALSE(d.findChild<QLabel*>(QStringLiteral("banner"))->isHidden());
    }
    EXPECT_EQ(w.fills(), 0);
}

// MotiveWave on a European desk writes 05/03/2026 for the fifth of March: the 31st proves it,
// the summary says so, and the trip is booked on the fifth of March, not on the third of May.
TEST(CsvImportDialog, AnExportWithItsDatesDayFirstSaysSoAndBooksThem) {
    DialogWorld w;
    CsvImportDialog d(*w.store, nullptr);
    load(d, w.file(QStringLiteral("executions.csv"), QByteArray(kMwHeader) +
                                                         "SIMU,T1,ES,05/03/2026 09:30:00,BOT,1,5000.00,2.10\n"
                                                         "SIMU,T2,ES,31/03/2026 09:45:00,SLD,1,5010.00,2.10\n"));
    EXPECT_EQ(d.statusText(), QStringLiteral("2 fills parsed  ·  dates read day first, as the file writes them  ·  → 1 "
                                             "round trip  ·  account labels from the file, \"Imported\" tag"));
    importNow(d);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    ASSERT_EQ(w.closed().size(), 1);
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(w.closed().first().openMs).date(), QDate(2026, 3, 5));
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(w.closed().first().closeMs).date(), QDate(2026, 3, 31));

    // Any CSV of fills, its dates on a 12-hour clock and day first, under the dialog's auto-detect.
    CsvImportDialog g(*w.store, nullptr);
    load(g, w.file(QStringLiteral("fills.csv"), "Time,Symbol,Side,Qty,Price,Commission\n"
                                                "05/03/2026 2:30:00 PM,NQ,Buy,1,18000,1.10\n"
                                                "13/03/2026 9:45:00 AM,NQ,Sell,1,18010,1.10\n"));
    EXPECT_EQ(g.currentPreset(), nullptr);
    EXPECT_TRUE(g.statusText().startsWith(QStringLiteral("2 fills parsed  ·  dates read day first, as the file writes "
                                                         "them  ·  → 1 round trip")))
        << g.statusText().toStdString();
    importNow(g);
    const QList<RoundTripTrade> nq = w.closed();
    ASSERT_EQ(nq.size(), 2);
    const RoundTripTrade& second = nq.first().symbol == QStringLiteral("NQ") ? nq.first() : nq.last();
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(second.openMs), QDateTime(QDate(2026, 3, 5), QTime(14, 30)));
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(second.closeMs), QDateTime(QDate(2026, 3, 13), QTime(9, 45)));
}

// Rows the summary cannot book are named, so the trader can find the fills the trips lack, and
// the rows that read are booked: two tickets a spreadsheet shortened (with what to do), a price
// written n/a and a time mangled.
TEST(CsvImportDialog, RowsThatCannotBeBookedAreNamedByRow) {
    struct Case {
        const char* rows;
        const char* status;
        int fills;
    };
    const Case cases[] = {
        {"SIMU,T1,ES,01/02/2026 09:30:00,BOT,1,5000.00,2.10\n"
         "SIMU,T2,ES,01/02/2026 09:45:00,SLD,1,5010.00,2.10\n"
         "SIMU,1.23457E+15,ES,01/02/2026 10:00:00,BOT,1,5000.00,2.10\n"
         "SIMU,1.23457E+15,ES,01/02/2026 10:15:00,SLD,1,5010.00,2.10\n",
         "2 rows skipped (an execution id a spreadsheet shortened to 1.23457E+15 in row 4, 5 — export the file again "
         "from the platform)",
         2},
        {"SIMU,T1,ES,01/02/2026 09:30:00,BOT,1,5000.00,2.10\n"
         "SIMU,T2,ES,01/02/2026 09:45:00,SLD,1,n/a,2.10\n"
         "SIMU,T3,ES,01/02/2026 10:00:00,BOT,1,5000.00,2.10\n"
         "SIMU,T4,ES,01/02/2026 1O:15:00,SLD,1,5010.00,2.10\n"
         "SIMU,T5,ES,01/02/2026 10:30:00,SLD,2,5010.00,2.10\n",
         "2 rows skipped (a fill that could not be read in row 3, 5)", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        DialogWorld w;
        CsvImportDialog d(*w.store, nullptr);
        load(d, w.file(QStringLiteral("executions.csv"), QByteArray(kMwHeader) + c.rows));
        EXPECT_TRUE(d.statusText().contains(QString::fromUtf8(c.status))) << d.statusText().toStdString();
        importNow(d);
        EXPECT_EQ(w.fills(), c.fills);
    }
}

// A price written with its grouping comma between commas, unquoted, splits into two cells: the
// row no longer lines up with the header and is refused by row, never booked at 5 (or at 1 with
// a commission of 000.00). A quoted price, a delimiter that ends every data row, or a column the
// header leaves unnamed, is read.
TEST(CsvImportDialog, ARowSplitAtAGroupingCommaIsRefusedByRow) {
    struct Case {
        const char* name;
        QByteArray text;
        const char* status; // contained in the summary
        int fills;          // booked on Import, -1 when Import is not offered
    };
    const QByteArray generic = "Time,Symbol,Side,Qty,Price,Commission\n";
    const Case cases[] = {
        {"unquoted.csv",
         generic + "2026-03-02 14:00:00,ES,Buy,1,5,000.25,1.10\n2026-03-02 14:01:00,ES,Sell,1,5,001.25,1.10\n",
         "0 fills parsed  ·  → 0 round trips  ·  2 rows skipped (a fill that could not be read in row 2, 3)", -1},
        {"executions.csv",
         QByteArray(kMwHeader) + "SIMU,T1,AAPL,01/02/2026 09:30:00,BOT,1,1,000.00,2.10\n"
                                 "SIMU,T2,AAPL,01/02/2026 09:45:00,SLD,1,1,010.00,2.10\n",
         "2 rows skipped (a fill that could not be read in row 2, 3)", -1},
        {"quoted.csv",
         generic + "2026-03-02 14:00:00,ES,Buy,1,\"5,000.25\",1.10\n2026-03-02 14:01:00,ES,Sell,1,\"5,001.25\",1.10\n",
         "2 fills parsed  ·  → 1 round trip", 2},
        {"trailing.csv",
         generic + "2026-03-02 14:00:00,ES,Buy,1,5000.25,1.10,\n2026-03-02 14:01:00,ES,Sell,1,5001.25,1.10,\n",
         "2 fills parsed  ·  → 1 round trip", 2},
        {"unnamed.csv",
         "Time,Symbol,Side,Qty,Price,\n2026-03-02 14:00:00,ES,Buy,1,5000.25,x\n2026-03-02 14:01:00,ES,Sell,1,5001.25,y\n",
         "2 fills parsed  ·  → 1 round trip", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogWorld w;
        CsvImportDialog d(*w.store, nullptr);
        load(d, w.file(QString::fromLatin1(c.name), c.text));
        EXPECT_TRUE(d.statusText().contains(QString::fromUtf8(c.status))) << d.statusText().toStdString();
        EXPECT_EQ(importEnabled(d), c.fills >= 0);
        if (c.fills < 0)
            continue;
        importNow(d);
        EXPECT_EQ(w.fills(), c.fills);
        ASSERT_EQ(w.closed().size(), 1);
        EXPECT_NEAR(w.closed().first().grossPnl, 50.0, 1e-9);
    }
}

TEST(CsvImportDialog, SummaryWarnsWhenNothingPairs) {
    DialogWorld w;
    {
        CsvImportDialog d(*w.store, nullptr);
        load(d, w.file(QStringLiteral("buys.csv"), genericRows(10, 0)));
        EXPECT_TRUE(d.statusText().startsWith(QStringLiteral(
            "⚠ ALL 10 fills read as BUY — the Buy/Sell column may not be recognized, so nothing pairs "
            "into a trade. Raw side values we read: 'Buy'. Check the SIDE mapping.  ·  10 fills parsed")))
            << d.statusText().toStdString();
        EXPECT_TRUE(d.statusText().contains(QStringLiteral("→ 0 round trips ⚠ (nothing will show)")));
        EXPECT_FALSE(importEnabled(d));
    }
    {
        CsvImportDialog d(*w.store, nullptr);
        load(d, w.file(QStringLiteral("seven.csv"), genericRows(7, 0)));
        EXPECT_FALSE(d.statusText().contains(QStringLiteral("⚠ ALL")));
        EXPECT_FALSE(importEnabled(d));
    }
    {
        CsvImportDialog d(*w.store, nullptr);
        load(d, w.file(QStringLiteral("pair.csv"), genericRows(1, 1)));
        EXPECT_EQ(d.statusText(), QStringLiteral("2 fills parsed  ·  → 1 round trip  ·  imported under account IMPORT "
                                                 "with an \"Imported\" tag"));
        EXPECT_TRUE(importEnabled(d));
        // Unmapping PRICE stops the import and says why.
        combo(d, "mapPRICE")->setCurrentIndex(0);
        settle(d);
        EXPECT_EQ(d.statusText(), QStringLiteral("map the TIME, SYMBOL, QTY and PRICE columns to continue (SIDE falls "
                                                 "back to the qty sign; FEE is optional)"));
        EXPECT_FALSE(importEnabled(d));
    }
    {
        // A fractional size is never rounded into a trade: the row is skipped and named.
        CsvImportDialog d(*w.store, nullptr);
        load(d, w.file(QStringLiteral("frac.csv"), genericRows(1, 1) + "2026-03-02 15:00:00,ES,Buy,2.5,5000,0\n"));
        EXPECT_TRUE(d.statusText().contains(QStringLiteral("1 row skipped (a fractional quantity in row 4 — never "
                                                           "rounded)")))
            << d.statusText().toStdString();
    }
    EXPECT_EQ(w.fills(), 0);
}

// The summary counts each of its four numbers in the trader's language: the Arabic dual beside
// a "one" said in words, the French singular zero, the German plural zero.
TEST(CsvImportDialog, TheSummaryCountsEachNumberInTheTradersLanguage) {
    struct Case {
        const char* code;
        const char* body;
    };
    const Case cases[] = {
        {"ar", "استُوردت عمليتا تنفيذ · تُخطّي 0 مكرر · تكوّنت صفقة واحدة ذهابًا وإيابًا · 0 مركز مفتوح."},
        {"fr", "2 exécutions importées · 0 doublon ignoré · 1 aller-retour formé · 0 position ouverte."},
        {"de", "2 Fills importiert · 0 Duplikate übersprungen · 1 Round Trip gebildet · 0 offene Positionen."},
        {"ja", "2 件の約定をインポート · 重複 0 件をスキップ · 往復トレード 1 件を作成 · 未決済ポジション 0 件。"},
        {"en", "2 fills imported · 0 duplicates skipped · 1 round trip formed · 0 open positions."},
    };
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const Case& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.code));
        DialogWorld w;
        CsvImportDialog d(*w.store, nullptr);
        load(d, w.file(QStringLiteral("executions.csv"), QByteArray(kMwHeader) + kMwRows));
        importNow(d);
        EXPECT_EQ(w.body, QString::fromUtf8(c.body)) << c.code;
    }
}

// Every fill read as one side: the warning counts the fills in the language's form and names
// the side in the trader's words (eleven is the Arabic "many", ten the "few").
TEST(CsvImportDialog, TheOneSidedWarningSaysItsCountAndSideInTheTradersLanguage) {
    struct Case {
        const char* code;
        int buys;
        const char* head;
    };
    const Case cases[] = {
        {"ar", 11, "⚠ قُرئت كل الـ 11 عمليةَ تنفيذ على أنها شراء — "},
        {"ar", 10, "⚠ قُرئت كل الـ 10 عمليات تنفيذ على أنها شراء — "},
        {"fr", 10, "⚠ LES 10 exécutions ont toutes été lues comme ACHAT — "},
        {"de", 10, "⚠ ALLE 10 Fills wurden als KAUF gelesen — "},
        {"en", 10, "⚠ ALL 10 fills read as BUY — "},
    };
    const i18n_testing::EnglishAfterScope backToEnglish;
    DialogWorld w;
    for (const Case& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.code));
        CsvImportDialog d(*w.store, nullptr);
        load(d, w.file(QStringLiteral("buys-%1.csv").arg(c.buys), genericRows(c.buys, 0)));
        EXPECT_TRUE(d.statusText().startsWith(QString::fromUtf8(c.head)))
            << c.code << ": " << d.statusText().toStdString();
    }
}

TEST(CsvImportDialog, ImportsBookOnceAcrossRestarts) {
    DialogWorld w;
    const QString mw = w.file(QStringLiteral("executions.csv"), QByteArray(kMwHeader) + kMwRows);
    const QString generic = w.file(QStringLiteral("fills.csv"), genericRows(2, 2));
    {
        CsvImportDialog d(*w.store, nullptr);
        load(d, mw);
        importNow(d);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(w.title, QStringLiteral("Import complete"));
        EXPECT_EQ(w.body,
                  QStringLiteral("2 fills imported · 0 duplicates skipped · 1 round trip formed · 0 open positions."));
    }
    {
        CsvImportDialog d(*w.store, nullptr);
        load(d, generic);
        importNow(d);
        EXPECT_EQ(w.body,
                  QStringLiteral("4 fills imported · 0 duplicates skipped · 1 round trip formed · 0 open positions."));
    }
    EXPECT_EQ(w.trades(), 2);
    EXPECT_EQ(w.fills(), 6);
    w.reopen();
    for (const QString& path : {mw, generic}) {
        SCOPED_TRACE(path.toStdString());
        CsvImportDialog d(*w.store, nullptr);
        load(d, path);
        // Everything is known: nothing pairs, nothing is offered.
        EXPECT_TRUE(d.statusText().contains(QStringLiteral("already imported — skipped")))
            << d.statusText().toStdString();
        EXPECT_FALSE(importEnabled(d));
        // Even forced, the store books nothing twice.
        w.title.clear();
        importNow(d);
        EXPECT_TRUE(w.body.startsWith(QStringLiteral("0 fills imported"))) << w.body.toStdString();
    }
    w.reopen();
    EXPECT_EQ(w.trades(), 2);
    EXPECT_EQ(w.fills(), 6);
}

// A position held overnight: Monday's export leaves it open in the journal, Tuesday's holds only
// the sale that closes it. The preview nets the sale against the journal's position, as the
// booking does, so the trip is offered and booked, also after a restart between the two days.
TEST(CsvImportDialog, AnExportThatClosesAPositionTheJournalHoldsOpenOffersItsTrip) {
    DialogWorld w;
    const QString monday = w.file(QStringLiteral("monday.csv"),
                                  QByteArray(kMwHeader) + "SIMU,T1,ES,01/05/2026 09:30:00,BOT,2,5000.00,2.10\n"
                                                          "SIMU,T2,NQ,01/05/2026 09:35:00,BOT,1,20000.00,2.10\n"
                                                          "SIMU,T3,NQ,01/05/2026 09:45:00,SLD,1,20010.00,2.10\n");
    // The sale closes SIMU's position; OTHER's rows are a position of their own, left open.
    const QString tuesday = w.file(QStringLiteral("tuesday.csv"),
                                   QByteArray(kMwHeader) + "SIMU,T4,ES,01/06/2026 09:30:00,SLD,2,5010.00,2.10\n"
                                                           "OTHER,T5,ES,01/06/2026 09:40:00,SLD,1,5010.00,2.10\n");
    {
        CsvImportDialog d(*w.store, nullptr);
        load(d, monday);
        importNow(d);
    }
    ASSERT_EQ(w.closed().size(), 1);
    w.reopen();
    CsvImportDialog d(*w.store, nullptr);
    load(d, tuesday);
    EXPECT_TRUE(d.statusText().contains(QStringLiteral("→ 1 round trip  ·  1 position never flattens")))
        << d.statusText().toStdString();
    ASSERT_TRUE(importEnabled(d));
    importNow(d);
    EXPECT_TRUE(w.body.startsWith(
        QStringLiteral("2 fills imported · 0 duplicates skipped · 1 round trip formed · 1 open position.")))
        << w.body.toStdString();
    TradeFilter f;
    f.symbol = QStringLiteral("ES");
    const QList<RoundTripTrade> es = w.store->closedAscending(f);
    ASSERT_EQ(es.size(), 1);
    EXPECT_NEAR(es.first().grossPnl, 1000.0, 1e-9);
}

TEST(CsvImportDialog, ABadFileChangesNothing) {
    DialogWorld w;
    CsvImportDialog d(*w.store, nullptr);
    load(d, w.file(QStringLiteral("pair.csv"), genericRows(1, 1)));
    const QString before = d.statusText();
    for (const QString& bad : {w.box.path(QStringLiteral("in")), w.box.path(QStringLiteral("missing.csv"))}) {
        load(d, bad);
        EXPECT_EQ(d.statusText(), QStringLiteral("could not open %1").arg(bad));
        EXPECT_TRUE(importEnabled(d)) << "the loaded file stays loaded";
        EXPECT_EQ(d.findChild<QTableWidget*>(QStringLiteral("preview"))->rowCount(), 2);
    }
    // The journal refuses the batch: nothing booked, the dialog says so and stays open.
    ASSERT_TRUE(w.refuse(QStringLiteral("no_fills"), QStringLiteral("fills"), QStringLiteral("1")));
    load(d, w.file(QStringLiteral("pair.csv"), genericRows(1, 1)));
    importNow(d);
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_TRUE(d.statusText().startsWith(QStringLiteral("Nothing was imported — "))) << d.statusText().toStdString();
    EXPECT_TRUE(w.title.isEmpty());
    w.allow(QStringLiteral("no_fills"));
    w.reopen();
    EXPECT_EQ(w.fills(), 0);
    EXPECT_EQ(w.trades(), 0);
}

TEST(CsvImportDialog, ThePreviewShowsTheFileAndTheZoneIsRememberedPerPlatform) {
    DialogWorld w;
    {
        CsvImportDialog d(*w.store, nullptr);
        load(d, w.file(QStringLiteral("long.csv"), genericRows(50, 50)));
        EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("fileLabel"))->text(), QStringLiteral("long.csv  (101 rows)"));
        auto* table = d.findChild<QTableWidget*>(QStringLiteral("preview"));
        EXPECT_EQ(table->rowCount(), 20);
        EXPECT_EQ(table->columnCount(), 6);
        EXPECT_EQ(table->item(0, 2)->text(), QStringLiteral("Buy"));
        EXPECT_EQ(table->horizontalHeaderItem(3)->text(), QStringLiteral("Qty"));
    }
    const QString mw = w.file(QStringLiteral("executions.csv"), QByteArray(kMwHeader) + kMwRows);
    {
        CsvImportDialog d(*w.store, nullptr);
        load(d, mw);
        QComboBox* tz = combo(d, "timezone");
        tz->setCurrentIndex(tz->findData(QStringLiteral("UTC")));
        settle(d);
        EXPECT_EQ(QSettings().value(QStringLiteral("journal/importTz/mw-executions")).toString(),
                  QStringLiteral("UTC"));
        // The parser reads the file's wall clocks in the chosen zone.
        const ParsedRows rows = d.parseAll();
        ASSERT_EQ(rows.fills.size(), 2);
        EXPECT_EQ(rows.fills.first().timeMs,
                  QDateTime(QDate(2026, 1, 2), QTime(9, 30), QTimeZone::utc()).toMSecsSinceEpoch());
    }
    {
        CsvImportDialog d(*w.store, nullptr);
        load(d, mw);
        EXPECT_EQ(combo(d, "timezone")->currentData().toString(), QStringLiteral("UTC"));
    }
    // Cancel after loading writes nothing.
    EXPECT_EQ(w.fills(), 0);
}

TEST(CsvImportDialog, ALargeFileIsReadAndParsedWhileTheWindowStaysFree) {
    DialogWorld w;
    const QString path = w.file(QStringLiteral("big.csv"), bigGenericFile(40000));
    CsvImportDialog d(*w.store, nullptr);
    int ticks = 0;
    QTimer beat;
    beat.setInterval(0);
    QObject::connect(&beat, &QTimer::timeout, [&] { ++ticks; });
    beat.start();
    d.loadFile(path);
    EXPECT_TRUE(d.busy()) << "the file is read on a worker, not in the click";
    EXPECT_FALSE(importEnabled(d));
    int ticksWhenShown = -1;
    QObject::connect(&d, &CsvImportDialog::settled, [&] {
        if (ticksWhenShown < 0)
            ticksWhenShown = ticks;
    });
    settle(d);
    EXPECT_GE(ticksWhenShown, 1) << "the GUI thread kept turning while the file was split and parsed";
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("fileLabel"))->text(), QStringLiteral("big.csv  (40001 rows)"));
    EXPECT_TRUE(d.statusText().startsWith(QStringLiteral("40000 fills parsed  ·  → 20000 round trips")))
        << d.statusText().toStdString();
    EXPECT_TRUE(importEnabled(d));
    // A change of a choice is worked out on the worker too, and a newer one wins.
    combo(d, "mapFEE")->setCurrentIndex(0);
    EXPECT_TRUE(d.busy());
    combo(d, "mapFEE")->setCurrentIndex(6);
    settle(d);
    EXPECT_TRUE(d.statusText().startsWith(QStringLiteral("40000 fills parsed"))) << d.statusText().toStdString();
    EXPECT_EQ(w.fills(), 0) << "looking books nothing";
}

TEST(GenericCsv, TimesAndEpochs) {
    struct Case {
        const char* text;
        GenericDateFormat format;
        QDateTime want; // invalid: 0
    };
    const QDateTime march4(QDate(2026, 3, 4), QTime(10, 0));
    const QDateTime april3(QDate(2026, 4, 3), QTime(10, 0));
    const Case cases[] = {
        {"1772000000", GenericDateFormat::AutoDetect, QDateTime::fromMSecsSinceEpoch(1772000000000LL)},
        {"1772000000123", GenericDateFormat::AutoDetect, QDateTime::fromMSecsSinceEpoch(1772000000123LL)},
        {"1772000000.99", GenericDateFormat::UnixEpoch, QDateTime::fromMSecsSinceEpoch(1772000000000LL)},
        {"1772000000.", GenericDateFormat::UnixEpoch, {}},
        {"1772000000.9x", GenericDateFormat::UnixEpoch, {}},
        {"20260304", GenericDateFormat::AutoDetect, {}},
        {"3/4/2026 10:00", GenericDateFormat::AutoDetect, march4},
        {"3/4/2026 10:00", GenericDateFormat::EuDayMonthYear, april3},
        {"6/10/26 14:30", GenericDateFormat::UsMonthDayYear, {}},
        {"4.3.2026 10:00", GenericDateFormat::DottedDayMonthYear, march4},
        {"2026-03-04 10:00", GenericDateFormat::YearMonthDay, march4},
        {"2026-03-04T10:00:00Z", GenericDateFormat::Iso8601,
         QDateTime(QDate(2026, 3, 4), QTime(10, 0), QTimeZone::utc())},
        {"2026-03-04T10:00:00+02:00", GenericDateFormat::AutoDetect,
         QDateTime(QDate(2026, 3, 4), QTime(8, 0), QTimeZone::utc())},
        {"1989-12-31 10:00", GenericDateFormat::YearMonthDay, {}},
        {"", GenericDateFormat::AutoDetect, {}},
        // A 12-hour clock beside a slashed date, either way round.
        {"3/4/2026 10:00:00 AM", GenericDateFormat::AutoDetect, march4},
        {"3/4/2026 10:00 am", GenericDateFormat::UsMonthDayYear, march4},
        {"4/3/2026 10:00:00 AM", GenericDateFormat::EuDayMonthYear, march4},
        {"3/4/2026 10:00 PM", GenericDateFormat::AutoDetect, march4.addSecs(12 * 3600)},
        // Auto-detect once the file proved its dates day first.
        {"3/4/2026 10:00", GenericDateFormat::AutoDetectDayFirst, april3},
        {"2026-03-04 10:00", GenericDateFormat::AutoDetectDayFirst, march4},
        {"13/4/2026 10:00", GenericDateFormat::AutoDetect, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseGenericTime(QString::fromLatin1(c.text), c.format),
                  c.want.isValid() ? c.want.toMSecsSinceEpoch() : 0);
    }
}

TEST(GenericCsv, RowsIntoFillsWithKeys) {
    const CsvRows rows = parseCsvText(QStringLiteral("Time;Symbol;Side;Qty;Price;Fee\n"
                                                     "2026-03-02 14:00;es;;-3;5000,25;-1,25\n"
                                                     "2026-03-02 14:01;ES;B;1;5000;0\n"
                                                     "2026-03-02 14:01;ES;B;1;5000;0\n"
                                                     " ; ; ; ; ; \n"
                                                     "2026-03-02 14:02;ES;X;0.4;5000;0\n"
                                                     "2026-03-02 14:03;ES;Y\n"
                                                     "2026-03-02 14:04;ES;Z;1;5000;0\n"
                                                     "2026-03-02 14:05;ES;W;1;5000;0\n"),
                                      QLatin1Char(';'));
    GenericColumns c{0, 1, 2, 3, 4, 5, GenericDateFormat::AutoDetect, true};
    const ParsedRows p = parseGenericRows(rows, 1, c);
    ASSERT_EQ(p.fills.size(), 3);
    EXPECT_EQ(p.fills.at(0).side, QStringLiteral("SELL"));
    EXPECT_EQ(p.fills.at(0).qty, 3);
    EXPECT_EQ(p.fills.at(0).symbol, QStringLiteral("ES"));
    EXPECT_DOUBLE_EQ(p.fills.at(0).price, 5000.25);
    EXPECT_DOUBLE_EQ(p.fills.at(0).fee, 1.25);
    // Two identical partial fills both book: the second key counts itself.
    EXPECT_FALSE(p.fills.at(1).importKey.isEmpty());
    EXPECT_NE(p.fills.at(1).importKey, p.fills.at(2).importKey);
    EXPECT_EQ(p.bad, 4); // 0.4, a short row, and two side words that are no side
    EXPECT_EQ(p.fractionalRows, (QList<int>{6}));
    EXPECT_EQ(p.sideWords, (QStringList{"B", "X", "Y", "Z", "W"}));
    EXPECT_EQ(p.distinctSides, 2);
    EXPECT_EQ(p.filtered, 0);
    // The same rows give the same keys: a second import is recognised.
    EXPECT_EQ(parseGenericRows(rows, 1, c).fills.at(2).importKey, p.fills.at(2).importKey);
    // Unmapped essentials give nothing; a header-only file gives nothing.
    c.price = -1;
    EXPECT_TRUE(parseGenericRows(rows, 1, c).fills.isEmpty());
    EXPECT_EQ(parseGenericRows(rows, 1, c).bad, 0);
    c.price = 4;
    EXPECT_TRUE(parseGenericRows(rows.mid(0, 1), 1, c).fills.isEmpty());

    // Under auto-detect a 31/03 proves the file day first and its 05/03 is the fifth of March;
    // chosen by hand, the US order stays the trader's.
    const CsvRows european = parseCsvText(QStringLiteral("Time,Symbol,Side,Qty,Price\n"
                                                         "05/03/2026 09:30,ES,B,1,5000\n"
                                                         "31/03/2026 09:45,ES,S,1,5001\n"),
                                          QLatin1Char(','));
    GenericColumns g{0, 1, 2, 3, 4, -1, GenericDateFormat::AutoDetect, false};
    const ParsedRows dayFirst = parseGenericRows(european, 1, g);
    EXPECT_TRUE(dayFirst.dayFirst);
    ASSERT_EQ(dayFirst.fills.size(), 2);
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(dayFirst.fills.at(0).timeMs).date(), QDate(2026, 3, 5));
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(dayFirst.fills.at(1).timeMs).date(), QDate(2026, 3, 31));
    // Tab-separated, its commission proving the decimal comma its prices need.
    const CsvRows tabbed = parseCsvText(QStringLiteral("Time\tSymbol\tSide\tQty\tPrice\tFee\n"
                                                       "2026-03-05 09:30\tZN\tB\t1\t110,125\t2,10\n"
                                                       "2026-03-05 09:45\tZN\tS\t1\t110,250\t2,10\n"),
                                        QLatin1Char('\t'));
    const ParsedRows comma = parseGenericRows(tabbed, 1, GenericColumns{0, 1, 2, 3, 4, 5});
    EXPECT_TRUE(comma.decimalComma);
    ASSERT_EQ(comma.fills.size(), 2);
    EXPECT_DOUBLE_EQ(comma.fills.at(0).price, 110.125);
    EXPECT_DOUBLE_EQ(comma.fills.at(1).fee, 2.1);
    g.dateFormat = GenericDateFormat::UsMonthDayYear;
    const ParsedRows chosen = parseGenericRows(european, 1, g);
    EXPECT_FALSE(chosen.dayFirst);
    EXPECT_EQ(chosen.fills.size(), 1);
    EXPECT_EQ(chosen.bad, 1);
}

TEST(CsvImportDialog, ALargeImportIsBookedOnAWorkerWhileTheWindowStaysFree) {
    DialogWorld w;
    // A live position on another contract stays as it is.
    ASSERT_TRUE(w.fill("NQ", "BUY", 1, 18000, 1772400000000LL));
    // 20,000 round trips and one buy left open.
    const QString path = w.file(QStringLiteral("big.csv"), bigGenericFile(40001));
    CsvImportDialog d(*w.store, nullptr);
    load(d, path);
    ASSERT_TRUE(importEnabled(d)) << d.statusText().toStdString();
    int ticks = 0;
    bool sawProgress = false;
    QTimer beat;
    beat.setInterval(0);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        ++ticks;
        sawProgress = sawProgress || d.statusText().startsWith(QStringLiteral("booking… "));
    });
    int ticksWhenBooked = -1;
    QObject::connect(&d, &CsvImportDialog::booked, [&] { ticksWhenBooked = ticks; });
    QSignalSpy booked(&d, &CsvImportDialog::booked);
    beat.start();
    d.onImport();
    EXPECT_TRUE(d.booking()) << "the fills are booked on a worker, not in the click";
    EXPECT_FALSE(importEnabled(d));
    ASSERT_TRUE(booked.wait(300000));
    EXPECT_GE(ticksWhenBooked, 1) << "the GUI thread kept turning while the fills were booked";
    EXPECT_TRUE(sawProgress) << "the dialog showed how far the booking had come";
    const auto summary = booked.first().first().value<TradeStore::ImportSummary>();
    EXPECT_TRUE(summary.ok);
    EXPECT_EQ(summary.imported, 40001);
    EXPECT_EQ(summary.roundTrips, 20000);
    EXPECT_EQ(summary.openPositions, 1);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // The window's store took the batch in: it shows what a start on the same file reads.
    const QStringList shown = bookOf(*w.store);
    EXPECT_EQ(shown.size(), 20002);
    EXPECT_TRUE(shown.contains(
        QStringLiteral("open %1 1 1").arg(TradeStore::key(QStringLiteral("LIVE"), QStringLiteral("NQ")))));
    EXPECT_TRUE(w.store->isImported(QString::fromLatin1(kGenericCsvSource),
                                    w.store->closedAscending({}).last().entryFills.first().importKey));
    w.reopen();
    QStringList read = bookOf(*w.store);
    // Open trips take fresh ids at a start; the rest is the same.
    EXPECT_EQ(read, shown);
    // And the same file again books nothing.
    CsvImportDialog again(*w.store, nullptr);
    load(again, path);
    EXPECT_FALSE(importEnabled(again));
    importNow(again);
    EXPECT_TRUE(w.body.startsWith(QStringLiteral("0 fills imported · 40001 duplicates"))) << w.body.toStdString();
    EXPECT_EQ(w.trades(), 20000);
}

TEST(CsvImportDialog, CancellingTheBookingKeepsNothingAndTheFileImportsLater) {
    DialogWorld w;
    const QString path = w.file(QStringLiteral("big.csv"), bigGenericFile(40000));
    CsvImportDialog d(*w.store, nullptr);
    load(d, path);
    QSignalSpy booked(&d, &CsvImportDialog::booked);
    d.onImport();
    turnUntil([&] { return d.statusText().startsWith(QStringLiteral("booking… ")) || !booked.isEmpty(); });
    ASSERT_TRUE(booked.isEmpty()) << "the batch was still being booked";
    // Escape or Cancel while booking: the batch stops, the dialog stays.
    d.reject();
    ASSERT_TRUE(booked.wait(300000));
    const auto summary = booked.first().first().value<TradeStore::ImportSummary>();
    EXPECT_FALSE(summary.ok);
    EXPECT_TRUE(d.statusText().startsWith(QStringLiteral("Nothing was imported — the import was cancelled")))
        << d.statusText().toStdString();
    EXPECT_TRUE(d.isVisible() || d.result() != QDialog::Accepted);
    EXPECT_EQ(w.trades(), 0);
    EXPECT_EQ(w.fills(), 0);
    EXPECT_EQ(w.store->countTrades({}), 0);
    EXPECT_TRUE(w.store->openTrips().isEmpty());
    // The same file later books whole.
    EXPECT_TRUE(importEnabled(d));
    importNow(d);
    EXPECT_EQ(w.trades(), 20000);
    EXPECT_EQ(w.store->countTrades({}), 20000);
}

// The dialog keeps the counts of the file it read, not its rows: Import reads the file again as
// it books it, so a file saved again since it was read is read and summed up anew first, and
// what is booked is what the summary then says.
TEST(CsvImportDialog, AFileChangedSinceItWasReadIsReadAgainBeforeAnythingIsBooked) {
    DialogWorld w;
    const QString path = w.file(QStringLiteral("fills.csv"), genericRows(1, 1));
    CsvImportDialog d(*w.store, nullptr);
    load(d, path);
    ASSERT_TRUE(importEnabled(d));
    // The platform writes the export again, with two more fills in it.
    w.file(QStringLiteral("fills.csv"), genericRows(2, 2));
    QSignalSpy booked(&d, &CsvImportDialog::booked);
    d.onImport();
    EXPECT_TRUE(d.statusText().contains(QStringLiteral("changed since it was read"))) << d.statusText().toStdString();
    settle(d);
    EXPECT_TRUE(booked.isEmpty());
    EXPECT_EQ(w.trades(), 0);
    EXPECT_EQ(d.statusText(), QStringLiteral("4 fills parsed  ·  → 1 round trip  ·  imported under account IMPORT "
                                             "with an \"Imported\" tag"));
    importNow(d);
    EXPECT_TRUE(w.body.startsWith(QStringLiteral("4 fills imported"))) << w.body.toStdString();
    EXPECT_EQ(w.fills(), 4);
}

TEST(CsvImportDialog, TheBookedBatchJoinsTheHistoryTheWindowHolds) {
    DialogWorld w;
    // History: two closed trades, the second deleted and still in its undo window.
    ASSERT_TRUE(w.fill("NQ", "BUY", 1, 18000, 1772400000000LL));
    ASSERT_TRUE(w.fill("NQ", "SELL", 1, 18010, 1772400060000LL));
    ASSERT_TRUE(w.fill("CL", "BUY", 1, 70, 1772400120000LL));
    ASSERT_TRUE(w.fill("CL", "SELL", 1, 71, 1772400180000LL));
    const QList<RoundTripTrade> before = w.closed();
    ASSERT_EQ(before.size(), 2);
    ASSERT_TRUE(w.store->removeTrade(before.last().id));
    CsvImportDialog d(*w.store, nullptr);
    load(d, w.file(QStringLiteral("pair.csv"), genericRows(1, 1)));
    importNow(d);
    QStringList symbols;
    for (const RoundTripTrade& t : w.closed())
        symbols << t.symbol;
    EXPECT_EQ(symbols, QStringList({QStringLiteral("NQ"), QStringLiteral("ES")}))
        << "the deleted trade stays out, the batch joins in closing order";
    EXPECT_EQ(w.store->restoreLastDeleted(), before.last().id) << "the undo still has it";
    EXPECT_EQ(w.closed().size(), 3);
    EXPECT_EQ(w.trades(), 3);
}

// A terminal importing a large file: either quits through the application's own quit or is
// killed while the fills are booked.
TEST(CsvImportQuitChild, Run) {
    if (qgetenv("QUORVANE_IMPORT_QUIT_CHILD").isEmpty())
        GTEST_SKIP() << "run by CsvImportDialog.AQuitOrAKillWhileBookingLeavesAllOrNothing";
    JournalDb db(qEnvironmentVariable("QUORVANE_IMPORT_QUIT_DB"));
    TradeStore store(db);
    CsvImportDialog d(store, nullptr);
    load(d, qEnvironmentVariable("QUORVANE_IMPORT_QUIT_FILE"));
    const bool quit = qgetenv("QUORVANE_IMPORT_QUIT_CHILD") == "quit";
    QTimer beat;
    beat.setInterval(0);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        if (!d.statusText().startsWith(QStringLiteral("booking… ")))
            return;
        beat.stop();
        std::fputs("booking\n", stdout);
        std::fflush(stdout);
        if (quit)
            QCoreApplication::quit();
    });
    beat.start();
    d.onImport();
    QCoreApplication::exec();
    std::fputs("quit\n", stdout);
    std::fflush(stdout);
}

TEST(CsvImportDialog, AQuitOrAKillWhileBookingLeavesAllOrNothing) {
    DialogWorld w;
    const QString path = w.file(QStringLiteral("big.csv"), bigGenericFile(40000));
    for (const char* mode : {"quit", "kill"}) {
        SCOPED_TRACE(mode);
        const QString db = w.box.path(QStringLiteral("%1/journal.db").arg(QLatin1String(mode)));
        QDir().mkpath(QFileInfo(db).absolutePath());
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUORVANE_IMPORT_QUIT_CHILD"), QLatin1String(mode));
        env.insert(QStringLiteral("QUORVANE_IMPORT_QUIT_DB"), db);
        env.insert(QStringLiteral("QUORVANE_IMPORT_QUIT_FILE"), path);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CsvImportQuitChild.Run")});
        ASSERT_TRUE(child.waitForStarted(30000));
        QByteArray out;
        while (!out.contains("booking") && child.state() == QProcess::Running) {
            child.waitForReadyRead(1000);
            out += child.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains("booking")) << out.toStdString();
        if (QByteArray(mode) == "kill")
            testkit::signalChild(child, SIGKILL);
        ASSERT_TRUE(child.waitForFinished(300000));
        out += child.readAllStandardOutput();
        if (QByteArray(mode) == "quit") {
            EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
            EXPECT_TRUE(out.contains("quit")) << out.toStdString();
        }
        // The start after it, on the same file: all of the batch or none of it.
        JournalDb after(db);
        TradeStore store(after);
        QSqlQuery q(after.database());
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("ok"));
        q.finish();
        const int trades = store.countTrades({});
        EXPECT_TRUE(trades == 0 || trades == 20000) << trades;
        // Importing the file again completes it, and once more books nothing.
        for (const int expectImported : {trades == 0 ? 40000 : 0, 0}) {
            CsvImportDialog d(store, nullptr);
            load(d, path);
            importNow(d);
            EXPECT_TRUE(w.body.startsWith(QStringLiteral("%1 fills imported").arg(expectImported)))
                << w.body.toStdString();
        }
        EXPECT_EQ(store.countTrades({}), 20000);
        QSqlQuery fills(after.database());
        ASSERT_TRUE(fills.exec(QStringLiteral("SELECT COUNT(*) FROM fills")) && fills.next());
        EXPECT_EQ(fills.value(0).toInt(), 40000);
    }
}
