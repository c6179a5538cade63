// The picking symbol search with real keys: ranked hits from the symbol universe, the typed text
// as a last resort, pinned favourites, and a pick that reaches a symbol bus only when the dialog
// is not pick-only.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "Sandbox.h"
#include "market/CryptoSymbols.h"
#include "shell/SymbolBus.h"
#include "market/SymbolUniverse.h"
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
    // A pick-only opener (a chart picking for itself) gets the market the bus would make of the
    // pick: "btc" is the perpetual the desk streams.
    const PickCase cases[] = {{"nq", true, "NQ"},       {"nq", false, "NQ"},       {" es ", true, "ES"},
                              {"qqqz9", true, "QQQZ9"}, {"btc", true, "BTC-PERP"}, {"btc", false, "BTC-PERP"}};
    for (const PickCase& c : cases) {
        SymbolBus bus;
        QSignalSpy published(&bus, &SymbolBus::symbolChanged);
        SymbolSearchDialog dialog(&bus);
        dialog.setPickOnly(c.pickOnly);
        dialog.show();
        QTest::keyClicks(dialog.inputField(), QString::fromLatin1(c.typed));
        if (QString::fromLatin1(c.picked) != "QQQZ9")
            EXPECT_EQ(canonicalUserSymbol(ssFirstSymbol(dialog)).toStdString(), c.picked) << c.typed;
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

// What a trader pastes into the field is not always a symbol: a line from a chat, a whole note.
// Such a paste was offered as "→ <the whole text> (as typed)" and Enter made it the desk's
// symbol, so every linked panel asked the feed for a 200-character name. Odd but plausible
// forms are still taken as typed; the rest gets a word and Enter leaves the desk alone.
TEST(SymbolSearchDialog, APasteThatCannotBeASymbolIsSaidAndNeverPublished) {
    testkit::Sandbox sandbox;
    const QString page = QStringLiteral("ES looks heavy into the close, watch 5850 then the overnight low. ").repeated(4);
    ASSERT_GE(page.size(), 200);
    const struct {
        QString pasted;
        const char* asTyped; // the last row's symbol; null: no such row
    } cases[] = {
        {QStringLiteral("es=f"), "ES=F"},
        {QStringLiteral("  zzqx  "), "ZZQX"},
        {QStringLiteral("es   03-25"), "ES 03-25"},
        {QStringLiteral("AAPL  240119C00150000"), "AAPL 240119C00150000"},
        {page, nullptr},
        {QString(kTypedSymbolMaxLength + 1, QLatin1Char('Q')), nullptr},
        {QStringLiteral("buy es at the open"), nullptr},
        // A company's name with its accent, or a letter of another script: no symbol is written so.
        // "→ NESTLÉ (as typed)" was offered and Enter sent every linked panel asking for it.
        {QStringLiteral("Nestlé"), nullptr},
        {QStringLiteral("ñ"), nullptr},
        {QStringLiteral("トヨタ"), nullptr},
    };
    for (const auto& c : cases) {
        SymbolBus bus;
        QSignalSpy published(&bus, &SymbolBus::symbolChanged);
        SymbolSearchDialog dialog(&bus);
        dialog.show();
        QApplication::clipboard()->setText(c.pasted);
        QTest::keySequence(dialog.inputField(), QKeySequence::Paste);
        ASSERT_EQ(dialog.inputField()->text(), c.pasted);
        const int rows = dialog.list()->count();
        const QString last = rows ? dialog.list()->item(rows - 1)->data(Qt::UserRole).toString() : QString();
        const bool refused = dialog.statusLabel()->text().contains(typedSymbolRefusal(c.pasted));
        if (c.asTyped) {
            EXPECT_EQ(last.toStdString(), c.asTyped) << c.pasted.toStdString();
            EXPECT_FALSE(refused) << c.pasted.toStdString();
            continue;
        }
        EXPECT_NE(last.toStdString(), c.pasted.simplified().toUpper().toStdString());
        EXPECT_TRUE(refused) << dialog.statusLabel()->text().toStdString();
        if (rows == 0) {
            QTest::keyClick(dialog.inputField(), Qt::Key_Return);
            EXPECT_TRUE(dialog.isVisible()) << "nothing to take: the dialog stays with the text";
            EXPECT_EQ(dialog.inputField()->text(), c.pasted);
        }
        dialog.list()->setCurrentRow(rows - 1);
        QTest::keyClick(dialog.inputField(), Qt::Key_Return);
        EXPECT_FALSE(dialog.pickedSymbol().size() > kTypedSymbolMaxLength) << dialog.pickedSymbol().toStdString();
        EXPECT_TRUE(bus.symbol().size() <= kTypedSymbolMaxLength) << bus.symbol().toStdString();
    }
}
