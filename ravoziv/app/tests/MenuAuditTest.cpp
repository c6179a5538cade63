// Every entry of the full window's menu bar walked: none answers "Not available yet", the
// text an entry carries while the subsystem that makes it live is missing. The walk goes the
// way the trader goes (the visible menus), over every action the bar owns (an action left
// behind by a filled sub-menu is found too), and through the translator's report the window
// writes right after the menus are built, before the subsystems' start-up steps run.
#include "app/Subsystems.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/menus/MenuBar.h"

#include "ShellWindows.h"
#include "SignalReceivers.h"
#include "TerminalWorld.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

class MenuAuditTest : public testkit::TerminalFixture {};

void auditWalk(QMenu* menu, const QString& path, QStringList& waiting) {
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        QString english = a->property("i18nEnglish").toString();
        if (english.isEmpty())
            english = a->text();
        const QString here = path.isEmpty() ? english : path + QStringLiteral(" > ") + english;
        if (a->property("i18nToolTip").toString() == QLatin1String(menus::kNotAvailableYet) ||
            a->toolTip() == QLatin1String(menus::kNotAvailableYet) || english == QLatin1String(menus::kNotAvailableYet))
            waiting << here;
        if (a->menu())
            auditWalk(a->menu(), here, waiting);
    }
}

bool auditWaiting(const QAction* a) {
    return a->property("i18nToolTip").toString() == QLatin1String(menus::kNotAvailableYet) ||
           a->toolTip() == QLatin1String(menus::kNotAvailableYet) ||
           a->property("i18nEnglish").toString() == QLatin1String(menus::kNotAvailableYet);
}

TEST_F(MenuAuditTest, NoActionOfTheMenuBarStandsWaiting) {
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    QStringList found;
    for (QAction* a : window.menuBar()->findChildren<QAction*>())
        if (!a->isSeparator() && auditWaiting(a))
            found << (a->property("i18nEnglish").toString().isEmpty() ? a->text()
                                                                      : a->property("i18nEnglish").toString());
    EXPECT_TRUE(found.isEmpty()) << "actions of the menu bar waiting for their subsystem:\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}

// What the translator's report lists as waiting is what the fresh menu offered the palette
// and the voice router: an entry a subsystem brings to life later must not stand waiting then.
TEST_F(MenuAuditTest, TheMenuReportListsNoEntryWaiting) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString dump = dir.filePath(QStringLiteral("dump.tsv"));
    qputenv("QUORVANE_I18N_DUMP", dump.toUtf8());
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    {
        const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
        ShellHost& window = *windowOwner;
        qunsetenv("QUORVANE_I18N_DUMP");
        QFile file(dump);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
        QStringList found;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        ASSERT_GT(lines.size(), 10);
        for (const QString& line : lines) {
            const QStringList cells = line.split(QLatin1Char('\t'));
            if (line.startsWith(QLatin1Char('#')) || cells.size() < 4)
                continue;
            if (cells[0] == QLatin1String(menus::kNotAvailableYet))
                found << cells[3] + QStringLiteral(" > ") + cells[0];
        }
        EXPECT_TRUE(found.isEmpty()) << "the menu report lists entries waiting:\n"
                                     << found.join(QLatin1Char('\n')).toStdString();

        // Each entry claimed by a subsystem got its handler while the window was built.
        const QMetaMethod triggered = QMetaMethod::fromSignal(&QAction::triggered);
        for (const QString& english : menus::claimedEntries(core)) {
            QAction* entry = menus::findEntry(window.menuBar(), english);
            ASSERT_NE(entry, nullptr) << english.toStdString();
            EXPECT_TRUE(entry->isEnabled()) << english.toStdString();
            EXPECT_TRUE(entry->menu() || testkit::signalHasReceiver(entry, triggered))
                << english.toStdString() << " was claimed but nothing runs it";
        }
    }
}

TEST_F(MenuAuditTest, NoMenuEntryAnswersNotAvailableYet) {
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    QStringList found;
    for (QAction* top : window.menuBar()->actions())
        if (top->menu())
            auditWalk(top->menu(),
                      top->property("i18nEnglish").toString().isEmpty() ? top->text()
                                                                        : top->property("i18nEnglish").toString(),
                      found);
    EXPECT_TRUE(found.isEmpty()) << "entries answering \"Not available yet\":\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace quorvane
