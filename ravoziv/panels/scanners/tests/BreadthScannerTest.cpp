// Market breadth: the screener's reply into near-high and near-low lists, bands and sector nets;
// the index strip; the status line; the painted panel by pixels and its clicks; and the panel
// against the stand-in's screener and indices.
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QHelpEvent>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <memory>
#include <string>

#include "Deadlines.h"
#include "HttpService.h"
#include "LocaleScope.h"
#include "PaintedCaptionFit.h"
#include "Sandbox.h"
#include "ScannerTestKit.h"
#include "StandinServer.h"
#include "StandinService.h"
#include "core/Theme.h"
#include "core/numtext.h"
#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "panels/scanners/BreadthScannerWindow.h"
#include "panels/tests/DataPanelTestKit.h"
#include "render/tests/TextRecorder.h"
#include "services/AuthToken.h"
#include "shell/SymbolBus.h"

using namespace quorvane;
using namespace quorvane::scannertest;
using testkit::HttpReply;
using testkit::HttpService;

namespace {

struct Listed {
    const char* symbol;
    const char* sector;
    double price, high, low, change;
};

QByteArray screener(std::initializer_list<Listed> stocks) {
    QJsonArray list;
    for (const Listed& s : stocks)
        list.append(QJsonObject{{"symbol", s.symbol},
                                {"sector", s.sector},
                                {"price", s.price},
                                {"fiftyTwoWeekHigh", s.high},
                                {"fiftyTwoWeekLow", s.low},
                                {"changePercent", s.change}});
    return json(QJsonObject{{"stocks", list}});
}

QStringList symbolsOf(const std::vector<BreadthScannerWindow::Stock>& list) {
    QStringList out;
    for (const auto& s : list)
        out << s.symbol;
    return out;
}

class BreadthScannerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        service.setDefaultReply(HttpReply::withStatus(404));
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        for (const char* name : {"QUORVANE_PANEL_FIXTURES", "QUORVANE_PANEL_FIXTURES_RECORD", "QUORVANE_SHOT_NO_NET"})
            sandbox.setEnv(name, {});
        setCurrentAuthToken({});
    }
    std::unique_ptr<BreadthScannerWindow> makeWindow(SymbolBus* bus) {
        auto w = std::make_unique<BreadthScannerWindow>(bus);
        w->resize(960, 640);
        return w;
    }
    testkit::Sandbox sandbox;
    HttpService service;
};

} // namespace

TEST_F(BreadthScannerTest, ScreenerRepliesBecomeListsBandsAndSectorNets) {
    auto w = makeWindow(nullptr);
    w->recompute(screener({
        {"ABOVE3", "Technology", 103, 100, 50, 1.0},     // 3 % above the recorded high: distance 0, band 0
        {"ABOVE6", "Technology", 106, 100, 50, 1.0},     // 6 % above: not listed
        {"TEN", "Energy", 90, 100, 50, 0.0},             // d = 0.10 exactly: band 3
        {"JUSTOUT", "Energy", 89.99, 100, 50, 0.0},      // past the limit
        {"NARROW", "Healthcare", 100, 101, 99, -0.5},    // both lists
        {"LOWISH", "Utilities", 51, 100, 50, -2.0},      // 2 % above the low: band 1
        {"ODD", "Information Technology", 99, 100, 10, 0.2}, // listed, but in no sector
        {"", "Technology", 99, 100, 10, 0.2},            // priced, counted, listed nowhere
        {"ZERO", "Technology", 0, 100, 10, 0.2},         // not priced: not in the universe
        {"NEG", "Technology", -1, 100, 10, 0.2},
    }));
    EXPECT_EQ(w->status(), "LIVE");
    EXPECT_EQ(w->universe(), 8u);
    EXPECT_EQ(symbolsOf(w->nearHighs()), (QStringList{"ABOVE3", "NARROW", "ODD", "TEN"}));
    EXPECT_EQ(w->nearHighs().front().distance, 0.0);
    EXPECT_EQ(symbolsOf(w->nearLows()), (QStringList{"NARROW", "LOWISH"}));
    EXPECT_EQ(w->highBands(), (std::array<int, 4>{1, 2, 0, 1}));
    EXPECT_EQ(w->lowBands(), (std::array<int, 4>{0, 2, 0, 0}));
    ASSERT_EQ(w->sectors().size(), 11u);
    EXPECT_EQ(w->sectors().front().label, "TECH");
    EXPECT_EQ(w->sectors().front().etf, "XLK");
    EXPECT_EQ(w->sectors().front().highs, 1) << "ODD counts in no sector";
    EXPECT_EQ(w->sectors().back().label, "UTIL");
    EXPECT_EQ(w->sectors().back().lows, 1);
    int healthNet = 99;
    for (const auto& s : w->sectors())
        if (s.label == QLatin1String("HLTH"))
            healthNet = s.highs - s.lows;
    EXPECT_EQ(healthNet, 0) << "a stock in both lists counts in both";

    // Band edges and the regime's strict test.
    const std::pair<double, int> bands[] = {{0, 0}, {0.005, 0}, {0.0051, 1}, {0.02, 1}, {0.0201, 2}, {0.05, 2}, {0.06, 3}};
    for (const auto& [d, band] : bands)
        EXPECT_EQ(BreadthScannerWindow::bandOf(d), band) << d;
    EXPECT_EQ(BreadthScannerWindow::regimeOf(1, 0), "RISK-ON");
    EXPECT_EQ(BreadthScannerWindow::regimeOf(0, 1), "RISK-OFF");
    EXPECT_EQ(BreadthScannerWindow::regimeOf(10, 6), "NEUTRAL");
    EXPECT_EQ(BreadthScannerWindow::regimeOf(11, 6), "RISK-ON");
    EXPECT_EQ(BreadthScannerWindow::regimeOf(0, 0), "NEUTRAL");
}

TEST_F(BreadthScannerTest, StatusAcrossFailuresAndGoodReplies) {
    auto w = makeWindow(nullptr);
    EXPECT_EQ(w->status(), "Connecting…");
    w->onFetchFailed("HTTP 502");
    EXPECT_EQ(w->status(), "OFFLINE — HTTP 502");
    w->recompute(screener({{"AAA", "Energy", 99, 100, 50, 1}}));
    w->onFetchFailed("timeout");
    EXPECT_EQ(w->status(), "STALE — timeout");
    EXPECT_EQ(w->nearHighs().size(), 1u) << "a failure keeps the data";
    w->recompute("[1,2]");
    EXPECT_EQ(w->status(), "STALE — bad json");
    EXPECT_EQ(w->nearHighs().size(), 1u);
    w->recompute("{}");
    EXPECT_EQ(w->status(), "NO DATA");
    EXPECT_TRUE(w->nearHighs().empty());
    w->onFetchFailed("timeout");
    EXPECT_EQ(w->status(), "OFFLINE — timeout") << "the last good reply had no priced stock";

    w->onIndicesFetched(R"({"indices":[{"symbol":"DXY","last_price":104.5,"change":0.3},)"
                        R"({"symbol":"SPX","last_price":6000,"change":60},{"symbol":"SPX","last_price":5000,"change":50},)"
                        R"({"symbol":"RUT","last_price":5,"change":5}]})");
    ASSERT_EQ(w->indices().size(), 3u);
    EXPECT_EQ(w->indices()[0].symbol, "SPX");
    EXPECT_DOUBLE_EQ(w->indices()[0].last, 5000) << "a later element replaces an earlier one";
    EXPECT_NEAR(w->indices()[0].changePct, 50.0 / 4950 * 100, 1e-9);
    EXPECT_FALSE(w->indices()[0].showLevel);
    EXPECT_EQ(w->indices()[1].symbol, "RUT");
    EXPECT_EQ(w->indices()[1].changePct, 0.0) << "no previous close, no division";
    EXPECT_EQ(w->indices()[2].symbol, "DXY");
    EXPECT_TRUE(w->indices()[2].showLevel);
    // No price is no index, rather than 0 and a change of -100% over a previous close of -50;
    // a change past the price leaves no previous close either, so no change was measured.
    w->onIndicesFetched(R"({"indices":[{"symbol":"SPX","change":50},{"symbol":"NDX","last_price":40,"change":50}]})");
    ASSERT_EQ(w->indices().size(), 1u);
    EXPECT_EQ(w->indices()[0].symbol, "NDX");
    EXPECT_EQ(w->indices()[0].changePct, 0.0);
    EXPECT_FALSE(w->indices()[0].hasChange);
    w->onIndicesFetched("not json");
    EXPECT_EQ(w->indices().size(), 1u);
    w->onIndicesFetched("{}");
    EXPECT_TRUE(w->indices().empty());
}

// A change the service left out, sent as null or as a text is none measured: the strip and the
// rows painted it "0.00%", a flat day, beside the indices and stocks whose change was 0. The
// index feed's fraction stands in where "change" is missing, as on the world map.
TEST_F(BreadthScannerTest, AChangeTheReplyLacksIsPaintedAsMissingNotFlat) {
    service.setReply(QStringLiteral("/api/panels/macro-indices"),
                     HttpReply::json(R"({"indices":[{"symbol":"SPX","last_price":6000},)"
                                     R"({"symbol":"NDX","last_price":21000,"change":null,"change_pct":0.01},)"
                                     R"({"symbol":"RUT","last_price":2300,"change":0},)"
                                     R"({"symbol":"VIX","last_price":15,"change":"n/a"}]})"));
    service.setReply(QStringLiteral("/api/stocks/screener"),
                     HttpReply::json(R"({"stocks":[)"
                                     R"({"symbol":"GONE","price":99,"fiftyTwoWeekHigh":100,"fiftyTwoWeekLow":50},)"
                                     R"({"symbol":"NULL","price":99,"fiftyTwoWeekHigh":100,"fiftyTwoWeekLow":50,"changePercent":null},)"
                                     R"({"symbol":"TEXT","price":99,"fiftyTwoWeekHigh":100,"fiftyTwoWeekLow":50,"changePercent":"1.5"},)"
                                     R"({"symbol":"FLAT","price":99,"fiftyTwoWeekHigh":100,"fiftyTwoWeekLow":50,"changePercent":0}]})"));
    auto w = makeWindow(nullptr);
    w->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->indices().size() == 4 && w->nearHighs().size() == 4; }, 30000));
    EXPECT_NEAR(w->indices()[1].changePct, 1.0, 1e-12) << "NDX from its fraction";
    const testing_support::RecordedTexts texts = paneltest::recordedTexts(w.get());
    const QString shown = texts.all().join('|');
    int missing = 0, flat = 0;
    for (const auto& t : texts.texts()) {
        if (t.text == numtext::missing()) {
            ++missing;
            EXPECT_EQ(t.colour, kTextMuted) << shown.toStdString();
        }
        flat += t.text == QLatin1String("0.00%");
    }
    EXPECT_EQ(missing, 1 + 3) << "SPX and GONE, NULL, TEXT: " << shown.toStdString();
    EXPECT_EQ(flat, 2) << "RUT and FLAT, measured: " << shown.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("+1.00%"))) << shown.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("15.00"))) << "VIX shows its level: " << shown.toStdString();
    if (const QByteArray out = qgetenv("QUORVANE_BREADTH_PNG"); !out.isEmpty())
        w->grab().save(QString::fromLocal8Bit(out) + "-unmeasured.png");
}

// The picture: a stock at the extreme has its row tinted in the list colour, one just past it
// is on the zebra; the sector cells and rows are click targets, a sector cell gives its fund.
TEST_F(BreadthScannerTest, ThePaintedPanelTintsExtremesAndClicksPublishSymbols) {
    SymbolBus bus;
    auto w = makeWindow(&bus);
    w->show();
    // Before any reply: no sector cells, both lists "— none —".
    QImage empty = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(w->rowHits().empty());
    EXPECT_GT(pixelsOf(empty, QRect(0, 0, w->width(), 30), kAccent, 40), 20) << "title and status in the accent";
    EXPECT_GT(pixelsOf(empty, QRect(w->width() / 2 + 5, 192, 200, 20), kLong, 30), 10)
        << "no sector cells: the lists' titles start at 192";

    w->recompute(screener({{"ATX", "Technology", 99.5, 100, 50, 1.2}, {"PASTX", "Technology", 99.49, 100, 50, 0.4},
                           {"LOWX", "Energy", 50.1, 200, 50, -1.0}}));
    QImage picture = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (const QByteArray out = qgetenv("QUORVANE_BREADTH_PNG"); !out.isEmpty())
        picture.save(QString::fromLocal8Bit(out) + "-fixture.png");
    const int mid = w->width() / 2;
    const int top = 226;
    const int rowAtY = top + 40 + 9;      // the first near-high row
    const int rowPastY = top + 40 + 18 + 9; // the second
    const auto average = [&](const QRect& r) {
        long red = 0, green = 0, blue = 0, n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                red += c.red();
                green += c.green();
                blue += c.blue();
                ++n;
            }
        return QColor(int(red / n), int(green / n), int(blue / n));
    };
    // The tint: kLong at 60/255 over the card; sampled between the symbol and the distance,
    // where no text is. The second row is odd, so it has no zebra either.
    const int blankX = mid + 5 + 8 + 60;
    const QColor tinted = average(QRect(blankX, rowAtY - 4, 6, 8));
    const QColor plain = average(QRect(blankX, rowPastY - 4, 6, 8));
    const auto blend = [](int base, int over) { return base + (over - base) * 60 / 255; };
    EXPECT_NEAR(tinted.green(), blend(kBgCard.green(), kLong.green()), 4);
    EXPECT_NEAR(tinted.red(), blend(kBgCard.red(), kLong.red()), 4);
    EXPECT_NEAR(plain.green(), kBgCard.green(), 4) << "0.0051 is not at the extreme";
    EXPECT_NEAR(plain.red(), kBgCard.red(), 4);

    // Clicks: the first sector cell (best net: TECH) gives XLK; a near-high row its symbol.
    ASSERT_FALSE(w->rowHits().empty());
    EXPECT_EQ(w->rowHits().front().symbol, "XLK");
    QTest::mouseClick(w.get(), Qt::LeftButton, {}, w->rowHits().front().rect.center());
    EXPECT_EQ(bus.symbol(), "XLK");
    QTest::mouseClick(w.get(), Qt::LeftButton, {}, QPoint(mid + 30, rowPastY));
    EXPECT_EQ(bus.symbol(), "PASTX");
    QTest::mouseClick(w.get(), Qt::LeftButton, {}, QPoint(30, top + 40 + 9));
    EXPECT_EQ(bus.symbol(), "LOWX");
    QTest::mouseClick(w.get(), Qt::LeftButton, {}, QPoint(30, 70));
    EXPECT_EQ(bus.symbol(), "LOWX") << "a press outside every target publishes nothing";

    // Without a bus a click changes nothing.
    auto lone = makeWindow(nullptr);
    lone->show();
    lone->recompute(screener({{"ATX", "Technology", 99.5, 100, 50, 1.2}}));
    lone->grab();
    QTest::mouseClick(lone.get(), Qt::LeftButton, {}, lone->rowHits().front().rect.center());
    EXPECT_EQ(bus.symbol(), "LOWX");

    // An offline failure with no data shows the whole status line in each list.
    auto offline = makeWindow(nullptr);
    offline->onFetchFailed("HTTP 502");
    const QImage off = offline->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(pixelsOf(off, QRect(0, 0, offline->width(), 30), kShort, 40), 10) << "status in the short colour";
}

// The footer's note and its NH-NL count share one line: in every desk language, on the board at
// its narrowest and on a wide one, the note stops short of the count (set smaller, then cut) and
// a cut note shows its whole text as the tip over it.
TEST_F(BreadthScannerTest, TheFooterNoteNeverRunsIntoItsCountInAnyLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    // A broad universe with three-figure counts, the widest the count reads.
    QJsonArray stocks;
    for (int i = 0; i < 503; ++i) {
        const bool high = i % 3 == 0, low = i % 3 == 1;
        stocks.append(QJsonObject{{"symbol", QStringLiteral("S%1").arg(i)},
                                  {"sector", "Technology"},
                                  {"price", high  ? 99.0
                                            : low ? 51.0
                                                  : 75.0},
                                  {"fiftyTwoWeekHigh", 100.0},
                                  {"fiftyTwoWeekLow", 50.0},
                                  {"changePercent", -1.25}});
    }
    const QByteArray reply = json(QJsonObject{{"stocks", stocks}});
    for (const LocaleInfo& locale : kLocales) {
        setCurrentLocale(QLatin1String(locale.code));
        for (const bool narrowest : {true, false}) {
            auto w = makeWindow(nullptr);
            w->resize(narrowest ? w->minimumSize() : QSize(1400, 720));
            SCOPED_TRACE(std::string(locale.code) + " at " + std::to_string(w->width()));
            w->show();
            w->recompute(reply);
            if (const QByteArray out = qgetenv("QUORVANE_BREADTH_PNG"); !out.isEmpty())
                w->grab().save(QStringLiteral("%1-footer-%2-%3.png")
                                   .arg(QString::fromLocal8Bit(out), QLatin1String(locale.code))
                                   .arg(w->width()));
            testing_support::TextRecorder recorder(w->width(), w->height());
            {
                QPainter p(&recorder);
                w->render(&p);
            }
            // The runs on the footer's line: the count in bold, the note's pieces beside it.
            double noteLeft = 1e9, noteRight = -1e9, countLeft = 1e9, countRight = -1e9;
            QStringList line;
            for (const testing_support::RecordedText& t : recorder.snapshot().texts()) {
                if (t.pos.y() <= w->height() - 22 || t.pos.y() >= w->height() || t.text.trimmed().isEmpty())
                    continue;
                line << t.text;
                const bool count = t.font.weight() >= QFont::Bold;
                double& l = count ? countLeft : noteLeft;
                double& r = count ? countRight : noteRight;
                l = std::min(l, t.pos.x());
                r = std::max(r, t.pos.x() + t.width);
            }
            const std::string shown = line.join(QLatin1Char('|')).toStdString();
            ASSERT_LT(noteLeft, noteRight) << "no note on the footer's line: " << shown;
            ASSERT_LT(countLeft, countRight) << "no count on the footer's line: " << shown;
            EXPECT_GE(std::max(noteLeft, countLeft) - std::min(noteRight, countRight), 2.0)
                << "note " << noteLeft << ".." << noteRight << ", count " << countLeft << ".." << countRight << ": "
                << shown;
            EXPECT_GE(std::min(noteLeft, countLeft), 0.0) << shown;
            EXPECT_LE(std::max(noteRight, countRight), double(w->width())) << shown;
            EXPECT_EQ(noteLeft > countLeft, QGuiApplication::isRightToLeft()) << "the note at the reading start";
            // Nothing else on the board is cut or runs into its neighbour either (the title into
            // the regime pill).
            EXPECT_EQ(testkit::misfitRuns(testkit::paintedPage(w.get())).join(QLatin1Char('\n')).toStdString(), "");
            if (w->footerNoteCut()) {
                const QPoint over = w->footerNoteBox().center();
                QHelpEvent help(QEvent::ToolTip, over, w->mapToGlobal(over));
                QApplication::sendEvent(w.get(), &help);
                EXPECT_EQ(QToolTip::text(), tr_("S&P 500 + Nasdaq-100 · 52-wk basis · DIST = % to extreme · click a "
                                                "row to load · not investment advice"));
                QToolTip::hideText();
            }
        }
    }
}

// On an Arabic desk the count reads from the right piece by piece ("NH-NL +70", then
// "120↑ / 50↓", then the universe), each arrow drawn beside its own figure: a bare arrow at a
// piece's end would join the Arabic word after it and land beside "NH-NL".
TEST_F(BreadthScannerTest, AnArabicDeskKeepsEachArrowOfTheCountBesideItsFigure) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    QJsonArray stocks;
    for (int i = 0; i < 503; ++i)
        stocks.append(QJsonObject{{"symbol", QStringLiteral("S%1").arg(i)},
                                  {"sector", "Technology"},
                                  {"price", i < 120   ? 99.0
                                            : i < 170 ? 51.0
                                                      : 75.0},
                                  {"fiftyTwoWeekHigh", 100.0},
                                  {"fiftyTwoWeekLow", 50.0},
                                  {"changePercent", -1.25}});
    setCurrentLocale(QStringLiteral("ar"));
    auto w = makeWindow(nullptr);
    w->show();
    w->recompute(json(QJsonObject{{"stocks", stocks}}));
    ASSERT_EQ(w->layoutDirection(), Qt::RightToLeft);
    testing_support::TextRecorder recorder(w->width(), w->height());
    {
        // Painted in the direction the window's own painter on screen takes from it.
        QPainter p(&recorder);
        p.setLayoutDirection(w->layoutDirection());
        w->render(&p);
    }
    // The count's runs on the footer's line, from the right as the desk reads them, with the
    // invisible direction marks taken out.
    QList<testing_support::RecordedText> runs;
    for (const testing_support::RecordedText& t : recorder.snapshot().texts())
        if (t.pos.y() > w->height() - 22 && t.pos.y() < w->height() && t.font.weight() >= QFont::Bold)
            runs << t;
    std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.pos.x() > b.pos.x(); });
    QStringList read;
    for (testing_support::RecordedText& t : runs) {
        t.text.remove(QRegularExpression(QStringLiteral("[\\x{2066}-\\x{2069}\\x{200e}\\x{200f}]")));
        if (!t.text.trimmed().isEmpty())
            read << t.text.trimmed();
    }
    const std::string shown = read.join(QLatin1Char('|')).toStdString();
    // Each arrow in one run with the figure it follows, and the pieces in their reading order.
    const auto at = [&read](const QString& piece) {
        for (qsizetype i = 0; i < read.size(); ++i)
            if (read.at(i).contains(piece))
                return i;
        return qsizetype(-1);
    };
    const qsizetype head = at(QStringLiteral("NH-NL")), highs = at(QStringLiteral("120\u2191")),
                    lows = at(QStringLiteral("50\u2193"));
    ASSERT_GE(head, 0) << shown;
    ASSERT_GE(highs, 0) << shown;
    ASSERT_GE(lows, 0) << shown;
    EXPECT_LT(head, highs) << shown;
    EXPECT_LE(highs, lows) << shown;
    EXPECT_LT(lows, at(QStringLiteral("503"))) << shown;
}

// On an Arabic desk the sector caption reads from the right, piece by piece, and its arrow
// points the way the line reads: from "click" on to the sector's ETF at its left. A "→" there
// pointed back at the word before it.
TEST_F(BreadthScannerTest, AnArabicDesksSectorCaptionPointsFromClickOnToTheEtf) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    setCurrentLocale(QStringLiteral("ar"));
    auto w = makeWindow(nullptr);
    w->show();
    ASSERT_EQ(w->layoutDirection(), Qt::RightToLeft);
    testing_support::TextRecorder recorder(w->width(), w->height());
    {
        QPainter p(&recorder);
        p.setLayoutDirection(w->layoutDirection());
        w->render(&p);
    }
    QList<testing_support::RecordedText> line;
    for (const testing_support::RecordedText& t : recorder.snapshot().texts())
        if (t.pos.y() > 164 && t.pos.y() <= 178)
            line << t;
    std::sort(line.begin(), line.end(), [](const auto& a, const auto& b) { return a.pos.x() > b.pos.x(); });
    QString read;
    for (testing_support::RecordedText& t : line)
        read += t.text.remove(QRegularExpression(QStringLiteral("[\\x{2066}-\\x{2069}\\x{200e}\\x{200f}]")));
    const std::string shown = read.toStdString();
    const qsizetype click = read.indexOf(QStringLiteral("\u0627\u0646\u0642\u0631")),
                    etf = read.indexOf(QStringLiteral("ETF"));
    const qsizetype head = read.indexOf(QStringLiteral("NH\u2212NL"));
    ASSERT_GE(click, 0) << shown;
    ASSERT_GE(etf, 0) << shown;
    ASSERT_GE(head, 0) << shown;
    EXPECT_LT(head, click) << shown;
    EXPECT_LT(click, etf) << shown;
    // The arrow between them, drawn pointing left, on to the ETF.
    const QString between = read.mid(click, etf - click);
    EXPECT_TRUE(between.contains(QChar(0x2190))) << shown;
    EXPECT_FALSE(read.contains(QChar(0x2192))) << shown;
}

TEST_F(BreadthScannerTest, ComesUpLiveAgainstTheStandin) {
    const auto server = standin::startStandinService(sandbox);
    ASSERT_NE(server, nullptr);
    SymbolBus bus;
    auto w = makeWindow(&bus);
    w->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->status() != "Connecting…" && w->indices().size() == 5; }, 60000));
    EXPECT_EQ(w->status(), "LIVE");
    EXPECT_GE(w->universe(), 20u);
    EXPECT_FALSE(w->nearHighs().empty() && w->nearLows().empty()) << "a year of random walk puts some names near an edge";
    const QStringList strip = {w->indices()[0].symbol, w->indices()[1].symbol, w->indices()[2].symbol,
                               w->indices()[3].symbol, w->indices()[4].symbol};
    EXPECT_EQ(strip, (QStringList{"SPX", "NDX", "RUT", "VIX", "DXY"}));
    for (const auto& idx : w->indices())
        EXPECT_GT(idx.last, 0) << idx.symbol.toStdString();
    const QImage picture = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (const QByteArray out = qgetenv("QUORVANE_BREADTH_PNG"); !out.isEmpty())
        picture.save(QString::fromLocal8Bit(out) + "-standin.png");
    EXPECT_GT(pixelsOf(picture, QRect(0, 0, w->width(), 30), kLedLive, 40), 10) << "LIVE in the live colour";
}

// A 500 after a good reply: the server's long reason goes after the clock and is cut there,
// the failure word whole, in English and German, at the panel's least size and at 900 wide.
TEST_F(BreadthScannerTest, AFailuresLongReasonLeavesItsWordWholeBesideTheClock) {
    service.setReply(QStringLiteral("/api/stocks/screener"),
                     HttpReply::json(screener({{"AAA", "Energy", 99, 100, 50, 1}, {"BBB", "Energy", 51, 100, 50, -1}})));
    auto w = makeWindow(nullptr);
    paneltest::shortRetries(w.get());
    w->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->status() == "LIVE"; }, testkit::kMustHappenMs));
    service.setReply(QStringLiteral("/api/stocks/screener"), HttpReply::json(R"({"error":"down"})", 500));
    w->refreshScreener();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->status().startsWith("STALE"); }, testkit::kMustHappenMs));
    ASSERT_GT(w->status().size(), 40) << w->status().toStdString();
    const QStringList faults = paneltest::failureWordFaults(w.get());
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// The 1 s tick asks for the indices every 30th tick and the screener every 60th, only while the
// panel is shown; showing it asks for both at once and starts the count again. The tick is driven
// by hand and the replies come from the fetchers' fixture folder, one per request.
TEST_F(BreadthScannerTest, TheTickAsksForIndicesEvery30AndTheScreenerEvery60WhileShown) {
    const QString folder = sandbox.path(QStringLiteral("fixtures"));
    QDir().mkpath(folder);
    for (const char* path : {"/api/stocks/screener", "/api/panels/macro-indices"}) {
        QFile file(QDir(folder).filePath(fixtureNameFor(QString::fromLatin1(path))));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{}");
    }
    sandbox.setEnv("QUORVANE_PANEL_FIXTURES", folder.toUtf8());
    auto w = makeWindow(nullptr);
    w->tickTimer()->stop();
    const QList<PanelDataFetcher*> fetchers = w->findChildren<PanelDataFetcher*>();
    ASSERT_EQ(fetchers.size(), 2);
    QSignalSpy screenerAsks(fetchers.at(0), &PanelDataFetcher::fetched);
    QSignalSpy indexAsks(fetchers.at(1), &PanelDataFetcher::fetched);
    auto asked = [&] {
        QCoreApplication::processEvents();
        return std::pair{int(screenerAsks.count()), int(indexAsks.count())};
    };
    auto tick = [&](int times) {
        for (int i = 0; i < times; ++i)
            QMetaObject::invokeMethod(w->tickTimer(), "timeout", Qt::DirectConnection);
        return asked();
    };
    EXPECT_EQ(asked(), std::pair(1, 1)) << "the first load at construction";
    w->show();
    EXPECT_EQ(asked(), std::pair(2, 2)) << "showing asks again";

    struct Step {
        int ticks;
        std::pair<int, int> total;
    };
    const Step shown[] = {{29, {2, 2}}, {1, {2, 3}}, {29, {2, 3}}, {1, {3, 4}}, {30, {3, 5}}, {30, {4, 6}}};
    for (const Step& step : shown)
        EXPECT_EQ(tick(step.ticks), step.total) << "after " << step.ticks << " more ticks";

    w->hide();
    EXPECT_EQ(tick(120), std::pair(4, 6)) << "a hidden panel asks for nothing";
    w->show();
    EXPECT_EQ(asked(), std::pair(5, 7));
    EXPECT_EQ(tick(29), std::pair(5, 7)) << "the count starts again at the show";
    EXPECT_EQ(tick(1), std::pair(5, 8));
    EXPECT_EQ(tick(30), std::pair(6, 9));
}
