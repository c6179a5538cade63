// The pulse panels, one row per member over the stand-in's own document: the headline gate (a
// data state of "Live" is not live, an empty object, an array or a body that is no JSON fail as
// "bad json", a headline that is not a number gives NO DATA), the road from Loading through LIVE
// to STALE or OFFLINE with the data kept, and the hover: at each point's own x the panel selects
// that point and the chart draws its marker in the cursor's column, on a wide chart (whose value
// gutter is as wide as its labels) as on a narrow one. A hover index left from a longer series
// draws nothing. In French every painted text reaches its row.
#include <QJsonArray>
#include <QTimer>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>

#include "StandinDocuments.h"
#include "core/Translation.h"
#include "panels/economy/BankCreditWindow.h"
#include "panels/economy/BusinessPulseWindow.h"
#include "panels/economy/ConsumerPulseWindow.h"
#include "panels/economy/GdpNowcastWindow.h"
#include "panels/economy/IndustrialProductionWindow.h"
#include "panels/economy/JoblessClaimsWindow.h"
#include "panels/economy/JoltsWindow.h"
#include "panels/economy/LoanDelinquencyWindow.h"
#include "panels/economy/MoneySupplyWindow.h"
#include "panels/economy/NationalActivityWindow.h"
#include "panels/economy/ProductSuppliedWindow.h"
#include "EconomyTestKit.h"
#include "panels/rates/tests/RatesTestKit.h"
#include "panels/tests/DataPanelTestKit.h"

using namespace quorvane;
using namespace quorvane::paneltest;
using namespace quorvane::ratestest;
using namespace quorvane::economytest;

namespace {

struct PulseRow {
    const char* key;
    std::function<PulsePanel*()> make;
    standin::DocumentGenerator good;
    std::initializer_list<const char*> headline; // the headline number's place in the document
    QString dataText;                            // painted only while the panel is live
    QString offlineText;
    QString awaitingText;
    int refreshMs;
    QSize minimum;
};

const PulseRow kPulseRows[] = {
    {"nationalActivity",
     [] { return new NationalActivityWindow(nullptr); },
     &standin::nationalActivityJson,
     {"ma3"},
     "COMPONENTS",
     "Couldn't reach the activity-index feed",
     "Awaiting national-activity data\u2026",
     3600000,
     {360, 290}},
    {"gdpNowcast",
     [] { return new GdpNowcastWindow(nullptr); },
     &standin::gdpNowcastJson,
     {"nowcast_pct"},
     "CONTEXT",
     "Couldn't reach the GDP-nowcast feed",
     "Awaiting GDP-nowcast data\u2026",
     3600000,
     {360, 290}},
    {"joblessClaims",
     [] { return new JoblessClaimsWindow(nullptr); },
     &standin::joblessClaimsJson,
     {"initial", "value"},
     "DETAIL",
     "Couldn't reach the jobless-claims feed",
     "Awaiting weekly claims data\u2026",
     3600000,
     {360, 290}},
    {"consumerPulse",
     [] { return new ConsumerPulseWindow(nullptr); },
     &standin::consumerPulseJson,
     {"retail", "yoy_pct"},
     "THE CONSUMER",
     "Couldn't reach the consumer feed",
     "Awaiting consumer-spending data\u2026",
     21600000,
     {360, 290}},
    {"industrialProduction",
     [] { return new IndustrialProductionWindow(nullptr); },
     &standin::industrialProductionJson,
     {"indpro", "yoy_pct"},
     "OUTPUT DETAIL",
     "Couldn't reach the industrial-output feed",
     "Awaiting industrial-production data\u2026",
     21600000,
     {360, 290}},
    {"productSupplied",
     [] { return new ProductSuppliedWindow(nullptr); },
     &standin::productSuppliedJson,
     {"total", "value"},
     "BY PRODUCT (Mb/d)",
     "Couldn't reach the petroleum-demand feed",
     "Awaiting product-supplied data\u2026",
     21600000,
     {360, 290}},
    {"businessPulse",
     [] { return new BusinessPulseWindow(nullptr); },
     &standin::businessPulseJson,
     {"sales_exp", "value"},
     "OUTLOOK",
     "Couldn't reach the business-survey feed",
     "Awaiting business-expectations data\u2026",
     21600000,
     {360, 280}},
    {"jolts",
     [] { return new JoltsWindow(nullptr); },
     &standin::joltsJson,
     {"vu_ratio", "value"},
     "TURNOVER \u00b7 PER MONTH",
     "Couldn't reach the labor-turnover feed",
     "Awaiting JOLTS data\u2026",
     21600000,
     {360, 300}},
    {"bankCredit",
     [] { return new BankCreditWindow(nullptr); },
     &standin::bankCreditJson,
     {"headline", "value_b"},
     "LOAN COMPOSITION",
     "Couldn't reach the bank-credit feed",
     "Awaiting commercial-bank credit data\u2026",
     1800000,
     {380, 300}},
    {"loanDelinquency",
     [] { return new LoanDelinquencyWindow(nullptr); },
     &standin::loanDelinquencyJson,
     {"headline", "rate_pct"},
     "BY LOAN TYPE",
     "Couldn't reach the delinquency feed",
     "Awaiting commercial-bank delinquency rates\u2026",
     3600000,
     {380, 300}},
    {"moneySupply",
     [] { return new MoneySupplyWindow(nullptr); },
     &standin::moneySupplyJson,
     {"m2", "value_b"},
     "AGGREGATES",
     "Couldn't reach the money-supply feed",
     "Awaiting M2 money-stock data\u2026",
     3600000,
     {360, 300}},
};

QJsonObject goodDocument(const PulseRow& row) { return QJsonDocument::fromJson(row.good({1, kNowMs})).object(); }

// The document with the value at a path of keys replaced.
QJsonObject withValue(QJsonObject root, std::initializer_list<const char*> path, const QJsonValue& value) {
    std::function<QJsonObject(QJsonObject, const char* const*, const char* const*)> set =
        [&](QJsonObject o, const char* const* key, const char* const* end) {
            const QString name = QString::fromLatin1(*key);
            if (key + 1 == end)
                o.insert(name, value);
            else
                o.insert(name, set(o.value(name).toObject(), key + 1, end));
            return o;
        };
    return set(std::move(root), path.begin(), path.end());
}

// Pixels of the column (x - 1 .. x + 1) inside the rectangle that turned to the accent colour
// from one picture to the next.
int accentTurnedOn(const QImage& before, const QImage& after, int x, const QRect& inside) {
    int turned = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int dx = -1; dx <= 1; ++dx) {
            const QRgb now = after.pixel(x + dx, y);
            turned += nearColour(now, kAccent, 40) && !nearColour(before.pixel(x + dx, y), kAccent, 40);
        }
    return turned;
}

} // namespace

class PulsePanels : public RatesPanel {};

// Against a real loopback service: each member asks at construction, shown or not, and again on
// its timer at its own interval; a 404 after data keeps it under STALE.
TEST_F(PulsePanels, EachAsksAtConstructionAndOnItsTimer) {
    for (const PulseRow& row : kPulseRows) {
        SCOPED_TRACE(row.key);
        BackendOnLoopback backend;
        ASSERT_TRUE(backend.started);
        std::unique_ptr<PulsePanel> panel(row.make());
        const QString path = QString::fromLatin1(panel->path());
        EXPECT_EQ(panel->minimumSize(), row.minimum);
        EXPECT_TRUE(panel->refreshTimer()->isActive());
        EXPECT_EQ(panel->refreshTimer()->interval(), row.refreshMs);
        EXPECT_FALSE(panel->refreshTimer()->isSingleShot());
        EXPECT_TRUE(requestOnTheWire(panel.get())) << "asked at construction, hidden";
        backend.service.setReply(path, testkit::HttpReply::json(row.good({1, kNowMs})));
        ASSERT_TRUE(answered(panel.get()));
        ASSERT_TRUE(answerAfter(panel.get(), [&] { panel->refresh(); }));
        EXPECT_EQ(panel->statusText(), "LIVE");
        backend.service.setReply(path, testkit::HttpReply::json(R"({"error":"gone"})", 404));
        ASSERT_TRUE(answerAfter(panel.get(), [&] { panel->refresh(); }));
        EXPECT_EQ(panel->statusText(), "STALE");
        EXPECT_FALSE(panel->lastError().isEmpty());
        panel->resize(900, 620);
        EXPECT_TRUE(paints(panel.get(), row.dataText));
        EXPECT_EQ(backend.service.requestsFor(path).size(), 3);
    }
}

// Where each member's chart series sits in its document: the array, and the field of each element
// when the elements are objects.
struct SeriesPlace {
    const char* key;
    const char* array;
    const char* field; // null: the elements are the numbers
};

const SeriesPlace kSeriesPlaces[] = {
    {"nationalActivity", "ma3_spark", nullptr},   {"gdpNowcast", "track", "value"},
    {"joblessClaims", "initial_spark", nullptr},  {"consumerPulse", "retail_yoy_spark", nullptr},
    {"industrialProduction", "indpro_yoy_spark", nullptr}, {"productSupplied", "total_spark", nullptr},
    {"businessPulse", "sales_exp_spark", nullptr}, {"jolts", "vu_spark", nullptr},
    {"bankCredit", "spark", nullptr},             {"loanDelinquency", "spark", nullptr},
    {"moneySupply", "yoy_spark", nullptr},
};

// The document with the series' element at `index` (from the end when negative) made null, or
// taken out when `remove`.
QJsonObject withSeriesGap(QJsonObject root, const SeriesPlace& place, qsizetype index, bool remove = false) {
    QJsonArray a = root.value(QLatin1String(place.array)).toArray();
    const qsizetype at = index < 0 ? a.size() + index : index;
    if (remove) {
        a.removeAt(at);
    } else if (place.field) {
        QJsonObject e = a.at(at).toObject();
        e.insert(QLatin1String(place.field), QJsonValue::Null);
        a.replace(at, e);
    } else {
        a.replace(at, QJsonValue::Null);
    }
    root.insert(QLatin1String(place.array), a);
    return root;
}

// The document with the series' elements in the other order and/or of the other sign.
QJsonObject withSeriesTurned(QJsonObject root, const SeriesPlace& place, bool reversed, bool negated) {
    const QJsonArray a = root.value(QLatin1String(place.array)).toArray();
    QJsonArray out;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QJsonValue e = a.at(reversed ? a.size() - 1 - i : i);
        const auto turn = [&](const QJsonValue& v) { return negated ? QJsonValue(-v.toDouble()) : v; };
        if (place.field) {
            QJsonObject o = e.toObject();
            o.insert(QLatin1String(place.field), turn(o.value(QLatin1String(place.field))));
            out.append(o);
        } else {
            out.append(turn(e));
        }
    }
    root.insert(QLatin1String(place.array), out);
    return root;
}

// A period without a print (a null in the series, as a late or withdrawn release comes) is a gap in
// each member's chart: the hover over it reads a dash, not the member's 0, and when it is the
// latest period the line's colour is the one of the series that ends at the print before it.
TEST_F(PulsePanels, APeriodWithoutAPrintIsAGapNotAZero) {
    for (const PulseRow& row : kPulseRows) {
        SCOPED_TRACE(row.key);
        const auto place = std::find_if(std::begin(kSeriesPlaces), std::end(kSeriesPlaces),
                                        [&](const SeriesPlace& p) { return qstrcmp(p.key, row.key) == 0; });
        ASSERT_NE(place, std::end(kSeriesPlaces));
        const QJsonObject good = goodDocument(row);
        ASSERT_GE(good.value(QLatin1String(place->array)).toArray().size(), 20);

        BackendOnLoopback backend;
        ASSERT_TRUE(backend.started);
        std::unique_ptr<PulsePanel> panel(row.make());
        const QString path = QString::fromLatin1(panel->path());
        backend.service.setReply(path, testkit::HttpReply::json(doc(withSeriesGap(good, *place, -3))));
        ASSERT_TRUE(answered(panel.get()));
        ASSERT_EQ(panel->statusText(), "LIVE");
        panel->resize(900, 620);
        const QStringList plain = paintedTexts(panel.get());
        const qsizetype n = panel->hoverSeries().size();
        ASSERT_GE(n, 3);
        EXPECT_TRUE(std::isnan(panel->hoverSeries().at(n - 3)));
        const QRectF plot = panel->linePlot();
        ASSERT_FALSE(plot.isEmpty());
        const int x = int(std::lround(plot.left() + double(n - 3) / double(n - 1) * plot.width()));
        moveTo(panel.get(), QPoint(x, panel->plotRect().center().y()));
        ASSERT_EQ(panel->hoverIndex(), n - 3);
        QStringList readout = paintedTexts(panel.get());
        for (const QString& t : plain)
            readout.removeOne(t);
        EXPECT_TRUE(readout.contains(QStringLiteral("\u2014"))) << readout.join('|').toStdString();
        EXPECT_FALSE(readout.contains(panel->chart().format(0.0))) << readout.join('|').toStdString();

        // The latest period still to print: coloured as the series that ends before it, rising or
        // falling, above or below its line.
        for (const bool reversed : {false, true})
            for (const bool negated : {false, true}) {
                SCOPED_TRACE(QStringLiteral("reversed %1, negated %2").arg(reversed).arg(negated).toStdString());
                const QJsonObject turned = withSeriesTurned(good, *place, reversed, negated);
                backend.service.setReply(path,
                                         testkit::HttpReply::json(doc(withSeriesGap(turned, *place, -1, true))));
                ASSERT_TRUE(answerAfter(panel.get(), [&] { panel->refresh(); }));
                const QColor before = panel->chart().colour;
                backend.service.setReply(path, testkit::HttpReply::json(doc(withSeriesGap(turned, *place, -1))));
                ASSERT_TRUE(answerAfter(panel.get(), [&] { panel->refresh(); }));
                EXPECT_EQ(panel->chart().colour, before);
            }
    }
}

TEST_F(PulsePanels, TheHeadlineGatesWhatIsShown) {
    for (const PulseRow& row : kPulseRows) {
        SCOPED_TRACE(row.key);
        std::unique_ptr<PulsePanel> panel(row.make());
        panel->resize(900, 620);
        EXPECT_NE(standin::generatedDocumentFor(QString::fromLatin1(panel->path())), nullptr) << "the stand-in answers";
        EXPECT_EQ(panel->statusText(), QStringLiteral("Loading\u2026"));
        EXPECT_TRUE(paints(panel.get(), row.awaitingText)) << paintedTexts(panel.get()).join('|').toStdString();
        const testing_support::RecordedTexts loading = recordedTexts(panel.get());
        ASSERT_NE(loading.find(QStringLiteral("Loading\u2026")), nullptr);
        EXPECT_TRUE(sameColour(loading.find(QStringLiteral("Loading\u2026"))->colour, kTextMuted));

        const QJsonObject good = goodDocument(row);
        panel->onFetched(doc(good));
        EXPECT_TRUE(panel->isLive());
        EXPECT_EQ(panel->statusText(), "LIVE");
        EXPECT_TRUE(paints(panel.get(), row.dataText)) << paintedTexts(panel.get()).join('|').toStdString();
        EXPECT_TRUE(paints(panel.get(), QStringLiteral("LIVE \u00b7 0s")));
        EXPECT_FALSE(panel->asOf().isEmpty());
        EXPECT_TRUE(paints(panel.get(), QStringLiteral("as of ") + panel->asOf()));

        // Not live: the state in another case, or a headline that is not a number.
        for (const QJsonObject& notLive :
             {withValue(good, {"data_state"}, "Live"), withValue(good, {"data_state"}, "LIVE"),
              withValue(good, row.headline, "12.5"), withValue(good, row.headline, QJsonValue())}) {
            std::unique_ptr<PulsePanel> fresh(row.make());
            fresh->resize(900, 620);
            fresh->onFetched(doc(notLive));
            EXPECT_FALSE(fresh->isLive());
            EXPECT_EQ(fresh->statusText(), "NO DATA");
            EXPECT_TRUE(paints(fresh.get(), row.awaitingText));
            EXPECT_FALSE(paints(fresh.get(), row.dataText));
            EXPECT_TRUE(fresh->lastError().isEmpty());
        }

        // Bodies that are no answer fail as "bad json": the live data stays under STALE; before
        // any data the panel is OFFLINE with its offline text.
        for (const QByteArray& bad :
             {QByteArray("{}"), QByteArray("[]"), doc(good).prepend('['), QByteArray("no json")}) {
            SCOPED_TRACE(bad.left(20).toStdString());
            panel->onFetched(doc(good));
            panel->onFetched(bad);
            EXPECT_EQ(panel->lastError(), "bad json");
            EXPECT_EQ(panel->statusText(), "STALE");
            EXPECT_TRUE(panel->isLive());
            EXPECT_TRUE(paints(panel.get(), row.dataText));
            EXPECT_TRUE(paints(panel.get(), "STALE"));
            std::unique_ptr<PulsePanel> fresh(row.make());
            fresh->resize(900, 620);
            fresh->onFetched(bad);
            EXPECT_EQ(fresh->statusText(), "OFFLINE");
            EXPECT_TRUE(paints(fresh.get(), row.offlineText)) << paintedTexts(fresh.get()).join('|').toStdString();
        }
    }
}

TEST_F(PulsePanels, LoadingThenLiveThenStaleOrOfflineKeepingTheData) {
    for (const PulseRow& row : kPulseRows) {
        SCOPED_TRACE(row.key);
        std::unique_ptr<PulsePanel> panel(row.make());
        panel->resize(900, 620);
        panel->onFetchFailed("Connection refused");
        EXPECT_EQ(panel->statusText(), "OFFLINE");
        EXPECT_TRUE(paints(panel.get(), row.offlineText));
        EXPECT_FALSE(paints(panel.get(), "Connection refused")) << "the failure text is not shown";

        const QJsonObject good = goodDocument(row);
        panel->onFetched(doc(good));
        EXPECT_EQ(panel->statusText(), "LIVE");
        EXPECT_TRUE(panel->lastError().isEmpty());
        EXPECT_EQ(panel->lastSuccessMs(), kNowMs);
        const QStringList live = paintedTexts(panel.get());

        fixedNowMsRef() = kNowMs + 5000;
        panel->onFetchFailed("timed out");
        EXPECT_EQ(panel->statusText(), "STALE");
        EXPECT_EQ(panel->lastError(), "timed out");
        EXPECT_EQ(panel->lastSuccessMs(), kNowMs) << "the last success stays";
        QStringList stale = paintedTexts(panel.get());
        EXPECT_TRUE(stale.contains("STALE"));
        stale.removeAll("STALE");
        QStringList liveBody = live;
        liveBody.removeAll(QStringLiteral("LIVE \u00b7 0s"));
        EXPECT_EQ(stale, liveBody) << "every value stays on screen";

        panel->onFetched(doc(good));
        EXPECT_EQ(panel->statusText(), "LIVE");
        EXPECT_TRUE(panel->lastError().isEmpty());
        EXPECT_TRUE(paints(panel.get(), QStringLiteral("LIVE \u00b7 0s")));
        fixedNowMsRef() = kNowMs;
    }
}

TEST_F(PulsePanels, TheHoverSelectsThePointDrawnUnderTheCursor) {
    for (const PulseRow& row : kPulseRows) {
        for (const int width : {900, 165}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2").arg(QLatin1String(row.key)).arg(width).toStdString());
            std::unique_ptr<PulsePanel> panel(row.make());
            panel->setMinimumSize(0, 0);
            panel->resize(width, 720);
            panel->onFetched(doc(goodDocument(row)));
            const QImage plain = picture(panel.get());
            ASSERT_TRUE(panel->plotRect().isValid());
            EXPECT_EQ(panel->plotRect().width() > 149, width == 900);
            const QRectF plot = panel->linePlot();
            ASSERT_FALSE(plot.isEmpty());
            const qsizetype n = panel->hoverSeries().size();
            ASSERT_GE(n, 20);
            for (const qsizetype i : {qsizetype(0), n / 3, n / 2 + 1, n - 2, n - 1}) {
                SCOPED_TRACE(i);
                const int x = int(std::lround(plot.left() + double(i) / double(n - 1) * plot.width()));
                moveTo(panel.get(), QPoint(x, panel->plotRect().center().y()));
                ASSERT_EQ(panel->hoverIndex(), i);
                const QImage hovered = picture(panel.get());
                EXPECT_GT(accentTurnedOn(plain, hovered, x, plot.toAlignedRect()), 2)
                    << "the marker is drawn in the cursor's column";
            }
            // Two pixels above the chart still hovers, three do not; leaving clears the hover.
            const QRect chart = panel->plotRect();
            moveTo(panel.get(), QPoint(int(plot.left()), chart.top() - 2));
            EXPECT_EQ(panel->hoverIndex(), 0);
            moveTo(panel.get(), QPoint(int(plot.left()), chart.top() - 3));
            EXPECT_EQ(panel->hoverIndex(), -1);
            moveTo(panel.get(), QPoint(chart.right(), chart.bottom() + 2));
            EXPECT_EQ(panel->hoverIndex(), n - 1);
            picture(panel.get());
            const int regens = panel->regenCount();
            moveTo(panel.get(), QPoint(chart.right() - 1, chart.bottom() + 2));
            picture(panel.get());
            EXPECT_EQ(panel->regenCount(), regens) << "moving within one point's band repaints nothing";
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(panel.get(), &leave);
            EXPECT_EQ(panel->hoverIndex(), -1);
        }
    }
}

TEST_F(PulsePanels, AHoverLeftFromALongerSeriesDrawsNothing) {
    for (const PulseRow& row : kPulseRows) {
        SCOPED_TRACE(row.key);
        std::unique_ptr<PulsePanel> panel(row.make());
        panel->resize(900, 720);
        const QJsonObject good = goodDocument(row);
        panel->onFetched(doc(good));
        picture(panel.get());
        const QRect chart = panel->plotRect();
        moveTo(panel.get(), QPoint(chart.right(), chart.center().y()));
        const int last = panel->hoverIndex();
        ASSERT_EQ(last, panel->hoverSeries().size() - 1);

        // The next reply carries only a few points: the index is kept, and nothing is drawn for it.
        QJsonObject shorter = good;
        for (auto it = shorter.begin(); it != shorter.end(); ++it) {
            if (it.value().isArray() && it.key() != QLatin1String("rows") && it.key() != QLatin1String("products")) {
                QJsonArray a = it.value().toArray();
                while (a.size() > 5)
                    a.removeFirst();
                it.value() = a;
            }
        }
        panel->onFetched(doc(shorter));
        EXPECT_EQ(panel->hoverIndex(), last);
        const QImage leftOver = picture(panel.get());
        std::unique_ptr<PulsePanel> unhovered(row.make());
        unhovered->resize(900, 720);
        unhovered->onFetched(doc(shorter));
        EXPECT_EQ(leftOver, picture(unhovered.get())) << "the same picture as a panel never hovered";
    }
}

// Where the chart section is left out, most members forget its place and no cursor selects a
// point; the bank credit, delinquency and industrial panels keep mapping the cursor over the
// area of the last chart they painted.
TEST_F(PulsePanels, ALeftOutChartSelectsNothingUnlessItsPlaceIsKept) {
    for (const PulseRow& row : kPulseRows) {
        SCOPED_TRACE(row.key);
        std::unique_ptr<PulsePanel> panel(row.make());
        panel->resize(900, 720);
        const QJsonObject good = goodDocument(row);
        panel->onFetched(doc(good));
        picture(panel.get());
        const QRect chart = panel->plotRect();
        ASSERT_TRUE(chart.isValid());
        QJsonObject single = good;
        for (auto it = single.begin(); it != single.end(); ++it)
            if (it.value().isArray() && it.key() != QLatin1String("rows") && it.key() != QLatin1String("products"))
                it.value() = QJsonArray{it.value().toArray().last()};
        panel->onFetched(doc(single));
        picture(panel.get());
        moveTo(panel.get(), chart.center());
        const bool keeps = QByteArray(row.key) == "bankCredit" || QByteArray(row.key) == "loanDelinquency" ||
                           QByteArray(row.key) == "industrialProduction";
        EXPECT_EQ(panel->plotRect().isValid(), keeps);
        EXPECT_EQ(panel->hoverIndex(), keeps ? 0 : -1);
    }
}

// In French each member paints its captions, chart banner and footer through their rows: the
// banner's count and the footer's as-of date are filled into translations, so nothing the panel
// paints reaches the lookup as a text without a row (a filled text looked up again would be one).
TEST_F(PulsePanels, InFrenchEveryPaintedTextReachesItsRow) {
    const QString misses = sandbox.path(QStringLiteral("misses.txt"));
    sandbox.setEnv("QUORVANE_I18N_MISSES", misses.toUtf8());
    i18n_testing::resetProcessState();
    setCurrentLocale(QStringLiteral("fr"));
    for (const PulseRow& row : kPulseRows) {
        SCOPED_TRACE(row.key);
        std::unique_ptr<PulsePanel> panel(row.make());
        panel->resize(900, 620);
        panel->onFetched(doc(goodDocument(row)));
        ASSERT_TRUE(panel->isLive());
        const QStringList texts = paintedTexts(panel.get());
        EXPECT_TRUE(paints(panel.get(), tr_("as of %1").arg(panel->asOf()))) << texts.join('|').toStdString();
        EXPECT_FALSE(paints(panel.get(), QStringLiteral("as of"))) << texts.join('|').toStdString();
        EXPECT_FALSE(paints(panel.get(), QStringLiteral("LAST "))) << "the chart banner is French";
        EXPECT_EQ(testkit::Sandbox::readFile(misses).toStdString(), std::string()) << "looked up without a row";
    }
    setCurrentLocale(QStringLiteral("en"));
    i18n_testing::resetProcessState();
}

// The change beside each headline number is the panel's own figure with its period, and reads as
// the trader's language writes a change: "前月比 +0.4%", not "+0.4% MoM".
TEST_F(PulsePanels, TheHeadlinesChangeNamesItsPeriodInTheTradersLanguage) {
    const struct {
        const char* code;
        std::initializer_list<const char*> periods; // one of them is painted by every member with a change
    } cases[] = {{"ja", {"前月比", "前年比", "前週比"}}, {"ar", {"على أساس شهري", "على أساس سنوي", "على أساس أسبوعي"}}};
    // The change codes as the English side writes them, after its figure.
    const char* const english[] = {" MoM", " WoW", "% YoY", "bps YoY"};
    for (const auto& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.code));
        for (const PulseRow& row : kPulseRows) {
            const QByteArray key(row.key);
            // These two say a regime or a direction beside their number, not a change.
            if (key == "nationalActivity" || key == "gdpNowcast")
                continue;
            SCOPED_TRACE(std::string(c.code) + " " + row.key);
            std::unique_ptr<PulsePanel> panel(row.make());
            panel->resize(900, 620);
            panel->onFetched(doc(goodDocument(row)));
            const testing_support::RecordedTexts texts = recordedTexts(panel.get());
            const std::string all = texts.all().join('|').toStdString();
            bool periodNamed = false;
            for (const char* period : c.periods)
                periodNamed = periodNamed || texts.says(QString::fromUtf8(period));
            EXPECT_TRUE(periodNamed) << all;
            for (const char* code : english)
                EXPECT_FALSE(texts.says(QString::fromLatin1(code))) << code << " in " << all;
        }
    }
    setCurrentLocale(QStringLiteral("en"));
}

// Each member's chart shows its prints against the one before in the step-change pane, captioned
// by how often that member's series prints: weekly claims move week on week, not month on month.
TEST_F(PulsePanels, TheStepChangePaneNamesEachMembersOwnStep) {
    const struct {
        const char* key;
        const char* step;
    } steps[] = {
        {"nationalActivity", "\u0394MoM"},     {"gdpNowcast", "\u0394QoQ"},
        {"joblessClaims", "\u0394WoW"},        {"consumerPulse", "\u0394MoM"},
        {"industrialProduction", "\u0394MoM"}, {"productSupplied", "\u0394WoW"},
        {"businessPulse", "\u0394MoM"},        {"jolts", "\u0394MoM"},
        {"bankCredit", "\u0394WoW"},           {"loanDelinquency", "\u0394QoQ"},
        {"moneySupply", "\u0394MoM"},
    };
    const char* const every[] = {"\u0394DoD", "\u0394WoW", "\u0394MoM", "\u0394QoQ", "\u0394YoY", "\u0394CHG"};
    for (const PulseRow& row : kPulseRows) {
        SCOPED_TRACE(row.key);
        const auto* step = std::find_if(std::begin(steps), std::end(steps),
                                        [&](const auto& s) { return QByteArray(s.key) == row.key; });
        ASSERT_NE(step, std::end(steps));
        std::unique_ptr<PulsePanel> panel(row.make());
        panel->resize(900, 620);
        panel->onFetched(doc(goodDocument(row)));
        const testing_support::RecordedTexts texts = recordedTexts(panel.get());
        const std::string all = texts.all().join('|').toStdString();
        for (const char* caption : every)
            EXPECT_EQ(texts.says(QString::fromUtf8(caption)), QByteArray(caption) == step->step)
                << caption << " in " << all;
    }
}
