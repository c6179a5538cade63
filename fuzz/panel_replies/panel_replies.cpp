// Fuzzes every backend data panel's reply parser with the same body, handed to each panel's
// onFetched by name as the fetcher would: whatever the bytes, a panel keeps the shapes it
// paints from (square matrices, clamped coefficients, bounded scores, keyed rows, at most 200
// headlines), its status stays one of the feed-status words, it paints without a crash, and no
// figure it paints reads "nan" or "inf".
// The seeds are the stand-in's generated documents.
#include <QApplication>
#include <QByteArray>
#include <QMetaObject>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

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
#include "panels/filings/ActivistStakesWindow.h"
#include "panels/filings/AwardTapeWindow.h"
#include "panels/filings/CorporateBlueprintWindow.h"
#include "panels/filings/EdgarSheetWindow.h"
#include "panels/filings/EdgarTapeWindow.h"
#include "panels/filings/FinancialsSheetWindow.h"
#include "panels/filings/StockScorecardWindow.h"
#include "panels/filings/StockScreenerWindow.h"
#include "panels/kit/FeedStatus.h"
#include "panels/macro/FredIndicatorWindow.h"
#include "panels/macro/HousingWindow.h"
#include "panels/macro/MacroSheetWindow.h"
#include "panels/macro/MetricsPanelWindow.h"
#include "panels/positioning/CotReportWindow.h"
#include "panels/positioning/FtdWindow.h"
#include "panels/positioning/PutCallRatioWindow.h"
#include "panels/positioning/RegShoWindow.h"
#include "panels/positioning/ShortInterestWindow.h"
#include "panels/positioning/ShortVolumeWindow.h"
#include "panels/research/AnalystRatingsWindow.h"
#include "panels/research/CapitalReturnsWindow.h"
#include "panels/research/DarkPoolWindow.h"
#include "panels/research/FilingDiffWindow.h"
#include "panels/research/FundBrowserWindow.h"
#include "panels/research/FundamentalsWindow.h"
#include "panels/research/InsiderActivityWindow.h"
#include "panels/research/InstitutionalOwnershipWindow.h"
#include "panels/research/PeerComparisonWindow.h"
#include "panels/research/SecurityMasterWindow.h"
#include "panels/research/WikiBuzzWindow.h"
#include "panels/scanners/SectorTreemapWindow.h"
#include "panels/rates/BankStressWindow.h"
#include "panels/rates/CdsWindow.h"
#include "panels/rates/CentralBankWindow.h"
#include "panels/rates/FedFundingWindow.h"
#include "panels/rates/FinancialStressWindow.h"
#include "panels/rates/NetLiquidityWindow.h"
#include "panels/rates/NyFedRrpWindow.h"
#include "panels/rates/RegulatoryWindow.h"
#include "panels/rates/TipsBreakevenWindow.h"
#include "panels/rates/YieldCurveWindow.h"
#include "panels/rates/InflationMonitorWindow.h"
#include "panels/rates/FxSwapLinesWindow.h"
#include "panels/rates/DebtCompositionWindow.h"
#include "panels/rates/TreasuryBuybacksWindow.h"
#include "panels/rates/BankFinancialsWindow.h"
#include "panels/rates/TreasuryAuctionsWindow.h"
#include "panels/rates/TreasuryFiscalWindow.h"
#include "panels/xasset/CorrelatedMarketsWindow.h"
#include "panels/xasset/CorrelationMatrixWindow.h"
#include "panels/xasset/CreditSpreadsWindow.h"
#include "panels/xasset/CryptoFundingWindow.h"
#include "panels/xasset/CryptoOiWindow.h"
#include "panels/xasset/CurrencyStrengthWindow.h"
#include "panels/xasset/DeribitOptionsWindow.h"
#include "panels/xasset/EtfFlowsWindow.h"
#include "panels/xasset/FxMatrixWindow.h"
#include "panels/xasset/GridLmpWindow.h"
#include "panels/xasset/NewsFeedWindow.h"
#include "panels/xasset/SectorRotationWindow.h"
#include "panels/xasset/StablecoinPegWindow.h"
#include "panels/xasset/VolTermWindow.h"
#include "render/PerfPanel.h"
#include "../painted_figures.h"

using namespace quorvane;

namespace {

// Stops the process on the first broken rule, so the fuzzer saves the body that caused it. The
// text is the sole clue to which check failed, so it should differ from check to check.
void replyCheck(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "panel_replies: %s\n", what);
        std::abort();
    }
}

// The same figure, or both unknown: a reply may lack the latest figure, and then the history's end
// is the same gap.
bool sameFigure(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The shared status rule: three texts must match whole, while STALE and OFFLINE need the em dash
// and may carry more after it. "STALE — x" passes, a bare "STALE" or "STALE - x" does not, so
// panels that use a hyphen or bare words spell out their own check instead.
bool feedWord(const QString& status) {
    return status == feed::connectingText() || status == QLatin1String("LIVE") || status == QLatin1String("NO DATA") ||
           status.startsWith(QStringLiteral("STALE \u2014 ")) || status.startsWith(QStringLiteral("OFFLINE \u2014 "));
}

// Owns the application, the panels and the rules they must keep. The constructor sorts each panel
// by how it takes a body (panels, named, feeders or outside) and files its rules as closures in
// checks; the entry point then walks the four delivery lists and runs the closures last. A new
// panel needs a place in one delivery list, or its rules would be run against a panel that was
// never fed.
struct PanelReplyWorld {
    // QApplication holds on to argc and argv after its constructor returns, so they are members
    // that live as long as the world does. The name comes before argv because argv is initialised
    // with its address.
    int argc = 1;
    char name[16] = "panel_replies";
    char* argv[2] = {name, nullptr};
    // A pointer, and not a plain member, because the environment has to be set in the constructor
    // body before the application is created.
    QApplication* app = nullptr;
    // Panels whose onFetched slot takes the body alone. The entry point calls that slot by name on
    // each of them, so a panel with a different signature must not be put here.
    std::vector<QWidget*> panels;
    // Rules run after all deliveries of an input. Each closure captures a raw panel pointer, which
    // stays good because nothing here deletes a panel.
    std::vector<std::function<void()>> checks;
    // Panels whose reply slots have names of their own, each with its slot.
    std::vector<std::pair<QWidget*, const char*>> named;
    // Panels fed another way than one slot taking the body.
    std::vector<std::function<void(const QByteArray&)>> feeders;
    // Panels of public sources: onFetched(source id, body), once per id.
    std::vector<std::pair<QWidget*, QStringList>> outside;

    // The order matters: environment first, then the application, then the widgets, since Qt
    // allows no QWidget before a QApplication exists. No body is parsed in here; the closures are
    // just stored.
    PanelReplyWorld() {
        // Qt reads the platform name while the application is being constructed, so it is set
        // before that. A value already in the environment wins, which lets a person run the target
        // on a visible platform.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // The panels never ask the service here: only the bytes given are parsed. The panels of
        // public sources answer from a fixture folder that does not exist, off the network.
        qputenv("QUORVANE_SHOT_NO_NET", "1");
        qputenv("QUORVANE_BYOD_FIXTURES", "/nonexistent/quorvane-panel-replies");
        app = new QApplication(argc, argv);

        // This is the pattern for the panels below: add() sizes and registers the widget and hands
        // back its concrete type, which the closure needs to reach the panel's own accessors.
        auto* news = add(new NewsFeedWindow(nullptr));
        checks.push_back([news] {
            replyCheck(news->entries().size() <= size_t(NewsFeedWindow::kMaxEntries), "more than 200 headlines");
            for (const NewsEntry& e : news->entries())
                replyCheck(!e.title.isEmpty() && e.time.size() == 8, "a headline without title or time text");
            replyCheck(feedWord(news->statusText()), "news status");
        });
        auto* corr = add(new CorrelationMatrixWindow(nullptr, nullptr));
        checks.push_back([corr] {
            // The symbol count is the yardstick for the rest: with 3 symbols there must be 3 rows
            // of coefficients, 3 of observations, and 3 coefficients in each row. The row count is
            // tested first, so a missing row is reported as such.
            const qsizetype n = corr->symbols().size();
            replyCheck(corr->rho().size() == n && corr->observations().size() == n, "matrix rows");
            for (const QList<double>& row : corr->rho()) {
                replyCheck(row.size() == n, "matrix columns");
                for (double r : row)
                    replyCheck(std::isnan(r) || (r >= -1.0 && r <= 1.0), "an unclamped coefficient"); // NaN: none
            }
            replyCheck(feedWord(corr->statusText()), "correlation status");
        });
        auto* strength = add(new CurrencyStrengthWindow(nullptr));
        checks.push_back([strength] {
            // Starts above the highest score allowed, so the first row passes the order test by
            // itself. Scores 80, 80, -5 pass because ties are allowed; 10 then 20 fails. A NaN
            // score fails too, since each comparison with it is false.
            double last = 1000;
            for (const CurrencyStrengthWindow::Row& r : strength->rows()) {
                replyCheck(r.score >= -100.0 && r.score <= 100.0 && r.score <= last, "a score out of range or order");
                replyCheck(!r.currency.isEmpty(), "a row without a currency");
                last = r.score;
            }
        });
        auto* fx = add(new FxMatrixWindow(nullptr));
        checks.push_back([fx] {
            // The matrix is one flat list, so 8 currencies need 64 entries. With no currencies its
            // size is not looked at.
            const qsizetype n = fx->currencies().size();
            replyCheck(n == 0 || fx->matrix().size() == n * n, "a matrix that is not N x N");
            for (const FxMatrixWindow::Strength& s : fx->strengths())
                replyCheck(!s.currency.isEmpty(), "a strength without a currency");
            replyCheck(feedWord(fx->statusText()), "fx status");
        });
        auto* sectors = add(new SectorRotationWindow(nullptr));
        checks.push_back([sectors] {
            for (const SectorRotationWindow::Row& r : sectors->rows())
                replyCheck(!r.ticker.isEmpty(), "a sector without a ticker");
            // Compares the counts alone: a display order that repeated one row and dropped another
            // would still pass here, unlike the treemap's order below.
            replyCheck(sectors->displayOrder().size() == sectors->rows().size(), "display order");
            replyCheck(feedWord(sectors->statusText()), "sector status");
        });
        auto* etfs = add(new EtfFlowsWindow(nullptr));
        checks.push_back([etfs] {
            for (const EtfFlowsWindow::Row& r : etfs->rows())
                replyCheck(!r.symbol.isEmpty(), "a fund without a symbol");
            replyCheck(feedWord(etfs->statusText()), "etf status");
        });
        auto* treemap = add(new SectorTreemapWindow(nullptr));
        checks.push_back([treemap] {
            // Sorting a copy turns the permutation test into a walk: {2, 0, 1} becomes 0, 1, 2 and
            // passes, while {0, 0, 2} fails at index 1. An empty order passes.
            std::vector<int> order = treemap->sortedOrder();
            std::sort(order.begin(), order.end());
            for (int i = 0; i < int(order.size()); ++i)
                replyCheck(order[std::size_t(i)] == i, "the sector order is not a permutation");
            // Holds whatever the body says, so a reply can neither add a sector nor remove one.
            replyCheck(treemap->sectors().size() == 11, "the eleven funds");
            // This panel writes its status with plain dots and a hyphen, so feedWord() would
            // refuse its texts.
            const QString s = treemap->status();
            replyCheck(s == QLatin1String("Loading...") || s == QLatin1String("LIVE") || s == QLatin1String("NO DATA") ||
                           s.startsWith(QStringLiteral("STALE - ")) || s.startsWith(QStringLiteral("OFFLINE - ")),
                       "rotation status");
        });
        auto* credit = add(new CreditSpreadsWindow(nullptr));
        checks.push_back([credit] {
            for (const CreditSpreadsWindow::Row& r : credit->rows())
                replyCheck(!r.series.isEmpty(), "a series without a name");
            replyCheck(feedWord(credit->statusText()), "credit status");
        });
        auto* funding = add(new FedFundingWindow(nullptr));
        checks.push_back([funding] {
            // bandPosition() is called here on each parsed rate, so its clamping is tested even
            // for a rate the panel might not draw. Both ends, 0 and 100, are allowed, and NaN
            // fails.
            for (const FedFundingWindow::Rate& r : funding->rates()) {
                replyCheck(!r.label.isEmpty(), "a rate without a label");
                const FedFundingWindow::BandPosition pos = FedFundingWindow::bandPosition(r);
                replyCheck(pos.percent >= 0 && pos.percent <= 100, "a band position outside 0..100");
            }
            // Besides the hyphenated forms this panel may say "AS OF " followed by more text,
            // which feedWord() does not know.
            const QString s = funding->statusText();
            replyCheck(s == feed::connectingText() || s == QLatin1String("LIVE") || s == QLatin1String("NO DATA") ||
                           s.startsWith(QLatin1String("AS OF ")) || s.startsWith(QLatin1String("STALE - ")) ||
                           s.startsWith(QLatin1String("OFFLINE - ")),
                       "funding status");
            // Runs one way: LIVE needs at least one rate, but rates may be present under another
            // word, as when old ones are kept after a failed fetch.
            replyCheck(s != QLatin1String("LIVE") || !funding->rates().isEmpty(), "LIVE without rates");
        });
        auto* rrp = add(new NyFedRrpWindow(nullptr));
        checks.push_back([rrp] {
            // Comparing the two flags for equality covers both directions: data with an empty
            // history fails, and so does a history without data.
            replyCheck(rrp->hasData() == !rrp->acceptedHistory().isEmpty(), "data without a history");
            // last() may not be called on an empty list. The check above has already tied
            // hasData() to a history with entries, and the short circuit skips the call when there
            // is no data, so these two lines must keep their order.
            replyCheck(!rrp->hasData() || sameFigure(rrp->acceptedHistory().last(), rrp->latestAcceptedB()),
                       "the latest operation is not the history's end");
            replyCheck(feedWord(rrp->statusText()), "rrp status");
        });
        auto* liquidity = add(new NetLiquidityWindow(nullptr));
        checks.push_back([liquidity] {
            // Written as "not live, or valid": the net figure is tested under live data alone, and
            // an invalid one is fine while the panel is loading, partial or offline.
            replyCheck(!liquidity->isLive() || liquidity->net().valid, "live without a net figure");
            replyCheck(!(liquidity->isLive() && liquidity->isPartial()), "live and partial at once");
            // The status words here are bare, with PARTIAL as an extra one. Nothing may follow
            // STALE or OFFLINE, so "STALE - x" would fail.
            const QString s = liquidity->statusText();
            replyCheck(s == QStringLiteral("Loading\u2026") || s == QLatin1String("LIVE") ||
                           s == QLatin1String("PARTIAL") || s == QLatin1String("NO DATA") ||
                           s == QLatin1String("STALE") || s == QLatin1String("OFFLINE"),
                       "net liquidity status");
        });
        auto* speeches = add(new CentralBankWindow(nullptr));
        checks.push_back([speeches] {
            for (const CentralBankWindow::Row& r : speeches->rows())
                replyCheck(!r.topic.isEmpty(), "a speech without a topic");
            // A hit pairs a rectangle with its link. A valid Qt rectangle has a width and height
            // above zero, so a target that no click could land on is refused along with an empty
            // link.
            for (const auto& [rect, link] : speeches->linkHits().hits)
                replyCheck(!link.isEmpty() && rect.isValid(), "an empty link hit");
            replyCheck(feedWord(speeches->statusText()), "central-bank status");
        });
        auto* regulatory = add(new RegulatoryWindow(nullptr));
        checks.push_back([regulatory] {
            for (const RegulatoryWindow::Row& r : regulatory->rows())
                replyCheck(!r.title.isEmpty(), "a document without a title");
            for (const auto& [rect, link] : regulatory->linkHits().hits)
                replyCheck(!link.isEmpty() && rect.isValid(), "an empty link hit");
            replyCheck(feedWord(regulatory->statusText()), "regulatory status");
        });
        auto* banks = add(new BankStressWindow(nullptr));
        checks.push_back([banks] {
            // When the cost is not known its field must still be exactly 0, so code that reads the
            // number without looking at the flag cannot pick up a leftover.
            for (const BankStressWindow::Row& r : banks->rows())
                replyCheck(!r.name.isEmpty() && (r.costKnown || r.cost == 0), "a bank without a name or a stray cost");
            replyCheck(feedWord(banks->statusText()), "bank status");
        });
        auto* cds = add(new CdsWindow(nullptr));
        checks.push_back([cds] {
            for (const CdsWindow::Trade& t : cds->rows())
                replyCheck(!t.reference.isEmpty(), "a trade without a reference");
            replyCheck(feedWord(cds->statusText()), "cds status");
        });
        auto* stress = add(new FinancialStressWindow(nullptr));
        checks.push_back([stress] {
            // The first line ties data to a history with entries, which the later call to last()
            // relies on. The five sub-indices are required once there is data; before the first
            // good reply their number is free.
            replyCheck(stress->hasData() == !stress->history().isEmpty(), "data without a history");
            replyCheck(!stress->hasData() || stress->subs().size() == 5, "not five sub-indices");
            replyCheck(!stress->hasData() || sameFigure(stress->history().last(), stress->current()),
                       "the latest entry is not the history's end");
            replyCheck(feedWord(stress->statusText()), "stress status");
        });
        auto* fiscal = add(new TreasuryFiscalWindow(nullptr));
        checks.push_back([fiscal] {
            // Pointers to the panel's own lists, so one loop can hold all three histories to the
            // same cap without copying them. This needs accessors that return references.
            for (const QList<double>* h : {&fiscal->debtHistory(), &fiscal->tgaHistory(), &fiscal->rateHistory()})
                replyCheck(h->size() <= TreasuryFiscalWindow::kHistoryCap, "a history past its cap");
            const QString s = fiscal->statusText();
            replyCheck(s == feed::connectingText() || s == QLatin1String("LIVE") || s == QLatin1String("NO DATA") ||
                           s.startsWith(QLatin1String("STALE - ")) || s.startsWith(QLatin1String("OFFLINE - ")),
                       "fiscal status");
        });
        auto* tips = add(new TipsBreakevenWindow(nullptr));
        checks.push_back([tips] {
            for (const TipsBreakevenWindow::Row& r : tips->rows())
                replyCheck(!r.tenor.isEmpty(), "a tenor without a label");
            replyCheck(feedWord(tips->statusText()), "tips status");
        });
        auto* auctions = add(new TreasuryAuctionsWindow(nullptr));
        checks.push_back([auctions] {
            for (const TreasuryAuctionsWindow::Auction& a : auctions->auctions()) {
                replyCheck(!a.auctionDate.isEmpty(), "an auction without a date");
                // The fraction depends on the whole list as well as on the one bid, so it is
                // worked out again for each auction against the complete reply. Values of 0 and 1
                // are both allowed; NaN fails the comparison.
                const double f = TreasuryAuctionsWindow::barFraction(auctions->auctions(), a.bidToCover);
                replyCheck(f >= 0.0 && f <= 1.0, "a bar outside 0..1");
            }
            replyCheck(feedWord(auctions->statusText()), "auctions status");
        });
        auto* curve = add(new YieldCurveWindow(nullptr));
        checks.push_back([curve] {
            // Index 0 has no neighbour to compare with, so the order test starts at the second
            // point. Equal tenors are allowed: 3, 6, 6, 12 passes and 12, 6 fails.
            for (qsizetype i = 0; i < curve->points().size(); ++i) {
                replyCheck(curve->points()[i].months > 0, "a tenor of no months");
                replyCheck(i == 0 || curve->points()[i - 1].months <= curve->points()[i].months, "tenors out of order");
            }
            // Ghost curves have a minimum that the main curve lacks: one of three points must be
            // dropped by the parser, while the main curve may be of any length, even empty.
            for (const YieldCurveWindow::Ghost& g : curve->ghosts())
                replyCheck(g.points.size() >= 4, "a ghost of fewer than four points");
            replyCheck(feedWord(curve->statusText()), "yield curve status");
        });
        auto* inflation = add(new InflationMonitorWindow(nullptr));
        checks.push_back([inflation] {
            // Five is an upper bound, so a reply with fewer measures passes. A measure that got no
            // values must be left out rather than kept as an empty row.
            replyCheck(inflation->measures().size() <= 5, "more measures than the table holds");
            for (const InflationMonitorWindow::Series& m : inflation->measures())
                replyCheck(!m.values.isEmpty(), "a measure without values");
            replyCheck(feedWord(inflation->statusText()), "inflation status");
        });
        // The small freshness panels: their bare words, and data only with something to show.
        for (FreshnessPanel* small : {static_cast<FreshnessPanel*>(add(new FxSwapLinesWindow(nullptr))),
                                      static_cast<FreshnessPanel*>(add(new DebtCompositionWindow(nullptr))),
                                      static_cast<FreshnessPanel*>(add(new TreasuryBuybacksWindow(nullptr))),
                                      static_cast<FreshnessPanel*>(add(new BankFinancialsWindow(nullptr)))}) {
            // The loop variable is captured by value, which copies the pointer. A capture by
            // reference would be left pointing at a variable that is gone by the time the check
            // runs.
            checks.push_back([small] {
                const QString s = small->statusText();
                replyCheck(s == QStringLiteral("Loading\u2026") || s == QLatin1String("LIVE") ||
                               s == QLatin1String("NO DATA") || s == QLatin1String("STALE") ||
                               s == QLatin1String("OFFLINE"),
                           "freshness status");
                // Goes both ways: LIVE or STALE without data fails, and so does data shown under
                // Loading, NO DATA or OFFLINE.
                replyCheck(small->hasData() == (s == QLatin1String("LIVE") || s == QLatin1String("STALE")),
                           "data without its word");
            });
        }
        // These calls create widgets, so they stand after the application. Their order sets the
        // order in which panels are fed and checks run, and so which failure is reported first
        // when a body breaks more than one rule.
        addCompanyPanels();
        addResearchPanels();
        addOutsidePanels();
        addEconomyPanels();
        addPositioningPanels();
        addMacroPanels();
    }

    // The macro desk: a sheet's rows hold what they had or an error, never both empty; decimals
    // stay within what formatting can take; the chart's shown run lies inside its series; list
    // rows have labels and the housing bars stay within their section.
    void addMacroPanels() {
        // A word that ends in a space is matched as a prefix, others must match whole: "STALE - "
        // accepts "STALE - 5 min", while "LIVE" refuses "LIVE x". Dropping the trailing space from
        // an entry would therefore silently turn it into an exact match. The closures below copy
        // this helper, because it is a local that ends with this function.
        const auto statusOf = [](const QString& s, std::initializer_list<const char*> words) {
            for (const char* w : words)
                if (s == QLatin1String(w) || (QByteArray(w).endsWith(' ') && s.startsWith(QLatin1String(w))))
                    return true;
            return false;
        };
        // The same rules are held against both ways to build a sheet: one over a single path, the
        // other over the list that oilDesk() gives.
        for (MacroSheetWindow* sheet :
             {add(new MacroSheetWindow(nullptr, QStringLiteral("T"), QStringLiteral("S"), QStringLiteral("/api/panels/t"))),
              add(new MacroSheetWindow(nullptr, QStringLiteral("T"), QStringLiteral("S"),
                                       MacroSheetWindow::oilDesk()))}) {
            checks.push_back([sheet] {
                for (const MacroSheetWindow::Row& r : sheet->rows()) {
                    // The three row rules: decimals that number formatting can take; dates either
                    // absent altogether or one for each spark value, so 12 values go with 0 or 12
                    // dates; and a range marked valid must have a real span, since equal ends such
                    // as 5 and 5 would leave nothing to scale a marker by.
                    replyCheck(r.decimals >= 0 && r.decimals <= 10, "decimals outside 0..10");
                    replyCheck(r.sparkDates.isEmpty() || r.sparkDates.size() == r.spark.size(), "dates not one a value");
                    replyCheck(!r.rangeValid || r.rangeHi > r.rangeLo, "a range that is not one");
                }
                // The failed count is compared with the rows just when there are rows; on an empty
                // sheet any count passes.
                replyCheck(sheet->failedCount() <= sheet->rows().size() || sheet->rows().isEmpty(), "more failed than rows");
                // A cursor equal to the row count is allowed, which also lets an empty sheet keep
                // its cursor at 0.
                replyCheck(sheet->cursor() <= sheet->rows().size(), "a cursor past the rows");
            });
        }
        auto* chart = add(new FredIndicatorWindow(nullptr, QString(), QStringLiteral("MACRO SERIES")));
        checks.push_back([chart, statusOf] {
            // Taken once, so both halves of the test see the same window. With 10 values, first 4
            // and count 6 reaches the end exactly and passes; first 5 and count 6 would read an
            // eleventh value and fails.
            const FredIndicatorWindow::ShownWindow w = chart->shownWindow();
            replyCheck(w.first >= 0 && w.first + w.count <= chart->spark().size(), "a shown run outside the series");
            replyCheck(chart->decimals() >= 0 && chart->decimals() <= 10, "decimals outside 0..10");
            // The loading text is compared separately because statusOf() reads its words as
            // Latin-1, which has no ellipsis character.
            replyCheck(statusOf(chart->statusText(), {"LIVE", "NO DATA", "STALE", "OFFLINE"}) ||
                           chart->statusText() == QStringLiteral("Loading\u2026"),
                       "chart status");
        });
        auto* list = add(new MetricsPanelWindow(nullptr, QString(), QStringLiteral("LIST"), 3600000));
        checks.push_back([list, statusOf] {
            // Labels are the sole demand on a reading here; its figures are left to the painting
            // check, which refuses any that come out as "nan" or "inf".
            for (const MetricsPanelWindow::Metric& m : list->metrics())
                replyCheck(!m.label.isEmpty(), "a reading without a label");
            replyCheck(statusOf(list->statusText(), {"Connecting...", "LIVE", "NO DATA", "STALE - ", "OFFLINE - "}),
                       "list status");
        });
        auto* housing = add(new HousingWindow(nullptr));
        checks.push_back([housing, statusOf] {
            // The change must be finite just when it is marked valid, so an unknown change may
            // hold whatever it likes as long as the flag says so.
            for (const HousingWindow::Metric& m : housing->metrics())
                replyCheck(!m.label.isEmpty() && (!m.changeValid || std::isfinite(m.changeNumber)),
                           "a housing row without a label or with a broken figure");
            replyCheck(statusOf(housing->statusText(), {"Connecting...", "LIVE", "NO DATA", "STALE - ", "OFFLINE - "}),
                       "housing status");
        });
    }

    // The pulse panels keep their bare words and show data only under LIVE or STALE; the
    // boards keep named rows, one value per forecast year, and their own status words.
    void addEconomyPanels() {
        // The casts give the list one element type, as the panels are of different classes. They
        // also limit the closure to the PulsePanel interface, so one check serves the whole
        // family.
        for (PulsePanel* pulse : {static_cast<PulsePanel*>(add(new NationalActivityWindow(nullptr))),
                                  static_cast<PulsePanel*>(add(new GdpNowcastWindow(nullptr))),
                                  static_cast<PulsePanel*>(add(new JoblessClaimsWindow(nullptr))),
                                  static_cast<PulsePanel*>(add(new ConsumerPulseWindow(nullptr))),
                                  static_cast<PulsePanel*>(add(new IndustrialProductionWindow(nullptr))),
                                  static_cast<PulsePanel*>(add(new ProductSuppliedWindow(nullptr))),
                                  static_cast<PulsePanel*>(add(new BusinessPulseWindow(nullptr))),
                                  static_cast<PulsePanel*>(add(new JoltsWindow(nullptr))),
                                  static_cast<PulsePanel*>(add(new BankCreditWindow(nullptr))),
                                  static_cast<PulsePanel*>(add(new LoanDelinquencyWindow(nullptr))),
                                  static_cast<PulsePanel*>(add(new MoneySupplyWindow(nullptr)))}) {
            checks.push_back([pulse] {
                const QString s = pulse->statusText();
                replyCheck(s == QStringLiteral("Loading\u2026") || s == QLatin1String("LIVE") ||
                               s == QLatin1String("NO DATA") || s == QLatin1String("STALE") ||
                               s == QLatin1String("OFFLINE"),
                           "pulse status");
                // Despite its name isLive() must also be true under STALE, where the last good
                // data stays on show. It must be false under the other three words, so a panel
                // that goes OFFLINE has to drop its claim to data.
                replyCheck(pulse->isLive() == (s == QLatin1String("LIVE") || s == QLatin1String("STALE")),
                           "pulse data without its word");
            });
        }
        auto* cli = add(new OecdCliWindow(nullptr));
        checks.push_back([cli] {
            replyCheck(feedWord(cli->statusText()), "leading-indicator status");
            for (const OecdCliWindow::Row& r : cli->rows())
                replyCheck(!r.country.isEmpty(), "a leading indicator without a country");
        });
        auto* confidence = add(new ConfidenceHeatmapWindow(nullptr));
        checks.push_back([confidence] {
            replyCheck(confidence->hasData() == !confidence->rows().isEmpty(), "confidence data without rows");
            // No number only when no country sent a business reading: then it is unknown.
            bool anyReading = false;
            // Looks for one country with a reading. With at least one the average must be finite;
            // with none, which includes an empty table, it must be NaN and not 0, since a 0 would
            // look like a real figure.
            for (const auto& row : confidence->rows())
                anyReading = anyReading || row.hasBci;
            const double average = confidence->averageBusinessConfidence();
            replyCheck(anyReading ? std::isfinite(average) : std::isnan(average),
                       "a confidence average that is no number");
        });
        auto* surprise = add(new EconSurpriseWindow(nullptr));
        checks.push_back([surprise] {
            replyCheck(feedWord(surprise->statusText()), "surprise status");
            for (const EconSurpriseWindow::Row& r : surprise->rows())
                replyCheck(!r.label.isEmpty(), "a release without a label");
        });
        auto* straits = add(new ChokepointMonitorWindow(nullptr));
        checks.push_back([straits] {
            // A dated reply shows "AS OF " and more text, so that prefix is accepted beside the
            // shared words.
            replyCheck(feedWord(straits->statusText()) || straits->statusText().startsWith(QLatin1String("AS OF ")),
                       "chokepoint status");
            for (const ChokepointMonitorWindow::Row& r : straits->rows())
                replyCheck(!r.name.isEmpty(), "a chokepoint without a name");
        });
        auto* matrix = add(new IntlMacroWindow(nullptr));
        checks.push_back([matrix] {
            for (const IntlMacroWindow::Row& r : matrix->rows())
                replyCheck(!r.country.isEmpty(), "an economy without a name");
        });
        auto* focus = add(new BrazilFocusWindow(nullptr));
        checks.push_back([focus] {
            // Each row is lined up with the year columns by index: 4 years need 4 values and 4
            // present flags. A shorter list would be read past its end by code that walks the
            // years.
            for (const BrazilFocusWindow::Row& r : focus->rows())
                replyCheck(!r.label.isEmpty() && r.values.size() == focus->years().size() &&
                               r.present.size() == r.values.size(),
                           "a forecast row without one value per year");
        });
        auto* eu = add(new EuMacroWindow(nullptr));
        checks.push_back([eu] {
            for (const EuMacroWindow::Row& r : eu->rows())
                replyCheck(!r.name.isEmpty(), "an EU row without a name");
            // Asked for outside the row loop, so the range must have a span even with no rows at
            // all. Low and high may not be equal, since scaling by their difference would then
            // divide by zero.
            const EuMacroWindow::Range hicp = eu->hicpRange();
            replyCheck(hicp.low < hicp.high, "an inflation range without span");
        });
    }

    // The tapes, the sheet and the positioning panels: named rows only, their words, the ranked
    // tables in order, the sheet newest first with every row from a tape of its own.
    void addPositioningPanels() {
        // Static, so the closures below can use it without capturing it and it is still there when
        // they run later. The match is on the whole text: "STALE - x" is not in the list.
        static const QStringList kTapeWords = {QStringLiteral("Loading\u2026"), QStringLiteral("LIVE"),
                                               QStringLiteral("NO DATA"), QStringLiteral("STALE"),
                                               QStringLiteral("OFFLINE")};
        auto* tape = add(
            new EdgarTapeWindow(nullptr, QStringLiteral("/api/panels/buyback-filings"), QStringLiteral("BUYBACKS")));
        checks.push_back([tape] {
            // Either a ticker or a detail is enough to keep a filing. The parser has to drop the
            // ones that have neither, and a reply made up of just those must leave the panel
            // without data.
            for (const EdgarTapeWindow::Filing& f : tape->filings())
                replyCheck(!f.ticker.isEmpty() || !f.detail.isEmpty(), "a filing naming nothing");
            replyCheck(tape->hasData() == !tape->filings().isEmpty(), "tape data without filings");
            replyCheck(kTapeWords.contains(tape->statusText()), "tape status");
        });
        auto* awards = add(new AwardTapeWindow(nullptr, QStringLiteral("/api/panels/federal-contracts"),
                                               QStringLiteral("FEDERAL CONTRACTS")));
        checks.push_back([awards] {
            for (const AwardTapeWindow::Award& a : awards->awards())
                replyCheck(!a.recipient.isEmpty(), "an award without a recipient");
            replyCheck(kTapeWords.contains(awards->statusText()), "awards status");
        });
        auto* activists = add(new ActivistStakesWindow(nullptr));
        checks.push_back([activists] {
            // A stake may lack its ticker as long as the company is named, or the other way round.
            for (const ActivistStakesWindow::Filing& f : activists->filings())
                replyCheck(!f.ticker.isEmpty() || !f.company.isEmpty(), "a stake naming no company");
        });
        auto* reg = add(new RegShoWindow(nullptr));
        checks.push_back([reg] {
            // The sum makes a temporary list that lives until the loop ends, so both kinds of item
            // pass through one check.
            for (const RegShoWindow::Item& i : reg->thresholdItems() + reg->ssrItems())
                replyCheck(!i.symbol.isEmpty(), "a Reg SHO name without a symbol");
            for (const auto& [rect, symbol] : reg->clickTargets())
                replyCheck(!symbol.isEmpty() && rect.isValid(), "an empty click target");
            const QString s = reg->statusText();
            // "NONE" is a word of this panel's own, beyond the shared ones.
            replyCheck(feedWord(s) || s == QLatin1String("NONE"), "reg sho status");
        });
        auto* pcr = add(new PutCallRatioWindow(nullptr));
        checks.push_back([pcr] {
            for (qsizetype i = 0; i < pcr->rows().size(); ++i) {
                replyCheck(!pcr->rows().at(i).symbol.isEmpty(), "a ratio without a symbol");
                // Written as "not greater" rather than "less or equal" so that a NaN ratio passes,
                // because each comparison with it is false. 1.4, 0.9, 0.9 passes; 0.9, 1.4 fails.
                replyCheck(i == 0 || !(pcr->rows().at(i).volumeRatio > pcr->rows().at(i - 1).volumeRatio),
                           "ratios out of order");
            }
            replyCheck(feedWord(pcr->statusText()), "put/call status");
        });
        auto* cot = add(new CotReportWindow(nullptr));
        // Set once, before any reply arrives, so all bodies are parsed and ordered against the
        // same symbol.
        cot->setSymbol(QStringLiteral("MESZ5"));
        checks.push_back([cot] {
            // Ranks may not rise from one row to the next. The display order is a separate list:
            // moving a row in it must neither drop nor repeat one, which is why its length has to
            // equal that of the ranked rows.
            for (qsizetype i = 0; i < cot->rows().size(); ++i)
                replyCheck(i == 0 || !(cot->rows().at(i).mmNetRank > cot->rows().at(i - 1).mmNetRank),
                           "ranks out of order");
            replyCheck(cot->displayRows().size() == cot->rows().size(), "the pinned order lost a row");
            replyCheck(feedWord(cot->statusText()), "cot status");
        });
        auto* volume = add(new ShortVolumeWindow(nullptr));
        checks.push_back([volume] {
            for (const ShortVolumeWindow::Row& r : volume->rows())
                replyCheck(!r.symbol.isEmpty(), "a short-volume row without a symbol");
            replyCheck(feedWord(volume->statusText()), "short-volume status");
        });
        auto* ftd = add(new FtdWindow(nullptr));
        checks.push_back([ftd] {
            for (const FtdWindow::Row& r : ftd->rows())
                replyCheck(!r.symbol.isEmpty(), "a fail without a symbol");
            replyCheck(feedWord(ftd->statusText()), "ftd status");
        });
        auto* interest = add(new ShortInterestWindow(nullptr));
        checks.push_back([interest] {
            // The same "not greater" form as the put/call table, so rows without a known share of
            // the float do not trip the order test.
            for (qsizetype i = 0; i < interest->rows().size(); ++i)
                replyCheck(i == 0 || !(interest->rows().at(i).shortPctFloat > interest->rows().at(i - 1).shortPctFloat),
                           "short interest out of order");
            const QString s = interest->statusText();
            replyCheck(feedWord(s), "short-interest status");
        });
        // Not passed through add(), because this panel's slot also needs the number of the tape
        // the body belongs to. It is therefore sized here and fed by a closure of its own.
        auto* sheet = new EdgarSheetWindow(
            nullptr, QStringLiteral("FILINGS RADAR"),
            {{QStringLiteral("A"), QStringLiteral("/a"), 0}, {QStringLiteral("B"), QStringLiteral("/b"), 1}},
            {QStringLiteral("ONE"), QStringLiteral("TWO")}, QStringLiteral("legend"));
        sheet->resize(640, 420);
        // Each reply lands on one tape or the other, and the view moves with the bytes.
        feeders.push_back([sheet](const QByteArray& body) {
            // The body's length picks the tape and the view, so no byte of the body is used up: 6
            // bytes go to tape 0 with view 2, 7 bytes to tape 1 with view 3. As the sheet lives on
            // between inputs, a body for one tape is merged with what the other still holds.
            sheet->onSourceFetched(body.size() % 2, body);
            // Can ask for view 3, one past the last, which setView() must not let through; the
            // check on view() below catches it if it does.
            sheet->setView(int(body.size() % 4));
            // The entry point does nothing but call the feeders, so the content has to be built
            // here for the layout code to run at all.
            sheet->ensureContentCache(1.0);
        });
        checks.push_back([sheet] {
            const auto& rows = sheet->mergedRows();
            for (qsizetype i = 0; i < rows.size(); ++i) {
                // The first row is compared with itself, which is never greater, so the index
                // before it is not read. After that dates may repeat or fall, but not rise.
                replyCheck(!(rows.at(i).date > (i == 0 ? rows.at(i).date : rows.at(i - 1).date)),
                           "sheet rows out of order");
                // Two tapes were given to the constructor, so 0 and 1 are the valid sources.
                // Adding a tape above means raising this bound and the remainder in the feeder.
                replyCheck(rows.at(i).source >= 0 && rows.at(i).source < 2, "a row from no tape");
                replyCheck(!rows.at(i).ticker.isEmpty() || !rows.at(i).detail.isEmpty(), "a sheet row naming nothing");
            }
            replyCheck(sheet->view() >= 0 && sheet->view() <= 2, "a view past the last");
        });
    }

    // The company research panels: keyed rows only, their orders kept, marks only for real
    // periods, the selection inside the roster, and the 10-K panel's own words.
    void addResearchPanels() {
        auto* ownership = add(new InstitutionalOwnershipWindow(nullptr));
        checks.push_back([ownership] {
            const auto& h = ownership->holders();
            for (qsizetype i = 0; i < h.size(); ++i) {
                // Each holder needs a name, as a row without one could not be told apart. The
                // comparison with the previous holder starts at the second.
                replyCheck(!h[i].managerName.isEmpty(), "a holder without a name");
                // A value not known (NaN) sorts after every known one.
                replyCheck(i == 0 || std::isnan(h[i].marketValueUsd) || h[i - 1].marketValueUsd >= h[i].marketValueUsd,
                           "holders out of order");
            }
            // A view may filter the holders but not add to them, so it can be shorter than the
            // full list and never longer.
            replyCheck(ownership->rowsForView().size() <= h.size(), "a view with more rows than holders");
        });
        // Registered without a check of its own: the panel is still given each body, painted, and
        // held to the rule on painted figures. The same goes for the other bare add() calls below.
        add(new SecurityMasterWindow(nullptr));
        auto* ratings = add(new AnalystRatingsWindow(nullptr));
        checks.push_back([ratings] {
            for (const AnalystRatingsWindow::Change& c : ratings->changes())
                replyCheck(!c.firm.isEmpty(), "a rating change without a firm");
        });
        auto* dark = add(new DarkPoolWindow(nullptr, nullptr));
        checks.push_back([dark] {
            // Runs one way: LIVE promises at least one venue, while venues kept under another word
            // are fine.
            replyCheck(dark->status() != QLatin1String("LIVE") || !dark->venues().isEmpty(), "LIVE without venues");
        });
        add(new WikiBuzzWindow(nullptr));
        add(new FundamentalsWindow(nullptr));
        add(new PeerComparisonWindow(nullptr, nullptr));
        auto* capital = add(new CapitalReturnsWindow(nullptr));
        checks.push_back([capital] {
            // Start and end may not be equal, so a period of no length is refused along with a
            // reversed one.
            for (const auto& [start, end] : capital->buybackRanges())
                replyCheck(start < end, "a buyback period that ends before it starts");
        });
        auto* funds = add(new FundBrowserWindow(nullptr));
        checks.push_back([funds] {
            // With 3 funds the selection may be 0 to 2. With none, n - 1 would be -1, so max()
            // keeps 0 as the one accepted value. This matters when a shorter roster replaces a
            // longer one and the old selection would lie past its end.
            const int n = int(funds->funds().size());
            replyCheck(funds->selectedFund() >= 0 && funds->selectedFund() <= std::max(0, n - 1),
                       "a selection outside the roster");
            for (const FundBrowserWindow::Holding& h : funds->holdings())
                replyCheck(!h.issuer.isEmpty(), "a holding without an issuer");
        });
        auto* insider = add(new InsiderActivityWindow(nullptr));
        checks.push_back([insider] {
            const auto& e = insider->events();
            // Starts at 1, so lists of no event or one event pass. Events on the same date are
            // allowed; a later date after an earlier one is not.
            for (qsizetype i = 1; i < e.size(); ++i)
                replyCheck(e[i - 1].txDate >= e[i].txDate, "insider events out of order");
            // An event may go without a mark, but a mark needs an event behind it.
            replyCheck(insider->marks().size() <= e.size(), "more marks than transactions");
        });
        auto* diff = add(new FilingDiffWindow(nullptr));
        checks.push_back([diff] {
            // The complete list of texts this panel may show, matched whole. A new status in the
            // panel has to be added here too, or the first body that reaches it stops the run.
            static const QStringList kWords = {
                "No symbol",      "LIVE",       "NOT AN SEC FILER", "ONLY ONE 10-K FILED", "SECTION NOT IN FILING",
                "UPSTREAM ERROR", "BAD PAYLOAD"};
            replyCheck(kWords.contains(diff->statusText()), "a 10-K status outside its words");
            // Without data there may be no rows left over from an earlier comparison. Data without
            // rows is allowed, as for two filings that do not differ.
            replyCheck(diff->hasData() || diff->rows().isEmpty(), "ledes without a comparison");
        });
    }

    // The public-source panels and the correlated markets panel: rows stay in their order and
    // shapes, flags stay in their ranges.
    void addOutsidePanels() {
        // Built with new and not add(), because onFetched here takes a source id before the body;
        // in the panels list the call by name would find no matching slot. The size must then be
        // set by hand.
        auto* funding = new CryptoFundingWindow(nullptr);
        funding->resize(900, 420);
        // The ids are delivered in the order listed: the ticker source first, then one "FUND:" id
        // for each coin. Deriving them from coins() keeps the list in step when a coin is added to
        // the panel.
        QStringList fundTags{QStringLiteral("TICK")};
        for (const QString& coin : CryptoFundingWindow::coins())
            fundTags.append(QStringLiteral("FUND:") + CryptoFundingWindow::instrumentFor(coin));
        outside.push_back({funding, fundTags});
        checks.push_back([funding] {
            // Starts higher than any real rate, so the first row passes. The order goes by size
            // without the sign: -0.05, 0.03, 0.01 is right. A NaN row passes but leaves NaN in
            // "last", so a known rate after it fails: unknown rates have to come at the end.
            double last = 1e300;
            for (const CryptoFundingWindow::Row& r : funding->rows()) {
                replyCheck(std::fabs(r.fund8h) <= last || std::isnan(r.fund8h), "funding rows out of order");
                last = std::fabs(r.fund8h);
                // Each row must come from the one venue that is read, with the flags of the other
                // two left off.
                replyCheck(r.hasOkx && !r.hasBinance && !r.hasBybit, "a venue column the panel does not read");
            }
            const QString b = funding->bias();
            replyCheck(b.isEmpty() || b == QLatin1String("NEUTRAL") || b == QLatin1String("LONGS CROWDED") ||
                           b == QLatin1String("SHORTS CROWDED"),
                       "a bias word");
        });
        auto* peg = new StablecoinPegWindow(nullptr);
        peg->resize(760, 420);
        outside.push_back({peg, {QStringLiteral("PEG")}});
        checks.push_back([peg] {
            // Price must be above zero and the range at least zero; a NaN in either fails, so a
            // coin with broken figures has to be dropped, not kept.
            for (const StablecoinPegWindow::Row& r : peg->rows())
                replyCheck(r.price > 0 && !r.symbol.isEmpty() && r.rangeBps >= 0, "a coin without price or symbol");
            // Regime and rows must be empty together: a regime without coins fails, and so do
            // coins without a regime.
            replyCheck(peg->rows().isEmpty() == peg->regime().isEmpty(), "a regime without coins");
        });
        auto* oi = new CryptoOiWindow(nullptr);
        oi->resize(420, 360);
        // The ticker body comes first, so the open interest is parsed with that reply already
        // taken in.
        outside.push_back({oi, {QStringLiteral("TICK"), QStringLiteral("OI")}});
        checks.push_back([oi] {
            // Starts at the second row, and uses "not greater" so that equal or unknown figures do
            // not count as out of order.
            for (qsizetype i = 1; i < oi->rows().size(); ++i)
                replyCheck(!(oi->rows()[i].oiUsd > oi->rows()[i - 1].oiUsd), "open interest out of order");
        });
        auto* grid = new GridLmpWindow(nullptr);
        grid->resize(480, 520);
        outside.push_back({grid, {QStringLiteral("NYISO"), QStringLiteral("CAISO")}});
        checks.push_back([grid] {
            // The merged table must be exactly the two sources put together: 11 zones and 3 hubs
            // make 14 rows. A reply for one source must not lose or double the rows of the other.
            replyCheck(grid->rows().size() == grid->nyisoZones().size() + grid->caisoHubs().size(), "merged rows");
            for (const GridLmpWindow::Zone& z : grid->caisoHubs())
                replyCheck(z.name.startsWith(QLatin1String("CA ")), "a hub without its label");
        });
        auto* term = new VolTermWindow(nullptr);
        term->resize(640, 420);
        // The ids are read from the panel's own source table, so a source added there is fuzzed
        // without a change here.
        QStringList termTags;
        for (int i = 0; i < VolTermWindow::kSourceCount; ++i)
            termTags.append(QLatin1String(VolTermWindow::sources()[i].id));
        outside.push_back({term, termTags});
        checks.push_back([term] {
            // A regime compares tenors, so it needs two points at least. Two points with no regime
            // are allowed; it is a regime on fewer that fails.
            replyCheck(term->points().size() <= 5, "more tenors than the curve has");
            for (const VolTermWindow::Point& p : term->points())
                replyCheck(p.second > 0, "a tenor without a positive level");
            replyCheck(term->points().size() >= 2 || term->regime().isEmpty(), "a regime of one point");
        });
        auto* options = new DeribitOptionsWindow(nullptr);
        options->resize(520, 560);
        outside.push_back({options, {QStringLiteral("BTC"), QStringLiteral("ETH")}});
        checks.push_back([options] {
            // Both coins are held to the same rules through pointers, without copying their
            // ladders. The ids go in one after the other, so a reply for one must leave the other
            // well formed.
            for (const DeribitOptionsWindow::Ccy* c : {&options->btc(), &options->eth()}) {
                const CryptoGammaLadder& L = c->ladder;
                replyCheck(L.status >= 0 && L.status <= 5, "a ladder status out of range");
                // Outside Awaiting, Ready and a filled ladder must go together: Ready with no rows
                // fails, and so do rows under an error status. While Awaiting, both an empty and a
                // filled ladder are accepted.
                replyCheck((L.status == CryptoGammaLadder::Ready) == !L.rows.isEmpty() ||
                               L.status == CryptoGammaLadder::Awaiting,
                           "rows without the ready status");
                // Strikes must rise strictly, so a strike sent twice has to be merged or dropped.
                // The expiries below may share a day count.
                for (qsizetype i = 1; i < L.rows.size(); ++i)
                    replyCheck(L.rows[i - 1].strike < L.rows[i].strike, "strikes out of order");
                for (qsizetype i = 1; i < c->expiries.size(); ++i)
                    replyCheck(c->expiries[i - 1].dte <= c->expiries[i].dte, "expiries out of order");
                replyCheck(c->hasTerm == !c->expiries.isEmpty(), "a term flag without rows");
                // Zero means no level was found. Any other level must lie within 15 percent of
                // spot: for a spot of 100 that is 85 to 115. The small slack absorbs rounding when
                // a level falls right on an edge.
                replyCheck(L.zeroGammaLevel == 0 ||
                               (L.zeroGammaLevel >= 0.85 * L.spot - 1e-6 && L.zeroGammaLevel <= 1.15 * L.spot + 1e-6),
                           "a zero-gamma level outside its band");
            }
        });
        // This panel has two reply slots and gets one entry for each, quotes before history, so
        // both parsers see the same body and the panel is painted after each of them.
        auto* corr = new CorrelatedMarketsWindow(nullptr, nullptr);
        corr->resize(520, 640);
        for (const char* slot : {"onQuotes", "onHistory"})
            named.push_back({corr, slot});
        checks.push_back([corr] {
            // The iterator points at one symbol's minute map, so the cap applies to each symbol by
            // itself and not to the total.
            for (auto it = corr->series().cbegin(); it != corr->series().cend(); ++it)
                replyCheck(it->size() <= CorrelatedMarketsWindow::kSeriesCap, "a minute map past its cap");
            // LIVE is tested as a prefix, so a longer status that starts with it also needs a
            // quote time. History alone must not make the panel claim to be live.
            const QString s = corr->statusText();
            replyCheck(!s.startsWith(QLatin1String("LIVE")) || corr->lastQuotesMs() > 0, "live before any quotes");
        });
    }

    // The company filings panels: every row holds one value per period, a computed row
    // follows its input, the blueprint keeps at most twelve holders and nine chips a cluster.
    void addCompanyPanels() {
        auto* sheet = new FinancialsSheetWindow(nullptr, nullptr);
        sheet->resize(640, 420);
        // The slot is called by this name at run time, so renaming it in the panel still compiles
        // and is noticed when the entry point's invoke check fails.
        named.push_back({sheet, "onSheet"});
        checks.push_back([sheet] {
            // Values and derived marks are both read by period index, so each list must be as long
            // as the period list: 5 periods need 5 of each, even where a value is unknown.
            for (const FinancialsSheetWindow::Row& r : sheet->rows())
                replyCheck(r.values.size() == sheet->periods().size() && r.derived.size() == sheet->periods().size(),
                           "a statement row without one value per period");
        });
        auto* card = new StockScorecardWindow(nullptr, nullptr);
        card->resize(640, 420);
        named.push_back({card, "onCard"});
        checks.push_back([card] {
            // A mark is one of -1, 0 and 1; a number taken straight from the reply must not get
            // through.
            for (const StockScorecardWindow::Test& t : card->tests())
                replyCheck(t.pass >= -1 && t.pass <= 1, "a test mark out of range");
        });
        // No closure follows for this panel: its rows are tested by parsing and painting alone.
        auto* screener = new StockScreenerWindow(nullptr, nullptr);
        screener->resize(640, 420);
        named.push_back({screener, "onRows"});
        auto* blueprint = new CorporateBlueprintWindow(nullptr, nullptr);
        blueprint->resize(640, 420);
        // One entry for each slot, in this order, so the same body is tried as all four kinds of
        // reply and the panel is painted in the mixed states between them.
        for (const char* slot : {"onBlueprint", "onHolders", "onQuote", "onRelationships"})
            named.push_back({blueprint, slot});
        checks.push_back([blueprint] {
            replyCheck(blueprint->data().holders.size() <= 12, "more than twelve holders");
            // The clusters are built anew from the parsed data, which runs the layout rules even
            // for data the panel did not draw. Each must hold 1 to 9 chips, so an empty cluster is
            // left out and a long one cut. The namespace stays reachable beside the variable of
            // the same name, since lookup before "::" skips variables.
            for (const blueprint::Cluster& c : blueprint::buildClusters(blueprint->data(), blueprint->symbol(), {}))
                replyCheck(c.chips.size() <= 9 && !c.chips.isEmpty(), "a cluster empty or over nine chips");
        });
    }

    // The panels are never shown, so no layout gives them a size; a fixed one is set before the
    // first paint.
    QWidget* addWidget(QWidget* w) {
        w->resize(640, 420);
        panels.push_back(w);
        return w;
    }
    // Keeps the concrete type that addWidget() would lose, so the caller can use the panel's own
    // accessors without a cast.
    template <typename T>
    T* add(T* w) {
        addWidget(w);
        return w;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first input and kept, since a process can have one QApplication and creating
    // all the panels for each input would be slow. A panel therefore meets each body with the
    // state earlier ones left, and a failure may need more than the last input to show again.
    static PanelReplyWorld world;
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (QWidget* panel : world.panels) {
        // The call by name returns false when no slot has this name and signature, which the check
        // below turns into a stop instead of a panel that is quietly never fed. A direct
        // connection runs the slot before invokeMethod() returns, so the painting sees its result.
        const bool invoked =
            QMetaObject::invokeMethod(panel, "onFetched", Qt::DirectConnection, Q_ARG(QByteArray, body));
        replyCheck(invoked, "onFetched is not invocable by name");
        // Cached panels build their content here; others are drawn through grab(), whose pixmap
        // would be null for a widget without a size.
        if (auto* cached = qobject_cast<PerfPanel*>(panel))
            cached->ensureContentCache(1.0);
        else
            replyCheck(!panel->grab().isNull(), "no picture");
        // Comes right after the panel's own reply, so an abort names the panel at fault before the
        // next one is touched.
        paintsOnlyNumbers(panel, "panel_replies");
    }
    // A panel listed with several slots comes round once for each. The slot name doubles as the
    // failure text, which tells which one could not be called.
    for (const auto& [panel, slot] : world.named) {
        const bool invoked = QMetaObject::invokeMethod(panel, slot, Qt::DirectConnection, Q_ARG(QByteArray, body));
        replyCheck(invoked, slot);
        if (auto* cached = qobject_cast<PerfPanel*>(panel))
            cached->ensureContentCache(1.0);
        paintsOnlyNumbers(panel, "panel_replies");
    }
    for (const auto& feed : world.feeders)
        feed(body);
    for (const auto& [panel, tags] : world.outside) {
        // All of a panel's sources are delivered before it is painted, so the picture is of the
        // final state; the states between two sources are parsed but not drawn.
        for (const QString& tag : tags) {
            const bool invoked = QMetaObject::invokeMethod(panel, "onFetched", Qt::DirectConnection,
                                                           Q_ARG(QString, tag), Q_ARG(QByteArray, body));
            replyCheck(invoked, "onFetched(tag, body) is not invocable by name");
        }
        if (auto* cached = qobject_cast<PerfPanel*>(panel))
            cached->ensureContentCache(1.0);
        else
            replyCheck(!panel->grab().isNull(), "no picture");
        paintsOnlyNumbers(panel, "panel_replies");
    }
    // Run after the last delivery, so a panel with several slots or sources is judged on what all
    // of them left together. Painting has already happened by then, which also means link and
    // click targets can be checked here.
    for (const auto& check : world.checks)
        check();
    return 0;
}
