// Header bands, fact strips, chips, column headers, rows and small layout helpers of the
// dense look: text placement through a recording device, surfaces and overlays by pixels.
#include "render/dense.h"
#include "render/mnemonics.h"
#include "render/tests/TextRecorder.h"
#include "ui/graph.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "Sandbox.h"

#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QSettings>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::testing_support::RecordedText;
using quorvane::testing_support::TextRecorder;

namespace {

QImage canvas(int w, int h, QColor fill = Qt::black) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    return img;
}

// Expected colour of an overlay of `over` at alpha a on `under`, within rounding.
void expectNear(const QColor& got, const QColor& want, int tol = 2) {
    EXPECT_NEAR(got.red(), want.red(), tol) << got.name().toStdString() << " vs " << want.name().toStdString();
    EXPECT_NEAR(got.green(), want.green(), tol) << got.name().toStdString() << " vs " << want.name().toStdString();
    EXPECT_NEAR(got.blue(), want.blue(), tol) << got.name().toStdString() << " vs " << want.name().toStdString();
}

QColor blend(const QColor& under, const QColor& over, double a) {
    return QColor::fromRgbF(under.redF() + (over.redF() - under.redF()) * a,
                            under.greenF() + (over.greenF() - under.greenF()) * a,
                            under.blueF() + (over.blueF() - under.blueF()) * a);
}

struct DarkTheme {
    DarkTheme() { applyTheme(Theme::Dark); }
};

} // namespace

TEST(Mnemonics, CodeLookupByCommand) {
    struct Case {
        const char* key;
        const char* code;
    } cases[] = {
        {"  view.panel.cvd  ", "CVD"},
        {"VIEW.PANEL.CVD", ""},
        {"view.panel.nope", ""},
        {"", ""},
        {"   ", ""},
        {"view.panel.marketBoard", "BRD"},
        {"view.theme.toggle", "LITE"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mnemonics::codeFor(c.key), QString::fromLatin1(c.code)) << c.key;
    EXPECT_EQ(mnemonics::table().size(), 43u);
}

TEST(DensePanelHeader, TitleCodeAndStatusPlacement) {
    DarkTheme dark;
    TextRecorder rec(400, 40);
    {
        QPainter p(&rec);
        EXPECT_EQ(dense::panelHeader(p, 400, "Flows", QString(), QColor()), 22);
    }
    ASSERT_EQ(rec.texts().size(), 1);
    EXPECT_EQ(rec.texts().at(0).text, "Flows");
    EXPECT_NEAR(rec.texts().at(0).pos.x(), 9, 0.5);
    EXPECT_EQ(rec.texts().at(0).colour, kSpark);
    EXPECT_EQ(rec.texts().at(0).font.weight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(rec.texts().at(0).font.pointSizeF(), 9.5);

    rec.clear();
    {
        QPainter p(&rec);
        dense::panelHeader(p, 400, "Flows", "LIVE", kLedLive, "view.panel.cvd");
    }
    const auto* code = rec.find(QStringLiteral("  \u2502 CVD"));
    ASSERT_NE(code, nullptr) << rec.all().join('|').toStdString();
    EXPECT_EQ(code->colour, kTextDimmed);
    const auto* title = rec.find("Flows");
    ASSERT_NE(title, nullptr);
    EXPECT_GT(code->pos.x(), title->pos.x() + title->width - 1);
    const auto* status = rec.find("LIVE");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->colour, kLedLive);
    EXPECT_LE(status->pos.x() + status->width, 400 - 9 + 0.5);
}

// A status kept English for the panel's logic is painted translated even with an age or a
// tail after it ("LIVE · 5s", "3 DEC · OVERDUE").
TEST(DensePanelHeader, StatusWithAnAgeOrATailIsPaintedTranslated) {
    testkit::Sandbox sandbox;
    i18n_testing::overrideTables({{QStringLiteral("de"),
                                   {{QStringLiteral("LIVE"), QStringLiteral("LIVE-DE")},
                                    {QStringLiteral("OVERDUE"), QStringLiteral("ÜBERFÄLLIG")},
                                    {QStringLiteral("%1 LIVE"), QStringLiteral("%1 AKTIV")}}}});
    setCurrentLocale(QStringLiteral("de"));
    QStringList painted;
    for (const char* status : {"LIVE \u00b7 5s", "3 DEC \u00b7 OVERDUE", "4 LIVE", "NO DATA"}) {
        TextRecorder rec(400, 40);
        {
            QPainter p(&rec);
            dense::panelHeader(p, 400, "Flows", QString::fromUtf8(status), kLedLive);
        }
        painted << rec.all().join(QLatin1Char('|'));
    }
    QSettings().remove(QStringLiteral("prefs/language"));
    i18n_testing::overrideTables({});
    i18n_testing::resetProcessState();

    EXPECT_TRUE(painted.at(0).contains(QString::fromUtf8("LIVE-DE \u00b7 5s"))) << painted.at(0).toStdString();
    EXPECT_TRUE(painted.at(1).contains(QString::fromUtf8("3 DEC \u00b7 ÜBERFÄLLIG"))) << painted.at(1).toStdString();
    EXPECT_TRUE(painted.at(2).contains(QStringLiteral("4 AKTIV"))) << painted.at(2).toStdString();
    EXPECT_TRUE(painted.at(3).contains(QStringLiteral("NO DATA"))) << "a status without a row is painted as given";
}

// One band for a title and a status: a failure's long reason is cut after its word and the
// title gives way only where the two do not fit; a letter-spaced title that fits is never cut.
TEST(DenseTitleWithStatus, TheFailureWordStaysWholeAndTheTitleGivesWayOnlyWhenShort) {
    // The terminal's own face, as the wire panels set their band in it.
    QFont titleFont = uiFont(9);
    titleFont.setPointSizeF(10);
    titleFont.setWeight(QFont::Bold);
    setTracking(titleFont, QFont::PercentageSpacing, 108);
    QFont statusFont = uiFont(9);
    statusFont.setPointSizeF(8.5);
    const QString title = QStringLiteral("REGULIERUNGS-WIRE");
    const QString status = QStringLiteral("VERALTET \u2014 Error transferring http://127.0.0.1:40411/api/panels/"
                                          "regulatory - server replied: Internal Server Error");
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(title);
    const int keptWidth = dense::statusKeptWidth(statusFont, status);
    struct Case {
        int band;
        bool titleWhole;
    };
    for (const Case c : {Case{900, true}, Case{titleWidth + 12 + keptWidth, true}, Case{keptWidth + 12 + 40, false}}) {
        SCOPED_TRACE(c.band);
        TextRecorder rec(c.band + 20, 30);
        {
            QPainter p(&rec);
            dense::titleWithStatus(p, dense::tableSpan(p, 0, c.band + 20), QRect(10, 0, c.band, 26),
                                   {title, titleFont, kAccent, status, statusFont, kTextMuted});
        }
        const auto texts = rec.texts();
        const auto shownTitle = std::find_if(texts.cbegin(), texts.cend(),
                                             [](const RecordedText& t) { return t.text.startsWith(QLatin1Char('R')); });
        const auto shownStatus = std::find_if(texts.cbegin(), texts.cend(),
                                              [](const RecordedText& t) { return t.text.startsWith(QLatin1String("VER")); });
        ASSERT_NE(shownTitle, texts.cend());
        ASSERT_NE(shownStatus, texts.cend());
        EXPECT_TRUE(shownStatus->text.startsWith(QLatin1String("VERALTET"))) << shownStatus->text.toStdString();
        EXPECT_EQ(shownTitle->text == title, c.titleWhole) << shownTitle->text.toStdString();
        EXPECT_LE(shownTitle->pos.x() + shownTitle->width, shownStatus->pos.x()) << "the title runs into the status";
        EXPECT_LE(shownStatus->pos.x() + shownStatus->width, 10 + c.band + 0.5) << "the status runs off the band";
    }
}

TEST(DensePanelHeader, LongStatusIsCutToHalfTheWidth) {
    TextRecorder rec(200, 40);
    const QString longStatus(80, QLatin1Char('W'));
    {
        QPainter p(&rec);
        dense::panelHeader(p, 200, "T", longStatus, kLedLive);
    }
    bool found = false;
    for (const auto& t : rec.texts()) {
        if (t.text.startsWith(QLatin1Char('W'))) {
            found = true;
            EXPECT_LT(t.text.size(), longStatus.size());
            EXPECT_LE(t.width, 100.5);
            EXPECT_GE(t.pos.x(), 200 - 100 - 9 - 0.5);
        }
    }
    EXPECT_TRUE(found);
}

// On a right-to-left desk each " · " piece of a status reads on its own: a count that starts a
// piece stands beside its own word, not beside the figure that ends the piece before it, which a
// run of Latin letters and figures would pull it to.
TEST(DensePanelHeader, EachPieceOfAStatusReadsOnItsOwnFromTheRight) {
    DarkTheme dark;
    const QString status = QString::fromUtf8("σ 1.3 · 100 شمعة");
    TextRecorder rec(600, 40);
    {
        QPainter p(&rec);
        p.setLayoutDirection(Qt::RightToLeft);
        dense::panelHeader(p, 600, "CHANNEL", status, kLedLive);
    }
    const RecordedText *sigma = nullptr, *count = nullptr, *word = nullptr;
    for (const auto& t : rec.texts()) {
        EXPECT_FALSE(t.text.contains(QStringLiteral("1.3")) && t.text.contains(QStringLiteral("100")))
            << "the count joined the figure before it: " << t.text.toStdString();
        if (t.text.contains(QStringLiteral("1.3")))
            sigma = &t;
        if (t.text.contains(QStringLiteral("100")))
            count = &t;
        if (t.text.contains(QString::fromUtf8("شمعة")))
            word = &t;
    }
    ASSERT_TRUE(sigma && count && word) << rec.all().join('|').toStdString();
    // Read from the right: "σ 1.3", then "100 شمعة" (its count first, at the right of its word).
    EXPECT_LT(count->pos.x(), sigma->pos.x());
    EXPECT_LE(word->pos.x() + word->width, count->pos.x() + 0.5);

    // A left-to-right desk draws the status as given.
    TextRecorder ltr(600, 40);
    {
        QPainter p(&ltr);
        p.setLayoutDirection(Qt::LeftToRight);
        dense::panelHeader(p, 600, "CHANNEL", "LIVE \u00b7 100 bars", kLedLive);
    }
    EXPECT_TRUE(ltr.contains(QStringLiteral("LIVE \u00b7 100 bars"))) << ltr.all().join('|').toStdString();
}

TEST(DenseSecurityHeader, FactsDashesAndOverflow) {
    DarkTheme dark;
    TextRecorder rec(300, 40);
    int bottom = 0;
    {
        QPainter p(&rec);
        bottom = dense::securityHeader(p, 300, "Quote", "", {}, QString(), QColor());
    }
    EXPECT_EQ(bottom, 22);
    EXPECT_TRUE(rec.contains("Quote"));

    rec.clear();
    QList<dense::HeaderField> facts = {
        {"LAST", "101.25", QColor()},
        {"CHG", "", QColor()},
        {"VOL", "1.2M", QColor(Qt::green)},
        {"A VERY LONG LABEL THAT CANNOT FIT", "123456789", QColor()},
        {"X", "1", QColor()},
    };
    {
        QPainter p(&rec);
        bottom = dense::securityHeader(p, 300, "Quote", "AAPL", facts, QString(), QColor());
    }
    EXPECT_EQ(bottom, 37);
    EXPECT_TRUE(rec.contains(QStringLiteral("Quote \u00b7 AAPL")));
    const auto* last = rec.find("101.25");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->colour, kTextPrimary);
    const auto* dash = rec.find(QStringLiteral("\u2014"));
    ASSERT_NE(dash, nullptr);
    EXPECT_EQ(dash->colour, kTextDimmed);
    EXPECT_EQ(rec.find("1.2M")->colour, QColor(Qt::green));
    // The first fact that does not fit and every later one are left out.
    EXPECT_FALSE(rec.contains("A VERY LONG LABEL THAT CANNOT FIT"));
    EXPECT_FALSE(rec.contains("X"));
}

// On a right-to-left desk the facts read from the right, and each figure among them reads left to
// right with its sign in front ("+0.76", not "0.76+"); a value in words keeps the desk's direction.
TEST(DenseSecurityHeader, AFactsFigureKeepsItsSignInFrontOnARightToLeftDesk) {
    DarkTheme dark;
    const QList<dense::HeaderField> facts = {{"AVG", "+0.76", QColor()}, {"CHG", "-12.5%", QColor()}};
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        TextRecorder rec(400, 40);
        {
            QPainter p(&rec);
            p.setLayoutDirection(direction);
            dense::securityHeader(p, 400, "Quote", "", facts, QString(), QColor());
        }
        for (const char* figure : {"+0.76", "-12.5%"}) {
            // Drawn as one left-to-right run: a right-to-left paragraph lays the sign apart.
            const auto* run = rec.find(QString::fromLatin1(figure));
            ASSERT_NE(run, nullptr) << figure << " among " << rec.all().join('|').toStdString();
            EXPECT_EQ(run->text, QString::fromLatin1(figure));
            EXPECT_EQ(run->pos.x() > 200, direction == Qt::RightToLeft) << figure << " at " << run->pos.x();
        }
    }
}

TEST(DenseViewChips, FitAndOutput) {
    QImage img = canvas(200, 40);
    QPainter p(&img);
    QList<QRect> chips = {QRect(1, 1, 1, 1)};
    EXPECT_EQ(dense::viewChips(p, 5, 7, 150, {}, 0, &chips), 7);
    EXPECT_TRUE(chips.isEmpty());

    EXPECT_EQ(dense::viewChips(p, 5, 7, 150, {"Day", "Week", "Month", "Quarter", "Year", "Decade"}, 1, &chips), 24);
    ASSERT_FALSE(chips.isEmpty());
    EXPECT_LT(chips.size(), 6);
    EXPECT_EQ(chips.first().topLeft(), QPoint(5, 7));
    EXPECT_EQ(chips.first().height(), 17);
    for (int i = 1; i < chips.size(); ++i)
        EXPECT_EQ(chips.at(i).left(), chips.at(i - 1).right() + 1 + 4);
    EXPECT_LE(chips.last().right(), 5 + 150);
    // Active chip filled with the dim accent inside its outline.
    expectNear(img.pixelColor(chips.at(1).center()), kAccentDim, 60);
}

// A right-to-left desk reads the chips from the right end of their room, the first rightmost, and
// the chips handed back (which the clicks use) are where they are painted: the left-to-right row
// turned about the room's middle.
TEST(DenseViewChips, ARightToLeftDeskReadsThemFromTheRight) {
    const QStringList labels = {"Day", "Week", "Month"};
    QList<QRect> ltr, rtl;
    QImage left = canvas(260, 40), right = canvas(260, 40);
    {
        QPainter p(&left);
        p.setLayoutDirection(Qt::LeftToRight);
        dense::viewChips(p, 5, 7, 240, labels, 1, &ltr);
    }
    {
        QPainter p(&right);
        p.setLayoutDirection(Qt::RightToLeft);
        dense::viewChips(p, 5, 7, 240, labels, 1, &rtl);
    }
    ASSERT_EQ(ltr.size(), 3);
    ASSERT_EQ(rtl.size(), ltr.size());
    for (int i = 0; i < ltr.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rtl.at(i), QRect(2 * 5 + 240 - ltr.at(i).x() - ltr.at(i).width(), ltr.at(i).y(), ltr.at(i).width(),
                                   ltr.at(i).height()));
        // Each chip painted where it is handed back (beside its text): the active one filled with
        // the dim accent.
        expectNear(right.pixelColor(rtl.at(i).left() + 3, rtl.at(i).top() + 8), i == 1 ? kAccentDim : kBgInput, 60);
    }
    EXPECT_GT(rtl.first().left(), rtl.last().right());
}

// A table's cell that wraps its text (a note column, a long name) keeps its wrap through the
// span on either desk: the turned alignment carries the caller's other flags, and the text
// stands in two lines inside the cell where the span places it.
TEST(DenseTableSpan, AWrappedCellWrapsOnEitherDesk) {
    const QString text = QStringLiteral("alpha beta gamma delta epsilon");
    const QRect cell(10, 4, 90, 44);
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "right to left" : "left to right");
        const dense::TableSpan span{0, 240, mirrored};
        const Qt::Alignment asked = Qt::Alignment::fromInt(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
        const Qt::Alignment drawn = span.align(asked);
        EXPECT_TRUE(int(drawn) & Qt::TextWordWrap);
        EXPECT_EQ(drawn & Qt::AlignVertical_Mask, Qt::AlignTop);
        QImage img = canvas(240, 52);
        QFont font;
        font.setPixelSize(12);
        int lineHeight = 0;
        {
            QPainter p(&img);
            p.setLayoutDirection(mirrored ? Qt::RightToLeft : Qt::LeftToRight);
            p.setFont(font);
            p.setPen(Qt::white);
            lineHeight = p.fontMetrics().height();
            ASSERT_GT(p.fontMetrics().horizontalAdvance(text), cell.width()) << "the fixture must need a wrap";
            p.drawText(span.box(cell), int(drawn), text);
        }
        const QRect placed = span.box(cell);
        // Ink in the second line, and none outside the placed cell.
        int secondLine = 0, outside = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                if (qGray(img.pixel(x, y)) < 96)
                    continue;
                if (!placed.contains(x, y))
                    ++outside;
                else if (y >= placed.top() + lineHeight && y < placed.top() + 2 * lineHeight)
                    ++secondLine;
            }
        EXPECT_GT(secondLine, 10);
        EXPECT_EQ(outside, 0);
    }
}

TEST(DenseColumnHeaders, WidthsSortMarkAndRule) {
    TextRecorder rec(300, 40);
    int next = 0;
    {
        QPainter p(&rec);
        next = dense::columnHeaders(p, 10, 4, 200, {"Sym", "Last", "Chg", "Vol"}, {60, 60}, 1, true,
                                    {Qt::AlignLeft, Qt::AlignRight}, 4, 6);
    }
    EXPECT_EQ(next, 20);
    const auto* sym = rec.find("Sym");
    ASSERT_NE(sym, nullptr);
    EXPECT_NEAR(sym->pos.x(), 14, 0.5); // left padding
    EXPECT_EQ(sym->colour, kTextMuted);
    const auto* last = rec.find(QStringLiteral("Last  \u25bc"));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->colour, kSpark);
    EXPECT_LE(last->pos.x() + last->width, 130 - 6 + 0.5); // right padding
    // "Chg" is the first label without a width: it takes the rest of the row, so "Vol" has nothing.
    EXPECT_TRUE(rec.contains("Chg"));
    EXPECT_FALSE(rec.contains("Vol"));

    QImage img = canvas(300, 40);
    QPainter p(&img);
    dense::columnHeaders(p, 10, 4, 200, {"A"}, {}, -1, false);
    expectNear(img.pixelColor(100, 19), kBorder, 1);
}

TEST(DenseSortedColumnWash, OnlyTheSortedColumn) {
    DarkTheme dark;
    QImage img = canvas(200, 20);
    {
        QPainter p(&img);
        dense::sortedColumnWash(p, 0, 0, 200, {50, 50, 50}, -1, 20);
    }
    EXPECT_EQ(img.pixelColor(75, 10), QColor(Qt::black));
    {
        QPainter p(&img);
        dense::sortedColumnWash(p, 0, 0, 200, {50, 50, 50}, 1, 20);
    }
    EXPECT_EQ(img.pixelColor(25, 10), QColor(Qt::black));
    expectNear(img.pixelColor(75, 10), blend(Qt::black, kSpark, 14 / 255.0));
    EXPECT_EQ(img.pixelColor(125, 10), QColor(Qt::black));
}

TEST(DenseRows, ZebraAndFlashOverlays) {
    DarkTheme dark;
    const QRect row(0, 0, 40, 10);
    struct Case {
        double strength;
        double sign;
        int index;
        double alpha; // expected overlay alpha, 0 = none
    } cases[] = {
        {0.0, 1, 0, 0}, {0.02, 1, 0, 0}, {2.0, 1, 0, 0.32}, {0.5, -1, 1, 0.16}, {1.0, 0, 1, 0.32},
    };
    for (const Case& c : cases) {
        QImage img = canvas(40, 10);
        {
            QPainter p(&img);
            dense::zebraRow(p, row, c.index, c.strength, c.sign);
        }
        const QColor base = c.index % 2 ? kBg : QColor(0x07, 0x07, 0x09);
        const QColor want = c.alpha > 0 ? blend(base, c.sign >= 0 ? kLong : kShort, c.alpha) : base;
        expectNear(img.pixelColor(20, 5), want);
    }

    EXPECT_EQ(dense::flashUntil(1000), 1120);
    QImage img = canvas(40, 10);
    {
        QPainter p(&img);
        EXPECT_TRUE(dense::flashRow(p, row, 0, 1120, 1, 1000));
    }
    expectNear(img.pixelColor(20, 5), blend(QColor(0x07, 0x07, 0x09), kLong, 0.37));
    {
        QPainter p(&img);
        EXPECT_FALSE(dense::flashRow(p, row, 0, 1120, -1, 1120));
    }
    expectNear(img.pixelColor(20, 5), QColor(0x07, 0x07, 0x09), 0);
    {
        QPainter p(&img);
        EXPECT_TRUE(dense::flashRow(p, row, 0, 1120, -1, 1060)); // halfway: 0.37 × (1 − 0.125)
    }
    expectNear(img.pixelColor(20, 5), blend(QColor(0x07, 0x07, 0x09), kShort, 0.37 * 0.875));
}

// Every frame of a flash on every kind of target the panels paint: the pixels equal those of the
// row's ground filled and the wash filled over it, whatever lies under the row, however the
// painter is placed, clipped, faded or scaled.
// The gamma profile's session band: a faint translucent fill over the panel's ground, its edges
// anywhere inside a pixel, the band up to a panel tall. Laid down as opaque runs it must put the
// very pixels the translucent fill puts, on every target and painter; where it cannot know them
// (moved by part of a pixel, scaled, half opaque, a 16-bit target) it fills as before.
TEST(DenseRows, ABandOverItsGroundPutsThePixelsOfTheTranslucentFill) {
    const QColor ground(0x07, 0x09, 0x0d);
    const auto onImage = [](QImage::Format format) {
        return [=](const std::function<void(QPainter&)>& draw) {
            QImage img(160, 430, format);
            img.fill(Qt::transparent);
            QPainter p(&img);
            draw(p);
            p.end();
            return img.convertToFormat(QImage::Format_ARGB32);
        };
    };
    const auto onPixmap = [](double dpr) {
        return [=](const std::function<void(QPainter&)>& draw) {
            QPixmap pm(int(160 * dpr), int(430 * dpr));
            pm.setDevicePixelRatio(dpr);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            draw(p);
            p.end();
            return pm.toImage().convertToFormat(QImage::Format_ARGB32);
        };
    };
    const std::pair<const char*, std::function<QImage(const std::function<void(QPainter&)>&)>> targets[] = {
        {"image ARGB32 premultiplied", onImage(QImage::Format_ARGB32_Premultiplied)},
        {"image RGB32", onImage(QImage::Format_RGB32)},
        {"image RGB16", onImage(QImage::Format_RGB16)},
        {"pixmap", onPixmap(1)},
        {"pixmap at twice the pixels", onPixmap(2)},
        {"pixmap at 1.25 times the pixels", onPixmap(1.25)},
    };
    const std::pair<const char*, std::function<void(QPainter&)>> placings[] = {
        {"smoothed", [](QPainter& p) { p.setRenderHint(QPainter::Antialiasing, true); }},
        {"not smoothed", [](QPainter&) {}},
        {"moved by whole pixels",
         [](QPainter& p) {
             p.setRenderHint(QPainter::Antialiasing, true);
             p.translate(3, 2);
         }},
        {"moved by part of a pixel",
         [](QPainter& p) {
             p.setRenderHint(QPainter::Antialiasing, true);
             p.translate(0.3, 0);
         }},
        {"clipped",
         [](QPainter& p) {
             p.setRenderHint(QPainter::Antialiasing, true);
             p.setClipRegion(QRegion(0, 0, 160, 22) + QRegion(40, 100, 30, 200));
         }},
        {"half opaque",
         [](QPainter& p) {
             p.setRenderHint(QPainter::Antialiasing, true);
             p.setOpacity(0.5);
         }},
    };
    struct Band {
        double left, width;
        int top, height;
    };
    const Band bands[] = {{20.0, 100.0, 46, 360}, {20.25, 100.5, 46, 360}, {19.9, 0.05, 46, 360},
                          {33.6, 0.6, 46, 360},   {10.5, 118.75, 28, 397}, {54.0, 80.4, 28, 1}};
    for (const QColor& colour : {QColor::fromRgbF(0.83f, 0.87f, 0.91f, 0.028f), QColor(0x20, 0xa0, 0x60, 90)})
        for (const auto& [target, painter] : targets)
            for (const auto& [placing, placer] : placings)
                for (const Band& b : bands) {
                    // Named copies of the bindings: a lambda may not capture a structured binding
                    // in every compiler the terminal is built with.
                    const auto& paint = painter;
                    const auto& set = placer;
                    SCOPED_TRACE(::testing::Message() << target << ", " << placing << ", band from " << b.left
                                                      << " wide " << b.width << ", alpha " << colour.alpha());
                    const QRectF band(b.left, b.top, b.width, b.height);
                    const auto painted = [&](bool opaqueRuns) {
                        return paint([&](QPainter& p) {
                            set(p);
                            p.fillRect(QRect(0, 0, 160, 430), ground);
                            if (opaqueRuns)
                                dense::fillBandOverGround(p, band, colour, ground);
                            else
                                graph::fillTall(p, band, colour);
                        });
                    };
                    EXPECT_TRUE(painted(true) == painted(false));
                }
}

TEST(DenseRows, AFlashFramePutsThePixelsOfItsGroundWithTheWashOverIt) {
    struct Target {
        const char* name;
        std::function<QImage(const std::function<void(QPainter&)>&)> paint;
    };
    // Under the row: a pattern, so a fill that leaves a pixel in part or blends it twice shows.
    const auto under = [](QPainter& p) {
        for (int x = 0; x < 48; ++x)
            p.fillRect(QRect(x, 0, 1, 14), QColor::fromHsv((x * 37) % 360, 200, 40 + 4 * x, 120 + 2 * x));
    };
    const auto onImage = [&](QImage::Format format) {
        return [=](const std::function<void(QPainter&)>& draw) {
            QImage img(48, 14, format);
            img.fill(Qt::transparent);
            QPainter p(&img);
            under(p);
            draw(p);
            p.end();
            return img.convertToFormat(QImage::Format_ARGB32);
        };
    };
    const auto onPixmap = [&](bool alpha, double dpr) {
        return [=](const std::function<void(QPainter&)>& draw) {
            QPixmap pm(int(48 * dpr), int(14 * dpr));
            pm.setDevicePixelRatio(dpr);
            if (alpha)
                pm.fill(Qt::transparent);
            else
                pm.fill(Qt::black);
            QPainter p(&pm);
            under(p);
            draw(p);
            p.end();
            return pm.toImage().convertToFormat(QImage::Format_ARGB32);
        };
    };
    const Target targets[] = {
        {"image ARGB32 premultiplied", onImage(QImage::Format_ARGB32_Premultiplied)},
        {"image RGB32", onImage(QImage::Format_RGB32)},
        {"image ARGB32", onImage(QImage::Format_ARGB32)},
        {"image RGB16", onImage(QImage::Format_RGB16)},
        {"image RGB30", onImage(QImage::Format_RGB30)},
        {"image RGBA64", onImage(QImage::Format_RGBA64_Premultiplied)},
        {"pixmap with alpha", onPixmap(true, 1)},
        {"opaque pixmap", onPixmap(false, 1)},
        {"pixmap at twice the pixels", onPixmap(true, 2)},
    };
    struct Placing {
        const char* name;
        std::function<void(QPainter&)> set;
    };
    const Placing placings[] = {
        {"as it is", [](QPainter&) {}},
        {"smoothed", [](QPainter& p) { p.setRenderHint(QPainter::Antialiasing, true); }},
        {"moved by part of a pixel",
         [](QPainter& p) {
             p.setRenderHint(QPainter::Antialiasing, true);
             p.translate(0.4, 0.6);
         }},
        {"clipped", [](QPainter& p) { p.setClipRegion(QRegion(3, 1, 17, 9) + QRegion(30, 4, 9, 9)); }},
        {"half opaque", [](QPainter& p) { p.setOpacity(0.5); }},
        {"scaled", [](QPainter& p) { p.scale(1.5, 1); }},
    };
    const QRect row(2, 1, 40, 12);
    for (const Theme theme : {Theme::Dark, Theme::Light}) {
        applyTheme(theme);
        for (const Target& target : targets)
            for (const Placing& placing : placings)
                for (const int index : {0, 1})
                    for (const double sign : {1.0, -1.0})
                        for (int64_t left = -1; left <= 121; ++left) {
                            const int64_t end = 5000, now = end - left;
                            bool running = false;
                            const QImage got = target.paint([&](QPainter& p) {
                                placing.set(p);
                                running = dense::flashRow(p, row, index, end, sign, now);
                            });
                            // The frame as the ground and the wash over it draw it. A flash
                            // runs 120 ms: one due to end later than that began after now (the
                            // clock was set back past its start) and is over.
                            const bool runs = now < end && end - now <= 120;
                            const QImage want = target.paint([&](QPainter& p) {
                                placing.set(p);
                                p.fillRect(row, dense::zebraColour(index));
                                if (runs) {
                                    const double elapsed = 1.0 - std::min(double(end - now) / 120.0, 1.0);
                                    QColor c = sign >= 0 ? kLong : kShort;
                                    c.setAlphaF(float(0.37 * (1.0 - elapsed * elapsed * elapsed)));
                                    p.fillRect(row, c);
                                }
                            });
                            EXPECT_EQ(running, runs);
                            ASSERT_TRUE(got == want)
                                << target.name << ", " << placing.name << ", " << (theme == Theme::Dark ? "dark" : "light")
                                << ", row " << index << ", sign " << sign << ", " << left << " ms left";
                        }
    }
    applyTheme(Theme::Dark);
}

TEST(DenseDecimalAligned, PointsLineUpAcrossSignsAndWidths) {
    TextRecorder rec(200, 60);
    QFont f = rec.texts().isEmpty() ? QFont() : QFont();
    f.setPointSize(9);
    const QFontMetrics fm(f);
    const int intW = fm.horizontalAdvance("12");
    const int fracW = fm.horizontalAdvance(".25");
    {
        QPainter p(&rec);
        p.setFont(f);
        dense::drawDecimalAligned(p, QRect(0, 0, 120, 16), QStringLiteral("\u221212.5"), intW, fracW, Qt::red);
        dense::drawDecimalAligned(p, QRect(0, 16, 120, 16), "3.25", intW, fracW, Qt::green);
        EXPECT_EQ(p.pen().color(), QColor(Qt::green)); // the pen is left set
    }
    QList<double> dots;
    for (const auto& t : rec.texts())
        if (t.text.startsWith(QLatin1Char('.')))
            dots << t.pos.x();
    ASSERT_EQ(dots.size(), 2);
    EXPECT_DOUBLE_EQ(dots.at(0), dots.at(1));
    const auto* minus = rec.find(QStringLiteral("\u2212"));
    const auto* twelve = rec.find("12");
    ASSERT_NE(minus, nullptr);
    ASSERT_NE(twelve, nullptr);
    EXPECT_LT(minus->pos.x(), twelve->pos.x());
    EXPECT_NEAR(minus->pos.x() + fm.horizontalAdvance('+') + 1, twelve->pos.x(), 1.5);

    // Every sign, the narrow hyphen-minus of a price below zero too, stands against its digits.
    for (const QString& sign : {QStringLiteral("-"), QStringLiteral("+"), QStringLiteral("\u2212")}) {
        SCOPED_TRACE(sign.toStdString());
        rec.clear();
        {
            QPainter p(&rec);
            p.setFont(f);
            dense::drawDecimalAligned(p, QRect(0, 0, 120, 16), sign + QStringLiteral("0.25"), intW, fracW, Qt::red);
        }
        const auto* s = rec.find(sign);
        const auto* zero = rec.find(QStringLiteral("0"));
        ASSERT_NE(s, nullptr);
        ASSERT_NE(zero, nullptr);
        EXPECT_NEAR(s->pos.x() + fm.horizontalAdvance(sign), zero->pos.x(), 1.5);
    }

    rec.clear();
    {
        QPainter p(&rec);
        p.setFont(f);
        dense::drawDecimalAligned(p, QRect(0, 0, 120, 16), "-7.5", 0, 0, Qt::red);
    }
    ASSERT_EQ(rec.texts().size(), 1);
    EXPECT_EQ(rec.texts().at(0).text, "-7.5");
    EXPECT_NEAR(rec.texts().at(0).pos.x() + rec.texts().at(0).width, 120, 1.0);
}

TEST(DenseKvRow, NarrowRowsAndEliding) {
    TextRecorder rec(300, 40);
    {
        QPainter p(&rec);
        dense::kvRow(p, QRect(0, 0, 16, 16), "Key", "1", Qt::red);
    }
    EXPECT_TRUE(rec.texts().isEmpty());
    {
        QPainter p(&rec);
        dense::kvRow(p, QRect(0, 0, 160, 16), "An extraordinarily long key name", "12.5 ms", Qt::red);
    }
    const auto* value = rec.find("12.5 ms");
    ASSERT_NE(value, nullptr) << rec.all().join('|').toStdString();
    EXPECT_NEAR(value->pos.x() + value->width, 152, 1.5);
    EXPECT_EQ(value->colour, QColor(Qt::red));
    bool keyElided = false;
    for (const auto& t : rec.texts())
        if (t.text != "12.5 ms" && t.text.endsWith(QChar(0x2026)))
            keyElided = true;
    EXPECT_TRUE(keyElided);
}

TEST(DenseLayout, GridLayoutTruncates) {
    const QList<QRect> cells = dense::gridLayout(QRect(0, 0, 100, 50), 2, 3, 4, 2);
    ASSERT_EQ(cells.size(), 6);
    EXPECT_EQ(cells.at(0), QRect(4, 4, 29, 20));
    EXPECT_EQ(cells.at(2), QRect(4 + 2 * 31, 4, 29, 20));
    EXPECT_EQ(cells.at(3), QRect(4, 26, 29, 20));
    EXPECT_TRUE(dense::gridLayout(QRect(0, 0, 100, 50), 0, 3, 4, 2).isEmpty());
    EXPECT_TRUE(dense::gridLayout(QRect(0, 0, 100, 50), 2, -1, 4, 2).isEmpty());
}

TEST(DenseFooterAndEmpty, LegendReturnsLineTopAndEmptyTextCentres) {
    DarkTheme dark;
    TextRecorder rec(300, 100);
    int top = 0;
    {
        QPainter p(&rec);
        top = dense::legendFooter(p, QRect(0, 0, 300, 100), "note", {{"RTT", Qt::white}, {"breach", kShort}});
        dense::honestEmpty(p, QRect(0, 0, 300, 60), "Awaiting data");
    }
    EXPECT_EQ(top, 99 - 14);
    ASSERT_TRUE(rec.contains("RTT"));
    EXPECT_NEAR(rec.find("RTT")->pos.x(), 20, 0.5);
    ASSERT_TRUE(rec.contains("note"));
    EXPECT_EQ(rec.find("note")->colour, kTextDimmed);
    const auto* empty = rec.find("Awaiting data");
    ASSERT_NE(empty, nullptr);
    EXPECT_NEAR(empty->pos.x() + empty->width / 2, 150, 1.5);
    EXPECT_EQ(empty->colour, kTextMuted);

    QImage img = canvas(100, 30);
    {
        QPainter p(&img);
        dense::legendFooter(p, QRect(0, 0, 100, 30), "", {{"K", QColor(Qt::red)}});
    }
    EXPECT_EQ(img.pixelColor(12, 29 - 7), QColor(Qt::red)); // 8×8 swatch at (8, bottom − 11)
}

// The footer's note gives way to the keys in every language: it starts clearly farther from the
// last key than the keys stand from each other (so it never reads as that key's tail, as a
// full-width "累積" with its "%" did), ends inside the panel, and is left out when the keys take
// the line.
TEST(DenseFooterAndEmpty, TheNoteKeepsClearOfTheKeysInEveryLanguage) {
    DarkTheme dark;
    const QColor first(0x3b, 0x82, 0xf6);
    const QColor second(0xe0, 0x40, 0xa0);
    const struct {
        const char* name;
        const char* key1;
        const char* key2;
        const char* note;
        int width;
        bool noteShown;
    } cases[] = {
        {"en", "buy", "cum%", "buy · TWAP — planned child-slice schedule (no fills until live routing)", 480, true},
        {"ja", "買い", "累積%", "買い · TWAP — 子注文の分割予定（ライブルーティングまで約定なし）", 480, true},
        {"de", "Kauf", "kum.%", "Kauf · TWAP — geplanter Teilorder-Fahrplan (keine Ausführungen bis Live-Routing)", 480,
         true},
        {"ar", "شراء", "تراكمي%", "شراء · TWAP — جدول الأوامر الفرعية المخطط (لا تنفيذ حتى التوجيه المباشر)", 480, true},
        {"ja narrow", "買い", "累積%", "買い · TWAP — 子注文の分割予定", 96, false},
    };
    const QColor bg(Qt::black);
    const auto paint = [&](const auto& c, bool withNote) {
        QImage img = canvas(c.width, 30);
        QPainter p(&img);
        dense::legendFooter(p, QRect(0, 0, c.width, 30), withNote ? QString::fromUtf8(c.note) : QString(),
                            {{QString::fromUtf8(c.key1), first}, {QString::fromUtf8(c.key2), second}}, true);
        p.end();
        return img;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage keys = paint(c, false);
        const QImage all = paint(c, true);
        int keysRight = -1;
        int secondSwatch = -1;
        for (int x = 0; x < keys.width(); ++x) {
            for (int y = 0; y < keys.height(); ++y) {
                const QColor px = keys.pixelColor(x, y);
                if (px != bg)
                    keysRight = x;
                if (secondSwatch < 0 && px == second)
                    secondSwatch = x;
            }
        }
        ASSERT_GT(secondSwatch, 0);
        int firstKeyRight = -1; // the first key's glyphs end before the second swatch
        for (int x = 0; x < secondSwatch; ++x)
            for (int y = 0; y < keys.height(); ++y)
                if (keys.pixelColor(x, y) != bg)
                    firstKeyRight = x;
        const int keyGap = secondSwatch - firstKeyRight - 1;
        int noteLeft = -1;
        int noteRight = -1;
        for (int x = 0; x < all.width(); ++x) {
            for (int y = 0; y < all.height(); ++y) {
                if (all.pixelColor(x, y) != keys.pixelColor(x, y)) {
                    noteLeft = noteLeft < 0 ? x : noteLeft;
                    noteRight = x;
                }
            }
        }
        if (!c.noteShown) {
            EXPECT_EQ(noteLeft, -1) << "no room: the note is left out, the keys are whole";
            continue;
        }
        ASSERT_GE(noteLeft, 0);
        EXPECT_GT(noteLeft - keysRight - 1, keyGap + 3)
            << "note at " << noteLeft << ", keys end at " << keysRight << ", keys " << keyGap << " px apart";
        EXPECT_LE(noteRight, c.width - 6) << "the note is elided inside the panel";
    }
}

TEST(DenseTiles, BandFillAndDot) {
    DarkTheme dark;
    QImage img = canvas(120, 60);
    {
        QPainter p(&img);
        dense::statTile(p, QRect(0, 0, 120, 60), "Net", "", Qt::white);
        dense::statusDot(p, 100, 10, Qt::green, 4);
    }
    EXPECT_EQ(img.pixelColor(3, 57), QColor(0x12, 0x12, 0x16));
    EXPECT_EQ(img.pixelColor(100, 10), QColor(Qt::green));
    EXPECT_EQ(img.pixelColor(106, 10), QColor(0x12, 0x12, 0x16));
}

// A tile reads from the edge its desk reads from: the label and the value start 8 px inside the
// left edge on an English desk and end 8 px inside the right edge on an Arabic one, also painted
// into a panel's cached picture, whose painter has no direction of its own.
TEST(DenseTiles, TheLabelAndValueStandAtTheEdgeTheDeskReadsFrom) {
    const QRect tile(40, 10, 200, 44);
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "ar" : "en");
        setCurrentLocale(QLatin1String(mirrored ? "ar" : "en"));
        TextRecorder recorder(300, 80);
        {
            QPainter p(&recorder);
            dense::statTile(p, tile, QStringLiteral("\u0627\u0644\u062a\u0646\u0648\u064a\u0639"),
                            QStringLiteral("2.25x"), Qt::white, true);
        }
        const auto texts = recorder.snapshot();
        ASSERT_EQ(texts.texts().size(), 2) << texts.all().join('|').toStdString();
        for (const auto& t : texts.texts()) {
            if (mirrored)
                EXPECT_NEAR(t.pos.x() + t.width, tile.right() - 8 + 1, 1.5) << t.text.toStdString();
            else
                EXPECT_NEAR(t.pos.x(), tile.left() + 8, 1.5) << t.text.toStdString();
        }
    }
    setCurrentLocale(QStringLiteral("en"));
}

// A caption longer than its box stays inside it, set smaller or elided, never cut by the box's
// edge into another word: a German backtest's "GESAMTRENDITE" in a tile a quarter of a 340-pixel
// dock wide, the risk board's "R-MULTIPLE DISTRIBUTION  (last 20 closed)" on a banner of a
// 220-pixel dock. A caption with room keeps its size.
TEST(DenseCaptions, ALabelLongerThanItsBoxIsSetSmallerOrElidedWithinIt) {
    const struct {
        const char* painter;
        std::function<QRect(QPainter&, const QString&, int)> paint; // the caption's box
        double points;                                              // the caption's own size
    } painters[] = {
        {"statTile",
         [](QPainter& p, const QString& t, int width) {
             const QRect tile(20, 10, width, 38);
             dense::statTile(p, tile, t, QStringLiteral("-0.51%"), Qt::white, true);
             return QRect(QPoint(tile.left() + 8, tile.top() + 5), QPoint(tile.right() - 8, tile.top() + 18));
         },
         8.0},
        {"sectionBanner",
         [](QPainter& p, const QString& t, int width) {
             dense::sectionBanner(p, 20, 10, width, t, 15, true);
             return QRect(28, 10, width - 16, 15);
         },
         7.0},
    };
    const struct {
        const char* text;
        int width;
        bool whole; // the caption fits at its own size
    } cases[] = {
        {"GESAMTRENDITE", 78, false},
        {"TREFFERQUOTE", 78, false},
        {"PROFITFAKTOR", 62, false},
        {"TOTAL RET", 62, false},
        {"R-MULTIPLE DISTRIBUTION  (last 20 closed)", 200, false},
        {"SHARPE", 78, true},
        {"GESAMTSCHULD", 160, true},
    };
    for (const auto& painter : painters)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(painter.painter) + ": " + c.text + " in " + std::to_string(c.width));
            TextRecorder recorder(300, 80);
            QRect box;
            {
                QPainter p(&recorder);
                box = painter.paint(p, QString::fromLatin1(c.text), c.width);
            }
            const auto texts = recorder.snapshot();
            ASSERT_FALSE(texts.texts().isEmpty());
            const auto& caption = texts.texts().at(0);
            EXPECT_NEAR(caption.pos.x(), box.left(), 1.5);
            EXPECT_LE(caption.pos.x() + caption.width, box.right() + 1.5) << caption.text.toStdString();
            EXPECT_TRUE(caption.text == QLatin1String(c.text) || caption.text.endsWith(QChar(0x2026)))
                << caption.text.toStdString();
            if (c.whole) {
                EXPECT_EQ(caption.text, QLatin1String(c.text));
                EXPECT_DOUBLE_EQ(caption.font.pointSizeF(), painter.points);
            }
        }
}

// A tile's figure in a tile too narrow for it at its padding (a 200-pixel backtest's quarter
// tiles): the padding gives way, and the figure is set smaller rather than shown missing.
TEST(DenseTiles, AFigureTakesTheTilesPaddingBeforeItIsShownMissing) {
    for (const QString& value : {QStringLiteral("-0.51%"), QStringLiteral("38.2%"), QStringLiteral("-8.48%")}) {
        SCOPED_TRACE(value.toStdString());
        const QRect tile(10, 10, 41, 38);
        TextRecorder recorder(100, 60);
        {
            QPainter p(&recorder);
            dense::statTile(p, tile, QStringLiteral("TOTAL RET"), value, Qt::white, true);
        }
        const auto texts = recorder.snapshot();
        const auto* figure = texts.find(value);
        ASSERT_NE(figure, nullptr) << texts.all().join('|').toStdString();
        EXPECT_GE(figure->pos.x(), tile.left() + 2 - 0.5);
        EXPECT_LE(figure->pos.x() + figure->width, tile.right() - 2 + 1.5);
    }
}

TEST(DenseParamStrip, SheetCarriesThemeColours) {
    DarkTheme dark;
    dense::applyParamStrip(nullptr);
    QLineEdit edit;
    dense::applyParamStrip(&edit);
    const QString sheet = edit.styleSheet();
    EXPECT_TRUE(sheet.startsWith(QStringLiteral("QLabel{color:%1;").arg(kTextMuted.name())));
    EXPECT_TRUE(sheet.contains(QStringLiteral("background:%1;color:%2;border:1px solid %3;")
                                   .arg(kBgCard.name(), kTextPrimary.name(), kBorder.name())));
}

// Each painter of a caption looks an English text up, and paints a text that its caller already
// composed from a translation and data as it is: looking that one up again would record it as a
// text without a row (the painted-text report would list a translation as missing).
TEST(DenseFinalTexts, AComposedTranslationIsPaintedAsItIsAndAnEnglishCaptionIsLookedUp) {
    testkit::Sandbox sandbox;
    const QString misses = sandbox.path(QStringLiteral("misses.txt"));
    sandbox.setEnv("QUORVANE_I18N_MISSES", misses.toUtf8());
    i18n_testing::resetProcessState();
    i18n_testing::overrideTables({{QStringLiteral("de"), {{QStringLiteral("Flows"), QStringLiteral("Zuflüsse")}}}});
    setCurrentLocale(QStringLiteral("de"));
    const QString composed = QStringLiteral("Zuflüsse \u00b7 LETZTE 12 WOCHEN");
    const struct {
        const char* painter;
        std::function<void(QPainter&, const QString&, bool)> paint;
    } cases[] = {
        {"sectionBanner",
         [](QPainter& p, const QString& t, bool final) { dense::sectionBanner(p, 0, 0, 380, t, 15, final); }},
        {"honestEmpty",
         [](QPainter& p, const QString& t, bool final) { dense::honestEmpty(p, QRect(0, 0, 380, 60), t, final); }},
        {"statTile", [](QPainter& p, const QString& t,
                        bool final) { dense::statTile(p, QRect(0, 0, 380, 60), t, "1", Qt::white, final); }},
        {"kvRow", [](QPainter& p, const QString& t,
                     bool final) { dense::kvRow(p, QRect(0, 0, 380, 17), t, "1", Qt::white, final); }},
        {"securityHeader",
         [](QPainter& p, const QString& t, bool final) {
             dense::securityHeader(p, 380, "Flows", "ES", {{t, "1", QColor(), final}}, "LIVE", kLedLive);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.painter);
        for (const bool final : {false, true}) {
            TextRecorder rec(400, 80);
            {
                QPainter p(&rec);
                c.paint(p, final ? composed : QStringLiteral("Flows"), final);
            }
            EXPECT_TRUE(rec.contains(final ? composed : QStringLiteral("Zuflüsse")))
                << rec.all().join('|').toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists(misses)) << testkit::Sandbox::readFile(misses).constData();

    // The same composed text handed over as English is looked up and counted as missing.
    {
        TextRecorder rec(400, 40);
        QPainter p(&rec);
        dense::sectionBanner(p, 0, 0, 380, composed, 15);
    }
    EXPECT_TRUE(testkit::Sandbox::readFile(misses).contains(composed.toUtf8()));

    QSettings().remove(QStringLiteral("prefs/language"));
    i18n_testing::overrideTables({});
    i18n_testing::resetProcessState();
}

// An Arabic caption in a panel laid out left to right reads right to left: a sentence that
// starts with a code ("SC 13E-3 …") keeps its words, figures and code in reading order, the box
// its left alignment. The same caption drawn with the painter's own (automatic) direction would
// put the code at the left edge and the Arabic words after it.
TEST(DenseCaptions, AnArabicCaptionReadsRightToLeftInALeftToRightPanel) {
    const QString text = QString::fromUtf8("SC 13E-3 \u0648\u0646\u0634\u0631\u0627\u062a \u00b7 "
                                           "\u0622\u062e\u0631 30 \u064a\u0648\u0645\u064b\u0627");
    const QRect box(10, 4, 380, 18);
    const auto shot = [&](const std::function<void(QPainter&)>& paint) {
        QImage img = canvas(400, 26);
        QPainter p(&img);
        p.setPen(Qt::white);
        paint(p);
        p.end();
        return img;
    };
    const QImage reading = shot([&](QPainter& p) {
        p.setLayoutDirection(Qt::RightToLeft);
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::AlignAbsolute, text);
    });
    const QImage automatic = shot([&](QPainter& p) { p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text); });
    ASSERT_NE(reading, automatic) << "the fixture must tell the two orders apart";
    const QImage fitted =
        shot([&](QPainter& p) { dense::fittedCaption(p, box, Qt::AlignLeft | Qt::AlignVCenter, text); });
    EXPECT_EQ(fitted, reading);
    const QImage english = shot([&](QPainter& p) {
        dense::fittedCaption(p, box, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("SC 13E-3 and merger proxies"));
    });
    const QImage englishAuto = shot([&](QPainter& p) {
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("SC 13E-3 and merger proxies"));
    });
    EXPECT_EQ(english, englishAuto) << "a caption without right-to-left letters is drawn as before";
}

// On an Arabic desk the dense painters draw a caption's signed term ("نطاق ±1σ", a band's key, a
// banner's "−$3.1B") as if it were isolated left to right: the same picture as the caption with
// the term isolated by hand, which a right-to-left line without the isolate does not give ("1σ±").
TEST(DenseCaptions, AnArabicCaptionsSignedTermKeepsItsSignInFront) {
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_LOCALE", {});
    setCurrentLocale(QStringLiteral("ar"));
    const QString raw = QString::fromUtf8("\u0646\u0637\u0627\u0642 \u00b11\u03c3 \u0648 -$3.1B");
    const QString isolated = QString::fromUtf8("\u0646\u0637\u0627\u0642 \u2066\u00b11\u03c3\u2069 \u0648 "
                                               "\u2066-$3.1B\u2069");
    const auto shot = [](const std::function<void(QPainter&)>& paint) {
        QImage img = canvas(400, 40);
        QPainter p(&img);
        p.setLayoutDirection(Qt::RightToLeft);
        p.setPen(Qt::white);
        paint(p);
        p.end();
        return img;
    };
    const QRect box(10, 4, 380, 18);
    ASSERT_NE(shot([&](QPainter& p) { p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, raw); }),
              shot([&](QPainter& p) { p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, isolated); }))
        << "the fixture must tell the two orders apart";
    const struct {
        const char* painter;
        std::function<void(QPainter&, const QString&)> paint;
    } painters[] = {
        {"fittedCaption",
         [&](QPainter& p, const QString& t) { dense::fittedCaption(p, box, Qt::AlignLeft | Qt::AlignVCenter, t); }},
        {"sectionBanner", [](QPainter& p, const QString& t) { dense::sectionBanner(p, 0, 4, 400, t, 15, true); }},
        {"legendFooter",
         [](QPainter& p, const QString& t) {
             dense::legendFooter(p, QRect(0, 0, 400, 40), t, {{QStringLiteral("x"), Qt::red}}, true);
         }},
    };
    for (const auto& c : painters) {
        SCOPED_TRACE(c.painter);
        EXPECT_EQ(shot([&](QPainter& p) { c.paint(p, raw); }), shot([&](QPainter& p) { c.paint(p, isolated); }));
    }
    setCurrentLocale(QStringLiteral("en"));
    QSettings().remove(QStringLiteral("prefs/language"));
}

// A figure in a cell it may not fit: drawn as it is when it fits, set smaller when that makes it
// fit, the missing mark when even the smallest size does not; never wider than its cell, never
// cut or elided into another number.
TEST(DenseCaptions, AFigureFitsItsCellOrShowsTheMissingMark) {
    const struct {
        const char* text;
        int room;
        const char* shown;
        bool smaller;
    } cases[] = {
        {"12.5", 60, "12.5", false},
        {"+1e308%", -1, "+1e308%", true}, // -1: nine tenths of its own width
        {"+1e308%", 20, "\u2014", false},
        {"-2147483648", 30, "\u2014", false},
        {"+1e308%", 3, "", false}, // narrower than the mark itself: nothing, never a cut dash
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TextRecorder rec(200, 20);
        int room = c.room;
        QFont font;
        font.setPointSizeF(9);
        {
            QPainter p(&rec);
            p.setFont(font);
            const QString text = QString::fromUtf8(c.text);
            room = c.room >= 0 ? c.room : int(QFontMetricsF(font).horizontalAdvance(text) * 0.9);
            ASSERT_EQ(QFontMetricsF(font).horizontalAdvance(text) > room, c.smaller || strcmp(c.shown, c.text) != 0)
                << "the fixture's room decides the case";
            dense::fittedFigure(p, QRect(10, 0, room, 20), Qt::AlignRight | Qt::AlignVCenter, text);
            EXPECT_EQ(p.font(), font) << "the painter's font is left as it was";
        }
        if (!*c.shown) {
            EXPECT_TRUE(rec.texts().isEmpty());
            continue;
        }
        ASSERT_EQ(rec.texts().size(), 1);
        const auto& drawn = rec.texts().first();
        EXPECT_EQ(drawn.text, QString::fromUtf8(c.shown));
        EXPECT_LE(drawn.width, room + 0.5);
        EXPECT_EQ(drawn.font.pointSizeF() < font.pointSizeF(), c.smaller);
    }
}

// An empty panel's failure note reads by its head and its reason where each has a row; a note
// with a row of its own reads as that row, and one with neither is shown as given.
TEST(DenseHonestEmpty, AFailureNoteReadsByItsHeadAndReason) {
    testkit::Sandbox sandbox;
    i18n_testing::overrideTables({{QStringLiteral("de"),
                                   {{QStringLiteral("OFFLINE"), QStringLiteral("OFFLINE-DE")},
                                    {QStringLiteral("Connection refused"), QStringLiteral("Verbindung abgelehnt")},
                                    {QStringLiteral("Awaiting data"), QStringLiteral("Warte auf Daten")}}}});
    setCurrentLocale(QStringLiteral("de"));
    QStringList painted;
    for (const char* note : {"OFFLINE \u2014 Connection refused", "Awaiting data", "Something unlisted"}) {
        TextRecorder rec(400, 60);
        {
            QPainter p(&rec);
            dense::honestEmpty(p, QRect(0, 0, 400, 60), QString::fromUtf8(note));
        }
        painted << rec.all().join(QLatin1Char('|'));
    }
    QSettings().remove(QStringLiteral("prefs/language"));
    i18n_testing::overrideTables({});
    i18n_testing::resetProcessState();

    EXPECT_TRUE(painted.at(0).contains(QString::fromUtf8("OFFLINE-DE \u2014 Verbindung abgelehnt")))
        << painted.at(0).toStdString();
    EXPECT_TRUE(painted.at(1).contains(QStringLiteral("Warte auf Daten"))) << painted.at(1).toStdString();
    EXPECT_TRUE(painted.at(2).contains(QStringLiteral("Something unlisted"))) << painted.at(2).toStdString();
}

// A status kept in English with the symbol in it reads by its pattern in the security header: the
// trader reads "AAPL を読み込み中..." where the panel keeps "Loading AAPL...".
TEST(DenseSecurityHeader, AStatusNamingTheSymbolReadsByItsPattern) {
    testkit::Sandbox sandbox;
    i18n_testing::overrideTables(
        {{QStringLiteral("ja"), {{QStringLiteral("Loading %1..."), QString::fromUtf8("%1 を読み込み中...")}}}});
    setCurrentLocale(QStringLiteral("ja"));
    const struct {
        const char* status;
        const char* symbol;
        const char* shown;
    } cases[] = {
        {"Loading AAPL...", "AAPL", "AAPL を読み込み中..."},
        {"Loading MSFT...", "AAPL", "Loading MSFT..."}, // another symbol: not the panel's pattern
        {"Loading AAPL...", "", "Loading AAPL..."},
        {"Fetching AAPL", "AAPL", "Fetching AAPL"}, // no row for its pattern
    };
    QStringList painted;
    for (const auto& c : cases) {
        TextRecorder rec(600, 60);
        {
            QPainter p(&rec);
            dense::securityHeader(p, 600, QStringLiteral("SECURITY MASTER"), QString::fromUtf8(c.symbol), {},
                                  QString::fromUtf8(c.status), kTextMuted, QString());
        }
        painted << rec.all().join(QString()); // a mixed run is drawn in pieces by script
    }
    QSettings().remove(QStringLiteral("prefs/language"));
    i18n_testing::overrideTables({});
    i18n_testing::resetProcessState();
    for (qsizetype i = 0; i < painted.size(); ++i)
        EXPECT_TRUE(painted.at(i).contains(QString::fromUtf8(cases[i].shown))) << painted.at(i).toStdString();
}

// A figure reads left to right on an Arabic desk as on an English one: its sign, currency and
// brackets stay where they are written ("-$250", never "$250-"), and it stands in its box where
// the desk's direction puts it (a right alignment that is not absolute reads as the left).
TEST(DenseFittedFigure, AFigureReadsLeftToRightWhereTheDesksDirectionPutsIt) {
    const auto drawn = [](Qt::LayoutDirection direction, Qt::Alignment align, const QString& text) {
        QImage img(180, 20, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::black);
        QPainter p(&img);
        p.setLayoutDirection(direction);
        p.setPen(Qt::white);
        QFont font = p.font();
        font.setPointSizeF(9);
        p.setFont(font);
        dense::fittedFigure(p, QRect(10, 0, 160, 20), align | Qt::AlignVCenter, text);
        p.end();
        return img;
    };
    const struct {
        Qt::Alignment arabic;  // asked on a right-to-left desk
        Qt::Alignment english; // the same place asked on a left-to-right one
    } places[] = {{Qt::AlignRight, Qt::AlignLeft},
                  {Qt::AlignLeft, Qt::AlignRight},
                  {Qt::AlignRight | Qt::AlignAbsolute, Qt::AlignRight},
                  {Qt::AlignHCenter, Qt::AlignHCenter}};
    for (const char* figure : {"-$250", "+2.0%", "-4000", "$-1.50T", "(12.5)", "-0.3 bps"}) {
        for (const auto& place : places) {
            SCOPED_TRACE(std::string(figure) + " aligned " + std::to_string(int(place.arabic)));
            const QString text = QString::fromUtf8(figure);
            EXPECT_EQ(drawn(Qt::RightToLeft, place.arabic, text), drawn(Qt::LeftToRight, place.english, text));
        }
    }
}
