// Exported TPO workspace: reads the chart history, runs the session profile pipeline and lays
// the sessions with their volume and TPO rows out as C records.
#include "chart_inputs.h"
#include "ffi_frame.h"
#include "quorvane_engine.h"
#include "quorvane/engine/tpo_workspace.h"

#include <cmath>
#include <limits>

namespace {

namespace cv2 = quorvane_engine_core::chart_v2;
namespace tpo = quorvane_engine_core::tpo_v2;
namespace frame = quorvane_engine_ffi::frame;
namespace chart_inputs = quorvane_engine_ffi::chart_inputs;

struct TpoHandle {
    QuorvaneTpoV2Workspace pub{};
    char* symbol = nullptr;
    QuorvaneTpoV2Session* sessions = nullptr;
    std::size_t session_count = 0;
    ~TpoHandle() {
        for (std::size_t i = 0; i < session_count; ++i) {
            frame::free_array(const_cast<QuorvaneTpoV2VapRow*>(sessions[i].vap_rows));
            frame::free_array(const_cast<QuorvaneTpoV2TpoRow*>(sessions[i].tpo_rows));
        }
        frame::free_array(sessions);
        frame::free_array(symbol);
    }
};
static_assert(offsetof(TpoHandle, pub) == 0);

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void fill_session(QuorvaneTpoV2Session& s, const tpo::SessionProfile& p) {
    s.day = p.day;
    s.tick_size = p.row_height;
    s.poc_index = static_cast<std::uint32_t>(p.poc_index);
    s.vah_index = static_cast<std::uint32_t>(p.vah_index);
    s.val_index = static_cast<std::uint32_t>(p.val_index);
    s.value_area_fraction = tpo::kValueAreaFraction;
    s.poc_price = p.poc_price;
    s.vah_price = p.vah_price;
    s.val_price = p.val_price;
    s.tpo_poc_price = p.tpo_poc_price.value_or(kNaN);
    s.tpo_vah_price = p.tpo_vah_price.value_or(kNaN);
    s.tpo_val_price = p.tpo_val_price.value_or(kNaN);
    s.ib_high = p.ib_high.value_or(kNaN);
    s.ib_low = p.ib_low.value_or(kNaN);
    s.low = p.low;
    s.high = p.high;

    s.tpo_period_count = p.tpo ? p.tpo->period_count : 0;
    s.max_tpo_count = p.tpo ? p.tpo->max_tpo_count : 0;
    s.active_period_count = p.active_period_count;

    const auto& vr = p.vap.rows;
    auto* vap = frame::alloc_array<QuorvaneTpoV2VapRow>(vr.size());
    s.vap_rows = vap;
    s.vap_row_count = vr.size();
    for (std::size_t i = 0; i < vr.size(); ++i)
        vap[i] = {vr[i].price_ticks, tpo::to_u64_units(vr[i].volume), tpo::to_u64_units(vr[i].buy_volume),
                  tpo::to_u64_units(vr[i].sell_volume)};
    // The written figures agree with the written rows: a painter scales by the largest row and
    // may add the rows up. Rows of fractional volume (crypto) can all round to 0 while the
    // session has volume; the busiest row is then written as one unit, never as 0.
    if (!vr.empty() && vap[p.poc_index].volume == 0 && vr[p.poc_index].volume > 0)
        vap[p.poc_index].volume = 1;
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < vr.size(); ++i)
        total = vap[i].volume > std::numeric_limits<std::uint64_t>::max() - total
                    ? std::numeric_limits<std::uint64_t>::max()
                    : total + vap[i].volume;
    s.total_volume = total;
    s.max_row_volume = vr.empty() ? 0 : vap[p.poc_index].volume;
    if (p.tpo && !p.tpo->rows.empty()) {
        const auto& tr = p.tpo->rows;
        auto* rows = frame::alloc_array<QuorvaneTpoV2TpoRow>(tr.size());
        s.tpo_rows = rows;
        s.tpo_row_count = tr.size();
        for (std::size_t i = 0; i < tr.size(); ++i) {
            rows[i].price_ticks = tr[i].price_ticks;
            rows[i].period_mask = tr[i].period_mask;
            rows[i].tpo_count = tr[i].tpo_count;
            rows[i].single_print = tr[i].single_print ? 1 : 0;
        }
    }
}

} // namespace

extern "C" uint32_t quorvane_tpo_v2_abi_version(void) { return QUORVANE_TPO_V2_ABI_VERSION; }

extern "C" QuorvaneTpoV2Workspace* quorvane_tpo_v2_compute_workspace_from_json(const char* symbol,
                                                                               const char* chart_json, double tick_size,
                                                                               uint32_t num_sessions,
                                                                               float target_height_px, float min_row_px,
                                                                               uint32_t session_kind) {
    const auto numbers_ok = [&](const frame::Failure& fail) {
        if (!chart_inputs::check_tick_size(fail, tick_size))
            return false;
        if (num_sessions == 0) {
            fail("num_sessions must be >= 1");
            return false;
        }
        return true;
    };
    const auto body = [&](frame::Failure& fail, frame::Texts<2> t) -> QuorvaneTpoV2Workspace* {
        chart_inputs::ChartDocument doc;
        if (!chart_inputs::read_chart_document(fail, t[0], t[1], doc))
            return nullptr;
        const cv2::ChartJsonRoot& root = doc.root;

        const std::vector<cv2::CandleBar> candles = cv2::candles_of(root.ohlc);
        const cv2::FootprintData fp = cv2::footprint_of(root.ohlc, tick_size);
        const tpo::SessionRule rule = session_kind == 2   ? tpo::SessionRule::RoundTheClock
                                      : session_kind == 1 ? tpo::SessionRule::European
                                                          : tpo::SessionRule::UsRegular;
        const tpo::PipelineResult result =
            tpo::run_pipeline(candles, fp, num_sessions, rule, target_height_px, min_row_px);
        if (!result.error.empty())
            return fail(result.error);
        if (result.profiles.empty())
            return fail("no session window produced a valid SessionProfile (likely no footprint data)");

        TpoHandle* h = frame::build<TpoHandle>(frame::destroy<TpoHandle>, [&](TpoHandle& w) {
            TpoHandle* h = &w;
            const std::size_t n = result.profiles.size();
            h->sessions = frame::alloc_array<QuorvaneTpoV2Session>(n);
            double lo = std::numeric_limits<double>::infinity(), hi = -lo;
            for (std::size_t i = 0; i < n; ++i) {
                ++h->session_count; // the destructor frees the rows of every filled session
                fill_session(h->sessions[i], result.profiles[i]);
                lo = std::fmin(lo, h->sessions[i].low);
                hi = std::fmax(hi, h->sessions[i].high);
            }
            h->symbol = chart_inputs::copy_symbol(doc.symbol);
            h->pub.symbol = h->symbol;
            h->pub.tick_size = result.row_height;
            h->pub.aggregation = result.multiplier;
            h->pub.price_low = lo;
            h->pub.price_high = hi;
            h->pub.sessions = h->sessions;
            h->pub.session_count = n;
        });
        return &h->pub;
    };
    return frame::workspace("tpo_v2", numbers_ok,
                            {chart_inputs::symbol_arg(symbol), chart_inputs::chart_json_arg(chart_json)}, body);
}

extern "C" void quorvane_tpo_v2_free_workspace(QuorvaneTpoV2Workspace* workspace) {
    frame::destroy(reinterpret_cast<TpoHandle*>(workspace));
}
