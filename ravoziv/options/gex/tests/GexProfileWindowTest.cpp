// The gamma profile panel: following the bus and pinning, the persisted view and lens, the
// setters' rules, prints and their volatility samples, and the strike views by pixels.
#include "options/gex/GexProfileWindow.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "engine_bridge/EngineHandle.h"
#include "app/switches/PaintedTextReport.h"
#include "orderflow/PanelHeader.h"
#include "shell/SymbolBus.h"

#include "LocaleScope.h"
#include "PaintedCaptionFit.h"
#include "render/tests/TextRecorder.h"
#include "Sandbox.h"
#include "KeptPictures.h"
#include "PaintedPlaces.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

using namespace quorvane;

namespace {

// Kept for a look in QUORVANE_TEST_PNG_DIR when it is set, else not saved.
QString profileShotPath(const char* name) { return testkit::keptPicturePath(QLatin1String(name)); }

GexStrike profileStrike(double strike, double call, double put) {
    GexStrike s;
    s.strike = strike;
    s.callGex = call;
    s.putGex = put;
    return s;
}

bool profileBlue(QRgb c) { return qBlue(c) > qRed(c) + 60; }
bool profileRed(QRgb c) { return qRed(c) > qBlue(c) + 40 && qRed(c) > 90; }
// The dashed spot line crosses the bar of the spot's strike: look a row or two around it.
bool profileBlueNear(const QImage& img, int x, int y) {
    for (int dy = -2; dy <= 2; ++dy)
        if (profileBlue(img.pixel(x, y + dy)))
            return true;
    return false;
}

class GexProfileWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        applyTheme(Theme::Dark);
        hdr::applyHeaderPalette(false);
        sandbox.setEnv("QUORVANE_GEXPROFILESHOT", "1");
    }
    testkit::Sandbox sandbox;
};

} // namespace

TEST_F(GexProfileWindowTest, FollowsTheBusUntilPinned) {
    SymbolBus bus;
    {
        GexProfileWindow empty(nullptr, &bus);
        EXPECT_EQ(empty.symbol(), "ES") << "an empty bus starts the panel on ES";
    }
    bus.setSymbol("NQ");
    GexProfileWindow panel(nullptr, &bus);
    EXPECT_EQ(panel.symbol(), "NQ");
    EXPECT_TRUE(panel.followsBus());
    panel.setProfile({profileStrike(21000, 1, -1)}, {{21100, "CALL WALL", 0}}, "");
    bus.setSymbol("ES");
    EXPECT_EQ(panel.symbol(), "ES");
    EXPECT_TRUE(panel.strikes().isEmpty()) << "a symbol switch drops the old book";
    EXPECT_EQ(panel.feedNote(), QString::fromUtf8("Loading\u2026"));
    panel.setPinnedSymbol(" rty ");
    EXPECT_EQ(panel.symbol(), "RTY");
    EXPECT_FALSE(panel.followsBus());
    bus.setSymbol("YM");
    EXPECT_EQ(panel.symbol(), "RTY") << "a pinned panel no longer follows";
    GexProfileWindow extra(nullptr, nullptr);
    EXPECT_FALSE(extra.followsBus());
}

TEST_F(GexProfileWindowTest, ViewAndLensArePersisted) {
    struct Row {
        QVariant stored;
        int view;
    };
    const Row rows[] = {{9, 0}, {-1, 0}, {8, 8}, {QStringLiteral("x"), 0}};
    for (const Row& r : rows) {
        QSettings().setValue("gamma/view", r.stored);
        GexProfileWindow panel(nullptr, nullptr);
        EXPECT_EQ(panel.view(), r.view) << r.stored.toString().toStdString();
    }
    QSettings().setValue("gamma/view", 0);
    GexProfileWindow panel(nullptr, nullptr);
    panel.cycleGammaView();
    EXPECT_EQ(QSettings().value("gamma/view").toInt(), 1);
    panel.cycleGammaView();
    EXPECT_EQ(QSettings().value("gamma/view").toInt(), 4);
    panel.toggleZeroDteLens();
    EXPECT_TRUE(QSettings().value("gamma/zeroDteLens").toBool());
    GexProfileWindow again(nullptr, nullptr);
    EXPECT_EQ(again.view(), 4);
    EXPECT_TRUE(again.zeroDteLens());
}

TEST_F(GexProfileWindowTest, SettersKeepTheirRules) {
    GexProfileWindow panel(nullptr, nullptr);
    panel.setProfile(
        {profileStrike(100, 1, 0), profileStrike(105, 1, 0), profileStrike(105, 1, 0), profileStrike(115, 1, 0)}, {},
        "GEX offline");
    EXPECT_EQ(panel.strikeStep(), 10);
    EXPECT_EQ(panel.feedNote(), "GEX offline");

    panel.setSessionPath({});
    EXPECT_FALSE(panel.sessionPathExternal()) << "an empty path changes nothing";
    panel.setSessionPath({{1000, 4990}, {2000, 4995}});
    EXPECT_TRUE(panel.sessionPathExternal());
    EXPECT_EQ(panel.lastPrice(), 4995);
    panel.injectShotPath({});
    EXPECT_TRUE(panel.sessionPath().isEmpty());

    int64_t now = 1'800'000'000'000;
    panel.setClock([&now] { return now; });
    panel.setLastTrade("NQ", 21000, 1, true);
    EXPECT_EQ(panel.lastTrade(), 0) << "another symbol's print";
    panel.setLastTrade("ESZ5", 5000, 1, true);
    now += 300;
    panel.setLastTrade("ES", 5001, 1, false);
    EXPECT_EQ(panel.lastPrice(), 5001);
    ASSERT_EQ(panel.rvSamples().size(), 1) << "one sample per second";
    EXPECT_EQ(panel.rvSamples().first().price, 5001);
    panel.setLastTrade("ES", -1, 1, false);
    EXPECT_EQ(panel.lastTrade(), 5001);
    panel.updateThrottle();
    EXPECT_FALSE(panel.rvThrottle().valid);
    EXPECT_EQ(panel.rvThrottle().note, "1 of 120 price samples in 15m");

    GexProjection malformed;
    malformed.present = true;
    malformed.horizonsMin = {30, 60};
    malformed.spotAxis = {1, 2};
    malformed.netGex = {{1, 2}, {1, 2}, {1, 2}};
    panel.setProjection(malformed);
    EXPECT_FALSE(panel.projection().present);
    EXPECT_EQ(panel.projection().note, "the projection in this payload is malformed and was not drawn");

    // Nothing evaluates gamma alerts yet: the toggle arms nothing and says so.
    QSignalSpy toggled(&panel, &GexProfileWindow::gammaAlertsToggled);
    ASSERT_FALSE(GexProfileWindow::gammaAlertsAvailable());
    panel.toggleAlertsArmed();
    EXPECT_EQ(toggled.size(), 0);
    EXPECT_FALSE(panel.alertsArmed());
    EXPECT_EQ(panel.lastNotice(), "Alerts are not available yet");
    panel.setAlertsArmed(true);
    EXPECT_FALSE(panel.alertsArmed()) << "a stored arm is not shown while nothing would evaluate it";
    // Once the alerts subsystem evaluates them, the toggle arms and signals.
    GexProfileWindow::setGammaAlertsAvailable(true);
    panel.toggleAlertsArmed();
    GexProfileWindow::setGammaAlertsAvailable(false);
    ASSERT_EQ(toggled.size(), 1);
    EXPECT_EQ(toggled.first().at(0).toString(), "ES");
    EXPECT_TRUE(toggled.first().at(1).toBool());
}

TEST_F(GexProfileWindowTest, StrikeViewsByPixels) {
    GexProfileWindow panel(nullptr, nullptr);
    panel.setProfile({profileStrike(4995, 1, 0), profileStrike(5000, 2, -5), profileStrike(5005, 3, 0)},
                     {{5100, "CALL WALL", 0}}, "");
    GexSummary summary;
    summary.spot = 5000;
    summary.regime = "positive";
    summary.updatedAt = "2020-01-01T00:00:00.000Z"; // old, but the shot switch leaves out STALE
    panel.setSummary(summary);
    panel.setTopStrikes({{5005, 3}});

    // 900 x 500 with chips: plot 54..810 x 68..456; the window 4894..5106 (the call wall widens
    // it), so 5000 lies at y 68 + 106 / 212 * 388 = 262.
    QImage spot = panel.renderContent(QSize(900, 500));
    spot.save(profileShotPath("gex_profile_spot.png"));
    EXPECT_EQ(panel.plotRect(), QRect(54, 68, 756, 388));
    EXPECT_NEAR(panel.priceLo(), 4894, 1e-9);
    EXPECT_TRUE(panel.hoverReady());
    EXPECT_EQ(panel.hoverRows().size(), 3);
    // One-sided: the put leg (longer) from the left edge, the call leg over it.
    EXPECT_TRUE(profileBlueNear(spot, 200, 262)) << "the call leg covers the first 0.368 of the width";
    EXPECT_TRUE(profileRed(spot.pixel(500, 262))) << "the put leg runs to 0.92 of the width";
    EXPECT_FALSE(profileRed(spot.pixel(790, 262))) << "and stops there";
    const QRgb strip = spot.pixel(3, 30);
    EXPECT_LT(qRed(strip) + qGreen(strip) + qBlue(strip), 60) << "the dark status strip";

    panel.setView(1);
    QImage full = panel.renderContent(QSize(900, 500));
    full.save(profileShotPath("gex_profile_full.png"));
    // Two-sided about the centre 432: the call to the right, the put to the left.
    const int y = panel.plotRect().top() +
                  int((panel.priceHi() - 5000) / (panel.priceHi() - panel.priceLo()) * panel.plotRect().height());
    EXPECT_TRUE(profileBlueNear(full, 470, y));
    EXPECT_TRUE(profileRed(full.pixel(400, y)));
    EXPECT_FALSE(profileBlue(full.pixel(400, y)));

    GexProfileWindow waiting(nullptr, nullptr);
    QImage awaiting = waiting.renderContent(QSize(400, 400));
    awaiting.save(profileShotPath("gex_profile_awaiting.png"));
    EXPECT_FALSE(waiting.hoverReady()) << "nothing to plot";
}

TEST_F(GexProfileWindowTest, SessionPathFromEngineBarsStartsAfterTheLastGap) {
    EngineHandle engine;
    const QString symbol = QStringLiteral("GEXPATHTEST");
    std::vector<QuorvaneBar> bars;
    const int64_t t0 = 1'800'000'000;
    for (int i = 0; i < 40; ++i)
        bars.push_back(QuorvaneBar{t0 + 60 * i, 100, 101, 99, 100.0 + i, 10, 5, 5});
    // Two hours of nothing, then the session that counts.
    for (int i = 0; i < 60; ++i)
        bars.push_back(QuorvaneBar{t0 + 40 * 60 + 7200 + 60 * i, 200, 201, 199, 200.0 + i, 10, 5, 5});
    engine.ingestBars(gexprofile::hashSymbol(symbol), bars);
    GexProfileWindow panel(&engine, nullptr);
    panel.setPinnedSymbol(symbol);
    ASSERT_FALSE(panel.sessionPath().isEmpty());
    EXPECT_LE(panel.sessionPath().size(), 160);
    EXPECT_EQ(panel.sessionPath().size(), 60) << "the bars before the gap are trimmed";
    EXPECT_EQ(panel.sessionPath().first().y(), 200);
    EXPECT_EQ(panel.lastPrice(), 259);
    // A path from the service takes over from the engine's until the next symbol change.
    panel.setSessionPath({{1000, 5000}});
    panel.recompute();
    EXPECT_EQ(panel.sessionPath().size(), 1);
}

namespace {

// Mean column of the strip's coloured ink (the chips' values; the labels and the clock are grey).
double colouredInkColumn(const QImage& img, int top, int bottom) {
    double sum = 0;
    int n = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.hsvSaturation() > 120 && c.value() > 90) {
                sum += x;
                ++n;
            }
        }
    return n ? sum / n : -1;
}

} // namespace

// An Arabic desk reads the gamma panel from the right: the symbol chip at the right end of the
// header (clicks follow it), the status strip's chips from the right edge with the clock at the
// left, and the plot keeps its price scale where every chart of the desk keeps it.
TEST_F(GexProfileWindowTest, AnArabicDeskReadsTheHeaderAndTheStatusStripFromTheRight) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    QImage shots[2];
    QRectF chips[2];
    QRect plots[2];
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        GexProfileWindow panel(nullptr, nullptr);
        panel.setProfile({profileStrike(4995, 1, 0), profileStrike(5000, 2, -5), profileStrike(5005, 3, 0)},
                         {{5100, "CALL WALL", 0}, {4990, "PUT WALL", 0}}, "");
        GexSummary summary;
        summary.spot = 5000;
        summary.regime = "positive";
        summary.updatedAt = "2020-01-01T00:00:00.000Z";
        panel.setSummary(summary);
        shots[arabic] = panel.renderContent(QSize(900, 500));
        shots[arabic].save(profileShotPath(arabic ? "gex_profile_ar.png" : "gex_profile_en.png"));
        chips[arabic] = panel.symbolChipRect();
        plots[arabic] = panel.plotRect();
    }
    const int W = shots[0].width();
    ASSERT_GT(chips[0].width(), 10);
    EXPECT_LT(chips[0].center().x(), W / 2.0);
    EXPECT_NEAR(chips[1].left(), W - chips[0].right(), 1.0) << "the symbol chip at the right end";
    EXPECT_NEAR(chips[1].width(), chips[0].width(), 0.5);
    // The chip and its symbol are the English ones moved, not turned.
    const QRect en = chips[0].toAlignedRect(), ar = chips[1].toAlignedRect();
    int same = 0, all = 0;
    for (int y = en.top(); y <= en.bottom(); ++y)
        for (int x = 0; x < en.width() && x < ar.width(); ++x, ++all)
            same += shots[0].pixel(en.left() + x, y) == shots[1].pixel(ar.left() + x, y) ? 1 : 0;
    EXPECT_GT(same, all * 9 / 10) << same << " of " << all << " pixels of the chip";

    const double enInk = colouredInkColumn(shots[0], 24, 39), arInk = colouredInkColumn(shots[1], 24, 39);
    ASSERT_GT(enInk, 0);
    EXPECT_LT(enInk, W / 2.0) << "the English chips read from the left";
    EXPECT_NEAR(arInk, W - 1 - enInk, 60) << "the Arabic chips read from the right";
    EXPECT_EQ(plots[1], plots[0]) << "the plot and its price scale stay";

    // The footer reads from the plot's right edge: its ink ends there in Arabic and starts at
    // the plot's left edge in English.
    const auto inkColumns = [](const QImage& img, int top, int bottom) {
        int first = img.width(), last = -1;
        for (int y = top; y <= bottom; ++y)
            for (int x = 0; x < img.width(); ++x)
                if (QColor(img.pixel(x, y)).value() > 100) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return std::pair{first, last};
    };
    const int footerTop = plots[0].bottom() + 19; // the footer's line under the time labels
    EXPECT_NEAR(inkColumns(shots[0], footerTop, footerTop + 9).first, plots[0].left(), 4);
    EXPECT_NEAR(inkColumns(shots[1], footerTop, footerTop + 9).second, plots[1].right(), 4);
}

namespace {

// A book with legs, a volume leg and a nearest-expiry leg at every strike, so the full chain's
// statistics box and the lens buttons are painted.
void feedFullBook(GexProfileWindow& panel) {
    QList<GexStrike> strikes;
    for (int i = 0; i < 9; ++i) {
        GexStrike s = profileStrike(4980 + 5 * i, 1 + i, -(9 - i));
        s.netGex = s.callGex + s.putGex;
        s.callGexVol = 0.5 * (i + 1);
        s.putGexVol = -0.25 * (9 - i);
        s.netGexVol = s.callGexVol + s.putGexVol;
        s.zeroDteGex = i % 2 ? 0.4 : -0.3;
        strikes << s;
    }
    panel.setProfile(strikes, {{5010, "CALL WALL", 0}, {4985, "PUT WALL", 1}, {5002, "GEX FLIP", 2}}, "");
    GexSummary summary;
    summary.spot = 5000;
    summary.updatedAt = "2020-01-01T00:00:00.000Z";
    panel.setSummary(summary);
}

// A 900 x 500 panel of that book on a desk of the language: the desk's direction is the one the
// panel is made in.
std::unique_ptr<GexProfileWindow> fullBookPanel(const char* code) {
    setCurrentLocale(QLatin1String(code));
    auto panel = std::make_unique<GexProfileWindow>(nullptr, nullptr);
    panel->resize(900, 500);
    feedFullBook(*panel);
    return panel;
}

bool nearColour(QRgb a, QColor b) {
    return std::abs(qRed(a) - b.red()) <= 24 && std::abs(qGreen(a) - b.green()) <= 24 &&
           std::abs(qBlue(a) - b.blue()) <= 24;
}

} // namespace

// An Arabic desk reads the controls over the plot from its other corner: the button cluster at
// the plot's upper left, each row from its right end (SPOT, ES and ALL first), and the full
// chain's statistics box at the upper right with its labels at the right and their values at the
// left. The buttons are painted where a click finds them; the plot itself stays.
TEST_F(GexProfileWindowTest, AnArabicDeskReadsTheButtonsAndTheStatisticsBoxFromThePlotsOtherCorner) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    using Rect = QRect (*)(const GexProfileWindow&);
    const struct {
        const char* name;
        Rect rect;
    } buttons[] = {
        {"SPOT", [](const GexProfileWindow& w) { return w.viewButtonRect(0); }},
        {"FULL", [](const GexProfileWindow& w) { return w.viewButtonRect(1); }},
        {"LEVELS", [](const GexProfileWindow& w) { return w.viewButtonRect(2); }},
        {"POS", [](const GexProfileWindow& w) { return w.viewButtonRect(3); }},
        {"\u0394", [](const GexProfileWindow& w) { return w.viewButtonRect(4); }},
        {"ES", [](const GexProfileWindow& w) { return w.quickSymbolRect(0); }},
        {"NQ", [](const GexProfileWindow& w) { return w.quickSymbolRect(1); }},
        {"symbol menu", [](const GexProfileWindow& w) { return w.symbolMenuRect(); }},
        {"ALL", [](const GexProfileWindow& w) { return w.lensAllRect(); }},
        {"0DTE", [](const GexProfileWindow& w) { return w.lensZeroDteRect(); }},
        {"zoom out", [](const GexProfileWindow& w) { return w.zoomOutRect(); }},
        {"zoom in", [](const GexProfileWindow& w) { return w.zoomInRect(); }},
        {"ARM ALERTS", [](const GexProfileWindow& w) { return w.alertsButtonRect(); }},
    };
    constexpr int kButtons = int(std::size(buttons));
    QRect shown[2][kButtons];
    QRect plots[2];
    QImage pictures[2];
    // Where the box's "spot" label and its price stand, as painted.
    QRectF spotLabel[2], spotValue[2];
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        auto owned = fullBookPanel(arabic ? "ar" : "en");
        GexProfileWindow& panel = *owned;
        panel.setView(1);
        const testkit::PaintedPage page = testkit::paintedPage(&panel);
        pictures[arabic] = panel.renderContent(panel.size()).convertToFormat(QImage::Format_RGB32);
        pictures[arabic].save(profileShotPath(arabic ? "gex_full_chain_ar.png" : "gex_full_chain_en.png"));
        plots[arabic] = panel.plotRect();
        for (int i = 0; i < kButtons; ++i) {
            shown[arabic][i] = buttons[i].rect(panel);
            EXPECT_TRUE(shown[arabic][i].isValid()) << buttons[i].name;
        }
        const QRect plot = panel.plotRect();
        for (const testkit::PaintedRun& run : page.runs) {
            if (run.box.top() < plot.top() || run.box.bottom() > plot.top() + 120)
                continue;
            if (run.text.trimmed() == tr_("spot"))
                spotLabel[arabic] = run.box;
            else if (run.text.trimmed() == QStringLiteral("5,000.00"))
                spotValue[arabic] = run.box;
        }
        // A click on the SPOT button where it is painted picks the spot view.
        QTest::mouseClick(&panel, Qt::LeftButton, {}, panel.viewButtonRect(0).center());
        EXPECT_EQ(panel.view(), 0);
    }
    ASSERT_EQ(plots[1], plots[0]) << "the plot and its price scale stay";
    const QRect plot = plots[0];
    for (int i = 0; i < kButtons; ++i) {
        SCOPED_TRACE(buttons[i].name);
        const QRect& en = shown[0][i];
        const QRect turned(2 * plot.left() + plot.width() - en.left() - en.width(), en.top(), en.width(), en.height());
        EXPECT_EQ(shown[1][i], turned) << "turned about the plot";
        EXPECT_GT(en.center().x(), plot.center().x()) << "English: the plot's right corner";
    }
    // The chosen view's button (FULL) is filled where it stands, and only there.
    const QColor chosen(0xe8, 0xb9, 0x23);
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        const QRect here = shown[arabic][1], there = shown[!arabic][1];
        EXPECT_TRUE(nearColour(pictures[arabic].pixel(here.left() + 1, here.top() + 1), chosen));
        EXPECT_FALSE(nearColour(pictures[arabic].pixel(there.left() + 1, there.top() + 1), chosen));
    }

    ASSERT_FALSE(spotLabel[0].isNull() || spotLabel[1].isNull()) << "the box's spot row";
    ASSERT_FALSE(spotValue[0].isNull() || spotValue[1].isNull()) << "the box's spot price";
    EXPECT_NEAR(spotLabel[0].left(), plot.left() + 14, 3) << "English: the label at the box's left";
    EXPECT_LT(spotLabel[0].center().x(), spotValue[0].center().x());
    EXPECT_NEAR(spotLabel[1].right(), plot.left() + plot.width() - 14, 3) << "Arabic: at the box's right";
    EXPECT_GT(spotLabel[1].center().x(), spotValue[1].center().x()) << "its value at the left";
    EXPECT_GT(spotValue[1].left(), plot.center().x()) << "the box in the plot's right corner";
}

// A level far above the price window keeps its tag above the plot, never over the header and
// the status strip: there it hid the header's legend chips, and on an Arabic desk the symbol chip.
TEST_F(GexProfileWindowTest, ATagAboveTheWindowLeavesTheHeaderAndTheStripAlone) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        GexProfileWindow panel(nullptr, nullptr);
        const QList<GexStrike> strikes{profileStrike(4990, 1, -2), profileStrike(5000, 2, -1),
                                       profileStrike(5010, 3, -1)};
        const QList<RavozivGexLevel> levels{{5010, "CALL WALL", 0}, {4990, "PUT WALL", 1}};
        panel.setProfile(strikes, levels, "");
        GexSummary summary;
        summary.spot = 5000;
        summary.updatedAt = "2020-01-01T00:00:00.000Z";
        panel.setSummary(summary);
        const QSize size(900, 500);
        const QImage plain = panel.renderContent(size);
        const QRect plot = panel.plotRect();
        // The price whose line would stand at y 12, in the header's middle.
        const double hi = panel.priceHi(), lo = panel.priceLo();
        const double above = hi + (plot.top() - 12.0) / plot.height() * (hi - lo);
        QList<RavozivGexLevel> withEm = levels;
        withEm.append({above, "EM+", 5});
        panel.setProfile(strikes, withEm, "");
        const QImage tagged = panel.renderContent(size);
        ASSERT_DOUBLE_EQ(panel.priceHi(), hi) << "the expected move does not widen the window";
        int changed = 0;
        for (int y = 0; y <= 40; ++y)
            for (int x = 0; x < size.width(); ++x)
                changed += plain.pixel(x, y) != tagged.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(changed, 0) << "pixels of the header and strip changed";
        // The tag is painted, between the strip and the plot.
        int tagInk = 0;
        for (int y = 41; y < plot.top(); ++y)
            for (int x = plot.right() + 3; x < size.width(); ++x)
                tagInk += plain.pixel(x, y) != tagged.pixel(x, y) ? 1 : 0;
        EXPECT_GT(tagInk, 100) << "the EM+ tag under the strip";
    }
}

// The header names the panel "GAMMA STREAM" on every desk: it is the panel's name, kept as the
// dock's title keeps it, not a phrase of the desk's language.
TEST_F(GexProfileWindowTest, TheHeaderNamesThePanelAlikeOnEveryDesk) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const char* code : {"en", "ar", "ja", "de"}) {
        SCOPED_TRACE(code);
        auto owned = fullBookPanel(code);
        GexProfileWindow& panel = *owned;
        QStringList header;
        for (const testkit::PaintedRun& run : testkit::paintedPage(&panel).runs)
            if (run.box.bottom() <= 22)
                header << run.text;
        EXPECT_TRUE(header.contains(QStringLiteral("GAMMA STREAM"))) << header.join('|').toStdString();
    }
}

// Open interest reads in the desk's own word wherever the panel names it, as the section title
// and the walls' rows already did: the strip's "derived from" caption and the full chain's sum
// kept the English "OI" in Korean and Chinese beside that word.
TEST_F(GexProfileWindowTest, OpenInterestReadsInTheDesksWordWhereverThePanelNamesIt) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    const struct {
        const char* code;
        const char* word;
    } cases[] = {{"ko", "\uBBF8\uACB0\uC81C\uC57D\uC815"}, {"zh", "\u672A\u5E73\u4ED3\u91CF"}, {"ja", "\u5EFA\u7389"}};
    const QRegularExpression english(QStringLiteral("\\bOI\\b"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const QString word = QString::fromUtf8(c.word);
        auto owned = fullBookPanel(c.code);
        GexProfileWindow& panel = *owned;
        for (const int view : {0, 1}) {
            SCOPED_TRACE(view);
            panel.setView(view);
            QStringList painted;
            for (const testkit::PaintedRun& run : testkit::paintedPage(&panel).runs)
                painted << run.text;
            const QString all = painted.join(QLatin1Char('|'));
            EXPECT_FALSE(all.contains(english)) << all.toStdString();
            EXPECT_TRUE(all.contains(word)) << all.toStdString();
            // The painter hands each script's run apart: the row reads whole once they are joined.
            if (view == 1)
                EXPECT_TRUE(painted.join(QString()).contains(QStringLiteral("\u03b3 \u03a3 ") + word))
                    << all.toStdString();
        }
    }
}

// An Arabic desk reads the hover readout from the right: the box stands on the pointer's left,
// each label at the box's right end with its figure at the left, the figure keeping its sign.
TEST_F(GexProfileWindowTest, AnArabicDeskReadsTheHoverReadoutFromTheRight) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        auto owned = fullBookPanel(arabic ? "ar" : "en");
        GexProfileWindow& panel = *owned;
        panel.renderContent(panel.size());
        const QRect plot = panel.plotRect();
        const double y = plot.top() + (panel.priceHi() - 4990) / (panel.priceHi() - panel.priceLo()) * plot.height();
        const QPointF pointer(plot.center().x(), y);
        ASSERT_TRUE(panel.updateHover(pointer));
        ASSERT_DOUBLE_EQ(panel.hoverStrike(), 4990);
        // The readout is laid over the cached picture in the paint event, with a painter in the
        // widget's own direction, as the backing store paints it.
        testing_support::TextRecorder recorder(900, 500);
        {
            QPainter p(&recorder);
            p.setLayoutDirection(panel.layoutDirection());
            panel.render(&p);
        }
        const testing_support::RecordedTexts painted = recorder.snapshot();
        const auto* label = painted.find(tr_("vs spot"));
        const auto* value = painted.find(QString::fromUtf8("\u221210.00"));
        ASSERT_TRUE(label && value) << painted.all().join('|').toStdString();
        EXPECT_NEAR(label->pos.y(), value->pos.y(), 1) << "one row";
        EXPECT_EQ(label->pos.x() > value->pos.x(), arabic) << "the label at the row's reading end";
        EXPECT_EQ(value->pos.x() + value->width < pointer.x(), arabic) << "the box on the pointer's reading side";
    }
}

// The chart keeps its price scale at the left, its level tags and the spot's pill at the right
// and its time (the labels under the plot and the history track over it) left to right on every
// desk: the places report marks them as placed by the chart's axes, so a comparison of an Arabic
// picture with the English one leaves them out. The section caption and the footer are measured
// from the plot's edges, from which an Arabic desk reads them; the status strip is the panel's.
TEST_F(GexProfileWindowTest, TheScalesTagsAndTimeAreMarkedAsTheChartsAxes) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    auto owned = fullBookPanel("en");
    GexProfileWindow& panel = *owned;
    panel.show(); // the report reads a panel as a trader has it open
    const QHash<QString, QStringList> places = testkit::placesByText(&panel);
    ASSERT_FALSE(places.isEmpty());
    const QStringList texts = places.keys();
    const std::string all = texts.join('|').toStdString();
    const QRegularExpression scale(QStringLiteral("^\\d,\\d{3}(\\.\\d)?$"));
    const QRegularExpression clock(QStringLiteral("^\\d\\d:\\d\\d$"));
    const QRegularExpression tag(QStringLiteral("^(CALL|PUT|MP|0\u0393|VT|EM\\+|EM\u2212|VAN|CHM) \\d"));
    int scaleLabels = 0, tags = 0;
    for (const QString& text : texts) {
        const QStringList where = places.value(text);
        SCOPED_TRACE(text.toStdString());
        if (scale.match(text).hasMatch() || clock.match(text).hasMatch()) {
            scaleLabels += scale.match(text).hasMatch() ? 1 : 0;
            EXPECT_EQ(where, QStringList(where.size(), QStringLiteral("axis")));
        } else if (tag.match(text).hasMatch()) {
            ++tags;
            EXPECT_EQ(where, QStringList{QStringLiteral("axis")});
        } else if (text.contains(QStringLiteral("BY STRIKE")) || text.startsWith(QStringLiteral("Net dealer gamma"))) {
            ASSERT_EQ(where.size(), 1);
            EXPECT_TRUE(where.front().startsWith(QStringLiteral("plot "))) << where.front().toStdString();
        } else if (text == QStringLiteral("SCRUB") || text == QStringLiteral("LIVE")) {
            EXPECT_EQ(where, QStringList{QStringLiteral("axis")});
        }
    }
    EXPECT_GE(scaleLabels, 3) << all;
    EXPECT_GE(tags, 1) << all;
    // The status strip under the header is the panel's.
    EXPECT_EQ(places.value(QStringLiteral("spot")), QStringList{QStringLiteral("panel")}) << all;
    const auto caption = std::find_if(texts.cbegin(), texts.cend(),
                                      [](const QString& t) { return t.contains(QStringLiteral("BY STRIKE")); });
    EXPECT_NE(caption, texts.cend()) << all;
}

namespace {

constexpr int64_t kIdleNowMs = 1773154800000; // 2026-03-10 15:00 UTC, a Tuesday

// The idle desk's profile: a chain with legs, a volume leg and a nearest-expiry leg (so the
// lens buttons show), the key levels, prior windows, top strikes, a book a minute old and a
// day's session path handed in by the service.
void feedIdleDesk(GexProfileWindow& panel, int64_t now) {
    QList<GexStrike> strikes;
    for (int k = 4900; k <= 5100; k += 5) {
        GexStrike s = profileStrike(k, (k - 4890) * 900.0, -(5110 - k) * 700.0);
        s.netGex = s.callGex + s.putGex;
        s.callGexVol = s.callGex * 0.3;
        s.putGexVol = s.putGex * 0.2;
        s.netGexVol = s.callGexVol + s.putGexVol;
        s.zeroDteGex = (k % 10 ? 0.4 : -0.3) * 1e4;
        strikes << s;
    }
    panel.setProfile(strikes, {{5030, "CALL WALL", 0}, {4970, "PUT WALL", 1}, {5002, "GEX FLIP", 2}}, "");
    GexSummary summary;
    summary.spot = 5000;
    summary.regime = QStringLiteral("positive");
    summary.totalGex = 4.2e9;
    summary.hasTotalGex = true;
    summary.updatedAt = QDateTime::fromMSecsSinceEpoch(now - 60000, Qt::UTC).toString(Qt::ISODateWithMs);
    panel.setSummary(summary);
    GexPriorWindow prior;
    prior.windowMin = 5;
    for (int k = 4950; k <= 5050; k += 10)
        prior.strikes.append({double(k), (k - 4995) * 800.0});
    panel.setPriors({prior});
    panel.setTopStrikes({QPointF(5030, 1), QPointF(4970, 1)});
    QList<QPointF> path;
    for (int m = 0; m < 600; ++m)
        path.append(QPointF(double(now - (600 - m) * 60000), 5000 + 6 * std::sin(m * 0.05)));
    panel.setSessionPath(path);
}

class GexProfileKeptPartsTest : public ::testing::Test {
protected:
    void TearDown() override {
        applyTheme(Theme::Dark);
        hdr::applyHeaderPalette(false);
        GexProfileWindow::setGammaAlertsAvailable(false);
    }
    testkit::Sandbox sandbox;
    i18n_testing::EnglishAfterScope english;
};

} // namespace

// The idle desk repaints the profile on every print that moves the spot. The header strip, the
// button cluster and the regular session's band do not move with it: they are drawn once and laid
// back, and drawn again only when what they show changes. Two panels take the same inputs in the
// same order; the twin is hidden and shown before each look, so it draws every part anew and lays
// every text out with drawText, and the kept panel's picture is the twin's after every second, on
// each desk, after a resize, narrow (where the level lines carry their labels) and at twice the
// pixels.
TEST_F(GexProfileKeptPartsTest, TheIdleDesksSecondsLayBackWhatDidNotMove) {
    struct Look {
        const char* what;
        Theme theme;
        const char* locale;
    };
    const Look looks[] = {{"dark", Theme::Dark, "en"}, {"light", Theme::Light, "en"}, {"arabic", Theme::Dark, "ar"}};
    for (const Look& look : looks) {
        applyTheme(look.theme);
        hdr::applyHeaderPalette(look.theme == Theme::Light);
        setCurrentLocale(QLatin1String(look.locale));
        int64_t now = kIdleNowMs;
        auto kept = std::make_unique<GexProfileWindow>(nullptr, nullptr);
        auto twin = std::make_unique<GexProfileWindow>(nullptr, nullptr);
        for (GexProfileWindow* p : {kept.get(), twin.get()}) {
            p->setClock([&now] { return now; });
            p->resize(900, 520);
            feedIdleDesk(*p, now);
            p->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(p));
        }
        twin->setKeepsTextLayouts(false);
        qreal dpr = 1.0;
        double price = 5000;
        const auto compare = [&](const std::string& when) {
            kept->ensureContentCache(dpr);
            twin->hide();
            twin->show();
            twin->ensureContentCache(dpr);
            const QImage shown = kept->contentCache().toImage();
            ASSERT_FALSE(shown.isNull());
            EXPECT_TRUE(shown == twin->contentCache().toImage())
                << look.what << ", " << when << ": the kept picture is the one drawn whole";
        };
        // A second of the idle desk: a print at `at`, then the tick.
        const auto second = [&](double at, const std::string& when) {
            now += 1000;
            price = at;
            for (GexProfileWindow* p : {kept.get(), twin.get()}) {
                p->setLastTrade(QStringLiteral("ES"), price, 1, true);
                p->onTick();
            }
            const QImage before = kept->contentCache().toImage();
            compare(when);
            EXPECT_FALSE(kept->contentCache().toImage() == before) << look.what << ", " << when << ": the print shows";
        };
        const auto seconds = [&](int n, const std::string& stage) {
            kept->ensureContentCache(dpr);
            const int header = kept->headerDraws(), buttons = kept->buttonFacesDrawn(),
                      band = kept->sessionBandReads(), runs = kept->sessionPathRunsBuilt(),
                      strokes = kept->sessionPathStrokes(), paints = kept->contentPaints();
            for (int i = 0; i < n; ++i)
                second(i % 3 == 2 ? price - 0.75 : price + 0.5, stage + ", second " + std::to_string(i + 1));
            EXPECT_EQ(kept->contentPaints(), paints + n) << look.what << ", " << stage << ": each print is drawn";
            EXPECT_EQ(kept->headerDraws(), header) << look.what << ", " << stage << ": the header is laid back";
            EXPECT_EQ(kept->buttonFacesDrawn(), buttons) << look.what << ", " << stage << ": the buttons are laid back";
            EXPECT_EQ(kept->sessionBandReads(), band) << look.what << ", " << stage << ": the band is read once";
            EXPECT_EQ(kept->sessionPathRunsBuilt(), runs) << look.what << ", " << stage << ": the path's runs hold";
            EXPECT_EQ(kept->sessionPathStrokes(), strokes) << look.what << ", " << stage << ": the path is laid back";
        };
        compare("first paint");
        seconds(4, "as shown");
        // What the kept parts show changes: each is drawn again, and laid back after.
        const int header = kept->headerDraws(), buttons = kept->buttonFacesDrawn();
        GexProfileWindow::setGammaAlertsAvailable(true);
        for (GexProfileWindow* p : {kept.get(), twin.get()})
            p->setAlertsArmed(true);
        compare("the alerts armed");
        EXPECT_GT(kept->buttonFacesDrawn(), buttons) << look.what << ": the armed button is drawn";
        now += 241000; // the book turns stale
        for (GexProfileWindow* p : {kept.get(), twin.get()})
            p->onTick();
        compare("the book turned stale");
        EXPECT_GT(kept->headerDraws(), header) << look.what << ": the stale pill is drawn";
        seconds(3, "stale and armed");
        for (GexProfileWindow* p : {kept.get(), twin.get()})
            p->resize(760, 480);
        compare("resized");
        seconds(3, "resized");
        for (GexProfileWindow* p : {kept.get(), twin.get()})
            p->resize(560, 420);
        compare("narrow");
        seconds(3, "narrow");
        dpr = 2.0;
        compare("at twice the pixels");
        seconds(3, "at twice the pixels");
        // A price that comes back is set in texts measured before.
        const double up = price + 0.25, down = price;
        second(up, "up");
        second(down, "back");
        const int measured = kept->textsMeasured(), laidOut = kept->keptTextLayouts();
        for (double at : {up, down, up})
            second(at, "to and fro");
        EXPECT_EQ(kept->textsMeasured(), measured) << look.what << ": the texts of a price shown before are not measured";
        EXPECT_GT(laidOut, 0) << look.what << ": the strip's and the labels' texts are drawn from kept layouts";
        EXPECT_EQ(kept->keptTextLayouts(), laidOut) << look.what << ": the texts of a price shown before are not laid out";
        GexProfileWindow::setGammaAlertsAvailable(false);
    }
}

// A dock narrower than the panel shows its left part first: the button cluster at the plot's
// right is out of sight, not drawn and not in the kept picture. Scrolled to, it shows as a panel
// drawn whole draws it.
TEST_F(GexProfileKeptPartsTest, ButtonsOutOfSightAtFirstShowAsDrawnWholeWhenScrolledTo) {
    const int64_t now = kIdleNowMs;
    QScrollArea area;
    area.setFrameShape(QFrame::NoFrame);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* panel = new GexProfileWindow(nullptr, nullptr);
    panel->setClock([now] { return now; });
    panel->setMinimumSize(900, 520);
    feedIdleDesk(*panel, now);
    area.setWidget(panel);
    area.setWidgetResizable(true);
    area.resize(300, 520);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->contentPaints() > 0; }));
    ASSERT_LT(panel->contentCacheArea().right(), panel->viewButtonRect(0).left()) << "the cluster is out of sight";
    // The twin takes the same prints and is drawn whole after each.
    GexProfileWindow twin(nullptr, nullptr);
    twin.setClock([now] { return now; });
    twin.resize(900, 520);
    feedIdleDesk(twin, now);
    twin.ensureContentCache(1.0);
    // Prints while it is: nothing of the cluster is drawn where no pixel is kept.
    for (double price : {5000.5, 5001.0}) {
        const int paints = panel->contentPaints();
        panel->setLastTrade(QStringLiteral("ES"), price, 1, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->contentPaints() > paints; })) << "the print is painted";
        twin.setLastTrade(QStringLiteral("ES"), price, 1, true);
        twin.ensureContentCache(1.0);
    }
    EXPECT_EQ(panel->buttonFacesDrawn(), 0) << "no face drawn out of sight";
    // Scrolled until the picture's edge cuts the cluster: the faces inside are kept and the one
    // across the edge is drawn, print after print.
    const int edge = panel->quickSymbolRect(0).left() + 10;
    area.horizontalScrollBar()->setValue(edge - 299);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->contentCacheArea().right() == edge; })) << "the edge in the cluster";
    const int drawn = panel->buttonFacesDrawn();
    for (double price : {5001.5, 5002.0}) {
        const int paints = panel->contentPaints();
        panel->setLastTrade(QStringLiteral("ES"), price, 1, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->contentPaints() > paints; })) << "the print is painted";
        twin.setLastTrade(QStringLiteral("ES"), price, 1, true);
        twin.ensureContentCache(1.0);
        EXPECT_TRUE(panel->contentCache().toImage() == twin.contentCache().toImage().copy(panel->contentCacheArea()))
            << "the part in sight as the panel drawn whole shows it";
    }
    EXPECT_EQ(panel->buttonFacesDrawn(), drawn) << "the faces in sight are laid back";
    area.horizontalScrollBar()->setValue(600);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->contentCacheArea().right() == 899; })) << "scrolled into sight";
    EXPECT_TRUE(panel->contentCache().toImage() == twin.contentCache().toImage())
        << "the cluster as the panel drawn whole shows it";
}

// A picture of the panel painted onto another kind of pixels (a 16-bit shot), see-through (at
// half opacity) or mirrored neither hands its buttons to the next picture nor takes the last one's: each
// shows them as a panel drawn whole there does.
TEST_F(GexProfileKeptPartsTest, ButtonsPaintedElsewhereAreNotLaidBackElsewhere) {
    const int64_t now = kIdleNowMs;
    struct Shot {
        QImage::Format format;
        qreal opacity;
        bool mirrored = false;
    };
    const Shot plain{QImage::Format_ARGB32_Premultiplied, 1.0};
    const Shot mirrored{QImage::Format_ARGB32_Premultiplied, 1.0, true};
    const struct {
        const char* what;
        Shot first, then;
    } rows[] = {{"a 16-bit shot, then a plain one", {QImage::Format_RGB16, 1.0}, plain},
                {"a see-through shot, then a plain one", {QImage::Format_ARGB32_Premultiplied, 0.5}, plain},
                {"a plain shot, then a see-through one", plain, {QImage::Format_ARGB32_Premultiplied, 0.5}},
                {"a mirrored shot, then another", mirrored, mirrored},
                {"a mirrored shot, then a plain one", mirrored, plain}};
    const auto paintShot = [](GexProfileWindow& panel, const Shot& shot) {
        QImage image(panel.size(), shot.format);
        image.fill(Qt::black);
        QPainter p(&image);
        p.setOpacity(shot.opacity);
        if (shot.mirrored) {
            p.translate(image.width(), 0);
            p.scale(-1, 1);
        }
        panel.paintContentOnto(p);
        p.end();
        return image;
    };
    const auto fresh = [now] {
        auto panel = std::make_unique<GexProfileWindow>(nullptr, nullptr);
        panel->setClock([now] { return now; });
        panel->resize(900, 520);
        feedIdleDesk(*panel, now);
        return panel;
    };
    for (const auto& row : rows) {
        auto panel = fresh();
        paintShot(*panel, row.first);
        EXPECT_TRUE(paintShot(*panel, row.then) == paintShot(*fresh(), row.then)) << row.what;
    }
    // And the screen's picture after a 16-bit shot.
    auto panel = fresh(), twin = fresh();
    paintShot(*panel, rows[0].first);
    panel->ensureContentCache(1.0);
    twin->ensureContentCache(1.0);
    EXPECT_TRUE(panel->contentCache().toImage() == twin->contentCache().toImage()) << "the screen after a 16-bit shot";
}
