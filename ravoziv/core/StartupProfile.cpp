// Steps nest through a per-thread stack: a step's self time is its total less its children's.
#include "core/StartupProfile.h"

#include <chrono>
#include <vector>

#include "core/Logging.h"

namespace quorvane::startupprofile {

namespace {

struct Frame {
    std::string path;
    std::chrono::steady_clock::time_point start;
    double childrenMs = 0;
};

// A step started on another thread begins a path of its own, since each thread has its own stack.
std::vector<Frame>& frames() {
    thread_local std::vector<Frame> stack;
    return stack;
}

} // namespace

Scope::Scope(std::string_view table, std::string_view step) {
    if (!isLevelEnabled(LogLevel::Debug) || !isLoggingReady())
        return;
    // Kept so the destructor pops only what was pushed here, even when the log level changes while
    // the step runs.
    m_active = true;
    std::vector<Frame>& stack = frames();
    std::string path = stack.empty() ? std::string() : stack.back().path + '/';
    path.append(table).append(1, '.').append(step);
    stack.push_back({std::move(path), std::chrono::steady_clock::now(), 0});
}

Scope::~Scope() {
    if (!m_active)
        return;
    std::vector<Frame>& stack = frames();
    const Frame frame = std::move(stack.back());
    stack.pop_back();
    const double totalMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - frame.start).count();
    // The whole time is charged to the direct parent: a 10 ms step holding children of 4 and 3 ms
    // logs 3 ms self, and its own parent is charged 10.
    if (!stack.empty())
        stack.back().childrenMs += totalMs;
    logFormatted(LogLevel::Debug, "Startup step: {} {:.2f} ms (self {:.2f} ms)", frame.path, totalMs,
                 totalMs - frame.childrenMs);
}

} // namespace quorvane::startupprofile
