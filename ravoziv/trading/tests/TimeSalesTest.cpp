// The tape: prints batched into one insertion per 50 ms, the cap, each print's own time (a
// backlog keeps when it traded), sides and tiers, fractional sizes and the size filter,
// prints per second, symbol switches, keys, seeding from a stored snapshot; a picture in both
// themes; the side words as the tape paints them in the trader's language.
#include "LocaleScope.h"
#include "MachineClock.h"
#include "trading/panels/TimeSalesWindow.h"

#include <QDir>
#include <QColor>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "Deadlines.h"
#include "KeptScreen.h"
#include "PaintedCaptionFit.h"
#include "PanelShots.h"
#include "TraderLook.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "data/SnapshotStore.h"

using namespace quorvane;

namespace {

TEST(TimeSalesModel, BatchesPrintsIntoOneInsertionNewestOnTop) {
    TimeSalesModel m(1000);
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    m.addTrade("ES", 5000.00, 1, TradeSide::Buy);
    m.addTrade("ES", 5000.25, 2, TradeSide::Sell);
    m.addTrade("ES", 5000.50, 3, TradeSide::Buy);
    EXPECT_EQ(m.rowCount(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.rowCount() == 3; }, 2000));
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_DOUBLE_EQ(m.rowAt(0)->price, 5000.50) << "the last print received is on top";
}

TEST(TimeSalesModel, CapKeepsTheNewestThousand) {
    TimeSalesModel m(1000);
    for (int i = 0; i < 1001; ++i)
        m.addTrade("ES", 5000.0 + i * 0.25, 1, TradeSide::Buy);
    m.flushPending();
    EXPECT_EQ(m.rowCount(), 1000);
    EXPECT_DOUBLE_EQ(m.rowAt(999)->price, 5000.25) << "the oldest print is gone";

    // A burst of 200 000 prints before one flush (a reconnect's backlog) waits in no more room
    // than the tape shows, and the flush inserts only the thousand it keeps, newest on top.
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    for (int i = 0; i < 200000; ++i) {
        m.addTrade("ES", 6000.0 + i * 0.25, 1, TradeSide::Sell);
        ASSERT_LE(m.pendingCount(), 1000) << "at print " << i;
    }
    m.flushPending();
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.front().at(2).toInt(), 999) << "one insertion of the thousand kept";
    EXPECT_EQ(m.rowCount(), 1000);
    EXPECT_DOUBLE_EQ(m.rowAt(0)->price, 6000.0 + 199999 * 0.25);
    EXPECT_DOUBLE_EQ(m.rowAt(999)->price, 6000.0 + 199000 * 0.25);
}

// A print carries its own time: a reconnect backlog is not stamped with the moment it arrived.
TEST(TimeSalesModel, EachPrintKeepsItsOwnTime) {
    TimeSalesModel m(10);
    const int64_t traded = QDateTime::currentMSecsSinceEpoch() - 90000;
    m.addTrade("ES", 5000.0, 1, TradeSide::Buy, traded);
    m.addTrade("ES", 5000.0, 1, TradeSide::Buy, 0);
    m.flushPending();
    EXPECT_EQ(m.rowAt(1)->time.toMSecsSinceEpoch(), traded);
    EXPECT_LE(std::abs(m.rowAt(0)->time.toMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch()), 5000)
        << "a print without a time is stamped on arrival";
}

TEST(TimeSalesModel, SidesTiersAndFractionalSizes) {
    applyTheme(Theme::Dark);
    TimeSalesModel m(10);
    const struct {
        double size;
        TradeSide side;
        const char* sideText;
        TimeSalesModel::SizeTier tier;
        bool bold;
        const char* sizeText;
    } cases[] = {
        {1, TradeSide::Buy, "Lift", TimeSalesModel::SizeTier::Small, false, "1"},
        {10, TradeSide::Sell, "Hit", TimeSalesModel::SizeTier::Medium, false, "10"},
        {30, TradeSide::Unknown, "\u2014", TimeSalesModel::SizeTier::Large, true, "30"},
        {500, TradeSide::Buy, "Lift", TimeSalesModel::SizeTier::Huge, true, "500"},
        {0.4, TradeSide::Sell, "Hit", TimeSalesModel::SizeTier::Small, false, "0.4"},
    };
    for (const auto& c : cases) {
        m.clear();
        m.addTrade("ES", 5000, c.size, c.side);
        m.flushPending();
        EXPECT_EQ(TimeSalesModel::tierFor(c.size), c.tier) << c.size;
        EXPECT_EQ(m.index(0, 4).data().toString(), QString::fromUtf8(c.sideText));
        EXPECT_EQ(m.index(0, 3).data().toString(), QString::fromLatin1(c.sizeText));
        EXPECT_DOUBLE_EQ(m.index(0, 0).data(TimeSalesModel::kSizeRole).toDouble(), c.size);
        EXPECT_EQ(m.index(0, 3).data(Qt::FontRole).isValid(), c.bold) << c.size;
        EXPECT_EQ(m.index(0, 0).data(Qt::BackgroundRole).isValid(), c.bold) << "tinted from 25 up";
    }
    const QColor unknown = TimeSalesModel::sideColor(TradeSide::Unknown);
    EXPECT_TRUE(unknown.red() == unknown.green() && unknown.green() == unknown.blue()) << "neutral grey";
    EXPECT_EQ(TimeSalesModel::sideColor(TradeSide::Buy), QColor(0x3b, 0x82, 0xf6));
}

// The tape paints who was the aggressor in the trader's words: an Arabic or a Japanese trader does
// not read the English desk slang, and an unknown side stays the neutral dash in every language.
TEST(TimeSalesWindow, TheSideColumnPaintsTheAggressorInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    struct Case {
        const char* locale;
        TradeSide side;
        const char* painted;
    };
    const Case cases[] = {
        {"ar", TradeSide::Buy, "شراء نشط"}, {"ar", TradeSide::Sell, "بيع نشط"},  {"ar", TradeSide::Unknown, "\u2014"},
        {"ja", TradeSide::Buy, "買い上げ"}, {"ja", TradeSide::Sell, "売り叩き"}, {"ja", TradeSide::Unknown, "\u2014"},
        {"en", TradeSide::Buy, "Lift"},     {"en", TradeSide::Sell, "Hit"},
    };
    SnapshotStore::instance().clear();
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.locale << " " << int(k.side));
        setCurrentLocale(QString::fromLatin1(k.locale));
        TimeSalesWindow w;
        w.addTradeAtForTest(5000.25, 3, k.side, QDateTime::currentMSecsSinceEpoch());
        w.resize(420, 200);
        w.show();
        QCoreApplication::processEvents();
        // A word is painted as one run per face it takes (kana and kanji apart): the row reads
        // its runs joined, blanks aside.
        const QRegularExpression blanks(QStringLiteral("\\s+"));
        QString painted;
        for (const testkit::PaintedRun& r : testkit::paintedPage(w.table()->viewport()).runs)
            painted += r.text;
        painted.remove(blanks);
        EXPECT_TRUE(painted.contains(QString::fromUtf8(k.painted).remove(blanks)))
            << "painted: " << painted.toStdString();
        if (std::strcmp(k.locale, "en") != 0)
            for (const char* english : {"Lift", "Hit"})
                EXPECT_FALSE(painted.contains(QLatin1String(english))) << english;
    }
}

TEST(TimeSalesWindow, FilterMeterSymbolSwitchKeysAndPictures) {
    SnapshotStore::instance().clear();
    TimeSalesWindow w;
    EXPECT_FALSE(w.overlayLabel()->isHidden());
    const int64_t t0 = QDateTime::currentMSecsSinceEpoch();
    for (double s : {2.0, 50.0, 1.0, 120.0})
        w.addTradeAtForTest(5000.0, s, TradeSide::Buy, t0);
    EXPECT_EQ(w.visibleRowCountForTest(), 4);
    w.setMinSizeFilter(25);
    EXPECT_EQ(w.visibleRowCountForTest(), 2);
    w.setMinSizeFilter(0);
    EXPECT_EQ(w.visibleRowCountForTest(), 4);
    w.addTradeAtForTest(5000.0, 0.4, TradeSide::Sell, t0);
    w.addTradeAtForTest(5000.0, 2.5, TradeSide::Sell, t0);
    w.setMinSizeFilter(1);
    EXPECT_EQ(w.visibleRowCountForTest(), 5) << "0.4 hidden, 2.5 kept";
    w.setMinSizeFilter(-7);
    EXPECT_EQ(w.minSizeFilter(), 0);

    // Keys: "+" from 0 gives 5, "-" at 3 gives 0, "C" clears and keeps the live count.
    QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"));
    QCoreApplication::sendEvent(&w, &plus);
    EXPECT_EQ(w.minSizeFilter(), 5);
    w.setMinSizeFilter(3);
    QKeyEvent minus(QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, QStringLiteral("-"));
    QCoreApplication::sendEvent(&w, &minus);
    EXPECT_EQ(w.minSizeFilter(), 0);

    // Prints per second over the trailing three seconds.
    TimeSalesWindow meter;
    for (int64_t d : {0, 200, 400, 600})
        meter.addTradeAtForTest(5000.0, 1, TradeSide::Buy, t0 + d);
    EXPECT_NEAR(meter.printsPerSecond(), 4.0 / 3.0, 1e-9);
    EXPECT_TRUE(meter.statsLabel()->text().contains(QStringLiteral("pps 1.3")));

    // Live prints: other symbols change nothing; case does not matter; a switch resets the count.
    w.addTrade("NQ", 21000.0, 1, TradeSide::Buy);
    EXPECT_EQ(w.livePrints(), 0);
    w.addTrade("es", 5001.0, 1, TradeSide::Buy);
    EXPECT_EQ(w.livePrints(), 1);
    w.setSymbol(QStringLiteral("es"));
    EXPECT_EQ(w.livePrints(), 1) << "the same symbol in another case is no switch";
    w.setSymbol(QStringLiteral("NQ"));
    EXPECT_EQ(w.livePrints(), 0);
    EXPECT_EQ(w.model()->rowCount(), 0);

    w.setSymbol(QStringLiteral("ES"));
    for (int i = 0; i < 30; ++i)
        w.addTradeAtForTest(5000.0 + (i % 7) * 0.25, i % 5 == 0 ? 40 : 1 + i % 3,
                            i % 2 ? TradeSide::Sell : TradeSide::Buy, t0 + i * 100);
    w.resize(420, 360);
    panelshots::saveBoth(w, QStringLiteral("timesales"));

    QKeyEvent clear(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"));
    QCoreApplication::sendEvent(&w, &clear);
    EXPECT_EQ(w.model()->rowCount(), 0);
    EXPECT_FALSE(w.overlayLabel()->isHidden());
}

// A large print's row is tinted in every shown column, in the terminal's look (whose sheet gives
// the table's items a box of their own) in either theme and direction as in Qt's own: each cell's
// ground is the row's tint laid over the ground a small print's row of the same shade shows, and
// what the screen keeps is the tape drawn whole.
// The machine's clock set back an hour after a burst does not hold the burst on the meter: three
// seconds on, the tape reads no prints a second, as without the step.
TEST(TimeSalesWindow, AClockSetBackLetsTheMeterFallAfterThreeSeconds) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine's clock cannot be stepped for one program here";
    TimeSalesWindow meter;
    meter.setSymbol(QStringLiteral("ES"));
    for (int i = 0; i < 4; ++i)
        meter.addTrade("ES", 5000.0, 1, TradeSide::Buy);
    ASSERT_NEAR(meter.printsPerSecond(), 4.0 / 3.0, 1e-9);
    const testkit::MachineClockStep back(-3600000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return meter.printsPerSecond() == 0.0; }, testkit::kMustHappenMs));
}

TEST(TimeSalesWindow, ALargePrintsRowIsTintedInEveryColumnInEitherLook) {
    SnapshotStore::instance().clear();
    const auto tintsEveryColumn = [](const char* look) {
        SCOPED_TRACE(look);
        TimeSalesWindow w;
        const int64_t t0 = QDateTime::currentMSecsSinceEpoch();
        // Newest on top: a huge print, two small ones, a large one; rows 0 and 2, 1 and 3 alike
        // in the alternating shades.
        const double sizes[] = {30, 2, 1, 500};
        for (int i = 0; i < 4; ++i)
            w.addTradeAtForTest(5000.25 + i, sizes[i], i % 2 ? TradeSide::Sell : TradeSide::Buy, t0 + i);
        w.resize(420, 260);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QTableView* view = w.table();
        const QImage screen = testkit::onScreen(w);
        // A pixel inside a cell and clear of its text: its top left corner, one pixel in.
        const auto groundOf = [&](int row, int column) {
            const QRect cell = view->visualRect(view->model()->index(row, column));
            const QPoint at = view->isRightToLeft() ? cell.topRight() + QPoint(-1, 1) : cell.topLeft() + QPoint(1, 1);
            return screen.pixel(view->viewport()->mapTo(&w, at));
        };
        for (const auto [tinted, plain] : {std::pair{0, 2}, std::pair{3, 1}}) {
            const QVariant tint = view->model()->index(tinted, 0).data(Qt::BackgroundRole);
            ASSERT_TRUE(tint.isValid()) << "row " << tinted << " is tinted";
            ASSERT_FALSE(view->model()->index(plain, 0).data(Qt::BackgroundRole).isValid());
            for (int column = 0; column < view->model()->columnCount(); ++column) {
                if (view->isColumnHidden(column))
                    continue;
                SCOPED_TRACE(testing::Message() << "row " << tinted << " column " << column);
                QImage laid(1, 1, QImage::Format_RGB32);
                laid.fill(groundOf(plain, column));
                QPainter(&laid).fillRect(laid.rect(), tint.value<QColor>());
                EXPECT_EQ(QColor(groundOf(tinted, column)).name().toStdString(),
                          QColor(laid.pixel(0, 0)).name().toStdString());
            }
        }
        EXPECT_EQ(testkit::differ(screen, testkit::drawnWhole(w)).pixels, 0) << "kept as drawn whole";
    };
    {
        const testkit::TraderLook look;
        panelshots::inEachLookAndDirection(QStringLiteral("timesales-tint"),
                                           [&](const QString& name) { tintsEveryColumn(qPrintable(name)); });
    }
    tintsEveryColumn("Qt's own look");
}

TEST(TimeSalesWindow, SeedsFromAStoredSnapshot) {
    SnapshotStore::instance().clear();
    QByteArray tape = "{\"symbol\":\"ES\",\"prints\":[";
    for (int i = 0; i < 1200; ++i) {
        if (i)
            tape += ',';
        tape += QStringLiteral(R"({"ts":%1,"p":%2,"s":1,"side":"%3"})")
                    .arg(1765900800000LL + i)
                    .arg(5000.0 + i * 0.25)
                    .arg(i % 2 ? QStringLiteral("S") : QStringLiteral("B"))
                    .toUtf8();
    }
    tape += "]}";
    TimeSalesWindow w;
    ASSERT_TRUE(SnapshotStore::instance().ingestTimeSalesJson(QStringLiteral("ES"), tape));
    EXPECT_EQ(w.model()->rowCount(), 1000);
    EXPECT_DOUBLE_EQ(w.model()->rowAt(0)->price, 5000.0 + 1199 * 0.25) << "the payload's last print on top";
    EXPECT_TRUE(w.statsLabel()->text().contains(QStringLiteral("n 1200")));
    SnapshotStore::instance().clear();
}

} // namespace
