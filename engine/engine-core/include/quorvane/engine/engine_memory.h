// The engine's allocator: every block the engine hands across its C interface, and the
// scratch of its computations, comes from here. mimalloc in ordinary builds; the system
// allocator in sanitizer builds so that leak and address checks see engine memory too.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace quorvane_engine_core::mem {

void* allocate(std::size_t bytes) noexcept; // null on exhaustion
void* allocate_zeroed(std::size_t count, std::size_t size) noexcept;
void deallocate(void* p) noexcept;   // null is ignored
const char* backend_name() noexcept; // "mimalloc" or "system"
// The start holds freed pages a moment for reuse; once it has come to rest, what any thread
// frees goes back to the system at once (see engine_memory.cpp).
void settle_after_start() noexcept;
long freed_pages_delay_ms() noexcept; // what a freed page waits before it goes back

// Standard allocator over the engine heap, for containers that engine results own.
template <class T>
struct Allocator {
    using value_type = T;
    Allocator() noexcept = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        void* p = mem::allocate(n * sizeof(T));
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { mem::deallocate(p); }
    template <class U>
    bool operator==(const Allocator<U>&) const noexcept {
        return true;
    }
};

// An engine-owned object on the engine heap; pairs with destroy().
template <class T, class... Args>
T* create(Args&&... args) {
    void* p = allocate(sizeof(T));
    if (!p)
        throw std::bad_alloc();
    try {
        return new (p) T(std::forward<Args>(args)...);
    } catch (...) {
        deallocate(p);
        throw;
    }
}

template <class T>
void destroy(T* p) noexcept {
    if (p) {
        p->~T();
        deallocate(p);
    }
}

} // namespace quorvane_engine_core::mem
