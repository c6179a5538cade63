// Engine heap backend selection (see engine_memory.h).
#include "quorvane/engine/engine_memory.h"

#include <cstdlib>

#if QUORVANE_ENGINE_MIMALLOC
#include <mimalloc.h>
#endif

namespace quorvane_engine_core::mem {

#if QUORVANE_ENGINE_MIMALLOC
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
