// The "?" of a dock and the co-pilot point a panel out through one spotlight overlay per main
// window, made on the first request and reused after; the panel help only names the rectangle.
#pragma once

namespace quorvane {

class AppCore;

void registerPanelSpotlight(AppCore& core);

} // namespace quorvane
