// The co-pilot desk's spine: its place on the window, the assistant's hooks and signals, the
// escalation of an unplaced sentence, the terminal-state line and the docks of spoken panel
// commands; see CopilotDesk.h. The tools are in CopilotDesk_Tools.cpp, the intents in
// _Intents.cpp, dictation in _Dictation.cpp and the chat in _Chat.cpp.
#include "copilot/CopilotDesk.h"

#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>

#include <DockManager.h>
#include <DockWidget.h>

#include "core/UiPreferences.h"
#include "core/LiveSettings.h"
#include "market/SessionClock.h"
#include "market/SymbolUniverse.h"
#include "core/Translation.h"
#include "shell/AppCore.h"
#include "shell/PanelCatalog.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "shell/docks/PanelDocks.h"
#include "trading/panels/WatchlistWindow.h"
#include "voice/LlmEngine.h"
#include "voice/SquawkEngine.h"
#include "voice/VoiceAssistant.h"
#include "voice/VoiceEngine.h"
#include "voicedesk/VoiceDesk.h"
#include "voicedesk/VoiceHud.h"

namespace quorvane {

namespace {

constexpr char kCopilotDeskName[] = "copilotDesk";

// The last part of a command id names the dock it means.
QString commandKey(const QString& commandId) {
    const qsizetype dot = commandId.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? commandId : commandId.mid(dot + 1);
}

// Command keys whose panels are the window's own docks, with the key that opens each.
const QHash<QString, QString>& commandDockAliases() {
    static const QHash<QString, QString> aliases = {
        {QStringLiteral("domV2"), QStringLiteral("dom")},
        {QStringLiteral("chartCanvas"), QStringLiteral("chart")},
        {QStringLiteral("footprintV2"), QStringLiteral("footprint")},
        {QStringLiteral("timeSales"), QStringLiteral("tape")},
        {QStringLiteral("orderEntry"), QStringLiteral("order-entry")},
        {QStringLiteral("orders"), QStringLiteral("orders")},
        {QStringLiteral("positions"), QStringLiteral("positions")},
        {QStringLiteral("watchlist"), QStringLiteral("watchlist")},
        {QStringLiteral("optionsChain"), QStringLiteral("optionsChain")},
        {QStringLiteral("worldMap"), QStringLiteral("worldMap")},
        {QStringLiteral("newsFeed"), QStringLiteral("news")},
        {QStringLiteral("account"), QStringLiteral("account")},
    };
    return aliases;
}

} // namespace

CopilotDesk::CopilotDesk(ShellHost& window) : QObject(&window), m_window(window) {
    setObjectName(QLatin1String(kCopilotDeskName));
    // The tools run when no pass is outstanding, so a symbol moved while one is, is the trader's.
    if (SymbolBus* bus = m_window.symbolBus())
        connect(bus, &SymbolBus::symbolChanged, this, [this] {
            if (VoiceAssistant* a = assistant(); a && a->turnOutstanding())
                m_movedOnSinceAsked = true;
        });
}

void CopilotDesk::askAssistant(VoiceAssistant& a, const QString& text, bool speak) {
    m_movedOnSinceAsked = false;
    a.beginTurn(text, speak);
}

void CopilotDesk::pointDeskAt(const QString& instrument) {
    if (SymbolBus* bus = m_window.symbolBus(); bus && !m_movedOnSinceAsked)
        bus->setSymbol(instrument);
}

CopilotDesk* CopilotDesk::find(const ShellHost& window) {
    return window.findChild<CopilotDesk*>(QLatin1String(kCopilotDeskName), Qt::FindDirectChildrenOnly);
}

CopilotDesk* CopilotDesk::of(ShellHost& window) {
    if (CopilotDesk* desk = find(window))
        return desk;
    return new CopilotDesk(window);
}

qint64 CopilotDesk::nowMs() const { return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch(); }

VoiceAssistant* CopilotDesk::assistant() const {
    VoiceDesk* desk = VoiceDesk::of(m_window);
    return desk ? desk->assistant() : nullptr;
}

QString CopilotDesk::currentSymbol() const {
    SymbolBus* bus = m_window.symbolBus();
    return bus ? bus->symbol().trimmed().toUpper() : QString();
}

// ---- The assistant in the window ----------------------------------------------------------------

void CopilotDesk::wireAssistant(VoiceDesk& desk) {
    VoiceAssistant* a = desk.assistant();
    if (!a)
        return;
    a->toolHandler = [this](const QString& tool, const QString& symbol, const QString& metric) {
        return handleVoiceTool(tool, symbol, metric);
    };
    a->symbolResolver = [this](const QString& text) { return resolveSymbol(text); };
    a->shipStateProvider = [this] { return composeVoiceShipStateLine(); };
    VoiceDesk* d = &desk;
    // The say-again toast carries why the model could not answer, in the desk's words.
    connect(a, &VoiceAssistant::unavailable, d,
            [d](const QString& why) { d->toastSayAgain(LlmEngine::shownReason(why)); });
    connect(a, &VoiceAssistant::unavailable, this, [this, d](const QString& why) { onAssistantUnavailable(*d, why); });
    connect(a, &VoiceAssistant::stateChanged, this, [this](VoiceAssistant::State s) { onAssistantState(int(s)); });
    connect(a, &VoiceAssistant::answerReady, this, [this](const QString& text) {
        if (!text.isEmpty())
            emit shipAnswered(text);
    });
    connect(a, &VoiceAssistant::answerReady, this, [this, d](const QString& text) { onAssistantAnswer(*d, text); });
    connect(a, &VoiceAssistant::answerStreaming, this, [this](quint32, const QString& text) {
        if (m_pendingShipBubble >= 0)
            updateShipBubble(text);
    });
}

bool CopilotDesk::escalate(VoiceDesk& desk, const QString& text) {
    VoiceAssistant* a = desk.assistant();
    if (!livesettings::flag(QStringLiteral("voice/assistant_enabled"), false) || !a || !a->available())
        return false;
    m_chatTurn = false;
    askAssistant(*a, text, true);
    return true;
}

void CopilotDesk::onAssistantState(int state) {
    if (QPushButton* tile = m_window.veylorTile())
        tile->setStyleSheet(WindowStatusBar::veylorTileStyle(state, minimalMode()));
    QStatusBar* bar = m_window.statusBar();
    if (state == VoiceAssistant::Speaking) {
        bar->showMessage(tr_("Voice: speaking..."), 2000);
    } else if (state == VoiceAssistant::Thinking) {
        bar->showMessage(tr_("Voice: thinking..."));
        if (VoiceDesk* desk = VoiceDesk::of(m_window); desk && desk->hud())
            desk->hud()->beginThinking(QStringLiteral("Thinking..."));
        if (m_statusLabel)
            m_statusLabel->setText(tr_("WORKING"));
    } else {
        bar->clearMessage();
        // A turn that ended without a word (a push-to-talk cancelled it) leaves the chat's
        // "..." and "WORKING" standing. A failure says itself right after the turn ends, and an
        // answer has already closed the line, so what still pends a moment later has no answer
        // coming.
        if (state == VoiceAssistant::Idle && m_pendingShipBubble >= 0)
            QTimer::singleShot(0, this, [this] {
                VoiceAssistant* a = assistant();
                if (m_pendingShipBubble < 0 || (a && a->state() != VoiceAssistant::Idle))
                    return;
                dropPendingShipBubble();
                m_chatTurn = false;
                if (m_statusLabel)
                    m_statusLabel->clear();
            });
    }
}

void CopilotDesk::onAssistantAnswer(VoiceDesk& desk, const QString& text) {
    // Shown as the squawk says it: a line the terminal composes in English ("I've opened the
    // alert dialog for 6E …") in the desk's words, a line the model wrote in them as it is.
    const QString shown = shipLineShown(text);
    if (desk.captureMode() == VoiceDesk::NoCapture && desk.hud())
        desk.hud()->showResultThenClose(shown, 6500);
    if (!text.isEmpty()) {
        if (QLabel* label = desk.transcriptLabel())
            label->setText(shown);
        deliverToChat(shown);
    }
    if (m_statusLabel)
        m_statusLabel->clear();
}

void CopilotDesk::onAssistantUnavailable(VoiceDesk& desk, const QString& reason) {
    if (desk.captureMode() == VoiceDesk::NoCapture && desk.hud())
        desk.hud()->stopListening();
    if (!m_chatTurn)
        return;
    if (m_statusLabel)
        m_statusLabel->setText(tr_("(ship unavailable)"));
    const QString why = reason.trimmed();
    deliverToChat(why.isEmpty() ? tr_("I couldn't answer that just now.")
                                : tr_("I couldn't answer that just now (%1).").arg(LlmEngine::shownReason(why)));
}

QString CopilotDesk::shipLineShown(const QString& line) { return SquawkEngine::translateLineForDesk(line); }

void CopilotDesk::deliverToChat(const QString& text) {
    if (m_pendingShipBubble >= 0) {
        updateShipBubble(text);
        m_pendingShipBubble = -1;
        // The final line is whole now: the dock log gets it once, as any whole line.
        appendShipDockLine(text, true);
    } else {
        appendChatBubble(true, text);
    }
}

// ---- What the assistant reads of the window ------------------------------------------------------

QString CopilotDesk::composeVoiceShipStateLine() const {
    QStringList parts;
    if (const QString symbol = currentSymbol(); !symbol.isEmpty())
        parts << QStringLiteral("CURRENT SYMBOL: %1.").arg(symbol);
    parts << QStringLiteral("US CASH SESSION: %1.")
                 .arg(isCashSessionAt(nowMs() / 1000) ? QStringLiteral("open") : QStringLiteral("closed"));
    return QStringLiteral("SHIP STATE: ") + parts.join(QLatin1Char(' '));
}

QString CopilotDesk::resolveSymbol(const QString& text) const {
    QSet<QString> known;
    for (const QString& s : symbolUniverse())
        known.insert(s.toUpper());
    if (auto* watchlist = m_window.findChild<WatchlistWindow*>())
        for (const QString& s : watchlist->currentSymbols())
            known.insert(s.toUpper());
    if (const QString current = currentSymbol(); !current.isEmpty())
        known.insert(current);
    return VoiceAssistant::resolveSymbolFromText(text, VoiceEngine::symbolAliases(), known);
}

// ---- Docks of spoken panel commands --------------------------------------------------------------

ads::CDockWidget* CopilotDesk::voiceDockForCommand(const QString& commandId) {
    // Every panel is a row of the one panel table; command keys that are not row keys (the
    // ladder's "domV2", the chart's "chartCanvas", ...) name their dock through the alias table.
    const QString key = commandKey(commandId);
    if (m_window.core()->panels().find(key))
        return m_window.openPanel(key);
    const auto alias = commandDockAliases().constFind(key);
    return alias == commandDockAliases().constEnd() ? nullptr : m_window.dockForKey(alias.value());
}

ads::CDockWidget* CopilotDesk::voiceExistingDockForCommand(const QString& commandId) const {
    const QString key = commandKey(commandId);
    ads::CDockManager* manager = m_window.dockManager();
    const auto existing = [&](const PanelRow* row, const QString& rowKey) -> ads::CDockWidget* {
        if (!row || !manager)
            return nullptr;
        if (row->isCatalogPanel())
            return m_window.panelDocks() ? m_window.panelDocks()->catalogDocks().value(rowKey) : nullptr;
        return manager->findDockWidget(row->objectName);
    };
    if (const PanelRow* row = m_window.core()->panels().find(key))
        return existing(row, key);
    // The window's own docks, found by their panel and never made here.
    static const QHash<QString, QString> own = [] {
        QHash<QString, QString> keys = commandDockAliases();
        keys.insert(QStringLiteral("news"), QStringLiteral("news"));
        return keys;
    }();
    const auto it = own.constFind(key);
    if (it == own.constEnd())
        return nullptr;
    const PanelRow* row = m_window.core()->panels().find(it.value(), true);
    return existing(row, row ? row->key : QString());
}

} // namespace quorvane
