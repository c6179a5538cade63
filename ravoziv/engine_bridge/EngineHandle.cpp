// EngineHandle: each method is one engine call; results are copied into Qt values and
// engine-owned memory is released before returning.
#include "engine_bridge/EngineHandle.h"
#include "engine_bridge/OrderPriceRule.h"

#include "core/fnv1a.h"

#include "engine_bridge/EngineError.h"

namespace quorvane {

namespace {

// Wraps the engine's C calls for Qt code: strings go in as UTF-8, results come out as values the
// caller owns. The helpers here carry the shared rules: a failing result code becomes an
// EngineError with the engine's last error text, and returned strings and bars are copied before
// their memory goes back to the engine. Calls that return a plain value without a code have no
// failure path here.
QString lastError() {
    const char* t = quorvane_last_error_message();
    return t ? QString::fromUtf8(t) : QString();
}

// Call it directly on the engine function's result: the error text is fetched only at the throw,
// and another engine call in between could replace it.
void throwIfErr(QuorvaneResult code, const char* call) {
    if (code == QUORVANE_OK)
        return;
    throw EngineError(code, QStringLiteral("%1: %2").arg(QLatin1String(call), lastError()));
}

// For getters whose string must be handed back: the text is copied, then freed with
// quorvane_free_string. Null counts as failure and throws, so an empty string from the engine
// remains a valid answer.
QString callGetString(char* (*getter)(), const char* call) {
    char* text = getter();
    if (!text)
        throw EngineError(QUORVANE_INTERNAL_ERROR, QStringLiteral("%1: %2").arg(QLatin1String(call), lastError()));
    QString copy = QString::fromUtf8(text);
    quorvane_free_string(text);
    return copy;
}

// An empty array goes as a null pointer with length 0.
struct Bytes {
    // Borrows the array's storage without copying it. The array must outlive this object, which is
    // why callers keep toUtf8() results in a named local first.
    explicit Bytes(const QByteArray& b)
        : data(b.isEmpty() ? nullptr : b.constData()), size(b.isEmpty() ? 0 : std::size_t(b.size())) {}
    const char* data;
    std::size_t size;
};

// Takes over an engine array: copies it into a vector, then returns it with the same pointer and
// count. The pointer must not be used afterwards.
std::vector<QuorvaneBar> takeBars(QuorvaneBar* bars, std::size_t count) {
    if (!bars || count == 0)
        return {};
    std::vector<QuorvaneBar> out(bars, bars + count);
    quorvane_free_bars(bars, count);
    return out;
}

} // namespace

QString EngineHandle::engineVersion() const {
    const char* v = quorvane_get_engine_version();
    // Copied but not freed, unlike the strings that go through callGetString.
    return v ? QString::fromUtf8(v) : QString();
}

// Comes from the header this code was compiled with; the engine is not asked at run time.
std::uint32_t EngineHandle::abiVersion() const { return QUORVANE_FFI_ABI_VERSION; }

void EngineHandle::settleHeapAfterStart() const { quorvane_heap_settle_after_start(); }
std::int64_t EngineHandle::heapFreedPagesDelayMs() const { return quorvane_heap_freed_pages_delay_ms(); }

// Generates setters that differ only in the engine function. The method's name is turned into text
// for the error, so a failing setAlertsJson reports "setAlertsJson: " followed by the engine's
// text.
#define QUORVANE_SETTER(method, fn)                                                                                    \
    void EngineHandle::method(const QByteArray& json) {                                                                \
        const Bytes b(json);                                                                                           \
        throwIfErr(fn(b.data, b.size), #method);                                                                       \
    }
QUORVANE_SETTER(setFundamentalsJson, quorvane_set_fundamentals_json)
QUORVANE_SETTER(setEarningsJson, quorvane_set_earnings_json)
QUORVANE_SETTER(setMacroIndicesJson, quorvane_set_macro_indices_json)
QUORVANE_SETTER(setVolSurfaceJson, quorvane_set_vol_surface_json)
QUORVANE_SETTER(setOptionsChain, quorvane_set_options_chain)
QUORVANE_SETTER(setDepthSnapshot, quorvane_set_depth_snapshot)
QUORVANE_SETTER(setWorkspaceJson, quorvane_set_workspace_json)
QUORVANE_SETTER(setAlertsJson, quorvane_set_alerts_json)
QUORVANE_SETTER(setGexLevels, quorvane_set_gex_levels)
#undef QUORVANE_SETTER

int EngineHandle::restoreChromeState(const QByteArray& json) {
    const Bytes b(json);
    std::size_t count = 0;
    // The engine writes the count through the pointer; on failure this throws, so the initial 0 is
    // not returned as an answer.
    throwIfErr(quorvane_restore_chrome_state(b.data, b.size, &count), "restoreChromeState");
    return static_cast<int>(count);
}

QString EngineHandle::getChromeStateJson() {
    return callGetString(quorvane_get_chrome_state_json, "getChromeStateJson");
}
QString EngineHandle::getRenderBackend() { return callGetString(quorvane_get_render_backend, "getRenderBackend"); }
QString EngineHandle::getFrameProfile() { return callGetString(quorvane_get_frame_profile, "getFrameProfile"); }
QString EngineHandle::getReplayStatus() { return callGetString(quorvane_get_replay_status, "getReplayStatus"); }
QString EngineHandle::getDrawingsJson() { return callGetString(quorvane_get_drawings_json, "getDrawingsJson"); }

QString EngineHandle::getDemoSource(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    const Bytes b(utf8);
    char* text = quorvane_get_demo_source(b.data, b.size);
    // Null has two meanings here: with an error text it is a failure and throws, without one the
    // caller gets a null QString. callGetString, by contrast, throws on every null.
    if (!text) {
        const QString err = lastError();
        if (!err.isEmpty())
            throw EngineError(QUORVANE_INTERNAL_ERROR, QStringLiteral("getDemoSource: %1").arg(err));
        return QString();
    }
    QString copy = QString::fromUtf8(text);
    quorvane_free_string(text);
    return copy;
}

bool EngineHandle::isLiveTradingArmed() { return quorvane_get_live_trading_armed(); }
bool EngineHandle::isChartGpuCandles() { return quorvane_get_chart_gpu_candles(); }
bool EngineHandle::isHeatmapOiMode() { return quorvane_get_heatmap_oi_mode(); }

void EngineHandle::clearChartData() { throwIfErr(quorvane_clear_chart_data(), "clearChartData"); }
void EngineHandle::toggleHelpPanel() { throwIfErr(quorvane_toggle_help_panel(), "toggleHelpPanel"); }
void EngineHandle::resetCandleRenderStats() {
    throwIfErr(quorvane_reset_candle_render_stats(), "resetCandleRenderStats");
}
void EngineHandle::toggleHeatmapOiMode() { throwIfErr(quorvane_toggle_heatmap_oi_mode(), "toggleHeatmapOiMode"); }
void EngineHandle::requestAllChartsRefetch() {
    throwIfErr(quorvane_request_all_charts_refetch(), "requestAllChartsRefetch");
}
void EngineHandle::heartbeat() { throwIfErr(quorvane_heartbeat(), "heartbeat"); }

double EngineHandle::liveTagPrice(const QString& symbol, double fallback) {
    const QByteArray utf8 = symbol.toUtf8();
    const Bytes b(utf8);
    // The fallback is handed to the engine, not applied here, and no result code comes back to
    // throw on.
    return quorvane_live_tag_price(b.data, b.size, fallback);
}

double EngineHandle::wallClockMs() { return quorvane_wall_clock_ms(); }

QuorvaneGreeks EngineHandle::computeGreeks(double spot, double strike, double years, double vol, double rate,
                                           bool isCall) {
    QuorvaneGreeks g{};
    throwIfErr(quorvane_compute_greeks(spot, strike, years, vol, rate, isCall, &g), "computeGreeks");
    return g;
}

double EngineHandle::solveIv(double spot, double strike, double years, double rate, bool isCall, double price) {
    // Only a start value: a failed solve throws, so a caller cannot mistake this 0 for a solved
    // volatility.
    double iv = 0;
    throwIfErr(quorvane_solve_iv(spot, strike, years, rate, isCall, price, &iv), "solveIv");
    return iv;
}

std::vector<QuorvaneBar> EngineHandle::getDecimatedBars(std::size_t targetCount, std::uint64_t seed) {
    QuorvaneBar* bars = nullptr;
    std::size_t count = 0;
    // The engine fills in the array and its length. A failure throws before takeBars, which
    // otherwise copies and frees them.
    throwIfErr(quorvane_get_decimated_bars(targetCount, seed, &bars, &count), "getDecimatedBars");
    return takeBars(bars, count);
}

std::vector<QuorvaneBar> EngineHandle::getRecentBars(std::size_t count, std::uint64_t seed) {
    QuorvaneBar* bars = nullptr;
    std::size_t n = 0;
    // Here count is what was asked for and n what the engine delivered; the vector's size follows
    // n.
    throwIfErr(quorvane_get_recent_bars(count, seed, &bars, &n), "getRecentBars");
    return takeBars(bars, n);
}

void EngineHandle::ingestBars(std::uint64_t seed, const std::vector<QuorvaneBar>& bars) {
    // An empty vector goes as null with length 0, since its data() may or may not be null.
    throwIfErr(quorvane_ingest_bars(seed, bars.empty() ? nullptr : bars.data(), bars.size()), "ingestBars");
}

std::uint64_t EngineHandle::seedForKey(const QString& key) {
    const QByteArray utf8 = key.toUtf8();
    // Hashes the UTF-8 bytes, so equal texts give equal seeds. Different keys are not guaranteed
    // different seeds.
    return fnv1a64(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

QByteArray EngineHandle::fixEncodeNewOrderSingle(const QString& senderCompId, const QString& targetCompId,
                                                 std::uint64_t msgSeqNum, const QString& sendingTime,
                                                 const QString& clOrdId, const QString& symbol, char side,
                                                 std::uint64_t orderQty, char ordType, double price, double stopPx,
                                                 char timeInForce, const QString& transactTime) {
    // These locals hold the bytes whose pointers go to the engine, so they must live until the
    // call returns.
    const QByteArray sender = senderCompId.toUtf8(), target = targetCompId.toUtf8(), sent = sendingTime.toUtf8(),
                     id = clOrdId.toUtf8(), sym = symbol.toUtf8(), transact = transactTime.toUtf8();
    // Runs before the engine allocates a message, so a refusal leaves nothing to free.
    refuseOrderPriceBelowZero("fixEncodeNewOrderSingle", sym, ordType, price, stopPx);
    std::uint8_t* bytes = nullptr;
    std::size_t len = 0;
    // Side goes through unsigned char before widening, because char may be signed: a byte of 0xFF
    // becomes 255, not 4294967295. An ordinary '1' arrives as 49.
    throwIfErr(quorvane_fix_encode_new_order_single(
                   sender.constData(), target.constData(), msgSeqNum, sent.constData(), id.constData(), sym.constData(),
                   static_cast<std::uint32_t>(static_cast<unsigned char>(side)), orderQty, price, stopPx,
                   static_cast<std::uint8_t>(ordType), static_cast<std::uint8_t>(timeInForce), transact.constData(),
                   &bytes, &len),
               "fixEncodeNewOrderSingle");
    QByteArray out;
    // The copy uses the returned length, not a NUL, to find the message's end.
    if (bytes && len)
        out = QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(len));
    // Must follow the copy, and takes the same pointer and length the encoder returned.
    quorvane_fix_free_message(bytes, len);
    return out;
}

} // namespace quorvane
