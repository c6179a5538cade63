// Every entry of the full window's menu bar walked: none answers "Not available yet" except the
// ones named below, each waiting for the subsystem that makes it live; a named one that came
// alive must leave the list. Action commands with no target are listed the same way.
#include "app/Subsystems.h"
#include "shell/AppCore.h"
#include "shell/MainShellWindow.h"
#include "shell/menus/MenuBar.h"

#include "TerminalWorld.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

class MenuAuditTest : public testkit::TerminalFixture {};

// Menu paths (entries by their English text, joined by " > ") still waiting.
constexpr const char* kWaitingEntries[] = {
    "&File > &Welcome — choose your desk…",                  // the welcome chooser
    "&Edit > &Preferences...",                               // the preferences dialog
    "&Add Panel > &Trading > &Zev ode Vaze  (chat / voice)", // the co-pilot's dock
    "&Presets > &Opening Layout…",                           // the opening-layout chooser
    "&Help > &Report a Bug...",                              // the bug report
};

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

TEST_F(MenuAuditTest, NoMenuEntryAnswersNotAvailableYet) {
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    MainShellWindow window(&core, nullptr, false);
    QStringList found;
    for (QAction* top : window.menuBar()->actions())
        if (top->menu())
            auditWalk(top->menu(),
                      top->property("i18nEnglish").toString().isEmpty() ? top->text()
                                                                        : top->property("i18nEnglish").toString(),
                      found);
    QSet<QString> listed;
    for (const char* e : kWaitingEntries)
        listed.insert(QString::fromUtf8(e));
    QStringList unexpected;
    for (const QString& f : found)
        if (!listed.contains(f))
            unexpected << f;
    EXPECT_TRUE(unexpected.isEmpty()) << "entries answering \"Not available yet\":\n"
                                      << unexpected.join(QLatin1Char('\n')).toStdString();
    const QSet<QString> seen(found.cbegin(), found.cend());
    for (const QString& l : listed)
        EXPECT_TRUE(seen.contains(l)) << l.toStdString() << " is live now: strike it from the list";
}

} // namespace
} // namespace quorvane
