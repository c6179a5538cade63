// The voice layer's set-up in the window, the road of a final transcript, the command executor,
// the talk button, its menu and pulse, and the recogniser's failures; see VoiceDesk.h. The held
// keys and film notes are in VoiceDesk_Capture.cpp, the preferences and greetings in
// VoiceDesk_Preferences.cpp.
#include "voicedesk/VoiceDesk.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>

#include <DockManager.h>
#include <DockWidget.h>

#include <cmath>

#include "core/LiveSettings.h"
#include "core/Logging.h"
#include "core/PreferenceReaders.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "shell/AppCore.h"
#include "shell/PanelCatalog.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "shell/TimeframeBus.h"
#include "shell/ToastManager.h"
#include "shell/commands/ActionCommands.h"
#include "shell/commands/ActionTargets.h"
#include "shell/commands/CommandPalette.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/commands/DeskWiring.h"
#include "shell/workspace/MultiMonitorPresets.h"
#include "voice/AsrEngine.h"
#include "voice/AsrModelSync.h"
#include "voice/LlmModelSync.h"
#include "voice/SoundEngine.h"
#include "voice/SquawkEngine.h"
#include "voice/TranscriptRouter.h"
#include "voice/VoiceAssistant.h"
#include "voice/VoiceCapture.h"
#include "voice/VoiceCommands.h"
#include "voice/VoiceEngine.h"
#include "voice/WakeWord.h"
#include "voicedesk/VoiceHud.h"
#include "voicedesk/VoiceRoad.h"
#include "voicedesk/VoiceWaveformWidget.h"
#include "voicedesk/WakeWordIndicator.h"

namespace quorvane {

namespace {

constexpr char kVoiceDeskName[] = "voiceDesk";
constexpr char kButtonStyle[] = "QPushButton { color:%1; border:none; padding:1px 8px; margin:0 4px; font-weight:bold; "
                                "}QPushButton:hover { background:rgba(255,170,0,0.15); }";
constexpr char kReadyStyle[] = "QPushButton { color:#ff6b35; border:none; padding:0 7px; margin:0; font-weight:bold; "
                               "}QPushButton:hover { background:rgba(255,170,0,0.15); }";

bool voiceEnabled() { return livesettings::flag(QStringLiteral("voice/enabled"), true); }

void warnToast(const QString& title, const QString& message) {
    ToastManager::instance().push(ToastManager::Warn, title, message);
}

// A panel without a spoken name of its own is said by its command's title as the menus show it,
// without the area, the verb and the explanation ("Macro: Toggle Net Liquidity (Fed B/S − TGA)"
// is "Net Liquidity"): its key ("netLiquidity", "menu.autosrpivotclusterdetector") is no word.
QString panelTitleOf(const QString& id) {
    for (const Command& c : CommandRegistry::instance().all()) {
        if (c.id != id)
            continue;
        QString title = c.title;
        if (const qsizetype colon = title.indexOf(QLatin1String(": ")); colon >= 0)
            title = title.mid(colon + 2);
        for (const char* verb : {"Toggle ", "Open ", "Add "})
            if (title.startsWith(QLatin1String(verb)))
                title = title.mid(qsizetype(qstrlen(verb)));
        for (const char* tail : {" (", " \u2014 "})
            if (const qsizetype at = title.indexOf(QString::fromUtf8(tail)); at > 0)
                title.truncate(at);
        return title.trimmed();
    }
    return QString();
}

const Command* registeredCommand(const QList<Command>& all, const QString& id) {
    for (const Command& c : all)
        if (c.id == id)
            return &c;
    return nullptr;
}

// The spoken names of the panels a command's last part names.
QString spokenPanelName(const QString& part, const QString& id = QString()) {
    static const QHash<QString, QString> names = {
        {QStringLiteral("domV2"), QStringLiteral("the depth ladder")},
        {QStringLiteral("chartCanvas"), QStringLiteral("the chart")},
        {QStringLiteral("footprintV2"), QStringLiteral("the footprint")},
        {QStringLiteral("timeSales"), QStringLiteral("time and sales")},
        {QStringLiteral("watchlist"), QStringLiteral("the watchlist")},
        {QStringLiteral("optionsChain"), QStringLiteral("the options chain")},
        {QStringLiteral("orderEntry"), QStringLiteral("order entry")},
        {QStringLiteral("orders"), QStringLiteral("orders")},
        {QStringLiteral("positions"), QStringLiteral("positions")},
        {QStringLiteral("worldMap"), QStringLiteral("the world map")},
        {QStringLiteral("news"), QStringLiteral("news")},
        {QStringLiteral("newsFeed"), QStringLiteral("the news feed")},
        {QStringLiteral("account"), QStringLiteral("the account panel")},
    };
    if (const auto it = names.constFind(part); it != names.constEnd())
        return it.value();
    const QString title = voicecommands::isPanelCommand(id) ? panelTitleOf(id) : QString();
    return title.isEmpty() ? part : title;
}

} // namespace

VoiceDesk::VoiceDesk(ShellHost& window) : QObject(&window), m_window(window) {
    setObjectName(QLatin1String(kVoiceDeskName));
}

VoiceDesk* VoiceDesk::of(const ShellHost& window) {
    return window.findChild<VoiceDesk*>(QLatin1String(kVoiceDeskName), Qt::FindDirectChildrenOnly);
}

VoiceDesk* VoiceDesk::install(ShellHost& window) {
    if (VoiceDesk* existing = of(window))
        return existing;
    auto* desk = new VoiceDesk(window);
    desk->setupVoiceEngine();
    return desk;
}

VoiceWaveformWidget* VoiceDesk::waveform() const { return m_waveform.data(); }

QLabel* VoiceDesk::transcriptLabel() const { return m_transcriptLabel.data(); }

bool VoiceDesk::pulsing() const { return m_pulseTimer && m_pulseTimer->isActive(); }

void VoiceDesk::setupVoiceEngine() {
    // 1-3: the phrase table's engine, the first-run voice defaults, the preferences it can take.
    m_engine = new VoiceEngine(this);
    QSettings& settings = livesettings::writer();
    if (!settings.contains(QStringLiteral("voice/default_on_seeded_v1"))) {
        settings.setValue(QStringLiteral("voice/enabled"), true);
        settings.setValue(QStringLiteral("voice/engine"), QStringLiteral("local"));
        settings.setValue(QStringLiteral("voice/default_on_seeded_v1"), true);
    }
    applyVoicePreferences();
    // 4: the symbols voice phrases may name.
    QStringList universe = {"ES", "NQ", "YM", "RTY", "CL", "GC", "SI", "ZB", "ZN", "SPY", "QQQ"};
    universe << prefs::marqueeSymbols();
    m_engine->setSymbolUniverse(universe);

    // 5-6: the talk button and the engine's state.
    m_talkButton = m_window.talkButton();
    if (m_talkButton) {
        m_talkButton->setCursor(Qt::PointingHandCursor);
        m_talkButton->setToolTip(tr_("Click to talk: click once, speak a command, click again to stop. Or hold the "
                                     "push-to-talk key. Right-click for options."));
        m_talkButton->setContextMenuPolicy(Qt::CustomContextMenu);
    }
    connect(m_engine, &VoiceEngine::stateChanged, this, &VoiceDesk::applyTalkButtonState);
    connect(m_engine, &VoiceEngine::stateChanged, this, [this](int state) {
        if (state == VoiceEngine::Listening && m_lastEngineState != VoiceEngine::Listening)
            SoundEngine::instance().play(SoundEngine::VoiceListenOn);
        else if (m_lastEngineState == VoiceEngine::Listening && state != VoiceEngine::Listening)
            SoundEngine::instance().play(SoundEngine::VoiceListenOff);
        m_lastEngineState = state;
    });
    m_clickTimer = new QTimer(this);
    m_clickTimer->setSingleShot(true);
    m_clickTimer->setInterval(12000);
    connect(m_clickTimer, &QTimer::timeout, this, [this] {
        if (m_clickLatch)
            endClickToTalk();
    });
    m_yesTimer = new QTimer(this);
    m_yesTimer->setSingleShot(true);
    m_yesTimer->setInterval(kYesWaitMs);
    connect(m_yesTimer, &QTimer::timeout, this, [this] { endYesWait(true); });
    m_questionSaidBound = new QTimer(this);
    m_questionSaidBound->setSingleShot(true);
    // On time, not up to a twentieth late as a coarse timer of this length may run.
    m_questionSaidBound->setTimerType(Qt::PreciseTimer);
    m_questionSaidBound->setInterval(kQuestionSaidBoundMs);
    connect(m_questionSaidBound, &QTimer::timeout, this, &VoiceDesk::startYesCountdown);
    connect(SquawkEngine::instance(), &SquawkEngine::shipLineEnded, this, [this](quint64 line) {
        // The question is the desk's own line, or the first question taken after it was asked
        // (the co-pilot's answer that carries it); no other line's end is the question's.
        if (!m_questionSaidBound->isActive())
            return;
        const quint64 latest = SquawkEngine::instance()->lastShipQuestion();
        const quint64 question = m_questionLine ? m_questionLine : latest > m_questionsBefore ? latest : 0;
        if (question && line == question)
            startYesCountdown();
    });
    if (m_talkButton) {
        connect(m_talkButton, &QPushButton::clicked, this, &VoiceDesk::onTalkClicked);
        connect(m_talkButton, &QWidget::customContextMenuRequested, this, &VoiceDesk::showVoiceMenu);
    }
    applyTalkButtonState(m_engine->state());
    connect(m_engine, &VoiceEngine::partialHeard, this,
            [this](const QString& text) { m_window.statusBar()->showMessage(QStringLiteral("● %1").arg(text), 1500); });

    // 7: commands from either recogniser, and the router.
    connect(m_engine, &VoiceEngine::commandRecognized, this, &VoiceDesk::executeCommand);
    connect(m_engine, &VoiceEngine::lowConfidence, this, &VoiceDesk::toastSayAgain);
    connect(m_engine, &VoiceEngine::grammarRebuildFailed, this, [](const QString& reason) {
        warnToast(tr_("Voice"), tr_("Voice vocabulary update failed (%1) — release and re-hold push-to-talk to retry.")
                                    .arg(VoiceEngine::shownReason(reason)));
    });
    m_router = new TranscriptRouter(m_engine, this);
    connect(m_router, &TranscriptRouter::commandRecognized, this, &VoiceDesk::executeCommand);
    connect(m_router, &TranscriptRouter::lowConfidence, this, &VoiceDesk::toastSayAgain);

    // 8: the assistant; its hooks and signals are the co-pilot's to connect.
    m_assistant = new VoiceAssistant(&m_window);
    VoiceRoad* road = VoiceRoad::find(m_window.core());
    CopilotCall assistantCall;
    if (road)
        road->call(CopilotPosition::Assistant, *this, assistantCall);
    // A sentence the router cannot place goes to the co-pilot; without one it is asked again.
    connect(m_router, &TranscriptRouter::escalateToLlm, this, [this](const QString& text) {
        CopilotCall c;
        c.text = text;
        VoiceRoad* r = VoiceRoad::find(m_window.core());
        if (r && r->call(CopilotPosition::Escalation, *this, c) && c.taken)
            return;
        toastSayAgain(text);
    });

    // 9: the router now exists, so the fuzzy threshold is applied too.
    applyVoicePreferences();

    // 10: recogniser, microphone and wake word.
    m_asr = new AsrEngine(this);
    m_capture = new VoiceCapture(this);
    m_wake = new WakeWord(m_asr, this);
    m_wake->setAnchor(&m_window);
    WakeWord::setIndicatorFactory([] { return new WakeWordIndicator(nullptr); });
    connect(m_wake, &WakeWord::wakeDetected, this, [this] {
        if (m_talkButton && !m_pttHeld && !m_clickLatch)
            m_talkButton->click();
    });
    connect(m_wake, &WakeWord::unavailable, this, [](const QString& reason) {
        warnToast(tr_("Hands-free"), tr_("Hands-free listening is off — %1.").arg(AsrEngine::shownReason(reason)));
    });

    // 11: the display, the microphone's levels and chunks, the pulse, the recogniser's road.
    m_hud = new VoiceHud(&m_window);
    connectCapture();
    m_pulseTimer = new QTimer(this);
    m_pulseTimer->setInterval(33);
    connect(m_pulseTimer, &QTimer::timeout, this, &VoiceDesk::pulseTick);
    connect(m_capture, &VoiceCapture::error, this, &VoiceDesk::onMicrophoneError);
    connect(m_asr, &AsrEngine::partialTranscript, this, &VoiceDesk::onPartialTranscript);
    connect(m_asr, &AsrEngine::finalTranscript, this, &VoiceDesk::onFinalTranscript);
    connect(m_asr, &AsrEngine::failed, this, &VoiceDesk::onRecognizerFailed);

    // 12: the recogniser's model, then the assistant's.
    m_asrSync = new AsrModelSync(&m_window);
    connect(m_asrSync, &AsrModelSync::modelReady, this, &VoiceDesk::onModelReady);
    m_asrSync->start();
    m_llmSync = new LlmModelSync(&m_window);
    connect(m_llmSync, &LlmModelSync::modelReady, this, [this](const QString&) {
        logFormatted(LogLevel::Info, "LlmModelSync: assistant model ready");
        m_window.statusBar()->showMessage(tr_("Voice assistant model ready."), 4000);
    });
    connect(m_llmSync, &LlmModelSync::progress, this, &VoiceDesk::onAssistantModelProgress);
    // A model refused after its download (cut short, not matching its digest, or the disk full)
    // is said in place of the progress line, which would otherwise stand at its last percent.
    connect(m_llmSync, &LlmModelSync::error, this, [this](const QString&, LlmModelSync::Refusal kind) {
        sayAssistantModelNotInstalled(
            kind == LlmModelSync::Refusal::CannotWrite
                ? tr_("Voice assistant model not installed — the disk is full or cannot be written; any earlier "
                      "model stays.")
                : tr_("Voice assistant model not installed — the download was incomplete or did not match its "
                      "checksum; any earlier model stays."));
    });
    // So is a download that never finished: a folder that cannot be written, a cut connection,
    // a stall, a body larger than announced.
    connect(m_llmSync, &LlmModelSync::failed, this, [this](LlmModelSync::Failure why) {
        switch (why) {
        case LlmModelSync::Failure::FolderNotWritable:
            sayAssistantModelNotInstalled(tr_("Voice assistant model not downloaded — its folder cannot be written; "
                                              "any earlier model stays."));
            return;
        case LlmModelSync::Failure::ConnectionLost:
            sayAssistantModelNotInstalled(tr_("Voice assistant model download broke off — the connection was lost; "
                                              "it is tried again at the next start."));
            return;
        case LlmModelSync::Failure::ServiceError:
            sayAssistantModelNotInstalled(tr_("Voice assistant model not downloaded — the service answered with an "
                                              "error (HTTP %1); it is tried again at the next start.")
                                              .arg(m_llmSync->httpStatus()));
            return;
        case LlmModelSync::Failure::Stalled:
            sayAssistantModelNotInstalled(tr_("Voice assistant model download stalled — nothing came for too long; "
                                              "it is tried again at the next start."));
            return;
        case LlmModelSync::Failure::LargerThanAnnounced:
            sayAssistantModelNotInstalled(tr_("Voice assistant model not installed — the download was larger than "
                                              "announced; any earlier model stays."));
            return;
        }
    });
    m_llmSync->start();

    // The voice dock was built before the desk: its waveform and transcript line join now.
    if (QWidget* body = m_window.findChild<QWidget*>(QStringLiteral("voice-dock-body")))
        adoptVoiceDock(body);
}

void VoiceDesk::connectCapture() {
    connect(m_capture, &VoiceCapture::level, m_hud, &VoiceHud::pushLevel);
    connect(m_capture, &VoiceCapture::pcmChunk, m_asr, &AsrEngine::pushPcm);
    connect(m_capture, &VoiceCapture::pcmChunk, this, [this](const QByteArray& chunk) {
        if (m_noteWriter.isOpen())
            m_noteWriter.appendF32(chunk);
    });
    connect(m_capture, &VoiceCapture::level, this, [this](float level) {
        m_pulseLatest = level;
        if (m_waveform)
            m_waveform->pushLevel(level);
    });
}

void VoiceDesk::adoptVoiceDock(QWidget* body) {
    if (!body)
        return;
    m_waveform = body->findChild<VoiceWaveformWidget*>();
    m_transcriptLabel = body->findChild<QLabel*>(QStringLiteral("voice-dock-status"));
}

// ---- The road of a final transcript ---------------------------------------------------------

void VoiceDesk::onFinalTranscript(const QString& text) {
    if (m_wake && m_wake->consumeProbeFinal(text))
        return;
    m_hud->showResultThenClose(text, 1600);
    if (!text.isEmpty() && m_transcriptLabel)
        m_transcriptLabel->setText(text);
    VoiceRoad* road = VoiceRoad::find(m_window.core());
    CopilotCall line;
    line.text = text;
    if (road)
        road->call(CopilotPosition::ShipDockLine, *this, line);
    if (takeYesAnswer(text))
        return;
    CopilotCall dictation;
    dictation.text = text;
    if (road && road->call(CopilotPosition::JournalDictation, *this, dictation) && dictation.taken)
        return;
    if (!m_router)
        return;
    if (askAboutWhatWasNotSure(text))
        return;
    const TranscriptRouteResult r = m_router->resolve(text);
    logFormatted(LogLevel::Info, "Voice route: heard='{}' norm='{}' matched={} id='{}' sym='{}' score={:.0f}",
                 text.toStdString(), r.normalized.toStdString(), r.matched, r.commandId.toStdString(),
                 r.args.value(QStringLiteral("symbol")).toString().toStdString(), r.score);
    if (!r.matched) {
        CopilotCall chart;
        chart.text = text;
        if (road && road->call(CopilotPosition::ChartIntent, *this, chart) && chart.taken) {
            SquawkEngine::instance()->announceShipSpeak(chart.reply);
            return;
        }
        // A preset lays the whole desk out anew: heard by voice, it waits for a yes.
        CopilotCall preset;
        preset.text = text;
        preset.dryRun = true;
        if (road && road->call(CopilotPosition::PresetIntent, *this, preset) && preset.taken) {
            askToChangeLayout([this, text] {
                CopilotCall c;
                c.text = text;
                VoiceRoad* r = VoiceRoad::find(m_window.core());
                if (r && r->call(CopilotPosition::PresetIntent, *this, c) && c.taken)
                    SquawkEngine::instance()->announceShipSpeak(c.reply);
            });
            return;
        }
        const QString lower = text.trimmed().toLower();
        for (const char* prefix : {"open ", "show ", "pull up ", "bring up ", "display ", "go to "}) {
            if (!lower.startsWith(QLatin1String(prefix)))
                continue;
            // Only a panel named whole opens: the catalog's match takes a word that merely begins
            // a title ("will" of "Williams %R"), and free speech hears such words in noise.
            const QString key = m_window.resolvePanelKey(text);
            const PanelRow* row = key.isEmpty() ? nullptr : m_window.core()->panels().find(key, true);
            if (!row ||
                TranscriptRouter::normalize(lower.mid(int(qstrlen(prefix)))) != TranscriptRouter::normalize(row->title))
                break;
            m_window.dockForKey(key);
            SquawkEngine::instance()->announceShipSpeak(QStringLiteral("Opened that panel."));
            return;
        }
    }
    // A request that sounds like another ("open es dollar" for "open es dom") runs on a yes; one
    // that loses work asks for its own in the executor.
    if (r.matched && !r.soundsLike.isEmpty() &&
        !voicecommands::isDestructiveCommand(r.commandId, r.args.value(QStringLiteral("action")).toString())) {
        logFormatted(LogLevel::Info, "Voice: '{}' sounds like '{}'", text.toStdString(), r.soundsLike.toStdString());
        const QString request = spokenRequest(r.commandId, r.args);
        askYes(request, request, [this, id = r.commandId, args = r.args] { executeCommand(id, args); });
        return;
    }
    m_router->routeTranscript(text);
}

bool VoiceDesk::askAboutWhatWasNotSure(const QString& text) {
    const QString notSure = m_asr ? m_asr->finalNotSure() : QString();
    if (notSure.isEmpty())
        return false;
    // Only a phrase of the table as said is asked about: one the router would have to score is no
    // request the recogniser heard, and then free speech's words go on as any sentence does.
    const TranscriptRouteResult heard = m_router->resolve(notSure);
    if (!heard.matched || heard.scored)
        return false;
    // What free speech made of the same sound is not routed: noise would run its nearest command.
    logFormatted(LogLevel::Info, "Voice: not sure of '{}' (free speech heard '{}')", notSure.toStdString(),
                 text.toStdString());
    const AskedLadder asked = askedLadderFor(heard.commandId);
    if (refusedForWantOfALadder(asked))
        return true;
    QString request = spokenRequest(heard.commandId, heard.args);
    if (asked.named)
        request += QStringLiteral(" on ") + asked.symbol;
    askYes(request, request, [this, id = heard.commandId, args = heard.args, asked] {
        if (!askedLadderStands(asked, id))
            return;
        // The yes given is the one a command that loses work would ask for.
        m_saidYes = true;
        executeCommand(id, args);
        m_saidYes = false;
    });
    return true;
}

void VoiceDesk::onPartialTranscript(const QString& text) {
    if (m_wake && m_wake->ownsCurrentUtterance())
        return;
    if (!text.isEmpty())
        m_window.statusBar()->showMessage(QStringLiteral("● %1").arg(text), 1500);
    m_hud->setPartial(text);
    if (!text.isEmpty() && m_transcriptLabel)
        m_transcriptLabel->setText(text);
}

// ---- The command executor ---------------------------------------------------------------------

bool VoiceDesk::tradeRefused(const QString& id) {
    // The same rule the phrase table and the router use: the category as registered, any case
    // of "trade.", and the flatten, order and arm parts of other commands.
    if (!voicecommands::isTradeCommandId(id))
        return false;
    // Hands-free never trades: the utterance this command came from was opened by the wake phrase.
    if (m_wake && m_asr && m_wake->wokeUtterance(m_asr->utteranceId())) {
        warnToast(tr_("Voice"),
                  tr_("\"%1\" ignored — hands-free never trades. Hold the push-to-talk key and say it again.")
                      .arg(commandShown(id, {})));
        return true;
    }
    if (!windowTradeGate(&m_window, nullptr)) {
        warnToast(tr_("Voice"),
                  tr_("\"%1\" ignored — ARM a DOM ladder first. Voice never bypasses ARM.").arg(commandShown(id, {})));
        return true;
    }
    return false;
}

ads::CDockWidget* VoiceDesk::dockForCommand(const QString& id, bool existingOnly) {
    CopilotCall c;
    c.commandId = id;
    c.existingOnly = existingOnly;
    VoiceRoad* road = VoiceRoad::find(m_window.core());
    if (road && road->call(CopilotPosition::DockForCommand, *this, c))
        return c.dock;
    // Until the co-pilot names docks, a panel command's dock is its panel key's.
    if (!voicecommands::isPanelCommand(id))
        return nullptr;
    const QString key = id.mid(int(qstrlen("view.panel.")));
    if (!existingOnly)
        return m_window.dockForKey(key);
    const PanelRow* row = m_window.core()->panels().find(key, true);
    ads::CDockManager* manager = m_window.dockManager();
    return row && manager ? manager->findDockWidget(row->objectName) : nullptr;
}

QString VoiceDesk::confirmationLine(const QString& id, const QString& action, const QString& symbol) {
    const QString verb = action == QLatin1String("close")   ? QStringLiteral("Closing")
                         : action == QLatin1String("focus") ? QStringLiteral("Focusing")
                                                            : QStringLiteral("Opening");
    QString line = verb + QLatin1Char(' ') + spokenPanelName(id.section(QLatin1Char('.'), -1), id);
    if (!symbol.isEmpty() && action != QLatin1String("close"))
        line += QStringLiteral(" on ") + symbol;
    return line;
}

QString VoiceDesk::yesPromptLine(const QString& what) { return SquawkEngine::yesQuestionLine(what); }

QString VoiceDesk::closeCommandName(const QString& id) {
    return QStringLiteral("close ") + spokenPanelName(id.section(QLatin1Char('.'), -1), id);
}

QString VoiceDesk::closeCommandShown(const QString& id) {
    return tr_("close %1").arg(tr_(spokenPanelName(id.section(QLatin1Char('.'), -1), id)));
}

QString VoiceDesk::questionInDesk(const QString& what, const QString& shown) {
    // The whole question's own row where the desk has one ("Sag „yes“, um die Tiefenleiter zu
    // schließen."); else the question's row around the request as the desk shows it.
    const QString english = yesPromptLine(what);
    bool inDesk = false;
    const QString whole = SquawkEngine::translateLineForDesk(english, &inDesk);
    if (inDesk && whole != english)
        return whole;
    return tr_("Say yes to %1.").arg(shown);
}

QString VoiceDesk::commandShown(const QString& id, const QVariantMap& args) const {
    const QString action = args.value(QStringLiteral("action")).toString();
    if (action == QLatin1String("close"))
        return closeCommandShown(id);
    QString shown;
    if (voicecommands::isPanelCommand(id))
        if (const PanelRow* row = m_window.core()->panels().find(id.mid(int(qstrlen("view.panel."))), true))
            shown = tr_(row->title);
    if (shown.isEmpty()) {
        const QList<Command> all = CommandRegistry::instance().all();
        const Command* command = registeredCommand(all, id);
        shown = command ? CommandPalette::displayTitle(command->title) : id;
    }
    for (const char* key : {"symbol", "timeframe"})
        if (const QString value = args.value(QLatin1String(key)).toString(); !value.isEmpty())
            shown += QStringLiteral(" · ") + value;
    return shown;
}

VoiceDesk::AskedLadder VoiceDesk::askedLadderFor(const QString& id) const {
    AskedLadder asked;
    const ActionTargets* targets = ActionTargets::find(m_window.core());
    if (!targets || !targets->ladderActions.contains(id))
        return asked;
    asked.ladderAction = true;
    asked.ladder = ladderInFocusChain();
    asked.symbol = asked.ladder ? asked.ladder->property("symbol").toString() : QString();
    asked.named = asked.ladder && !asked.symbol.isEmpty();
    return asked;
}

bool VoiceDesk::refusedForWantOfALadder(const AskedLadder& asked) const {
    if (!asked.ladderAction || asked.ladder)
        return false;
    logFormatted(LogLevel::Info, "Voice: a trade on the focused ladder with no ladder in focus — not asked");
    toastNoFocusedLadder();
    return true;
}

bool VoiceDesk::askedLadderStands(const AskedLadder& asked, const QString& id) const {
    if (!asked.ladderAction)
        return true;
    // Another ladder took the focus before the yes (a click on it), or this one moved to another
    // symbol: the yes was given to an order on the ladder asked about, not to one on the ladder
    // that has the focus now.
    QWidget* now = ladderInFocusChain();
    if (asked.ladder && now == asked.ladder && now->property("symbol").toString() == asked.symbol)
        return true;
    logFormatted(LogLevel::Info, "Voice: '{}' not run — asked about the ladder on {}, which no longer has the focus",
                 id.toStdString(), asked.symbol.toStdString());
    warnToast(tr_("Voice"), tr_("\"%1\" not done — the ladder it was asked about is no longer the focused one on %2. "
                                "Say it again.")
                                .arg(commandShown(id, {}), asked.symbol));
    return false;
}

QString VoiceDesk::spokenCommandName(const QString& id, const QString& action) const {
    if (action == QLatin1String("close"))
        return closeCommandName(id);
    for (const Command& c : CommandRegistry::instance().all())
        if (c.id == id)
            if (const QString said = VoiceEngine::cleanPhrase(c.title); !said.isEmpty())
                return said;
    return id;
}

QString VoiceDesk::spokenRequest(const QString& id, const QVariantMap& args) const {
    const QString action = args.value(QStringLiteral("action")).toString();
    QString said = spokenCommandName(id, action);
    if (voicecommands::isPanelCommand(id) && action != QLatin1String("close")) {
        // A panel titled by its opening ("Quant: Open Granger Causality") is asked about once
        // with its verb, not as "open open granger causality".
        if (said.startsWith(QLatin1String("open ")))
            said = said.mid(5);
        said = (action == QLatin1String("focus") ? QStringLiteral("focus ") : QStringLiteral("open ")) + said;
    }
    const QString symbol = args.value(QStringLiteral("symbol")).toString();
    if (!symbol.isEmpty() && action != QLatin1String("close"))
        said += QStringLiteral(" on ") + symbol;
    return said;
}

void VoiceDesk::askToChangeLayout(std::function<void()> run, bool sayIt) {
    askYes(QStringLiteral("change the layout"), tr_("change the layout"), std::move(run), sayIt);
}

void VoiceDesk::askYes(const QString& what, const QString& shown, std::function<void()> run, bool sayIt) {
    m_askedOverAnother = !m_awaiting.isEmpty();
    m_awaiting = what;
    m_awaitingShown = shown;
    m_onYes = std::move(run);
    m_yesTimer->stop();
    SquawkEngine* squawk = SquawkEngine::instance();
    m_questionsBefore = squawk->lastShipQuestion();
    m_questionLine = 0;
    m_questionSaidBound->start();
    // The recogniser hears what comes next as the answer too: a yes said into a room's noise
    // is read among the answers, not among the whole table's commands.
    if (m_asr)
        m_asr->setAwaitedAnswer(what);
    // Shown, toasted and said alike, in the desk's words.
    const QString line = questionInDesk(what, shown);
    logFormatted(LogLevel::Info, "Voice: waiting {} ms for a yes to '{}' once it is said", kYesWaitMs,
                 what.toStdString());
    m_window.statusBar()->showMessage(QStringLiteral("● %1").arg(line), kQuestionSaidBoundMs + kYesWaitMs);
    ToastManager::instance().push(ToastManager::Info, tr_("Voice"), line);
    // A question no voice will say (sound muted, minimal mode, no voice) waits from now.
    if (sayIt)
        m_questionLine = squawk->announceShipSpeak(line, SquawkEngine::ShipLine::Question);
    if (sayIt ? m_questionLine == 0 : !squawk->speechUnavailableReason().isEmpty())
        startYesCountdown();
}

void VoiceDesk::startYesCountdown() {
    m_questionSaidBound->stop();
    if (m_awaiting.isEmpty())
        return;
    m_yesTimer->start();
    m_window.statusBar()->showMessage(QStringLiteral("● %1").arg(questionInDesk(m_awaiting, m_awaitingShown)),
                                      kYesWaitMs);
}

bool VoiceDesk::yesWaitCounting() const { return m_yesTimer->isActive(); }

int VoiceDesk::yesWaitLeftMs() const {
    if (m_yesTimer->isActive())
        return m_yesTimer->remainingTime();
    return m_questionSaidBound->isActive() ? m_questionSaidBound->remainingTime() + kYesWaitMs : 0;
}

void VoiceDesk::endYesWait(bool spokenOff) {
    if (m_awaiting.isEmpty())
        return;
    if (spokenOff)
        m_window.statusBar()->showMessage(tr_("● %1: not done, no yes heard").arg(m_awaitingShown), 3000);
    m_awaiting.clear();
    m_awaitingShown.clear();
    m_askedOverAnother = false;
    m_onYes = nullptr;
    m_yesTimer->stop();
    m_questionSaidBound->stop();
    if (m_asr)
        m_asr->setAwaitedAnswer(QString());
}

void VoiceDesk::endYesWaitForTest() { endYesWait(true); }

bool VoiceDesk::takeYesAnswer(const QString& text) {
    if (m_awaiting.isEmpty())
        return false;
    const QString said = TranscriptRouter::normalize(text);
    // The word the trader was just asked for, heard whole by the command search but under its
    // floor (a short "yes" after a room's noise reads as "yeast" to free speech), answers too: the
    // question narrows what may be said, and the wait is short.
    const QString notSure = m_asr ? TranscriptRouter::normalize(m_asr->finalNotSure()) : QString();
    if (said == QLatin1String("yes") || notSure == QLatin1String("yes")) {
        if (m_askedOverAnother && !m_yesTimer->isActive()) {
            // Heard before this question was said, the yes answered the one it replaced.
            logFormatted(LogLevel::Info, "Voice: a yes before '{}' was said — not taken for it", m_awaiting.toStdString());
            m_window.statusBar()->showMessage(QStringLiteral("● %1").arg(questionInDesk(m_awaiting, m_awaitingShown)),
                                              kQuestionSaidBoundMs + kYesWaitMs);
            return true;
        }
        std::function<void()> run = std::move(m_onYes);
        endYesWait(false);
        if (run)
            run();
        return true;
    }
    m_window.statusBar()->showMessage(tr_("● %1: not done").arg(m_awaitingShown), 3000);
    endYesWait(false);
    // Anything but a yes ends the question with nothing run, this line too: a "no" that free
    // speech hears as a command's words ("notes") must not run that command in its place.
    return true;
}

void VoiceDesk::executeCommand(const QString& id, const QVariantMap& args) {
    if (!voiceEnabled())
        return;
    if (tradeRefused(id))
        return;
    const QString action = args.value(QStringLiteral("action")).toString();
    if (!m_saidYes && voicecommands::isDestructiveCommand(id, action)) {
        if (action == QLatin1String("close")) {
            ads::CDockWidget* dock = dockForCommand(id, true);
            if (!dock || dock->isClosed()) {
                m_window.statusBar()->showMessage(tr_("● close: that panel isn't open"), 2000);
                return;
            }
        }
        // Asked about in the desk's words: an English desk's are the words the trader said ("Say
        // yes to quit."), another desk's the command as its menus name it.
        // A trade on the focused ladder names the ladder's symbol, which its yes holds it to.
        const AskedLadder asked = askedLadderFor(id);
        if (refusedForWantOfALadder(asked))
            return;
        QString request = spokenCommandName(id, action);
        QString shown = commandShown(id, args);
        if (asked.named) {
            request += QStringLiteral(" on ") + asked.symbol;
            shown += QStringLiteral(" · ") + asked.symbol;
        }
        const bool english = currentLocale() == QLatin1String("en") && action != QLatin1String("close");
        askYes(request, english ? request : shown, [this, id, args, asked] {
            if (!askedLadderStands(asked, id))
                return;
            m_saidYes = true;
            executeCommand(id, args);
            m_saidYes = false;
        });
        return;
    }
    m_window.statusBar()->showMessage(QStringLiteral("● %1").arg(commandShown(id, args)), 3000);
    if (args.contains(QStringLiteral("symbol")) && m_window.symbolBus())
        m_window.symbolBus()->setSymbol(args.value(QStringLiteral("symbol")).toString());
    if (args.contains(QStringLiteral("timeframe")) && m_window.timeframeBus())
        m_window.timeframeBus()->setTimeframe(args.value(QStringLiteral("timeframe")).toString());
    if (action == QLatin1String("close")) {
        ads::CDockWidget* dock = dockForCommand(id, true);
        if (!dock || dock->isClosed()) {
            m_window.statusBar()->showMessage(tr_("● close: that panel isn't open"), 2000);
            return;
        }
        dock->toggleView(false);
    } else if (ads::CDockWidget* made =
                   args.value(QStringLiteral("detached")).toBool() ? dockForCommand(id, false) : nullptr) {
        QPointer<ads::CDockWidget> dock = made;
        QTimer::singleShot(0, &m_window, [this, dock] {
            if (!dock)
                return;
            const QList<QScreen*> screens = QGuiApplication::screens();
            const int index = int(screens.indexOf(m_window.screen()));
            workspace::popOutDockToScreen(m_window, dock, index < 0 ? 0 : index);
        });
    } else if (!CommandRegistry::instance().exec(id)) {
        return; // said by the registry: no spoken confirmation of what did not happen
    }
    if (voicecommands::isTradeCommandId(id) ||
        !livesettings::flag(QStringLiteral("voice/confirm_spoken"), true))
        return;
    SquawkEngine::instance()->announceShipSpeak(
        confirmationLine(id, action, args.value(QStringLiteral("symbol")).toString()));
}

// ---- The talk button --------------------------------------------------------------------------

void VoiceDesk::setTalkButton(const QString& text, const QString& style) {
    if (!m_talkButton)
        return;
    m_talkButton->setText(text);
    m_talkButton->setStyleSheet(style);
}

void VoiceDesk::applyTalkButtonState(int state) {
    if (!voiceEnabled()) {
        setTalkButton(tr_("Voice off"), QString::fromLatin1(kButtonStyle).arg(QStringLiteral("#5a5a62")));
        return;
    }
    if (state == VoiceEngine::Hearing) {
        setTalkButton(tr_("✓ Talk"), QString::fromLatin1(kButtonStyle).arg(QStringLiteral("#ff6b35")));
        return;
    }
    if (state == VoiceEngine::Unavailable && !(m_asr ? m_asr->available() : AsrEngine::runtimeAvailable())) {
        setTalkButton(tr_("✕ Talk"), QString::fromLatin1(kButtonStyle).arg(QStringLiteral("#8a8a92")));
        return;
    }
    setTalkButton(tr_("● Talk"), QString::fromLatin1(kButtonStyle).arg(QStringLiteral("#ff6b35")));
}

void VoiceDesk::endClickToTalk() {
    m_clickLatch = false;
    m_clickTimer->stop();
    endVoiceCapture();
}

void VoiceDesk::onTalkClicked() {
    if (m_clickLatch) {
        endClickToTalk();
        return;
    }
    if (m_pttHeld)
        return;
    QSettings settings;
    if (!prefs::storedFlag(settings.value(QStringLiteral("voice/enabled")), true))
        settings.setValue(QStringLiteral("voice/enabled"), true);
    if (settings.value(QStringLiteral("voice/engine"), QStringLiteral("local")).toString() == QLatin1String("local") &&
        beginLocalVoice()) {
        m_captureMode = LocalCapture;
    } else {
        if (!m_engine)
            return;
        m_captureMode = GrammarCapture;
        m_engine->beginListening();
    }
    m_clickLatch = true;
    m_clickTimer->start();
}

void VoiceDesk::showVoiceMenu(const QPoint& at) {
    const bool on = voiceEnabled();
    QMenu menu(&m_window);
    QAction* entry = menu.addAction(on ? tr_("Turn voice off") : tr_("Turn voice on"));
    const QPoint global = m_talkButton ? m_talkButton->mapToGlobal(at) : at;
    if (menu.exec(global) != entry)
        return;
    QSettings().setValue(QStringLiteral("voice/enabled"), !on);
    if (on) {
        if (m_clickLatch)
            endClickToTalk();
        m_pttHeld = false;
        endVoiceCapture();
    }
    applyTalkButtonState(m_engine->state());
}

void VoiceDesk::pulseTick() {
    if (!m_talkButton)
        return;
    m_pulsePhase += 0.19f;
    if (m_pulsePhase > float(2 * M_PI))
        m_pulsePhase -= float(2 * M_PI);
    const double s = std::sin(double(m_pulsePhase));
    const double h = 0.5 * s + 0.5;
    m_pulseSmoothed += (m_pulseLatest - m_pulseSmoothed) * 0.4f;
    m_pulseLatest *= 0.84f;
    const double l = std::min(double(m_pulseSmoothed), 1.0);
    const double o = std::min(h * 0.45 + l * 0.85, 1.0);
    const QString colour = QStringLiteral("rgb(255,%1,%2)").arg(int(o * 85) + 170).arg(int(o * 190));
    const double alpha = std::min(l * 0.5 + h * 0.34 + 0.12, 0.92);
    setTalkButton(tr_("● Talk"), QStringLiteral("QPushButton { color:%1; border:none; padding:1px 8px; margin:0 4px; "
                                                "font-weight:bold; background:rgba(255,170,0,%2); }")
                                     .arg(colour)
                                     .arg(numtext::number(alpha, 'f', 3)));
}

void VoiceDesk::pulseTickForTest() { pulseTick(); }

// ---- Failures and the model -------------------------------------------------------------------

void VoiceDesk::toastSayAgain(const QString& heard) {
    warnToast(tr_("Voice"), heard.isEmpty() ? tr_("Say again?") : tr_("Say again? (heard “%1”)").arg(heard));
}

void VoiceDesk::onMicrophoneError(const QString& text) {
    logFormatted(LogLevel::Warn, "VoiceCapture: {}", text.toStdString());
    endVoiceCapture();
    const QString lower = text.toLower();
    if (lower.contains(QLatin1String("microphone")) || lower.contains(QLatin1String("default")) ||
        lower.contains(QLatin1String("device")))
        warnToast(tr_("Voice"), tr_("No microphone detected. Plug in a mic — or, if you're on a remote desktop, enable "
                                    "microphone redirection — then click Voice again."));
    else
        warnToast(tr_("Voice"), tr_("Voice input error: %1").arg(text));
}

void VoiceDesk::onRecognizerFailed(const QString& reason) {
    logFormatted(LogLevel::Info, "AsrEngine failed: {}", reason.toStdString());
    if (m_captureMode != LocalCapture)
        return;
    m_pttHeld = false;
    endVoiceCapture();
    m_hud->stopListening();
    warnToast(tr_("Voice"), tr_("Local STT failed — release and re-hold push-to-talk (now on grammar)."));
}

void VoiceDesk::onAssistantModelProgress(qint64 received, qint64 total) {
    if (total <= 0)
        return;
    const int pct = int(received * 100 / total);
    if (pct % 5 != 0 || pct == m_lastModelPct)
        return;
    m_lastModelPct = pct;
    m_window.statusBar()->showMessage(tr_("Downloading voice assistant model... %1%").arg(pct));
}

// In place of the progress line, which would otherwise stand at its last percent for good.
void VoiceDesk::sayAssistantModelNotInstalled(const QString& text) {
    m_lastModelPct = -1;
    m_window.statusBar()->showMessage(text, 15000);
}

void VoiceDesk::onModelReady(const QString&) {
    logFormatted(LogLevel::Info, "AsrModelSync: local STT model ready");
    if (m_talkButton && voiceEnabled() && !m_clickLatch && !m_pttHeld)
        setTalkButton(tr_("● Talk"), QString::fromLatin1(kReadyStyle));
    m_window.statusBar()->showMessage(tr_("Voice ready - click Talk and speak."), 4000);
}

} // namespace quorvane
