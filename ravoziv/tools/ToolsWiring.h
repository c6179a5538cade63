// Plugs the inspectors and the small tools into the window: the docks of the commander
// profile, contract card, codex and object tree, the command line in the marquee, the
// performance overlay (F12), the first-run tour and the Welcome and Report a Bug entries.
#pragma once

namespace quorvane {

class AppCore;
class ShellHost;
class ObjectTreeWindow;

void registerTools(AppCore& core);

// The whole welcome chooser over the window, its picks building the desk preset, setting the
// desk symbol and switching the theme (stored); the menu entry and the shot run open it so.
void promptWelcomeOver(ShellHost& window);

// Keeps the object tree on the window's primary chart, also after the chart is rebuilt, and
// hands its drawing requests to that chart's own edit, delete and mute path.
void bindObjectTreeToPrimaryChart(ShellHost& window, ObjectTreeWindow* tree);

} // namespace quorvane
