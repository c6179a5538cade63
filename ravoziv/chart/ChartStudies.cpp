// The chart's studies: the list it owns, the operations that change it, the layout of the
// sub-panes and the drag of their dividers, and the computation. A change submits a job to the
// build pool with copies of the bars and the configuration; a result is applied only while it is
// the newest job and neither the bars nor the configuration changed since it was submitted. The
// frame-time pass computes on the GUI thread only when nothing is in flight and the outputs are
// out of date.
#include "chart/ChartOverlays.h"
#include "chart/ChartRowPrice.h"
#include "chart/ChartCanvasV3.h"
#include "chart/ChartStudies.h"
#include "chart/ChartView.h"
#include "chart/ChartFrameCaches.h"
#include "chart/ChartSeries.h"

#include "chart/ChartFramePacing.h"
#include "chart/ChartOptionsChain.h"
#include "chart/OptionOverlaysPainter.h"
#include "chart/StudyOverlayFrame.h"
#include "chart/VolConesPainter.h"
#include "chart/SessionStatsLayer.h"
#include "chart/StudyLegendLayer.h"
#include "chart/StudyListFormat.h"
#include "core/LiveSettings.h"
#include "core/Logging.h"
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
#include <QTimer>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

namespace quorvane {
namespace {

constexpr uint64_t kStudyHashPrime = 1099511628211ull;
constexpr uint64_t kStudyHashSeed = 1469598103934665603ull;
constexpr float kStudyPaneGap = 4;
constexpr float kStudyPaneMin = 28;
constexpr int kStudyPaneMax = 6;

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

// A manager of the job's own computes the snapshot; the chart takes its study objects over whole,
// so the members the chart paints from are filled here and not on the GUI thread.
std::shared_ptr<void> studyRunJob(StudyJobInput in) {
    studies::BarSeries series;
    series.bars = in.bars.data();
    series.count = in.bars.size();
    series.tickSize = in.tick;
    series.lastBarClosed = in.lastClosed;
    series.sessionHourUtc = in.sessionHour;
    series.intervalSec = in.intervalSec;
    auto snapshot = std::make_shared<ChartComputedSnapshot>();
    {
        const studies::StudySymbolScope scope(in.symbol);
        std::shared_ptr<studies::StudyManager> manager = studies::StudyManager::fromConfig(in.config);
        manager->computeAll(series, true);
        snapshot->computedStudies = std::move(manager);
    }
    snapshot->studyBars = std::move(in.bars);
    snapshot->studyLastClosed = in.lastClosed;
    return snapshot;
}

} // namespace

// ---------------------------------------------------------------- list operations

// The options chain answers for the chart's symbol, fetches only while a study it serves is shown
// and prices at the last print (the newest close before any).
ChartStudies::ChartStudies(ChartCanvasV3& chart) : m_chart(chart) {
    m_optionsChain = new ChartOptionsChain({[&chart] { return chart.symbol(); },
                                            [this] {
                                                if (m_studyManager)
                                                    for (const studies::StudyInstance& inst : m_studyManager->instances)
                                                        if (inst.visible && inst.study &&
                                                            ChartOptionsChain::servesStudy(inst.study->typeId()))
                                                            return true;
                                                return false;
                                            },
                                            [&chart] {
                                                const auto* r = chart.series().rows();
                                                const uint64_t n = chart.series().rowCount();
                                                const double last = chart.series().lastTradePrice();
                                                return last > 0 ? last : (r && n ? r[n - 1].ha_close : 0);
                                            }},
                                           &chart);
    QObject::connect(m_optionsChain, &ChartOptionsChain::changed, &chart, [&chart] { chart.markDirty(); });
    m_optionOverlays = std::make_unique<OptionOverlaysPainter>(*m_optionsChain);
    m_volCones = std::make_unique<VolConesPainter>();
}

ChartStudies::~ChartStudies() = default;

bool ChartStudies::any() const { return m_studyManager && !m_studyManager->instances.empty(); }

void ChartStudies::ensureStudyManager() {
    if (!m_studyManager)
        m_studyManager = std::make_unique<studies::StudyManager>();
}

void ChartStudies::noteStudiesChanged() {
    m_chart.series().noteDataChanged();
    ++m_studyConfigGeneration;
    m_chart.invalidateLayer();
    rebuildStudiesAsync();
}

uint64_t ChartStudies::addStudy(const QString& typeId) {
    ensureStudyManager();
    const uint64_t id = m_studyManager->add(typeId.toStdString());
    if (id == 0)
        return 0;
    if (ChartOptionsChain::servesStudy(typeId.toUtf8().constData()))
        m_optionsChain->consumerAdded();
    if (typeId == QLatin1String("trendarchitect")) {
        m_trendPanelHidden = false;
        m_trendPanelHiddenLoaded = true;
        livesettings::write(QStringLiteral("chart/trend_panel_hidden"), false);
    }
    noteStudiesChanged();
    return id;
}

void ChartStudies::removeStudy(uint64_t id) {
    if (!m_studyManager)
        return;
    QString type;
    if (const studies::StudyInstance* inst = m_studyManager->find(id); inst && inst->study)
        type = QString::fromUtf8(inst->study->typeId());
    m_studyManager->remove(id);
    m_optionsChain->consumerRemoved();
    noteStudiesChanged();
    if (!type.isEmpty())
        emit m_chart.events().studyRemoved(type);
}

bool ChartStudies::hasStudyType(const QString& typeId) const {
    if (!m_studyManager)
        return false;
    const std::string t = typeId.toStdString();
    for (const studies::StudyInstance& inst : m_studyManager->instances)
        if (inst.study && t == inst.study->typeId())
            return true;
    return false;
}

uint64_t ChartStudies::reloadStudyType(const QString& typeId) {
    // A study of this type that the chart held since its plug-in was missing comes back with its
    // inputs and is reloaded below, rather than a second one with the defaults beside it.
    restoreHeldStudies();
    if (!m_studyManager || !hasStudyType(typeId))
        return addStudy(typeId);
    // Each study of the type is renewed where it stands: one taken out and added at the end
    // would cut the studies that read it by its place in the list off their source.
    const std::string t = typeId.toStdString();
    std::vector<uint64_t> ids;
    for (const studies::StudyInstance& inst : m_studyManager->instances)
        if (inst.study && t == inst.study->typeId())
            ids.push_back(inst.id);
    uint64_t last = 0;
    for (const uint64_t id : ids) {
        const std::vector<studies::InputRow> rows = m_studyManager->inputRows(id);
        const uint64_t renewed = m_studyManager->renew(id);
        if (renewed == 0)
            continue;
        for (const studies::InputRow& row : rows)
            if (studyValuesDiffer(row.value, row.spec.defaultValue))
                m_studyManager->setInput(renewed, row.spec.key, row.value);
        last = renewed;
    }
    noteStudiesChanged();
    return last;
}

void ChartStudies::moveSubpane(uint64_t id, int delta) {
    if (delta == 0 || !m_studyManager)
        return;
    std::vector<studies::StudyInstance*> panes;
    for (studies::StudyInstance& inst : m_studyManager->instances)
        if (inst.study && inst.study->defaultTarget() == 1)
            panes.push_back(&inst);
    if (panes.size() < 2)
        return;
    std::stable_sort(panes.begin(), panes.end(), [](const studies::StudyInstance* a, const studies::StudyInstance* b) {
        return a->pane < b->pane;
    });
    const auto found = std::find_if(panes.begin(), panes.end(), [id](auto* p) { return p->id == id; });
    if (found == panes.end())
        return;
    const long pos = long(found - panes.begin());
    const long step = delta >= 1 ? 1 : -1;
    long n = std::abs(long(delta)), c = pos;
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
    panes.erase(panes.begin() + pos);
    panes.insert(panes.begin() + c, moved);
    for (size_t i = 0; i < panes.size(); ++i)
        panes[i]->pane = int32_t(i);
    ++m_studyConfigGeneration;
    m_chart.invalidateLayer();
    m_chart.update();
}

int ChartStudies::subpaneDividerAt(float x, float y) const {
    if (m_studyPanes.empty() || x < m_chart.view().layout().plotLeft ||
        x > m_chart.view().layout().plotLeft + m_chart.view().layout().plotWidth)
        return -1;
    for (size_t i = 0; i < m_studyPanes.size(); ++i) {
        const float d = m_studyPanes[i].top - 2;
        if (d - 4 <= y && y <= d + 4)
            return int(i);
    }
    return -1;
}

void ChartStudies::clearStudies() {
    m_heldStudies = QJsonArray();
    m_heldLinks.clear();
    if (!m_studyManager || m_studyManager->instances.empty())
        return;
    m_studyManager->clear();
    m_optionsChain->consumersCleared();
    m_chart.series().noteDataChanged();
    ++m_studyConfigGeneration;
    m_chart.invalidateLayer();
}

void ChartStudies::setStudyVisible(uint64_t id, bool visible) {
    if (!m_studyManager)
        return;
    studies::StudyInstance* inst = m_studyManager->find(id);
    if (!inst || inst->visible == visible)
        return;
    inst->visible = visible;
    noteStudiesChanged();
}

int ChartStudies::studyCount() const { return m_studyManager ? int(m_studyManager->instances.size()) : 0; }

QList<QPair<QString, quint64>> ChartStudies::activeStudies() const {
    QList<QPair<QString, quint64>> out;
    if (m_studyManager)
        for (const studies::StudyInstance& inst : m_studyManager->instances)
            out.append({QString::fromStdString(inst.label), quint64(inst.id)});
    return out;
}

std::vector<studies::InputRow> ChartStudies::studyInputs(uint64_t id) const {
    return m_studyManager ? m_studyManager->inputRows(id) : std::vector<studies::InputRow>{};
}

void ChartStudies::setStudyInput(uint64_t id, const std::string& name, const studies::InputValue& value) {
    if (!m_studyManager)
        return;
    m_studyManager->setInput(id, name, value);
    // A source the trader picks by hand replaces the one that waits for its plug-in.
    std::erase_if(m_heldLinks, [&](const HeldStudyLink& l) { return l.reader == id && l.key == name; });
    noteStudiesChanged();
}

studies::StudyBench ChartStudies::studyBench() const {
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
        bench.labels.push_back(inst ? inst->label : std::string());
        bench.subgraphNames.push_back(std::move(names));
        bench.levelPrices.push_back(std::move(levels));
        bench.priceUnits.push_back(inst && inst->output.target == 0);
    }
    bench.tickSize = m_chart.series().tickSize();
    const SessionTemplate* tpl = m_chart.series().sessionTemplate() ? m_chart.series().sessionTemplate()
                                                                    : sessionTemplateForSymbol(m_chart.symbol());
    bench.sessionHour = tpl ? tpl->sessionResetHour : 0;
    bench.realBars = m_chart.series().realFamily();
    return bench;
}

// ---------------------------------------------------------------- computation

uint64_t ChartStudies::studyOutputsGeneration() const { return m_chart.series().studyOutputsGeneration(); }

void ChartStudies::noteWorkspaceApplied() {
    const bool studiesPending = m_studiesJobId != 0;
    m_studiesJobId = 0;
    if ((studiesPending || m_chart.series().dataGeneration() != m_studiesValidGeneration) &&
        !studiesResumeOverCurrentBars())
        rebuildStudiesAsync();
}

uint64_t ChartStudies::computeStudyConfigHash() const {
    const uint64_t f = (m_chart.series().candleStyle() == ChartCandleStyle::HeikinAshi ||
                        m_chart.series().candleStyle() == ChartCandleStyle::ClimaxBodies)
                           ? 1
                           : 0;
    uint64_t h = (f ^ kStudyHashSeed) * kStudyHashPrime;
    if (m_studyManager)
        for (const studies::StudyInstance& inst : m_studyManager->instances) {
            h = (h ^ inst.id) * kStudyHashPrime;
            h = (h ^ (inst.visible ? 1u : 0u)) * kStudyHashPrime;
            h = (h ^ uint64_t(int64_t(inst.pane))) * kStudyHashPrime;
            h = (h ^ inst.inputsHash) * kStudyHashPrime;
        }
    return h;
}

namespace {

// Chart bar `i` as the studies read it: the Heikin-Ashi family's bars or the real ones (each
// real price that is missing taken from its Heikin-Ashi counterpart), and the newest bar as the
// chart draws it, the row it was seeded from with the prints since.
studies::Bar studyBarAt(const QuorvaneChartV2HaBar* rows, uint64_t n, uint64_t i, bool ha,
                        const ChartLiveBar::FormingBar& f) {
    const auto& s = rows[i];
    studies::Bar b;
    b.time = s.time;
    if (ha) {
        b.open = s.ha_open;
        b.high = s.ha_high;
        b.low = s.ha_low;
        b.close = s.ha_close;
    } else {
        b.open = chartprice::realOr(s.open, s.ha_open);
        b.high = chartprice::realOr(s.high, s.ha_high);
        b.low = chartprice::realOr(s.low, s.ha_low);
        b.close = chartprice::realOr(s.close, s.ha_close);
    }
    b.rawClose = s.close;
    b.volume = s.volume;
    b.buyVolume = s.buy_volume;
    b.sellVolume = s.sell_volume;
    b.climaxTier = s.climax_tier;
    if (f.seeded && i + 1 == n && s.time == f.time) {
        b.open = ha ? f.haOpen : f.realOpen;
        b.high = ha ? f.haHigh : f.realHigh;
        b.low = ha ? f.haLow : f.realLow;
        b.close = ha ? f.haClose : f.realClose;
        b.rawClose = f.realClose;
        b.volume = f.volume;
        b.buyVolume = f.buyVolume;
        b.sellVolume = f.sellVolume;
        b.climaxTier = uint8_t(std::clamp(f.climax, 0, 255));
    }
    return b;
}

} // namespace

void ChartStudies::fillStudyBars(std::vector<studies::Bar>& out) const {
    out.clear();
    const auto* r = m_chart.series().rows();
    const uint64_t n = m_chart.series().rowCount();
    if (!r)
        return;
    out.resize(n);
    const bool ha = !m_chart.series().realFamily();
    const ChartLiveBar::FormingBar& forming = m_chart.series().liveBar().formingBar();
    for (uint64_t i = 0; i < n; ++i)
        out[i] = studyBarAt(r, n, i, ha, forming);
}

uint64_t ChartStudies::studyBarsKey() const {
    uint64_t h = kStudyHashSeed;
    const auto mix = [&h](uint64_t v) { h = (h ^ v) * kStudyHashPrime; };
    mix(m_chart.series().workspaceGeneration());
    mix(m_chart.series().realFamily() ? 1 : 2);
    mix(m_chart.series().lastBarBucketIsCurrent() ? 3 : 4);
    const ChartLiveBar::FormingBar& f = m_chart.series().liveBar().formingBar();
    mix(f.seeded ? 5 : 6);
    for (double v : {f.haOpen, f.haHigh, f.haLow, f.haClose, f.volume, f.buyVolume, f.sellVolume, f.realOpen,
                     f.realHigh, f.realLow, f.realClose})
        mix(std::bit_cast<uint64_t>(v));
    mix(uint64_t(f.time));
    mix(uint64_t(int64_t(f.climax)));
    return h;
}

studies::BarSeries ChartStudies::studySeriesOf(const std::vector<studies::Bar>& bars) const {
    studies::BarSeries series;
    series.bars = bars.data();
    series.count = bars.size();
    series.tickSize = m_chart.series().tickSize();
    series.lastBarClosed = !m_chart.series().lastBarBucketIsCurrent();
    const SessionTemplate* tpl = m_chart.series().sessionTemplate() ? m_chart.series().sessionTemplate()
                                                                    : sessionTemplateForSymbol(m_chart.symbol());
    series.sessionHourUtc = tpl ? tpl->sessionResetHour : 0;
    series.intervalSec = int32_t(m_chart.series().tfDurationMs() / 1000);
    return series;
}

// Whether the studies already hold the chart's bars or a live pass resumes over them.
bool ChartStudies::studiesResumeOverCurrentBars() {
    if (!m_studyManager || !m_studyBars.known())
        return false;
    fillStudyBars(m_studyBarBuffer);
    const studies::BarSeries series = studySeriesOf(m_studyBarBuffer);
    const size_t d = m_studyBars.firstChange(m_studyBarBuffer, series.lastBarClosed);
    return m_studyManager->canResume(series, d == ChartStudyBars::kUnchanged ? series.count : d);
}

void ChartStudies::rebuildStudiesAsync() {
    if (!m_studyManager || m_studyManager->instances.empty()) {
        m_studiesValidGeneration = m_chart.series().dataGeneration();
        return;
    }
    if (WorkspaceBuildService::instance().isInline())
        return; // the frame-time pass computes instead
    if (!m_chart.series().workspace())
        return;
    StudyJobInput in;
    fillStudyBars(in.bars);
    const uint64_t generation = m_chart.series().workspaceGeneration();
    const uint64_t hash = computeStudyConfigHash();
    in.symbol = m_chart.symbol();
    in.config = m_studyManager->snapshotConfig();
    const studies::BarSeries series = studySeriesOf(in.bars);
    in.tick = series.tickSize;
    in.lastClosed = series.lastBarClosed;
    in.sessionHour = series.sessionHourUtc;
    in.intervalSec = series.intervalSec;
    m_studiesJobId = WorkspaceBuildService::instance().submit(
        [input = std::move(in)]() mutable -> std::shared_ptr<void> { return studyRunJob(std::move(input)); });
    m_studiesJobWorkspaceGeneration = generation;
    m_studiesJobConfigHash = hash;
}

void ChartStudies::onStudiesBuilt(quint64 job, std::shared_ptr<void> result) {
    if (result && m_studyManager) {
        const uint64_t hash = computeStudyConfigHash();
        if (job != 0 && job == m_studiesJobId) {
            m_studiesJobId = 0;
            if (m_chart.series().workspaceGeneration() == m_studiesJobWorkspaceGeneration &&
                hash == m_studiesJobConfigHash) {
                auto snapshot = std::static_pointer_cast<ChartComputedSnapshot>(result);
                if (snapshot->computedStudies && m_studyManager->adoptComputed(*snapshot->computedStudies)) {
                    m_studyBars.remember(std::move(snapshot->studyBars), snapshot->studyLastClosed);
                    m_studiesValidGeneration = m_chart.series().dataGeneration();
                    m_chart.series().noteStudyOutputsChanged();
                    m_studiesCurrent = true;
                    m_chart.invalidateLayer();
                }
            }
        }
    } else if (job != 0 && job == m_studiesJobId) {
        m_studiesJobId = 0;
    }
    m_chart.markDirty();
}

// The frame-time pass. While a job is in flight it waits for that job. Otherwise, when the
// chart's bars moved since the studies last computed (a print folded into the forming bar, a
// payload that revised it or closed it), the studies resume from the first changed bar; only
// what cannot resume (an edited list, older history in front) computes in full here.
void ChartStudies::rebuildStudies() {
    if (!m_studyManager || m_studyManager->instances.empty())
        return;
    if (m_studiesJobId != 0)
        return;
    const bool outOfDate = m_chart.series().dataGeneration() != m_studiesValidGeneration;
    const uint64_t key = studyBarsKey();
    if (!outOfDate && m_studyBars.sameInputs(key))
        return;
    m_studyBars.noteInputs(key);
    // Everything the bars come from but the forming bar's prints: while it holds, the bars before
    // the newest are the remembered ones, and a print costs one bar, not a copy of them all.
    uint64_t source = kStudyHashSeed;
    for (const uint64_t v : {m_chart.series().workspaceGeneration(), uint64_t(m_chart.series().realFamily() ? 1 : 2),
                             uint64_t(m_chart.series().lastBarBucketIsCurrent() ? 3 : 4),
                             uint64_t(m_chart.series().liveBar().formingBar().seeded ? 5 : 6),
                             uint64_t(m_chart.series().liveBar().formingBar().time), m_chart.series().rowCount()})
        source = (source ^ v) * kStudyHashPrime;
    const uint64_t n = m_chart.series().rowCount();
    if (!outOfDate && m_chart.series().rows() && m_studyBars.sameSource(source, n)) {
        const studies::Bar newest = studyBarAt(m_chart.series().rows(), n, n - 1, !m_chart.series().realFamily(),
                                               m_chart.series().liveBar().formingBar());
        m_studiesValidGeneration = m_chart.series().dataGeneration();
        if (sameStudyBar(newest, m_studyBars.bars().back()))
            return;
        m_studyBars.rememberNewest(newest);
        const studies::BarSeries series = studySeriesOf(m_studyBars.bars());
        const studies::StudySymbolScope scope(m_chart.symbol());
        if (m_studyManager->canResume(series, n - 1)) {
            m_studyManager->computeLive(series, n - 1);
            return;
        }
        m_studyManager->computeAll(series, true);
        ++m_syncStudyComputes;
        ++m_chart.framePacing().stats().studyCompute;
        m_chart.series().noteStudyOutputsChanged();
        m_chart.frameCaches().dropChartLayer();
        return;
    }
    fillStudyBars(m_studyBarBuffer);
    const studies::BarSeries series = studySeriesOf(m_studyBarBuffer);
    const size_t first = m_studyBars.firstChange(m_studyBarBuffer, series.lastBarClosed);
    const studies::StudySymbolScope scope(m_chart.symbol());
    if (m_studyBars.known() &&
        m_studyManager->canResume(series, first == ChartStudyBars::kUnchanged ? series.count : first)) {
        m_studiesValidGeneration = m_chart.series().dataGeneration();
        if (first == ChartStudyBars::kUnchanged)
            return;
        m_studyManager->computeLive(series, first);
        m_studyBars.remember(m_studyBarBuffer, series.lastBarClosed);
        m_studyBars.rememberSource(source);
        if (first + 1 < series.count) {
            // Closed bars moved: the chart layer draws the lines up to the last closed bar.
            m_chart.series().noteStudyOutputsChanged();
            m_chart.frameCaches().dropChartLayer();
        }
        return;
    }
    m_studiesValidGeneration = m_chart.series().dataGeneration();
    m_studyManager->computeAll(series, true);
    m_studyBars.remember(m_studyBarBuffer, series.lastBarClosed);
    m_studyBars.rememberSource(source);
    ++m_syncStudyComputes;
    ++m_chart.framePacing().stats().studyCompute;
    m_chart.series().noteStudyOutputsChanged();
    m_chart.frameCaches().dropChartLayer();
}

// ---------------------------------------------------------------- sub-pane layout

void ChartStudies::layoutStudyPanes(float& remaining) {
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
    int k = R <= 80 ? 0 : std::min({count, std::max(int(std::floor(half / 32)), 0), kStudyPaneMax});
    m_hiddenStudyPanes = std::max(0, count - k);
    m_studyPaneOverflow = k == kStudyPaneMax && m_hiddenStudyPanes > 0;
    if (k < 1)
        return;
    const float budget = half - kStudyPaneGap * float(k);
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
        if (sum > cap && sum > 0)
            for (float& v : h)
                v *= cap / sum;
        sum = 0;
        for (float& v : h) {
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
                v -= g * (v - kStudyPaneMin) / excess;
                sum += v;
            }
        }
    }
    for (float v : h)
        m_studyPanesTotal += v + kStudyPaneGap;
    remaining = R - m_studyPanesTotal;
    float y = m_chart.view().layout().plotTop + remaining;
    for (int i = 0; i < k; ++i) {
        const float top = y + kStudyPaneGap;
        m_studyPanes.push_back({subs[size_t(i)]->id, top, h[size_t(i)]});
        y = top + h[size_t(i)];
    }
}

namespace {
QString foldingBoxKey(ChartStudies::FoldingBox box) {
    return box == ChartStudies::FoldingBox::TrendTable ? QStringLiteral("chart/trend_panel_collapsed")
                                                       : QStringLiteral("chart/session_stats_collapsed");
}
} // namespace

bool ChartStudies::isBoxFolded(FoldingBox box) const {
    const int i = int(box);
    if (!m_boxFoldedLoaded[i]) {
        m_boxFolded[i] = livesettings::value(foldingBoxKey(box), false).toBool();
        m_boxFoldedLoaded[i] = true;
    }
    return m_boxFolded[i];
}

void ChartStudies::setBoxFolded(FoldingBox box, bool folded) {
    const int i = int(box);
    m_boxFolded[i] = folded;
    m_boxFoldedLoaded[i] = true;
    livesettings::write(foldingBoxKey(box), folded);
    m_chart.markDirty();
    m_chart.update();
}

bool ChartStudies::isTrendPanelHidden() const {
    if (!m_trendPanelHiddenLoaded) {
        m_trendPanelHidden = livesettings::value(QStringLiteral("chart/trend_panel_hidden"), false).toBool();
        m_trendPanelHiddenLoaded = true;
    }
    return m_trendPanelHidden;
}

void ChartStudies::setTrendPanelHidden(bool hidden) {
    m_trendPanelHidden = hidden;
    m_trendPanelHiddenLoaded = true;
    livesettings::write(QStringLiteral("chart/trend_panel_hidden"), hidden);
    m_chart.markDirty();
}

void ChartStudies::toggleTrendPanel() {
    m_trendPanelHidden = !m_trendPanelHidden;
    m_trendPanelHiddenLoaded = true;
    livesettings::write(QStringLiteral("chart/trend_panel_hidden"), m_trendPanelHidden);
}

void ChartStudies::setTrendPanelRect(const QRectF& rect, const QRectF& title) {
    m_trendPanelRect = rect;
    m_boxTitle[int(FoldingBox::TrendTable)] = title;
}

QRectF ChartStudies::boxTitleRect(FoldingBox box) const {
    return box == FoldingBox::SessionStats ? m_chart.overlays().sessionStatsLayer().titleRect() : m_boxTitle[int(box)];
}

bool ChartStudies::trendArchitectActive() {
    if (isTrendPanelHidden() || !m_studyManager)
        return false;
    for (const studies::StudyInstance& inst : m_studyManager->instances)
        if (inst.visible && inst.study && std::strcmp(inst.study->typeId(), "trendarchitect") == 0)
            return true;
    return false;
}

// ---------------------------------------------------------------- saved forms

QByteArray ChartStudies::serializeStudies() const {
    if (!m_studyManager)
        return m_heldStudies.isEmpty() ? QByteArrayLiteral("[]")
                                       : QJsonDocument(m_heldStudies).toJson(QJsonDocument::Compact);
    return serializeStudyList(*m_studyManager, m_heldStudies, m_heldLinks);
}

QByteArray ChartStudies::exportStudyTemplate() const {
    const QJsonArray list = QJsonDocument::fromJson(serializeStudies()).array();
    if (list.isEmpty())
        return {};
    QJsonObject root;
    root.insert(QStringLiteral("format"), QStringLiteral("quorvane.studies"));
    root.insert(QStringLiteral("version"), 1);
    root.insert(QStringLiteral("symbol"), m_chart.symbol());
    root.insert(QStringLiteral("timeframe"), m_chart.timeframe());
    root.insert(QStringLiteral("studies"), list);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool ChartStudies::importStudyTemplate(const QByteArray& bytes, QString& error) {
    QJsonArray list;
    if (!readStudyTemplate(bytes, list, error))
        return false;
    // Every type is resolved before the chart is touched: a template this build cannot use at
    // all leaves the chart's studies as they were, and a partly usable one says what it left out.
    QStringList unusable;
    if (usableStudyTypes(list, unusable) == 0) {
        unusable.removeAll(QString());
        error = unusable.isEmpty()
                    ? tr_("That template has no studies in it.")
                    : tr_("None of the studies in that template exist in this build (%1).").arg(unusable.join(", "));
        return false;
    }
    clearStudies();
    restoreStudies(QJsonDocument(list).toJson(QJsonDocument::Compact));
    unusable.removeAll(QString());
    unusable.removeDuplicates();
    if (!unusable.isEmpty())
        error = tr_("Imported without the study types this build doesn't know: %1.").arg(unusable.join(", "));
    return true;
}

void ChartStudies::restoreHeldStudies() {
    if (m_heldStudies.isEmpty())
        return;
    const QJsonArray held = std::exchange(m_heldStudies, QJsonArray());
    const std::vector<HeldStudyLink> links = std::exchange(m_heldLinks, {});
    std::vector<int64_t> placed;
    restoreStudies(QJsonDocument(held).toJson(QJsonDocument::Compact), &placed);
    if (!m_studyManager || placed.size() != size_t(held.size()))
        return;
    // The studies that read one of them while it waited read it again where it now stands; one
    // still held keeps its link for the list written next.
    bool relinked = false;
    for (const HeldStudyLink& link : links) {
        const int64_t at = link.held >= 0 && link.held < held.size() ? placed[size_t(link.held)] : 0;
        const studies::StudyInstance* reader = m_studyManager->find(link.reader);
        if (!reader || !reader->study || reader->study->input(link.key).intValue != 0)
            continue;
        if (at > 0) {
            m_studyManager->setInput(link.reader, link.key, studies::InputValue::ofChoice(at));
            relinked = true;
        } else if (at < 0) {
            m_heldLinks.push_back({link.reader, link.key, qsizetype(-at - 1)});
        }
    }
    if (relinked)
        noteStudiesChanged();
}

void ChartStudies::restoreStudies(const QByteArray& bytes, std::vector<int64_t>* placed) {
    if (bytes.isEmpty() || !QJsonDocument::fromJson(bytes).isArray())
        return;
    ensureStudyManager();
    const qsizetype heldBefore = m_heldStudies.size();
    restoreStudyList(*m_studyManager, bytes, &m_heldStudies, &m_heldLinks, placed);
    for (qsizetype i = heldBefore; i < m_heldStudies.size(); ++i)
        logFormatted(LogLevel::Warn, "Chart: study type {} is not available in this run; it stays in the saved layout",
                     m_heldStudies.at(i).toObject().value(QStringLiteral("type")).toString().toStdString());
    if (m_optionsChain->chainConsumerActive())
        m_optionsChain->consumerAdded();
    m_chart.series().noteDataChanged();
    ++m_studyConfigGeneration;
    m_chart.invalidateLayer();
    rebuildStudiesAsync();
}

// ---------------------------------------------------------------- legends and dividers

const std::vector<StudyLegendHit>& ChartStudies::legendHits() const {
    return m_chart.overlays().studyLegendLayer().legendHits();
}

const std::vector<StudyPaneCtrlHit>& ChartStudies::paneCtrlHits() const {
    return m_chart.overlays().studyLegendLayer().paneCtrlHits();
}

// A press on a divider saves every pane's weight; each move re-weighs from those, so a drag that
// comes back to where it started gives the weights back exactly.
bool ChartStudies::dividerPress(const QPoint& at) {
    if (!m_studyManager)
        return false;
    const int index = subpaneDividerAt(float(at.x()), float(at.y()));
    if (index < 0 || !(m_studyPaneHeight > 1))
        return false;
    m_dividerDragIndex = index;
    m_dividerPressY = at.y();
    m_dividerUnitHeight = m_studyPaneHeight;
    m_dividerAreaHeight = m_studyPanesTotal;
    m_dividerPaneIds.clear();
    m_dividerPaneWeights.clear();
    for (const StudyPane& pane : m_studyPanes) {
        const studies::StudyInstance* inst = m_studyManager->find(pane.studyId);
        m_dividerPaneIds.push_back(pane.studyId);
        m_dividerPaneWeights.push_back(inst ? inst->paneWeight : 1.0);
    }
    m_dividerHover = false;
    m_chart.setCursor(Qt::SizeVerCursor);
    return true;
}

bool ChartStudies::dividerMove(Qt::MouseButtons buttons, const QPoint& at) {
    if (m_dividerDragIndex < 0)
        return false;
    if (!(buttons & Qt::LeftButton)) {
        endDividerDrag();
        return false;
    }
    const size_t n = m_dividerPaneIds.size();
    if (!m_studyManager || !(m_dividerUnitHeight > 1) || n == 0)
        return true;
    const std::vector<double>& w = m_dividerPaneWeights;
    std::vector<std::pair<size_t, double>> next;
    const size_t k = size_t(m_dividerDragIndex);
    if (k == 0) {
        // Between the price pane and the first pane: all panes grow or shrink together.
        const double a = std::max(double(m_dividerAreaHeight), 1.0);
        const double ratio = std::clamp((a + double(m_dividerPressY - at.y())) / a, 0.1, 10.0);
        for (size_t i = 0; i < n; ++i)
            next.emplace_back(i, std::clamp(w[i] * ratio, kPaneWeightMin, kPaneWeightMax));
    } else if (k < n) {
        // Between two panes: what one gains the other gives, each kept within the weight bounds.
        const double delta = double(at.y() - m_dividerPressY) / double(m_dividerUnitHeight);
        const double lo = std::max(kPaneWeightMin - w[k - 1], w[k] - kPaneWeightMax);
        const double hi = std::min(w[k] - kPaneWeightMin, kPaneWeightMax - w[k - 1]);
        const double d = std::clamp(delta, std::min(lo, hi), std::max(lo, hi));
        next.emplace_back(k - 1, w[k - 1] + d);
        next.emplace_back(k, w[k] - d);
    }
    bool changed = false;
    for (const auto& [i, weight] : next)
        if (studies::StudyInstance* inst = m_studyManager->find(m_dividerPaneIds[i]);
            inst && inst->paneWeight != weight) {
            inst->paneWeight = weight;
            changed = true;
        }
    if (changed)
        ++m_studyConfigGeneration;
    m_chart.invalidateLayer();
    m_chart.repaint();
    return true;
}

void ChartStudies::endDividerDrag() {
    m_dividerDragIndex = -1;
    m_dividerPaneIds.clear();
    m_dividerPaneWeights.clear();
    m_chart.unsetCursor();
}

// A double click on a divider gives every pane its even share again.
bool ChartStudies::dividerDoubleClick(const QPoint& at) {
    if (!m_studyManager || subpaneDividerAt(float(at.x()), float(at.y())) < 0)
        return false;
    bool changed = false;
    for (const StudyPane& pane : m_studyPanes)
        if (studies::StudyInstance* inst = m_studyManager->find(pane.studyId); inst && inst->paneWeight != 1.0) {
            inst->paneWeight = 1.0;
            changed = true;
        }
    if (changed) {
        ++m_studyConfigGeneration;
        m_chart.invalidateLayer();
        m_chart.repaint();
    }
    return true;
}

void ChartStudies::clearDividerHover() {
    if (m_dividerHover) {
        m_dividerHover = false;
        m_chart.unsetCursor();
    }
}

void ChartStudies::dividerHoverAt(const QPoint& at) {
    const bool on = subpaneDividerAt(float(at.x()), float(at.y())) >= 0;
    if (on == m_dividerHover)
        return;
    m_dividerHover = on;
    if (on)
        m_chart.setCursor(Qt::SizeVerCursor);
    else
        m_chart.unsetCursor();
}

} // namespace quorvane
