// Last error, text hand-out and the boundary guard shared by every export.
#include "ffi_frame.h"

#include "quorvane_engine.h"
#include "quorvane/engine/utf8.h"

#include <cstring>
#include <new>
#include <stdexcept>

namespace quorvane_engine_ffi::frame {

namespace {

// The slot owns its text on the engine heap; an empty slot reads as "".
struct LastError {
    char* text = nullptr;
    ~LastError() { quorvane_engine_core::mem::deallocate(text); }
};
// Each thread has its own slot, so a failure must be read on the thread that made the failing
// call.
thread_local LastError t_last_error;

// Allocates one byte more than the text for the terminator. An embedded NUL would end the text
// early for a C reader, so the three bytes a, NUL, b become "a?b" in four bytes.
char* copy_without_nul(std::string_view text) noexcept {
    auto* p = static_cast<char*>(quorvane_engine_core::mem::allocate(text.size() + 1));
    if (!p)
        return nullptr;
    for (std::size_t i = 0; i < text.size(); ++i)
        p[i] = text[i] == '\0' ? '?' : text[i];
    p[text.size()] = '\0';
    return p;
}

} // namespace

void set_last_error(std::string_view text) {
    // The copy is made before the old text is freed, so the argument may point into the current
    // last error.
    char* copy = copy_without_nul(text);
    if (!copy) {
        // Out of memory: keep a fixed text rather than a stale one.
        static constexpr std::string_view oom = "engine: out of memory while storing an error";
        // Freeing the old text first gives the heap room for the fixed one. If that copy fails
        // too, the slot stays null and reads as "".
        quorvane_engine_core::mem::deallocate(t_last_error.text);
        t_last_error.text = nullptr;
        copy = copy_without_nul(oom);
    } else {
        quorvane_engine_core::mem::deallocate(t_last_error.text);
    }
    t_last_error.text = copy;
}

void clear_last_error() noexcept {
    quorvane_engine_core::mem::deallocate(t_last_error.text);
    // Without the reset, the next store or the thread's end would free the same text twice.
    t_last_error.text = nullptr;
}

// A null pointer with length 0 passes as an empty text, while null with length 5 is refused.
// Success leaves the last error as it was.
std::int32_t check_text_arg(std::string_view call, const char* data, std::size_t len) {
    if (!data && len) {
        set_last_error(std::string(call) + ": null text pointer with non-zero length");
        return QUORVANE_NULL_POINTER;
    }
    if (len && !is_utf8(data, len)) {
        set_last_error(std::string(call) + ": text is not valid UTF-8");
        return QUORVANE_INVALID_UTF8;
    }
    return QUORVANE_OK;
}

// The pointer is borrowed from the slot: the next store or clear on this thread, or the thread's
// end, invalidates it.
const char* last_error() noexcept { return t_last_error.text ? t_last_error.text : ""; }

char* hand_out_text(std::string_view text) noexcept { return copy_without_nul(text); }

void free_text(char* text) noexcept { quorvane_engine_core::mem::deallocate(text); }

void copy_fixed_text(char* dst, std::size_t width, std::string_view src) noexcept {
    if (!dst || width == 0)
        return;
    // With width 8, a 10-byte source gives n = 7 and one NUL, and a 3-byte source gives n = 3 and
    // five NULs. The cut counts bytes, so it can split a multi-byte character.
    const std::size_t n = src.size() < width - 1 ? src.size() : width - 1;
    std::memcpy(dst, src.data(), n);
    std::memset(dst + n, 0, width - n);
}

bool is_utf8(const char* data, std::size_t size) noexcept { return quorvane_engine_core::is_valid_utf8(data, size); }

// The view borrows the caller's text and excludes the terminator. An empty text yields an empty
// view, not nullopt.
std::optional<std::string_view> c_text(const char* text) noexcept {
    if (!text)
        return std::nullopt;
    const std::string_view v(text);
    if (!is_utf8(v.data(), v.size()))
        return std::nullopt;
    return v;
}

void free_array(void* p) noexcept { quorvane_engine_core::mem::deallocate(p); }

// Returns nullptr so that a body returning a pointer can store the reason and leave in one
// statement, as in return fail("...").
std::nullptr_t Failure::operator()(std::string_view text) const {
    std::string s;
    s.reserve(module_.size() + 2 + text.size());
    s.append(module_).append(": ").append(text);
    set_last_error(s);
    return nullptr;
}

std::nullptr_t Failure::json(const quorvane_engine_core::json::Error& error) const {
    return (*this)("JSON parse failed: " + error.description);
}

std::string describe_exception(std::exception_ptr e) noexcept {
    // The outer try covers building the description itself: if that allocation throws, the empty
    // string is returned, where an escaping exception would end the process because of noexcept.
    try {
        try {
            std::rethrow_exception(e);
        } catch (const std::bad_alloc&) {
            return "out of memory";
        } catch (const std::exception& ex) {
            const char* w = ex.what();
            return (w && *w) ? std::string(w) : std::string("internal failure without a description");
        } catch (...) {
            return "internal failure without a description";
        }
    } catch (...) {
        return {};
    }
}

} // namespace quorvane_engine_ffi::frame

// ---- Exported frame functions ---------------------------------------------------------

extern "C" {

const uint32_t QUORVANE_FFI_ABI_VERSION = 1;

const char* quorvane_last_error_message(void) { return quorvane_engine_ffi::frame::last_error(); }

void quorvane_free_string(char* text) { quorvane_engine_ffi::frame::free_text(text); }

const char* quorvane_get_engine_version(void) {
    // Built once on the first call; later calls return the same pointer. The text belongs to the
    // static string, so callers must not pass it to quorvane_free_string.
    static const char* const version = [] {
        static const std::string v = "6.OF.2.5l1020";
        return v.c_str();
    }();
    return version;
}

void quorvane_heap_settle_after_start(void) { quorvane_engine_core::mem::settle_after_start(); }
int64_t quorvane_heap_freed_pages_delay_ms(void) { return quorvane_engine_core::mem::freed_pages_delay_ms(); }

} // extern "C"
