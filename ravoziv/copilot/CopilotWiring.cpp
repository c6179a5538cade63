// The co-pilot's positions in the window; see CopilotWiring.h.
#include "copilot/CopilotWiring.h"

#include "copilot/CopilotDesk.h"
#include "copilot/CopilotStatusWiring.h"
#include "options/gex/ShipWatchWiring.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/commands/ActionTargets.h"
#include "shell/hooks/TestHookSources.h"
#include "voicedesk/VoiceDesk.h"
#include "voicedesk/VoiceRoad.h"

namespace quorvane {

void registerCopilot(AppCore& core) {
    // The self-test hooks type into the chat's command intents, answered in its transcript.
    TestHookSources::of(core).submitChatText = [](ShellHost& w, const QString& text) {
        return CopilotDesk::of(w)->routeChatIntent(text);
    };
    registerCopilotStatusBar(core);
    VoiceRoad& road = VoiceRoad::of(core);
    auto& p = road.positions;
    p.fill(CopilotPosition::Assistant, [](VoiceDesk& desk, CopilotCall&) {
        ShellHost& w = desk.window();
        CopilotDesk::of(w)->wireAssistant(desk);
    });
    p.fill(CopilotPosition::ShipDockLine, [](VoiceDesk& desk, CopilotCall& c) {
        CopilotDesk::of(desk.window())->appendShipDockLine(c.text, false);
    });
    p.fill(CopilotPosition::JournalDictation, [](VoiceDesk& desk, CopilotCall& c) {
        c.taken = CopilotDesk::of(desk.window())->tryJournalDictation(c.text, true);
    });
    p.fill(CopilotPosition::ChartIntent, [](VoiceDesk& desk, CopilotCall& c) {
        c.taken = CopilotDesk::of(desk.window())->tryOpenChartIntent(c.text, &c.reply);
    });
    p.fill(CopilotPosition::PresetIntent, [](VoiceDesk& desk, CopilotCall& c) {
        c.taken = CopilotDesk::of(desk.window())->tryPresetRouteIntent(c.text, &c.reply, !c.dryRun);
    });
    p.fill(CopilotPosition::Escalation, [](VoiceDesk& desk, CopilotCall& c) {
        c.taken = CopilotDesk::of(desk.window())->escalate(desk, c.text);
    });
    p.fill(CopilotPosition::DockForCommand, [](VoiceDesk& desk, CopilotCall& c) {
        CopilotDesk* copilot = CopilotDesk::of(desk.window());
        c.dock = c.existingOnly ? copilot->voiceExistingDockForCommand(c.commandId)
                                : copilot->voiceDockForCommand(c.commandId);
    });
    // The automated desk's notices share the dock's transcript as plain time-stamped lines.
    ActionTargets::of(core).deskLogLine = [](ShellHost& w, const QString& line) {
        if (CopilotDesk* copilot = CopilotDesk::of(w))
            copilot->appendShipDockLine(line, true);
    };
    ActionTargets::of(core).windowActions.insert(QStringLiteral("voice.openChat"),
                                                 [](ShellHost& w) { CopilotDesk::of(w)->openChatWindow(); });
    // The narrator exists only after the voice layer: its background prompts go to the window's
    // one assistant from here on, so only one language-model helper ever runs.
    core.tables().wire.fill(WireStep::NarratorAssistant, [](ShellHost& w) {
        VoiceDesk* desk = VoiceDesk::of(w);
        auto* watch = w.findChild<ShipWatchWiring*>(QStringLiteral("shipWatchWiring"), Qt::FindDirectChildrenOnly);
        if (desk && desk->assistant() && watch)
            watch->useAssistant(desk->assistant());
    });
}

} // namespace quorvane
