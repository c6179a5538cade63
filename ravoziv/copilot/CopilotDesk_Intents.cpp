// The chart and board intents in the window: a chart brought forward on a symbol and timeframe,
// a workspace preset laid out and linked to an instrument, and the pre-market board's basket on
// the overview panel; see CopilotDesk.h and ChatIntents.h.
#include "copilot/CopilotDesk.h"

#include <QSettings>

#include <DockManager.h>
#include <DockWidget.h>

#include "chart/Chart.h"
#include "chart/ChartDock.h"
#include "copilot/ChatIntents.h"
#include "desk/OverviewWindow.h"
#include "market/SymbolUniverse.h"
#include "market/Timeframe.h"
#include "shell/ChartOpenIntent.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "shell/TimeframeBus.h"
#include "shell/workspace/WorkspacePresetApply.h"
#include "voice/VoiceEngine.h"

namespace quorvane {

// Returns false, with nothing touched and `reply` unwritten, when the line is no chart request.
// Otherwise the symbol and timeframe are optional, and one that was not named is left as it is.
bool CopilotDesk::tryOpenChartIntent(const QString& text, QString* reply) {
    const ChartOpenIntent intent = parseChartOpenIntent(text);
    if (!intent.open)
        return false;
    if (ads::CDockWidget* dock = m_window.dockForKey(QStringLiteral("chart")))
        m_window.surfaceSingletonDock(dock, "chartV3");
    if (!intent.symbol.isEmpty())
        if (SymbolBus* bus = m_window.symbolBus())
            bus->setSymbol(intent.symbol);
    if (!intent.timeframe.isEmpty()) {
        // The timeframe goes to the bus and also directly to the primary chart; each is skipped on
        // its own when the window has none.
        if (TimeframeBus* bus = m_window.timeframeBus())
            bus->setTimeframe(intent.timeframe);
        if (Chart* chart = PrimaryChartRegistry::of(m_window)->primary())
            chart->setTimeframe(intent.timeframe);
    }
    // With both parts named the sentence is "Opened the ES chart on the ...", with the spoken
    // timeframe label at the end; with neither it is "Opened the chart."
    QString line = QStringLiteral("Opened the ");
    if (!intent.symbol.isEmpty())
        line += intent.symbol + QLatin1Char(' ');
    line += QStringLiteral("chart");
    if (!intent.timeframe.isEmpty())
        line += QStringLiteral(" on the ") + spokenTimeframeLabel(intent.timeframe);
    line += QLatin1Char('.');
    if (reply)
        *reply = line;
    return true;
}

QString CopilotDesk::instrumentPrepBoard(const QString& instrument) const {
    // The preference is read on each call, so a changed setting counts from the next board on.
    return chatintents::instrumentPrepBoard(instrument,
                                            QSettings().value(QStringLiteral("voice/forecast_preset")).toString());
}

void CopilotDesk::applyPresetAndLink(const QString& preset, const QString& instrument) {
    // A key the workspace does not know falls back to the "analysis" preset, so a stale preference
    // still lays out a board.
    const QString key = chatintents::isWorkspacePresetKey(preset) ? preset : QStringLiteral("analysis");
    workspace::applyPreset(m_window, key);
    // An empty instrument lays out the board and leaves the window's symbol alone.
    if (!instrument.isEmpty())
        if (SymbolBus* bus = m_window.symbolBus())
            bus->setSymbol(instrument);
    // Tested on the key really applied, not on the one asked for. It has to follow applyPreset,
    // since the basket goes to an overview panel the preset may only just have laid out.
    if (key == QLatin1String("pre-market-prep"))
        syncPrepBasket(instrument);
}

OverviewWindow* CopilotDesk::overviewPanel() const {
    // A dock the preset laid out need not hang below the window (a floating container is a
    // window of its own), so the dock manager's list is asked first.
    if (ads::CDockManager* manager = m_window.dockManager())
        for (ads::CDockWidget* dock : manager->dockWidgetsMap())
            if (auto* overview = qobject_cast<OverviewWindow*>(dock->widget()))
                return overview;
    // Reached when no managed dock holds the panel directly; finds one that hangs anywhere below
    // the window, or returns null.
    return m_window.findChild<OverviewWindow*>();
}

void CopilotDesk::syncPrepBasket(const QString& instrument) {
    // Without an instrument there is nothing to correlate, so the panel keeps the symbols it has.
    if (instrument.isEmpty())
        return;
    if (OverviewWindow* overview = overviewPanel())
        overview->setSymbols(chatintents::correlatedBasket(instrument));
}

// Three routes in order: a forecast question naming an instrument, a topic with a board of its
// own, then a forecast question about the window's current symbol. With `apply` false the same
// decisions are made and the reply filled, but the layout and the symbol stay put.
bool CopilotDesk::tryPresetRouteIntent(const QString& text, QString* reply, bool apply) {
    const QString instrument = chatintents::extractForecastSymbol(text, VoiceEngine::symbolAliases(), symbolUniverse());
    const bool forecast = chatintents::isForecastIntent(text);
    const auto preMarket = [](const QString& symbol) {
        return QStringLiteral("I don't call the move — I've laid out the pre-market board for %1, linked to it. Read "
                              "the structure yourself.")
            .arg(symbol);
    };
    // A named instrument outranks the topic: a forecast question that also mentions a topic still
    // gets the instrument's prep board.
    if (forecast && !instrument.isEmpty()) {
        if (apply)
            applyPresetAndLink(instrumentPrepBoard(instrument), instrument);
        if (reply)
            *reply = preMarket(instrument);
        return true;
    }
    QString label;
    const QString preset = chatintents::routeTopicPreset(text, &label);
    if (!preset.isEmpty()) {
        // A topic word alone is not a request for a board; without a forecast question or an
        // overview cue the line is left to the caller. Ending here loses nothing, as the last
        // route needs a forecast question too.
        if (!forecast && !chatintents::hasOverviewCue(text))
            return false;
        if (apply)
            applyPresetAndLink(preset, instrument);
        if (reply)
            *reply = instrument.isEmpty() ? QStringLiteral("I've opened the %1.").arg(label)
                                          : QStringLiteral("I've opened the %1, on %2.").arg(label, instrument);
        return true;
    }
    // Last resort for a question that names neither instrument nor topic: with ES in the window,
    // it gets the prep board for ES. With no current symbol the line is declined.
    const QString current = currentSymbol();
    if (!forecast || current.isEmpty())
        return false;
    if (apply)
        applyPresetAndLink(instrumentPrepBoard(current), current);
    if (reply)
        *reply = preMarket(current);
    return true;
}

} // namespace quorvane
