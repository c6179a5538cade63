/* The interface a custom study library is built against: the records that cross between the
 * terminal and the library, the callback table through which the library writes its output and
 * reads market data, and the exports the terminal looks for. Every record starts with a 32-bit
 * size written by its sender; a reply never writes past the caller's size. The layouts are
 * fixed: the checks at the end of this file refuse to compile a header that drifted. */
#ifndef QUORVANE_STUDY_SDK_H
#define QUORVANE_STUDY_SDK_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
/* C linkage keeps the export names unmangled, so a library written in C++ offers the same symbol
   names as one written in C. */
#define QUORVANE_STUDY_EXTERN_C extern "C"
#else
#define QUORVANE_STUDY_EXTERN_C
#endif

/* Default visibility keeps an export in the library's dynamic symbol table even when the library
   is built with -fvisibility=hidden; without it a lookup by name would find nothing. */
#define QUORVANE_STUDY_API QUORVANE_STUDY_EXTERN_C __attribute__((visibility("default")))

#define QUORVANE_STUDY_ABI_VERSION 1

/* Unsigned, like the 32-bit target field of XqStudyDesc. */
#define XQ_TARGET_OVERLAY 0u
#define XQ_TARGET_PANE 1u

/* Unsigned to match XqInputSpec's type field. The numbers are part of the binary interface: a new
   type takes a new number, since renumbering would change what libraries already built are saying. */
#define XQ_IN_INT 0u
#define XQ_IN_REAL 1u
#define XQ_IN_BOOL 2u
#define XQ_IN_CHOICE 3u
#define XQ_IN_COLOR 4u
#define XQ_IN_SOURCE 5u

/* Plain ints, unlike the input types, because the subgraph callback takes its style as an int. */
#define XQ_STYLE_LINE 0
#define XQ_STYLE_HISTOGRAM 1
#define XQ_STYLE_AREA 2
#define XQ_STYLE_DOTS 3
#define XQ_STYLE_BAND 4
#define XQ_STYLE_STEP 5

/* The value for a bar without output; fresh subgraph buffers are filled with it. */
#define XQ_NOVALUE (__builtin_nan(""))

/* Status codes of the host info, depth, tape and gamma callbacks. */
#define XQ_OK 0
/* Success is 0, so a callback's return has to be compared with XQ_OK; tested as a truth value it
   would read as failure. */
#define XQ_NO_ARENA 1
#define XQ_NO_SYMBOL 2
#define XQ_NO_DATA 3
#define XQ_STALE 4
#define XQ_INVALID 5
#define XQ_HOST_FAILED 6
#define XQ_CROSSED 7

#ifdef __cplusplus
extern "C" {
#endif

/* Two 32-bit fields, three pointers and the 24 reserved bytes make 8 + 24 + 24 = 56, with no
   hidden padding. */
typedef struct XqStudyDesc {
    uint32_t size; /* 56 */
    uint32_t target;
    const char* type_id;
    const char* display_name;
    const char* category;
    uint8_t reserved[24];
} XqStudyDesc;

typedef struct XqInputSpec {
    uint32_t size; /* 96 */
    uint32_t type;
    const char* key;
    const char* label;
    /* The defaults have separate fields rather than a union, so filling one never overwrites
       another. */
    double def_r;
    int64_t def_i;
    uint32_t def_color;
    /* Fills bytes 44 to 47 explicitly. The double after it needs 8-byte alignment, and the
       compiler would otherwise leave an unnamed gap there. */
    uint32_t reserved0;
    double min;
    double max;
    double step;
    /* An array of C strings whose length is choice_count; both the array and the strings are
       read-only through this pointer. */
    const char* const* choices;
    uint32_t choice_count;
    uint8_t reserved1[12];
} XqInputSpec;

/* Carries no size of its own, because bars lie side by side in an array and the reader steps by
   sizeof(XqBar). bars[2] is at byte 160; were the record to grow to 88 bytes, the host would put
   that bar at 176 while a library built earlier still read at 160. */
typedef struct XqBar {
    int64_t time;
    double open;
    double high;
    double low;
    double close;
    double raw_close;
    double volume;
    double buy_volume;
    double sell_volume;
    uint32_t flags;
    uint32_t reserved;
} XqBar;

typedef struct XqSeries {
    uint32_t size; /* 64 */
    uint32_t reserved0;
    /* Read-only for the library; valid indices run from 0 to count - 1. */
    const XqBar* bars;
    /* Unsigned, so an empty series must be handled before computing count - 1, which would wrap to
       18446744073709551615. */
    uint64_t count;
    double tick_size;
    uint8_t reserved1[32];
} XqSeries;

typedef struct XqInput {
    uint32_t size; /* 48 */
    uint32_t kind;
    const char* key;
    /* As with the defaults in XqInputSpec, real, integer and colour values sit side by side, each
       at its own fixed offset. */
    double real;
    int64_t ival;
    uint32_t color;
    uint8_t reserved[12];
} XqInput;

/* Returned by value from the subgraph callback, so it has no size field and can't be extended.
   Fresh contents are NaN, which compares unequal even to itself: look for a bar without output
   with isnan, not with == XQ_NOVALUE. */
typedef struct XqBuf {
    double* ptr;
    uint64_t len;
} XqBuf;

/* Never defined here, so a library can only hold the pointer and hand it back as the first
   argument of each callback; it can't look inside or make one. */
typedef struct XqSink XqSink;

typedef struct XqHostInfo {
    uint32_t size; /* 96 */
    uint32_t abi_major;
    uint32_t abi_minor;
    /* Test single bits rather than the whole value: 5 is bits 0 and 2, meaning depth and gamma but
       no tape. */
    uint32_t features; /* bit 0 depth, bit 1 tape, bit 2 gamma fed since start */
    /* Stored inside the record, so the text has no separate lifetime; with its terminator it holds
       at most 31 characters. */
    char app_version[32];
    uint32_t depth_cap;
    uint32_t tape_cap;
    uint32_t gamma_cap;
    uint8_t reserved[36];
} XqHostInfo;

typedef struct XqDepthLevel {
    double price;
    double size;
} XqDepthLevel;

typedef struct XqDepth {
    uint32_t size; /* 144 */
    uint32_t status;
    /* Bids and asks each have their own count, so an index that is valid on one side may be past
       the end of the other. */
    const XqDepthLevel* bids;
    uint64_t bid_count;
    const XqDepthLevel* asks;
    uint64_t ask_count;
    double best_bid;
    double best_ask;
    double mid;
    double tick;
    int64_t age_ms;
    /* The bits combine: 5 means withheld and crossed with the sides not fixed. */
    uint32_t flags; /* bit 0 withheld, bit 1 sides fixed, bit 2 crossed */
    uint32_t withheld;
    char symbol[24];
    uint8_t reserved[32];
} XqDepth;

typedef struct XqTapePrint {
    int64_t time_ms;
    double price;
    double size;
    uint32_t aggressor; /* 1 buyer, 2 seller */
    uint32_t reserved;
} XqTapePrint;

typedef struct XqTape {
    uint32_t size; /* 104 */
    uint32_t status;
    const XqTapePrint* prints;
    uint64_t count;
    uint64_t aged_out;
    int64_t age_ms;
    uint32_t flags; /* bit 0 withheld, bit 1 history may have a gap */
    uint32_t reserved0;
    char symbol[24];
    /* 64 bits wide here but 32 in XqDepth, and placed after the symbol, so code for the two
       records can't share an offset or a type for it. */
    uint64_t withheld;
    uint8_t reserved1[24];
} XqTape;

typedef struct XqGammaStrike {
    double strike;
    double net_gex;
    double call_gex;
    double put_gex;
    double net_gex_vol;
    double zero_dte_gex;
} XqGammaStrike;

typedef struct XqGammaLevel {
    double price;
    /* The codes jump from 4 to 9, so a switch over them needs a default branch. */
    uint32_t kind; /* 0 call wall, 1 put wall, 2 flip, 3 max pain, 4 vol trigger, 9 other */
    uint32_t reserved;
    char name[32];
} XqGammaLevel;

typedef struct XqGamma {
    uint32_t size; /* 160 */
    uint32_t status;
    const XqGammaStrike* strikes;
    uint64_t strike_count;
    const XqGammaLevel* levels;
    uint64_t level_count;
    double total_gex;
    double zero_dte_share;
    double spot;
    uint32_t regime;
    /* For example, 12 is bits 2 and 3: a zero-DTE leg and a per-side split, with nothing dropped
       and no volume leg. */
    uint32_t flags; /* bit 0 dropped, bit 1 volume leg, bit 2 zero-DTE leg, bit 3 per-side split */
    int64_t as_of_ms;
    int64_t as_of_age_ms;
    int64_t copy_age_ms;
    uint32_t strikes_dropped;
    uint32_t lines_dropped;
    char symbol[24];
    uint8_t reserved[32];
} XqGamma;

/* The library calls through fixed offsets, so the order of the members is part of the interface:
   swapping two would make a built library call the wrong function with the wrong arguments. Eight
   bytes of header, nine pointers and two spare slots make 8 + 72 + 16 = 96; a new callback can
   take a spare slot without moving the others. */
typedef struct XqSinkApi {
    uint32_t size; /* 96 */
    uint32_t reserved0;
    XqBuf (*subgraph)(XqSink* sink, const char* name, int style, uint32_t color, float width);
    void (*level)(XqSink* sink, double price, uint32_t color, int flag, const char* label);
    /* Times are unsigned here and in marker, while XqBar's time is signed; a negative bar time
       converts silently, -1 becoming 18446744073709551615. */
    void (*segment)(XqSink* sink, uint64_t t1, double p1, uint64_t t2, double p2, uint32_t color);
    void (*marker)(XqSink* sink, uint64_t time, double price, uint32_t color, const char* text);
    void (*alert)(XqSink* sink, int a, int b, double c, int d, const char* text);
    /* The caller sets out->size before this call and the three below, since that bounds what the
       reply may write. Zeroing the record first gives any field beyond a smaller size a known
       value. */
    int (*host_info)(XqSink* sink, XqHostInfo* out);
    int (*depth)(XqSink* sink, XqDepth* out, uint32_t max_levels);
    int (*tape)(XqSink* sink, XqTape* out, uint32_t max_prints);
    /* The limit covers strikes only; the number of levels comes back in level_count and has no
       limit argument. */
    int (*gamma)(XqSink* sink, XqGamma* out, uint32_t max_strikes);
    void* reserved1[2];
} XqSinkApi;

/* These types mirror the exports declared below. A symbol found by name at run time has no type,
   so the compiler can't notice a mismatch: change a signature in both places together. */
typedef int (*XqAbiVersionFn)(void);
typedef void (*XqDescribeFn)(XqStudyDesc*);
typedef int (*XqInputsFn)(XqInputSpec*, int);
typedef void* (*XqCreateFn)(void);
typedef void (*XqComputeFn)(void*, const XqSeries*, uint64_t, const XqInput*, int, XqSink*, const XqSinkApi*);
typedef void (*XqDestroyFn)(void*);
typedef void (*XqShutdownFn)(void);

#ifdef __cplusplus
}
#endif

/* The exports a study library defines (destroy and shutdown may be left out). */
QUORVANE_STUDY_API int quorvane_study_v1_abi_version(void);
/* Returns nothing, so the filled record is the only answer the library can give. */
QUORVANE_STUDY_API void quorvane_study_v1_describe(XqStudyDesc* desc);
QUORVANE_STUDY_API int quorvane_study_v1_inputs(XqInputSpec* out, int max);
/* The pointer's meaning belongs to the library; it comes back as the instance argument of compute
   and destroy. */
QUORVANE_STUDY_API void* quorvane_study_v1_create(void);
QUORVANE_STUDY_API void quorvane_study_v1_compute(void* instance, const XqSeries* series, uint64_t index,
                                                  const XqInput* inputs, int input_count, XqSink* sink,
                                                  const XqSinkApi* api);
/* A declaration alone needs no definition while nothing in the library refers to it, so a library
   without this export still links. */
QUORVANE_STUDY_API void quorvane_study_v1_destroy(void* instance);
QUORVANE_STUDY_API void quorvane_study_v1_shutdown(void);

#ifdef __cplusplus
/* Both spellings are checked at compile time and cost nothing at run time; the macro lets the same
   checks serve C++ and C. */
#define XQ_LAYOUT_CHECK(cond, what) static_assert(cond, what)
#else
#define XQ_LAYOUT_CHECK(cond, what) _Static_assert(cond, what)
#endif

/* The offsets below rest on 8-byte pointers; with 4-byte ones display_name would sit at 12 instead
   of 16. */
XQ_LAYOUT_CHECK(sizeof(void*) == 8, "the study interface is defined for 64-bit hosts");
/* Size alone isn't enough: swapping type_id and display_name would still give 56 bytes, and only
   the offsets reveal it. */
XQ_LAYOUT_CHECK(sizeof(XqStudyDesc) == 56 && offsetof(XqStudyDesc, target) == 4 &&
                    offsetof(XqStudyDesc, type_id) == 8 && offsetof(XqStudyDesc, display_name) == 16 &&
                    offsetof(XqStudyDesc, category) == 24 && offsetof(XqStudyDesc, reserved) == 32,
                "XqStudyDesc layout");
XQ_LAYOUT_CHECK(sizeof(XqInputSpec) == 96 && offsetof(XqInputSpec, type) == 4 && offsetof(XqInputSpec, key) == 8 &&
                    offsetof(XqInputSpec, label) == 16 && offsetof(XqInputSpec, def_r) == 24 &&
                    offsetof(XqInputSpec, def_i) == 32 && offsetof(XqInputSpec, def_color) == 40 &&
                    offsetof(XqInputSpec, min) == 48 && offsetof(XqInputSpec, max) == 56 &&
                    offsetof(XqInputSpec, step) == 64 && offsetof(XqInputSpec, choices) == 72 &&
                    offsetof(XqInputSpec, choice_count) == 80 && offsetof(XqInputSpec, reserved1) == 84,
                "XqInputSpec layout");
XQ_LAYOUT_CHECK(sizeof(XqBar) == 80 && offsetof(XqBar, open) == 8 && offsetof(XqBar, close) == 32 &&
                    offsetof(XqBar, raw_close) == 40 && offsetof(XqBar, volume) == 48 &&
                    offsetof(XqBar, buy_volume) == 56 && offsetof(XqBar, sell_volume) == 64 &&
                    offsetof(XqBar, flags) == 72 && offsetof(XqBar, reserved) == 76,
                "XqBar layout");
XQ_LAYOUT_CHECK(sizeof(XqSeries) == 64 && offsetof(XqSeries, bars) == 8 && offsetof(XqSeries, count) == 16 &&
                    offsetof(XqSeries, tick_size) == 24 && offsetof(XqSeries, reserved1) == 32,
                "XqSeries layout");
XQ_LAYOUT_CHECK(sizeof(XqInput) == 48 && offsetof(XqInput, kind) == 4 && offsetof(XqInput, key) == 8 &&
                    offsetof(XqInput, real) == 16 && offsetof(XqInput, ival) == 24 && offsetof(XqInput, color) == 32 &&
                    offsetof(XqInput, reserved) == 36,
                "XqInput layout");
XQ_LAYOUT_CHECK(sizeof(XqBuf) == 16 && offsetof(XqBuf, len) == 8, "XqBuf layout");
/* Traces the inline text: 16 + 32 puts depth_cap at 48, three 32-bit caps end at 60, and 36
   reserved bytes reach 96. */
XQ_LAYOUT_CHECK(sizeof(XqHostInfo) == 96 && offsetof(XqHostInfo, features) == 12 &&
                    offsetof(XqHostInfo, app_version) == 16 && offsetof(XqHostInfo, depth_cap) == 48 &&
                    offsetof(XqHostInfo, tape_cap) == 52 && offsetof(XqHostInfo, gamma_cap) == 56 &&
                    offsetof(XqHostInfo, reserved) == 60,
                "XqHostInfo layout");
XQ_LAYOUT_CHECK(sizeof(XqDepthLevel) == 16, "XqDepthLevel layout");
XQ_LAYOUT_CHECK(sizeof(XqDepth) == 144 && offsetof(XqDepth, bids) == 8 && offsetof(XqDepth, bid_count) == 16 &&
                    offsetof(XqDepth, asks) == 24 && offsetof(XqDepth, ask_count) == 32 &&
                    offsetof(XqDepth, best_bid) == 40 && offsetof(XqDepth, best_ask) == 48 &&
                    offsetof(XqDepth, mid) == 56 && offsetof(XqDepth, tick) == 64 && offsetof(XqDepth, age_ms) == 72 &&
                    offsetof(XqDepth, flags) == 80 && offsetof(XqDepth, withheld) == 84 &&
                    offsetof(XqDepth, symbol) == 88 && offsetof(XqDepth, reserved) == 112,
                "XqDepth layout");
XQ_LAYOUT_CHECK(sizeof(XqTapePrint) == 32 && offsetof(XqTapePrint, price) == 8 && offsetof(XqTapePrint, size) == 16 &&
                    offsetof(XqTapePrint, aggressor) == 24,
                "XqTapePrint layout");
XQ_LAYOUT_CHECK(sizeof(XqTape) == 104 && offsetof(XqTape, prints) == 8 && offsetof(XqTape, count) == 16 &&
                    offsetof(XqTape, aged_out) == 24 && offsetof(XqTape, age_ms) == 32 &&
                    offsetof(XqTape, flags) == 40 && offsetof(XqTape, symbol) == 48 &&
                    offsetof(XqTape, withheld) == 72 && offsetof(XqTape, reserved1) == 80,
                "XqTape layout");
/* The last field at 40 in a 48-byte record leaves exactly the room of five doubles before it. */
XQ_LAYOUT_CHECK(sizeof(XqGammaStrike) == 48 && offsetof(XqGammaStrike, zero_dte_gex) == 40, "XqGammaStrike layout");
XQ_LAYOUT_CHECK(sizeof(XqGammaLevel) == 48 && offsetof(XqGammaLevel, kind) == 8 && offsetof(XqGammaLevel, name) == 16,
                "XqGammaLevel layout");
XQ_LAYOUT_CHECK(sizeof(XqGamma) == 160 && offsetof(XqGamma, strikes) == 8 && offsetof(XqGamma, strike_count) == 16 &&
                    offsetof(XqGamma, levels) == 24 && offsetof(XqGamma, level_count) == 32 &&
                    offsetof(XqGamma, total_gex) == 40 && offsetof(XqGamma, zero_dte_share) == 48 &&
                    offsetof(XqGamma, spot) == 56 && offsetof(XqGamma, regime) == 64 &&
                    offsetof(XqGamma, flags) == 68 && offsetof(XqGamma, as_of_ms) == 72 &&
                    offsetof(XqGamma, as_of_age_ms) == 80 && offsetof(XqGamma, copy_age_ms) == 88 &&
                    offsetof(XqGamma, strikes_dropped) == 96 && offsetof(XqGamma, lines_dropped) == 100 &&
                    offsetof(XqGamma, symbol) == 104 && offsetof(XqGamma, reserved) == 128,
                "XqGamma layout");
/* Each callback's slot is pinned here, so a reordered table fails to compile; a new callback needs
   its own offset added. */
XQ_LAYOUT_CHECK(sizeof(XqSinkApi) == 96 && offsetof(XqSinkApi, subgraph) == 8 && offsetof(XqSinkApi, level) == 16 &&
                    offsetof(XqSinkApi, segment) == 24 && offsetof(XqSinkApi, marker) == 32 &&
                    offsetof(XqSinkApi, alert) == 40 && offsetof(XqSinkApi, host_info) == 48 &&
                    offsetof(XqSinkApi, depth) == 56 && offsetof(XqSinkApi, tape) == 64 &&
                    offsetof(XqSinkApi, gamma) == 72 && offsetof(XqSinkApi, reserved1) == 80,
                "XqSinkApi layout");

#endif /* QUORVANE_STUDY_SDK_H */
