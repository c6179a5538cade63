// Each rates panel painted from the stand-in's own document, at the dock's default size and at
// its minimum, light and dark: the figures a trader reads are there (no waiting note, no
// failure), and the pictures are kept in QUORVANE_TEST_PNG_DIR for a look when it is set.
#include <functional>
#include <memory>

#include "PaintedCaptionFit.h"
#include "RatesTestKit.h"
#include "StandinDocuments.h"
#include "core/Translation.h"
#include "panels/rates/BankFinancialsWindow.h"
#include "panels/rates/BankStressWindow.h"
#include "panels/rates/CdsWindow.h"
#include "panels/rates/CentralBankWindow.h"
#include "panels/rates/DebtCompositionWindow.h"
#include "panels/rates/FedFundingWindow.h"
#include "panels/rates/FinancialStressWindow.h"
#include "panels/rates/FxSwapLinesWindow.h"
#include "panels/rates/InflationMonitorWindow.h"
#include "panels/rates/NetLiquidityWindow.h"
#include "panels/rates/NyFedRrpWindow.h"
#include "panels/rates/RegulatoryWindow.h"
#include "panels/rates/TipsBreakevenWindow.h"
#include "panels/rates/TreasuryAuctionsWindow.h"
#include "panels/rates/TreasuryBuybacksWindow.h"
#include "panels/rates/TreasuryFiscalWindow.h"
#include "panels/rates/YieldCurveWindow.h"
#include "panels/tests/DataPanelTestKit.h"

using namespace quorvane;
using namespace quorvane::paneltest;
using namespace quorvane::ratestest;

namespace {

// Feeds each rates panel a generated document and inspects what it paints, without a network
// reply. A table ties a panel's constructor to its document generator and to the texts that must
// appear; one test walks it through both themes and two sizes, checking texts and their fit and
// saving a picture. A second test repaints the debt panel in three other languages. Theme and
// language are set outside the panels, so each test puts them back when done.
struct PictureRow {
    const char* key;
    // Returns a new panel without a parent; the caller must take ownership, as the test does with
    // a unique_ptr.
    std::function<QWidget*()> make;
    standin::DocumentGenerator document;
    QStringList reads; // texts a trader reads off the panel
    // Brings a reveal to its end (the clock is pinned here, so it would not run).
    std::function<void(QWidget*)> settle = {};
};

// The texts are the English ones, so the test relies on English being the current language. "LIVE"
// is expected of the first thirteen rows only; the last four are checked by their headings and
// figures. The static_cast in a settle is valid because the same row's make built that very class.
const PictureRow kPictureRows[] = {
    {"fedFunding",
     [] { return new FedFundingWindow(nullptr); },
     &standin::fedFundingJson,
     {"EFFR", "OBFR", "SOFR", "Tri-party GC repo", "Total holdings", "Wk chg (QT pace)", "LIVE"}},
    {"nyfedRrp",
     [] { return new NyFedRrpWindow(nullptr); },
     &standin::nyfedRrpJson,
     {"ACCEPTED OVERNIGHT", "stop-out rate", "3.50%", QStringLiteral("LAST 60 OPS"), "LIVE"}},
    {"netLiquidity",
     [] { return new NetLiquidityWindow(nullptr); },
     &standin::netLiquidityJson,
     {"FED BALANCE SHEET", "TREASURY ACCOUNT (TGA)", "REVERSE REPO (RRP)", QStringLiteral("LAST 52 WEEKS"), "LIVE"}},
    {"centralBanks",
     [] { return new CentralBankWindow(nullptr); },
     &standin::centralBanksJson,
     {"POLICY SPEECH STREAM", "Speaker", "30 speeches", "click a row to open", "LIVE"}},
    {"regulatory",
     [] { return new RegulatoryWindow(nullptr); },
     &standin::regulatoryJson,
     {"REGULATORY WIRE", "Agency", "Document", "LIVE"}},
    {"bankStress",
     [] { return new BankStressWindow(nullptr); },
     &standin::bankStressJson,
     {"BANK STRESS MONITOR", "Silicon Valley Bank", "DIF Cost", "Resolution cost", "LIVE"}},
    {"cds",
     [] { return new CdsWindow(nullptr); },
     &standin::cdsJson,
     {"CDS ACTIVITY MONITOR", "Notional", "notionals reporting-capped", "LIVE"}},
    {"financialStress",
     [] { return new FinancialStressWindow(nullptr); },
     &standin::financialStressJson,
     {"FINANCIAL STRESS", "Sub-indices", "Volatility", "30-day history", "LIVE"}},
    {"treasuryFiscal",
     [] { return new TreasuryFiscalWindow(nullptr); },
     &standin::treasuryFiscalJson,
     {"TOTAL DEBT", "TGA CASH ($B)", "AVG RATE %", "Held by public", "1D change", "LIVE"}},
    {"tipsBreakeven",
     [] { return new TipsBreakevenWindow(nullptr); },
     &standin::tipsBreakevenJson,
     {"TENOR CURVE", "10Y", "30Y", "Breakevn", "Real-Nom", "LIVE"}},
    {"treasuryAuctions",
     [] { return new TreasuryAuctionsWindow(nullptr); },
     &standin::treasuryAuctionsJson,
     {"RECENT AUCTIONS", "AVG BTC", "90D ISSUANCE", "B/C = demand", "LIVE"}},
    {"yieldCurve",
     [] { return new YieldCurveWindow(nullptr); },
     &standin::yieldCurveJson,
     {"US YIELD CURVE", "3M10Y", "2s10s", "5s30s", "IMPLIED FORWARD", "18M", "1M", "30Y", "-24M", "1-WEEK CHANGE",
      "LIVE"},
     [](QWidget* w) { static_cast<YieldCurveWindow*>(w)->pinTraceForTest(1.0); }},
    {"inflationMonitor",
     [] { return new InflationMonitorWindow(nullptr); },
     &standin::inflationMonitorJson,
     {"INFLATION MONITOR", "CORE PCE", "CORE CPI", "PPI", "2% TARGET", "GAP TO TARGET - YoY", "LIVE"},
     [](QWidget* w) { static_cast<InflationMonitorWindow*>(w)->pinTraceForTest(1.0); }},
    {"fxSwapLines",
     [] { return new FxSwapLinesWindow(nullptr); },
     &standin::fxSwapLinesJson,
     {"USD LIQUIDITY SWAPS", "CALM", "SWAP LINES", "ECB", "7d \u00b7 4.83%", "WEEKLY USD PROVIDED", "peak wk"}},
    {"debtComposition",
     [] { return new DebtCompositionWindow(nullptr); },
     &standin::debtCompositionJson,
     {"DEBT COMPOSITION", "MARKETABLE", "BILL SHARE", "BY INSTRUMENT", "Notes", "MoM"}},
    {"treasuryBuybacks",
     [] { return new TreasuryBuybacksWindow(nullptr); },
     &standin::treasuryBuybacksJson,
     {"TREASURY BUYBACKS", "demand", "RECENT OPERATIONS", "Coupons", "TIPS", "REDEEM"}},
    {"bankFinancials",
     [] { return new BankFinancialsWindow(nullptr); },
     &standin::bankFinancialsJson,
     {"BANK STRESS", "UNINSURED DEPOSITS", "LARGEST BANKS", "Citibank", "ROA"}},
};

} // namespace

class RatesStandinPictures : public RatesPanel {};

// Builds a new panel for each row and theme, and paints each at two sizes: 17 rows by 2 themes by
// 2 sizes gives 68 pictures.
TEST_F(RatesStandinPictures, EveryPanelReadsItsStandinDocument) {
    for (const PictureRow& row : kPictureRows) {
        for (const Theme theme : {Theme::Dark, Theme::Light}) {
            // Set before the panel is built, so its construction and its painting both run under
            // the same theme.
            applyTheme(theme);
            std::unique_ptr<QWidget> panel(row.make());
            // The table hands out plain QWidget pointers, which have no onFetched, so the call
            // goes by name. The direct connection runs it before invokeMethod returns; a queued
            // one would wait for an event loop and the panel would be painted without data.
            QMetaObject::invokeMethod(panel.get(), "onFetched", Qt::DirectConnection,
                                      Q_ARG(QByteArray, row.document({1, kNowMs})));
            // Has to follow the document, because the arrival of data is what starts the trace.
            if (row.settle)
                row.settle(panel.get());
            // One panel serves both sizes, and its document came before either resize, so the
            // layout has to follow the size without a new fetch.
            for (const QSize size : {QSize(900, 520), panel->minimumSize()}) {
                SCOPED_TRACE(QStringLiteral("%1 %2x%3 theme %4")
                                 .arg(QLatin1String(row.key))
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(int(theme))
                                 .toStdString());
                panel->resize(size);
                const QStringList texts = paintedTexts(panel.get());
                // The runs are joined and searched as one string, so an expected text may be part
                // of a longer run, but one split over two runs is not found: the bar stands
                // between them.
                for (const QString& text : row.reads)
                    EXPECT_TRUE(texts.join('|').contains(text)) << text.toStdString() << "\n"
                                                                << texts.join('|').toStdString();
                // Catches a document the panel took for an empty one, which leaves its waiting
                // note on screen.
                EXPECT_FALSE(texts.join('|').contains("Awaiting"));
                // Measured anew at each size, as a caption that fits at 900 by 520 may not fit at
                // the minimum.
                const QStringList misfits = testkit::misfitRuns(testkit::paintedPage(panel.get()));
                EXPECT_TRUE(misfits.isEmpty()) << misfits.join('\n').toStdString();
                const QImage image = picture(panel.get());
                // Key, size and theme all go into the name, as in rates-cds-900x520-dark.png, so
                // the pictures of different rows and themes don't overwrite one another. The
                // result of the save is not part of the test's verdict.
                image.save(shotPath(QStringLiteral("rates-%1-%2x%3-%4.png")
                                        .arg(QLatin1String(row.key))
                                        .arg(size.width())
                                        .arg(size.height())
                                        .arg(theme == Theme::Light ? "light" : "dark")));
            }
        }
    }
    // The theme loop ends on Light, and the theme outlives the panels.
    applyTheme(Theme::Dark);
}

// The debt's change over the month reads in the desk's words, its signed figure as every desk
// writes it.
TEST_F(RatesStandinPictures, TheDebtsMonthlyChangeReadsInTheDesksLanguage) {
    const struct {
        const char* code;
        const char* change;
    } desks[] = {{"ko", "전월비"}, {"ja", "前月比"}, {"ar", "على أساس شهري"}};
    for (const auto& d : desks) {
        SCOPED_TRACE(d.code);
        // Comes before the panel is built, so captions chosen at construction and those chosen
        // while painting are both in this language.
        setCurrentLocale(QString::fromLatin1(d.code));
        std::unique_ptr<QWidget> panel(new DebtCompositionWindow(nullptr));
        QMetaObject::invokeMethod(panel.get(), "onFetched", Qt::DirectConnection,
                                  Q_ARG(QByteArray, standin::debtCompositionJson({1, kNowMs})));
        panel->resize(900, 520);
        const QString texts = paintedTexts(panel.get()).join(QLatin1Char('|'));
        // The painted texts are already held in a string, so English can return before the checks,
        // and the next desk or test doesn't inherit this language.
        setCurrentLocale(QStringLiteral("en"));
        EXPECT_TRUE(texts.contains(QString::fromUtf8(d.change))) << texts.toStdString();
        // "MoM" is the English caption the picture table expects of this panel; finding it here
        // would mean an untranslated caption remained.
        EXPECT_FALSE(texts.contains(QLatin1String("MoM"))) << texts.toStdString();
    }
}
