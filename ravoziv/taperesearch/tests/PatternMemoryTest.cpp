// The pattern memory window: how it reads the service's answer and its failures (one table),
// the outcome rows it paints, the flat path's scale, the replay span of a match, the wheel,
// and, against the stand-in on loopback, a real search whose first match plays a film.
#include "taperesearch/tests/TapeResearchKit.h"

#include "HttpService.h"
#include "PaintedCaptionFit.h"
#include "Sandbox.h"
#include "StandinServer.h"
#include "core/Theme.h"
#include "data/PanelDataFetcher.h"
#include "market/PatternMemoryRoot.h"
#include "services/AuthToken.h"
#include "taperesearch/PatternMemoryWindow.h"
#include "taperesearch/ResearchFixtures.h"
#include "data/replay/ReplayFeed.h"
#include "engine_bridge/EngineHandle.h"
#include "film/GameFilmWindow.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QWheelEvent>

#include <cmath>

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::researchtest;

namespace {

// The moment the tests ask about, 14:30 UTC, in milliseconds as the window takes it. The match
// times are in seconds, as the service's JSON carries them, so the tests multiply those by 1000
// before comparing.
const int64_t kAskT = QDateTime(QDate(2026, 9, 22), QTime(14, 30), Qt::UTC).toMSecsSinceEpoch();
const int64_t kFirstMatch = QDateTime(QDate(2026, 4, 21), QTime(14, 32), Qt::UTC).toSecsSinceEpoch();

// Parses the fixture afresh on each call, so a case can change or drop a key without touching the
// object another case uses.
QJsonObject answerObject() {
    return QJsonDocument::fromJson(research::patternAnswerFixture(kAskT / 1000, kFirstMatch)).object();
}

QByteArray compact(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// A window waiting on a question to a service that never answers.
struct WaitingWindow {
    // Declared ahead of the window so that it is destroyed after it: the environment set below
    // stays in place for the window's whole life.
    testkit::Sandbox box;
    PatternMemoryWindow w;
    WaitingWindow() {
        // Set before the query, which aims the request at loopback and not at a real service.
        box.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
        w.resize(620, 640);
        // The padded lower-case symbol must come out as "ES". The moment is the last millisecond
        // of the 14:30 minute, 59999 ms past kAskT, so a test can tell the moment asked about from
        // the answer's own asOf, which is kAskT exactly.
        w.query(QStringLiteral("  es "), kAskT + 59999, QStringLiteral("bar"));
        // With the request dropped the window stays in its reading state, and the tests hand in
        // bodies and status codes themselves through onFetched and onFailed, with no reply of the
        // network's in between.
        w.fetcher()->abandon();
    }
};

TEST(PatternMemory, RootsOfTheFourIndexFutures) {
    // MESZ6 gives ES by losing its leading M and its contract month, but M2K shows that the root
    // cannot be had by cutting letters alone: it belongs to RTY.
    const std::pair<const char*, const char*> cases[] = {{"ES", "ES"},   {"MESZ6", "ES"}, {"/NQ", "NQ"},
                                                         {"M2K", "RTY"}, {"YMZ26", "YM"}, {"CL", ""},
                                                         {"BTCUSD", ""}, {"AAPL", ""}};
    for (const auto& [symbol, root] : cases)
        EXPECT_EQ(patternMemoryRoot(QString::fromLatin1(symbol)), QString::fromLatin1(root)) << symbol;
}

TEST(PatternMemory, ReadsTheAnswerAndItsFailures) {
    applyTheme(Theme::Dark);
    QJsonObject noAsOf = answerObject();
    noAsOf.insert("asOf", 0);
    QJsonObject emptyList = answerObject();
    emptyList.insert("matches", QJsonArray{});
    QJsonObject timeless = answerObject();
    // Qt's JSON containers are values, so this array is a copy and has to be inserted back for the
    // additions to count. Five entries go in, one with t of 0 and one with no t, and three must be
    // listed.
    QJsonArray withZero = timeless.value("matches").toArray();
    withZero.append(QJsonObject{{"t", 0}, {"score", 0.5}});
    withZero.append(QJsonObject{{"score", 0.4}});
    timeless.insert("matches", withZero);
    struct Case {
        const char* what;
        QByteArray body;
        PatternMemoryWindow::Phase phase;
        QString status;
        int matches;
        int64_t momentMs;
    };
    // In the failed rows the moment stays at kAskT + 59999. The row with "matches" of 3 also
    // carries an asOf of 5, which must not move the moment: a rejected body changes nothing of the
    // question.
    const Case cases[] = {
        {"the answer lands", compact(answerObject()), PatternMemoryWindow::Ready, "3 MATCHES", 3, kAskT},
        {"asOf 0 keeps the moment asked about", compact(noAsOf), PatternMemoryWindow::Ready, "3 MATCHES", 3,
         kAskT + 59999},
        {"an empty list is an answer of none", compact(emptyList), PatternMemoryWindow::Ready, "0 MATCHES", 0, kAskT},
        {"a match without a moment is not listed", compact(timeless), PatternMemoryWindow::Ready, "3 MATCHES", 3,
         kAskT},
        {"matches that are not a list are unreadable", compact(QJsonObject{{"matches", 3}, {"asOf", 5}}),
         PatternMemoryWindow::Failed, "NO ANSWER", 0, kAskT + 59999},
        {"a body without matches is unreadable", compact(QJsonObject{{"error", 1}}), PatternMemoryWindow::Failed,
         "NO ANSWER", 0, kAskT + 59999},
        {"not JSON at all", QByteArray("<html>"), PatternMemoryWindow::Failed, "NO ANSWER", 0, kAskT + 59999},
    };
    // A new window for each body, so that no matches, moment or message carry over from the case
    // before.
    for (const Case& c : cases) {
        WaitingWindow waiting;
        EXPECT_EQ(waiting.w.symbol(), QStringLiteral("ES"));
        EXPECT_EQ(waiting.w.statusText(), QStringLiteral("READING TAPE"));
        waiting.w.onFetched(c.body);
        EXPECT_EQ(waiting.w.phase(), c.phase) << c.what;
        EXPECT_EQ(waiting.w.statusText(), c.status) << c.what;
        EXPECT_EQ(waiting.w.matches().size(), c.matches) << c.what;
        EXPECT_EQ(waiting.w.momentMs(), c.momentMs) << c.what;
        if (c.phase == PatternMemoryWindow::Failed)
            EXPECT_EQ(waiting.w.message(), QStringLiteral("The answer came back unreadable.")) << c.what;
        // The strip from y 30 to 610 leaves out the top of the window, so a painted heading alone
        // cannot satisfy the check.
        const QImage image = waiting.w.grab().toImage();
        EXPECT_GT(inkOf(image, QRect(0, 30, 620, 580)), 0.001) << c.what << ": the body says something";
    }
    // 0 and -1 are not HTTP codes but come through the same call: 0 reads like a 503, as a service
    // out of reach, and -1 reads like a body that could not be parsed.
    const std::pair<int, const char*> failures[] = {{400, "ES, NQ, RTY and YM"},
                                                    {422, "clean window"},
                                                    {0, "Couldn't reach"},
                                                    {-1, "unreadable"},
                                                    {503, "Couldn't reach"}};
    for (const auto& [status, text] : failures) {
        WaitingWindow waiting;
        // A good answer goes in first, so the failure arrives at a window that already holds three
        // matches and has to replace their status with its own.
        waiting.w.onFetched(compact(answerObject()));
        waiting.w.onFailed(status);
        EXPECT_EQ(waiting.w.statusText(), QStringLiteral("NO ANSWER")) << status;
        EXPECT_TRUE(waiting.w.message().contains(QString::fromUtf8(text)))
            << status << waiting.w.message().toStdString();
        // The last answer's matches would still replay; a failure is never shown as a list.
        waiting.w.query(QStringLiteral("ES"), kAskT, {});
        // The second question is dropped like the first, and its failure given by hand. The empty
        // list is therefore checked after a new question and its failure together.
        waiting.w.fetcher()->abandon();
        waiting.w.onFailed(status);
        EXPECT_TRUE(waiting.w.matches().isEmpty()) << status;
    }
}

TEST(PatternMemory, OutcomeRowsAndTheFlatPathScale) {
    WaitingWindow waiting;
    waiting.w.onFetched(compact(answerObject()));
    // Cells are joined with " | " and negative figures use the real minus sign U+2212, not a
    // hyphen, so an expected text typed with "-" would not match.
    EXPECT_EQ(waiting.w.outcomeRowForTest(1),
              QStringLiteral("+60 MIN | 33% | \u221218.45 | \u22123.00 | +2.33 | 53% | +1.44"));
    const QString best = waiting.w.outcomeRowForTest(2);
    EXPECT_TRUE(best.startsWith(QStringLiteral("BEST CLOSE | \u2014 |"))) << best.toStdString();
    EXPECT_TRUE(best.endsWith(QStringLiteral("| \u2014 | \u2014"))) << best.toStdString();
    // Section 1 is the second cell of the row, counted from 0. An index past the last row, as 4 is
    // below, gives an empty text.
    EXPECT_EQ(waiting.w.outcomeRowForTest(0).section(QStringLiteral(" | "), 1, 1), QStringLiteral("67%"));
    EXPECT_TRUE(waiting.w.outcomeRowForTest(4).isEmpty());

    // Sixty points with no movement still need a scale of some height. The expected figures fit a
    // range opened to -1..1 with a margin of 8% of its span: 2 * 0.08 = 0.16, hence 1.16 either
    // way.
    QList<PatternMemoryWindow::PathPt> flat(60);
    auto [lo, hi] = PatternMemoryWindow::pathRange(flat);
    EXPECT_NEAR(lo, -1.16, 1e-12);
    EXPECT_NEAR(hi, 1.16, 1e-12);
    // One value is missing and one reaches -4. The range is then -4..0, its span 4 and its margin
    // 0.32, giving -4.32 and 0.32. A NaN let into the minimum or maximum could spoil both ends.
    flat[3].p75 = std::nan("");
    flat[7].p25 = -4;
    // std::tie assigns into the lo and hi bound above, so the checks below read the new range.
    std::tie(lo, hi) = PatternMemoryWindow::pathRange(flat);
    EXPECT_NEAR(lo, -4 - 0.32, 1e-12) << "a missing value is skipped, zero stays in range";
    EXPECT_NEAR(hi, 0.32, 1e-12);
}

// A match the service sent without its score has no closeness to show: its MATCH cell is the
// missing mark, never a "0.00" that ranks it beside the others.
TEST(PatternMemory, AMatchWithoutItsScoreShowsNone) {
    QJsonObject answer = answerObject();
    // Each level taken out of the answer is a copy, so the changed match goes back into the array
    // and the array into the answer; without both steps the score would still be sent.
    QJsonArray matches = answer.value("matches").toArray();
    QJsonObject first = matches.at(0).toObject();
    first.remove("score");
    matches.replace(0, first);
    answer.insert("matches", matches);
    WaitingWindow waiting;
    waiting.w.onFetched(compact(answer));
    // A missing score does not drop the match, unlike a missing time: all three stay listed.
    ASSERT_EQ(waiting.w.matches().size(), 3);
    const testkit::PaintedPage page = testkit::paintedPage(&waiting.w);
    QStringList scores;
    // The filter also lets "0.00" through, so an invented score would appear as a third entry and
    // fail the comparison, which covers the order of painting too.
    for (const testkit::PaintedRun& r : page.runs) {
        const QString text = r.text.trimmed();
        if (text == QLatin1String("0.00") || text == QLatin1String("0.74") || text == QLatin1String("0.73"))
            scores << text;
    }
    EXPECT_EQ(scores, QStringList({"0.74", "0.73"})) << "the scores sent, and none made up";
}

TEST(PatternMemory, AMatchFilmsTheWindowThatMatchedAndTheHourAfter) {
    WaitingWindow waiting;
    waiting.w.onFetched(compact(answerObject()));
    QSignalSpy spy(&waiting.w, &PatternMemoryWindow::replayRequested);
    ASSERT_TRUE(waiting.w.replayMatch(0));
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].toString(), QStringLiteral("ES"));
    // The film runs from 30 minutes before the match to 61 minutes after it: a match at 14:32
    // plays from 14:02 to 15:33.
    EXPECT_EQ(spy[0][1].toLongLong(), kFirstMatch * 1000 - 1800000);
    EXPECT_EQ(spy[0][2].toLongLong(), kFirstMatch * 1000 + 3660000);
    EXPECT_TRUE(spy[0][3].toString().contains(QStringLiteral("\u221233.89"))) << spy[0][3].toString().toStdString();
    // With three matches the valid indexes are 0 to 2. One past the end and -1 are refused, and
    // the spy's count, still 1 below, shows that a refusal emits nothing.
    EXPECT_FALSE(waiting.w.replayMatch(3));
    EXPECT_FALSE(waiting.w.replayMatch(-1));
    EXPECT_EQ(spy.size(), 1);

    // A click on a painted row films that row's match.
    waiting.w.grab();
    // Read after grab() has painted the window: one rectangle for each match, in list order, so
    // index 2 is the third match.
    ASSERT_EQ(waiting.w.hitRects().size(), 3u);
    const QPoint inRow = waiting.w.hitRects()[2].center();
    // The press alone starts the film; no release is sent. sendEvent delivers it before returning,
    // so the spy can be read straight away.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(inRow), QPointF(inRow), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&waiting.w, &press);
    ASSERT_EQ(spy.size(), 2);
    // The third match lies 1036800 seconds, or 12 days, after the first, so this start proves that
    // the click chose its own row and not the first.
    EXPECT_EQ(spy[1][1].toLongLong(), (kFirstMatch + 1036800) * 1000 - 1800000);

    // The wheel moves three rows at a time and stops at the last match and at the first.
    const auto wheel = [&](int dy) {
        QWheelEvent e(QPointF(100, 500), QPointF(100, 500), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&waiting.w, &e);
    };
    // One notch down asks for row 3 and is held at 2, the last index. One notch up from there asks
    // for -1 and is held at 0, and the second notch must leave it there.
    wheel(-120);
    EXPECT_EQ(waiting.w.scrollRow(), 2);
    wheel(120);
    wheel(120);
    EXPECT_EQ(waiting.w.scrollRow(), 0);
}

TEST(PatternMemory, The422ReadsTheTapeEdgeOnlyWithItsTime) {
    testkit::Sandbox box;
    testkit::HttpService service;
    ASSERT_TRUE(service.start());
    box.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    setCurrentAuthToken({});
    // The reason alone is not enough to say where the tape stops. With asOf an hour before the
    // question the message names the edge; with asOf 0 it falls back to the words used for any
    // other 422. JSON numbers are doubles, which hold seconds of this size exactly.
    const std::pair<QJsonObject, const char*> cases[] = {
        {QJsonObject{{"reason", "past_tape_edge"}, {"asOf", double(kAskT / 1000 - 3600)}}, "stops at"},
        {QJsonObject{{"reason", "past_tape_edge"}, {"asOf", 0}}, "clean window"},
        {QJsonObject{{"reason", "no_clean_window"}}, "clean window"},
    };
    for (const auto& [body, text] : cases) {
        // The reply must be in place before the query goes out. Each case has its own window, so
        // the wait below cannot be met by the failure of the case before.
        service.setReply(QStringLiteral("/api/chart/similar"), testkit::HttpReply::json(compact(body), 422));
        PatternMemoryWindow w;
        w.query(QStringLiteral("ES"), kAskT, {});
        ASSERT_TRUE(pumpFor([&] { return w.phase() == PatternMemoryWindow::Failed; }, 5000));
        EXPECT_TRUE(w.message().contains(QString::fromLatin1(text))) << w.message().toStdString();
    }
    // The three cases ask the same question, so the first request stands for them. The moment goes
    // out in seconds though query() takes milliseconds, and k and n are added by the window, not
    // by the caller.
    const testkit::HttpRequestRecord asked = service.requestsFor(QStringLiteral("/api/chart/similar")).front();
    EXPECT_EQ(asked.queryItem(QStringLiteral("symbol")), QStringLiteral("ES"));
    EXPECT_EQ(asked.queryItem(QStringLiteral("t")).toLongLong(), kAskT / 1000);
    EXPECT_EQ(asked.queryItem(QStringLiteral("k")), QStringLiteral("30"));
    EXPECT_EQ(asked.queryItem(QStringLiteral("n")), QStringLiteral("25"));
}

TEST(PatternMemory, OnTheStandinAQueryListsMatchesAndAClickPlaysAFilm) {
    testkit::Sandbox box;
    setCurrentAuthToken({});
    standin::StandinOptions o;
    o.verbose = false;
    o.pumpIntervalMs = 3600 * 1000;
    standin::StandinServer server(o);
    ASSERT_TRUE(server.start());
    box.setEnv("QUORVANE_BACKEND_URL", server.backendUrl().toUtf8());
    applyTheme(Theme::Dark);
    PatternMemoryWindow w;
    w.resize(620, 640);
    // Mid-morning in New York of the last full weekday the stand-in's history holds.
    QDate day = QDateTime::currentDateTimeUtc().date().addDays(-1);
    // Days 6 and 7 are Saturday and Sunday. Run on a Monday, the start is Sunday and two steps
    // lead back to Friday.
    while (day.dayOfWeek() > 5)
        day = day.addDays(-1);
    // 15:00 UTC is 11:00 in New York in summer time and 10:00 in winter.
    const int64_t at = QDateTime(day, QTime(15, 0), Qt::UTC).toMSecsSinceEpoch();
    w.query(QStringLiteral("ES"), at, QStringLiteral("15:00 bar"));
    // Waits for the reading to end, whichever way it ends, so a failure stops the wait at once and
    // the next line prints its message.
    ASSERT_TRUE(pumpFor([&] { return w.phase() != PatternMemoryWindow::Reading; }, 10000));
    ASSERT_EQ(w.phase(), PatternMemoryWindow::Ready) << w.message().toStdString();
    ASSERT_GE(w.matches().size(), 5);
    EXPECT_EQ(w.path().size(), 60);
    for (const PatternMemoryWindow::Match& m : w.matches()) {
        EXPECT_LT(m.t * 1000, at) << "only earlier sessions";
        EXPECT_TRUE(std::isfinite(m.fwd60));
    }
    const QImage image = w.grab().toImage();
    keepPicture(image, QStringLiteral("patternmemory-standin.png"));
    EXPECT_GT(inkOf(image, QRect(0, 120, 620, 200)), 0.02) << "the outcome table and path are painted";
    QSignalSpy spy(&w, &PatternMemoryWindow::replayRequested);
    ASSERT_FALSE(w.hitRects().empty());
    const QPoint row = w.hitRects().front().center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(row), QPointF(row), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &press);
    ASSERT_EQ(spy.size(), 1);
    // The matched times depend on the day of the run, so the length of the span is checked and not
    // its ends: 5460000 ms, or 91 minutes.
    EXPECT_EQ(spy[0][2].toLongLong() - spy[0][1].toLongLong(), 1800000 + 3660000);
    // Past the tape's edge, and older than its year of history, the stand-in answers 422.
    const std::pair<int64_t, const char*> edges[] = {
        {QDateTime::currentMSecsSinceEpoch() + 3600000, "stops at"},
        {QDateTime::currentMSecsSinceEpoch() - 400LL * 86400000, "clean window"},
    };
    // The 400 in the table is a long long because the product, 34560000000 ms, does not fit in a
    // 32-bit int. The question uses a contract's symbol, so it also has to be resolved to its
    // root.
    for (const auto& [when, text] : edges) {
        PatternMemoryWindow edge;
        edge.query(QStringLiteral("MESZ6"), when, {});
        ASSERT_TRUE(pumpFor([&] { return edge.phase() != PatternMemoryWindow::Reading; }, 10000));
        EXPECT_EQ(edge.phase(), PatternMemoryWindow::Failed);
        EXPECT_TRUE(edge.message().contains(QString::fromLatin1(text))) << edge.message().toStdString();
    }
    // The film of that span loads the stand-in's recorded prints of the matched session.
    EngineHandle engine;
    // The window is given a pointer to the engine, so the engine is declared first and destroyed
    // last.
    GameFilmWindow film(&engine, GameFilmWindow::Mode::Film);
    film.resize(1200, 760);
    // The signal's four arguments, root, start, end and caption, are passed on in the order
    // start() takes them, so what the click emitted is exactly what is played.
    film.start(spy[0][0].toString(), spy[0][1].toLongLong(), spy[0][2].toLongLong(), spy[0][3].toString());
    // The prints load while the event loop runs, so the ticks are read once the feed reports
    // itself ready.
    ASSERT_TRUE(pumpFor([&] { return film.feed()->state() == ReplayFeed::Ready; }, 15000));
    EXPECT_GT(film.feed()->ticks().size(), 60u);
}

} // namespace
