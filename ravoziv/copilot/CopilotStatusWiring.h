// The co-pilot in the status bar: the SHIP key lit by her answers, the Veylor tile (its text
// follows whether she is on watch, a click opens the chat, its menu mutes her or asks her), and
// a journal dictation that follows a trade the journal renumbers.
#pragma once

class QMenu;
class QPushButton;

namespace quorvane {

class AppCore;
class ShellHost;

// "● Veylor" on watch, "○ Veylor" muted, with the tooltip that says what a click does.
void refreshVeylorTileText(QPushButton& tile);
// The tile's right-click menu, parented to the window: "On watch" (checked while the squawk is
// on) and "Ask Veylor…".
QMenu* veylorTileMenu(ShellHost& window, QPushButton& tile);

void registerCopilotStatusBar(AppCore& core);

} // namespace quorvane
