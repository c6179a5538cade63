// The self-test hooks' readers on the core; see TestHookSources.h.
#include "shell/hooks/TestHookSources.h"

#include "shell/AppCore.h"

namespace quorvane {
namespace {
// TestHookSources is kept one per core as a named direct child: of() creates it on first use,
// find() just looks, and Qt deletes it together with the core.
constexpr const char* kThsName = "testHookSources";
} // namespace

TestHookSources::TestHookSources(AppCore* core) : QObject(core) { setObjectName(QLatin1String(kThsName)); }

TestHookSources& TestHookSources::of(AppCore& core) {
    if (TestHookSources* s = find(&core))
        return *s;
    return *new TestHookSources(&core);
}

TestHookSources* TestHookSources::find(const AppCore* core) {
    // A null core gives nullptr, and deeper descendants with the same name are ignored.
    return core ? core->findChild<TestHookSources*>(QLatin1String(kThsName), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace quorvane
