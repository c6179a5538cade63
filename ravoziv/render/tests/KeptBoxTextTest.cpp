// Texts drawn from a kept layout: figures, signs, codes isolated for a right-to-left row, a word of
// a right-to-left script and a run in a fallback font, in every alignment a table uses, on either
// desk, at another place than where they were laid out and under a translated painter, land on
// the pixels drawText gives them, also under a scaled or turned painter and on an opaque ground,
// and a text its box clips as drawText clips it.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QRect>
#include <QRegion>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "render/KeptBoxText.h"
#include "render/dense.h"
#include "render/tests/TextRecorder.h"

using namespace quorvane;

// Named, so that the batch this file is built in shares none of its names.
namespace keptboxtext_test {

QImage ground() {
    QImage image(320, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(24, 28, 36));
    QPainter p(&image);
    // A wash over part of the ground, as a flashing row has.
    p.fillRect(QRect(0, 30, 320, 18), QColor(40, 200, 120, 90));
    return image;
}

struct Case {
    const char* what;
    QString text;
    int flags;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QRect box{40, 30, 120, 18};
    std::function<void(QPainter&)> setup = [](QPainter&) {};
};

void paint(QImage& image, const Case& c, const QFont& font, const std::function<void(QPainter&, const QRect&)>& draw) {
    QPainter p(&image);
    p.setFont(font);
    p.setPen(QColor(230, 232, 240));
    p.setLayoutDirection(c.direction);
    c.setup(p);
    draw(p, c.box);
}

TEST(KeptBoxText, DrawsWhatDrawTextDrawsFromItsKeptLayout) {
    QFont font;
    font.setPointSizeF(9);
    const int right = Qt::AlignRight | Qt::AlignVCenter, left = Qt::AlignLeft | Qt::AlignVCenter;
    const Case cases[] = {
        {"a price", QStringLiteral("4512.25"), right},
        {"a signed move", QStringLiteral("\u22120.42%"), right},
        {"a dash", QStringLiteral("\u2014"), right},
        {"a code on the left", QStringLiteral("XLRE"), left},
        {"centred", QStringLiteral("+0.87"), Qt::AlignCenter},
        {"a figure isolated in a right-to-left row", QStringLiteral("\u2066+1.23\u2069"), right, Qt::RightToLeft},
        {"a right-to-left word", QStringLiteral("\u0627\u0644\u0630\u0647\u0628"), left, Qt::RightToLeft},
        {"a run in a fallback font", QStringLiteral("\u0394% \u65e5\u672c 12"), right},
        {"an odd box height", QStringLiteral("0.93"), right, Qt::LeftToRight, QRect(7, 51, 37, 13)},
        {"a translated painter", QStringLiteral("18010.25"), right, Qt::LeftToRight, QRect(40, 30, 120, 18),
         [](QPainter& p) { p.translate(13, -7); }},
        {"a scaled painter", QStringLiteral("4512.25"), right, Qt::LeftToRight, QRect(20, 10, 80, 18),
         [](QPainter& p) { p.scale(1.5, 1.5); }},
        {"a turned painter", QStringLiteral("4512.25"), right, Qt::LeftToRight, QRect(60, 10, 80, 18),
         [](QPainter& p) { p.rotate(12); }},
        {"an opaque ground", QStringLiteral("4512.25"), right, Qt::LeftToRight, QRect(40, 30, 120, 18),
         [](QPainter& p) {
             p.setBackgroundMode(Qt::OpaqueMode);
             p.setBackground(QColor(200, 40, 40));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeptBoxText kept;
        QImage want = ground(), got = ground();
        paint(want, c, font, [&](QPainter& p, const QRect& box) { p.drawText(box, c.flags, c.text); });
        paint(got, c, font, [&](QPainter& p, const QRect& box) { kept.draw(p, box, c.flags, c.text); });
        ASSERT_NE(want, ground()) << "the text draws something";
        EXPECT_EQ(got, want) << "laid out and drawn";
        // Again, and at another place: the kept layout is drawn, not laid out anew.
        Case moved = c;
        moved.box.translate(101, 41);
        QImage wantMoved = ground(), gotMoved = ground();
        paint(wantMoved, moved, font, [&](QPainter& p, const QRect& box) { p.drawText(box, c.flags, c.text); });
        paint(gotMoved, moved, font, [&](QPainter& p, const QRect& box) { kept.draw(p, box, c.flags, c.text); });
        EXPECT_EQ(gotMoved, wantMoved) << "drawn from the kept layout elsewhere";
        EXPECT_EQ(kept.layouts(), 1);
    }
}

// A text wider or lower than its box is drawn clipped to the box, as drawText clips it, from its
// kept layout: at another place, within a painter's own clip and under a moved painter alike.
TEST(KeptBoxText, ATextItsBoxClipsIsDrawnFromItsLayoutClippedToTheBox) {
    QFont font;
    font.setPointSizeF(9);
    const int right = Qt::AlignRight | Qt::AlignVCenter, left = Qt::AlignLeft | Qt::AlignVCenter;
    const QFontMetricsF metrics(font);
    // A figure whose advance the rounded width falls short of by part of a pixel, as a column
    // measured in whole pixels holds its widest figure.
    QString shortOfItsWidth;
    for (const QString& s : {QStringLiteral("4512"), QStringLiteral("451"), QStringLiteral(".25"),
                             QStringLiteral("45123"), QStringLiteral("4512.25")})
        if (QFontMetrics(font).horizontalAdvance(s) < metrics.horizontalAdvance(s)) {
            shortOfItsWidth = s;
            break;
        }
    ASSERT_FALSE(shortOfItsWidth.isEmpty()) << "the font has a figure wider than its rounded advance";
    const Case cases[] = {
        {"a text wider than its box", QStringLiteral("123456789.123456"), right, Qt::LeftToRight,
         QRect(40, 30, 30, 18)},
        {"a box lower than its text", QStringLiteral("4512.25"), right, Qt::LeftToRight, QRect(40, 30, 120, 7)},
        {"a right-to-left row's figure wider than its box", QStringLiteral("\u2066\u221212345.678\u2069"), right,
         Qt::RightToLeft, QRect(40, 30, 28, 18)},
        {"a figure in its rounded width", shortOfItsWidth, right, Qt::LeftToRight,
         QRect(40, 30, QFontMetrics(font).horizontalAdvance(shortOfItsWidth), 18)},
        {"a left-aligned figure in its rounded width", shortOfItsWidth, left, Qt::LeftToRight,
         QRect(40, 30, QFontMetrics(font).horizontalAdvance(shortOfItsWidth), 18)},
        {"within the painter's own clip", QStringLiteral("123456789.123456"), right, Qt::LeftToRight,
         QRect(40, 30, 60, 18), [](QPainter& p) { p.setClipRegion(QRegion(20, 20, 62, 40) + QRegion(90, 36, 40, 4)); }},
        {"a moved painter", QStringLiteral("123456789.123456"), left, Qt::LeftToRight, QRect(40, 30, 44, 18),
         [](QPainter& p) { p.translate(17, 9); }},
        {"a scaled painter", QStringLiteral("123456789.123456"), right, Qt::LeftToRight, QRect(20, 10, 40, 18),
         [](QPainter& p) { p.scale(1.5, 1.5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeptBoxText kept;
        for (int round = 0; round < 3; ++round) {
            Case at = c;
            at.box.translate(round * 7, round * 3);
            QImage want = ground(), got = ground();
            paint(want, at, font, [&](QPainter& p, const QRect& box) { p.drawText(box, c.flags, c.text); });
            paint(got, at, font, [&](QPainter& p, const QRect& box) { kept.draw(p, box, c.flags, c.text); });
            ASSERT_NE(want, ground()) << "the text draws something";
            EXPECT_EQ(got, want) << "round " << round;
        }
        EXPECT_EQ(kept.layouts(), 1);
        EXPECT_EQ(kept.drawnByDrawText(), 0) << "drawn from the kept layout";
    }
}

// A line drawn from a point, as a strip of figures and labels draws it: from its kept layout, on
// the pixels drawText gives it at any point, on either desk and under a moved painter.
// A label in a box that stands at parts of a pixel (a time axis's clock, centred on its tick):
// drawn from the layout kept for that very box, it is the picture drawText draws, centred, right-
// aligned, clipped where it is wider than its box, under a moved painter; the same box again lays
// nothing out, and the box moved is a layout of its own.
TEST(KeptBoxText, ATextInABoxAtPartsOfAPixelIsDrawnFromItsKeptLayout) {
    QFont font;
    font.setPointSizeF(7);
    const struct {
        const char* what;
        QRectF box;
        int flags;
        QString text;
        std::function<void(QPainter&)> setup;
    } cases[] = {
        {"a clock under its tick", QRectF(83.4166, 91.0, 52, 12), Qt::AlignHCenter | Qt::AlignTop,
         QStringLiteral("09:30"), [](QPainter&) {}},
        {"a price at the scale", QRectF(0, 40.3721, 48, 14), Qt::AlignRight | Qt::AlignVCenter,
         QStringLiteral("5,012.5"), [](QPainter&) {}},
        {"wider than its box", QRectF(10.75, 20.5, 21.5, 10), Qt::AlignHCenter | Qt::AlignBottom,
         QStringLiteral("VOL scale 1.2M"), [](QPainter&) {}},
        {"a moved painter", QRectF(30.33, 60.66, 52, 12), Qt::AlignCenter, QStringLiteral("14:05"),
         [](QPainter& p) { p.translate(7, -3); }},
        {"smoothed and a right-to-left desk", QRectF(120.1, 10.9, 60, 14), Qt::AlignLeft | Qt::AlignVCenter,
         QStringLiteral("\u0627\u0644\u0630\u0647\u0628 12"),
         [](QPainter& p) {
             p.setRenderHint(QPainter::Antialiasing, true);
             p.setLayoutDirection(Qt::RightToLeft);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KeptBoxText kept;
        const auto draw = [&](QImage& image, bool keep, const QRectF& box) {
            QPainter p(&image);
            p.setFont(font);
            p.setPen(QColor(230, 232, 240));
            c.setup(p);
            if (keep)
                kept.drawIn(p, box, c.flags, c.text);
            else
                p.drawText(box, c.flags, c.text);
        };
        for (const QRectF& box : {c.box, c.box, c.box.translated(0.37, 0)}) {
            QImage want = ground(), got = ground();
            draw(want, false, box);
            draw(got, true, box);
            ASSERT_NE(want, ground()) << "the text draws something";
            EXPECT_EQ(got, want) << "a box at " << box.x() << ", " << box.y();
        }
        EXPECT_EQ(kept.layouts(), 2) << "one layout for each place of the box";
        EXPECT_EQ(kept.drawnByDrawText(), 0);
    }
}

TEST(KeptBoxText, ALineFromAPointIsDrawnFromItsKeptLayout) {
    QFont font;
    font.setPointSizeF(9);
    const struct {
        const char* what;
        QString text;
        Qt::LayoutDirection direction;
        std::function<void(QPainter&)> setup;
    } cases[] = {
        {"a price", QStringLiteral("4512.25"), Qt::LeftToRight, [](QPainter&) {}},
        {"a label", QStringLiteral("vs vwap\u00b74h"), Qt::LeftToRight, [](QPainter&) {}},
        {"a figure isolated on a right-to-left desk", QStringLiteral("\u2066+1.23%\u2069"), Qt::RightToLeft,
         [](QPainter&) {}},
        {"a right-to-left word", QStringLiteral("\u0627\u0644\u0630\u0647\u0628"), Qt::RightToLeft, [](QPainter&) {}},
        {"a run in a fallback font", QStringLiteral("\u0394flow \u65e5\u672c 12"), Qt::LeftToRight,
         [](QPainter&) {}},
        {"a moved painter", QStringLiteral("5000.50"), Qt::LeftToRight, [](QPainter& p) { p.translate(13, -7); }},
        {"a bold face", QStringLiteral("ES"), Qt::LeftToRight, [](QPainter& p) {
             QFont bold = p.font();
             bold.setBold(true);
             p.setFont(bold);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KeptBoxText kept;
        for (const QPoint at : {QPoint(40, 44), QPoint(141, 85), QPoint(7, 20)}) {
            QImage want = ground(), got = ground();
            for (auto [image, keep] : {std::pair{&want, false}, std::pair{&got, true}}) {
                QPainter p(image);
                p.setFont(font);
                p.setPen(QColor(230, 232, 240));
                p.setLayoutDirection(c.direction);
                c.setup(p);
                if (keep)
                    kept.drawAt(p, at, c.text);
                else
                    p.drawText(at, c.text);
            }
            ASSERT_NE(want, ground()) << "the line draws something";
            EXPECT_EQ(got, want);
        }
        EXPECT_EQ(kept.layouts(), 1);
        // The same text in a box, even an empty one, is a layout of its own.
        for (const QRect box : {QRect(40, 30, 120, 18), QRect(60, 40, -1, -1), QRect(60, 40, 0, 0)}) {
            QImage want = ground(), got = ground();
            for (auto [image, keep] : {std::pair{&want, false}, std::pair{&got, true}}) {
                QPainter p(image);
                p.setFont(font);
                p.setPen(QColor(230, 232, 240));
                p.setLayoutDirection(c.direction);
                c.setup(p);
                if (keep)
                    kept.draw(p, box, 0, c.text);
                else
                    p.drawText(box, 0, c.text);
            }
            EXPECT_EQ(got, want) << "a box " << box.width() << " by " << box.height();
        }
    }
}

// A price ticking through thousands of values keeps a bounded number of layouts, and a text laid
// out again after the kept ones were let go still draws as drawText does.
TEST(KeptBoxText, KeepsABoundedNumberOfTexts) {
    QFont font;
    font.setPointSizeF(9);
    KeptBoxText kept;
    const Case first{"the first price", QStringLiteral("4000.00"), Qt::AlignRight | Qt::AlignVCenter};
    QImage image = ground();
    qsizetype most = 0;
    for (int tick = 0; tick < 3000; ++tick) {
        const Case c{"a tick", QString::number(4000.0 + tick * 0.25, 'f', 2), first.flags};
        paint(image, c, font, [&](QPainter& p, const QRect& box) { kept.draw(p, box, c.flags, c.text); });
        most = std::max(most, kept.keptTexts());
    }
    EXPECT_EQ(kept.layouts(), 3000);
    EXPECT_LE(most, 512);
    QImage want = ground(), got = ground();
    paint(want, first, font, [&](QPainter& p, const QRect& box) { p.drawText(box, first.flags, first.text); });
    paint(got, first, font, [&](QPainter& p, const QRect& box) { kept.draw(p, box, first.flags, first.text); });
    EXPECT_EQ(got, want);
}

// A figure aligned on its decimal point is drawn in parts (sign, whole, fraction); from kept
// layouts each lands where drawText puts it, and a figure too wide for the column is fitted.
TEST(KeptBoxText, ADecimalAlignedFigureDrawsItsPartsFromKeptLayouts) {
    QFont font;
    font.setPointSizeF(9);
    const struct {
        const char* what;
        QString text;
        int intWidth, fracWidth;
        Qt::LayoutDirection direction = Qt::LeftToRight;
    } cases[] = {
        {"a price", QStringLiteral("18010.25"), 40, 18},
        {"a signed move", QStringLiteral("\u22120.42%"), 30, 26},
        {"a plus", QStringLiteral("+12.5"), 30, 20},
        {"no point", QStringLiteral("4512"), 40, 18},
        {"wider than its column", QStringLiteral("123456789.123"), 20, 10},
        {"on a right-to-left desk", QStringLiteral("201.50"), 40, 18, Qt::RightToLeft},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KeptBoxText kept;
        for (const QRect cell : {QRect(40, 30, 90, 18), QRect(171, 71, 90, 18)}) {
            QImage want = ground(), got = ground();
            for (auto [image, keep] : {std::pair{&want, (KeptBoxText*)nullptr}, std::pair{&got, &kept}}) {
                QPainter p(image);
                p.setFont(font);
                p.setLayoutDirection(c.direction);
                dense::drawDecimalAligned(p, cell, c.text, c.intWidth, c.fracWidth, QColor(230, 232, 240), keep);
            }
            ASSERT_NE(want, ground()) << "the figure draws something";
            EXPECT_EQ(got, want);
        }
    }
}

// A check that watches the texts a painter writes (a caption test, a recorder) still reads each
// one, with its font, from a kept layout.
TEST(KeptBoxText, AWatchedPainterStillSeesTheTextWrittenOut) {
    QFont font;
    font.setPointSizeF(9);
    KeptBoxText kept;
    QImage image = ground();
    {
        QPainter p(&image);
        p.setFont(font);
        kept.draw(p, QRect(0, 0, 100, 18), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("201.50"));
    }
    testing_support::TextRecorder device(320, 120);
    {
        QPainter p(&device);
        p.setFont(font);
        kept.draw(p, QRect(0, 0, 100, 18), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("201.50"));
    }
    const testing_support::RecordedText* seen = device.find(QStringLiteral("201.50"));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->font.pointSizeF(), 9);
}

} // namespace keptboxtext_test
