// Market internals: the breadth readings from at least 100 priced rows, Arms only where both
// sides and their volumes are there, the session's trend lines, the regime toasts with their
// two-minute cooldown and the header's age words.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

#include "LocaleScope.h"
#include "MachineClock.h"
#include "PaintedCaptionFit.h"
#include "ReadingOrder.h"
#include "briefing/MarketInternalsWindow.h"
#include "core/Translation.h"
#include "core/MessageLog.h"
#include "panels/tests/DataPanelTestKit.h"
#include "selftest/FixedClock.h"

using namespace quorvane;

namespace {

constexpr int64_t kT0 = 1784640600000; // a Tuesday, 14:30 UTC

// `up` advancers and `down` decliners (each with volume unless `withVolume` is false), `flat`
// unchanged names; the up and down volumes give the Arms value asked for.
QByteArray screener(int up, int down, int flat, double arms, const char* state = "REGULAR", int64_t quoteMs = kT0,
                    int volumes = -1) {
    QJsonArray stocks;
    // Arms = (up / down) / (upVol / downVol): with each decliner trading 1000, each advancer trades
    // 1000 / arms.
    int withVolume = 0;
    const auto add = [&](double change, double volume) {
        QJsonObject o{{"symbol", "S"}, {"changePercent", change}};
        if (volumes < 0 || withVolume < volumes) {
            o.insert("volume", volume);
            ++withVolume;
        }
        stocks.append(o);
    };
    for (int i = 0; i < up; ++i)
        add(0.5, 1000.0 / arms);
    for (int i = 0; i < down; ++i)
        add(-0.5, 1000.0);
    for (int i = 0; i < flat; ++i)
        add(0.0, 5e9);
    QJsonObject root{{"stocks", stocks}, {"marketState", state}};
    if (quoteMs > 0)
        root.insert("quoteAsOfMs", double(quoteMs));
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

int breadthToasts() {
    int n = 0;
    for (const MessageLog::Entry& e : MessageLog::instance().entries())
        n += e.text.startsWith(QLatin1String("Breadth")) ? 1 : 0;
    return n;
}

class Internals : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
        fixedNowMsRef() = kT0;
    }
    void TearDown() override { fixedNowMsRef() = 0; }
    testkit::Sandbox sandbox;
};

} // namespace

TEST(BreadthCounts, ArmsNeedsBothSidesAndAHundredVolumes) {
    const auto count = [](const QByteArray& body) { return BreadthCount::of(QJsonDocument::fromJson(body).object()); };
    const BreadthCount c = count(screener(70, 40, 10, 1.0));
    EXPECT_EQ(c.priced, 120);
    EXPECT_EQ(c.advancers, 70);
    EXPECT_EQ(c.decliners, 40);
    EXPECT_EQ(c.volumeCount, 110) << "unchanged names count as priced, never their volume";
    ASSERT_TRUE(c.armsValid());
    EXPECT_NEAR(c.arms(), 1.0, 1e-12);
    EXPECT_NEAR(count(screener(60, 60, 0, 0.8)).arms(), 0.8, 1e-12);
    EXPECT_FALSE(count(screener(150, 0, 0, 1.0)).armsValid()) << "no decliners";
    EXPECT_FALSE(count(screener(75, 75, 0, 1.0, "REGULAR", kT0, 99)).armsValid()) << "99 volumes";
    EXPECT_EQ(count(R"({"stocks":[{"changePercent":"1"},{"changePercent":null},{"volume":5}]})").priced, 0);
}

TEST_F(Internals, NinetyNinePricedIsThinAndAHundredIsRead) {
    MarketInternalsWindow w;
    w.onScreenerFetched(screener(50, 49, 0, 1.0));
    EXPECT_FALSE(w.hasData());
    EXPECT_EQ(w.thinCount(), 99);
    EXPECT_TRUE(paneltest::paints(&w, QStringLiteral("Only 99 symbols priced")));
    w.onScreenerFetched(screener(50, 50, 0, 1.0));
    ASSERT_TRUE(w.hasData());
    EXPECT_DOUBLE_EQ(w.ad(), 0);
    w.onScreenerFetched(screener(60, 39, 0, 1.0));
    EXPECT_TRUE(paneltest::paints(&w, QStringLiteral("THIN FETCH \u00b7 99 of 100")));
    EXPECT_DOUBLE_EQ(w.ad(), 0) << "the last accepted reading stays";
    // 150 priced but 99 volumes: A/D is shown, Arms is not.
    w.onScreenerFetched(screener(75, 75, 0, 1.0, "REGULAR", kT0 + 1000, 99));
    EXPECT_FALSE(w.armsValid());
    EXPECT_FALSE(paneltest::paints(&w, QStringLiteral("ARMS")));
    EXPECT_TRUE(paneltest::paints(&w, QStringLiteral("A/D")));
    w.onScreenerFetched("[]");
    EXPECT_TRUE(paneltest::paints(&w, QStringLiteral("STALE")));
}

// On an Arabic desk both rows read from the right: each metric's name at the right edge, its value
// to the left of it with its sign in front ("-5", one run, never "5-"), the read at the left; an
// English desk has them the other way.
TEST_F(Internals, AnArabicDeskReadsTheRowsFromTheRight) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        MarketInternalsWindow w;
        w.resize(700, 360);
        w.onScreenerFetched(screener(63, 68, 0, 1.04));
        ASSERT_TRUE(w.hasData());
        ASSERT_TRUE(w.armsValid());
        const std::optional<double> apart = testkit::headsApart(&w, tr_("Metric"), tr_("Read"));
        ASSERT_TRUE(apart.has_value());
        EXPECT_EQ(*apart > 0, arabic) << "the metric's head " << *apart << " px from the read's";
        const testkit::PaintedPage page = testkit::paintedPage(&w);
        const auto at = [&](const QString& run) -> std::optional<QRectF> {
            for (const testkit::PaintedRun& t : page.runs)
                if (t.text.trimmed() == run)
                    return t.box;
            return std::nullopt;
        };
        const struct {
            const char* name;
            const char* value;
        } rows[] = {{"A/D", "-5"}, {"ARMS", "1.04"}};
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            const std::optional<QRectF> name = at(QLatin1String(row.name));
            const std::optional<QRectF> value = at(QLatin1String(row.value));
            ASSERT_TRUE(name && value);
            EXPECT_EQ(name->center().x() > w.width() / 2, arabic) << "the name at " << name->center().x();
            EXPECT_EQ(name->center().x() > value->center().x(), arabic) << "the value at " << value->center().x();
        }
        EXPECT_FALSE(at(QStringLiteral("-")).has_value()) << "a sign apart from its digits";
    }
}

// At the size the panel opens at, every text it paints shows whole inside its room on either
// desk, leaning either way: the Arms row's read ("(A/D) / (up/dn vol), n=131") is wider than its
// fixed column, and ran cut out of the row, past the panel's left edge on an Arabic desk; the
// Arabic "RISK-ON" ran over the A/D value beside it.
TEST_F(Internals, EveryReadShowsWholeInItsColumnOnEitherDesk) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const bool arabic : {false, true})
        for (const bool riskOn : {false, true}) {
            SCOPED_TRACE(std::string(arabic ? "ar" : "en") + (riskOn ? " risk-on" : " risk-off"));
            setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
            MarketInternalsWindow w;
            w.resize(900, 520);
            w.onScreenerFetched(riskOn ? screener(68, 63, 0, 0.7) : screener(63, 68, 0, 1.04));
            ASSERT_TRUE(w.armsValid());
            const testkit::PaintedPage page = testkit::paintedPage(&w);
            const QStringList misfits = testkit::misfitRuns(page);
            EXPECT_TRUE(misfits.isEmpty()) << misfits.join(QLatin1Char('\n')).toStdString();
            const QString read = tr_("(A/D) / (up/dn vol), n=%1").arg(131);
            int pieces = 0;
            for (const testkit::PaintedRun& t : page.runs) {
                if (t.text.trimmed().isEmpty() || !read.contains(t.text.trimmed()))
                    continue;
                ++pieces;
                EXPECT_GE(t.box.left(), 0) << t.text.toStdString();
                EXPECT_LE(t.box.right(), w.width()) << t.text.toStdString();
                EXPECT_TRUE(t.room.contains(t.box.adjusted(0.5, 0.5, -0.5, -0.5))) << t.text.toStdString() << " cut";
            }
            EXPECT_GT(pieces, 0) << read.toStdString();
        }
}

TEST_F(Internals, TheSessionsTrendGrowsOnNewQuotesOnly) {
    MarketInternalsWindow w;
    w.onScreenerFetched(screener(70, 40, 0, 1.0, "regular", kT0));
    ASSERT_EQ(w.adHistory().size(), 1) << "lower-case regular is the regular session";
    w.onScreenerFetched(screener(71, 40, 0, 1.0, "REGULAR", kT0));
    EXPECT_EQ(w.adHistory().size(), 1) << "the same quote time does not grow the line";
    w.onScreenerFetched(screener(72, 40, 0, 1.0, "REGULAR", kT0 + 15000));
    EXPECT_EQ(w.adHistory().size(), 2);
    w.onScreenerFetched(screener(72, 40, 0, 1.0, "", kT0 + 30000));
    EXPECT_TRUE(w.adHistory().isEmpty()) << "an unknown session empties the lines";
    for (int i = 0; i < 70; ++i)
        w.onScreenerFetched(screener(60 + i % 7, 40, 0, 1.0, "REGULAR", kT0 + 60000 + 1000 * i));
    EXPECT_EQ(w.adHistory().size(), MarketInternalsWindow::kHistory);
}

// The first reading of a session is never announced; a change of the Arms zone is, at most once
// every two minutes (a change inside the cooldown becomes the stored zone silently); A/D going
// positive, through zero, to negative flips.
TEST_F(Internals, RegimeToastsWaitOutTheirCooldown) {
    MarketInternalsWindow w;
    // The cooldowns' clock moves with the pinned one and starts a second after the machine did:
    // a toast never shown has no cooldown to sit out however young the clock.
    int64_t steady = 0;
    w.setSteadyClockForTest([&steady] { return steady; });
    const int before = breadthToasts();
    int64_t t = kT0;
    const auto at = [&](int64_t ms, int up, int down, double arms) {
        fixedNowMsRef() = ms;
        steady = 1000 + ms - kT0;
        w.onScreenerFetched(screener(up, down, 0, arms, "REGULAR", ms));
    };
    at(t, 70, 40, 1.0);
    EXPECT_EQ(breadthToasts(), before) << "the session's first reading seeds";
    at(t += 10000, 70, 40, 0.7);
    EXPECT_EQ(breadthToasts(), before + 1) << "buying breadth";
    at(t += 60000, 70, 40, 1.3);
    EXPECT_EQ(breadthToasts(), before + 1) << "60 s later: inside the cooldown";
    at(t += 10000, 70, 40, 1.3);
    EXPECT_EQ(breadthToasts(), before + 1) << "the swallowed change is not announced later";
    at(t += 121000, 70, 40, 1.0);
    EXPECT_EQ(breadthToasts(), before + 2) << "back to neutral, past the cooldown";
    at(t += 1000, 55, 55, 1.0);
    EXPECT_EQ(breadthToasts(), before + 2) << "a zero A/D keeps the stored sign";
    at(t += 1000, 40, 70, 1.0);
    ASSERT_EQ(breadthToasts(), before + 3);
    EXPECT_TRUE(MessageLog::instance().entries().last().text.contains(QLatin1String("A/D flipped negative")));
    // Past both cooldowns a zone change and a flip are announced together.
    at(t += 200000, 70, 40, 0.7);
    EXPECT_EQ(breadthToasts(), before + 5);
    // Outside the regular session the toasts are disarmed and re-seed silently.
    fixedNowMsRef() = t += 1000;
    w.onScreenerFetched(screener(70, 40, 0, 1.3, "CLOSED", t));
    at(t += 200000, 40, 70, 1.3);
    EXPECT_EQ(breadthToasts(), before + 5) << "the first reading of the next session seeds";
}

// The cooldowns are two minutes of the machine's steady clock: its wall clock set back an hour
// does not silence the toasts for the hour, nor does one set forward let them repeat at once.
TEST_F(Internals, RegimeToastsCoolDownForTwoMinutesWhenTheMachineClockIsSet) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine clock cannot be stepped here";
    fixedNowMsRef() = 0; // the machine's own clock, as a trader's panel reads it
    struct Case {
        const char* name;
        int64_t wallStepMs;
        int64_t passedMs;
        int toasts;
    };
    const Case cases[] = {
        {"set back an hour, the cooldown passed", -3600000, MarketInternalsWindow::kToastCooldownMs + 1000, 2},
        {"set forward an hour, a minute passed", 3600000, 60000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarketInternalsWindow w;
        int64_t steady = 1'000'000;
        w.setSteadyClockForTest([&steady] { return steady; });
        const auto reading = [&](int up, int down, double arms) {
            w.onScreenerFetched(screener(up, down, 0, arms, "REGULAR", QDateTime::currentMSecsSinceEpoch()));
        };
        reading(70, 40, 1.0);
        reading(40, 70, 0.7); // buying breadth and A/D negative: both toasts
        const int before = breadthToasts();
        const testkit::MachineClockStep set(c.wallStepMs);
        steady += c.passedMs;
        reading(70, 40, 1.3); // selling breadth and A/D positive
        EXPECT_EQ(breadthToasts(), before + c.toasts);
    }
}

TEST(InternalsAge, CompactAgeWords) {
    const struct {
        int64_t ms;
        const char* text;
    } cases[] = {{-1, "--"},       {0, "0s"},           {89999, "89s"},         {90000, "1m"},
                 {5399999, "89m"}, {5400000, "1h 30m"}, {172799999, "47h 59m"}, {172800000, "2d 0h"}};
    for (const auto& c : cases)
        EXPECT_EQ(MarketInternalsWindow::compactAge(c.ms), QLatin1String(c.text)) << c.ms;
}

TEST_F(Internals, TheHeaderSaysHowOldTheQuotesAre) {
    MarketInternalsWindow w;
    w.onScreenerFetched(screener(70, 40, 0, 1.0, "REGULAR", kT0 - 5000));
    EXPECT_EQ(w.headerStatus(kT0), QStringLiteral("LIVE \u00b7 5s"));
    EXPECT_EQ(w.headerStatus(kT0 + 200000), QStringLiteral("QUOTES STALE \u00b7 3m"));
    w.onScreenerFetched(screener(70, 40, 0, 1.0, "POST", kT0 - 5000));
    EXPECT_EQ(w.headerStatus(kT0), QStringLiteral("PRIOR CLOSE \u00b7 5s"));
    w.onScreenerFetched(screener(70, 40, 0, 1.0, "REGULAR", 0));
    EXPECT_EQ(w.headerStatus(kT0), QStringLiteral("FORMING \u00b7 QUOTE AGE UNKNOWN"));
    w.resize(900, 320);
    paneltest::picture(&w).save(paneltest::shotPath(QStringLiteral("market-internals.png")));
}
