// The release functions of results that are one engine-heap array: each frees the array and
// ignores a null pointer or a zero count.
#include "quorvane_engine.h"

#include "ffi_frame.h"

namespace frame = quorvane_engine_ffi::frame;

namespace {

// The count only decides whether anything is released; it is not passed on to free_array. A
// pointer handed in with a count of zero is therefore left alone.
template <class T>
void release_array(T* items, size_t count) {
    if (items && count)
        frame::free_array(items);
}

} // namespace

extern "C" {

// T is deduced from the pointer, here as QuorvaneBar. The bar getters set a non-null array only
// together with a count above zero, so passing back the pair they returned releases it.
void quorvane_free_bars(QuorvaneBar* items, size_t count) { release_array(items, count); }
void quorvane_fix_free_message(uint8_t* items, size_t count) { release_array(items, count); }
// From here on T is void: free_array gets an untyped pointer and cannot learn the element type
// from it.
void quorvane_free_bar_delta(void* items, size_t count) { release_array(items, count); }
void quorvane_free_climax_rsi(void* items, size_t count) { release_array(items, count); }
void quorvane_free_climax_tags(void* items, size_t count) { release_array(items, count); }
void quorvane_free_cluster_dots(void* items, size_t count) { release_array(items, count); }
void quorvane_free_cum_delta(void* items, size_t count) { release_array(items, count); }
void quorvane_free_footprint(void* items, size_t count) { release_array(items, count); }
void quorvane_free_gex_levels(void* items, size_t count) { release_array(items, count); }
void quorvane_free_mfi(void* items, size_t count) { release_array(items, count); }
void quorvane_free_obv(void* items, size_t count) { release_array(items, count); }
void quorvane_free_rsi(void* items, size_t count) { release_array(items, count); }
void quorvane_free_tpo(void* items, size_t count) { release_array(items, count); }

} // extern "C"
