// QUORVANE_DIALOGSHOT: one dialog or tool window by name, built alone, shown, grabbed and
// judged by its pixels: the real window, never a placeholder, which would pass the pixel test
// and prove nothing.
#include "app/switches/DialogShotSwitch.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "analytics/WalkForwardWindow.h"
#include "app/switches/SelfTestSwitch.h"
#include "core/Theme.h"
#include "engine_bridge/EngineHandle.h"
#include "levels/alerts/ConditionalAlertDialog.h"
#include "options/windows/StrategyBuilderWindow.h"
#include "panels/xasset/NewsFeedWindow.h"
#include "selftest/FixedClock.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"
#include "shell/windows/DataSourcesDialog.h"
#include "shell/windows/LogViewerWindow.h"
#include "trading/panels/PositionsWindow.h"
#include "trading/planning/TwapSlicerWindow.h"

namespace quorvane::switches {

namespace {

using DialogFactory = std::function<QWidget*(EngineHandle*)>;

// The table entry for one window. `name` is the text a request must equal, `size` applies when no
// size option is given, and `build` returns a fresh widget that the caller owns. The window is
// constructed when `build` is called, so windows nobody asked for cost nothing.
struct DialogRow {
    const char* name;
    QSize size;
    DialogFactory build;
};

// Built on the first call and kept for the life of the process. runDialogShot keeps pointers to
// these rows, which holds only because the vector is const and is not rebuilt.
const std::vector<DialogRow>& dialogRows() {
    static const std::vector<DialogRow> rows = {
        {"data_sources", {600, 640}, [](EngineHandle*) { return new DataSourcesDialog; }},
        {"strategy_builder", {980, 640}, [](EngineHandle* e) { return new StrategyBuilderWindow(e, nullptr); }},
        {"conditional_alert", {560, 640}, [](EngineHandle*) { return new ConditionalAlertDialog(nullptr); }},
        {"news_feed", {760, 520}, [](EngineHandle*) { return new NewsFeedWindow(nullptr); }},
        {"positions", {980, 420}, [](EngineHandle* e) { return new PositionsWindow(e); }},
        {"log_viewer", {760, 520}, [](EngineHandle*) { return new LogViewerWindow; }},
        {"twap_slicer", {980, 560}, [](EngineHandle*) { return new TwapSlicerWindow(nullptr); }},
        {"walkforward", {980, 640}, [](EngineHandle* e) { return new WalkForwardWindow(e, nullptr); }},
    };
    return rows;
}

// One size for all windows of a run: "800x600" overrides each row's own size. A value without
// exactly one lower-case x, such as "800" or "1x2x3", gives the fallback.
QSize sizeOption(QSize fallback) {
    const QString v = qEnvironmentVariable("QUORVANE_DIALOGSHOT_SIZE");
    const QStringList parts = v.split(QLatin1Char('x'));
    if (v.isEmpty() || parts.size() != 2)
        return fallback;
    return {parts[0].toInt(), parts[1].toInt()};
}

// Where the picture of `name` goes: the value itself for one name, "<stem>-<name>.<suffix>"
// beside it when the run shoots several.
QString picturePath(const QString& value, const QString& name, bool several) {
    if (!several)
        return value;
    const QFileInfo info(value);
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("png") : info.suffix();
    // "out/shot.png" and "positions" give "out/shot-positions.png". completeBaseName keeps inner
    // dots, so "a.b.png" becomes "a.b-positions.png", and a value without a suffix gets png.
    return info.path() + u'/' + info.completeBaseName() + u'-' + name + u'.' + suffix;
}

// Returns 1 for a failed picture so that the caller can add the results up.
int shootOne(const DialogRow& row, EngineHandle* engine, const QString& path) {
    // Owned here so that the window is gone before the next one is built, and before the engine it
    // may point to.
    std::unique_ptr<QWidget> window(row.build(engine));
    window->resize(sizeOption(row.size));
    window->show();
    // show() leaves layout and paint events in the queue, and handling them can post more, hence
    // several passes.
    for (int i = 0; i < 8; ++i)
        QCoreApplication::processEvents();
    window->grab(); // the first grab settles late layouts; the second is the picture
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const bool saved = !image.isNull() && image.save(path);
    const DialogShotMeasures m = measureDialogShot(image);
    // Both limits are needed. A pure white sheet differs from the dark background everywhere and
    // fails only on its white share; an unpainted dark window fails only on the other. For a 600
    // by 640 picture that means at least 7680 differing pixels and at most 326400 white ones.
    const bool pass = saved && m.nonBackground >= 0.02 && m.white <= 0.85;
    std::fprintf(stderr, "dialogshot[%s]: %s whitefrac=%.4f nonbgfrac=%.4f (%dx%d) -> %s\n", row.name,
                 pass ? "PASS" : "FAIL", m.white, m.nonBackground, image.width(), image.height(),
                 saved ? path.toUtf8().constData() : "SAVE-FAILED");
    return pass ? 0 : 1;
}

} // namespace

DialogShotMeasures measureDialogShot(const QImage& image, QRgb background) {
    DialogShotMeasures m;
    // Widened before multiplying, so that a large picture cannot overflow int.
    const qint64 total = qint64(image.width()) * image.height();
    if (image.isNull() || total == 0)
        return m;
    // The scan lines below are read as QRgb values, which needs this 32-bit layout whatever format
    // the caller passed.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    qint64 white = 0;
    qint64 nonBackground = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const int r = qRed(line[x]);
            const int g = qGreen(line[x]);
            const int b = qBlue(line[x]);
            white += (r >= 231 && g >= 231 && b >= 231) ? 1 : 0;
            // One channel is enough: against (10, 10, 13), (19, 10, 13) counts and (18, 18, 21)
            // does not. A white pixel counts here as well, so the two shares can add up to more
            // than 1.
            nonBackground += (std::abs(r - qRed(background)) >= 9 || std::abs(g - qGreen(background)) >= 9 ||
                              std::abs(b - qBlue(background)) >= 9)
                                 ? 1
                                 : 0;
        }
    }
    m.white = double(white) / double(total);
    m.nonBackground = double(nonBackground) / double(total);
    return m;
}

QStringList dialogShotNames() {
    QStringList names;
    for (const DialogRow& row : dialogRows())
        names.append(QString::fromLatin1(row.name));
    return names;
}

// Resolves all names before it opens a window, so a misspelt last name ends the run with no
// picture taken. After that a failed picture does not stop the others.
int runDialogShot(const SelfTestRun& run) {
    // The windows read and write their settings (column widths, the log viewer's filters).
    const auto store = enterHarnessRun(run.app, QStringLiteral("dialogshot"), HarnessIsolation::TemporarySettings);
    const QString option = qEnvironmentVariable("QUORVANE_DIALOGSHOT_NAME");
    // Several names separated by commas shoot each in turn: the chain's one row sees them all.
    const QStringList names = option.split(u',', Qt::SkipEmptyParts);
    QList<const DialogRow*> picked;
    // With no usable name the raw option is looked up instead; it matches no row, so the run fails
    // rather than passing with nothing shot.
    for (const QString& name : names.isEmpty() ? QStringList{option} : names) {
        const DialogRow* found = nullptr;
        for (const DialogRow& row : dialogRows()) {
            // Trimmed, so "positions, news_feed" works with the space.
            if (name.trimmed() == QLatin1String(row.name))
                found = &row;
        }
        if (!found) {
            std::fprintf(stderr, "dialogshot: FAIL unknown name '%s'\n", name.toUtf8().constData());
            std::fflush(stderr);
            return 1;
        }
        picked.append(found);
    }

    // Pinned before the first window is built, so that what reads this clock shows the same time
    // in each run; set back to 0 after the last picture.
    fixedNowMsRef() = 1719705600000LL;
    applyDarkTheme(run.app);
    EngineHandle engine;
    int failed = 0;
    for (const DialogRow* row : picked)
        failed += shootOne(*row, &engine, picturePath(run.value, QString::fromLatin1(row->name), picked.size() > 1));
    fixedNowMsRef() = 0;
    std::fflush(stderr);
    // Folded to 0 or 1, so the exit code does not carry the number of failures.
    return failed == 0 ? 0 : 1;
}

} // namespace quorvane::switches
