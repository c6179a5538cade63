// The ladder with a book and a tape in English and in every desk language: no caption its
// canvas draws (column heads, chips, strips, panels) is cut by its box, runs into its neighbour
// or shows empty boxes for letters its face lacks, nor a label of a price line (VWAP, the
// session's point of control) laid over the cells' figures, at the width a ladder opens with and
// at a wide one. English fits at both, so a misfit in another language is its
// translation's.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>

#include "PaintedCaptionFit.h"
#include "Sandbox.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "data/SessionStats.h"
#include "market/GexLevel.h"
#include "orderflow/DomLadderRules.h"
#include "orderflow/DomPalette.h"
#include "orderflow/LadderWidget.h"
#include "OwnedLadder.h"
#include "orderflow/PanelHeader.h"
#include "selftest/FixedClock.h"

using namespace quorvane;

namespace {

constexpr int64_t kCaptionsT0 = 1765000020000;

QJsonObject captionsBook() {
    QJsonArray b, a;
    for (int i = 0; i < 12; ++i)
        b.append(QJsonObject{{"price", 5000.00 - 0.25 * i}, {"size", 10 + 7 * i}});
    for (int i = 0; i < 12; ++i)
        a.append(QJsonObject{{"price", 5000.25 + 0.25 * i}, {"size", 12 + 5 * i}});
    return QJsonObject{{"bids", b}, {"asks", a}, {"tick", 0.25}};
}

SymbolSessionStats sessionWithTrades() {
    SymbolSessionStats s;
    s.valid = true;
    s.symbol = QStringLiteral("ES");
    s.trades = 7;
    s.contracts = 12;
    s.winners = 4;
    s.losers = 2;
    s.scratches = 1;
    s.grossPnl = 1837.5;
    s.fees = 28.56;
    s.netPnl = 1808.94;
    s.grossWin = 2650;
    s.grossLoss = -812.5;
    s.avgWin = 662.5;
    s.avgLoss = -406.25;
    s.winRatePct = 57.1;
    s.profitFactor = 3.26;
    s.profitFactorState = 2;
    s.drawdownValid = true;
    s.maxDrawdown = -612.5;
    s.maxRunUp = 2100;
    s.feeFlagCountA = 2;
    s.feesAllReported = false;
    s.hasOpenPosition = true;
    s.hasOpenPnl = true;
    s.openPnl = -137.5;
    s.openQty = 2;
    return s;
}

class DomLocaleCaptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixedNowMsRef() = kCaptionsT0;
        applyTheme(Theme::Dark);
        applyDomPalette(false);
        hdr::applyHeaderPalette(false);
    }
    void TearDown() override {
        setCurrentLocale(QStringLiteral("en"));
        fixedNowMsRef() = 0;
    }

    testkit::Sandbox sandbox;
};

TEST_F(DomLocaleCaptionsTest, EveryLadderCaptionFitsInEveryLongLanguage) {
    const struct {
        int width;
        int height;
    } sizes[] = {{420, 600}, {640, 600}, {800, 600}, {1400, 700}};
    for (const char* code : {"en", "de", "ja", "ar", "fr", "es", "it", "pt", "ko", "zh"}) {
        setCurrentLocale(QString::fromLatin1(code));
        for (const auto& size : sizes) {
            auto dom = testkit::ownedLadder();
            dom->resize(size.width, size.height);
            dom->show();
            QCoreApplication::processEvents();
            dom->ingestDepthSnapshot("ES", captionsBook());
            for (int i = 0; i < 8; ++i)
                dom->ingestTrade("ES", 5000.00 + 0.25 * (i % 3), 3 + i, i % 2 == 0);
            dom->ingestDepthSnapshot("ES", captionsBook());
            // Gamma levels at the VWAP's row and the one above it: their labels stack over the
            // VWAP's, over the cells' figures of the rows above.
            dom->setGexLevels({RavozivGexLevel{5000.25, "flip", 2}, RavozivGexLevel{5000.50, "cw", 0}});
            // The main window's once-a-second session record, with trades and an open position:
            // the stats box shows where a new desk has it, at the left.
            dom->setSessionStats(sessionWithTrades());
            ASSERT_TRUE(dom->renderRasterFrame()) << code << " " << size.width;
            const QStringList misfits = testkit::misfitCaptions(dom.get());
            if (const QString dir = qEnvironmentVariable("QUORVANE_I18N_SHOT_DIR"); !dir.isEmpty())
                dom->rasterImage().save(dir +
                                        QStringLiteral("/ladder-%1-%2.png").arg(QLatin1String(code)).arg(size.width));
            EXPECT_TRUE(misfits.isEmpty())
                << code << " at " << size.width << " px: " << misfits.size() << " captions that do not fit:\n"
                << misfits.join(QLatin1Char('\n')).toStdString();
        }
    }
}

} // namespace
