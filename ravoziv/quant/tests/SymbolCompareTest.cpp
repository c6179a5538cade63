// Symbol compare: the rebased curves and the pair correlations against the reference over the
// engine's bars, and the edges a trader reads: one symbol alone, the oldest shared time dropped
// past N, identical and opposite moves, a typed symbol in lower case, and the end pills' spacing.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>

#include <algorithm>
#include <array>

#include "QuantFixture.h"
#include "core/Translation.h"
#include "core/Theme.h"
#include "engine_bridge/EngineHandle.h"
#include "quant/SymbolCompareWindow.h"
#include "quant/compare.h"

using namespace quorvane;
using namespace quanttest;

namespace {

void ingest(EngineHandle& engine, const char* symbol, const std::vector<QuorvaneBar>& bars) {
    engine.ingestBars(EngineHandle::seedForKey(QLatin1String(symbol)), bars);
}

void setSymbols(SymbolCompareWindow& w, const char* a, const char* b, const char* c) {
    w.symbolField(0)->setText(QLatin1String(a));
    w.symbolField(1)->setText(QLatin1String(b));
    w.symbolField(2)->setText(QLatin1String(c));
    w.onInputsChanged();
}

} // namespace

TEST(SymbolCompare, CurvesAndCorrelationsMatchTheReference) {
    EngineHandle engine;
    const auto pairs = fixtureBars();
    ingest(engine, "KO", pairs.value("KO"));
    ingest(engine, "PEP", pairs.value("PEP"));
    ingest(engine, "AAPL", fixtureBars("one_symbol.csv").value("AAPL"));
    SymbolCompareWindow w(&engine);
    setSymbols(w, "KO", "PEP", "AAPL");
    for (const QJsonValue& v : goldens().value("symbolCompare").toArray()) {
        const QJsonObject g = v.toObject();
        w.barsBox()->setValue(g.value("n").toInt());
        const QJsonArray curves = g.value("curves").toArray();
        // The fixture's two bad prints (a zero and a negative close) leave every curve.
        const int dropped = g.value("dropped").toInt();
        EXPECT_EQ(w.note(), (dropped == 1 ? QStringLiteral("%1 bar time with a close <= 0 left out")
                                          : QStringLiteral("%1 bar times with a close <= 0 left out"))
                                .arg(dropped));
        for (int s = 0; s < 3; ++s)
            expectSeries(w.curves()[std::size_t(s)], curves[s], "curve");
        const QJsonArray corr = g.value("corr").toArray();
        const std::pair<int, int> pairs3[3] = {{0, 1}, {0, 2}, {1, 2}};
        for (int k = 0; k < 3; ++k) {
            const auto r =
                compare::pearson(w.curves()[std::size_t(pairs3[k].first)], w.curves()[std::size_t(pairs3[k].second)]);
            ASSERT_TRUE(r.has_value());
            EXPECT_TRUE(near(*r, corr[k].toDouble())) << k;
        }
    }
    w.barsBox()->setValue(60);
    const QImage img = painted(w, "quant-symbol-compare.png");
    for (const QColor& c : {kLong, kShort, kAccentMag})
        EXPECT_GT(pixelsLike(img, QRect(QPoint(10, 100), QPoint(880, 620)), c, kBgChart), 80) << c.name().toStdString();
    const QList<dense::HeaderField> f = w.fields();
    ASSERT_EQ(f.size(), 2);
    EXPECT_TRUE(f[1].label.startsWith(QStringLiteral("MIN CORR ")));
}

TEST(SymbolCompare, Edges) {
    EngineHandle engine;
    // 61 shared days; the oldest drops out at N = 60 and the curves start at 100 on the second.
    ingest(engine, "UPA", dayBars(0, 61, [](int d) { return 100.0 + d; }));
    ingest(engine, "UPB", dayBars(0, 61, [](int d) { return 2 * (100.0 + d); }));
    ingest(engine, "DNC", dayBars(0, 61, [](int d) { return 300.0 - d; }));
    SymbolCompareWindow w(&engine);
    setSymbols(w, "UPA", "", "");
    ASSERT_EQ(w.curves()[0].size(), 60u) << "a single symbol is drawn alone";
    EXPECT_DOUBLE_EQ(w.curves()[0].front(), 100.0);
    EXPECT_DOUBLE_EQ(w.curves()[0].back(), 100.0 * 160 / 101);
    QList<dense::HeaderField> f = w.fields();
    ASSERT_EQ(f.size(), 2);
    EXPECT_EQ(f[0].label, QStringLiteral("REL SPREAD"));
    EXPECT_TRUE(f[0].value.isEmpty() && f[1].value.isEmpty()) << "both values read as a dash";

    setSymbols(w, " upa", "UPB", "");
    EXPECT_EQ(w.symbols()[0], QStringLiteral("UPA")) << "searched upper-cased";
    EXPECT_EQ(w.symbolField(0)->text(), QStringLiteral(" upa")) << "the edit keeps what was typed";
    f = w.fields();
    EXPECT_EQ(f[1].value, QStringLiteral("1.00"));
    EXPECT_EQ(f[1].colour, kLong);

    setSymbols(w, "UPA", "DNC", "");
    f = w.fields();
    EXPECT_EQ(f[0].label, QStringLiteral("REL SPREAD UPA vs DNC"));
    EXPECT_EQ(f[1].value, QStringLiteral("-1.00"));
    EXPECT_EQ(f[1].colour, kAccentMag);
    QColor colour;
    EXPECT_EQ(w.subtitle(&colour), QStringLiteral("LEAD UPA +58.42%  ·  2 sym · 60 bars"));
    EXPECT_EQ(colour, kLong);

    // Nothing to draw: an unknown symbol alone leaves the empty state, and the note says why.
    setSymbols(w, "NOSUCH", "", "");
    EXPECT_TRUE(w.curves()[0].empty() && w.curves()[1].empty() && w.curves()[2].empty());
    EXPECT_EQ(w.subtitle(&colour), QStringLiteral("— · 60 bars"));
    EXPECT_EQ(w.note(), QStringLiteral("NOSUCH left out: no bars"));
    const QImage img = painted(w, "quant-symbol-compare-empty.png");
    EXPECT_EQ(pixelsLike(img, QRect(QPoint(10, 100), QPoint(880, 620)), kLong, kBgCard), 0);

    // Pills 3 px apart: the upper placed first, the centres 18 px apart.
    EXPECT_EQ(SymbolCompareWindow::pillCentres({203, 200}, 100, 400), (std::vector<int>{200, 218}));
    EXPECT_EQ(SymbolCompareWindow::pillCentres({399}, 100, 400), (std::vector<int>{391}));

    // A refused read takes only its own slot out.
    w.setReadForTest([&engine](std::size_t count, std::uint64_t id) -> std::optional<std::vector<QuorvaneBar>> {
        if (id == EngineHandle::seedForKey(QStringLiteral("UPB")))
            return std::nullopt;
        return engine.getRecentBars(count, id);
    });
    setSymbols(w, "UPA", "UPB", "DNC");
    EXPECT_EQ(w.curves()[0].size(), 60u);
    EXPECT_TRUE(w.curves()[1].empty());
    EXPECT_EQ(w.curves()[2].size(), 60u);
    EXPECT_EQ(w.note(), QStringLiteral("UPB left out: read refused"));

    SymbolCompareWindow none(nullptr);
    EXPECT_TRUE(none.curves()[0].empty());
}

namespace {

// One bar a day an hour past kDay0's time of day, so none meets a daily bar of dayBars.
std::vector<QuorvaneBar> offHourBars(int count, double close) {
    std::vector<QuorvaneBar> bars = dayBars(0, count, [close](int) { return close; });
    for (QuorvaneBar& b : bars)
        b.time += 3600;
    return bars;
}

struct LeftOutCase {
    const char* what;
    const char* a;
    const char* b;
    const char* c;
    std::array<std::size_t, 3> lengths; // of each slot's curve
    const char* note;
};

} // namespace

// A symbol that cannot join the others is left out and named; the rest are still compared.
TEST(SymbolCompare, ALegThatCannotJoinIsLeftOutAndTheOthersAreDrawn) {
    EngineHandle engine;
    ingest(engine, "UPA", dayBars(0, 61, [](int d) { return 100.0 + d; }));
    ingest(engine, "UPB", dayBars(0, 61, [](int d) { return 2 * (100.0 + d); }));
    ingest(engine, "DNC", dayBars(0, 61, [](int d) { return 300.0 - d; }));
    // A quote-only symbol: yesterday's close and today's quote, at times no daily bar has.
    ingest(engine, "QUOTE", offHourBars(2, 50.0));
    ingest(engine, "ONE", dayBars(10, 1, [](int) { return 5.0; }));
    ingest(engine, "STRAY", offHourBars(5, 7.0));
    ingest(engine, "MSA",
           dayBars(
               0, 61, [](int d) { return 10.0 + d; }, true));
    ingest(engine, "OLD", dayBars(0, 30, [](int d) { return 30.0 + d; }));
    ingest(engine, "NEW", dayBars(30, 31, [](int d) { return 30.0 + d; }));
    ingest(engine, "LATE", dayBars(30, 30, [](int d) { return 30.0 + d; }));
    // clang-format off
    const LeftOutCase cases[] = {
        {"two fed legs and a quote-only one", "UPA", "UPB", "QUOTE", {60, 60, 0},
         "QUOTE left out: no bar times in common"},
        {"a single bar", "ONE", "UPA", "UPB", {0, 60, 60}, "ONE left out: too few bars"},
        {"an unknown symbol", "UPA", "NOSUCH", "UPB", {60, 0, 60}, "NOSUCH left out: no bars"},
        {"no leg meets another: the one with more bars is drawn", "STRAY", "UPA", "", {0, 60, 0},
         "STRAY left out: no bar times in common"},
        {"a leg stamped in ms meets the same days in seconds", "UPA", "MSA", "", {60, 60, 0}, ""},
        {"two pairs that do not meet: the one sharing more times wins", "OLD", "NEW", "UPA", {0, 31, 31},
         "OLD left out: no bar times in common"},
        {"a tie between singles keeps the earlier slot", "OLD", "LATE", "", {30, 0, 0},
         "LATE left out: no bar times in common"},
    };
    // clang-format on
    SymbolCompareWindow w(&engine);
    for (const LeftOutCase& c : cases) {
        setSymbols(w, c.a, c.b, c.c);
        for (std::size_t s = 0; s < 3; ++s)
            EXPECT_EQ(w.curves()[s].size(), c.lengths[s]) << c.what << " slot " << s;
        EXPECT_EQ(w.note(), QLatin1String(c.note)) << c.what;
        for (std::size_t s = 0; s < 3; ++s)
            if (!w.curves()[s].empty())
                EXPECT_DOUBLE_EQ(w.curves()[s].front(), 100.0) << c.what;
    }

    // What a trader sees on the defaults' shape: the two fed legs drawn, the note in the band.
    setSymbols(w, "UPA", "DNC", "QUOTE");
    QColor colour;
    EXPECT_EQ(w.subtitle(&colour), QStringLiteral("LEAD UPA +58.42%  ·  2 sym · 60 bars"));
    const QImage img = painted(w, "quant-symbol-compare-left-out.png");
    for (const QColor& c : {kLong, kShort})
        EXPECT_GT(pixelsLike(img, QRect(QPoint(10, 100), QPoint(880, 620)), c, kBgChart), 80) << c.name().toStdString();
    EXPECT_GT(pixelsLike(img, QRect(QPoint(600, 28), QPoint(947, 120)), kTextMuted, kBgCard), 30) << "the note";
}

// A close at or below zero is a bad print: its time leaves every curve and is counted, so no
// curve dips to 0 and a zero base does not blank its symbol.
TEST(SymbolCompare, ACloseAtOrBelowZeroLeavesItsTimeAndIsCounted) {
    struct Case {
        const char* what;
        int badDay; // the day UPZ closes at the bad value; day 1 is the first of the last 60
        double bad;
    } const cases[] = {
        {"a zero in the middle", 30, 0.0},
        {"a negative close", 45, -3.0},
        {"a zero base", 1, 0.0},
    };
    for (const Case& c : cases) {
        EngineHandle engine;
        ingest(engine, "UPZ", dayBars(0, 61, [&c](int d) { return d == c.badDay ? c.bad : 100.0 + d; }));
        ingest(engine, "UPB", dayBars(0, 61, [](int d) { return 2 * (100.0 + d); }));
        SymbolCompareWindow w(&engine);
        setSymbols(w, "UPZ", "UPB", "");
        // 60 good shared days remain, so day 0 comes back in as the base.
        ASSERT_EQ(w.curves()[0].size(), 60u) << c.what;
        ASSERT_EQ(w.curves()[1].size(), 60u) << c.what;
        EXPECT_DOUBLE_EQ(*std::min_element(w.curves()[0].begin(), w.curves()[0].end()), 100.0) << c.what;
        EXPECT_DOUBLE_EQ(w.curves()[1].back(), 160.0) << c.what;
        EXPECT_EQ(w.note(), QStringLiteral("1 bar time with a close <= 0 left out")) << c.what;
    }
    // Every close of a leg at zero: that leg is left out, the other drawn alone.
    EngineHandle engine;
    ingest(engine, "ZERO", dayBars(0, 61, [](int) { return 0.0; }));
    ingest(engine, "UPB", dayBars(0, 61, [](int d) { return 2 * (100.0 + d); }));
    SymbolCompareWindow w(&engine);
    setSymbols(w, "ZERO", "UPB", "");
    EXPECT_TRUE(w.curves()[0].empty());
    EXPECT_EQ(w.curves()[1].size(), 60u);
    EXPECT_EQ(w.note(), QStringLiteral("ZERO left out: too few closes above 0"));
}

TEST(SymbolCompare, PearsonGuards) {
    EXPECT_FALSE(compare::pearson({1, 1, 1}, {1, 2, 3}).has_value()) << "no spread";
    EXPECT_FALSE(compare::pearson({1}, {1}).has_value());
    EXPECT_NEAR(*compare::pearson({9, 9, 1, 2, 3}, {2, 4, 6}), 1.0, 1e-15) << "the last m of the longer";
}

// The keys over the curves read from the right on an Arabic desk, the first symbol's at the right
// edge, and who was left out at the left; an English desk has them the other way. The curves keep
// time left to right.
TEST(SymbolCompare, AnArabicDeskReadsTheKeysFromTheRight) {
    struct Restore {
        ~Restore() { setCurrentLocale(QStringLiteral("en")); }
    } restore;
    EngineHandle engine;
    ingest(engine, "UPA", dayBars(0, 61, [](int d) { return 100.0 + d; }));
    ingest(engine, "DNC", dayBars(0, 61, [](int d) { return 300.0 - d; }));
    for (const bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        SymbolCompareWindow w(&engine);
        w.resize(900, 520);
        setSymbols(w, "UPA", "DNC", "NOSUCH");
        ASSERT_FALSE(w.note().isEmpty());
        testing_support::TextRecorder recorder(w.width(), w.height());
        {
            QPainter p(&recorder);
            w.paintContentOnto(p);
        }
        const testing_support::RecordedTexts texts = recorder.snapshot();
        const auto runOf = [&](const QString& start) {
            return std::find_if(texts.texts().cbegin(), texts.texts().cend(),
                                [&](const testing_support::RecordedText& t) { return t.text.startsWith(start); });
        };
        const auto first = runOf(QStringLiteral("UPA  ")), second = runOf(QStringLiteral("DNC  "));
        const auto leftOut = runOf(QStringLiteral("NOSUCH"));
        ASSERT_NE(first, texts.texts().cend()) << texts.all().join('|').toStdString();
        ASSERT_NE(second, texts.texts().cend()) << texts.all().join('|').toStdString();
        const auto centre = [](const testing_support::RecordedText& t) { return t.pos.x() + t.width / 2; };
        EXPECT_EQ(centre(*first) > centre(*second), arabic);
        EXPECT_EQ(centre(*first) > w.width() * 0.75, arabic) << "the first key at " << centre(*first);
        // The note: one run, or on an Arabic desk its pieces, the symbol among them.
        ASSERT_NE(leftOut, texts.texts().cend()) << texts.all().join('|').toStdString();
        EXPECT_EQ(centre(*leftOut) < w.width() / 2.0, arabic) << "the note at " << centre(*leftOut);
    }
}
