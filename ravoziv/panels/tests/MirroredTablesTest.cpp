// The tables and tile grids the data panels draw on the canvas read from the right on an Arabic
// desk: the first column's head and cells at the right, the last column's at the left, and back
// where they were on an English desk. Each panel is fed the stand-in's own answer (the fund
// browser and the pattern memory ask a loopback service for it) in the trader's look, at
// 900 x 560 as the hostile-figure check sizes them.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "DataPanelTestKit.h"
#include "Deadlines.h"
#include "LocaleScope.h"
#include "PaintedCaptionFit.h"
#include "StandinDocuments.h"
#include "TraderLook.h"
#include "StandinOutsideSources.h"
#include "StandinWires.h"
#include "core/DisplayClock.h"
#include "core/numtext.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "market/NewYorkClock.h"
#include "panels/economy/BankCreditWindow.h"
#include "panels/economy/BrazilFocusWindow.h"
#include "panels/economy/ChokepointMonitorWindow.h"
#include "panels/economy/ConfidenceHeatmapWindow.h"
#include "panels/economy/EconSurpriseWindow.h"
#include "panels/economy/JoltsWindow.h"
#include "panels/economy/EuMacroWindow.h"
#include "panels/economy/IntlMacroWindow.h"
#include "panels/economy/LoanDelinquencyWindow.h"
#include "panels/economy/OecdCliWindow.h"
#include "panels/economy/ProductSuppliedWindow.h"
#include "panels/filings/ActivistStakesWindow.h"
#include "panels/filings/AwardTapeWindow.h"
#include "panels/filings/EdgarSheetWindow.h"
#include "panels/indicators/PatternRecognitionWindow.h"
#include "panels/indicators/PivotPointsWindow.h"
#include "panels/indicators/SRDetectorWindow.h"
#include "panels/macro/FredIndicatorWindow.h"
#include "panels/filings/EdgarTapeWindow.h"
#include "panels/filings/FilingRows.h"
#include "panels/filings/FinancialsSheetWindow.h"
#include "panels/filings/StockScreenerWindow.h"
#include "panels/filings/tests/FilingsTestKit.h"
#include "panels/macro/HousingWindow.h"
#include "panels/macro/MacroSheetWindow.h"
#include "panels/macro/MetricsPanelWindow.h"
#include "panels/rates/BankFinancialsWindow.h"
#include "panels/rates/FedFundingWindow.h"
#include "panels/rates/FinancialStressWindow.h"
#include "panels/rates/BankStressWindow.h"
#include "panels/rates/CdsWindow.h"
#include "panels/rates/CentralBankWindow.h"
#include "panels/rates/DebtCompositionWindow.h"
#include "panels/rates/FxSwapLinesWindow.h"
#include "panels/rates/InflationMonitorWindow.h"
#include "panels/rates/NetLiquidityWindow.h"
#include "panels/rates/RatesFormats.h"
#include "panels/rates/RegulatoryWindow.h"
#include "panels/rates/TipsBreakevenWindow.h"
#include "panels/rates/TreasuryAuctionsWindow.h"
#include "panels/rates/TreasuryBuybacksWindow.h"
#include "panels/rates/TreasuryFiscalWindow.h"
#include "panels/rates/YieldCurveWindow.h"
#include "panels/research/AnalystRatingsWindow.h"
#include "panels/research/DarkPoolWindow.h"
#include "panels/research/FundBrowserWindow.h"
#include "panels/research/FundamentalsWindow.h"
#include "panels/research/InsiderActivityWindow.h"
#include "panels/research/InstitutionalOwnershipWindow.h"
#include "panels/research/PeerComparisonWindow.h"
#include "panels/positioning/CotReportWindow.h"
#include "panels/positioning/FtdWindow.h"
#include "panels/positioning/PutCallRatioWindow.h"
#include "panels/positioning/RegShoWindow.h"
#include "panels/positioning/ShortInterestWindow.h"
#include "panels/positioning/ShortVolumeWindow.h"
#include "panels/research/tests/ResearchTestKit.h"
#include "panels/scanners/BreadthScannerWindow.h"
#include "panels/scanners/CatalystFeedWindow.h"
#include "panels/scanners/CorpActionsFeedWindow.h"
#include "panels/scanners/EarningsCalendarWindow.h"
#include "panels/scanners/FdaCatalystWindow.h"
#include "panels/scanners/HaltsWindow.h"
#include "panels/scanners/IntelScreenWindow.h"
#include "panels/scanners/IpoPipelineWindow.h"
#include "panels/scanners/MacroDashboardWindow.h"
#include "panels/scanners/MarketMonitorWindow.h"
#include "panels/scanners/OpexWindow.h"
#include "panels/scanners/MarketBoardWindow.h"
#include "panels/scanners/PennyScannerWindow.h"
#include "panels/scanners/PreMarketScannerWindow.h"
#include "panels/scanners/PredictionMarketsWindow.h"
#include "panels/scanners/ScannerPanelWindow.h"
#include "panels/scanners/SectorTreemapWindow.h"
#include "panels/scanners/ServiceFeed.h"
#include "panels/scanners/TrialSetbacksWindow.h"
#include "panels/scanners/tests/ScannerTestKit.h"
#include "panels/xasset/CryptoFundingWindow.h"
#include "panels/xasset/CreditSpreadsWindow.h"
#include "panels/xasset/CryptoOiWindow.h"
#include "panels/xasset/CurrencyStrengthWindow.h"
#include "panels/xasset/DeribitOptionsWindow.h"
#include "panels/xasset/FxMatrixWindow.h"
#include "panels/xasset/GridLmpWindow.h"
#include "panels/xasset/EtfFlowsWindow.h"
#include "panels/xasset/OutsideSources.h"
#include "panels/xasset/SectorRotationWindow.h"
#include "panels/xasset/StablecoinPegWindow.h"
#include "panels/xasset/VolTermWindow.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "studies/WindTunnel.h"
#include "taperesearch/HedgeTapeWindow.h"
#include "taperesearch/PatternMemoryWindow.h"
#include "taperesearch/ResearchFixtures.h"
#include "taperesearch/WindTunnelWindow.h"

using namespace quorvane;
using namespace quorvane::paneltest;
using testing_support::RecordedText;
using testing_support::RecordedTexts;

namespace {

// The documents made with this clock must come out alike on each call: the fxSwapLines,
// treasuryBuybacks and econSurprise rows feed one document to the panel under test and make it
// again for a second panel, whose total is then looked for in the first one's picture. The
// inflationMonitor row takes another day, 5 instead of 3, for a reason given there.
const standin::DocumentClock kClock{3, researchtest::kNowMs};

// A panel with its rows in, and the texts its first column shows.
struct Opened {
    // Owns the widget. The closures beside it hold plain pointers into that widget, so they may be
    // called as long as this Opened lives; moving the Opened about is harmless to them, since the
    // widget itself stays at its address.
    std::unique_ptr<QWidget> panel;
    // Called after the picture is taken, in the language the test has set by then, so a closure
    // that translates its labels gives the same words as the panel has just painted. The list must
    // hold what is painted, cut and formatted the same way, because the runs are matched against
    // it as text.
    std::function<QStringList()> firstCells;
    // A table without heads: its first row's first and last cells as painted, which stand for
    // the heads (the row's own are left empty).
    QString firstHead = {};
    // A filled firstHead is what tells the test that the opening names its own pair, and both
    // texts are then taken from here and not from the row. An opening that sets this one has to
    // set firstHead too, or neither is read.
    QString lastHead = {};
    // A table beside a chart reads from its own middle: the span it is placed in (empty: the panel).
    std::function<QRect()> span = {};
};

// One panel and what to look for in it. The rows are filled by position, so a row that needs a
// later member writes out the ones before it: fxSwapLines gives 0 and nullptr for the body height
// and the title to reach its line.
struct TableRow {
    // Becomes the test's name, so it has to be unique among the rows and hold letters, digits or
    // underscores, as GoogleTest asks of parameter names. It also names the saved picture, and the
    // check on longer Arabic heads finds its rows by it.
    const char* name;
    // English, as the panel hands it to the header painter; in a grid of tiles, the first tile's
    // and the last's of the first line. A table whose first column has no head names its second;
    // one without heads leaves them empty and its opening names its first row's cells.
    const char* firstHead;
    // Needs to be on the same baseline as the first head when painted, since the two are looked
    // for as a pair. It need not be the last column's if that one's head cannot be found by its
    // English text, as macroDashboard shows; any head on the far side does.
    const char* lastHead;
    // Runs twice in one test, in Arabic and then in English, against the same service. It
    // therefore sets the replies it depends on itself, before the panel asks for them, and leaves
    // the pinned clock at kNowMs, where the second run expects to find it.
    std::function<Opened(testkit::HttpService&)> open;
    // How far below its heads the table's rows reach, where another table follows (0: the panel's end).
    int bodyHeight = 0;
    // A title the panel paints in a band of its own (or a banner over the rows), read from the
    // right with the table.
    const char* title = nullptr;
    // A line of the panel's own over the heads (the counts of what the rows hold), as painted,
    // read from the right with the table.
    std::function<QString()> line = {};
};

// Takes over a panel made with plain new and hands it back under its own type, so an opening can
// still call the panel's own methods before it moves the pointer into Opened, where it is just a
// QWidget.
template <class Panel>
std::unique_ptr<Panel> sized(Panel* panel) {
    // The pixel figures further down count on this size: the body heights in the table were chosen
    // for it, and the financialsSheet row passes the same 900 to columnsFor to learn how many
    // quarters are shown.
    panel->resize(900, 560);
    return std::unique_ptr<Panel>(panel);
}

// The six penny lists, each its own symbols so that a card's first column is told from another's.
QByteArray pennyLists() {
    QJsonObject root{{"as_of_ms", double(researchtest::kNowMs)}};
    // Puts the list's letter into its symbols: the first list holds PA0 to PA3, the second PB0 to
    // PB3. A symbol of another card is then no start of a first-card cell, and the search for
    // first-column cells passes it over.
    int list = 0;
    // The keys come from the panel itself, so the document has a list under each key the panel
    // names, in the panel's order; the first key's list is the one the pennyScanner row reads back
    // as the front of the payload.
    for (const char* key : PennyScannerWindow::listKeys()) {
        QJsonArray rows;
        for (int i = 0; i < 4; ++i)
            rows.append(QJsonObject{{"symbol", QStringLiteral("P%1%2").arg(QChar(u'A' + list)).arg(i)},
                                    {"price", 2.5 + i},
                                    {"chg_pct", 14.0 - 3 * i},
                                    {"gap_pct", 6.0},
                                    {"float", 12e6},
                                    {"rvol", 4.0}});
        root.insert(QLatin1String(key), rows);
        ++list;
    }
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// A quote for every instrument of the macro monitor, each a little up on the day.
QByteArray macroQuotes() {
    QJsonArray quotes;
    // The first instrument trades at 100 against a close of 99: a change of 1.0, which is 100 / 99
    // or 1.01 percent, inside a day's range of 98 to 102. The next stands at 110 against 109, and
    // so on, so the figures of a quote agree with one another.
    double last = 100;
    // Walks the same list from which the macroDashboard row takes its first-column cells, so an
    // instrument added to the panel gets a quote here and is expected in the picture without a
    // change to this test.
    for (const auto& ins : MacroDashboardWindow::instruments()) {
        quotes.append(QJsonObject{{"symbol", ins.symbol},
                                  {"last", last},
                                  {"prev_close", last - 1},
                                  {"change", 1.0},
                                  {"change_pct", 100.0 / (last - 1)},
                                  {"open", last - 1},
                                  {"high", last + 2},
                                  {"low", last - 2}});
        last += 10;
    }
    return QJsonDocument(QJsonObject{{"quotes", quotes}}).toJson(QJsonDocument::Compact);
}

// Four names within a few percent of their 52-week lows, none near a high.
QByteArray breadthLows() {
    QJsonArray stocks;
    // Prices of 51 to 54 over a low of 50 stand 2 to 8 percent above it, and at least 46 percent
    // under the high of 100. The names differ in price, so they do not tie in their distance from
    // the low.
    for (int i = 0; i < 4; ++i)
        stocks.append(QJsonObject{{"symbol", QStringLiteral("LOW%1").arg(i)},
                                  {"sector", "Energy"},
                                  {"price", 51.0 + i},
                                  {"fiftyTwoWeekHigh", 100.0},
                                  {"fiftyTwoWeekLow", 50.0},
                                  {"changePercent", -1.5}});
    return QJsonDocument(QJsonObject{{"stocks", stocks}}).toJson(QJsonDocument::Compact);
}

// The replay service of one session of eight names, each window one print a name.
void monitorService(testkit::HttpService& service) {
    // One path answers three questions, told apart by the query: the list of sessions, the make-up
    // of a session, and the prints of a window of it. The handler captures nothing, so it can
    // outlive this call on the service.
    service.setHandler(QStringLiteral("/api/panels/market-monitor"), [](const testkit::HttpRequestRecord& r) {
        const auto json = [](const QJsonObject& o) {
            return testkit::HttpReply::json(QJsonDocument(o).toJson(QJsonDocument::Compact));
        };
        // Asked first because a request for the list need not carry a "from"; placed after the
        // next test, such a request would be answered with a session's make-up.
        if (!r.queryItem(QStringLiteral("list")).isEmpty())
            return json({{"sessions", QJsonArray{"20260305"}}});
        // No "from" means the session itself is asked for: its start, its length and the eight
        // names with an opening price of 10, against which the prints below move.
        if (r.queryItem(QStringLiteral("from")).isEmpty()) {
            QJsonArray symbols;
            for (int i = 0; i < 8; ++i)
                symbols.append(QJsonObject{{"s", QStringLiteral("MM%1").arg(i)}, {"open", 10}});
            // The start is sent as text: in nanoseconds it is far beyond 2^53, past which a JSON
            // number read as a double no longer holds every whole value. It falls on 5 March 2026,
            // the session the list names.
            return json({{"sessionStartNs", "1772721000000000000"}, {"durationMs", 1000000}, {"symbols", symbols}});
        }
        // A print carries the window's start, the name's place among the eight, a price and a
        // size. The first name prints 10.50, the third 10.00 and the eighth 8.75, so against the
        // open of 10 there are names up, flat and down; the sizes run from 100 to 800.
        const int from = r.queryItem(QStringLiteral("from")).toInt();
        QJsonArray prints;
        for (int i = 0; i < 8; ++i)
            prints.append(QJsonArray{from, i, 10.5 - 0.25 * i, 100 * (i + 1)});
        // Gives the end of the window back as it was asked, so each reply covers exactly its
        // request, whatever length of window the panel chooses.
        return json({{"prints", prints}, {"to", r.queryItem(QStringLiteral("to")).toInt()}});
    });
}

// The three tickers matter beyond the count: marketBoardTiles names AAPL and NVDA as the first and
// last tile of a line, and looks for the first row's name, "AAPL Corp", under its ticker. A change
// of order or of the names here has to be followed there.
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

// A table fed the stand-in's document of its path, its first column the rows' `field` (a member
// or a reading of the row).
template <class Panel, class Field>
Opened fedTable(Panel* raw, const char* path, Field field) {
    // From here on the helper owns the panel. The document goes straight into the panel's slot,
    // with no request and no waiting, so the rows are expected to stand when the call returns.
    auto panel = sized(raw);
    // Looked up by the path the panel would ask, so a row states the path once and gets the reply
    // that belongs to it.
    const standin::GeneratedDocument* document = standin::generatedDocumentFor(QString::fromLatin1(path));
    EXPECT_NE(document, nullptr) << path;
    // A path without a document has failed the test in the line above, but the run goes on:
    // GoogleTest's ASSERT macros return void and so cannot end a function that returns a value.
    // This keeps the null pointer from being followed, and the empty panel is then reported by the
    // checks on its heads.
    if (document)
        panel->onFetched(document->make(kClock));
    const Panel* p = panel.get();
    // std::invoke lets a row pass either a pointer to a member, such as &Row::symbol, or a lambda
    // that composes the shown text from the row. The closure reads the rows when it is called, not
    // now.
    return Opened{std::move(panel), [p, field] {
                      QStringList out;
                      for (const auto& r : p->rows())
                          out << QString(std::invoke(field, r));
                      return out;
                  }};
}

// A table fed the stand-in's answer as a wire's feed sends it, its first column the rows' `field`.
template <class Panel, class Field>
Opened wireFed(Panel* raw, const QByteArray& answer, Field field) {
    // Does as fedTable does, but from bytes the caller has already made, for the documents that
    // need their own arguments, such as a bare time or a feed's spec.
    auto panel = sized(raw);
    panel->onFetched(answer);
    const Panel* p = panel.get();
    // Tells an answer the panel could not read, or read as empty, apart from a table painted in
    // the wrong place; without it the first complaint would be about missing heads.
    EXPECT_FALSE(p->rows().isEmpty());
    return Opened{std::move(panel), [p, field] {
                      QStringList out;
                      for (const auto& r : p->rows())
                          out << QString(std::invoke(field, r));
                      return out;
                  }};
}

// The trader's host of a public source is the loopback service, answering `path` with `make`.
void outsideHost(testkit::HttpService& service, outside::Source source, const char* path,
                 QByteArray (*make)(const standin::DocumentClock&)) {
    // Has to run before the panel is made. The openings that use it build the panel and then just
    // wait, so the panel asks by itself and must find the loopback address in the settings by
    // then. Two calls for one source write the same address twice and add a second path.
    QSettings().setValue(QLatin1String(outside::settingOf(source).settingKey), service.baseUrl());
    // Keeps a plain function pointer and reads the file's constant clock, so nothing in the
    // handler refers to the caller's locals, which are gone by the time a request comes in.
    service.setHandler(QString::fromLatin1(path),
                       [make](const testkit::HttpRequestRecord&) { return testkit::HttpReply::json(make(kClock)); });
}

// A wind tunnel run to its report on the smooth wave: RSI(14) crossing 70, long.
std::unique_ptr<WindTunnelWindow> tunnelReport() {
    // The bench, the bars and the spec are all set before run(), which works on what it finds. The
    // horizons row and the firings row both open on this report, each reading a different table of
    // it.
    auto panel = sized(new WindTunnelWindow);
    panel->setBenchForTest(research::rsiBench(), 1, QStringLiteral("ES"), QStringLiteral("1m"));
    panel->setBarsForTest(research::waveBars(6000));
    panel->setSpecForTest(0, 0, 70, -1, true);
    panel->run();
    const WindTunnelWindow* p = panel.get();
    // The result reaches the panel through the event loop, which qWaitFor keeps turning until the
    // state leaves Computing. The wait ends on any other state, so the next line must still tell a
    // finished report from one that ended otherwise.
    EXPECT_TRUE(QTest::qWaitFor([p] { return p->state() != WindTunnelWindow::Computing; }, testkit::kMustHappenMs));
    EXPECT_EQ(panel->state(), WindTunnelWindow::Done);
    return panel;
}

// The pattern memory asked about the pinned moment, the loopback service answering three matches.
std::unique_ptr<PatternMemoryWindow> patternAnswer(testkit::HttpService& service) {
    // A day before the pinned moment, in seconds. The same instant is used twice: the service's
    // answer is built round it, with a second time thirty days earlier, and the panel is asked
    // about it below in milliseconds, hence the factor of 1000 there.
    const int64_t askedSec = researchtest::kNowMs / 1000 - 86400;
    service.setHandler(QStringLiteral("/api/chart/similar"), [askedSec](const testkit::HttpRequestRecord&) {
        return testkit::HttpReply::json(research::patternAnswerFixture(askedSec, askedSec - 30 * 86400));
    });
    auto panel = sized(new PatternMemoryWindow);
    // The handler is in place before this line, since the query is what sends the request. The
    // panel stays in its Reading phase until the answer has been taken in.
    panel->query(QStringLiteral("ES"), askedSec * 1000, QStringLiteral("bar"));
    const PatternMemoryWindow* p = panel.get();
    EXPECT_TRUE(QTest::qWaitFor([p] { return p->phase() != PatternMemoryWindow::Reading; }, testkit::kMustHappenMs));
    // Leaving Reading is not yet success, so the phase is checked on its own, and the panel's own
    // message is printed to say why an answer was not accepted.
    EXPECT_EQ(panel->phase(), PatternMemoryWindow::Ready) << panel->message().toStdString();
    return panel;
}

// A table without heads (a hero tape's, a list's) fed the stand-in's document: the first and last
// cells (`cells`) of its first row (`rows`) stand for the heads.
template <class Panel, class Rows, class Cells>
Opened headless(Panel* raw, const QByteArray& document, Rows rows, Cells cells) {
    auto panel = sized(raw);
    // A panel fed its answer already is handed an empty document.
    if constexpr (requires { raw->onFetched(document); })
        if (!document.isEmpty())
            panel->onFetched(document);
    const Panel* p = panel.get();
    // Bound to a const reference, which works whether the accessor returns a reference or a list
    // by value: in the second case the temporary lives as long as the reference does.
    const auto& list = std::invoke(rows, *p);
    // Reported here, and followed by an early return, because front() on an empty list is
    // undefined. The opening returned then has no cells, and the test stops on that at the latest.
    EXPECT_FALSE(list.isEmpty());
    if (list.isEmpty())
        return Opened{std::move(panel), [] { return QStringList(); }};
    // Taken while the language is already set, so the two texts are the ones this picture paints.
    // The closure below runs over the same first row as well; its cell is on the head's own
    // baseline and is not counted, because only runs lower down are.
    const auto [first, last] = cells(list.front());
    return Opened{std::move(panel),
                  [p, rows, cells] {
                      QStringList out;
                      for (const auto& r : std::invoke(rows, *p))
                          out << cells(r).first;
                      return out;
                  },
                  first, last};
}

// A panel whose rows trace in on the first reply, read once they stand: the pinned clock moved
// past the trace while the panel's timer sees it.
template <class Panel>
void pastTheTrace(const Panel* p) {
    // Moves the pinned clock, not real time: a trace of 600 ms would put it 601 ms ahead. The
    // extra millisecond carries it past the end even where the cast drops a fraction.
    fixedNowMsRef() += int64_t(p->traceDurationMs()) + 1;
    // The clock alone changes nothing in the panel; its timer has to fire and see the new time.
    // The wait turns the event loop until the panel reports its trace as complete.
    EXPECT_TRUE(QTest::qWaitFor([p] { return p->tracePhase() >= 1.0; }, testkit::kMustHappenMs));
    // Put back only after the panel has seen the end of its trace, so the picture is painted at
    // the pinned moment and the next pass starts from it again.
    fixedNowMsRef() = researchtest::kNowMs;
}

// Daily bars of a slow wave with a faster ripple, for the indicator windows' ledgers.
std::vector<QuorvaneBar> rippleBars(int count, uint64_t) {
    // Built from sines and cosines alone, with no random part, so the Arabic and the English pass
    // compute the same levels and pivots. The second parameter is there for the callers' signature
    // and has no say in the bars.
    std::vector<QuorvaneBar> out;
    double close = 100;
    for (int i = 0; i < count; ++i) {
        QuorvaneBar b{};
        b.time = 1'700'000'000 + int64_t(i) * 86400;
        // Each bar opens where the one before it closed, so the series has no gaps. The first bar
        // opens at 100 and closes at 100 + 0 * 1.3 + 1 * 0.6 = 100.6, which gives it a high of
        // 101.4 and a low of 99.2.
        b.open = close;
        // The sine comes round about every 17 bars and the cosine about every 57, so the 120 bars
        // the callers ask for hold some seven ripples on two slow waves, with turns for the swing
        // and level finders to work on.
        close += std::sin(i * 0.37) * 1.3 + std::cos(i * 0.11) * 0.6;
        b.close = close;
        // Taken from the larger of open and close, as the low is from the smaller, so a bar's high
        // and low enclose both whether it rose or fell.
        b.high = std::max(b.open, b.close) + 0.8;
        b.low = std::min(b.open, b.close) - 0.8;
        b.volume = 1000 + 10 * (i % 7);
        out.push_back(b);
    }
    return out;
}

// An indicator window computed over the ripple, its ledger's first column the rows' `field`.
template <class Panel, class Field>
Opened ledger(Panel* raw, Field field) {
    // For windows that compute from bars instead of reading a reply. Both windows that use it show
    // a ledger of result().levels, which is what the closure reads.
    auto panel = sized(raw);
    // Answers with the same 120 bars whatever count or id the window asks for. It has to be set
    // before the parameters are touched, since the next line makes the window compute from its
    // source.
    panel->setBarSourceForTest([](int, uint64_t id) { return rippleBars(120, id); });
    panel->onParamsChanged();
    // Checked at once and without a wait: the computation is expected to be finished when
    // onParamsChanged returns.
    EXPECT_TRUE(panel->hasData());
    const Panel* p = panel.get();
    return Opened{std::move(panel), [p, field] {
                      QStringList out;
                      for (const auto& l : p->result().levels)
                          out << field(l);
                      return out;
                  }};
}

// A member of the object `key` of a service document, at its top or in its "data".
double documentNumber(const QByteArray& document, const char* key, const char* member) {
    // Reads the number out of the document itself, for a panel whose figure the row has to
    // predict; the same bytes are fed to the panel, so the two cannot drift apart.
    const QJsonObject root = QJsonDocument::fromJson(document).object();
    // The top level wins if it holds the key; otherwise "data" is tried. Where neither has it,
    // toObject() yields an empty object and the lookup runs through to the default below.
    const QJsonObject holder = root.contains(QLatin1String(key)) ? root : root.value(QLatin1String("data")).toObject();
    // A missing member gives NaN and not 0, because an unchanged month is a real 0 and would print
    // as one. The caller tests for NaN to tell the two apart.
    return holder.value(QLatin1String(key)).toObject().value(QLatin1String(member)).toDouble(std::nan(""));
}

// The funding document with each rate under its whole name, as a service may send it.
QByteArray withWholeRateNames(const QByteArray& document) {
    // Two labels are lengthened; any other is kept, since the lookup below passes the label itself
    // as the value to fall back on. A rate labelled "SOFR" becomes "Secured Overnight Financing
    // Rate (SOFR)".
    static const QHash<QString, QString> kWhole{
        {QStringLiteral("EFFR"), QStringLiteral("Effective Federal Funds Rate (EFFR)")},
        {QStringLiteral("SOFR"), QStringLiteral("Secured Overnight Financing Rate (SOFR)")}};
    QJsonObject root = QJsonDocument::fromJson(document).object();
    QJsonArray rates = root.value(QLatin1String("rates")).toArray();
    // Iterates by QJsonValueRef, which stands for the element in the array, so that an assignment
    // to it reaches the array.
    for (QJsonValueRef value : rates) {
        QJsonObject rate = value.toObject();
        rate.insert(QLatin1String("label"), kWhole.value(rate.value(QLatin1String("label")).toString(),
                                                         rate.value(QLatin1String("label")).toString()));
        // toObject() gave a copy, so the changed rate has to be written back here; the array is a
        // copy as well and is put back into the root after the loop. Without either step the
        // document would leave with its short labels.
        value = rate;
    }
    root.insert(QLatin1String("rates"), rates);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Each entry becomes a test of its own. Nothing is opened while the table is being initialised:
// the lambdas make their panels when a test calls them, with the application, the language and the
// service already in place.
const TableRow kTables[] = {
    {"darkPool", "Venue", "Notional",
     [](testkit::HttpService&) {
         auto panel = sized(new DarkPoolWindow(nullptr, nullptr));
         panel->onFetched(standin::darkPoolJson(kClock));
         // Taken before the unique_ptr is moved into Opened. The braces are evaluated from left to
         // right, so by the time the closure is made `panel` is empty, and the closure has to
         // capture this pointer instead. The openings below follow the same pattern.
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
                           // Several changes may carry the same date. That does no harm, as a
                           // painted run just has to match one of the cells, and each date found
                           // is checked for its own place.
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
         // The route is set before the panel exists, and it answers both the request for the
         // roster and the one for a fund's book, which arrive one after the other.
         researchtest::serve(service, QString::fromLatin1(FundBrowserWindow::kPath), &standin::fundHoldingsJson);
         auto panel = sized(new FundBrowserWindow(nullptr));
         // The roster, then the first fund's book, asked as the panel is shown.
         panel->show();
         // Waits for the holdings, which come with the second reply; stopping at the roster would
         // leave the table under test without rows.
         EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->holdings().isEmpty(); }, testkit::kMustHappenMs));
         const FundBrowserWindow* p = panel.get();
         return Opened{std::move(panel), [p] {
                           QStringList out;
                           for (const auto& h : p->holdings())
                               out << h.issuer;
                           return out;
                       }};
     }},
    // The roster beside the book: the managers at the right edge of the panel, their books at
    // the left of the roster.
    {"fundRoster", "MANAGER", "BOOK",
     [](testkit::HttpService& service) {
         researchtest::serve(service, QString::fromLatin1(FundBrowserWindow::kPath), &standin::fundHoldingsJson);
         auto panel = sized(new FundBrowserWindow(nullptr));
         panel->show();
         // Waits for the roster alone. The book may or may not have arrived when the picture is
         // taken, which is why the row limits its search to the first 60 pixels under the heads.
         EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->funds().isEmpty(); }, testkit::kMustHappenMs));
         const FundBrowserWindow* p = panel.get();
         return Opened{std::move(panel), [p] {
                           QStringList out;
                           for (const auto& f : p->funds())
                               out << f.name;
                           return out;
                       }};
     },
     // The first rows only: the book's own heads ("State") follow lower down beside them.
     60, nullptr},
    {"tipsBreakeven", "Tenor", "Chg bps",
     [](testkit::HttpService&) {
         return fedTable(new TipsBreakevenWindow(nullptr), TipsBreakevenWindow::kPath, &TipsBreakevenWindow::Row::tenor);
     },
     0, "TENOR CURVE"},
    {"centralBank", "Date", "Speech",
     [](testkit::HttpService&) {
         return fedTable(new CentralBankWindow(nullptr), CentralBankWindow::kPath, &CentralBankWindow::Row::date);
     },
     0, "POLICY SPEECH STREAM"},
    {"marketBoard", "Ticker", "Chg %",
     [](testkit::HttpService&) {
         auto panel = sized(new MarketBoardWindow(nullptr));
         // One slot takes both documents: the list of presets goes in first and the board's rows
         // after it, in the order the panel is meant to receive them.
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
    {"marketBoardTiles", "AAPL", "NVDA",
     [](testkit::HttpService&) {
         auto panel = sized(new MarketBoardWindow(nullptr));
         panel->onFetched(R"({"presets":[{"id":"us-live","label":"US LIVE","region":"US"}]})");
         panel->onFetched(marketBoard());
         // In this row the "heads" are tickers on tiles, and the one cell looked for is the first
         // tile's company name. It has to stand nearer to the first ticker than to the last, which
         // shows that a tile's content moves with its tile.
         const MarketBoardWindow* p = panel.get();
         // The first tile's name, under its ticker.
         return Opened{std::move(panel), [p] { return QStringList{p->rows().front().name}; }};
     }},
    {"cryptoFunding", "Symbol", "Next",
     [](testkit::HttpService& service) {
         // The trader's OKX host is the loopback service, answering as the stand-in does.
         outsideHost(service, outside::Source::Okx, "/api/v5/market/tickers", &standin::okxTickersJson);
         // Funding is asked for one instrument at a time, so a fixed reply would not do: the
         // handler reads the instrument from the query and answers for that one.
         service.setHandler(QStringLiteral("/api/v5/public/funding-rate"), [](const testkit::HttpRequestRecord& r) {
             // The request's target is a path with its query. QUrl splits off the query part, and
             // QUrlQuery then finds the member in it by name.
             const QUrlQuery query(QUrl(r.target).query());
             return testkit::HttpReply::json(
                 standin::okxFundingJson(kClock, query.queryItemValue(QStringLiteral("instId"))));
         });
         auto panel = sized(new CryptoFundingWindow(nullptr));
         const CryptoFundingWindow* p = panel.get();
         // Equal counts alone could hold before anything has been asked, as 0 and 0, so the ticker
         // table must have rows as well. The rows are composed from the tickers and the funding
         // replies together, and the picture waits for all of them.
         EXPECT_TRUE(
             QTest::qWaitFor([p] { return p->arrivedReplies() == p->expectedReplies() && !p->tickerTable().isEmpty(); },
                             testkit::kMustHappenMs));
         EXPECT_EQ(p->failedReplies(), 0);
         return Opened{std::move(panel), [p] {
                           QStringList out;
                           for (const auto& r : p->rows())
                               out << r.symbol;
                           return out;
                       }};
     }},
    {"etfFlows", "ETF", "\u0394%",
     [](testkit::HttpService&) {
         auto panel = sized(new EtfFlowsWindow(nullptr));
         panel->onFetched(standin::etfFlowsJson(kClock));
         const EtfFlowsWindow* p = panel.get();
         return Opened{std::move(panel), [p] {
                           QStringList out;
                           // Symbol and name are painted as one text, two blanks apart, and the
                           // cell is put together the same way: a painted run counts if the cell
                           // starts with it, so one blank too few here would make a full run miss
                           // its cell.
                           for (const auto& r : p->rows())
                               out << QStringLiteral("%1  %2").arg(r.symbol, r.displayName);
                           return out;
                       }};
     }},
    {"patternMemoryOutcomes", "UP", "ALL DAYS MED",
     [](testkit::HttpService& service) {
         auto panel = patternAnswer(service);
         const PatternMemoryWindow* p = panel.get();
         return Opened{std::move(panel), [p] {
                           // The captions only this table shows; its horizons are the match list's heads too.
                           QStringList out;
                           // Rows 2 and 3 are the ones whose captions appear in no other table of
                           // the panel. outcomeRowForTest gives a row as text with its parts
                           // divided by bars, so a row reading "CAPTION | 1 | 2" yields "CAPTION"
                           // here.
                           for (const int row : {2, 3})
                               out << p->outcomeRowForTest(row).section(QLatin1Char('|'), 0, 0).trimmed();
                           return out;
                       }};
     },
     // Four rows; the match list below heads its columns "BEST" and "WORST".
     70},
    {"patternMemoryMatches", "WHEN", "WORST",
     [](testkit::HttpService& service) {
         auto panel = patternAnswer(service);
         const PatternMemoryWindow* p = panel.get();
         return Opened{std::move(panel), [p] {
                           QStringList out;
                           // The match's time is scaled by 1000 for whenText, and the format has
                           // to be the one the panel paints with, down to the order of day and
                           // month, or no run would be found.
                           for (const auto& m : p->matches())
                               out << PatternMemoryWindow::whenText(m.t * 1000, QStringLiteral("ddd dd MMM HH:mm"));
                           return out;
                       }};
     }},
    {"windTunnelHorizons", "AFTER", "MAE",
     [](testkit::HttpService&) {
         // The panel goes straight into Opened and no pointer to it is kept: the horizons'
         // captions come from the study's own constant list, so the closure needs nothing from the
         // panel.
         return Opened{tunnelReport(), [] {
                           QStringList out;
                           // The count chooses the form of the word as well as the figure, so 15
                           // gives "+15 bars" in English, and Arabic takes the form its own plural
                           // rules ask for.
                           for (const int32_t bars : studies::tunnel::kHorizons)
                               out << trCountArg("+%1 bar", "+%1 bars", bars);
                           return out;
                       }};
     },
     // Three horizons; the firing list below heads its columns "+15" and "+60".
     50},
    {"windTunnelFirings", "CLOSED", "+60",
     [](testkit::HttpService&) {
         auto panel = tunnelReport();
         const WindTunnelWindow* p = panel.get();
         return Opened{std::move(panel), [p] {
                           QStringList out;
                           // The time and the suffix of the display zone are joined into one text
                           // before they go into the list, as + binds tighter than <<. The
                           // firing's time is handed over unscaled here, unlike the match's time
                           // in the pattern memory's row.
                           for (const auto& f : p->outcome()->report.firings)
                               out << p->whenText(f.time, QStringLiteral("ddd dd MMM yyyy HH:mm")) + QLatin1Char(' ') +
                                          displaySuffixQ(long(f.time));
                           return out;
                       }};
     }},
    {"shortInterest", "Symbol", "\u0394%",
     [](testkit::HttpService&) {
         return fedTable(new ShortInterestWindow(nullptr), "/api/panels/short-interest",
                         &ShortInterestWindow::Row::symbol);
     }},
    {"putCallRatio", "Symbol", "Call Vol",
     [](testkit::HttpService&) {
         return fedTable(new PutCallRatioWindow(nullptr), "/api/panels/put-call-ratio",
                         &PutCallRatioWindow::Row::symbol);
     }},
    {"cotReport", "Symbol", "Producer Net",
     [](testkit::HttpService&) {
         // The symbol is set on the raw panel before fedTable takes it over, so the panel already
         // has it when the document arrives.
         auto* cot = new CotReportWindow(nullptr);
         cot->setSymbol(QStringLiteral("MESZ5"));
         return fedTable(cot, "/api/panels/cot-report", &CotReportWindow::Row::symbol);
     }},
    {"shortVolume", "Symbol", "Exmpt%",
     [](testkit::HttpService&) {
         return fedTable(new ShortVolumeWindow(nullptr), "/api/panels/short-volume", &ShortVolumeWindow::Row::symbol);
     }},
    {"ftd", "Symbol", "Last",
     [](testkit::HttpService&) {
         return fedTable(new FtdWindow(nullptr), "/api/panels/ftd", &FtdWindow::Row::symbol);
     }},
    {"chokepoints", "Chokepoint", "Cargo mix  tanker / box / bulk",
     [](testkit::HttpService&) {
         return fedTable(new ChokepointMonitorWindow(nullptr), "/api/panels/chokepoints",
                         &ChokepointMonitorWindow::Row::name);
     }},
    {"stablecoinPeg", "Coin", "Mkt Cap",
     [](testkit::HttpService& service) {
         outsideHost(service, outside::Source::CoinMarkets, "/api/v3/coins/markets", &standin::coinMarketsJson);
         auto panel = sized(new StablecoinPegWindow(nullptr));
         const StablecoinPegWindow* p = panel.get();
         // The panel asks the loopback host by itself once it is made, so the row has nothing to
         // trigger and waits until the reply has filled the rows.
         EXPECT_TRUE(QTest::qWaitFor([p] { return !p->rows().isEmpty(); }, testkit::kMustHappenMs));
         return Opened{std::move(panel), [p] {
                           QStringList out;
                           for (const auto& r : p->rows())
                               out << QStringLiteral("%1  %2").arg(r.symbol, r.name);
                           return out;
                       }};
     },
     0, "STABLECOIN PEG MONITOR"},
    {"cryptoOi", "Perp", "Last",
     [](testkit::HttpService& service) {
         outsideHost(service, outside::Source::Okx, "/api/v5/public/open-interest", &standin::okxOpenInterestJson);
         outsideHost(service, outside::Source::Okx, "/api/v5/market/tickers", &standin::okxTickersJson);
         auto panel = sized(new CryptoOiWindow(nullptr));
         const CryptoOiWindow* p = panel.get();
         // The open interest and the last prices come from two replies, which may arrive in either
         // order. Rows alone would not do, since the "Last" column would still lack its figures;
         // the emptiness test stands first so that front() is not called on an empty list.
         EXPECT_TRUE(QTest::qWaitFor([p] { return !p->rows().isEmpty() && p->rows().front().last > 0; },
                                     testkit::kMustHappenMs));
         return Opened{std::move(panel), [p] {
                           QStringList out;
                           for (const auto& r : p->rows())
                               out << r.symbol;
                           return out;
                       }};
     },
     0, "CRYPTO OPEN INTEREST"},
    {"fxSwapLines", "CB", "LAST",
     [](testkit::HttpService&) {
         auto panel = sized(new FxSwapLinesWindow(nullptr));
         panel->onFetched(standin::generatedDocumentFor(QStringLiteral("/api/panels/fx-swap-lines"))->make(kClock));
         const FxSwapLinesWindow* p = panel.get();
         return Opened{std::move(panel), [p] {
                           QStringList out;
                           for (const auto& s : p->counterparties())
                               out << s.shortName;
                           return out;
                       }};
     },
     0, nullptr,
     // The total outstanding over the table, first.
     [] {
         // The line is looked up with no panel at hand, so a second one is fed the same document
         // to work out the total. It is a local that is never shown and is gone when the text is
         // returned.
         FxSwapLinesWindow panel(nullptr);
         panel.onFetched(standin::generatedDocumentFor(QStringLiteral("/api/panels/fx-swap-lines"))->make(kClock));
         return dense::fmtCompactDollars(panel.totalOutstanding());
     }},
    {"loanDelinquency", "Loan Type", "YoY",
     [](testkit::HttpService&) {
         // The cell is the label as the desk shows it, so the lookup happens inside the closure,
         // in the language of the current pass; the plain label would be found on the English desk
         // at best.
         return fedTable(new LoanDelinquencyWindow(nullptr), "/api/panels/loan-delinquency",
                         [](const LoanDelinquencyWindow::Row& r) { return trShown(r.label); });
     }},
    {"bankCredit", "Category", "YoY",
     [](testkit::HttpService&) {
         return fedTable(new BankCreditWindow(nullptr), "/api/panels/bank-credit",
                         [](const BankCreditWindow::Row& r) { return trShown(r.label); });
     }},
    {"bankFinancials", "BANK", "ROA",
     [](testkit::HttpService&) {
         auto panel = sized(new BankFinancialsWindow(nullptr));
         panel->onFetched(
             standin::generatedDocumentFor(QString::fromLatin1(BankFinancialsWindow::kPath))->make(kClock));
         const BankFinancialsWindow* p = panel.get();
         return Opened{std::move(panel), [p] {
                           QStringList out;
                           for (const auto& b : p->banks())
                               out << b.name;
                           return out;
                       }};
     }},
    {"treasuryFiscal", "TOTAL DEBT", "AVG RATE %",
     [](testkit::HttpService&) {
         auto panel = sized(new TreasuryFiscalWindow(nullptr));
         panel->onFetched(
             standin::generatedDocumentFor(QString::fromLatin1(TreasuryFiscalWindow::kPath))->make(kClock));
         // The tile shows the debt in trillions with two decimals, so a total of 36.2e12 dollars
         // is looked for as "$36.20T". The text must match the panel's own format to the digit.
         const TreasuryFiscalWindow* p = panel.get();
         // The first tile's figure under its caption.
         return Opened{std::move(panel),
                       [p] { return QStringList{numtext::asprintf("$%.2fT", p->totalDebtUsd() / 1e12)}; }};
     },
     // The rows below name their parts again.
     40},
    {"treasuryBuybacks", "DATE", "RATIO",
     [](testkit::HttpService&) {
         auto panel = sized(new TreasuryBuybacksWindow(nullptr));
         panel->onFetched(
             standin::generatedDocumentFor(QString::fromLatin1(TreasuryBuybacksWindow::kPath))->make(kClock));
         const TreasuryBuybacksWindow* p = panel.get();
         return Opened{std::move(panel), [p] {
                           QStringList out;
                           for (const auto& op : p->operations())
                               out << rates::shortDate(op.date);
                           return out;
                       }};
     },
     0, nullptr,
     // The par redeemed over the table, first.
     [] {
         // Again a panel made just to read its total. The figure is printed as it comes with a B
         // behind it, so a total of 12.34 gives "$12.3B".
         TreasuryBuybacksWindow panel(nullptr);
         panel.onFetched(
             standin::generatedDocumentFor(QString::fromLatin1(TreasuryBuybacksWindow::kPath))->make(kClock));
         return numtext::asprintf("$%.1fB", panel.totalRedeemed());
     }},
    {"oecdCli", "Country", "MoM",
     [](testkit::HttpService&) {
         return fedTable(new OecdCliWindow(nullptr), "/api/panels/oecd-cli",
                         [](const OecdCliWindow::Row& r) { return trCountry(r.country); });
     },
     0, "LEADING INDICATORS"},
    {"confidenceHeatmap", "COUNTRY", "CONSUMER",
     [](testkit::HttpService&) {
         return fedTable(new ConfidenceHeatmapWindow(nullptr), ConfidenceHeatmapWindow::kPath,
                         [](const ConfidenceHeatmapWindow::Row& r) { return trCountry(r.country); });
     }},
    {"econSurprise", "Release", "z",
     [](testkit::HttpService&) {
         return fedTable(new EconSurpriseWindow(nullptr), "/api/panels/economic-surprise",
                         &EconSurpriseWindow::Row::label);
     },
     // The footer below names the top beat.
     420, nullptr,
     // The aggregate surprise over the table, its figure first.
     [] {
         EconSurpriseWindow panel(nullptr);
         panel.onFetched(standin::generatedDocumentFor(QStringLiteral("/api/panels/economic-surprise"))->make(kClock));
         // Without an aggregate there would be no figure to look for, and the complaint would come
         // later, about a line missing from the picture. Here it names the cause.
         EXPECT_TRUE(panel.aggregate().present);
         // The plus in the format prints the sign of a gain too, so 0.5 reads "+0.50" as on the
         // panel; a bare "0.50" would still be found inside a longer text but would not be the run
         // the panel paints.
         return numtext::asprintf("%+.2f", panel.aggregate().value);
     }},
    {"brazilFocus", "Indicator", "range",
     [](testkit::HttpService&) {
         return fedTable(new BrazilFocusWindow(nullptr), "/api/panels/brazil-focus", &BrazilFocusWindow::Row::label);
     }},
    {"fdaCatalysts", "Date", "Detail",
     [](testkit::HttpService&) {
         auto panel = sized(new FdaCatalystWindow(nullptr));
         // The reply is composed from the spec of the panel's own feed, so the panel has to exist
         // before its answer can be made.
         panel->onFetched(scannertest::goodReply(panel->feed()->spec(), 6));
         const FdaCatalystWindow* p = panel.get();
         return Opened{std::move(panel), [p] {
                           QStringList out;
                           for (const auto& e : p->events())
                               out << e.date;
                           return out;
                       }};
     },
     0, "FDA CATALYST RAIL",
     // The drug actions' count at the head of the counts line (the panel is fed six events).
     [] {
         // The count is asked of a panel fed the same six events, not written down as a number,
         // since an event need not be a drug action. The word takes its singular or plural from
         // that count.
         FdaCatalystWindow panel(nullptr);
         panel.onFetched(scannertest::goodReply(panel.feed()->spec(), 6));
         return trCountArg("%1 drug action", "%1 drug actions", panel.drugActions());
     }},
    {"scannerPreset", "Sym", "RVOL",
     [](testkit::HttpService&) {
         auto panel = sized(new ScannerPanelWindow(nullptr, QStringLiteral("gainers"), QStringLiteral("Top Gainers")));
         panel->onFetched(scannertest::goodReply(panel->feed()->spec(), 6));
         const ScannerPanelWindow* p = panel.get();
         return Opened{std::move(panel), [p] {
                           QStringList out;
                           for (const auto& r : p->rows())
                               out << r.symbol;
                           return out;
                       }};
     }},
    {"edgarSheet", "DATE", "FILING",
     [](testkit::HttpService&) {
         const char* path = "/api/panels/buyback-filings";
         auto panel = sized(new EdgarSheetWindow(nullptr, QStringLiteral("FILINGS RADAR"),
                                                 {{QStringLiteral("BUYBACKS"), QString::fromLatin1(path), 0}}, {},
                                                 QStringLiteral("footer")));
         // The 0 is the place of the source in the list given to the constructor, which here has a
         // single entry.
         panel->onSourceFetched(0, standin::filingTapeJson(path, kClock));
         const EdgarSheetWindow* p = panel.get();
         return Opened{std::move(panel), [p] {
                           // The sheet shows a filing's month and day.
                           QStringList out;
                           // Cuts an ISO date after its year: "2026-08-12" gives "08-12".
                           for (const auto& r : p->mergedRows())
                               out << r.date.mid(5, 5);
                           return out;
                       }};
     }},
    {"awardTape", "", "",
     [](testkit::HttpService&) {
         const char* path = "/api/panels/nasa-contracts";
         return headless(new AwardTapeWindow(nullptr, QString::fromLatin1(path), QStringLiteral("NASA")),
                         standin::awardTapeJson(path, kClock), &AwardTapeWindow::awards,
                         [](const AwardTapeWindow::Award& a) {
                             return std::pair{a.recipient, a.amountText};
                         });
     },
     0, "LARGEST AWARDS"},
    {"edgarTape", "", "",
     [](testkit::HttpService&) {
         const char* path = "/api/panels/buyback-filings";
         return headless(new EdgarTapeWindow(nullptr, QString::fromLatin1(path), QStringLiteral("BUYBACKS")),
                         standin::filingTapeJson(path, kClock), &EdgarTapeWindow::filings,
                         [](const EdgarTapeWindow::Filing& f) {
                             return std::pair{f.ticker, filings::dateTail(f.date)};
                         });
     }},
    {"activistStakes", "", "",
     [](testkit::HttpService&) {
         return headless(new ActivistStakesWindow(nullptr), standin::activistStakesJson(kClock),
                         &ActivistStakesWindow::filings, [](const ActivistStakesWindow::Filing& f) {
                             return std::pair{f.ticker, filings::dateTail(f.date)};
                         });
     }},
    {"regSho", "", "",
     [](testkit::HttpService&) {
         return headless(new RegShoWindow(nullptr),
                         standin::generatedDocumentFor(QString::fromLatin1(RegShoWindow::kPath))->make(kClock),
                         &RegShoWindow::thresholdItems, [](const RegShoWindow::Item& i) {
                             return std::pair{i.symbol, i.name};
                         });
     }},
    {"trialSetbacks", "", "",
     [](testkit::HttpService&) {
         return headless(new TrialSetbacksWindow(nullptr), standin::trialSetbacksJson(researchtest::kNowMs),
                         &TrialSetbacksWindow::trials, [](const TrialSetbacksWindow::Trial& t) {
                             return std::pair{TrialSetbacksWindow::shortDate(t.date), t.sponsor};
                         });
     },
     0, "RECENT SETBACKS"},
    {"pennyScanner", "Sym", "RVOL",
     [](testkit::HttpService&) {
         auto panel = sized(new PennyScannerWindow(nullptr));
         panel->onFetched(pennyLists());
         const PennyScannerWindow* p = panel.get();
         // The first card's symbols, under its own heads.
         return Opened{std::move(panel), [p] {
                           QStringList out;
                           // Just the first card's list is read. The other cards have heads of
                           // their own, and measuring their symbols against the first card's heads
                           // would say nothing about their columns.
                           for (const auto& r : p->payload().lists.front())
                               out << r.symbol;
                           return out;
                       }};
     }},
    {"treasuryAuctions", "", "",
     [](testkit::HttpService&) {
         return headless(new TreasuryAuctionsWindow(nullptr), standin::treasuryAuctionsJson(kClock),
                         &TreasuryAuctionsWindow::auctions, [](const TreasuryAuctionsWindow::Auction& a) {
                             // The date loses its year, "2026-08-12" giving "08-12", and the share
                             // is rounded to a whole percent, so 67.4 is looked for as "67%".
                             return std::pair{a.auctionDate.mid(5), QString::number(a.indirectPct, 'f', 0) + u'%'};
                         });
     },
     0, "RECENT AUCTIONS (most recent first)"},
    {"debtComposition", "", "",
     [](testkit::HttpService&) {
         return headless(
             new DebtCompositionWindow(nullptr), standin::debtCompositionJson(kClock), &DebtCompositionWindow::classes,
             [](const DebtCompositionWindow::Cls& c) {
                 return std::pair{DebtCompositionWindow::shownClass(c.label), QString::number(c.share, 'f', 1) + u'%'};
             });
     },
     0, "BY INSTRUMENT"},
    {"metricsList", "", "",
     [](testkit::HttpService&) {
         return headless(new MetricsPanelWindow(nullptr, QString(), QStringLiteral("ENERGY INVENTORIES"), 3600000),
                         standin::energyMetricsJson(kClock), &MetricsPanelWindow::metrics,
                         [](const MetricsPanelWindow::Metric& m) {
                             return std::pair{trShown(m.label), m.change};
                         });
     },
     0, "INDICATORS"},
    {"housing", "", "",
     [](testkit::HttpService&) {
         return headless(new HousingWindow(nullptr), standin::housingJson(kClock), &HousingWindow::metrics,
                         [](const HousingWindow::Metric& m) {
                             return std::pair{trShown(m.label), m.value};
                         });
     },
     0, "FINANCING"},
    {"intlMacro", "Country", "C/A%",
     [](testkit::HttpService&) {
         return fedTable(new IntlMacroWindow(nullptr), IntlMacroWindow::kPath,
                         [](const IntlMacroWindow::Row& r) { return trCountry(r.country); });
     },
     0, "MAJOR ECONOMIES - LATEST ANNUAL"},
    {"euMacro", "Country", "Unemp",
     [](testkit::HttpService&) {
         return fedTable(new EuMacroWindow(nullptr), EuMacroWindow::kPath,
                         [](const EuMacroWindow::Row& r) { return trCountry(r.name); });
     },
     0, "INFLATION vs UNEMPLOYMENT  ANNUAL %"},
    {"stockScreener", "SYM", "Z",
     [](testkit::HttpService&) {
         auto panel = sized(new StockScreenerWindow(nullptr, nullptr));
         panel->onRows(standin::filingScreenerJson(kClock));
         const StockScreenerWindow* p = panel.get();
         return Opened{std::move(panel), [p] {
                           QStringList out;
                           for (const auto& r : p->rows())
                               out << r.ticker;
                           return out;
                       }};
     }},
    {"financialsSheet", "", "",
     [](testkit::HttpService&) {
         auto panel = sized(new FinancialsSheetWindow(nullptr, nullptr));
         panel->onSheet(
             QJsonDocument(filingstest::documentFor(&standin::financialsJson, QStringLiteral("NVDA"))).toJson());
         const FinancialsSheetWindow* p = panel.get();
         // At the width that sized() gives, this is how many quarters the sheet has room for. If
         // eight are shown, the oldest of them is periods().at(7), whose caption then stands for
         // the first head; with none shown the caption stays empty, and at() is not called.
         const int shown = FinancialsSheetWindow::columnsFor(900, int(p->periods().size())).count;
         EXPECT_GT(shown, 0);
         // The statement lines have no head: the oldest quarter shown stands for the first.
         return Opened{std::move(panel),
                       [p] {
                           QStringList out;
                           // The sheet holds two kinds of line: those the panel computes are
                           // worded by the program and go through tr_, and those the service sends
                           // go through trServiceSentence. Each must take the same way here as on
                           // the panel to come out in the same words.
                           for (const auto& r : p->rows())
                               out << (r.computed ? tr_(r.label) : trServiceSentence(r.label));
                           return out;
                       },
                       shown > 0 ? uiQuarterShown(p->periods().at(shown - 1)) : QString(), tr_("trend")};
     }},
    // Its last head is a sensed word; the one before it stands for the far side.
    {"macroDashboard", "LAST", "DAY HI",
     [](testkit::HttpService&) {
         auto panel = sized(new MacroDashboardWindow(nullptr, nullptr));
         panel->onQuotes(macroQuotes());
         return Opened{std::move(panel), [] {
                           QStringList out;
                           // The symbols are read from the static instrument list, which is also
                           // the one the quotes were made from, so the closure needs no pointer to
                           // the panel.
                           for (const auto& ins : MacroDashboardWindow::instruments())
                               out << QString::fromLatin1(ins.symbol);
                           return out;
                       }};
     }},
    {"breadthLows", "SYMBOL", "%CHG",
     [](testkit::HttpService&) {
         auto panel = sized(new BreadthScannerWindow(nullptr));
         panel->recompute(breadthLows());
         const BreadthScannerWindow* p = panel.get();
         return Opened{std::move(panel), [p] {
                           QStringList out;
                           for (const auto& s : p->nearLows())
                               out << s.symbol;
                           return out;
                       }};
     }},
    {"marketMonitor", "SYM", "SZ",
     [](testkit::HttpService& service) {
         monitorService(service);
         auto panel = sized(new MarketMonitorWindow(nullptr));
         // Not const, unlike in the other openings, because the replay timer has to be reached and
         // stopped through it.
         MarketMonitorWindow* p = panel.get();
         // Both conditions are needed: the session has to be loaded and no request may be under
         // way, so that the rows hold the prints of a finished window.
         EXPECT_TRUE(QTest::qWaitFor([p] { return p->loaded() && !p->busy(); }, testkit::kMustHappenMs));
         // A running replay would go on changing the rows. Stopped, the panel still shows in the
         // picture what its rows hold when the cells are read afterwards.
         p->replayTimer()->stop();
         // The names of the grid's first column.
         return Opened{std::move(panel), [p] {
                           QStringList out;
                           // The grid runs its names down one column and on into the next. This
                           // works out how many fit in the first at the panel's height; names
                           // after that stand further across, and would fail a check meant for the
                           // first column.
                           const int rows = MarketMonitorWindow::gridRowsPerColumn(p->height(), 37);
                           for (const auto& r : p->rows())
                               if (out.size() < rows)
                                   out << r.symbol;
                           return out;
                       }};
     }},
    {"fundamentals", "VALUATION", "ANALYST CONSENSUS",
     [](testkit::HttpService&) {
         auto panel = sized(new FundamentalsWindow(nullptr));
         panel->onFetched(standin::generatedDocumentFor(QString::fromLatin1(FundamentalsWindow::kPath))->make(kClock));
         // The valuation block's lines, under its title.
         return Opened{std::move(panel), [] {
                           QStringList out;
                           // Four labels that stand in the first block. The head row of this panel
                           // is its block titles, so the labels have to lie under "VALUATION" and
                           // not under "ANALYST CONSENSUS".
                           for (const char* label : {"PEG", "EV/EBITDA", "Div Yield", "Payout"})
                               out << tr_(label);
                           return out;
                       }};
     }},
    {"macroSheet", "SERIES", "AS OF",
     [](testkit::HttpService&) {
         const QString path = QStringLiteral("/api/panels/bls-labor-table");
         auto panel = sized(new MacroSheetWindow(nullptr, QStringLiteral("US LABOR MARKET"),
                                                 QStringLiteral("BLS \u00b7 Employment Situation / JOLTS"), path));
         const std::optional<QByteArray> document = standin::macroDocumentFor(path, kClock);
         EXPECT_TRUE(document.has_value());
         if (document)
             panel->onFetched(*document);
         const MacroSheetWindow* p = panel.get();
         return Opened{std::move(panel), [p] {
                           // A row's label by its sense on a sheet, else its own row.
                           QStringList out;
                           for (const auto& r : p->rows()) {
                               // A label may have a translation of its own for this use, filed
                               // under the label with the sense in brackets behind it. trProbe
                               // gives an empty text when there is none, and the general wording
                               // is taken then.
                               const QString sensed = trProbe(r.label + QStringLiteral(" (a macro sheet's row)"));
                               out << (sensed.isEmpty() ? trShown(r.label) : sensed);
                           }
                           return out;
                       }};
     }},
    // The wires' feeds; each table is read by its symbol column, the one a click walks to.
    {"halts", "Symbol", "Resume",
     [](testkit::HttpService&) {
         return wireFed(new HaltsWindow(nullptr), standin::haltsJson(researchtest::kNowMs), &HaltsWindow::Row::symbol);
     }},
    {"catalystFeed", "Ticker", "Filing",
     [](testkit::HttpService&) {
         return wireFed(new CatalystFeedWindow(nullptr), standin::catalystsJson(researchtest::kNowMs),
                        &CatalystFeedWindow::Row::ticker);
     }},
    {"corpActionsFeed", "Symbol", "Company",
     [](testkit::HttpService&) {
         return wireFed(new CorpActionsFeedWindow(nullptr), standin::corpActionsFeedJson(researchtest::kNowMs),
                        &CorpActionsFeedWindow::Row::symbol);
     }},
    {"ipoPipeline", "Ticker", "Company",
     [](testkit::HttpService&) {
         return wireFed(new IpoPipelineWindow(nullptr), standin::ipoPipelineJson(researchtest::kNowMs),
                        &IpoPipelineWindow::Row::ticker);
     }},
    {"regulatoryWire", "Date", "Document",
     [](testkit::HttpService&) {
         return fedTable(new RegulatoryWindow(nullptr), "/api/panels/regulatory", &RegulatoryWindow::Row::date);
     }},
    {"bankStress", "Failed", "DIF Cost",
     [](testkit::HttpService&) {
         // The column headed "Failed" holds the day of the failure, so the field behind it is the
         // row's date and not a name.
         return fedTable(new BankStressWindow(nullptr), "/api/panels/bank-stress", &BankStressWindow::Row::date);
     }},
    {"cds", "Time", "Action",
     [](testkit::HttpService&) {
         return fedTable(new CdsWindow(nullptr), "/api/panels/cds", &CdsWindow::Trade::time);
     }},
    {"predictionMarkets", "", "",
     [](testkit::HttpService&) {
         return headless(new PredictionMarketsWindow(nullptr), standin::predictionMarketsJson(researchtest::kNowMs),
                         &PredictionMarketsWindow::rows, [](const PredictionMarketsWindow::Row& r) {
                             return std::pair{r.title, dense::fmtCompactDollars(r.liquidity)};
                         });
     }},
    {"earningsCalendar", "SYM", "MKT CAP",
     [](testkit::HttpService&) {
         return wireFed(new EarningsCalendarWindow(), standin::earningsCalendarJson(researchtest::kNowMs),
                        &EarningsCalendarWindow::Earnings::symbol);
     }},
    {"intelScreen", "Ticker", "Why \u2014 every component, printed",
     [](testkit::HttpService&) {
         return wireFed(new IntelScreenWindow(nullptr), standin::intelScreenJson(researchtest::kNowMs, {}),
                        &IntelScreenWindow::Row::symbol);
     }},
    {"opex", "", "",
     [](testkit::HttpService&) {
         return headless(new OpexWindow(nullptr), standin::opexJson(researchtest::kNowMs), &OpexWindow::events,
                         [](const OpexWindow::Ev& e) {
                             // Mirrors the panel's wording of the countdown: an event with 0 days
                             // left reads "today", one with 3 days left reads "3d", each in the
                             // desk's language.
                             return std::pair{e.label, e.days == 0 ? tr_("today") : trCountArg("%1d", "%1d", e.days)};
                         });
     }},
    {"preMarketScanner", "Ticker", "Tag",
     [](testkit::HttpService&) {
         // Kept in a variable first, because the reply is composed from this panel's own feed spec
         // in the same call that hands the panel over to wireFed.
         auto* scanner = new PreMarketScannerWindow();
         return wireFed(scanner, scannertest::goodReply(scanner->feed()->spec(), 6),
                        &PreMarketScannerWindow::Mover::symbol);
     }},
    {"hedgeTape", "TIME", "SINCE START",
     [](testkit::HttpService&) {
         // The symbol and the projection are set before any print arrives, since the prints are
         // measured against them.
         auto panel = sized(new HedgeTapeWindow);
         panel->setSymbol(QStringLiteral("ES"));
         panel->applyProjection(research::hedgeFixtureProjection({100000, 100000, 100000}));
         // Prints of 7000, 7000.5 and 7001, one minute apart from the pinned moment on, so that
         // the tape, which keeps its rows by the minute, has three of them.
         for (int minute = 0; minute < 3; ++minute)
             panel->onPrint(7000 + 0.5 * minute, researchtest::kNowMs + 60000 * minute);
         const HedgeTapeWindow* p = panel.get();
         return Opened{std::move(panel), [p] {
                           QStringList out;
                           // The row's minute is an instant in UTC; displayDateTime turns it to
                           // the zone the desk displays before the hour and minute are written, as
                           // the panel's own column does.
                           for (const auto& r : p->rows())
                               out << displayDateTime(QDateTime::fromMSecsSinceEpoch(r.minuteMs, Qt::UTC))
                                          .toString(QStringLiteral("HH:mm"));
                           return out;
                       }};
     }},
    {"currencyStrength", "CCY", "SCORE",
     [](testkit::HttpService&) {
         return fedTable(new CurrencyStrengthWindow(nullptr), "/api/panels/fx-matrix",
                         &CurrencyStrengthWindow::Row::currency);
     }},
    {"fxMatrix", "USD", "NZD",
     [](testkit::HttpService&) {
         auto panel = sized(new FxMatrixWindow(nullptr));
         panel->onFetched(standin::fxMatrixJson(kClock));
         // The currencies run both along the top and down the side, so USD is a head and a base at
         // once. The head's own run is not taken for a cell, because only runs below the head's
         // baseline are counted.
         const FxMatrixWindow* p = panel.get();
         // The bases down the grid's first column.
         return Opened{std::move(panel), [p] { return p->currencies(); }};
     },
     // The strength chips below rank the currencies again.
     300},
    {"creditSpreads", "Subindex", "5Y %ile",
     [](testkit::HttpService&) {
         return fedTable(new CreditSpreadsWindow(nullptr), "/api/panels/credit-spreads",
                         &CreditSpreadsWindow::Row::series);
     }},
    {"sectorRotation", "Sector", "RS 1M",
     [](testkit::HttpService&) {
         Opened opened = fedTable(new SectorRotationWindow(nullptr), "/api/panels/sector-rotation",
                                  [](const SectorRotationWindow::Row& r) {
                                      return QStringLiteral("%1  %2").arg(r.ticker, trServiceSentence(r.name));
                                  });
         // The cast back holds because the panel was made as this very type two statements up;
         // fedTable returns it as a plain QWidget, and the trace can be asked only of the real
         // type.
         pastTheTrace(static_cast<const SectorRotationWindow*>(opened.panel.get()));
         return opened;
     }},
    {"fedFunding", "Rate", "Volume",
     [](testkit::HttpService&) {
         auto panel = sized(new FedFundingWindow(nullptr));
         panel->onFetched(standin::generatedDocumentFor(QStringLiteral("/api/panels/fed-funding"))->make(kClock));
         const FedFundingWindow* p = panel.get();
         return Opened{std::move(panel), [p] {
                           QStringList out;
                           // A rate's label is shown in translation where there is one, and as it
                           // came where the probe finds none, so the cell takes the same choice.
                           for (const auto& r : p->rates())
                               out << (trProbe(r.label).isEmpty() ? r.label : trProbe(r.label));
                           return out;
                       }};
     }},
    // The rates under the whole names a service may send ("Effective Federal Funds Rate (EFFR)"),
    // whose Arabic runs past the name's column.
    {"fedFundingNames", "Rate", "Volume",
     [](testkit::HttpService&) {
         auto panel = sized(new FedFundingWindow(nullptr));
         // The document is reworded before the panel sees it, so its rates() hold the long names,
         // and the closure below looks for those. The check on longer Arabic heads opens this row
         // too.
         panel->onFetched(withWholeRateNames(
             standin::generatedDocumentFor(QStringLiteral("/api/panels/fed-funding"))->make(kClock)));
         const FedFundingWindow* p = panel.get();
         return Opened{std::move(panel), [p] {
                           QStringList out;
                           for (const auto& r : p->rates())
                               out << (trProbe(r.label).isEmpty() ? r.label : trProbe(r.label));
                           return out;
                       }};
     }},
    {"financialStress", "", "",
     [](testkit::HttpService&) {
         return headless(new FinancialStressWindow(nullptr),
                         standin::generatedDocumentFor(QStringLiteral("/api/panels/ofr-fsi"))->make(kClock),
                         &FinancialStressWindow::subs, [](const FinancialStressWindow::Sub& s) {
                             return std::pair{tr_(s.label), numtext::asprintf("%+.2f", s.value)};
                         });
     },
     0, "Sub-indices"},
    {"netLiquidity", "", "",
     [](testkit::HttpService&) {
         auto panel = sized(new NetLiquidityWindow(nullptr));
         panel->onFetched(
             standin::generatedDocumentFor(QString::fromLatin1(NetLiquidityWindow::kPath))->make(kClock));
         // The weekly change is read from the balance sheet right after this, so the panel must
         // have accepted the document first.
         EXPECT_TRUE(panel->isLive());
         // The components have no heads: the first one's name and its weekly change stand for them.
         const QString change = numtext::asprintf("%+.1fB", panel->balanceSheet().wow);
         return Opened{std::move(panel),
                       [] {
                           return QStringList{tr_("FED BALANCE SHEET"), tr_("TREASURY ACCOUNT (TGA)"),
                                              tr_("REVERSE REPO (RRP)")};
                       },
                       tr_("FED BALANCE SHEET"), change};
     }},
    {"jolts", "", "",
     [](testkit::HttpService&) {
         // Kept in a variable because it is used twice: it is fed to the panel, and the openings'
         // monthly change is read from it to make the text that stands for the last head.
         const QByteArray document = standin::generatedDocumentFor(QStringLiteral("/api/panels/jolts"))->make(kClock);
         auto panel = sized(new JoltsWindow(nullptr));
         panel->onFetched(document);
         // The flows have no heads: the openings' name and monthly change stand for them.
         const double change = documentNumber(document, "openings", "mom");
         EXPECT_FALSE(std::isnan(change));
         return Opened{std::move(panel),
                       [] { return QStringList{tr_("OPENINGS"), tr_("HIRES"), tr_("QUITS"), tr_("LAYOFFS")}; },
                       tr_("OPENINGS"), numtext::asprintf("%+.0fK", change)};
     }},
    {"productSupplied", "", "",
     [](testkit::HttpService&) {
         return headless(new ProductSuppliedWindow(nullptr),
                         standin::generatedDocumentFor(QStringLiteral("/api/panels/product-supplied"))->make(kClock),
                         &ProductSuppliedWindow::products, [](const ProductSuppliedWindow::Product& r) {
                             // The change is scaled by 0.001 before it is printed with its sign,
                             // so a week's change of 250 is looked for as "+0.25".
                             return std::pair{trServiceSentence(r.label),
                                              numtext::asprintf("%+.2f", r.weekChange * 0.001)};
                         });
     }},
    {"sectorTreemap", "SECTOR", "RS3M",
     [](testkit::HttpService&) {
         auto panel = sized(new SectorTreemapWindow(nullptr));
         panel->onFetched(standin::generatedDocumentFor(QStringLiteral("/api/panels/sector-rotation"))->make(kClock));
         // The sectors trace in, so the table is read after that has run to its end; the opening
         // then goes on as for any other panel.
         pastTheTrace(panel.get());
         const SectorTreemapWindow* p = panel.get();
         return Opened{std::move(panel), [p] {
                           QStringList out;
                           for (const auto& s : p->sectors())
                               out << s.etf;
                           return out;
                       }};
     }},
    {"gridLmp", "Zone", "Loss",
     [](testkit::HttpService& service) {
         // The trader's NYISO and CAISO hosts are the loopback service, answering as the stand-in does.
         for (const outside::Source source : {outside::Source::Nyiso, outside::Source::Caiso})
             QSettings().setValue(QLatin1String(outside::settingOf(source).settingKey), service.baseUrl());
         // The path is taken from the panel's own URL for the pinned moment, so the reply waits
         // where the panel will ask even if the path carries the day. HttpReply::json merely
         // carries the bytes here: the body is CSV, and the next one a ZIP.
         service.setReply(GridLmpWindow::nyisoUrl(researchtest::kNowMs).path(),
                          testkit::HttpReply::json(standin::nyisoZoneCsv(kClock, newYorkDate(researchtest::kNowMs))));
         service.setReply(QStringLiteral("/oasisapi/SingleZip"),
                          testkit::HttpReply::json(standin::caisoIntervalZip(kClock)));
         auto panel = sized(new GridLmpWindow(nullptr));
         const GridLmpWindow* p = panel.get();
         // The zones come from two hosts in separate replies. Rows could stand after the first of
         // them alone, so NYISO's zones are asked for by name besides the rows.
         EXPECT_TRUE(QTest::qWaitFor([p] { return !p->nyisoZones().isEmpty() && !p->rows().isEmpty(); },
                                     testkit::kMustHappenMs));
         return Opened{std::move(panel), [p] {
                           QStringList out;
                           for (const auto& z : p->rows())
                               out << z.name;
                           return out;
                       }};
     }},
    {"volTermTiles", "VVIX", "DSPX",
     [](testkit::HttpService& service) {
         // The trader's Cboe host is the loopback service, answering each index's history.
         QSettings().setValue(QLatin1String(outside::settingOf(outside::Source::Cboe).settingKey), service.baseUrl());
         // Goes through the panel's own list of sources and serves each at the path the panel's
         // URL builder gives, so an index added to the panel is answered without a change here.
         for (int i = 0; i < VolTermWindow::kSourceCount; ++i) {
             const QString id = QLatin1String(VolTermWindow::sources()[i].id);
             service.setReply(VolTermWindow::cboeCsvUrl(id).path(),
                              testkit::HttpReply::json(standin::cboeHistoryCsv(kClock, id)));
         }
         auto panel = sized(new VolTermWindow(nullptr));
         const VolTermWindow* p = panel.get();
         // Each index arrives in a reply of its own. The five points of the term structure and the
         // VVIX figure must all be in, the latter because it is the very cell this row looks for.
         EXPECT_TRUE(QTest::qWaitFor([p] { return p->points().size() == 5 && p->vvixOk(); }, testkit::kMustHappenMs));
         pastTheTrace(p);
         // The tiles: the first one's figure under its name.
         return Opened{std::move(panel), [p] { return QStringList{numtext::asprintf("%.1f", p->vvix())}; }};
     },
     0, "VOLATILITY TERM STRUCTURE"},
    {"inflationMonitor", "", "",
     [](testkit::HttpService&) {
         auto panel = sized(new InflationMonitorWindow(nullptr));
         // A day of the stand-in's on which no other measure prints the first one's level.
         panel->onFetched(standin::generatedDocumentFor(QStringLiteral("/api/panels/inflation-monitor"))
                              ->make(standin::DocumentClock{5, researchtest::kNowMs}));
         const InflationMonitorWindow* p = panel.get();
         // The same steps as in pastTheTrace, written out because this panel shows its progress
         // through traceRun() and not through methods of its own.
         fixedNowMsRef() += int64_t(p->traceRun().durationMs()) + 1;
         EXPECT_TRUE(QTest::qWaitFor([p] { return p->traceRun().progress() >= 1.0; }, testkit::kMustHappenMs));
         fixedNowMsRef() = researchtest::kNowMs;
         // The measures have no heads: the first one's name and the last one's stand for them,
         // the first one's level under its name.
         EXPECT_GE(p->measures().size(), 2);
         // first() and last() need an entry, and with a single measure they would be the same
         // tile, leaving no pair to compare. The opening returned has no cells, which ends the
         // test.
         if (p->measures().size() < 2)
             return Opened{std::move(panel), [] { return QStringList(); }};
         // Gives a measure's label as the desk paints it: the translation if the probe finds one,
         // the label itself if not.
         const auto shown = [](const QString& label) { return trProbe(label).isEmpty() ? label : trProbe(label); };
         const QString first = shown(p->measures().first().label), last = shown(p->measures().last().label);
         const auto level = [](const InflationMonitorWindow::Series& m) {
             return numtext::asprintf("%.1f%%", m.values.last());
         };
         // Exactly one measure may print the first one's level. Were there two at "2.8%", the
         // second tile's figure would pass for the first's cell and be blamed for standing under
         // another name. The comparison is made on the printed text, since 2.81 and 2.84 look
         // alike on the tile.
         EXPECT_EQ(std::count_if(p->measures().cbegin(), p->measures().cend(),
                                 [&](const auto& m) { return level(m) == level(p->measures().first()); }),
                   1);
         return Opened{std::move(panel),
                       [p] { return QStringList{numtext::asprintf("%.1f%%", p->measures().first().values.last())}; },
                       first, last};
     },
     // The chart below ends in a chip per measure.
     45},
    {"deribitGamma", "Strike", "OI",
     [](testkit::HttpService& service) {
         // The trader's Deribit host is the loopback service, answering each currency's book.
         QSettings().setValue(QLatin1String(outside::settingOf(outside::Source::Deribit).settingKey),
                              service.baseUrl());
         service.setHandler(QStringLiteral("/api/v2/public/get_book_summary_by_currency"),
                            [](const testkit::HttpRequestRecord& r) {
                                // One path serves all the currencies, so the handler reads which
                                // book is wanted from the query and makes that one, with a figure
                                // for ETH and another for the rest.
                                const QString ccy = QUrlQuery(QUrl(r.target).query()).queryItemValue(
                                    QStringLiteral("currency"));
                                return testkit::HttpReply::json(standin::deribitBookJson(
                                    ccy, ccy == QLatin1String("ETH") ? 3400 : 97000, researchtest::kNowMs));
                            });
         auto panel = sized(new DeribitOptionsWindow(nullptr));
         const DeribitOptionsWindow* p = panel.get();
         // The table under test is Bitcoin's ladder, so that is the book waited for; the other
         // currency's may still be on its way when the picture is taken.
         EXPECT_TRUE(QTest::qWaitFor([p] { return !p->btc().ladder.rows.isEmpty(); }, testkit::kMustHappenMs));
         return Opened{std::move(panel), [p] {
                           QStringList out;
                           for (const auto& r : p->btc().ladder.rows)
                               out << numtext::number(r.strike, 'f', 0);
                           return out;
                       }};
     }},
    {"fredIndicatorPrints", "PERIOD", "STEP",
     [](testkit::HttpService&) {
         auto panel = sized(new FredIndicatorWindow(nullptr, QStringLiteral("/api/panels/unemployment-rate"),
                                                    QStringLiteral("UNEMPLOYMENT RATE")));
         panel->onFetched(standin::indicatorJson(QStringLiteral("unemployment-rate"), kClock));
         const FredIndicatorWindow* p = panel.get();
         // Makes sure the panel has prints enough to fill its table beside the chart before the
         // labels are compared.
         EXPECT_GE(p->shortLabels().size(), 6);
         Opened opened{std::move(panel), [p] { return p->shortLabels(); }};
         // The table of prints stands beside the chart: after it, at the left, on an Arabic desk.
         opened.span = [p] {
             // The table takes what the chart leaves free on its far side. With a chart from 300
             // to 899 in a panel 900 wide, the chart's centre is 599, beyond 450, so the span is 0
             // to 299 and the table is judged about its own middle near 150. The rectangles are
             // one pixel high, as just their x is used.
             const QRect chart = p->chartRect();
             return chart.center().x() > p->width() / 2
                        ? QRect(QPoint(0, 0), QPoint(chart.left() - 1, 0))
                        : QRect(QPoint(chart.right() + 1, 0), QPoint(p->width() - 1, 0));
         };
         return opened;
     }},
    {"pivotLedger", "LEVEL", "DIST %",
     [](testkit::HttpService&) {
         return ledger(new PivotPointsWindow(nullptr, nullptr),
                       [](const indicators::PivotLevel& l) { return QString::fromStdString(l.label); });
     },
     // The rails below name the levels again.
     150},
    {"supportResistanceLedger", "TYPE", "BARS AGO",
     [](testkit::HttpService&) {
         // The column shows a word for the kind of level, so many rows share one of two texts;
         // each painted word that matches is checked for its place all the same.
         return ledger(new SRDetectorWindow(nullptr, nullptr),
                       [](const indicators::SrLevel& l) { return l.support ? tr_("SUPPORT") : tr_("RESIST"); });
     },
     150},
    {"yieldCurveSpreads", "3M10Y", "IMPLIED FORWARD",
     [](testkit::HttpService&) {
         auto panel = sized(new YieldCurveWindow(nullptr));
         panel->onFetched(standin::generatedDocumentFor(QString::fromLatin1(YieldCurveWindow::kPath))->make(kClock));
         const YieldCurveWindow* p = panel.get();
         // The curve traces in as well, and the strip's figure is read once it has finished; the
         // clock goes back to the pinned moment two lines down.
         fixedNowMsRef() += int64_t(p->traceRun().durationMs()) + 1;
         EXPECT_TRUE(QTest::qWaitFor([p] { return p->traceRun().progress() >= 1.0; }, testkit::kMustHappenMs));
         fixedNowMsRef() = researchtest::kNowMs;
         // The spreads strip: the first spread's figure under its caption.
         return Opened{std::move(panel), [p] { return QStringList{numtext::asprintf("%+.0f bps", p->threeMonthTen())}; }};
     },
     // The curve below.
     40},
    {"swingPivots", "TAG", "RANGE POSITION",
     [](testkit::HttpService&) {
         auto panel = sized(new PatternRecognitionWindow(nullptr, nullptr));
         panel->setBarSourceForTest([](int, uint64_t id) { return rippleBars(120, id); });
         // This window keeps pivots and not a list of levels, so the ledger helper does not fit
         // it: it is computed directly from the same ripple bars.
         panel->recompute();
         EXPECT_TRUE(panel->hasData());
         const PatternRecognitionWindow* p = panel.get();
         return Opened{std::move(panel), [p] {
                           QStringList out;
                           // The tags are the same in both languages and are compared without a
                           // translation.
                           for (const auto& pv : p->pivots())
                               out << QLatin1String(indicators::swingLabelText(pv.label));
                           return out;
                       }};
     },
     // The swing map below tags the pivots again.
     150},
};

// Positions are compared by the middle of a run, not by an edge: a column may be set flush left on
// one desk and flush right on the other, and its middle still tells which column a run is in. A
// run at 100 that is 40 wide counts as 120.
double centre(const RecordedText& t) { return t.pos.x() + t.width / 2; }

// The head as painted: looked up, maybe marked as the sorted column, maybe elided (the run
// before the ellipsis is the translation's start).
bool paintsHead(const RecordedText& t, const QString& shown) {
    // Works in both directions. "Symbol" followed by a sort mark starts with the head; "Producer
    // N", cut short, is itself the start of "Producer Net". The second case asks for two
    // characters, since a lone letter would begin many heads; a head of one letter, such as "Z",
    // is still met by the first.
    return t.text.startsWith(shown) || (t.text.size() >= 2 && shown.startsWith(t.text));
}

// The first and last heads of one head row, as shown: the first painted pair on one baseline
// (within `slack`: the cells of a row without heads may differ in size, and a head longer than its
// column is set a little smaller), so a title or a banner holding the first head's word is not
// taken for the table's.
// A row's cell on a right-to-left line is painted as several runs (a count apart from its word):
// there, with `words`, a run of the cell's letters stands for it.
std::pair<const RecordedText*, const RecordedText*> headRow(const RecordedTexts& texts, const QString& first,
                                                            const QString& last, double slack, bool words) {
    // Accepts a piece of the last cell on a right-to-left line: at least two characters long,
    // right-to-left in its script and contained in the text looked for. Figures are left out by
    // the script test, because the same digits could belong to other cells.
    const auto wordOf = [](const RecordedText& t, const QString& shown) {
        const QString run = t.text.trimmed();
        return run.size() >= 2 && run.isRightToLeft() && shown.contains(run);
    };
    // Takes the runs in the order they were recorded. A run that matches the first head but has no
    // partner on its baseline, such as a title with the same word, is passed over and the search
    // goes on.
    for (const RecordedText& f : texts.texts()) {
        if (!paintsHead(f, first))
            continue;
        // A run cannot be its own partner, which matters where the last text is matched by the
        // same run as the first. The looser match by words applies to the last text only; the
        // first must be met from its start.
        for (const RecordedText& l : texts.texts())
            if (&l != &f && std::abs(l.pos.y() - f.pos.y()) <= slack &&
                (paintsHead(l, last) || (words && wordOf(l, last))))
                return {&f, &l};
    }
    // The two come back both set or both null, so the caller needs to test just the first. When
    // set, they point into the recorded texts, which must outlive them.
    return {nullptr, nullptr};
}

// Whether a painted run is part of one of the cells: the cell's start (an elided cell, or the
// first run of a right-to-left line), or on a right-to-left desk a run with letters within it
// (a mixed line is painted there as several runs, its numbers apart from its words).
bool partOfCell(const QStringList& cells, QString painted, bool rightToLeft) {
    // The ellipsis goes before the comparison, so a cell cut to "Energ…" is compared as "Energ"
    // and is found to be the start of "Energy". The text is taken by value because of this change.
    painted.remove(QChar(0x2026));
    // Leaves out blanks and lone characters. An empty run would count as the start of any cell,
    // and a single digit or letter of many, so they would be judged against a column they do not
    // belong to.
    if (painted.trimmed().size() < 2)
        return false;
    // A run from the middle of a cell counts only on a right-to-left desk and only if it has a
    // letter. A bare figure is refused because it could as well be another column's, and on the
    // English desk a cell is painted from its start.
    const bool words =
        rightToLeft && std::any_of(painted.cbegin(), painted.cend(), [](QChar c) { return c.isLetter(); });
    return std::any_of(cells.cbegin(), cells.cend(),
                       [&](const QString& c) { return c.startsWith(painted) || (words && c.contains(painted)); });
}

// Serves the parameterised test and the two plain ones below. The plain ones run without a row, so
// they must not call GetParam().
class MirroredTables : public ::testing::TestWithParam<TableRow> {
protected:
    void SetUp() override {
        // Pinned before the body makes a panel, as the documents are dated by the same moment and
        // ages and times in the picture are reckoned from it.
        fixedNowMsRef() = researchtest::kNowMs;
        // A fatal failure in SetUp keeps the test's body from running, so no panel is left waiting
        // on a service that did not start.
        ASSERT_TRUE(backend.started);
    }
    // Runs after a failed test too, so the pin does not reach the next one.
    void TearDown() override { fixedNowMsRef() = 0; }
    // A member of the fixture, so it outlives the panels, which are locals of the test bodies and
    // may have requests open until they are destroyed.
    BackendOnLoopback backend;
};

// Opens the row's panel once in each language, records the texts it paints with their places, and
// derives all its checks from that record: the heads' order, their side of the middle, the title
// and line if the row has them, and the first column's cells.
TEST_P(MirroredTables, AnArabicDeskReadsTheTableFromTheRight) {
    const TableRow& row = GetParam();
    // Goes back to English when the test is left, and so also when one of the ASSERTs below
    // returns in the middle of the Arabic pass.
    const i18n_testing::EnglishAfterScope backToEnglish;
    // Both passes use the same expectations, compared with `arabic`: what must be true on the one
    // desk must be false on the other. A table that ignored the direction would therefore fail one
    // of the two passes.
    for (const bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        // Set up before the panel and declared ahead of it, so the panel is destroyed first and
        // has the look for its whole life.
        const testkit::TraderLook look;
        Opened opened = row.open(backend.service);
        QWidget* panel = opened.panel.get();
        // The panel is painted once for the checks, and everything below reads from this one
        // record, so the positions compared belong to the same picture.
        const RecordedTexts texts = recordedTexts(panel);
        const QString all = texts.all().join(QLatin1Char('|'));
        // A person looks at the table the way the check saw it.
        if (const QString dir = qEnvironmentVariable("QUORVANE_I18N_SHOT_DIR"); !dir.isEmpty())
            picture(panel).save(QDir(dir).filePath(
                QStringLiteral("table-%1-%2.png").arg(QLatin1String(arabic ? "ar" : "en"), QLatin1String(row.name))));
        // Decided by what the opening returned and not by the row's empty strings. It also sets
        // how strictly the pair is matched: cells may lie 3 pixels apart in height and be found by
        // a word, heads just 1.5 and by their start.
        const bool headless = !opened.firstHead.isEmpty();
        // The row's heads are English source texts and are looked up here for the current
        // language, while an opening's own are already as painted. They are read as UTF-8 because
        // some hold signs beyond ASCII, such as the delta or a dash.
        const QString firstHead = headless ? opened.firstHead : tr_(QString::fromUtf8(row.firstHead));
        const QString lastHead = headless ? opened.lastHead : tr_(QString::fromUtf8(row.lastHead));
        const auto [first, last] = headRow(texts, firstHead, lastHead, headless ? 3.0 : 1.5, headless);
        ASSERT_NE(first, nullptr) << firstHead.toStdString() << " and " << lastHead.toStdString() << " among "
                                  << all.toStdString();
        // QRect's centre is a whole pixel, and half a pixel brings it to the pixel's middle: a
        // span of 0 to 299 gives 149.5. Without a span the panel's half width is used, 450 at the
        // size set here.
        const double middle = opened.span ? opened.span().center().x() + 0.5 : panel->width() / 2.0;
        EXPECT_EQ(centre(*first) > centre(*last), arabic)
            << "first head at " << centre(*first) << ", last at " << centre(*last);
        // The order of the heads is not enough. With the first at 400 and the last at 50 in a
        // panel 900 wide, the table would read from the right yet still hang in the left half;
        // this catches it.
        EXPECT_EQ(centre(*first) > middle, arabic) << "first head at " << centre(*first);

        if (row.title) {
            const QString title = tr_(row.title);
            // A title may be painted in several runs or cut short, so a run that is the start of
            // the title is enough; the two characters keep a stray letter from standing for it.
            const auto it = std::find_if(texts.texts().cbegin(), texts.texts().cend(), [&](const RecordedText& t) {
                return title.startsWith(t.text) && t.text.size() >= 2;
            });
            ASSERT_NE(it, texts.texts().cend()) << row.title << " among " << all.toStdString();
            EXPECT_EQ(centre(*it) > middle, arabic) << "the title at " << centre(*it);
        }

        if (row.line) {
            // Worked out now, in the language of this pass, since the line is made of translated
            // words and counts.
            const QString line = row.line();
            const qreal headsY = first->pos.y();
            // Looks only above the heads, because the same figure may come again in the table's
            // body or its footer. The run may be any part of the line, as a right-to-left line is
            // painted in pieces.
            const auto it = std::find_if(texts.texts().cbegin(), texts.texts().cend(), [&](const RecordedText& t) {
                return t.text.trimmed().size() >= 2 && line.contains(t.text.trimmed()) && t.pos.y() < headsY;
            });
            ASSERT_NE(it, texts.texts().cend()) << line.toStdString() << " among " << all.toStdString();
            EXPECT_EQ(centre(*it) > middle, arabic) << "the line at " << centre(*it);
        }

        // Read after the picture, while the panel is still alive; an empty list would leave the
        // loop below with nothing to compare.
        const QStringList cells = opened.firstCells();
        ASSERT_FALSE(cells.isEmpty());
        int found = 0;
        for (const RecordedText& t : texts.texts()) {
            const double below = t.pos.y() - first->pos.y();
            // Baselines are measured down from the first head's: with a body height of 60 and
            // heads at 100, runs from just under 100 to 160 are looked at, and what follows
            // belongs to another table. A height of 0 sets no lower bound.
            if (below <= 0 || (row.bodyHeight > 0 && below > row.bodyHeight) || !partOfCell(cells, t.text, arabic))
                continue;
            ++found;
            const double c = centre(t);
            EXPECT_EQ(c > middle, arabic) << t.text.toStdString() << " at " << c;
            // Being in the right half is a weak test for a wide table, so the cell must also lie
            // nearer to the first head than to the last. That shows the rows were turned together
            // with their heads and not left behind.
            EXPECT_LT(std::abs(c - centre(*first)), std::abs(c - centre(*last)))
                << t.text.toStdString() << " at " << c << " stands under another column";
        }
        // The loop's checks hold trivially if no run matches, for instance after a change in how
        // the panel formats its first column. The count turns that into a failure.
        EXPECT_GT(found, 0) << "no first-column cell among " << all.toStdString();
    }
}

// The pattern memory's coverage line on an Arabic desk reads "±45" with its sign in front of the
// minutes' figure, as the English line does.
TEST_F(MirroredTables, ThePatternMemorysWindowOfMinutesKeepsItsSignInFront) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    setCurrentLocale(QStringLiteral("ar"));
    const testkit::TraderLook look;
    const std::unique_ptr<PatternMemoryWindow> panel = patternAnswer(backend.service);
    const RecordedTexts texts = recordedTexts(panel.get());
    // Looks for the sign alone, because a right-to-left line may be painted with the sign and the
    // figure in separate runs.
    const auto sign = std::find_if(texts.texts().cbegin(), texts.texts().cend(),
                                   [](const RecordedText& t) { return t.text.contains(QChar(0x00b1)); });
    ASSERT_NE(sign, texts.texts().cend()) << texts.all().join('|').toStdString();
    // Sign and figure in one run, in this order, settle the matter, and there are no positions
    // left to compare.
    if (sign->text.contains(QStringLiteral("\u00b145")))
        return;
    // Otherwise the figure is a run of its own on nearly the same baseline; the limit of 2 pixels
    // keeps out a "45" from another line of the panel.
    const auto minutes = std::find_if(texts.texts().cbegin(), texts.texts().cend(), [&](const RecordedText& t) {
        return t.text.startsWith(QStringLiteral("45")) && std::abs(t.pos.y() - sign->pos.y()) < 2;
    });
    ASSERT_NE(minutes, texts.texts().cend()) << texts.all().join('|').toStdString();
    // The sign has to end where the figure begins, with half a pixel allowed for rounding: a sign
    // at 100 that is 6 wide ends at 106, so the figure may start at 105.5 or to the right of it.
    EXPECT_LE(sign->pos.x() + sign->width, minutes->pos.x() + 0.5)
        << "the sign ends at " << sign->pos.x() + sign->width << ", the minutes start at " << minutes->pos.x();
}

// Tables whose heads or names run longer in Arabic than their columns: each is set smaller and
// then cut, so none runs into the column beside it ("العائد على حقوق الملكية" over "GM", a rate's
// whole name over its figure).
TEST_F(MirroredTables, AnArabicDesksLongerHeadsAndNamesKeepToTheirColumns) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    setCurrentLocale(QStringLiteral("ar"));
    const testkit::TraderLook look;
    // The rows are opened one after another in Arabic, each by the same opening the mirror test
    // uses, so the data are the same in both checks.
    for (const char* name : {"stockScreener", "bankStress", "fedFunding", "fedFundingNames", "treasuryBuybacks"}) {
        SCOPED_TRACE(name);
        // The names are plain character pointers, so they are compared by content; == would
        // compare addresses.
        const auto row = std::find_if(std::begin(kTables), std::end(kTables),
                                      [&](const TableRow& r) { return qstrcmp(r.name, name) == 0; });
        // A row renamed in the table without a change to the list above stops the test here,
        // before the end pointer is followed.
        ASSERT_NE(row, std::end(kTables));
        Opened opened = row->open(backend.service);
        // Takes the painted page and gives back a text for each run that does not fit its place;
        // the texts become the failure message, so it says which run in which panel is too long.
        const QStringList misfits = testkit::misfitRuns(testkit::paintedPage(opened.panel.get()));
        EXPECT_TRUE(misfits.isEmpty()) << misfits.join(QLatin1Char('\n')).toStdString();
    }
}

// Makes a test of each row and names it after the row, so a panel added to kTables is checked with
// nothing more to write here, and a single one can be run by its name.
INSTANTIATE_TEST_SUITE_P(Panels, MirroredTables, ::testing::ValuesIn(kTables),
                         [](const ::testing::TestParamInfo<TableRow>& info) { return std::string(info.param.name); });

} // namespace
