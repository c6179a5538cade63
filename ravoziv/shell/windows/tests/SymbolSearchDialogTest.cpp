// The picking symbol search with real keys: ranked hits from the symbol universe, the typed text
// as a last resort, pinned favourites, and a pick that reaches a symbol bus only when the dialog
// is not pick-only.
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "Sandbox.h"
#include "shell/SymbolBus.h"
#include "shell/windows/SymbolSearchDialog.h"

using namespace quorvane;

namespace {

QString ssFirstSymbol(const SymbolSearchDialog& d) {
    return d.list()->count() ? d.list()->item(0)->data(Qt::UserRole).toString() : QString();
}

} // namespace

TEST(SymbolSearchDialog, EnterTakesTheBestHitAndPublishesOnlyWhenAsked) {
    testkit::Sandbox sandbox;
    struct PickCase {
        const char* typed;
        bool pickOnly;
        const char* picked;
    };
    const PickCase cases[] = {{"nq", true, "NQ"}, {"nq", false, "NQ"}, {" es ", true, "ES"}, {"qqqz9", true, "QQQZ9"}};
    for (const PickCase& c : cases) {
        SymbolBus bus;
        QSignalSpy published(&bus, &SymbolBus::symbolChanged);
        SymbolSearchDialog dialog(&bus);
        dialog.setPickOnly(c.pickOnly);
        dialog.show();
        QTest::keyClicks(dialog.inputField(), QString::fromLatin1(c.typed));
        if (QString::fromLatin1(c.picked) != "QQQZ9")
            EXPECT_EQ(ssFirstSymbol(dialog).toStdString(), c.picked) << c.typed;
        else
            dialog.list()->setCurrentRow(dialog.list()->count() - 1); // the as-typed row comes last
        QTest::keyClick(dialog.inputField(), Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.typed;
        EXPECT_EQ(dialog.pickedSymbol().toStdString(), c.picked) << c.typed;
        EXPECT_EQ(published.count(), c.pickOnly ? 0 : 1) << c.typed;
    }
}

TEST(SymbolSearchDialog, NothingToTakeKeepsTheDialogOpen) {
    testkit::Sandbox sandbox;
    SymbolSearchDialog dialog(nullptr);
    dialog.show();
    QTest::keyClicks(dialog.inputField(), "   ");
    dialog.list()->setCurrentRow(-1);
    dialog.list()->clearSelection();
    dialog.inputField()->setText(QString());
    dialog.list()->clear();
    dialog.takeCurrent();
    EXPECT_TRUE(dialog.pickedSymbol().isEmpty());
    EXPECT_TRUE(dialog.isVisible());
}

// Pinned favourites lead the list, but never above the symbol the trader typed in full: Enter
// takes what was typed, not a pinned symbol that merely contains it.
TEST(SymbolSearchDialog, ASymbolTypedInFullComesBeforeThePinnedOnes) {
    testkit::Sandbox sandbox;
    for (const char* pin : {"fesx", "mara"}) {
        SymbolSearchDialog dialog(nullptr);
        dialog.show();
        QTest::keyClicks(dialog.inputField(), QString::fromLatin1(pin));
        dialog.list()->setFocus();
        QTest::keyClick(dialog.list(), Qt::Key_Asterisk);
    }
    ASSERT_EQ(SymbolSearchDialog::loadStarred(), (QStringList{"FESX", "MARA"}));

    const struct {
        const char* typed;
        const char* first;
    } cases[] = {{"es", "ES"}, {"ma", "MA"}, {"MARA", "MARA"}, {"e", "FESX"}, {"m", "MARA"}};
    for (const auto& c : cases) {
        SymbolSearchDialog dialog(nullptr);
        dialog.setPickOnly(true);
        dialog.show();
        QTest::keyClicks(dialog.inputField(), QString::fromLatin1(c.typed));
        EXPECT_EQ(ssFirstSymbol(dialog).toStdString(), c.first) << c.typed;
        QTest::keyClick(dialog.inputField(), Qt::Key_Return);
        EXPECT_EQ(dialog.pickedSymbol().toStdString(), c.first) << c.typed;
    }
}
