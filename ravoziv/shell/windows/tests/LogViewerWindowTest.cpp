// The log viewer against a real "ravoziv.log" written and rotated by the logging core in a
// sandbox: the opening tail, both filters, colours, clearing, rotation, scrolling and a file
// that does not exist yet.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <gtest/gtest.h>

#include "Sandbox.h"
#include "WindowPictures.h"
#include "core/Logging.h"
#include "shell/windows/LogViewerWindow.h"

using namespace quorvane;
using quorvane::testkit::Sandbox;

namespace {

// Gives each test its own sandbox and the means to drive a LogViewerWindow without waiting for its
// one-second timer. A test writes through the real logger, calls tick() to make the window read,
// then compares shownLines(), the count and the status label. Gtest builds a new fixture object
// for each test and destroys it after TearDown(), so logging is shut down while the sandbox still
// exists.
class LogViewerWindowTest : public ::testing::Test {
protected:
    void TearDown() override { shutdownLogging(); }
    // Calls the slot through the meta-object by its name, so renaming onTick compiles and has to
    // be repeated here by hand. The direct connection runs it before invokeMethod returns, which
    // lets a test check the view on the next line.
    static void tick(LogViewerWindow& w) { QMetaObject::invokeMethod(&w, "onTick", Qt::DirectConnection); }
    static QStringList shownLines(const LogViewerWindow& w) {
        // Splitting an empty text would give one empty string; dropping empty parts makes a
        // cleared view count as zero lines.
        return w.view()->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Reads the foreground of the first text fragment in the first block that contains the text,
    // so the text should occur in one line. Without a match it returns an invalid QColor, which
    // equals none of the expected colours.
    static QColor colourOfLineContaining(const LogViewerWindow& w, const QString& text) {
        for (QTextBlock b = w.view()->document()->begin(); b.isValid(); b = b.next())
            if (b.text().contains(text))
                return b.begin().fragment().charFormat().foreground().color();
        return {};
    }
    // A file from an earlier run just under the rotation size, in whole lines.
    static void writeAlmostFullLog(const QString& path) {
        // The logger has not run yet when this is called, so the log folder may not exist and
        // opening the file would fail.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray line = QByteArray(99, 'o') + '\n';
        // Each line is 100 bytes with its newline. 10 MiB / 100 gives 104857 in whole numbers,
        // less 4 is 104853 lines or 10485300 bytes, which leaves 460 bytes below 10 MiB.
        f.write(line.repeated(10 * 1024 * 1024 / 100 - 4));
    }
    Sandbox sandbox;
};

// A message long enough to push the almost full file past the rotation size.
const std::string kPastTheLimit = [] {
    // 150 times 4 characters make 600 bytes, more than the 460 that writeAlmostFullLog() leaves
    // free. Shortening this or leaving more room there would stop the rotation both rotation tests
    // depend on.
    std::string padding;
    for (int i = 0; i < 150; ++i)
        padding += "pad ";
    return padding;
}();

} // namespace

TEST_F(LogViewerWindowTest, OpensOnTheLastFiveHundredLinesAndTicksEverySecond) {
    initLogging();
    for (int i = 0; i < 1200; ++i)
        logFormatted(LogLevel::Info, "Test: line {}", i);
    // The viewer and the logger each work out the path, so both are held to the same place; if
    // they differed, the window would tail a file nobody writes.
    EXPECT_EQ(LogViewerWindow::logFilePath(),
              QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/logs/ravoziv.log");
    EXPECT_EQ(QString::fromStdString(logFilePath()), LogViewerWindow::logFilePath());

    LogViewerWindow w;
    EXPECT_GE(w.minimumWidth(), 740);
    EXPECT_EQ(w.shownLineCount(), 500);
    EXPECT_EQ(w.statusLabel()->text(), QStringLiteral("500 lines · tailing"));
    const QStringList lines = shownLines(w);
    ASSERT_EQ(lines.size(), 500);
    EXPECT_TRUE(lines.last().endsWith("Test: line 1199"));
    EXPECT_TRUE(lines.first().endsWith("Test: line 700"));
    EXPECT_TRUE(w.refreshTimer()->isActive());
    EXPECT_EQ(w.refreshTimer()->interval(), 1000);
    EXPECT_EQ(w.severityBox()->count(), 4);
    EXPECT_EQ(w.severityBox()->itemText(2), QStringLiteral("WARN+"));

    // A new line arrives on the next tick, in the grey of a plain INFO line.
    logFormatted(LogLevel::Info, "Test: fresh");
    tick(w);
    EXPECT_TRUE(shownLines(w).last().endsWith("Test: fresh"));
    // The window is already full, so the new line pushes out the oldest. The block count is
    // checked as well, because the document itself has to shrink and not just the reported number.
    EXPECT_EQ(w.shownLineCount(), 500);
    EXPECT_EQ(w.view()->document()->blockCount(), 500);
    EXPECT_EQ(colourOfLineContaining(w, "Test: fresh"), QColor("#C8CCD2"));
}

TEST_F(LogViewerWindowTest, SeverityAndSearchFiltersRereadTheWholeFile) {
    initLogging();
    logFormatted(LogLevel::Info, "Test: calm morning");
    logFormatted(LogLevel::Warn, "Test: slow feed");
    logFormatted(LogLevel::Error, "Test: lost SYMBOL map");
    logFormatted(LogLevel::Debug, "Test: hidden by the level");
    LogViewerWindow w;

    // On a closed combo box each Down moves the selection by one, so two presses go from index 0
    // to 2.
    QTest::keyClick(w.severityBox(), Qt::Key_Down); // INFO+
    QTest::keyClick(w.severityBox(), Qt::Key_Down); // WARN+
    ASSERT_EQ(w.severityBox()->currentIndex(), 2);
    QStringList lines = shownLines(w);
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].endsWith("Test: slow feed"));
    EXPECT_EQ(colourOfLineContaining(w, "slow feed"), QColor("#FF6B35"));
    EXPECT_EQ(colourOfLineContaining(w, "SYMBOL map"), QColor("#EF4444"));
    EXPECT_EQ(w.statusLabel()->text(), QStringLiteral("2 lines · tailing"));

    // Blanks only filter nothing; the search ignores case.
    w.severityBox()->setCurrentIndex(0);
    // Counted from the view instead of written as a number, because the logger adds an opening
    // line of its own.
    const int all = int(shownLines(w).size());
    QTest::keyClicks(w.searchField(), "   ");
    EXPECT_EQ(shownLines(w).size(), all);
    // keyClicks() types onto what is there, so the three blanks have to go before the next search.
    w.searchField()->clear();
    QTest::keyClicks(w.searchField(), "symbol");
    lines = shownLines(w);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith("Test: lost SYMBOL map"));

    // Nothing matches: the view is empty and the count says so.
    QTest::keyClicks(w.searchField(), "zzz");
    // The keys were added to the earlier search, so the filter is now "symbolzzz".
    EXPECT_TRUE(shownLines(w).isEmpty());
    EXPECT_EQ(w.statusLabel()->text(), QStringLiteral("0 lines · tailing"));
}

TEST_F(LogViewerWindowTest, ClearViewKeepsTheOffsetAndMarkupIsShownLiterally) {
    initLogging();
    logFormatted(LogLevel::Info, "Test: before clear");
    LogViewerWindow w;
    QTest::mouseClick(w.clearButton(), Qt::LeftButton);
    EXPECT_TRUE(shownLines(w).isEmpty());
    EXPECT_EQ(w.statusLabel()->text(), QStringLiteral("0 lines · tailing"));
    // The file still holds the line from before the clear. A clear that also reset the read
    // position would bring it back on this tick.
    tick(w);
    EXPECT_TRUE(shownLines(w).isEmpty());

    logFormatted(LogLevel::Info, "Test: a<b & c>d <b>bold</b> &amp;");
    tick(w);
    const QStringList lines = shownLines(w);
    ASSERT_EQ(lines.size(), 1);
    // Had the view taken the line as HTML, the bold tags would be gone and the entity would read
    // as a plain ampersand.
    EXPECT_TRUE(lines[0].endsWith("Test: a<b & c>d <b>bold</b> &amp;")) << lines[0].toStdString();
    EXPECT_EQ(w.shownLineCount(), 1);
    EXPECT_EQ(w.statusLabel()->text(), QStringLiteral("1 line · tailing"));
}

TEST_F(LogViewerWindowTest, ARotationByTheLoggerClearsAndRefillsFromTheNewFile) {
    const QString path = LogViewerWindow::logFilePath();
    // Must come before initLogging(), so that the logger finds a nearly full file and the viewer
    // then opens on it with a full 500 lines.
    writeAlmostFullLog(path);
    initLogging();
    LogViewerWindow w;
    ASSERT_EQ(w.shownLineCount(), 500);
    logFormatted(LogLevel::Warn, "Test: rotated {}", kPastTheLimit); // pushes the file past the limit
    ASSERT_TRUE(QFileInfo::exists(path + ".1"));
    // The long message alone is over 600 bytes, so a size under 1024 shows that the live file was
    // started afresh and holds little besides it.
    ASSERT_LT(QFileInfo(path).size(), 1024);
    tick(w);
    const QStringList lines = shownLines(w);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_LE(lines.size(), 3) << lines.join('\n').left(300).toStdString();
    // The filler lines are made of this letter alone, so any one of them left over from the old
    // file would be found here.
    EXPECT_FALSE(w.view()->toPlainText().contains("ooo"));
    EXPECT_TRUE(lines.last().contains("Test: rotated pad pad")) << lines.last().left(200).toStdString();
    EXPECT_EQ(w.shownLineCount(), lines.size());
}

// Lines the logger wrote in the second before it rotated went into the older generation
// before the viewer's next read: they are shown with the new file's, not skipped.
TEST_F(LogViewerWindowTest, LinesWrittenJustBeforeARotationAreShownWithTheNewFile) {
    const QString path = LogViewerWindow::logFilePath();
    writeAlmostFullLog(path);
    initLogging();
    LogViewerWindow w;
    ASSERT_EQ(w.shownLineCount(), 500);
    // This line and the next have to fit, together with the logger's opening line, in the 460
    // bytes left. Longer texts would rotate the file earlier and change what the older generation
    // holds.
    logFormatted(LogLevel::Error, "Test: order rejected just before the rotation");
    logFormatted(LogLevel::Info, "Test: second line before it");
    logFormatted(LogLevel::Warn, "Test: rotated {}", kPastTheLimit);
    ASSERT_TRUE(QFileInfo::exists(path + ".1"));
    ASSERT_LT(QFileInfo(path).size(), 1024);
    tick(w);
    const QStringList lines = shownLines(w);
    // Exactly three: the filler and the logger's opening line were read when the window opened and
    // must not come again. The two unread lines of the older generation come first, then the one
    // in the new file, which keeps them in the order written.
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').left(400).toStdString();
    EXPECT_TRUE(lines[0].contains("ERROR Test: order rejected just before the rotation"));
    EXPECT_TRUE(lines[1].contains("Test: second line before it"));
    EXPECT_TRUE(lines[2].contains("Test: rotated pad pad"));
    EXPECT_EQ(colourOfLineContaining(w, QStringLiteral("order rejected")), QColor(QStringLiteral("#EF4444")));
    EXPECT_EQ(w.shownLineCount(), 3);

    // The filters read the live file only, as before.
    w.findChild<QLineEdit*>()->setText(QStringLiteral("rotated"));
    EXPECT_EQ(shownLines(w).size(), 1);
}

TEST_F(LogViewerWindowTest, FollowsTheTailOnlyWhileAtTheBottom) {
    initLogging();
    // 300 lines keep the view below its limit of 500 throughout the test. At the limit old lines
    // would drop off the top, the scroll range would stop growing and the check against the
    // earlier maximum would fail.
    for (int i = 0; i < 300; ++i)
        logFormatted(LogLevel::Info, "Test: filler {}", i);
    LogViewerWindow w;
    w.resize(760, 400);
    w.show();
    // The scroll range depends on the laid-out height, so the window has to be really shown; with
    // nothing to scroll the checks below would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QScrollBar* bar = w.view()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());

    bar->setValue(10);
    logFormatted(LogLevel::Info, "Test: while scrolled up");
    tick(w);
    EXPECT_EQ(bar->value(), 10);

    bar->setValue(bar->maximum());
    // Taken after the previous tick, so that the growth measured below comes from the five new
    // lines alone.
    const int before = bar->maximum();
    for (int i = 0; i < 5; ++i)
        logFormatted(LogLevel::Info, "Test: at the bottom {}", i);
    tick(w);
    EXPECT_GT(bar->maximum(), before);
    EXPECT_EQ(bar->value(), bar->maximum());
    windowtest::grab(w, "log_viewer");
}

TEST_F(LogViewerWindowTest, AMissingFileShowsNothingAndIsRetriedOnEveryTick) {
    ASSERT_FALSE(QFileInfo::exists(LogViewerWindow::logFilePath()));
    LogViewerWindow w;
    EXPECT_TRUE(shownLines(w).isEmpty());
    EXPECT_EQ(w.statusLabel()->text(), QStringLiteral("0 lines · tailing"));
    tick(w);
    EXPECT_TRUE(shownLines(w).isEmpty());

    initLogging();
    logFormatted(LogLevel::Warn, "Test: now it exists");
    tick(w);
    const QStringList lines = shownLines(w);
    // The logger's opening line was written before ours, so seeing both shows that reading began
    // at the start of the file and that the earlier failed reads moved nothing forward.
    ASSERT_EQ(lines.size(), 2); // the logger's own opening line, then ours
    EXPECT_TRUE(lines[0].contains("logging initialized"));
    EXPECT_TRUE(lines[1].endsWith("Test: now it exists"));
}
