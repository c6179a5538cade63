// Where a ladder's labels stand: the pinned gamma levels (Call Wall, Exp Move, Vol Trigger, Max
// Pain, Gamma Flip, Put Wall) and the tags of the session lines (VWAP, SessPOC) keep to the label
// lane, never over a cell a trader clicks to trade, and never print over one another. A short
// ladder had its pinned labels over the B2/SELL/BUY cells of every row and the two session tags
// over each other.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <memory>

#include "Sandbox.h"
#include "core/Theme.h"
#include "orderflow/DomLadderRules.h"
#include "orderflow/DomPalette.h"
#include "orderflow/LadderWidget.h"
#include "OwnedLadder.h"
#include "orderflow/LadderPriceLines.h"
#include "orderflow/PanelHeader.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkSurface.h"
#include "selftest/FixedClock.h"

using namespace quorvane;

namespace {

constexpr int64_t kLabelsT0 = 1765000000000;

QJsonObject labelsBook() {
    QJsonArray b, a;
    for (int i = 0; i < 10; ++i) {
        b.append(QJsonObject{{"price", 5000.00 - 0.25 * i}, {"size", 10 + 5 * i}});
        a.append(QJsonObject{{"price", 5000.25 + 0.25 * i}, {"size", 10 + 5 * i}});
    }
    return QJsonObject{{"bids", b}, {"asks", a}, {"tick", 0.25}};
}

class LadderLabelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixedNowMsRef() = kLabelsT0;
        applyTheme(Theme::Dark);
        applyDomPalette(false);
        hdr::applyHeaderPalette(false);
    }
    void TearDown() override { fixedNowMsRef() = 0; }
    testkit::Sandbox sandbox;
};

// The short and the narrow ladder a trader docks under a journal or in a Minimal DOM column, with
// six levels pinned at its edges and one inside: the cells of every order area read the same with
// the levels as without them, but for the inside level's own line.
TEST_F(LadderLabelsTest, PinnedLevelLabelsNeverCoverACellATraderClicks) {
    const struct { int w, h; } sizes[] = {{520, 200}, {420, 170}, {160, 320}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.w).arg(size.h).toStdString());
        auto dom = testkit::ownedLadder();
        dom->resize(size.w, size.h);
        dom->show();
        QCoreApplication::processEvents();
        dom->ingestDepthSnapshot("ES", labelsBook());
        dom->ingestTrade("ES", 5000.25, 4, true);
        dom->ingestTrade("ES", 5000.00, 3, false);
        ASSERT_TRUE(dom->renderRasterFrame());
        const double top = dom->rows().front().price, bottom = dom->rows().back().price;
        ASSERT_GE(dom->rowCount(), 2);
        const QList<RavozivGexLevel> levels = {
            {top + 40, "cw", 0},      {top + 20, "em+", 5},   {top + 60, "vt", 4},    {bottom - 10, "mp", 3},
            {bottom - 30, "flip", 2}, {bottom - 50, "pw", 1}, {5000.00, "inside", 0},
        };
        dom->setGexEnabled(false);
        dom->ingestDepthSnapshot("ES", labelsBook());
        ASSERT_TRUE(dom->renderRasterFrame());
        const QImage plain = dom->rasterImage().copy();
        dom->setGexEnabled(true);
        dom->setGexLevels(levels);
        dom->ingestDepthSnapshot("ES", labelsBook());
        ASSERT_TRUE(dom->renderRasterFrame());
        const QImage labelled = dom->rasterImage().copy();
        ASSERT_EQ(plain.size(), labelled.size());

        int insideRow = -1;
        for (size_t i = 0; i < dom->rows().size(); ++i)
            if (std::abs(dom->rows()[i].price - 5000.00) < 1e-9)
                insideRow = int(i);
        ASSERT_GE(insideRow, 0);
        const int lineY = int(std::floor(dom->rowsTop() + insideRow * dom->rowHeight()));
        int covered = 0, checked = 0;
        for (const auto hit : {DomLadderTypes::Hit::BidColumn, DomLadderTypes::Hit::AskColumn,
                               DomLadderTypes::Hit::RecentColumn, DomLadderTypes::Hit::TradedColumn}) {
            const QRect area = dom->hitRect(hit).toAlignedRect() & labelled.rect();
            for (int y = area.top(); y <= area.bottom(); ++y) {
                if (std::abs(y - lineY) <= 1)
                    continue; // the inside level's line crosses every column
                for (int x = area.left(); x <= area.right(); ++x) {
                    ++checked;
                    covered += plain.pixel(x, y) != labelled.pixel(x, y) ? 1 : 0;
                }
            }
        }
        EXPECT_GT(checked, 1000);
        EXPECT_EQ(covered, 0) << "pixels of order cells painted over by a level's label";
    }
}

// The session lines' tags where VWAP and the point of control stand on one row, and a ladder of
// a few rows: each tag inside the lane and over the rows, none over another, none on the inside
// market's rows; a tag with no such place is left out.
TEST_F(LadderLabelsTest, SessionTagsStayInTheLaneAndNeverPrintOverEachOther) {
    QImage image(400, 260, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    sk_sp<SkSurface> surface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(image.width(), image.height()),
                                                      image.bits(), size_t(image.bytesPerLine()));
    SkCanvas* canvas = surface->getCanvas();
    std::vector<DomLadderTypes::LadderRow> rows(10);
    for (int i = 0; i < 10; ++i)
        rows[size_t(i)].price = 5002.50 - 0.25 * i;
    LadderFrameView view;
    view.W = 400;
    view.H = 86 + 10 * 13;
    view.rowsTop = 26;
    view.rowHeight = 13;
    view.rowCount = 10;
    view.rowStep = 0.25;
    view.rows = &rows;
    view.coreX0 = 6;
    view.coreEnd = 394;
    view.labelX0 = 150;
    view.labelX1 = 230;
    view.bestAskRow = 4;
    view.bestBidRow = 5;
    LadderPriceLines lines;
    lines.begin();
    for (int i = 0; i < 6; ++i) {
        lines.draw(canvas, view, 5001.50, 0xFFFFD040, "VWAP  %.2f", "SINCE OPEN", -1);
        lines.draw(canvas, view, 5001.50, 0xFFD060D0, "SessPOC  %.2f", "SINCE OPEN", 9);
    }
    surface->endPainting();
    const std::vector<SkRect>& tags = lines.tags();
    ASSERT_GE(tags.size(), 2u) << "the first of each placed";
    EXPECT_LT(tags.size(), 12u) << "more tags than the rows hold are left out";
    const float rowsBottom = view.rowsTop + view.rowCount * view.rowHeight;
    for (size_t i = 0; i < tags.size(); ++i) {
        const SkRect& t = tags[i];
        EXPECT_GE(t.left(), view.labelX0);
        EXPECT_LE(t.right(), view.labelX1);
        EXPECT_GE(t.top(), view.rowsTop);
        EXPECT_LE(t.bottom(), rowsBottom);
        for (const int row : {view.bestAskRow, view.bestBidRow}) {
            const float rowTop = view.rowsTop + row * view.rowHeight;
            EXPECT_FALSE(t.top() < rowTop + view.rowHeight && rowTop < t.bottom()) << "on the inside market's row";
        }
        for (size_t j = i + 1; j < tags.size(); ++j) {
            const SkRect& o = tags[j];
            EXPECT_FALSE(t.left() < o.right() && o.left() < t.right() && t.top() < o.bottom() && o.top() < t.bottom())
                << "tags " << i << " and " << j << " overprint";
        }
    }
}

} // namespace
