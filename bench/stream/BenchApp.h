// The Qt application object the stream benchmarks need for their timers and sockets.
#pragma once

#include <QCoreApplication>

namespace quorvane::bench {

inline QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "bench_stream";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv); // lives for the process
    return *QCoreApplication::instance();
}

} // namespace quorvane::bench
