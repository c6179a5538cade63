// The 13F fund browser against a loopback service: the roster first, then the first fund's book
// by its key; Up and Down and clicks move the selection (and only a move asks); the wheel scrolls
// the holdings; a roster that shrinks keeps the selection inside it; the key leaves as one value.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWheelEvent>

#include "Deadlines.h"
#include "RequestsOut.h"
#include "ResearchTestKit.h"
#include "core/Theme.h"
#include "panels/research/FundBrowserWindow.h"
#include "selftest/FixedClock.h"

using namespace quorvane;
using namespace quorvane::researchtest;
using namespace quorvane::paneltest;

namespace {

// Panel code that reads the fixed clock sees kNowMs during a test. TearDown also runs after a
// failed ASSERT has left the test body early, so the fixed time cannot leak into the next test.
class FundBrowser : public ::testing::Test {
protected:
    void SetUp() override { fixedNowMsRef() = kNowMs; }
    void TearDown() override { fixedNowMsRef() = 0; }
};

// The press goes straight to the widget, so it needs no keyboard focus. sendEvent returns after
// the handler has run, which lets a test read the new selection on its next line, before any reply
// can arrive.
void key(QWidget* w, int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}

// dy is the vertical angle delta, where a full notch of a common wheel is 120 and a negative value
// moves down the list. The pixel delta stays empty, and the position (400, 300) lies inside the
// 1000 by 620 panels used here.
void wheel(QWidget* w, int dy) {
    QWheelEvent e(QPointF(400, 300), QPointF(400, 300), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
}

// Keys count from 1 and names from 0, so roster(2) holds "Fund 0" with key "1" and "Fund 1" with
// key "2". No fund has an empty key, since an empty cik is how the handlers below recognise a
// roster request.
QByteArray roster(int funds) {
    QJsonArray list;
    for (int i = 0; i < funds; ++i)
        list.append(QJsonObject{{"cik", QStringLiteral("%1").arg(i + 1)}, {"name", QStringLiteral("Fund %1").arg(i)}});
    return QJsonDocument(QJsonObject{{"funds", list}}).toJson();
}

} // namespace

TEST_F(FundBrowser, RosterThenTheFirstBookAndOnlyMovesAsk) {
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    const QString path = QString::fromLatin1(FundBrowserWindow::kPath);
    serve(backend.service, path, &standin::fundHoldingsJson);
    FundBrowserWindow panel(nullptr);
    panel.resize(1000, 620);
    EXPECT_EQ(backend.service.requestCount(), 0) << "hidden, nothing asked";
    panel.show();
    ASSERT_TRUE(paintsSoon(&panel, QStringLiteral("BOOK VALUE")));
    // Holdings can arrive only after the roster has supplied a key, so once rows exist both
    // requests have been made and answered, and the count of two below covers the whole opening
    // exchange.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.holdings().isEmpty(); }, 5000));
    const QList<testkit::HttpRequestRecord> asked = backend.service.requests();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.at(0).target, path) << "the roster, without a query";
    ASSERT_FALSE(panel.funds().isEmpty());
    EXPECT_EQ(asked.at(1).queryItem(QStringLiteral("cik")), panel.funds().first().cik);
    EXPECT_EQ(panel.funds().size(), 30);
    EXPECT_GT(panel.holdings().size(), 250);

    // Up on the first fund asks nothing; Down asks for the second fund's book.
    key(&panel, Qt::Key_Up);
    // The service's count alone could not prove silence: a request just sent may not have reached
    // it yet. The panel's own count of requests out covers that gap, which is why the two checks
    // go together.
    EXPECT_EQ(testkit::requestsOut(panel), 0);
    EXPECT_EQ(backend.service.requestCount(), 2);
    key(&panel, Qt::Key_Down);
    // No event loop has run since the key press, so the handler itself must have emptied the rows.
    // The wait for non-empty holdings further down depends on this, as otherwise the first fund's
    // rows would satisfy it.
    EXPECT_TRUE(panel.holdings().isEmpty()) << "the old book's rows go at once";
    ASSERT_TRUE(backend.service.waitForRequests(3));
    EXPECT_EQ(panel.selectedFund(), 1);
    EXPECT_EQ(backend.service.requests().last().queryItem(QStringLiteral("cik")), panel.funds().at(1).cik);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.holdings().isEmpty(); }, 5000));

    // A click on the selected row asks nothing; on another row it asks for that fund.
    panel.ensureContentCache(1.0);
    // The row rectangles are read after the content has been brought up to date. They are indexed
    // like the funds, so row 1 is the fund that Down just selected and row 2 is the next one.
    ASSERT_GE(panel.rosterRowRects().size(), 3);
    QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, panel.rosterRowRects().at(1).center());
    EXPECT_EQ(testkit::requestsOut(panel), 0);
    EXPECT_EQ(backend.service.requestCount(), 3);
    QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, panel.rosterRowRects().at(2).center());
    ASSERT_TRUE(backend.service.waitForRequests(4));
    EXPECT_EQ(panel.selectedFund(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.holdings().isEmpty(); }, 5000));

    // Down on the last fund asks nothing.
    for (int i = panel.selectedFund(); i < panel.funds().size() - 1; ++i)
        key(&panel, Qt::Key_Down);
    // The loop pressed Down 27 times, from index 2 to 29 in a roster of 30. A move empties the
    // rows at once, so rows seen here belong to a book that landed after the last press.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.holdings().isEmpty(); }, 5000));
    // How many of those quick moves reach the service is not pinned down, so the count is read
    // here and compared with itself after the extra press instead of with a fixed number.
    const int before = backend.service.requestCount();
    key(&panel, Qt::Key_Down);
    EXPECT_EQ(testkit::requestsOut(panel), 0);
    EXPECT_EQ(backend.service.requestCount(), before);
    EXPECT_EQ(panel.selectedFund(), panel.funds().size() - 1);
}

// A filing whose reply lacks a figure (missing, null or "n/a") reads it as missing: a fund of $0 in
// the roster, a book of $0 with 0 positions over its own holdings, "+0 new" changes, and a holding
// of $0 and 0 shares said what the filing never did. The figures sent keep their place.
TEST_F(FundBrowser, AFigureTheFilingLacksReadsAsMissingNotAsZero) {
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    // The fund without a size comes first because the panel opens the first fund by itself, so the
    // same gap is tested in the roster and in the book. The second fund's 4.2e9 must still be
    // written as "$4.2B".
    const QByteArray rosterReply = QJsonDocument(QJsonObject{
        {"funds", QJsonArray{QJsonObject{{"cik", "1"}, {"name", "Unsized Capital"}, {"book_value_usd", QJsonValue::Null}},
                             QJsonObject{{"cik", "2"}, {"name", "Sized Capital"}, {"book_value_usd", 4.2e9}}}}})
                                       .toJson(QJsonDocument::Compact);
    // The gaps take all three forms: positions is null, new_count is "n/a", and no count of cuts
    // is sent at all. GLOBEX carries real figures beside them, so a panel that dashed everything
    // would fail too.
    const QByteArray bookReply =
        QJsonDocument(
            QJsonObject{{"name", "Unsized Capital"},
                        {"kind", "HEDGE"},
                        {"quarter", "2026-Q2"},
                        {"quarter_prior", "2026-Q1"},
                        {"book_value_usd", "n/a"},
                        {"positions", QJsonValue::Null},
                        {"new_count", "n/a"},
                        {"added_count", 3},
                        {"holdings", QJsonArray{QJsonObject{{"issuer", "ACME CORP"},
                                                            {"state", "NEW"},
                                                            {"shares", QJsonValue::Null},
                                                            {"value_usd", "n/a"},
                                                            {"book_pct", 12.5}},
                                                QJsonObject{{"issuer", "GLOBEX INC"},
                                                            {"state", "HOLD"},
                                                            {"shares", 250000},
                                                            {"value_usd", 3.1e7},
                                                            {"book_pct", 7.4},
                                                            {"change_pct", -0.04}}}}})
            .toJson(QJsonDocument::Compact);
    // The handler holds both replies by reference. The panel is declared after them and so is
    // destroyed first, which means it can no longer ask once they are gone.
    backend.service.setHandler(QString::fromLatin1(FundBrowserWindow::kPath),
                               [&](const testkit::HttpRequestRecord& r) {
                                   // Roster and book share one path, and the missing cik is what
                                   // marks a roster request.
                                   return testkit::HttpReply::json(
                                       r.queryItem(QStringLiteral("cik")).isEmpty() ? rosterReply : bookReply);
                               });
    FundBrowserWindow panel(nullptr);
    panel.resize(1000, 620);
    panel.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.holdings().size() == 2; }, testkit::kMustHappenMs));
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    const QStringList all = texts.all();
    const QString dash = QStringLiteral("\u2014");
    for (const char* label : {"BOOK VALUE", "POSITIONS"}) {
        // Texts are listed in the order they were painted, and the check expects a figure directly
        // after its label. Painting anything between the two would break it even if the figure
        // were right.
        const qsizetype at = all.indexOf(QString::fromLatin1(label));
        ASSERT_GE(at, 0) << label << ": " << all.join('|').toStdString();
        ASSERT_LT(at + 1, all.size());
        EXPECT_EQ(all.at(at + 1), dash) << label << ": " << all.join('|').toStdString();
    }
    // contains on a list compares whole entries, so "0" does not match inside "250K" and "$0"
    // would have to be painted as a text of its own.
    for (const char* zero : {"$0", "0"})
        EXPECT_FALSE(all.contains(QString::fromLatin1(zero))) << zero << ": " << all.join('|').toStdString();
    // This too counts whole entries, so the two dashes inside the line of changes below are not
    // among the five. It is a minimum, which leaves room for a dash in other cells.
    EXPECT_GE(all.count(dash), 5) << "the roster's fund, the book's two and the holding's two";
    EXPECT_TRUE(texts.says(QStringLiteral("+\u2014 new  \u00b7  +3 added  \u00b7  -\u2014 cut")))
        << all.join('|').toStdString();
    for (const char* sent : {"$4.2B", "$31M", "250K", "7.40%"})
        EXPECT_TRUE(all.contains(QString::fromLatin1(sent))) << sent << ": " << all.join('|').toStdString();
    // A change that writes as 0.0 is no cut: -0.04 % painted "\u22120.0%" in red.
    const auto* flat = texts.find(QStringLiteral("+0.0%"));
    ASSERT_NE(flat, nullptr) << all.join('|').toStdString();
    // Sign and colour must both follow the figure as written: -0.04 to one decimal is 0.0, so it
    // takes the plus and kLong. name() leaves out alpha and gives a readable value when the check
    // fails.
    EXPECT_EQ(flat->colour.name().toStdString(), kLong.name().toStdString());
}

TEST_F(FundBrowser, TheWheelScrollsTheHoldingsAndThePaintClamps) {
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    QJsonArray holdings;
    // Values fall by one from row to row, from 1000 to 961, so the issuers keep this order whether
    // the panel leaves them as sent or sorts them by value.
    for (int i = 0; i < 40; ++i)
        holdings.append(QJsonObject{{"issuer", QStringLiteral("ISSUER %1").arg(i)}, {"value_usd", 1000 - i}});
    const QByteArray book = QJsonDocument(QJsonObject{{"name", "Fund 0"}, {"holdings", holdings}}).toJson();
    backend.service.setHandler(QString::fromLatin1(FundBrowserWindow::kPath), [&](const testkit::HttpRequestRecord& r) {
        return testkit::HttpReply::json(r.queryItem(QStringLiteral("cik")).isEmpty() ? roster(3) : book);
    });
    FundBrowserWindow panel(nullptr);
    panel.resize(1000, 620);
    panel.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.holdings().size() == 40; }, 5000));
    // Both turns are one unit short of a full notch of 120.
    wheel(&panel, 119);
    wheel(&panel, -119);
    EXPECT_EQ(panel.holdingsScroll(), 0) << "a small turn is passed on";
    // Two notches move six rows, so a notch is three rows. The ten notches that follow add thirty
    // and give 36, still short of the last of the 40 rows.
    wheel(&panel, -240);
    EXPECT_EQ(panel.holdingsScroll(), 6);
    wheel(&panel, -1200);
    EXPECT_EQ(panel.holdingsScroll(), 36);
    // The wheel handler let the offset reach 36, which would leave just four rows in view.
    // Bringing the content up to date pulls it back, so the offset is final only after this call.
    panel.ensureContentCache(1.0);
    EXPECT_LT(panel.holdingsScroll(), 36) << "clamped so the last page stays full";
    EXPECT_TRUE(paints(&panel, QStringLiteral("ISSUER 39")));
    EXPECT_FALSE(paints(&panel, QStringLiteral("ISSUER 0|")));
    // Twenty notches up would be sixty rows, more than the offset holds, so it must stop at 0 and
    // not turn negative.
    wheel(&panel, 2400);
    EXPECT_EQ(panel.holdingsScroll(), 0);
}

// A roster is asked again while none has loaded; a smaller one keeps the selection inside it, and
// an empty one asks no book.
TEST_F(FundBrowser, AnEmptyRosterAsksNoBookAndTheNextRosterClamps) {
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    const QString path = QString::fromLatin1(FundBrowserWindow::kPath);
    // The one fund sent has an empty key, and a book cannot be asked for without one. The panel
    // must treat this roster as empty, not select the fund.
    backend.service.setReply(path, testkit::HttpReply::json(R"({"funds":[{"cik":"","name":"no key"}]})"));
    FundBrowserWindow panel(nullptr);
    panel.resize(1000, 620);
    panel.show();
    // Waiting for the status proves the reply was handled. Without that, the checks for no further
    // request could pass merely because nothing had happened yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.statusText() == QLatin1String("NO ROSTER"); }, 5000));
    EXPECT_FALSE(panel.rosterLoaded());
    EXPECT_EQ(panel.selectedFund(), 0);
    EXPECT_EQ(testkit::requestsOut(panel), 0) << "an empty roster asks no book";
    EXPECT_EQ(backend.service.requestCount(), 1) << "an empty roster asks no book";
    EXPECT_TRUE(paints(&panel, QStringLiteral("Roster not loaded")));
    // With no funds the last index would be -1, so a move limited only by the roster's size could
    // push the selection below 0.
    key(&panel, Qt::Key_Down);
    EXPECT_EQ(panel.selectedFund(), 0) << "no funds, no selection to move";

    backend.service.setReply(path, testkit::HttpReply::json(roster(2)));
    // The slot is looked up by name and runs before this call returns. The result is not checked,
    // so a renamed refresh would show up as the wait below timing out.
    QMetaObject::invokeMethod(&panel, "refresh", Qt::DirectConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.rosterLoaded(); }, 5000));
    EXPECT_EQ(backend.service.requests().at(1).target, path) << "the roster again after an empty one";
    EXPECT_EQ(panel.selectedFund(), 0);
    ASSERT_TRUE(backend.service.waitForRequests(3));
    EXPECT_EQ(backend.service.requests().at(2).queryItem(QStringLiteral("cik")), QStringLiteral("1"));
}

TEST_F(FundBrowser, TheFundsKeyLeavesAsOneQueryValue) {
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    const QString path = QString::fromLatin1(FundBrowserWindow::kPath);
    // Sent raw, the ampersand in this key would start a second parameter x, the hash would cut off
    // the rest as a fragment, and the space does not belong in a request target. The key must come
    // back whole, with x empty.
    backend.service.setHandler(path, [](const testkit::HttpRequestRecord& r) {
        if (r.queryItem(QStringLiteral("cik")).isEmpty())
            return testkit::HttpReply::json(R"({"funds":[{"cik":"12&x=3 4#","name":"Odd"}]})");
        return testkit::HttpReply::json(R"({"name":"Odd","holdings":[]})");
    });
    FundBrowserWindow panel(nullptr);
    panel.resize(1000, 620);
    panel.show();
    // The book has no holdings, so there are no rows to wait for and the second request itself is
    // the signal.
    ASSERT_TRUE(backend.service.waitForRequests(2));
    const testkit::HttpRequestRecord book = backend.service.requests().at(1);
    EXPECT_EQ(book.queryItem(QStringLiteral("cik")), QStringLiteral("12&x=3 4#")) << book.target.toStdString();
    EXPECT_TRUE(book.queryItem(QStringLiteral("x")).isEmpty());
}
