// Whether the terminal runs without a screen (the offscreen Qt platform): the one test of it.
// Only what needs a screen may ask (the GPU policy, the sound device, the automatic update check,
// the agreement's dialog); app.platform_only_where_a_screen_is_needed holds every other source
// to not asking, through this helper or around it. Everything else behaves as on a screen.
#pragma once

class QProcessEnvironment;
class QString;

namespace quorvane {

// A QT_QPA_PLATFORM value or a platform's name that is the offscreen platform: "offscreen" in
// any case, with or without its options ("offscreen:size=800x600").
bool namesNoScreenPlatform(const QString& platform);

// For a process started with `environment`.
bool runsWithoutScreen(const QProcessEnvironment& environment);

// For this process: a headless run is marked by its environment (QT_QPA_PLATFORM=offscreen),
// read when asked, so a test of what a start on a screen does can say it is on one.
bool runsWithoutScreen();

} // namespace quorvane
