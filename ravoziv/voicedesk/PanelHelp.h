// The "?" on every dock's title bar: it points the panel out, has the ship read the databank's
// explanation aloud (or says that the voice is off), and opens a small popover with the
// panel's name, the explanation and the trap traders fall into with it.
#pragma once

#include <QRect>
#include <QString>

#include <functional>

namespace ads {
class CDockWidget;
}

namespace quorvane {

class ShellHost;
struct DatabankFact;

// The databank's help key of a dock's object name; empty when no rule applies.
QString helpPanelKeyForObjectName(const QString& objectName);
// The fact explaining the dock: by its help key, then by the catalog key of its panel, then by
// its title where the title is the fact's own name; null when there is none.
const DatabankFact* helpFactForDock(const ads::CDockWidget* dock, const QString& catalogKey = QString());

// Adds the help action to the dock's title bar; a second call adds nothing.
void installPanelHelpButton(ShellHost& window, ads::CDockWidget* dock);
void explainPanelFromButton(ShellHost& window, ads::CDockWidget* dock);
// Points the dock out for 8 s (deferred a turn of the event loop; a dock floating in a window of
// its own is not pointed at).
void spotlightDock(ShellHost& window, ads::CDockWidget* dock);
void showPanelHelpPopover(ShellHost& window, const QString& title, const QString& body, bool speaking,
                          const QString& trap, const QString& silentReason = QString());

// What dims the window around a rectangle (in window coordinates) for a while; the onboarding's
// spotlight sets it. Until then a dock is not pointed at, and the rest of the help still runs.
using PanelSpotlight = std::function<void(ShellHost&, const QRect&, int durationMs)>;
void setPanelSpotlight(PanelSpotlight spotlight);

inline constexpr int kPanelSpotlightMs = 8000;

} // namespace quorvane
