// The studies of one chart: instances with ids, inputs and editor rows, the draw lists,
// configuration snapshots for worker computations, and the computation in dependency
// order, either in full or resumed from the first changed bar on live updates.
#pragma once

#include "studies/HtfBars.h"
#include "studies/StudyTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quorvane::studies {

class Study;

struct StudyInstance {
    uint64_t id = 0;
    std::unique_ptr<Study> study;
    StudyOutput output;
    std::string label;
    bool visible = true;
    int32_t pane = 0;
    double paneWeight = 1.0;
    uint64_t inputsHash = 0;
    std::string error;
    std::string graphError;
};

struct InputRow {
    InputSpec spec;
    InputValue value;
};

struct StudyConfigItem {
    uint64_t id = 0;
    std::string typeId;
    std::vector<std::pair<std::string, InputValue>> inputs;
    bool visible = true;
    int32_t pane = 0;
};

struct StudyComputed {
    uint64_t id = 0;
    StudyOutput output;
    std::string label;
    std::string error;
};

// One multiple's plan and resampled bars, shared by the studies that ask for it.
struct HtfSlot {
    HtfPlan plan;
    HtfBars bars;
    bool resampled = false;
};

struct HtfCache {
    std::map<int, HtfSlot> multiples; // by multiple ("slots" is a Qt keyword)
    int64_t baseStep = -1;
};

// 64-bit FNV-1a over the declared inputs' keys and current values.
uint64_t studyInputsHash(const Study& study);

class StudyManager {
public:
    StudyManager();
    ~StudyManager();
    StudyManager(const StudyManager&) = delete;
    StudyManager& operator=(const StudyManager&) = delete;

    uint64_t add(const std::string& typeId);
    // Removes the instance; study pickers of the others that named its position read
    // "none" afterwards and those naming a later position follow it down by one.
    void remove(uint64_t id);
    // A fresh study of the instance's type (its plug-in loaded anew) under a new id, in the same
    // place in the list with the same pane, visibility and weight, so the studies that read it
    // by its position keep reading it. The inputs start at the new build's defaults. Returns
    // the new id, or 0 (nothing changed) when the type can no longer be created.
    uint64_t renew(uint64_t id);
    void clear();
    StudyInstance* find(uint64_t id);
    const StudyInstance* find(uint64_t id) const;
    std::vector<InputRow> inputRows(uint64_t id) const;
    void setInput(uint64_t id, const std::string& key, InputValue value);
    std::vector<const StudyInstance*> overlays() const;
    std::vector<const StudyInstance*> subpanes() const;
    std::vector<StudyConfigItem> snapshotConfig() const;
    void applyComputedOutputs(std::vector<StudyComputed>& results);

    void computeAll(const BarSeries& series, bool force);
    void computeChromeMembers(const BarSeries& series);
    // Live update: the bars before `firstChangedBar` are the ones of the previous
    // computation. Each study resumes from its last closed bar; anything that cannot be
    // resumed (a changed list or input, a replaced or prepended series, a change before a
    // checkpoint) falls back to a full pass. The values equal those of `computeAll`.
    void computeLive(const BarSeries& series, size_t firstChangedBar);
    // Whether `computeLive` with these arguments resumes from the checkpoints rather than
    // falling back to a full pass of the whole list.
    bool canResume(const BarSeries& series, size_t firstChangedBar) const;

    // A manager holding the studies of a configuration snapshot under the snapshot's ids, for
    // a worker to compute with objects of its own.
    static std::unique_ptr<StudyManager> fromConfig(const std::vector<StudyConfigItem>& config);
    // Takes over from `computed` (built by `fromConfig` from this manager's snapshot and
    // computed since) its study objects with their members and running state, their outputs,
    // labels and errors, and what its last full pass left for live passes. The chart keeps
    // visibility, panes and weights. False, with nothing changed on either side, when the two
    // lists no longer hold the same studies with the same inputs.
    bool adoptComputed(StudyManager& computed);

    std::vector<StudyInstance> instances;
    uint64_t nextId = 1;

    // Counts of the passes run, so callers and tests can tell a resumed update from a
    // full one.
    uint64_t fullPasses() const { return m_fullPasses; }
    uint64_t livePasses() const { return m_livePasses; }

private:
    struct Prepared;
    void invalidateLive();
    bool liveStateMatches(const BarSeries& series) const;
    bool higherTimeframesHold(const BarSeries& series) const;

    std::unique_ptr<Prepared> m_prepared;
    uint64_t m_fullPasses = 0;
    uint64_t m_livePasses = 0;
};

// Computes a configuration snapshot with study objects of its own; safe on any thread.
std::vector<StudyComputed> computeStudyOutputs(const std::vector<StudyConfigItem>& config, const BarSeries& series);

} // namespace quorvane::studies
