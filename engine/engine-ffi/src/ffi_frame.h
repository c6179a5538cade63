// What every exported engine function shares: the per-thread last error, texts handed to
// the caller, fixed-width text fields, argument checks and the guard that keeps internal
// failures inside the engine. Workspace exports all begin with the same prologue:
//
//     extern "C" QuorvaneFooV2Workspace* quorvane_foo_v2_compute_workspace_from_json(const char* json) {
//         const auto body = [&](frame::Failure& fail, frame::Texts<1> t) -> QuorvaneFooV2Workspace* {
//             FooJsonRoot root;                                 // t[0]: checked, UTF-8
//             if (!fail.read_json(t[0], root)) return nullptr;  // "foo_v2: JSON parse failed: ..."
//             return frame::build<FooHandle>(frame::destroy<FooHandle>, [&](FooHandle& h) { ... });
//         };
//         // "foo_v2: foo_json pointer is null or not UTF-8" when null or not UTF-8
//         return frame::workspace("foo_v2", {{"foo_json", json}}, body);
//     }
#pragma once

#include "quorvane/engine/engine_memory.h"
#include "quorvane/engine/json_reader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace quorvane_engine_ffi::frame {

using quorvane_engine_core::mem::create;
using quorvane_engine_core::mem::destroy;

// Stores `text` as the calling thread's last error (NUL bytes become '?').
void set_last_error(std::string_view text);
// Empties the calling thread's last error: only for a null result that is not a failure,
// so that no earlier text is mistaken for its reason.
void clear_last_error() noexcept;
// The calling thread's last error; empty when it has none. Never null.
const char* last_error() noexcept;

// A new caller-owned NUL-terminated copy (NUL bytes become '?'); released by
// quorvane_free_string. Null only when memory is exhausted.
char* hand_out_text(std::string_view text) noexcept;
void free_text(char* text) noexcept;

// Writes `src` into a fixed-width text field: cut by bytes to width - 1, NUL-filled,
// always NUL-terminated. A width of 0 writes nothing.
void copy_fixed_text(char* dst, std::size_t width, std::string_view src) noexcept;

bool is_utf8(const char* data, std::size_t size) noexcept;
// A NUL-terminated UTF-8 argument; nullopt when null or not UTF-8.
std::optional<std::string_view> c_text(const char* text) noexcept;

// Engine-heap arrays handed to the caller with a count; zero-filled.
template <class T>
T* alloc_array(std::size_t count) {
    void* p = quorvane_engine_core::mem::allocate_zeroed(count, sizeof(T));
    if (!p)
        throw std::bad_alloc();
    return static_cast<T*>(p);
}
void free_array(void* p) noexcept;

// Failure reporting of one module: texts become "<module>: <text>".
class Failure {
public:
    explicit Failure(std::string_view module) : module_(module) {}
    std::nullptr_t operator()(std::string_view text) const;
    // On a reader error stores "<module>: JSON parse failed: <description>".
    std::nullptr_t json(const quorvane_engine_core::json::Error& error) const;
    template <class T>
    bool read_json(std::string_view text, T& out) const {
        quorvane_engine_core::json::Error e;
        if (quorvane_engine_core::json::read_document(text, out, e))
            return true;
        read_failed(e);
        return false;
    }
    // The failure of a read_json whose text did not read: the argument's UTF-8 named first
    // when its check was left to the reading.
    void read_failed(const quorvane_engine_core::json::Error& error) const {
        if (!utf8_name_.empty() && !is_utf8(utf8_text_.data(), utf8_text_.size()))
            (*this)(std::string(utf8_name_) + " pointer is null or not UTF-8");
        else
            json(error);
    }
    std::string_view module() const { return module_; }

    // A text argument whose UTF-8 the JSON reader checks while it reads it (a document that
    // reads cleanly is valid UTF-8); when reading fails, the text is checked whole so that
    // the failure names the argument exactly as the up-front check would have.
    void check_utf8_while_reading(std::string_view name, std::string_view text) {
        utf8_name_ = name;
        utf8_text_ = text;
    }

private:
    std::string_view module_;
    std::string_view utf8_name_;
    std::string_view utf8_text_;
};

// Text of an exception caught at the boundary (a fixed note when it has none).
std::string describe_exception(std::exception_ptr e) noexcept;

// Runs a compute body that returns an owned record or null. Any exception becomes
// "<module>: <what>" in the last error and a null result.
template <class F>
auto compute(std::string_view module, F&& body) noexcept -> decltype(body(std::declval<Failure&>())) {
    Failure fail(module);
    try {
        return body(fail);
    } catch (...) {
        const std::string what = describe_exception(std::current_exception());
        try {
            fail(what);
        } catch (...) {
        }
        return nullptr;
    }
}

// A named NUL-terminated text argument of a workspace export.
struct TextArg {
    std::string_view name;
    const char* value;
    // The body's first fallible step reads this text as JSON, so its UTF-8 is checked in that
    // one pass instead of before (see Failure::check_utf8_while_reading). Only for the last
    // text argument, so that a fault in a later one cannot be reported first.
    bool json_read_first = false;
};
template <std::size_t N>
using Texts = const std::array<std::string_view, N>&;

// The prologue of every workspace export: the boundary guard of `compute`, then `pre` (checks
// of other arguments that come first, such as a tick size; false after storing the failure),
// then the text arguments in order, the first that is null or not UTF-8 failing with
// "<module>: <name> pointer is null or not UTF-8", then `body` with the checked texts.
template <std::size_t N, class Pre, class Body>
auto workspace(std::string_view module, Pre&& pre, const TextArg (&args)[N], Body&& body) noexcept
    -> std::invoke_result_t<Body&, Failure&, Texts<N>> {
    using R = std::invoke_result_t<Body&, Failure&, Texts<N>>;
    return compute(module, [&](Failure& fail) -> R {
        if (!pre(static_cast<const Failure&>(fail)))
            return nullptr;
        std::array<std::string_view, N> texts{};
        for (std::size_t i = 0; i < N; ++i) {
            if (args[i].json_read_first && args[i].value) {
                texts[i] = std::string_view(args[i].value);
                fail.check_utf8_while_reading(args[i].name, texts[i]);
                continue;
            }
            const auto t = c_text(args[i].value);
            if (!t)
                return fail(std::string(args[i].name) + " pointer is null or not UTF-8");
            texts[i] = *t;
        }
        return body(fail, static_cast<Texts<N>>(texts));
    });
}
template <std::size_t N, class Body>
auto workspace(std::string_view module, const TextArg (&args)[N], Body&& body) noexcept {
    return workspace(
        module, [](const Failure&) { return true; }, args, std::forward<Body>(body));
}

// A new result record filled by `fill`; when filling throws, `release` frees what was attached
// so far and the exception goes on to the guard.
template <class H, class Release, class Fill>
H* build(Release&& release, Fill&& fill) {
    H* h = create<H>();
    try {
        fill(*h);
    } catch (...) {
        release(h);
        throw;
    }
    return h;
}

// Checks a (pointer, length) text argument: null with a non-zero length is code 1, bytes that
// are not UTF-8 code 2, each with "<call>: ..." as the last error; 0 otherwise.
std::int32_t check_text_arg(std::string_view call, const char* data, std::size_t len);

// Runs a body returning a result code; any exception becomes code 100 with
// "<call>: <what>" as the last error.
template <class F>
std::int32_t guarded(std::string_view call, F&& body) noexcept {
    try {
        return body();
    } catch (...) {
        try {
            set_last_error(std::string(call) + ": " + describe_exception(std::current_exception()));
        } catch (...) {
        }
        return 100;
    }
}

} // namespace quorvane_engine_ffi::frame
