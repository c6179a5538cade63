// The panel screenshot switch; see PanelShotSwitch.h. A run sets up the terminal once (its
// sandbox, engine, core and window), then takes one shot, or each shot of a batch in turn, and
// always ends through shotExit: the window, its stream thread and the fetchers of the last panel
// are never torn down. It runs inside the harness sandbox, so a shot never reads or writes the
// trader's settings, token or layout.
#include "app/switches/PanelShotSwitch.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QImageWriter>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

#include "app/Subsystems.h"
#include "app/switches/PaintedTextReport.h"
#include "app/switches/PanelShotBatch.h"
#include "app/switches/PanelShotOptions.h"
#include "app/switches/PanelShotTake.h"
#include "app/switches/PanelShotTrace.h"
#include "app/switches/SelfTestSwitch.h"
#include "core/Theme.h"
#include "engine_bridge/EngineHandle.h"
#include "engine_bridge/EventDispatcher.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/HarnessToken.h"
#include "selftest/ShotExit.h"
#include "selftest/ShotWork.h"
#include "services/AuthToken.h"
#include "shell/AppCore.h"
#include "shell/MainShellWindow.h"
#include "shell/PanelCatalog.h"
#include "shell/docks/KeyedDocks.h"
#include "shell/docks/PanelShots.h"
#include "shell/menus/MenuChrome.h"
#include "tools/ToolsWiring.h"
#include "ui/PendingPanelWidget.h"

namespace quorvane::switches {

namespace {

constexpr double kPsInkThreshold = 0.02;
constexpr int kPsDefaultW = 900;
constexpr int kPsDefaultH = 520;

void psPump(int rounds) {
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents();
}

QString psClass(const QObject* o) { return QString::fromLatin1(o->metaObject()->className()); }

QString psTreeLine(QWidget* target) {
    QString line = QStringLiteral("w=") + psClass(target);
    const QList<QObject*> all = target->findChildren<QObject*>();
    int shown = 0;
    for (QObject* o : all) {
        if (shown == 15) {
            line += QStringLiteral(" | ...");
            break;
        }
        line += QStringLiteral(" | ") + psClass(o);
        ++shown;
    }
    return line;
}

// The target first, then descendants whose class name ends with "Window", then any.
template <typename Accepts>
QObject* psFirstAccepting(QWidget* target, Accepts accepts) {
    if (accepts(target))
        return target;
    const QList<QObject*> all = target->findChildren<QObject*>();
    for (QObject* o : all)
        if (psClass(o).endsWith(QLatin1String("Window")) && accepts(o))
            return o;
    for (QObject* o : all)
        if (accepts(o))
            return o;
    return nullptr;
}

bool psInvokeString(QObject* o, const char* method, const QString& value) {
    return QMetaObject::invokeMethod(o, method, Qt::DirectConnection, Q_ARG(QString, value));
}

QObject* psChartOf(QWidget* target) {
    if (psClass(target).endsWith(QLatin1String("ChartCanvasV3")))
        return target;
    for (QObject* o : target->findChildren<QObject*>())
        if (psClass(o).endsWith(QLatin1String("ChartCanvasV3")))
            return o;
    return nullptr;
}

void psApplyChartHooks(QWidget* target, const PanelShotOptions& options, const PanelShotTrace& trace) {
    QObject* chart = psChartOf(target);
    if (!chart) {
        trace(QStringLiteral("shot-chart-hooks-no-chart"));
        return;
    }
    for (const auto& [name, v] : options.chartHooks) {
        if (name == QLatin1String("QUORVANE_PANELSHOT_CHART_GEX"))
            QMetaObject::invokeMethod(chart, "setGexEnabled", Qt::DirectConnection,
                                      Q_ARG(bool, v != QLatin1String("0")));
        else if (name == QLatin1String("QUORVANE_PANELSHOT_CHART_JUMP_DATE"))
            psInvokeString(chart, "setShotJumpToDate", v);
        else if (name == QLatin1String("QUORVANE_PANELSHOT_CHART_WINDOW_MS"))
            psInvokeString(chart, "setShotFrameWindow", v);
        else if (name == QLatin1String("QUORVANE_PANELSHOT_CHART_BARS"))
            QMetaObject::invokeMethod(chart, "setShotVisibleBars", Qt::DirectConnection,
                                      Q_ARG(int, int(panelShotNumber(v, 0))));
        else if (name == QLatin1String("QUORVANE_PANELSHOT_CHART_CROSSHAIR_MS"))
            QMetaObject::invokeMethod(chart, "setShotCrosshairTime", Qt::DirectConnection,
                                      Q_ARG(qint64, qint64(panelShotNumber(v, 0))));
        else if (name == QLatin1String("QUORVANE_PANELSHOT_CHART_LINES"))
            psInvokeString(chart, "setShotAlertLines", v);
    }
    trace(QStringLiteral("shot-chart-hooks-applied"));
}

// A window panel the shot can open: a developer's panel only under the developer switch, as
// the window itself opens it. The key list names exactly these, so whatever it lists opens.
bool psOpens(const PanelRow& row) {
    return row.hasDock() && !row.key.isEmpty() && (!row.developerOnly || KeyedDocks::developerSwitch());
}

// The window's own panel row a name means: its ledger key, the key its builder is registered
// under, its other name or its dock's object name. Null when no panel of the window answers to it.
const PanelRow* psWindowPanelRow(MainShellWindow& window, const QString& name) {
    if (name.isEmpty() || !window.core())
        return nullptr;
    for (const PanelRow& row : window.core()->panels().rows()) {
        if (!row.hasDock() || row.isCatalogPanel() || row.key.isEmpty())
            continue;
        for (const QString& known : {row.key, row.logKey, row.alias, row.objectName})
            if (!known.isEmpty() && name == known)
                return &row;
    }
    return nullptr;
}

// Every key QUORVANE_PANELSHOT_PANEL opens: the catalog's and the window's own panels'.
QStringList psAllPanelKeys(MainShellWindow& window) {
    QStringList keys = window.shotPanelKeys();
    if (window.core())
        for (const PanelRow& row : window.core()->panels().rows())
            if (psOpens(row))
                for (const QString& known : {row.key, row.logKey})
                    if (!known.isEmpty() && !keys.contains(known))
                        keys.append(known);
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Ends a run whose event loop never gave the control back: a quit swallowed by a loop of the
// panel's own, a paint that never returns.
class PsWatchdog {
public:
    PsWatchdog(int seconds, std::function<void()> expired)
        : m_thread([this, seconds, expired = std::move(expired)] {
              std::unique_lock lock(m_mutex);
              if (!m_ended.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_over; }))
                  expired();
          }) {}
    ~PsWatchdog() {
        {
            std::lock_guard lock(m_mutex);
            m_over = true;
        }
        m_ended.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_over = false;
    std::thread m_thread;
};

// What the shots of one run share: the terminal set up once.
struct PsTerminal {
    EngineHandle* engine = nullptr;
    MainShellWindow* window = nullptr;
    PanelShotTrace trace;
    bool windowShown = false;
};

void psShowWindow(PsTerminal& t) {
    if (t.windowShown)
        return;
    t.trace(QStringLiteral("shell-show-begin"));
    t.window->resize(1600, 900);
    t.window->show();
    psPump(8);
    t.trace(QStringLiteral("shell-show-end"));
    t.windowShown = true;
}

// The widget the shot pictures, or null with the reason printed. The welcome chooser and the
// whole window are shots of a single run only. `built` says whether the panel was made for the
// shot alone (a catalog panel) rather than taken from a dock the window keeps.
QWidget* psOpenTarget(PsTerminal& t, const PanelShotOptions& o, bool single, bool* built) {
    *built = false;
    MainShellWindow& window = *t.window;
    if (single && qEnvironmentVariableIsSet("QUORVANE_PANELSHOT_WELCOME")) {
        t.trace(QStringLiteral("welcome-begin"));
        window.resize(1600, 900);
        window.show();
        psPump(8);
        promptWelcomeOver(window);
        psPump(8);
        if (qEnvironmentVariableIsSet("QUORVANE_WELCOME_AUTOCONFIRM")) {
            t.trace(QStringLiteral("welcome-found"));
            return &window;
        }
        return window.findChild<QWidget*>(QStringLiteral("welcomeChooser"));
    }
    if (single && qEnvironmentVariableIsSet("QUORVANE_PANELSHOT_SHELL")) {
        t.trace(QStringLiteral("shell-show-begin"));
        window.resize(1600, 900);
        window.show();
        psPump(12);
        t.trace(QStringLiteral("shell-show-end"));
        return &window;
    }
    if (!o.addKey.isEmpty()) {
        psShowWindow(t);
        if (const QString token = harnessTokenFromEnv("QUORVANE_PANELSHOT_TOKEN"); !token.isEmpty()) {
            setCurrentAuthToken(token);
            t.trace(QStringLiteral("token-injected"));
        }
        t.trace(QStringLiteral("add-begin"));
        QWidget* target = window.shotAddPanel(o.addKey);
        t.trace(QStringLiteral("add-end"));
        return target;
    }
    t.trace(QStringLiteral("build-begin"));
    if (QWidget* target = window.shotBuildPanel(o.panelKey, t.engine)) {
        t.trace(QStringLiteral("build-end"));
        *built = true;
        return target;
    }
    // A key of the window's own panels (the chart's "chartV3", "domV2", ...) opens its dock as
    // the trader would, and the panel is taken from there.
    const PanelRow* row = psWindowPanelRow(window, o.panelKey);
    if (row && !psOpens(*row)) {
        std::fprintf(stderr, "panelshot: %s is a developer's panel, opened only with QUORVANE_DEV=1\n",
                     o.panelKey.toUtf8().constData());
        return nullptr;
    }
    QWidget* target = nullptr;
    if (row) {
        psShowWindow(t);
        target = window.shotAddPanel(row->key);
    }
    if (!target)
        std::fprintf(stderr,
                     "panelshot: no panel has the key '%s' — QUORVANE_PANELSHOT_LIST=<file> writes every key, "
                     "one a line\n",
                     o.panelKey.toUtf8().constData());
    return target;
}

// What a shot opened, for the next shot of a batch to start without it.
struct PsOpened {
    QPointer<QWidget> target;
    bool built = false;
    QSize minimumSize;

    // A panel made for the shot is closed for good, so none of its timers or requests reaches
    // into the next picture; one taken from the window's dock goes back into it and the dock is
    // closed, as a trader closes it, so the window that still knows it can open it again.
    void close() {
        if (!target)
            return;
        if (built) {
            delete target.data();
        } else {
            target->setMinimumSize(minimumSize);
            if (!shots::returnPanel(target))
                target->hide();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        psPump(2);
    }
};

// One shot: opened, prepared, waited for, judged and saved. Returns the shot's exit code; what
// it opened is handed back for a batch to close.
int psShoot(PsTerminal& t, const PanelShotOptions& o, bool single, const std::function<void(int)>& forcedEnd,
            PsOpened* opened) {
    const PanelShotTrace& trace = t.trace;
    const QString name = o.panelKey.isEmpty() ? o.addKey : o.panelKey;
    if (!o.textsPath.isEmpty())
        startPaintedTextCapture();
    bool built = false;
    QWidget* target = psOpenTarget(t, o, single, &built);
    if (!target)
        return 1;
    if (target != t.window)
        *opened = {target, built, target->minimumSize()};
    // A placeholder stands where a panel is not built yet: its picture would pass the ink
    // check and tell automation the panel works.
    if (qobject_cast<PendingPanelWidget*>(target)) {
        std::fprintf(stderr, "panelshot: %s not built (placeholder panel)\n", name.toUtf8().constData());
        return 1;
    }

    trace(psTreeLine(target));
    if (target != t.window) {
        trace(QStringLiteral("detach-begin"));
        target->setParent(nullptr);
        trace(QStringLiteral("detach-reparented"));
        target->setWindowFlags(Qt::Window);
        trace(QStringLiteral("detach-end"));
    }
    target->setMinimumSize(o.size);
    target->resize(o.size);

    if (!o.symbol.isEmpty()) {
        QObject* taker = psFirstAccepting(target, [&](QObject* obj) {
            return psInvokeString(obj, "onSymbolChanged", o.symbol) || psInvokeString(obj, "setSymbol", o.symbol);
        });
        trace(taker ? QStringLiteral("shot-symbol-applied") : QStringLiteral("shot-symbol-no-slot"));
    }
    const bool hooks = !o.chartHooks.isEmpty();
    if (hooks)
        psApplyChartHooks(target, o, trace);

    if (!o.fixturePath.isEmpty()) {
        QFile fixture(o.fixturePath);
        if (!fixture.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "panelshot: cannot read %s\n", o.fixturePath.toUtf8().constData());
            return 1;
        }
        const QByteArray bytes = fixture.readAll();
        QObject* taker = psFirstAccepting(target, [&](QObject* obj) {
            return QMetaObject::invokeMethod(obj, "onFetched", Qt::DirectConnection, Q_ARG(QByteArray, bytes));
        });
        if (!taker)
            return 2;
    }

    PanelShotTake take(target, t.engine, o, trace);
    if (hooks)
        take.setRehook([target, &o, &trace] { psApplyChartHooks(target, o, trace); });
    {
        const int watchdog = panelShotWatchdogSeconds(o.settleMs.value_or(0) + o.fetchWaitMs);
        PsWatchdog guard(watchdog, [watchdog, forcedEnd] {
            std::fprintf(stderr, "panelshot: quit swallowed >%ds — forced exit\n", watchdog);
            forcedEnd(4);
            shotExit(4);
        });
        trace(QStringLiteral("exec-enter"));
        take.run();
        trace(QStringLiteral("exec-exit"));
    }

    const QImage& image = take.picture();
    if (image.isNull() || image.width() < 4 || image.height() < 4) {
        trace(QStringLiteral("grab-null"));
        std::fprintf(stderr, "panelshot: grab returned a null/degenerate image\n");
        return 3;
    }
    if (!o.textsPath.isEmpty() && !writePaintedTextReport(paintedTexts(target), o.textsPath))
        std::fprintf(stderr, "panelshot: the painted-text report could not be written\n");
    if (!o.placesPath.isEmpty() && !writePaintedPlaces(target, o.placesPath))
        std::fprintf(stderr, "panelshot: the painted-place report could not be written\n");
    const PanelShotScore& score = take.score();
    QImageWriter writer(o.picture, "PNG");
    const bool saved = !o.picture.isEmpty() && writer.write(image);
    if (!saved)
        std::fprintf(stderr, "panelshot: the picture could not be written to '%s': %s\n",
                     o.picture.toUtf8().constData(), writer.errorString().toUtf8().constData());
    // A panel whose own work for the shot is not over (a sheet halfway through its series)
    // shows part of what it would: it never passes, however much of it is painted.
    const bool ok = saved && score.verdict == PanelShotVerdict::Ok && !take.workUnfinished();
    std::fprintf(stderr, "panelshot: %s %s nonbg=%.4f (%dx%d) -> %s\n", name.toUtf8().constData(), ok ? "OK" : "FAIL",
                 score.ink, image.width(), image.height(), saved ? o.picture.toUtf8().constData() : "SAVE-FAILED");
    if (score.verdict == PanelShotVerdict::Blank)
        std::fprintf(stderr, "panelshot: image is BLANK (nonbg<2%%)\n");
    else if (score.verdict == PanelShotVerdict::MessageOnly)
        std::fprintf(stderr,
                     "panelshot: the panel shows only a message (an empty or error state), ink in %.0f%% of its "
                     "height\n",
                     score.band * 100.0);
    if (take.waitRanOut())
        std::fprintf(stderr, "panelshot: the wait of %lld ms for the panel's data ran out%s%s\n",
                     static_cast<long long>(o.settleMs.value_or(0) + o.fetchWaitMs),
                     take.unanswered().isEmpty() ? "" : "; still waiting for: ",
                     take.unanswered().join(QStringLiteral(", ")).toUtf8().constData());
    if (take.workUnfinished())
        std::fprintf(stderr, "panelshot: the panel's own work was not over when it was pictured\n");
    for (const ShotWork* work : target->findChildren<ShotWork*>())
        std::fprintf(stderr, "panelshot: work %s: %s\n", work->objectName().toUtf8().constData(),
                     work->done() ? work->outcome().toUtf8().constData() : "unfinished");
    if (o.frames >= 2)
        std::fprintf(stderr, "panelshot: frames %d/%d saved, %d with ink\n", take.framesSaved(), int(o.frames),
                     take.framesInked());
    return panelShotExitCode(o.frames, take.framesInked(), ok);
}

// A batch line over the environment: what the line sets holds for its shot, anything else is
// read as a single shot reads it; the line's key is the panel, its picture the folder's unless
// the line names one.
PanelShotLookup psLineLookup(const PanelShotBatchLine& line, const QString& picture) {
    const PanelShotLookup environment = panelShotEnvironment();
    return [line, picture, environment](const char* name) -> std::optional<QString> {
        const QLatin1String wanted(name);
        for (const auto& [option, value] : line.options)
            if (option == wanted)
                return value;
        if (wanted == QLatin1String("QUORVANE_PANELSHOT_PANEL"))
            return line.key;
        if (wanted == QLatin1String("QUORVANE_PANELSHOT"))
            return picture;
        return environment(name);
    };
}

// Each shot of the batch in turn, every one framed by its begin and end lines; the panel of a
// shot is closed before the next is opened.
[[noreturn]] void psRunBatch(PsTerminal& t, const QString& folder, const QString& batchFile) {
    QFile file(batchFile);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "panelshot: cannot read the batch %s\n", batchFile.toUtf8().constData());
        shotExit(1);
    }
    QString error;
    const QList<PanelShotBatchLine> lines = parsePanelShotBatch(QString::fromUtf8(file.readAll()), &error);
    if (lines.isEmpty()) {
        std::fprintf(stderr, "panelshot: the batch %s has no shot%s%s\n", batchFile.toUtf8().constData(),
                     error.isEmpty() ? "" : ": ", error.toUtf8().constData());
        shotExit(1);
    }
    QDir().mkpath(folder);
    QHash<QString, int> repeats;
    QStringList failed;
    const int count = int(lines.size());
    for (int i = 0; i < count; ++i) {
        const PanelShotBatchLine& line = lines[i];
        const QString picture = panelShotBatchPicture(folder, line.key, ++repeats[line.key]);
        const PanelShotOptions options = readPanelShotOptions(psLineLookup(line, picture));
        std::fprintf(stderr, "%s\n", panelShotBatchBegin(i + 1, count, line.key).toUtf8().constData());
        const auto endLine = [i, count, key = line.key](int code) {
            std::fprintf(stderr, "%s\n", panelShotBatchEnd(i + 1, count, key, code).toUtf8().constData());
        };
        PsOpened opened;
        const int code = psShoot(t, options, false, endLine, &opened);
        // Closed before the end line: a panel that cannot be closed is its own shot's failure.
        opened.close();
        endLine(code);
        if (code != 0)
            failed.append(line.key);
    }
    std::fprintf(stderr, "%s\n", panelShotBatchSummary(count, failed).toUtf8().constData());
    shotExit(failed.isEmpty() ? 0 : 1);
}

} // namespace

QSize panelShotSize(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('x'));
    if (parts.size() != 2)
        return QSize(kPsDefaultW, kPsDefaultH);
    const auto side = [](const QString& part) {
        bool ok = false;
        const int value = part.toInt(&ok, 10);
        return ok ? value : 0;
    };
    return QSize(side(parts[0]), side(parts[1]));
}

int64_t panelShotNumber(const QString& text, int64_t fallback) {
    if (text.isNull())
        return fallback;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}

double panelShotNonBackground(const QImage& image) {
    if (image.isNull() || image.width() < 4 || image.height() < 4)
        return 0.0;
    const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb reference = rgb.pixel(2, 2);
    qint64 differing = 0;
    for (int y = 0; y < rgb.height(); y += 2) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); x += 2)
            differing += line[x] != reference ? 1 : 0;
    }
    qint64 cells = qint64(rgb.width() / 2) * (rgb.height() / 2);
    if (cells < 2)
        cells = 1;
    return double(differing) / double(cells);
}

PanelShotScore panelShotScore(const QImage& image) {
    PanelShotScore score;
    if (image.isNull() || image.width() < 4 || image.height() < 4)
        return score;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // The header strip is left out when the picture is tall enough to have a body below it.
    const int top = rgb.height() > 4 * kPanelShotHeaderRows ? kPanelShotHeaderRows : 0;
    QHash<QRgb, int> counts;
    int samples = 0;
    for (int y = top; y < rgb.height(); y += 2) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); x += 2) {
            ++counts[line[x] & 0xffffff];
            ++samples;
        }
    }
    if (samples == 0)
        return score;
    QRgb dominant = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            dominant = it.key();
        }
    score.ink = 1.0 - double(most) / double(samples);
    // Rows that carry ink: more than a frame's edge or a lone grid line crossing them.
    const int perRow = (rgb.width() + 1) / 2;
    const int rowFloor = std::max(3, perRow / 100);
    int first = -1, last = -1;
    for (int y = top; y < rgb.height(); y += 2) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        int ink = 0;
        for (int x = 0; x < rgb.width(); x += 2)
            ink += (line[x] & 0xffffff) != dominant ? 1 : 0;
        if (ink >= rowFloor) {
            first = first < 0 ? y : first;
            last = y;
        }
    }
    const int bodyHeight = rgb.height() - top;
    score.band = first < 0 ? 0.0 : double(last - first + 2) / double(bodyHeight);
    // A few lines of text: a title and an explanation, an empty state or an error.
    const double messageBand = std::max(0.12, 48.0 / double(bodyHeight));
    if (score.ink < kPsInkThreshold)
        score.verdict = PanelShotVerdict::Blank;
    else if (score.band <= messageBand)
        score.verdict = PanelShotVerdict::MessageOnly;
    else
        score.verdict = PanelShotVerdict::Ok;
    return score;
}

int panelShotRehookDelayMs(int64_t settleMs) { return settleMs <= 2000 ? 500 : int(settleMs - 1500); }

int panelShotFrameIntervalMs(int64_t requested) { return int(std::max<int64_t>(40, requested)); }

int panelShotWatchdogSeconds(int64_t fetchWaitMs) { return int((fetchWaitMs + 999) / 1000 + 45); }

QStringList panelShotBarSymbols(const QString& shotSymbol, const QString& barsList) {
    QStringList symbols;
    if (!shotSymbol.isEmpty())
        symbols.append(shotSymbol);
    for (const QString& part : barsList.split(QLatin1Char(','))) {
        const QString symbol = part.trimmed();
        if (!symbol.isEmpty() && !symbols.contains(symbol))
            symbols.append(symbol);
    }
    return symbols;
}

int panelShotExitCode(int64_t frames, int inkedFrames, bool finalOk) {
    if (frames < 2)
        return finalOk ? 0 : 1;
    return inkedFrames > 0 && finalOk ? 0 : 1;
}

int runPanelShot(const SelfTestRun& run) {
    // A shot never touches the trader's own settings, sign-in or layout: without its sandbox
    // it refuses to run (enterHarnessRun says why and ends the process).
    auto isolation = enterHarnessRun(run.app, QStringLiteral("panelshot"), HarnessIsolation::Sandbox);
    Q_UNUSED(isolation);

    // A shot of one panel (or a batch of them, one after another) pictures that panel on its
    // own: the run lays out no opening desk beside it, whose panels would fetch and compute
    // while it waits for its own data. A shot of the window keeps the desk a trader opens on.
    if (!qEnvironmentVariableIsSet("QUORVANE_OPENING_LAYOUT") &&
        (!qEnvironmentVariableIsEmpty("QUORVANE_PANELSHOT_PANEL") ||
         qEnvironmentVariableIsSet("QUORVANE_PANELSHOT_BATCH")))
        qputenv("QUORVANE_OPENING_LAYOUT", "0");

    PsTerminal t;
    t.trace.path = qEnvironmentVariable("QUORVANE_PANELSHOT_TRACE");
    qputenv("QUORVANE_CAPTURE", "1");
    if (qEnvironmentVariableIsSet("QUORVANE_PANELSHOT_TEXTS"))
        startPaintedTextCapture();
    if (qEnvironmentVariableIsSet("QUORVANE_PANELSHOT_JSON"))
        qputenv("QUORVANE_SHOT_NO_NET", "1");
    applyDarkTheme(run.app);
    const bool light = qEnvironmentVariable("QUORVANE_THEME").compare(QLatin1String("light"), Qt::CaseInsensitive) == 0;
    if (light)
        applyTheme(Theme::Light);

    // Owned by nobody: the run ends through shotExit and nothing is torn down.
    t.engine = new EngineHandle;
    auto* dispatcher = new EventDispatcher;
    t.trace(QStringLiteral("engine-ctor"));
    auto* core = new AppCore(t.engine, dispatcher);
    installSubsystems(*core);
    t.trace(QStringLiteral("shell-ctor-begin"));
    t.window = new MainShellWindow(core, nullptr, false);
    t.trace(QStringLiteral("shell-ctor-end"));
    if (light)
        menus::setUiTheme(*t.window, true, false);

    if (qEnvironmentVariableIsSet("QUORVANE_PANELSHOT_LIST")) {
        const QStringList keys = psAllPanelKeys(*t.window);
        QFile list(qEnvironmentVariable("QUORVANE_PANELSHOT_LIST"));
        if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate))
            shotExit(1);
        list.write(keys.join(QLatin1Char('\n')).toUtf8() + '\n');
        list.close();
        shotExit(keys.isEmpty() ? 1 : 0);
    }
    if (qEnvironmentVariableIsSet("QUORVANE_PANELSHOT_BATCH"))
        psRunBatch(t, run.value, qEnvironmentVariable("QUORVANE_PANELSHOT_BATCH"));

    const PanelShotOptions options = readPanelShotOptions(panelShotEnvironment());
    PsOpened opened;
    shotExit(psShoot(
        t, options, true, [](int) {}, &opened));
}

} // namespace quorvane::switches
