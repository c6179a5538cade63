// The voice commands' positions in the window; see VoiceWiring.h.
#include "voicedesk/VoiceWiring.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QMargins>
#include <QSettings>
#include <QTimer>

#include <algorithm>

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>

#include "core/LiveSettings.h"
#include "core/PreferenceReaders.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"
#include "shell/PanelCatalog.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/docks/KeyedDocks.h"
#include "shell/commands/ActionTargets.h"
#include "shell/workspace/WorkspacePresetApply.h"
#include "voice/AsrEngine.h"
#include "voice/VoiceEngine.h"
#include "voicedesk/RegistryVoiceCommands.h"
#include "voicedesk/VoiceDesk.h"
#include "voicedesk/VoiceRoad.h"
#include "voicedesk/VoiceWaveformWidget.h"

namespace quorvane {

namespace {

constexpr char kVoiceDockObject[] = "voice-dock";
// The share of its column the voice dock opens with when it is introduced on a first start.
constexpr double kIntroducedVoiceShare = 0.353;

// The waveform steps aside while the dock is too short for it beside the status and the
// transcript's least lines: the desk gives the dock a share of its column, not the room of all
// three, and squeezed below it the three were laid over each other and the greeting read cut.
// Shorter still (a desk language whose face sets the greeting's lines taller), the room above
// and below gives way next, a pixel at a time, before a line of the greeting does.
class WaveformGivesWay : public QObject {
public:
    WaveformGivesWay(QWidget* body, QWidget* waveform) : QObject(body), m_body(body), m_waveform(waveform) {
        if (const QLayout* layout = body->layout())
            m_margins = layout->contentsMargins();
        body->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_body && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            fit();
        return false;
    }

private:
    void fit() {
        auto* layout = qobject_cast<QBoxLayout*>(m_body->layout());
        if (!layout)
            return;
        // The least height of the body's parts other than the waveform, with their spacing.
        int parts = 0, items = 0, wave = 0;
        for (int i = 0; i < layout->count(); ++i)
            if (QWidget* w = layout->itemAt(i)->widget()) {
                const QSize least = w->minimumSize().height() > 0 ? w->minimumSize() : w->minimumSizeHint();
                if (w == m_waveform)
                    wave = std::max(least.height(), 0) + layout->spacing();
                else {
                    parts += std::max(least.height(), 0);
                    ++items;
                }
            }
        parts += layout->spacing() * std::max(0, items - 1);
        const int room = m_body->height() - m_margins.top() - m_margins.bottom();
        m_waveform->setVisible(room >= parts + wave);
        constexpr int kLeast = 2;
        // Margins already under the least the greeting leaves them give nothing.
        const int spare = std::max(0, m_margins.top() + m_margins.bottom() - 2 * kLeast);
        const int deficit = std::clamp(parts - room, 0, spare);
        QMargins margins = m_margins;
        margins.setTop(std::max(kLeast, m_margins.top() - (deficit + 1) / 2));
        margins.setBottom(m_margins.bottom() - (deficit - (m_margins.top() - margins.top())));
        if (layout->contentsMargins() != margins)
            layout->setContentsMargins(margins);
    }
    QWidget* m_body;
    QWidget* m_waveform;
    QMargins m_margins;
};

void watchLadder(ShellHost& window, QObject* watched, QEvent* event) {
    // A ladder's first polish: from then on each change of its arming reaches the wake word.
    if (event->type() != QEvent::Polish || !watched->inherits("quorvane::DomV2Window") ||
        watched->property("voiceArmingWatched").toBool())
        return;
    VoiceDesk* desk = VoiceDesk::of(window);
    if (!desk || watched->metaObject()->indexOfSignal("armedChanged(bool)") < 0)
        return;
    watched->setProperty("voiceArmingWatched", true);
    QObject::connect(watched, SIGNAL(armedChanged(bool)), desk, SLOT(refreshLadderArmed()));
    // A ladder that goes away armed no longer holds hands-free off; it is still in the tree while
    // it is destroyed, so the count waits a turn.
    QObject::connect(watched, &QObject::destroyed, desk,
                     [desk] { QTimer::singleShot(0, desk, &VoiceDesk::refreshLadderArmed); });
}

bool savedDeskHoldsVoiceDock(const QSettings& settings) {
    const QByteArray state = settings.value(QStringLiteral("shell/dockState")).toByteArray();
    if (state.isEmpty())
        return false;
    const QByteArray xml = state.startsWith("<?xml") ? state : qUncompress(state);
    return xml.contains(kVoiceDockObject);
}

} // namespace

QWidget* buildVoiceDock(DockHost& window, ads::CDockWidget* dock) {
    const PanelRow* row = window.core()->panels().find(QStringLiteral("voice"));
    if (!row || !row->factory)
        return nullptr;
    QWidget* body = row->factory(*window.core(), dock);
    if (!body)
        return nullptr;
    auto* waveform = new VoiceWaveformWidget(body);
    waveform->setMinimumHeight(48);
    if (auto* layout = qobject_cast<QBoxLayout*>(body->layout())) {
        const int at = layout->indexOf(body->findChild<QLabel*>(QStringLiteral("voice-dock-status")));
        layout->insertWidget(at < 0 ? 0 : at + 1, waveform);
        new WaveformGivesWay(body, waveform);
    }
    dock->setWidget(body, ads::CDockWidget::ForceNoScrollArea);
    if (VoiceDesk* desk = VoiceDesk::of(window.shellWindow()))
        desk->adoptVoiceDock(body);
    return body;
}

void registerVoice(AppCore& core) {
    VoiceRoad::of(core);
    ShellTables& t = core.tables();
    // The voice dock is built with the first panels, before the wiring that finds its waveform,
    // and left closed: the restored workspace decides whether it shows, and the first start that
    // has one introduces it (VoiceDockIntroduction).
    t.initialPanels.fill(InitialPanel::Voice, [](ShellHost& w) {
        const PanelRow* row = w.core()->panels().find(QStringLiteral("voice"));
        if (!row || !w.keyedDocks() || !w.dockManager())
            return;
        bool created = false;
        ads::CDockWidget* dock = w.keyedDocks()->ensureSlot(*row, &created);
        if (!dock || !created)
            return;
        // A tab of the positions' area when the positions are docked, else the bottom.
        const PanelRow* positions = w.core()->panels().find(QStringLiteral("positions"));
        ads::CDockWidget* anchor = positions ? w.keyedDocks()->dock(*positions) : nullptr;
        if (ads::CDockAreaWidget* area = anchor ? anchor->dockAreaWidget() : nullptr)
            w.dockManager()->addDockWidgetTabToArea(dock, area);
        else
            w.dockManager()->addDockWidget(ads::BottomDockWidgetArea, dock);
        dock->toggleView(false);
    });
    t.wire.fill(WireStep::VoiceEngine, [](ShellHost& w) {
        installRegistryVoiceCommands();
        VoiceDesk::install(w);
    });
    t.windowEvents.fill(WindowEventStep::VoiceKeys, [](ShellHost& w, QObject* watched, QEvent* event, bool& taken) {
        // Every event of the application passes here: only keys and deactivation look further.
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ApplicationDeactivate)
            return;
        if (VoiceDesk* desk = VoiceDesk::of(w))
            taken = desk->filterEvent(watched, event);
    });
    t.windowEvents.fill(WindowEventStep::LadderWatch,
                        [](ShellHost& w, QObject* watched, QEvent* event, bool&) { watchLadder(w, watched, event); });
    t.finalize.fill(FinalizeStep::VoiceDockIntroduction, [](ShellHost& w) {
        ads::CDockWidget* dock =
            w.dockManager() ? w.dockManager()->findDockWidget(QLatin1String(kVoiceDockObject)) : nullptr;
        QSettings& s = livesettings::writer();
        if (!dock || prefs::storedFlag(s.value(QStringLiteral("voice/dock_introduced_v1")), false))
            return;
        s.setValue(QStringLiteral("voice/dock_introduced_v1"), true);
        // A desk saved with the voice dock in it (open or closed) was arranged after the dock's
        // introduction: a marker lost with a damaged settings file must not bring it back.
        if (savedDeskHoldsVoiceDock(s))
            return;
        dock->toggleView(true);
        dock->setAsCurrentTab();
        // About a third of its column above the ladder, whatever the rows measured while the desk was
        // placed (they measure otherwise before the window is styled).
        workspace::setShareOfColumn(dock, kIntroducedVoiceShare);
    });
    // The table of every command's spoken forms costs tens of milliseconds and, with the list of
    // its phrases the recogniser's grammar is made of, some megabytes. Neither is part of the
    // first frame, and neither is needed before somebody speaks: the recogniser takes the
    // phrases when its helper first starts, and a command said sooner builds the table on the
    // spot, as every look-up in it first makes sure it is built.
    t.finalize.fill(FinalizeStep::PhraseTable, [](ShellHost& w) {
        if (VoiceDesk* desk = VoiceDesk::of(w))
            desk->handPhrasesWhenRecogniserStarts();
    });
    t.startupKicks.fill(StartupKickStep::StartupGreeting, [](ShellHost& w) {
        if (!livesettings::flag(QStringLiteral("voice/boot_greeting"), true))
            return;
        QTimer::singleShot(5000, &w, [window = &w] {
            if (VoiceDesk* desk = VoiceDesk::of(*window))
                desk->speakStartupGreeting();
        });
    });
    t.startupKicks.fill(StartupKickStep::VoiceWarmups, [](ShellHost& w) {
        QTimer::singleShot(7000, &w, [window = &w] {
            if (VoiceDesk* desk = VoiceDesk::of(*window))
                desk->warmUpRecognition();
        });
        QTimer::singleShot(14000, &w, [window = &w] {
            if (VoiceDesk* desk = VoiceDesk::of(*window))
                desk->warmUpAssistant();
        });
    });
    t.preferencesApplied.fill(PreferencesAppliedStep::VoicePreferences, [](ShellHost& w) {
        if (VoiceDesk* desk = VoiceDesk::of(w))
            desk->applyVoicePreferences();
    });
    core.dockBuilders().set(QStringLiteral("voice"), &buildVoiceDock);
    ActionTargets::of(core).windowActions.insert(QStringLiteral("ship.marketOverview"), [](ShellHost& w) {
        if (VoiceDesk* desk = VoiceDesk::of(w))
            desk->speakMarketOverview();
    });
}

} // namespace quorvane
