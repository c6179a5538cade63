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
/* The process heap keeps freed pages a moment while the terminal starts, for the start's next
 * allocations; called once the start has come to rest, it gives them back at once from then
 * on. The delay in force, in ms: 0 once settled (unless the environment sets the heap's own). */
void quorvane_heap_settle_after_start(void);
int64_t quorvane_heap_freed_pages_delay_ms(void);

/* ---- Events ---------------------------------------------------------------------------- */

typedef void (*QuorvaneEventCallback)(const char* topic, const uint8_t* payload, size_t payload_len, void* user);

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
QuorvaneResult quorvane_get_decimated_bars(size_t target, uint64_t seed, QuorvaneBar** out_bars, size_t* out_count);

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

QuorvaneResult quorvane_compute_greeks(double spot, double strike, double years, double vol, double rate, bool is_call,
                                       QuorvaneGreeks* out_greeks);
QuorvaneResult quorvane_solve_iv(double spot, double strike, double years, double rate, bool is_call, double price,
                                 double* out_iv);

/* ---- Trading-table workspaces, order functions and FIX encoders ------------------------
 * Positions, orders, account, alerts, time-and-sales and options-chain tables, the live order
 * submit/modify/cancel functions and the FIX 4.4 message encoders.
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

/* A print's size as a whole count: the tape's size rounded to the nearest whole (halves away
 * from zero, at most 4294967295). Crypto tapes trade fractions ("s": 0.5); for such a print
 * `size_inexact` is 1 and the exact size is exact_sizes[i] of the workspace. */
typedef struct QuorvaneTimeSalesV2Print {
    int64_t ts;
    double price;
    uint32_t size;
    uint8_t side;         /* 0 buy, 1 sell, 2 unknown */
    uint8_t size_inexact; /* 1 when `size` is not the exact size */
    uint8_t reserved[2];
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
    /* Every print's size exactly as the tape gave it, one per print in print order (inside the
     * print storage, freed with it). net_delta and total_volume are sums of these. */
    const double* exact_sizes;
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

/* Live orders. Status 0: message built. Submit: 2 invalid quantity or price (a price the order
 * type carries that is zero or not finite; below zero passes, the caller says where). Modify: 1 order
 * not found, 2 order already complete, 3 invalid quantity or price. Cancel: 1 not found,
 * 2 already complete, 3 invalid quantity. Any other status carries no message. Unknown codes,
 * texts with control bytes and orders whose snapshot row is not understood give null with the
 * reason as the last error. A replace keeps the order's own time in force: a modify needs a
 * readable orders snapshot whose row says it, read strictly, unless the caller names it
 * (quorvane_modify_order_keeping_tif, with the codes of quorvane_submit_order; a row that says
 * otherwise refuses it). A cancel goes out without a snapshot and is stopped only by a finished
 * status or a side with no reading. */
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
                                                 double quantity, double price, double stop_price, uint8_t order_type,
                                                 uint64_t msg_seq_num, const char* sender_comp_id,
                                                 const char* target_comp_id, const char* sending_time,
                                                 const char* transact_time, const char* current_orders_json);
QuorvaneModifyOrderResult*
quorvane_modify_order_keeping_tif(const char* order_id, const char* symbol, uint8_t side, double quantity, double price,
                                  double stop_price, uint8_t order_type, uint8_t time_in_force, uint64_t msg_seq_num,
                                  const char* sender_comp_id, const char* target_comp_id, const char* sending_time,
                                  const char* transact_time, const char* current_orders_json);
QuorvaneCancelOrderResult* quorvane_cancel_order(const char* order_id, const char* symbol, uint8_t side,
                                                 double quantity, uint64_t msg_seq_num, const char* sender_comp_id,
                                                 const char* target_comp_id, const char* sending_time,
                                                 const char* transact_time, const char* current_orders_json);
void quorvane_free_submit_order_result(QuorvaneSubmitOrderResult* result);
void quorvane_free_modify_order_result(QuorvaneModifyOrderResult* result);
void quorvane_free_cancel_order_result(QuorvaneCancelOrderResult* result);

/* FIX 4.4 NewOrderSingle; the bytes are released with quorvane_fix_free_message. Besides
 * 1 (null pointer) and 2 (not UTF-8) it answers 3 for an order that must not go out: an
 * unknown side, order type or time in force, a zero quantity, a missing, zero or infinite price
 * the order type carries, or a text holding a control byte. A price below zero goes out with its
 * sign (crude trades there); the caller says which instruments may. */
QuorvaneResult quorvane_fix_encode_new_order_single(const char* sender_comp_id, const char* target_comp_id,
                                                    uint64_t msg_seq_num, const char* sending_time,
                                                    const char* cl_ord_id, const char* symbol, uint32_t side,
                                                    uint64_t order_qty, double price, double stop_px, uint8_t ord_type,
                                                    uint8_t time_in_force, const char* transact_time,
                                                    uint8_t** out_message, size_t* out_len);

/* FIX 4.4 session messages for the FIX session; the bytes are released with
 * quorvane_fix_free_message. Empty texts give empty field values; the logout's text may be
 * null, and null or empty writes no tag 58. Codes: 1 for a null out-pointer or a null required
 * text, 2 for a text that is not UTF-8 (the last error is left as it was), 3 for a text holding
 * a control byte, which would split or inject a field. */
QuorvaneResult quorvane_fix_encode_heartbeat(const char* sender_comp_id, const char* target_comp_id,
                                             uint64_t msg_seq_num, const char* sending_time, uint8_t** out_message,
                                             size_t* out_len);
QuorvaneResult quorvane_fix_encode_heartbeat_with_test_req_id(const char* sender_comp_id, const char* target_comp_id,
                                                              uint64_t msg_seq_num, const char* sending_time,
                                                              const char* test_req_id, uint8_t** out_message,
                                                              size_t* out_len);
QuorvaneResult quorvane_fix_encode_logon(const char* sender_comp_id, const char* target_comp_id, uint64_t msg_seq_num,
                                         const char* sending_time, uint32_t heart_bt_int, uint8_t** out_message,
                                         size_t* out_len);
QuorvaneResult quorvane_fix_encode_logout(const char* sender_comp_id, const char* target_comp_id, uint64_t msg_seq_num,
                                          const char* sending_time, const char* text, uint8_t** out_message,
                                          size_t* out_len);
QuorvaneResult quorvane_fix_encode_test_request(const char* sender_comp_id, const char* target_comp_id,
                                                uint64_t msg_seq_num, const char* sending_time, const char* test_req_id,
                                                uint8_t** out_message, size_t* out_len);

/* Rithmic client: each call checks its input and places one command on the queue of a plant's
 * driver; none waits for the broker. No engine function creates the handle. Health: 0 up,
 * 1 in transition, 2 down, 3 not configured, -1 no handle; plants 1 ticker, 2 order,
 * 3 history, 4 PnL. */
typedef struct QuorvaneRithmicClient QuorvaneRithmicClient;
QuorvaneResult quorvane_rithmic_submit_order(QuorvaneRithmicClient* client, const char* request_json);
QuorvaneResult quorvane_rithmic_modify_order(QuorvaneRithmicClient* client, const char* request_json);
QuorvaneResult quorvane_rithmic_cancel_order(QuorvaneRithmicClient* client, const char* request_json);
QuorvaneResult quorvane_rithmic_ticker_subscribe(QuorvaneRithmicClient* client, const char* request_json);
QuorvaneResult quorvane_rithmic_ticker_unsubscribe(QuorvaneRithmicClient* client, const char* request_json);
QuorvaneResult quorvane_rithmic_history_request_bars(QuorvaneRithmicClient* client, const char* request_json);
QuorvaneResult quorvane_rithmic_reconnect(QuorvaneRithmicClient* client);
QuorvaneResult quorvane_rithmic_ticker_reconnect(QuorvaneRithmicClient* client);
QuorvaneResult quorvane_rithmic_history_reconnect(QuorvaneRithmicClient* client);
QuorvaneResult quorvane_rithmic_pnl_reconnect(QuorvaneRithmicClient* client);
int32_t quorvane_rithmic_client_plant_health(const QuorvaneRithmicClient* client, int32_t plant);

/* ---- Interactive Brokers Client Portal ------------------------------------------------------
 * One handle per gateway login. Creation blocks for the gateway keep-alive and the WebSocket
 * open (one 25 s deadline for both) and returns a handle only when both succeeded. Config:
 * {"gateway_url": text or null (default https://localhost:5000/v1/api), "account_id": text,
 *  "accept_invalid_certs": bool (self-signed certificate of a loopback gateway)}.
 * Events ("ibkr.status", "ibkr.market_depth", "ibkr.error", "ibkr.option_chain") arrive on the
 * handle's worker threads; destroy must not be called from the event callback. */
typedef struct QuorvaneIbkrClient QuorvaneIbkrClient;
QuorvaneResult quorvane_ibkr_client_new(const char* config_json, QuorvaneIbkrClient** out_client);
/* 0 disconnected, 1 connecting, 2 connected; -1 for a null handle. */
int32_t quorvane_ibkr_client_health(const QuorvaneIbkrClient* client);
/* {"symbol": text, "conid": integer (optional for common equities), "exchange": text} */
QuorvaneResult quorvane_ibkr_subscribe_depth(QuorvaneIbkrClient* client, const char* request_json);
QuorvaneResult quorvane_ibkr_unsubscribe_depth(QuorvaneIbkrClient* client);
/* {"symbol": text} */
QuorvaneResult quorvane_ibkr_subscribe_options(QuorvaneIbkrClient* client, const char* request_json);
QuorvaneResult quorvane_ibkr_unsubscribe_options(QuorvaneIbkrClient* client);
/* Always 0; after it returns the handle delivers no further events. */
QuorvaneResult quorvane_ibkr_client_destroy(QuorvaneIbkrClient* client);

/* ---- tastytrade -----------------------------------------------------------------------------
 * One handle per account. Creation blocks for the sign-in (bounded: 5 s connect, 25 s in all)
 * and returns a handle only when it succeeded. Config: {"base_url": text or null (default
 * https://api.tastyworks.com), "login": text, "password": text}.
 * Events ("tastytrade.status", "tastytrade.error", "tastytrade.option_chain") arrive on the
 * handle's worker threads; destroy must not be called from the event callback. */
typedef struct QuorvaneTastytradeClient QuorvaneTastytradeClient;
QuorvaneResult quorvane_tastytrade_client_new(const char* config_json, QuorvaneTastytradeClient** out_client);
/* 2 while the handle is live (signed in, driver started); -1 for a null handle. */
int32_t quorvane_tastytrade_client_health(const QuorvaneTastytradeClient* client);
/* {"symbol": text}: replaces the handle's chain. */
QuorvaneResult quorvane_tastytrade_subscribe_options(QuorvaneTastytradeClient* client, const char* request_json);
/* Always 0; after it returns the handle delivers no further events. */
QuorvaneResult quorvane_tastytrade_client_destroy(QuorvaneTastytradeClient* client);

/* ---- End of trading-table workspaces, order functions and FIX encoders ----------------- */

/* ---- Chart, footprint, scanner and TPO workspaces ------------------------------------- */

/* Chart: Heikin-Ashi bars with climax tiers, and volume clusters at swing highs and lows. */
/* The chart and footprint workspaces carry each bar's time through unchanged; a time above
 * 100000000000 is read as milliseconds, any other as seconds. A bar whose time so read lies
 * outside years -32767 to 32767 fails the call: "<module>: bar at time N is outside the
 * calendar range the workspace can represent (years -32767 to 32767)". */
typedef struct QuorvaneChartV2HaBar {
    int64_t time;
    double ha_open;
    double ha_high;
    double ha_low;
    double ha_close;
    double close; /* raw close before raw open */
    double open;
    double high;
    double low;
    double volume;
    double buy_volume;
    double sell_volume;
    uint8_t climax_tier; /* 0 none; 1-3 buying (RSI of cumulative delta > 70/75/80); 4-6 selling (< 30/25/20) */
    uint8_t reserved[7];
} QuorvaneChartV2HaBar;

typedef struct QuorvaneChartV2Cluster {
    uint32_t bar_index;
    uint32_t reserved0;
    double price; /* on the tick grid */
    double buy_volume;
    double sell_volume;
    uint8_t sell_dominant;
    uint8_t reserved[7];
} QuorvaneChartV2Cluster;

typedef struct QuorvaneChartV2Workspace {
    const char* symbol;
    double tick_size;
    double price_min;
    double price_max;
    const QuorvaneChartV2HaBar* bars;
    size_t bar_count;
    const QuorvaneChartV2Cluster* clusters; /* null when cluster_count is 0 */
    size_t cluster_count;
} QuorvaneChartV2Workspace;

QuorvaneChartV2Workspace* quorvane_chart_v2_compute_workspace_from_json(const char* symbol, const char* chart_json,
                                                                        double tick_size);
void quorvane_chart_v2_free_workspace(QuorvaneChartV2Workspace* workspace);
/* The workspace of the chart document whose text is the one `base` was computed from up to
 * where its last bar begins, followed by `chart_json_tail`: only the tail is read, and the
 * result is the one quorvane_chart_v2_compute_workspace_from_json gives for the whole document.
 * Null with the last error set when `base` has no such place (its last_bar_at is 0), the tick
 * size is not base's, or the tail does not read as the rest of such a document; the caller
 * then computes the whole document, which names any fault in it. `base` stays the caller's. */
QuorvaneChartV2Workspace* quorvane_chart_v2_compute_workspace_from_json_tail(const QuorvaneChartV2Workspace* base,
                                                                             const char* symbol,
                                                                             const char* chart_json_tail,
                                                                             double tick_size);
/* Where the last bar of the document a chart workspace was computed from begins, in bytes of
 * that document; 0 when its bars are not the member of a root object, and for null. */
size_t quorvane_chart_v2_workspace_last_bar_at(const QuorvaneChartV2Workspace* workspace);

/* Footprint: per bar the volume-at-price rows merged on the tick grid, ascending. */
typedef struct QuorvaneFootprintV2VapRow {
    double price;
    double buy_volume;
    double sell_volume;
    uint32_t trade_count; /* saturates at 4294967295 */
    uint32_t reserved;
} QuorvaneFootprintV2VapRow;

typedef struct QuorvaneFootprintV2Bar {
    int64_t time;
    double open;
    double high;
    double low;
    double close;
    double volume;
    double buy_volume;
    double sell_volume;
    double delta;
    uint32_t poc_index;
    uint32_t reserved;
    const QuorvaneFootprintV2VapRow* rows; /* null when row_count is 0 */
    size_t row_count;
} QuorvaneFootprintV2Bar;

typedef struct QuorvaneFootprintV2Workspace {
    const char* symbol;
    double tick_size;
    double price_min;
    double price_max;
    double total_delta;
    double total_volume;
    const QuorvaneFootprintV2Bar* bars;
    size_t bar_count;
} QuorvaneFootprintV2Workspace;

QuorvaneFootprintV2Workspace*
quorvane_footprint_v2_compute_workspace_from_json(const char* symbol, const char* chart_json, double tick_size);
void quorvane_footprint_v2_free_workspace(QuorvaneFootprintV2Workspace* workspace);

/* Scanner: the service's rows as fixed-width records, plus breadth counts. */
/* Scanner rows. `text_cut` marks a symbol (bit 0) or sector (bit 1) cut to its field, as the
 * trading tables do; two symbols that differ only past the cut share their 15 bytes, so rows
 * are keyed by the whole symbol, full_symbols[i] of the workspace. */
typedef struct QuorvaneScannerV2Row {
    char symbol[16];
    char sector[12];
    uint8_t text_cut;
    uint8_t reserved[3];
    double last;
    double change_abs;
    double change_pct;
    double volume;
    double atr_pct;
    double rsi;
    double gap_pct;
    int64_t updated_ms;
} QuorvaneScannerV2Row;

typedef struct QuorvaneScannerV2Workspace {
    const QuorvaneScannerV2Row* rows;
    size_t row_count;
    size_t up_count;
    size_t down_count;
    size_t oversold_count;
    size_t overbought_count;
    /* Every row's whole symbol, NUL-terminated, one per row in row order. */
    const char* const* full_symbols;
} QuorvaneScannerV2Workspace;

QuorvaneScannerV2Workspace* quorvane_scanner_v2_compute_workspace_from_json(const char* scanner_json);
void quorvane_scanner_v2_free_workspace(QuorvaneScannerV2Workspace* workspace);

/* TPO: volume and time-price-opportunity profiles of the most recent sessions. The TPO records
 * carry their own version, QUORVANE_TPO_V2_ABI_VERSION, reported by quorvane_tpo_v2_abi_version. */
#define QUORVANE_TPO_V2_ABI_VERSION 3u

typedef struct QuorvaneTpoV2VapRow {
    int64_t price_ticks; /* spans price_ticks * tick_size up to (price_ticks + 1) * tick_size */
    uint64_t volume;
    uint64_t buy_volume;
    uint64_t sell_volume;
} QuorvaneTpoV2VapRow;

typedef struct QuorvaneTpoV2TpoRow {
    int64_t price_ticks;
    uint64_t period_mask; /* bit k: a bar of the k-th 30-minute period spans the row */
    uint64_t reserved0;
    uint32_t tpo_count;
    uint8_t single_print;
    uint8_t reserved[3];
} QuorvaneTpoV2TpoRow;

typedef struct QuorvaneTpoV2Session {
    int64_t day; /* UTC day number of the first bar */
    uint32_t reserved0;
    uint32_t reserved1;
    double tick_size;
    uint32_t poc_index;
    uint32_t vah_index;
    uint32_t val_index;
    double value_area_fraction;
    double poc_price;
    double vah_price;
    double val_price;
    double tpo_poc_price; /* NaN without a TPO profile */
    double tpo_vah_price;
    double tpo_val_price;
    double ib_high; /* NaN when absent */
    double ib_low;
    double low;
    double high;
    uint64_t total_volume;
    uint64_t max_row_volume;
    uint32_t tpo_period_count;
    uint32_t max_tpo_count;
    uint32_t active_period_count;
    uint32_t reserved2;
    const QuorvaneTpoV2VapRow* vap_rows;
    size_t vap_row_count;
    const QuorvaneTpoV2TpoRow* tpo_rows; /* null when tpo_row_count is 0 */
    size_t tpo_row_count;
} QuorvaneTpoV2Session;

typedef struct QuorvaneTpoV2Workspace {
    const char* symbol;
    double tick_size; /* row height: the instrument's tick times aggregation */
    uint32_t aggregation;
    uint32_t reserved;
    double price_low;
    double price_high;
    const QuorvaneTpoV2Session* sessions; /* oldest first */
    size_t session_count;
} QuorvaneTpoV2Workspace;

uint32_t quorvane_tpo_v2_abi_version(void);
/* session_kind: 0 US regular hours, 1 European hours, 2 round the clock; others act as 0. */
QuorvaneTpoV2Workspace* quorvane_tpo_v2_compute_workspace_from_json(const char* symbol, const char* chart_json,
                                                                    double tick_size, uint32_t num_sessions,
                                                                    float target_height_px, float min_row_px,
                                                                    uint32_t session_kind);
void quorvane_tpo_v2_free_workspace(QuorvaneTpoV2Workspace* workspace);

/* Layout checks of the chart, footprint, scanner and TPO records (the TPO ones are its ABI). */
#ifdef __cplusplus
#define QUORVANE_WS_ASSERT static_assert
#else
#define QUORVANE_WS_ASSERT _Static_assert
#endif
#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
QUORVANE_WS_ASSERT(sizeof(QuorvaneChartV2HaBar) == 104, "QuorvaneChartV2HaBar layout");
QUORVANE_WS_ASSERT(offsetof(QuorvaneChartV2HaBar, close) == 40 && offsetof(QuorvaneChartV2HaBar, climax_tier) == 96,
                   "QuorvaneChartV2HaBar field layout");
QUORVANE_WS_ASSERT(sizeof(QuorvaneChartV2Cluster) == 40 && offsetof(QuorvaneChartV2Cluster, price) == 8 &&
                       offsetof(QuorvaneChartV2Cluster, sell_dominant) == 32,
                   "QuorvaneChartV2Cluster layout");
QUORVANE_WS_ASSERT(sizeof(QuorvaneChartV2Workspace) == 64, "QuorvaneChartV2Workspace layout");
QUORVANE_WS_ASSERT(sizeof(QuorvaneFootprintV2VapRow) == 32 && offsetof(QuorvaneFootprintV2VapRow, trade_count) == 24,
                   "QuorvaneFootprintV2VapRow layout");
QUORVANE_WS_ASSERT(sizeof(QuorvaneFootprintV2Bar) == 96 && offsetof(QuorvaneFootprintV2Bar, poc_index) == 72 &&
                       offsetof(QuorvaneFootprintV2Bar, rows) == 80,
                   "QuorvaneFootprintV2Bar layout");
QUORVANE_WS_ASSERT(sizeof(QuorvaneFootprintV2Workspace) == 64, "QuorvaneFootprintV2Workspace layout");
QUORVANE_WS_ASSERT(sizeof(QuorvaneScannerV2Row) == 96 && offsetof(QuorvaneScannerV2Row, sector) == 16 &&
                       offsetof(QuorvaneScannerV2Row, last) == 32 && offsetof(QuorvaneScannerV2Row, updated_ms) == 88,
                   "QuorvaneScannerV2Row layout");
QUORVANE_WS_ASSERT(sizeof(QuorvaneScannerV2Workspace) == 56 &&
                       offsetof(QuorvaneScannerV2Workspace, overbought_count) == 40 &&
                       offsetof(QuorvaneScannerV2Workspace, full_symbols) == 48,
                   "QuorvaneScannerV2Workspace layout: the whole symbols follow the fields of the first version");
QUORVANE_WS_ASSERT(sizeof(QuorvaneTpoV2VapRow) == 32, "TPO ABI v3: QuorvaneTpoV2VapRow");
QUORVANE_WS_ASSERT(sizeof(QuorvaneTpoV2TpoRow) == 32 && offsetof(QuorvaneTpoV2TpoRow, tpo_count) == 24 &&
                       offsetof(QuorvaneTpoV2TpoRow, single_print) == 28,
                   "TPO ABI v3: QuorvaneTpoV2TpoRow");
QUORVANE_WS_ASSERT(sizeof(QuorvaneTpoV2Session) == 192 && offsetof(QuorvaneTpoV2Session, value_area_fraction) == 40 &&
                       offsetof(QuorvaneTpoV2Session, total_volume) == 128 &&
                       offsetof(QuorvaneTpoV2Session, vap_rows) == 160 &&
                       offsetof(QuorvaneTpoV2Session, tpo_rows) == 176,
                   "TPO ABI v3: QuorvaneTpoV2Session");
QUORVANE_WS_ASSERT(sizeof(QuorvaneTpoV2Workspace) == 56 && offsetof(QuorvaneTpoV2Workspace, aggregation) == 16 &&
                       offsetof(QuorvaneTpoV2Workspace, sessions) == 40,
                   "TPO ABI v3: QuorvaneTpoV2Workspace");
#endif
#undef QUORVANE_WS_ASSERT

/* ---- End of chart, footprint, scanner and TPO workspaces ------------------------------ */

#ifdef __cplusplus
}

static_assert(sizeof(QuorvaneBar) == 64, "QuorvaneBar is a 64-byte record");
static_assert(offsetof(QuorvaneBar, open) == 8 && offsetof(QuorvaneBar, sell_volume) == 56, "QuorvaneBar field layout");
static_assert(sizeof(QuorvaneGreeks) == 48, "QuorvaneGreeks is six doubles without padding");
static_assert(offsetof(QuorvaneGreeks, price) == 40, "QuorvaneGreeks field layout");
#else
_Static_assert(sizeof(QuorvaneBar) == 64, "QuorvaneBar is a 64-byte record");
_Static_assert(sizeof(QuorvaneGreeks) == 48, "QuorvaneGreeks is six doubles without padding");
#endif

#endif /* QUORVANE_ENGINE_H */
