// The full window in every language shows its docks' titles translated, as the docks' own title
// bars draw them: the opening desk's docks and the catalog's desks a trader opens on top. A dock
// titled from its catalog row in English would read English in every language, whatever the row
// says; the translator's widget report names such a title as well.
#include "app/Subsystems.h"
#include "core/Translation.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/PanelCatalog.h"
#include "shell/menus/MenuChrome.h"

#include "ShellWindows.h"
#include "TerminalWorld.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <DockWidget.h>
#include <DockWidgetTab.h>
#include <ElidingLabel.h>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Catalog desks opened on top of the opening desk, each through the catalog as the palette and
// the menus open it: one built at once, and the economies' board.
const char* const kOpenedDesks[] = {"agSheet", "oilSheet", "marketBoard"};

class DockTitleLocaleTest : public testkit::TerminalFixture {
protected:
    void TearDown() override {
        setCurrentLocale(QStringLiteral("en"));
        testkit::TerminalFixture::TearDown();
    }
};

struct Desk {
    QHash<QString, QString> titles; // each dock's title as its tab reads it, by object name
    QStringList strandedInReport;   // dock titles the widget report names as English with a row
};

Desk deskIn(AppCore& core, const QString& code, const QString& reportPath) {
    setCurrentLocale(code);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const char* key : kOpenedDesks)
        EXPECT_NE(window.openPanel(QString::fromLatin1(key)), nullptr) << key;
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    Desk desk;
    QSet<QString> shownTitles; // the report reads every window of the process: only this one's docks
    for (ads::CDockWidget* dock : window.findChildren<ads::CDockWidget*>()) {
        shownTitles.insert(dock->windowTitle().trimmed());
        ads::CDockWidgetTab* tab = dock->tabWidget();
        auto* label = tab ? tab->findChild<ads::CElidingLabel*>() : nullptr;
        if (label && !dock->isClosed() && !label->text().isEmpty())
            desk.titles.insert(dock->objectName(), label->text());
    }
    EXPECT_TRUE(menus::writeWidgetDump(reportPath));
    QFile report(reportPath);
    EXPECT_TRUE(report.open(QIODevice::ReadOnly | QIODevice::Text));
    for (const QString& line : QString::fromUtf8(report.readAll()).split(QLatin1Char('\n'))) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        if (cells.size() == 3 && cells[1] == QLatin1String("dock") && cells[2] != QLatin1String("ok") &&
            shownTitles.contains(cells[0]) && hasTranslationRow(cells[0]))
            desk.strandedInReport << cells[0];
    }
    return desk;
}

TEST_F(DockTitleLocaleTest, EveryDockTitleReadsInEveryLanguage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    const Desk english = deskIn(core, QStringLiteral("en"), dir.filePath(QStringLiteral("en.tsv")));
    for (const char* key : kOpenedDesks)
        ASSERT_TRUE(english.titles.contains(core.panels().find(QString::fromLatin1(key))->objectName)) << key;
    ASSERT_GT(english.titles.size(), int(std::size(kOpenedDesks)) + 2) << "the opening desk has its docks";
    for (int i = 1; i < kLocaleCount; ++i) {
        const QString code = QString::fromLatin1(kLocales[i].code);
        SCOPED_TRACE(code.toStdString());
        const Desk shown = deskIn(core, code, dir.filePath(code + QStringLiteral(".tsv")));
        QStringList wrong;
        for (auto it = english.titles.cbegin(); it != english.titles.cend(); ++it) {
            // A title with no row at all (a symbol, a name) is the coverage check's to judge; a
            // dock the first day showed (the morning packet) the restart may not show again.
            if (!hasTranslationRow(it.value()) || !shown.titles.contains(it.key()))
                continue;
            const QString title = shown.titles.value(it.key());
            if (title != tr_(it.value()))
                wrong << QStringLiteral("%1 shows \"%2\" for \"%3\"").arg(it.key(), title, it.value());
        }
        EXPECT_TRUE(wrong.isEmpty()) << "dock titles not in the language: "
                                     << wrong.join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(shown.strandedInReport.isEmpty())
            << "the widget report names English dock titles: "
            << shown.strandedInReport.join(QStringLiteral(", ")).toStdString();
    }
}

} // namespace
} // namespace quorvane
