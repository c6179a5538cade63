// Intrusive reference counting for the canvas layer's shared objects (typefaces, blobs,
// images, surfaces, effects). Counting is atomic so objects may be shared across the
// rasterising threads; `sk_sp` is the owning handle the drawing code passes around.
#pragma once

#include <atomic>
#include <cstddef>
#include <utility>

// The object starts with one reference, held by whoever created it, and deletes itself when the
// last is given up. It must therefore come from new once references are counted.
class SkRefCnt {
public:
    SkRefCnt() = default;
    SkRefCnt(const SkRefCnt&) = delete;
    SkRefCnt& operator=(const SkRefCnt&) = delete;
    virtual ~SkRefCnt() = default;

    // Relaxed order is enough, since the caller already has a reference keeping the object alive.
    void ref() const { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void unref() const {
        // fetch_sub returns the count before the decrement, so 1 means this was the last
        // reference. Acquire-release order makes other threads' earlier work on the object visible
        // before it is deleted.
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    bool unique() const { return m_refs.load(std::memory_order_acquire) == 1; }

private:
    // Mutable so that holders of a const object can still share it.
    mutable std::atomic<int> m_refs{1};
};

// Each non-null handle accounts for one reference: copying adds one, moving hands it over and
// leaves the source null, and destruction gives it up.
template <typename T>
class sk_sp {
public:
    using element_type = T;

    constexpr sk_sp() noexcept = default;
    constexpr sk_sp(std::nullptr_t) noexcept {}
    // Adopts the reference the caller holds.
    explicit sk_sp(T* adopted) noexcept : m_ptr(adopted) {}
    sk_sp(const sk_sp& other) noexcept : m_ptr(other.m_ptr) { refIf(); }
    template <typename U>
    sk_sp(const sk_sp<U>& other) noexcept : m_ptr(other.get()) {
        refIf();
    }
    sk_sp(sk_sp&& other) noexcept : m_ptr(other.release()) {}
    template <typename U>
    sk_sp(sk_sp<U>&& other) noexcept : m_ptr(other.release()) {}
    ~sk_sp() { unrefIf(); }

    sk_sp& operator=(std::nullptr_t) noexcept {
        reset();
        return *this;
    }
    sk_sp& operator=(const sk_sp& other) noexcept {
        // The new reference is taken before reset drops the old one, so the incoming object
        // survives even if the old object was what kept it alive.
        if (this != &other)
            reset(other.m_ptr ? (other.m_ptr->ref(), other.m_ptr) : nullptr);
        return *this;
    }
    sk_sp& operator=(sk_sp&& other) noexcept {
        if (this != &other)
            reset(other.release());
        return *this;
    }

    T* get() const noexcept { return m_ptr; }
    T* operator->() const noexcept { return m_ptr; }
    T& operator*() const noexcept { return *m_ptr; }
    explicit operator bool() const noexcept { return m_ptr != nullptr; }

    // Takes over the caller's reference without adding one. The new pointer is stored before the
    // old object is released, so a destructor that reaches this handle does not find the dying
    // object.
    void reset(T* adopted = nullptr) noexcept {
        T* old = std::exchange(m_ptr, adopted);
        if (old)
            old->unref();
    }
    // The caller now owes the unref, or must pass the pointer to another handle.
    [[nodiscard]] T* release() noexcept { return std::exchange(m_ptr, nullptr); }
    void swap(sk_sp& other) noexcept { std::swap(m_ptr, other.m_ptr); }

    friend bool operator==(const sk_sp& a, const sk_sp& b) noexcept { return a.m_ptr == b.m_ptr; }
    friend bool operator==(const sk_sp& a, std::nullptr_t) noexcept { return a.m_ptr == nullptr; }

private:
    void refIf() const noexcept {
        if (m_ptr)
            m_ptr->ref();
    }
    void unrefIf() noexcept {
        if (m_ptr)
            m_ptr->unref();
    }
    T* m_ptr = nullptr;
};

template <typename T, typename... Args>
sk_sp<T> sk_make_sp(Args&&... args) {
    // The new object's initial count of 1 becomes the handle's own, so no ref call is needed.
    return sk_sp<T>(new T(std::forward<Args>(args)...));
}

// A new reference to an object the caller does not own.
template <typename T>
sk_sp<T> sk_ref_sp(T* obj) {
    // The added reference belongs to the new handle, leaving the caller's untouched; null gives a
    // null handle.
    if (obj)
        obj->ref();
    return sk_sp<T>(obj);
}
