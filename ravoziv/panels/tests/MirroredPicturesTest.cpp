// Canvas panels an Arabic desk reads from the right, checked by their pixels: the bars, lines,
// areas and tags of the English picture stand in the Arabic one turned about the panel's middle
// (the texts are other words and are left out of the comparison), and the panel's own title
// stands at the right. Each panel is given the same data in both languages, at its opening size.
#include <gtest/gtest.h>

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "DataPanelTestKit.h"
#include "JournalOfTrips.h"
#include "LocaleScope.h"
#include "PaintedCaptionFit.h"
#include "PanelShotRun.h"
#include "TraderLook.h"
#include "analytics/OptionsPayoffWindow.h"
#include "analytics/TodHeatmapWindow.h"
#include "core/Translation.h"
#include "desk/DeskBars.h"
#include "desk/VolumeProfileWindow.h"
#include "engine_bridge/EngineHandle.h"
#include "journal/JournalDb.h"
#include "journal/TradeStore.h"
#include "panels/indicators/OrderflowGaugeWindow.h"
#include "selftest/FixedClock.h"

using namespace quorvane;

namespace {

const QString kProfileSymbol = QStringLiteral("MIRRORVP");

// Bars a minute apart over a lopsided range, so the profile's bars differ from their mirror.
void ingestProfileBars() {
    std::vector<QuorvaneBar> bars;
    for (int i = 0; i < 60; ++i) {
        QuorvaneBar b{};
        b.time = 1786530000 + int64_t(i) * 60;
        b.low = 100 + (i % 12);
        b.high = b.low + 1;
        b.open = b.low;
        b.close = i == 59 ? 104.5 : b.high;
        b.volume = i % 12 == 3 ? 600 : 40 + 10 * (i % 5);
        bars.push_back(b);
    }
    EngineHandle().ingestBars(deskBarKey(kProfileSymbol), bars);
}

// A journal of closed trips spread over three days' hours, none mirrored by another, in a
// folder of the test's own.
struct HeatmapJournal {
    QTemporaryDir dir;
    std::unique_ptr<JournalDb> db;
    std::unique_ptr<TradeStore> store;
    // The last trip closes on Sunday 14 July 2024 at 05:12 UTC; the clock stands an hour later.
    static constexpr qint64 kFirstCloseMs = 1720785600000; // Friday 12 July 2024, 12:00 UTC
    static constexpr qint64 kSpacingMs = 97 * 60000;
    static constexpr int kTrips = 26;
    HeatmapJournal() {
        testkit::TripRun run;
        run.count = kTrips;
        run.firstCloseMs = kFirstCloseMs;
        run.spacingMs = kSpacingMs;
        QString error;
        const QString path = dir.filePath(QStringLiteral("journal.db"));
        EXPECT_TRUE(testkit::writeJournalOfTrips(path, run, &error)) << error.toStdString();
        db = std::make_unique<JournalDb>(path);
        db->open();
        store = std::make_unique<TradeStore>(*db);
    }
};

struct Shown {
    std::unique_ptr<QWidget> panel;
    // Whatever must outlive the panel (the engine it reads).
    std::shared_ptr<void> keep = {};
};

struct PictureRow {
    const char* name;
    std::function<Shown()> open;
    // The part of the picture that is turned whole (the diagram, the profile), in the panel's pixels.
    std::function<QRect(const QWidget&)> turned;
    // The panel's own title as it hands it to tr_, with its data filled in; empty: a widget holds it.
    std::function<QString()> title = {};
};

const PictureRow kPictures[] = {
    {"volumeProfile",
     [] {
         ingestProfileBars();
         auto engine = std::make_shared<EngineHandle>();
         auto panel = std::make_unique<VolumeProfileWindow>(engine.get(), nullptr);
         panel->resize(900, 520);
         panel->onSymbolChanged(kProfileSymbol);
         EXPECT_GT(panel->profile().total, 0);
         return Shown{std::move(panel), engine};
     },
     // Below the title band, above the footer.
     [](const QWidget& w) { return QRect(0, 40, w.width(), w.height() - 64); },
     [] { return tr_("VOL PROFILE  %1").arg(kProfileSymbol); }},
    {"optionsPayoff",
     [] {
         auto panel = std::make_unique<OptionsPayoffWindow>(nullptr);
         panel->resize(900, 520);
         return Shown{std::move(panel)};
     },
     // The diagram and its scales, under the legs and the summary (Qt's own widgets lay
     // themselves out by the desk's direction).
     [](const QWidget& w) { return w.rect().adjusted(0, 226, 0, -24); }},
    {"todHeatmap",
     [] {
         auto journal = std::make_shared<HeatmapJournal>();
         fixedNowMsRef() = HeatmapJournal::kFirstCloseMs + HeatmapJournal::kTrips * HeatmapJournal::kSpacingMs;
         auto panel = std::make_unique<TodHeatmapWindow>(nullptr, journal->store.get());
         panel->setTimeZone(QTimeZone::utc());
         panel->resize(900, 360);
         EXPECT_TRUE(panel->grid().anyTrade());
         return Shown{std::move(panel), journal};
     },
     // The grid, its heads and its totals, above the footer's key.
     [](const QWidget& w) { return QRect(0, 40, w.width(), w.height() - 64); },
     [] { return tr_("TIME-OF-DAY P&L HEATMAP"); }},
    {"orderflowGauge",
     [] {
         auto panel = std::make_unique<OrderflowGaugeWindow>(nullptr);
         // The test samples the tape itself, so both desks are handed the same samples.
         panel->tickTimer()->stop();
         panel->resize(900, 520);
         panel->setSymbol(QStringLiteral("ES"));
         // Buyers lead seven to three: the bar stands well off its middle.
         for (int i = 0; i < 40; ++i) {
             panel->ingestTrade(QStringLiteral("ES"), 5000 + 0.25 * (i % 7), 5, i % 10 < 7);
             panel->onTick();
         }
         EXPECT_GT(panel->gauge().figures(panel->windowSec()).imbalance, 30);
         return Shown{std::move(panel)};
     },
     // The pressure bar; the price trace below keeps time left to right.
     [](const QWidget& w) { return static_cast<const OrderflowGaugeWindow&>(w).pressureBar(); },
     [] { return tr_("ORDER FLOW GAUGE") + QStringLiteral(" \u00b7 ES"); }},
};

// The texts the panel paints, as boxes grown by a pixel, turned with the picture when asked.
QList<QRectF> textBoxes(QWidget* panel, bool turn) {
    QList<QRectF> out;
    for (const testkit::PaintedRun& run : testkit::paintedPage(panel).runs) {
        QRectF box = run.box.adjusted(-2, -2, 2, 2);
        if (turn)
            box.moveLeft(panel->width() - box.right());
        out << box;
    }
    return out;
}

bool near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 40 && std::abs(qGreen(a) - qGreen(b)) <= 40 &&
           std::abs(qBlue(a) - qBlue(b)) <= 40;
}

// Of the pixels in `region` that are ink (not the region's most common colour) in either
// picture and lie in no text's box, the share where the Arabic picture holds the English one's
// pixel at `place(x)`.
double sharedInk(const QImage& english, const QImage& arabic, const QRect& region, const QList<QRectF>& texts,
                 const std::function<int(int)>& place) {
    QHash<QRgb, int> counts;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            ++counts[english.pixel(x, y)];
    const QRgb ground = std::max_element(counts.cbegin(), counts.cend()).key();
    int ink = 0, held = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const QPointF middle(x + 0.5, y + 0.5);
            if (std::any_of(texts.cbegin(), texts.cend(), [&](const QRectF& t) { return t.contains(middle); }))
                continue;
            const QRgb ar = arabic.pixel(x, y), en = english.pixel(place(x), y);
            if (near(ar, ground) && near(en, ground))
                continue;
            ++ink;
            held += near(ar, en) ? 1 : 0;
        }
    return ink == 0 ? 0.0 : double(held) / ink;
}

class MirroredPictures : public ::testing::TestWithParam<PictureRow> {
protected:
    void TearDown() override {
        EngineHandle().ingestBars(deskBarKey(kProfileSymbol), {});
        fixedNowMsRef() = 0;
    }
};

TEST_P(MirroredPictures, AnArabicDeskHoldsTheEnglishPictureTurned) {
    const PictureRow& row = GetParam();
    const i18n_testing::EnglishAfterScope backToEnglish;
    QImage pictures[2];
    QList<QRectF> texts;
    QRect region;
    int width = 0;
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        const testkit::TraderLook look;
        Shown shown = row.open();
        QWidget* panel = shown.panel.get();
        pictures[arabic] = paneltest::picture(panel);
        testkit::keepPanelShot(pictures[arabic],
                               QStringLiteral("mirrored-%1-%2").arg(QLatin1String(row.name), arabic ? "ar" : "en"));
        // The English texts where the turn brings them, and the Arabic ones where they stand.
        texts << textBoxes(panel, !arabic);
        region = row.turned(*panel);
        width = panel->width();
        if (row.title) {
            const QString title = row.title();
            const QList<testkit::PaintedRun> runs = testkit::paintedPage(panel).runs;
            const auto it = std::find_if(runs.cbegin(), runs.cend(), [&](const testkit::PaintedRun& r) {
                return r.text.trimmed().size() >= 2 && title.contains(r.text.trimmed());
            });
            ASSERT_NE(it, runs.cend()) << title.toStdString();
            EXPECT_EQ(it->box.center().x() > panel->width() / 2.0, arabic) << "the title at " << it->box.center().x();
        }
    }
    ASSERT_EQ(pictures[0].size(), pictures[1].size());
    const double turned = sharedInk(pictures[0], pictures[1], region, texts, [width](int x) { return width - 1 - x; });
    const double kept = sharedInk(pictures[0], pictures[1], region, texts, [](int x) { return x; });
    EXPECT_GT(turned, 0.9) << "the Arabic picture holds " << turned << " of the English ink turned";
    EXPECT_LT(kept, turned) << "the Arabic picture holds " << kept << " of the English ink where it stands";
}

INSTANTIATE_TEST_SUITE_P(Panels, MirroredPictures, ::testing::ValuesIn(kPictures),
                         [](const ::testing::TestParamInfo<PictureRow>& info) { return std::string(info.param.name); });

} // namespace
