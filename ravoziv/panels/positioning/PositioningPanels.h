// The dock builders of the market-wide positioning panels (activist stakes, Reg SHO, put/call,
// COT, short-sale volume, fails to deliver, short interest).
#pragma once

namespace quorvane {

class AppCore;

void registerPositioningPanels(AppCore& core);

} // namespace quorvane
