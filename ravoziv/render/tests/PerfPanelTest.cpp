// Cache rules of the panel base (regeneration only when stale or resized) and the recompute
// timer that runs only while the panel is visible.
#include "render/PerfPanel.h"

#include "PostedAfter.h"

#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "Sandbox.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "render/dense.h"

using namespace quorvane;

namespace {

class SolidPanel : public PerfPanel {
public:
    using PerfPanel::PerfPanel;
    QColor colour = Qt::red;
    int paints = 0;
    QRect lastRect;

protected:
    void paintContent(QPainter& p, const QRect& rect) override {
        ++paints;
        lastRect = rect;
        EXPECT_TRUE(p.testRenderHint(QPainter::Antialiasing));
        EXPECT_TRUE(p.testRenderHint(QPainter::TextAntialiasing));
        p.fillRect(rect, colour);
    }
};

QImage shot(QWidget& w) {
    QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

} // namespace

TEST(PerfPanel, CacheRegeneratesOnlyWhenStaleOrResized) {
    SolidPanel panel;
    panel.resize(100, 80);
    EXPECT_EQ(panel.regenCount(), 0);

    EXPECT_EQ(shot(panel).pixelColor(50, 40), QColor(Qt::red));
    EXPECT_EQ(panel.regenCount(), 1);
    EXPECT_EQ(panel.lastRect, QRect(0, 0, 100, 80));

    // Repaint without change: blit only.
    EXPECT_EQ(shot(panel).pixelColor(50, 40), QColor(Qt::red));
    EXPECT_EQ(panel.regenCount(), 1);

    // Data changed but not marked: the cache is held.
    panel.colour = Qt::blue;
    EXPECT_EQ(shot(panel).pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(panel.regenCount(), 1);

    panel.markContentDirty();
    EXPECT_EQ(shot(panel).pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_EQ(panel.regenCount(), 2);
    shot(panel);
    EXPECT_EQ(panel.regenCount(), 2);

    panel.resize(120, 90);
    const QImage img = shot(panel);
    EXPECT_EQ(panel.regenCount(), 3);
    EXPECT_EQ(panel.lastRect, QRect(0, 0, 120, 90));
    EXPECT_EQ(img.pixelColor(119, 89), QColor(Qt::blue));
    EXPECT_EQ(panel.paints, 3);
}

// A regeneration at the same size draws into the pixels it drew last time: nothing of the last
// picture may show through, and a copy someone kept of that picture keeps it.
TEST(PerfPanel, ARegenerationLeavesNothingOfTheLastPicture) {
    class MovingMark : public PerfPanel {
    public:
        using PerfPanel::PerfPanel;
        int x = 10;

    protected:
        void paintContent(QPainter& p, const QRect&) override { p.fillRect(QRect(x, 10, 10, 10), Qt::green); }
    };
    MovingMark panel;
    panel.resize(100, 40);
    panel.ensureContentCache(1.0);
    const QPixmap kept = panel.contentCache();
    panel.x = 60;
    panel.markContentDirty();
    panel.ensureContentCache(1.0);
    const QImage now = panel.contentCache().toImage();
    EXPECT_EQ(now.pixelColor(65, 15), QColor(Qt::green));
    EXPECT_EQ(now.pixelColor(15, 15).alpha(), 0) << "the mark's old place is clear again";
    const QImage before = kept.toImage();
    EXPECT_EQ(before.pixelColor(15, 15), QColor(Qt::green)) << "a kept copy holds the old picture";
    EXPECT_EQ(before.pixelColor(65, 15).alpha(), 0);
    panel.ensureContentCache(2.0);
    EXPECT_EQ(panel.contentCache().size(), QSize(200, 80));
    EXPECT_EQ(panel.contentCache().toImage().pixelColor(130, 30), QColor(Qt::green));
}

// Bands 18 rows tall, one a shade of its own: at 1.25 or 1.5 times the pixels every other band
// edge falls inside a device pixel that two bands share. A band changed and repainted on its own
// (the damage paint the panel draws by default, the whole paint clipped) leaves the very picture
// a whole paint gives, the shared pixels too; also where the panel says its damage paint covers
// its part opaquely, so that it is not cleared first.
TEST(PerfPanel, ADamagedPartPaintedAtAnyPixelRatioLeavesTheWholePicture) {
    class Bands : public PerfPanel {
    public:
        using PerfPanel::PerfPanel;
        using PerfPanel::setDamagePaintsOpaque;
        int shades[5] = {0, 0, 0, 0, 0};

    protected:
        void paintContent(QPainter& p, const QRect& rect) override {
            p.fillRect(rect, QColor(0x10, 0x14, 0x18));
            for (int band = 0; band < 5; ++band)
                p.fillRect(QRect(4, band * 18, rect.width() - 8, 18), QColor(shades[band], 0x30 + band * 8, 0x60));
        }
    };
    for (const auto& [dpr, opaque] :
         {std::pair{1.0, false}, {1.25, false}, {1.5, false}, {2.0, false}, {1.0, true}, {1.25, true}, {2.0, true}}) {
        SCOPED_TRACE(dpr);
        SCOPED_TRACE(opaque ? "said opaque" : "cleared first");
        Bands panel;
        panel.setDamagePaintsOpaque(opaque);
        panel.resize(120, 90);
        panel.ensureContentCache(dpr);
        for (const int band : {1, 2, 4}) {
            SCOPED_TRACE(band);
            panel.shades[band] += 0x50;
            panel.markContentDamaged(QRect(0, band * 18, panel.width(), 18));
            panel.ensureContentCache(dpr);
            ASSERT_NE(panel.lastRedraw(), QRegion(panel.rect())) << "drawn in part";
            const QImage kept = panel.contentCache().toImage();
            panel.markContentDirty();
            panel.ensureContentCache(dpr);
            EXPECT_TRUE(kept == panel.contentCache().toImage()) << "the part as the whole paint draws it";
        }
    }
}

// A language or theme switch repaints every window: a panel's kept picture was drawn in the
// old language and look (an Arabic desk reads it from the right, a light desk paints it light),
// so it is drawn again whatever its data; with neither changed it is kept.
TEST(PerfPanel, ASwitchOfLanguageOrThemeDrawsTheKeptPictureAgain) {
    testkit::Sandbox sandbox;
    class ReadsTheDesk : public PerfPanel {
    protected:
        void paintContent(QPainter& p, const QRect& rect) override {
            p.fillRect(rect, kBg);
            p.fillRect(dense::readsRightToLeft(p) ? QRect(rect.right() - 9, 0, 10, 10) : QRect(0, 0, 10, 10), kLong);
        }
    };
    const struct {
        const char* name;
        std::function<void()> change;
        std::function<void()> back;
    } cases[] = {
        {"language", [] { setCurrentLocale(QStringLiteral("ar")); }, [] { setCurrentLocale(QStringLiteral("en")); }},
        {"theme", [] { applyTheme(Theme::Light); }, [] { applyTheme(Theme::Dark); }},
    };
    setCurrentLocale(QStringLiteral("en"));
    applyTheme(Theme::Dark);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadsTheDesk panel;
        panel.resize(100, 40);
        const QImage before = shot(panel);
        EXPECT_EQ(shot(panel), before);
        EXPECT_EQ(panel.regenCount(), 1) << "nothing changed: the picture is kept";
        c.change();
        ReadsTheDesk fresh;
        fresh.resize(100, 40);
        const QImage switched = shot(fresh);
        ASSERT_NE(switched, before) << "the switch changes what a panel paints";
        EXPECT_EQ(shot(panel), switched) << "the kept picture is drawn again after the switch";
        EXPECT_EQ(panel.regenCount(), 2);
        c.back();
        EXPECT_EQ(shot(panel), before);
    }
}

TEST(PerfPanel, CacheSizeFollowsDevicePixelRatioAndNeverCollapses) {
    SolidPanel panel;
    panel.resize(100, 80);
    panel.ensureContentCache(2.0);
    EXPECT_EQ(panel.contentCache().size(), QSize(200, 160));
    EXPECT_DOUBLE_EQ(panel.contentCache().devicePixelRatio(), 2.0);
    EXPECT_EQ(panel.contentCache().deviceIndependentSize(), QSizeF(100, 80));
    EXPECT_EQ(panel.lastRect, QRect(0, 0, 100, 80));
    EXPECT_EQ(panel.regenCount(), 1);

    // Same ratio again: fresh. Another ratio: another pixel size, so regenerated.
    panel.ensureContentCache(2.0);
    EXPECT_EQ(panel.regenCount(), 1);
    panel.ensureContentCache(1.0);
    EXPECT_EQ(panel.regenCount(), 2);
    EXPECT_EQ(panel.contentCache().size(), QSize(100, 80));

    SolidPanel empty;
    empty.resize(0, 50);
    empty.ensureContentCache(1.0);
    EXPECT_EQ(empty.contentCache().size(), QSize(1, 50));
    EXPECT_EQ(empty.lastRect, QRect(0, 0, 0, 50));
}

TEST(PerfPanel, RecomputeRunsOnlyWhileVisible) {
    SolidPanel panel;
    panel.resize(50, 50);
    int calls = 0;
    panel.startGatedRecompute(15, [&calls] { ++calls; });
    EXPECT_FALSE(panel.gatedRecomputeActive());
    EXPECT_EQ(calls, 0);

    panel.show();
    EXPECT_TRUE(panel.gatedRecomputeActive());
    EXPECT_EQ(calls, 1); // caught up at once on show

    EXPECT_TRUE(QTest::qWaitFor([&] { return calls >= 3; }, 2000));

    panel.hide();
    EXPECT_FALSE(panel.gatedRecomputeActive());
    const int atHide = calls;
    // The recompute runs only on the gate's timer (stopped, read above: a stopped timer delivers
    // nothing more) or on showing; a call posted before the hide has run by now too.
    ASSERT_TRUE(testkit::ranPostedAfter(&panel));
    EXPECT_EQ(calls, atHide);

    panel.show();
    EXPECT_EQ(calls, atHide + 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls >= atHide + 2; }, 2000));
}

TEST(PerfPanel, RestartOnVisiblePanelReplacesHookAndKeepsOneTimer) {
    SolidPanel panel;
    panel.show();
    int first = 0;
    int second = 0;
    panel.startGatedRecompute(10000, [&first] { ++first; });
    EXPECT_TRUE(panel.gatedRecomputeActive());
    EXPECT_EQ(first, 0); // starting does not run the hook

    panel.startGatedRecompute(10, [&second] { ++second; });
    EXPECT_EQ(panel.findChildren<QTimer*>().size(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return second >= 1; }, 2000));
    EXPECT_EQ(first, 0);
}

TEST(PerfPanel, PanelWithoutRecomputeHasNoTimer) {
    SolidPanel panel;
    panel.show();
    panel.hide();
    panel.show();
    EXPECT_FALSE(panel.gatedRecomputeActive());
    EXPECT_TRUE(panel.findChildren<QTimer*>().isEmpty());
}

namespace {

// A picture where every pixel tells its place, so a cache painted at the wrong offset shows.
class PlacedPanel : public PerfPanel {
public:
    using PerfPanel::PerfPanel;
    QColor mark = Qt::white;
    QRect marked;

protected:
    void paintContent(QPainter& p, const QRect& rect) override {
        for (int y = 0; y < rect.height(); y += 10)
            for (int x = 0; x < rect.width(); x += 10)
                p.fillRect(QRect(x, y, 10, 10), QColor(x * 255 / rect.width(), y * 255 / rect.height(), 128));
        p.drawLine(rect.topLeft(), rect.bottomRight());
        if (!marked.isEmpty())
            p.fillRect(marked, mark);
    }
};

QImage whole(PlacedPanel& twin) {
    QImage img(twin.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    twin.paintContentOnto(p);
    return img;
}

// The part of `panel` the scroll area's viewport shows, as the screen holds it.
QImage onScreen(QScrollArea& area) { return area.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Equal but for the last bit of blending: an anti-aliased edge laid over the background in one
// step or in two rounds differently. A picture shown at the wrong place is off by far more.
bool sameWithinRounding(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 2 || std::abs(qGreen(p) - qGreen(q)) > 2 ||
                std::abs(qBlue(p) - qBlue(q)) > 2)
                return false;
        }
    return true;
}

QImage expectedIn(QScrollArea& area, PlacedPanel& twin) {
    const QPoint origin(area.horizontalScrollBar()->value(), area.verticalScrollBar()->value());
    QImage shown(area.viewport()->size(), QImage::Format_RGB32);
    shown.fill(area.viewport()->palette().color(area.viewport()->backgroundRole()));
    QPainter p(&shown);
    p.drawImage(QPoint(0, 0), whole(twin), QRect(origin, area.viewport()->size()));
    p.end();
    return shown;
}

} // namespace

// A panel larger than its dock sits in the dock's scroll area: its cache holds the part on
// screen, not the rest, and what the screen shows is the panel's picture wherever the trader
// scrolls, after a damage repaint and after a change, as a twin painted whole shows it. A grab of
// the whole panel still gets the whole picture.
TEST(PerfPanel, APanelLargerThanItsDockKeepsOnlyWhatShowsAndShowsItRight) {
    QScrollArea area;
    area.setFrameShape(QFrame::NoFrame);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* panel = new PlacedPanel;
    panel->setMinimumSize(400, 300);
    area.setWidget(panel);
    area.setWidgetResizable(true);
    area.resize(120, 80);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    PlacedPanel twin;
    twin.resize(400, 300);

    struct Step {
        const char* what;
        QPoint scroll;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"first shown", {0, 0}, [] {}},
        {"scrolled right and down", {150, 120}, [] {}},
        {"a damaged square repainted",
         {150, 120},
         [&] {
             panel->marked = twin.marked = QRect(170, 130, 20, 20);
             panel->markContentDamaged(QRegion(panel->marked));
         }},
        {"scrolled to the far corner", {280, 220}, [] {}},
        {"a change of the whole picture",
         {280, 220},
         [&] {
             panel->mark = twin.mark = Qt::black;
             panel->marked = twin.marked = QRect(300, 240, 60, 30);
             panel->markContentDirty();
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        area.horizontalScrollBar()->setValue(step.scroll.x());
        area.verticalScrollBar()->setValue(step.scroll.y());
        step.change();
        const QImage want = expectedIn(area, twin);
        ASSERT_TRUE(QTest::qWaitFor([&] { return sameWithinRounding(onScreen(area), want); }, 5000))
            << "the screen shows the picture";
        EXPECT_EQ(panel->contentCacheArea(), QRect(QPoint(0, 0), QPoint(step.scroll.x() + 119, step.scroll.y() + 79)))
            << "kept from the corner as far as the screen shows, no further";
        EXPECT_EQ(panel->contentCache().size(), panel->contentCacheArea().size());
    }

    QImage backdrop(twin.size(), QImage::Format_RGB32);
    backdrop.fill(panel->palette().color(panel->backgroundRole()));
    QPainter(&backdrop).drawImage(0, 0, whole(twin));
    EXPECT_TRUE(sameWithinRounding(panel->grab().toImage().convertToFormat(QImage::Format_RGB32), backdrop))
        << "a grab of the whole panel";
}

// A panel behind another page holds no picture; brought back, it shows its picture again.
TEST(PerfPanel, AHiddenPanelHoldsNoPictureAndShowsItAgainWhenBack) {
    QStackedWidget pages;
    auto* panel = new PlacedPanel;
    auto* other = new QWidget;
    pages.addWidget(panel);
    pages.addWidget(other);
    pages.resize(160, 100);
    pages.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pages));
    PlacedPanel twin;
    twin.resize(panel->size());
    QImage want(panel->size(), QImage::Format_RGB32);
    want.fill(panel->palette().color(panel->backgroundRole()));
    QPainter(&want).drawImage(0, 0, whole(twin));
    const auto shows = [&] {
        return sameWithinRounding(panel->grab().toImage().convertToFormat(QImage::Format_RGB32), want);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->contentCache().isNull(); }, 5000));
    EXPECT_TRUE(shows());

    pages.setCurrentWidget(other);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isVisible(); }, 5000));
    EXPECT_TRUE(panel->contentCache().isNull()) << "nobody sees it: no picture kept";

    const int regens = panel->regenCount();
    pages.setCurrentWidget(panel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->regenCount() > regens; }, 5000)) << "painted anew";
    EXPECT_TRUE(shows());
    EXPECT_EQ(panel->contentCacheArea(), panel->rect());
}
