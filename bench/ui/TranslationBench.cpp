// Translation costs: building one locale's table from full-size rows (time and heap), and
// tr_ on the hit and miss paths beside a bare hash lookup of the same key.
#include "core/Translation.h"
#include "core/TranslationTables.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <malloc.h>
#include <string>
#include <vector>

namespace quorvane {
namespace {

// Builds synthetic translation rows for these locales, installs them through overrideRows and
// times table building and lookups. The rows are made once and shared. The build benchmarks
// install them around their own loop, while most lookup benchmarks call installed() first, so that
// the process's table is built from these rows before timing starts.
constexpr const char* kCodes[] = {"es", "zh", "ko", "de", "fr", "ja", "pt", "it", "ar"};

// Rows of the shipped sizes (about 1,400 spoken, 4,600 UI and 640 menu rows per locale,
// 1,774 panel titles), with texts of typical length.
struct FullSizeRows {
    // Rows keep raw c_str() pointers into these strings. A deque does not move its elements when
    // it grows at the end; a vector would, leaving the pointers to short strings dangling.
    std::deque<std::string> texts;
    std::vector<TranslationRow> spoken, ui, menu;
    std::vector<PanelTitleRow> panelA, panelB, panelC, panelD;
    std::vector<TranslationRowSource> sources;
    std::vector<const TranslationRowSource*> sourcePtrs;
    i18n_testing::RowFixture fixture;

    const char* text(std::string s) { return texts.emplace_back(std::move(s)).c_str(); }

    FullSizeRows() {
        // Adds perLocale rows for each of the nine codes, so the UI set has 9 * 4600 = 41,400
        // rows. Row 2500 for "es" maps "Interface label text number 2500" to "es translated
        // Interface label 2500".
        auto fill = [&](std::vector<TranslationRow>& rows, const char* kind, int perLocale) {
            for (const char* code : kCodes)
                for (int i = 0; i < perLocale; ++i)
                    rows.push_back({text(std::string(kind) + " text number " + std::to_string(i)), code,
                                    text(std::string(code) + " translated " + kind + " " + std::to_string(i))});
        };
        fill(spoken, "Spoken line", 1400);
        fill(ui, "Interface label", 4600);
        fill(menu, "&Menu entry", 640);
        // Number 3 of the "Title" group has the source text "Title &Panel 3 (details)", with a
        // mnemonic mark and a bracketed tail, followed by its three translations.
        auto panels = [&](std::vector<PanelTitleRow>& rows, const char* kind, int n) {
            for (int i = 0; i < n; ++i) {
                const std::string n_ = std::to_string(i);
                rows.push_back({text(std::string(kind) + " &Panel " + n_ + " (details)"),
                                text("Panel es " + n_ + " (detalles)"), text("面板(&P) " + n_ + "（详情）"),
                                text("패널 " + n_)});
            }
        };
        panels(panelA, "Title", 230);
        panels(panelB, "Onboarding", 7);
        panels(panelC, "STAT", 55);
        panels(panelD, "Menu", 1482);
        sources.push_back({spoken, ui, menu});
        // The address is taken after the push_back, since a growing vector may move its elements.
        // It also ties the fixture to this object, which must stay in place.
        sourcePtrs.push_back(&sources.front());
        fixture.sources = sourcePtrs;
        fixture.panels = {panelA, panelB, panelC, panelD};
    }
};

// Built on the first call and then kept at one address until exit, so the fixture's pointers stay
// valid.
FullSizeRows& rows() {
    static FullSizeRows r;
    return r;
}

// mallinfo2 reports sizes as size_t, so large heaps do not wrap as with the int fields of
// mallinfo. The figure covers the process, so only a difference around one step is useful.
size_t heapInUse() { return mallinfo2().uordblks; }

void BM_BuildLocaleTable(benchmark::State& state, const char* code) {
    // The override is process-wide, so it is removed after the loop; otherwise later benchmarks
    // would read these rows.
    i18n_testing::overrideRows(&rows().fixture);
    size_t bytes = 0;
    qsizetype entries = 0;
    for (auto _ : state) {
        const size_t before = heapInUse();
        QHash<QString, QString> table = qstrcmp(code, "es") == 0 ? makeEs() : withPanels({}, code);
        // Read while the table is still alive, or its memory would already be released. Each pass
        // overwrites the value, so the last one is reported.
        bytes = heapInUse() - before;
        entries = table.size();
        benchmark::DoNotOptimize(table);
    }
    i18n_testing::overrideRows(nullptr);
    state.counters["entries"] = double(entries);
    state.counters["heap_bytes"] = double(bytes);
}
BENCHMARK_CAPTURE(BM_BuildLocaleTable, es_with_panel_titles, "es")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildLocaleTable, de, "de")->Unit(benchmark::kMillisecond);

void BM_BuildShippedSpanishTable(benchmark::State& state) {
    // No override is set here, so this measures makeEs without the full-size rows.
    for (auto _ : state)
        benchmark::DoNotOptimize(makeEs());
}
BENCHMARK(BM_BuildShippedSpanishTable)->Unit(benchmark::kMicrosecond);

// The lookups run on the real path: the process's Spanish table (QUORVANE_LOCALE is "es")
// is built on first use from the full-size rows; the peer holds an identical copy.
struct InstalledTable {
    QHash<QString, QString> table;
    InstalledTable() {
        i18n_testing::overrideRows(&rows().fixture);
        table = makeEs();
        // This lookup must run while the override is in place, because it fixes which rows the
        // process's table is built from.
        benchmark::DoNotOptimize(tr_("first lookup builds the table"));
        i18n_testing::overrideRows(nullptr);
    }
};

InstalledTable& installed() {
    static InstalledTable t;
    return t;
}

// UI rows are numbered 0 to 4599, so 2500 is present. The text must match the pattern in
// FullSizeRows exactly, or the hit benchmarks would time misses.
const QString kHitKey = QStringLiteral("Interface label text number 2500");
const QString kMissKey = QStringLiteral("A text no table holds");

void BM_TrHit(benchmark::State& state) {
    installed();
    for (auto _ : state)
        benchmark::DoNotOptimize(tr_(kHitKey));
}
BENCHMARK(BM_TrHit);

void BM_TrHitFromUtf8(benchmark::State& state) {
    installed();
    // Same key as kHitKey but as a char literal, so the gap to BM_TrHit shows the cost of starting
    // from UTF-8.
    for (auto _ : state)
        benchmark::DoNotOptimize(tr_("Interface label text number 2500"));
}
BENCHMARK(BM_TrHitFromUtf8);

void BM_TrMiss(benchmark::State& state) {
    installed();
    for (auto _ : state)
        benchmark::DoNotOptimize(tr_(kMissKey));
}
BENCHMARK(BM_TrMiss);

// Peer: the bare hash lookup every hit must contain.
void BM_BareHashLookup(benchmark::State& state) {
    // Binding by reference keeps the table itself from being copied; value() returns a QString by
    // value.
    const QHash<QString, QString>& table = installed().table;
    for (auto _ : state)
        benchmark::DoNotOptimize(table.value(kHitKey));
}
BENCHMARK(BM_BareHashLookup);

void BM_TrStatusPattern(benchmark::State& state) {
    installed();
    // The whole line is not a key in the rows, but the parts on either side of the dash both are.
    const QString line = QStringLiteral("Interface label text number 7 — Interface label text number 8");
    for (auto _ : state)
        benchmark::DoNotOptimize(trStatus(line));
}
BENCHMARK(BM_TrStatusPattern);

} // namespace
} // namespace quorvane
