// One FX document into the matrix and the strength ranking: the square rule of the grid, null
// against a missing change, the flash threshold, the strength scores, stable chip order, and
// which of the two keeps asking while hidden (the service's own log says).
#include <gtest/gtest.h>

#include <limits>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/tests/DataPanelTestKit.h"
#include "panels/xasset/CurrencyStrengthWindow.h"
#include "panels/xasset/FxMatrixWindow.h"
#include "selftest/FixedClock.h"

using namespace quorvane;
using namespace quorvane::paneltest;

namespace {

constexpr int64_t kFxNowMs = 1786492800000;

const char* const kG8[] = {"USD", "EUR", "JPY", "GBP", "CHF", "CAD", "AUD", "NZD"};

struct FxCell {
    QString base, quote;
    QJsonValue change; // Undefined: the key is left out
};

QByteArray fxDocument(const std::vector<FxCell>& cells, bool withStrengths = true) {
    QJsonArray array;
    for (const FxCell& c : cells) {
        QJsonObject o{{"base", c.base}, {"quote", c.quote}};
        if (!c.change.isUndefined())
            o.insert("change_pct", c.change);
        array.append(o);
    }
    QJsonArray strengths;
    if (withStrengths)
        for (int i = 0; i < 8; ++i)
            strengths.append(QJsonObject{{"currency", kG8[i]}, {"strength", 0.1 * (4 - i) + 0.05}, {"rank", i + 1}});
    return QJsonDocument(
               QJsonObject{
                   {"window_label", "1D"}, {"cells", array}, {"strengths", strengths}, {"as_of_ms", double(kFxNowMs)}})
        .toJson(QJsonDocument::Compact);
}

// k cells of the G8 grid in row-major order, each worth 0.1 + its index / 100 (none prints +0.00).
std::vector<FxCell> g8Cells(int k) {
    std::vector<FxCell> cells;
    for (int i = 0; i < k; ++i)
        cells.push_back({kG8[(i / 8) % 8], kG8[i % 8], QJsonValue(0.1 + double(i) / 100.0)});
    return cells;
}

class FxPanels : public ::testing::Test {
protected:
    void SetUp() override {
        applyTheme(Theme::Dark);
        fixedNowMsRef() = kFxNowMs;
    }
    void TearDown() override { fixedNowMsRef() = 0; }
    // Panels that are shown ask the service: a loopback one, never an outside host.
    BackendOnLoopback backend;
};

TEST_F(FxPanels, TheGridNeedsASquareOfCells) {
    struct Case {
        int cells;
        int currencies;
    };
    for (const Case c : {Case{64, 8}, Case{63, 0}, Case{65, 0}, Case{0, 0}, Case{1, 1}, Case{49, 7}}) {
        SCOPED_TRACE(c.cells);
        FxMatrixWindow matrix(nullptr);
        matrix.resize(900, 520);
        matrix.onFetched(fxDocument(g8Cells(c.cells)));
        EXPECT_EQ(matrix.currencies().size(), c.currencies);
        EXPECT_EQ(matrix.statusText(), QStringLiteral("LIVE")) << "strengths were read";
        EXPECT_EQ(paints(&matrix, QStringLiteral("Awaiting FX data...")), c.currencies == 0);
        EXPECT_EQ(paints(&matrix, QStringLiteral("BASE \\ QUOTE")), c.currencies > 0);
    }
    FxMatrixWindow matrix(nullptr);
    matrix.resize(900, 520);
    matrix.onFetched(fxDocument(g8Cells(64)));
    EXPECT_EQ(matrix.currencies(), QStringList({"USD", "EUR", "JPY", "GBP", "CHF", "CAD", "AUD", "NZD"}));
    ASSERT_EQ(matrix.matrix().size(), 64);
    EXPECT_DOUBLE_EQ(matrix.matrix().at(63), 0.73);
}

// Each cell names its pair: a reply whose rows or cells come in another order than row-major puts
// every change under its own base and quote, never under the pair whose place it took.
TEST_F(FxPanels, ACellIsPlacedByThePairItNames) {
    // The reference: each change is 0.1 + base index / 10 + quote index / 100, so a misplaced one
    // reads another pair's figure.
    const auto change = [](int base, int quote) { return 0.1 + base / 10.0 + quote / 100.0; };
    std::vector<FxCell> rowMajor;
    for (int b = 0; b < 8; ++b)
        for (int q = 0; q < 8; ++q)
            rowMajor.push_back({kG8[b], kG8[q], QJsonValue(change(b, q))});
    struct Case {
        const char* what;
        std::vector<FxCell> cells;
    };
    std::vector<FxCell> rowsSwapped = rowMajor; // JPY's row sent where EUR's belongs
    std::swap_ranges(rowsSwapped.begin() + 8, rowsSwapped.begin() + 16, rowsSwapped.begin() + 16);
    std::vector<FxCell> columnMajor;
    for (int q = 0; q < 8; ++q)
        for (int b = 0; b < 8; ++b)
            columnMajor.push_back(rowMajor[std::size_t(b * 8 + q)]);
    const Case cases[] = {{"row-major", rowMajor}, {"two rows swapped", rowsSwapped}, {"column-major", columnMajor}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FxMatrixWindow matrix(nullptr);
        matrix.resize(900, 520);
        matrix.onFetched(fxDocument(c.cells));
        ASSERT_EQ(matrix.currencies().size(), 8);
        ASSERT_EQ(matrix.matrix().size(), 64);
        for (int r = 0; r < 8; ++r)
            for (int col = 0; col < 8; ++col) {
                const int b = int(std::find(std::begin(kG8), std::end(kG8), matrix.currencies()[r]) - std::begin(kG8));
                const int q =
                    int(std::find(std::begin(kG8), std::end(kG8), matrix.currencies()[col]) - std::begin(kG8));
                ASSERT_LT(b, 8);
                ASSERT_LT(q, 8);
                EXPECT_DOUBLE_EQ(matrix.matrix().at(r * 8 + col), change(b, q))
                    << matrix.currencies()[r].toStdString() << "/" << matrix.currencies()[col].toStdString();
            }
    }
    // A pair sent twice keeps its first change; the pair it stood in for is a gap.
    std::vector<FxCell> twice = rowMajor;
    twice[2] = twice[1];
    FxMatrixWindow matrix(nullptr);
    matrix.onFetched(fxDocument(twice));
    ASSERT_EQ(matrix.currencies().size(), 8);
    const auto at = [&matrix](const char* base, const char* quote) {
        const qsizetype b = matrix.currencies().indexOf(QLatin1String(base));
        const qsizetype q = matrix.currencies().indexOf(QLatin1String(quote));
        return matrix.matrix().at(b * 8 + q);
    };
    EXPECT_DOUBLE_EQ(at("USD", "EUR"), change(0, 1));
    EXPECT_TRUE(std::isnan(at("USD", "JPY")));
    EXPECT_DOUBLE_EQ(at("USD", "GBP"), change(0, 3));
    EXPECT_DOUBLE_EQ(at("JPY", "USD"), change(2, 0));
}

// A change the service did not send (null, the key left out, a text) is no change: its cell reads
// the gap as the strength panel leaves it out of its mean, never a measured +0.00.
TEST_F(FxPanels, NullMissingOrTextChangeIsNoValue) {
    std::vector<FxCell> cells = g8Cells(64);
    cells[1].change = QJsonValue(QJsonValue::Null);      // USD/EUR: no print
    cells[2].change = QJsonValue(QJsonValue::Undefined); // USD/JPY: no key
    cells[3].change = QJsonValue(QStringLiteral("n/a")); // USD/GBP: a text
    FxMatrixWindow matrix(nullptr);
    matrix.resize(900, 520);
    matrix.onFetched(fxDocument(cells));
    EXPECT_TRUE(std::isnan(matrix.matrix().at(1)));
    EXPECT_TRUE(std::isnan(matrix.matrix().at(2)));
    EXPECT_TRUE(std::isnan(matrix.matrix().at(3)));
    const testing_support::RecordedTexts texts = recordedTexts(&matrix);
    int dashes = 0, zeros = 0;
    for (const testing_support::RecordedText& t : texts.texts()) {
        dashes += t.text == QLatin1String("-") ? 1 : 0;
        zeros += t.text == QLatin1String("+0.00") ? 1 : 0;
    }
    EXPECT_EQ(dashes, 3) << "the null, the missing key and the text";
    EXPECT_EQ(zeros, 0) << "no cell was measured at 0; the diagonal shows nothing";

    // The strength panel counts a cell only when its change is a number.
    CurrencyStrengthWindow strength(nullptr);
    std::vector<FxCell> usd = {{"USD", "EUR", QJsonValue(QJsonValue::Null)},
                               {"USD", "JPY", QJsonValue(QJsonValue::Undefined)},
                               {"USD", "GBP", QJsonValue(QStringLiteral("0.9"))},
                               {"USD", "CHF", QJsonValue(-0.2)},
                               {"EUR", "USD", QJsonValue(0.4)}};
    strength.onFetched(fxDocument(usd));
    ASSERT_EQ(strength.rows().size(), 2);
    EXPECT_EQ(strength.rows().at(0).currency, QStringLiteral("EUR"));
    EXPECT_DOUBLE_EQ(strength.rows().at(1).score, -50.0) << "USD's mean is its one numeric cell";
}

TEST_F(FxPanels, ACellFlashesWhenItMovesMoreThanAMillionth) {
    std::vector<FxCell> cells = g8Cells(64);
    FxMatrixWindow matrix(nullptr);
    cells[9].change = 0.1234; // EUR/EUR sits on the diagonal; use EUR/JPY
    cells[10].change = 0.1234;
    matrix.onFetched(fxDocument(cells));
    EXPECT_FALSE(matrix.flashes().anyRecorded()) << "a first reply has nothing to compare";
    EXPECT_FALSE(matrix.flashes().timerActive());

    cells[10].change = 0.1236;
    matrix.onFetched(fxDocument(cells));
    EXPECT_TRUE(matrix.flashes().flashing(10, kFxNowMs));
    EXPECT_EQ(matrix.flashes().direction(10), +1);
    EXPECT_TRUE(matrix.flashes().timerActive());
    EXPECT_FALSE(matrix.flashes().flashing(11, kFxNowMs)) << "an unchanged cell";

    fixedNowMsRef() = kFxNowMs + 1000;
    cells[10].change = 0.1236 + 5e-7;
    matrix.onFetched(fxDocument(cells));
    EXPECT_FALSE(matrix.flashes().flashing(10, kFxNowMs + 1000)) << "below the threshold";
    cells[10].change = 0.1200;
    matrix.onFetched(fxDocument(cells));
    EXPECT_TRUE(matrix.flashes().flashing(10, kFxNowMs + 1000));
    EXPECT_EQ(matrix.flashes().direction(10), -1);
}

// The title with its window and the strongest-pair footer are translations with data filled
// in: each is painted in the trader's language and never looked up again as if English.
TEST_F(FxPanels, TheStrengthRankingReadsInTheTradersLanguage) {
    const QString misses = backend.sandbox.path(QStringLiteral("misses.txt"));
    backend.sandbox.setEnv("QUORVANE_I18N_MISSES", misses.toUtf8());
    i18n_testing::resetProcessState();
    setCurrentLocale(QStringLiteral("fr"));
    {
        CurrencyStrengthWindow strength(nullptr);
        strength.resize(520, 400);
        strength.onFetched(fxDocument({{"EUR", "USD", QJsonValue(0.40)}, {"USD", "EUR", QJsonValue(-0.40)}}));
        const QStringList texts = paintedTexts(&strength);
        const QString footer = tr_("strongest pair %1/%2  (long %1 / short %2)").arg("EUR", "USD");
        ASSERT_NE(footer, QStringLiteral("strongest pair EUR/USD  (long EUR / short USD)")) << "the row is French";
        EXPECT_TRUE(paints(&strength, footer)) << texts.join('|').toStdString();
        EXPECT_FALSE(paints(&strength, QStringLiteral("strongest pair"))) << texts.join('|').toStdString();
        EXPECT_TRUE(paints(&strength, tr_("CURRENCY STRENGTH%1").arg(QStringLiteral(" - 1D"))))
            << texts.join('|').toStdString();
        EXPECT_EQ(testkit::Sandbox::readFile(misses).toStdString(), std::string()) << "looked up without a row";
    }
    setCurrentLocale(QStringLiteral("en"));
    i18n_testing::resetProcessState();
}

TEST_F(FxPanels, StrengthScoresAreMeansScaledToOneHundred) {
    CurrencyStrengthWindow strength(nullptr);
    strength.resize(520, 400);
    strength.onFetched(fxDocument(
        {{"EUR", "USD", QJsonValue(0.40)}, {"EUR", "JPY", QJsonValue(0.20)}, {"USD", "JPY", QJsonValue(-0.10)}}));
    ASSERT_EQ(strength.rows().size(), 2) << "JPY is never a base";
    EXPECT_EQ(strength.rows().at(0).currency, QStringLiteral("EUR"));
    EXPECT_DOUBLE_EQ(strength.rows().at(0).score, 100.0);
    EXPECT_EQ(strength.rows().at(1).currency, QStringLiteral("USD"));
    EXPECT_NEAR(strength.rows().at(1).score, -33.333, 0.001);
    EXPECT_TRUE(paints(&strength, QStringLiteral("+100")));
    EXPECT_TRUE(paints(&strength, QStringLiteral("-33")));
    EXPECT_TRUE(paints(&strength, QStringLiteral("strongest pair EUR/USD")));

    // The grid's diagonal, each currency against itself at 0, is no cross rate: with it EUR's
    // mean of two crosses and USD's of one were pulled to 0 unevenly, USD reading -25, not -33.
    strength.onFetched(fxDocument({{"EUR", "EUR", QJsonValue(0.0)},
                                   {"EUR", "USD", QJsonValue(0.40)},
                                   {"EUR", "JPY", QJsonValue(0.20)},
                                   {"USD", "USD", QJsonValue(0.0)},
                                   {"USD", "JPY", QJsonValue(-0.10)}}));
    ASSERT_EQ(strength.rows().size(), 2);
    EXPECT_DOUBLE_EQ(strength.rows().at(0).score, 100.0);
    EXPECT_NEAR(strength.rows().at(1).score, -33.333, 0.001);

    // All means zero: every score 0, muted.
    strength.onFetched(fxDocument({{"EUR", "USD", QJsonValue(0.0)}, {"USD", "EUR", QJsonValue(0.0)}}));
    for (const CurrencyStrengthWindow::Row& row : strength.rows())
        EXPECT_EQ(row.score, 0.0);
    const testing_support::RecordedText* zero = recordedTexts(&strength).find(QStringLiteral("0"));
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->colour, kTextMuted);

    // Half a point does not flash; a whole one does, in its direction.
    CurrencyStrengthWindow moves(nullptr);
    const auto scores = [&](double eur, double usd) {
        moves.onFetched(fxDocument({{"EUR", "USD", QJsonValue(eur)}, {"USD", "EUR", QJsonValue(usd)}}));
    };
    scores(1.0, 0.40);  // EUR +100, USD +40
    scores(1.0, 0.404); // USD +40.4
    EXPECT_FALSE(moves.flashes().flashing(QStringLiteral("USD"), kFxNowMs));
    scores(1.0, 0.41); // USD +41
    EXPECT_TRUE(moves.flashes().flashing(QStringLiteral("USD"), kFxNowMs));
    EXPECT_EQ(moves.flashes().direction(QStringLiteral("USD")), +1);
}

// Finite changes whose sum is not finite (two cells of 1e308) still give finite scores within
// ±100: the panel never paints "+nan" or "+inf", and a stamp no clock holds is no stamp.
TEST_F(FxPanels, StrengthScoresStayFiniteWhenTheChangesOverflow) {
    struct Case {
        const char* name;
        std::vector<FxCell> cells;
        const char* top;
    };
    const double huge = 1e308;
    const Case cases[] = {
        {"two of 1e308", {{"EUR", "USD", QJsonValue(huge)}, {"EUR", "JPY", QJsonValue(huge)}}, "+100"},
        {"1e308 against -1e308",
         {{"EUR", "USD", QJsonValue(huge)}, {"EUR", "JPY", QJsonValue(-huge)}, {"USD", "EUR", QJsonValue(-huge)}},
         "0"},
        {"the largest double, twice and a small one",
         {{"GBP", "USD", QJsonValue(std::numeric_limits<double>::max())},
          {"GBP", "JPY", QJsonValue(std::numeric_limits<double>::max())},
          {"USD", "GBP", QJsonValue(1e-300)}},
         "+100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurrencyStrengthWindow strength(nullptr);
        strength.resize(520, 400);
        QByteArray doc = fxDocument(c.cells);
        ASSERT_TRUE(doc.contains("1786492800000"));
        doc.replace("1786492800000", "1e300");
        strength.onFetched(doc);
        ASSERT_FALSE(strength.rows().isEmpty());
        for (const CurrencyStrengthWindow::Row& row : strength.rows())
            EXPECT_TRUE(std::isfinite(row.score) && std::fabs(row.score) <= 100.0) << row.currency.toStdString();
        const QString painted = paintedTexts(&strength).join(QLatin1Char('|'));
        EXPECT_FALSE(painted.contains(QLatin1String("nan"), Qt::CaseInsensitive)) << painted.toStdString();
        EXPECT_FALSE(painted.contains(QLatin1String("inf"), Qt::CaseInsensitive)) << painted.toStdString();
        EXPECT_TRUE(paints(&strength, QLatin1String(c.top))) << painted.toStdString();
    }
}

TEST_F(FxPanels, ChipsOfEqualRankKeepTheReplysOrder) {
    FxMatrixWindow matrix(nullptr);
    QJsonArray strengths;
    const char* const codes[] = {"NZD", "AUD", "USD", "EUR", "CAD"};
    const int ranks[] = {3, 1, 3, 2, 3};
    for (int i = 0; i < 5; ++i)
        strengths.append(QJsonObject{{"currency", codes[i]}, {"strength", 0.0}, {"rank", ranks[i]}});
    strengths.append(QJsonObject{{"currency", ""}, {"strength", 9.0}, {"rank", 0}});
    matrix.onFetched(QJsonDocument(QJsonObject{{"strengths", strengths}, {"cells", QJsonArray()}}).toJson());
    QStringList order;
    for (const FxMatrixWindow::Strength& s : matrix.chipOrder())
        order << s.currency;
    EXPECT_EQ(order, QStringList({"AUD", "EUR", "NZD", "USD", "CAD"}));
}

// A strength chip whose strength the service did not send (left out, null, a text) shows the
// missing mark and no bar, never "+0.00"; one without a rank shows its currency alone after the
// ranked chips, never as rank "0" ahead of the strongest.
TEST_F(FxPanels, AChipWithoutItsStrengthOrRankReadsMissing) {
    const QJsonValue gaps[] = {QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Null),
                               QJsonValue(QStringLiteral("n/a"))};
    for (const QJsonValue& gap : gaps) {
        SCOPED_TRACE(QJsonDocument(QJsonArray{gap}).toJson(QJsonDocument::Compact).toStdString());
        QJsonObject doc = QJsonDocument::fromJson(fxDocument(g8Cells(64))).object();
        QJsonArray strengths = doc.value("strengths").toArray();
        QJsonObject usd = strengths.at(0).toObject();
        QJsonObject nzd = strengths.at(7).toObject();
        usd.remove("strength");
        nzd.remove("rank");
        if (!gap.isUndefined()) {
            usd.insert("strength", gap);
            nzd.insert("rank", gap);
        }
        strengths.replace(0, usd);
        strengths.replace(7, nzd);
        doc.insert("strengths", strengths);
        FxMatrixWindow matrix(nullptr);
        matrix.resize(720, 440);
        matrix.onFetched(QJsonDocument(doc).toJson(QJsonDocument::Compact));
        const QStringList texts = paintedTexts(&matrix);
        EXPECT_TRUE(texts.contains(QStringLiteral("\u2014"))) << texts.join('|').toStdString();
        EXPECT_FALSE(texts.contains(QStringLiteral("+0.00"))) << texts.join('|').toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("NZD")));
        EXPECT_FALSE(texts.contains(QStringLiteral("0 NZD")));
        EXPECT_EQ(matrix.chipOrder().constLast().currency, QStringLiteral("NZD"));
    }
}

TEST_F(FxPanels, OnlyTheStrengthPanelAsksWhileHidden) {
    ASSERT_TRUE(backend.started);
    const QString path = QString::fromLatin1(FxMatrixWindow::kPath);
    backend.service.setReply(path, testkit::HttpReply::json(fxDocument(g8Cells(64))));
    FxMatrixWindow matrix(nullptr);
    EXPECT_FALSE(paneltest::requestOnTheWire(&matrix)) << "the hidden matrix asks nothing at construction";
    CurrencyStrengthWindow strength(nullptr);
    EXPECT_TRUE(paneltest::requestOnTheWire(&strength)) << "the hidden strength panel asks at once";
    ASSERT_TRUE(backend.service.waitForRequests(1));
    // The matrix's minute tick while hidden sends nothing; the strength panel's sixtieth
    // second does, and not one before it.
    matrix.refresh();
    EXPECT_FALSE(paneltest::requestOnTheWire(&matrix));
    ASSERT_TRUE(paneltest::answered(&strength));
    for (int second = 0; second < 59; ++second)
        strength.tick();
    EXPECT_FALSE(paneltest::requestOnTheWire(&strength)) << "59 seconds are not a minute";
    strength.tick();
    EXPECT_TRUE(paneltest::requestOnTheWire(&strength));
    ASSERT_TRUE(backend.service.waitForRequests(2));
    ASSERT_TRUE(paneltest::answered(&strength));
    EXPECT_EQ(backend.service.requestsFor(path).size(), 2) << "the strength panel's two, none of the matrix's";
    EXPECT_TRUE(matrix.refreshTimerActive()) << "the matrix's timer keeps running while hidden";
    // Shown, the matrix asks at once.
    matrix.show();
    ASSERT_TRUE(backend.service.waitForRequests(3));
}

} // namespace
