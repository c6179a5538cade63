// Puts the custom-study plug-ins into the window: the folder scans at start-up with their
// report lines and quarantine list, the health watchdog, and the market data the plug-ins
// read (every trade batch after the chart grid, every depth book first).
#pragma once

#include <QStringList>

#include <cstdint>
#include <vector>

namespace quorvane {

class AppCore;
class ChartParts;
class ShellHost;
namespace studies {
struct LoadedPlugin;
class StudyTrust;
} // namespace studies

void registerStudyPlugins(AppCore& core);

// A plug-in file's reason for not loading in the trader's language: its fixed text looked up, its
// values (paths, codes, a stored quarantine reason) as they are; a reason the system gave (a
// loader error) as it came. The log keeps the English.
QString shownStudyPluginReason(const studies::LoadedPlugin& r);
// The start's cards for the folder scans' reports: which files did not load and why (kept until
// read), a trust list that could not be read, and which files wait for the trader's trust.
void tellStudyPluginStartup(const studies::StudyTrust& trust, const std::vector<studies::LoadedPlugin>& reports);

// The plug-in files held back during this run (untrusted or quarantined), in the order met;
// the plug-in manager shows them.
QStringList quarantinedStudyPlugins(const ShellHost& window);

// The window's primary chart, its dock opened and surfaced first when needed; null when no
// chart can be brought up.
ChartParts* bringUpPrimaryChart(ShellHost& window);
// The study editor's hand-offs. A loaded build re-creates that type's studies on the primary
// chart (adding one when it has none) and returns the last instance id; a wind-tunnel request
// picks the chart's first study of the type (adding one when there is none) and returns its
// id. 0 when no chart could be brought up or the type cannot be added.
uint64_t onStudyEditorLoaded(ShellHost& window, const QString& typeId);
uint64_t onStudyEditorWindTunnel(ShellHost& window, const QString& typeId);

} // namespace quorvane
