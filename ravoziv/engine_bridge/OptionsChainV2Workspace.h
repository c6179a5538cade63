// Options-chain table of one underlying's expiry: owns one engine result from computeFromJson until release() or the
// end of its scope. Move-only; the records are read in place through get().
#pragma once

#include "engine_bridge/EngineResult.h"
#include "quorvane_engine.h"

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace quorvane {

class OptionsChainV2Workspace
    : public EngineResult<QuorvaneOptionsChainV2Workspace, quorvane_options_chain_v2_free_workspace> {
public:
    OptionsChainV2Workspace() = default;

    // Throws EngineError (code 100) on an empty input or a failed computation.
    static OptionsChainV2Workspace computeFromJson(const QString& symbol, const QByteArray& chainJson);

    const QuorvaneOptionsChainV2Workspace* get() const noexcept { return record(); }
    explicit operator bool() const noexcept { return !isEmpty(); }

    // Index of the row whose strike lies closest to the underlying price (the lowest of equally
    // close strikes), or -1 without rows or without a positive underlying price.
    int atmRowIndex() const;
};

// A strike may be listed with one side only: the chain then carries nothing at all for the other
// (no quote, no volatility, no greeks, no open interest or volume), which reads as missing, not
// as a contract worth 0.00 at 0.0 %.
bool callSideEmpty(const QuorvaneOptionsChainV2Row& row);
bool putSideEmpty(const QuorvaneOptionsChainV2Row& row);

// A feed quotes a contract before its model has worked out a volatility (a broker's first polls
// of a chain, or a contract it does not model), and writes the greeks it has not worked out as 0:
// shown, 0.000 reads as an option that does not move with its underlying. A greek is given when
// it is not 0 or its side carries a volatility (`iv` in percent, as the chain gives it).
inline bool chainGreekGiven(double greek, double iv) { return greek != 0 || iv > 0; }

} // namespace quorvane
