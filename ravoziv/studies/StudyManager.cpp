// Instances, inputs and snapshots of one chart's studies, and the three ways of computing
// them: in full on the GUI thread, resumed on live bars, and from a snapshot on a worker.
#include "studies/StudyManager.h"

#include "studies/Study.h"
#include "studies/StudyGraph.h"
#include "studies/StudyRegistry.h"

#include <algorithm>
#include <cstring>

namespace quorvane::studies {
namespace {

// Holds the ordered studies of a chart and keeps their outputs current. computeAll builds the
// graph, runs what needs running and, when nothing was skipped, keeps the graph as Prepared;
// computeLive reuses that state from the first changed bar and falls back to computeAll when it no
// longer fits. Edits to the list or the inputs drop it. Work elsewhere starts from snapshotConfig:
// either computeStudyOutputs returns bare outputs for applyComputedOutputs, or a manager made by
// fromConfig computes and adoptComputed takes over its studies, outputs and live state. Positions
// in the list matter, since a study names its source by position.
constexpr uint64_t kFnvOffset = 14695981039346656037ULL;
constexpr uint64_t kFnvPrime = 1099511628211ULL;

// FNV-1a: xor the byte in first, then multiply. The product is meant to wrap at 64 bits, which
// unsigned arithmetic guarantees.
void fnvBytes(uint64_t& h, const void* data, size_t len) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < len; ++i) {
        h ^= p[i];
        h *= kFnvPrime;
    }
}

// Takes the lowest byte first by shifting, so the hash does not depend on the machine's byte
// order: 0x0102 over two bytes feeds 02, then 01.
void fnvLittle(uint64_t& h, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        h ^= (v >> (8 * i)) & 0xffu;
        h *= kFnvPrime;
    }
}

// Node i stands for instance i, and callers use one index for both. An instance without a study
// still gets a node, so that positions stay right. The nodes point into instances, so they are
// void once that vector grows or shrinks.
std::vector<GraphNode> nodesOf(std::vector<StudyInstance>& instances) {
    std::vector<GraphNode> nodes(instances.size());
    for (size_t i = 0; i < instances.size(); ++i) {
        nodes[i].id = instances[i].id;
        nodes[i].study = instances[i].study.get();
        nodes[i].output = &instances[i].output;
        if (nodes[i].study)
            nodes[i].requests = nodes[i].study->dependencies();
    }
    return nodes;
}

} // namespace

// Covers the declared inputs in their order, with each value field hashed whatever the kind. A
// value stored under an undeclared key does not count.
uint64_t studyInputsHash(const Study& study) {
    uint64_t h = kFnvOffset;
    for (const InputSpec& spec : study.inputs()) {
        fnvBytes(h, spec.key.data(), spec.key.size());
        const InputValue v = study.input(spec.key);
        uint64_t realBits = 0;
        // The bit pattern is hashed, not the number, so 0 and -0 differ and a NaN with the same
        // bits hashes alike.
        std::memcpy(&realBits, &v.realValue, sizeof realBits);
        fnvLittle(h, uint64_t(v.kind), 4);
        fnvLittle(h, uint64_t(v.intValue), 8);
        fnvLittle(h, realBits, 8);
        fnvLittle(h, v.boolValue ? 1u : 0u, 1);
        fnvLittle(h, v.colorValue, 4);
        fnvLittle(h, v.sourceValue, 4);
    }
    return h;
}

// What a full pass leaves for the live passes after it: the prepared graph with its
// run order, the higher-timeframe bars, and what the series looked like.
struct StudyManager::Prepared {
    // The study pointers stay good while the instances keep their studies; the output pointers are
    // set anew by each live pass.
    std::vector<GraphNode> nodes;
    // The errors and failures as prepareGraph left them. runNode adds its own, such as a missing
    // line, and those must be judged afresh on the next live pass.
    std::vector<std::string> preparedErrors;
    std::vector<char> preparedFailed;
    std::vector<size_t> order;
    // Id and inputs hash of each instance in list order, to notice edits that did not go through
    // invalidateLive.
    std::vector<std::pair<uint64_t, uint64_t>> signature;
    // The study addresses, which reveal an object exchanged under the same id.
    std::vector<const Study*> studies;
    HtfCache htf;
    // The number of bars the outputs cover; a live pass moves it forward when it is done.
    size_t count = 0;
    // A different first bar means that the bar indexes have shifted, so nothing computed before
    // can be continued.
    int64_t firstTime = 0;
    int32_t intervalSec = 0;
    int32_t sessionHourUtc = 0;
};

StudyManager::StudyManager() = default;
// Both are defaulted here, below Prepared, where the type behind m_prepared is complete and can be
// destroyed.
StudyManager::~StudyManager() = default;

// Without prepared state the next computeLive turns into a full pass.
void StudyManager::invalidateLive() { m_prepared.reset(); }

// Returns 0 when no study could be created for the type. The new study goes last in the list and
// its output stays empty until a computation runs.
uint64_t StudyManager::add(const std::string& typeId) {
    std::unique_ptr<Study> study = createStudy(typeId);
    if (!study)
        return 0;
    StudyInstance inst;
    inst.id = nextId++;
    inst.label = study->label();
    inst.pane = int32_t(instances.size());
    // Label and hash are taken before the study is moved into the instance on the next line.
    inst.inputsHash = studyInputsHash(*study);
    inst.study = std::move(study);
    instances.push_back(std::move(inst));
    invalidateLive();
    return instances.back().id;
}

void StudyManager::remove(uint64_t id) {
    const auto it =
        std::find_if(instances.begin(), instances.end(), [&](const StudyInstance& s) { return s.id == id; });
    if (it == instances.end())
        return;
    // The position is 1-based like the pickers, and it must be taken before the erase makes the
    // iterator invalid.
    const int64_t position = int64_t(it - instances.begin()) + 1;
    instances.erase(
        std::remove_if(instances.begin(), instances.end(), [&](const StudyInstance& s) { return s.id == id; }),
        instances.end());
    // A picker that kept its number would silently read whichever study moved into the
    // removed position; it follows its own source instead, or reads none.
    for (StudyInstance& inst : instances) {
        if (!inst.study)
            continue;
        for (const InputSpec& spec : inst.study->inputs()) {
            if (!spec.studyPicker)
                continue;
            // After removing position 2, a picker on 2 goes to 0, one on 3 goes to 2 and one on 1
            // stays. Going through setInput also marks the reader dirty and renews its label and
            // hash.
            InputValue v = inst.study->input(spec.key);
            if (v.intValue == position)
                v.intValue = 0;
            else if (v.intValue > position)
                v.intValue -= 1;
            else
                continue;
            setInput(inst.id, spec.key, v);
        }
    }
    invalidateLive();
}

// Replaces the study in place, so its list position holds and pickers that point at it still do.
// Pane, visibility and weight carry over; the inputs are those of the fresh study and the output
// starts empty. Returns the new id, or 0 with the old instance untouched.
uint64_t StudyManager::renew(uint64_t id) {
    StudyInstance* old = find(id);
    if (!old || !old->study)
        return 0;
    std::unique_ptr<Study> study = createStudy(old->study->typeId());
    if (!study)
        return 0;
    // A new id rather than the old one: a computation still running on the old build reports
    // under the old id and is dropped instead of landing on the new build's study.
    StudyInstance inst;
    inst.id = nextId++;
    inst.label = study->label();
    inst.pane = old->pane;
    inst.visible = old->visible;
    inst.paneWeight = old->paneWeight;
    inst.inputsHash = studyInputsHash(*study);
    inst.study = std::move(study);
    *old = std::move(inst);
    invalidateLive();
    return old->id;
}

void StudyManager::clear() {
    instances.clear();
    invalidateLive();
}

// The pointer is good only until the list of instances changes.
StudyInstance* StudyManager::find(uint64_t id) {
    for (StudyInstance& inst : instances) {
        if (inst.id == id)
            return &inst;
    }
    return nullptr;
}

const StudyInstance* StudyManager::find(uint64_t id) const { return const_cast<StudyManager*>(this)->find(id); }

std::vector<InputRow> StudyManager::inputRows(uint64_t id) const {
    std::vector<InputRow> rows;
    const StudyInstance* inst = find(id);
    if (!inst || !inst->study)
        return rows;
    for (const InputSpec& spec : inst->study->inputs()) {
        InputRow row{spec, inst->study->input(spec.key)};
        // The choices of a picker are built from the chart as it stands. Entry 0 is "None" and
        // entry k is the k-th study, so the chosen index is the source position itself. The
        // study's own entry is listed too, since leaving it out would shift the numbers after it.
        if (spec.studyPicker) {
            row.spec.choices = {QT_TR_NOOP("None")};
            for (size_t i = 0; i < instances.size(); ++i) {
                std::string entry =
                    std::to_string(i + 1) + " " + (instances[i].study ? instances[i].study->label() : "");
                if (instances[i].id == id)
                    entry += std::string(" ") + QT_TR_NOOP("(this study)");
                row.spec.choices.push_back(std::move(entry));
            }
            row.spec.min = 0;
            row.spec.max = double(instances.size());
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Stores the value as given, without checking the key or the range, and computes nothing. The
// dirty flag makes the next computeAll run this study, and its readers follow.
void StudyManager::setInput(uint64_t id, const std::string& key, InputValue value) {
    StudyInstance* inst = find(id);
    if (!inst || !inst->study)
        return;
    inst->study->inputValues[key] = value;
    inst->study->dirty = true;
    inst->label = inst->study->label();
    inst->inputsHash = studyInputsHash(*inst->study);
    invalidateLive();
}

std::vector<const StudyInstance*> StudyManager::overlays() const {
    std::vector<const StudyInstance*> list;
    for (const StudyInstance& inst : instances) {
        // Target 0 draws over the price and target 1 in a pane of its own. Hidden studies are left
        // out of the list but are still computed, as others may read them.
        if (inst.visible && inst.study && inst.study->defaultTarget() == 0)
            list.push_back(&inst);
    }
    return list;
}

std::vector<const StudyInstance*> StudyManager::subpanes() const {
    std::vector<const StudyInstance*> list;
    for (const StudyInstance& inst : instances) {
        if (inst.visible && inst.study && inst.study->defaultTarget() == 1)
            list.push_back(&inst);
    }
    // A stable sort, so studies that share a pane number keep their order in the list.
    std::stable_sort(list.begin(), list.end(),
                     [](const StudyInstance* a, const StudyInstance* b) { return a->pane < b->pane; });
    return list;
}

// Copies ids, types and input values and no study objects, so the result can be used on a worker
// while the chart goes on changing. An instance without a study keeps its item with an empty type,
// or the positions after it would shift.
std::vector<StudyConfigItem> StudyManager::snapshotConfig() const {
    std::vector<StudyConfigItem> items;
    items.reserve(instances.size());
    for (const StudyInstance& inst : instances) {
        StudyConfigItem item;
        item.id = inst.id;
        item.visible = inst.visible;
        item.pane = inst.pane;
        if (inst.study) {
            item.typeId = inst.study->typeId();
            for (const InputSpec& spec : inst.study->inputs())
                item.inputs.emplace_back(spec.key, inst.study->input(spec.key));
        }
        items.push_back(std::move(item));
    }
    return items;
}

void StudyManager::applyComputedOutputs(std::vector<StudyComputed>& results) {
    if (results.empty() || instances.empty())
        return;
    for (StudyComputed& result : results) {
        // Matching by id lets a result for a study removed in the meantime fall away. The results
        // are moved from, so the caller must not read them afterwards.
        StudyInstance* inst = find(result.id);
        if (!inst)
            continue;
        inst->output.subgraphs = std::move(result.output.subgraphs);
        inst->output.levels = std::move(result.output.levels);
        inst->output.target = result.output.target;
        inst->output.fixedRange = result.output.fixedRange;
        inst->output.rangeMin = result.output.rangeMin;
        inst->output.rangeMax = result.output.rangeMax;
        inst->label = std::move(result.label);
        inst->error = std::move(result.error);
        if (inst->study) {
            inst->study->dirty = false;
            // The values came from another object: this one's running state and members
            // no longer describe them.
            inst->study->dropCheckpoint();
            // These members were not part of the result, so the old ones go; computeChromeMembers
            // can fill them again.
            if (inst->study->hasBespokeMembers())
                inst->study->clearBespokeMembers();
        }
    }
    // With the checkpoints gone, a live pass has nothing to resume from.
    invalidateLive();
}

// Without force it runs only what looks stale. A changed price inside a series of the same length
// is not noticed, so a caller that knows of one must pass force.
void StudyManager::computeAll(const BarSeries& series, bool force) {
    auto prepared = std::make_unique<Prepared>();
    prepared->nodes = nodesOf(instances);
    std::vector<GraphNode>& nodes = prepared->nodes;
    prepared->order = prepareGraph(nodes, series, prepared->htf);
    // Saved before the first study runs, because runNode writes its own errors into the same
    // nodes.
    for (const GraphNode& node : nodes) {
        prepared->preparedErrors.push_back(node.error);
        prepared->preparedFailed.push_back(node.failed ? 1 : 0);
    }
    bool allRan = true;
    for (size_t idx : prepared->order) {
        GraphNode& node = nodes[idx];
        if (!node.study)
            continue;
        StudyInstance& inst = instances[idx];
        // Stale means no output, a length other than the series, a graph error unlike the last
        // one, or edited inputs.
        bool run = force || inst.output.subgraphs.empty() || inst.output.subgraphs[0].values.size() != series.count ||
                   node.error != inst.graphError || node.study->dirty;
        // The order puts sources first, so their ran flags are settled by the time a reader asks.
        for (size_t u : node.upstream)
            run = run || (u != kNoNode && nodes[u].ran);
        if (!run) {
            allRan = false;
            continue;
        }
        // Stored before runNode can add an error of its own; otherwise the comparison above would
        // differ on the next pass and run the study for nothing.
        inst.graphError = node.error;
        runNode(node, nodes, series, prepared->htf, 0);
        inst.label = node.label;
        inst.error = node.error;
    }
    ++m_fullPasses;
    // Live passes may build on this only if each study was computed on this very series; a skipped
    // one may hold a checkpoint from an earlier one. An empty series has no first bar to remember.
    if (!allRan || series.count == 0) {
        invalidateLive();
        return;
    }
    for (const StudyInstance& inst : instances) {
        prepared->signature.emplace_back(inst.id, inst.inputsHash);
        prepared->studies.push_back(inst.study.get());
    }
    prepared->count = series.count;
    prepared->firstTime = series.bars[0].time;
    prepared->intervalSec = series.intervalSec;
    prepared->sessionHourUtc = series.sessionHourUtc;
    m_prepared = std::move(prepared);
}

// Runs only the studies with bespoke members. Their sources are not run but read from the outputs
// already in the instances, so those must be in place first. The live state is neither used nor
// replaced.
void StudyManager::computeChromeMembers(const BarSeries& series) {
    std::vector<GraphNode> nodes = nodesOf(instances);
    HtfCache cache;
    const std::vector<size_t> order = prepareGraph(nodes, series, cache);
    for (size_t idx : order) {
        GraphNode& node = nodes[idx];
        if (!node.study || !node.study->hasBespokeMembers())
            continue;
        StudyInstance& inst = instances[idx];
        inst.graphError = node.error;
        runNode(node, nodes, series, cache, 0);
        inst.label = node.label;
        inst.error = node.error;
    }
}

bool StudyManager::liveStateMatches(const BarSeries& series) const {
    const Prepared* p = m_prepared.get();
    // The series may have grown since the last pass but not shrunk. Changes inside the known bars
    // are not looked for here; the caller reports them through firstChangedBar.
    if (!p || p->signature.size() != instances.size() || series.count < p->count || series.count == 0 ||
        series.bars[0].time != p->firstTime || series.intervalSec != p->intervalSec ||
        series.sessionHourUtc != p->sessionHourUtc)
        return false;
    // Compared position by position, since the same studies in another order would give their
    // sources a different meaning.
    for (size_t i = 0; i < instances.size(); ++i) {
        if (p->signature[i].first != instances[i].id || p->signature[i].second != instances[i].inputsHash ||
            p->studies[i] != instances[i].study.get())
            return false;
    }
    return true;
}

// A plan that would come out differently (an inferred step, a refusal that no longer holds)
// changes every bucket: only a full pass is sure to match.
bool StudyManager::higherTimeframesHold(const BarSeries& series) const {
    const Prepared& p = *m_prepared;
    if (p.htf.multiples.empty())
        return true;
    if (series.intervalSec <= 0 || seriesBaseStep(series) != p.htf.baseStep)
        return false;
    // Each multiple is planned again on the new series and must give the very plan the kept bars
    // were built with.
    for (const auto& [multiple, slot] : p.htf.multiples) {
        if (!(planHigherTimeframe(series, multiple, p.htf.baseStep) == slot.plan))
            return false;
    }
    return true;
}

// The order of the tests matters: higherTimeframesHold dereferences m_prepared, which
// liveStateMatches has by then found present. A first changed bar of 0 leaves nothing to resume
// from.
bool StudyManager::canResume(const BarSeries& series, size_t firstChangedBar) const {
    return firstChangedBar > 0 && liveStateMatches(series) && higherTimeframesHold(series);
}

void StudyManager::computeLive(const BarSeries& series, size_t firstChangedBar) {
    if (!canResume(series, firstChangedBar)) {
        computeAll(series, true);
        return;
    }
    Prepared& p = *m_prepared;
    // Bars past the old count were never computed. With 100 bars done and a first change reported
    // at 103, the pass must still start at 100.
    const size_t from = std::min(firstChangedBar, p.count);
    if (!p.htf.multiples.empty()) {
        // The higher-timeframe bars are refreshed before the studies that read them run. A slot
        // not yet resampled is left to runNode, which builds it whole.
        for (auto& [multiple, slot] : p.htf.multiples) {
            if (slot.resampled)
                resampleHigherTimeframeFrom(series, slot.plan, from, slot.bars);
        }
    }
    std::vector<GraphNode>& nodes = p.nodes;
    // Puts the nodes back as prepareGraph left them, so an error from the last pass does not
    // stick. The outputs are pointed at anew because adoptComputed can bring in state made for
    // another manager's instances.
    for (size_t i = 0; i < nodes.size(); ++i) {
        nodes[i].error = p.preparedErrors[i];
        nodes[i].failed = p.preparedFailed[i] != 0;
        nodes[i].ran = false;
        nodes[i].output = &instances[i].output;
    }
    for (size_t idx : p.order) {
        GraphNode& node = nodes[idx];
        if (!node.study)
            continue;
        StudyInstance& inst = instances[idx];
        // Edited inputs make the earlier values wrong too, so such a study starts from bar 0.
        size_t index = node.study->dirty ? 0 : from;
        // A source may have rewritten bars before the first changed one. If the change is at 500
        // and the source wrote from 480, the reader must start at 480 or it would keep values made
        // from old input.
        for (size_t u : node.upstream) {
            if (u != kNoNode && nodes[u].study)
                index = std::min(index, nodes[u].study->writtenFrom());
        }
        inst.graphError = node.error;
        runNode(node, nodes, series, p.htf, index);
        inst.label = node.label;
        inst.error = node.error;
    }
    // Moved forward only after the studies have run, since the start of this pass was derived from
    // the old count.
    p.count = series.count;
    ++m_livePasses;
}

// Rebuilds the list from a snapshot with the original ids, so results can be matched back. A type
// that cannot be created leaves an instance without a study, which holds its position for the
// pickers.
std::unique_ptr<StudyManager> StudyManager::fromConfig(const std::vector<StudyConfigItem>& config) {
    auto manager = std::make_unique<StudyManager>();
    for (const StudyConfigItem& item : config) {
        StudyInstance inst;
        inst.id = item.id;
        inst.visible = item.visible;
        inst.pane = item.pane;
        inst.study = createStudy(item.typeId);
        if (inst.study) {
            for (const auto& [key, value] : item.inputs)
                inst.study->inputValues[key] = value;
            inst.study->dirty = true;
            inst.label = inst.study->label();
            inst.inputsHash = studyInputsHash(*inst.study);
        }
        // Keeps the next id above those taken over, so a later add cannot repeat one.
        manager->nextId = std::max(manager->nextId, item.id + 1);
        manager->instances.push_back(std::move(inst));
    }
    return manager;
}

// Takes over what another manager computed if both still describe the same studies. The checks
// finish before the first move, so a refusal leaves both managers unchanged.
bool StudyManager::adoptComputed(StudyManager& computed) {
    if (computed.instances.size() != instances.size())
        return false;
    for (size_t i = 0; i < instances.size(); ++i) {
        const StudyInstance& mine = instances[i];
        const StudyInstance& theirs = computed.instances[i];
        // A differing hash means that the inputs were edited after the snapshot was taken, so the
        // outputs answer an old question.
        if (mine.id != theirs.id || bool(mine.study) != bool(theirs.study) || mine.inputsHash != theirs.inputsHash)
            return false;
        if (mine.study && std::strcmp(mine.study->typeId(), theirs.study->typeId()) != 0)
            return false;
    }
    for (size_t i = 0; i < instances.size(); ++i) {
        StudyInstance& mine = instances[i];
        StudyInstance& theirs = computed.instances[i];
        // The study comes along with its checkpoint and members, so live passes can continue from
        // it. The swap leaves the old study with the other manager. Pane and visibility are not
        // taken, so changes the user made meanwhile survive.
        std::swap(mine.study, theirs.study);
        mine.output = std::move(theirs.output);
        mine.label = std::move(theirs.label);
        mine.error = std::move(theirs.error);
        mine.graphError = std::move(theirs.graphError);
    }
    // The live state names the study objects, which came along; the outputs it points at are
    // re-pointed by every live pass.
    m_prepared = std::move(computed.m_prepared);
    // The other manager no longer holds the studies this state was built for, so it must not
    // resume from it.
    computed.invalidateLive();
    return true;
}

// Works only on objects it creates from the snapshot and touches no manager. The studies end with
// the call, so outputs, labels and errors come back but no checkpoints or bespoke members.
std::vector<StudyComputed> computeStudyOutputs(const std::vector<StudyConfigItem>& config, const BarSeries& series) {
    std::vector<std::unique_ptr<Study>> owned(config.size());
    // Sized once up front: the nodes keep pointers to the outputs in these records, which a
    // growing vector would move.
    std::vector<StudyComputed> records(config.size());
    std::vector<GraphNode> nodes(config.size());
    for (size_t i = 0; i < config.size(); ++i) {
        records[i].id = config[i].id;
        nodes[i].id = config[i].id;
        // Without a study the node has no output either, and runNode then tells its readers that
        // there is nothing to compute.
        owned[i] = createStudy(config[i].typeId);
        if (!owned[i])
            continue;
        for (const auto& [key, value] : config[i].inputs)
            owned[i]->inputValues[key] = value;
        owned[i]->dirty = true;
        nodes[i].study = owned[i].get();
        nodes[i].output = &records[i].output;
        nodes[i].requests = owned[i]->dependencies();
    }
    HtfCache cache;
    const std::vector<size_t> order = prepareGraph(nodes, series, cache);
    for (size_t idx : order) {
        GraphNode& node = nodes[idx];
        if (!node.study)
            continue;
        runNode(node, nodes, series, cache, 0);
        records[idx].label = node.label;
        records[idx].error = node.error;
    }
    std::vector<StudyComputed> results;
    // Entries without a study are dropped, so the results can be fewer than the items and must be
    // matched by id, not by index.
    for (size_t i = 0; i < config.size(); ++i) {
        if (owned[i])
            results.push_back(std::move(records[i]));
    }
    return results;
}

} // namespace quorvane::studies
