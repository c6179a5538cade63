// Each economy panel painted from the stand-in's own document, at the dock's default size and at
// its minimum, light and dark: the figures a trader reads are there (no waiting note, no failure)
// and stand whole in their room, and the pictures are kept in QUORVANE_TEST_PNG_DIR for a look
// when it is set.
#include <functional>
#include <memory>

#include "PaintedCaptionFit.h"
#include "StandinDocuments.h"
#include "panels/economy/BankCreditWindow.h"
#include "panels/economy/BrazilFocusWindow.h"
#include "panels/economy/BusinessPulseWindow.h"
#include "panels/economy/ChokepointMonitorWindow.h"
#include "panels/economy/ConfidenceHeatmapWindow.h"
#include "panels/economy/ConsumerPulseWindow.h"
#include "panels/economy/EconSurpriseWindow.h"
#include "panels/economy/EuMacroWindow.h"
#include "panels/economy/GdpNowcastWindow.h"
#include "panels/economy/IndustrialProductionWindow.h"
#include "panels/economy/IntlMacroWindow.h"
#include "panels/economy/JoblessClaimsWindow.h"
#include "panels/economy/JoltsWindow.h"
#include "panels/economy/LoanDelinquencyWindow.h"
#include "panels/economy/MoneySupplyWindow.h"
#include "panels/economy/NationalActivityWindow.h"
#include "panels/economy/OecdCliWindow.h"
#include "panels/economy/ProductSuppliedWindow.h"
#include "panels/rates/tests/RatesTestKit.h"
#include "panels/tests/DataPanelTestKit.h"
#include "core/Translation.h"

using namespace quorvane;
using namespace quorvane::paneltest;
using namespace quorvane::ratestest;

namespace {

// One row drives both tests: the first walks the whole table, the second finds a row by its key.
// The key must stay unique, since that search runs to the end and the last match would win. It
// also goes into the picture's file name.
struct PictureRow {
    const char* key;
    // Returns a fresh, parentless widget on each call. The caller owns it and wraps it in a
    // unique_ptr at once, so no panel carries state from one theme or locale into the next.
    std::function<QWidget*()> make;
    standin::DocumentGenerator document;
    // The order matters: at the minimum size only the first entry is looked for, so the panel's
    // heading comes first. Entries are matched as case-sensitive fragments, so "ACTIVITY · LAST"
    // can stop in the middle of a longer caption.
    QStringList reads; // texts a trader reads off the panel
};

// A panel added here is painted in two themes at two sizes without further code; the 18 rows make
// 72 passes. The second test borrows four of them by key.
const PictureRow kPictureRows[] = {
    {"nationalActivity",
     [] { return new NationalActivityWindow(nullptr); },
     &standin::nationalActivityJson,
     {"NATIONAL ACTIVITY", "THIS MONTH", "DIFFUSION", "-0.70", "ACTIVITY \u00b7 LAST", "expansion", "LIVE"}},
    {"gdpNowcast",
     [] { return new GdpNowcastWindow(nullptr); },
     &standin::gdpNowcastJson,
     {"GDP NOWCAST", "PRIOR ACTUAL", "VS TREND", "NOWCAST \u00b7 LAST 20 QUARTERS", "dotted = trend"}},
    {"joblessClaims",
     [] { return new JoblessClaimsWindow(nullptr); },
     &standin::joblessClaimsJson,
     {"JOBLESS CLAIMS", "4-WK AVG", "CONTINUING", "CONT WoW", "INITIAL CLAIMS \u00b7 LAST", "labor softening"}},
    {"consumerPulse",
     [] { return new ConsumerPulseWindow(nullptr); },
     &standin::consumerPulseJson,
     {"CONSUMER PULSE", "SENTIMENT", "SAVING", "REAL PCE", "RETAIL YoY \u00b7 LAST", "spending vs mood"}},
    {"industrialProduction",
     [] { return new IndustrialProductionWindow(nullptr); },
     &standin::industrialProductionJson,
     {"INDUSTRIAL PRODUCTION", "CAP UTIL", "MFG", "MINING", "OUTPUT YoY \u00b7 LAST", "below ~78%"}},
    {"productSupplied",
     [] { return new ProductSuppliedWindow(nullptr); },
     &standin::productSuppliedJson,
     {"PETROLEUM DEMAND", "Mb/d", "Gasoline", "Distillate", "TOTAL DEMAND \u00b7 LAST", "rising"}},
    {"businessPulse",
     [] { return new BusinessPulseWindow(nullptr); },
     &standin::businessPulseJson,
     {"BUSINESS PULSE", "EMPLOY EXP", "SALES UNC", "EMPLOY UNC", "SALES EXPECTATION \u00b7 LAST"}},
    {"jolts",
     [] { return new JoltsWindow(nullptr); },
     &standin::joltsJson,
     {"LABOR TURNOVER", "OPENINGS", "HIRES", "QUITS", "LAYOFFS", "V/U RATIO \u00b7 LAST"}},
    {"bankCredit",
     [] { return new BankCreditWindow(nullptr); },
     &standin::bankCreditJson,
     {"BANK CREDIT \u2014 LENDING", "Category", "C&I loans", "3M", "YoY heat"}},
    {"loanDelinquency",
     [] { return new LoanDelinquencyWindow(nullptr); },
     &standin::loanDelinquencyJson,
     {"LOAN DELINQUENCY", "Loan Type", "Credit cards", "QoQ", "bps YoY"}},
    {"moneySupply",
     [] { return new MoneySupplyWindow(nullptr); },
     &standin::moneySupplyJson,
     {"MONEY SUPPLY (M2)", "M1", "VELOCITY", "3M ANN", "M2 YoY GROWTH \u00b7 LAST"}},
    {"oecdCli",
     [] { return new OecdCliWindow(nullptr); },
     &standin::oecdCliJson,
     {"LEADING INDICATORS", "Country", "CLI", "MoM", "United States", "100 = trend", "LIVE"}},
    {"confidenceHeatmap",
     [] { return new ConfidenceHeatmapWindow(nullptr); },
     &standin::confidenceHeatmapJson,
     {"CONFIDENCE", "GLOBAL BUSINESS CONFIDENCE", "BY COUNTRY", "BUSINESS", "CONSUMER", "Germany"}},
    {"econSurprise",
     [] { return new EconSurpriseWindow(nullptr); },
     &standin::economicSurpriseJson,
     {"ECON SURPRISE", "Release", "Actual", "Labor", "Nonfarm payrolls", "top beat", "LIVE"}},
    {"chokepoints",
     [] { return new ChokepointMonitorWindow(nullptr); },
     &standin::chokepointsJson,
     {"CHOKEPOINT MONITOR - GLOBAL SHIPPING", "Suez Canal", "Transits", "Cargo mix", "LIVE"}},
    {"intlMacro",
     [] { return new IntlMacroWindow(nullptr); },
     &standin::intlMacroJson,
     {"GLOBAL MACRO MATRIX", "GDP%", "CPI%", "C/A%", "United States", "src World Bank", "LIVE"}},
    {"brazilFocus",
     [] { return new BrazilFocusWindow(nullptr); },
     &standin::brazilFocusJson,
     {"BRAZIL FOCUS", "CONSENSUS MEDIAN BY FORECAST YEAR", "IPCA", "Selic", "GDP", "range", "forecasters", "LIVE"}},
    {"euMacro",
     [] { return new EuMacroWindow(nullptr); },
     &standin::euMacroJson,
     {"EU MACRO", "HICP", "Unemp", "EU27", "Germany", "src Eurostat", "LIVE"}},
};

} // namespace

class EconomyStandinPictures : public RatesPanel {};

TEST_F(EconomyStandinPictures, EveryPanelReadsItsStandinDocument) {
    for (const PictureRow& row : kPictureRows) {
        // The theme is applied before the panel is built, and each theme gets its own panel, so
        // colours picked up in a constructor would belong to the theme under test.
        for (const Theme theme : {Theme::Dark, Theme::Light}) {
            applyTheme(theme);
            std::unique_ptr<QWidget> panel(row.make());
            // The table holds plain QWidget pointers, so the slot is reached by name. A changed
            // name or argument type would still compile and would show up here as texts not
            // painted. The direct connection runs the slot before the call returns, so the
            // document is in place before the first painting, with no request and no event loop.
            QMetaObject::invokeMethod(panel.get(), "onFetched", Qt::DirectConnection,
                                      Q_ARG(QByteArray, row.document({1, kNowMs})));
            // Both sizes reuse the same panel and document; only the geometry changes between
            // them. The minimum is read from the panel itself, so a panel that changes its minimum
            // is tested at the new one.
            for (const QSize size : {QSize(900, 520), panel->minimumSize()}) {
                SCOPED_TRACE(QStringLiteral("%1 %2x%3 theme %4")
                                 .arg(QLatin1String(row.key))
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(int(theme))
                                 .toStdString());
                panel->resize(size);
                const QStringList texts = paintedTexts(panel.get());
                // At the minimum size a long footer note is elided; the rest is read whole.
                const QStringList reads = size == panel->minimumSize() ? row.reads.mid(0, 1) : row.reads;
                // The separator keeps neighbouring texts apart, so an expected entry has to lie
                // within one painted text: "CAP UTIL" drawn as two pieces would join as "CAP|UTIL"
                // and fail.
                for (const QString& text : reads)
                    EXPECT_TRUE(texts.join('|').contains(text)) << text.toStdString() << "\n"
                                                                << texts.join('|').toStdString();
                // These two matter most at the minimum size, where only the heading is required: a
                // heading alone does not prove that the document was taken in.
                EXPECT_FALSE(texts.join('|').contains("Awaiting"));
                EXPECT_FALSE(texts.join('|').contains("OFFLINE"));
                // Every text stands whole in its room, at the minimum size too: no figure or
                // label cut by its cell or run into the next.
                const QStringList misfits = testkit::misfitRuns(testkit::paintedPage(panel.get()));
                EXPECT_TRUE(misfits.isEmpty()) << misfits.join('\n').toStdString();
                const QImage image = picture(panel.get());
                // The name carries key, size and theme, as in economy-jolts-900x520-dark.png, so
                // the passes of one panel do not overwrite each other. The result of saving is not
                // part of the test.
                image.save(shotPath(QStringLiteral("economy-%1-%2x%3-%4.png")
                                        .arg(QLatin1String(row.key))
                                        .arg(size.width())
                                        .arg(size.height())
                                        .arg(theme == Theme::Light ? "light" : "dark")));
            }
        }
    }
    // The loop ends on the light theme, so dark is put back for whatever runs next. The checks
    // above are all EXPECTs, which do not leave the test early, so a failed one still reaches this
    // line.
    applyTheme(Theme::Dark);
}

// The country boards name the countries the stand-in sends ("United States", "Euro area") as the
// trader's press writes them; the English name is not painted beside the row.
TEST_F(EconomyStandinPictures, TheCountryBoardsNameTheirCountriesInTheTradersLanguage) {
    struct Case {
        const char* key;
        const char* code;
        // Plain ASCII, as it is read back as Latin-1; the translated name below goes through UTF-8
        // instead.
        const char* sent;
        const char* shown;
    };
    // Each of the four boards is tried once in Japanese and once in Arabic, with a different
    // country each time.
    const Case cases[] = {
        {"oecdCli", "ja", "United States", "米国"},
        {"oecdCli", "ar", "Euro area", "منطقة اليورو"},
        {"confidenceHeatmap", "ja", "Germany", "ドイツ"},
        {"confidenceHeatmap", "ar", "Korea", "كوريا الجنوبية"},
        {"intlMacro", "ja", "Japan", "日本"},
        {"intlMacro", "ar", "South Africa", "جنوب أفريقيا"},
        {"euMacro", "ja", "Euro area", "ユーロ圏"},
        {"euMacro", "ar", "Netherlands", "هولندا"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.key), QLatin1String(c.code)).toStdString());
        const PictureRow* row = nullptr;
        // The keys are compared by content, because equal literals need not share an address.
        for (const PictureRow& r : kPictureRows)
            if (qstrcmp(r.key, c.key) == 0)
                row = &r;
        // A key that matches no row ends the test here, before the pointer is used and before the
        // locale is touched, so there is nothing to put back.
        ASSERT_NE(row, nullptr);
        // The order counts: the environment's locale is blanked, then the state is reset, and only
        // then is the case's locale chosen, so neither earlier step can override it. The panel is
        // built after that, so captions made in its constructor are in that language too.
        sandbox.setEnv("QUORVANE_LOCALE", {});
        i18n_testing::resetProcessState();
        setCurrentLocale(QString::fromLatin1(c.code));
        std::unique_ptr<QWidget> panel(row->make());
        QMetaObject::invokeMethod(panel.get(), "onFetched", Qt::DirectConnection,
                                  Q_ARG(QByteArray, row->document({1, kNowMs})));
        panel->resize(900, 520);
        const testing_support::RecordedTexts texts = recordedTexts(panel.get());
        // English comes back as soon as the texts are recorded and before any check. The checks
        // read only the recording, so the panel is not painted again under the wrong locale.
        setCurrentLocale(QStringLiteral("en"));
        i18n_testing::resetProcessState();
        const QString all = texts.all().join(QLatin1Char('|'));
        EXPECT_TRUE(texts.says(QString::fromUtf8(c.shown))) << all.toStdString();
        // Searches the joined texts, so the English name fails the case even inside a longer
        // caption, not just as a text of its own.
        EXPECT_FALSE(all.contains(QLatin1String(c.sent))) << all.toStdString();
    }
}
