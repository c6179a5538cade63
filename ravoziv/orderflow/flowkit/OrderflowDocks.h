// Puts the TPO and footprint windows into their docks ("tpoV2", "footprintV2") and feeds them
// the per-symbol print summaries of every batch and the window's chart theme.
#pragma once

#include "orderflow/flowkit/FlowTheme.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

namespace quorvane {

class AppCore;
class FootprintV2Window;
class ShellHost;
class TpoV2Window;

// The open order-flow windows, a child of the core; closed windows drop out by themselves.
class OrderflowWindowList : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void addTpo(TpoV2Window* w);
    void addFootprint(FootprintV2Window* w);
    QList<TpoV2Window*> tpoWindows();
    QList<FootprintV2Window*> footprintWindows();

    // The chart theme lives a floor above: the floor that sees both tells the list how to read
    // the window's theme, and a new window starts with it.
    using ThemeSource = std::function<FlowTheme(ShellHost&)>;
    void setThemeSource(ThemeSource source) { m_themeSource = std::move(source); }
    FlowTheme themeFor(ShellHost& window) const { return m_themeSource ? m_themeSource(window) : FlowTheme{}; }
    // Hands a new window-wide chart theme to every open TPO and footprint window; each skips
    // a theme equal to the one it paints with.
    void applyTheme(const FlowTheme& theme);

private:
    ThemeSource m_themeSource;
    QList<QPointer<TpoV2Window>> m_tpo;
    QList<QPointer<FootprintV2Window>> m_footprint;
};

void registerOrderflowWindows(AppCore& core);
// The core's list (made by registerOrderflowWindows), or null before it.
OrderflowWindowList* orderflowWindows(const AppCore& core);

} // namespace quorvane
