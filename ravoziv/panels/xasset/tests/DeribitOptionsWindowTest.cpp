// The crypto options panel: a checked-in book read against golden figures computed apart
// (tests/data/deribit_goldens.py), the expiry codes and the five-minute settlement, the strike
// band and volatility clamps, the statuses and their messages, the selector's hit areas, and
// the number formats.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "LocaleScope.h"
#include "OutsidePanelTestKit.h"
#include "StandinOutsideSources.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/xasset/CryptoGammaLadder.h"
#include "panels/xasset/DeribitOptionsWindow.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"

using namespace quorvane;
using namespace quorvane::outsidetest;
using quorvane::testkit::HttpReply;

namespace {

// Four minutes after 08:00, the hour at which options expire, so a contract dated this very day is
// still inside its five minutes of grace and counts as the front expiry.
constexpr int64_t kBookNowMs = 1786521840000; // 2026-08-12 08:04:00 UTC, the goldens' instant

// Returns an empty array if the file cannot be opened. Callers notice it through an assertion on
// the bytes or on the ladder being Ready, so a missing data file does not pass for an empty book.
QByteArray deribitData(const char* name) {
    QFile f(QStringLiteral(QUORVANE_XASSET_DATA "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Wraps rows in the "result" list the panel reads a book from.
QByteArray bookOf(const QJsonArray& rows) {
    return QJsonDocument(QJsonObject{{QStringLiteral("result"), rows}}).toJson(QJsonDocument::Compact);
}

// One book row with just the four fields the tests vary. The volatility is in percent, so 50 means
// 50%, and the underlying price is the forward of that row's expiry.
QJsonObject option(const QString& name, double iv, double oi, double underlying) {
    return QJsonObject{{QStringLiteral("instrument_name"), name},
                       {QStringLiteral("mark_iv"), iv},
                       {QStringLiteral("open_interest"), oi},
                       {QStringLiteral("underlying_price"), underlying}};
}

// Sends only the press, with no release, so a selector has to react to the press itself. The event
// is delivered before the call returns, which allows it to live on the stack and the result to be
// checked on the next line.
void clickAt(QWidget* w, const QPoint& at, Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), w->mapToGlobal(QPointF(at)), button, button,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}

// Gives each test a panel whose own two requests, one per currency, have already failed. Books are
// then handed in directly through onFetched, so every test decides exactly what the panel has seen
// and in which order.
class DeribitTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixedNowMsRef() = kBookNowMs;
        ASSERT_TRUE(outside.started);
        // Set before the panel is built, since it asks at once. Waiting for both failures below
        // keeps a late reply from landing in the middle of a test and changing the state of a book
        // it has just fed in.
        outside.service.setReply(QStringLiteral("/api/v2/public/get_book_summary_by_currency"),
                                 HttpReply::json("{}", 404));
        panel = std::make_unique<DeribitOptionsWindow>(nullptr);
        panel->resize(520, 560);
        ASSERT_TRUE(answersAfter(panel.get(), 2, [] {}));
    }
    void TearDown() override {
        // The panel goes first, while the fixed clock and the loopback service it uses are still
        // in place.
        panel.reset();
        fixedNowMsRef() = 0;
    }
    OutsideOnLoopback outside;
    std::unique_ptr<DeribitOptionsWindow> panel;
};

// A code is one or two digits of day, a month in capital letters and two digits of year; anything
// else, or a day the calendar does not have, gives a null date. 29FEB28 is read because 2028 is a
// leap year, while 29FEB27 is not.
TEST(DeribitExpiries, CodesReadAsTheirDatesAtEightUtc) {
    struct CodeCase {
        const char* code;
        QDate date;
    };
    for (const CodeCase& c :
         {CodeCase{"5MAR25", QDate(2025, 3, 5)}, CodeCase{"27JUN25", QDate(2025, 6, 27)},
          CodeCase{"05MAR25", QDate(2025, 3, 5)}, CodeCase{"29FEB28", QDate(2028, 2, 29)}, CodeCase{"31FEB25", QDate()},
          CodeCase{"29FEB27", QDate()}, CodeCase{"5XYZ25", QDate()}, CodeCase{"5mar25", QDate()},
          CodeCase{"123MAR25", QDate()}, CodeCase{"5MAR2025", QDate()}, CodeCase{"", QDate()}})
        EXPECT_EQ(deribit::expiryDate(QLatin1String(c.code)), c.date) << c.code;
    // 5 March 2025 at 08:00 UTC. A null date gives 0, so callers can tell a code that was not read
    // from a real expiry.
    EXPECT_EQ(deribit::expiryUnixSecs(QDate(2025, 3, 5)), 1741161600);
    EXPECT_EQ(deribit::expiryUnixSecs(QDate()), 0);
}

TEST_F(DeribitTest, TheBookMatchesTheGoldensComputedApart) {
    const QByteArray book = deribitData("deribit-book.json");
    const QJsonObject golden = QJsonDocument::fromJson(deribitData("deribit-goldens.json")).object();
    ASSERT_FALSE(book.isEmpty());
    ASSERT_FALSE(golden.isEmpty());
    // The goldens hold for one instant only, because time to expiry enters every gamma. If the
    // file were made for another moment, the test stops here with a clear cause instead of failing
    // on each figure.
    ASSERT_EQ(golden.value("now").toInteger() * 1000, kBookNowMs);

    // Gamma and exposure of every leg, from the leg's own inputs.
    const QJsonArray legs = golden.value("legs").toArray();
    ASSERT_FALSE(legs.isEmpty());
    for (const QJsonValue& v : legs) {
        const QJsonObject g = v.toObject();
        SCOPED_TRACE(g.value("name").toString().toStdString());
        // The leg takes strike, volatility, open interest, underlying, years and the call flag in
        // that order, while legGamma below wants the underlying first and the strike second.
        // Swapping two of these doubles would still compile.
        const deribit::Leg leg{g.value("K").toDouble(), g.value("sigma").toDouble(), g.value("oi").toDouble(),
                               g.value("S").toDouble(), g.value("T").toDouble(),     g.value("call").toBool()};
        const double gamma = deribit::legGamma(leg.underlying, leg.strike, leg.sigma, leg.years);
        // For a gamma below 1 the allowance is in effect a fixed 1e-12, and it becomes relative
        // only for larger values. The exposure check works alike at 1e-10, which matters there
        // because exposures can be large.
        EXPECT_NEAR(gamma, g.value("gamma").toDouble(), 1e-12 * std::max(1.0, std::fabs(gamma)) + 1e-18);
        EXPECT_NEAR(deribit::legExposure(leg), g.value("exposure").toDouble(),
                    1e-10 * std::max(1.0, std::fabs(g.value("exposure").toDouble())));
    }

    // The figures above came from single legs; from here the whole path is tested: parsing the
    // book, choosing the expiries, and summing the legs into the ladder.
    panel->onFetched(QStringLiteral("BTC"), book);
    // Both names are references into the panel, so another onFetched for BTC would change what
    // they show.
    const DeribitOptionsWindow::Ccy& btc = panel->btc();
    const CryptoGammaLadder& L = btc.ladder;
    EXPECT_EQ(L.status, CryptoGammaLadder::Ready);
    // The forward, the strikes, the counts and the open interest are compared exactly. Sums of
    // computed gammas go through the tolerance below instead, since the order of additions may
    // differ from the golden script's.
    EXPECT_EQ(L.spot, golden.value("spot").toDouble());
    EXPECT_EQ(btc.spot, L.spot);
    EXPECT_EQ(L.frontExpiry, golden.value("frontExpiry").toString());
    EXPECT_EQ(L.legs, golden.value("legCount").toInt());
    EXPECT_EQ(L.noOiLegs, golden.value("noOiLegs").toInt());
    EXPECT_EQ(L.clampedIvLegs, golden.value("clampedIvLegs").toInt()) << "250 and 3 (and their puts) are clamped";
    EXPECT_EQ(L.expiriesUsed, golden.value("expiriesUsed").toInt());
    EXPECT_EQ(L.totalOi, golden.value("totalOi").toDouble());
    // Relative to one part in a thousand million for large values, and absolute for those below 1,
    // so a golden value of zero does not demand an exact match.
    const auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b)); };
    EXPECT_TRUE(near(L.netTotal, golden.value("netTotal").toDouble())) << L.netTotal;
    EXPECT_TRUE(near(L.maxAbsNet, golden.value("maxAbsNet").toDouble())) << L.maxAbsNet;
    EXPECT_EQ(L.plusMajorStrike, golden.value("plusMajorStrike").toDouble());
    EXPECT_EQ(L.minusMajorStrike, golden.value("minusMajorStrike").toDouble());

    const QJsonArray rows = golden.value("rows").toArray();
    // Equal sizes are asserted first because the loop indexes both lists by the golden one's
    // length.
    ASSERT_EQ(L.rows.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonObject g = rows[i].toObject();
        SCOPED_TRACE(g.value("strike").toDouble());
        EXPECT_EQ(L.rows[i].strike, g.value("strike").toDouble()) << "ascending strikes, one row per strike";
        EXPECT_TRUE(near(L.rows[i].callGamma, g.value("callGamma").toDouble()));
        EXPECT_TRUE(near(L.rows[i].putGamma, g.value("putGamma").toDouble()));
        EXPECT_TRUE(near(L.rows[i].net, g.value("net").toDouble()));
        EXPECT_EQ(L.rows[i].oi, g.value("oi").toDouble());
    }
    // The strike band is inclusive: 70000 and 130000 are in, 69999 and 130001 are not.
    QList<double> strikes;
    for (const CryptoGammaRow& r : L.rows)
        strikes.append(r.strike);
    EXPECT_TRUE(strikes.contains(70000.0));
    EXPECT_TRUE(strikes.contains(130000.0));
    EXPECT_FALSE(strikes.contains(69999.0));
    EXPECT_FALSE(strikes.contains(130001.0));

    // The zero-gamma level: the bisection's level, within its own tolerance of the exact root.
    const double root = golden.value("zeroGammaLevel").toDouble();
    // Checks the golden root itself: it must lie within 15% of the forward for the comparison that
    // follows to mean anything.
    ASSERT_GT(root, 0.85 * L.spot);
    ASSERT_LT(root, 1.15 * L.spot);
    // The search stops at a tolerance rather than at the exact root, so the level may be off by
    // 0.1% of the forward: 100 dollars at 100000.
    EXPECT_NEAR(L.zeroGammaLevel, root, 0.001 * L.spot);

    const QJsonArray term = golden.value("term").toArray();
    // The term structure covers the expiries that could be read, in the golden file's order. Those
    // that could not are only counted, in unreadExpiries.
    ASSERT_EQ(btc.expiries.size(), term.size());
    for (qsizetype i = 0; i < term.size(); ++i) {
        const QJsonObject g = term[i].toObject();
        EXPECT_EQ(btc.expiries[i].code, g.value("code").toString());
        EXPECT_EQ(btc.expiries[i].dte, g.value("dte").toInt());
        EXPECT_DOUBLE_EQ(btc.expiries[i].atmIv, g.value("atmIv").toDouble());
        EXPECT_EQ(btc.expiries[i].oi, g.value("oi").toDouble()) << "every option's interest, marked or not";
    }
    EXPECT_EQ(btc.unreadExpiries, golden.value("unreadExpiries").toInt())
        << "31FEB27, 5XYZ26 and one without a forward";
    // The front volatility must be the very value of the first term entry, so the headline and the
    // term view cannot disagree.
    EXPECT_EQ(btc.frontAtmIv, term[0].toObject().value("atmIv").toDouble());
    EXPECT_TRUE(btc.hasTerm);
    EXPECT_TRUE(btc.answered);
    EXPECT_EQ(panel->fetcher()->staleReason(QStringLiteral("BTC"), 300000), QString());

    // The cached picture has to be drawn before it is saved. A scale of 1.0 keeps the image at the
    // panel's own pixel size.
    panel->ensureContentCache(1.0);
    panel->contentCache().save(paneltest::shotPath(QStringLiteral("deribit-gamma.png")));
    // The escape takes exactly four hex digits, so this is the arrow followed by the text 100000.
    EXPECT_TRUE(paneltest::paints(panel.get(), QStringLiteral("\u25b8100000"))) << "the strike nearest the forward";
}

// The strike nearest the forward carries a marker at the row's reading start that points the way
// the gamma band reads: before the strike and pointing right on an English desk, after it at the
// panel's right edge and pointing left on an Arabic one, where the band reads from the right.
TEST_F(DeribitTest, TheAtTheMoneyMarkerPointsTheWayTheBandReads) {
    // Goes back to English when the test ends, also when an assertion leaves it early; the locale
    // would otherwise leak into the tests that follow.
    const i18n_testing::EnglishAfterScope backToEnglish;
    panel->onFetched(QStringLiteral("BTC"), deribitData("deribit-book.json"));
    ASSERT_EQ(panel->btc().ladder.status, CryptoGammaLadder::Ready);
    const QString strike = QStringLiteral("100000");
    for (const bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        const QChar right(0x25b8), left(0x25c2);
        const testing_support::RecordedTexts texts = paneltest::recordedTexts(panel.get());
        // Looks for either arrow, not just the expected one, so a marker that points the wrong way
        // fails on its text with a clear message instead of as not found.
        const auto it =
            std::find_if(texts.texts().cbegin(), texts.texts().cend(), [&](const testing_support::RecordedText& t) {
                return t.text.contains(right) || t.text.contains(left);
            });
        ASSERT_NE(it, texts.texts().cend()) << texts.all().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(it->text, arabic ? strike + left : right + strike) << it->text.toStdString();
        // Compares the middle of the drawn text with the middle of the panel, x = 260 at a width
        // of 520. It must lie to the right on the Arabic desk and not on the English one, so one
        // comparison serves both passes.
        EXPECT_EQ(it->pos.x() + it->width / 2 > panel->width() / 2.0, arabic) << "the strike column's side";
        EXPECT_FALSE(paneltest::paints(panel.get(), arabic ? QString(right) : QString(left)));
        panel->ensureContentCache(1.0);
        panel->contentCache().save(paneltest::shotPath(arabic ? QStringLiteral("deribit-gamma-ar.png")
                                                              : QStringLiteral("deribit-gamma-en.png")));
    }
}

// On an Arabic desk the ladder's count line keeps its open interest whole: the figure stands
// just before its "OI" ("500.6K OI"), never apart from it with an Arabic item between.
TEST_F(DeribitTest, AnArabicDeskKeepsTheOpenInterestBesideItsFigure) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    panel->onFetched(QStringLiteral("BTC"), deribitData("deribit-book.json"));
    const CryptoGammaLadder& L = panel->btc().ladder;
    ASSERT_EQ(L.status, CryptoGammaLadder::Ready);
    // The expected figure is formed from the ladder's own total before the desk turns Arabic, so
    // the drawing is held against the plain compact form.
    const QString figure = dense::fmtCompactCount(L.totalOi);
    setCurrentLocale(QStringLiteral("ar"));
    const testing_support::RecordedTexts texts = paneltest::recordedTexts(panel.get());
    // The four Unicode marks that isolate a piece of text by direction. They take no room on
    // screen, but they sit inside the recorded strings and would break a plain comparison.
    const QString strip = QStringLiteral("[\\x{2066}-\\x{2069}]");
    const auto plain = [&strip](QString t) { return t.remove(QRegularExpression(strip)).trimmed(); };
    // Each line that paints an "OI", read as drawn, left to right: the layout splits the figure's
    // digits, its "K" and the words into runs of their own.
    QStringList lines;
    for (const testing_support::RecordedText& oi : texts.texts()) {
        if (!plain(oi.text).contains(QStringLiteral("OI")))
            continue;
        QList<testing_support::RecordedText> line;
        // Runs belong to the same line when their heights differ by less than a pixel. Sorting
        // them by x then gives the order a reader sees, which in right-to-left text differs from
        // the order in which they are stored or drawn.
        for (const testing_support::RecordedText& t : texts.texts())
            if (std::abs(t.pos.y() - oi.pos.y()) < 1)
                line << t;
        std::sort(line.begin(), line.end(), [](const auto& a, const auto& b) { return a.pos.x() < b.pos.x(); });
        QString drawn;
        // A run of nothing but spaces or isolating marks becomes one space. Other runs keep their
        // own spaces and lose only the marks, so the gap between the figure and "OI" survives the
        // joining.
        for (const testing_support::RecordedText& t : line)
            drawn += plain(t.text).isEmpty() ? QStringLiteral(" ") : QString(t.text).remove(QRegularExpression(strip));
        lines << drawn;
    }
    // Several lines may mention OI, and it is enough that one of them shows the total with its
    // word right behind it.
    const bool whole = std::any_of(lines.cbegin(), lines.cend(),
                                   [&](const QString& l) { return l.contains(figure + QStringLiteral(" OI")); });
    EXPECT_TRUE(whole) << figure.toStdString() << " OI not drawn whole in:\n" << lines.join(u'\n').toStdString();
}

TEST_F(DeribitTest, SettlementAfterFiveMinutesAndACallsOnlyBook) {
    // Two calls of the same day's expiry with equal volatility and interest, so the sign of every
    // exposure is known beforehand: calls count as positive.
    const QJsonArray front{option(QStringLiteral("BTC-12AUG26-100000-C"), 50, 10, 100000),
                           option(QStringLiteral("BTC-12AUG26-110000-C"), 50, 10, 100000)};
    // The first number is 08:00:00, the expiry itself. At 299 s past it the contract still counts
    // with 0 days to go; at exactly 300 s it is gone, so the limit is strict.
    fixedNowMsRef() = 1786521600000 + 299000; // 08:04:59
    panel->onFetched(QStringLiteral("BTC"), bookOf(front));
    ASSERT_EQ(panel->btc().expiries.size(), 1);
    EXPECT_EQ(panel->btc().expiries[0].dte, 0);
    // Zero stands for "none" in both fields. With positive exposures only, no strike can be the
    // largest negative one, and the net gamma never crosses zero at any price.
    EXPECT_EQ(panel->btc().ladder.minusMajorStrike, 0.0) << "calls only: no negative strike";
    EXPECT_EQ(panel->btc().ladder.zeroGammaLevel, 0.0) << "calls only: no sign change";
    EXPECT_GT(panel->btc().ladder.plusMajorStrike, 0.0);

    fixedNowMsRef() = 1786521600000 + 300000; // 08:05:00, settled five minutes ago
    // The same book again with only the clock moved, so whatever changes comes from the settlement
    // rule.
    panel->onFetched(QStringLiteral("BTC"), bookOf(front));
    EXPECT_TRUE(panel->btc().expiries.isEmpty());
    // Unread counts expiries the panel could not make sense of. This one was understood and
    // dropped on purpose, and the source still turns stale, because no live expiry is left in the
    // book.
    EXPECT_EQ(panel->btc().unreadExpiries, 0) << "a settled expiry is not unread";
    EXPECT_EQ(panel->btc().ladder.status, CryptoGammaLadder::NoLiveExpiry);
    EXPECT_EQ(panel->fetcher()->staleReason(QStringLiteral("BTC"), 300000), QStringLiteral("no expiries in book"));
}

// The ladder's two count lines (expiries and open interest; the front expiry, legs, legs without
// open interest and clamped volatilities) read in the trader's language, each count in its form.
TEST_F(DeribitTest, TheLadderCountsItsExpiriesAndLegsInTheTradersLanguage) {
    panel->onFetched(QStringLiteral("BTC"), deribitData("deribit-book.json"));
    const CryptoGammaLadder& L = panel->btc().ladder;
    ASSERT_EQ(L.status, CryptoGammaLadder::Ready);
    // Both counts must be above zero, so that the lines checked below have real legs without
    // interest and clamped volatilities to report.
    ASSERT_GT(L.noOiLegs, 0);
    ASSERT_GT(L.clampedIvLegs, 0);
    struct LocaleCase {
        const char* locale;
        std::vector<QString> shown;
    };
    const LocaleCase cases[] = {
        {"de",
         {QStringLiteral("%1 Legs").arg(L.legs), QStringLiteral("%1 Verf.").arg(L.expiriesUsed),
          QStringLiteral("nächster Verf. %1").arg(L.frontExpiry), QStringLiteral("%1 ohne OI").arg(L.noOiLegs)}},
        {"ja",
         {QStringLiteral("%1 レッグ").arg(L.legs), QStringLiteral("%1 限月").arg(L.expiriesUsed),
          QStringLiteral("期近 %1").arg(L.frontExpiry), QStringLiteral("建玉なし %1").arg(L.noOiLegs)}},
        // Arabic runs are recorded apart from the figures beside them: its words alone.
        {"ar", {QStringLiteral("عقد"), QStringLiteral("الأقرب"), QStringLiteral("بلا"), QStringLiteral("محصور")}},
    };
    // The spaces are part of the search: " exp" and "front " match the English count words without
    // catching the same letters inside a longer word.
    const QString english[] = {QStringLiteral(" legs"), QStringLiteral(" exp"), QStringLiteral("front "),
                               QStringLiteral("no-OI"), QStringLiteral("IV-clamped")};
    for (const LocaleCase& c : cases) {
        SCOPED_TRACE(c.locale);
        setCurrentLocale(QString::fromLatin1(c.locale));
        // The runs are joined without a separator, because the layout may split a phrase such as
        // "12 Legs" into several runs and a separator would break it apart again.
        const QString painted = paneltest::paintedTexts(panel.get()).join(QString());
        for (const QString& text : c.shown)
            EXPECT_TRUE(painted.contains(text)) << text.toStdString() << " not in " << painted.toStdString();
        for (const QString& word : english)
            EXPECT_FALSE(painted.contains(word)) << word.toStdString() << " in " << painted.toStdString();
    }
    // Reached even when a text was missing, since the checks in the loop are non-fatal and the
    // assertions come before the first change of locale.
    setCurrentLocale(QStringLiteral("en"));
}

TEST_F(DeribitTest, EveryStatusPaintsItsMessage) {
    const QByteArray good = deribitData("deribit-book.json");
    struct StatusCase {
        const char* name;
        QByteArray eth;
        int status;
        const char* message;
    };
    // The cases run in this order on one panel, and each book replaces the outcome of the one
    // before. The first has no bytes and sends nothing, so it must come first, while ETH has not
    // answered. In the last one the strike at the forward has no interest, and the one with
    // interest, 9000, lies far above the band's upper edge of 3400 x 1.3 = 4420.
    const StatusCase cases[] = {
        {"never answered", {}, CryptoGammaLadder::Awaiting, "Awaiting ETH book\u2026"},
        {"no option rows", bookOf({option(QStringLiteral("ETH-PERPETUAL"), 50, 1, 3400)}),
         CryptoGammaLadder::NoOptionRows, "No ETH option rows in the venue's reply"},
        {"no mark", bookOf({option(QStringLiteral("ETH-13AUG26-3400-C"), 0, 1, 3400)}), CryptoGammaLadder::NoMarkIv,
         "No ETH row carries a mark IV"},
        {"all settled", bookOf({option(QStringLiteral("ETH-11AUG26-3400-C"), 50, 1, 3400)}),
         CryptoGammaLadder::NoLiveExpiry, "No live ETH expiry in this book"},
        {"no interest in band",
         bookOf({option(QStringLiteral("ETH-13AUG26-3400-C"), 50, 0, 3400),
                 option(QStringLiteral("ETH-13AUG26-9000-C"), 50, 5, 3400)}),
         CryptoGammaLadder::NoOiInBand, "No ETH strike within \u00b130% of the front forward carries open interest"},
    };
    // A BTC book is needed before ETH can be chosen: the selector is drawn only once some book is
    // there, and its hit areas are set while the content is drawn.
    panel->onFetched(QStringLiteral("BTC"), good);
    panel->ensureContentCache(1.0);
    clickAt(panel.get(), panel->ethRect().center());
    ASSERT_EQ(panel->selectedCcy(), 1);
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.eth.isEmpty())
            panel->onFetched(QStringLiteral("ETH"), c.eth);
        EXPECT_EQ(panel->eth().ladder.status, c.status);
        EXPECT_TRUE(paneltest::paints(panel.get(), QString::fromUtf8(c.message)))
            << paneltest::paintedTexts(panel.get()).join('|').toStdString();
        EXPECT_TRUE(paneltest::paints(panel.get(), QStringLiteral("I read this weaker than the index ladder.")));
    }
    // Ready: the ladder of ETH itself.
    panel->onFetched(QStringLiteral("ETH"), standin::deribitBookJson(QStringLiteral("ETH"), 3400, kBookNowMs));
    EXPECT_EQ(panel->eth().ladder.status, CryptoGammaLadder::Ready);
    EXPECT_TRUE(paneltest::paints(panel.get(), QStringLiteral("ETH FWD")));
    // An empty result keeps what was shown, with its problem.
    const int rows = int(panel->eth().ladder.rows.size());
    // An empty list is a problem with the reply and leaves the ladder alone. That differs from the
    // "no option rows" case above, where a list with rows but no options replaced the status.
    panel->onFetched(QStringLiteral("ETH"), R"({"result":[]})");
    EXPECT_EQ(panel->eth().ladder.rows.size(), rows);
    EXPECT_EQ(panel->fetcher()->staleReason(QStringLiteral("ETH"), 300000), QStringLiteral("empty result"));
    EXPECT_TRUE(paneltest::paints(panel.get(), QStringLiteral("ETH STALE")));
}

// The note of a book without open interest near the forward names its band "±30%": on an Arabic
// desk too the sign stands in front of its figure, not behind it ("%30±").
TEST_F(DeribitTest, TheBandsSignStandsBeforeItsFigureOnEitherDesk) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    // The strike at the forward has no interest and the one with interest, 200000, lies above the
    // band's edge of 130000, so the note that names the band is what gets drawn.
    panel->onFetched(QStringLiteral("BTC"), bookOf({option(QStringLiteral("BTC-13AUG26-100000-C"), 50, 0, 100000),
                                                    option(QStringLiteral("BTC-13AUG26-200000-C"), 50, 5, 100000)}));
    ASSERT_EQ(panel->btc().ladder.status, CryptoGammaLadder::NoOiInBand);
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        setCurrentLocale(QLatin1String(locale));
        const testing_support::RecordedTexts texts = paneltest::recordedTexts(panel.get());
        // The layout may draw the sign and the number as one run or as two, so both are searched
        // for and may end up pointing at the same record. They point into the recorded list, which
        // outlives them in this pass.
        const testing_support::RecordedText *sign = nullptr, *figure = nullptr;
        for (const testing_support::RecordedText& t : texts.texts())
            if (!sign && t.text.contains(QChar(0x00b1)))
                sign = &t;
        ASSERT_TRUE(sign) << texts.all().join('|').toStdString();
        // The figure must stand on the sign's line, within a pixel of height, so a "30" elsewhere
        // on the panel is not taken for it.
        for (const testing_support::RecordedText& t : texts.texts())
            if (!figure && t.text.contains(QStringLiteral("30")) && std::abs(t.pos.y() - sign->pos.y()) < 1)
                figure = &t;
        ASSERT_TRUE(figure) << texts.all().join('|').toStdString();
        // As two runs, the sign's right edge must not pass the figure's left edge, with half a
        // pixel allowed for rounding. As one run there are no separate positions, so the order of
        // the characters is checked instead.
        if (sign != figure)
            EXPECT_LE(sign->pos.x() + sign->width, figure->pos.x() + 0.5)
                << "the sign at " << sign->pos.x() << ", its figure at " << figure->pos.x();
        else
            EXPECT_TRUE(sign->text.contains(QString::fromUtf8("\u00b130"))) << sign->text.toStdString();
    }
}

TEST_F(DeribitTest, TheSelectorsHitAreasAndTheMessagesWithoutABook) {
    // Before any book: no selector, and a click where it would be does nothing.
    EXPECT_TRUE(paneltest::paints(panel.get(), QStringLiteral("Deribit unreachable from this machine")))
        << paneltest::paintedTexts(panel.get()).join('|').toStdString();
    // Without a book the drawing leaves the hit areas null. The point clicked next, (60, 33),
    // falls within the height of 26 to 40 that the selector takes once it is shown.
    panel->ensureContentCache(1.0);
    EXPECT_TRUE(panel->ethRect().isNull());
    clickAt(panel.get(), QPoint(60, 33));
    EXPECT_EQ(panel->selectedCcy(), 0);
    // The reply has a row but no option in it, so the message moves from unreachable to answered
    // without a book. The failure that follows takes the answered flag back.
    panel->onFetched(QStringLiteral("ETH"), R"({"result":[{"instrument_name":"ETH-PERPETUAL"}]})");
    EXPECT_TRUE(paneltest::paints(panel.get(), QStringLiteral("Deribit answered, but no live option book came back")));
    panel->onFailed(QStringLiteral("ETH"), QStringLiteral("HTTP 404"));
    EXPECT_FALSE(panel->eth().answered);

    panel->onFetched(QStringLiteral("BTC"), deribitData("deribit-book.json"));
    panel->ensureContentCache(1.0);
    // Copies taken after the cache was drawn for the first book. They are used for all the clicks
    // below, so the selector has to keep its place when the view or the currency changes.
    const QRect btc = panel->btcRect(), eth = panel->ethRect(), gamma = panel->gammaRect(), term = panel->termRect();
    EXPECT_EQ(btc.left(), 12);
    EXPECT_EQ(btc.top(), 26);
    EXPECT_EQ(btc.height(), 15);
    // A rectangle's right() is its last pixel inside, so +1 means the two buttons touch. The +13
    // before the gamma button leaves a gap of 12 pixels between the two groups.
    EXPECT_EQ(eth.left(), btc.right() + 1);
    EXPECT_EQ(gamma.left(), eth.right() + 13);
    EXPECT_EQ(term.left(), gamma.right() + 1);

    clickAt(panel.get(), term.center(), Qt::RightButton);
    EXPECT_FALSE(panel->termView()) << "only the left button";
    clickAt(panel.get(), term.center());
    EXPECT_TRUE(panel->termView());
    // The click only changed the choice of view. The cache is drawn again so that the picture
    // saved below shows the term structure and not the ladder.
    panel->ensureContentCache(1.0);
    EXPECT_TRUE(paneltest::paints(panel.get(), QStringLiteral("BTC at-the-money IV term structure")));
    EXPECT_TRUE(paneltest::paints(panel.get(), QStringLiteral("3 expiries unread")));
    // ETH has no usable book here, so its place shows a dash instead of a volatility.
    EXPECT_TRUE(paneltest::paints(panel.get(), QStringLiteral("ETH \u2014")));
    panel->contentCache().save(paneltest::shotPath(QStringLiteral("deribit-term.png")));
    clickAt(panel.get(), eth.center());
    EXPECT_EQ(panel->selectedCcy(), 1);
    clickAt(panel.get(), gamma.center());
    EXPECT_FALSE(panel->termView());
    clickAt(panel.get(), btc.center());
    EXPECT_EQ(panel->selectedCcy(), 0);
    clickAt(panel.get(), QPoint(btc.left() - 5, btc.center().y()));
    EXPECT_EQ(panel->selectedCcy(), 0);
}

TEST(DeribitFormats, DollarsAndGamma) {
    struct UsdCase {
        double v;
        const char* text;
    };
    // Whole dollars from 1000 upwards and two decimals below: 999.99 keeps its cents, 1000 does
    // not, and 97000.4 loses its fraction.
    for (const UsdCase& c :
         {UsdCase{97000.4, "$97000"}, UsdCase{12.5, "$12.50"}, UsdCase{999.99, "$999.99"}, UsdCase{1000, "$1000"}})
        EXPECT_EQ(DeribitOptionsWindow::fmtUsd(c.v), QString::fromUtf8(c.text));
    struct GammaCase {
        double v;
        const char* text;
    };
    // The sign is always written, plus for zero too, and the minus is U+2212, not a hyphen.
    // Decimals shrink as the size grows: two for 0.034, one for 0.5, none for 12.3, and thousands
    // turn into K, with 2.5K keeping its decimal and 1K dropping an empty one.
    for (const GammaCase& c : {GammaCase{12.3, "+12"}, GammaCase{-0.5, "\u22120.5"}, GammaCase{0.034, "+0.03"},
                               GammaCase{0, "+0.00"}, GammaCase{-2500, "\u22122.5K"}, GammaCase{1000, "+1K"}})
        EXPECT_EQ(DeribitOptionsWindow::fmtGamma(c.v), QString::fromUtf8(c.text)) << c.v;
}

} // namespace
