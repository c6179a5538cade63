// A window's per-window registry (the primary chart's, the chart grid's) kept in a list of the
// live ones, so code that has no window (the trade fan-out, at every batch and book) finds those
// of one core without walking the application's widgets.
#pragma once

#include <QList>
#include <QObject>

#include "shell/ShellHost.h"

namespace quorvane {

class AppCore;

// The live registries of one kind, in the order their windows were built. A registry adds
// itself when built and removes itself when destroyed.
template <class Registry>
QList<Registry*>& liveWindowRegistries() {
    static QList<Registry*> all;
    return all;
}

// Each live registry whose window (its parent) runs on `core`.
template <class Registry, class Take>
void forWindowRegistriesOf(const AppCore* core, Take&& take) {
    for (Registry* r : liveWindowRegistries<Registry>()) {
        const auto* window = qobject_cast<const ShellHost*>(r->parent());
        if (window && window->core() == core)
            take(*r);
    }
}

} // namespace quorvane
