// The Granger F-test against the reference (every lag 1..10, both ways, on the lead-lag fixture
// whose Y leg is stamped in milliseconds), the least-squares solve's singular and tie cases,
// the degrees of freedom at the bound, and the window's verdicts, bounds and best lag.
#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QTemporaryDir>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include "LocaleScope.h"
#include "PaintedCaptionFit.h"
#include "QuantFixture.h"
#include "app/switches/PaintedTextReport.h"
#include "Sandbox.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "engine_bridge/EngineHandle.h"
#include "quant/GrangerCausalityWindow.h"
#include "quant/TwoLegDays.h"
#include "quant/granger.h"

using namespace quorvane;
using namespace quanttest;

namespace {

RecentBarsRead fixtureRead() {
    const auto bars = fixtureBars("lead_lag.csv");
    const auto spy = bars.value("SPY");
    const auto qqq = bars.value("QQQ");
    return [spy, qqq](std::size_t, std::uint64_t id) -> std::optional<std::vector<QuorvaneBar>> {
        return id == 1 || id == EngineHandle::seedForKey(QStringLiteral("SPY")) ? spy : qqq;
    };
}

granger::Returns fixtureReturns() {
    const TwoLegDays legs = readTwoLegDays(fixtureRead(), 1, 2);
    return granger::pairedLogReturns(legs.closesA, legs.closesB);
}

std::vector<QuorvaneBar> noisyDays(int count, int seed) {
    std::vector<QuorvaneBar> bars;
    double price = 100.0 + seed;
    for (int d = 0; d < count; ++d) {
        price *= std::exp(0.01 * std::sin(d * (1.1 + 0.37 * seed)) + 0.004 * std::cos(d * d * 0.13 + seed));
        QuorvaneBar b{};
        b.time = 1735761600 + std::int64_t(d) * 86400;
        b.close = price;
        bars.push_back(b);
    }
    return bars;
}

} // namespace

TEST(GrangerGoldens, FByLagMatchesTheReferenceBothWays) {
    const QJsonObject g = goldens().value("granger").toObject();
    const TwoLegDays legs = readTwoLegDays(fixtureRead(), 1, 2);
    ASSERT_EQ(legs.state, TwoLegState::Paired) << "a millisecond leg pairs with a seconds leg";
    const granger::Returns r = fixtureReturns();
    ASSERT_EQ(int(r.x.size()), g.value("n").toInt());
    for (const QJsonValue& v : g.value("byLag").toArray()) {
        const QJsonObject lag = v.toObject();
        const int p = lag.value("p").toInt();
        const granger::FTest xy = granger::grangerF(r.y, r.x, p);
        const granger::FTest yx = granger::grangerF(r.x, r.y, p);
        EXPECT_TRUE(near(xy.f, lag.value("fXY").toDouble())) << "X -> Y at lag " << p;
        EXPECT_TRUE(near(yx.f, lag.value("fYX").toDouble())) << "Y -> X at lag " << p;
        EXPECT_EQ(xy.dfNum, lag.value("dfXY").toArray()[0].toInt());
        EXPECT_EQ(xy.dfDen, lag.value("dfXY").toArray()[1].toInt());
        EXPECT_EQ(yx.dfDen, lag.value("dfYX").toArray()[1].toInt());
    }
}

TEST(GrangerF, SingularAndShortInputs) {
    // The same series on both sides: the unrestricted rows repeat columns, the solve is
    // singular, olsRss gives 0 and with it F = 0.
    const granger::Returns r = fixtureReturns();
    EXPECT_EQ(granger::grangerF(r.x, r.x, 3).f, 0.0);
    // No rows, no columns.
    EXPECT_EQ(granger::olsRss({}, {1.0}), 0.0);
    EXPECT_EQ(granger::olsRss({{}, {}}, {1.0, 2.0}), 0.0);
    // An exact fit leaves no residual.
    EXPECT_NEAR(granger::olsRss({{1, 0}, {1, 1}, {1, 2}}, {1, 3, 5}), 0.0, 1e-24);
    // y = (1, 2, 4) on (1, x): the line 0.8333 + 1.5x leaves 1/6.
    EXPECT_NEAR(granger::olsRss({{1, 0}, {1, 1}, {1, 2}}, {1, 2, 4}), 1.0 / 6.0, 1e-14);
    // Under 2p + 5 values: F 0 with the degrees of freedom still told.
    const std::vector<double> y(14, 0.01), x(14, 0.02);
    const granger::FTest shortRun = granger::grangerF(y, x, 5);
    EXPECT_EQ(shortRun.f, 0.0);
    EXPECT_EQ(shortRun.dfNum, 5);
    EXPECT_EQ(shortRun.dfDen, 3);
}

TEST(GrangerF, CriticalValuesByLagOrder) {
    const struct {
        int p;
        double c;
    } cases[] = {{0, 3.84}, {1, 3.84}, {2, 3.00}, {5, 2.21}, {10, 1.84}, {11, 1.83}};
    for (const auto& c : cases)
        EXPECT_EQ(granger::criticalValue(c.p), c.c) << c.p;
}

TEST(GrangerWindow, TheFixtureLeaderAndItsBestLag) {
    const QJsonObject g = goldens().value("granger").toObject();
    GrangerCausalityWindow w(nullptr);
    w.setBarSource(fixtureRead());
    // The fixture's symbols are read under ids 1 and 2 whatever the fields say.
    ASSERT_TRUE(w.hasResult()) << w.message().toStdString();
    const QJsonObject lag5 = g.value("byLag").toArray()[4].toObject();
    EXPECT_TRUE(near(w.fXY().f, lag5.value("fXY").toDouble()));
    EXPECT_TRUE(near(w.fYX().f, lag5.value("fYX").toDouble()));
    EXPECT_EQ(w.message(), QStringLiteral("SPY → QQQ"));
    EXPECT_EQ(w.returnCount(), 249);
    ASSERT_EQ(w.fByLag().size(), 5);
    EXPECT_EQ(w.bestLag(), 1) << "the fixture's Y follows X by one day";

    // Every lag clears the critical value: five blue bars, the first the tallest.
    const QImage img = painted(w, "quant-granger.png");
    const int slot = (949 - 10 + 1) / 5;
    for (int k = 0; k < 5; ++k)
        EXPECT_GT(pixelsLike(img, QRect(QPoint(10 + k * slot + 10, 560), QPoint(10 + (k + 1) * slot - 10, 600)), kLong,
                             QColor(5, 5, 8)),
                  500)
            << "lag " << k + 1;
}

TEST(GrangerWindow, BoundsWordsAndTheEditedSymbol) {
    EngineHandle engine;
    const auto set = [&](const std::vector<QuorvaneBar>& x, const std::vector<QuorvaneBar>& y) {
        engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("SPY")), x);
        engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("QQQ")), y);
    };
    GrangerCausalityWindow w(&engine);
    EXPECT_EQ(w.emptyText(), QStringLiteral("NOT ENOUGH BARS — SPY / QQQ"));
    const struct {
        int p, days;
        bool result;
    } bounds[] = {{5, 29, false}, {5, 30, true}, {10, 39, false}, {10, 40, true}};
    for (const auto& b : bounds) {
        set(noisyDays(b.days, 1), noisyDays(b.days, 2));
        w.lagBox()->setValue(b.p);
        w.onRun();
        EXPECT_EQ(w.hasResult(), b.result) << "p " << b.p << ", " << b.days << " days";
    }
    w.fieldX()->setText(QStringLiteral("  spy "));
    w.onRun();
    EXPECT_EQ(w.fieldX()->text(), QStringLiteral("SPY"));
    w.setBarSource([](std::size_t, std::uint64_t) -> std::optional<std::vector<QuorvaneBar>> { return std::nullopt; });
    EXPECT_EQ(w.emptyText(), QStringLiteral("ENGINE ERROR — SPY / QQQ"));
    set({}, {});
}

// With nothing to show, the note reads in the trader's language with the symbols after the
// reason; a verdict of no leader is said in words, not left English beside the figures.
TEST(GrangerWindow, TheEmptyNoteAndTheVerdictReadInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    EngineHandle engine;
    const auto set = [&](const std::vector<QuorvaneBar>& x, const std::vector<QuorvaneBar>& y) {
        engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("SPY")), x);
        engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("QQQ")), y);
    };
    setCurrentLocale(QStringLiteral("fr"));
    GrangerCausalityWindow w(&engine);
    EXPECT_EQ(w.emptyText(), QStringLiteral("BARRES INSUFFISANTES — SPY / QQQ"));
    EXPECT_TRUE(paintedWords(w).says(QStringLiteral("BARRES INSUFFISANTES — SPY / QQQ")))
        << paintedWords(w).all().join('|').toStdString();

    setCurrentLocale(QStringLiteral("ja"));
    w.setBarSource([](std::size_t, std::uint64_t) -> std::optional<std::vector<QuorvaneBar>> { return std::nullopt; });
    const auto words = paintedWords(w);
    EXPECT_TRUE(words.says(QStringLiteral("エンジンエラー — SPY / QQQ"))) << words.all().join('|').toStdString();
    EXPECT_FALSE(words.says(QStringLiteral("ENGINE ERROR")));

    // The same series on both sides: each regression is singular, so neither leads.
    w.setBarSource(recentBarsOf(engine));
    set(noisyDays(120, 1), noisyDays(120, 1));
    w.onRun();
    ASSERT_TRUE(w.hasResult());
    EXPECT_EQ(w.message(), QStringLiteral("先行なし"));
    painted(w, "quant-granger-none-ja.png");
    EXPECT_TRUE(paintedWords(w).says(QStringLiteral("先行なし · p 5 · n 119")))
        << paintedWords(w).all().join('|').toStdString();
    set({}, {});
}

// The verdict card in the languages whose captions run longest, take a script of their own or run
// right to left, at the panel's least width and a usual one: a blank row of pixels parts the small
// caption above the verdict from the verdict, whatever the script of either, and no caption runs
// into its neighbour or out of its box.
TEST(GrangerWindow, TheVerdictCardFitsInEveryLanguageAndWidth) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    EngineHandle engine;
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("SPY")), noisyDays(120, 1));
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("QQQ")), noisyDays(120, 1));
    struct Case {
        const char* locale;
        int width;
        bool fixture; // the lead-lag fixture (a leader), else one series on both sides (no leader)
    };
    const Case cases[] = {
        {"en", 560, true},  {"en", 960, false}, {"ja", 560, true},  {"ja", 960, true},
        {"ja", 560, false}, {"de", 560, true},  {"de", 560, false}, {"ar", 560, true},
        {"ar", 960, false}, {"ko", 560, false}, {"zh", 560, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.locale << " at " << k.width << " px");
        setCurrentLocale(QString::fromLatin1(k.locale));
        GrangerCausalityWindow w(&engine);
        if (k.fixture)
            w.setBarSource(fixtureRead());
        ASSERT_TRUE(w.hasResult()) << w.message().toStdString();
        w.resize(k.width, 640);
        const QImage shown = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (const QString dir = qEnvironmentVariable("QUORVANE_I18N_SHOT_DIR"); !dir.isEmpty())
            shown.save(dir + QStringLiteral("/granger-%1-%2-%3.png")
                                 .arg(QLatin1String(k.locale))
                                 .arg(k.width)
                                 .arg(k.fixture ? 1 : 0));
        const quorvane::testkit::PaintedPage page = quorvane::testkit::paintedPage(&w);
        const QStringList misfits = quorvane::testkit::misfitRuns(page);
        EXPECT_TRUE(misfits.isEmpty()) << misfits.join(QLatin1Char('\n')).toStdString();

        // The caption's first run and the verdict's after it; their glyphs share the columns from
        // the card's inset to the shorter one's end.
        const auto runOf = [&](const QString& text, int after) -> const quorvane::testkit::PaintedRun* {
            for (const quorvane::testkit::PaintedRun& r : page.runs)
                if (r.order > after && !r.text.isEmpty() && text.contains(r.text) && r.box.top() > 40 &&
                    r.box.top() < 120)
                    return &r;
            return nullptr;
        };
        const quorvane::testkit::PaintedRun* caption = runOf(tr_("LEAD-LAG VERDICT"), -1);
        ASSERT_TRUE(caption);
        const quorvane::testkit::PaintedRun* verdict = runOf(w.message(), caption->order);
        ASSERT_TRUE(verdict);
        const int left = int(std::ceil(std::max(caption->box.left(), verdict->box.left())));
        const int right = int(std::min(caption->box.right(), verdict->box.right())) - 1;
        const QRgb card = shown.pixel(k.width - 20, int(caption->box.center().y()));
        const auto apart = [&](int x, int y) {
            const QRgb c = shown.pixel(x, y);
            return std::abs(qRed(c) - qRed(card)) + std::abs(qGreen(c) - qGreen(card)) +
                   std::abs(qBlue(c) - qBlue(card));
        };
        // The inked rows in those columns, in bands, from the caption's line down to the card's
        // lower border (where its fill at the right, which no text reaches, ends).
        QList<std::pair<int, int>> bands;
        ASSERT_LE(apart(k.width - 20, int(caption->box.top())), 6);
        for (int y = int(caption->box.top()); apart(k.width - 20, y) <= 6; ++y) {
            bool inked = false;
            for (int x = left; x <= right && !inked; ++x)
                inked = apart(x, y) > 30;
            if (!inked)
                continue;
            if (!bands.isEmpty() && bands.back().second == y - 1)
                bands.back().second = y;
            else
                bands.append({y, y});
        }
        QStringList seen;
        for (const auto& [from, to] : bands)
            seen << QStringLiteral("%1-%2").arg(from).arg(to);
        EXPECT_GE(bands.size(), 2) << "no clear row between the caption's glyphs and the verdict's: rows "
                                   << seen.join(QLatin1Char(' ')).toStdString();
    }
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("SPY")), {});
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("QQQ")), {});
}

// The F-by-lag chart in the languages whose caption runs longest, takes a script of its own or
// runs right to left, at the panel's least width and a usual one: the chart's caption over the bars
// and the lag numbers under them are drawn on the chart's ground, never on a bar, while the
// tallest bar still rises to just below the caption.
// The lag numbers stand under their bars, the shortest lag at the left on every desk as a chart's
// time runs: the places report marks them as placed by the chart's axis, so a comparison of an
// Arabic picture with the English one leaves them out; the banner over the chart is the panel's.
TEST(GrangerWindow, TheLagNumbersAreMarkedAsTheChartsAxis) {
    GrangerCausalityWindow w(nullptr);
    w.setBarSource(fixtureRead());
    ASSERT_TRUE(w.hasResult()) << w.message().toStdString();
    w.resize(900, 640);
    w.show(); // the report reads a panel as a trader has it open
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("granger.places"));
    ASSERT_TRUE(switches::writePaintedPlaces(&w, path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QList<QStringList> runs;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts))
        if (const QStringList parts = line.split('\t'); parts.size() == 7)
            runs << parts;
    const QString banner = tr_("F-STAT BY LAG  (max direction · crit %1)").arg(numtext::number(w.critical(), 'f', 2));
    const auto head = std::find_if(runs.cbegin(), runs.cend(), [&](const QStringList& r) { return r[6] == banner; });
    ASSERT_NE(head, runs.cend());
    EXPECT_EQ((*head)[5].toStdString(), "panel");
    // Under the banner: the chart, whose foot holds the lag numbers (the card above may name a lag).
    QHash<QString, QStringList> underBanner;
    for (const QStringList& r : runs)
        if (r[1].toInt() > (*head)[1].toInt())
            underBanner[r[6].trimmed()] << r[5];
    for (int lag = 1; lag <= int(w.fByLag().size()); ++lag) {
        SCOPED_TRACE(lag);
        ASSERT_TRUE(underBanner.contains(QString::number(lag)));
        EXPECT_EQ(underBanner.value(QString::number(lag)), QStringList{QStringLiteral("axis")});
    }
}

TEST(GrangerWindow, TheLagChartKeepsItsCaptionsOffTheBars) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    const QColor ground(5, 5, 8);
    const struct Case {
        const char* locale;
        int width;
    } cases[] = {{"en", 560}, {"en", 960}, {"de", 560}, {"de", 960},
                 {"ja", 560}, {"ja", 960}, {"ar", 560}, {"ar", 960}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.locale << " at " << k.width << " px");
        setCurrentLocale(QString::fromLatin1(k.locale));
        GrangerCausalityWindow w(nullptr);
        w.setBarSource(fixtureRead());
        ASSERT_TRUE(w.hasResult()) << w.message().toStdString();
        ASSERT_GT(w.fByLag().first(), w.critical()) << "the first bar is blue";
        w.resize(k.width, 640);
        const QImage shown = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (const QString dir = qEnvironmentVariable("QUORVANE_I18N_SHOT_DIR"); !dir.isEmpty())
            shown.save(dir + QStringLiteral("/granger-bars-%1-%2.png").arg(QLatin1String(k.locale)).arg(k.width));
        const quorvane::testkit::PaintedPage page = quorvane::testkit::paintedPage(&w);

        // The caption's runs (a script change splits it), told from the banner over the chart by
        // the words only the caption has; the lag numbers are the digits in the chart's lower half.
        const QString caption = tr_("F by lag · crit magenta · clears = blue");
        const QString banner =
            tr_("F-STAT BY LAG  (max direction · crit %1)").arg(QString::number(w.critical(), 'f', 2));
        QList<QRect> captionBoxes, lagBoxes;
        for (const quorvane::testkit::PaintedRun& r : page.runs) {
            const QRect box = r.box.toAlignedRect() & shown.rect();
            const QString text = r.text.trimmed();
            if (text.isEmpty())
                continue;
            if (caption.contains(text) && !banner.contains(text) && r.box.top() > 120)
                captionBoxes << box;
            bool digits = false;
            const int lag = text.toInt(&digits);
            if (digits && lag >= 1 && lag <= int(w.fByLag().size()) && r.box.top() > 320)
                lagBoxes << box;
        }
        ASSERT_FALSE(captionBoxes.isEmpty());
        EXPECT_EQ(lagBoxes.size(), w.fByLag().size());
        for (const QRect& box : captionBoxes)
            EXPECT_EQ(pixelsLike(shown, box, kLong, ground), 0) << "a bar under the caption at " << box.x() << ","
                                                                << box.y() << " " << box.width() << "x" << box.height();
        for (const QRect& box : lagBoxes)
            EXPECT_EQ(pixelsLike(shown, box, kLong, ground), 0)
                << "a bar under the lag number at " << box.x() << "," << box.y();

        // The tallest bar, the first, starts within a few rows under the caption's lowest box.
        int captionBottom = 0;
        for (const QRect& box : captionBoxes)
            captionBottom = std::max(captionBottom, box.bottom());
        const int slot = (k.width - 20) / int(w.fByLag().size());
        const QRect justUnder(QPoint(10 + slot / 2 - 4, captionBottom + 1),
                              QPoint(10 + slot / 2 + 4, captionBottom + 8));
        EXPECT_GT(pixelsLike(shown, justUnder, kLong, ground), 0) << "the tallest bar stops short of the caption";
    }
}

// A direction's labels are its tickers: painted as they are, in the header facts and the rows,
// never looked up as English texts without a row.
TEST(GrangerWindow, TheDirectionsAreNoTextsToLookUp) {
    testkit::Sandbox sandbox;
    const QString misses = sandbox.path(QStringLiteral("misses.txt"));
    sandbox.setEnv("QUORVANE_I18N_MISSES", misses.toUtf8());
    i18n_testing::resetProcessState();
    const i18n_testing::EnglishAfterScope backToEnglish;
    setCurrentLocale(QStringLiteral("ar"));
    EngineHandle engine;
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("SPY")), noisyDays(60, 1));
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("QQQ")), noisyDays(60, 2));
    GrangerCausalityWindow w(&engine);
    w.resize(900, 600);
    w.onRun();
    ASSERT_TRUE(w.hasResult());
    QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    w.paintContentOnto(p);
    p.end();
    const QString missed = QString::fromUtf8(testkit::Sandbox::readFile(misses));
    EXPECT_FALSE(missed.contains(QStringLiteral("→"))) << missed.toStdString();
}
