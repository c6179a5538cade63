// The film room's place in the main window: its floating film docks (each an extra panel of
// kind "gameFilm"), the ways into it (charts, the journal, the sim gym command) and the theme
// the docks follow.
#pragma once

#include <QRect>

namespace quorvane {

class AppCore;

void registerFilmRoom(AppCore& core);

// The floating window of a film dock on a screen whose available area is `screen`: up to
// 1560 x 940, 80 px right of and 60 px below its corner, pulled back only as far as the screen
// needs and never past its top-left.
QRect filmDockGeometry(const QRect& screen);

} // namespace quorvane
