// The market-data self-check run by the QUORVANE_STUDYMKTTEST switch: it resets the feed,
// drives the plug-in callbacks through a live sink and prints one line per broken rule.
#pragma once

namespace quorvane::studies {

// The number of failed rules (0 = passed). Closes the gate and empties the feed at the end.
int testStudyMarketApi();

} // namespace quorvane::studies
