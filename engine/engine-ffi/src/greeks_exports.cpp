// Exports of the option formulas: argument checks around the core's Black-Scholes greeks and
// implied volatility solver.
#include "quorvane_engine.h"

#include "ffi_frame.h"
#include "quorvane/engine/greeks.h"

#include <cmath>

namespace frame = quorvane_engine_ffi::frame;
namespace greeks = quorvane_engine_core::greeks;

// Both calls run inside frame::guarded, refuse a null out pointer before computing anything, and
// report failure as a result code with a text in the last error. quorvane_compute_greeks also
// refuses non-finite input itself, while quorvane_solve_iv leaves its inputs to the solver and
// turns an empty answer into QUORVANE_NOT_FOUND.
static_assert(sizeof(QuorvaneGreeks) == sizeof(greeks::Greeks), "greeks record layout");

extern "C" {

QuorvaneResult quorvane_compute_greeks(double spot, double strike, double years, double vol, double rate, bool is_call,
                                       QuorvaneGreeks* out_greeks) {
    return frame::guarded("quorvane_compute_greeks", [&]() -> QuorvaneResult {
        if (!out_greeks) {
            frame::set_last_error("quorvane_compute_greeks: null out_greeks");
            return QUORVANE_NULL_POINTER;
        }
        // out_greeks stays unwritten on this path, so the caller must look at the result code
        // before reading the record.
        if (!std::isfinite(spot) || !std::isfinite(strike) || !std::isfinite(years) || !std::isfinite(vol) ||
            !std::isfinite(rate)) {
            frame::set_last_error("quorvane_compute_greeks: non-finite input");
            return QUORVANE_INVALID_ARGUMENT;
        }
        // The record is then filled by position: its fields must keep the order delta, gamma,
        // theta, vega, rho, price, and the size check above would not notice two of them swapped.
        const greeks::Greeks g = greeks::compute_bs_greeks(spot, strike, years, vol, rate, is_call);
        *out_greeks = QuorvaneGreeks{g.delta, g.gamma, g.theta, g.vega, g.rho, g.price};
        return QUORVANE_OK;
    });
}

QuorvaneResult quorvane_solve_iv(double spot, double strike, double years, double rate, bool is_call, double price,
                                 double* out_iv) {
    return frame::guarded("quorvane_solve_iv", [&]() -> QuorvaneResult {
        if (!out_iv) {
            frame::set_last_error("quorvane_solve_iv: null out_iv");
            return QUORVANE_NULL_POINTER;
        }
        const auto iv = greeks::solve_iv(spot, strike, years, rate, is_call, price);
        // Here a failure does write the output: NaN replaces whatever the caller's variable held,
        // so an old value cannot pass for a volatility.
        if (!iv) {
            *out_iv = std::nan("");
            frame::set_last_error("quorvane_solve_iv: no IV solution (arb or out of bounds)");
            return QUORVANE_NOT_FOUND;
        }
        *out_iv = *iv;
        return QUORVANE_OK;
    });
}

} // extern "C"
