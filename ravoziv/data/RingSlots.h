// The slot array of a ring, allocated once at the slot's alignment. Slots of plain data are left
// as the allocator hands them out: the producer writes each before the consumer reads it, so
// nothing needs a value first, and a ring's pages are touched only as elements reach them. A
// 65,536-event lane that a feed of a few dozen prints a second fills slowly then costs the pages
// it has used, not 4 MiB of zeros written at construction.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <type_traits>
#include <utility>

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
    static constexpr bool kPlain =
        std::is_trivially_copyable_v<Slot> && std::is_trivially_destructible_v<Slot> && std::is_aggregate_v<Slot>;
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

// An array of 64-bit words that reads as zeros and holds memory only where it has been written,
// for a ring's bookkeeping of each slot. A large one is mapped straight from the system, whose
// fresh pages read as zero and are given memory when first touched, so a ring of a million slots
// used for a few events holds a page or two of it; filled at construction instead, it would hold
// all of them from the start. A small one is a zeroed block from the heap.
class ZeroedWords {
public:
    explicit ZeroedWords(size_t count);
    ~ZeroedWords();
    ZeroedWords(const ZeroedWords&) = delete;
    ZeroedWords& operator=(const ZeroedWords&) = delete;

    uint64_t* get() const noexcept { return m_words; }

private:
    uint64_t* m_words = nullptr;
    size_t m_bytes = 0;
    bool m_mapped = false;
};

// Thread storage read on a ring's every push. The rings' library is part of the program, never
// loaded into it later, so its thread storage lies at a fixed offset from the thread pointer and a
// read is one load. Built as position-independent code, as the project builds, a read of the
// default kind is compiled as a call into the C library. The linker may turn that call back into
// a load, but too late: the compiler has taken the call to clobber every floating-point register,
// so the caller's values held in them (a running sum, a price) go to memory around every push,
// and a compare-and-swap claim, which waits for every store before it, waits for those too.
#if defined(__ELF__)
#define QUORVANE_RING_THREAD_STORAGE [[gnu::tls_model("initial-exec")]]
#else
#define QUORVANE_RING_THREAD_STORAGE
#endif

// The calling thread's number for the rings that know their producers (MpmcDropRing compares it
// with its owner's): 0 until ringProducerToken first gives the thread one, then the same for the
// thread's life and never another thread's.
extern constinit thread_local uint64_t t_ringProducer QUORVANE_RING_THREAD_STORAGE;
uint64_t ringProducerToken() noexcept;

// Which ring the calling thread is pushing into as its owner (MpmcDropRing), 0 between such
// pushes: a word only that thread writes, on a line of its own, so a thread that finds it no
// longer owns a ring can take its own mark down without touching the mark of the thread that owns
// the ring now. A ring records its owner's word when the owner takes it, and a thread taking the
// ring back waits while that word names the ring. Given out with the thread's number by ringProducerToken (null until then); the
// words outlive their threads and go to later threads, so a ring may keep the word of an owner
// that has ended: a taker then waits at most for a push of whichever thread has the word now.
struct alignas(64) RingOwnerBusy {
    std::atomic<uint64_t> inRing{0};
    RingOwnerBusy* next = nullptr; // while not given out
};
extern constinit thread_local RingOwnerBusy* t_ringOwnerBusy QUORVANE_RING_THREAD_STORAGE;

// Makes every thread of the process pass a full memory barrier before it returns, the threads
// paying nothing until then: each thread's loads and stores on either side of the moment it is
// reached keep their order for the caller, so a store of the caller's before the call is seen by
// any load a thread makes after that moment, and a store a thread made before it is seen by the
// caller after the call. Only where processBarrierAvailable (Linux, a process that could register
// for the expedited barrier).
bool processBarrierAvailable() noexcept;
void processBarrier() noexcept;

// Spins while `busy()` holds, giving the processor away after the first few rounds: for a wait a
// few stores long unless the thread waited for was preempted.
template <typename Busy>
void spinWhile(Busy&& busy) noexcept {
    for (int round = 0; busy(); ++round)
        if (round >= 64)
            std::this_thread::yield();
}

// Which bytes of each 8-byte word of a T hold part of a member rather than padding, 0xFF for each
// such byte, where the type says so with a `static constexpr std::array<uint64_t, sizeof(T) / 8>
// valueBytes()`; every byte of any other type counts as value.
template <typename T>
constexpr uint64_t valueBytesOfWord(size_t word) noexcept {
    if constexpr (requires { T::valueBytes(); })
        return T::valueBytes()[word];
    else
        return ~uint64_t(0);
}

namespace ringslots_detail {
// One piece of `Piece`'s width through a register; the empty asm statement keeps the compiler
// from merging neighbouring pieces back into wider moves. It emits nothing.
template <typename Piece>
[[gnu::always_inline]] inline void copyPiece(unsigned char* to, const unsigned char* from) noexcept {
    Piece piece;
    std::memcpy(&piece, from, sizeof piece);
    asm("" : "+r"(piece));
    std::memcpy(to, &piece, sizeof piece);
}

// Whether byte `b` of a word whose member bytes are `kValueBytes` holds part of a member.
template <uint64_t kValueBytes>
constexpr bool isValueByte(size_t b) noexcept {
    return b < sizeof(uint64_t) && ((kValueBytes >> (8 * b)) & 0xFF) != 0;
}

// The member bytes of one 8-byte word whose other bytes are padding, from byte `kByte` on, each
// stretch of them in the widest aligned pieces it holds. Chosen while compiling, byte by byte: as
// a loop over the word's bytes the compiler keeps part of it as a loop, which tests and shifts for
// every byte of every event copied in.
template <uint64_t kValueBytes, size_t kByte = 0>
[[gnu::always_inline]] inline void copyValueBytes(unsigned char* to, const unsigned char* from) noexcept {
    constexpr auto isValue = isValueByte<kValueBytes>;
    if constexpr (kByte >= sizeof(uint64_t)) {
        return;
    } else if constexpr (!isValue(kByte)) {
        copyValueBytes<kValueBytes, kByte + 1>(to, from);
    } else if constexpr (kByte % 4 == 0 && isValue(kByte + 1) && isValue(kByte + 2) && isValue(kByte + 3)) {
        copyPiece<uint32_t>(to + kByte, from + kByte);
        copyValueBytes<kValueBytes, kByte + 4>(to, from);
    } else if constexpr (kByte % 2 == 0 && isValue(kByte + 1)) {
        copyPiece<uint16_t>(to + kByte, from + kByte);
        copyValueBytes<kValueBytes, kByte + 2>(to, from);
    } else {
        copyPiece<uint8_t>(to + kByte, from + kByte);
        copyValueBytes<kValueBytes, kByte + 1>(to, from);
    }
}
} // namespace ringslots_detail

// One word of an element: whole where all of it is members, else only the bytes that are.
template <uint64_t kValueBytes>
[[gnu::always_inline]] inline void copyWordIntoSlot(unsigned char* to, const unsigned char* from) noexcept {
    if constexpr (kValueBytes == ~uint64_t(0))
        ringslots_detail::copyPiece<uint64_t>(to, from);
    else if constexpr (kValueBytes != 0)
        ringslots_detail::copyValueBytes<kValueBytes>(to, from);
}

template <typename T, size_t... W>
[[gnu::always_inline]] inline void copyWordsIntoSlot(unsigned char* to, const unsigned char* from,
                                                     std::index_sequence<W...>) noexcept {
    (copyWordIntoSlot<valueBytesOfWord<T>(W)>(to + W * sizeof(uint64_t), from + W * sizeof(uint64_t)), ...);
}

// Copies an element the caller built into its slot one 64-bit word at a time. The caller has
// most often just written the element member by member, and a plain copy reads it back in
// 16-byte moves: each spans several of those stores, so it waits until they have reached the
// cache, a stall on every push. A word read takes each 8-byte member straight from the store
// that wrote it. A word that is partly padding is read only where it holds members: the caller
// never writes padding, so a read of the whole word would span a narrow member's store and
// bytes from the cache, and stall as the 16-byte moves do. The slot's padding keeps whatever it
// held, as padding may.
template <typename T>
[[gnu::always_inline]] inline void copyIntoSlot(T& slot, const T& value) noexcept {
    if constexpr (std::is_trivially_copyable_v<T> && sizeof(T) % sizeof(uint64_t) == 0 &&
                  alignof(T) >= alignof(uint64_t)) {
        const auto* from = reinterpret_cast<const unsigned char*>(&value);
        auto* to = reinterpret_cast<unsigned char*>(&slot);
        copyWordsIntoSlot<T>(to, from, std::make_index_sequence<sizeof(T) / sizeof(uint64_t)>{});
    } else {
        slot = value;
    }
}

// Copies a run of slots, `bytes` long, through the C library's block copy, which picks the
// processor's widest moves at run time. Where the compiler can bound the size (a run pop of at
// most 64 elements) it would expand the copy itself, as a string move of 8-byte words whatever
// the processor it runs on; the empty asm statement hides the size from it, so the copy stays a
// call. The statement emits nothing.
inline void copyRunBytes(void* to, const void* from, size_t bytes) noexcept {
    asm("" : "+r"(bytes));
    std::memcpy(to, from, bytes);
}

} // namespace quorvane
