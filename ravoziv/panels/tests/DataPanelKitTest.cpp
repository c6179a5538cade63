// The data-panel road's shared pieces: the feed-status words in both separators and their
// parts, the JSON-object gate behind "bad json", the header of a table panel, and the flash
// table (threshold, direction, the 33 ms timer that stops when nothing flashes).
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>

#include <cmath>

#include "LocaleScope.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/kit/FeedStatus.h"
#include "panels/kit/FlashTable.h"
#include "selftest/FixedClock.h"

using namespace quorvane;

namespace {

TEST(FeedStatus, WordsAndTheirParts) {
    EXPECT_EQ(feed::connectingText(), QStringLiteral("Connecting\u2026"));
    EXPECT_EQ(feed::connectingText(true), QStringLiteral("Connecting..."));
    EXPECT_EQ(feed::replyStatus(true), QStringLiteral("LIVE"));
    EXPECT_EQ(feed::replyStatus(false), QStringLiteral("NO DATA"));
    EXPECT_EQ(feed::failureWord(true), QStringLiteral("STALE"));
    EXPECT_EQ(feed::failureWord(false), QStringLiteral("OFFLINE"));
    struct Case {
        bool holding;
        feed::Separator separator;
        const char* error;
        QString status;
    };
    const Case cases[] = {
        {true, feed::Separator::EmDash, "bad json", QStringLiteral("STALE \u2014 bad json")},
        {false, feed::Separator::EmDash, "timeout", QStringLiteral("OFFLINE \u2014 timeout")},
        {true, feed::Separator::Hyphen, "HTTP 500", QStringLiteral("STALE - HTTP 500")},
        {false, feed::Separator::Hyphen, "a - b \u2014 c", QStringLiteral("OFFLINE - a - b \u2014 c")},
        {false, feed::Separator::EmDash, "", QStringLiteral("OFFLINE \u2014 ")},
    };
    for (const Case& c : cases) {
        const QString status = feed::failureStatus(c.holding, QString::fromUtf8(c.error), c.separator);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(feed::failureTextOf(status), QString::fromUtf8(c.error)) << "the text after the first separator";
        EXPECT_EQ(feed::isOffline(status), !c.holding);
        EXPECT_TRUE(feed::isFailure(status));
    }
    for (const char* other : {"LIVE", "NO DATA", "Connecting\u2026", "offline \u2014 x", ""}) {
        EXPECT_FALSE(feed::isFailure(QString::fromUtf8(other))) << other;
        EXPECT_TRUE(feed::failureTextOf(QString::fromUtf8(other)).isEmpty()) << other;
    }
}

// What an empty panel says in its body reads in the trader's language: the failure word of an
// offline feed and the error by its row where it has one (else as given), or the waiting note.
TEST(FeedStatus, TheEmptyNoteReadsInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    const struct {
        const char* code;
        const char* status;
        const char* note;
    } cases[] = {
        {"ja", "OFFLINE - Connection refused", "オフライン - 接続が拒否されました"},
        {"ja", "OFFLINE - HTTP 503 from the gateway", "オフライン - HTTP 503 from the gateway"},
        {"ar", "OFFLINE \u2014 timeout", "غير متصل \u2014 timeout"},
        {"ja", "Connecting\u2026", "FX データを待機中..."},
        {"de", "LIVE", "Warte auf FX-Daten..."},
        {"en", "OFFLINE - Connection refused", "OFFLINE - Connection refused"},
        {"en", "NO DATA", "Awaiting FX data..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.code << " " << c.status);
        setCurrentLocale(QString::fromLatin1(c.code));
        EXPECT_EQ(feed::emptyNote(QString::fromUtf8(c.status), "Awaiting FX data..."), QString::fromUtf8(c.note));
    }
}

TEST(FeedStatus, OnlyAJsonObjectIsAReply) {
    EXPECT_EQ(feed::badJsonText(), QStringLiteral("bad json"));
    const struct {
        QByteArray body;
        bool object;
    } cases[] = {{"{}", true},           {R"({"rows":[]})", true}, {"  {\"a\":1}\n", true},
                 {"[]", false},          {"[{}]", false},          {"42", false},
                 {"\"text\"", false},    {"null", false},          {"", false},
                 {"{\"rows\":[", false}, {"not json", false},      {"{}{}", false}};
    for (const auto& c : cases)
        EXPECT_EQ(feed::replyObject(c.body).has_value(), c.object) << c.body.toStdString();
}

// The look at a reply's bytes says a text may need flattening exactly when one does: a miss
// leaves a control in a row (a raw NEL from a wire), a false alarm reads, rewrites and reads
// again every reply naming "Nestl\u00e9" on each refresh of each panel.
TEST(FeedStatus, TheLookAtTheBytesFindsWhatFlatteningChanges) {
    const struct {
        QByteArray body;
        bool changes;
    } cases[] = {
        // Accents and other signs, escaped by the service or sent raw, read as they came.
        {R"({"t":"Nestl\u00e9"})", false},
        {R"({"t":"Soci\u00C9t\u00e9 G\u00e9n\u00e9rale \u00a0\u00ff"})", false},
        {R"({"t":"\u2020 \u2026 \u2030 \u202f \u2060 \u200F"})", false},
        {"{\"t\":\"Nestl\xc3\xa9 \xe2\x80\xa6 \xe2\x80\xaf \xe2\x81\xa0 \xc2\xa0\"}", false},
        // An escaped backslash before an n is the two letters, not a line break.
        {R"({"t":"C:\\new\\table"})", false},
        {"{\n  \"t\": \"plain\"\n}\n", false},
        // Controls and separators, escaped in either case or sent raw.
        {R"({"t":"a\nb"})", true},
        {R"({"t":"a\tb"})", true},
        {R"({"t":"a\\\nb"})", true},
        {R"({"t":"bell\u0007"})", true},
        {R"({"t":"del\u007F"})", true},
        {R"({"t":"nel\u0085"})", true},
        {R"({"t":"csi\u009b"})", true},
        {R"({"t":"a\u2028b"})", true},
        {R"({"t":"\u202Eturned"})", true},
        {R"({"t":"\u202eturned"})", true},
        {R"({"t":"\u2066isolated\u2069"})", true},
        {"{\"t\":\"del\x7f\"}", true},
        {"{\"t\":\"nel\xc2\x85\"}", true},
        {"{\"t\":\"csi\xc2\x9f\"}", true},
        {"{\"t\":\"a\xe2\x80\xa9\"}", true},
        {"{\"t\":\"\xe2\x80\xaeturned\"}", true},
        {"{\"t\":\"\xe2\x81\xa8isolated\"}", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        const QJsonObject reply = QJsonDocument::fromJson(c.body).object();
        ASSERT_FALSE(reply.isEmpty());
        EXPECT_EQ(feed::oneLineTexts(reply).toObject() != reply, c.changes) << "what flattening does";
        EXPECT_EQ(feed::mayBreakLines(c.body), c.changes) << "what the look at the bytes says";
    }
}

TEST(FeedStatus, TheStateOfATablePanel) {
    applyTheme(Theme::Dark);
    const int64_t pinnedBefore = fixedNowMsRef();
    fixedNowMsRef() = 1000;
    feed::FeedState state;
    EXPECT_EQ(state.status, feed::connectingText());
    EXPECT_EQ(state.header(false).text, feed::connectingText());
    EXPECT_EQ(state.header(false).colour, kTextMuted);
    EXPECT_EQ(state.emptyNote(QStringLiteral("Awaiting")), QStringLiteral("Awaiting"));

    state.failed(QStringLiteral("timeout"), false);
    EXPECT_EQ(state.status, QStringLiteral("OFFLINE \u2014 timeout"));
    EXPECT_EQ(state.emptyNote(QStringLiteral("Awaiting")), state.status) << "an OFFLINE status is the body's note";

    fixedNowMsRef() = 5000;
    state.replied(true);
    EXPECT_TRUE(state.live());
    EXPECT_TRUE(state.lastError.isEmpty());
    EXPECT_EQ(state.lastOk.wallMs, 5000);
    fixedNowMsRef() = 7500;
    EXPECT_EQ(state.header(true).text, QStringLiteral("LIVE \u00b7 2s"));

    state.failed(QStringLiteral("HTTP 502"), true);
    EXPECT_EQ(state.status, QStringLiteral("STALE \u2014 HTTP 502"));
    EXPECT_EQ(state.header(true).text, QStringLiteral("STALE")) << "the bare word while rows are shown";
    EXPECT_EQ(state.header(true).colour, kLedReconnecting);
    EXPECT_EQ(state.header(false).text, state.status);

    state.replied(false);
    EXPECT_EQ(state.status, QStringLiteral("NO DATA"));
    EXPECT_FALSE(state.live());
    fixedNowMsRef() = pinnedBefore;
}

TEST(FlashTable, ThresholdDirectionAndTheTimerThatStops) {
    fixedNowMsRef() = 1000000;
    QWidget owner;
    int repaints = 0;
    FlashTable<int> table(&owner, [&] { ++repaints; });
    EXPECT_EQ(table.timer()->interval(), 33);
    EXPECT_FALSE(table.timerActive());

    EXPECT_FALSE(table.note(7, 0.1234, 1e-6, 1000000)) << "a first value has nothing to differ from";
    EXPECT_FALSE(table.anyRecorded());
    EXPECT_FALSE(table.note(7, 0.1234 + 5e-7, 1e-6, 1000000)) << "below the threshold";
    EXPECT_TRUE(table.note(7, 0.1236, 1e-6, 1000000));
    EXPECT_EQ(table.endMs(7), 1000120);
    EXPECT_EQ(table.direction(7), +1);
    EXPECT_TRUE(table.note(7, 0.1, 1e-6, 1000010));
    EXPECT_EQ(table.direction(7), -1);
    EXPECT_EQ(table.endMs(7), 1000130) << "a new move restarts the flash";
    EXPECT_DOUBLE_EQ(table.previous(7), 0.1);
    EXPECT_EQ(table.endMs(8), 0);
    EXPECT_EQ(table.direction(8), 0);

    // Exactly the threshold does not flash; the currency panel's half point.
    FlashTable<QString> scores(&owner, [] {});
    scores.note(QStringLiteral("EUR"), 40.0, 0.5, 0);
    EXPECT_FALSE(scores.note(QStringLiteral("EUR"), 40.5, 0.5, 0));
    EXPECT_FALSE(scores.note(QStringLiteral("EUR"), 40.4, 0.5, 0));
    EXPECT_TRUE(scores.note(QStringLiteral("EUR"), 41.0, 0.5, 0));

    table.startTimer();
    EXPECT_TRUE(table.timerActive());
    table.tick(); // still flashing at the pinned time
    EXPECT_EQ(repaints, 1);
    EXPECT_TRUE(table.timerActive());
    fixedNowMsRef() = 1000130; // the flash's end: nothing runs any more
    table.tick();
    EXPECT_EQ(repaints, 2) << "one last repaint clears the wash";
    EXPECT_FALSE(table.timerActive());
    EXPECT_TRUE(table.anyRecorded()) << "end times are kept, never removed";
    EXPECT_FALSE(table.anyRunning(1000130));
    fixedNowMsRef() = 0;
}

} // namespace
