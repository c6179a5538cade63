// Every entry of the full window's menu bar walked: none answers "Not available yet", the
// text an entry carries while the subsystem that makes it live is missing.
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
    EXPECT_TRUE(found.isEmpty()) << "entries answering \"Not available yet\":\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace quorvane
