// The notes pad on sandboxed settings: a note per symbol, saved on every keystroke and before
// a switch, loading without writing back, "Clear" storing an empty note, and a note that comes
// back when the pad is opened again.
#include "desk/NotesWindow.h"

#include "DeskTestKit.h"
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
