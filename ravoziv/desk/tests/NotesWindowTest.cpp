// The notes pad on sandboxed settings: a note per symbol, saved on every keystroke and before
// a switch, loading without writing back, "Clear" storing an empty note, and a note that comes
// back when the pad is opened again.
#include "desk/NotesWindow.h"
#include "desk/DeskPanelShots.h"

#include "DeskTestKit.h"
#include "Deadlines.h"
#include "FileSizeLimit.h"
#include "selftest/ShotWork.h"
#include "shell/SymbolBus.h"

#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTextEdit>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>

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

namespace {

// Typed key by key as a keyboard of any script sends it: each key's text, whatever its letters
// (QTest::keyClicks knows only ASCII).
void typeKeys(QWidget* widget, const QString& text) {
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}

// The settings file as it lies on disk, not the process's copy of it.
QByteArray onDisk() {
    QFile file(QSettings().fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A note is on disk with the keystroke that wrote it, in any script, so a crash right after loses
// nothing. A disk that fills refuses the next save: the pad says so, keeps the note in the editor
// and across a symbol switch, leaves the file on disk as it was, and saves the note once the disk
// takes it again, with the next keystroke or by itself.
TEST_F(Notes, ADiskThatFillsIsSaidAndTheNoteIsKeptUntilItTakesIt) {
    NotesWindow notes(nullptr);
    notes.resize(420, 320);
    notes.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&notes));
    const QString plan = QStringLiteral("Long über 5820 — 成交量 above VAH");
    typeKeys(notes.editor(), plan);
    ASSERT_EQ(notes.editor()->toPlainText(), plan);
    ASSERT_TRUE(onDisk().contains(plan.toUtf8())) << "on disk with the keystroke";
    EXPECT_FALSE(notes.refusedNote()->isVisibleTo(&notes));

    {
        const testkit::FileSizeLimit full(qMax<qint64>(onDisk().size(), 1));
        ASSERT_TRUE(full.set());
        QTest::keyClicks(notes.editor(), QStringLiteral(", add on pullback"));
        EXPECT_TRUE(notes.refusedNote()->isVisibleTo(&notes)) << "a refused save is said";
        EXPECT_TRUE(notes.refusedNote()->text().startsWith(QStringLiteral("Note not saved")));
        EXPECT_EQ(notes.editor()->toPlainText(), plan + QStringLiteral(", add on pullback"));
        EXPECT_TRUE(onDisk().contains(plan.toUtf8())) << "the file keeps the last saved note";
        EXPECT_FALSE(onDisk().contains("pullback"));
        notes.setSymbol(QStringLiteral("NQ"));
        notes.setSymbol(QStringLiteral("ES"));
        EXPECT_EQ(notes.editor()->toPlainText(), plan + QStringLiteral(", add on pullback"))
            << "a switch while the disk is full keeps the note as typed";
    }
    QTest::keyClick(notes.editor(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(notes.editor(), QStringLiteral("!"));
    EXPECT_FALSE(notes.refusedNote()->isVisibleTo(&notes)) << "saved again with the next keystroke";
    EXPECT_TRUE(onDisk().contains("add on pullback!"));

    {
        const testkit::FileSizeLimit full(qMax<qint64>(onDisk().size(), 1));
        QTest::keyClicks(notes.editor(), QStringLiteral(" Stop 5810."));
        ASSERT_TRUE(notes.refusedNote()->isVisibleTo(&notes));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notes.refusedNote()->isVisibleTo(&notes); }, testkit::kMustHappenMs));
    EXPECT_TRUE(onDisk().contains("Stop 5810.")) << "saved by itself once the disk takes it";
}
