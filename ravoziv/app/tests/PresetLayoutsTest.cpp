// Where each built-in preset puts every dock, as the docking library saves the layout: the
// terminal started as the entry starts it (every subsystem, the opening desk at restore, the
// window at the size it opens), then the presets of the Presets menu chosen one after the other
// (a group of categories per start), so each is laid over the desk the one before left. Where the library puts a dock
// depends on the tree already there, so a change to how the start or a preset places its docks
// shows here as a preset that comes out different. The expected layouts are in
// fixtures/preset-layouts.txt, one line per preset: its id, the digest of the saved layout with
// the splitter sizes and floating geometry left out (those follow the proportion passes and the
// screen, not the placement), and the open docks as they stand, tab-separated.
#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <DockManager.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <set>
#include <string>

#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "app/Subsystems.h"
#include "core/WorkspacePresets.h"
#include "selftest/FixedClock.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/workspace/WorkspaceSession.h"

using namespace quorvane;

namespace {

const QString kExpected = QStringLiteral(QUORVANE_SOURCE_ROOT "/ravoziv/app/tests/fixtures/preset-layouts.txt");

// The saved layout without the splitter sizes and the floating geometry.
QString savedLayout(ShellHost& window) {
    QByteArray xml = window.dockManager()->saveState(0);
    if (const QByteArray inflated = qUncompress(xml); !inflated.isEmpty())
        xml = inflated;
    QString text = QString::fromUtf8(xml);
    static const QRegularExpression sizes(QStringLiteral("<Sizes>[^<]*</Sizes>"));
    static const QRegularExpression geometry(QStringLiteral("<Geometry>[^<]*</Geometry>"));
    static const QRegularExpression blanks(QStringLiteral(">\\s+<"));
    text.remove(sizes);
    text.remove(geometry);
    text.replace(blanks, QStringLiteral("><"));
    return text.trimmed();
}

// What the trader sees of a saved layout, to read a difference by: each container, its
// splitters ("|" side by side, "-" stacked) and areas, the open docks of each area in tab order,
// the current one marked "*". The closed docks, which the full layout keeps where they were
// last, are left out here and held by the layout's digest.
QString openDocks(const QString& layout) {
    QXmlStreamReader xml(layout);
    QString out;
    QStringList open;
    QString current;
    while (!xml.atEnd()) {
        xml.readNext();
        const QStringView name = xml.name();
        if (xml.isStartElement()) {
            const QXmlStreamAttributes a = xml.attributes();
            if (name == u"Container")
                out += a.value(QLatin1String("Floating")) == u"1" ? QStringLiteral("float(") : QStringLiteral("main(");
            else if (name == u"Splitter")
                out += a.value(QLatin1String("Orientation")).toString() + QLatin1Char('(');
            else if (name == u"Area") {
                open.clear();
                current = a.value(QLatin1String("Current")).toString();
            } else if (name == u"Widget" && a.value(QLatin1String("Closed")) != u"1") {
                const QString dock = a.value(QLatin1String("Name")).toString();
                open << (dock == current ? dock + QLatin1Char('*') : dock);
            }
        } else if (xml.isEndElement()) {
            if (name == u"Area" && !open.isEmpty())
                out += QLatin1Char('[') + open.join(QLatin1Char(',')) + QStringLiteral("] ");
            else if (name == u"Splitter" || name == u"Container")
                out += QStringLiteral(") ");
        }
    }
    // A splitter that holds nothing open shows as nothing.
    static const QRegularExpression empty(QStringLiteral("[|-]\\(\\s*\\) ?"));
    for (qsizetype before = -1; before != out.size();) {
        before = out.size();
        out.remove(empty);
    }
    return out.simplified();
}

QString digest(const QString& layout) {
    return QString::fromLatin1(QCryptographicHash::hash(layout.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QHash<QString, QString> expectedLayouts() {
    QHash<QString, QString> out;
    QFile file(kExpected);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        if (tab > 0)
            out.insert(QString::fromUtf8(line.left(tab)), QString::fromUtf8(line.mid(tab + 1)));
    }
    return out;
}

// A start as the entry makes it, then the presets of `categories` chosen from the Presets menu
// one after the other, in menu order.
// The layouts are those of a weekday's first start, when the morning packet opens on the desk
// (on Saturdays and Sundays it does not, and every preset then lays its docks over another tree).
class PresetLayoutsTest : public testkit::TerminalFixture {
protected:
    void TearDown() override { fixedNowMsRef() = 0; }
    void chooseInTurn(std::initializer_list<const char*> categories) {
        const QHash<QString, QString> expected = expectedLayouts();
        ASSERT_FALSE(expected.isEmpty()) << kExpected.toStdString();
        // A Tuesday before the session opens, whatever day the test runs on.
        fixedNowMsRef() = QDateTime(QDate(2026, 7, 21), QTime(8, 15), QTimeZone::systemTimeZone()).toMSecsSinceEpoch();

        AppCore core(&engine, &dispatcher);
        installSubsystems(core);
        core.setDeferUnshownPanels(true);
        const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
        ShellHost& window = *windowOwner;
        const auto same = [&](const QString& id) {
            const QString layout = savedLayout(window);
            const QString actual = digest(layout) + QLatin1Char('\t') + openDocks(layout);
            EXPECT_EQ(actual, expected.value(id)) << "the layout of " << id.toStdString() << ":\n"
                                                  << id.toStdString() << '\t' << actual.toStdString();
        };
        same(QStringLiteral("start"));
        window.show();
        QApplication::processEvents();

        WorkspaceSession& session = WorkspaceSession::of(window);
        int chosen = 0;
        for (const WorkspacePresetDef& preset : workspacePresets()) {
            if (std::find_if(categories.begin(), categories.end(),
                             [&](const char* c) { return std::strcmp(c, preset.category) == 0; }) == categories.end())
                continue;
            const QString id = QString::fromLatin1(preset.id);
            QAction* entry = session.presetActions.value(id);
            ASSERT_NE(entry, nullptr) << "the Presets menu offers " << preset.id;
            entry->trigger();
            same(id);
            ++chosen;
        }
        EXPECT_GT(chosen, 0);
    }
};

// One suite per group of categories, so that each runs in a process of its own.
using TradingPresetLayouts = PresetLayoutsTest;
using FlowOptionsAndEventPresetLayouts = PresetLayoutsTest;
using MacroPresetLayouts = PresetLayoutsTest;
using GlobalMacroPresetLayouts = PresetLayoutsTest;
using ResearchAndStockPresetLayouts = PresetLayoutsTest;

} // namespace

TEST_F(TradingPresetLayouts, ChosenOneAfterAnotherPlaceTheirDocksAsBefore) { chooseInTurn({"trading", "review"}); }
TEST_F(FlowOptionsAndEventPresetLayouts, ChosenOneAfterAnotherPlaceTheirDocksAsBefore) {
    chooseInTurn({"orderflow", "options", "events"});
}
TEST_F(MacroPresetLayouts, ChosenOneAfterAnotherPlaceTheirDocksAsBefore) { chooseInTurn({"macro"}); }
TEST_F(GlobalMacroPresetLayouts, ChosenOneAfterAnotherPlaceTheirDocksAsBefore) { chooseInTurn({"macro-global"}); }
TEST_F(ResearchAndStockPresetLayouts, ChosenOneAfterAnotherPlaceTheirDocksAsBefore) {
    chooseInTurn({"research", "stocks"});
}

// Every category of the menu is in one of the groups above.
TEST(PresetLayoutGroups, EveryCategoryOfTheMenuIsChosenInAGroup) {
    const std::set<std::string> grouped{"trading", "review",       "orderflow", "options", "events",
                                        "macro",   "macro-global", "research",  "stocks"};
    for (const WorkspacePresetDef& preset : workspacePresets())
        EXPECT_TRUE(grouped.count(preset.category)) << preset.id << " of " << preset.category;
}
