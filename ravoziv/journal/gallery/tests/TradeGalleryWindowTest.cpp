// The trade gallery over a real journal file: tiles of the captures on disk, the period,
// result, symbol and tag chips clicked as a trader clicks them, the footer's missing count,
// the attach flow with its questions answered, the lightbox's arrows, scrolling, the
// thumbnail cache, and the painted grid by pixels in both themes.
#include "journal/gallery/CaptureLightbox.h"
#include "journal/gallery/TradeGalleryWindow.h"
#include "journal/tests/JournalTestKit.h"

#include "LocalZone.h"
#include "LocaleScope.h"
#include "PaintedCaptionFit.h"
#include "TraderLook.h"
#include "core/Theme.h"
#include "core/Translation.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace quorvane;
using namespace quorvane::journaltest;

namespace {

int colourDistance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

void saveShot(const QImage& image, const QString& name) {
    const QString dir = qEnvironmentVariable("QUORVANE_GALLERY_SHOT_DIR");
    if (!dir.isEmpty())
        image.save(QDir(dir).filePath(name));
}

class GalleryTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings().remove(QStringLiteral("ui/hide_trade_mode_labels"));
        gallery = std::make_unique<TradeGalleryWindow>(nullptr, w.store.get());
        gallery->resize(900, 600);
    }
    void TearDown() override {
        gallery.reset();
        QSettings().remove(QStringLiteral("ui/hide_trade_mode_labels"));
        applyTheme(Theme::Dark);
    }

    // A picture on disk in one colour.
    QString image(const QString& name, const QColor& colour, QSize size = QSize(320, 180), const char* format = "PNG") {
        QImage img(size, QImage::Format_RGB32);
        img.fill(colour);
        const QString path = w.box.path(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(img.save(path, format)) << name.toStdString();
        return path;
    }
    // A closed round trip opened at `openMs` with these captures; returns its id.
    qint64 trip(const char* symbol, qint64 openMs, double exitMove, const QStringList& shots,
                const char* account = "LIVE", int qty = 1) {
        const bool ok = w.fill(symbol, "BUY", qty, 100, openMs, account) &&
                        w.fill(symbol, "SELL", qty, 100 + exitMove, openMs + 60000, account);
        EXPECT_TRUE(ok);
        qint64 id = 0;
        for (const RoundTripTrade& t : w.closed())
            if (t.openMs == openMs && t.account == QLatin1String(account))
                id = t.id;
        EXPECT_GT(id, 0);
        if (!shots.isEmpty())
            EXPECT_TRUE(w.store->setBlackBox(id, shots, QStringLiteral("{}")));
        return id;
    }
    int chipIndex(int kind, const QString& text) {
        gallery->refreshNow();
        for (int i = 0; i < gallery->chips().size(); ++i)
            if (gallery->chips().at(i).kind == kind && gallery->chips().at(i).text == text)
                return i;
        return -1;
    }
    void click(int kind, const QString& text) {
        const int i = chipIndex(kind, text);
        ASSERT_GE(i, 0) << text.toStdString();
        QTest::mouseClick(gallery.get(), Qt::LeftButton, {}, gallery->chips().at(i).rect.center());
        gallery->refreshNow();
    }
    void clickTag(int tagId) {
        gallery->refreshNow();
        for (const TradeGalleryWindow::Chip& c : gallery->chips())
            if (c.kind == TradeGalleryWindow::Chip::Tag && c.value == tagId) {
                QTest::mouseClick(gallery.get(), Qt::LeftButton, {}, c.rect.center());
                gallery->refreshNow();
                return;
            }
        ADD_FAILURE() << "no chip for tag " << tagId;
    }
    QList<qint64> tileTrades() const {
        QList<qint64> ids;
        for (const TradeGalleryWindow::Tile& t : gallery->tiles())
            if (!ids.contains(t.tradeId))
                ids << t.tradeId;
        return ids;
    }

    StoreWorld w;
    std::unique_ptr<TradeGalleryWindow> gallery;
};

using Chip = TradeGalleryWindow::Chip;

} // namespace

TEST_F(GalleryTest, ChipsFilterByPeriodResultSymbolAndTag) {
    // TODAY is the desk's day: from New York's midnight on the exchange clock.
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 startOfToday = journaltest::newYorkAt(journaltest::newYorkToday()).toMSecsSinceEpoch();
    const qint64 today = startOfToday + (now.toMSecsSinceEpoch() - startOfToday) / 2;
    const qint64 day = 86400000;
    const qint64 a = trip("ES", today, 2, {image("a1.png", Qt::red), image("a2.png", Qt::green)});
    const qint64 b =
        trip("NQ", today - 3 * day, -3,
             {image("b1.png", Qt::blue), w.box.path(QStringLiteral("gone.png")), image("b3.png", Qt::cyan)});
    const qint64 c = trip("CL", today - 20 * day, 1, {image("c1.png", Qt::yellow)});
    const qint64 d = trip("es", today - 100 * day, 0, {image("d1.png", Qt::gray)});
    trip("ES", today - 60000 * 5, 4, {image("sim.png", Qt::white)}, "SIM");
    trip("AAPL", today - 60000 * 9, 4, {});
    const int breakout = w.store->createTag(QStringLiteral("Breakout"), JournalTag::Setup, 4, 1);
    const int chop = w.store->createTag(QStringLiteral("Chop"), JournalTag::Context, 6, 0);
    ASSERT_TRUE(w.store->toggleTag(c, breakout));
    ASSERT_TRUE(w.store->toggleTag(d, chop));

    gallery->refreshNow();
    EXPECT_EQ(gallery->range(), 3);
    EXPECT_EQ(gallery->result(), 0);
    EXPECT_EQ(gallery->tiles().size(), 6) << "two, two of three on disk, one and one; SIM never";
    EXPECT_EQ(gallery->tradeCount(), 4);
    EXPECT_EQ(gallery->missingCount(), 1);
    EXPECT_EQ(gallery->symbols(), (QStringList{"CL", "ES", "NQ"}))
        << "the first spelling of ES stays; AAPL has no capture";
    EXPECT_EQ(gallery->footerText(), QStringLiteral("click a tile for the full capture · SIM excluded · 1 capture "
                                                    "recorded but missing from disk"));
    QList<QPair<int, int>> marks;
    for (const TradeGalleryWindow::Tile& t : gallery->tiles())
        if (t.tradeId == b)
            marks.append({t.shotIndex, t.shotCount});
    EXPECT_EQ(marks, (QList<QPair<int, int>>{{1, 2}, {2, 2}}));

    struct RangeCase {
        const char* chip;
        QList<qint64> trades;
        QStringList symbols;
    };
    const RangeCase ranges[] = {{"TODAY", {a}, {"ES"}},
                                {"7D", {a, b}, {"ES", "NQ"}},
                                {"30D", {a, b, c}, {"CL", "ES", "NQ"}},
                                {"ALL", {a, b, c, d}, {"CL", "ES", "NQ"}}};
    for (const RangeCase& r : ranges) {
        click(Chip::Range, QString::fromLatin1(r.chip));
        QList<qint64> got = tileTrades();
        std::sort(got.begin(), got.end());
        QList<qint64> want = r.trades;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << r.chip;
        EXPECT_EQ(gallery->symbols(), r.symbols) << r.chip;
    }

    // WINS hides the loser and the flat trade but keeps their symbols and tags as chips.
    click(Chip::Result, QStringLiteral("WINS"));
    QList<qint64> wins = tileTrades();
    std::sort(wins.begin(), wins.end());
    EXPECT_EQ(wins, (QList<qint64>{std::min(a, c), std::max(a, c)}));
    EXPECT_EQ(gallery->symbols(), (QStringList{"CL", "ES", "NQ"}));
    EXPECT_EQ(gallery->tagIds().size(), 2);
    click(Chip::Symbol, QStringLiteral("NQ"));
    EXPECT_TRUE(gallery->tiles().isEmpty());
    EXPECT_EQ(gallery->emptyText(), QStringLiteral("No captures in this filter."));
    EXPECT_EQ(gallery->symbols(), (QStringList{"CL", "ES", "NQ"})) << "the symbol row offers the whole period";
    EXPECT_TRUE(gallery->chips().at(chipIndex(Chip::Symbol, QStringLiteral("NQ"))).active);
    click(Chip::Result, QStringLiteral("LOSSES"));
    EXPECT_EQ(tileTrades(), QList<qint64>{b});
    click(Chip::Result, QStringLiteral("ALL"));
    click(Chip::Symbol, QStringLiteral("ES"));
    EXPECT_EQ(tileTrades().size(), 2) << "ES and es are one symbol";
    click(Chip::Symbol, QStringLiteral("ALL"));
    EXPECT_EQ(tileTrades().size(), 4);

    // Two tags: trades carrying either.
    clickTag(breakout);
    EXPECT_EQ(tileTrades(), QList<qint64>{c});
    clickTag(chop);
    QList<qint64> tagged = tileTrades();
    std::sort(tagged.begin(), tagged.end());
    EXPECT_EQ(tagged, (QList<qint64>{std::min(c, d), std::max(c, d)}));
    clickTag(breakout);
    clickTag(chop);
    EXPECT_EQ(tileTrades().size(), 4);

    // Hidden trade-mode labels: no "SIM excluded", money masked.
    QSettings().setValue(QStringLiteral("ui/hide_trade_mode_labels"), true);
    EXPECT_EQ(gallery->footerText(),
              QStringLiteral("click a tile for the full capture · 1 capture recorded but missing from disk"));
}

TEST_F(GalleryTest, EmptyGridsSayWhyAndANarrowGalleryWrapsBeforeAttach) {
    gallery->refreshNow();
    EXPECT_TRUE(gallery->tiles().isEmpty());
    EXPECT_TRUE(gallery->emptyText().startsWith(QStringLiteral("No captures yet.\nThe chart is grabbed when a live")));
    EXPECT_EQ(gallery->footerText(), QStringLiteral("SIM excluded"));
    for (const char* range : {"TODAY", "7D", "30D"}) {
        click(Chip::Range, QString::fromLatin1(range));
        EXPECT_EQ(gallery->emptyText(), QStringLiteral("No captures in this filter.")) << range;
    }
    // Wide: one row; narrow: the first row wraps before the room kept for ATTACH…, which stays up.
    const int wide = chipIndex(Chip::Result, QStringLiteral("LOSSES"));
    EXPECT_EQ(gallery->chips().at(wide).rect.y(), 26);
    for (const int width : {612, 420, 260}) {
        gallery->setMinimumSize(0, 0); // narrower than a docked gallery can be, to reach the wrap
        gallery->resize(width, 420);
        const int attach = chipIndex(Chip::Attach, QStringLiteral("ATTACH…"));
        EXPECT_EQ(gallery->chips().at(attach).rect.y(), 26) << width;
        int below = 0;
        for (const Chip& c : gallery->chips()) {
            if (c.kind != Chip::Attach && c.rect.y() == 26)
                EXPECT_LE(c.rect.right(), gallery->width() - 24 - (gallery->chips().at(attach).rect.width() - 14))
                    << width << c.text.toStdString();
            below += c.rect.y() > 26;
        }
        EXPECT_EQ(below > 0, width < 612) << width;
    }
}

TEST_F(GalleryTest, AttachFilesAnImageAgainstTheChosenTradeAndRefusesText) {
    const qint64 base = QDateTime::currentMSecsSinceEpoch() - 3600000;
    const qint64 first = trip("ES", base, 1, {});
    const qint64 twin = trip("ES", base, 1, {}, "LIVE2"); // same close, symbol, side and result
    QStringList offered;
    QString answer;
    QString file;
    QStringList alerts;
    gallery->setAsks(TradeGalleryWindow::Asks{
        [&](QWidget*) { return file; },
        [&](QWidget*, const QStringList& labels, bool* ok) {
            offered = labels;
            *ok = !answer.isEmpty();
            return answer;
        },
        [&](QWidget*, const QString& title, const QString& text) { alerts << title + QLatin1Char('|') + text; }});

    // Cancelled at the file: nothing asked further, nothing filed.
    gallery->attachCapture();
    EXPECT_TRUE(offered.isEmpty());
    ASSERT_EQ(offered.size(), 0);

    file = image("shot.JPG", Qt::magenta, QSize(64, 48), "JPG");
    gallery->attachCapture(); // the trade list cancelled
    ASSERT_EQ(offered.size(), 2);
    // Twins are told apart by the id of the second listed.
    const bool twinSecond = offered.at(1).endsWith(QStringLiteral("  ·%1").arg(twin));
    const qint64 second = twinSecond ? twin : first;
    EXPECT_EQ(offered.at(1), offered.at(0) + QStringLiteral("  ·%1").arg(second));
    const qint64 chosen = twinSecond ? first : twin;
    RoundTripTrade t;
    ASSERT_TRUE(w.store->trade(chosen, &t));
    EXPECT_TRUE(t.screenshots.isEmpty());

    answer = offered.at(0);
    gallery->attachCapture();
    gallery->attachCapture();
    ASSERT_TRUE(w.store->trade(chosen, &t));
    ASSERT_EQ(t.screenshots.size(), 2);
    EXPECT_TRUE(t.screenshots.at(0).endsWith(QStringLiteral("attach_%1_1.jpg").arg(chosen)));
    EXPECT_TRUE(t.screenshots.at(1).endsWith(QStringLiteral("attach_%1_2.jpg").arg(chosen)));
    gallery->refreshNow();
    ASSERT_EQ(gallery->tiles().size(), 2);
    EXPECT_EQ(gallery->tiles().at(1).path, t.screenshots.at(1));
    EXPECT_TRUE(alerts.isEmpty());

    file = w.box.writeFile(QStringLiteral("notes.txt"), "not an image");
    gallery->attachCapture();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.at(0),
              QStringLiteral("Attach Capture|That image could not be filed. It has to be a readable image "
                             "file, and the journal folder has to be writable."));
    ASSERT_TRUE(w.store->trade(chosen, &t));
    EXPECT_EQ(t.screenshots.size(), 2);

    // With LOSSES chosen there is no candidate at all.
    click(Chip::Result, QStringLiteral("LOSSES"));
    gallery->attachCapture();
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_EQ(alerts.at(1),
              QStringLiteral("Attach Capture|No closed trades in this filter to attach to. Widen the range "
                             "or clear the filters and try again."));
}

TEST_F(GalleryTest, AFiledImageScrollsToItsRow) {
    const qint64 base = QDateTime::currentMSecsSinceEpoch() - 86400000;
    QStringList shots;
    for (int i = 0; i < 5; ++i)
        shots << image(QStringLiteral("s%1.png").arg(i), Qt::darkGreen, QSize(32, 18));
    QList<qint64> ids;
    for (int i = 0; i < 6; ++i)
        ids << trip("ES", base + i * 120000, 1, shots);
    gallery->refreshNow();
    ASSERT_EQ(gallery->tiles().size(), 30);
    gallery->setAsks(
        TradeGalleryWindow::Asks{[&](QWidget*) { return image(QStringLiteral("new.png"), Qt::red, QSize(32, 18)); },
                                 [&](QWidget*, const QStringList& labels, bool* ok) {
                                     *ok = true;
                                     return labels.last();
                                 },
                                 [&](QWidget*, const QString&, const QString&) {}});
    gallery->attachCapture();
    gallery->refreshNow();
    int at = -1;
    for (int i = 0; i < gallery->tiles().size(); ++i)
        if (gallery->tiles().at(i).path.contains(QStringLiteral("attach_")))
            at = i;
    ASSERT_GE(at, 0);
    const int columns = (gallery->width() - 6) / 202;
    const int rows = int(gallery->tiles().size() + columns - 1) / columns;
    const int header = gallery->tileRect(0).top() + gallery->scrollOffset() - 28;
    const int maxScroll = rows * 144 + 21 - std::max(gallery->height() - 1 - header - 21, 15);
    EXPECT_EQ(gallery->scrollOffset(), std::min(at / columns * 144, maxScroll)) << "its row, or the scroll's end";
    EXPECT_GT(gallery->scrollOffset(), 0);
}

TEST_F(GalleryTest, WheelArrowsAndEndsScrollWithinTheGrid) {
    const qint64 base = QDateTime::currentMSecsSinceEpoch() - 86400000;
    QStringList shots;
    for (int i = 0; i < 8; ++i)
        shots << image(QStringLiteral("k%1.png").arg(i), Qt::darkBlue, QSize(32, 18));
    for (int i = 0; i < 4; ++i)
        trip("ES", base + i * 120000, 1, shots);
    gallery->show();
    gallery->refreshNow();
    ASSERT_EQ(gallery->tiles().size(), 32); // 4 columns at 900 pixels: 8 rows
    const int content = 8 * 144 + 21;
    const int header = gallery->tileRect(0).top() - 28;
    const int visible = std::max(gallery->height() - 1 - header - 21, 15);
    const int maxScroll = content - visible;
    auto wheel = [&](int dy) {
        QWheelEvent e(QPointF(300, 300), gallery->mapToGlobal(QPointF(300, 300)), QPoint(), QPoint(0, dy), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(gallery.get(), &e);
    };
    wheel(-120);
    EXPECT_EQ(gallery->scrollOffset(), 216);
    wheel(0);
    EXPECT_EQ(gallery->scrollOffset(), 216) << "no vertical delta, no move";
    QTest::keyClick(gallery.get(), Qt::Key_Up);
    EXPECT_EQ(gallery->scrollOffset(), 72);
    QTest::keyClick(gallery.get(), Qt::Key_Up);
    EXPECT_EQ(gallery->scrollOffset(), 0) << "never above the first row";
    QTest::keyClick(gallery.get(), Qt::Key_Down);
    EXPECT_EQ(gallery->scrollOffset(), 144);
    QTest::keyClick(gallery.get(), Qt::Key_End);
    EXPECT_EQ(gallery->scrollOffset(), maxScroll) << "never past the last row";
    wheel(-120);
    EXPECT_EQ(gallery->scrollOffset(), maxScroll);
    QTest::keyClick(gallery.get(), Qt::Key_Home);
    EXPECT_EQ(gallery->scrollOffset(), 0);
    wheel(120);
    EXPECT_EQ(gallery->scrollOffset(), 0);
    QTest::keyClick(gallery.get(), Qt::Key_PageDown);
    EXPECT_EQ(gallery->scrollOffset(), std::min(maxScroll, std::max(visible, 291) - 153));
}

TEST_F(GalleryTest, TheLightboxStepsThroughCapturesWithTheArrowKeys) {
    const QList<QPair<QString, QString>> items = {{image("l1.png", Qt::red), QStringLiteral("one")},
                                                  {image("l2.png", Qt::green), QStringLiteral("two")},
                                                  {image("l3.png", Qt::blue), QStringLiteral("three")}};
    CaptureLightbox box(nullptr, items, 2);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Capture"));
    EXPECT_EQ(box.index(), 2);
    EXPECT_EQ(box.counterText(), QStringLiteral("3 / 3  ← →"));
    QTest::keyClick(&box, Qt::Key_Right);
    EXPECT_EQ(box.index(), 0) << "right from the last wraps to the first";
    EXPECT_EQ(box.pixmap().toImage().pixelColor(5, 5), QColor(Qt::red));
    QTest::keyClick(&box, Qt::Key_Left);
    EXPECT_EQ(box.index(), 2);
    EXPECT_EQ(box.pixmap().toImage().pixelColor(5, 5), QColor(Qt::blue));
    CaptureLightbox capped(nullptr, items, 9);
    EXPECT_EQ(capped.index(), 2);
    CaptureLightbox one(nullptr, {items.first()}, -4);
    EXPECT_EQ(one.index(), 0);
    QTest::keyClick(&one, Qt::Key_Right);
    EXPECT_EQ(one.index(), 0);
    EXPECT_TRUE(one.counterText().isEmpty());

    // A capture that will not decode says so in the picture.
    CaptureLightbox bad(nullptr, {{w.box.writeFile(QStringLiteral("bad.png"), "garbage"), QStringLiteral("x")}}, 0);
    bad.resize(640, 420);
    EXPECT_TRUE(bad.pixmap().isNull());
    const QImage shot = bad.grab().toImage();
    EXPECT_EQ(shot.pixelColor(8, 8), kBgChart);

    // A click on a tile opens the lightbox modally on that capture; a click closes it.
    const qint64 base = QDateTime::currentMSecsSinceEpoch() - 3600000;
    trip("ES", base, 1, {items.at(0).first, items.at(1).first, items.at(2).first});
    gallery->show();
    gallery->refreshNow();
    int seen = -1;
    int afterRight = -1;
    QString caption;
    QTimer::singleShot(0, [&] {
        auto* open = qobject_cast<CaptureLightbox*>(QApplication::activeModalWidget());
        if (!open)
            return;
        seen = open->index();
        afterRight = (QTest::keyClick(open, Qt::Key_Right), open->index());
        QTest::mouseClick(open, Qt::LeftButton, {}, QPoint(20, 20));
    });
    QTest::mouseClick(gallery.get(), Qt::LeftButton, {}, gallery->tileRect(1).center());
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(afterRight, 2);
    EXPECT_TRUE(gallery->findChildren<CaptureLightbox*>().isEmpty()) << "destroyed when it returns";
}

// The whole desk of six 4K screens (11520 × 4320, 199 MB decoded, more than the image reader
// takes whole) captured in one picture is a picture like any other: its tile shows it and the
// lightbox opens on it, in either format a capture is saved in.
TEST_F(GalleryTest, ACaptureOfSixScreensShowsItsPictureOnItsTileAndInTheLightbox) {
    const QColor left(230, 0, 230), right(0, 200, 200);
    const qint64 base = QDateTime::currentMSecsSinceEpoch() - 3600000;
    int n = 0;
    for (const char* format : {"PNG", "JPG"}) {
        SCOPED_TRACE(format);
        QImage img(11520, 4320, QImage::Format_RGB32);
        img.fill(left);
        for (int y = 0; y < img.height(); ++y)
            std::fill_n(reinterpret_cast<QRgb*>(img.scanLine(y)) + 5760, 5760, right.rgb());
        const QString path = w.box.path(QStringLiteral("desk/capture.%1").arg(QString::fromLatin1(format).toLower()));
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(img.save(path, format));
        img = QImage();
        trip("ES", base + 120000 * n++, 2, {path});
        gallery->refreshNow();
        ASSERT_FALSE(gallery->tiles().isEmpty());
        ASSERT_EQ(gallery->tiles().first().path, path);
        QImage shot(gallery->size(), QImage::Format_ARGB32_Premultiplied);
        gallery->render(&shot);
        const QRect tile = gallery->tileRect(0);
        const int middle = (tile.left() + tile.right()) / 2, row = tile.top() + 6 + 52;
        EXPECT_LT(colourDistance(shot.pixelColor(middle - 45, row), left), 12) << "the picture, not 'will not decode'";
        EXPECT_LT(colourDistance(shot.pixelColor(middle + 45, row), right), 12);

        CaptureLightbox box(nullptr, {{path, QStringLiteral("capture")}}, 0);
        ASSERT_FALSE(box.pixmap().isNull()) << "not 'capture is on disk but will not decode'";
        const QImage shown = box.pixmap().toImage();
        EXPECT_NEAR(double(shown.width()) / shown.height(), 8.0 / 3.0, 0.01);
        EXPECT_LT(colourDistance(shown.pixelColor(8, shown.height() / 2), left), 12);
        EXPECT_LT(colourDistance(shown.pixelColor(shown.width() - 8, shown.height() / 2), right), 12);
    }
}

TEST_F(GalleryTest, TheThumbnailCacheKeepsTheNewestTwoHundredForty) {
    const qint64 base = QDateTime::currentMSecsSinceEpoch() - 86400000;
    QStringList shots;
    for (int i = 0; i < 241; ++i)
        shots << image(QStringLiteral("t/%1.png").arg(i), QColor::fromHsv(i, 200, 200), QSize(24, 16));
    trip("ES", base, 1, shots);
    gallery->resize(900, 62 * 144 + 200); // every tile painted at once
    gallery->refreshNow();
    ASSERT_EQ(gallery->tiles().size(), 241);
    QImage canvas(gallery->size(), QImage::Format_ARGB32_Premultiplied);
    gallery->render(&canvas);
    EXPECT_EQ(gallery->thumbDecodes(), 241);
    EXPECT_FALSE(gallery->thumbCached(shots.first())) << "the 241st dropped the first";
    EXPECT_TRUE(gallery->thumbCached(shots.at(1)));
    EXPECT_TRUE(gallery->thumbCached(shots.last()));
    gallery->resize(900, 600);
    gallery->render(&canvas);
    EXPECT_GT(gallery->thumbDecodes(), 241) << "scrolled back, the first is decoded again";
    EXPECT_TRUE(gallery->thumbCached(shots.first()));
}

TEST_F(GalleryTest, TheGridByPixelsInBothThemes) {
    const qint64 base = QDateTime::currentMSecsSinceEpoch() - 3600000;
    trip("ES", base, 4, {image("win.png", QColor(230, 0, 230))});
    trip("NQ", base + 120000, -2, {image("loss.png", QColor(0, 200, 200))});
    trip("CL", base + 240000, 0, {w.box.writeFile(QStringLiteral("broken.png"), "not a picture")});
    for (const Theme theme : {Theme::Dark, Theme::Light}) {
        applyTheme(theme);
        gallery->update();
        QImage shot(gallery->size(), QImage::Format_ARGB32_Premultiplied);
        gallery->render(&shot);
        saveShot(shot, theme == Theme::Dark ? QStringLiteral("trade_gallery_dark.png")
                                            : QStringLiteral("trade_gallery_light.png"));
        ASSERT_EQ(gallery->tiles().size(), 3);
        // Newest first in the store's order: CL (flat, broken), NQ (loss), ES (win).
        int win = -1, loss = -1, broken = -1;
        for (int i = 0; i < 3; ++i) {
            const QString s = gallery->tiles().at(i).symbol;
            (s == QLatin1String("ES") ? win : s == QLatin1String("NQ") ? loss : broken) = i;
        }
        const QRect wr = gallery->tileRect(win), lr = gallery->tileRect(loss), br = gallery->tileRect(broken);
        const int wc = (wr.left() + wr.right()) / 2, lc = (lr.left() + lr.right()) / 2;
        EXPECT_EQ(shot.pixelColor(wc + 40, wr.top() + 3), kLong) << "a win's bar runs right of the centre";
        EXPECT_EQ(shot.pixelColor(wc - 40, wr.top() + 3), kBgInput);
        // The bar's length is the result against the largest on screen, of half the tile less one.
        const double ratio = std::abs(gallery->tiles().at(loss).net / gallery->tiles().at(win).net);
        ASSERT_LT(ratio, 1);
        const int length = int(std::lround(97 * ratio));
        ASSERT_GT(length, 6);
        EXPECT_EQ(shot.pixelColor(lc - length / 2, lr.top() + 3), kShort);
        EXPECT_EQ(shot.pixelColor(lc - length, lr.top() + 3), kShort);
        EXPECT_EQ(shot.pixelColor(lc - length - 1, lr.top() + 3), kBgInput);
        EXPECT_EQ(shot.pixelColor(wc + 97 - 1, wr.top() + 3), kLong) << "the largest fills its half";
        EXPECT_EQ(shot.pixelColor(lc + 20, lr.top() + 3), kBgInput);
        EXPECT_EQ(shot.pixelColor(wc, wr.top() + 3), kBorderStrong) << "the centre line";
        EXPECT_LT(colourDistance(shot.pixelColor(wc, wr.top() + 6 + 52), QColor(230, 0, 230)), 12) << "the thumbnail";
        EXPECT_LT(colourDistance(shot.pixelColor(lc, lr.top() + 6 + 52), QColor(0, 200, 200)), 12);
        EXPECT_EQ(shot.pixelColor(br.left() + 3, br.top() + 10), kBgChart) << "a capture that will not decode";
        EXPECT_EQ(shot.pixelColor(br.left(), br.top() + 60), kBorder) << "the outline";
        EXPECT_EQ(shot.pixelColor(gallery->width() - 30, gallery->tileRect(0).bottom() + 40), kBg);
    }
}

// An Arabic desk reads the gallery from the right: the newest capture's tile at the top right,
// each row of chips from the right edge (its caption rightmost, ATTACH… at the left), and a
// click picks the chip under it where it is painted.
TEST_F(GalleryTest, AnArabicDeskReadsTheGridAndTheChipsFromTheRight) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    const qint64 base = QDateTime::currentMSecsSinceEpoch() - 3600000;
    trip("ES", base, 4, {image("win.png", QColor(230, 0, 230))});
    trip("NQ", base + 120000, -2, {image("loss.png", QColor(0, 200, 200))});
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        const testkit::TraderLook look;
        gallery = std::make_unique<TradeGalleryWindow>(nullptr, w.store.get());
        gallery->resize(900, 600);
        gallery->refreshNow();
        ASSERT_EQ(gallery->tiles().size(), 2);
        const double middle = gallery->width() / 2.0;
        // Newest first: NQ's loss, then ES's win.
        const QRect newest = gallery->tileRect(0), older = gallery->tileRect(1);
        EXPECT_EQ(newest.center().x() > older.center().x(), arabic);
        EXPECT_EQ(newest.center().x() > middle, arabic);
        QImage shot(gallery->size(), QImage::Format_ARGB32_Premultiplied);
        gallery->render(&shot);
        EXPECT_LT(colourDistance(shot.pixelColor(newest.center().x(), newest.top() + 58), QColor(0, 200, 200)), 12)
            << "the newest thumbnail where its tile stands";
        EXPECT_LT(colourDistance(shot.pixelColor(older.center().x(), older.top() + 58), QColor(230, 0, 230)), 12);
        // Each result bar grows from its tile's middle the way the desk reads: the win's to the
        // right in English and to the left in Arabic, the loss's the other way.
        const auto bar = [&](const QRect& tile, int side) {
            return shot.pixelColor(tile.center().x() + side * 12, tile.top() + 3);
        };
        EXPECT_LT(colourDistance(bar(older, arabic ? -1 : 1), kLong), 12) << "the win's bar";
        EXPECT_LT(colourDistance(bar(newest, arabic ? 1 : -1), kShort), 12) << "the loss's bar";
        const int range = chipIndex(Chip::Caption, tr_("RANGE")), attach = chipIndex(Chip::Attach, tr_("ATTACH…"));
        ASSERT_GE(range, 0);
        ASSERT_GE(attach, 0);
        EXPECT_EQ(gallery->chips().at(range).rect.center().x() > middle, arabic);
        EXPECT_EQ(gallery->chips().at(attach).rect.center().x() < middle, arabic);
        click(Chip::Result, tr_("WINS"));
        EXPECT_EQ(gallery->result(), 1);
        ASSERT_EQ(gallery->tiles().size(), 1);
        EXPECT_EQ(gallery->tiles().first().symbol, QStringLiteral("ES"));
    }
}

// A tile stamps its trade on the desk's clock, as the blotter does: a Tokyo machine stamped a
// trade New York closed at 09:46 at 23:46, the machine's own hour.
TEST_F(GalleryTest, ATileStampsItsTradeOnTheDesksClockInEveryMachineZone) {
    const qint64 open = journaltest::newYorkAt(QDate(2040, 1, 9), QTime(9, 45)).toMSecsSinceEpoch();
    trip("ES", open, 2, {image("t.png", Qt::red)});
    for (const char* zone : {"Asia/Tokyo", "Pacific/Auckland", "UTC"}) {
        SCOPED_TRACE(zone);
        const testkit::LocalZone machine(zone);
        gallery = std::make_unique<TradeGalleryWindow>(nullptr, w.store.get());
        gallery->resize(900, 600);
        gallery->refreshNow();
        ASSERT_EQ(gallery->tiles().size(), 1);
        QStringList texts;
        for (const testkit::PaintedRun& run : testkit::paintedPage(gallery.get()).runs)
            texts << run.text;
        EXPECT_TRUE(texts.contains(QStringLiteral("01-09 09:46"))) << texts.join(" | ").toStdString();
    }
}
