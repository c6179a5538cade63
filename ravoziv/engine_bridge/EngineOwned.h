// The one pointer a workspace or order-result handle holds: engine-owned, move-only, and
// released exactly once through the engine's free function for its kind.
#pragma once

#include <utility>

namespace quorvane {

template <class T, void (*Free)(T*)>
class EngineOwned {
public:
    EngineOwned() = default;
    explicit EngineOwned(T* p) noexcept : p_(p) {}
    EngineOwned(const EngineOwned&) = delete;
    EngineOwned& operator=(const EngineOwned&) = delete;
    EngineOwned(EngineOwned&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    EngineOwned& operator=(EngineOwned&& o) noexcept {
        if (this != &o) {
            reset();
            p_ = std::exchange(o.p_, nullptr);
        }
        return *this;
    }
    ~EngineOwned() { reset(); }

    T* get() const noexcept { return p_; }
    void reset() noexcept {
        if (p_)
            Free(std::exchange(p_, nullptr));
    }

private:
    T* p_ = nullptr;
};

} // namespace quorvane
