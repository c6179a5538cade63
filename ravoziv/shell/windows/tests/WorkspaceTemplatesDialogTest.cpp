// The templates dialog: five blank tiles on a fresh installation, the callbacks of Apply and a
// double click, Cancel and close without one, and a stored capture drawn after reopening.
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

#include "Sandbox.h"
#include "WindowPictures.h"
#include "core/Theme.h"
#include "shell/windows/WorkspaceTemplatesDialog.h"
#include "shell/windows/wireframe.h"

using namespace quorvane;
using quorvane::testkit::Sandbox;
using Template = WorkspaceTemplatesDialog::Template;

namespace {

// The row must exist, because item() returns null past the end of the list. The picture is read
// back from the row's icon, so the pixel counts below judge what the list really shows rather than
// a separate rendering.
QImage tile(const WorkspaceTemplatesDialog& d, int row) {
    return d.list()->item(row)->icon().pixmap(QSize(96, 54)).toImage();
}

// Looks a button up by its standard role, because its label may differ: the Ok button reads
// "Apply" here.
QPushButton* button(const WorkspaceTemplatesDialog& d, QDialogButtonBox::StandardButton which) {
    return d.findChild<QDialogButtonBox*>()->button(which);
}

} // namespace

TEST(WorkspaceTemplatesDialog, FreshInstallationShowsFiveBlankTilesWithScalperSelected) {
    Sandbox sandbox;
    WorkspaceTemplatesDialog d({});
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Apply Workspace Template"));
    EXPECT_GE(d.minimumWidth(), 640);
    // Asserted rather than expected, since the lines below dereference the items of rows 0 to 4.
    ASSERT_EQ(d.list()->count(), 5);
    EXPECT_EQ(d.list()->currentRow(), 0);
    EXPECT_TRUE(d.list()->item(0)->text().startsWith("Scalper\nChart + DOM"));
    EXPECT_TRUE(d.list()->item(3)->text().startsWith("Macro Research\n"));
    EXPECT_EQ(d.list()->item(2)->foreground().color(), QColor("#E0479E"));
    EXPECT_EQ(d.list()->iconSize(), QSize(96, 54));
    EXPECT_EQ(button(d, QDialogButtonBox::Ok)->text(), QStringLiteral("Apply"));
    // A blank tile is only background and a border-coloured frame. The two accent colours are used
    // for area outlines alone, so finding neither means that no layout was drawn.
    for (int row = 0; row < 5; ++row) {
        const QImage image = tile(d, row);
        // A null image has no pixels, so the two counts below would prove nothing about it.
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(windowtest::countNear(image, image.rect(), kAccent, 0), 0) << row;
        EXPECT_EQ(windowtest::countNear(image, image.rect(), kAccentDim, 0), 0) << row;
    }
    d.resize(700, 560);
    windowtest::grab(d, "workspace_templates");
}

TEST(WorkspaceTemplatesDialog, ApplyAndDoubleClickCallBackAndCancelDoesNot) {
    // Starts empty so that the first comparison cannot pass on a default value. Both variables
    // live across the blocks below, and the expected count runs on: 1 after Apply, 2 after the
    // double click, and still 2 after Cancel and close.
    std::optional<Template> chosen;
    int calls = 0;
    const auto callback = [&](Template t) {
        chosen = t;
        ++calls;
    };
    {
        WorkspaceTemplatesDialog d(callback);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        QTest::mouseClick(button(d, QDialogButtonBox::Ok), Qt::LeftButton);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(chosen, Template::Scalper);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    {
        WorkspaceTemplatesDialog d(callback);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        QListWidget* list = d.list();
        const QRect rect = list->visualItemRect(list->item(3));
        // visualItemRect() answers in viewport coordinates, so the clicks go to the viewport and
        // not to the list. The single click must not call back: the pair together adds exactly one
        // call.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(chosen, Template::MacroResearch);
        EXPECT_FALSE(d.isVisible());
    }
    {
        WorkspaceTemplatesDialog d(callback);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        QTest::mouseClick(button(d, QDialogButtonBox::Cancel), Qt::LeftButton);
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
    {
        WorkspaceTemplatesDialog d(callback);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        // Closing a visible QDialog goes through reject(), which gives the same result as Cancel.
        d.close();
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
    EXPECT_EQ(calls, 2);
    {
        // No callback: Apply only closes.
        WorkspaceTemplatesDialog d({});
        d.show();
        QTest::mouseClick(button(d, QDialogButtonBox::Ok), Qt::LeftButton);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
}

TEST(WorkspaceTemplatesDialog, AStoredCaptureIsDrawnAfterReopening) {
    Sandbox sandbox;
    // Compressed on purpose, so the state takes the inflating route of parseDockState and not the
    // plain XML one. Sizes "3 1" give the chart and dom area three quarters of the width, which
    // makes it the largest box, drawn in kAccent; the news area gets the last quarter in
    // kAccentDim.
    const QByteArray state = qCompress(
        "<?xml version=\"1.0\"?><QtAdvancedDockingSystem Version=\"1\"><Container Floating=\"0\">"
        "<Splitter Orientation=\"|\"><Area><Widget Name=\"chart\" Closed=\"0\"/><Widget Name=\"dom\" Closed=\"0\"/>"
        "</Area><Area><Widget Name=\"news\" Closed=\"0\"/></Area><Sizes>3 1</Sizes></Splitter></Container>"
        "</QtAdvancedDockingSystem>");
    wireframe::storeCapturedBlob(wireframe::templateCaptureId(Template::OptionsTrader), state);
    WorkspaceTemplatesDialog d({});
    // The template's value serves both as the row here and as the index of its capture id above,
    // so the two orders must agree.
    const QImage drawn = tile(d, Template::OptionsTrader);
    EXPECT_GT(windowtest::countNear(drawn, drawn.rect(), kAccent, 0), 50);
    EXPECT_GT(windowtest::countNear(drawn, drawn.rect(), kAccentDim, 0), 20);
    // Quant has no capture, so its tile shows that a stored state reaches its own template only.
    const QImage blank = tile(d, Template::Quant);
    EXPECT_EQ(windowtest::countNear(blank, blank.rect(), kAccent, 0), 0);
}

// Opened as the Workspace menu opens it, at the size it picks for itself: every template's row
// stands whole in the list, none behind a scroll (it opened on about two and a half rows).
TEST(WorkspaceTemplatesDialog, OpensShowingEveryTemplateWhole) {
    Sandbox sandbox;
    WorkspaceTemplatesDialog d({});
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QListWidget* list = d.list();
    const int shown = list->viewport()->height();
    for (int row = 0; row < list->count(); ++row) {
        const QRect rect = list->visualItemRect(list->item(row));
        // QRect::bottom() is the last pixel row inside the rectangle, hence the strict comparison:
        // in a viewport 300 high, a row from 240 to 299 is whole.
        EXPECT_TRUE(rect.top() >= 0 && rect.bottom() < shown)
            << "row " << row << " at " << rect.top() << " to " << rect.bottom() << " of a list " << shown << " high";
    }
    EXPECT_FALSE(list->verticalScrollBar()->isVisible());
    windowtest::grab(d, "workspace_templates_opened");
}
