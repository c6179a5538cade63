// The country boards that ask at construction and on their timer: leading indicators (colours by
// the number, not its text; the footer's date follows every good reply; whole rows only),
// confidence (an empty object is no answer; absent readings), release surprises (its columns, the
// z colours, category headings at each change), the chokepoint monitor and the Brazil consensus
// (no flash on the first reply, the direction of a change, the flash timer stopping; the GDP row's
// heat reversed).
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <functional>
#include <memory>

#include "panels/economy/BrazilFocusWindow.h"
#include "panels/economy/ChokepointMonitorWindow.h"
#include "panels/economy/ConfidenceHeatmapWindow.h"
#include "panels/economy/EconSurpriseWindow.h"
#include "panels/economy/OecdCliWindow.h"
#include "panels/economy/pulse.h"
#include "EconomyTestKit.h"
#include "LocalZone.h"
#include "PaintedCaptionFit.h"
#include "core/DeskDay.h"
#include "panels/rates/tests/RatesTestKit.h"
#include "panels/tests/DataPanelTestKit.h"
#include "core/Translation.h"
#include "render/dense.h"

using namespace quorvane;
using namespace quorvane::paneltest;
using namespace quorvane::ratestest;
using namespace quorvane::economytest;
using quorvane::testing_support::RecordedText;
using quorvane::testing_support::RecordedTexts;

namespace {

QJsonObject cliRow(const QString& country, QJsonValue cli, double change, const QString& date = {}) {
    QJsonObject o{{"country", country}, {"change", change}};
    if (!cli.isUndefined())
        o.insert("cli", cli);
    if (!date.isEmpty())
        o.insert("date", date);
    return o;
}

QByteArray rowsDoc(const char* key, const QJsonArray& rows, QJsonObject extra = {}) {
    extra.insert(QLatin1String(key), rows);
    return doc(extra);
}

QJsonObject strait(const char* name, double transits) {
    return QJsonObject{{"name", name}, {"transits", transits}, {"pct_vs_avg", 5}, {"capacity_dwt", 1.2e6},
                       {"tanker", 2},  {"container", 1},       {"dry_bulk", 1}};
}

QJsonObject focusRow(const char* label, std::initializer_list<double> values, const char* unit = "%") {
    QJsonObject byYear;
    int year = 2026;
    for (double v : values)
        byYear.insert(QString::number(year++), v);
    return QJsonObject{{"label", label}, {"unit", unit}, {"values", byYear}};
}

QJsonObject focus(const QJsonArray& rows, int years = 3) {
    QJsonArray y;
    for (int k = 0; k < years; ++k)
        y.append(QString::number(2026 + k));
    return QJsonObject{{"years", y}, {"n", 35}, {"as_of", "2026-08-07"}, {"rows", rows}};
}

} // namespace

class EconomyBoards : public RatesPanel {};

TEST_F(EconomyBoards, LeadingIndicatorsColourTheNumberAndDateEveryReply) {
    struct Case {
        QJsonObject row;
        QString cliText;
        QColor cliColour;
        QString changeText;
        QColor changeColour;
    };
    const Case cases[] = {
        {cliRow("A", 100, 0.001), "100.0", kLong, "+0.00", kTextMuted},
        // A change that reads 0.00 is no rise or fall, in its sign or its colour.
        {cliRow("A", 99.96, 0.0011), "100.0", kShort, "+0.00", kTextMuted},
        {cliRow("A", QJsonValue(), -0.0011), "\u2014", kTextMuted, "+0.00", kTextMuted},
        {cliRow("A", 100.2, 0.012), "100.2", kLong, "+0.01", kLong},
        {cliRow("A", 99.8, -0.012), "99.8", kShort, "-0.01", kShort},
    };
    for (const Case& c : cases) {
        OecdCliWindow panel(nullptr);
        panel.resize(400, 300);
        panel.onFetched(rowsDoc("rows", {c.row}));
        const RecordedTexts texts = recordedTexts(&panel);
        EXPECT_TRUE(sameColour(colourOf(texts, c.cliText), c.cliColour)) << c.cliText.toStdString();
        EXPECT_TRUE(sameColour(colourOf(texts, c.changeText), c.changeColour)) << c.changeText.toStdString();
    }

    // The date of the latest reply, from its first row that carries one.
    OecdCliWindow panel(nullptr);
    panel.resize(400, 300);
    panel.onFetched(rowsDoc("rows", {cliRow("US", 100.4, 0.1, "2024-05"), cliRow("JP", 99.2, -0.1, "2024-05")}));
    EXPECT_TRUE(paints(&panel, QStringLiteral("CLI \u00b7 100 = trend \u00b7 2024-05")));
    panel.onFetched(rowsDoc("rows", {cliRow("US", 100.5, 0.1), cliRow("JP", 99.3, 0.1, "2024-06")}));
    EXPECT_EQ(panel.asOfDate(), "2024-06");
    EXPECT_TRUE(paints(&panel, QStringLiteral("CLI \u00b7 100 = trend \u00b7 2024-06")))
        << "a month-old date is not stamped on this month's rows";
    panel.onFetched(rowsDoc("rows", {cliRow("US", 100.5, 0.1)}));
    EXPECT_TRUE(paints(&panel, QStringLiteral("CLI \u00b7 100 = trend \u00b7 \u2014"))) << "a reply without a date";

    // Whole rows only: at 300 pixels the rows whose tops stay at or above 265, 0 to 11.
    QJsonArray many;
    for (int i = 0; i < 20; ++i)
        many.append(cliRow(QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')), 100, 0));
    panel.onFetched(rowsDoc("rows", many));
    const RecordedTexts texts = recordedTexts(&panel);
    EXPECT_TRUE(texts.contains("C11"));
    EXPECT_FALSE(texts.contains("C12"));

    // An empty document is an answer with nothing in it; a failure keeps the rows.
    OecdCliWindow empty(nullptr);
    empty.resize(400, 300);
    empty.onFetched("{}");
    EXPECT_EQ(empty.statusText(), "NO DATA");
    EXPECT_TRUE(paints(&empty, QStringLiteral("Awaiting data\u2026")));
    empty.onFetchFailed("Connection refused");
    EXPECT_EQ(empty.statusText(), QStringLiteral("OFFLINE \u2014 Connection refused"));
    EXPECT_EQ(countOf(recordedTexts(&empty), empty.statusText()), 2) << "in the header and as the note";
    EXPECT_FALSE(paints(&empty, "100 = trend")) << "no footer";
    panel.onFetchFailed("bad json");
    EXPECT_EQ(panel.statusText(), QStringLiteral("STALE \u2014 bad json"));
    EXPECT_TRUE(paints(&panel, "C11"));
}

TEST_F(EconomyBoards, ConfidenceReadsItsCellsAndRefusesAnEmptyObject) {
    ConfidenceHeatmapWindow panel(nullptr);
    panel.resize(700, 400);
    panel.onFetched("{}");
    EXPECT_EQ(panel.lastError(), "bad json");
    EXPECT_EQ(panel.statusText(), "OFFLINE");
    EXPECT_TRUE(paints(&panel, "Couldn't reach the confidence feed"));

    const QJsonArray rows{
        QJsonObject{{"country", "Germany"}, {"bci", 104.5}, {"bci_chg", -0.3}, {"cci", 100}, {"cci_chg", 0}},
        QJsonObject{{"country", "France"}, {"bci", "98.0"}, {"cci", 101}},
        QJsonObject{{"country", ""}, {"bci", 50}},
        QJsonObject{{"country", "Italy"}, {"bci", 95.5}},
    };
    panel.onFetched(rowsDoc("rows", rows));
    ASSERT_EQ(panel.rows().size(), 3);
    EXPECT_DOUBLE_EQ(panel.averageBusinessConfidence(), 100.0) << "a bci sent as text does not count";
    const RecordedTexts texts = recordedTexts(&panel);
    EXPECT_TRUE(sameColour(colourOf(texts, "100.0"), kLong)) << "exactly 100 is at trend";
    EXPECT_TRUE(texts.says(QStringLiteral("104.5 \u2193")));
    EXPECT_TRUE(texts.says(QStringLiteral("100.0 \u2191")));
    EXPECT_TRUE(texts.contains("101.0")) << "no change, no arrow";
    EXPECT_TRUE(sameColour(colourOf(texts, pulse::dash()), kTextMuted));
    EXPECT_TRUE(texts.says("above blue / below red")) << texts.all().join('|').toStdString();
    EXPECT_FALSE(texts.says("below red \u00b7"));

    // The top of the heat scale for 104.5 (clamped), its middle for 100.
    const QImage image = picture(&panel);
    const RecordedText* germany = texts.find("Germany");
    ASSERT_NE(germany, nullptr);
    const int y = int(germany->pos.y()) - 3;
    const QRgb hot = image.pixel(panel.width() - 1 - 147, y);
    EXPECT_TRUE(nearColour(hot, QColor(0x16, 0x32, 0x5e), 12)) << std::hex << hot;
    const QRgb middle = image.pixel(panel.width() - 1 - 77, y);
    EXPECT_TRUE(nearColour(middle, QColor(0x12, 0x12, 0x16), 12)) << std::hex << middle;

    // A failure keeps the cells, and the header says STALE.
    panel.onFetchFailed("timeout");
    EXPECT_EQ(panel.statusText(), "STALE");
    EXPECT_TRUE(paints(&panel, "Germany"));
    EXPECT_TRUE(paints(&panel, "STALE"));
    // No numeric bci at all: the headline is unknown, the missing mark in the muted colour, never
    // a reading of 0.0 below trend.
    panel.onFetched(rowsDoc("rows", {QJsonObject{{"country", "Spain"}, {"bci", "x"}}}, {{"as_of", "2026-07"}}));
    const RecordedTexts none = recordedTexts(&panel);
    EXPECT_FALSE(none.contains(QStringLiteral("0.0")));
    EXPECT_TRUE(sameColour(colourOf(none, "\u2014"), kTextMuted));
    EXPECT_TRUE(none.says(QStringLiteral("below red \u00b7 2026-07")));
}

TEST_F(EconomyBoards, SurprisesUnderTheirCategoryHeadings) {
    const EconSurpriseWindow::Columns narrow = EconSurpriseWindow::columnsAt(330);
    EXPECT_EQ(std::tuple(narrow.actualLeft, narrow.actualRight, narrow.expectedLeft, narrow.expectedRight, narrow.zLeft,
                         narrow.zRight),
              std::tuple(132, 188, 194, 250, 256, 312));
    const EconSurpriseWindow::Columns wide = EconSurpriseWindow::columnsAt(500);
    EXPECT_EQ(std::tuple(wide.releaseRight, wide.actualLeft, wide.actualRight, wide.expectedLeft, wide.expectedRight,
                         wide.zLeft, wide.zRight),
              std::tuple(157, 162, 264, 270, 372, 378, 480));
    EXPECT_TRUE(sameColour(EconSurpriseWindow::zColour(0.25), kTextPrimary));
    EXPECT_TRUE(sameColour(EconSurpriseWindow::zColour(0.26), kLong));
    EXPECT_TRUE(sameColour(EconSurpriseWindow::zColour(-0.26), kShort));

    const auto release = [](const char* label, const char* category, QJsonValue actual, const char* units = "%") {
        QJsonObject o{
            {"label", label}, {"category", category}, {"units", units}, {"expected", 3.0}, {"z_surprise", -1.5}};
        if (!actual.isUndefined())
            o.insert("actual", actual);
        return o;
    };
    EconSurpriseWindow panel(nullptr);
    panel.resize(500, 400);
    panel.onFetched(rowsDoc("rows",
                            {release("First", "", 3.2), release("CPI", "A", 3.2), release("PPI", "A", QJsonValue()),
                             release("Retail", "B", 1), release("Claims", "A", 2)},
                            {{"aggregate_z", 0.26}, {"regime", "HOT"}, {"biggest_beat_label", "CPI"}}));
    const RecordedTexts texts = recordedTexts(&panel);
    EXPECT_EQ(countOf(texts, "A"), 2) << "a heading at each change of category";
    EXPECT_EQ(countOf(texts, "B"), 1);
    EXPECT_TRUE(texts.contains("3.20%"));
    EXPECT_TRUE(sameColour(colourOf(texts, "-1.50"), kShort));
    EXPECT_TRUE(sameColour(colourOf(texts, "+0.26"), kLong));
    EXPECT_TRUE(sameColour(colourOf(texts, "HOT"), kLong));
    EXPECT_TRUE(texts.contains(pulse::dash())) << "no actual, whatever the units";
    EXPECT_TRUE(texts.says("top beat CPI"));
    const RecordedText* heading = texts.find("Release");
    ASSERT_NE(heading, nullptr);
    EXPECT_GT(heading->pos.y(), 84);

    EconSurpriseWindow plain(nullptr);
    plain.resize(500, 400);
    plain.onFetched(rowsDoc("rows", {release("CPI", "A", 3.2)}));
    const RecordedTexts bare = recordedTexts(&plain);
    ASSERT_NE(bare.find("Release"), nullptr);
    EXPECT_LT(bare.find("Release")->pos.y(), 50) << "no aggregate: the headings start at y 34";
    EXPECT_FALSE(bare.says("aggregate surprise z"));
    EXPECT_TRUE(bare.says("actual vs trailing-mean expectation"));
    plain.onFetchFailed("Host not found");
    EXPECT_EQ(plain.statusText(), QStringLiteral("STALE \u2014 Host not found"));
    EXPECT_TRUE(paints(&plain, "3.20%"));

    EconSurpriseWindow empty(nullptr);
    empty.resize(500, 400);
    empty.onFetched(doc(QJsonObject{{"aggregate_z", 1.0}}));
    EXPECT_EQ(empty.statusText(), "NO DATA");
    EXPECT_TRUE(paints(&empty, QStringLiteral("Awaiting releases\u2026")));
    EXPECT_FALSE(paints(&empty, "+1.00")) << "no headline without rows";
}

// The regime and the categories are the service's words: painted in the trader's language with
// the rows the terminal ships, and a longer regime word stays in its box at the narrowest width.
TEST_F(EconomyBoards, TheServicesRegimeAndCategoriesReadInTheTradersLanguage) {
    const QByteArray reply = rowsDoc("rows",
                                     {QJsonObject{{"label", "Nonfarm payrolls"},
                                                  {"category", "Labor"},
                                                  {"units", "K"},
                                                  {"actual", 185},
                                                  {"expected", 170},
                                                  {"z_surprise", 0.4}}},
                                     {{"aggregate_z", 0.4}, {"regime", "RUNNING HOT"}});
    struct Case {
        const char* code;
        const char* regime;
        const char* category;
    };
    const Case cases[] = {{"ja", "上振れ基調", "雇用"},
                          {"es", "SOBRE LO ESPERADO", "Empleo"},
                          {"fr", "MIEUX QU'ATTENDU", "Emploi"},
                          {"de", "ÜBER ERWARTUNG", "Arbeitsmarkt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        sandbox.setEnv("QUORVANE_LOCALE", {});
        i18n_testing::resetProcessState();
        setCurrentLocale(QString::fromLatin1(c.code));
        EconSurpriseWindow panel(nullptr);
        panel.resize(panel.minimumSize());
        panel.onFetched(reply);
        const RecordedTexts texts = recordedTexts(&panel);
        setCurrentLocale(QStringLiteral("en"));
        i18n_testing::resetProcessState();
        // Text layout splits Japanese into runs by script; a Latin word is one run to measure.
        EXPECT_TRUE(texts.says(QString::fromUtf8(c.regime))) << texts.all().join(QLatin1Char('|')).toStdString();
        if (const RecordedText* regime = texts.find(QString::fromUtf8(c.regime)))
            EXPECT_LE(regime->pos.x() + regime->width, panel.width() - 11 + 1.0) << "the regime stays in its box";
        else
            EXPECT_STREQ(c.code, "ja") << "a Latin regime is painted as one run";
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.category)));
    }
}

TEST_F(EconomyBoards, AChokepointFlashesWhenItsTransitsMove) {
    ChokepointMonitorWindow panel(nullptr);
    panel.resize(736, 400);
    const QString today = QDateTime::fromMSecsSinceEpoch(kNowMs).date().toString("yyyy-MM-dd");
    panel.onFetched(
        rowsDoc("chokepoints", {strait("Suez Canal", 40), strait("Panama Canal", 30)}, {{"as_of_date", today}}));
    EXPECT_EQ(panel.statusText(), "LIVE");
    EXPECT_FALSE(panel.flashes().anyRecorded()) << "the first document never flashes";
    EXPECT_FALSE(panel.flashes().timerActive());

    panel.onFetched(rowsDoc("chokepoints", {strait("Suez Canal", 43), strait("Panama Canal", 30 + 1e-10)},
                            {{"as_of_date", today}}));
    EXPECT_TRUE(panel.flashes().flashing("Suez Canal", kNowMs));
    EXPECT_EQ(panel.flashes().direction("Suez Canal"), +1);
    EXPECT_FALSE(panel.flashes().flashing("Panama Canal", kNowMs)) << "a change under 1e-9 does not flash";
    EXPECT_TRUE(panel.flashes().timerActive());
    panel.onFetched(rowsDoc("chokepoints", {strait("Suez Canal", 41)}, {{"as_of_date", today}}));
    EXPECT_EQ(panel.flashes().direction("Suez Canal"), -1);

    // Past the flash's end the next tick repaints once more and stops the timer.
    fixedNowMsRef() = kNowMs + 200;
    const_cast<FlashTable<QString>&>(panel.flashes()).tick();
    EXPECT_FALSE(panel.flashes().timerActive());
    fixedNowMsRef() = kNowMs;

    // The status follows the date of the data, counted on the desk's day (New York's Wednesday
    // morning), also on a machine in Auckland whose date is already Thursday.
    const QDate day = deskDateOf(kNowMs);
    for (const char* zone : {"Pacific/Auckland", "UTC"}) {
        const testkit::LocalZone machine(zone);
        for (const auto& [date, status] :
             {std::pair{day.toString("yyyy-MM-dd"), QStringLiteral("LIVE")},
              std::pair{day.addDays(-1).toString("yyyy-MM-dd"), QStringLiteral("LIVE")},
              std::pair{day.addDays(-2).toString("yyyy-MM-dd"), "AS OF " + day.addDays(-2).toString("yyyy-MM-dd")},
              std::pair{day.addDays(1).toString("yyyy-MM-dd"), "AS OF " + day.addDays(1).toString("yyyy-MM-dd")},
              std::pair{day.toString("dd/MM/yyyy"), "AS OF " + day.toString("dd/MM/yyyy")},
              std::pair{QString(), QStringLiteral("AS OF ")}})
            EXPECT_EQ(ChokepointMonitorWindow::statusForDate(date, kNowMs), status) << zone << " " << date.toStdString();
    }

    // The cargo bar: 2 : 1 : 1 over 300 pixels at 736 wide, ending at 721.
    ChokepointMonitorWindow::Row mix;
    mix.tanker = 2;
    mix.container = 1;
    mix.dryBulk = 1;
    const ChokepointMonitorWindow::CargoBar bar = ChokepointMonitorWindow::cargoBar(mix, 736);
    EXPECT_TRUE(bar.drawn);
    EXPECT_EQ(std::tuple(bar.tanker, bar.container, bar.bulk), std::tuple(150, 75, 75));
    const QImage image = picture(&panel);
    const RecordedTexts texts = recordedTexts(&panel);
    const int y = int(texts.find("Suez Canal")->pos.y()) - 3;
    EXPECT_TRUE(nearColour(image.pixel(721, y), kChart5, 30));
    EXPECT_FALSE(nearColour(image.pixel(722, y), kChart5, 30));
    EXPECT_FALSE(ChokepointMonitorWindow::cargoBar(ChokepointMonitorWindow::Row{}, 736).drawn);
    EXPECT_FALSE(ChokepointMonitorWindow::cargoBar(mix, 442).drawn);

    panel.onFetchFailed("Server replied: Bad Gateway");
    EXPECT_EQ(panel.statusText(), QStringLiteral("STALE \u2014 Server replied: Bad Gateway"));
    EXPECT_TRUE(paints(&panel, "Suez Canal"));
    ChokepointMonitorWindow empty(nullptr);
    empty.resize(736, 400);
    empty.onFetched("{}");
    EXPECT_EQ(empty.statusText(), "NO DATA");
    EXPECT_TRUE(paints(&empty, "Awaiting transit data..."));
    empty.onFetchFailed("refused");
    EXPECT_TRUE(paints(&empty, QStringLiteral("OFFLINE \u2014 refused")));
}

// A figure a board's feed lacks (null, or sent as a text) reads a dash, never a 0 that says
// something: a strait with 0 transits is closed, a release with an expected 0.00 beat or missed a
// consensus nobody made, a leading indicator of 0.0 is the deepest contraction on a scale about 100.
TEST_F(EconomyBoards, AFigureTheFeedLacksIsADashNotZero) {
    QJsonObject closed = strait("Strait of Hormuz", 0);
    closed.insert("transits", QJsonValue::Null);
    QJsonObject unforecast{{"label", "Factory Orders"}, {"category", "A"}, {"units", "%"}, {"actual", 1.2},
                           {"expected", "n/a"}, {"z_surprise", 0.4}};
    struct Case {
        const char* name;
        std::function<QWidget*()> make;
        const char* path;
        QByteArray body;
        const char* zero;   // what the missing figure read as
        const char* kept;   // a figure of the same row the feed did send
    };
    const QString today = QDateTime::fromMSecsSinceEpoch(kNowMs).date().toString("yyyy-MM-dd");
    const Case cases[] = {
        {"chokepoints", [] { return new ChokepointMonitorWindow(nullptr); }, ChokepointMonitorWindow::kPath,
         rowsDoc("chokepoints", {closed, strait("Suez Canal", 40)}, {{"as_of_date", today}}), "0", "40"},
        {"surprises", [] { return new EconSurpriseWindow(nullptr); }, EconSurpriseWindow::kPath,
         rowsDoc("rows", {unforecast}, {{"aggregate_z", 0.4}, {"regime", "HOT"}}), "0.00", "1.20%"},
        {"leading indicators", [] { return new OecdCliWindow(nullptr); }, OecdCliWindow::kPath,
         rowsDoc("rows", {cliRow("DE", QStringLiteral("n/a"), 0.12), cliRow("US", 100.4, 0.1)}), "0.0", "+0.12"},
        // No country's business reading: the headline average is unknown, not 0.0.
        {"confidence", [] { return new ConfidenceHeatmapWindow(nullptr); }, ConfidenceHeatmapWindow::kPath,
         rowsDoc("rows", {QJsonObject{{"country", "Germany"}, {"bci", "n/a"}, {"cci", 101}},
                          QJsonObject{{"country", "France"}, {"bci", QJsonValue::Null}, {"cci", 99.5}}}),
         "0.0", "101.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BackendOnLoopback backend;
        ASSERT_TRUE(backend.started);
        backend.service.setReply(QString::fromLatin1(c.path), testkit::HttpReply::json(c.body));
        std::unique_ptr<QWidget> panel(c.make());
        panel->resize(736, 400);
        panel->show();
        ASSERT_TRUE(backend.service.waitForRequests(1));
        ASSERT_TRUE(answered(panel.get()));
        const RecordedTexts texts = recordedTexts(panel.get());
        EXPECT_FALSE(texts.contains(QString::fromLatin1(c.zero))) << texts.all().join('|').toStdString();
        EXPECT_TRUE(texts.contains(pulse::dash())) << texts.all().join('|').toStdString();
        EXPECT_TRUE(texts.contains(QString::fromLatin1(c.kept)));
    }
}

// A strait whose cargo class the feed lacks (null, or a text) has no cargo bar: read as 0, the
// other classes were stretched over the whole mix, and a strait that carries oil read as one
// with no tankers at all.
TEST_F(EconomyBoards, ACargoClassTheFeedLacksLeavesTheMixUndrawn) {
    for (const QJsonValue& gap : {QJsonValue(QJsonValue::Null), QJsonValue(QStringLiteral("n/a"))}) {
        SCOPED_TRACE(gap.isNull() ? "null" : "text");
        QJsonObject unknown = strait("Strait of Hormuz", 30);
        unknown.insert("tanker", gap);
        const QString today = QDateTime::fromMSecsSinceEpoch(kNowMs).date().toString("yyyy-MM-dd");
        BackendOnLoopback backend;
        ASSERT_TRUE(backend.started);
        backend.service.setReply(
            QString::fromLatin1(ChokepointMonitorWindow::kPath),
            testkit::HttpReply::json(rowsDoc("chokepoints", {unknown, strait("Suez Canal", 40)}, {{"as_of_date", today}})));
        ChokepointMonitorWindow panel(nullptr);
        panel.resize(736, 400);
        panel.show();
        ASSERT_TRUE(backend.service.waitForRequests(1));
        ASSERT_TRUE(answered(&panel));
        const QImage image = picture(&panel);
        const RecordedTexts texts = recordedTexts(&panel);
        const auto barPixels = [&](const char* name) {
            const RecordedText* row = texts.find(name);
            if (!row)
                return -1;
            const int y = int(row->pos.y()) - 3;
            int drawn = 0;
            // The cargo bar runs from x = 422 to W - 15 = 721 at 736 wide.
            for (int x = 422; x <= 721; ++x)
                drawn += nearColour(image.pixel(x, y), kLong, 30) || nearColour(image.pixel(x, y), kChart4, 30) ||
                         nearColour(image.pixel(x, y), kChart5, 30);
            return drawn;
        };
        EXPECT_EQ(barPixels("Strait of Hormuz"), 0) << "a mix drawn without its tankers";
        EXPECT_GT(barPixels("Suez Canal"), 250) << "the strait with its whole mix keeps its bar";
    }
}

TEST_F(EconomyBoards, BrazilCellsFlashAndGdpIsShadedTheOtherWay) {
    BrazilFocusWindow panel(nullptr);
    panel.resize(800, 300);
    EXPECT_TRUE(paints(&panel, QStringLiteral("\u2026"))) << "before data the header has no live word";
    EXPECT_FALSE(paints(&panel, QStringLiteral("Connecting")));
    panel.onFetched(
        doc(focus({focusRow("GDP", {1, 2, 3}), focusRow("IPCA", {1, 2, 3}), focusRow("Selic", {9, 9, 9})})));
    EXPECT_FALSE(panel.flashes().anyRecorded()) << "the first document never flashes";
    EXPECT_TRUE(paints(&panel, QStringLiteral("~35 forecasters - 2026-08-07")));

    // The largest GDP forecast is the favourable (blue) end, the smallest IPCA one likewise.
    const QImage image = picture(&panel);
    const RecordedTexts texts = recordedTexts(&panel);
    const int colW = (800 - 176) / 3;
    const auto cellColour = [&](const char* label, int k) {
        const RecordedText* row = texts.find(label);
        return image.pixel(96 + k * colW + 4, int(row->pos.y()) - 3);
    };
    const QColor high(0x16, 0x32, 0x5e);
    const QColor low(0x5a, 0x18, 0x1a);
    EXPECT_TRUE(nearColour(cellColour("GDP", 2), high, 12));
    EXPECT_TRUE(nearColour(cellColour("GDP", 0), low, 12));
    EXPECT_TRUE(nearColour(cellColour("IPCA", 0), high, 12));
    EXPECT_TRUE(nearColour(cellColour("IPCA", 2), low, 12));
    EXPECT_TRUE(nearColour(cellColour("Selic", 0), kBgCard, 30) || nearColour(cellColour("Selic", 0), kZebra, 30))
        << "a row without spread has no heat";
    EXPECT_GE(countOf(texts, "-"), 1) << "and no range bar";

    // One cell moves by more than 1e-6: only it flashes, in the direction it moved.
    panel.onFetched(
        doc(focus({focusRow("GDP", {1, 2, 3.2}), focusRow("IPCA", {1 + 1e-7, 2, 2.5}), focusRow("Selic", {9, 9, 9})})));
    EXPECT_TRUE(panel.flashes().flashing(BrazilFocusWindow::cellKey("GDP", "2028"), kNowMs));
    EXPECT_EQ(panel.flashes().direction(BrazilFocusWindow::cellKey("GDP", "2028")), +1);
    EXPECT_EQ(panel.flashes().direction(BrazilFocusWindow::cellKey("IPCA", "2028")), -1);
    EXPECT_FALSE(panel.flashes().flashing(BrazilFocusWindow::cellKey("IPCA", "2026"), kNowMs));
    EXPECT_FALSE(panel.flashes().flashing(BrazilFocusWindow::cellKey("Selic", "2026"), kNowMs));
    EXPECT_TRUE(panel.flashes().timerActive());
    fixedNowMsRef() = kNowMs + 200;
    const_cast<FlashTable<QString>&>(panel.flashes()).tick();
    EXPECT_FALSE(panel.flashes().timerActive());
    fixedNowMsRef() = kNowMs;

    // A failure keeps the table; the header says STALE and the status carries the message.
    panel.onFetchFailed("timeout");
    EXPECT_EQ(panel.statusText(), "STALE - timeout");
    EXPECT_TRUE(paints(&panel, "STALE"));
    EXPECT_TRUE(paints(&panel, "IPCA"));

    BrazilFocusWindow noYears(nullptr);
    noYears.resize(800, 300);
    QJsonObject bare = focus({focusRow("IPCA", {4})}, 0);
    bare.insert("n", 35.5);
    bare.remove("as_of");
    noYears.onFetched(doc(bare));
    EXPECT_FALSE(noYears.forecasterCount().has_value()) << "a count with a fraction is none";
    EXPECT_TRUE(paints(&noYears, "Awaiting EM consensus..."));
    EXPECT_TRUE(paints(&noYears, QStringLiteral("LIVE \u00b7 0s")));

    BrazilFocusWindow failed(nullptr);
    failed.resize(800, 300);
    failed.onFetchFailed("refused");
    EXPECT_EQ(failed.statusText(), "OFFLINE - refused");
    EXPECT_TRUE(paints(&failed, "OFFLINE - refused"));
}

// The Brazil survey at its smallest size: every median stands whole in its column (a Selic of
// 14.15% was cut to "4.15%", a net debt of 70.66% GDP to "% GDP"), and a forecaster count the
// reply lacks (left out, null, a text, a fraction) reads the missing mark, never "~0 forecasters".
TEST_F(EconomyBoards, BrazilAtItsSmallestSizeShowsWholeMediansAndNoCountAsMissing) {
    for (const QJsonValue& n : {QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Null),
                                QJsonValue(QStringLiteral("n/a")), QJsonValue(35.5)}) {
        SCOPED_TRACE(QJsonDocument(QJsonArray{n}).toJson(QJsonDocument::Compact).toStdString());
        QJsonObject body = focus({focusRow("Selic", {14.15, 13.23, 12.12, 11.13}),
                                  focusRow("Net debt", {70.66, 73.1, 75.84, 77.9}, "% GDP")},
                                 4);
        body.remove("n");
        if (!n.isUndefined())
            body.insert("n", n);
        BrazilFocusWindow panel(nullptr);
        panel.resize(panel.minimumSize());
        panel.onFetched(doc(body));
        const RecordedTexts texts = recordedTexts(&panel);
        for (const char* whole : {"14.15%", "11.13%", "70.66%"})
            EXPECT_TRUE(texts.contains(QString::fromLatin1(whole)) ||
                        texts.contains(QString::fromLatin1(whole) + QStringLiteral(" GDP")))
                << whole << " in " << texts.all().join('|').toStdString();
        const QStringList misfits = testkit::misfitRuns(testkit::paintedPage(&panel));
        EXPECT_TRUE(misfits.isEmpty()) << misfits.join('\n').toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("~\u2014 forecasters - 2026-08-07"))) << texts.all().join('|').toStdString();
    }
    BrazilFocusWindow counted(nullptr);
    counted.resize(counted.minimumSize());
    counted.onFetched(doc(focus({focusRow("Selic", {14.15, 13.23})}, 2)));
    EXPECT_EQ(counted.forecasterCount(), 35);
    EXPECT_TRUE(paints(&counted, QStringLiteral("~35 forecasters - 2026-08-07")));
}
