// Cost of the request parsers on the GUI thread: chart-open intents and panel key matching,
// each beside the bare lower-case-and-search pass over the same input as its peer.
#include "shell/ChartOpenIntent.h"
#include "shell/PanelKeyMatch.h"

#include <QStringList>

#include <benchmark/benchmark.h>

using namespace quorvane;

namespace {

const QStringList& sentences() {
    static const QStringList s{
        "open a 1 minute ES chart", "pull up a 5 min chart on the nasdaq",  "what is the price of ES",
        "show me the 4h NQ chart",  "let me see the crude oil chart daily", "open the ES chart with 130m of volume",
    };
    return s;
}

QList<std::pair<QString, QString>> catalog() {
    QList<std::pair<QString, QString>> c{{"liquidityHeatmap", "Liquidity Heatmap"},
                                         {"econCalendar", "Economic Calendar"},
                                         {"volTerm", "Vol Term Structure"},
                                         {"chinaCredit", "China Credit Impulse"},
                                         {"dollarIndex", "Dollar Index"}};
    for (int i = 0; i < 295; ++i)
        c.append({QStringLiteral("panel%1").arg(i), QStringLiteral("Desk Panel Number %1 Flow Monitor").arg(i)});
    return c;
}

void BM_ChartOpenIntent(benchmark::State& state) {
    for (auto _ : state) {
        for (const QString& s : sentences())
            benchmark::DoNotOptimize(parseChartOpenIntent(s));
    }
    state.SetItemsProcessed(state.iterations() * sentences().size());
}
BENCHMARK(BM_ChartOpenIntent);

// Peer: only lower-casing the sentence and searching it for the verb and "chart".
void BM_ChartOpenIntent_SubstringPeer(benchmark::State& state) {
    for (auto _ : state) {
        for (const QString& s : sentences()) {
            const QString lower = s.toLower();
            benchmark::DoNotOptimize(lower.contains(QLatin1String("open ")) && lower.contains(QLatin1String("chart")));
        }
    }
    state.SetItemsProcessed(state.iterations() * sentences().size());
}
BENCHMARK(BM_ChartOpenIntent_SubstringPeer);

void BM_BestPanelKey(benchmark::State& state) {
    const auto c = catalog();
    for (auto _ : state)
        benchmark::DoNotOptimize(bestPanelKeyPure(c, QStringLiteral("open the yuan credit panel")));
}
BENCHMARK(BM_BestPanelKey);

// Peer: lower-casing every title and one substring search per request word.
void BM_BestPanelKey_SubstringPeer(benchmark::State& state) {
    const auto c = catalog();
    const QStringList words{"yuan", "credit"};
    for (auto _ : state) {
        int hits = 0;
        for (const auto& e : c) {
            const QString t = e.second.toLower();
            for (const QString& w : words)
                hits += t.contains(w) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_BestPanelKey_SubstringPeer);

} // namespace

BENCHMARK_MAIN();
