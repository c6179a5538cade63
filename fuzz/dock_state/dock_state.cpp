// Fuzzes the reader of saved dock states that layout sketches are drawn from: the bytes are
// taken as given (XML or compressed) and also wrapped as a compressed blob, and every result
// must be a layout inside the unit square that paints without a crash.
#include <QByteArray>
#include <QGuiApplication>
#include <QPixmap>
#include <QSize>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "shell/windows/wireframe.h"

using namespace quorvane;

namespace {

struct DockStateWorld {
    int argc = 1;
    char name[16] = "dock_state";
    char* argv[2] = {name, nullptr};
    QGuiApplication* app = nullptr;
    DockStateWorld() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QGuiApplication(argc, argv);
    }
};

void checkSpec(const wireframe::LayoutSpec& spec) {
    if (spec.valid != !spec.boxes.isEmpty())
        std::abort();
    for (const wireframe::AreaBox& box : spec.boxes) {
        const QRectF& r = box.rect;
        const double slack = 1e-9;
        if (box.widgetCount < 1 || !(r.width() > 0) || !(r.height() > 0) || r.x() < -slack || r.y() < -slack ||
            r.right() > 1 + slack || r.bottom() > 1 + slack) {
            std::fprintf(stderr, "dock_state: box outside the unit square\n");
            std::abort();
        }
    }
}

void runOne(const QByteArray& blob) {
    const wireframe::LayoutSpec spec = wireframe::parseDockState(blob);
    checkSpec(spec);
    const QPixmap picture = wireframe::render(spec, QSize(32, 24), 1.0);
    if (picture.isNull())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static DockStateWorld world;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    runOne(bytes);
    if (!bytes.startsWith("<?xml") && size < 64 * 1024)
        runOne(qCompress(bytes));
    return 0;
}
