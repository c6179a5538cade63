// The General tab: what alerts do when they fire, what opens at launch, the news interval, the
// marquee, the display clock, and the switches of the crash upload, the Discord presence, the
// local data feed and the alert webhook, which are read and written through their owners.
#include "preferences/SettingsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeZone>

#include "core/FigureSpinBox.h"
#include "core/PreferenceReaders.h"
#include "core/ShownWords.h"
#include "core/Translation.h"
#include "core/WorkspacePresets.h"
#include "core/opening.h"
#include "localfeed/AlertWebhook.h"
#include "localfeed/LocalDataServer.h"
#include "services/CrashUploader.h"
#include "services/DiscordPresence.h"

namespace quorvane {
namespace {

// Shared by the combo entry and the tooltip that quotes it, so that the two cannot drift apart.
// Both pass it through translation, so it stays in English here.
constexpr char kGeneralRestoreLast[] = "Restore my last layout";

// Captions and tips are decoded as UTF-8 because some contain dashes outside ASCII; object names
// are plain Latin-1. With no tip given, no tooltip is set.
QCheckBox* generalCheck(QWidget* parent, const char* name, const char* caption, const char* tip = nullptr) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    if (tip)
        box->setToolTip(QString::fromUtf8(tip));
    return box;
}

} // namespace

// Creates the controls and the links between them, but reads almost no stored value;
// loadGeneralTab does that and needs these pointers to exist. On the way out, validateGeneralTab
// checks the input, while writeGeneralPreferences and writeGeneralServices store it.
QWidget* SettingsDialog::buildGeneralTab() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);

    m_alertAudio = generalCheck(page, "prefAlertAudio", "Play sound on alert fire");
    m_alertPopFront = generalCheck(page, "prefAlertPopFront", "Bring Alerts panel to front on fire");
    m_autoOpenChart = generalCheck(page, "prefAutoOpenChart", "Open chart-family panels on launch");
    form->addRow(m_alertAudio);
    form->addRow(m_alertPopFront);
    form->addRow(m_autoOpenChart);

    m_openingLayout = new QComboBox(page);
    m_openingLayout->setObjectName(QStringLiteral("prefOpeningLayout"));
    // Restoring the last layout is represented by an empty id. It is added first, so index 0 is
    // also what loadGeneralTab falls back on when no preset matches.
    addWordChoice(m_openingLayout, kGeneralRestoreLast, QString());
    for (const WorkspacePresetDef& preset : workspacePresets()) {
        addWordChoice(m_openingLayout, preset.title, QString::fromLatin1(preset.id));
        // The entry just added is the last one, hence count() - 1. This gives each layout its own
        // tip in the open list, apart from the combo's general tip set below.
        m_openingLayout->setItemData(m_openingLayout->count() - 1, tr_(preset.description), Qt::ToolTipRole);
    }
    m_openingLayout->setToolTip(
        tr_("Which desk the terminal opens on. A fixed layout means every launch starts from the same "
            "arrangement \u2014 panels you move during a session stay moved until you close, they just "
            "don't carry into the next launch. Pick \"%1\" to land on exactly what you had open, the way "
            "it worked before. Your saved layout is never deleted either way; Window \u25B8 Restore "
            "Previous Workspace brings back the arrangement a fixed desk replaced.")
            .arg(tr_(kGeneralRestoreLast)));
    form->addRow(QStringLiteral("Opening layout:"), m_openingLayout);

    m_newsInterval = new CountSpinBox(page);
    m_newsInterval->setObjectName(QStringLiteral("prefNewsInterval"));
    // These limits also bound what writeGeneralPreferences can store: 15 to 600 seconds.
    m_newsInterval->setRange(15, 600);
    m_newsInterval->setSingleStep(15);
    m_newsInterval->setSuffix(QLatin1Char(' ') + tr_("sec"));
    form->addRow(QStringLiteral("News refresh interval:"), m_newsInterval);

    m_marquee = new QLineEdit(page);
    m_marquee->setObjectName(QStringLiteral("prefMarquee"));
    m_marquee->setPlaceholderText(QString::fromLatin1(prefs::kDefaultMarqueeSymbols));
    m_marquee->setToolTip(QStringLiteral("Comma-separated symbols for the index marquee strip - up to ~8 fit "
                                         "comfortably. Changes take effect immediately."));
    form->addRow(QStringLiteral("Marquee symbols:"), m_marquee);

    m_tzMode = new QComboBox(page);
    m_tzMode->setObjectName(QStringLiteral("prefTzMode"));
    // The second text of each entry is the token that is stored and compared in code, and it must
    // stay the same in every language. "custom" in particular is tested when enabling the zone
    // field, when validating and when writing.
    addWordChoice(m_tzMode, "Exchange (New York)", QStringLiteral("exchange"));
    addWordChoice(m_tzMode, "My computer (local)", QStringLiteral("local"));
    addWordChoice(m_tzMode, "Custom IANA zone\u2026", QStringLiteral("custom"));
    m_tzMode->setToolTip(QStringLiteral("Which clock every timestamp in the terminal displays - the chart time axis, "
                                        "crosshair, tapes and window clocks. Display only: session opens, closes and "
                                        "resets always follow the exchange."));
    form->addRow(QStringLiteral("Display timezone:"), m_tzMode);
    m_tzIana = new QLineEdit(page);
    m_tzIana->setObjectName(QStringLiteral("prefTzIana"));
    m_tzIana->setPlaceholderText(QStringLiteral("IANA name, e.g. Europe/Brussels"));
    form->addRow(QString(), m_tzIana);
    m_tzError = new QLabel(page);
    m_tzError->setObjectName(QStringLiteral("prefTzError"));
    m_tzError->setStyleSheet(QStringLiteral("color:#ef4444;"));
    m_tzError->hide();
    form->addRow(QString(), m_tzError);
    // Leaving "custom" disables the zone field but keeps its text, so switching back brings the
    // name up again. The error is hidden because it was about the choice just changed.
    connect(m_tzMode, &QComboBox::currentIndexChanged, this, [this] {
        m_tzIana->setEnabled(m_tzMode->currentData().toString() == QLatin1String("custom"));
        m_tzError->hide();
    });

    m_crashUpload = generalCheck(
        page, "prefCrashUpload", "Send crash reports without asking",
        "Off by default \u2014 and off means I ask you after a crash and show you the exact text before anything is "
        "sent. On means send it without asking: the error line, up to 14 stack frames, the app version and the OS "
        "version. Never your log file, your positions or a memory dump.");
    form->addRow(m_crashUpload);
    m_discordShare = generalCheck(
        page, "prefDiscordShare", "Show Quorvane on my Discord profile",
        "Off by default. On, your Discord friends see that the terminal is open and how long it has been running. "
        "That is the whole payload - never your P&L, your positions, your size, your account or your orders. If "
        "Discord is not running, nothing happens at all.");
    form->addRow(m_discordShare);
    m_discordContext = generalCheck(
        page, "prefDiscordContext", "Also show which surface and symbol I'm on",
        "Adds two lines: the kind of panel I have focused - charting, the book, the tape, volume profile, options "
        "flow, market research - and the symbol on it. So: \"Reading the book\" and \"ES\". Money, risk, order and "
        "journal panels are never named, and a panel I do not recognise shows nothing.");
    // The share box starts unticked, and toggled is emitted only on a change, so the dependent box
    // has to be disabled by hand here. From then on the connection below keeps the two in step.
    m_discordContext->setEnabled(false);
    form->addRow(m_discordContext);
    connect(m_discordShare, &QCheckBox::toggled, m_discordContext, &QWidget::setEnabled);
    // With no configured Discord application the switch is shown but cannot be used. Loading keeps
    // it unticked under the same test, and writeGeneralServices skips the Discord settings, so the
    // disabled box never overwrites a stored choice.
    if (!DiscordPresence::isConfigured()) {
        m_discordShare->setChecked(false);
        m_discordShare->setEnabled(false);
        m_discordShare->setText(QStringLiteral("Show Quorvane on my Discord profile (not available in this build)"));
    }

    // The feed is served on the loopback address, which every account on this computer reaches:
    // the trader is told so, and is promised only what the feed really carries.
    m_localFeed = generalCheck(
        page, "prefLocalFeed", "Let my own scripts and spreadsheets read this terminal",
        "Off by default. On, I serve read-only JSON on 127.0.0.1 \u2014 your quotes and your fills \u2014 so Excel "
        "or a Python script can pull them straight out. It binds to this machine only, never to your network, and it "
        "answers GET and HEAD and nothing else: there is no way to place an order or change a setting through it, "
        "and no payload ever carries a token or a password. While it is on, any program of any account on this "
        "computer can read it, not only yours.");
    form->addRow(m_localFeed);
    m_localFeedPort = new CountSpinBox(page);
    m_localFeedPort->setObjectName(QStringLiteral("prefLocalFeedPort"));
    // The limits come from the server class, so the field accepts the same range the server
    // defines.
    m_localFeedPort->setRange(LocalDataServer::kMinPort, LocalDataServer::kMaxPort);
    m_localFeedPort->setToolTip(QStringLiteral("The port I listen on. Change it if something else already has this "
                                               "one \u2014 I'll tell you below if I can't open it."));
    form->addRow(QStringLiteral("Local feed port:"), m_localFeedPort);
    m_localFeedStatus = new QLabel(page);
    m_localFeedStatus->setObjectName(QStringLiteral("prefLocalFeedStatus"));
    m_localFeedStatus->setWordWrap(true);
    form->addRow(QString(), m_localFeedStatus);
    connect(m_localFeed, &QCheckBox::toggled, m_localFeedPort, &QWidget::setEnabled);
    // The server is a shared instance that can outlive the dialog. Naming the label as context
    // ends the connection when the label is destroyed, so a later status change cannot write to a
    // dead widget. The line is fetched afresh at each signal, the same way loadGeneralTab shows it
    // first.
    connect(&LocalDataServer::instance(), &LocalDataServer::statusChanged, m_localFeedStatus,
            [this] { m_localFeedStatus->setText(LocalDataServer::instance().statusLine()); });

    m_webhook = generalCheck(
        page, "prefWebhook", "Send my fired alerts to a program on this machine",
        "Off by default. On, every alert that fires is POSTed as JSON to a url you run on this machine, carrying what "
        "the order flow was doing at that instant: the tape delta with the window it was measured over, and the "
        "size resting on each side at your level. It never names your account, your size, your balance or your "
        "P&L, and it never sends a token. If your receiver is down I drop the post and count it \u2014 I never "
        "retry, and an alert never waits on it.");
    form->addRow(m_webhook);
    m_webhookUrl = new QLineEdit(page);
    m_webhookUrl->setObjectName(QStringLiteral("prefWebhookUrl"));
    m_webhookUrl->setPlaceholderText(QStringLiteral("http://127.0.0.1:9000/quorvane"));
    m_webhookUrl->setToolTip(QStringLiteral("Must be plain http to 127.0.0.1 or ::1 with a port. Not a hostname "
                                            "\u2014 a name can be re-pointed off this machine later and your alerts "
                                            "would follow it."));
    form->addRow(QStringLiteral("Alert webhook url:"), m_webhookUrl);
    m_webhookError = new QLabel(page);
    m_webhookError->setObjectName(QStringLiteral("prefWebhookError"));
    m_webhookError->setWordWrap(true);
    m_webhookError->setStyleSheet(QStringLiteral("color:#ef4444;"));
    m_webhookError->hide();
    form->addRow(QString(), m_webhookError);
    connect(m_webhook, &QCheckBox::toggled, m_webhookUrl, &QWidget::setEnabled);
    return page;
}

// Values owned by another part are read through that owner's functions, so the tab shows what is
// really in force. Several fields are also enabled or disabled explicitly, because a setChecked
// that changes nothing emits no toggled signal and the connections made in the build would not
// run.
void SettingsDialog::loadGeneralTab() {
    m_alertAudio->setChecked(alertAudioEnabled());
    m_alertPopFront->setChecked(alertPopFrontEnabled());
    m_autoOpenChart->setChecked(autoOpenChartOnLaunch());

    QSettings store;
    const QString stored = regv(store, QStringLiteral("shell/opening_preset"), QStringLiteral("opening")).toString();
    int item = m_openingLayout->findData(stored);
    // findData gives -1 for an id that no entry carries, such as a preset that no longer exists.
    // The opening code is then asked what the stored value resolves to, unless it is suppressed
    // for this process, where the empty id selects the restore entry.
    if (item < 0) {
        const QString fallback = opening::suppressedForThisProcess() ? QString() : opening::resolveStored(store);
        item = m_openingLayout->findData(fallback);
    }
    // If the fallback is unknown as well, index 0 is used, so the combo never ends up with no
    // selection and writing it back always yields an id from the list.
    m_openingLayout->setCurrentIndex(item >= 0 ? item : 0);

    m_crashUpload->setChecked(CrashUploader::isEnabled());
    m_localFeed->setChecked(LocalDataServer::prefEnabled());
    m_localFeedPort->setValue(LocalDataServer::prefPort());
    // Needed even though toggled is connected: when the feed is off and the box was already
    // unticked, no signal comes and the port field would stay enabled.
    m_localFeedPort->setEnabled(m_localFeed->isChecked());
    m_localFeedStatus->setText(LocalDataServer::instance().statusLine());
    m_webhook->setChecked(AlertWebhook::prefEnabled());
    m_webhookUrl->setText(AlertWebhook::prefUrl());
    m_webhookUrl->setEnabled(m_webhook->isChecked());
    m_webhookError->hide();

    // Both must hold, so a stored "on" does not tick the box when the Discord application is not
    // configured.
    m_discordShare->setChecked(DiscordPresence::sharingEnabled() && DiscordPresence::isConfigured());
    m_discordContext->setChecked(DiscordPresence::contextShared());
    m_discordContext->setEnabled(m_discordShare->isChecked());

    m_newsInterval->setValue(newsRefreshSecs());
    const int tz = m_tzMode->findData(displayTzModeToken());
    // An unknown mode token gives -1 and is shown as the first entry, the exchange clock.
    m_tzMode->setCurrentIndex(tz >= 0 ? tz : 0);
    m_tzIana->setText(displayTzIana());
    // currentIndexChanged is silent when the index does not change. With "exchange" already at
    // index 0, only this line disables the zone field.
    m_tzIana->setEnabled(m_tzMode->currentData().toString() == QLatin1String("custom"));
    m_marquee->setText(
        regv(store, QStringLiteral("prefs/marquee_symbols"), QString::fromLatin1(prefs::kDefaultMarqueeSymbols))
            .toString());
}

// Returns true when the tab may be stored. At the first bad field it shows the message beside it,
// brings this tab forward and returns false without writing anything. The zone is checked before
// the webhook, so when both are wrong the webhook is reported on the next attempt.
bool SettingsDialog::validateGeneralTab() {
    // The zone matters only in custom mode; text left in the disabled field by an earlier choice
    // does not block the dialog.
    if (m_tzMode->currentData().toString() == QLatin1String("custom")) {
        const QString zone = m_tzIana->text().trimmed();
        if (!QTimeZone::isTimeZoneIdAvailable(zone.toUtf8())) {
            // The sentence is passed as a function holding its own copy of the zone, so it can be
            // worded again after this method has returned, with the name that failed and not with
            // what the field says by then.
            showLocaleText(m_tzError, LocaleText([a0 = zone] {
                               return tr_("Invalid timezone \"%1\" - use an IANA name like Europe/Brussels").arg(a0);
                           }));
            m_tzError->show();
            m_tabs->setCurrentIndex(General);
            return false;
        }
    }
    // Clears a message from an earlier attempt, so an address that has been corrected, or a
    // webhook that has been switched off, no longer shows an error.
    m_webhookError->hide();
    // An unticked webhook is not checked, so an unfinished address does not keep the dialog from
    // closing. The checker itself supplies the sentence to show.
    if (m_webhook->isChecked()) {
        LocaleText sentence;
        if (!AlertWebhook::validateWebhookUrl(m_webhookUrl->text(), nullptr, &sentence)) {
            showLocaleText(m_webhookError, sentence);
            m_webhookError->show();
            m_tabs->setCurrentIndex(General);
            return false;
        }
    }
    return true;
}

// Stores the plain settings of the tab. The zone is written without another check, so
// validateGeneralTab has to have accepted the input first.
void SettingsDialog::writeGeneralPreferences() {
    QSettings store;
    const QString token = m_tzMode->currentData().toString();
    store.setValue(QStringLiteral("prefs/display_tz_mode"), token);
    // The zone name is stored only in custom mode. Someone who stored Europe/Brussels and then
    // picks the exchange clock keeps that name in the settings, and loadGeneralTab shows it again
    // in the disabled field.
    if (token == QLatin1String("custom"))
        store.setValue(QStringLiteral("prefs/display_tz_iana"), m_tzIana->text().trimmed());
    store.setValue(QStringLiteral("prefs/alert_audio"), m_alertAudio->isChecked());
    store.setValue(QStringLiteral("prefs/alert_pop_front"), m_alertPopFront->isChecked());
    store.setValue(QStringLiteral("prefs/auto_open_chart"), m_autoOpenChart->isChecked());
    // Stores the id held as the entry's data, not its translated caption; the restore entry passes
    // an empty id.
    opening::setStoredValue(store, m_openingLayout->currentData().toString());
    store.setValue(QStringLiteral("prefs/news_refresh_secs"), m_newsInterval->value());
}

// Hands each switch to the part that owns it instead of writing its keys here. The port and the
// webhook address are passed on even when their switch is off, so they are still there when it is
// turned on again.
void SettingsDialog::writeGeneralServices() {
    CrashUploader::setEnabled(m_crashUpload->isChecked());
    LocalDataServer::setPrefEnabled(m_localFeed->isChecked());
    LocalDataServer::setPrefPort(m_localFeedPort->value());
    AlertWebhook::setPrefEnabled(m_webhook->isChecked());
    AlertWebhook::setPrefUrl(m_webhookUrl->text());
    // Without a Discord application the presence keeps whatever it had.
    if (DiscordPresence::isConfigured()) {
        DiscordPresence::setSharingEnabled(m_discordShare->isChecked());
        DiscordPresence::setContextShared(m_discordContext->isChecked());
    }
    // The typed text is parsed into a list and joined again, so the setting holds plain
    // comma-separated symbols whatever spelling of the list was typed.
    QSettings().setValue(QStringLiteral("prefs/marquee_symbols"),
                         parseSymbolCsv(m_marquee->text()).join(QLatin1Char(',')));
}

} // namespace quorvane
