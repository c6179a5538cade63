// The capture label follows the signed-in role: only an admin who asked for it under
// "ui/stream_live_label" has "LIVE" painted where the ladder header and the session P&L strip
// would say "PAPER"; anybody else's wish is cleared at the sign-in report.
#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace quorvane {

class AppCore;

// The admin role, the only one the window tells apart: "admin" in any case, nothing else.
bool roleIsAdmin(const QString& role);
// Brings the process's capture-label flag in line with the role and the setting, clearing a
// non-admin's setting, and on a change repaints the ladders and P&L strips below `windows`.
// True when the flag changed.
bool applyCaptureLabel(const QList<QWidget*>& windows, const QString& role);
// Every sign-in report and new token of the core's session applies the label in its windows.
void registerCaptureLabel(AppCore& core);

} // namespace quorvane
