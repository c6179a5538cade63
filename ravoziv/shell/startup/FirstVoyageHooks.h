// What the first-run tour may look at and drive on the main window: a record of callbacks,
// each empty when its target does not exist in this build. The tour keeps it by value for as
// long as it runs; every callback refers to the window it was built on.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace quorvane {

class ShellHost;

struct FirstVoyageHooks {
    std::function<QWidget*(const QString& panelKey)> anchorFor;
    std::function<void(const QString& text)> speakLine;
    std::function<bool()> accountReady;
    std::function<QString()> deskSymbol;
    std::function<void()> askForSymbol;
    std::function<void(const QString& presetName)> applyDeskPreset;
    std::function<void(const QString& symbol)> switchSymbol;
    std::function<void(bool light)> chooseTheme;
    // Gives back what anchorFor changed to show its panels since the last call: a panel it
    // opened is closed again and a tab it brought forward goes back behind the one that was in
    // front. The tour points at the desk the trader chose; it does not rearrange it.
    std::function<void()> putBackAnchors;
};

namespace startup {

// The hooks over this window; the account is ready once the sign-in service says someone is signed in.
FirstVoyageHooks buildFirstVoyageHooks(ShellHost& window);

// The tour lives above the shell: its folder says how a window starts it (and offers the
// extras question once); until then the first launch only writes its mark.
using FirstVoyageStarter = std::function<void(ShellHost& window, const FirstVoyageHooks& hooks)>;
void setFirstVoyageStarter(FirstVoyageStarter starter);
const FirstVoyageStarter& firstVoyageStarter();

} // namespace startup
} // namespace quorvane
