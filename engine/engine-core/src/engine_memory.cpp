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
// cost one madvise per freed span. A MIMALLOC_DECOMMIT_DELAY (or the older MIMALLOC_RESET_DELAY)
// in the environment still decides.
const bool g_freedPagesGoBack = [] {
    if (!std::getenv("MIMALLOC_DECOMMIT_DELAY") && !std::getenv("MIMALLOC_RESET_DELAY"))
        mi_option_set(mi_option_decommit_delay, 0);
    return true;
}();

} // namespace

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
#endif

} // namespace quorvane_engine_core::mem
