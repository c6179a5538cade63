// The workspace build pool on its own threads for one test, as a trader's window has it: on
// the offscreen platform the tests run on, the pool runs its jobs inline on the caller's thread.
#pragma once

#include "data/WorkspaceBuildService.h"

namespace quorvane::testkit {

struct BuildPoolThreads {
    bool wasInline = WorkspaceBuildService::instance().isInline();
    BuildPoolThreads() { WorkspaceBuildService::instance().setInlineModeForTest(false); }
    ~BuildPoolThreads() { WorkspaceBuildService::instance().setInlineModeForTest(wasInline); }
    BuildPoolThreads(const BuildPoolThreads&) = delete;
    BuildPoolThreads& operator=(const BuildPoolThreads&) = delete;
};

} // namespace quorvane::testkit
