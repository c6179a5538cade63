// The macro desk's screenshots; see MacroShotSwitches.h. The windows are built without the main
// window and fed by hand through their reply slots, as a fetcher would feed them.
#include "app/switches/MacroShotSwitches.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPixmap>

#include <cstdio>

#include "app/switches/DialogShotSwitch.h"
#include "app/switches/PanelShotSwitch.h"
#include "app/switches/SelfTestSwitch.h"
#include "core/Theme.h"
#include "engine_bridge/EngineHandle.h"
#include "panels/macro/FredIndicatorWindow.h"
#include "panels/macro/MacroSheetWindow.h"
#include "selftest/FixedClock.h"

namespace quorvane::switches {
namespace {

// Each pass handles the events that are pending and returns without waiting, so the count bounds
// the work and not the time. Shows, layouts and repaints can post further events, which is why one
// pass is not enough before a grab.
void macroPump(int times) {
    for (int i = 0; i < times; ++i)
        QCoreApplication::processEvents();
}

// The slot is found by name at run time and called directly, so it has finished when this returns
// and the caller can read the panel's new state at once. The result is false when no slot fits the
// name and the QByteArray argument; true says that the slot ran, not that it could use the bytes.
bool macroFeed(QObject* panel, const char* slot, const QByteArray& bytes) {
    return QMetaObject::invokeMethod(panel, slot, Qt::DirectConnection, Q_ARG(QByteArray, bytes));
}

// A variable that is set but empty counts as set, so QUORVANE_FREDSHOT_TITLE="" gives an empty
// title and not the fallback.
QString macroEnv(const char* name, const char* fallback) {
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariable(name) : QString::fromUtf8(fallback);
}

// In milliseconds. runMacroSheetShot writes it to the fixed clock, so a sheet that reads that
// clock draws the same picture on any day.
constexpr int64_t kMacroSheetShotNowMs = 1786492800000; // 2026-08-12 00:00:00 UTC

} // namespace

// The test is on the number of parts alone: "360x150" has two and goes on to panelShotSize, while
// an unset variable (one part) or "1x2x3" (three) gives the fallback. The parts are not checked
// here to be numbers.
QSize macroShotSize(const QString& text, const QSize& fallback) {
    return text.split(QLatin1Char('x')).size() == 2 ? panelShotSize(text) : fallback;
}

// With the folder "fx", the path "/api/panels/eia-refining-table" becomes
// "fx/eia-refining-table.json". Paths that end in the same section share one fixture.
QString macroSeriesFixture(const QString& folder, const QString& path) {
    return folder + QLatin1Char('/') + path.section(QLatin1Char('/'), -1) + QStringLiteral(".json");
}

// The count is of files that could be opened and handed over; whether the sheet could use a
// document is not counted here.
int feedSeriesFixtures(MacroSheetWindow& sheet, const QString& folder, QStringList* missing) {
    int fed = 0;
    // The loop walks its own copy of the rows, because the reply slots called inside it work on
    // the sheet while the loop is still running.
    for (const MacroSheetWindow::Row& row : QList<MacroSheetWindow::Row>(sheet.rows())) {
        const QString path = macroSeriesFixture(folder, row.path);
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            sheet.onFetched(file.readAll());
            ++fed;
        } else {
            // `missing` may be null when the caller wants just the count.
            if (missing)
                missing->append(path);
            sheet.onFetchFailed(QStringLiteral("no fixture"));
        }
    }
    return fed;
}

// The steps run in a fixed order: build, feed, zoom, show, hover, grab. The zoom is set before the
// show so that the first paint has it, and the hover comes after it because the pointer position
// is mapped through the shown window.
int runFredShot(const SelfTestRun& run) {
    // A fixture shot asks no service: the window's own first request goes nowhere.
    qputenv("QUORVANE_SHOT_NO_NET", "1");
    applyDarkTheme(run.app);
    EngineHandle engine;
    FredIndicatorWindow chart(&engine, QString(), macroEnv("QUORVANE_FREDSHOT_TITLE", "MACRO SERIES"));
    chart.resize(macroShotSize(qEnvironmentVariable("QUORVANE_FREDSHOT_SIZE"), QSize(360, 150)));
    // A fixture that cannot be read or is not a series fails the run: the picture would show an
    // empty chart and prove nothing of the series it was asked for.
    int failures = 0;
    // Without a fixture the chart is drawn empty and this counts as no failure; the run then
    // depends on the save alone.
    const QString fixture = qEnvironmentVariable("QUORVANE_FREDSHOT_JSON");
    if (!fixture.isEmpty()) {
        QFile file(fixture);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "fredshot: FAIL fixture %s cannot be read\n", fixture.toUtf8().constData());
            ++failures;
        } else {
            macroFeed(&chart, "onFetched", file.readAll());
            // This can be asked right after the feed because macroFeed calls the slot directly.
            // Both conditions are needed: a live chart without points fails as well.
            if (chart.live() && !chart.spark().isEmpty()) {
                std::fprintf(stderr, "fredshot: PASS fixture read: %lld point(s), %s\n",
                             static_cast<long long>(chart.spark().size()), chart.statusText().toUtf8().constData());
            } else {
                std::fprintf(stderr, "fredshot: FAIL fixture %s is not a series (%s%s%s)\n",
                             fixture.toUtf8().constData(), chart.statusText().toUtf8().constData(),
                             chart.lastError().isEmpty() ? "" : ": ", chart.lastError().toUtf8().constData());
                ++failures;
            }
        }
    }
    // The zoom is the first point and the number of points, as the chart's view holds them.
    if (const QStringList zoom = qEnvironmentVariable("QUORVANE_FREDSHOT_ZOOM").split(QLatin1Char(':'));
        zoom.size() == 2) {
        // Both halves must be whole numbers, or the view stays as it was. "10:40" asks for 40
        // points from point 10, while "10:" changes nothing.
        bool startOk = false, countOk = false;
        const int start = zoom[0].trimmed().toInt(&startOk);
        const int count = zoom[1].trimmed().toInt(&countOk);
        if (startOk && countOk)
            chart.shotSetView(start, count);
    }
    chart.show();
    macroPump(8);
    if (const QStringList hover = qEnvironmentVariable("QUORVANE_FREDSHOT_HOVER").split(QLatin1Char(','));
        hover.size() == 2) {
        bool xOk = false, yOk = false;
        const QPointF at(hover[0].trimmed().toDouble(&xOk), hover[1].trimmed().toDouble(&yOk));
        if (xOk && yOk) {
            // The move is sent straight to the chart with no button down, so the picture does not
            // depend on where the real pointer is. The event carries the place twice, in the
            // chart's own coordinates and in global ones.
            QMouseEvent move(QEvent::MouseMove, at, chart.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&chart, &move);
            macroPump(4);
        }
    }
    const bool saved = chart.grab().save(run.value);
    std::fprintf(stderr, "fredshot: %s -> %s\n", saved ? "saved" : "FAILED", run.value.toUtf8().constData());
    // The two kinds of failure add up: a fixture that cannot be read and a picture that cannot be
    // saved return 2.
    return failures + (saved ? 0 : 1);
}

// A bulk fixture takes precedence: with _BULK set, the sheet is one table fed by one document, and
// _DESK and the series folder are not read. Otherwise a desk is built and fed row by row. Both
// ways meet again at the show, the grab and the measurements.
int runMacroSheetShot(const SelfTestRun& run) {
    applyDarkTheme(run.app);
    // The clock is pinned before the sheet exists, so that its construction sees the fixed time
    // too.
    fixedNowMsRef() = kMacroSheetShotNowMs;
    if (const QString family = qEnvironmentVariable("QUORVANE_MACROSHEET_FONT"); !family.isEmpty()) {
        // The current application font is copied and just its family replaced, which keeps the
        // size and weight. This comes before the sheet is built so that its widgets start with the
        // new font.
        QFont font = QApplication::font();
        font.setFamilies({family});
        QApplication::setFont(font);
    }
    EngineHandle engine;
    const bool fx = qEnvironmentVariable("QUORVANE_MACROSHEET_DESK") == QLatin1String("fx");
    const QString bulk = qEnvironmentVariable("QUORVANE_MACROSHEET_BULK");
    const QSize size = macroShotSize(qEnvironmentVariable("QUORVANE_MACROSHEET_SIZE"), QSize(1000, 400));
    int fed = 0;
    std::unique_ptr<MacroSheetWindow> sheet;
    if (!bulk.isEmpty()) {
        sheet = std::make_unique<MacroSheetWindow>(
            &engine, macroEnv("QUORVANE_MACROSHEET_TITLE", "US REFINING BALANCE"),
            macroEnv("QUORVANE_MACROSHEET_SRC", "EIA \u00b7 Weekly Petroleum Status Report"),
            QStringLiteral("/api/panels/eia-refining-table"));
        QFile file(bulk);
        // Here `fed` means that the file was opened and the slot called. Whether anything was
        // drawn is left to the picture measurements below.
        if (file.open(QIODevice::ReadOnly) && macroFeed(sheet.get(), "onFetched", file.readAll()))
            fed = 1;
        sheet->resize(size);
    } else {
        sheet = std::make_unique<MacroSheetWindow>(
            &engine, fx ? QStringLiteral("EUR CROSS RATES") : QStringLiteral("OIL & ENERGY DESK"),
            fx ? QStringLiteral("ECB daily reference rates") : QStringLiteral("EIA"),
            fx ? MacroSheetWindow::fxCrossBoard() : MacroSheetWindow::oilDesk());
        sheet->resize(size);
        QStringList missing;
        // A missing fixture is listed on stderr but does not fail the run by itself; the verdict
        // asks for one fed row.
        fed = feedSeriesFixtures(*sheet, qEnvironmentVariable("QUORVANE_MACROSHEET_DIR"), &missing);
        for (const QString& path : missing)
            std::fprintf(stderr, "macrosheetshot: MISSING %s\n", path.toUtf8().constData());
    }
    sheet->show();
    macroPump(8);
    sheet->grab(); // the first grab settles late layouts; the second is the picture
    const QImage image = sheet->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const bool saved = !image.isNull() && image.save(run.value);
    const DialogShotMeasures m = measureDialogShot(image, qRgb(10, 10, 12));
    // These limits catch a blank picture at either end: more than 85% white fails, and so does
    // less than 4% that differs from the background. A saved picture with white 0.10 and
    // non-background 0.03 is therefore a FAIL even when every row was fed.
    const bool pass = fed >= 1 && saved && m.white <= 0.85 && m.nonBackground >= 0.04;
    std::fprintf(stderr, "macrosheetshot: %s fed=%d whitefrac=%.4f nonbgfrac=%.4f (%dx%d) -> %s\n",
                 pass ? "PASS" : "FAIL", fed, m.white, m.nonBackground, image.width(), image.height(),
                 saved ? run.value.toUtf8().constData() : "SAVE-FAILED");
    return pass ? 0 : 1;
}

} // namespace quorvane::switches
