// The quantitative analysis windows' place in the terminal: their dock builders, under the keys
// of their rows in the panel catalog.
#pragma once

namespace quorvane {

class AppCore;

void registerQuantPanels(AppCore& core);

} // namespace quorvane
