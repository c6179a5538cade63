// Layout sketches from saved dock states: real dock-manager blobs (XML and compressed) and
// hand-written documents read into boxes, the painted picture, the cache and the stored
// captures. Blobs from outside that are oversized or malformed give the empty picture.
#include <QLabel>
#include <QDir>
#include <QMainWindow>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>

#include <cstring>

#include "Sandbox.h"
#include "WindowPictures.h"
#include "core/Theme.h"
#include "shell/windows/wireframe.h"

using namespace quorvane;
using quorvane::testkit::Sandbox;
namespace wf = quorvane::wireframe;

namespace {

// Wraps a body in the root element the dock manager writes. Containers stays at 1 even for bodies
// that hold two, and those cases still expect a layout, so reading must not lean on that count.
QByteArray doc(const char* body, const char* version = "1") {
    return QByteArray("<?xml version=\"1.0\"?>\n<QtAdvancedDockingSystem Version=\"") + version +
           "\" UserVersion=\"0\" Containers=\"1\">" + body + "</QtAdvancedDockingSystem>\n";
}

// An area with its open widgets first and its closed ones after. Tabs counts both kinds: area(0,
// 2) says two tabs but has nothing open, which is the closed area that leaves a gap.
QByteArray area(int open, int closed = 0) {
    QByteArray out = "<Area Tabs=\"" + QByteArray::number(open + closed) + "\">";
    for (int i = 0; i < open; ++i)
        out += "<Widget Name=\"o" + QByteArray::number(i) + "\" Closed=\"0\"/>";
    for (int i = 0; i < closed; ++i)
        out += "<Widget Name=\"c" + QByteArray::number(i) + "\" Closed=\"1\"/>";
    return out + "</Area>";
}

// Compresses the payload, then overwrites the length in front of it. qCompress begins its output
// with the unpacked size as four bytes, highest first, so a hint of 100 becomes 00 00 00 64
// whatever the payload's real size is. The zlib stream behind it is left as it was.
QByteArray qCompressLike(const QByteArray& payload, quint32 hint) {
    QByteArray blob = qCompress(payload, 9);
    blob[0] = char(hint >> 24);
    blob[1] = char(hint >> 16);
    blob[2] = char(hint >> 8);
    blob[3] = char(hint);
    return blob;
}

// Keeps the boxes in the order they were read, because the table compares them with the expected
// ones index by index.
std::vector<QRectF> rects(const wf::LayoutSpec& spec) {
    std::vector<QRectF> out;
    for (const wf::AreaBox& b : spec.boxes)
        out.push_back(b.rect);
    return out;
}

// Shares such as 1/3 are not exact in floating point, so the sides are compared with a small
// absolute margin, which also works where a coordinate is 0.
bool near(const QRectF& a, const QRectF& b) {
    return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9 && std::abs(a.width() - b.width()) < 1e-9 &&
           std::abs(a.height() - b.height()) < 1e-9;
}

// A dock manager on a real main window, its docks placed by the calls given.
struct Docks {
    QMainWindow window;
    ads::CDockManager* manager;
    // The manager is a child of the window, which deletes it, so nothing here frees it. The window
    // is declared first because the manager's constructor needs it.
    Docks() : manager(new ads::CDockManager(&window)) { window.resize(1000, 600); }
    ads::CDockWidget* dock(const QString& name) {
        auto* d = new ads::CDockWidget(name);
        d->setWidget(new QLabel(name));
        return d;
    }
    // Saves the present layout as plain XML or compressed. The flags belong to the class and not
    // to one manager, so the old set is kept and put back; otherwise the choice would carry over
    // to later saves and other tests.
    QByteArray save(bool compressed) const {
        const auto before = ads::CDockManager::configFlags();
        ads::CDockManager::setConfigFlag(ads::CDockManager::XmlCompressionEnabled, compressed);
        const QByteArray blob = manager->saveState();
        ads::CDockManager::setConfigFlags(before);
        return blob;
    }
};

} // namespace

TEST(Wireframe, RealDockManagerStatesInBothForms) {
    Docks d;
    ads::CDockAreaWidget* centre = d.manager->addDockWidget(ads::CenterDockWidgetArea, d.dock("chart"));
    d.manager->addDockWidgetTab(ads::CenterDockWidgetArea, d.dock("dom"));
    // Placing a dock in the centre of an existing area adds a tab to it instead of splitting it.
    // With the two docks before it this makes one area of three tabs, hence a single box over the
    // whole unit square.
    d.manager->addDockWidget(ads::CenterDockWidgetArea, d.dock("ts"), centre);
    {
        const QByteArray xml = d.save(false);
        const QByteArray packed = d.save(true);
        // These two checks make sure the blobs really differ in form, so that the loop below reads
        // both the plain and the compressed kind.
        ASSERT_TRUE(xml.startsWith("<?xml")) << xml.left(40).constData();
        ASSERT_FALSE(packed.startsWith("<?xml"));
        for (const QByteArray& blob : {xml, packed}) {
            const wf::LayoutSpec spec = wf::parseDockState(blob);
            ASSERT_TRUE(spec.valid);
            ASSERT_EQ(spec.boxes.size(), 1);
            EXPECT_TRUE(near(spec.boxes[0].rect, QRectF(0, 0, 1, 1)));
            EXPECT_EQ(spec.boxes[0].widgetCount, 3);
        }
    }

    // A right column, a bottom strip, a floating window and a closed dock.
    d.manager->addDockWidget(ads::RightDockWidgetArea, d.dock("watch"));
    d.manager->addDockWidget(ads::BottomDockWidgetArea, d.dock("news"));
    d.manager->addDockWidgetFloating(d.dock("floater"));
    ads::CDockWidget* gone = d.dock("gone");
    d.manager->addDockWidget(ads::LeftDockWidgetArea, gone);
    // Closing the view after the dock has been placed keeps its area in the saved state, so the
    // reader meets a closed area instead of none.
    gone->toggleView(false);
    for (bool compressed : {false, true}) {
        const QByteArray blob = d.save(compressed);
        const wf::LayoutSpec spec = wf::parseDockState(blob);
        ASSERT_TRUE(spec.valid);
        ASSERT_EQ(spec.boxes.size(), 3) << blob.constData(); // no floater, no closed area
        // Boxes are fractions of the whole, so areas that do not overlap cannot add up to more
        // than 1. Here the gap of the closed column keeps the sum below it.
        double total = 0;
        for (const wf::AreaBox& b : spec.boxes) {
            EXPECT_TRUE(QRectF(0, 0, 1, 1).adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(b.rect));
            total += b.rect.width() * b.rect.height();
        }
        EXPECT_LE(total, 1.0 + 1e-9);
        // Boxes are indexed by their place in the saved document: the centre area with its three
        // tabs is first and the bottom strip last.
        EXPECT_EQ(spec.boxes[0].widgetCount, 3);
        // The closed left column keeps its share as a gap; the bottom strip spans the width
        // of the centre and right areas above it.
        const QRectF bottom = spec.boxes.last().rect;
        // The closed dock was added last on the left, so its column runs the full height and the
        // bottom strip starts to the right of it too. The loop at the end checks that no other box
        // reaches into that gap.
        EXPECT_GT(bottom.left(), 0.0);
        EXPECT_NEAR(bottom.right(), 1.0, 1e-9);
        EXPECT_NEAR(bottom.bottom(), 1.0, 1e-9);
        EXPECT_GT(bottom.top(), 0.0);
        EXPECT_NEAR(bottom.width(), spec.boxes[0].rect.width() + spec.boxes[1].rect.width(), 1e-9);
        for (const wf::AreaBox& b : spec.boxes)
            EXPECT_GE(b.rect.left(), bottom.left() - 1e-9);
    }
}

TEST(Wireframe, HandWrittenDocuments) {
    // Sizes 300 and 100 add up to 400, so the shares are 0.75 and 0.25. Several cases reuse this
    // splitter, and version 0 applies the same shares from top to bottom.
    const QByteArray side =
        "<Splitter Orientation=\"|\" Count=\"2\">" + area(1) + area(2) + "<Sizes>300 100</Sizes></Splitter>";
    struct Case {
        const char* label;
        QByteArray blob;
        std::vector<QRectF> expected; // empty: no usable layout
    };
    // Shares are worked out per splitter. With "-50 1 x 3" the sizes count as 0, 1, 0 and 3, so
    // the second area gets 1/4, the fourth 3/4, and the two of no width give no box. Two sizes for
    // three children are set aside and each child gets 1/3. A splitter without sizes also divides
    // equally. The uncompressed case passes its length, 28, because its text starts with zero
    // bytes and would otherwise end at once.
    const Case cases[] = {
        {"one area, three tabs", doc("<Container Floating=\"0\">" + area(3) + "</Container>"), {QRectF(0, 0, 1, 1)}},
        {"300 and 100 side by side",
         doc("<Container Floating=\"0\">" + side + "</Container>"),
         {QRectF(0, 0, 0.75, 1), QRectF(0.75, 0, 0.25, 1)}},
        {"sizes all zero share equally",
         doc("<Container Floating=\"0\"><Splitter Orientation=\"-\">" + area(1) + area(1) +
             "<Sizes>0 0</Sizes></Splitter></Container>"),
         {QRectF(0, 0, 1, 0.5), QRectF(0, 0.5, 1, 0.5)}},
        {"two sizes for three children share equally",
         doc("<Container Floating=\"0\"><Splitter Orientation=\"|\">" + area(1) + area(1) + area(1) +
             "<Sizes>10 20</Sizes></Splitter></Container>"),
         {QRectF(0, 0, 1.0 / 3, 1), QRectF(1.0 / 3, 0, 1.0 / 3, 1), QRectF(2.0 / 3, 0, 1.0 / 3, 1)}},
        {"negative and unreadable sizes count as zero",
         doc("<Container Floating=\"0\"><Splitter Orientation=\"|\">" + area(1) + area(1) + area(1) + area(1) +
             "<Sizes>-50 1 x 3</Sizes></Splitter></Container>"),
         {QRectF(0, 0, 0.25, 1), QRectF(0.25, 0, 0.75, 1)}},
        {"version 0 reads | as stacked",
         doc("<Container Floating=\"0\">" + side + "</Container>", "0"),
         {QRectF(0, 0, 1, 0.75), QRectF(0, 0.75, 1, 0.25)}},
        {"floating containers never appear",
         doc("<Container Floating=\"1\">" + area(2) + "</Container><Container Floating=\"0\">" + side + "</Container>"),
         {QRectF(0, 0, 0.75, 1), QRectF(0.75, 0, 0.25, 1)}},
        {"a closed area leaves a gap",
         doc("<Container Floating=\"0\"><Splitter Orientation=\"|\">" + area(1) + area(0, 2) + area(1) +
             "</Splitter></Container>"),
         {QRectF(0, 0, 1.0 / 3, 1), QRectF(2.0 / 3, 0, 1.0 / 3, 1)}},
        {"a container without a layout passes to the next",
         doc("<Container Floating=\"0\"><Other/></Container><Container>" + area(1) + "</Container>"),
         {QRectF(0, 0, 1, 1)}},
        {"nested splitters",
         doc("<Container><Splitter Orientation=\"-\"><Splitter Orientation=\"|\">" + area(1) + area(1) + "</Splitter>" +
             area(1) + "<Sizes>1 1</Sizes></Splitter></Container>"),
         {QRectF(0, 0, 0.5, 0.5), QRectF(0.5, 0, 0.5, 0.5), QRectF(0, 0.5, 1, 0.5)}},
        {"the compressed form",
         qCompress(doc("<Container Floating=\"0\">" + side + "</Container>")),
         {QRectF(0, 0, 0.75, 1), QRectF(0.75, 0, 0.25, 1)}},
        {"empty blob", QByteArray(), {}},
        {"another root element", "<?xml version=\"1.0\"?><Layout><Container>" + area(1) + "</Container></Layout>", {}},
        {"malformed", doc("<Container><Splitter Orientation=\"|\">" + area(1) + "</Container>"), {}},
        {"cut short", doc("<Container>" + area(1) + "</Container>").left(120), {}},
        {"only floating", doc("<Container Floating=\"1\">" + area(1) + "</Container>"), {}},
        {"not compressed at all", QByteArray("\x00\x00\x00\x20not a zlib stream at all", 28), {}},
        {"compressed to nothing", qCompress(QByteArray()), {}},
        {"oversized compressed blob", qCompress(doc("") + QByteArray(wf::kMaxInflatedStateBytes + 1, ' ')), {}},
        {"oversized behind a small length hint",
         qCompressLike(QByteArray(wf::kMaxInflatedStateBytes + 4096, '<'), 100),
         {}},
        {"a length hint far past the cap", qCompressLike(doc(area(1)), 0xFFFFFFF0u), {}},
        {"runaway nesting",
         doc("<Container>" + QByteArray("<Splitter Orientation=\"|\">").repeated(200) + area(1) +
             QByteArray("</Splitter>").repeated(200) + "</Container>"),
         {}},
    };
    for (const Case& c : cases) {
        const wf::LayoutSpec spec = wf::parseDockState(c.blob);
        // An empty list of expected boxes stands for an invalid spec, so one table serves both the
        // layouts that are read and those that are refused.
        EXPECT_EQ(spec.valid, !c.expected.empty()) << c.label;
        const std::vector<QRectF> got = rects(spec);
        // The counts must agree before the loop indexes both lists. A mismatch ends the whole
        // test, so the cases after it are not run.
        ASSERT_EQ(got.size(), c.expected.size()) << c.label;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(near(got[i], c.expected[i])) << c.label << " box " << i;
    }
    // The table compares rectangles only, so the number of widgets in a box is checked here.
    EXPECT_EQ(wf::parseDockState(doc("<Container>" + area(3) + "</Container>")).boxes[0].widgetCount, 3);
}

// Pixels are compared exactly, so these positions fix the geometry: the frame takes the outermost
// pixel on each side, and the boxes share what lies inside it. For 96 by 54 that is columns 1 to
// 94 and rows 1 to 52.
TEST(Wireframe, PicturesFrameHighlightAndTabMarks) {
    const QColor bg = kBgChart, frame = kBorder, accent = kAccent, dim = kAccentDim;
    const wf::LayoutSpec three = wf::parseDockState(doc("<Container>" + area(3) + "</Container>"));
    QImage big = wf::render(three, QSize(96, 54), 1.0).toImage();
    ASSERT_EQ(big.size(), QSize(96, 54));
    EXPECT_EQ(big.pixelColor(0, 20), frame);
    EXPECT_EQ(big.pixelColor(95, 53), frame);
    EXPECT_EQ(big.pixelColor(40, 30), bg);
    EXPECT_EQ(big.pixelColor(1, 20), accent); // the one box fills the inner rectangle
    EXPECT_EQ(big.pixelColor(94, 20), accent);
    // Three tab marks of three pixels on row 4, starting 3 px inside the box.
    for (int x : {4, 5, 6, 8, 9, 10, 12, 13, 14})
        EXPECT_EQ(big.pixelColor(x, 4), accent) << x;
    // Columns 7 and 11 are the one-pixel gaps between the marks. Columns 16 and 17 are where a
    // fourth mark would stand, so they show that three tabs give no more than three marks.
    for (int x : {7, 11, 16, 17})
        EXPECT_EQ(big.pixelColor(x, 4), bg) << x;

    // The largest box in the accent, the other dim; under 24 high no tab marks.
    const wf::LayoutSpec split = wf::parseDockState(doc("<Container><Splitter Orientation=\"|\">" + area(2) + area(2) +
                                                        "<Sizes>1 3</Sizes></Splitter></Container>"));
    // Inside the frame 40 columns remain, split 1 to 3 into 10 and 30. Column 1 is the left side
    // of the smaller box and column 40 the right side of the larger one.
    QImage low = wf::render(split, QSize(42, 20), 1.0).toImage();
    EXPECT_EQ(low.pixelColor(1, 10), dim);
    EXPECT_EQ(low.pixelColor(40, 10), accent);
    EXPECT_EQ(windowtest::countNear(low, QRect(0, 4, 42, 1), accent, 0), 2); // only the two sides

    // Too small for boxes: frame only. A null size gives a null picture.
    QImage tiny = wf::render(three, QSize(7, 5), 1.0).toImage();
    EXPECT_EQ(windowtest::countNear(tiny, tiny.rect(), accent, 0), 0);
    EXPECT_EQ(tiny.pixelColor(0, 0), frame);
    EXPECT_TRUE(wf::render(three, QSize(0, 10), 1.0).isNull());

    // An invalid spec draws the framed empty picture; the ratio scales the device pixels.
    QPixmap empty = wf::render(wf::LayoutSpec{}, QSize(16, 10), 2.0);
    // The size asked for is in logical pixels: 16 by 10 at a ratio of 2 gives 32 by 20 device
    // pixels. A ratio that is not usable, such as -1, falls back to 1.
    EXPECT_EQ(empty.size(), QSize(32, 20));
    EXPECT_EQ(empty.devicePixelRatio(), 2.0);
    EXPECT_EQ(wf::render(three, QSize(16, 10), -1).devicePixelRatio(), 1.0);
    QImage emptyImage = empty.toImage();
    EXPECT_EQ(windowtest::countNear(emptyImage, emptyImage.rect(), accent, 0), 0);
    // These positions are in device pixels of the 32 by 20 image: the middle of the left edge, the
    // middle of the top edge and the centre.
    EXPECT_EQ(emptyImage.pixelColor(0, 10), frame);
    EXPECT_EQ(emptyImage.pixelColor(16, 0), frame);
    EXPECT_EQ(emptyImage.pixelColor(16, 10), bg);
    // Runs only when the variable names a folder, and checks nothing: it saves a larger sketch,
    // 384 by 216 pixels, to be looked at.
    if (!qgetenv("QUORVANE_TEST_PNG_DIR").isEmpty())
        wf::render(wf::parseDockState(doc("<Container><Splitter Orientation=\"|\">" + area(4) +
                                          "<Splitter Orientation=\"-\">" + area(2) + area(1) +
                                          "</Splitter><Sizes>3 1</Sizes></Splitter></Container>")),
                   QSize(96, 54), 4.0)
            .save(QString::fromLocal8Bit(qgetenv("QUORVANE_TEST_PNG_DIR")) + "/wireframe.png");
}

TEST(Wireframe, CacheServesTheSamePictureAndEmptiesPastTwoHundredFiftySix) {
    const QByteArray blob = doc("<Container>" + area(2) + "</Container>");
    const QPixmap first = wf::pixmapForDockState(blob, QSize(96, 54), 1.5);
    const QPixmap again = wf::pixmapForDockState(blob, QSize(96, 54), 1.5);
    // Equal cache keys mean that the second call returned the stored picture and did not draw a
    // new one. The ratio is part of what is looked up, so 2.0 gets a picture of its own.
    EXPECT_EQ(first.cacheKey(), again.cacheKey());
    EXPECT_NE(wf::pixmapForDockState(blob, QSize(96, 54), 2.0).cacheKey(), first.cacheKey());
    // An empty blob still gives a picture, the framed empty one, so a caller has something to
    // show.
    EXPECT_FALSE(wf::pixmapForDockState(QByteArray(), QSize(16, 10), 1).isNull());

    // Widths from 1000 up have not been asked for above, and each step uses a new one, so each
    // call adds an entry. With a repeated size the count would stand still and the loop would not
    // end.
    int width = 1000;
    while (wf::cachedPictureCount() < 256)
        wf::pixmapForDockState(blob, QSize(width++, 2), 1.0);
    EXPECT_EQ(wf::cachedPictureCount(), 256);
    wf::pixmapForDockState(blob, QSize(width++, 2), 1.0); // the 257th
    // The cache is emptied as a whole when a new picture would go past 256, not one entry at a
    // time, so only the newest is left.
    EXPECT_EQ(wf::cachedPictureCount(), 1);
    // The first picture went with the rest, so the same request is drawn again under a new key.
    EXPECT_NE(wf::pixmapForDockState(blob, QSize(96, 54), 1.5).cacheKey(), first.cacheKey());
}

TEST(Wireframe, CaptureIdsAndStoredBlobs) {
    // This stands before any use of the settings, because the check below needs the group to start
    // empty.
    Sandbox sandbox;
    const char* ids[] = {"tpl-scalper", "tpl-swing-trader", "tpl-options-trader", "tpl-macro-research", "tpl-quant"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(wf::templateCaptureId(i), QString::fromLatin1(ids[i]));
    // Only indexes 0 to 4 have an id. One past the end and a negative index both give an empty
    // string instead of reading outside the list.
    EXPECT_TRUE(wf::templateCaptureId(5).isEmpty());
    EXPECT_TRUE(wf::templateCaptureId(-1).isEmpty());

    // An empty id or an empty blob must write nothing at all, which is why the keys are looked at
    // directly: an empty value stored under a key would read back just the same.
    wf::storeCapturedBlob(QString(), "blob");
    wf::storeCapturedBlob("tpl-quant", QByteArray());
    QSettings settings;
    settings.beginGroup("presetWireframes");
    EXPECT_TRUE(settings.allKeys().isEmpty());
    settings.endGroup();
    EXPECT_TRUE(wf::capturedBlob("tpl-quant").isEmpty());
    EXPECT_TRUE(wf::capturedBlob(QString()).isEmpty());

    const QByteArray blob = qCompress(doc("<Container>" + area(2) + "</Container>"));
    wf::storeCapturedBlob("tpl-quant", blob);
    EXPECT_EQ(wf::capturedBlob("tpl-quant"), blob);
    // Reading through a separate settings object pins the stored form, the id under the group name
    // with the blob's bytes unchanged. Captures already stored could no longer be found if that
    // key were renamed.
    EXPECT_EQ(QSettings().value("presetWireframes/tpl-quant").toByteArray(), blob);
}
