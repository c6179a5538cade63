// Dependency errors with their exact sentences, run order, composed labels, and the
// worker path giving what the chart's own computation gives.
#include "studies/Study.h"
#include "studies/StudyManager.h"
#include "studies/StudyRegistry.h"
#include "StudyTestKit.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

#include <cmath>

namespace quorvane::studies {
namespace {

using testkit::seriesOf;

// Builds bars by formula with no random part, so every run sees the same prices. Each bar opens at
// the close of the one before, and its high and low lie 0.25 outside open and close. Bar 0 opens
// at 100 and closes at 99.70, which gives a high of 100.25 and a low of 99.45. Bars are 60 seconds
// apart.
std::vector<Bar> walk(size_t n, int64_t t0 = 1700000040) {
    std::vector<Bar> bars;
    double price = 100;
    for (size_t i = 0; i < n; ++i) {
        const double next = price + std::sin(double(i) * 0.7) * 0.8 + (i % 5 == 0 ? -0.3 : 0.2);
        bars.push_back(testkit::ohlc(t0 + int64_t(i) * 60, price, std::max(price, next) + 0.25,
                                     std::min(price, next) - 0.25, next, 100 + double(i % 7) * 10, 60,
                                     40 + double(i % 3)));
        price = next;
    }
    return bars;
}

// Recognises the placeholder output of a failed study: exactly one subgraph, named "unavailable",
// with NaN for every value. A placeholder without values passes too.
bool allNaN(const StudyInstance& inst) {
    if (inst.output.subgraphs.size() != 1 || inst.output.subgraphs[0].name != "unavailable")
        return false;
    for (double v : inst.output.subgraphs[0].values) {
        if (!std::isnan(v))
            return false;
    }
    return true;
}

TEST(StudyGraphTest, LoopsAndTheirReadersFailWithTheirMessages) {
    StudyManager m;
    const uint64_t a = m.add("studyma"), b = m.add("studyma"), c = m.add("studyma");
    // The choice is a position on the chart counted from 1, not an id. Here a reads b, b reads c
    // and c reads b, so b and c form the loop while a only leads into it and gets the other
    // message.
    m.setInput(a, "src", InputValue::ofChoice(2));
    m.setInput(b, "src", InputValue::ofChoice(3));
    m.setInput(c, "src", InputValue::ofChoice(2));
    const auto bars = walk(40);
    m.computeAll(seriesOf(bars), true);
    EXPECT_EQ(m.find(b)->error, "this study's sources lead back to itself - pick a different source");
    EXPECT_EQ(m.find(c)->error, "this study's sources lead back to itself - pick a different source");
    EXPECT_EQ(m.find(a)->error, "the study it reads is stuck in a loop, so there is nothing to read");
    for (uint64_t id : {a, b, c})
        EXPECT_TRUE(allNaN(*m.find(id)));
    // The error is appended to the normal label, so the reason can be read wherever the label is
    // shown.
    EXPECT_EQ(m.find(a)->label, "SMA(20) - the study it reads is stuck in a loop, so there is nothing to read");
}

TEST(StudyGraphTest, RequestsThatCannotBeServedSayWhy) {
    struct Case {
        int64_t src;
        int64_t line;
        const char* error;
    };
    // studyma is added third, so position 3 is the study itself and position 5 lies past the end.
    // A src of 0 means no source is picked, which is not an error.
    const Case cases[] = {
        {5, 0, "study 5 is not on this chart (there are 3)"},
        {3, 0, "a study cannot read itself"},
        {1, 3, "study 1 has no line 3 to read"},
        {0, 0, ""},
        {2, 2, ""}, // MACD's signal line
    };
    const auto bars = walk(60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // A new manager for each case keeps the positions at rsi 1, macd 2 and studyma 3, which
        // the error sentences quote.
        StudyManager m;
        m.add("rsi");
        m.add("macd");
        const uint64_t ma = m.add("studyma");
        m.setInput(ma, "src", InputValue::ofChoice(c.src));
        m.setInput(ma, "line", InputValue::ofInt(c.line));
        m.computeAll(seriesOf(bars), true);
        EXPECT_EQ(m.find(ma)->error, c.error);
        // graphError may stay empty, but when it is set it has to be the same sentence that error
        // shows.
        EXPECT_EQ(m.find(ma)->graphError.empty() || m.find(ma)->graphError == c.error, true);
    }
}

TEST(StudyGraphTest, ASourceAfterItsReaderRunsFirstAndNamesItInTheLabel) {
    StudyManager m;
    const uint64_t ma = m.add("studyma");
    const uint64_t rsi = m.add("rsi");
    // The reader stands at position 1 and its source at 2, so computing in list order would read
    // an RSI that has no output yet.
    m.setInput(ma, "src", InputValue::ofChoice(2));
    m.setInput(ma, "period", InputValue::ofInt(3));
    const auto bars = walk(40);
    m.computeAll(seriesOf(bars), true);
    const StudyInstance& avg = *m.find(ma);
    const StudyInstance& src = *m.find(rsi);
    EXPECT_TRUE(avg.error.empty());
    EXPECT_EQ(avg.label, "SMA(3) of RSI(14)");
    const auto& r = src.output.subgraphs[0].values;
    const auto& v = avg.output.subgraphs[0].values;
    ASSERT_EQ(v.size(), bars.size());
    // RSI(14) has its first value at bar 14. An average of three needs bars 14, 15 and 16, so bar
    // 15 is still NaN and bar 16 is the first with a value.
    EXPECT_TRUE(std::isnan(v[15]));
    EXPECT_NEAR(v[16], (r[14] + r[15] + r[16]) / 3, 1e-12);
    EXPECT_NEAR(v[39], (r[37] + r[38] + r[39]) / 3, 1e-12);
}

TEST(StudyGraphTest, RefusedHigherTimeframeFailsTheStudyAndItsReaders) {
    StudyManager m;
    const uint64_t htf = m.add("htfma");
    const uint64_t ma = m.add("studyma");
    m.setInput(ma, "src", InputValue::ofChoice(1));
    // Irregular bar times and no interval: no base step to build from.
    std::vector<Bar> bars = walk(30);
    // The offsets are 0, 7, 28, 63 seconds and so on, with steps of 7, 21 and 35, so no common
    // interval can be derived. The interval of 0 passed to seriesOf supplies none either.
    for (size_t i = 0; i < bars.size(); ++i)
        bars[i].time = 1700000000 + int64_t(i * i) * 7;
    m.computeAll(seriesOf(bars, 0), true);
    EXPECT_EQ(m.find(htf)->error,
              "these bars have no fixed time interval, so there is no higher timeframe to build from them");
    // The reader does not repeat its source's sentence; it gets one of its own, telling the user
    // that the cause lies in the study it reads.
    EXPECT_EQ(m.find(ma)->error, "the study it reads has nothing to compute");
    EXPECT_TRUE(allNaN(*m.find(htf)));
    // On an empty series nothing is refused and every study computes on zero bars.
    std::vector<Bar> none;
    // The same manager is computed again, so this also shows that an error from the previous run
    // is cleared.
    m.computeAll(seriesOf(none, 0), true);
    EXPECT_TRUE(m.find(htf)->error.empty());
    ASSERT_EQ(m.find(htf)->output.subgraphs.size(), 1u);
    EXPECT_TRUE(m.find(htf)->output.subgraphs[0].values.empty());
}

TEST(StudyGraphTest, HigherTimeframeStudyIsLabelledDerived) {
    StudyManager m;
    const uint64_t id = m.add("htfma");
    const auto bars = walk(400);
    m.computeAll(seriesOf(bars), true);
    EXPECT_EQ(m.find(id)->label, "HTF EMA(21) 1h derived");
    // Five bars of 60 seconds make 300 seconds, shown as 5m. Type choice 0 turns the EMA of the
    // first label into an SMA.
    m.setInput(id, "mult", InputValue::ofInt(5));
    m.setInput(id, "period", InputValue::ofInt(5));
    m.setInput(id, "type", InputValue::ofChoice(0));
    m.computeAll(seriesOf(bars), true);
    EXPECT_EQ(m.find(id)->label, "HTF SMA(5) 5m derived");
}

TEST(StudyGraphTest, BespokeMembersNeedTheChartsOwnComputation) {
    StudyManager m;
    const uint64_t id = m.add("sessions");
    const auto bars = walk(300);
    // Outputs computed from a snapshot carry subgraphs, labels and errors but not the extra
    // members a study keeps in itself. Installing them therefore leaves those members unready
    // until computeChromeMembers runs on the chart's own instances.
    std::vector<StudyComputed> results = computeStudyOutputs(m.snapshotConfig(), seriesOf(bars));
    m.applyComputedOutputs(results);
    EXPECT_FALSE(m.find(id)->study->bespokeMembersReady());
    m.computeChromeMembers(seriesOf(bars));
    EXPECT_TRUE(m.find(id)->study->bespokeMembersReady());
}

TEST(StudyGraphTest, WorkerPathOnAPoolThreadEqualsTheChartsComputation) {
    StudyManager m;
    for (const char* id : {"sma", "ema", "rsi", "delta", "cvd", "climaxrsi", "macd", "stoch", "sessions", "mfi", "cci",
                           "willr", "htfma", "studyma"})
        ASSERT_NE(m.add(id), 0u) << id;
    // instances is indexed from 0 while src counts from 1: index 12 is htfma and index 13 is
    // studyma, and source 5 is cvd, the fifth study added. A change to the list above has to keep
    // these numbers in step.
    m.setInput(m.instances[12].id, "mult", InputValue::ofInt(5));
    m.setInput(m.instances[13].id, "src", InputValue::ofChoice(5));
    const auto bars = walk(500);
    const BarSeries series = seriesOf(bars);
    // The snapshot has to come after the last setInput, or the worker would compute with other
    // inputs than the chart.
    const auto config = m.snapshotConfig();
    // The task captures its own copies of config and bars and builds its series from them on the
    // pool thread, so it shares neither with computeAll, which runs at the same time.
    auto future = QtConcurrent::run(QThreadPool::globalInstance(),
                                    [config, bars] { return computeStudyOutputs(config, seriesOf(bars)); });
    m.computeAll(series, true);
    // result blocks until the pool thread is done, so nothing is compared before both sides are
    // complete.
    const std::vector<StudyComputed> results = future.result();
    ASSERT_EQ(results.size(), m.instances.size());
    for (const StudyComputed& r : results) {
        const StudyInstance* inst = m.find(r.id);
        ASSERT_TRUE(inst);
        SCOPED_TRACE(inst->label);
        EXPECT_EQ(r.label, inst->label);
        EXPECT_EQ(r.error, inst->error);
        EXPECT_TRUE(testkit::sameOutput(r.output, inst->output));
    }
    EXPECT_EQ(m.instances[13].label, "SMA(20) of CVD (session)");
}

TEST(StudyGraphTest, EveryCatalogTypeComputesAlikeOnTheWorkerPath) {
    // One of each built-in type, each with its first integer input moved off its default.
    StudyManager m;
    // The registry is shared by the process and may hold types that other tests added; those are
    // passed over, because the count below covers built-in types only.
    const auto catalog = StudyRegistry::instance().catalog();
    for (const StudyMeta& meta : catalog) {
        if (meta.replaceable)
            continue; // plug-ins other tests registered
        const uint64_t id = m.add(meta.typeId);
        ASSERT_NE(id, 0u) << meta.typeId;
        for (const InputRow& row : m.inputRows(id)) {
            if (row.spec.defaultValue.kind == InputKind::Int) {
                const int64_t v = row.value.intValue;
                // Small values go up and others down, so 3 becomes 4 and 14 becomes 13.
                // Subtracting from a 1 would give 0, which a study might limit back to its
                // default.
                m.setInput(id, row.spec.key, InputValue::ofInt(v < 4 ? v + 1 : v - 1));
                break;
            }
        }
    }
    // Every type that is not replaceable adds one instance, so this number has to change along
    // with the set of built-in studies.
    EXPECT_EQ(m.instances.size(), 36u);
    const auto bars = walk(300);
    m.computeAll(seriesOf(bars), true);
    const std::vector<StudyComputed> results = computeStudyOutputs(m.snapshotConfig(), seriesOf(bars));
    ASSERT_EQ(results.size(), m.instances.size());
    for (const StudyComputed& r : results) {
        const StudyInstance* inst = m.find(r.id);
        ASSERT_TRUE(inst);
        SCOPED_TRACE(inst->study->typeId());
        EXPECT_EQ(r.label, inst->label);
        EXPECT_EQ(r.error, inst->error);
        EXPECT_TRUE(testkit::sameOutput(r.output, inst->output));
        EXPECT_EQ(r.output.levels.size(), inst->output.levels.size());
    }
}

} // namespace
} // namespace quorvane::studies
