// Fuzzes every backend data panel's reply parser with the same body, handed to each panel's
// onFetched by name as the fetcher would: whatever the bytes, a panel keeps the shapes it
// paints from (square matrices, clamped coefficients, bounded scores, keyed rows, at most 200
// headlines), its status stays one of the feed-status words, and it paints without a crash.
// The seeds are the stand-in's generated documents.
#include <QApplication>
#include <QByteArray>
#include <QMetaObject>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "panels/filings/CorporateBlueprintWindow.h"
#include "panels/filings/FinancialsSheetWindow.h"
#include "panels/filings/StockScorecardWindow.h"
#include "panels/filings/StockScreenerWindow.h"
#include "panels/kit/FeedStatus.h"
#include "panels/macro/FredIndicatorWindow.h"
#include "panels/macro/HousingWindow.h"
#include "panels/macro/MacroSheetWindow.h"
#include "panels/macro/MetricsPanelWindow.h"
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
#include "panels/xasset/CorrelationMatrixWindow.h"
#include "panels/xasset/CreditSpreadsWindow.h"
#include "panels/xasset/CurrencyStrengthWindow.h"
#include "panels/xasset/EtfFlowsWindow.h"
#include "panels/xasset/FxMatrixWindow.h"
#include "panels/xasset/NewsFeedWindow.h"
#include "panels/xasset/SectorRotationWindow.h"
#include "render/PerfPanel.h"

using namespace quorvane;

namespace {

void replyCheck(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "panel_replies: %s\n", what);
        std::abort();
    }
}

bool feedWord(const QString& status) {
    return status == feed::connectingText() || status == QLatin1String("LIVE") || status == QLatin1String("NO DATA") ||
           status.startsWith(QStringLiteral("STALE \u2014 ")) || status.startsWith(QStringLiteral("OFFLINE \u2014 "));
}

struct PanelReplyWorld {
    int argc = 1;
    char name[16] = "panel_replies";
    char* argv[2] = {name, nullptr};
    QApplication* app = nullptr;
    std::vector<QWidget*> panels;
    std::vector<std::function<void()>> checks;
    // Panels whose reply slots have names of their own, each with its slot.
    std::vector<std::pair<QWidget*, const char*>> named;

    PanelReplyWorld() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // The panels never ask the service here: only the bytes given are parsed.
        qputenv("QUORVANE_SHOT_NO_NET", "1");
        app = new QApplication(argc, argv);

        auto* news = add(new NewsFeedWindow(nullptr));
        checks.push_back([news] {
            replyCheck(news->entries().size() <= size_t(NewsFeedWindow::kMaxEntries), "more than 200 headlines");
            for (const NewsEntry& e : news->entries())
                replyCheck(!e.title.isEmpty() && e.time.size() == 8, "a headline without title or time text");
            replyCheck(feedWord(news->statusText()), "news status");
        });
        auto* corr = add(new CorrelationMatrixWindow(nullptr, nullptr));
        checks.push_back([corr] {
            const qsizetype n = corr->symbols().size();
            replyCheck(corr->rho().size() == n && corr->observations().size() == n, "matrix rows");
            for (const QList<double>& row : corr->rho()) {
                replyCheck(row.size() == n, "matrix columns");
                for (double r : row)
                    replyCheck(r >= -1.0 && r <= 1.0, "an unclamped coefficient");
            }
            replyCheck(feedWord(corr->statusText()), "correlation status");
        });
        auto* strength = add(new CurrencyStrengthWindow(nullptr));
        checks.push_back([strength] {
            double last = 1000;
            for (const CurrencyStrengthWindow::Row& r : strength->rows()) {
                replyCheck(r.score >= -100.0 && r.score <= 100.0 && r.score <= last, "a score out of range or order");
                replyCheck(!r.currency.isEmpty(), "a row without a currency");
                last = r.score;
            }
        });
        auto* fx = add(new FxMatrixWindow(nullptr));
        checks.push_back([fx] {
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
            std::vector<int> order = treemap->sortedOrder();
            std::sort(order.begin(), order.end());
            for (int i = 0; i < int(order.size()); ++i)
                replyCheck(order[std::size_t(i)] == i, "the sector order is not a permutation");
            replyCheck(treemap->sectors().size() == 11, "the eleven funds");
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
            for (const FedFundingWindow::Rate& r : funding->rates()) {
                replyCheck(!r.label.isEmpty(), "a rate without a label");
                const FedFundingWindow::BandPosition pos = FedFundingWindow::bandPosition(r);
                replyCheck(pos.percent >= 0 && pos.percent <= 100, "a band position outside 0..100");
            }
            const QString s = funding->statusText();
            replyCheck(s == feed::connectingText() || s == QLatin1String("LIVE") || s == QLatin1String("NO DATA") ||
                           s.startsWith(QLatin1String("AS OF ")) || s.startsWith(QLatin1String("STALE - ")) ||
                           s.startsWith(QLatin1String("OFFLINE - ")),
                       "funding status");
            replyCheck(s != QLatin1String("LIVE") || !funding->rates().isEmpty(), "LIVE without rates");
        });
        auto* rrp = add(new NyFedRrpWindow(nullptr));
        checks.push_back([rrp] {
            replyCheck(rrp->hasData() == !rrp->acceptedHistory().isEmpty(), "data without a history");
            replyCheck(!rrp->hasData() || rrp->acceptedHistory().last() == rrp->latestAcceptedB(),
                       "the latest operation is not the history's end");
            replyCheck(feedWord(rrp->statusText()), "rrp status");
        });
        auto* liquidity = add(new NetLiquidityWindow(nullptr));
        checks.push_back([liquidity] {
            replyCheck(!liquidity->isLive() || liquidity->net().valid, "live without a net figure");
            replyCheck(!(liquidity->isLive() && liquidity->isPartial()), "live and partial at once");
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
            replyCheck(stress->hasData() == !stress->history().isEmpty(), "data without a history");
            replyCheck(!stress->hasData() || stress->subs().size() == 5, "not five sub-indices");
            replyCheck(!stress->hasData() || stress->history().last() == stress->current(),
                       "the latest entry is not the history's end");
            replyCheck(feedWord(stress->statusText()), "stress status");
        });
        auto* fiscal = add(new TreasuryFiscalWindow(nullptr));
        checks.push_back([fiscal] {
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
                const double f = TreasuryAuctionsWindow::barFraction(auctions->auctions(), a.bidToCover);
                replyCheck(f >= 0.0 && f <= 1.0, "a bar outside 0..1");
            }
            replyCheck(feedWord(auctions->statusText()), "auctions status");
        });
        auto* curve = add(new YieldCurveWindow(nullptr));
        checks.push_back([curve] {
            for (qsizetype i = 0; i < curve->points().size(); ++i) {
                replyCheck(curve->points()[i].months > 0, "a tenor of no months");
                replyCheck(i == 0 || curve->points()[i - 1].months <= curve->points()[i].months, "tenors out of order");
            }
            for (const YieldCurveWindow::Ghost& g : curve->ghosts())
                replyCheck(g.points.size() >= 4, "a ghost of fewer than four points");
            replyCheck(feedWord(curve->statusText()), "yield curve status");
        });
        auto* inflation = add(new InflationMonitorWindow(nullptr));
        checks.push_back([inflation] {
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
            checks.push_back([small] {
                const QString s = small->statusText();
                replyCheck(s == QStringLiteral("Loading\u2026") || s == QLatin1String("LIVE") ||
                               s == QLatin1String("NO DATA") || s == QLatin1String("STALE") ||
                               s == QLatin1String("OFFLINE"),
                           "freshness status");
                replyCheck(small->hasData() == (s == QLatin1String("LIVE") || s == QLatin1String("STALE")),
                           "data without its word");
            });
        }
        addCompanyPanels();
        addMacroPanels();
    }

    // The macro desk: a sheet's rows hold what they had or an error, never both empty; decimals
    // stay within what formatting can take; the chart's shown run lies inside its series; list
    // rows have labels and the housing bars stay within their section.
    void addMacroPanels() {
        const auto statusOf = [](const QString& s, std::initializer_list<const char*> words) {
            for (const char* w : words)
                if (s == QLatin1String(w) || (QByteArray(w).endsWith(' ') && s.startsWith(QLatin1String(w))))
                    return true;
            return false;
        };
        for (MacroSheetWindow* sheet :
             {add(new MacroSheetWindow(nullptr, QStringLiteral("T"), QStringLiteral("S"), QStringLiteral("/api/panels/t"))),
              add(new MacroSheetWindow(nullptr, QStringLiteral("T"), QStringLiteral("S"),
                                       MacroSheetWindow::oilDesk()))}) {
            checks.push_back([sheet] {
                for (const MacroSheetWindow::Row& r : sheet->rows()) {
                    replyCheck(r.decimals >= 0 && r.decimals <= 10, "decimals outside 0..10");
                    replyCheck(r.sparkDates.isEmpty() || r.sparkDates.size() == r.spark.size(), "dates not one a value");
                    replyCheck(!r.rangeValid || r.rangeHi > r.rangeLo, "a range that is not one");
                }
                replyCheck(sheet->failedCount() <= sheet->rows().size() || sheet->rows().isEmpty(), "more failed than rows");
                replyCheck(sheet->cursor() <= sheet->rows().size(), "a cursor past the rows");
            });
        }
        auto* chart = add(new FredIndicatorWindow(nullptr, QString(), QStringLiteral("MACRO SERIES")));
        checks.push_back([chart, statusOf] {
            const FredIndicatorWindow::ShownWindow w = chart->shownWindow();
            replyCheck(w.first >= 0 && w.first + w.count <= chart->spark().size(), "a shown run outside the series");
            replyCheck(chart->decimals() >= 0 && chart->decimals() <= 10, "decimals outside 0..10");
            replyCheck(statusOf(chart->statusText(), {"LIVE", "NO DATA", "STALE", "OFFLINE"}) ||
                           chart->statusText() == QStringLiteral("Loading\u2026"),
                       "chart status");
        });
        auto* list = add(new MetricsPanelWindow(nullptr, QString(), QStringLiteral("LIST"), 3600000));
        checks.push_back([list, statusOf] {
            for (const MetricsPanelWindow::Metric& m : list->metrics())
                replyCheck(!m.label.isEmpty(), "a reading without a label");
            replyCheck(statusOf(list->statusText(), {"Connecting...", "LIVE", "NO DATA", "STALE - ", "OFFLINE - "}),
                       "list status");
        });
        auto* housing = add(new HousingWindow(nullptr));
        checks.push_back([housing, statusOf] {
            for (const HousingWindow::Metric& m : housing->metrics())
                replyCheck(!m.label.isEmpty() && (!m.changeValid || std::isfinite(m.changeNumber)),
                           "a housing row without a label or with a broken figure");
            replyCheck(statusOf(housing->statusText(), {"Connecting...", "LIVE", "NO DATA", "STALE - ", "OFFLINE - "}),
                       "housing status");
        });
    }

    // The company filings panels: every row holds one value per period, a computed row
    // follows its input, the blueprint keeps at most twelve holders and nine chips a cluster.
    void addCompanyPanels() {
        auto* sheet = new FinancialsSheetWindow(nullptr, nullptr);
        sheet->resize(640, 420);
        named.push_back({sheet, "onSheet"});
        checks.push_back([sheet] {
            for (const FinancialsSheetWindow::Row& r : sheet->rows())
                replyCheck(r.values.size() == sheet->periods().size() && r.derived.size() == sheet->periods().size(),
                           "a statement row without one value per period");
        });
        auto* card = new StockScorecardWindow(nullptr, nullptr);
        card->resize(640, 420);
        named.push_back({card, "onCard"});
        checks.push_back([card] {
            for (const StockScorecardWindow::Test& t : card->tests())
                replyCheck(t.pass >= -1 && t.pass <= 1, "a test mark out of range");
        });
        auto* screener = new StockScreenerWindow(nullptr, nullptr);
        screener->resize(640, 420);
        named.push_back({screener, "onRows"});
        auto* blueprint = new CorporateBlueprintWindow(nullptr, nullptr);
        blueprint->resize(640, 420);
        for (const char* slot : {"onBlueprint", "onHolders", "onQuote", "onRelationships"})
            named.push_back({blueprint, slot});
        checks.push_back([blueprint] {
            replyCheck(blueprint->data().holders.size() <= 12, "more than twelve holders");
            for (const blueprint::Cluster& c : blueprint::buildClusters(blueprint->data(), blueprint->symbol(), {}))
                replyCheck(c.chips.size() <= 9 && !c.chips.isEmpty(), "a cluster empty or over nine chips");
        });
    }

    QWidget* addWidget(QWidget* w) {
        w->resize(640, 420);
        panels.push_back(w);
        return w;
    }
    template <typename T>
    T* add(T* w) {
        addWidget(w);
        return w;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static PanelReplyWorld world;
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (QWidget* panel : world.panels) {
        const bool invoked =
            QMetaObject::invokeMethod(panel, "onFetched", Qt::DirectConnection, Q_ARG(QByteArray, body));
        replyCheck(invoked, "onFetched is not invocable by name");
        if (auto* cached = qobject_cast<PerfPanel*>(panel))
            cached->ensureContentCache(1.0);
        else
            replyCheck(!panel->grab().isNull(), "no picture");
    }
    for (const auto& [panel, slot] : world.named) {
        const bool invoked = QMetaObject::invokeMethod(panel, slot, Qt::DirectConnection, Q_ARG(QByteArray, body));
        replyCheck(invoked, slot);
        if (auto* cached = qobject_cast<PerfPanel*>(panel))
            cached->ensureContentCache(1.0);
    }
    for (const auto& check : world.checks)
        check();
    return 0;
}
