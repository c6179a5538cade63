// The scanner and the market board open while the trader switches language from English to
// German, to Arabic and home: the scanner's choices read as on one opened on that desk with the
// trader's picks and each item's data kept (the volume floors are figures and stay), and the
// board's note on the name it follows reads in the new language.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>

#include "LanguageSwitch.h"
#include "Sandbox.h"
#include "ScannerTestKit.h"
#include "core/Translation.h"
#include "core/WidgetRetranslation.h"
#include "panels/scanners/MarketBoardWindow.h"
#include "panels/scanners/ScannerWindow.h"
#include "selftest/FixedClock.h"
#include "services/AuthToken.h"
#include "shell/SymbolBus.h"

using namespace quorvane;
using namespace quorvane::scannertest;

namespace {

const QStringList kSwitches{QStringLiteral("de"), QStringLiteral("ar"), QStringLiteral("en")};

class ScannersLanguageSwitch : public ::testing::Test {
protected:
    void SetUp() override {
        // Each case hands the panels their replies: their own requests go nowhere.
        sandbox.setEnv("QUORVANE_SHOT_NO_NET", "1");
        sandbox.setEnv("QUORVANE_BOARD_PRESET", {});
        setCurrentAuthToken({});
        fixedNowMsRef() = 1'780'000'000'000;
    }
    void TearDown() override { fixedNowMsRef() = 0; }
    testkit::Sandbox sandbox;
    SymbolBus bus;
};

TEST_F(ScannersLanguageSwitch, TheScannersChoicesFollowEachSwitchAndItsFiguresStay) {
    const auto open = [this] {
        auto* scanner = new ScannerWindow(&bus);
        scanner->resize(900, 560);
        return std::unique_ptr<QWidget>(scanner);
    };
    // The trader's picks: the second universe, the 1M+ floor, the last sector.
    const auto pick = [](QWidget* panel) {
        for (QComboBox* box : panel->findChildren<QComboBox*>())
            if (box->count() > 1)
                box->setCurrentIndex(box->findText(QStringLiteral("1M+")) >= 0 ? box->findText(QStringLiteral("1M+"))
                                                                               : box->count() - 1);
    };
    EXPECT_TRUE(testkit::choicesFollowEachSwitch(open, kSwitches, pick));

    // The floors are figures, the same on every desk; "Any" is a word.
    struct English {
        ~English() { setCurrentLocale(QStringLiteral("en")); }
    } english;
    const std::unique_ptr<QWidget> scanner = open();
    QComboBox* floors = nullptr;
    for (QComboBox* box : scanner->findChildren<QComboBox*>())
        if (box->findText(QStringLiteral("100K+")) >= 0)
            floors = box;
    ASSERT_NE(floors, nullptr);
    floors->setCurrentIndex(2);
    setCurrentLocale(QStringLiteral("de"));
    retranslateWidgetTree();
    EXPECT_EQ(floors->itemText(0), tr_("Any"));
    EXPECT_NE(floors->itemText(0), QStringLiteral("Any"));
    EXPECT_EQ(floors->itemText(1), QStringLiteral("100K+"));
    EXPECT_EQ(floors->itemText(2), QStringLiteral("1M+"));
    EXPECT_EQ(floors->currentIndex(), 2);
    EXPECT_EQ(floors->currentData().toDouble(), 1000000.0);
}

QByteArray catalogueReply() {
    QJsonArray presets;
    presets.append(QJsonObject{{"id", "us-live"}, {"label", "US LIVE"}, {"region", "US"}});
    return json(QJsonObject{{"presets", presets}});
}

QByteArray boardReply() {
    QJsonArray rows;
    for (const char* ticker : {"UPUP", "DOWN"})
        rows.append(QJsonObject{{"ticker", ticker},
                                {"name", QString::fromLatin1(ticker) + " Corp"},
                                {"ccy", "USD"},
                                {"last", 12.5},
                                {"chg_pct", 0.5}});
    return json(QJsonObject{{"rows", rows}, {"label", "US LIVE"}});
}

TEST_F(ScannersLanguageSwitch, TheBoardsNoteOnTheNameItFollowsFollowsEachSwitch) {
    const auto open = [] {
        auto board = std::make_unique<MarketBoardWindow>(nullptr);
        board->resize(820, 420);
        board->onFetched(catalogueReply());
        board->onFetched(boardReply());
        board->grab(); // the names are placed where they are painted
        EXPECT_FALSE(board->nameHits().empty());
        if (!board->nameHits().empty())
            pressAt(*board, board->nameHits()[0].rect.center());
        return std::unique_ptr<QWidget>(std::move(board));
    };
    EXPECT_TRUE(testkit::followsEachSwitch(open, kSwitches, false));
}

} // namespace
