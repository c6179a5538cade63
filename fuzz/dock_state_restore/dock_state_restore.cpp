// Fuzzes the way a saved dock state reaches the docking library: the bytes are turned into a
// dock state (nested splitters with any count and any size list, areas naming known and
// unknown docks, floating containers), passed through the same repairs a start, an import or a
// named layout applies, and whatever the repairs hand on is restored into a real dock manager
// holding real docks, laid out, resized and saved again. The raw bytes go the same way, as
// given and compressed. A crash or a hang anywhere in that path is the finding.
#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QList>
#include <QString>
#include <QWidget>

#include <DockManager.h>
#include <DockWidget.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/DockStateSanitizer.h"

using namespace quorvane;

namespace {

// As the terminal's gate bounds sizes: four times an 8K wall.
constexpr int kSizeBound = 4 * 7680;

const char* const kDockNames[] = {"a", "b", "c", "d", "e", "f"};

struct DockRestoreWorld {
    int argc = 1;
    char name[24] = "dock_state_restore";
    char* argv[2] = {name, nullptr};
    QApplication* app = nullptr;
    QWidget* host = nullptr;
    ads::CDockManager* manager = nullptr;
    QByteArray initial;

    DockRestoreWorld() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QApplication(argc, argv);
        host = new QWidget;
        host->resize(1200, 800);
        manager = new ads::CDockManager(host);
        for (const char* n : kDockNames) {
            auto* dock = new ads::CDockWidget(QString::fromLatin1(n));
            dock->setObjectName(QString::fromLatin1(n));
            dock->setWidget(new QLabel(QString::fromLatin1(n)));
            manager->addDockWidget(ads::RightDockWidgetArea, dock);
        }
        host->show();
        QApplication::processEvents();
        initial = manager->saveState();
    }
};

// Reads the input a byte at a time; past its end every read is 0.
struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t next() { return at < size ? data[at++] : 0; }
    bool done() const { return at >= size; }
};

QByteArray sizeEntry(Bytes& in) {
    const uint8_t kind = in.next();
    switch (kind % 8) {
    case 0:
        return "-1";
    case 1:
        return "nan";
    case 2:
        return "2147483647";
    case 3:
        return "1.5";
    default:
        return QByteArray::number(int(in.next()) * 7);
    }
}

void writeArea(Bytes& in, QByteArray& out) {
    const int tabs = 1 + in.next() % 3;
    QByteArray widgets;
    QByteArray current;
    for (int i = 0; i < tabs; ++i) {
        const uint8_t pick = in.next();
        // Now and then a name the manager does not know: the library drops such areas.
        const QByteArray name = pick % 9 == 8 ? QByteArray("gone") : QByteArray(kDockNames[pick % 6]);
        if (current.isEmpty())
            current = name;
        widgets += "<Widget Name=\"" + name + "\" Closed=\"" + QByteArray::number(in.next() % 5 == 0) + "\"/>";
    }
    out += "<Area Tabs=\"" + QByteArray::number(tabs) + "\" Current=\"" + current + "\">" + widgets + "</Area>";
}

void writeSplitter(Bytes& in, QByteArray& out, int depth) {
    const int children = in.next() % 4;
    // The count and the list are drawn apart from the children: the lie is the point.
    const uint8_t shape = in.next();
    const int count = shape % 3 == 0 ? int(in.next() % 7) : children;
    const int listed = shape % 5 == 0 ? int(in.next() % 7) : children;
    out += "<Splitter Orientation=\"" + QByteArray(in.next() % 2 ? "|" : "-") + "\" Count=\"" +
           QByteArray::number(count) + "\">";
    QByteArray list = "<Sizes>";
    for (int i = 0; i < listed; ++i)
        list += sizeEntry(in) + ' ';
    list += "</Sizes>";
    const bool listFirst = shape % 7 == 0;
    if (listFirst)
        out += list;
    for (int i = 0; i < children; ++i) {
        if (depth < 6 && in.next() % 3 == 0)
            writeSplitter(in, out, depth + 1);
        else
            writeArea(in, out);
    }
    if (!listFirst)
        out += list;
    if (shape % 11 == 0)
        out += list; // a second list, which the library reads on to the first
    out += "</Splitter>";
}

QByteArray generatedState(const uint8_t* data, size_t size) {
    Bytes in{data, size};
    const int containers = 1 + in.next() % 3;
    QByteArray body;
    for (int c = 0; c < containers; ++c) {
        const bool floating = c > 0;
        body += "<Container Floating=\"" + QByteArray::number(floating) + "\">";
        if (floating)
            body += "<Geometry>AdnQywADAAAAAAAAAAAAAAAAAGQAAABkAAAAAAAAAAAAAABkAAAAZAAAAAAAAAAAB4AAAAAAAAAAAAAAZAAAAGQ=</Geometry>";
        writeSplitter(in, body, 1);
        body += "</Container>";
    }
    return "<?xml version=\"1.0\"?>\n<QtAdvancedDockingSystem Version=\"1\" UserVersion=\"0\" Containers=\"" +
           QByteArray::number(containers) + "\">" + body + "</QtAdvancedDockingSystem>\n";
}

void restoreChecked(DockRestoreWorld& world, const QByteArray& stored) {
    // The repairs in the order the terminal's gate applies them.
    const QByteArray unwrapped = sanitizeDockStateBlob(stored);
    DockStateSizesCheck check;
    const QByteArray state = repairDockStateSizes(unwrapped, kSizeBound, &check);
    if (!check.readable) {
        if (!state.isEmpty()) {
            std::fprintf(stderr, "dock_state_restore: an unreadable state was handed on\n");
            std::abort();
        }
        return;
    }
    world.manager->restoreState(state, 0);
    QApplication::processEvents();
    world.host->resize(640 + int(stored.size() % 900), 480);
    QApplication::processEvents();
    // What the library writes back reads again without a repair of its counts.
    DockStateSizesCheck again;
    repairDockStateSizes(world.manager->saveState(), kSizeBound, &again);
    if (!again.readable || again.refitted != 0) {
        std::fprintf(stderr, "dock_state_restore: the restored layout saves a state that disagrees with itself\n");
        std::abort();
    }
    // The next input starts from the same desk.
    world.manager->restoreState(world.initial, 0);
    for (const char* n : kDockNames)
        if (ads::CDockWidget* dock = world.manager->findDockWidget(QString::fromLatin1(n)); dock && dock->isClosed())
            dock->toggleView(true);
    world.host->resize(1200, 800);
    QApplication::processEvents();
    // Floating containers and areas the restores let go are deleted later: now, so one run
    // of many inputs stays as fast as its first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static DockRestoreWorld world;
    restoreChecked(world, generatedState(data, size));
    if (size < 64 * 1024) {
        const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
        restoreChecked(world, bytes);
        if (!bytes.startsWith("<?xml"))
            restoreChecked(world, qCompress(bytes));
    }
    return 0;
}
