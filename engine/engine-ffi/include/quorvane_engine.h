/* The analytics engine's exported C interface: the only engine header the application includes.
 *
 * Conventions shared by every function:
 * - Fallible functions return a QuorvaneResult. On failure they first store a text in the calling
 *   thread's last error (quorvane_last_error_message); success leaves that text alone.
 * - Inputs are borrowed for the duration of the call. Returned texts are owned by the caller and
 *   released with quorvane_free_string; returned arrays with their matching release function,
 *   given back the pointer and element count received; result records with their own free
 *   function.
 * - No failure inside the engine crosses this interface. */
#ifndef QUORVANE_ENGINE_H
#define QUORVANE_ENGINE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Results, last error, memory ------------------------------------------------------- */

typedef int32_t QuorvaneResult;
enum {
    QUORVANE_OK = 0,
    QUORVANE_NULL_POINTER = 1,
    QUORVANE_INVALID_UTF8 = 2,
    QUORVANE_INVALID_ARGUMENT = 3,
    QUORVANE_NOT_INITIALIZED = 4,
    QUORVANE_ALREADY_EXISTS = 5,
    QUORVANE_NOT_FOUND = 6,
    QUORVANE_IO_ERROR = 7,
    QUORVANE_NETWORK_ERROR = 8,
    QUORVANE_DESERIALIZE_ERROR = 9,
    QUORVANE_INTERNAL_ERROR = 100
};

extern const uint32_t QUORVANE_FFI_ABI_VERSION; /* 1 */

/* Borrowed; an empty text (never null) when the calling thread has none. */
const char* quorvane_last_error_message(void);
void quorvane_free_string(char* text);
/* Borrowed, lives until the process ends. */
const char* quorvane_get_engine_version(void);

/* ---- Events ---------------------------------------------------------------------------- */

typedef void (*QuorvaneEventCallback)(const char* topic, const uint8_t* payload, size_t payload_len,
                                      void* user);

QuorvaneResult quorvane_set_event_callback(QuorvaneEventCallback callback, void* user);
QuorvaneResult quorvane_clear_event_callback(void);
QuorvaneResult quorvane_heartbeat(void);

/* ---- Bar registry ---------------------------------------------------------------------- */

typedef struct QuorvaneBar {
    int64_t time; /* seconds since the epoch as producers write it; readers accept ms too */
    double open;
    double high;
    double low;
    double close;
    double volume;
    double buy_volume;
    double sell_volume;
} QuorvaneBar;

QuorvaneResult quorvane_ingest_bars(uint64_t seed, const QuorvaneBar* bars, size_t count);
QuorvaneResult quorvane_get_recent_bars(size_t count, uint64_t seed, QuorvaneBar** out_bars, size_t* out_count);
QuorvaneResult quorvane_get_decimated_bars(size_t target, uint64_t seed, QuorvaneBar** out_bars,
                                           size_t* out_count);

/* The array release family: one behaviour under every name; null or a count of 0 does nothing. */
void quorvane_free_bars(QuorvaneBar* bars, size_t count);
void quorvane_fix_free_message(uint8_t* bytes, size_t len);
void quorvane_free_bar_delta(void* items, size_t count);
void quorvane_free_climax_rsi(void* items, size_t count);
void quorvane_free_climax_tags(void* items, size_t count);
void quorvane_free_cluster_dots(void* items, size_t count);
void quorvane_free_cum_delta(void* items, size_t count);
void quorvane_free_footprint(void* items, size_t count);
void quorvane_free_gex_levels(void* items, size_t count);
void quorvane_free_mfi(void* items, size_t count);
void quorvane_free_obv(void* items, size_t count);
void quorvane_free_rsi(void* items, size_t count);
void quorvane_free_tpo(void* items, size_t count);

/* ---- State store ----------------------------------------------------------------------- */

QuorvaneResult quorvane_set_fundamentals_json(const char* text, size_t len);
QuorvaneResult quorvane_set_earnings_json(const char* text, size_t len);
QuorvaneResult quorvane_set_macro_indices_json(const char* text, size_t len);
QuorvaneResult quorvane_set_vol_surface_json(const char* text, size_t len);
QuorvaneResult quorvane_set_options_chain(const char* text, size_t len);
QuorvaneResult quorvane_set_depth_snapshot(const char* text, size_t len);
QuorvaneResult quorvane_set_workspace_json(const char* text, size_t len);
QuorvaneResult quorvane_set_alerts_json(const char* text, size_t len);
QuorvaneResult quorvane_set_gex_levels(const char* text, size_t len);

QuorvaneResult quorvane_restore_chrome_state(const char* text, size_t len, size_t* out_count);
char* quorvane_get_chrome_state_json(void);
char* quorvane_get_drawings_json(void);
char* quorvane_get_frame_profile(void);
char* quorvane_get_replay_status(void);
char* quorvane_get_render_backend(void);
char* quorvane_get_demo_source(const char* name, size_t len);

bool quorvane_get_chart_gpu_candles(void);
bool quorvane_get_heatmap_oi_mode(void);
bool quorvane_get_live_trading_armed(void);
QuorvaneResult quorvane_toggle_heatmap_oi_mode(void);
QuorvaneResult quorvane_toggle_help_panel(void);
QuorvaneResult quorvane_clear_chart_data(void);
QuorvaneResult quorvane_request_all_charts_refetch(void);
QuorvaneResult quorvane_reset_candle_render_stats(void);

double quorvane_live_tag_price(const char* symbol, size_t len, double fallback);
double quorvane_wall_clock_ms(void);

/* ---- Option formulas ------------------------------------------------------------------- */

typedef struct QuorvaneGreeks {
    double delta;
    double gamma;
    double theta; /* per calendar day */
    double vega;  /* per 1.00 of volatility */
    double rho;   /* per 1.00 of rate */
    double price;
} QuorvaneGreeks;

QuorvaneResult quorvane_compute_greeks(double spot, double strike, double years, double vol, double rate,
                                       bool is_call, QuorvaneGreeks* out_greeks);
QuorvaneResult quorvane_solve_iv(double spot, double strike, double years, double rate, bool is_call,
                                 double price, double* out_iv);

#ifdef __cplusplus
}

static_assert(sizeof(QuorvaneBar) == 64, "QuorvaneBar is a 64-byte record");
static_assert(offsetof(QuorvaneBar, open) == 8 && offsetof(QuorvaneBar, sell_volume) == 56,
              "QuorvaneBar field layout");
static_assert(sizeof(QuorvaneGreeks) == 48, "QuorvaneGreeks is six doubles without padding");
static_assert(offsetof(QuorvaneGreeks, price) == 40, "QuorvaneGreeks field layout");
#else
_Static_assert(sizeof(QuorvaneBar) == 64, "QuorvaneBar is a 64-byte record");
_Static_assert(sizeof(QuorvaneGreeks) == 48, "QuorvaneGreeks is six doubles without padding");
#endif

#endif /* QUORVANE_ENGINE_H */
