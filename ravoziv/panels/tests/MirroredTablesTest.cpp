// The tables the data panels draw on the canvas read from the right on an Arabic desk: the first
// column's head and cells at the right, the last column's at the left, and back where they were
// on an English desk. Each panel is fed the stand-in's own answer (the fund browser asks a
// loopback service for it) in the trader's look, at 900 x 560 as the hostile-figure check sizes them.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "DataPanelTestKit.h"
#include "Deadlines.h"
#include "LocaleScope.h"
#include "StandinDocuments.h"
#include "TraderLook.h"
#include "core/DisplayClock.h"
#include "core/Translation.h"
#include "panels/filings/EdgarSheetWindow.h"
#include "panels/research/AnalystRatingsWindow.h"
#include "panels/research/DarkPoolWindow.h"
#include "panels/research/FundBrowserWindow.h"
#include "panels/research/InsiderActivityWindow.h"
#include "panels/research/InstitutionalOwnershipWindow.h"
#include "panels/research/PeerComparisonWindow.h"
#include "panels/research/tests/ResearchTestKit.h"
#include "panels/scanners/MarketBoardWindow.h"
#include "selftest/FixedClock.h"
#include "taperesearch/HedgeTapeWindow.h"
#include "taperesearch/ResearchFixtures.h"

using namespace quorvane;
using namespace quorvane::paneltest;
using testing_support::RecordedText;
using testing_support::RecordedTexts;

namespace {

const standin::DocumentClock kClock{3, researchtest::kNowMs};

// A panel with its rows in, and the texts its first column shows.
struct Opened {
    std::unique_ptr<QWidget> panel;
    std::function<QStringList()> firstCells;
};

struct TableRow {
    const char* name;
    const char* firstHead; // English, as the panel hands it to the header painter
    const char* lastHead;
    std::function<Opened(testkit::HttpService&)> open;
};

template <class Panel>
std::unique_ptr<Panel> sized(Panel* panel) {
    panel->resize(900, 560);
    return std::unique_ptr<Panel>(panel);
}

QByteArray marketBoard() {
    QJsonArray rows;
    for (const char* ticker : {"AAPL", "MSFT", "NVDA"})
        rows.append(QJsonObject{{"ticker", ticker},
                                {"name", QString::fromLatin1(ticker) + QStringLiteral(" Corp")},
                                {"ccy", "USD"},
                                {"last", 200},
                                {"chg_pct", 1.5}});
    return QJsonDocument(QJsonObject{{"rows", rows}, {"label", "US LIVE"}}).toJson(QJsonDocument::Compact);
}

const TableRow kTables[] = {
    {"darkPool", "Venue", "Notional",
     [](testkit::HttpService&) {
         auto panel = sized(new DarkPoolWindow(nullptr, nullptr));
         panel->onFetched(standin::darkPoolJson(kClock));
         const DarkPoolWindow* p = panel.get();
         return Opened{std::move(panel), [p] {
                           QStringList out;
                           for (const auto& v : p->venues())
                               out << v.firm;
                           return out;
                       }};
     }},
    {"institutionalOwnership", "Manager", "Filed",
     [](testkit::HttpService&) {
         auto panel = sized(new InstitutionalOwnershipWindow(nullptr));
         panel->onFetched(standin::institutionalHoldingsJson(kClock));
         const InstitutionalOwnershipWindow* p = panel.get();
         return Opened{std::move(panel), [p] {
                           QStringList out;
                           for (const auto& h : p->holders())
                               out << h.managerName;
                           return out;
                       }};
     }},
    {"analystRatings", "Date", "Target",
     [](testkit::HttpService&) {
         auto panel = sized(new AnalystRatingsWindow(nullptr));
         panel->onFetched(standin::analystRatingsJson(kClock));
         const AnalystRatingsWindow* p = panel.get();
         return Opened{std::move(panel), [p] {
                           QStringList out;
                           for (const auto& c : p->changes())
                               out << c.date;
                           return out;
                       }};
     }},
    {"insiderActivity", "Insider", "Date",
     [](testkit::HttpService&) {
         auto panel = sized(new InsiderActivityWindow(nullptr));
         panel->onFetched(standin::insiderActivityJson(kClock));
         const InsiderActivityWindow* p = panel.get();
         return Opened{std::move(panel), [p] {
                           QStringList out;
                           for (const auto& e : p->events())
                               out << e.insiderName;
                           return out;
                       }};
     }},
    {"peerComparison", "Symbol", "Z",
     [](testkit::HttpService&) {
         auto panel = sized(new PeerComparisonWindow(nullptr, nullptr));
         panel->onFetched(standin::peerComparisonJson(kClock));
         const PeerComparisonWindow* p = panel.get();
         return Opened{std::move(panel), [p] {
                           QStringList out;
                           for (const auto& r : p->rows())
                               out << r.symbol;
                           return out;
                       }};
     }},
    {"fundBrowser", "Issuer", "Chg",
     [](testkit::HttpService& service) {
         researchtest::serve(service, QString::fromLatin1(FundBrowserWindow::kPath), &standin::fundHoldingsJson);
         auto panel = sized(new FundBrowserWindow(nullptr));
         // The roster, then the first fund's book, asked as the panel is shown.
         panel->show();
         EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->holdings().isEmpty(); }, testkit::kMustHappenMs));
         const FundBrowserWindow* p = panel.get();
         return Opened{std::move(panel), [p] {
                           QStringList out;
                           for (const auto& h : p->holdings())
                               out << h.issuer;
                           return out;
                       }};
     }},
    {"marketBoard", "Ticker", "Chg %",
     [](testkit::HttpService&) {
         auto panel = sized(new MarketBoardWindow(nullptr));
         panel->onFetched(R"({"presets":[{"id":"us-live","label":"US LIVE","region":"US"}]})");
         panel->onFetched(marketBoard());
         // The board opens on its tiles; V shows its table.
         QTest::keyClick(panel.get(), Qt::Key_V);
         const MarketBoardWindow* p = panel.get();
         return Opened{std::move(panel), [p] {
                           QStringList out;
                           for (const auto& r : p->rows())
                               out << r.ticker;
                           return out;
                       }};
     }},
    {"edgarSheet", "DATE", "FILING",
     [](testkit::HttpService&) {
         const char* path = "/api/panels/buyback-filings";
         auto panel = sized(new EdgarSheetWindow(nullptr, QStringLiteral("FILINGS RADAR"),
                                                 {{QStringLiteral("BUYBACKS"), QString::fromLatin1(path), 0}}, {},
                                                 QStringLiteral("footer")));
         panel->onSourceFetched(0, standin::filingTapeJson(path, kClock));
         const EdgarSheetWindow* p = panel.get();
         return Opened{std::move(panel), [p] {
                           // The sheet shows a filing's month and day.
                           QStringList out;
                           for (const auto& r : p->mergedRows())
                               out << r.date.mid(5, 5);
                           return out;
                       }};
     }},
    {"hedgeTape", "TIME", "SINCE START",
     [](testkit::HttpService&) {
         auto panel = sized(new HedgeTapeWindow);
         panel->setSymbol(QStringLiteral("ES"));
         panel->applyProjection(research::hedgeFixtureProjection({100000, 100000, 100000}));
         for (int minute = 0; minute < 3; ++minute)
             panel->onPrint(7000 + 0.5 * minute, researchtest::kNowMs + 60000 * minute);
         const HedgeTapeWindow* p = panel.get();
         return Opened{std::move(panel), [p] {
                           QStringList out;
                           for (const auto& r : p->rows())
                               out << displayDateTime(QDateTime::fromMSecsSinceEpoch(r.minuteMs, Qt::UTC))
                                          .toString(QStringLiteral("HH:mm"));
                           return out;
                       }};
     }},
};

double centre(const RecordedText& t) { return t.pos.x() + t.width / 2; }

// The head as painted: looked up, maybe marked as the sorted column, maybe elided (the run
// before the ellipsis is the translation's start).
const RecordedText* head(const RecordedTexts& texts, const QString& english, double baseline = -1) {
    const QString shown = tr_(english);
    for (const RecordedText& t : texts.texts()) {
        if (baseline >= 0 && t.pos.y() != baseline)
            continue;
        if (t.text.startsWith(shown) || (t.text.size() >= 2 && shown.startsWith(t.text)))
            return &t;
    }
    return nullptr;
}

class MirroredTables : public ::testing::TestWithParam<TableRow> {
protected:
    void SetUp() override {
        fixedNowMsRef() = researchtest::kNowMs;
        ASSERT_TRUE(backend.started);
    }
    void TearDown() override { fixedNowMsRef() = 0; }
    BackendOnLoopback backend;
};

TEST_P(MirroredTables, AnArabicDeskReadsTheTableFromTheRight) {
    const TableRow& row = GetParam();
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        const testkit::TraderLook look;
        Opened opened = row.open(backend.service);
        QWidget* panel = opened.panel.get();
        const RecordedTexts texts = recordedTexts(panel);
        const QString all = texts.all().join(QLatin1Char('|'));
        // A person looks at the table the way the check saw it.
        if (const QString dir = qEnvironmentVariable("QUORVANE_I18N_SHOT_DIR"); !dir.isEmpty())
            picture(panel).save(QDir(dir).filePath(
                QStringLiteral("table-%1-%2.png").arg(QLatin1String(arabic ? "ar" : "en"), QLatin1String(row.name))));
        const RecordedText* first = head(texts, QString::fromLatin1(row.firstHead));
        ASSERT_NE(first, nullptr) << row.firstHead << " among " << all.toStdString();
        const RecordedText* last = head(texts, QString::fromLatin1(row.lastHead), first->pos.y());
        ASSERT_NE(last, nullptr) << row.lastHead << " among " << all.toStdString();
        const double middle = panel->width() / 2.0;
        EXPECT_EQ(centre(*first) > centre(*last), arabic)
            << "first head at " << centre(*first) << ", last at " << centre(*last);
        EXPECT_EQ(centre(*first) > middle, arabic) << "first head at " << centre(*first);

        const QStringList cells = opened.firstCells();
        ASSERT_FALSE(cells.isEmpty());
        int found = 0;
        for (const RecordedText& t : texts.texts()) {
            QString painted = t.text;
            painted.remove(QChar(0x2026));
            if (t.pos.y() <= first->pos.y() || painted.size() < 2)
                continue;
            if (!std::any_of(cells.cbegin(), cells.cend(), [&](const QString& c) { return c.startsWith(painted); }))
                continue;
            ++found;
            const double c = centre(t);
            EXPECT_EQ(c > middle, arabic) << t.text.toStdString() << " at " << c;
            EXPECT_LT(std::abs(c - centre(*first)), std::abs(c - centre(*last)))
                << t.text.toStdString() << " at " << c << " stands under another column";
        }
        EXPECT_GT(found, 0) << "no first-column cell among " << all.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Panels, MirroredTables, ::testing::ValuesIn(kTables),
                         [](const ::testing::TestParamInfo<TableRow>& info) { return std::string(info.param.name); });

} // namespace
