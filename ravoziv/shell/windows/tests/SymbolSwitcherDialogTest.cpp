// The quick symbol switcher with real keys: the built-in universe, the as-typed item, blanks,
// Up and Down at the ends, routing through a real symbol bus and closing without one.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "WindowPictures.h"

#include "shell/SymbolBus.h"
#include "shell/windows/SymbolSearchDialog.h"
#include "shell/windows/SymbolSwitcherDialog.h"

using namespace quorvane;

namespace {

// The symbol is read from Qt::UserRole, not from the shown text, because the as-typed row is
// worded "→ AA (route as typed)" while its stored symbol is plain "AA".
QStringList symbolsListed(const SymbolSwitcherDialog& d) {
    QStringList out;
    for (int i = 0; i < d.list()->count(); ++i)
        out << d.list()->item(i)->data(Qt::UserRole).toString();
    return out;
}

// A shown dialog wired to a real bus. The bus is declared first because members are built in order
// and the dialog takes its address; they go in reverse order, so the dialog is gone before the
// bus. The empty list passed to the dialog means the built-in universe.
struct Opened {
    SymbolBus bus;
    SymbolSwitcherDialog dialog{&bus, {}};
    Opened() {
        dialog.show();
        (void)QTest::qWaitForWindowExposed(&dialog);
        // Keyboard focus needs an active window, so activation comes after the window is exposed;
        // the first test checks that the field has the focus.
        dialog.activateWindow();
    }
};

} // namespace

TEST(SymbolSwitcherDialog, OpensOnTheBuiltInUniverseWithSpyCurrentAndReturnRoutesIt) {
    Opened o;
    EXPECT_EQ(o.dialog.windowTitle(), QStringLiteral("Go to symbol"));
    EXPECT_EQ(o.dialog.windowType(), Qt::Dialog);
    // Thirty-four rows make 33 the last index, which the test of the list's ends relies on; a
    // change to the universe must be followed there too.
    ASSERT_EQ(o.dialog.list()->count(), 34);
    EXPECT_EQ(symbolsListed(o.dialog), SymbolSwitcherDialog::builtInUniverse());
    EXPECT_EQ(o.dialog.list()->currentRow(), 0);
    EXPECT_EQ(symbolsListed(o.dialog).last(), QStringLiteral("ETH"));
    EXPECT_TRUE(o.dialog.inputField()->hasFocus());
    // The spy is attached just before Return, so the count of one covers that key press alone.
    QSignalSpy changed(&o.bus, &SymbolBus::symbolChanged);
    QTest::keyClick(o.dialog.inputField(), Qt::Key_Return);
    EXPECT_EQ(o.bus.symbol(), QStringLiteral("SPY"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(o.dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(o.dialog.isVisible());
}

// Each block opens a fresh dialog and bus, because Return closes the dialog and leaves its symbol
// on the bus.
TEST(SymbolSwitcherDialog, TypedTextComesFirstAndDownReachesTheUniverseMatch) {
    {
        Opened o;
        QTest::keyClicks(o.dialog.inputField(), "aa");
        EXPECT_EQ(symbolsListed(o.dialog), (QStringList{"AA", "AAPL"}));
        EXPECT_EQ(o.dialog.list()->item(0)->text(), QStringLiteral("→ AA (route as typed)"));
        EXPECT_EQ(o.dialog.list()->item(0)->foreground().color(), QColor(255, 107, 53));
        windowtest::grab(o.dialog, "symbol_switcher");
        QTest::keyClick(o.dialog.inputField(), Qt::Key_Return);
        EXPECT_EQ(o.bus.symbol(), QStringLiteral("AA"));
    }
    {
        Opened o;
        QTest::keyClicks(o.dialog.inputField(), "aa");
        QTest::keyClick(o.dialog.inputField(), Qt::Key_Down);
        EXPECT_EQ(o.dialog.list()->currentRow(), 1);
        QTest::keyClick(o.dialog.inputField(), Qt::Key_Return);
        EXPECT_EQ(o.bus.symbol(), QStringLiteral("AAPL"));
    }
    {
        Opened o;
        QTest::keyClicks(o.dialog.inputField(), " es ");
        // The blanks around the word are dropped both for the row and for the symbol routed: " es
        // " gives the one row ES, and ES reaches the bus.
        EXPECT_EQ(symbolsListed(o.dialog), QStringList{"ES"});
        QTest::keyClick(o.dialog.inputField(), Qt::Key_Return);
        EXPECT_EQ(o.bus.symbol(), QStringLiteral("ES"));
    }
}

TEST(SymbolSwitcherDialog, BlanksCountAsEmptyAndUpDownStopAtTheEnds) {
    Opened o;
    QTest::keyClicks(o.dialog.inputField(), "   ");
    EXPECT_EQ(symbolsListed(o.dialog), SymbolSwitcherDialog::builtInUniverse());

    // The keys go to the input field, which moves the list's current row for the user: from row 0,
    // Down gives 1, Up gives 0, and a second Up stays at 0.
    QTest::keyClick(o.dialog.inputField(), Qt::Key_Down);
    EXPECT_EQ(o.dialog.list()->currentRow(), 1);
    QTest::keyClick(o.dialog.inputField(), Qt::Key_Up);
    EXPECT_EQ(o.dialog.list()->currentRow(), 0);
    QTest::keyClick(o.dialog.inputField(), Qt::Key_Up);
    EXPECT_EQ(o.dialog.list()->currentRow(), 0);
    o.dialog.list()->setCurrentRow(33);
    QTest::keyClick(o.dialog.inputField(), Qt::Key_Down);
    EXPECT_EQ(o.dialog.list()->currentRow(), 33);
    // From no current row both keys go to row 0.
    o.dialog.list()->setCurrentRow(-1);
    QTest::keyClick(o.dialog.inputField(), Qt::Key_Down);
    EXPECT_EQ(o.dialog.list()->currentRow(), 0);

    // A filter with no match at all still leaves the as-typed item; with nothing current and
    // an empty field, activation does nothing and the dialog stays open.
    o.dialog.inputField()->clear();
    // The row is dropped after the field is cleared, as a text change can refill the list and make
    // row 0 current again.
    o.dialog.list()->setCurrentRow(-1);
    o.dialog.onActivate();
    EXPECT_TRUE(o.dialog.isVisible());
    EXPECT_TRUE(o.bus.symbol().isEmpty());
}

// A widget with a parent is normally drawn inside it, so the dialog must keep its window type. The
// owner is declared first so that the dialog is destroyed before it; the other way round the
// parent would delete an object on the stack.
TEST(SymbolSwitcherDialog, StaysItsOwnWindowOverAParent) {
    QWidget owner;
    SymbolSwitcherDialog d(nullptr, {}, &owner);
    EXPECT_TRUE(d.isWindow());
    EXPECT_EQ(d.windowType(), Qt::Dialog);
    EXPECT_EQ(d.parentWidget(), &owner);
}

TEST(SymbolSwitcherDialog, AGivenListReplacesTheUniverseAndANullBusStillCloses) {
    SymbolSwitcherDialog d(nullptr, {"ES", "NQ", "CL"});
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_EQ(symbolsListed(d), (QStringList{"ES", "NQ", "CL"}));
    QTest::keyClicks(d.inputField(), "q");
    // Matching is by any part of the name, without regard to case: "q" is found inside NQ, while
    // ES and CL drop out.
    EXPECT_EQ(symbolsListed(d), (QStringList{"Q", "NQ"}));
    QTest::keyClick(d.inputField(), Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(d.isVisible());
}

// The switcher the tour's PICK A SYMBOL opens: a pasted paragraph used to be routed to every
// linked panel as the symbol. It is said where the route row stands, and Enter routes nothing.
TEST(SymbolSwitcherDialog, APastedParagraphIsSaidAndRoutesNothing) {
    Opened o;
    const QString paragraph = QStringLiteral("Long NQ from the open, stop under the overnight low, target the gap. ").repeated(3);
    QApplication::clipboard()->setText(paragraph);
    QTest::keySequence(o.dialog.inputField(), QKeySequence::Paste);
    ASSERT_EQ(o.dialog.inputField()->text(), paragraph);
    // This must stop the test on failure, since item(0) of an empty list is null and is read next.
    ASSERT_EQ(o.dialog.list()->count(), 1);
    EXPECT_EQ(o.dialog.list()->item(0)->text(), typedSymbolRefusal(paragraph));
    QSignalSpy changed(&o.bus, &SymbolBus::symbolChanged);
    QTest::keyClick(o.dialog.inputField(), Qt::Key_Return);
    EXPECT_EQ(changed.count(), 0) << o.bus.symbol().toStdString();
    EXPECT_TRUE(o.dialog.isVisible()) << "the text stays to be mended";
    // Selecting everything lets the first key replace the paragraph; without it "nq" would be
    // added to the refused text.
    o.dialog.inputField()->selectAll();
    QTest::keyClicks(o.dialog.inputField(), "nq");
    QTest::keyClick(o.dialog.inputField(), Qt::Key_Return);
    EXPECT_EQ(o.bus.symbol(), QStringLiteral("NQ"));
}
