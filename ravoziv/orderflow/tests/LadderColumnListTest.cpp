// The ladder's columns as objects: their standing order and widths across the core, a column
// added from outside the ladder painting its cells in its place and answering clicks and the
// menu, and the grid layer's row-by-row repaint matching a full repaint after the columns
// mark what changed.
#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "LocaleScope.h"
#include "Sandbox.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "orderflow/DomPalette.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/LadderColumnList.h"
#include "orderflow/LadderCumDepthColumn.h"
#include "orderflow/LadderReconTapeColumn.h"
#include "orderflow/PanelHeader.h"
#include "orderflow/tests/DomTestShots.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkPaint.h"
#include "selftest/FixedClock.h"

using namespace quorvane;

namespace {

constexpr int64_t kColumnsT0 = 1765000000000;

std::vector<std::string> idsOf(const LadderColumnList& list) {
    std::vector<std::string> out;
    for (const char* id : list.ids())
        out.emplace_back(id);
    return out;
}

// The optional columns a trader switches on keep their switch themselves.
void showOptionalColumns(LadderColumnList& list, bool cumDepth, bool recon) {
    dynamic_cast<LadderCumDepthColumn&>(*list.find("cumDepth")).setShown(cumDepth);
    dynamic_cast<LadderReconTapeColumn&>(*list.find("recon")).setShown(recon);
}

TEST(LadderColumnListTest, StandardColumnsStandInTheLaddersOrder) {
    const std::vector<std::string> expected = {"cumDelta", "ind",     "deltaHist", "bid",      "bidFlow",
                                               "price",    "askFlow", "ask",       "cumDepth", "ps",
                                               "b2",       "recon",   "tapeDelta"};
    EXPECT_EQ(idsOf(LadderColumnList::standard()), expected);
    // Beside the side column the volume buckets paint before the tape strip.
    EXPECT_EQ(idsOf(LadderColumnList::gutterStrips()), (std::vector<std::string>{"volBuckets", "tapeStrip"}));
}

// Widths across a core of 628 pixels from x 366 (a 1000 pixel ladder with the footprint panel).
TEST(LadderColumnListTest, ColumnsTakeTheirWidthsLeftToRight) {
    struct Case {
        const char* name;
        bool mag7, cumDepth, recon, minimal, depthProfile;
        std::vector<std::pair<const char*, std::pair<float, float>>> spans; // id: x, right
    };
    const Case cases[] = {
        {"plain",
         false,
         false,
         false,
         false,
         true,
         {{"cumDelta", {366, 451}},
          {"ind", {451, 473}},
          {"deltaHist", {473, 527}},
          {"bid", {527, 597}},
          {"bidFlow", {597, 639}},
          {"price", {639, 719}},
          {"askFlow", {719, 761}},
          {"ask", {761, 831}},
          {"cumDepth", {831, 831}},
          {"ps", {831, 867}},
          {"b2", {867, 895}},
          {"recon", {895, 895}},
          {"tapeDelta", {895, 983}}}},
        // The basket widens the pressure band; depth and tape columns take their place.
        {"basket, depth and tape",
         true,
         true,
         true,
         false,
         true,
         {{"ask", {761, 831}},
          {"cumDepth", {831, 883}},
          {"ps", {883, 983.48f}},
          {"b2", {983.48f, 1011.48f}},
          {"recon", {1011.48f, 1069.48f}},
          {"tapeDelta", {1069.48f, 1119.48f}}}},
        // Without the depth profile the traded volume takes the whole remainder; minimal mode
        // hides the optional columns and caps it at 88.
        {"no depth profile", false, false, false, false, false, {{"tapeDelta", {895, 994}}}},
        {"minimal",
         false,
         true,
         true,
         true,
         false,
         {{"cumDepth", {831, 831}}, {"recon", {895, 895}}, {"tapeDelta", {895, 983}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LadderColumnList list = LadderColumnList::standard();
        LadderFrameView view;
        view.C = 628;
        view.mag7Enabled = c.mag7;
        showOptionalColumns(list, c.cumDepth, c.recon);
        view.minimalMode = c.minimal;
        view.depthProfileEnabled = c.depthProfile;
        list.layout(view, 366);
        for (const auto& [id, span] : c.spans) {
            const LadderColumn* column = list.find(id);
            ASSERT_NE(column, nullptr) << id;
            EXPECT_NEAR(column->place().x, span.first, 0.01) << id;
            EXPECT_NEAR(column->place().right(), span.second, 0.01) << id;
        }
    }
}

// Given less room than they ask for (a narrow ladder with every column on, a Minimal DOM's
// column of 130 px), the columns end within it, side by side without gaps: the columns that
// give way step aside first, highest rank first, and price, bid and ask stay at the width they
// ask; only when those three alone lack room do they share the shortfall. A narrow ladder used
// to narrow every column alike, so a 130-px column showed no price nor ask.
// The names over the rows are asked for on every frame: each column translates its name once
// per language it is shown in, and shows what a column made in that language shows.
TEST(LadderColumnList, EachColumnTranslatesItsNameOncePerLanguage) {
    i18n_testing::EnglishAfterScope english;
    LadderColumnList list = LadderColumnList::standard();
    showOptionalColumns(list, true, true);
    LadderFrameView view;
    view.C = 600;
    float used = 0;
    for (const auto& column : list.columns()) {
        const float w = column->width(view, used);
        column->setPlace({used, w});
        used += w;
    }
    const auto readsOf = [&] {
        std::vector<int> out;
        for (const auto& column : list.columns())
            out.push_back(column->nameReads());
        return out;
    };
    std::vector<int> before = readsOf();
    for (const char* language : {"en", "de", "ar", "de", "en"}) {
        setCurrentLocale(QString::fromLatin1(language));
        LadderColumnList fresh = LadderColumnList::standard();
        showOptionalColumns(fresh, true, true);
        for (int frame = 0; frame < 3; ++frame) {
            for (size_t i = 0; i < list.columns().size(); ++i) {
                const auto& column = list.columns()[i];
                fresh.columns()[i]->setPlace(column->place());
                const QByteArray shown = column->header(view).text;
                EXPECT_EQ(shown, fresh.columns()[i]->header(view).text) << language << " " << column->id();
                EXPECT_LE(column->nameReads() - before[i], 1) << language << " frame " << frame << " " << column->id();
            }
        }
        before = readsOf();
    }
}

TEST(LadderColumnList, ColumnsGivenLessRoomThanTheyAskForStepAsideBeforePriceBidAndAsk) {
    LadderColumnList list = LadderColumnList::standard();
    LadderFrameView view;
    view.C = 628;
    view.mag7Enabled = view.depthProfileEnabled = true;
    showOptionalColumns(list, true, true);
    EXPECT_NEAR(list.wantedWidth(view), 1119.48f - 366, 0.01);
    const char* const kept[] = {"bid", "price", "ask"};
    for (const float room : {628.0f, 400.0f, 230.0f, 180.0f, 118.0f}) {
        SCOPED_TRACE(room);
        view.C = room;
        const float end = list.layout(view, 366, room);
        EXPECT_LE(end, 366 + room + 0.01f);
        float x = 366, keptWidth = 0, askedKept = 0, used = 0;
        int lowestAside = 1000, highestShown = 0;
        for (const auto& column : list.columns()) {
            EXPECT_NEAR(column->place().x, x, 0.01) << column->id();
            x = column->place().right();
            if (column->place().w > 0)
                highestShown = std::max(highestShown, column->givesWay());
            else if (column->givesWay() > 0)
                lowestAside = std::min(lowestAside, column->givesWay());
        }
        EXPECT_LE(highestShown, lowestAside) << "a column stepped aside while one of a higher rank stayed";
        for (const char* id : kept) {
            const LadderColumn* c = list.find(id);
            ASSERT_NE(c, nullptr);
            EXPECT_GT(c->place().w, 0) << id << " always shows";
            EXPECT_EQ(c->givesWay(), 0) << id;
            keptWidth += c->place().w;
            askedKept += c->width(view, used);
        }
        if (askedKept <= room)
            EXPECT_NEAR(keptWidth, askedKept, 0.01) << "price, bid and ask at their own widths";
        else
            EXPECT_NEAR(end, 366 + room, 0.01) << "the three share what room there is";
    }
    // With the room it asks for, nothing steps aside nor narrows.
    view.C = 628;
    EXPECT_NEAR(list.layout(view, 366, 2000), 1119.48f, 0.01);
    EXPECT_NEAR(list.find("ask")->place().w, 70, 0.01);
    EXPECT_GT(list.find("ind")->place().w, 0);
}

// A column from outside the ladder: a fixed band that fills its cells, names itself over them,
// stands behind a divider and offers one entry.
class MarkerColumn final : public LadderColumn {
public:
    static constexpr uint32_t kColour = 0xFF00FF00;
    const char* id() const override { return "marker"; }
    float width(const LadderFrameView&, float) const override { return 20; }
    void paintCell(SkCanvas* c, const LadderFrameView& view, const LadderRowCell& cell) override {
        ++cells;
        c->drawRect(SkRect::MakeLTRB(place().x, cell.y, place().right(), cell.y + view.rowHeight), SkPaint(kColour));
    }
    LadderColumnHeader header(const LadderFrameView&) const override {
        return named ? LadderColumnHeader{QByteArray("MK"), 2, false} : LadderColumnHeader{};
    }
    bool hasDivider(const LadderFrameView&) const override { return divided; }
    QList<LadderColumnMenuEntry> menuEntries() const override {
        return {{QStringLiteral("Marker settings"), [this] { ++menuRuns; }}};
    }
    bool press(const QPointF& pos, const LadderFrameView& view) override {
        ++presses;
        pressedRows = view.rows ? int(view.rows->size()) : 0;
        pressedAt = pos;
        return takesPresses;
    }
    bool named = true, divided = true, takesPresses = true;
    int presses = 0, pressedRows = 0;
    QPointF pressedAt;
    int cells = 0;
    mutable int menuRuns = 0;
};

QJsonObject columnsBook(double bestBid, uint32_t bump = 0) {
    QJsonArray b, a;
    for (int i = 0; i < 12; ++i) {
        b.append(QJsonObject{{"price", bestBid - 0.25 * i}, {"size", int(10 + (i * 7) % 13 + (i == 2 ? bump : 0))}});
        a.append(QJsonObject{{"price", bestBid + 0.25 + 0.25 * i}, {"size", int(12 + (i * 5) % 11)}});
    }
    return QJsonObject{{"bids", b}, {"asks", a}, {"tick", 0.25}};
}

class LadderColumnsSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixedNowMsRef() = kColumnsT0;
        applyTheme(Theme::Dark);
        applyDomPalette(false);
        hdr::applyHeaderPalette(false);
        dom = std::make_unique<DomV2Window>(nullptr, nullptr);
        dom->resize(1200, 700);
        dom->show();
        QCoreApplication::processEvents();
        dom->ingestDepthSnapshot("ES", columnsBook(5000.00));
    }
    void TearDown() override {
        dom.reset();
        fixedNowMsRef() = 0;
    }
    double rowMid(double price) const {
        for (size_t i = 0; i < dom->rows().size(); ++i)
            if (std::abs(dom->rows()[i].price - price) < 1e-9)
                return dom->rowsTop() + (double(i) + 0.5) * dom->rowHeight();
        ADD_FAILURE() << "no row at " << price;
        return 0;
    }

    testkit::Sandbox sandbox;
    std::unique_ptr<DomV2Window> dom;
};

TEST_F(LadderColumnsSceneTest, AnAddedColumnPaintsInItsPlaceAndAnswersClicks) {
    ASSERT_TRUE(dom->renderRasterFrame());
    const DomCol tapeBefore = dom->columns().find("tapeDelta")->place();
    const float recentRight = dom->columns().find("b2")->place().right();

    auto owned = std::make_unique<MarkerColumn>();
    MarkerColumn* marker = owned.get();
    dom->columns().insertBefore("tapeDelta", std::move(owned));
    dom->refreshPalette(); // the cached rows were painted without the new column
    ASSERT_TRUE(dom->renderRasterFrame());
    dom->rasterImage().save(domTestShotPath("ladder_added_column.png"));

    // The marker stands right of the last five seconds and the traded volume moves over.
    const DomCol at = marker->place();
    EXPECT_FLOAT_EQ(at.x, recentRight + dom->columns().find("recon")->place().w);
    EXPECT_FLOAT_EQ(at.w, 20);
    const DomCol tape = dom->columns().find("tapeDelta")->place();
    EXPECT_FLOAT_EQ(tape.x, at.right());
    EXPECT_LE(tape.w, tapeBefore.w);
    EXPECT_GT(marker->cells, 0);

    const double y = rowMid(5000.00);
    EXPECT_EQ(dom->rasterImage().pixel(int(at.x + 10), int(y)), QRgb(MarkerColumn::kColour));
    EXPECT_NE(dom->rasterImage().pixel(int(at.x - 2), int(y)), QRgb(MarkerColumn::kColour));
    EXPECT_NE(dom->rasterImage().pixel(int(at.right() + 2), int(y)), QRgb(MarkerColumn::kColour));

    // Its name stands over its own band and its divider down its left edge: without them the
    // picture changes there and nowhere else.
    const QImage shown = dom->rasterImage().copy();
    marker->named = false;
    marker->divided = false;
    dom->refreshPalette();
    ASSERT_TRUE(dom->renderRasterFrame());
    const QImage bare = dom->rasterImage();
    const int top = int(dom->rowsTop());
    int labelPixels = 0;
    for (int py = top - 12; py < top - 1; ++py)
        for (int px = 0; px < shown.width(); ++px) {
            if (shown.pixel(px, py) == bare.pixel(px, py))
                continue;
            ++labelPixels;
            EXPECT_TRUE(px >= int(at.x) && px < int(at.right())) << "label pixel at " << px << "," << py;
        }
    EXPECT_GT(labelPixels, 0) << "the name is painted";
    for (const double price : {5000.00, 5001.00, 4999.00}) {
        const int py = int(rowMid(price));
        EXPECT_NE(shown.pixel(int(at.x) - 1, py), bare.pixel(int(at.x) - 1, py)) << "divider at " << price;
        EXPECT_EQ(shown.pixel(int(at.x) - 2, py), bare.pixel(int(at.x) - 2, py)) << "one pixel wide";
    }

    // Clicks and the menu find the column by its band across the rows.
    EXPECT_EQ(dom->columnAt(QPointF(at.x + 10, y)), marker);
    EXPECT_EQ(dom->columnAt(QPointF(at.x + 10, dom->rowsTop() - 5)), nullptr) << "above the rows";
    EXPECT_STREQ(dom->columnAt(QPointF(at.x - 2, y))->id(), "b2");
    std::unique_ptr<QMenu> menu(dom->buildSettingsMenu(QPointF(at.x + 10, y), nullptr));
    QAction* entry = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("Marker settings"))
            entry = a;
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    EXPECT_EQ(marker->menuRuns, 1);
    std::unique_ptr<QMenu> elsewhere(dom->buildSettingsMenu(QPointF(at.x - 2, y), nullptr));
    for (QAction* a : elsewhere->actions())
        EXPECT_NE(a->text(), QStringLiteral("Marker settings")) << "only over the marker";
}

// The order areas are where their columns stand: a column added left of the bids moves the
// bid and ask areas over by its width, a press on it no longer buys, and a press where the
// bids now stand buys at the row; a column that joins the bid area widens it.
TEST_F(LadderColumnsSceneTest, TheOrderAreasMoveWithTheirColumns) {
    struct AreaColumn final : LadderColumn {
        const char* id() const override { return "areaMarker"; }
        float width(const LadderFrameView&, float) const override { return 24; }
        LadderClickArea clickArea() const override { return area; }
        LadderClickArea area = LadderClickArea::None;
    };
    struct Case {
        const char* name;
        LadderClickArea area;
        bool pressOnTheColumnBuys;
    };
    const Case cases[] = {
        {"a column of its own", LadderClickArea::None, false},
        {"a column of the bid area", LadderClickArea::Bid, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dom = std::make_unique<DomV2Window>(nullptr, nullptr);
        dom->resize(1200, 700);
        dom->show();
        QCoreApplication::processEvents();
        dom->ingestDepthSnapshot("ES", columnsBook(5000.00));
        ASSERT_TRUE(dom->renderRasterFrame());
        const QRectF bidBefore = dom->hitRect(DomV2Window::Hit::BidColumn);
        const QRectF askBefore = dom->hitRect(DomV2Window::Hit::AskColumn);
        const QRectF tradedBefore = dom->hitRect(DomV2Window::Hit::TradedColumn);

        auto owned = std::make_unique<AreaColumn>();
        AreaColumn* added = owned.get();
        added->area = c.area;
        dom->columns().insertBefore("bid", std::move(owned));
        ASSERT_TRUE(dom->renderRasterFrame());
        const DomCol at = added->place();
        const QRectF bid = dom->hitRect(DomV2Window::Hit::BidColumn);
        EXPECT_FLOAT_EQ(at.x, float(bidBefore.x()));
        EXPECT_EQ(bid.x(), c.area == LadderClickArea::Bid ? bidBefore.x() : bidBefore.x() + 24);
        EXPECT_EQ(bid.width(), c.area == LadderClickArea::Bid ? bidBefore.width() + 24 : bidBefore.width());
        EXPECT_EQ(dom->hitRect(DomV2Window::Hit::AskColumn).x(), askBefore.x() + 24);
        EXPECT_LE(dom->hitRect(DomV2Window::Hit::TradedColumn).width(), tradedBefore.width())
            << "the traded column gives up what the core lost";

        const auto send = [&](QEvent::Type type, QPointF pos, Qt::MouseButtons held) {
            QMouseEvent e(type, pos, dom->mapToGlobal(pos), Qt::LeftButton, held, Qt::NoModifier);
            QCoreApplication::sendEvent(dom.get(), &e);
        };
        const auto click = [&](QPointF pos) {
            send(QEvent::MouseButtonPress, pos, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, pos, Qt::NoButton);
        };
        click(dom->hitRect(DomV2Window::Hit::Arm).center());
        ASSERT_TRUE(dom->armed());
        QSignalSpy orders(dom.get(), &DomV2Window::orderClickRequested);
        const double y = rowMid(4999.00);
        click(QPointF(at.x + 12, y));
        EXPECT_EQ(orders.count(), c.pressOnTheColumnBuys ? 1 : 0) << "a press on the added column";
        orders.clear();
        click(QPointF(at.right() + 10, y));
        ASSERT_EQ(orders.count(), 1) << "a press where the bids stand now";
        EXPECT_TRUE(orders.front().at(1).toBool()) << "a buy";
        EXPECT_DOUBLE_EQ(orders.front().at(3).toDouble(), 4999.00);
    }
}

// A column's own press: one it takes never starts the ladder's scroll drag; one it leaves
// scrolls the rows as a press anywhere else on them does.
TEST_F(LadderColumnsSceneTest, AnAddedColumnTakesItsOwnPresses) {
    struct Case {
        const char* name;
        bool takes;
        bool inBand; // pressed inside the marker's band
        bool scrolls;
    };
    const Case cases[] = {
        {"taken by the column", true, true, false},
        {"left to the ladder", false, true, true},
        {"beside the column", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dom = std::make_unique<DomV2Window>(nullptr, nullptr);
        dom->resize(1200, 700);
        dom->show();
        QCoreApplication::processEvents();
        dom->ingestDepthSnapshot("ES", columnsBook(5000.00));
        auto owned = std::make_unique<MarkerColumn>();
        MarkerColumn* marker = owned.get();
        marker->takesPresses = c.takes;
        dom->columns().insertBefore("tapeDelta", std::move(owned));
        ASSERT_TRUE(dom->renderRasterFrame());
        const DomCol at = marker->place();
        const QPointF from(c.inBand ? at.x + 10 : at.x - 10, rowMid(5000.00));
        const QPointF to = from + QPointF(0, 4 * dom->rowHeight());
        const int scrollBefore = dom->scrollTicks();
        const auto send = [&](QEvent::Type type, QPointF pos, Qt::MouseButtons held) {
            QMouseEvent e(type, pos, dom->mapToGlobal(pos), Qt::LeftButton, held, Qt::NoModifier);
            QCoreApplication::sendEvent(dom.get(), &e);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
        EXPECT_EQ(marker->presses, c.inBand ? 1 : 0);
        if (c.inBand) {
            EXPECT_EQ(marker->pressedAt, from);
            EXPECT_EQ(marker->pressedRows, dom->rowCount()) << "the column sees the rows";
        }
        EXPECT_EQ(dom->scrollTicks() != scrollBefore, c.scrolls) << dom->scrollTicks();
    }
}

// The columns say which cached rows their cells left behind (the last five seconds running
// out, a changed size, a print: the latched volume and delta, the last print's marker, the
// reconstructed tape's fading buckets); the row-by-row repaint then equals repainting the whole
// layer.
TEST_F(LadderColumnsSceneTest, RowRepaintMatchesAFullRepaint) {
    dom->setCumDepthEnabled(true);
    dom->setReconTapeEnabled(true);
    dom->ingestTrade("ES", 5000.00, 4, false);
    dom->ingestTrade("ES", 5000.25, 6, true);
    fixedNowMsRef() = kColumnsT0 + 1000; // the latch takes the prints
    ASSERT_TRUE(dom->renderRasterFrame());
    ASSERT_TRUE(dom->renderRasterFrame());

    struct Print {
        double price, size;
        bool buy;
    };
    struct Step {
        const char* name;
        int64_t laterMs;           // how far the clock moves
        uint32_t bump;             // added to one bid size
        std::vector<Print> prints; // taken before the frame (the pinned clock latches them)
    };
    const Step steps[] = {
        {"the last five seconds run out", 5000, 0, {}},
        {"a size changes in the book", 0, 3, {}},
        {"a print at a price that traded before", 60, 0, {{5000.00, 1, true}}},
        {"a print on the other side at the same price", 60, 0, {{5000.00, 1, false}}},
        {"prints fade the tape's lit buckets", 60, 0, {{4999.75, 1, true}, {4999.75, 1, true}, {4999.75, 1, true}}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        fixedNowMsRef() += s.laterMs;
        if (s.bump)
            dom->ingestDepthSnapshot("ES", columnsBook(5000.00, s.bump));
        for (const Print& p : s.prints)
            dom->ingestTrade("ES", p.price, p.size, p.buy);
        const uint64_t rebuilds = dom->gridRebuilds();
        ASSERT_TRUE(dom->renderRasterFrame());
        ASSERT_EQ(dom->gridRebuilds(), rebuilds) << "painted row by row";
        EXPECT_GT(dom->rowsPaintedLastFrame(), 0);
        EXPECT_LT(dom->rowsPaintedLastFrame(), dom->rowCount());
        const QImage incremental = dom->rasterImage().copy();
        dom->refreshPalette();
        ASSERT_TRUE(dom->renderRasterFrame());
        ASSERT_GT(dom->gridRebuilds(), rebuilds);
        EXPECT_TRUE(dom->rasterImage() == incremental);
    }
}

} // namespace
