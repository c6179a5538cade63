// The alerts and levels in the window; see AlertsWiring.h.
#include "levels/alerts/AlertsWiring.h"

#include "shell/commands/ActionTargets.h"

#include "core/Logging.h"
#include "core/PreferenceReaders.h"
#include "core/StoredFile.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/WinShellIntegration.h"
#include "core/numtext.h"
#include "data/FeedReceivers.h"
#include "data/HeldTradeStreams.h"
#include "data/MarketFeed.h"
#include "levels/LevelsBoardProvider.h"
#include "data/SnapshotStore.h"
#include "levels/ClassicDrawingsMigration.h"
#include "levels/LevelTouchEngine.h"
#include "levels/LevelsStore.h"
#include "levels/alerts/AddAlertDialog.h"
#include "levels/alerts/AlertConditions.h"
#include "levels/alerts/AlertsModel.h"
#include "levels/alerts/AlertsWindow.h"
#include "market/Instruments.h"
#include "market/PriceText.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/ToastManager.h"
#include "shell/TurretStrip.h"
#include "shell/workspace/WorkspaceSession.h"
#include "voice/SoundEngine.h"
#include "voice/SquawkEngine.h"

#include <DockWidget.h>

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cmath>
#include <string>
#include <utility>

namespace quorvane {

namespace {

// Stored rules set aside before the panel writes its own over them: the log says where, and the
// trader is told with one of the two sentences (%1 the reason, %2 the kept file).
void awKeepAsideAndTell(const QByteArray& stored, const char* what, const QString& why,
                        ToastManager::Severity severity, const QString& notKept, const QString& keptAs) {
    // The panel starts without them and its first save writes over the key: the bytes go aside first.
    const QString kept = keepUnreadableStoredText(QStringLiteral("alerts"), stored);
    logFormatted(LogLevel::Warn, "Alerts: the stored rules {} ({}) — {}", what, why.toStdString(),
                 kept.isEmpty() ? std::string("they could not be kept aside") : "kept unchanged as " + kept.toStdString());
    ToastManager::instance().push(severity, tr_("Alerts"),
                                  kept.isEmpty() ? notKept.arg(why) : keptAs.arg(why, QDir::toNativeSeparators(kept)));
}

QList<QPointer<AlertsWiring>>& awRegistry() {
    static QList<QPointer<AlertsWiring>> list;
    return list;
}

QList<AlertsWiring*> awAll() {
    QList<AlertsWiring*> out;
    auto& list = awRegistry();
    for (qsizetype i = 0; i < list.size();) {
        if (!list[i]) {
            list.removeAt(i);
            continue;
        }
        out.append(list[i]);
        ++i;
    }
    return out;
}

std::function<void(const AlertEntry&, double)>& awFireSink() {
    static std::function<void(const AlertEntry&, double)> sink;
    return sink;
}


// The alert cue. The sound engine's cue table decides what plays; until it knows the alert
// cues (the sound issue adds them and the cue files), the system beep stands in, as it does
// whenever a cue does not start.
QString awPlayAlertCue() {
    SoundEngine::Event event{};
    for (const char* key : {"alert_info", "alert"}) {
        if (SoundEngine::eventForKey(QLatin1String(key), &event)) {
            if (!SoundEngine::instance().play(event))
                QApplication::beep();
            return QLatin1String(key);
        }
    }
    QApplication::beep();
    return QStringLiteral("alert");
}

} // namespace

AlertsWiring::AlertsWiring(ShellHost& window) : QObject(&window), m_window(window) {
    setObjectName(QStringLiteral("alertsWiring"));
    awRegistry().append(this);
    // The symbols the rules watch: their last print is kept whatever else a feed names.
    if (AppCore* core = window.core(); core && core->feed()) {
        m_streams = std::make_unique<HeldTradeStreams>(core->feed());
        core->feed()->symbolsInUse().add(this, [this](QSet<QString>& out) {
            if (const AlertsModel* rules = model())
                for (const AlertEntry& rule : rules->entries())
                    out.insert(rule.symbol);
        });
        connect(core->feed(), &MarketFeed::streamDownChanged, this, &AlertsWiring::showStreamDown);
    }
    connect(this, &AlertsWiring::alertsChanged, this, &AlertsWiring::holdRuleStreams);
}

AlertsWiring::~AlertsWiring() = default;

int AlertsWiring::armedCount() const {
    int armed = 0;
    if (const AlertsModel* m = model())
        for (int row = 0; row < m->count(); ++row)
            if (const AlertEntry* r = m->entryAt(row); r && r->armed && !r->fired)
                ++armed;
    return armed;
}

void AlertsWiring::showStreamDown(bool down) {
    // While the stream is down no print comes and the symbols' last prices stand still, so no
    // price alert is checked: the panel and the readout say the alerts wait for it.
    if (m_alertsWindow)
        m_alertsWindow->setStreamDown(down);
    QLabel* readout = m_window.alertsReadout();
    if (!readout)
        return;
    const int armed = armedCount();
    const char* const waiting = "ALERTS  %1 ARMED  -  WAITING FOR THE STREAM";
    if (down) {
        if (m_waitingReadout.isEmpty())
            m_readoutBeforeDown = readout->text();
        m_waitingReadout = trCount(waiting, waiting, armed).arg(armed);
        readout->setText(m_waitingReadout);
        return;
    }
    // Back as it was, unless a fire meanwhile wrote its own line.
    if (readout->text() == m_waitingReadout)
        readout->setText(m_readoutBeforeDown);
    m_waitingReadout.clear();
}

void AlertsWiring::holdRuleStreams() {
    // A rule on a symbol no chart, ladder or watchlist shows had no prints and never fired: each
    // armed price or indicator rule holds its symbol's stream until it is removed, disarmed or
    // has fired for good. Book rules read the dealer book, not prints. Before the stream exists
    // nothing can be held; its connection calls this again.
    if (!m_streams)
        return;
    QSet<QString> wanted;
    if (const AlertsModel* rules = model())
        for (const AlertEntry& rule : rules->entries())
            if (rule.armed && !rule.fired && !AlertEntry::isBookAlert(rule) && !rule.symbol.isEmpty())
                wanted.insert(rule.symbol);
    m_streams->hold(std::move(wanted));
}

AlertsWiring* AlertsWiring::of(ShellHost& window) {
    if (auto* w = window.findChild<AlertsWiring*>(QStringLiteral("alertsWiring"), Qt::FindDirectChildrenOnly))
        return w;
    return new AlertsWiring(window);
}

AlertsModel* AlertsWiring::model() const { return m_alertsWindow ? m_alertsWindow->model() : nullptr; }

AlertsModel* AlertsWiring::ensureModel() {
    if (!m_alertsWindow)
        m_window.openPanelByOpener("onAddAlertsPanel");
    return model();
}

void AlertsWiring::commitAlerts() {
    AlertsModel* m = model();
    if (!m)
        return;
    ++m_commits;
    if (m_window.isStartupComplete()) {
        workspace::persistWorkspace(m_window, false);
        return;
    }
    // Before start-up completes the guard does not write yet; the two keys go to the store
    // directly so that nothing of this session is lost, and the first guarded save takes them.
    QSettings settings;
    settings.setValue(QStringLiteral("alerts/entries"), m->toJsonBytes());
    settings.setValue(QStringLiteral("alerts/fireLog"), m->fireLogBytes());
    settings.sync();
}

void AlertsWiring::attach(AlertsWindow* window, ads::CDockWidget* dock) {
    m_alertsWindow = window;
    if (AppCore* core = m_window.core(); core && core->feed())
        window->setStreamDown(core->feed()->streamDown());
    m_dock = dock;
    AlertsModel* m = window->model();
    m->setCommitHook([this] { commitAlerts(); });
    if (TurretStrip* turret = m_window.turretStrip()) {
        turret->bindChannel(TurretStrip::Alerts, QStringLiteral(QT_TR_NOOP("an alert firing")));
        connect(m, &AlertsModel::alertFired, turret, [turret](const AlertEntry& e, double price) {
            QString text;
            if (AlertEntry::isBookAlert(e))
                text = QStringLiteral("%1  %2").arg(e.symbol, e.firedDetail.isEmpty() ? AlertEntry::ruleSummary(e)
                                                                                      : e.firedDetail);
            else
                text = QStringLiteral("%1 %2 %3 @ %4")
                           .arg(e.symbol, AlertEntry::opLabel(e.op), priceStrForSymbol(e.threshold, e.symbol), priceStrForSymbol(price, e.symbol));
            turret->noteActivity(TurretStrip::Alerts, text, 1.0);
        });
    }
    connect(window, &AlertsWindow::modelReloaded, this, [this] { reconcileLevelAlerts(m_window); });
    connect(&LevelsStore::instance(), &LevelsStore::levelsChanged, this,
            [this](const QString&) { reconcileLevelAlerts(m_window); });
    const QByteArray stored = QSettings().value(QStringLiteral("alerts/entries")).toByteArray();
    // Rules that parse but that the engine refuses (a quoted number, a null) are read by the
    // panel itself; the stored text goes aside first, as unreadable rules do, since the panel's
    // save writes its own reading over the key.
    connect(
        window, &AlertsWindow::storedRulesReadAsTheyStand, this,
        [stored](const QString& why) {
            awKeepAsideAndTell(
                stored, "were read as they stand", why, ToastManager::Warn,
                tr_("Some stored alert rules hold values of the wrong kind (%1). Each rule was read as far as it "
                    "stands; a price rule without its price is left disarmed. The stored text could not be kept "
                    "aside."),
                tr_("Some stored alert rules hold values of the wrong kind (%1). Each rule was read as far as it "
                    "stands; a price rule without its price is left disarmed. The stored text was kept unchanged "
                    "as %2."));
        },
        Qt::SingleShotConnection);
    if (!stored.isEmpty()) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(stored, &error);
        if (error.error == QJsonParseError::NoError && doc.isArray())
            SnapshotStore::instance().ingestAlertsJson(
                QJsonDocument(QJsonObject{{QStringLiteral("alerts"), doc.array()}}).toJson(QJsonDocument::Compact));
        else if (error.error == QJsonParseError::NoError && doc.isObject() &&
                 doc.object().contains(QStringLiteral("alerts")))
            SnapshotStore::instance().ingestAlertsJson(stored);
        else {
            const QString why = error.error != QJsonParseError::NoError
                                    ? QStringLiteral("%1 at byte %2").arg(error.errorString()).arg(error.offset)
                                    : QStringLiteral("not a list of rules");
            awKeepAsideAndTell(stored, "could not be read", why, ToastManager::Error,
                               tr_("The stored alert rules could not be read (%1) and could not be kept aside; the "
                                   "alerts start empty."),
                               tr_("The stored alert rules could not be read (%1). They were kept unchanged as %2 and "
                                   "the alerts start empty."));
        }
    }
    for (auto signal : {&AlertsModel::rowsInserted, &AlertsModel::rowsRemoved})
        connect(m, signal, this, [this] { emit alertsChanged(); });
    connect(m, &AlertsModel::dataChanged, this, [this] { emit alertsChanged(); });
    connect(m, &AlertsModel::modelReset, this, [this] { emit alertsChanged(); });
    connect(m, &AlertsModel::externalAlertFired, this, &AlertsWiring::onExternalHit);
    connect(m, &AlertsModel::alertFired, this, &AlertsWiring::onAlertFired);
    // The outside receivers hear the fire while it is emitted, so what they are handed is built
    // from the market state of this very moment.
    connect(m, &AlertsModel::alertFired, this, [](const AlertEntry& e, double price) {
        if (const auto& sink = awFireSink())
            sink(e, price);
    });
    // The morning packet takes the model here once it exists; boards already on a wall connect to
    // it on this signal.
    emit alertsWindowCreated(window);
    emit alertsChanged();
    // A closed panel takes its rules' evaluation with it, and so their streams.
    connect(window, &QObject::destroyed, this, &AlertsWiring::holdRuleStreams, Qt::QueuedConnection);
}

void AlertsWiring::onAlertFired(const AlertEntry& e, double price) {
    const bool book = AlertEntry::isBookAlert(e);
    QString line;
    if (book && !e.firedDetail.isEmpty())
        line = QStringLiteral("ALERT  %1  %2").arg(e.symbol, e.firedDetail);
    else if (book)
        line = QStringLiteral("ALERT  %1").arg(AlertEntry::ruleSummary(e));
    else
        line = QStringLiteral("ALERT  %1  %2 %3  @  %4")
                   .arg(e.symbol, AlertEntry::opLabel(e.op), priceStrForSymbol(e.threshold, e.symbol), priceStrForSymbol(price, e.symbol));
    if (QStatusBar* bar = m_window.statusBar())
        bar->showMessage(line, 8000);
    if (QLabel* readout = m_window.alertsReadout(); readout && model()) {
        const int armed = armedCount();
        // "ARMED" agrees with the count in most languages (French "1 ARMÉE", the Arabic dual).
        const char* const bookText = "ALERTS  %1 ARMED  -  LAST %2 BOOK";
        const char* const priceText = "ALERTS  %1 ARMED  -  LAST %2 @ %3";
        readout->setText(book ? trCount(bookText, bookText, armed).arg(armed).arg(e.symbol)
                              : trCount(priceText, priceText, armed).arg(armed).arg(e.symbol, priceStrForSymbol(price, e.symbol)));
    }
    logFormatted(LogLevel::Info, "Shell received alertFired — {}", line.toStdString());
    // A burst (many rules on one print) sounds once and adds one toast that counts the rest, at
    // the end of the turn: forty cues and forty cards cost the window more than a frame and tell
    // the trader nothing the count does not.
    if (m_burstMore >= 0) {
        ++m_burstMore;
        m_burstLastLine = line;
        if (!book)
            SquawkEngine::instance()->announceAlertBreak(e.symbol, e.threshold, 0.0);
        if (WinShellIntegration::instance().awayFromTerminal())
            WinShellIntegration::instance().setBadge(m_window.noteUnseenAlert());
        return;
    }
    m_burstMore = 0;
    QTimer::singleShot(0, this, &AlertsWiring::endBurst);
    if (prefs::alertAudioEnabled()) {
        ++m_cueRequests;
        m_lastCueKey = awPlayAlertCue();
    }
    // A dealer-book alert has no level to speak; the squawk takes the symbol's own tick (0).
    if (!book)
        SquawkEngine::instance()->announceAlertBreak(e.symbol, e.threshold, 0.0);
    ToastManager::instance().push(ToastManager::Warn, tr_("Alert"), line);
    if (prefs::alertPopFrontEnabled() && m_dock) {
        m_dock->raise();
        m_dock->setAsCurrentTab();
    }
    WinShellIntegration& shell = WinShellIntegration::instance();
    if (shell.awayFromTerminal()) {
        shell.setBadge(m_window.noteUnseenAlert());
        if (!shell.notify(QStringLiteral("Alert fired"), line, WinShellIntegration::Urgency::Alert)) {
            QSystemTrayIcon* tray = m_window.trayIcon();
            if (tray && QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages())
                tray->showMessage(tr_("Quorvane alert fired"), line, QSystemTrayIcon::Information, 6000);
        }
    }
}

void AlertsWiring::endBurst() {
    const int more = std::exchange(m_burstMore, -1);
    if (more <= 0)
        return;
    const QString text =
        trCount("%1 more alert fired: %2", "%1 more alerts fired, the last: %2", more).arg(more).arg(m_burstLastLine);
    ToastManager::instance().push(ToastManager::Warn, tr_("Alert"), text);
    WinShellIntegration& shell = WinShellIntegration::instance();
    if (shell.awayFromTerminal() &&
        !shell.notify(QStringLiteral("Alert fired"), text, WinShellIntegration::Urgency::Alert)) {
        QSystemTrayIcon* tray = m_window.trayIcon();
        if (tray && QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages())
            tray->showMessage(tr_("Quorvane alert fired"), text, QSystemTrayIcon::Information, 6000);
    }
}

void AlertsWiring::onExternalHit(const QString& symbol, const QString& detail, const QString& spoken) {
    SquawkEngine::instance()->announceHit(symbol, spoken);
    if (QStatusBar* bar = m_window.statusBar())
        bar->showMessage(detail, 8000);
    WinShellIntegration& shell = WinShellIntegration::instance();
    if (shell.awayFromTerminal()) {
        shell.setBadge(m_window.noteUnseenAlert());
        if (!shell.notify(tr_("Scanner hit"), detail, WinShellIntegration::Urgency::Alert)) {
            QSystemTrayIcon* tray = m_window.trayIcon();
            if (tray && QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages())
                tray->showMessage(tr_("Scanner hit"), detail, QSystemTrayIcon::Warning, 6000);
        }
    }
}

void setAlertFireSink(std::function<void(const AlertEntry&, double)> sink) { awFireSink() = std::move(sink); }

// ------------------------------------------------------------------ price and level alerts

bool addPriceAlert(ShellHost& window, const QString& symbol, double price, bool above) {
    AlertEntry e;
    e.symbol = symbol;
    e.op = above ? AlertEntry::Above : AlertEntry::Below;
    e.threshold = price;
    // A future or a spread takes a line below zero (CL at -12.50); a share or a coin does not,
    // and a refused line says so rather than leave the trader thinking it is armed.
    if (!std::isfinite(price) || !alertconditions::priceRuleCanArm(e)) {
        if (QStatusBar* bar = window.statusBar(); bar && !symbol.isEmpty())
            bar->showMessage(std::isfinite(price) ? tr_("Alert not armed: %1 does not trade at %2")
                                                        .arg(symbol, priceStrForSymbol(price, symbol))
                                                  : tr_("Alert not armed: no price to alert %1 at").arg(symbol),
                             4000);
        return false;
    }
    AlertsModel* m = AlertsWiring::of(window)->ensureModel();
    if (!m)
        return false;
    m->addAlert(e);
    if (QStatusBar* bar = window.statusBar())
        // In the symbol's own digits: two decimals confirmed a SHIB alert at 0.00001234 as "0.00".
        bar->showMessage(
            tr_("Alert armed: %1 %2 %3").arg(symbol, AlertEntry::opLabel(e.op), priceStrForSymbol(price, symbol)),
            4000);
    // The squawk announces the new alert here once it exists.
    return true;
}

bool alertWaitsAbove(ShellHost& window, const QString& symbol, double price, double shownPrice) {
    // An alert armed "at or above" whatever the market does fired at once on a level under it
    // ("alert es 4950" with ES at 5000), a price the market never came down to. The side is the
    // one the market has to travel to reach the level: from the last print, before the first print
    // from the price on screen; a level at the market is reached and fires.
    double reference = window.lastTradePrice(symbol);
    if (reference == 0 || !std::isfinite(reference))
        reference = std::isfinite(shownPrice) ? shownPrice : 0;
    return reference == 0 || price >= reference;
}

bool addAlertOnMarketSide(ShellHost& window, const QString& symbol, double price, double shownPrice) {
    return addPriceAlert(window, symbol, price, alertWaitsAbove(window, symbol, price, shownPrice));
}

void openPrefilledAlertDialog(ShellHost& window, const QString& symbol, double price) {
    AlertsModel* m = AlertsWiring::of(window)->ensureModel();
    if (!m) {
        if (QStatusBar* bar = window.statusBar())
            bar->showMessage(tr_("Alerts unavailable right now."), 3000);
        return;
    }
    auto* dialog =
        new AddAlertDialog(&window, nullptr, symbol, canTradeBelowZero(symbol) ? price : std::max(price, 0.0));
    // The level a trader names ("alert me when ES drops to 4950") opens on the side the market
    // travels to reach it, not on "at or above": confirmed as offered, it fired at once.
    if (price != 0) {
        const AlertEntry::Op side = alertWaitsAbove(window, symbol, price, 0) ? AlertEntry::Above : AlertEntry::Below;
        dialog->opCombo()->setCurrentIndex(dialog->opCombo()->findData(int(side)));
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<ShellHost> win(&window);
    QPointer<AlertsModel> model(m);
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, win, model] {
        if (!win || !model)
            return;
        // The form stays open while its rule cannot arm (no symbol, a price of 0 that would
        // fire at the first print), so what it accepts arms; the check stays for a form filled
        // some other way.
        const AlertEntry rule = dialog->resultEntry();
        if (const QString why = AddAlertDialog::refusal(rule); !why.isEmpty()) {
            if (QStatusBar* bar = win->statusBar())
                bar->showMessage(why, 5000);
            return;
        }
        model->addAlert(rule);
        if (QStatusBar* bar = win->statusBar())
            bar->showMessage(tr_("Alert armed."), 3000);
    });
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void armLevelAlert(ShellHost& window, const LevelObject& level, double shownPrice) {
    // Before the symbol's first print (the session not open yet, the stream still coming up) the
    // feed's last price reads 0, and a level drawn under the bars was armed "at or above": the
    // first print fired it at a price the market never came down to.
    double reference = window.lastTradePrice(level.symbol);
    if (reference == 0 || !std::isfinite(reference))
        reference = std::isfinite(shownPrice) ? shownPrice : 0;
    const std::optional<AlertEntry> rule = levelAlertFor(level, reference);
    if (!rule)
        return;
    AlertsWiring* wiring = AlertsWiring::of(window);
    if (AlertsModel* m = wiring->ensureModel()) {
        m->addAlert(*rule);
        return;
    }
    // A window without the alerts panel (a skeleton, a shot) keeps its levels unarmed and says
    // so once, not at every level.
    if (!wiring->noModelNoticeGiven) {
        wiring->noModelNoticeGiven = true;
        logFormatted(LogLevel::Info, "levels: no alerts model - level alerts are not armed (level {} on {})", level.id,
                     level.symbol.toStdString());
    }
}

void teardownLevelAlert(ShellHost& window, int64_t levelId, bool disarmOnly) {
    AlertsModel* m = AlertsWiring::of(window)->model();
    if (!m)
        return;
    const QString tag = levelAlertTag(levelId);
    for (int row = m->count() - 1; row >= 0; --row) {
        const AlertEntry* e = m->entryAt(row);
        if (!e || e->note != tag)
            continue;
        if (disarmOnly)
            m->setArmed(row, false);
        else
            m->removeAlert(row);
    }
}

void rearmLevelAlert(ShellHost& window, const LevelObject& level, double shownPrice) {
    AlertsModel* m = AlertsWiring::of(window)->model();
    if (!m || level.kind != LevelKind::Horizontal || level.price1 == 0)
        return;
    const QString tag = levelAlertTag(level.id);
    for (int row = 0; row < m->count(); ++row)
        if (const AlertEntry* e = m->entryAt(row); e && e->note == tag) {
            m->setArmed(row, true);
            return;
        }
    armLevelAlert(window, level, shownPrice);
}

int reconcileLevelAlerts(ShellHost& window) {
    AlertsModel* m = AlertsWiring::of(window)->model();
    LevelsStore& store = LevelsStore::instance();
    if (!m || !store.available())
        return 0;
    int removed = 0;
    for (int row = m->count() - 1; row >= 0; --row) {
        const AlertEntry* e = m->entryAt(row);
        if (!e)
            continue;
        const int64_t id = levelAlertIdFromNote(e->note);
        if (id <= 0)
            continue;
        if (levelAlertIsOrphaned(id, store.forSymbol(e->symbol), true)) {
            m->removeAlert(row);
            ++removed;
        }
    }
    if (removed > 0)
        logFormatted(LogLevel::Info,
                     "reconcileLevelAlerts: retired {} orphaned level alert(s) (backing level positively confirmed "
                     "gone)",
                     removed);
    return removed;
}

QList<QPair<QString, double>> alertLinesForChart(const AlertsModel& model, const QString& chartSymbol) {
    QList<QPair<QString, double>> out;
    for (const auto& [row, threshold] : alertLinesFor(chartSymbol, model.entries()))
        out.append({model.entryAt(row)->id, threshold});
    return out;
}

// ------------------------------------------------------------------------- registration

void registerAlertsAndLevels(AppCore& core) {
    installLevelsBoardSources();
    // Another subsystem's rule hit lands in the alert log only while the window has one.
    ActionTargets::of(core).externalAlert = [](ShellHost& w, const QString& symbol, const QString& detail,
                                               const QString& spoken) {
        if (AlertsModel* model = AlertsWiring::of(w)->model())
            model->recordExternalFire(symbol, detail, spoken);
    };
    core.dockBuilders().set(QStringLiteral("alerts"), [](DockHost& w, ads::CDockWidget* dock) -> QWidget* {
        AppCore* c = w.core();
        auto* window = new AlertsWindow(c ? c->engine() : nullptr, w.symbolBus(), dock);
        dock->setWidget(window);
        dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
        AlertsWiring::of(w.shellWindow())->attach(window, dock);
        return window;
    });
    core.tables().connected.fill(ConnectedReceiver::AlertSymbols,
                                 [](ShellHost& w) { AlertsWiring::of(w)->holdRuleStreams(); });
    core.receivers().trades.fill(TradeReceiver::AlertsWindow, [](const TradeTickList& trades) {
        for (AlertsWiring* wiring : awAll())
            for (const TradeTick& t : trades) {
                // Checked again before every print: a fire may close the window's last reader.
                AlertsWindow* window = wiring->alertsWindow();
                if (!window)
                    break;
                window->onLiveTrade(t.symbol, t.price, t.timeUs);
            }
    });
    core.receivers().trades.fill(TradeReceiver::LevelTouches, [](const TradeTickList& trades) {
        LevelTouchEngine& engine = LevelTouchEngine::instance();
        for (const TradeTick& t : trades)
            engine.onTick(t.symbol, t.price, t.timeUs);
    });
    core.tables().tray.fill(TrayEntry::OpenAlertsPanel, [](ShellHost& w, QMenu* menu) {
        QObject::connect(menu->addAction(QStringLiteral("Open Alerts Panel")), &QAction::triggered, &w,
                         [&w] { w.openPanelByOpener("onAddAlertsPanel"); });
        menu->addSeparator();
    });
    core.tables().startupKicks.fill(StartupKickStep::HeadlessAlerts, [](ShellHost& w) {
        const QByteArray stored = QSettings().value(QStringLiteral("alerts/entries")).toByteArray();
        if (stored.isEmpty() || stored == "[]" || AlertsWiring::of(w)->alertsWindow())
            return;
        QPointer<ShellHost> win(&w);
        QTimer::singleShot(0, &w, [win] {
            if (!win)
                return;
            win->openPanelByOpener("onAddAlertsPanel");
            if (ads::CDockWidget* dock = AlertsWiring::of(*win)->dock())
                dock->toggleView(false);
            logFormatted(LogLevel::Info, "deferStartupKicks: alerts evaluator started headless");
        });
    });
    core.tables().restore.fill(RestoreStep::ClassicDrawings, [](ShellHost&) { runClassicDrawingsMigration(); });
    addWorkspaceContributor(core, QStringLiteral("alerts"), [](const ShellHost& w, QMap<QString, QVariant>& map) {
        auto* wiring = w.findChild<AlertsWiring*>(QStringLiteral("alertsWiring"), Qt::FindDirectChildrenOnly);
        AlertsModel* m = wiring ? wiring->model() : nullptr;
        if (!m)
            return;
        map.insert(QStringLiteral("alerts/entries"), m->toJsonBytes());
        map.insert(QStringLiteral("alerts/fireLog"), m->fireLogBytes());
    });
}

} // namespace quorvane
