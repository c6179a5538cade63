// The divider inside a panel (the journal's blotter beside its editor, the codex's tree beside
// its page) across a quit and a new start of the real window on the same settings: it stands
// where the trader dragged it, not back at the panel's opening shares.
#include <QApplication>
#include <QSettings>
#include <QSplitter>
#include <QTest>

#include <DockManager.h>
#include <DockWidget.h>
#include <FloatingDockContainer.h>

#include <gtest/gtest.h>

#include "Deadlines.h"
#include "ShownTerminal.h"
#include "SplitterDrag.h"
#include "TerminalWorld.h"
#include "TraderChoices.h"
#include "shell/ShellHost.h"

using namespace quorvane;

namespace {

class PanelSplitRestart : public testkit::TerminalFixture {};

using Terminal = apptest::ShownTerminal;

struct PanelSplit {
    const char* stem;        // the panel's dock
    const char* windowClass; // its body, built when first shown
    const char* splitter;    // the divider's object name inside it
    int by;                  // how far the trader drags it
};

// The panel floated at a size that gives its divider room, as a trader gives it room.
QSplitter* openedSplit(const Terminal& t, const PanelSplit& c) {
    ads::CDockWidget* dock = t.shown(c.stem, c.windowClass);
    if (!dock)
        return nullptr;
    if (!dock->isFloating()) {
        ads::CFloatingDockContainer* f = t.window->dockManager()->addDockWidgetFloating(dock);
        f->setGeometry(200, 150, 1200, 760);
        f->show();
    }
    auto* split = dock->widget()->findChild<QSplitter*>(QLatin1String(c.splitter));
    if (!split || !QTest::qWaitFor([&] { return split->sizes().value(0) > 0; }, testkit::kMustHappenMs))
        return nullptr;
    return split;
}

} // namespace

TEST_F(PanelSplitRestart, APanelsDividerComesBackWhereTheTraderDraggedIt) {
    const PanelSplit cases[] = {
        {"Journal", "quorvane::JournalWindow", "blotterSplit", -60},
        {"Codex", "quorvane::CodexWindow", "codexSplit", 140},
    };
    for (const PanelSplit& c : cases) {
        SCOPED_TRACE(c.stem);
        QList<int> dragged;
        {
            Terminal first(&engine, &dispatcher);
            testkit::chooseRestoreLastLayout(first.window.get());
            QSplitter* split = openedSplit(first, c);
            ASSERT_NE(split, nullptr);
            const QList<int> opening = split->sizes();
            testkit::dragSplitter(split, 1, c.by);
            dragged = split->sizes();
            ASSERT_NEAR(dragged.at(0), opening.at(0) + c.by, 4) << "the drag did not move the divider";
            first.window->close();
        }
        Terminal second(&engine, &dispatcher);
        QSplitter* split = openedSplit(second, c);
        ASSERT_NE(split, nullptr);
        ASSERT_EQ(split->sizes().size(), dragged.size());
        for (int i = 0; i < dragged.size(); ++i)
            EXPECT_NEAR(split->sizes().at(i), dragged.at(i), 2) << "part " << i;
        second.window->close();
    }
}

// A stored value this build's divider cannot take (a torn value, a panel with more parts in
// another build) leaves the opening shares, and the panel opens.
TEST_F(PanelSplitRestart, AStoredValueTheDividerCannotTakeLeavesTheOpeningShares) {
    const PanelSplit journal{"Journal", "quorvane::JournalWindow", "blotterSplit", 0};
    {
        Terminal first(&engine, &dispatcher);
        testkit::chooseRestoreLastLayout(first.window.get());
        ASSERT_NE(openedSplit(first, journal), nullptr);
        first.window->close();
    }
    const auto sizesAfterAStartWith = [&](const char* stored) {
        if (stored)
            QSettings().setValue(QStringLiteral("journal/blotterSplit"), QString::fromLatin1(stored));
        else
            QSettings().remove(QStringLiteral("journal/blotterSplit"));
        Terminal again(&engine, &dispatcher);
        QSplitter* split = openedSplit(again, journal);
        const QList<int> sizes = split ? split->sizes() : QList<int>();
        again.window->close();
        return sizes;
    };
    const QList<int> opening = sizesAfterAStartWith(nullptr);
    ASSERT_EQ(opening.size(), 2);
    for (const char* stored : {"480 160 90", "480 x", "-5 300", "0 400", "junk"}) {
        SCOPED_TRACE(stored);
        const QList<int> sizes = sizesAfterAStartWith(stored);
        ASSERT_EQ(sizes.size(), opening.size());
        for (int i = 0; i < opening.size(); ++i)
            EXPECT_NEAR(sizes.at(i), opening.at(i), 2) << "part " << i;
    }
}
