// The notes pad on sandboxed settings: a note per symbol, saved on every keystroke and before
// a switch, loading without writing back, "Clear" storing an empty note, and a note that comes
// back when the pad is opened again.
#include "desk/NotesWindow.h"
#include "desk/DeskPanelShots.h"

#include "DeskTestKit.h"
#include "selftest/ShotWork.h"
#include "shell/SymbolBus.h"

#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTextEdit>

using namespace quorvane;
using namespace quorvane::desktest;

namespace {

class Notes : public DeskTest {
protected:
    void SetUp() override {
        DeskTest::SetUp();
        QSettings().remove(QStringLiteral("notes"));
    }
};

QVariant stored(const char* symbol) { return QSettings().value(QStringLiteral("notes/%1").arg(QLatin1String(symbol))); }

} // namespace

TEST_F(Notes, FollowsTheBusAndKeepsEachSymbolsNote) {
    SymbolBus bus;
    QSettings().setValue(QStringLiteral("notes/ES"), QStringLiteral("es plan"));
    NotesWindow notes(&bus);
    EXPECT_EQ(notes.symbol(), QStringLiteral("ES")) << "an empty bus starts on ES";
    EXPECT_EQ(notes.header()->text(), QStringLiteral("Notes for: ES"));
    EXPECT_EQ(notes.editor()->toPlainText(), QStringLiteral("es plan"));

    notes.editor()->clear();
    QTest::keyClicks(notes.editor(), QStringLiteral("abc"));
    EXPECT_EQ(stored("ES").toString(), QStringLiteral("abc")) << "saved on every keystroke";
    bus.setSymbol(QStringLiteral("NQ"));
    EXPECT_EQ(notes.editor()->toPlainText(), QString());
    EXPECT_FALSE(stored("NQ").isValid()) << "loading a note does not write it back";
    bus.setSymbol(QStringLiteral("ES"));
    EXPECT_EQ(notes.editor()->toPlainText(), QStringLiteral("abc"));

    notes.clearButton()->click();
    EXPECT_TRUE(stored("ES").isValid());
    EXPECT_EQ(stored("ES").toString(), QString());
}

TEST_F(Notes, TheNoteComesBackInTheNextPad) {
    {
        NotesWindow notes(nullptr);
        notes.setSymbol(QStringLiteral("CL"));
        notes.editor()->setPlainText(QStringLiteral("inventory Wednesday 10:30"));
    }
    QSettings().sync();
    NotesWindow again(nullptr);
    EXPECT_EQ(again.symbol(), QStringLiteral("ES"));
    again.setSymbol(QStringLiteral("CL"));
    EXPECT_EQ(again.editor()->toPlainText(), QStringLiteral("inventory Wednesday 10:30"));
}

// A screenshot run's pad types its plan through the editor, so it is stored as typed and shown as
// read back; a pad that has a note keeps it, and outside a screenshot run nothing is typed.
TEST_F(Notes, AScreenshotRunTypesAPlanOnlyWhereNoneIsStored) {
    {
        NotesWindow untouched(nullptr);
        typeANoteForAShot(untouched);
        EXPECT_EQ(untouched.editor()->toPlainText(), QString());
        EXPECT_TRUE(untouched.findChildren<ShotWork*>().isEmpty());
    }
    qputenv("QUORVANE_PANELSHOT", "notes.png");
    {
        NotesWindow typed(nullptr);
        typeANoteForAShot(typed);
        const QString plan = stored("ES").toString();
        EXPECT_TRUE(plan.startsWith(QStringLiteral("ES plan\nLong only above"))) << plan.toStdString();
        EXPECT_EQ(typed.editor()->toPlainText(), plan);
        EXPECT_EQ(typed.symbol(), QStringLiteral("ES")) << "back on its own symbol";
        const QList<ShotWork*> works = typed.findChildren<ShotWork*>();
        ASSERT_EQ(works.size(), 1);
        EXPECT_TRUE(works.first()->done());
        EXPECT_TRUE(works.first()->outcome().startsWith(QStringLiteral("typed a ES plan")));
    }
    QSettings().setValue(QStringLiteral("notes/ES"), QStringLiteral("my own plan"));
    {
        NotesWindow mine(nullptr);
        typeANoteForAShot(mine);
        EXPECT_EQ(mine.editor()->toPlainText(), QStringLiteral("my own plan"));
        EXPECT_TRUE(mine.findChildren<ShotWork*>().isEmpty());
    }
    qunsetenv("QUORVANE_PANELSHOT");
}
