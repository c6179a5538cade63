// The divider inside a panel (the journal's blotter beside its editor, the codex's tree beside
// its page) across a quit and a new start of the real window on the same settings: it stands
// where the trader dragged it, not back at the panel's opening shares.
#include <QAbstractButton>
#include <QApplication>
#include <QSettings>
#include <QSplitter>
#include <QTest>

#include <DockManager.h>
#include <DockWidget.h>
#include <FloatingDockContainer.h>

#include <gtest/gtest.h>

#include <algorithm>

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
    const char* stem;          // the panel's dock
    const char* windowClass;   // its body, built when first shown
    const char* splitter;      // the divider's object name inside it
    int by;                    // how far the trader drags it
    const char* tab = nullptr; // the panel's tab the divider stands on, clicked first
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
    if (c.tab) {
        auto* tab = dock->widget()->findChild<QAbstractButton*>(QLatin1String(c.tab));
        if (!tab)
            return nullptr;
        QTest::mouseClick(tab, Qt::LeftButton);
    }
    auto* split = dock->widget()->findChild<QSplitter*>(QLatin1String(c.splitter));
    // Laid out: one part at least has room (the trader may have collapsed the other).
    const auto laidOut = [&] { return std::ranges::any_of(split->sizes(), [](int size) { return size > 0; }); };
    if (!split || !QTest::qWaitFor([&] { return split->isVisible() && laidOut(); }, testkit::kMustHappenMs))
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

// A part the trader collapsed by dragging its divider to the edge (the journal's debrief or its
// day card) stays collapsed across a quit and a new start: it came back at its opening share.
TEST_F(PanelSplitRestart, APartTheTraderCollapsedComesBackCollapsed) {
    const struct {
        PanelSplit split;
        int collapsed; // the part the drag folds away, the split's `by` giving the way
    } cases[] = {
        {{"Journal", "quorvane::JournalWindow", "daySplit", -1, "tabDAY"}, 0},
        {{"Journal", "quorvane::JournalWindow", "daySplit", 1, "tabDAY"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.split.stem);
        {
            Terminal first(&engine, &dispatcher);
            testkit::chooseRestoreLastLayout(first.window.get());
            QSplitter* split = openedSplit(first, c.split);
            ASSERT_NE(split, nullptr);
            // Past the edge: across the whole of the part and on.
            testkit::dragSplitter(split, 1, c.split.by * (split->sizes().value(c.collapsed) + 40));
            ASSERT_EQ(split->sizes().value(c.collapsed, -1), 0) << "the drag did not collapse the part";
            first.window->close();
        }
        Terminal second(&engine, &dispatcher);
        QSplitter* split = openedSplit(second, c.split);
        ASSERT_NE(split, nullptr);
        EXPECT_EQ(split->sizes().value(c.collapsed, -1), 0) << "the collapsed part came back open";
        EXPECT_GT(split->sizes().value(1 - c.collapsed), 0);
        second.window->close();
    }
}

// A stored value this build's divider cannot take (a torn value, a panel with more parts in
// another build, a part collapsed that may not collapse) leaves the opening shares, and the
// panel opens.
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
    // The blotter's parts do not collapse: a 0 stored for one is not the trader's drag.
    for (const char* stored : {"480 160 90", "480 x", "-5 300", "0 400", "0 0", "junk"}) {
        SCOPED_TRACE(stored);
        const QList<int> sizes = sizesAfterAStartWith(stored);
        ASSERT_EQ(sizes.size(), opening.size());
        for (int i = 0; i < opening.size(); ++i)
            EXPECT_NEAR(sizes.at(i), opening.at(i), 2) << "part " << i;
    }
}
