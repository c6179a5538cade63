// The watchdog is a thread of its own, owned by the window: a timer on the GUI thread would
// never fire while a wedged plug-in holds that thread. It logs at once and posts the status
// message to the window, which shows it when the GUI thread is free again.
#include "app/StudyPluginWiring.h"

#include "core/Logging.h"
#include "core/Translation.h"
#include "core/UiPreferences.h"
#include "data/DepthBook.h"
#include "data/FeedReceivers.h"
#include "data/TradeTick.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/ToastManager.h"
#include "shell/menus/MenuBar.h"
#include "app/StudyEditorWindow.h"
#include "app/StudyPluginsDialog.h"
#include "app/StudyPresets.h"
#include "chart/ChartParts.h"
#include "chart/ChartStudies.h"
#include "chart/ChartDock.h"
#include "chart/StudyConfigDialog.h"
#include "shell/docks/KeyedDocks.h"
#include "studies/StudyBench.h"
#include "studies/StudyCompiler.h"
#include "studies/PluginLoader.h"
#include "studies/PluginWatchdog.h"
#include "studies/StudyMarketFeed.h"
#include "studies/StudyRegistry.h"
#include "studies/StudyTrust.h"

#include <QDateTime>
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QStatusBar>
#include <QStringList>

#include <DockWidget.h>
#include <QVariant>

#include <memory>

namespace quorvane {
namespace {

constexpr char kQuarantineProperty[] = "quarantinedStudyPlugins";

void pluginWiringReport(ShellHost& w, const std::vector<studies::LoadedPlugin>& reports) {
    QStringList held = w.property(kQuarantineProperty).toStringList();
    for (const studies::LoadedPlugin& r : reports) {
        if (r.loaded) {
            logFormatted(LogLevel::Info, "study plugin loaded: {} ({}) from {}", r.typeId.toStdString(),
                         r.displayName.toStdString(), r.path.toStdString());
        } else if (r.quarantined) {
            // Only a file held for not being on the trust list is "untrusted"; one held for another
            // reason (a folder others can change, a load that never finished, a trust list that
            // could not be read) says why instead, so the log never blames trust for a hang.
            if (r.reasonFormat == QLatin1String(studies::kPluginUntrusted))
                logFormatted(LogLevel::Info, "study plugin QUARANTINED (untrusted): {}", r.path.toStdString());
            else
                logFormatted(LogLevel::Info, "study plugin held back: {} \u2014 {}", r.path.toStdString(),
                             r.message.toStdString());
            held.append(r.path);
        } else {
            logFormatted(LogLevel::Info, "study plugin REJECTED: {} \u2014 {}", r.path.toStdString(),
                         r.message.toStdString());
        }
    }
    w.setProperty(kQuarantineProperty, held);
}

// The name the trader knows a plug-in study by: its display name, else its type id.
QString pluginWiringName(const QString& typeId) {
    for (const studies::StudyMeta& meta : studies::StudyRegistry::instance().catalog())
        if (QString::fromStdString(meta.typeId) == typeId && !meta.displayName.empty())
            return QString::fromStdString(meta.displayName);
    return typeId;
}

// A plug-in study its own compute switched off draws nothing from then on: without a word the
// trader would read its empty pane as a quiet market. Told once per load, and kept until read.
void pluginWiringTellFault(const QString& typeId, studies::PluginFault why) {
    const char* logged = "crashed in compute";
    QString reason = tr_("it crashed while computing.");
    if (why == studies::PluginFault::CreateFailed) {
        logged = "create faulted or made no instance";
        reason = tr_("it could not start (its create step failed or made nothing).");
    } else if (why == studies::PluginFault::WroteTooMany) {
        logged = "wrote past its output";
        reason = tr_("it wrote more values than its output holds.");
    }
    logFormatted(LogLevel::Warn, "custom study '{}' disabled \u2014 {}", typeId.toStdString(), logged);
    ToastManager::instance().pushUntilRead(
        ToastManager::Warn, tr_("Custom study switched off"),
        tr_("%1 was switched off: %2 Its studies stay empty until it is built or loaded again; the terminal and "
            "your other studies go on.")
            .arg(pluginWiringName(typeId), reason));
}

// A study the trader put in a plug-in folder that did not come up would otherwise only be
// missing from Add Study: the start says which files did not load and why (kept until read),
// that a trust list it could not read holds nothing back any more, and which files wait to be
// trusted. Every card is also in the message log.
// "Custom Studies › Manage Plugins" as the trader's menus read it: mnemonics and the trailing
// ellipsis left out.
QString pluginWiringManagePath() {
    const auto plain = [](const char* english) {
        static const QRegularExpression mnemonic(QStringLiteral("\\(&.\\)|&(?=.)"));
        QString shown = tr_(english).remove(mnemonic).trimmed();
        if (shown.endsWith(QStringLiteral("...")))
            shown.chop(3);
        return shown.trimmed();
    };
    return plain("Custom &Studies") + QStringLiteral(" \u203a ") + plain("&Manage Plugins...");
}

} // namespace

QString shownStudyPluginReason(const studies::LoadedPlugin& r) {
    if (r.reasonFormat.isEmpty())
        return r.message;
    QStringList args = r.reasonArgs;
    // A file's held-back reason is one of the loader's own sentences, kept in English in the
    // quarantine list; one that carries a path has no row and stays as written.
    if (r.reasonFormat == QLatin1String(studies::kPluginHeld) && !args.isEmpty())
        args[0] = tr_(args[0]);
    return studies::pluginReasonText(tr_(r.reasonFormat), args);
}

void tellStudyPluginStartup(const studies::StudyTrust& trust, const std::vector<studies::LoadedPlugin>& reports) {
    if (!trust.unreadableReason().isEmpty())
        ToastManager::instance().pushUntilRead(
            ToastManager::Warn, tr_("Study plugin trust list unreadable"),
            tr_("%1 couldn't be read (%2), so every custom study waits to be trusted again under %3. Its bytes are "
                "kept in %4.")
                .arg(trust.manifestPath(), trust.unreadableReason(), pluginWiringManagePath(),
                     trust.unreadableCopyPath()));
    QStringList failed;
    QStringList waiting;
    for (const studies::LoadedPlugin& r : reports) {
        const QString file = QFileInfo(r.path).fileName();
        // A file held back for what it did (its last load took the terminal down) says so, and so
        // does one of the application's folder that others can change: asked only to trust it, the
        // trader would let it do that again, or load what someone else can swap.
        const bool held = r.reasonFormat == QLatin1String(studies::kPluginHeld);
        if (r.quarantined && !held && r.openToOthers.isEmpty())
            waiting.append(file);
        else if (!r.loaded)
            failed.append(QStringLiteral("%1: %2").arg(file, shownStudyPluginReason(r)));
    }
    if (!failed.isEmpty())
        ToastManager::instance().pushUntilRead(ToastManager::Warn, tr_("Study plugins not loaded"),
                                               failed.join(QLatin1Char('\n')));
    if (!waiting.isEmpty())
        ToastManager::instance().push(
            ToastManager::Info, tr_("Study plugins blocked"),
            tr_("Waiting for your trust: %1. Review them under %2.")
                .arg(waiting.join(QStringLiteral(", ")), pluginWiringManagePath()));
}

namespace {

// Owns the watchdog for the window's lifetime; destroying it stops the thread.
class PluginWatchdogHolder final : public QObject {
public:
    explicit PluginWatchdogHolder(ShellHost& w) : QObject(&w) {
        QPointer<ShellHost> window(&w);
        m_dog = std::make_unique<studies::PluginWatchdog>(
            std::chrono::milliseconds(5000), std::chrono::milliseconds(10000),
            [window](const std::string& typeId, studies::PluginFault why) {
                // A destroy runs when a chart lets a study go: telling the trader its compute
                // ran long would send them looking at the wrong step.
                const bool closing = why == studies::PluginFault::DestroyHung;
                logFormatted(LogLevel::Warn, "custom study '{}' disabled \u2014 {} exceeded 10s (wedged)", typeId,
                             closing ? "destroy" : "compute");
                const QString id = QString::fromStdString(typeId);
                QMetaObject::invokeMethod(
                    window.data(),
                    [window, id, closing] {
                        if (!window)
                            return;
                        if (QStatusBar* bar = window->findChild<QStatusBar*>())
                            bar->showMessage(
                                (closing ? tr_(QStringLiteral("Custom study '%1' disabled \u2014 closing it exceeded 10s"))
                                         : tr_(QStringLiteral("Custom study '%1' disabled \u2014 compute exceeded 10s")))
                                    .arg(id),
                                8000);
                    },
                    Qt::QueuedConnection);
            },
            [window](const std::string& typeId, studies::PluginFault why) {
                const QString id = QString::fromStdString(typeId);
                QMetaObject::invokeMethod(
                    window.data(),
                    [window, id, why] {
                        if (window)
                            pluginWiringTellFault(id, why);
                    },
                    Qt::QueuedConnection);
            });
    }
    studies::PluginWatchdog& dog() { return *m_dog; }

private:
    std::unique_ptr<studies::PluginWatchdog> m_dog;
};

studies::MarketDepthBookPtr pluginWiringBook(const DepthBook& book) {
    auto out = std::make_shared<studies::MarketDepthBook>();
    out->bids.reserve(static_cast<size_t>(book.bids.size()));
    for (const DepthBook::Level& l : book.bids)
        out->bids.emplace_back(l.first, double(l.second));
    out->asks.reserve(static_cast<size_t>(book.asks.size()));
    for (const DepthBook::Level& l : book.asks)
        out->asks.emplace_back(l.first, double(l.second));
    out->bestBid = book.bestBid;
    out->bestAsk = book.bestAsk;
    out->mid = book.mid;
    out->tick = book.tick;
    out->sidesFixed = book.swapped;
    out->crossed = book.crossed;
    return out;
}

QAction* pluginWiringEntry(QMenu* menu, const char* english) {
    QAction* action = menu->addAction(tr_(QString::fromUtf8(english)));
    action->setProperty("i18nEnglish", QString::fromUtf8(english));
    return action;
}

} // namespace

ChartParts* bringUpPrimaryChart(ShellHost& w) {
    KeyedDocks* keyed = w.keyedDocks();
    if (!keyed)
        return nullptr;
    ads::CDockWidget* dock = keyed->dockByStem("ChartCanvasV3");
    if (!dock) {
        keyed->openByStem("ChartCanvasV3");
        dock = keyed->dockByStem("ChartCanvasV3");
    }
    if (!dock)
        return nullptr;
    w.surfaceSingletonDock(dock, "chartV3");
    if (ChartParts* chart = partsOf(PrimaryChartRegistry::of(w)->primary()))
        return chart;
    return dynamic_cast<ChartParts*>(dock->widget());
}

uint64_t onStudyEditorLoaded(ShellHost& w, const QString& typeId) {
    // The new type joins the Add Study submenu, and the chart takes the new build at once.
    StudyPresetsMenu::ensure(w).rebuildStudiesMenu();
    ChartParts* chart = bringUpPrimaryChart(w);
    if (!chart) {
        logFormatted(LogLevel::Info, "study editor: '{}' loaded, but no chart could be brought up",
                     typeId.toStdString());
        return 0;
    }
    return chart->studies().reloadStudyType(typeId);
}

uint64_t onStudyEditorWindTunnel(ShellHost& w, const QString& typeId) {
    ChartParts* chart = bringUpPrimaryChart(w);
    if (!chart)
        return 0;
    const std::string type = typeId.toStdString();
    uint64_t id = 0;
    for (const studies::StudyConfigItem& item : chart->studies().studyBench().config)
        if (item.typeId == type) {
            id = item.id;
            break;
        }
    if (id == 0)
        id = chart->studies().reloadStudyType(typeId);
    if (id != 0)
        w.openWindTunnel(chart, id);
    return id;
}

namespace {

// The studies' share of the Custom Studies menu: the Add Study submenu with the presets and the
// catalog, configuring, the editor and the plug-ins.
void pluginWiringMenu(ShellHost& w, QMenu* menu) {
    QMenu* addStudy = menu->addMenu(tr_("&Add Study"));
    addStudy->menuAction()->setProperty("i18nEnglish", QStringLiteral("&Add Study"));
    StudyPresetsMenu::ensure(w).attach(addStudy);
    QAction* configure = pluginWiringEntry(menu, "&Configure Study...");
    QObject::connect(configure, &QAction::triggered, &w,
                     [&w] { configureStudyFromMenu(partsOf(PrimaryChartRegistry::of(w)->primary()), &w); });
    QAction* tunnel = pluginWiringEntry(menu, "&Wind Tunnel \u2014 Test a Study on Recorded Tape...");
    QObject::connect(tunnel, &QAction::triggered, &w, [&w] { w.onOpenWindTunnel(); });
    menu->addSeparator();
    QAction* editor = pluginWiringEntry(menu, "Study &Editor...");
    QObject::connect(editor, &QAction::triggered, &w, [&w] {
        // One editor per window, kept for its lifetime: closing only hides it.
        auto* window = w.findChild<StudyEditorWindow*>();
        if (!window) {
            window = new StudyEditorWindow(&w);
            window->setAttribute(Qt::WA_DeleteOnClose, false);
            QObject::connect(window, &StudyEditorWindow::studyLoaded, &w,
                             [&w](const QString& typeId) { onStudyEditorLoaded(w, typeId); });
            QObject::connect(window, &StudyEditorWindow::windTunnelRequested, &w,
                             [&w](const QString& typeId) { onStudyEditorWindTunnel(w, typeId); });
        }
        window->show();
        window->raise();
        window->activateWindow();
    });
    QAction* manage = pluginWiringEntry(menu, "&Manage Plugins...");
    QObject::connect(manage, &QAction::triggered, &w, [&w] {
        StudyPluginsDialog dialog(quarantinedStudyPlugins(w), &w);
        dialog.exec();
        // A chart that kept a study whose plug-in was just trusted shows it again now.
        for (ChartParts* chart : PrimaryChartRegistry::chartsOf(w.core()))
            chart->studies().restoreHeldStudies();
        StudyPresetsMenu::ensure(w).rebuildStudiesMenu(); // a plug-in may have come or gone
    });
}

} // namespace

QStringList quarantinedStudyPlugins(const ShellHost& window) {
    return window.property(kQuarantineProperty).toStringList();
}

void registerStudyPlugins(AppCore& core) {
    studies::StudyCompiler::setResourceDir(appResourceDir());
    menus::setCustomStudiesMenuFiller(pluginWiringMenu);
    core.tables().skeleton.fill(SkeletonStep::StudyPlugins, [](ShellHost& w) {
        studies::StudyRegistry& registry = studies::StudyRegistry::instance();
        const QString user = studies::defaultPluginDir();
        // The trust list lives in the application's data folder, not beside the libraries.
        studies::StudyTrust::instance().setManifestDir(studies::StudyTrust::defaultManifestDir());
        const studies::StudyTrust& trust = studies::StudyTrust::instance();
        if (!trust.unreadableReason().isEmpty())
            logFormatted(LogLevel::Warn,
                         "Study trust: {} could not be read ({}); every custom study waits to be trusted again, and "
                         "its bytes are kept in {}",
                         trust.manifestPath().toStdString(), trust.unreadableReason().toStdString(),
                         trust.unreadableCopyPath().toStdString());
        const QString system = studies::systemPluginDir(appResourceDir());
        std::vector<studies::LoadedPlugin> reports = studies::loadStudyPlugins(registry, system, false);
        studies::cleanStudySessionCache(user);
        studies::promotePendingStudyPlugins(user);
        if (QFileInfo(user).absoluteFilePath() != QFileInfo(system).absoluteFilePath()) {
            std::vector<studies::LoadedPlugin> own = studies::loadStudyPlugins(registry, user, true);
            reports.insert(reports.end(), own.begin(), own.end());
        }
        pluginWiringReport(w, reports);
        tellStudyPluginStartup(trust, reports);
    });
    core.tables().skeleton.fill(SkeletonStep::PluginHealthTimer, [](ShellHost& w) { new PluginWatchdogHolder(w); });

    core.receivers().trades.fill(TradeReceiver::StudyMarketFeed, [](const TradeTickList& ticks) {
        studies::StudyMarketFeed& feed = studies::StudyMarketFeed::instance();
        if (!feed.gateOpen() || ticks.isEmpty())
            return;
        std::vector<studies::MarketTrade> batch;
        batch.reserve(static_cast<size_t>(ticks.size()));
        for (const TradeTick& t : ticks)
            batch.push_back({t.symbol, t.price, t.size, t.buy});
        feed.publishTradeBatch(batch, QDateTime::currentMSecsSinceEpoch());
    });
    core.receivers().depth.fill(DepthReceiver::StudyMarketFeed, [](const QString& symbol, const DepthBookPtr& book) {
        studies::StudyMarketFeed& feed = studies::StudyMarketFeed::instance();
        if (!feed.gateOpen() || !book)
            return;
        feed.publishDepthBook(symbol, pluginWiringBook(*book), QDateTime::currentMSecsSinceEpoch());
    });
}

} // namespace quorvane
