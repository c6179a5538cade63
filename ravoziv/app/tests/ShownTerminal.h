// The real main window over a core of its own with the terminal's subsystems, shown as the
// entry shows it: one start of the terminal in this process. Two of them one after the other
// on the same settings are a quit and a new start.
#pragma once

#include <QApplication>
#include <QTest>

#include <DockWidget.h>

#include <memory>

#include "Deadlines.h"
#include "ShellWindows.h"
#include "app/Subsystems.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/docks/KeyedDocks.h"

namespace quorvane::apptest {

struct ShownTerminal {
    std::unique_ptr<AppCore> core;
    std::unique_ptr<ShellHost> window;
    ShownTerminal(EngineHandle* engine, EventDispatcher* dispatcher)
        : core(std::make_unique<AppCore>(engine, dispatcher)) {
        installSubsystems(*core);
        window = testkit::makeShellWindow(core.get());
        window->show();
        QApplication::processEvents();
    }
    ~ShownTerminal() {
        window.reset();
        core.reset();
    }
    ads::CDockWidget* dock(const char* stem) const { return window->keyedDocks()->dockByStem(stem); }
    // The dock of a panel built when first shown, opened and shown as the trader opens it.
    ads::CDockWidget* shown(const char* stem, const char* windowClass) const {
        window->keyedDocks()->openByStem(stem);
        ads::CDockWidget* d = dock(stem);
        if (!d)
            return nullptr;
        d->toggleView(true);
        d->setAsCurrentTab();
        if (!QTest::qWaitFor([&] { return d->widget() && d->widget()->inherits(windowClass); }, testkit::kMustHappenMs))
            return nullptr;
        QApplication::processEvents();
        return d;
    }
};

} // namespace quorvane::apptest
