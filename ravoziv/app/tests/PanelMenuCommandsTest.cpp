// The Add Panel entries the palette takes as commands, read from the full window a new trader
// gets: each command reads as its menu entry shows ("Funding && Repo Monitor" is shown with its
// "&"), and the name reaches the palette's search and the voice's confirmation in the desk's
// language unbroken.
#include "app/Subsystems.h"
#include "core/Translation.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/commands/CommandPalette.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/commands/WindowCommands.h"
#include "shell/menus/LazySubMenu.h"
#include "voice/SquawkEngine.h"
#include "voicedesk/VoiceDesk.h"

#include "ShellWindows.h"
#include "TerminalWorld.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

class PanelMenuCommandsTest : public testkit::TerminalFixture {
protected:
    void TearDown() override {
        setCurrentLocale(QStringLiteral("en"));
        TerminalFixture::TearDown();
    }
};

constexpr char kFundingId[] = "view.panel.menu.fundingrepomonitorsofrsomaqt";

// Every entry of the Add Panel menu that opens something, sub-menus walked as the harvest walks
// them (entries of a sub-menu not opened yet included).
QList<QAction*> addPanelEntries(QMenuBar* bar) {
    QList<QAction*> out;
    QList<QAction*> pending;
    for (QAction* top : bar->actions())
        if (top->menu() && menuSlug(top->menu()->title()) == QLatin1String("addpanel"))
            pending = top->menu()->actions();
    while (!pending.isEmpty()) {
        QAction* a = pending.takeLast();
        if (a->isSeparator())
            continue;
        if (menus::opensSubMenu(a))
            pending.append(menus::subMenuEntries(a));
        else
            out.append(a);
    }
    return out;
}

QString titleOf(const QString& id) {
    for (const Command& c : CommandRegistry::instance().all())
        if (c.id == id)
            return c.title;
    return QString();
}

TEST_F(PanelMenuCommandsTest, AnEntrysOwnAmpersandReachesThePaletteAndTheVoice) {
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isStartupComplete(); }, 60000));
    CommandRegistry& registry = CommandRegistry::instance();

    // Each harvested command's name is its entry as Qt itself shows the text without its
    // access-key marks (the icon text resolves "&&" to "&").
    QStringList wrong;
    int compared = 0;
    QMenuBar* bar = qobject_cast<QMenuBar*>(window.menuWidget());
    ASSERT_NE(bar, nullptr);
    for (QAction* entry : addPanelEntries(bar)) {
        const QString id = QStringLiteral("view.panel.menu.") + menuSlug(entry->text());
        if (!registry.contains(id) || entry->text().contains(QLatin1String("...")))
            continue;
        const QString title = titleOf(id);
        const QString shown = entry->iconText();
        ++compared;
        if (!title.endsWith(QStringLiteral(": Open ") + shown))
            wrong << QStringLiteral("%1 for the entry \"%2\"").arg(title, shown);
    }
    EXPECT_GT(compared, 0);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(registry.contains(QLatin1String(kFundingId)));
    EXPECT_EQ(titleOf(QLatin1String(kFundingId)),
              QStringLiteral("Macro: Open Funding & Repo Monitor (SOFR/SOMA/QT)"));

    // The trader types the name as it reads into the palette.
    window.onShowCommandPalette();
    CommandPalette* palette = window.commandPalette();
    ASSERT_NE(palette, nullptr);
    QTest::keyClicks(palette->queryEdit(), QStringLiteral("funding & repo monitor"));
    QListWidget* list = palette->listWidget();
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(list->currentItem()->data(CommandPalette::CommandIdRole).toString(), QLatin1String(kFundingId));
    EXPECT_TRUE(list->currentItem()->text().startsWith(QStringLiteral("Macro: Open Funding & Repo Monitor")))
        << list->currentItem()->text().toStdString();
    palette->hide();

    // The voice confirms it by that name, and each desk language says the name in its words.
    EXPECT_EQ(VoiceDesk::confirmationLine(QLatin1String(kFundingId), QStringLiteral("open"), QString()),
              QStringLiteral("Opening Funding & Repo Monitor"));
    const struct {
        const char* code;
        const char* name;
    } desks[] = {{"de", "Funding- & Repo-Monitor"}, {"fr", "Moniteur de financement & repo"},
                 {"ja", "資金調達 & レポ モニター"}};
    for (const auto& d : desks) {
        setCurrentLocale(QString::fromLatin1(d.code));
        EXPECT_EQ(VoiceDesk::closeCommandShown(QLatin1String(kFundingId)),
                  tr_("close %1").arg(QString::fromUtf8(d.name)))
            << d.code;
    }
    for (const char* code : {"es", "zh", "ko", "de", "fr", "ja", "pt", "it", "ar"}) {
        setCurrentLocale(QString::fromLatin1(code));
        for (const char* english : {"Funding & Repo Monitor", "TIPS Breakeven & Real Yield"})
            EXPECT_FALSE(trProbe(QString::fromUtf8(english)).isEmpty()) << code << ": " << english;
    }
}

} // namespace
} // namespace quorvane
