// Base behaviour of studies: input lookup with declared defaults, the default legend
// label, and the bookkeeping that lets a study resume from its last closed bar.
#include "studies/Study.h"

#include <algorithm>

namespace quorvane::studies {

Study::~Study() = default;

InputValue Study::input(const std::string& key) const {
    if (const auto it = inputValues.find(key); it != inputValues.end())
        return it->second;
    for (const InputSpec& spec : inputs()) {
        if (spec.key == key)
            return spec.defaultValue;
    }
    return {};
}

void Study::initDefaults() {
    for (const InputSpec& spec : inputs())
        inputValues.try_emplace(spec.key, spec.defaultValue);
    dirty = true;
}

std::string Study::label() const {
    std::string text = displayName();
    for (const InputSpec& spec : inputs()) {
        if (spec.defaultValue.kind == InputKind::Int)
            return text + "(" + std::to_string(input(spec.key).intValue) + ")";
    }
    return text;
}

size_t Study::beginPass(const BarSeries& s, size_t index, StudyOutput& out, size_t lines) {
    bool resume = index > 0 && m_checkpointBar != kNoCheckpoint && m_checkpointBar < index &&
                  m_checkpointBar < s.count && out.subgraphs.size() == lines;
    for (size_t k = 0; resume && k < lines; ++k)
        resume = out.subgraphs[k].values.size() > m_checkpointBar;
    const size_t start = resume ? m_checkpointBar + 1 : 0;
    if (!resume) {
        // Lines of the right count keep their storage: refilling them is cheaper than
        // fresh pages for every full pass over a long history.
        m_checkpointBar = kNoCheckpoint;
        out.levels.clear();
        out.fixedRange = false;
        out.subgraphs.resize(lines);
    }
    for (size_t k = 0; k < lines; ++k) {
        std::vector<double>& v = out.subgraphs[k].values;
        v.resize(s.count);
        std::fill(v.begin() + static_cast<std::ptrdiff_t>(std::min(start, s.count)), v.end(), kNoValue);
    }
    m_writtenFrom = start;
    return start;
}

} // namespace quorvane::studies
