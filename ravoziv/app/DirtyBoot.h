// The crash-loop guard of the normal start: a sentinel in the settings store that says
// whether the previous start ever reached a live window, and the self-heal that backs up and
// drops the saved dock layout from the second interrupted start in a row.
#pragma once

class QSettings;

namespace quorvane {

// Marks a start as begun. Returns the dirty streak including this start: 0 when the previous
// start was clean (the stored streak is then left alone), else "boot/dirty_streak" + 1.
int armDirtyBootSentinel(QSettings& settings);

// Declares the start clean: removes "boot/in_progress" and "boot/dirty_streak" and syncs.
void clearDirtyBootSentinel(QSettings& settings);

// What the start does with a streak: logs it, keeps the layout at 1, and from 2 on backs the
// workspace up into "workspacebak" before removing "shell/dockState". The layout is never
// dropped without a copy: when no committed snapshot exists the layout itself is backed up.
// On the fixed opening desk, which a start builds instead of the saved layout, both are kept.
void healAfterDirtyBoot(QSettings& settings, int streak);

// armDirtyBootSentinel followed by healAfterDirtyBoot; returns the streak.
int checkDirtyBoot(QSettings& settings);

} // namespace quorvane
