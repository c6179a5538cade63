// The abstract base every study type implements: identity, declared inputs, the values
// they hold, and one computation that turns a bar series into drawable output.
#pragma once

#include "studies/StudyTypes.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace quorvane::studies {

class Study {
public:
    Study() = default;
    Study(const Study&) = delete;
    Study& operator=(const Study&) = delete;
    virtual ~Study();

    virtual const char* typeId() const = 0;
    virtual const char* displayName() const = 0;
    virtual int defaultTarget() const = 0;
    virtual bool hasBespokeMembers() const { return false; }
    virtual bool bespokeMembersReady() const { return true; }
    // Forgets the members a bespoke study computed, when the chart installs results
    // computed elsewhere: those came from other study objects and left these stale.
    virtual void clearBespokeMembers() {}
    virtual std::vector<InputSpec> inputs() const = 0;
    virtual int htfMultiple() const { return 0; }
    virtual std::vector<DependencyRequest> dependencies() const { return {}; }
    // `index` is the first bar that changed since this object's previous computation on
    // this output; 0 asks for a full pass. Studies that cannot resume treat every index as 0.
    virtual void compute(const BarSeries& series, size_t index, StudyOutput& out) = 0;
    virtual std::string label() const;
    // True when `compute` honours a non-zero index. Plug-in studies keep the default and
    // are always handed 0.
    virtual bool resumable() const { return false; }

    InputValue input(const std::string& key) const;
    void initDefaults();

    // The first bar the last `compute` rewrote (0 after a full pass). Readers of this
    // study's lines start from here at the latest.
    size_t writtenFrom() const { return m_writtenFrom; }
    // Forgets the saved running state, so the next computation is a full pass.
    void dropCheckpoint() { m_checkpointBar = kNoCheckpoint; }
    bool hasCheckpoint() const { return m_checkpointBar != kNoCheckpoint; }

    std::unordered_map<std::string, InputValue> inputValues;
    bool dirty = true;

protected:
    static constexpr size_t kNoCheckpoint = static_cast<size_t>(-1);

    // Number of closed bars: the forming last bar never enters a checkpoint.
    static size_t closedCount(const BarSeries& s) { return s.lastBarClosed ? s.count : (s.count ? s.count - 1 : 0); }

    // Decides where a resumable computation starts. Resuming needs a saved state strictly
    // before the first changed bar and `out` still holding `lines` subgraphs that cover the
    // bars up to that state; anything else is a full pass from bar 0, which drops the
    // levels and the fixed range. The first `lines` subgraphs of `out` are sized to the
    // series and their values from the start on set to NaN; the study then sets names,
    // styles and levels itself.
    size_t beginPass(const BarSeries& s, size_t index, StudyOutput& out, size_t lines);
    // Remembers that the running state after bar `bar` was saved.
    void markCheckpoint(size_t bar) { m_checkpointBar = bar; }
    // Called after each bar of a pass: at the last closed bar the running state is saved, so a
    // revision of the forming bar resumes from there and never from a state that saw it.
    template <class State>
    void keepCheckpoint(size_t bar, size_t closed, State& saved, const State& running) {
        if (bar + 1 == closed) {
            saved = running;
            markCheckpoint(bar);
        }
    }
    size_t checkpointBar() const { return m_checkpointBar; }
    void setWrittenFrom(size_t bar) { m_writtenFrom = bar; }

private:
    size_t m_checkpointBar = kNoCheckpoint;
    size_t m_writtenFrom = 0;
};

} // namespace quorvane::studies
