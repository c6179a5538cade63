// The application's sheet while the window is built: off for the build, and what comes back is
// the sheet as last set, by the start-up's own step or a theme switch meanwhile, never the one
// the hold took.
#include <QApplication>
#include <QMainWindow>
#include <QScopeGuard>
#include <QStyle>

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <optional>

#include "shell/StyleSheetHold.h"

namespace quorvane {
namespace {

TEST(StyleSheetHold, PutsBackTheSheetAsLastSetAndOnlyOnce) {
    const QString before = qApp->styleSheet();
    const auto restore = qScopeGuard([&] { qApp->setStyleSheet(before); });
    const QString dark = QStringLiteral("QLabel { color: #a0a5aa; }");
    const QString light = QStringLiteral("QLabel { color: #202428; }");
    struct Case {
        const char* name;
        QString atStart;
        std::optional<QString> setWhileHeld;
        QString after;
    };
    const Case cases[] = {
        {"nothing set meanwhile", dark, std::nullopt, dark},
        {"the start-up sets the stored sheet", QString(), light, light},
        {"a theme switch meanwhile", dark, light, light},
        {"no sheet at all", QString(), std::nullopt, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qApp->setStyleSheet(c.atStart);
        {
            const StyleSheetHold hold;
            EXPECT_TRUE(StyleSheetHold::holding());
            EXPECT_TRUE(qApp->styleSheet().isEmpty()) << "built under the plain style";
            {
                const StyleSheetHold inner;
                EXPECT_TRUE(qApp->styleSheet().isEmpty());
            }
            EXPECT_TRUE(qApp->styleSheet().isEmpty()) << "an inner hold puts nothing back";
            if (c.setWhileHeld)
                StyleSheetHold::setApplicationSheet(*c.setWhileHeld);
            EXPECT_TRUE(qApp->styleSheet().isEmpty());
            EXPECT_EQ(StyleSheetHold::applicationSheet(), c.after);
        }
        EXPECT_FALSE(StyleSheetHold::holding());
        EXPECT_EQ(qApp->styleSheet(), c.after);
    }
}

TEST(StyleSheetHold, TurnedOffItLeavesTheSheetOn) {
    const QString before = qApp->styleSheet();
    const auto restore = qScopeGuard([&] {
        StyleSheetHold::setHoldingWhileBuilding(true);
        qApp->setStyleSheet(before);
    });
    const QString dark = QStringLiteral("QLabel { color: #a0a5aa; }");
    qApp->setStyleSheet(dark);
    StyleSheetHold::setHoldingWhileBuilding(false);
    const StyleSheetHold hold;
    EXPECT_FALSE(StyleSheetHold::holding());
    EXPECT_EQ(qApp->styleSheet(), dark);
    StyleSheetHold::setApplicationSheet(QString());
    EXPECT_TRUE(qApp->styleSheet().isEmpty()) << "set at once when nothing holds it";
}

// The main window is made under the sheet (its frame asks the style for its metrics), the hold
// takes the sheet off and puts it back while the window is built, the window is styled and
// later closed for good; the next change of the application's sheet must not reach it. The
// window lives in a buffer of the test's own, wiped when it is gone, so a window left in the
// sheet's caches is read as a null object every time rather than as whatever the heap holds.
TEST(StyleSheetHold, AWindowBuiltThroughAHoldIsForgottenByTheSheetWhenItGoes) {
    const QString before = qApp->styleSheet();
    const auto restore = qScopeGuard([&] { qApp->setStyleSheet(before); });
    qApp->setStyleSheet(QStringLiteral("QMainWindow { background: #101214; }"));
    alignas(QMainWindow) unsigned char room[sizeof(QMainWindow)];
    auto* window = new (room) QMainWindow;
    {
        const StyleSheetHold hold;
        EXPECT_TRUE(qApp->styleSheet().isEmpty());
    }
    window->ensurePolished();
    EXPECT_GT(window->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, window), -1);
    window->~QMainWindow();
    std::memset(room, 0, sizeof room);
    qApp->setStyleSheet(QStringLiteral("QMainWindow { background: #202428; }"));
    EXPECT_EQ(qApp->styleSheet(), QStringLiteral("QMainWindow { background: #202428; }"));
}

} // namespace
} // namespace quorvane
