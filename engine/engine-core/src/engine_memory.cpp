// Engine heap backend selection (see engine_memory.h).
#include "quorvane/engine/engine_memory.h"

#include <cstdlib>

#if QUORVANE_ENGINE_MIMALLOC
#include <mimalloc.h>
#endif

namespace quorvane_engine_core::mem {

#if QUORVANE_ENGINE_MIMALLOC
namespace {

// Linked in, mimalloc is the heap of the whole process, not of the engine alone. By default it
// gives freed pages back to the system only after a delay, and only when the thread that freed
// them allocates or frees again: a thread that parses a reply or a chart history and then waits
// kept those pages resident for good (17 MB of a desk sitting idle). Given back at once, they
// cost one madvise per freed span, and a page fault when the span is used again: while the
// desk is built, which frees and allocates in bursts, that more than doubled the start's faults.
// So the start holds freed pages a moment and settle_after_start() sets the delay back to 0.
// A MIMALLOC_DECOMMIT_DELAY (or the older MIMALLOC_RESET_DELAY) in the environment still decides.
constexpr long kStartDelayMs = 25;

bool delayFromEnvironment() {
    return std::getenv("MIMALLOC_DECOMMIT_DELAY") || std::getenv("MIMALLOC_RESET_DELAY");
}

const bool g_startHoldsFreedPages = [] {
    if (!delayFromEnvironment())
        mi_option_set(mi_option_decommit_delay, kStartDelayMs);
    return true;
}();

} // namespace

void settle_after_start() noexcept {
    if (!delayFromEnvironment())
        mi_option_set(mi_option_decommit_delay, 0);
    // The calling thread's pages still waiting out the start's delay go now.
    mi_collect(false);
}
long freed_pages_delay_ms() noexcept { return mi_option_get(mi_option_decommit_delay); }

void* allocate(std::size_t bytes) noexcept { return mi_malloc(bytes ? bytes : 1); }
void* allocate_zeroed(std::size_t count, std::size_t size) noexcept {
    return mi_calloc(count ? count : 1, size ? size : 1);
}
void deallocate(void* p) noexcept { mi_free(p); }
const char* backend_name() noexcept { return "mimalloc"; }
#else
void* allocate(std::size_t bytes) noexcept { return std::malloc(bytes ? bytes : 1); }
void* allocate_zeroed(std::size_t count, std::size_t size) noexcept {
    return std::calloc(count ? count : 1, size ? size : 1);
}
void deallocate(void* p) noexcept { std::free(p); }
const char* backend_name() noexcept { return "system"; }
void settle_after_start() noexcept {}
long freed_pages_delay_ms() noexcept { return 0; }
#endif

} // namespace quorvane_engine_core::mem
