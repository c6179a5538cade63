// The names of the gamma levels as a trader reads them, at the sizes the panel opens at: in the
// default desk's dock (a narrow panel, its labels over their lines) and as a catalog panel of
// 1000 x 600 (wide, its tags in the right margin). Each name shows whole inside the panel, under
// no button of the cluster over the plot, no spot tag and no other name.
#include "options/gex/GexProfileWindow.h"

#include "core/Theme.h"
#include "orderflow/PanelHeader.h"

#include "KeptPictures.h"
#include "PaintedCaptionFit.h"
#include "Sandbox.h"

#include <QList>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace quorvane;

namespace {

// The ES book the desk shows on a first start: spot between the walls, the expected move's
// bounds beyond the price window, nearest-expiry legs so the lens buttons stand in the cluster.
void feedDeskBook(GexProfileWindow& panel) {
    QList<GexStrike> strikes;
    for (int i = 0; i <= 36; ++i) {
        GexStrike s;
        s.strike = 6050 + 5 * i;
        s.callGex = 0.2 + 0.05 * i;
        s.putGex = -(2.0 - 0.05 * i);
        s.netGex = s.callGex + s.putGex;
        s.zeroDteGex = i % 2 ? 0.3 : -0.2;
        strikes << s;
    }
    panel.setProfile(strikes,
                     {{6200, "CALL WALL", 0},
                      {6070, "PUT WALL", 1},
                      {6130, "GEX FLIP", 2},
                      {6140, "MAX PAIN", 3},
                      {6120, "VOL TRG", 4},
                      {6240, "EM+", 5},
                      {6040, QString::fromUtf8("EM\u2212"), 6}},
                     "");
    GexSummary summary;
    summary.spot = 6138.25;
    summary.updatedAt = "2020-01-01T00:00:00.000Z";
    panel.setSummary(summary);
}

struct Level {
    double price;
    const char* name;
};
const Level kLevels[] = {{6200, "CALL 6,200.00"},    {6070, "PUT 6,070.00"}, {6130, "0\u0393 6,130.00"},
                         {6140, "MP 6,140.00"},      {6120, "VT 6,120.00"},  {6240, "EM+ 6,240.00"},
                         {6040, "EM\u2212 6,040.00"}};

qreal overlap(qreal a0, qreal a1, qreal b0, qreal b1) { return std::min(a1, b1) - std::max(a0, b0); }
bool meets(const QRectF& a, const QRectF& b) {
    return overlap(a.left(), a.right(), b.left(), b.right()) > 1.5 &&
           overlap(a.top(), a.bottom(), b.top(), b.bottom()) > 2.5;
}

} // namespace

TEST(GexLevelNames, EachShowsWholeClearOfTheControlsTheSpotTagAndEachOther) {
    testkit::Sandbox sandbox;
    applyTheme(Theme::Dark);
    hdr::applyHeaderPalette(false);
    const struct {
        const char* where;
        QSize size;
    } cases[] = {
        {"the default desk's dock (the panel at its least height, scrolled in the dock)", {366, 320}},
        {"a narrow dock of the same width, taller", {366, 480}},
        {"a catalog panel", {1000, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        GexProfileWindow panel(nullptr, nullptr);
        panel.resize(c.size);
        feedDeskBook(panel);
        const testkit::PaintedPage page = testkit::paintedPage(&panel);
        const QRect plot = panel.plotRect();
        ASSERT_FALSE(plot.isEmpty());
        const bool wide = c.size.width() >= 700;
        testkit::keepPicture(panel.renderContent(c.size),
                             QStringLiteral("gamma-level-names-%1x%2.png").arg(c.size.width()).arg(c.size.height()));
        QList<QRectF> buttons;
        for (int v = 0; v < 6; ++v)
            buttons << panel.viewButtonRect(v);
        buttons << panel.quickSymbolRect(0) << panel.quickSymbolRect(1) << panel.symbolMenuRect() << panel.lensAllRect()
                << panel.lensZeroDteRect() << panel.zoomOutRect() << panel.zoomInRect() << panel.alertsButtonRect();
        ASSERT_FALSE(panel.lensAllRect().isEmpty()) << "the lens buttons stand in the cluster";
        QList<const testkit::PaintedRun*> names;
        for (const Level& level : kLevels) {
            // A narrow panel labels the levels inside its price window; a wide one tags them all.
            if (!wide && (level.price < panel.priceLo() || level.price > panel.priceHi()))
                continue;
            const QString name = QString::fromUtf8(level.name);
            const auto run = std::find_if(page.runs.cbegin(), page.runs.cend(),
                                          [&](const testkit::PaintedRun& r) { return r.text == name; });
            ASSERT_NE(run, page.runs.cend()) << "no whole \"" << level.name << "\" among the panel's texts";
            names << &*run;
        }
        ASSERT_GE(names.size(), 4) << "the window shows the levels around the spot";
        for (const testkit::PaintedRun* run : names) {
            const std::string name = run->text.toStdString();
            const QRectF box = run->box;
            if (wide)
                EXPECT_TRUE(QRectF(0, 0, c.size.width(), c.size.height()).contains(box))
                    << name << " at y " << box.top() << " of " << c.size.height();
            else
                EXPECT_TRUE(QRectF(plot).adjusted(-1, -1, 1, 1).contains(box)) << name << " outside the plot";
            for (const QRectF& b : buttons)
                EXPECT_FALSE(meets(box, b)) << name << " under a button at x " << b.left() << ", y " << b.top();
            for (const testkit::PaintedFill& f : page.fills)
                EXPECT_FALSE(f.order > run->order && meets(box, f.rect))
                    << name << " covered by a fill at x " << f.rect.left() << ", y " << f.rect.top() << " ("
                    << f.rect.width() << " x " << f.rect.height() << ")";
            for (const testkit::PaintedRun* other : names)
                EXPECT_FALSE(other != run && meets(box, other->box)) << name << " over " << other->text.toStdString();
        }
    }
}
