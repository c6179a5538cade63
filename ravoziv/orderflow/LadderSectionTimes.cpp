// The ladder's section timer and its summary line.
#include "orderflow/LadderSectionTimes.h"

#include <QElapsedTimer>

#include "core/numtext.h"

namespace quorvane {

namespace {

int64_t steadyNs() {
    // Started by the first call, so a value means something only as a difference of two.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.nsecsElapsed();
}

} // namespace

LadderSectionTimes::Scope::Scope(LadderSectionTimes* times, int section)
    : m_times(times), m_section(section), m_startNs(times ? steadyNs() : 0) {}

LadderSectionTimes::Scope::~Scope() {
    // A section outside 0..7 is dropped rather than written past the arrays. The totals are
    // written here, so `times` must outlive the scope.
    if (!m_times || m_section < 0 || m_section >= kSections)
        return;
    m_times->m_totalNs[size_t(m_section)] += steadyNs() - m_startNs;
    m_times->m_counts[size_t(m_section)] += 1;
}

QString LadderSectionTimes::summary() const {
    // Indexed by section, so the order must match the numbers passed to Scope.
    static constexpr const char* kName[kSections] = {"prologue", "body",    "overlay", "gutter",
                                                     "fpband",   "rowloop", "tsmeter", "TOTAL"};
    QString out;
    for (size_t i = 0; i < size_t(kSections); ++i) {
        // Skipping sections that never ran also avoids dividing by zero below.
        if (m_counts[i] == 0)
            continue;
        // Two spans totalling 3,000,000 ns read as 1.500ms/2.
        const double meanMs = double(m_totalNs[i]) / 1000000.0 / double(m_counts[i]);
        out += QStringLiteral("%1=%2ms/%3 ")
                   .arg(QLatin1String(kName[i]))
                   .arg(numtext::number(meanMs, 'f', 3))
                   .arg(m_counts[i]);
    }
    return out.trimmed();
}

} // namespace quorvane
