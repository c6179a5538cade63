// The tape research tools' docks and entries; see TapeResearch.h.
#include "taperesearch/TapeResearch.h"

#include <DockManager.h>
#include <DockWidget.h>
#include <FloatingDockContainer.h>

#include <QGuiApplication>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QPointer>
#include <QScreen>

#include <algorithm>

#include "chart/ChartParts.h"
#include "chart/ChartStudies.h"
#include "chart/ChartDock.h"
#include "core/Logging.h"
#include "core/Translation.h"
#include "core/prompt.h"
#include "data/MarketFeed.h"
#include "data/PanelDataFetcher.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "data/TradeBus.h"
#include "data/gamma/GexPayload.h"
#include "data/gamma/GexSymbol.h"
#include "market/SteadyClock.h"
#include "options/gex/GexFetchCycle.h"
#include "options/gex/GexWiring.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"
#include "shell/ShellTables.h"
#include "shell/commands/ActionTargets.h"
#include "shell/docks/DockGeometry.h"
#include "taperesearch/HedgeTapeWindow.h"
#include "taperesearch/PatternMemoryWindow.h"
#include "taperesearch/ReplayWindow.h"
#include "taperesearch/WindTunnelWindow.h"

namespace quorvane {
namespace {

struct ToolDockSpec {
    const char* title;
    const char* objectName;
    int widthCap;
    int heightCap;
    int topCap;
};
constexpr ToolDockSpec kPatternMemoryDock{"What Happened Last Time", "patternMemory", 700, 720, 80};
constexpr ToolDockSpec kWindTunnelDock{"Study Wind Tunnel", "windTunnel", 840, 840, 60};

// The window's research tools, each made on first use and kept for the window's life.
class ResearchToolDocks : public QObject {
public:
    explicit ResearchToolDocks(ShellHost& window) : QObject(&window) {
        setObjectName(QStringLiteral("researchToolDocks"));
    }
    static ResearchToolDocks& of(ShellHost& window) {
        auto* docks =
            window.findChild<ResearchToolDocks*>(QStringLiteral("researchToolDocks"), Qt::FindDirectChildrenOnly);
        return docks ? *docks : *new ResearchToolDocks(window);
    }
    QPointer<ads::CDockWidget> patternDock;
    QPointer<PatternMemoryWindow> pattern;
    QPointer<ads::CDockWidget> tunnelDock;
    QPointer<WindTunnelWindow> tunnel;
    QPointer<ReplayWindow> replay;
};

// Builds the tool's floating dock on the first call; false without a dock manager.
template <class Tool>
bool ensureToolDock(ShellHost& window, const ToolDockSpec& spec, QPointer<ads::CDockWidget>& dock,
                    QPointer<Tool>& tool) {
    if (dock && tool)
        return true;
    ads::CDockManager* manager = window.dockManager();
    if (!manager)
        return false;
    // The title is the tool's name as given, not a text to translate.
    dock = new ads::CDockWidget(QString::fromLatin1(spec.title));
    dock->setObjectName(QString::fromLatin1(spec.objectName));
    tool = new Tool(dock);
    dock->setWidget(tool);
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
    QPointer<ShellHost> win(&window);
    QObject::connect(tool, &Tool::replayRequested, &window,
                     [win](const QString& symbol, qint64 from, qint64 to, const QString& caption) {
                         if (win)
                             win->openGameFilm(symbol, from, to, false, caption, false, 0);
                     });
    if (ads::CFloatingDockContainer* floating = manager->addDockWidgetFloating(dock)) {
        const QList<QScreen*> screens = QGuiApplication::screens();
        const qsizetype index = window.screen() ? screens.indexOf(window.screen()) : -1;
        floating->setGeometry(toolDockGeometry(screenRect(int(std::max<qsizetype>(index, 0))), spec.widthCap,
                                               spec.heightCap, spec.topCap));
    }
    return true;
}

void surfaceToolDock(ads::CDockWidget* dock) {
    dock->toggleView(true);
    dock->raise();
    dock->setAsCurrentTab();
    // A dock the trader moved into the window has no floating container and is only raised.
    if (ads::CFloatingDockContainer* floating = dock->floatingDockContainer()) {
        floating->show();
        floating->raise();
        floating->activateWindow();
    }
}

void openPatternMemoryIn(ShellHost& window, const QString& symbol, qint64 timeMs, const QString& caption) {
    ResearchToolDocks& docks = ResearchToolDocks::of(window);
    if (!ensureToolDock(window, kPatternMemoryDock, docks.patternDock, docks.pattern))
        return;
    docks.pattern->query(symbol, timeMs, caption);
    surfaceToolDock(docks.patternDock);
}

void openWindTunnelIn(ShellHost& window, ChartParts* chart, quint64 studyId) {
    ResearchToolDocks& docks = ResearchToolDocks::of(window);
    if (!ensureToolDock(window, kWindTunnelDock, docks.tunnelDock, docks.tunnel))
        return;
    docks.tunnel->setTarget(chart, studyId);
    surfaceToolDock(docks.tunnelDock);
}

// The wind tunnel for a study of the primary chart: the only one at once, or the one picked.
void openWindTunnelForPrimaryChart(ShellHost& window) {
    ChartParts* chart = partsOf(PrimaryChartRegistry::of(window)->primary());
    const QList<QPair<QString, quint64>> studies =
        chart ? chart->studies().activeStudies() : QList<QPair<QString, quint64>>{};
    if (studies.isEmpty()) {
        prompt::alert(&window, tr_("Wind Tunnel"),
                      tr_("No studies on the chart. Add one from Custom Studies \u203a Add Study, then test it here."));
        return;
    }
    if (studies.size() == 1) {
        window.openWindTunnel(chart, studies.front().second);
        return;
    }
    QStringList labels;
    for (const auto& study : studies)
        labels << study.first;
    bool ok = false;
    const QString choice = prompt::getItem(&window, tr_("Wind Tunnel"), tr_("Study to test:"), labels, 0, false, &ok);
    if (!ok || choice.isEmpty())
        return;
    // The chart may close while the choice is open.
    QPointer<QWidget> still(chart->widget());
    for (const auto& study : studies)
        if (study.first == choice) {
            if (still)
                window.openWindTunnel(chart, study.second);
            return;
        }
}

// The latest projection the window's gamma fetch holds for the symbol's gamma symbol.
GexProjection latestProjectionFor(const AppCore* core, const QString& symbol) {
    const QString gamma = gexSymbolFor(symbol);
    for (GexWindowWiring* wiring : GexWindowWiring::allWirings())
        if (wiring->window().core() == core && wiring->cycle())
            return wiring->cycle()->cache().gexProjectionCache.value(gamma);
    return {};
}

// The tape's own read of the gamma document, for when no gamma window's fetch holds the
// root's projection (the tape opened alone): at most one request per root every 10 s; the
// answer is applied when it lands and kept for the next pulls.
class HedgeGammaRead : public QObject {
public:
    HedgeGammaRead(HedgeTapeWindow* tape) : QObject(tape), m_tape(tape), m_fetcher(new PanelDataFetcher(this)) {
        QObject::connect(m_fetcher, &PanelDataFetcher::fetched, this, [this](const QByteArray& body) {
            const QJsonObject doc = QJsonDocument::fromJson(body).object();
            const GexProjection p = parseGexProjection(doc.value(QLatin1String("projection")).toObject());
            m_held.insert(m_asked, p);
            if (m_asked == m_tape->root())
                m_tape->applyProjection(p);
        });
    }
    GexProjection projectionFor(const QString& root) {
        // The 10 s between asks are a wait, so on the steady clock: a wall clock set back would
        // keep the tape on its old grid for the hours it stepped.
        const int64_t now = steadyClockMs();
        if (root != m_asked || now - m_askedAtMs >= 10000) {
            m_asked = root;
            m_askedAtMs = now;
            m_fetcher->fetch(
                QStringLiteral("/api/gex/public?symbol=") + QString::fromLatin1(QUrl::toPercentEncoding(root)), 9000);
        }
        return m_held.value(root);
    }

private:
    HedgeTapeWindow* m_tape;
    PanelDataFetcher* m_fetcher;
    QHash<QString, GexProjection> m_held;
    QString m_asked;
    int64_t m_askedAtMs = 0; // on the steady clock
};

QWidget* buildHedgeTape(AppCore& core, QWidget* parent) {
    auto* tape = new HedgeTapeWindow(parent);
    const AppCore* owner = &core;
    auto* own = new HedgeGammaRead(tape);
    tape->setProjectionSource([owner, own](const QString& root) {
        const GexProjection held = latestProjectionFor(owner, root);
        return held.present ? held : own->projectionFor(root);
    });
    if (SymbolBus* bus = core.symbolBus()) {
        if (!bus->symbol().isEmpty())
            tape->setSymbol(bus->symbol());
        QObject::connect(bus, &SymbolBus::symbolChanged, tape, [tape](const QString& symbol) {
            if (!symbol.isEmpty())
                tape->setSymbol(symbol);
        });
    }
    if (MarketFeed* feed = core.feed(); feed && feed->tradeBus())
        QObject::connect(feed->tradeBus(), &TradeBus::tradesReceived, tape, &HedgeTapeWindow::onTrades,
                         Qt::QueuedConnection);
    return tape;
}

QWidget* buildReplayDock(DockHost& dockHost, ads::CDockWidget* dock) {
    ShellHost& window = dockHost.shellWindow();
    if (!dock)
        return nullptr;
    auto* replay = new ReplayWindow(window.core() ? window.core()->engine() : nullptr, dock);
    dock->setWidget(replay);
    ResearchToolDocks::of(window).replay = replay;
    return replay;
}

} // namespace

QRect toolDockGeometry(const QRect& area, int widthCap, int heightCap, int topCap) {
    const int W = std::min(widthCap, area.width());
    const int H = std::min(heightCap, area.height());
    const int left = std::max(area.left(), area.right() - W + 20);
    const int top = std::clamp(area.bottom() - H + 80, area.top(), area.top() + topCap);
    return QRect(left, top, W - 80, H - 80);
}

void registerTapeResearch(AppCore& core) {
    ActionTargets& targets = ActionTargets::of(core);
    targets.openPatternMemory = &openPatternMemoryIn;
    targets.openWindTunnel = &openWindTunnelIn;
    targets.windowActions.insert(QStringLiteral("studies.windTunnel"), &openWindTunnelForPrimaryChart);
    core.dockBuilders().setCatalogPanel(QStringLiteral("hedgeTape"), &buildHedgeTape);
    core.dockBuilders().set(QStringLiteral("replay"), &buildReplayDock);
    core.tables().displayTimezone.fill(DisplayTimezoneStep::RefreshReplay, [](ShellHost& w) {
        if (ReplayWindow* replay = ResearchToolDocks::of(w).replay)
            replay->refreshTimeDisplay();
    });
}

} // namespace quorvane
