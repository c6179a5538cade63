// The quad chart: the last 60 entries of a reply, failures keeping the candles, the stand-in's
// four resolutions drawn, and the crosshair bus's line.
#include "desk/MultiChartWindow.h"

#include "DeskTestKit.h"
#include "LocaleScope.h"
#include "PaintedCaptionFit.h"
#include "StandinServer.h"
#include "StandinService.h"
#include "HttpService.h"
#include "data/WorkspaceBuildService.h"
#include "services/SharedNetworkAccess.h"
#include "services/AuthToken.h"
#include "core/Translation.h"
#include "shell/CrosshairBus.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSemaphore>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace quorvane;
using namespace quorvane::desktest;

namespace {

QByteArray ohlcReply(int count) {
    QJsonArray rows;
    for (int i = 0; i < count; ++i)
        rows.append(QJsonObject{{"open", i}, {"high", i + 2}, {"low", i - 1}, {"close", i + 1}});
    return QJsonDocument(QJsonObject{{"ohlc", rows}}).toJson(QJsonDocument::Compact);
}

class QuadChart : public DeskTest {
protected:
    void SetUp() override {
        DeskTest::SetUp();
        sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
        sandbox.setEnv("QUORVANE_PANEL_FIXTURES", {});
    }
};

} // namespace

TEST_F(QuadChart, KeepsTheLastSixtyAndFailsPerCell) {
    MultiChartWindow quad(nullptr, nullptr);
    const struct {
        int count;
        std::size_t kept;
        double firstOpen;
    } cases[] = {{100, 60, 40}, {61, 60, 1}, {60, 60, 0}, {1, 1, 0}};
    for (const auto& c : cases) {
        quad.ingestCell(0, ohlcReply(c.count));
        ASSERT_EQ(quad.cell(0).closes.size(), c.kept) << c.count;
        EXPECT_DOUBLE_EQ(quad.cell(0).opens.front(), c.firstOpen);
        EXPECT_EQ(quad.cell(0).status, QStringLiteral("LIVE"));
    }
    quad.ingestCell(1, ohlcReply(30));
    quad.ingestCell(1, "<html>");
    EXPECT_EQ(quad.cell(1).closes.size(), 30u) << "a failure keeps the candles";
    EXPECT_EQ(quad.cell(1).status, QStringLiteral("STALE"));
    quad.ingestCell(2, "[]");
    EXPECT_EQ(quad.cell(2).status, QStringLiteral("NO LIVE FEED"));
    quad.ingestCell(3, R"({"ohlc":"none"})");
    EXPECT_EQ(quad.cell(3).status, QStringLiteral("NO LIVE FEED"));
    quad.ingestCell(7, ohlcReply(3));
    quad.onSymbolChanged(QString());
    quad.onSymbolChanged(QStringLiteral("ES"));
    EXPECT_EQ(quad.cell(1).closes.size(), 30u) << "the same or an empty symbol changes nothing";
    quad.onSymbolChanged(QStringLiteral("NQ"));
    EXPECT_TRUE(quad.cell(1).closes.empty());
    EXPECT_EQ(quad.cell(1).status, QStringLiteral("Connecting\u2026"));
}

// A bar whose price the service sent as null, as a text or not at all is left out, never drawn
// as a price of 0: the pane's range stays the market's own, and the last close tag is the last
// whole bar's.
TEST_F(QuadChart, ABarWithoutAllItsPricesIsLeftOut) {
    MultiChartWindow quad(nullptr, nullptr);
    QJsonArray rows;
    for (int i = 0; i < 30; ++i)
        rows.append(QJsonObject{{"open", 5000 + i}, {"high", 5002 + i}, {"low", 4999 + i}, {"close", 5001 + i}});
    rows[10] = QJsonObject{{"open", 5010}, {"high", 5012}, {"low", QJsonValue::Null}, {"close", 5011}};
    rows[20] = QJsonObject{{"open", 5020}, {"high", "5022"}, {"low", 5019}, {"close", 5021}};
    rows.append(QJsonObject{{"open", 5030}, {"high", 5032}, {"low", 5029}});
    quad.ingestCell(0, QJsonDocument(QJsonObject{{"ohlc", rows}}).toJson(QJsonDocument::Compact));
    const MultiChartWindow::Cell& cell = quad.cell(0);
    ASSERT_EQ(cell.closes.size(), 28u);
    EXPECT_DOUBLE_EQ(*std::min_element(cell.lows.begin(), cell.lows.end()), 4999);
    EXPECT_DOUBLE_EQ(*std::max_element(cell.highs.begin(), cell.highs.end()), 5031);
    EXPECT_DOUBLE_EQ(cell.closes.back(), 5030);
    EXPECT_DOUBLE_EQ(cell.opens[10], 5011) << "the bar after the one left out";
}

// On an Arabic desk the grid reads from the right: the first resolution's pane at the top right,
// each pane's caption at its right edge and its range to the caption's left; an English desk has
// the first pane at the top left, its caption before its range.
TEST_F(QuadChart, AnArabicDeskReadsTheGridAndItsCaptionsFromTheRight) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        MultiChartWindow quad(nullptr, nullptr);
        quad.resize(620, 480);
        quad.ingestCell(0, ohlcReply(30)); // range 32.00
        quad.ingestCell(1, ohlcReply(20)); // range 22.00
        const testkit::PaintedPage page = testkit::paintedPage(&quad);
        QStringList all;
        const auto at = [&](const QString& run) -> std::optional<QRectF> {
            for (const testkit::PaintedRun& t : page.runs)
                if (t.text.trimmed().contains(run))
                    return t.box;
            return std::nullopt;
        };
        for (const testkit::PaintedRun& t : page.runs)
            all << t.text;
        const std::optional<QRectF> first = at(QStringLiteral("\u00B7 ") + quad.cell(0).resolution);
        const std::optional<QRectF> second = at(QStringLiteral("\u00B7 ") + quad.cell(1).resolution);
        const std::optional<QRectF> range = at(QStringLiteral("32.00"));
        ASSERT_TRUE(first && second && range) << all.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(first->center().x() > quad.width() / 2, arabic)
            << "the first pane's caption at " << first->center().x();
        EXPECT_EQ(first->center().x() > second->center().x(), arabic) << "the second's at " << second->center().x();
        EXPECT_EQ(first->center().x() > range->center().x(), arabic) << "its range at " << range->center().x();
        EXPECT_LT(std::abs(range->center().y() - first->center().y()), 3) << "the range on the caption's line";
        EXPECT_EQ(std::abs(range->center().x() - first->center().x()) < quad.width() / 2, true)
            << "the range in the caption's pane";
    }
}

TEST_F(QuadChart, TheStandInsFourResolutionsAndTheCrosshair) {
    const auto server = standin::startStandinService(sandbox);
    ASSERT_NE(server, nullptr);
    setCurrentAuthToken({});
    CrosshairBus crosshairs;
    MultiChartWindow quad(nullptr, nullptr);
    QObject::connect(&crosshairs, &CrosshairBus::positionChanged, &quad, &MultiChartWindow::setCrosshairFraction);
    quad.resize(620, 480);
    quad.show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (int i = 0; i < 4; ++i)
                if (quad.cell(i).status != QStringLiteral("LIVE"))
                    return false;
            return true;
        },
        20000));
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(quad.cell(i).closes.size(), 1u) << i;
    QImage img = shot(quad);
    const QRect cells[4] = {QRect(0, 0, 308, 238), QRect(312, 0, 308, 238), QRect(0, 242, 308, 238),
                            QRect(312, 242, 308, 238)};
    for (const QRect& r : cells)
        EXPECT_GT(countNear(img, r, kLong, 30) + countNear(img, r, kShort, 30), 200) << "candles";
    const QImage before = img;
    emit crosshairs.positionChanged(0.5);
    img = shot(quad);
    const int x = int(4 + 0.5 * (308 - 51));
    // The dashed accent line at x (antialiased over two columns) changes the picture there only.
    const auto changed = [&before](const QImage& after, const QRect& area) {
        int n = 0;
        for (int yy = area.top(); yy <= area.bottom(); ++yy)
            for (int xx = area.left(); xx <= area.right(); ++xx)
                n += before.pixel(xx, yy) != after.pixel(xx, yy) ? 1 : 0;
        return n;
    };
    EXPECT_GT(changed(img, QRect(x - 1, 30, 3, 200)), 40) << "the crosshair line in cell 0";
    EXPECT_EQ(changed(img, QRect(x + 40, 30, 20, 200)), 0);
    emit crosshairs.positionChanged(1.5);
    EXPECT_EQ(changed(shot(quad), QRect(x - 1, 30, 3, 200)), 0) << "outside [0, 1] no crosshair";
}

// A symbol switch while the quad chart is hidden behind another tab: the old symbol's answers
// still on their way land nowhere, where they were drawn under the new symbol's title.
TEST_F(QuadChart, AnOldSymbolsLateAnswerStaysOffAHiddenQuad) {
    testkit::HttpService service;
    ASSERT_TRUE(service.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    setCurrentAuthToken({});
    QSemaphore release;
    service.setHandler(QStringLiteral("/api/chart"), [&release](const testkit::HttpRequestRecord&) {
        testkit::HttpReply held;
        held.computed = [&release] {
            release.acquire(); // the answers leave once the switch is made
            return testkit::HttpReply::json(ohlcReply(30));
        };
        return held;
    });
    int finished = 0;
    QObject::connect(sharedNetworkAccess(), &QNetworkAccessManager::finished, &service, [&finished] { ++finished; });
    MultiChartWindow quad(nullptr, nullptr);
    quad.resize(620, 480);
    quad.show();
    ASSERT_TRUE(service.waitForRequests(4));
    quad.hide();
    quad.onSymbolChanged(QStringLiteral("NQ"));
    release.release(4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished >= 4; }, testkit::kMustHappenMs));
    WorkspaceBuildService::instance().waitForDone();
    QApplication::processEvents();
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(quad.cell(i).closes.empty()) << "ES's candles under NQ in pane " << i;
        EXPECT_EQ(quad.cell(i).status, QStringLiteral("Connecting\u2026")) << i;
    }
}

// Each pane's last close and range in the symbol's own tick and whole in their places: a coin
// under a cent, a euro contract's five decimals, a bond's 32nds, an index at five figures.
TEST_F(QuadChart, TheLastCloseAndRangeReadInTheSymbolsOwnTick) {
    struct Case {
        const char* symbol;
        double low, step;
        QStringList shown; // the last close's tag, the range
    };
    const Case cases[] = {
        {"SHIBUSDT", 0.0000120, 0.00000001, {"0.00001230", "rng 0.00000031"}},
        {"6E", 1.08500, 0.00005, {"1.08650", "rng 0.00155"}},
        {"ZN", 110.0, 0.015625, {"110'15", "rng 0'15+"}},
        {"ES", 5000.0, 0.25, {"5007.50", "rng 7.75"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        QJsonArray rows;
        // 30 bars climbing one step each: the last closes at low + 30 steps, the range runs from
        // the first low (low - step) to the last high (low + 30 steps).
        for (int i = 0; i < 30; ++i) {
            const double open = c.low + i * c.step;
            rows.append(QJsonObject{{"open", open}, {"high", open + c.step}, {"low", open - c.step}, {"close", open + c.step}});
        }
        MultiChartWindow quad(nullptr, nullptr);
        quad.onSymbolChanged(QString::fromLatin1(c.symbol));
        quad.resize(620, 480);
        quad.show();
        QApplication::processEvents();
        quad.ingestCell(0, QJsonDocument(QJsonObject{{"ohlc", rows}}).toJson(QJsonDocument::Compact));
        const testkit::PaintedPage page = testkit::paintedPage(&quad);
        QStringList all;
        for (const testkit::PaintedRun& t : page.runs)
            all << t.text;
        for (const QString& s : c.shown)
            EXPECT_TRUE(all.contains(s)) << s.toStdString() << ": " << all.join('|').toStdString();
        const QStringList misfits = testkit::misfitRuns(page);
        EXPECT_TRUE(misfits.isEmpty()) << misfits.join('\n').toStdString();
        // The candles climb the plot from near its foot to near its top, whatever the price's size.
        const QImage img = shot(quad);
        int top = -1, bottom = -1;
        for (int y = 22; y < 236; ++y)
            if (countNear(img, QRect(6, y, 250, 1), kLong, 30) > 0) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        EXPECT_GT(bottom - top, 150) << "candles from " << top << " to " << bottom;
    }
}
