// The IBKR option-chain driver's own parts beside the client's chain (quorvane/ibkr/options.h):
// polling one snapshot and emitting it, and the error event. Heavy (Asio).
#pragma once

#include "quorvane/ibkr/client.h"
#include "quorvane/ibkr/options.h"

#include <boost/asio/awaitable.hpp>

#include <string>

namespace quorvane_engine_ffi::ibkr_options {

boost::asio::awaitable<void> poll_and_emit(const ibkr_cpapi_client::Client& client,
                                           const ibkr_cpapi_client::options::ResolvedChain& chain);
void emit_opt_error(const std::string& text);

} // namespace quorvane_engine_ffi::ibkr_options
