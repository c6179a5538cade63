// Where a ladder's frame spends its time, section by section, while profiling is on
// (QUORVANE_DOMPROF): each Scope adds its span to its section's total.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace quorvane {

class LadderSectionTimes {
public:
    // The sections of the scene, in the order the summary lists them.
    static constexpr int kSections = 8;

    // Times the enclosing block into `section` of `times`; with null times it does nothing.
    class Scope {
    public:
        Scope(LadderSectionTimes* times, int section);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        LadderSectionTimes* m_times;
        int m_section;
        int64_t m_startNs;
    };

    // "name=mean ms/count" for each section that ran.
    QString summary() const;

private:
    std::array<int64_t, kSections> m_totalNs{};
    std::array<uint64_t, kSections> m_counts{};
};

} // namespace quorvane
