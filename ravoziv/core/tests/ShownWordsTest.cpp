// A live language switch over a drop-down and a note composed with data: the terminal's own
// choices and notes follow the switch, the trader's data in the same widgets stays as given.
#include "TranslationTestSupport.h"

#include "core/LocaleText.h"
#include "core/ShownWords.h"
#include "core/Translation.h"
#include "core/WidgetRetranslation.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testsupport::TranslationScope;

QHash<QString, QString> pairs(std::initializer_list<std::pair<const char*, const char*>> list) {
    QHash<QString, QString> table;
    for (const auto& [english, translated] : list)
        table.insert(QString::fromUtf8(english), QString::fromUtf8(translated));
    return table;
}

// "Orders" is a word of the terminal and also the name a trader gave a watchlist.
QHash<QString, QHash<QString, QString>> tables() {
    return {
        {QStringLiteral("de"), pairs({{"Orders", "Aufträge"},
                                      {"Positions", "Positionen"},
                                      {"Following %1", "Folge %1"},
                                      {"Save failed: %1", "Speichern fehlgeschlagen: %1"},
                                      {"Shows %1", "Zeigt %1"}})},
        {QStringLiteral("ar"), pairs({{"Orders", "الأوامر"},
                                      {"Positions", "المراكز"},
                                      {"Following %1", "متابعة %1"},
                                      {"Save failed: %1", "فشل الحفظ: %1"},
                                      {"Shows %1", "يعرض %1"}})},
    };
}

// A switch as the terminal makes it, by either walk: the desk's relocalisation or the settings
// dialog's walk from remembered English.
using Walk = std::function<void(QWidget*)>;

void switchTo(const char* code, const Walk& walk, QWidget* root) {
    setCurrentLocale(QString::fromLatin1(code));
    walk(root);
}

const struct {
    const char* name;
    Walk walk;
} kWalks[] = {
    {"the desk's walk", [](QWidget*) { retranslateWidgetTree(); }},
    {"the dialog's walk", [](QWidget* root) { translateWidgetTree(root); }},
};

TEST(ShownWords, TheTerminalsChoicesFollowEachSwitchAndTheTradersDataStays) {
    const struct {
        const char* code;
        const char* orders;
        const char* positions;
        const char* following;
    } steps[] = {
        {"de", "Aufträge", "Positionen", "Folge AAPL"},
        {"ar", "الأوامر", "المراكز", "متابعة AAPL"},
        {"en", "Orders", "Positions", "Following AAPL"},
    };
    for (const auto& walk : kWalks) {
        SCOPED_TRACE(walk.name);
        const TranslationScope scope(tables());
        QWidget root;
        auto* box = new QComboBox(&root);
        addWordChoice(box, "Orders", 11);
        addWordChoice(box, QStringLiteral("Positions"), 12);
        addWordChoice(box, LocaleText([] { return tr_("Following %1").arg(QStringLiteral("AAPL")); }), 13);
        box->addItem(QStringLiteral("Orders"), 14); // the trader's list, named like the word
        box->addItem(QStringLiteral("AAPL"), 15);
        auto* rewritten = new QComboBox(&root);
        addWordChoice(rewritten, "Orders", 21);
        rewritten->setItemText(0, QStringLiteral("My own words")); // the code wrote it itself since
        box->setCurrentIndex(1);
        walk.walk(&root); // the first walk on the English desk changes nothing
        for (const auto& step : steps) {
            SCOPED_TRACE(step.code);
            switchTo(step.code, walk.walk, &root);
            ASSERT_EQ(box->count(), 5);
            EXPECT_EQ(box->itemText(0), QString::fromUtf8(step.orders));
            EXPECT_EQ(box->itemText(1), QString::fromUtf8(step.positions));
            EXPECT_EQ(box->itemText(2), QString::fromUtf8(step.following));
            EXPECT_EQ(box->itemText(3), QStringLiteral("Orders"));
            EXPECT_EQ(box->itemText(4), QStringLiteral("AAPL"));
            EXPECT_EQ(box->currentIndex(), 1);
            EXPECT_EQ(box->currentText(), QString::fromUtf8(step.positions));
            for (int i = 0; i < box->count(); ++i)
                EXPECT_EQ(box->itemData(i).toInt(), 11 + i);
            EXPECT_EQ(rewritten->itemText(0), QStringLiteral("My own words"));
            EXPECT_EQ(rewritten->itemData(0).toInt(), 21);
        }
    }
}

TEST(ShownWords, ANoteComposedWithDataIsComposedAgainOnEachSwitch) {
    const struct {
        const char* code;
        const char* note;
        const char* tip;
    } steps[] = {
        {"de", "Speichern fehlgeschlagen: disk full", "Zeigt ES"},
        {"ar", "فشل الحفظ: disk full", "يعرض ES"},
        {"en", "Save failed: disk full", "Shows ES"},
    };
    for (const auto& walk : kWalks) {
        SCOPED_TRACE(walk.name);
        const TranslationScope scope(tables());
        QWidget root;
        auto* note = new QLabel(&root);
        auto* button = new QPushButton(&root);
        auto* replaced = new QLabel(&root);
        // The reason arrived in words from below and stays as it came.
        const QString reason = QStringLiteral("disk full");
        showLocaleText(note, LocaleText([reason] { return tr_("Save failed: %1").arg(reason); }));
        showLocaleText(button, LocaleText([] { return tr_("Following %1").arg(QStringLiteral("ES")); }));
        showLocaleToolTip(button, LocaleText([] { return tr_("Shows %1").arg(QStringLiteral("ES")); }));
        showLocaleText(replaced, LocaleText([] { return tr_("Following %1").arg(QStringLiteral("NQ")); }));
        replaced->setText(QStringLiteral("Ready")); // the window showed something else since
        walk.walk(&root);
        for (const auto& step : steps) {
            SCOPED_TRACE(step.code);
            switchTo(step.code, walk.walk, &root);
            EXPECT_EQ(note->text(), QString::fromUtf8(step.note));
            EXPECT_EQ(button->toolTip(), QString::fromUtf8(step.tip));
            EXPECT_EQ(replaced->text(), QStringLiteral("Ready"));
        }
        switchTo("de", walk.walk, &root);
        EXPECT_EQ(button->text(), QStringLiteral("Folge ES"));
    }
}

TEST(ShownWords, ATablesAndATreesColumnHeadsFollowEachSwitchAndSymbolHeadsStay) {
    const struct {
        const char* code;
        const char* orders;
        const char* positions;
    } steps[] = {{"de", "Aufträge", "Positionen"}, {"ar", "الأوامر", "المراكز"}, {"en", "Orders", "Positions"}};
    for (const auto& walk : kWalks) {
        SCOPED_TRACE(walk.name);
        const TranslationScope scope(tables());
        QWidget root;
        auto* table = new QTableWidget(2, 2, &root);
        setWordHeaders(table, {"Orders", "Positions"});
        auto* tree = new QTreeWidget(&root);
        setWordHeaders(tree, {"Positions", "Orders"});
        // A matrix's heads are its symbols, here one named like the word.
        auto* matrix = new QTableWidget(2, 2, &root);
        matrix->setHorizontalHeaderLabels({QStringLiteral("Orders"), QStringLiteral("ES")});
        walk.walk(&root);
        for (const auto& step : steps) {
            SCOPED_TRACE(step.code);
            switchTo(step.code, walk.walk, &root);
            EXPECT_EQ(table->horizontalHeaderItem(0)->text(), QString::fromUtf8(step.orders));
            EXPECT_EQ(table->horizontalHeaderItem(1)->text(), QString::fromUtf8(step.positions));
            EXPECT_EQ(tree->headerItem()->text(0), QString::fromUtf8(step.positions));
            EXPECT_EQ(tree->headerItem()->text(1), QString::fromUtf8(step.orders));
            EXPECT_EQ(matrix->horizontalHeaderItem(0)->text(), QStringLiteral("Orders"));
            EXPECT_EQ(matrix->horizontalHeaderItem(1)->text(), QStringLiteral("ES"));
        }
    }
}

// A status-bar line composed with what it is about (an order refused, where a secret went) is
// written again by a switch while it shows, for the time it has left; a line the window shows
// after it is the window's own and stays.
TEST(ShownWords, AStatusLineIsComposedAgainWhileItShows) {
    for (const auto& walk : kWalks) {
        SCOPED_TRACE(walk.name);
        const TranslationScope scope(tables());
        QWidget root;
        auto* timed = new QStatusBar(&root);
        auto* lasting = new QStatusBar(&root);
        auto* replaced = new QStatusBar(&root);
        const QString reason = QStringLiteral("disk full");
        showLocaleMessage(timed, LocaleText([reason] { return tr_("Save failed: %1").arg(reason); }), 600000);
        showLocaleMessage(lasting, LocaleText([] { return tr_("Following %1").arg(QStringLiteral("ES")); }), 0);
        showLocaleMessage(replaced, LocaleText([] { return tr_("Following %1").arg(QStringLiteral("NQ")); }), 0);
        replaced->showMessage(QStringLiteral("Ready"));
        walk.walk(&root);
        switchTo("de", walk.walk, &root);
        EXPECT_EQ(timed->currentMessage(), QStringLiteral("Speichern fehlgeschlagen: disk full"));
        EXPECT_EQ(lasting->currentMessage(), QStringLiteral("Folge ES"));
        EXPECT_EQ(replaced->currentMessage(), QStringLiteral("Ready"));
        switchTo("ar", walk.walk, &root);
        EXPECT_EQ(timed->currentMessage(), QStringLiteral("فشل الحفظ: disk full"));
        EXPECT_EQ(lasting->currentMessage(), QStringLiteral("متابعة ES"));
        // The line's time goes on: cleared by the bar, it is not brought back by the next switch.
        timed->clearMessage();
        switchTo("en", walk.walk, &root);
        EXPECT_EQ(timed->currentMessage(), QString());
        EXPECT_EQ(lasting->currentMessage(), QStringLiteral("Following ES"));
    }
}

} // namespace
} // namespace quorvane
