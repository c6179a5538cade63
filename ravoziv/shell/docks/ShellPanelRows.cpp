// One row per panel, as the other groups write theirs; the shell's own contents are the rows'
// factories here.
#include "shell/docks/ShellPanelRows.h"

#include <QFrame>
#include <QLabel>
#include <QTextBrowser>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

#include "core/Theme.h"
#include "core/Translation.h"
#include "data/MarketFeed.h"
#include "data/TradeBus.h"
#include "data/WsStreamClient.h"
#include "shell/AppCore.h"
#include "shell/LatencyMonitorWindow.h"
#include "shell/windows/LogViewerWindow.h"
#include "shell/PanelCatalog.h"
#include "ui/KitchenSinkWindow.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorvane {
// A named namespace: unity builds put the group's sources into one unit, where short aliases in
// an anonymous one would meet.
namespace shell_slot_panels {

using P = PanelPlace;
using S = PanelShow;

constexpr SlotPanelRow kRows[] = {
    {"onAddCommanderProfilePanel", "commanderProfile", nullptr, "Commander Profile", "commander-profile-panel",
     P::Right, P::Right, nullptr, nullptr, S::Surface, 2, false, nullptr},
    {"onAddLogViewerPanel", "logViewer", nullptr, "Log Viewer", "log-viewer-panel", P::Bottom, P::Right, nullptr,
     nullptr, S::Surface, 55, false, nullptr},
    {"onAddLatencyMonitorPanel", "latencyMonitor", nullptr, "Latency", "latency-monitor-panel", P::Bottom, P::Right,
     nullptr, nullptr, S::Surface, 79, false, nullptr},
    {"onAddVeylorYesterdayPanel", "veylorYesterday", nullptr, "Yesterday", "veylor-yesterday-panel", P::AboveWatchlist,
     P::Right, nullptr, nullptr, S::Plain, 187, false, nullptr},
    {"onAddVoicePanel", "voice", nullptr, "Zev ode Vaze", "voice-dock", P::Voice, P::Right, nullptr, nullptr, S::Plain,
     188, false, nullptr},
    // Not in the ledger: the dock-state restore brings it back (KeyedDocks).
    {"onAddKitchenSinkPanel", "kitchenSink", nullptr, "Engine Diagnostics", "engine-ffi-diagnostics", P::Centre,
     P::Right, nullptr, nullptr, S::Surface, 0, false, nullptr},
};

constexpr char kVoiceGreeting[] =
    "Ask me about the desk, a level, or a term. Hold push-to-talk to speak, or click Chat to type.";

// The transcript never shows less than the greeting's two lines whole: squeezed below them, it
// opened on a sentence cut through its first line at every first start. A line is as tall as the
// greeting's lines are laid out, not the widget's own face: a Japanese greeting is set in a CJK
// face whose lines run taller, and two of the Latin face's lines cut its second line by a pixel.
// The lines are known once the document is laid out, after the dock first asked: the layout is
// told when they change the least height.
class VoiceTranscript : public QTextBrowser {
public:
    explicit VoiceTranscript(QWidget* parent) : QTextBrowser(parent) {
        connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] {
            if (leastHeight() != m_askedHeight)
                updateGeometry();
        });
    }
    QSize minimumSizeHint() const override {
        m_askedHeight = leastHeight();
        return {QTextBrowser::minimumSizeHint().width(), m_askedHeight};
    }

private:
    int leastHeight() const {
        constexpr int kLines = 2;
        qreal line = fontMetrics().lineSpacing();
        if (const QTextLayout* laid = document()->firstBlock().layout())
            for (int i = 0; i < laid->lineCount(); ++i)
                line = std::max(line, laid->lineAt(i).height());
        return int(std::ceil(kLines * line + 2 * document()->documentMargin())) + 2 * frameWidth();
    }
    mutable int m_askedHeight = -1;
};

QWidget* voiceBody(AppCore&, QWidget* dock) {
    auto* body = new QWidget(dock);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(6);
    auto* status = new QLabel(tr_("Push-to-talk to speak."), body);
    status->setObjectName(QStringLiteral("voice-dock-status"));
    // It shows what the recogniser heard and what the model answered: text from outside, never
    // markup that would lay out, link or load a file.
    status->setTextFormat(Qt::PlainText);
    status->setWordWrap(true);
    status->setFixedHeight(38);
    status->setStyleSheet(QStringLiteral("QLabel { color:#eeeef0; background:%1; padding:6px 8px; border-radius:0; "
                                         "font-size:11pt; }")
                              .arg(kBgInput.name()));
    layout->addWidget(status);
    auto* log = new VoiceTranscript(body);
    log->setObjectName(QStringLiteral("ship-dock-log"));
    log->setOpenExternalLinks(false);
    log->setReadOnly(true);
    log->setFrameShape(QFrame::NoFrame);
    log->append(tr_(kVoiceGreeting));
    layout->addWidget(log, 1);
    body->setObjectName(QStringLiteral("voice-dock-body"));
    body->setStyleSheet(QStringLiteral("QWidget#voice-dock-body { background:#0a0a0c; }"));
    return body;
}

QWidget* latencyMonitor(AppCore& core, QWidget* dock) {
    auto* monitor = new LatencyMonitorWindow(dock);
    // The client lives on "ws-stream"; without one the monitor gets no live data at all.
    WsStreamClient* client = core.feed() ? core.feed()->streamClient() : nullptr;
    if (!client)
        return monitor;
    QObject::connect(client, &WsStreamClient::rttMeasured, monitor, &LatencyMonitorWindow::recordRtt,
                     Qt::QueuedConnection);
    if (TradeBus* bus = core.feed()->tradeBus())
        QObject::connect(
            bus, &TradeBus::tradesReceived, monitor,
            [monitor](const TradeTickList& trades) {
                for (qsizetype i = 0; i < trades.size(); ++i)
                    monitor->noteFeedTick();
            },
            Qt::QueuedConnection);
    QObject::connect(client, &WsStreamClient::connectionStateChanged, monitor,
                     &LatencyMonitorWindow::setConnectionState, Qt::QueuedConnection);
    return monitor;
}

// Only the dock is passed: the viewer follows the log file on its own timer.
QWidget* logViewer(AppCore&, QWidget* dock) { return new LogViewerWindow(dock); }

QWidget* engineDiagnostics(AppCore& core, QWidget* dock) {
    return new KitchenSinkWindow(core.engine(), core.dispatcher(), dock);
}

} // namespace shell_slot_panels

void registerShellPanelRows(PanelCatalog& catalog) {
    using namespace shell_slot_panels;
    for (const SlotPanelRow& r : kRows) {
        PanelRow row = PanelCatalog::slotPanel(r);
        if (row.key == QLatin1String("voice"))
            row.factory = voiceBody;
        else if (row.key == QLatin1String("latencyMonitor"))
            row.factory = latencyMonitor;
        else if (row.key == QLatin1String("logViewer"))
            row.factory = logViewer;
        else if (row.key == QLatin1String("kitchenSink")) {
            row.factory = engineDiagnostics;
            row.developerOnly = true;
        }
        catalog.add(std::move(row));
    }
}

} // namespace quorvane
