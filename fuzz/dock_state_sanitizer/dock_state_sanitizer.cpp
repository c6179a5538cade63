// Fuzzes the dock-state repairs (a saved state is read back from the settings file, a layout
// or an imported desk): whatever comes in, the repair keeps every dock widget, keeps the
// encoding, returns what it cannot read byte for byte, and a second pass changes nothing; the
// splitter-size check hands on only states that read whole, and is stable too.
#include <QByteArray>
#include <QSet>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/DockStateSanitizer.h"

using namespace quorvane;

namespace {

void dssFuzzFail(const char* what) {
    std::fprintf(stderr, "dock_state_sanitizer: %s\n", what);
    std::abort();
}

void dssFuzzOne(const QByteArray& in) {
    DockStateSanitizeStats s;
    const QByteArray out = sanitizeDockStateBlob(in, &s);
    if (!s.changed && out != in)
        dssFuzzFail("unchanged but different bytes");
    if (s.changed) {
        if (s.widgetsAfter != s.widgetsBefore)
            dssFuzzFail("a dock widget was lost");
        if (in.startsWith("<?xml") != out.startsWith("<?xml"))
            dssFuzzFail("the encoding changed");
        if (dockStateWidgetNames(in) != dockStateWidgetNames(out))
            dssFuzzFail("the widget names changed");
        DockStateSanitizeStats again;
        if (sanitizeDockStateBlob(out, &again) != out || again.changed)
            dssFuzzFail("a second pass changed the repaired state");
    }
    // The size check: what it hands on reads whole and carries only whole sizes in range,
    // and a second pass changes nothing.
    DockStateSizesCheck sizes;
    const QByteArray checked = repairDockStateSizes(in, 40000, &sizes);
    if (!sizes.readable && !checked.isEmpty())
        dssFuzzFail("an unreadable state was handed on");
    if (sizes.readable) {
        if (!sizes.changed() && checked != in)
            dssFuzzFail("a sound state changed");
        DockStateSizesCheck again;
        if (repairDockStateSizes(checked, 40000, &again) != checked || again.changed() || !again.readable)
            dssFuzzFail("a second size check changed the state");
        if (dockStateWidgetNames(checked) != dockStateWidgetNames(in))
            dssFuzzFail("the size check changed the widget names");
    }
    bool renamed = false;
    const QByteArray r = renameDockWidgetInState(in, QStringLiteral("a"), QStringLiteral("chartCanvasV3"), &renamed);
    if (!renamed && r != in)
        dssFuzzFail("rename reported no change but changed the bytes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    dssFuzzOne(bytes);
    // The same bytes as the compressed form the dock manager usually writes.
    dssFuzzOne(qCompress(bytes));
    return 0;
}
