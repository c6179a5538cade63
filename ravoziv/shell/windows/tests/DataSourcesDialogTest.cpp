// The data sources page: its width and wrapping, badge colours read from the rendered
// picture, and the results of Close and Escape.
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "WindowPictures.h"
#include "core/Theme.h"
#include "shell/windows/DataSourcesDialog.h"

using namespace quorvane;

namespace {

// Labels come in the order findChildren walks the widget tree, which the tests rely on when they
// index the result. A label without the property reads as an empty string and is left out.
QList<QLabel*> byRole(const QWidget& w, const char* role) {
    QList<QLabel*> out;
    for (QLabel* l : w.findChildren<QLabel*>())
        if (l->property("dsRole").toString() == QLatin1String(role))
            out << l;
    return out;
}

} // namespace

TEST(DataSourcesDialog, StaysNarrowWithWrappedBodiesAndColoursBadgesByFreshness) {
    DataSourcesDialog d;
    EXPECT_EQ(d.objectName(), QStringLiteral("data-sources-dialog"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Data Sources"));
    d.show();
    // Widths, wrapped heights and the picture are only meaningful once the window has been laid
    // out and shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_GE(d.width(), 560);
    EXPECT_LT(d.width(), 800); // the long bodies wrap instead of widening the page

    const QList<QLabel*> titles = byRole(d, "title");
    ASSERT_EQ(titles.size(), 4);
    EXPECT_EQ(titles[0]->text(), QStringLiteral("FUTURES DEPTH"));
    const QList<QLabel*> bodies = byRole(d, "body");
    ASSERT_EQ(bodies.size(), 4);
    for (QLabel* body : bodies) {
        EXPECT_TRUE(body->wordWrap());
        EXPECT_LE(body->width(), d.width());
    }
    // The futures body is long enough that it must take several lines.
    EXPECT_GT(bodies[0]->height(), 2 * bodies[0]->fontMetrics().height());

    const QList<QLabel*> live = byRole(d, "live");
    const QList<QLabel*> delayed = byRole(d, "delayed");
    // Two live and two delayed badges account for the four sources counted above.
    ASSERT_EQ(live.size(), 2);
    ASSERT_EQ(delayed.size(), 2);
    EXPECT_EQ(live[0]->text(), QStringLiteral("LIVE · DIRECT"));
    EXPECT_EQ(delayed[1]->text(), QStringLiteral("CACHED REST"));

    const QImage image = windowtest::grab(d, "data_sources");
    // The picture covers the whole dialog, so a label's own rectangle must first be moved into
    // dialog coordinates.
    const auto rectOf = [&](QLabel* l) { return QRect(l->mapTo(&d, QPoint(0, 0)), l->size()); };
    // The two tolerances differ on purpose. The wide one, 30, lets softened glyph edges count
    // towards the badge's own colour; the narrow one, 12, keeps blended pixels from passing for
    // the other colour, of which none may appear.
    for (QLabel* badge : live) {
        EXPECT_GT(windowtest::countNear(image, rectOf(badge), kLedLive, 30), 5) << badge->text().toStdString();
        EXPECT_EQ(windowtest::countNear(image, rectOf(badge), kTextMuted, 12), 0) << badge->text().toStdString();
    }
    for (QLabel* badge : delayed) {
        EXPECT_GT(windowtest::countNear(image, rectOf(badge), kTextMuted, 30), 5) << badge->text().toStdString();
        EXPECT_EQ(windowtest::countNear(image, rectOf(badge), kLedLive, 12), 0) << badge->text().toStdString();
    }
    EXPECT_GT(windowtest::countNear(image, rectOf(titles[0]), kAccent, 30), 5);
    // The page itself is the card colour.
    EXPECT_GT(windowtest::countNear(image, image.rect(), kBgCard, 2), image.width() * image.height() / 2);
}

// Each half builds its own dialog, so the result of the first cannot carry over into the second.
TEST(DataSourcesDialog, CloseAcceptsAndEscapeRejects) {
    {
        DataSourcesDialog d;
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        // Takes the first push button found, whatever its name; the text check below confirms that
        // it is Close.
        QPushButton* close = d.findChild<QPushButton*>();
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->text(), QStringLiteral("Close"));
        QTest::mouseClick(close, Qt::LeftButton);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_FALSE(d.isVisible());
    }
    {
        DataSourcesDialog d;
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        QTest::keyClick(&d, Qt::Key_Escape);
        // Rejected is also the result a new dialog starts with, so it is the visibility check that
        // shows Escape closed the page.
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_FALSE(d.isVisible());
    }
}
