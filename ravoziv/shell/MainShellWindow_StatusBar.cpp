// The status bar: engine version, connection lamps, desk, session and clock, the channel
// strip, alert count, talk and co-pilot buttons, per-feed connection row and the position
// and profit readouts; plus the lamp colouring every lamp of the window shares.
#include "shell/MainShellWindow.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include "core/FrameClock.h"

#include "core/InlineStyleSheets.h"
#include "core/MessageLog.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "engine_bridge/EngineHandle.h"
#include "shell/AppCore.h"
#include "shell/ConnectionStatusBar.h"
#include "shell/PaddedLabel.h"
#include "shell/ShellTables.h"
#include "shell/ReadoutLabel.h"
#include "shell/StatusChip.h"
#include "shell/StatusMessageBar.h"
#include "shell/TurretStrip.h"
#include "shell/docks/KeyedDocks.h"

namespace quorvane {
namespace {

QFrame* makeLamp(QWidget* parent) {
    auto* lamp = new QFrame(parent);
    lamp->setFixedSize(8, 8);
    MainShellWindow::setLedState(lamp, 0);
    return lamp;
}

PaddedLabel* makeLabel(const QString& text, QWidget* parent, int left, int right) {
    auto* label = new PaddedLabel(text, parent);
    label->setPadding(left, right);
    return label;
}

QLabel* makeReadout(const QString& text, QWidget* parent, int right) {
    QLabel* label = makeLabel(text, parent, 0, right);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

} // namespace

void WindowStatusBar::setLedState(QFrame* lamp, int state) {
    if (!lamp)
        return;
    // The feed lamp is set on every drained batch and the quick-statistics lamps every second,
    // nearly always to the state they show: the four sheets are composed once per theme, and a
    // lamp that already wears its state's sheet in the theme now on is left as it is. A theme
    // switch changes the sheet the state wears, so the next call restyles a lamp the switch's
    // own walk did not reach.
    struct LampSheets {
        Theme theme = Theme::Dark;
        bool made = false;
        QString authored[4];
        QString live[4];
    };
    static LampSheets sheets;
    const int shown = state >= 1 && state <= 3 ? state : 0;
    const Theme theme = currentThemeRef();
    if (!sheets.made || sheets.theme != theme) {
        static const char* const kColours[4] = {"#555a60", "#22c55e", "#f59e0b", "#ef4444"};
        for (int i = 0; i < 4; ++i) {
            sheets.authored[i] = QStringLiteral("QFrame{background:%1;border:none;}").arg(QLatin1String(kColours[i]));
            sheets.live[i] = themeStyleSheet(sheets.authored[i]);
        }
        sheets.theme = theme;
        sheets.made = true;
    }
    if (lamp->styleSheet() == sheets.live[shown])
        return;
    setAuthoredStyleSheet(lamp, sheets.authored[shown]);
}

QString WindowStatusBar::veylorTileStyle(int state, bool minimal) {
    const char* colour = "#9a5a30";
    if (!minimal && state == 1)
        colour = "#c75329";
    else if (!minimal && state == 2)
        colour = "#ff6b35";
    return QStringLiteral("QPushButton { color:%1; border:none; background:transparent; padding:0 7px; margin:0; "
                          "font-weight:bold; }QPushButton:hover { color:#ff6b35; }")
        .arg(QLatin1String(colour));
}

void MainShellWindow::buildStatusBar() {
    // The lamps stay visible under every message, which has its own elided place beside them.
    auto* bar = new StatusMessageBar(this);
    setStatusBar(bar);
    // The window edge resizes it; the grip would only take room from the readouts.
    bar->setSizeGripEnabled(false);

    // The version, the lamps and the message share the bar's stretch, ahead of the readouts.
    auto* lead = new QWidget(bar);
    lead->setObjectName(QStringLiteral("statusLead"));
    auto* row = new QHBoxLayout(lead);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_versionLabel = makeLabel(tr_("Engine %1").arg(m_engine ? m_engine->engineVersion() : QString()), lead, 4, 12);
    // The one text a crowded bar may cut short: the lamps and readouts must never overlap.
    m_versionLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_versionLabel->setMinimumWidth(1);
    m_versionLabel->setToolTip(m_versionLabel->text());
    row->addWidget(m_versionLabel);

    m_feedLed = makeLamp(lead);
    // The drain time's figure turns four times a second: it lays the bar's ground itself.
    PaddedLabel* feed = makeLabel(tr_("FEED"), lead, 3, 10);
    feed->paintGroundOf(bar);
    m_feedLabel = feed;
    m_optLed = makeLamp(lead);
    QLabel* optCaption = makeLabel(tr_("OPT"), lead, 3, 10);
    m_routeLed = makeLamp(lead);
    QLabel* routeCaption = makeLabel(tr_("ROUTE"), lead, 3, 10);
    m_engineLed = makeLamp(lead);
    // The heartbeat's count turns with every beat: it lays the bar's ground itself too.
    PaddedLabel* engineCaption = makeLabel(tr_("ENGINE"), lead, 3, 10);
    engineCaption->paintGroundOf(bar);
    m_engineLabel = engineCaption;
    for (QWidget* w :
         {static_cast<QWidget*>(m_feedLed), static_cast<QWidget*>(m_feedLabel), static_cast<QWidget*>(m_optLed),
          static_cast<QWidget*>(optCaption), static_cast<QWidget*>(m_routeLed), static_cast<QWidget*>(routeCaption),
          static_cast<QWidget*>(m_engineLed), static_cast<QWidget*>(m_engineLabel)})
        row->addWidget(w);
    auto* message = new StatusMessageLabel(bar, lead);
    // The message gives way first: where the chrome's captions run longer in the trader's
    // language the message is elided sooner, rather than the bar widening the window. A few
    // characters always show; the whole text is its tool tip and in the message monitor.
    message->setMinimumWidth(24);
    row->addWidget(message, 1);
    bar->addPermanentWidget(lead, 1);
    StatusMessageBar::setNarrowsFirst(lead);

    // Every temporary message of the session is kept in the message log, untagged.
    connect(bar, &QStatusBar::messageChanged, this,
            [](const QString& text) { MessageLog::instance().append(MessageLog::Kind::Status, text); });

    bar->installEventFilter(this);
    bar->setToolTip(tr_("Click for the message monitor — everything the terminal has said this session, timestamped."));

    m_deskLabel = makeLabel(QString(), bar, 8, 6);
    m_deskLabel->setToolTip(tr_("The saved layout you're on. Ctrl+1..9 switch desks; assign them under Presets ▸ My "
                                "Layouts ▸ Assign Current to Desk."));
    m_deskLabel->hide();
    bar->addPermanentWidget(m_deskLabel);
    StatusMessageBar::setGivesWay(m_deskLabel, StatusGiveWay::DeskName);

    // The phase word changes through the day (RTH, POST, GESCHLOSSEN): a crowded bar cuts it to
    // its first letters, its colour and tool tip still telling the phase, rather than the bell
    // widening the window.
    auto* session = new ReadoutLabel(tr_("CLOSED"), bar);
    session->setPadding(8, 6);
    session->setCompact(ReadoutLabel::Compact::FirstLetters, 3);
    session->setObjectName(QStringLiteral("sessionPhase"));
    m_sessionLabel = session;
    bar->addPermanentWidget(m_sessionLabel);
    PaddedLabel* clock = makeLabel(QStringLiteral("--:--:--"), bar, 0, 12);
    clock->paintGroundOf(bar);
    m_clockLabel = clock;
    bar->addPermanentWidget(m_clockLabel);

    const auto& steps = m_core->tables().statusBar;
    steps.callRange(StatusBarStep::AliveLayer, StatusBarStep::TurretKeys, *this, bar);

    m_turretStrip = new TurretStrip(bar);
    connect(m_turretStrip, &TurretStrip::channelPressed, this, [this](TurretStrip::Channel channel) {
        if (m_keyedDocks)
            m_keyedDocks->pressTurret(channel);
    });
    bar->addPermanentWidget(m_turretStrip);
    StatusMessageBar::setGivesWay(m_turretStrip, StatusGiveWay::ChannelKeys);
    steps.callRange(StatusBarStep::TurretKeys, StatusBarStep::BriefChannel, *this, bar);
    m_turretStrip->bindChannel(TurretStrip::Ship, QString::fromUtf8(QT_TR_NOOP("the ship's spoken answers")));
    m_turretStrip->bindChannel(TurretStrip::Brief,
                               QString::fromUtf8(QT_TR_NOOP("the day arc reaching a session mark")));
    m_turretStrip->declarePending(TurretStrip::Alerts, QString::fromUtf8(QT_TR_NOOP("a price alert firing")));
    m_turretStrip->declarePending(TurretStrip::Econ, QString::fromUtf8(QT_TR_NOOP("the economic calendar refreshing")));
    steps.callRange(StatusBarStep::BriefChannel, StatusBarStep::SoundChips, *this, bar);

    // After the engine version, the channel keys and the chips' captions, the alert readout's
    // words give way too, down to its count (the whole text is its tool tip).
    auto* alerts = new ReadoutLabel(trCountArg("ALERTS  %1 ARMED", "ALERTS  %1 ARMED", 0), bar);
    alerts->setCompact(ReadoutLabel::Compact::FirstNumberOnly);
    m_alertsLabel = alerts;
    bar->addPermanentWidget(m_alertsLabel);
    StatusMessageBar::setGivesWay(m_alertsLabel, StatusGiveWay::AlertCount);

    steps.callRange(StatusBarStep::SoundChips, StatusBarStep::VeylorTile, *this, bar);

    // Talk narrows to its compact form with the sound chips where the trader's language runs long.
    m_talkButton = new StatusChip(bar);
    m_talkButton->setText(tr_("● Talk"));
    m_talkButton->setFlat(false);
    m_talkButton->setStyleSheet(QStringLiteral(
        "QPushButton { color:#ff6b35; border:none; background:transparent; padding:0 7px; margin:0; font-weight:bold; "
        "}QPushButton:hover { color:#ff8a4d; }"));
    bar->addPermanentWidget(m_talkButton);
    StatusMessageBar::setGivesWay(m_talkButton, StatusGiveWay::Talk);

    m_veylorTile = new QPushButton(QStringLiteral("● Veylor"), bar);
    m_veylorTile->setCursor(Qt::PointingHandCursor);
    setAuthoredStyleSheet(m_veylorTile, veylorTileStyle(0, false));
    steps.callRange(StatusBarStep::VeylorTile, StatusBarStep::Count, *this, bar);
    bar->addPermanentWidget(m_veylorTile);
    StatusMessageBar::setGivesWay(m_veylorTile, StatusGiveWay::CoPilot);

    if (!m_appEventFilterInstalled && qApp) {
        qApp->installEventFilter(this);
        m_appEventFilterInstalled = true;
    }

    m_connectionBar = new ConnectionStatusBar(bar);
    bar->addPermanentWidget(m_connectionBar);

    m_posLabel = makeReadout(tr_("Pos 0"), bar, 8);
    m_openPnlLabel = makeReadout(tr_("OPEN $0"), bar, 8);
    m_dayPnlLabel = makeReadout(tr_("DAY $0"), bar, 8);
    m_drawdownLabel = makeReadout(tr_("DD $0"), bar, 0);
    // The broker connections and the money stay in sight under a long message.
    m_connectionBar->setProperty(StatusMessageLabel::kKeptVisible, true);
    for (QLabel* l : {m_posLabel, m_openPnlLabel, m_dayPnlLabel, m_drawdownLabel}) {
        l->setProperty(StatusMessageLabel::kKeptVisible, true);
        bar->addPermanentWidget(l);
    }

    // The clock and the session's figures change with the second, in the frame the other
    // seconds' timers of the desk run in.
    m_quickStatsTimer = new FrameTimer(this);
    connect(m_quickStatsTimer, &FrameTimer::timeout, this, &MainShellWindow::refreshQuickStats);
    m_quickStatsTimer->startOnTheSecond();
}

} // namespace quorvane
