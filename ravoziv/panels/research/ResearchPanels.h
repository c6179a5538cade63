// The dock builders of the company research panels and the 13F fund browser.
#pragma once

namespace quorvane {

class AppCore;

void registerResearchPanels(AppCore& core);

} // namespace quorvane
