// The chart's studies: the list it owns, the operations that change it, the layout of the
// sub-panes, and the computation. A change submits a job to the build pool with copies of the
// bars and the configuration; a result is applied only while it is the newest job and neither
// the bars nor the configuration changed since it was submitted. The frame-time pass computes
// on the GUI thread only when nothing is in flight and the outputs are out of date.
#include "chart/ChartCanvasV3.h"

#include "chart/StudyListFormat.h"
#include "core/Translation.h"
#include "data/WorkspaceBuildService.h"
#include "engine_bridge/ChartV2Workspace.h"
#include "market/SessionTemplate.h"
#include "studies/Study.h"
#include "studies/StudyBench.h"
#include "studies/StudyManager.h"
#include "studies/StudySymbolScope.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quorvane {
namespace {

// Multiplier and start value for the 64-bit rolling hash in computeStudyConfigHash. Unsigned
// arithmetic wraps modulo 2^64, so overflow is expected there.
constexpr uint64_t kStudyHashPrime = 1099511628211ull;
constexpr uint64_t kStudyHashSeed = 1469598103934665603ull;
constexpr float kStudyPaneGap = 4;
// The minimum pane height plus the gap makes 32, which is the divisor layoutStudyPanes uses to
// work out how many panes fit. Change either constant and that 32 has to follow.
constexpr float kStudyPaneMin = 28;
constexpr int kStudyPaneMax = 6;

// These types depend on the parsed chain. Adding one makes addStudy reparse and fetch it and start
// the poll timer.
bool studyChainType(const QString& typeId) {
    return typeId == QLatin1String("greeks") || typeId == QLatin1String("payoff") ||
           typeId == QLatin1String("vegacone") || typeId == QLatin1String("deltacone");
}

// reloadStudyType uses this to tell a changed input from one still at its default. Only the member
// that matches the kind is compared, and reals are compared exactly, without a tolerance.
bool studyValuesDiffer(const studies::InputValue& a, const studies::InputValue& b) {
    using K = studies::InputKind;
    if (a.kind != b.kind)
        return true;
    switch (a.kind) {
    case K::Int:
    case K::Choice:
        return a.intValue != b.intValue;
    case K::Real:
        return a.realValue != b.realValue;
    case K::Bool:
        return a.boolValue != b.boolValue;
    case K::Color:
        return a.colorValue != b.colorValue;
    case K::Source:
        return a.sourceValue != b.sourceValue;
    }
    // A kind the switch does not list counts as different, so its value is carried over rather
    // than dropped.
    return true;
}

// The job's own copy of everything it reads.
struct StudyJobInput {
    QString symbol;
    std::vector<studies::StudyConfigItem> config;
    std::vector<studies::Bar> bars;
    double tick = 0;
    bool lastClosed = true;
    int32_t sessionHour = 0;
    int32_t intervalSec = 0;
};

// The series points into in.bars without copying, so the input must outlive the call. The result
// is returned as shared_ptr<void>, and onStudiesBuilt casts it back to ChartComputedSnapshot, so
// the two types must stay the same.
std::shared_ptr<void> studyRunJob(const StudyJobInput& in) {
    studies::BarSeries series;
    series.bars = in.bars.data();
    series.count = in.bars.size();
    series.tickSize = in.tick;
    series.lastBarClosed = in.lastClosed;
    series.sessionHourUtc = in.sessionHour;
    series.intervalSec = in.intervalSec;
    auto snapshot = std::make_shared<ChartComputedSnapshot>();
    {
        // The symbol scope has to exist while the outputs are computed. The inner block ends it
        // before the snapshot is returned.
        const studies::StudySymbolScope scope(in.symbol);
        snapshot->studies =
            std::make_shared<std::vector<studies::StudyComputed>>(studies::computeStudyOutputs(in.config, series));
    }
    return snapshot;
}

} // namespace

// ---------------------------------------------------------------- list operations

void ChartCanvasV3::ensureStudyManager() {
    if (!m_studyManager)
        m_studyManager = std::make_unique<studies::StudyManager>();
}

// Shared tail of the operations that alter what studies compute. Raising m_dataGeneration makes
// the outputs stale. It must happen before rebuildStudiesAsync, which for an empty list marks the
// then current generation as valid.
void ChartCanvasV3::noteStudiesChanged() {
    ++m_dataGeneration;
    ++m_studyConfigGeneration;
    invalidateLayer();
    rebuildStudiesAsync();
}

// Returns the new instance's id, or 0 when the manager does not add the type. In that case no
// generation moves and no job is submitted.
uint64_t ChartCanvasV3::addStudy(const QString& typeId) {
    ensureStudyManager();
    const uint64_t id = m_studyManager->add(typeId.toStdString());
    if (id == 0)
        return 0;
    if (studyChainType(typeId)) {
        reparseChain();
        maybeFetchChain();
        if (m_chainPollTimer)
            m_chainPollTimer->start();
    }
    // Adding this study brings its panel back even if it was hidden earlier. The cached flag, its
    // loaded marker and the stored setting are updated together so that trendArchitectActive sees
    // the same answer now and in a later session.
    if (typeId == QLatin1String("trendarchitect")) {
        m_trendPanelHidden = false;
        m_trendPanelHiddenLoaded = true;
        QSettings().setValue(QStringLiteral("chart/trend_panel_hidden"), false);
    }
    noteStudiesChanged();
    return id;
}

void ChartCanvasV3::removeStudy(uint64_t id) {
    if (!m_studyManager)
        return;
    QString type;
    // The type name is read before the removal because the instance can't be looked up afterwards.
    // If the id is unknown the string stays empty and studyRemoved is not emitted.
    if (const studies::StudyInstance* inst = m_studyManager->find(id); inst && inst->study)
        type = QString::fromUtf8(inst->study->typeId());
    m_studyManager->remove(id);
    // Asked after the removal, so the study just removed no longer counts as a reason to keep
    // polling.
    if (m_chainPollTimer && !chainConsumerActive())
        m_chainPollTimer->stop();
    noteStudiesChanged();
    if (!type.isEmpty())
        emit studyRemoved(type);
}

bool ChartCanvasV3::hasStudyType(const QString& typeId) const {
    if (!m_studyManager)
        return false;
    const std::string t = typeId.toStdString();
    for (const studies::StudyInstance& inst : m_studyManager->instances)
        if (inst.study && t == inst.study->typeId())
            return true;
    return false;
}

// Rebuilds every instance of one type by removing it and adding it again, keeping changed inputs,
// pane, visibility and weight. Returns the id of the last instance added back, or 0 if none could
// be. With no such instance on the chart it simply adds one. Callers must not keep using the
// earlier ids.
uint64_t ChartCanvasV3::reloadStudyType(const QString& typeId) {
    if (!m_studyManager || !hasStudyType(typeId))
        return addStudy(typeId);
    const std::string t = typeId.toStdString();
    struct Saved {
        std::vector<studies::InputRow> rows;
        int32_t pane = 0;
        bool visible = true;
        double weight = 1.0;
    };
    std::vector<Saved> saved;
    // Ids are collected first and removed in a second loop, because removing while walking the
    // manager's instances would change the list under the iteration.
    std::vector<uint64_t> ids;
    for (const studies::StudyInstance& inst : m_studyManager->instances) {
        if (!inst.study || t != inst.study->typeId())
            continue;
        saved.push_back({m_studyManager->inputRows(inst.id), inst.pane, inst.visible, inst.paneWeight});
        ids.push_back(inst.id);
    }
    for (const uint64_t id : ids)
        m_studyManager->remove(id);
    uint64_t last = 0;
    for (const Saved& s : saved) {
        const uint64_t id = m_studyManager->add(t);
        if (id == 0)
            continue;
        // Only values that differ from their default are replayed. Inputs left at the default take
        // whatever the newly added instance starts with.
        for (const studies::InputRow& row : s.rows)
            if (studyValuesDiffer(row.value, row.spec.defaultValue))
                m_studyManager->setInput(id, row.spec.key, row.value);
        if (studies::StudyInstance* inst = m_studyManager->find(id)) {
            inst->pane = s.pane;
            inst->visible = s.visible;
            inst->paneWeight = s.weight;
        }
        last = id;
    }
    noteStudiesChanged();
    return last;
}

// Moves a sub-pane past |delta| visible neighbours, down for a positive delta and up for a
// negative one, and stops at the last visible one if there are fewer.
void ChartCanvasV3::moveSubpane(uint64_t id, int delta) {
    if (delta == 0 || !m_studyManager)
        return;
    std::vector<studies::StudyInstance*> panes;
    for (studies::StudyInstance& inst : m_studyManager->instances)
        if (inst.study && inst.study->defaultTarget() == 1)
            panes.push_back(&inst);
    if (panes.size() < 2)
        return;
    // The stable sort keeps list order among instances that share a pane number, so ties give the
    // same order each time.
    std::stable_sort(panes.begin(), panes.end(), [](const studies::StudyInstance* a, const studies::StudyInstance* b) {
        return a->pane < b->pane;
    });
    const auto found = std::find_if(panes.begin(), panes.end(), [id](auto* p) { return p->id == id; });
    if (found == panes.end())
        return;
    const long pos = long(found - panes.begin());
    const long step = delta >= 1 ? 1 : -1;
    long n = std::abs(long(delta)), c = pos;
    // c holds the last visible slot reached. With A, hidden B and C, moving A by 1 skips B and
    // sets c to 2. If no visible neighbour lies in that direction c stays at pos and nothing
    // changes.
    for (long i = c + step; i >= 0 && i < long(panes.size()); i += step) {
        if (!panes[size_t(i)]->visible)
            continue; // hidden panes are passed over
        c = i;
        if (n > 1)
            --n;
        else
            break;
    }
    if (c == pos)
        return;
    studies::StudyInstance* moved = panes[size_t(pos)];
    // c indexes the list before the erase, and inserting there afterwards still puts the pane
    // beyond the one it passed. In the A, B, C case the erase leaves B, C and the insert at 2
    // gives B, C, A.
    panes.erase(panes.begin() + pos);
    panes.insert(panes.begin() + c, moved);
    // Numbers are rewritten as 0, 1, 2 and so on, which also removes duplicates and gaps left by
    // earlier changes.
    for (size_t i = 0; i < panes.size(); ++i)
        panes[i]->pane = int32_t(i);
    // m_dataGeneration is left alone, since a move by itself does not make computed values stale.
    // The pane number is part of the configuration hash, though, so a job in flight will be
    // discarded and the frame-time pass computes instead.
    ++m_studyConfigGeneration;
    invalidateLayer();
    update();
}

// Returns the index of the pane below the divider under the point, or -1. Index 0 is the divider
// between the main plot and the first pane.
int ChartCanvasV3::subpaneDividerAt(float x, float y) const {
    if (m_studyPanes.empty() || x < m_plotLeft || x > m_plotLeft + m_plotWidth)
        return -1;
    for (size_t i = 0; i < m_studyPanes.size(); ++i) {
        // The gap above a pane is 4 high, so top - 2 is its middle. The grab zone reaches 4 to
        // each side: for a pane with top 300 it covers y from 294 to 302.
        const float d = m_studyPanes[i].top - 2;
        if (d - 4 <= y && y <= d + 4)
            return int(i);
    }
    return -1;
}

void ChartCanvasV3::clearStudies() {
    if (!m_studyManager || m_studyManager->instances.empty())
        return;
    m_studyManager->clear();
    // No instance is left that could need the chain, so the timer stops without asking
    // chainConsumerActive.
    if (m_chainPollTimer)
        m_chainPollTimer->stop();
    ++m_dataGeneration;
    // A job still in flight was hashed with the removed instances, so its result will not match
    // when it arrives. No new job is needed for an empty list.
    ++m_studyConfigGeneration;
    invalidateLayer();
}

void ChartCanvasV3::setStudyVisible(uint64_t id, bool visible) {
    if (!m_studyManager)
        return;
    studies::StudyInstance* inst = m_studyManager->find(id);
    // An unchanged state returns early, which avoids a needless job.
    if (!inst || inst->visible == visible)
        return;
    inst->visible = visible;
    noteStudiesChanged();
}

int ChartCanvasV3::studyCount() const { return m_studyManager ? int(m_studyManager->instances.size()) : 0; }

QList<QPair<QString, quint64>> ChartCanvasV3::activeStudies() const {
    QList<QPair<QString, quint64>> out;
    if (m_studyManager)
        for (const studies::StudyInstance& inst : m_studyManager->instances)
            out.append({QString::fromStdString(inst.label), quint64(inst.id)});
    return out;
}

std::vector<studies::InputRow> ChartCanvasV3::studyInputs(uint64_t id) const {
    return m_studyManager ? m_studyManager->inputRows(id) : std::vector<studies::InputRow>{};
}

void ChartCanvasV3::setStudyInput(uint64_t id, const std::string& name, const studies::InputValue& value) {
    if (!m_studyManager)
        return;
    m_studyManager->setInput(id, name, value);
    noteStudiesChanged();
}

// Collects the configuration together with the names, levels and units of the latest outputs. The
// outputs are those last applied, so they can lag behind the configuration while a job is running.
studies::StudyBench ChartCanvasV3::studyBench() const {
    studies::StudyBench bench;
    if (m_studyManager)
        bench.config = m_studyManager->snapshotConfig();
    for (const studies::StudyConfigItem& item : bench.config) {
        const studies::StudyInstance* inst = m_studyManager->find(item.id);
        std::vector<std::string> names;
        std::vector<double> levels;
        if (inst) {
            for (const studies::Subgraph& g : inst->output.subgraphs)
                names.push_back(g.name);
            for (const studies::LevelLine& l : inst->output.levels)
                levels.push_back(l.value);
        }
        // Each config item appends exactly one entry to all four lists, even when its instance is
        // not found, so index i means the same study in every list.
        bench.labels.push_back(inst ? inst->label : std::string());
        bench.subgraphNames.push_back(std::move(names));
        bench.levelPrices.push_back(std::move(levels));
        bench.priceUnits.push_back(inst && inst->output.target == 0);
    }
    bench.tickSize = m_tickSize;
    // A template set on the chart takes precedence over the one looked up by symbol. With neither,
    // the reset hour is 0. The job and the frame-time pass use the same rule and must agree with
    // it.
    const SessionTemplate* tpl = m_sessionTemplate ? m_sessionTemplate : sessionTemplateForSymbol(m_symbol);
    bench.sessionHour = tpl ? tpl->sessionResetHour : 0;
    bench.realBars = realFamily();
    return bench;
}

// ---------------------------------------------------------------- computation

uint64_t ChartCanvasV3::computeStudyConfigHash() const {
    // The candle style counts as a single bit: switching between HeikinAshi and ClimaxBodies keeps
    // the hash, while switching from either to another style changes it.
    const uint64_t f = (m_candleStyle == HeikinAshi || m_candleStyle == ClimaxBodies) ? 1 : 0;
    uint64_t h = (f ^ kStudyHashSeed) * kStudyHashPrime;
    if (m_studyManager)
        for (const studies::StudyInstance& inst : m_studyManager->instances) {
            h = (h ^ inst.id) * kStudyHashPrime;
            h = (h ^ (inst.visible ? 1u : 0u)) * kStudyHashPrime;
            // Widening through int64_t keeps the sign, so a negative pane number also maps to one
            // definite value.
            h = (h ^ uint64_t(int64_t(inst.pane))) * kStudyHashPrime;
            h = (h ^ inst.inputsHash) * kStudyHashPrime;
        }
    return h;
}

// Copies the chart rows into study bars. With no rows the output is left empty, not stale, because
// it is cleared first.
void ChartCanvasV3::fillStudyBars(std::vector<studies::Bar>& out) const {
    out.clear();
    const auto* r = rows();
    const uint64_t n = rowCount();
    if (!r)
        return;
    out.resize(n);
    const bool ha = !realFamily();
    for (uint64_t i = 0; i < n; ++i) {
        const auto& s = r[i];
        studies::Bar& b = out[i];
        b.time = s.time;
        if (ha) {
            b.open = s.ha_open;
            b.high = s.ha_high;
            b.low = s.ha_low;
            b.close = s.ha_close;
        } else {
            // Outside the ha case, each price that is not above zero falls back on its ha
            // counterpart separately. With close 0 and ha_close 101.5 the bar's close is 101.5,
            // while rawClose below still receives 0.
            b.open = s.open > 0 ? s.open : s.ha_open;
            b.high = s.high > 0 ? s.high : s.ha_high;
            b.low = s.low > 0 ? s.low : s.ha_low;
            b.close = s.close > 0 ? s.close : s.ha_close;
        }
        b.rawClose = s.close;
        b.volume = s.volume;
        b.buyVolume = s.buy_volume;
        b.sellVolume = s.sell_volume;
        b.climaxTier = s.climax_tier;
    }
}

void ChartCanvasV3::rebuildStudiesAsync() {
    if (!m_studyManager || m_studyManager->instances.empty()) {
        // With nothing to compute the outputs count as up to date, so no computation is left
        // pending.
        m_studiesValidGeneration = m_dataGeneration;
        return;
    }
    if (WorkspaceBuildService::instance().isInline())
        return; // the frame-time pass computes instead
    // On this return and the inline one above, the valid generation is not advanced, so
    // rebuildStudies still sees stale outputs.
    if (!m_workspace)
        return;
    StudyJobInput in;
    fillStudyBars(in.bars);
    // The workspace generation and the hash are taken together with the copies, and onStudiesBuilt
    // compares both against the current state.
    const uint64_t generation = m_workspaceGeneration;
    const uint64_t hash = computeStudyConfigHash();
    in.symbol = m_symbol;
    in.config = m_studyManager->snapshotConfig();
    in.tick = m_tickSize;
    in.lastClosed = !lastBarBucketIsCurrent();
    const SessionTemplate* tpl = m_sessionTemplate ? m_sessionTemplate : sessionTemplateForSymbol(m_symbol);
    in.sessionHour = tpl ? tpl->sessionResetHour : 0;
    // Integer division: 60000 ms gives 60, and anything under 1000 ms gives 0.
    in.intervalSec = int32_t(m_tfDurationMs / 1000);
    // Storing the new id supersedes any earlier job. An older result then fails the id comparison
    // in onStudiesBuilt and is dropped.
    m_studiesJobId = WorkspaceBuildService::instance().submit(
        [input = std::move(in)]() -> std::shared_ptr<void> { return studyRunJob(input); });
    m_studiesJobWorkspaceGeneration = generation;
    m_studiesJobConfigHash = hash;
}

void ChartCanvasV3::onStudiesBuilt(quint64 job, std::shared_ptr<void> result) {
    if (result && m_studyManager) {
        const uint64_t hash = computeStudyConfigHash();
        if (job != 0 && job == m_studiesJobId) {
            // The id is cleared even if the result is then rejected. The outputs stay stale with
            // no job in flight, which is the condition for rebuildStudies to compute them itself.
            m_studiesJobId = 0;
            if (m_workspaceGeneration == m_studiesJobWorkspaceGeneration && hash == m_studiesJobConfigHash) {
                m_studiesValidGeneration = m_dataGeneration;
                auto snapshot = std::static_pointer_cast<ChartComputedSnapshot>(result);
                // The members studies keep for their painters are refilled from the current
                // bars by the chrome pass of the next frame.
                if (snapshot->studies && !snapshot->studies->empty())
                    m_studyManager->applyComputedOutputs(*snapshot->studies);
                ++m_studyOutputsGeneration;
                // Asks rebuildStudies for one chrome pass, which clears the flag again.
                m_studiesCurrent = true;
                invalidateLayer();
            }
        }
    } else if (job != 0 && job == m_studiesJobId) {
        // A job that delivered no result must also release the id, otherwise the frame-time pass
        // would keep waiting for it.
        m_studiesJobId = 0;
    }
    markDirty();
}

// Frame-time pass with three outcomes: a full computation when outputs are stale and no job is in
// flight, a chrome-only refill after a job's result was applied, or nothing.
void ChartCanvasV3::rebuildStudies() {
    if (!m_studyManager || m_studyManager->instances.empty())
        return;
    bool full = false;
    if (m_dataGeneration != m_studiesValidGeneration && m_studiesJobId == 0) {
        // Marked valid before computing, so the next frame does not repeat the work unless the
        // data generation moves again.
        m_studiesValidGeneration = m_dataGeneration;
        full = true;
    } else if (!m_studiesCurrent) {
        return;
    }
    // Cleared on both paths, because a full computation makes a pending chrome refill unnecessary
    // and the refill is wanted only once per applied result.
    m_studiesCurrent = false;
    fillStudyBars(m_studyBarBuffer);
    studies::BarSeries series;
    series.bars = m_studyBarBuffer.data();
    series.count = m_studyBarBuffer.size();
    series.tickSize = m_tickSize;
    series.lastBarClosed = !lastBarBucketIsCurrent();
    const SessionTemplate* tpl = m_sessionTemplate ? m_sessionTemplate : sessionTemplateForSymbol(m_symbol);
    series.sessionHourUtc = tpl ? tpl->sessionResetHour : 0;
    series.intervalSec = int32_t(m_tfDurationMs / 1000);
    if (!full) {
        m_studyManager->computeChromeMembers(series);
        return;
    }
    const studies::StudySymbolScope scope(m_symbol);
    m_studyManager->computeAll(series, true);
    ++m_syncStudyComputes;
    ++m_perf.studyCompute;
    ++m_studyOutputsGeneration;
    dropChartLayerCaches();
}

// ---------------------------------------------------------------- sub-pane layout

void ChartCanvasV3::layoutStudyPanes(float& remaining) {
    m_studyPanes.clear();
    m_studyPaneHeight = 0;
    m_studyPanesTotal = 0;
    m_hiddenStudyPanes = 0;
    m_studyPaneOverflow = false;
    if (!m_studyManager)
        return;
    const std::vector<const studies::StudyInstance*> subs = m_studyManager->subpanes();
    const int count = int(subs.size());
    if (count == 0)
        return;
    const float R = remaining;
    const float half = R / 2;
    // Panes share at most half the height and each needs 32 of it. For a height of 200 and five
    // studies, half is 100 and three fit. At 80 or less none are shown.
    int k = R <= 80 ? 0 : std::min({count, std::max(int(std::floor(half / 32)), 0), kStudyPaneMax});
    m_hiddenStudyPanes = std::max(0, count - k);
    // Overflow is reported only when the fixed limit of six is what hides panes. Panes hidden for
    // lack of height are counted but do not set it.
    m_studyPaneOverflow = k == kStudyPaneMax && m_hiddenStudyPanes > 0;
    if (k < 1)
        return;
    const float budget = half - kStudyPaneGap * float(k);
    // With a height of 600 and two panes the budget is 292, or 146 each, capped to 96. The panes
    // and gaps then take 200 and the plot keeps 400.
    const float e = std::clamp(budget / float(k), kStudyPaneMin, 96.0f);
    m_studyPaneHeight = e;
    std::vector<float> h(size_t(k), e);
    const bool allOne = std::all_of(subs.begin(), subs.begin() + k, [](auto* s) { return s->paneWeight == 1.0; });
    if (!allOne) {
        const float cap = std::max(budget, kStudyPaneMin * float(k));
        float sum = 0;
        for (int i = 0; i < k; ++i) {
            h[size_t(i)] = e * float(std::clamp(subs[size_t(i)]->paneWeight, kPaneWeightMin, kPaneWeightMax));
            sum += h[size_t(i)];
        }
        // Weighted heights are scaled down when they exceed the cap but never stretched to fill
        // it.
        if (sum > cap && sum > 0)
            for (float& v : h)
                v *= cap / sum;
        sum = 0;
        for (float& v : h) {
            // Raising small panes to the minimum can push the sum over the cap again, which the
            // passes below take back from the taller ones.
            v = std::max(v, kStudyPaneMin);
            sum += v;
        }
        for (int pass = 0; pass < 8 && sum > cap + 0.01f; ++pass) {
            float excess = 0;
            for (float v : h)
                excess += v - kStudyPaneMin;
            if (excess <= 0.01f)
                break;
            const float g = std::min(excess, sum - cap);
            sum = 0;
            for (float& v : h) {
                // Each pane gives up height in proportion to what it has above the minimum, so
                // none drops below it. Heights 28 and 100 with a cap of 120 have an excess of 72
                // and must lose 8, giving 28 and 92. Further passes only absorb rounding.
                v -= g * (v - kStudyPaneMin) / excess;
                sum += v;
            }
        }
    }
    for (float v : h)
        m_studyPanesTotal += v + kStudyPaneGap;
    remaining = R - m_studyPanesTotal;
    float y = m_plotTop + remaining;
    for (int i = 0; i < k; ++i) {
        const float top = y + kStudyPaneGap;
        m_studyPanes.push_back({subs[size_t(i)]->id, top, h[size_t(i)]});
        y = top + h[size_t(i)];
    }
}

// The hidden flag is read from the settings once and cached, so repeated calls do not go back to
// QSettings.
bool ChartCanvasV3::trendArchitectActive() {
    if (!m_trendPanelHiddenLoaded) {
        m_trendPanelHidden = QSettings().value(QStringLiteral("chart/trend_panel_hidden"), false).toBool();
        m_trendPanelHiddenLoaded = true;
    }
    if (m_trendPanelHidden || !m_studyManager)
        return false;
    for (const studies::StudyInstance& inst : m_studyManager->instances)
        if (inst.visible && inst.study && std::strcmp(inst.study->typeId(), "trendarchitect") == 0)
            return true;
    return false;
}

// ---------------------------------------------------------------- saved forms

QByteArray ChartCanvasV3::serializeStudies() const {
    return m_studyManager ? serializeStudyList(*m_studyManager) : QByteArrayLiteral("[]");
}

QByteArray ChartCanvasV3::exportStudyTemplate() const {
    const QJsonArray list = QJsonDocument::fromJson(serializeStudies()).array();
    // An empty list gives an empty byte array instead of a template without studies.
    if (list.isEmpty())
        return {};
    QJsonObject root;
    root.insert(QStringLiteral("format"), QStringLiteral("quorvane.studies"));
    root.insert(QStringLiteral("version"), 1);
    root.insert(QStringLiteral("symbol"), m_symbol);
    root.insert(QStringLiteral("timeframe"), m_timeframe);
    root.insert(QStringLiteral("studies"), list);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// A false return leaves the chart unchanged. error may also be filled when the result is true, to
// name the types that were skipped, so callers should check the return value first.
bool ChartCanvasV3::importStudyTemplate(const QByteArray& bytes, QString& error) {
    QJsonArray list;
    if (!readStudyTemplate(bytes, list, error))
        return false;
    // Every type is resolved before the chart is touched: a template this build cannot use at
    // all leaves the chart's studies as they were, and a partly usable one says what it left out.
    QStringList unusable;
    if (usableStudyTypes(list, unusable) == 0) {
        // Empty type names are dropped from the message. If nothing else was listed, the template
        // is reported as having no studies.
        unusable.removeAll(QString());
        error = unusable.isEmpty()
                    ? tr_("That template has no studies in it.")
                    : tr_("None of the studies in that template exist in this build (%1).").arg(unusable.join(", "));
        return false;
    }
    // Clearing stops the chain poll timer, and restoreStudies starts it again if a restored study
    // needs the chain.
    clearStudies();
    restoreStudies(QJsonDocument(list).toJson(QJsonDocument::Compact));
    unusable.removeAll(QString());
    unusable.removeDuplicates();
    if (!unusable.isEmpty())
        error = tr_("Imported without the study types this build doesn't know: %1.").arg(unusable.join(", "));
    return true;
}

void ChartCanvasV3::restoreStudies(const QByteArray& bytes) {
    // Empty bytes or anything that is not a JSON array leave the current studies alone. An empty
    // array is accepted and goes through the restore.
    if (bytes.isEmpty() || !QJsonDocument::fromJson(bytes).isArray())
        return;
    ensureStudyManager();
    restoreStudyList(*m_studyManager, bytes);
    if (chainConsumerActive()) {
        reparseChain();
        maybeFetchChain();
        if (m_chainPollTimer)
            m_chainPollTimer->start();
    }
    // The counters rise once, after the whole list is restored, so a single job covers all studies
    // instead of one job for each.
    ++m_dataGeneration;
    ++m_studyConfigGeneration;
    invalidateLayer();
    rebuildStudiesAsync();
}

} // namespace quorvane
