// The study editor offscreen: the banner and log without a compiler, find and replace with
// their case rules and one undo step, the code editor's gutter and colouring, and a build by
// the real compiler that loads and announces the template study, and a build whose trust the
// list cannot keep.
#include "app/StudyEditorWindow.h"
#include "studies/CodeEditor.h"
#include "studies/PluginGuard.h"
#include "studies/StudyCompiler.h"
#include "studies/StudyTrust.h"

#include "Sandbox.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

class StudyEditorWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        box.setEnv("QUORVANE_STUDIES_DIR", box.path("studies").toLocal8Bit());
        box.setEnv("QUORVANE_SDK_DIR", (QStringLiteral(QUORVANE_SOURCE_ROOT) + "/sdk").toLocal8Bit());
        studies::StudyTrust::instance().resetForTest();
        studies::StudyTrust::instance().setManifestDir(box.path("appdata"));
        studies::guard::setHasSehForTest(1);
    }
    void TearDown() override { studies::StudyTrust::instance().resetForTest(); }
    ::quorvane::testkit::Sandbox box;
};

QColor editorColourAt(QTextDocument* doc, int blockNumber, int column) {
    const QTextBlock block = doc->findBlockByNumber(blockNumber);
    for (const QTextLayout::FormatRange& r : block.layout()->formats())
        if (column >= r.start && column < r.start + r.length)
            return r.format.foreground().color();
    return {};
}

TEST_F(StudyEditorWindowTest, WithoutACompilerTheBannerShowsAndTheBuildFailsInTheLog) {
    box.setEnv("QUORVANE_FORCE_NO_TOOLCHAIN", "1");
    StudyEditorWindow w;
    EXPECT_FALSE(w.toolchainBanner()->isHidden());
    w.onCompileClicked();
    const QString log = w.logView()->toPlainText();
    EXPECT_TRUE(log.startsWith(QString::fromUtf8("Compiling my_sma \u2026"))) << log.toStdString();
    EXPECT_TRUE(log.contains("No C++ compiler found"));
    EXPECT_TRUE(log.endsWith(QString::fromUtf8("\u2717 Build failed.")));
    EXPECT_TRUE(w.logView()->document()->toHtml().contains("#ef4444"));
    EXPECT_TRUE(w.compileButton()->isEnabled());
    EXPECT_FALSE(w.windTunnelButton()->isEnabled());
}

TEST_F(StudyEditorWindowTest, FindAndReplaceKeepTheirCaseRulesAndUndoInOneStep) {
    box.setEnv("QUORVANE_FORCE_NO_TOOLCHAIN", "1");
    StudyEditorWindow w;
    w.editor()->setPlainText("int Period = 1;\nint period = 2;\n// period\n");
    w.showFind(true);
    w.findField()->setText("Period");
    w.replaceField()->setText("len");
    w.findNext(false);
    EXPECT_EQ(w.editor()->textCursor().selectedText(), "Period");
    w.findNext(false);
    EXPECT_EQ(w.editor()->textCursor().selectedText(), "period") << "the search ignores letter case";
    w.replaceOne();
    EXPECT_TRUE(w.editor()->toPlainText().contains("int period = 2;")) << "a selection differing in case stays";
    w.replaceAll();
    EXPECT_EQ(w.editor()->toPlainText(), "int len = 1;\nint len = 2;\n// len\n");
    EXPECT_TRUE(w.logView()->toPlainText().endsWith("Replaced 3 occurrences."));
    w.editor()->undo();
    EXPECT_EQ(w.editor()->toPlainText(), "int Period = 1;\nint period = 2;\n// period\n");

    w.findField()->setText("nowhere");
    w.findNext(false);
    EXPECT_EQ(w.editor()->textCursor().position(), 0);
    w.findNext(true);
    EXPECT_EQ(w.editor()->textCursor().position(), w.editor()->document()->characterCount() - 1);
}

TEST_F(StudyEditorWindowTest, GutterAndColouring) {
    studies::CodeEditor e;
    new studies::CppHighlighter(e.document());
    e.setPlainText("x");
    const int one = e.gutterWidth();
    e.setPlainText(QString("\n").repeated(9));
    EXPECT_GT(e.gutterWidth(), one) << "ten lines need two digits";
    e.setPlainText("x");
    EXPECT_EQ(e.gutterWidth(), one);

    e.setPlainText(
        "for (int i = 0; i < 10; ++i) {}\nconst char* s = \"a // b for\";\n/* open\nstill\nclosed */ int x;\n"
        "int before;\n");
    QTextDocument* d = e.document();
    EXPECT_EQ(editorColourAt(d, 0, 0), QColor(0xff6b35)) << "keyword";
    EXPECT_EQ(editorColourAt(d, 0, 5), QColor(0x5aa9e6)) << "type";
    EXPECT_EQ(editorColourAt(d, 0, 20), QColor(0xd0d0d0)) << "number";
    EXPECT_EQ(editorColourAt(d, 1, 17), QColor(0x22c55e)) << "string";
    EXPECT_EQ(editorColourAt(d, 1, 20), QColor(0x707780)) << "a // inside a string starts a comment";
    EXPECT_EQ(editorColourAt(d, 2, 3), QColor(0x707780));
    EXPECT_EQ(editorColourAt(d, 3, 1), QColor(0x707780)) << "inside the block comment";
    EXPECT_EQ(editorColourAt(d, 4, 12), QColor(0x5aa9e6)) << "after the comment closed";
    EXPECT_EQ(editorColourAt(d, 5, 0), QColor(0x5aa9e6));
}

TEST_F(StudyEditorWindowTest, TheTemplateBuildsLoadsAndIsAnnounced) {
    box.setEnv("QUORVANE_FORCE_NO_TOOLCHAIN", QByteArray());
    box.setEnv("QUORVANE_STUDY_TOOLCHAIN", QByteArray());
    StudyEditorWindow w;
    if (!w.compiler()->toolchainReady())
        GTEST_SKIP() << "no C++ compiler on this machine";
    EXPECT_TRUE(w.toolchainBanner()->isHidden());
    QSignalSpy loaded(&w, &StudyEditorWindow::studyLoaded);
    w.onCompileClicked();
    EXPECT_FALSE(w.compileButton()->isEnabled());
    ASSERT_TRUE(loaded.wait(60000)) << w.logView()->toPlainText().toStdString();
    EXPECT_EQ(loaded.at(0).at(0).toString(), "my_sma");
    EXPECT_TRUE(w.logView()->toPlainText().contains(QString::fromUtf8("\u2713 Loaded study 'my_sma'")));
    EXPECT_TRUE(w.windTunnelButton()->isEnabled());
    QSignalSpy tunnel(&w, &StudyEditorWindow::windTunnelRequested);
    w.windTunnelButton()->click();
    ASSERT_EQ(tunnel.size(), 1);
    EXPECT_EQ(tunnel.at(0).at(0).toString(), "my_sma");
}

// On a right-to-left desk the source still reads left to right: the gutter stands left of the
// text with every line number whole (the first line's "1" painted in the numbers' colour).
TEST_F(StudyEditorWindowTest, OnARightToLeftDeskTheGutterStandsLeftWithItsNumbersWhole) {
    const Qt::LayoutDirection was = QGuiApplication::layoutDirection();
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    StudyEditorWindow w;
    w.show();
    QApplication::processEvents();
    studies::CodeEditor* editor = w.editor();
    const QRect gutter(editor->gutter()->mapTo(editor, QPoint(0, 0)), editor->gutter()->size());
    const QRect text(editor->viewport()->mapTo(editor, QPoint(0, 0)), editor->viewport()->size());
    const QScrollBar* bar = editor->verticalScrollBar();
    const QRect scroll(bar->mapTo(editor, QPoint(0, 0)), bar->size());
    EXPECT_LE(gutter.right(), text.left()) << "the gutter is left of the text";
    EXPECT_GE(scroll.left(), text.right()) << "the scroll bar is right of the text";
    EXPECT_FALSE(gutter.intersects(scroll)) << "nothing covers the numbers";
    // The first line's "1" in the numbers' colour, inside the gutter.
    const QImage picture = editor->grab().toImage();
    const QColor number(0x70, 0x77, 0x80);
    int numberPixels = 0;
    for (int y = gutter.top(); y < gutter.top() + editor->fontMetrics().height(); ++y)
        for (int x = gutter.left(); x <= gutter.right(); ++x) {
            const QColor c(picture.pixel(x, y));
            if (std::abs(c.red() - number.red()) + std::abs(c.green() - number.green()) +
                    std::abs(c.blue() - number.blue()) < 40)
                ++numberPixels;
        }
    EXPECT_GT(numberPixels, 4) << "the first line's number shows in the gutter";
    QGuiApplication::setLayoutDirection(was);
}

// A build the compiler refuses puts the cursor on its first error in the study's source and marks
// that line: the column the compiler gives counts bytes, so a line with letters outside ASCII
// before the error still lands on the character it means; the log names line and column.
TEST_F(StudyEditorWindowTest, ASyntaxErrorPutsTheCursorOnItsLineAndColumn) {
    box.setEnv("QUORVANE_FORCE_NO_TOOLCHAIN", QByteArray());
    box.setEnv("QUORVANE_STUDY_TOOLCHAIN", QByteArray());
    struct Case {
        const char* name;
        QString faulty;   // the third line of the source
        QString expected; // where the cursor must land: just before this text, or the line's end when empty
        QString message;  // a piece of the compiler's complaint
    };
    const Case cases[] = {
        {"a name unknown after letters outside ASCII",
         QString::fromUtf8("const char* kName = \"\u0394\u00e9 \u00fcber\"; int broken = undeclared_thing + 1;"),
         QStringLiteral("undeclared_thing"), QStringLiteral("undeclared_thing")},
        {"a missing semicolon", QStringLiteral("int broken = 1"), QString(), QStringLiteral("expected ';'")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StudyEditorWindow w;
        if (!w.compiler()->toolchainReady())
            GTEST_SKIP() << "no C++ compiler on this machine";
        w.editor()->setPlainText(QString::fromUtf8("#include \"quorvane_study_sdk.h\"\n// \u0394-Studie \u00fcber "
                                                   "\u00abSchlusskurse\u00bb\n") +
                                 c.faulty + QStringLiteral("\nint after = 2;\n"));
        QSignalSpy done(w.compiler(), &studies::StudyCompiler::finished);
        w.onCompileClicked();
        ASSERT_TRUE(done.wait(60000));
        const QString log = w.logView()->toPlainText();
        const QTextCursor at = w.editor()->textCursor();
        EXPECT_EQ(at.blockNumber(), 2) << log.toStdString();
        const int column = c.expected.isEmpty() ? int(c.faulty.size()) : int(c.faulty.indexOf(c.expected));
        EXPECT_EQ(at.positionInBlock(), column) << log.toStdString();
        EXPECT_EQ(w.editor()->errorBlock(), 2);
        EXPECT_TRUE(log.contains(QString::fromUtf8("\u2717 Line 3, column %1: ").arg(column + 1))) << log.toStdString();
        EXPECT_TRUE(log.contains(c.message)) << log.toStdString();
        EXPECT_TRUE(log.endsWith(QString::fromUtf8("\u2717 Build failed.")));
        w.editor()->insertPlainText(QStringLiteral(";"));
        EXPECT_EQ(w.editor()->errorBlock(), -1) << "an edit takes the mark away";
    }
}

// A build loads and is trusted in the same step; when the trust list cannot be written (a folder
// sits where it belongs) the log says the build will be blocked at the next start, as it is.
TEST_F(StudyEditorWindowTest, ABuildWhoseTrustTheListCannotKeepSaysSo) {
    box.setEnv("QUORVANE_FORCE_NO_TOOLCHAIN", QByteArray());
    box.setEnv("QUORVANE_STUDY_TOOLCHAIN", QByteArray());
    StudyEditorWindow w;
    if (!w.compiler()->toolchainReady())
        GTEST_SKIP() << "no C++ compiler on this machine";
    const QString manifest = studies::StudyTrust::instance().manifestPath();
    ASSERT_TRUE(QDir().mkpath(manifest));
    QSignalSpy loaded(&w, &StudyEditorWindow::studyLoaded);
    w.onCompileClicked();
    ASSERT_TRUE(loaded.wait(60000)) << w.logView()->toPlainText().toStdString();
    const QString log = w.logView()->toPlainText();
    EXPECT_TRUE(log.contains(QString::fromUtf8("\u2713 Loaded study 'my_sma'")));
    EXPECT_TRUE(log.contains(QString::fromUtf8("\u2717 The trust list (%1) couldn't be written: this build will be "
                                               "blocked at the next start until it is trusted again.")
                                 .arg(manifest)))
        << log.toStdString();
    const QStringList builds = QDir(box.path("studies/_session")).entryList({QStringLiteral("*.so")}, QDir::Files);
    ASSERT_FALSE(builds.isEmpty());
    studies::StudyTrust::instance().resetForTest();
    studies::StudyTrust::instance().setManifestDir(box.path("appdata"));
    EXPECT_FALSE(studies::StudyTrust::instance().isTrusted(box.path("studies/_session/" + builds.first())));
}

} // namespace
} // namespace quorvane
