// The two boards that ask only while shown, the global macro matrix and the EU panel: the matrix's
// column means and population deviations against figures computed apart, the sign of its
// z-scores, its columns and vintages; the EU panel's upper median, its CORE column from 350 pixels,
// its ranges and colours; and, against a real loopback service, a 502 read as the upstream being
// unavailable, no request while hidden, one on every show and a retry 60 s after a failure.
#include <QJsonArray>
#include <QTimer>

#include <cmath>
#include <memory>

#include "panels/economy/EuMacroWindow.h"
#include "panels/economy/IntlMacroWindow.h"
#include "EconomyTestKit.h"
#include "core/Translation.h"
#include "panels/rates/tests/RatesTestKit.h"
#include "panels/tests/DataPanelTestKit.h"

using namespace quorvane;
using namespace quorvane::paneltest;
using namespace quorvane::ratestest;
using namespace quorvane::economytest;
using quorvane::testing_support::RecordedText;
using quorvane::testing_support::RecordedTexts;

namespace {

IntlMacroWindow::Row economy(const char* country, double gdp, double cpi, double unemp) {
    IntlMacroWindow::Row r;
    r.country = QString::fromLatin1(country);
    r.gdp = gdp;
    r.cpi = cpi;
    r.unemp = unemp;
    r.hasGdp = r.hasCpi = r.hasUnemp = true;
    return r;
}

QJsonObject euRow(const char* name, QJsonValue hicp, QJsonValue core, QJsonValue unemp, bool agg = false) {
    QJsonObject o{{"name", name}, {"agg", agg}};
    if (!hicp.isUndefined())
        o.insert("hicp", hicp);
    if (!core.isUndefined())
        o.insert("core", core);
    if (!unemp.isUndefined())
        o.insert("unemp", unemp);
    return o;
}

void fireSoon(const QTimer* timer) { const_cast<QTimer*>(timer)->start(1); }

} // namespace

class MacroMatrix : public RatesPanel {};

TEST_F(MacroMatrix, ColumnStatisticsMatchFiguresComputedApart) {
    // The references were computed apart with GNU datamash's population deviation:
    //   printf '2.8\n5.0\n0.9\n0.1\n-0.2\n6.5\n1.1\n' | datamash -R 12 mean 1 pstdev 1
    //   printf '2.9\n0.2\n2.4\n2.7\n4.9\n2.5\n' | datamash -R 12 mean 1 pstdev 1
    //   printf '4.0\n5.1\n6.4\n2.5\n3.4\n4.2\n4.3\n' | datamash -R 12 mean 1 pstdev 1
    QList<IntlMacroWindow::Row> rows{economy("US", 2.8, 2.9, 4.0), economy("CN", 5.0, 0.2, 5.1),
                                     economy("EA", 0.9, 2.4, 6.4), economy("JP", 0.1, 2.7, 2.5),
                                     economy("DE", -0.2, 99, 3.4), economy("IN", 6.5, 4.9, 4.2),
                                     economy("UK", 1.1, 2.5, 4.3)};
    rows[4].hasCpi = false; // its inflation is absent and must not count
    const IntlMacroWindow::ColumnStats gdp = IntlMacroWindow::columnStats(rows, IntlMacroWindow::Gdp);
    EXPECT_EQ(gdp.n, 7);
    EXPECT_NEAR(gdp.mean, 2.314285714286, 1e-11);
    EXPECT_NEAR(gdp.sd, 2.380533296451, 1e-11);
    const IntlMacroWindow::ColumnStats cpi = IntlMacroWindow::columnStats(rows, IntlMacroWindow::Cpi);
    EXPECT_EQ(cpi.n, 6);
    EXPECT_NEAR(cpi.mean, 2.6, 1e-11);
    EXPECT_NEAR(cpi.sd, 1.366260102128, 1e-11);
    const IntlMacroWindow::ColumnStats unemp = IntlMacroWindow::columnStats(rows, IntlMacroWindow::Unemp);
    EXPECT_NEAR(unemp.mean, 4.271428571429, 1e-11);
    EXPECT_NEAR(unemp.sd, 1.146066921150, 1e-11);

    // Positive is better: inflation one deviation above the mean shades like GDP one below.
    EXPECT_NEAR(IntlMacroWindow::zScore(cpi, IntlMacroWindow::Cpi, cpi.mean + cpi.sd), -1.0, 1e-12);
    EXPECT_NEAR(IntlMacroWindow::zScore(gdp, IntlMacroWindow::Gdp, gdp.mean - gdp.sd), -1.0, 1e-12);
    // One value, or equal values, have no spread: z is 0.
    const IntlMacroWindow::ColumnStats one =
        IntlMacroWindow::columnStats({economy("US", 2, 2, 2)}, IntlMacroWindow::Gdp);
    EXPECT_EQ(one.sd, 0.0);
    EXPECT_EQ(IntlMacroWindow::zScore(one, IntlMacroWindow::Gdp, 5), 0.0);
    const IntlMacroWindow::ColumnStats same =
        IntlMacroWindow::columnStats({economy("A", 2, 2, 2), economy("B", 2, 2, 2)}, IntlMacroWindow::Gdp);
    EXPECT_EQ(IntlMacroWindow::zScore(same, IntlMacroWindow::Gdp, 2), 0.0);
    EXPECT_EQ(IntlMacroWindow::columnStats({}, IntlMacroWindow::Cab).mean, 0.0);
}

TEST_F(MacroMatrix, TheMatrixColumnsRowsAndVintages) {
    const auto withYear = [](const char* year) {
        IntlMacroWindow::Row r = economy("X", 1, 1, 1);
        r.year = QString::fromLatin1(year);
        return r;
    };
    EXPECT_EQ(IntlMacroWindow::vintageRange({withYear("2023"), withYear("2022")}), "2022-2023");
    EXPECT_EQ(IntlMacroWindow::vintageRange({withYear("2023"), withYear("2023")}), "2023");
    EXPECT_EQ(IntlMacroWindow::vintageRange({withYear("1899"), withYear("")}), "-");

    IntlMacroWindow panel(nullptr);
    panel.setMinimumSize(0, 0);
    QJsonArray rows;
    for (int i = 0; i < 30; ++i)
        rows.append(QJsonObject{{"country", QStringLiteral("C%1").arg(i)},
                                {"gdp", i % 3 == 0 ? QJsonValue("1.5") : QJsonValue(0.1 * i)},
                                {"cpi", 2.0},
                                {"unemp", 5.0},
                                {"year", i == 0 ? QJsonValue(2024) : QJsonValue("2023")}});
    panel.onFetched(doc(QJsonObject{{"rows", rows}, {"as_of_ms", double(kNowMs - 5000)}}));
    EXPECT_EQ(panel.statusText(), "LIVE");
    // 160 pixels of room for 30 rows: 13 pixels each and 12 of them.
    panel.resize(900, 22 + 19 + 32 + 160);
    const RecordedTexts texts = recordedTexts(&panel);
    EXPECT_FALSE(texts.contains("C/A%")) << "no current account anywhere: three columns";
    EXPECT_TRUE(texts.contains("C11"));
    EXPECT_FALSE(texts.contains("C12"));
    EXPECT_TRUE(texts.says("showing 12/30 - heat = z vs cross-country avg, clamped +/-2sigma - vintages 2023 - src "
                           "World Bank"))
        << "a year sent as a number does not count";
    EXPECT_TRUE(texts.contains("-")) << "a GDP sent as text";
    EXPECT_TRUE(texts.contains(QStringLiteral("LIVE \u00b7 5s"))) << "the age of the data";

    panel.onFetched(doc(QJsonObject{{"rows", QJsonArray{}}}));
    EXPECT_EQ(panel.statusText(), "NO DATA");
    EXPECT_TRUE(paints(&panel, "Awaiting data..."));
}

TEST_F(MacroMatrix, TheEuPanelsMedianColumnsAndColours) {
    EuMacroWindow panel(nullptr);
    panel.setMinimumSize(0, 0);
    panel.onFetched(
        doc(QJsonObject{{"rows", QJsonArray{euRow("EU27", 2.5, 2.6, 6, true), euRow("DE", 1.8, QJsonValue(), 7),
                                            euRow("FR", 1.79, 1.7, 8), euRow("ES", 2.51, 2.4, 9),
                                            euRow("IT", QJsonValue(), 2.0, 8.1), euRow("", 9, 9, 9)}},
                        {"hicp_period", ""}}));
    ASSERT_EQ(panel.rows().size(), 5) << "a row without a name is dropped";
    EXPECT_DOUBLE_EQ(panel.unempMedian(), 8.0) << "index 2 of 6, 7, 8, 8.1, 9";
    EXPECT_EQ(panel.asOfMs(), kNowMs) << "without as_of_ms the data is as old as the reply";

    EXPECT_FALSE(panel.layoutAt(340).showCore);
    EXPECT_EQ(panel.layoutAt(340).valW, 50);
    EXPECT_TRUE(panel.layoutAt(350).showCore);
    EXPECT_EQ(panel.layoutAt(350).valW, 46);

    for (const int width : {340, 350}) {
        panel.resize(width, 300);
        const RecordedTexts texts = recordedTexts(&panel);
        EXPECT_EQ(texts.contains("CORE"), width >= 350) << width;
        EXPECT_EQ(texts.contains("1.7%"), width >= 350) << width;
    }
    panel.resize(900, 300);
    const RecordedTexts texts = recordedTexts(&panel);
    EXPECT_TRUE(sameColour(colourOf(texts, "2.5%"), kTextPrimary)) << "2.5 is not above 2.5";
    QList<QColor> at18;
    for (const RecordedText& t : texts.texts())
        if (t.text == QLatin1String("1.8%"))
            at18 << t.colour;
    ASSERT_EQ(at18.size(), 2);
    EXPECT_TRUE(sameColour(at18.at(0), kTextPrimary)) << "exactly 1.8 is not below it";
    EXPECT_TRUE(sameColour(at18.at(1), kLong)) << "1.79 is below 1.8 whatever its text";
    EXPECT_TRUE(sameColour(colourOf(texts, "8.0%"), kTextPrimary));
    EXPECT_TRUE(sameColour(colourOf(texts, "8.1%"), kShort));
    EXPECT_TRUE(sameColour(colourOf(texts, "9.0%"), kShort));
    const RecordedText* aggregate = texts.find("EU27");
    ASSERT_NE(aggregate, nullptr);
    EXPECT_TRUE(sameColour(aggregate->colour, kAccent));
    EXPECT_EQ(aggregate->font.weight(), QFont::Bold);
    EXPECT_TRUE(texts.says("HICP - - Unemp - - bars = EU range, tick = 2% target"))
        << texts.all().join('|').toStdString();

    // The ranges: widened by 5 % each way; a single value gives 0 to 1.
    EXPECT_NEAR(panel.unempRange().low, 6 - 0.15, 1e-12);
    EXPECT_NEAR(panel.unempRange().high, 9 + 0.15, 1e-12);
    EXPECT_TRUE(sameColour(EuMacroWindow::inflationColour(2.5), kTextPrimary));
    EXPECT_TRUE(sameColour(EuMacroWindow::unemploymentColour(8), kTextPrimary));
    EuMacroWindow single(nullptr);
    single.onFetched(doc(QJsonObject{{"rows", QJsonArray{euRow("DE", 2.2, QJsonValue(), QJsonValue())}},
                                     {"as_of_ms", double(kNowMs - 60000)}}));
    EXPECT_EQ(single.hicpRange().low, 0.0);
    EXPECT_EQ(single.hicpRange().high, 1.0);
    EXPECT_EQ(single.unempMedian(), 0.0);
    EXPECT_EQ(single.asOfMs(), kNowMs - 60000);
    // The ends start open: a value beyond a billion is one value, not a span against a sentinel.
    EuMacroWindow huge(nullptr);
    huge.onFetched(doc(QJsonObject{{"rows", QJsonArray{euRow("XX", 2e9, QJsonValue(), 3e9)}}}));
    EXPECT_EQ(huge.hicpRange().low, 0.0);
    EXPECT_EQ(huge.hicpRange().high, 1.0);
    EXPECT_EQ(huge.unempRange().high, 1.0);
}

// Against a loopback service: the two panels ask only while shown, on every show, read a 502 as
// their upstream being unavailable, keep their rows through it, and ask again 60 s later.
TEST_F(MacroMatrix, BothAskOnlyWhileShownAndRetryAfterAMinute) {
    struct Board {
        const char* name;
        std::function<QWidget*()> make;
        const char* path;
        QByteArray good;
        QString upstream;
        const QTimer* (*retry)(QWidget*);
        QString (*status)(QWidget*);
        QString rowText;
    };
    const Board boards[] = {
        {"intlMacro", [] { return new IntlMacroWindow(nullptr); }, IntlMacroWindow::kPath,
         doc(QJsonObject{{"rows", QJsonArray{QJsonObject{{"country", "Japan"}, {"gdp", 0.1}}}}}),
         "World Bank upstream unavailable", [](QWidget* w) { return static_cast<IntlMacroWindow*>(w)->retryTimer(); },
         [](QWidget* w) { return static_cast<IntlMacroWindow*>(w)->statusText(); }, "Japan"},
        {"euMacro", [] { return new EuMacroWindow(nullptr); }, EuMacroWindow::kPath,
         doc(QJsonObject{{"rows", QJsonArray{euRow("Austria", 3.1, 3.0, 5.4)}}}), "Eurostat upstream unavailable",
         [](QWidget* w) { return static_cast<EuMacroWindow*>(w)->retryTimer(); },
         [](QWidget* w) { return static_cast<EuMacroWindow*>(w)->statusText(); }, "Austria"},
    };
    for (const Board& b : boards) {
        SCOPED_TRACE(b.name);
        BackendOnLoopback backend;
        ASSERT_TRUE(backend.started);
        const QString path = QString::fromLatin1(b.path);
        backend.service.setReply(path, testkit::HttpReply::json("{}", 502));
        std::unique_ptr<QWidget> panel(b.make());
        shortRetries(panel.get());
        panel->resize(500, 300);
        EXPECT_FALSE(requestOnTheWire(panel.get())) << "nothing asked while hidden";
        QMetaObject::invokeMethod(panel.get(), "refresh", Qt::DirectConnection);
        EXPECT_FALSE(requestOnTheWire(panel.get())) << "nor when its timer asks";

        // Shown, it asks at once; a 502 (after the fetcher's retries) names the upstream.
        ASSERT_TRUE(answerAfter(panel.get(), [&] { panel->show(); }));
        EXPECT_EQ(b.status(panel.get()), "OFFLINE - " + b.upstream);
        EXPECT_EQ(int(backend.service.requestsFor(path).size()), 4);
        EXPECT_TRUE(paints(panel.get(), "OFFLINE - " + b.upstream));
        const QTimer* retry = b.retry(panel.get());
        EXPECT_TRUE(retry->isActive());
        EXPECT_TRUE(retry->isSingleShot());
        EXPECT_EQ(retry->interval(), 60000);

        // The retry asks again; with data the failure keeps the rows under STALE.
        backend.service.setReply(path, testkit::HttpReply::json(b.good));
        ASSERT_TRUE(answerAfter(panel.get(), [&] { fireSoon(retry); }));
        EXPECT_EQ(b.status(panel.get()), "LIVE");
        EXPECT_FALSE(retry->isActive()) << "a good reply stops the retry";
        backend.service.setReply(path, testkit::HttpReply::json("{}", 502));
        ASSERT_TRUE(answerAfter(panel.get(), [&] { QMetaObject::invokeMethod(panel.get(), "refresh"); }));
        EXPECT_EQ(b.status(panel.get()), "STALE - " + b.upstream);
        EXPECT_TRUE(paints(panel.get(), b.rowText));
        EXPECT_TRUE(paints(panel.get(), "STALE - " + b.upstream));

        // Another failure, not a 502, is shown as the fetcher gave it.
        backend.service.setReply(path, testkit::HttpReply::json("{}", 404));
        ASSERT_TRUE(answerAfter(panel.get(), [&] { QMetaObject::invokeMethod(panel.get(), "refresh"); }));
        EXPECT_TRUE(b.status(panel.get()).startsWith("STALE - "));
        EXPECT_FALSE(b.status(panel.get()).contains(b.upstream));

        // Hidden again, the retry and the timer ask nothing; the next show asks at once.
        panel->hide();
        const int before = int(backend.service.requestsFor(path).size());
        fireSoon(b.retry(panel.get()));
        // The retry has fired once it is no longer armed; a retry still pending would ask after
        // the show below.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !b.retry(panel.get())->isActive(); }, 10000));
        EXPECT_FALSE(requestOnTheWire(panel.get()));
        EXPECT_EQ(int(backend.service.requestsFor(path).size()), before);
        backend.service.setReply(path, testkit::HttpReply::json(b.good));
        ASSERT_TRUE(answerAfter(panel.get(), [&] { panel->show(); }));
        EXPECT_EQ(int(backend.service.requestsFor(path).size()), before + 1);
        EXPECT_EQ(b.status(panel.get()), "LIVE");
    }
}

// The current-account heading is the panel's own, as the three beside it are.
TEST_F(MacroMatrix, TheCurrentAccountHeadingReadsInTheTradersLanguage) {
    const QJsonArray rows{QJsonObject{{"country", "Japan"}, {"gdp", 0.9}, {"cpi", 2.4}, {"unemp", 2.5}, {"cab", 4.1},
                                      {"year", "2024"}}};
    const struct {
        const char* code;
        const char* heading;
    } cases[] = {{"ja", "経常収支%"}, {"de", "LB%"}, {"ar", "الجاري"}, {"en", "C/A%"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        setCurrentLocale(QString::fromLatin1(c.code));
        IntlMacroWindow panel(nullptr);
        panel.onFetched(doc(QJsonObject{{"rows", rows}, {"as_of_ms", double(kNowMs - 5000)}}));
        panel.resize(900, 400);
        const RecordedTexts texts = recordedTexts(&panel);
        if (qEnvironmentVariableIsSet("QUORVANE_I18N_SHOT_DIR"))
            picture(&panel).save(qEnvironmentVariable("QUORVANE_I18N_SHOT_DIR") +
                                 QStringLiteral("/intl-macro-%1.png").arg(QLatin1String(c.code)));
        setCurrentLocale(QStringLiteral("en"));
        EXPECT_TRUE(texts.says(QString::fromUtf8(c.heading))) << texts.all().join('|').toStdString();
        if (QByteArray(c.code) != "en")
            EXPECT_FALSE(texts.says(QStringLiteral("C/A%"))) << texts.all().join('|').toStdString();
    }
}
