// The action commands' hooks on the core; see ActionTargets.h.
#include "shell/commands/ActionTargets.h"

#include "shell/AppCore.h"

namespace quorvane {

namespace {
// Serves as both the object name set in the constructor and the key find() looks up, so the two
// cannot drift apart.
constexpr char kAtName[] = "actionTargets";
} // namespace

ActionTargets::ActionTargets(QObject* parent) : QObject(parent) { setObjectName(QLatin1String(kAtName)); }

// The new object is parented to the core, which owns and deletes it; later calls reach the same
// one through find().
ActionTargets& ActionTargets::of(AppCore& core) {
    if (ActionTargets* t = find(&core))
        return *t;
    return *new ActionTargets(&core);
}

ActionTargets* ActionTargets::find(const AppCore* core) {
    return core ? core->findChild<ActionTargets*>(QLatin1String(kAtName), Qt::FindDirectChildrenOnly) : nullptr;
}

// Matching is case-sensitive and includes the closing dot: "panel.dom.x" gives the DomV2Window
// class, "panel.domx" an empty array.
QByteArray ActionTargets::panelClassFor(const QString& commandId) {
    struct Prefix {
        const char* prefix;
        const char* className;
    };
    static constexpr Prefix kAtPrefixes[] = {
        {"panel.dom.", "quorvane::DomV2Window"},
        {"panel.tpo.", "quorvane::TpoV2Window"},
        {"panel.footprint.", "quorvane::FootprintV2Window"},
        {"panel.gamma.", "quorvane::GexProfileWindow"},
        {"panel.timesales.", "quorvane::TimeSalesWindow"},
    };
    for (const Prefix& p : kAtPrefixes)
        if (commandId.startsWith(QLatin1String(p.prefix)))
            return QByteArray(p.className);
    return QByteArray();
}

} // namespace quorvane
