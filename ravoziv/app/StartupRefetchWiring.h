// The sign-in refetch's place for the depth ladders: the shell cannot see the ladders, so the
// entry fills that position from above.
#pragma once

namespace quorvane {

class AppCore;

void registerStartupRefetch(AppCore& core);

} // namespace quorvane
