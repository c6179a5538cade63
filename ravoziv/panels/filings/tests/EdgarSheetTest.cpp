// The filings sheet against a loopback service with three tapes: loading until a tape answers or
// fails, nothing answered after failures is OFFLINE;
// the merge is newest first, one day in tape order, an empty detail replaced by the company; a
// tape that never answered counts "-"; two of three up is "2/3 FEEDS" and three "LIVE" with
// every row; views 1 and 2 narrow the rows and a view past the last clamps; a tape that drops
// keeps its rows and counts as down, and an unreadable body (not an object, an empty object, a
// "rows" that is not a list) is a failure too. Then the chips, the number keys and the header.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>

#include <memory>

#include "FilingsTestKit.h"
#include "core/Theme.h"
#include "panels/filings/EdgarSheetWindow.h"

using namespace quorvane;
using namespace quorvane::paneltest;

namespace {

const QString kA = QStringLiteral("/api/panels/__harness_a");
const QString kB = QStringLiteral("/api/panels/__harness_b");
const QString kC = QStringLiteral("/api/panels/__harness_c");

QJsonObject filing(const char* date, const char* ticker, const char* company, const char* detail, bool isNew) {
    return {{"date", date}, {"ticker", ticker}, {"company", company}, {"detail", detail}, {"is_new", isNew}};
}

testkit::HttpReply tape(const QJsonArray& rows) {
    return testkit::HttpReply::json(
        QJsonDocument(QJsonObject{{"rows", rows}, {"total_count", rows.size()}}).toJson(QJsonDocument::Compact));
}

QList<EdgarSheetSource> threeSources() {
    return {{QStringLiteral("BUYBACKS"), kA, 0},
            {QStringLiteral("SPIN-OFFS"), kB, 0},
            {QStringLiteral("GOING CONCERN"), kC, 1}};
}

class EdgarSheet : public ::testing::Test {
protected:
    void SetUp() override {
        fixedNowMsRef() = filingstest::kFilingsNowMs;
        ASSERT_TRUE(backend.started);
    }
    void TearDown() override { fixedNowMsRef() = 0; }

    std::unique_ptr<EdgarSheetWindow> sheet(const QStringList& views = {QStringLiteral("CATALYSTS"),
                                                                        QStringLiteral("DISTRESS")}) {
        auto s = std::make_unique<EdgarSheetWindow>(nullptr, QStringLiteral("FILINGS RADAR"), threeSources(), views,
                                                    QStringLiteral("footer"));
        shortRetries(s.get());
        s->resize(760, 560);
        return s;
    }

    // Every tape asked again, and every answer in.
    static bool refreshed(EdgarSheetWindow& s) {
        QMetaObject::invokeMethod(&s, "refresh", Qt::DirectConnection);
        return answered(&s);
    }

    BackendOnLoopback backend;
};

TEST_F(EdgarSheet, MergesTheTapesAndCountsEachOne) {
    auto s = sheet();
    ASSERT_TRUE(answered(s.get())) << "every tape asked at once";
    EXPECT_EQ(backend.service.requestsFor(kA).size(), 1);
    EXPECT_EQ(backend.service.requestsFor(kC).size(), 1);
    EXPECT_EQ(s->statusForTest(), QStringLiteral("OFFLINE")) << "nothing answered yet";
    EXPECT_TRUE(s->rowsForTest().isEmpty());
    EXPECT_TRUE(paints(s.get(), QStringLiteral("Couldn't reach the filings feeds")));

    backend.service.setReply(kA, tape({filing("2026-09-21", "AAPL", "Apple", "$90B repurchase", true),
                                       filing("2026-09-18", "MSFT", "Microsoft", "", false)}));
    backend.service.setReply(kB, tape({filing("2026-09-22", "", "Holdco Inc", "separation of the energy unit", true),
                                       filing("2026-09-21", "XYZ", "XYZ Corp", "spin-off record date", true)}));
    ASSERT_TRUE(refreshed(*s));
    QStringList rows = s->rowsForTest();
    ASSERT_EQ(rows.size(), 4) << rows.join(QStringLiteral(" // ")).toStdString();
    EXPECT_TRUE(rows.at(0).startsWith(QStringLiteral("2026-09-22 | SPIN-OFFS | - | NEW")));
    EXPECT_TRUE(rows.at(1).startsWith(QStringLiteral("2026-09-21 | BUYBACKS | AAPL")));
    EXPECT_TRUE(rows.at(2).startsWith(QStringLiteral("2026-09-21 | SPIN-OFFS | XYZ")));
    EXPECT_TRUE(rows.at(3).contains(QStringLiteral("| MSFT | AMD | Microsoft")));
    EXPECT_EQ(s->countsLine(), QStringLiteral("BUYBACKS 2 \u00b7 SPIN-OFFS 2 \u00b7 GOING CONCERN -"));
    EXPECT_EQ(s->statusForTest(), QStringLiteral("2/3 FEEDS"));
    const auto partial = recordedTexts(s.get());
    ASSERT_NE(partial.find(QStringLiteral("2/3 FEEDS")), nullptr);
    EXPECT_EQ(partial.find(QStringLiteral("2/3 FEEDS"))->colour, kWarning);

    backend.service.setReply(kC, tape({filing("2026-09-20", "DOOM", "Doom Co", "substantial doubt", true)}));
    ASSERT_TRUE(refreshed(*s));
    EXPECT_EQ(s->statusForTest(), QStringLiteral("LIVE"));
    EXPECT_EQ(s->rowsForTest().size(), 5);
    EXPECT_TRUE(paints(s.get(), QStringLiteral("LIVE")));

    s->setView(2);
    rows = s->rowsForTest();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows.at(0).contains(QStringLiteral("GOING CONCERN | DOOM")));
    s->setView(1);
    EXPECT_EQ(s->rowsForTest().size(), 4);
    s->setView(9);
    EXPECT_EQ(s->view(), 2) << "a view past the last clamps to the last";
    EXPECT_EQ(s->rowsForTest().size(), 1);
    s->setView(-3);
    EXPECT_EQ(s->view(), 0);

    // A tape that drops keeps its rows and counts as down; so does one whose body is unreadable.
    backend.service.setReply(kA, testkit::HttpReply::json(R"({"error":"down"})", 404));
    ASSERT_TRUE(refreshed(*s));
    EXPECT_EQ(s->statusForTest(), QStringLiteral("2/3 FEEDS"));
    EXPECT_EQ(s->rowsForTest().size(), 5);
    EXPECT_EQ(s->countsLine(), QStringLiteral("BUYBACKS 2 \u00b7 SPIN-OFFS 2 \u00b7 GOING CONCERN 1"))
        << "a tape that answered once keeps its last count";
    for (const QByteArray& body : {QByteArray("not json"), QByteArray("{}"), QByteArray(R"({"rows":"none"})"),
                                   QByteArray(R"({"rows":{"date":"2026-09-23"}})")}) {
        SCOPED_TRACE(body.toStdString());
        backend.service.setReply(kB, testkit::HttpReply::json(body));
        ASSERT_TRUE(refreshed(*s));
        EXPECT_EQ(s->statusForTest(), QStringLiteral("1/3 FEEDS"));
        EXPECT_EQ(s->rowsForTest().size(), 5);
    }

    // A good reply clears the tape's failure and replaces its rows.
    backend.service.setReply(kB, tape({filing("2026-09-23", "NEWCO", "NewCo", "Form 10 filed", true)}));
    backend.service.setReply(kA, tape({}));
    ASSERT_TRUE(refreshed(*s));
    EXPECT_EQ(s->statusForTest(), QStringLiteral("LIVE"));
    rows = s->rowsForTest();
    ASSERT_EQ(rows.size(), 2) << "an empty tape is up with no rows";
    EXPECT_TRUE(rows.at(0).startsWith(QStringLiteral("2026-09-23 | SPIN-OFFS | NEWCO")));
    EXPECT_EQ(s->countsLine(), QStringLiteral("BUYBACKS 0 \u00b7 SPIN-OFFS 1 \u00b7 GOING CONCERN 1"));
}

// A sheet just opened is loading, as each of its tapes says alone, until a tape answers or fails:
// it said OFFLINE and "Couldn't reach the filings feeds" while the first replies were on their
// way. Only when its tapes failed with none answered does it say so.
TEST_F(EdgarSheet, LoadingUntilATapeAnswersOrFails) {
    auto s = sheet();
    ASSERT_EQ(requestOnTheWire(s.get()), true) << "every tape asked, none answered";
    const auto opening = recordedTexts(s.get());
    EXPECT_TRUE(opening.says(QStringLiteral("Awaiting filings\u2026"))) << opening.all().join('|').toStdString();
    EXPECT_TRUE(opening.says(QStringLiteral("Loading\u2026")));
    EXPECT_FALSE(opening.says(QStringLiteral("Couldn't reach")));
    EXPECT_FALSE(opening.says(QStringLiteral("OFFLINE")));

    ASSERT_TRUE(answered(s.get())) << "the loopback service has no tapes: every one fails";
    const auto failed = recordedTexts(s.get());
    EXPECT_TRUE(failed.says(QStringLiteral("Couldn't reach the filings feeds")))
        << failed.all().join('|').toStdString();
    EXPECT_TRUE(failed.says(QStringLiteral("OFFLINE")));
}

TEST_F(EdgarSheet, TheCountIsTheTapesOwnAndRowsAreTrimmedAndKeptByName) {
    auto s = sheet();
    ASSERT_TRUE(answered(s.get()));
    s->onSourceFetched(
        0, QJsonDocument(QJsonObject{{"rows", QJsonArray{filing("2026-9-1", "  KO ", "", "  ", true),
                                                         filing("2026-09-02", " ", " ", " ", true),
                                                         filing("2026-09-03", "", "  Acme Corp ", "", false)}},
                                     {"total_count", 41}})
               .toJson());
    s->onSourceFetched(7, "{}"); // outside the list: ignored
    s->onSourceFailed(-1, QStringLiteral("x"));
    const QStringList rows = s->rowsForTest();
    ASSERT_EQ(rows.size(), 2) << "a row naming nothing is dropped";
    // Plain text order: an unpadded date sorts above a padded one of the same month.
    EXPECT_EQ(rows.at(0), QStringLiteral("2026-9-1 | BUYBACKS | KO | NEW | "));
    EXPECT_EQ(rows.at(1), QStringLiteral("2026-09-03 | BUYBACKS | - | AMD | Acme Corp"));
    EXPECT_TRUE(s->countsLine().startsWith(QStringLiteral("BUYBACKS 41 \u00b7"))) << "total_count as sent";
    s->onSourceFetched(1, R"({"rows":[{"date":"2026-09-05","ticker":"Z"}]})");
    EXPECT_TRUE(s->countsLine().contains(QStringLiteral("SPIN-OFFS 1"))) << "without total_count, the rows kept";
    s->onSourceFetched(1, R"({"rows":[{"date":"2026-09-05","ticker":"Z"}],"total_count":null})");
    EXPECT_TRUE(s->countsLine().contains(QStringLiteral("SPIN-OFFS \u2014"))) << "a count that is no count, not 0";
    s->onSourceFetched(1, R"({"rows":[{"date":"2026-09-05","ticker":"Z"}],"total_count":"12"})");
    EXPECT_TRUE(s->countsLine().contains(QStringLiteral("SPIN-OFFS \u2014"))) << s->countsLine().toStdString();
    const auto texts = recordedTexts(s.get());
    EXPECT_TRUE(texts.contains(QStringLiteral("2026-9-1"))) << "a short date whole";
    EXPECT_TRUE(texts.contains(QStringLiteral("09-03")));
    ASSERT_NE(texts.find(QStringLiteral("BUYBACKS")), nullptr);
    EXPECT_EQ(texts.find(QStringLiteral("BUYBACKS"))->colour, kLong) << "view group 0 in the long colour";
}

TEST_F(EdgarSheet, ChipsAndNumberKeysPickTheViewAndOneViewHasNone) {
    auto s = sheet();
    ASSERT_TRUE(answered(s.get()));
    s->onSourceFetched(2, R"({"rows":[{"date":"2026-09-20","ticker":"DOOM","detail":"doubt"}]})");
    s->onSourceFetched(0, R"({"rows":[{"date":"2026-09-21","ticker":"AAPL","detail":"buyback"}]})");
    const QImage image = picture(s.get()); // the chips of this paint
    ASSERT_EQ(s->chipRects().size(), 3);
    EXPECT_TRUE(paints(s.get(), QStringLiteral("3 DISTRESS")));
    filingstest::press(s.get(), s->chipRects().at(2).center());
    EXPECT_EQ(s->view(), 2);
    EXPECT_EQ(s->rowsForTest().size(), 1);
    QKeyEvent one(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier);
    QCoreApplication::sendEvent(s.get(), &one);
    EXPECT_EQ(s->view(), 0);
    QKeyEvent two(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier);
    QCoreApplication::sendEvent(s.get(), &two);
    EXPECT_EQ(s->view(), 1);
    QKeyEvent four(QEvent::KeyPress, Qt::Key_4, Qt::NoModifier);
    QCoreApplication::sendEvent(s.get(), &four);
    EXPECT_EQ(s->view(), 1) << "no view 3 to pick";
    s->setView(2);
    s->onSourceFetched(2, R"({"rows":[]})");
    EXPECT_TRUE(paints(s.get(), QStringLiteral("No filings in this view")));
    image.save(shotPath(QStringLiteral("edgar-sheet.png")));

    auto single = sheet({QStringLiteral("CATALYSTS")});
    ASSERT_TRUE(answered(single.get()));
    single->onSourceFetched(2, R"({"rows":[{"date":"2026-09-20","ticker":"DOOM"}]})");
    (void)picture(single.get());
    EXPECT_TRUE(single->chipRects().isEmpty()) << "one view name: no chips";
    single->setView(1);
    EXPECT_EQ(single->view(), 0);
    QKeyEvent keyTwo(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier);
    QCoreApplication::sendEvent(single.get(), &keyTwo);
    EXPECT_EQ(single->view(), 0);
    EXPECT_EQ(single->rowsForTest().size(), 1);
}

} // namespace
