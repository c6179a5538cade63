// The panel screenshot switch; see PanelShotSwitch.h. The run is one pass (set-up, target,
// preparation, settling, capture) that always ends through shotExit: the window, its stream
// thread and the panel's fetchers are never torn down. It runs inside the harness sandbox, so
// a shot never reads or writes the trader's settings, token or layout.
#include "app/switches/PanelShotSwitch.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <utility>

#include "app/Subsystems.h"
#include "app/switches/PaintedTextReport.h"
#include "app/switches/SelfTestSwitch.h"
#include "selftest/HarnessToken.h"
#include "selftest/TemporarySettingsStore.h"
#include "core/Theme.h"
#include "data/PanelDataFetcher.h"
#include "data/feeds/ByodFetcher.h"
#include "data/feeds/BarFeed.h"
#include "engine_bridge/EngineHandle.h"
#include "engine_bridge/EventDispatcher.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/ShotExit.h"
#include "selftest/ShotWork.h"
#include "services/AuthToken.h"
#include "tools/ToolsWiring.h"
#include "shell/AppCore.h"
#include "shell/MainShellWindow.h"
#include "shell/AppCore.h"
#include "shell/PanelCatalog.h"
#include "shell/menus/MenuChrome.h"
#include "ui/PendingPanelWidget.h"

namespace quorvane::switches {

namespace {

constexpr int kPsDefaultW = 900;
constexpr int kPsDefaultH = 520;
constexpr double kPsInkThreshold = 0.02;

QString psEnv(const char* name) { return qEnvironmentVariable(name); }
bool psSet(const char* name) { return qEnvironmentVariableIsSet(name); }
// An unset option is its default; a set one is parsed, and an unparsable value counts as 0.
int64_t psNumber(const char* name, int64_t fallback) {
    return psSet(name) ? panelShotNumber(psEnv(name), 0) : fallback;
}

struct PsTrace {
    QString path;
    void operator()(const QString& text) const {
        if (path.isEmpty())
            return;
        QFile file(path);
        if (!file.open(QIODevice::Append))
            return;
        file.write(QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + ' ' + text.toUtf8() + '\n');
    }
};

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

const char* const kPsChartHookVars[] = {
    "QUORVANE_PANELSHOT_CHART_GEX",  "QUORVANE_PANELSHOT_CHART_JUMP_DATE",    "QUORVANE_PANELSHOT_CHART_WINDOW_MS",
    "QUORVANE_PANELSHOT_CHART_BARS", "QUORVANE_PANELSHOT_CHART_CROSSHAIR_MS", "QUORVANE_PANELSHOT_CHART_LINES",
};

bool psAnyChartHook() {
    for (const char* name : kPsChartHookVars)
        if (!psEnv(name).isEmpty())
            return true;
    return false;
}

void psApplyChartHooks(QWidget* target, const PsTrace& trace) {
    QObject* chart = psChartOf(target);
    if (!chart) {
        trace(QStringLiteral("shot-chart-hooks-no-chart"));
        return;
    }
    if (const QString v = psEnv("QUORVANE_PANELSHOT_CHART_GEX"); !v.isEmpty())
        QMetaObject::invokeMethod(chart, "setGexEnabled", Qt::DirectConnection, Q_ARG(bool, v != QLatin1String("0")));
    if (const QString v = psEnv("QUORVANE_PANELSHOT_CHART_JUMP_DATE"); !v.isEmpty())
        psInvokeString(chart, "setShotJumpToDate", v);
    if (const QString v = psEnv("QUORVANE_PANELSHOT_CHART_WINDOW_MS"); !v.isEmpty())
        psInvokeString(chart, "setShotFrameWindow", v);
    if (const QString v = psEnv("QUORVANE_PANELSHOT_CHART_BARS"); !v.isEmpty())
        QMetaObject::invokeMethod(chart, "setShotVisibleBars", Qt::DirectConnection,
                                  Q_ARG(int, int(panelShotNumber(v, 0))));
    if (const QString v = psEnv("QUORVANE_PANELSHOT_CHART_CROSSHAIR_MS"); !v.isEmpty())
        QMetaObject::invokeMethod(chart, "setShotCrosshairTime", Qt::DirectConnection,
                                  Q_ARG(qint64, qint64(panelShotNumber(v, 0))));
    if (const QString v = psEnv("QUORVANE_PANELSHOT_CHART_LINES"); !v.isEmpty())
        psInvokeString(chart, "setShotAlertLines", v);
    trace(QStringLiteral("shot-chart-hooks-applied"));
}

void psSendMouse(QWidget* target, const PsTrace& trace) {
    const QStringList parts = psEnv("QUORVANE_PANELSHOT_MOUSE").split(QLatin1Char(','));
    if (parts.size() < 2)
        return;
    const QPointF local(panelShotNumber(parts[0].trimmed(), 0), panelShotNumber(parts[1].trimmed(), 0));
    const QPointF global = target->mapToGlobal(local);
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    if (parts.size() >= 3 && parts[2] == QLatin1String("click")) {
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &release);
    }
    psPump(4);
    trace(QStringLiteral("shot-mouse-sent"));
}

bool psOwnPixels(QObject* o, const PsTrace& trace, QImage* out) {
    QImage image;
    const bool invoked =
        QMetaObject::invokeMethod(o, "shotSurfaceImage", Qt::DirectConnection, Q_RETURN_ARG(QImage, image));
    trace(QStringLiteral("try ") + psClass(o) +
          (!invoked         ? QStringLiteral(" -> no-invoke")
           : image.isNull() ? QStringLiteral(" -> null-image")
                            : QStringLiteral(" -> ok")));
    if (!invoked || image.isNull())
        return false;
    *out = image;
    return true;
}

QImage psGrab(QWidget* target, const PsTrace& trace) {
    trace(QStringLiteral("grab-begin"));
    psSendMouse(target, trace);
    QImage image;
    bool own = psOwnPixels(target, trace, &image);
    if (!own)
        for (QObject* o : target->findChildren<QObject*>())
            if (psClass(o).endsWith(QLatin1String("Window")) && psOwnPixels(o, trace, &image)) {
                own = true;
                break;
            }
    if (own) {
        trace(QStringLiteral("own-pixels"));
        return image;
    }
    const QPixmap pixmap = target->grab(QRect(QPoint(0, 0), target->size()));
    trace(QStringLiteral("grab-done"));
    image = pixmap.toImage();
    trace(QStringLiteral("toimage-done"));
    return image;
}

// Shared by the timers, signal handlers and the final capture; GUI thread only.
struct PsRun {
    QPointer<QWidget> target;
    PsTrace trace;
    int pending = 0;
    bool settled = false;
    QSet<QString> barsDone; // symbols whose bars are in, or whose fetch failed
    int framesSaved = 0;
    int framesInked = 0;
    QTimer* quitPulse = nullptr;

    void settleOne() {
        if (settled)
            return;
        const int before = pending;
        --pending;
        if (before <= 1) {
            settled = true;
            trace(QStringLiteral("fetches-settled"));
        }
    }
    void quit() {
        QCoreApplication::quit();
        if (quitPulse)
            return;
        quitPulse = new QTimer(QCoreApplication::instance());
        QObject::connect(quitPulse, &QTimer::timeout, [] { QCoreApplication::quit(); });
        quitPulse->start(250);
    }
};

// The key that opens one of the window's own panels, for any name the terminal uses for it:
// its ledger key, the key its builder is registered under, its other name or its dock's
// object name. Empty when no panel of the window answers to the name.
QString psWindowPanelKey(MainShellWindow& window, const QString& name) {
    if (name.isEmpty() || !window.core())
        return {};
    for (const PanelRow& row : window.core()->panels().rows()) {
        if (!row.hasDock() || row.isCatalogPanel() || row.key.isEmpty())
            continue;
        for (const QString& known : {row.key, row.logKey, row.alias, row.objectName})
            if (!known.isEmpty() && name == known)
                return row.key;
    }
    return {};
}

// Every key QUORVANE_PANELSHOT_PANEL opens: the catalog's and the window's own panels'.
QStringList psAllPanelKeys(MainShellWindow& window) {
    QStringList keys = window.shotPanelKeys();
    if (window.core())
        for (const PanelRow& row : window.core()->panels().rows())
            if (row.hasDock() && !row.key.isEmpty())
                for (const QString& known : {row.key, row.logKey})
                    if (!known.isEmpty() && !keys.contains(known))
                        keys.append(known);
    std::sort(keys.begin(), keys.end());
    return keys;
}

QString psFramePath(const QString& output, int number) {
    const QFileInfo info(output);
    const QString stem = info.suffix().isEmpty() ? output : output.left(output.size() - info.suffix().size() - 1);
    return QStringLiteral("%1-%2.png").arg(stem).arg(number, 4, 10, QLatin1Char('0'));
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
    const QString output = run.value;
    // A shot never touches the trader's own settings, sign-in or layout: without its sandbox
    // it refuses to run (enterHarnessRun says why and ends the process).
    auto isolation = enterHarnessRun(run.app, QStringLiteral("panelshot"), HarnessIsolation::Sandbox);
    Q_UNUSED(isolation);

    auto state = std::make_shared<PsRun>();
    state->trace.path = psEnv("QUORVANE_PANELSHOT_TRACE");
    const PsTrace& trace = state->trace;

    qputenv("QUORVANE_CAPTURE", "1");
    if (psSet("QUORVANE_PANELSHOT_TEXTS"))
        startPaintedTextCapture();
    const QString fixturePath = psEnv("QUORVANE_PANELSHOT_JSON");
    if (psSet("QUORVANE_PANELSHOT_JSON"))
        qputenv("QUORVANE_SHOT_NO_NET", "1");
    applyDarkTheme(run.app);
    const bool light = psEnv("QUORVANE_THEME").compare(QLatin1String("light"), Qt::CaseInsensitive) == 0;
    if (light)
        applyTheme(Theme::Light);

    // Owned by nobody: the run ends through shotExit and nothing is torn down.
    auto* engine = new EngineHandle;
    auto* dispatcher = new EventDispatcher;
    trace(QStringLiteral("engine-ctor"));
    auto* core = new AppCore(engine, dispatcher);
    installSubsystems(*core);
    trace(QStringLiteral("shell-ctor-begin"));
    auto* window = new MainShellWindow(core, nullptr, false);
    trace(QStringLiteral("shell-ctor-end"));
    if (light)
        menus::setUiTheme(*window, true, false);

    if (psSet("QUORVANE_PANELSHOT_LIST")) {
        const QStringList keys = psAllPanelKeys(*window);
        QFile list(psEnv("QUORVANE_PANELSHOT_LIST"));
        if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate))
            shotExit(1);
        list.write(keys.join(QLatin1Char('\n')).toUtf8() + '\n');
        list.close();
        shotExit(keys.isEmpty() ? 1 : 0);
    }

    const QString panelKey = psEnv("QUORVANE_PANELSHOT_PANEL");
    const QString addKey = psEnv("QUORVANE_PANELSHOT_ADD");
    QWidget* target = nullptr;
    if (psSet("QUORVANE_PANELSHOT_WELCOME")) {
        trace(QStringLiteral("welcome-begin"));
        window->resize(1600, 900);
        window->show();
        psPump(8);
        promptWelcomeOver(*window);
        psPump(8);
        if (psSet("QUORVANE_WELCOME_AUTOCONFIRM")) {
            trace(QStringLiteral("welcome-found"));
            target = window;
        } else {
            target = window->findChild<QWidget*>(QStringLiteral("welcomeChooser"));
        }
    } else if (psSet("QUORVANE_PANELSHOT_SHELL")) {
        trace(QStringLiteral("shell-show-begin"));
        window->resize(1600, 900);
        window->show();
        psPump(12);
        trace(QStringLiteral("shell-show-end"));
        target = window;
    } else if (!addKey.isEmpty()) {
        trace(QStringLiteral("shell-show-begin"));
        window->resize(1600, 900);
        window->show();
        psPump(8);
        trace(QStringLiteral("shell-show-end"));
        if (const QString token = harnessTokenFromEnv("QUORVANE_PANELSHOT_TOKEN"); !token.isEmpty()) {
            setCurrentAuthToken(token);
            trace(QStringLiteral("token-injected"));
        }
        trace(QStringLiteral("add-begin"));
        target = window->shotAddPanel(addKey);
        trace(QStringLiteral("add-end"));
    } else {
        trace(QStringLiteral("build-begin"));
        target = window->shotBuildPanel(panelKey, engine);
        trace(QStringLiteral("build-end"));
        // A key of the window's own panels (the chart's "chartV3", "domV2", ...) opens its
        // dock as the trader would, and the panel is taken from there.
        const QString windowKey = target ? QString() : psWindowPanelKey(*window, panelKey);
        if (!windowKey.isEmpty()) {
            trace(QStringLiteral("shell-show-begin"));
            window->resize(1600, 900);
            window->show();
            psPump(8);
            trace(QStringLiteral("shell-show-end"));
            target = window->shotAddPanel(windowKey);
        }
    }
    if (!target) {
        if (!panelKey.isEmpty() && addKey.isEmpty())
            std::fprintf(stderr,
                         "panelshot: no panel has the key '%s' — QUORVANE_PANELSHOT_LIST=<file> writes every key, "
                         "one a line\n",
                         panelKey.toUtf8().constData());
        shotExit(1);
    }
    // A placeholder stands where a panel is not built yet: its picture would pass the ink
    // check and tell automation the panel works.
    if (qobject_cast<PendingPanelWidget*>(target)) {
        std::fprintf(stderr, "panelshot: %s not built (placeholder panel)\n",
                     (panelKey.isEmpty() ? addKey : panelKey).toUtf8().constData());
        shotExit(1);
    }
    state->target = target;

    trace(psTreeLine(target));
    if (target != window) {
        trace(QStringLiteral("detach-begin"));
        target->setParent(nullptr);
        trace(QStringLiteral("detach-reparented"));
        target->setWindowFlags(Qt::Window);
        trace(QStringLiteral("detach-end"));
    }
    const QSize size = psSet("QUORVANE_PANELSHOT_SIZE") ? panelShotSize(psEnv("QUORVANE_PANELSHOT_SIZE"))
                                                        : QSize(kPsDefaultW, kPsDefaultH);
    target->setMinimumSize(size);
    target->resize(size);

    const QString symbol = psEnv("QUORVANE_PANELSHOT_SYMBOL");
    if (!symbol.isEmpty()) {
        QObject* taker = psFirstAccepting(target, [&](QObject* o) {
            return psInvokeString(o, "onSymbolChanged", symbol) || psInvokeString(o, "setSymbol", symbol);
        });
        trace(taker ? QStringLiteral("shot-symbol-applied") : QStringLiteral("shot-symbol-no-slot"));
    }
    const bool hooks = psAnyChartHook();
    if (hooks)
        psApplyChartHooks(target, trace);

    if (!fixturePath.isEmpty()) {
        QFile fixture(fixturePath);
        if (!fixture.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "panelshot: cannot read %s\n", fixturePath.toUtf8().constData());
            shotExit(1);
        }
        const QByteArray bytes = fixture.readAll();
        QObject* taker = psFirstAccepting(target, [&](QObject* o) {
            return QMetaObject::invokeMethod(o, "onFetched", Qt::DirectConnection, Q_ARG(QByteArray, bytes));
        });
        if (!taker)
            shotExit(2);
    }

    const int64_t settleMs = psNumber("QUORVANE_PANELSHOT_SETTLE_MS", 4000);
    const int64_t fetchWaitMs = psNumber("QUORVANE_PANELSHOT_FETCH_WAIT_MS", 25000);
    const int64_t frames = psNumber("QUORVANE_PANELSHOT_FRAMES", 1);
    const int frameMs = panelShotFrameIntervalMs(psNumber("QUORVANE_PANELSHOT_FRAME_MS", 200));

    trace(QStringLiteral("panel-show-begin"));
    target->show();
    trace(QStringLiteral("panel-show-end"));
    if (hooks)
        QTimer::singleShot(panelShotRehookDelayMs(settleMs), target, [state] {
            if (state->target)
                psApplyChartHooks(state->target, state->trace);
        });

    const bool barWait = !symbol.isEmpty() && !psSet("QUORVANE_PANELSHOT_NO_BARS");
    const QString barsList = psEnv("QUORVANE_PANELSHOT_BARS");
    const QStringList barSymbols = panelShotBarSymbols(barWait ? symbol : QString(), barsList);
    const QList<PanelDataFetcher*> fetchers = target->findChildren<PanelDataFetcher*>();
    // Work the panel started for the shot (a trade, a typed note) that is not over yet.
    QList<ShotWork*> works;
    for (ShotWork* work : target->findChildren<ShotWork*>())
        if (!work->done())
            works.append(work);
    // A panel of public sources counts as answered once its fetcher has nothing left in flight.
    const QList<ByodFetcher*> outsideFetchers = target->findChildren<ByodFetcher*>();
    state->pending = int(fetchers.size()) + int(outsideFetchers.size()) + int(works.size()) + int(barSymbols.size());
    state->settled = state->pending == 0;
    for (PanelDataFetcher* fetcher : fetchers) {
        // A fetcher settles once, at its first answer: a panel that walks several requests
        // through one fetcher (a sheet of series) answers many times.
        auto answered = std::make_shared<bool>(false);
        const auto settle = [state, answered] {
            if (!*answered) {
                *answered = true;
                state->settleOne();
            }
        };
        QObject::connect(fetcher, &PanelDataFetcher::fetched, target, [settle](const QByteArray&) { settle(); });
        QObject::connect(fetcher, &PanelDataFetcher::failed, target, [settle](const QString&) { settle(); });
    }
    for (ShotWork* work : works)
        QObject::connect(work, &ShotWork::finished, target, [state] {
            state->trace(QStringLiteral("shot-work-done"));
            state->settleOne();
        });
    for (ByodFetcher* fetcher : outsideFetchers) {
        auto first = std::make_shared<bool>(true);
        // Looked at a turn later, once the panel has taken the answer in.
        const auto once = [state, first, fetcher] {
            QTimer::singleShot(0, fetcher, [state, first, fetcher] {
                if (fetcher->pendingCount() == 0 && std::exchange(*first, false))
                    state->settleOne();
            });
        };
        QObject::connect(fetcher, &ByodFetcher::fetched, target, [once](const QString&, const QByteArray&) { once(); });
        QObject::connect(fetcher, &ByodFetcher::failed, target, [once](const QString&, const QString&) { once(); });
    }
    if (!barSymbols.isEmpty()) {
        auto* feed = new BarFeed(engine, target);
        // A window over symbols of its own reads them on its own refresh, which the bars of its
        // second leg may come after: once every leg is in, it is asked to read again.
        const bool refresh = !barsList.trimmed().isEmpty();
        const auto legDone = [state, barSymbols, refresh](const QString& symbol) {
            if (!barSymbols.contains(symbol) || state->barsDone.contains(symbol))
                return;
            state->barsDone.insert(symbol);
            if (refresh && state->barsDone.size() == barSymbols.size() && state->target) {
                QObject* taker = psFirstAccepting(state->target, [](QObject* o) {
                    return QMetaObject::invokeMethod(o, "recompute", Qt::DirectConnection) ||
                           QMetaObject::invokeMethod(o, "onRun", Qt::DirectConnection);
                });
                state->trace(taker ? QStringLiteral("bars-refreshed") : QStringLiteral("bars-no-refresh-slot"));
            }
            state->settleOne();
        };
        QObject::connect(feed, &BarFeed::barsIngested, target, [state, legDone](const QString& symbol, int count) {
            state->trace(QStringLiteral("bars-ingested=%1 %2").arg(count).arg(symbol));
            if (count > 19)
                legDone(symbol);
        });
        QObject::connect(feed, &BarFeed::fetchFailed, target, [state, legDone](const QString& symbol, const QString&) {
            state->trace(QStringLiteral("bars-failed %1").arg(symbol));
            legDone(symbol);
        });
        feed->setUniverse(barSymbols);
        feed->start();
        for (const QString& barSymbol : barSymbols)
            feed->ensureSymbol(barSymbol);
        // The feed has only a quote for some symbols and fetches no history for them: a listed
        // one is not waited for, and the window reads what the others bring.
        if (refresh)
            for (const QString& barSymbol : barSymbols)
                if (BarFeed::isQuoteOnly(barSymbol)) {
                    state->trace(QStringLiteral("bars-quote-only %1").arg(barSymbol));
                    legDone(barSymbol);
                }
    }
    trace(QStringLiteral("fetchers=%1 works=%2%3")
              .arg(fetchers.size())
              .arg(works.size())
              .arg(barSymbols.isEmpty() ? QString() : QStringLiteral("+bars")));

    const auto capture = [state, frames, frameMs, output] {
        if (frames < 2) {
            state->quit();
            return;
        }
        state->trace(QStringLiteral("frames-begin"));
        auto* timer = new QTimer(QCoreApplication::instance());
        QObject::connect(timer, &QTimer::timeout, [state, timer, frames, output] {
            if (!state->target) {
                timer->stop();
                state->quit();
                return;
            }
            const QImage image = psGrab(state->target, state->trace);
            if (!image.isNull() && image.width() > 3 &&
                image.save(psFramePath(output, state->framesSaved + 1), "PNG")) {
                ++state->framesSaved;
                state->framesInked += panelShotScore(image).verdict == PanelShotVerdict::Ok ? 1 : 0;
            }
            if (state->framesSaved >= frames) {
                timer->stop();
                state->quit();
            }
        });
        timer->start(frameMs);
    };
    QTimer::singleShot(int(std::max<int64_t>(0, settleMs)), [state, fetchWaitMs, capture] {
        state->trace(QStringLiteral("quit-timer-fired"));
        const int watchdog = panelShotWatchdogSeconds(fetchWaitMs);
        std::thread([watchdog] {
            std::this_thread::sleep_for(std::chrono::seconds(watchdog));
            std::fprintf(stderr, "panelshot: quit swallowed >%ds — forced exit\n", watchdog);
            shotExit(4);
        }).detach();
        if (state->settled) {
            capture();
            return;
        }
        state->trace(QStringLiteral("waiting-on-fetch"));
        auto* poll = new QTimer(QCoreApplication::instance());
        auto waited = std::make_shared<int64_t>(0);
        QObject::connect(poll, &QTimer::timeout, [state, poll, waited, fetchWaitMs, capture] {
            *waited += 250;
            if (state->settled)
                state->trace(QStringLiteral("fetch-landed"));
            else if (*waited >= fetchWaitMs)
                state->trace(QStringLiteral("fetch-wait-expired"));
            else
                return;
            poll->stop();
            QTimer::singleShot(600, capture);
        });
        poll->start(250);
    });
    trace(QStringLiteral("exec-enter"));
    QCoreApplication::exec();
    trace(QStringLiteral("exec-exit"));

    if (!state->target) {
        trace(QStringLiteral("grab-null"));
        std::fprintf(stderr, "panelshot: grab returned a null/degenerate image\n");
        shotExit(3);
    }
    const QImage image = psGrab(state->target, trace);
    if (image.isNull() || image.width() < 4 || image.height() < 4) {
        trace(QStringLiteral("grab-null"));
        std::fprintf(stderr, "panelshot: grab returned a null/degenerate image\n");
        shotExit(3);
    }
    if (psSet("QUORVANE_PANELSHOT_TEXTS") &&
        !writePaintedTextReport(paintedTexts(state->target), psEnv("QUORVANE_PANELSHOT_TEXTS")))
        std::fprintf(stderr, "panelshot: the painted-text report could not be written\n");
    const PanelShotScore score = panelShotScore(image);
    const bool saved = image.save(output, "PNG");
    const bool ok = saved && score.verdict == PanelShotVerdict::Ok;
    std::fprintf(stderr, "panelshot: %s %s nonbg=%.4f (%dx%d) -> %s\n", panelKey.toUtf8().constData(),
                 ok ? "OK" : "FAIL", score.ink, image.width(), image.height(),
                 saved ? output.toUtf8().constData() : "SAVE-FAILED");
    if (score.verdict == PanelShotVerdict::Blank)
        std::fprintf(stderr, "panelshot: image is BLANK (nonbg<2%%)\n");
    else if (score.verdict == PanelShotVerdict::MessageOnly)
        std::fprintf(stderr,
                     "panelshot: the panel shows only a message (an empty or error state), ink in %.0f%% of its "
                     "height\n",
                     score.band * 100.0);
    for (const ShotWork* work : state->target->findChildren<ShotWork*>())
        std::fprintf(stderr, "panelshot: work %s: %s\n", work->objectName().toUtf8().constData(),
                     work->done() ? work->outcome().toUtf8().constData() : "unfinished");
    if (frames >= 2)
        std::fprintf(stderr, "panelshot: frames %d/%d saved, %d with ink\n", state->framesSaved, int(frames),
                     state->framesInked);
    shotExit(panelShotExitCode(frames, state->framesInked, ok));
}

} // namespace quorvane::switches
