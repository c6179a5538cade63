// Each row's factory wires its panel to the core's services; the window never learns the
// panel's class.
#include "shell/ShellPanels.h"

#include "data/MarketFeed.h"
#include "data/WsStreamClient.h"
#include "shell/AppCore.h"
#include "shell/LatencyMonitorWindow.h"
#include "shell/PanelCatalog.h"

namespace quorvane {
namespace {

QWidget* makeLatencyMonitor(AppCore& core, QWidget* parent) {
    auto* monitor = new LatencyMonitorWindow(parent);
    // The client lives on "ws-stream"; its signals reach the monitor queued.
    if (WsStreamClient* client = core.feed()->streamClient()) {
        QObject::connect(client, &WsStreamClient::rttMeasured, monitor, &LatencyMonitorWindow::recordRtt);
        QObject::connect(client, &WsStreamClient::connectionStateChanged, monitor,
                         &LatencyMonitorWindow::setConnectionState);
    }
    return monitor;
}

} // namespace

void registerShellPanels(AppCore& core) {
    PanelRow latency;
    latency.key = QStringLiteral("latencyMonitor");
    latency.title = QStringLiteral("Latency Monitor");
    latency.objectName = QStringLiteral("latencyMonitor");
    latency.factory = makeLatencyMonitor;
    latency.lazy = true;
    latency.place = PanelPlace::Right;
    latency.opener = "onAddLatencyMonitorPanel";
    core.panels().add(std::move(latency));
}

} // namespace quorvane
