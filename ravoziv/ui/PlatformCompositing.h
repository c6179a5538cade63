// Whether the windowing system composites windows: only then does a top-level window's
// transparent pixel show what lies behind it. Without a compositor (an X11 session without
// one, the headless platforms) a translucent window shows black where it leaves pixels
// unpainted, so such windows must paint every pixel themselves.
#pragma once

class QWidget;

namespace quorvane {

// X11: what the display reports of its compositing manager; Wayland: always; the headless
// and frame-buffer platforms: never.
bool platformComposites();

// Makes a top-level widget paint an opaque background of its palette's window colour where
// the platform does not composite; elsewhere leaves it as it is. Returns whether it is now
// drawn opaque.
bool makeOpaqueUnlessComposited(QWidget* window);

} // namespace quorvane
