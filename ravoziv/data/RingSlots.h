// The slot array of a ring, allocated once at the slot's alignment. Slots of plain data are left
// as the allocator hands them out: the producer writes each before the consumer reads it, so
// nothing needs a value first, and a ring's pages are touched only as elements reach them. A
// 65,536-event lane that a feed of a few dozen prints a second fills slowly then costs the pages
// it has used, not 4 MiB of zeros written at construction.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

namespace quorvane {

template <typename Slot>
class RingSlots {
public:
    explicit RingSlots(size_t count) : m_slots(make(count)) {}

    Slot* get() const noexcept { return m_slots.get(); }
    Slot& operator[](size_t i) const noexcept { return m_slots.get()[i]; }

private:
    // A plain slot (an aggregate of trivially copyable members) begins its life in the storage
    // as it is; any other kind is constructed, one by one.
    static constexpr bool kPlain = std::is_trivially_copyable_v<Slot> && std::is_trivially_destructible_v<Slot> &&
                                   std::is_aggregate_v<Slot>;
    static constexpr std::align_val_t kAlign{alignof(Slot)};

    struct Free {
        void operator()(Slot* p) const noexcept {
            if constexpr (kPlain)
                ::operator delete[](p, kAlign);
            else
                delete[] p;
        }
    };

    static Slot* make(size_t count) {
        if constexpr (kPlain)
            return static_cast<Slot*>(::operator new[](count * sizeof(Slot), kAlign));
        else
            return new Slot[count];
    }

    std::unique_ptr<Slot, Free> m_slots;
};

} // namespace quorvane
