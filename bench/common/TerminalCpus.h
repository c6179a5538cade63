// The processors a benchmark keeps the terminal it starts on (--cpus=0,1), as the two-core
// figures are taken.
#pragma once

#include <QByteArray>
#include <QProcess>

#include <utility>
#include <vector>

#include <sched.h>

namespace quorvane::bench {

// The numbers of a comma-separated list; a part that is not a number is passed over.
inline std::vector<int> parseCpus(const char* list) {
    std::vector<int> cpus;
    for (const QByteArray& part : QByteArray(list).split(','))
        if (bool ok = false; part.toInt(&ok), ok)
            cpus.push_back(part.toInt());
    return cpus;
}

// The program the process starts runs on those processors only; with none, wherever the system
// puts it.
inline void keepChildOn(QProcess& process, std::vector<int> cpus) {
    process.setChildProcessModifier([cpus = std::move(cpus)] {
        if (cpus.empty())
            return;
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int c : cpus)
            CPU_SET(c, &set);
        sched_setaffinity(0, sizeof(set), &set);
    });
}

} // namespace quorvane::bench
