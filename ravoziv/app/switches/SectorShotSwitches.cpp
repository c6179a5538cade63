/*
 * Takes pictures of the sector panels from a fixture file instead of a live fetch. Both runs pass
 * the file's bytes to the panel's own onFetched method, count the sectors that took data, let the
 * event loop settle and then grab the widget. The single-table run also measures the picture and
 * judges it by its ink, while the trace run pins two panels at set phases and judges only that
 * data arrived and the files were written. A fixture that fills no sector fails either run,
 * because the panels draw a frame and headings even without data.
 */
#include "app/switches/SectorShotSwitches.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMetaObject>
#include <QPixmap>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "app/switches/DialogShotSwitch.h"
#include "app/switches/PanelShotSwitch.h"
#include "app/switches/SelfTestSwitch.h"
#include "core/Theme.h"
#include "engine_bridge/EngineHandle.h"
#include "panels/scanners/SectorTreemapWindow.h"
#include "panels/xasset/SectorRotationWindow.h"

namespace quorvane::switches {
namespace {

// Handles events that are already pending and does not wait for new ones, so the count sets how
// many rounds of follow-up events such as layouts and repaints get through.
void turnEvents(int times) {
    for (int i = 0; i < times; ++i)
        QCoreApplication::processEvents();
}

// Calls onFetched by name through the meta-object, so the method must stay invokable with one
// QByteArray; renaming it still compiles and makes this return false. The direct connection means
// the panel has handled the bytes on return. The callers ignore the result and count filled
// sectors instead.
bool feed(QObject* panel, const QByteArray& bytes) {
    return QMetaObject::invokeMethod(panel, "onFetched", Qt::DirectConnection, Q_ARG(QByteArray, bytes));
}

int sectorsWithData(const SectorTreemapWindow& table) {
    return int(std::count_if(table.sectors().cbegin(), table.sectors().cend(),
                             [](const SectorTreemapWindow::Sector& s) { return s.hasData; }));
}

} // namespace

// Only text with exactly one lower-case x goes on to panelShotSize. An unset variable, "1200X400"
// and "1x2x3" split into one, one and three parts and give 960 x 340.
QSize sectorShotSize(const QString& text) {
    return text.split(QLatin1Char('x')).size() == 2 ? panelShotSize(text) : QSize(960, 340);
}

// For example "out/s.png" with "grid" and 0.5 gives "out/s_grid_t50.png". The suffix test is
// case-sensitive, so a value ending in ".PNG" keeps it inside the name.
QString sectorTracePicture(const QString& value, const char* panel, double phase) {
    const QString base = value.endsWith(QLatin1String(".png")) ? value.chopped(4) : value;
    return QStringLiteral("%1_%2_t%3.png").arg(base, QLatin1String(panel)).arg(int(phase * 100));
}

int runSectorShot(const SelfTestRun& run) {
    // Set before the table is constructed, so it is already in place for code that reads it during
    // construction.
    qputenv("QUORVANE_CAPTURE", "1");
    applyDarkTheme(run.app);
    SectorTreemapWindow table(nullptr);
    table.resize(sectorShotSize(qEnvironmentVariable("QUORVANE_SECTORSHOT_SIZE")));
    // A missing or unreadable fixture does not end the run here: the empty table is still drawn
    // and saved, and the run then fails because no sector answered.
    if (const QString fixture = qEnvironmentVariable("QUORVANE_SECTORSHOT_JSON"); !fixture.isEmpty()) {
        QFile file(fixture);
        if (file.open(QIODevice::ReadOnly))
            feed(&table, file.readAll());
        else
            std::fprintf(stderr, "sectorshot: fixture open FAILED: %s\n", fixture.toUtf8().constData());
    }
    // The table's frame, headers and sector names have ink of their own: only sectors with an
    // answer make the picture one of the rotation.
    const int answered = sectorsWithData(table);
    table.show();
    turnEvents(8);
    table.grab(); // the first grab settles late layouts; the second is the picture
    const QImage image = table.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const bool saved = !image.isNull() && image.save(run.value);
    const DialogShotMeasures m = measureDialogShot(image);
    // The file was written before this verdict, so a failing picture stays on disk to be looked
    // at.
    const bool pass = saved && answered > 0 && m.white <= 0.85 && m.nonBackground >= 0.05;
    std::fprintf(stderr, "sectorshot: %s sectors=%d/%d whitefrac=%.4f nonbgfrac=%.4f (%dx%d) -> %s\n",
                 pass ? "PASS" : "FAIL", answered, int(table.sectors().size()), m.white, m.nonBackground, image.width(),
                 image.height(), saved ? run.value.toUtf8().constData() : "SAVE-FAILED");
    return pass ? 0 : 1;
}

int runSectorTraceShot(const SelfTestRun& run) {
    applyDarkTheme(run.app);
    QFile file(qEnvironmentVariable("QUORVANE_SECTORTRACESHOT_JSON"));
    // An unset variable gives an empty file name; it is tested first so that open() is not tried
    // without a name.
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "sectortraceshot: FAIL no json\n");
        return 1;
    }
    const QByteArray bytes = file.readAll();
    // Declared before the rotation window that takes its address, so it is destroyed after that
    // window.
    EngineHandle engine;
    SectorTreemapWindow grid(nullptr);
    grid.resize(900, 330);
    grid.show();
    feed(&grid, bytes);
    SectorRotationWindow rotation(&engine);
    rotation.resize(760, 420);
    rotation.show();
    feed(&rotation, bytes);
    // A trace of panels that took no sector from the fixture animates nothing.
    const int answered = sectorsWithData(grid);
    // Both panels must have taken data from the same bytes; one filled panel is not enough.
    if (answered == 0 || rotation.rows().isEmpty()) {
        std::fprintf(stderr, "sectortraceshot: FAIL the fixture gave no sector (grid %d, rotation %d)\n", answered,
                     int(rotation.rows().size()));
        return 1;
    }
    int unsaved = 0;
    // Three phases for two panels make the 6 pictures that the PASS line states as a fixed number;
    // a change to either list has to change that text too.
    for (const double phase : {0.2, 0.5, 1.0}) {
        grid.pinTraceForTest(phase);
        rotation.pinTraceForTest(phase);
        // Pinning comes first, then the event rounds, so that repaints it queued are handled
        // before the grab.
        turnEvents(5);
        // The first pair spells out its type so that the bare braces of the second can convert to
        // it.
        for (const auto& [panel, name] : {std::pair<QWidget*, const char*>{&grid, "grid"}, {&rotation, "rot"}}) {
            const QString path = sectorTracePicture(run.value, name, phase);
            // A failed write is counted and the loop goes on, so the log names each picture that
            // could not be written.
            if (!panel->grab().save(path)) {
                std::fprintf(stderr, "sectortraceshot: FAIL could not write %s\n", path.toUtf8().constData());
                ++unsaved;
            }
        }
    }
    if (unsaved > 0)
        return 1;
    std::fprintf(stderr, "sectortraceshot: PASS 6 pictures, grid %d sectors, rotation %d rows\n", answered,
                 int(rotation.rows().size()));
    return 0;
}

} // namespace quorvane::switches
