// The application's version: shown by the splash and the About box, handed to the update
// checker and stamped into exported workspaces, so every place reads the same text.
#pragma once

namespace quorvane {

inline constexpr char kAppVersion[] = "1.10.241";

} // namespace quorvane
