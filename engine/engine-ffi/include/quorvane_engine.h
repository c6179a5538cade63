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

/* ---- Trading-table workspaces, order functions and FIX encoders ------------------------
 * Positions, orders, account, alerts, time-and-sales and options-chain tables, the live order
 * submit/modify/cancel functions and the FIX 4.4 NewOrderSingle encoder.
 *
 * `text_cut` bytes: a fixed-width text that did not fit is marked there (bit 0 for the first
 * text field of the record, bit 1 for the second, bit 2 for the third), so two ids that
 * differ only past the cut are never taken for one another. Code fields hold
 * QUORVANE_CODE_UNKNOWN for a text that no table lists. */

#define QUORVANE_CODE_UNKNOWN 255u

typedef struct QuorvanePositionsV2Row {
    char symbol[16];
    double qty;
    double avg;
    double mark;
    double pnl_u;
    double pnl_r;
    double mult;
    uint8_t kind; /* 0 not an option, 1 call, 2 put */
    uint8_t text_cut;
    uint8_t reserved[6];
    double strike;
    double dte;
    double iv;
    double spot;
    double rate;
} QuorvanePositionsV2Row;

typedef struct QuorvanePositionsV2Workspace {
    QuorvanePositionsV2Row* rows;
    size_t row_count;
    double net_liq;
    double pnl_u_total;
    double pnl_r_total;
    size_t rows_capacity_; /* engine bookkeeping */
    void* rows_buffer_;
    size_t rows_length_;
} QuorvanePositionsV2Workspace;

QuorvanePositionsV2Workspace* quorvane_positions_v2_compute_workspace_from_json(const char* positions_json);
void quorvane_positions_v2_free_workspace(QuorvanePositionsV2Workspace* workspace);

typedef struct QuorvaneOrdersV2Row {
    char id[24];
    char symbol[16];
    uint8_t side;   /* 0 buy, 1 sell, 2 short sell */
    uint8_t status; /* 0 working .. 7 pending replace */
    uint8_t type;   /* 0 market, 1 limit, 2 stop, 3 stop limit */
    uint8_t tif;    /* 0 day, 1 GTC, 2 IOC, 3 FOK */
    uint8_t text_cut;
    uint8_t reserved[3];
    double qty;
    double filled;
    double limit;
    double stop;
    double avg_fill;
    int64_t placed_ms;
} QuorvaneOrdersV2Row;

typedef struct QuorvaneOrdersV2Workspace {
    QuorvaneOrdersV2Row* rows;
    size_t row_count;
    size_t working_count;
    size_t filled_count;
    size_t closed_count;
    size_t rows_capacity_;
    void* rows_buffer_;
    size_t rows_length_;
} QuorvaneOrdersV2Workspace;

QuorvaneOrdersV2Workspace* quorvane_orders_v2_compute_workspace_from_json(const char* orders_json);
void quorvane_orders_v2_free_workspace(QuorvaneOrdersV2Workspace* workspace);

typedef struct QuorvaneAccountV2Workspace {
    char id[32];
    char account_type[16];
    char currency[8];
    uint8_t text_cut;
    uint8_t reserved[7];
    double cash_balance;
    double buying_power;
    double equity;
    double day_pnl_dollars;
    double day_pnl_pct;
    int64_t open_positions;
} QuorvaneAccountV2Workspace;

QuorvaneAccountV2Workspace* quorvane_account_v2_compute_workspace_from_json(const char* account_json);
void quorvane_account_v2_free_workspace(QuorvaneAccountV2Workspace* workspace);

typedef struct QuorvaneAlertsV2Row {
    char id[40];
    char symbol[16];
    uint8_t op;    /* 0 above, 1 below, 2 crosses up, 3 crosses down */
    uint8_t state; /* 0 armed, 1 fired, 2 disabled, 3 acknowledged, 4 cleared */
    uint8_t conditional;
    uint8_t text_cut;
    uint8_t reserved[4];
    double threshold;
    double current_value;
    int64_t created_ms;
    int64_t triggered_ms;
} QuorvaneAlertsV2Row;

typedef struct QuorvaneAlertsV2Workspace {
    QuorvaneAlertsV2Row* rows;
    size_t row_count;
    size_t armed_count;
    size_t triggered_count;
    size_t disabled_count;
    size_t rows_capacity_;
    void* rows_buffer_;
    size_t rows_length_;
} QuorvaneAlertsV2Workspace;

QuorvaneAlertsV2Workspace* quorvane_alerts_v2_compute_workspace_from_json(const char* alerts_json);
void quorvane_alerts_v2_free_workspace(QuorvaneAlertsV2Workspace* workspace);

typedef struct QuorvaneTimeSalesV2Print {
    int64_t ts;
    double price;
    uint32_t size;
    uint8_t side; /* 0 buy, 1 sell, 2 unknown */
    uint8_t reserved[3];
} QuorvaneTimeSalesV2Print;

typedef struct QuorvaneTimeSalesV2Workspace {
    const char* symbol;
    QuorvaneTimeSalesV2Print* prints;
    size_t print_count;
    double min_price;
    double max_price;
    double net_delta;
    double total_volume;
    size_t rows_capacity_; /* engine bookkeeping, shared in place with the options chain */
    void* rows_buffer_;
    size_t rows_length_;
    char* symbol_buffer_;
    size_t symbol_length_;
} QuorvaneTimeSalesV2Workspace;

QuorvaneTimeSalesV2Workspace* quorvane_time_sales_v2_compute_workspace_from_json(const char* symbol,
                                                                                 const char* tape_json);
void quorvane_time_sales_v2_free_workspace(QuorvaneTimeSalesV2Workspace* workspace);

typedef struct QuorvaneOptionsChainV2Row {
    double strike;
    double call_bid, call_ask, call_last;
    double call_iv, call_delta, call_gamma, call_theta, call_vega;
    uint32_t call_oi;
    uint32_t call_volume;
    double put_bid, put_ask, put_last;
    double put_iv, put_delta, put_gamma, put_theta, put_vega;
    uint32_t put_oi;
    uint32_t put_volume;
} QuorvaneOptionsChainV2Row;

typedef struct QuorvaneOptionsChainV2Workspace {
    const char* symbol;
    int64_t expiry; /* seconds at 00:00 UTC of the selected expiry; 0 when there is none */
    double underlying_price;
    double atm_iv;
    QuorvaneOptionsChainV2Row* rows;
    size_t row_count;
    int64_t last_updated_ms;
    size_t rows_capacity_;
    void* rows_buffer_;
    size_t rows_length_;
    char* symbol_buffer_;
    size_t symbol_length_;
} QuorvaneOptionsChainV2Workspace;

QuorvaneOptionsChainV2Workspace* quorvane_options_chain_v2_compute_workspace_from_json(const char* symbol,
                                                                                       const char* chain_json);
void quorvane_options_chain_v2_free_workspace(QuorvaneOptionsChainV2Workspace* workspace);

/* Live orders. Status 0: message built. Submit: 2 invalid quantity or price. Modify: 1 order
 * not found, 2 order already complete, 3 invalid quantity or price. Cancel: 1 not found,
 * 2 already complete, 3 invalid quantity. Any other status carries no message. Unknown codes,
 * texts with control bytes and orders whose snapshot row is not understood give null with the
 * reason as the last error. */
typedef struct QuorvaneSubmitOrderResult {
    uint8_t status;
    uint64_t msg_seq_num;
    const uint8_t* fix_message;
    size_t fix_message_len;
    const char* cl_ord_id;
    size_t cl_ord_id_len;
    size_t message_capacity_; /* engine bookkeeping */
    uint8_t* message_buffer_;
    size_t message_length_;
    size_t cl_ord_id_capacity_;
    char* cl_ord_id_buffer_;
    size_t cl_ord_id_length_;
} QuorvaneSubmitOrderResult;

typedef struct QuorvaneModifyOrderResult {
    uint8_t status;
    uint64_t msg_seq_num;
    const uint8_t* fix_message;
    size_t fix_message_len;
    size_t message_capacity_;
    uint8_t* message_buffer_;
    size_t message_length_;
} QuorvaneModifyOrderResult;

typedef QuorvaneModifyOrderResult QuorvaneCancelOrderResult;

QuorvaneSubmitOrderResult* quorvane_submit_order(const char* symbol, uint8_t side, double quantity, double price,
                                                 double stop_price, uint8_t order_type, uint8_t time_in_force,
                                                 uint64_t msg_seq_num, const char* sender_comp_id,
                                                 const char* target_comp_id, const char* sending_time,
                                                 const char* transact_time);
QuorvaneModifyOrderResult* quorvane_modify_order(const char* order_id, const char* symbol, uint8_t side,
                                                 double quantity, double price, double stop_price,
                                                 uint8_t order_type, uint64_t msg_seq_num,
                                                 const char* sender_comp_id, const char* target_comp_id,
                                                 const char* sending_time, const char* transact_time,
                                                 const char* current_orders_json);
QuorvaneCancelOrderResult* quorvane_cancel_order(const char* order_id, const char* symbol, uint8_t side,
                                                 double quantity, uint64_t msg_seq_num,
                                                 const char* sender_comp_id, const char* target_comp_id,
                                                 const char* sending_time, const char* transact_time,
                                                 const char* current_orders_json);
void quorvane_free_submit_order_result(QuorvaneSubmitOrderResult* result);
void quorvane_free_modify_order_result(QuorvaneModifyOrderResult* result);
void quorvane_free_cancel_order_result(QuorvaneCancelOrderResult* result);

/* FIX 4.4 NewOrderSingle; the bytes are released with quorvane_fix_free_message. Besides
 * 1 (null pointer) and 2 (not UTF-8) it answers 3 for an order that must not go out: an
 * unknown side, order type or time in force, a zero quantity, a missing or non-positive price
 * the order type carries, or a text holding a control byte. */
QuorvaneResult quorvane_fix_encode_new_order_single(const char* sender_comp_id, const char* target_comp_id,
                                                    uint64_t msg_seq_num, const char* sending_time,
                                                    const char* cl_ord_id, const char* symbol, uint32_t side,
                                                    uint64_t order_qty, double price, double stop_px,
                                                    uint8_t ord_type, uint8_t time_in_force,
                                                    const char* transact_time, uint8_t** out_message,
                                                    size_t* out_len);

/* ---- End of trading-table workspaces, order functions and FIX encoders ----------------- */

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
