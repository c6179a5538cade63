// The state table of the panels that read public sources (and of the correlated markets
// panel, whose quotes come from the service): each panel joins with one row and runs the same
// road against a real loopback service standing for every host. A good set of answers is
// painted; then every request answering 404, an empty body, nothing in time, or a well-formed
// document of the wrong shape leaves the panel in its stated place: the last good rows under a
// stale word, or (where the panel's rule drops them) its unreachable note, never a crash and
// never a live word over old data.
#include <gtest/gtest.h>

#include <QUrl>

#include <algorithm>
#include <functional>
#include <memory>

#include "LocaleScope.h"
#include "OutsidePanelTestKit.h"
#include "core/Translation.h"
#include "StandinOutsideSources.h"
#include "market/NewYorkClock.h"
#include "panels/xasset/CorrelatedMarketsWindow.h"
#include "panels/xasset/CryptoFundingWindow.h"
#include "panels/xasset/CryptoOiWindow.h"
#include "panels/xasset/DeribitOptionsWindow.h"
#include "panels/xasset/GridLmpWindow.h"
#include "panels/xasset/StablecoinPegWindow.h"
#include "panels/xasset/VolTermWindow.h"
#include "selftest/FixedClock.h"

using namespace quorvane;
using namespace quorvane::outsidetest;
using quorvane::paneltest::paintedTexts;
using quorvane::paneltest::paints;
using quorvane::testkit::HttpReply;
using quorvane::testkit::HttpRequestRecord;
using quorvane::testkit::HttpService;

namespace {

constexpr int64_t kOutsideNowMs = 1786492800000; // 2026-08-12 00:00:00 UTC
const standin::DocumentClock kOutsideClock{3, kOutsideNowMs};

// Every path a panel asks, answered well (or, with `bad`, with one reply for all of them).
void answerWell(HttpService& s) {
    s.setReply(QStringLiteral("/api/v5/market/tickers"), HttpReply::json(standin::okxTickersJson(kOutsideClock)));
    s.setHandler(QStringLiteral("/api/v5/public/funding-rate"), [](const HttpRequestRecord& r) {
        return HttpReply::json(standin::okxFundingJson(kOutsideClock, r.queryItem(QStringLiteral("instId"))));
    });
    s.setReply(QStringLiteral("/api/v5/public/open-interest"),
               HttpReply::json(standin::okxOpenInterestJson(kOutsideClock)));
    s.setReply(QStringLiteral("/api/v3/coins/markets"), HttpReply::json(standin::coinMarketsJson(kOutsideClock)));
    s.setReply(GridLmpWindow::nyisoUrl(kOutsideNowMs).path(),
               HttpReply::json(standin::nyisoZoneCsv(kOutsideClock, newYorkDate(kOutsideNowMs))));
    s.setReply(QStringLiteral("/oasisapi/SingleZip"), HttpReply::json(standin::caisoIntervalZip(kOutsideClock)));
    for (int i = 0; i < VolTermWindow::kSourceCount; ++i) {
        const QString id = QLatin1String(VolTermWindow::sources()[i].id);
        s.setReply(VolTermWindow::cboeCsvUrl(id).path(), HttpReply::json(standin::cboeHistoryCsv(kOutsideClock, id)));
    }
    s.setHandler(QStringLiteral("/api/v2/public/get_book_summary_by_currency"), [](const HttpRequestRecord& r) {
        const QString c = r.queryItem(QStringLiteral("currency"));
        return HttpReply::json(
            standin::deribitBookJson(c, c == QLatin1String("ETH") ? 3400.0 : 97000.0, kOutsideNowMs));
    });
    s.setReply(QStringLiteral("/api/panels/batch-quote"),
               HttpReply::json(R"({"quotes":[{"symbol":"ES","last":5000,"change_pct":0.4},)"
                               R"({"symbol":"XLK","last":200,"change_pct":1.2},)"
                               R"({"symbol":"XLE","last":90,"change_pct":-0.8}]})"));
    s.setReply(QStringLiteral("/api/chart"), HttpReply::json(R"({"ohlc":[]})"));
}

// Every path of the panels answering the same.
void answerAll(HttpService& s, const HttpReply& reply) {
    for (const QString& path : {QStringLiteral("/api/v5/market/tickers"), QStringLiteral("/api/v5/public/funding-rate"),
                                QStringLiteral("/api/v5/public/open-interest"), QStringLiteral("/api/v3/coins/markets"),
                                GridLmpWindow::nyisoUrl(kOutsideNowMs).path(), QStringLiteral("/oasisapi/SingleZip"),
                                QStringLiteral("/api/v2/public/get_book_summary_by_currency"),
                                QStringLiteral("/api/panels/batch-quote"), QStringLiteral("/api/chart")})
        s.setReply(path, reply);
    for (int i = 0; i < VolTermWindow::kSourceCount; ++i)
        s.setReply(VolTermWindow::cboeCsvUrl(QLatin1String(VolTermWindow::sources()[i].id)).path(), reply);
}

// A well-formed document of the wrong shape and what it leaves: the last good data under the
// stale word (no note), or the note the panel's rule shows instead.
struct WrongShape {
    QByteArray body;
    QString note;
};

const QByteArray kOutsideObject = R"({"code":"50011","msg":"Too Many Requests"})";
const QByteArray kOutsideArray = "[]";

struct OutsideRow {
    const char* key;
    std::function<QWidget*()> make;
    int firstAnswers;                  // answers to the first show
    int answers;                       // answers of one more round
    std::function<void(QWidget*)> ask; // one more round
    QString dataText;                  // painted only while data is held
    QString staleText;                 // the header after a failed round with data held
    QString dropNote;                  // where the panel's rule drops its data on a failed round
    QList<WrongShape> wrongShapes;
    std::function<void(QWidget*)> settle = {};
};

template <typename W>
std::function<void(QWidget*)> slotRefresh() {
    return [](QWidget* w) { static_cast<W*>(w)->refresh(); };
}

const QString kOkxDown = QStringLiteral("OKX unreachable from this machine");
const QString kCboeDown = QStringLiteral("CBOE indices unreachable from this machine");

const OutsideRow kOutsideRows[] = {
    {"cryptoFunding",
     [] { return new CryptoFundingWindow(nullptr); },
     13,
     13,
     slotRefresh<CryptoFundingWindow>(),
     QStringLiteral("PERPETUAL FUNDING - MAJORS"),
     QStringLiteral("STALE"),
     {},
     {{kOutsideObject, {}}, {kOutsideArray, {}}}},
    {"stablecoinPeg",
     [] { return new StablecoinPegWindow(nullptr); },
     1,
     1,
     slotRefresh<StablecoinPegWindow>(),
     QStringLiteral("USDT  Tether"),
     QStringLiteral("STALE"),
     {},
     {{kOutsideObject, {}}, {kOutsideArray, QStringLiteral("Peg feed unreachable from this machine")}}},
    {"cryptoOi",
     [] { return new CryptoOiWindow(nullptr); },
     2,
     2,
     slotRefresh<CryptoOiWindow>(),
     QStringLiteral("OKX USDT perps"),
     QStringLiteral("STALE"),
     {},
     {{kOutsideObject, {}}, {kOutsideArray, {}}, {R"({"code":"0","data":[]})", kOkxDown}}},
    {"gridLmp",
     [] { return new GridLmpWindow(nullptr); },
     2,
     2,
     slotRefresh<GridLmpWindow>(),
     QStringLiteral("N.Y.C."),
     QStringLiteral("GRID STALE"),
     {},
     {{kOutsideObject, {}}, {kOutsideArray, {}}}},
    {"volTerm",
     [] { return new VolTermWindow(nullptr); },
     8,
     8,
     slotRefresh<VolTermWindow>(),
     QStringLiteral("vol-of-vol"),
     {},
     kCboeDown,
     {{kOutsideObject, kCboeDown}, {kOutsideArray, kCboeDown}},
     [](QWidget* w) { static_cast<VolTermWindow*>(w)->pinTraceForTest(1.0); }},
    {"deribitOptions",
     [] { return new DeribitOptionsWindow(nullptr); },
     2,
     2,
     slotRefresh<DeribitOptionsWindow>(),
     QStringLiteral("BTC FWD"),
     QStringLiteral("BTC STALE"),
     {},
     {{kOutsideObject, {}}, {kOutsideArray, {}}}},
    // Shown, it asks for quotes and then for the history of the symbol, its six partners and
    // the eleven sector funds, one after another.
    {"correlatedMarkets",
     [] { return new CorrelatedMarketsWindow(nullptr, nullptr); },
     19,
     1,
     [](QWidget* w) { static_cast<CorrelatedMarketsWindow*>(w)->refreshQuotes(); },
     QStringLiteral("SECTORS"),
     QStringLiteral("STALE"),
     {},
     {{kOutsideArray, {}}, {QByteArray("42"), {}}}},
};

bool outsideShows(const OutsideRow& row, QWidget* panel, const QString& text) {
    if (row.settle)
        row.settle(panel);
    return paints(panel, text);
}

// One case per panel, so the table grows without one case running long.
class OutsidePanelsState : public ::testing::TestWithParam<OutsideRow> {
protected:
    void SetUp() override { fixedNowMsRef() = kOutsideNowMs; }
    void TearDown() override { fixedNowMsRef() = 0; }
};

TEST_P(OutsidePanelsState, KeepsItsPlaceThroughFailuresAndWrongShapes) {
    {
        const OutsideRow& row = GetParam();
        OutsideOnLoopback outside;
        ASSERT_TRUE(outside.started);
        answerWell(outside.service);
        std::unique_ptr<QWidget> panel(row.make());
        panel->resize(900, 520);
        // The correlated panel asks only while shown; the others asked at construction.
        ASSERT_TRUE(answersAfter(panel.get(), row.firstAnswers, [&] { panel->show(); }));
        EXPECT_TRUE(outsideShows(row, panel.get(), row.dataText)) << paintedTexts(panel.get()).join('|').toStdString();
        EXPECT_FALSE(outsideShows(row, panel.get(), QStringLiteral("STALE")));
        EXPECT_FALSE(outsideShows(row, panel.get(), QStringLiteral("OFFLINE")));
        shortenOutsideTimeouts(panel.get(), 300);

        struct Failure {
            const char* name;
            HttpReply reply;
        };
        HttpReply late = HttpReply::json(R"({"late":true})");
        late.delayMs = 1500;
        // A source that throttles, a captive portal's or a protection service's web page sent as
        // a success, and bytes that are no document at all.
        HttpReply throttled = HttpReply::json(R"({"code":"50011","msg":"Too Many Requests"})", 429);
        // A pause of a second: a panel asks again only once it is over, and the next case waits for it.
        throttled.headers.append({QByteArrayLiteral("Retry-After"), QByteArrayLiteral("1")});
        HttpReply webPage = HttpReply::json(QByteArrayLiteral(
            "<!DOCTYPE html><html><head><title>Just a moment...</title></head><body>Checking your browser</body></html>"));
        webPage.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/html; charset=UTF-8")});
        const Failure failures[] = {{"404", HttpReply::json(R"({"error":"not found"})", 404)},
                                    {"500", HttpReply::json(R"({"error":"down"})", 500)},
                                    {"empty body", HttpReply::json({})},
                                    {"timeout", late},
                                    {"429", throttled},
                                    {"a web page", webPage},
                                    {"garbage", HttpReply::json(QByteArray("\x1f\x8b\x08\x00\xff\xfe{[,\"\x00garbage", 24))}};
        for (const Failure& f : failures) {
            SCOPED_TRACE(f.name);
            answerWell(outside.service);
            ASSERT_TRUE(answersAfter(panel.get(), row.answers, [&] { row.ask(panel.get()); }));
            ASSERT_TRUE(outsideShows(row, panel.get(), row.dataText));
            answerAll(outside.service, f.reply);
            ASSERT_TRUE(answersAfter(panel.get(), row.answers, [&] { row.ask(panel.get()); }));
            if (row.dropNote.isEmpty()) {
                EXPECT_TRUE(outsideShows(row, panel.get(), row.dataText)) << "the last good data stays";
                EXPECT_TRUE(outsideShows(row, panel.get(), row.staleText))
                    << paintedTexts(panel.get()).join('|').toStdString();
                // The source's long reason beside the title leaves the failure word whole, in a
                // long language and at the panel's smallest size too.
                const QStringList faults = paneltest::failureWordFaults(panel.get(), "STALE");
                EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
            } else {
                EXPECT_TRUE(outsideShows(row, panel.get(), row.dropNote))
                    << paintedTexts(panel.get()).join('|').toStdString();
            }
            EXPECT_FALSE(outsideShows(row, panel.get(), QStringLiteral("LIVE")))
                << paintedTexts(panel.get()).join('|').toStdString();
        }

        // A well-formed document of the wrong shape: an object where a list is due, a list
        // where an object is due.
        for (const WrongShape& shape : row.wrongShapes) {
            SCOPED_TRACE(shape.body.toStdString());
            answerWell(outside.service);
            ASSERT_TRUE(answersAfter(panel.get(), row.answers, [&] { row.ask(panel.get()); }));
            ASSERT_TRUE(outsideShows(row, panel.get(), row.dataText));
            answerAll(outside.service, HttpReply::json(shape.body));
            ASSERT_TRUE(answersAfter(panel.get(), row.answers, [&] { row.ask(panel.get()); }));
            if (shape.note.isEmpty()) {
                EXPECT_TRUE(outsideShows(row, panel.get(), row.dataText)) << "the last good data stays";
                EXPECT_TRUE(outsideShows(row, panel.get(), row.staleText))
                    << paintedTexts(panel.get()).join('|').toStdString();
            } else {
                EXPECT_TRUE(outsideShows(row, panel.get(), shape.note))
                    << paintedTexts(panel.get()).join('|').toStdString();
            }
            EXPECT_FALSE(outsideShows(row, panel.get(), QStringLiteral("LIVE")))
                << paintedTexts(panel.get()).join('|').toStdString();
            EXPECT_FALSE(paneltest::picture(panel.get()).isNull());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryOutsidePanel, OutsidePanelsState, ::testing::ValuesIn(kOutsideRows),
                         [](const ::testing::TestParamInfo<OutsideRow>& info) { return std::string(info.param.key); });

} // namespace

// The options panel's band names the currency with its state in the trader's language, never an
// English state word beside the code.
TEST(DeribitOptionsBand, TheCurrencysStateReadsInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    fixedNowMsRef() = kOutsideNowMs;
    setCurrentLocale(QStringLiteral("pt"));
    DeribitOptionsWindow panel(nullptr);
    panel.resize(900, 560);
    panel.onFetched(QStringLiteral("BTC"), standin::deribitBookJson(QStringLiteral("BTC"), 97000.0, kOutsideNowMs));
    const QStringList texts = paintedTexts(&panel);
    fixedNowMsRef() = 0;
    const auto startsOne = [&](const QString& head) {
        return std::any_of(texts.cbegin(), texts.cend(), [&](const QString& t) { return t.startsWith(head); });
    };
    bool said = false;
    for (const char* state : {"LIVE", "STALE", "OFFLINE"}) {
        EXPECT_FALSE(startsOne(QStringLiteral("BTC %1").arg(QLatin1String(state)))) << state;
        said = said || startsOne(QStringLiteral("BTC ") + tr_(state));
    }
    EXPECT_TRUE(said) << texts.join(QLatin1Char('|')).left(400).toStdString();
}
