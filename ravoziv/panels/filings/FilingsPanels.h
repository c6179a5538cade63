// The company filings panels join the window from here: the statements sheet, the quality
// scorecard, the screener and the corporate blueprint are built into their docks under their
// rows' keys with the engine handle and the symbol bus, and the blueprint's palette follows
// the interface theme at start-up and on every switch.
#pragma once

namespace quorvane {

class AppCore;

void registerFilingsPanels(AppCore& core);

} // namespace quorvane
