// What the first-run tour may look at and drive on the main window: a record of callbacks,
// each empty when its target does not exist in this build. The tour keeps it by value for as
// long as it runs; every callback refers to the window it was built on.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace quorvane {

class MainShellWindow;

struct FirstVoyageHooks {
    std::function<QWidget*(const QString& panelKey)> widgetForKey;
    std::function<void(const QString& text)> speak;
    std::function<bool()> isSignedIn;
    std::function<QString()> currentSymbol;
    std::function<void()> openSymbolSwitcher;
    std::function<void(const QString& presetName)> applyPreset;
    std::function<void(const QString& symbol)> setSymbol;
    std::function<void(bool light)> setLightTheme;
};

namespace startup {

// The hooks over this window. The sign-in question stays empty until the account service exists.
FirstVoyageHooks buildFirstVoyageHooks(MainShellWindow& window);

} // namespace startup
} // namespace quorvane
