// A caption's room beside its text survives a change of the application's style sheet (a theme
// switch, the sheet put on after the desk is built) at any width the bar squeezed it to; a plain
// label loses it once it stands narrower than its margins.
#include <QApplication>
#include <QLabel>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include "shell/PaddedLabel.h"

namespace quorvane {
namespace {

TEST(PaddedLabel, KeepsItsRoomThroughASheetChangeAtEveryWidth) {
    const QString before = qApp->styleSheet();
    const auto restore = qScopeGuard([&] { qApp->setStyleSheet(before); });
    struct Case {
        int width;
        bool plainLabelKeepsIt; // how a bare QLabel fares, to show the case bites
    };
    const Case cases[] = {{100, true}, {14, true}, {13, false}, {4, false}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        PaddedLabel padded(QStringLiteral("FEED"));
        padded.setPadding(3, 10);
        QLabel plain(QStringLiteral("FEED"));
        plain.setContentsMargins(3, 0, 10, 0);
        padded.resize(c.width, 16);
        plain.resize(c.width, 16);
        qApp->setStyleSheet(QStringLiteral("QLabel { color: #a0a5aa; }"));
        qApp->setStyleSheet(QString());
        EXPECT_EQ(padded.contentsMargins(), QMargins(3, 0, 10, 0));
        EXPECT_EQ(plain.contentsMargins() == QMargins(3, 0, 10, 0), c.plainLabelKeepsIt);
    }
}

} // namespace
} // namespace quorvane
