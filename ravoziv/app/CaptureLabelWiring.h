// The capture label follows the signed-in role: only an admin who asked for it under
// "ui/stream_live_label" has "LIVE" painted where the ladder header and the session P&L strip
// would say "PAPER"; anybody else's wish is cleared at the sign-in report. The on-stream mask
// ("ui/hide_trade_mode_labels") is switched off for anybody but an admin at each report, and both
// switches sit in the admin's "&God mode" sub-menu of the Edit menu.
#pragma once

#include <QList>
#include <QString>

class QMenu;
class QWidget;

namespace quorvane {

class AppCore;
class ShellHost;

// The admin role, the only one the window tells apart: "admin" in any case, nothing else.
bool roleIsAdmin(const QString& role);
// Brings the process's capture-label flag in line with the role and the setting, clearing a
// non-admin's setting, and on a change repaints the ladders and P&L strips below `windows`.
// True when the flag changed.
bool applyCaptureLabel(const QList<QWidget*>& windows, const QString& role);
// Stores the on-stream mask and refreshes what shows it below `windows`: ladders repaint, P&L
// strips redraw their cached content, journals show or hide their account picker. Runs even when
// the setting already had that value.
void applyStreamMask(const QList<QWidget*>& windows, bool on);
// Adds the admin sub-menu at the end of `editMenu` for an admin (once), removes it for anybody
// else. The sub-menu is the menu's child named "godModeMenu"; its entries are named
// "streamMaskAction" and "captureLabelAction".
void ensureGodMode(QMenu* editMenu, const QString& role);
// One sign-in report for the core's `windows`: the sub-menu, the capture label and, for a non-admin, the mask
// switched off (its entry unchecked without running its handler).
void applyStreamMaskVisibility(const QList<ShellHost*>& windows, const QString& role);
// Every sign-in report and new token of the core's session applies the label in its windows.
void registerCaptureLabel(AppCore& core);

} // namespace quorvane
