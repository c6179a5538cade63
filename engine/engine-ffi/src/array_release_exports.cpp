// The release functions of results that are one engine-heap array: each frees the array and
// ignores a null pointer or a zero count.
#include "quorvane_engine.h"

#include "ffi_frame.h"

namespace frame = quorvane_engine_ffi::frame;

extern "C" {

#define QUORVANE_ARRAY_RELEASE(name, type)                                                                             \
    void name(type items, size_t count) {                                                                              \
        if (items && count)                                                                                            \
            frame::free_array(items);                                                                                  \
    }
QUORVANE_ARRAY_RELEASE(quorvane_free_bars, QuorvaneBar*)
QUORVANE_ARRAY_RELEASE(quorvane_fix_free_message, uint8_t*)
QUORVANE_ARRAY_RELEASE(quorvane_free_bar_delta, void*)
QUORVANE_ARRAY_RELEASE(quorvane_free_climax_rsi, void*)
QUORVANE_ARRAY_RELEASE(quorvane_free_climax_tags, void*)
QUORVANE_ARRAY_RELEASE(quorvane_free_cluster_dots, void*)
QUORVANE_ARRAY_RELEASE(quorvane_free_cum_delta, void*)
QUORVANE_ARRAY_RELEASE(quorvane_free_footprint, void*)
QUORVANE_ARRAY_RELEASE(quorvane_free_gex_levels, void*)
QUORVANE_ARRAY_RELEASE(quorvane_free_mfi, void*)
QUORVANE_ARRAY_RELEASE(quorvane_free_obv, void*)
QUORVANE_ARRAY_RELEASE(quorvane_free_rsi, void*)
QUORVANE_ARRAY_RELEASE(quorvane_free_tpo, void*)
#undef QUORVANE_ARRAY_RELEASE

} // extern "C"
