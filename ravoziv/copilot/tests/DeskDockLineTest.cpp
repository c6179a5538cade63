// The automated desk's notices in the co-pilot dock's transcript: each log line of the desk
// stands there as a plain time-stamped "Desk: " line, as a line from the ship (no "> " of the
// trader's), in the order the desk said them.
#include "CopilotKit.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <cstdlib>

#include "trading/autodesk/AutoDeskWiring.h"

using namespace quorvane;
using namespace quorvane::copilotkit;

namespace {

class DeskDockLineTest : public CopilotFixture {};

TEST_F(DeskDockLineTest, TheDesksLogLinesReachTheCopilotDock) {
    makeWindow();
    window->openPanel(QStringLiteral("voice"));
    auto* log = window->findChild<QTextBrowser*>(QStringLiteral("ship-dock-log"));
    ASSERT_NE(log, nullptr);
    AutoDesk& desk = ensureAutoDesk(*window);
    // The transcript shows each line as the trader reads it; the English goes to the log file.
    emit desk.logLine(QStringLiteral("armed ES in English"), QStringLiteral("armed ES for the session"));
    emit desk.logLine(QStringLiteral("long 1 ES at 5010.25: flip reclaimed"),
                      QStringLiteral("long 1 ES at 5010.25: flip reclaimed"));

    QStringList desks;
    for (const QString& line : log->toPlainText().split(QLatin1Char('\n')))
        if (line.contains(QLatin1String("Desk:")))
            desks << line;
    ASSERT_EQ(desks.size(), 2) << log->toPlainText().toStdString();
    const QRegularExpression stamped(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\s+Desk: (.*)$"));
    const QRegularExpressionMatch first = stamped.match(desks.at(0));
    ASSERT_TRUE(first.hasMatch()) << desks.at(0).toStdString();
    EXPECT_EQ(first.captured(1), QStringLiteral("armed ES for the session"));
    EXPECT_TRUE(desks.at(1).endsWith(QLatin1String("Desk: long 1 ES at 5010.25: flip reclaimed")));
    for (const QString& line : desks)
        EXPECT_FALSE(line.contains(QLatin1String("> "))) << "a plain line, not the trader's";

    // The lines stand drawn against the dock's card.
    const QString shots = qEnvironmentVariable("QUORVANE_CHAT_SHOT_DIR", sandbox.path("shots"));
    QDir().mkpath(shots);
    for (int i = 0; i < 8; ++i)
        QApplication::processEvents();
    const QImage img = log->grab().toImage().convertToFormat(QImage::Format_RGB32);
    img.save(shots + QStringLiteral("/copilot-dock-desk-lines.png"));
    const int card = QColor(img.pixel(img.width() - 2, img.height() - 2)).lightness();
    int ink = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ink += std::abs(QColor(img.pixel(x, y)).lightness() - card) > 40 ? 1 : 0;
    EXPECT_GT(ink, 300);
}

} // namespace
