// The automated desk reads the day's walls and flip from the gamma the window already keeps,
// so it never asks the service for gamma on its own.
#pragma once

namespace quorvane {

class AppCore;

void registerDeskGammaSource(AppCore& core);

} // namespace quorvane
