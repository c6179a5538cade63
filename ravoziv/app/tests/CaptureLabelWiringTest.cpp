// The capture label in a real window as sign-ins come and go: an admin who wants it gets "LIVE"
// on the session P&L strip at once (its cached picture is redrawn) and in the ladder's header, a
// sign-out clears the wish and the label, and a trader without the admin role never has it. The
// admin's "&God mode" sub-menu of the Edit menu holds both switches, and the on-stream mask is
// switched off for anybody else.
#include "app/CaptureLabelWiring.h"

#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "account/AccountWiring.h"
#include "core/Translation.h"
#include "core/UiPreferences.h"
#include "desk/DeskPanels.h"
#include "desk/PnlStripWindow.h"
#include "journal/TradeStore.h"
#include "journal/window/JournalWindow.h"
#include "orderflow/LadderWidget.h"
#include "panels/CatalogRegistration.h"
#include "selftest/FixedClock.h"
#include "services/AuthManager.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/menus/MenuBar.h"

#include <DockWidget.h>

#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

constexpr std::int64_t kNoonMs = 1786536000000; // 2026-08-12 12:00:00 UTC

// A signed web token with this role (none when empty), expiring in 2100.
QString tokenWithRole(const char* role) {
    QJsonObject claims{{"exp", 4102444800.0}, {"sub", "trader"}};
    if (*role)
        claims.insert(QStringLiteral("role"), QString::fromLatin1(role));
    const auto part = [](const QJsonObject& o) {
        return QString::fromLatin1(QJsonDocument(o)
                                       .toJson(QJsonDocument::Compact)
                                       .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return part(QJsonObject{{"alg", "HS256"}, {"typ", "JWT"}}) + QLatin1Char('.') + part(claims) +
           QStringLiteral(".c2lnbmF0dXJl");
}

class CaptureLabel : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        fixedNowMsRef() = kNoonMs;
        captureLabelActiveRef() = false;
    }
    void TearDown() override {
        captureLabelActiveRef() = false;
        fixedNowMsRef() = 0;
    }
    // A closed PAPER trip of today, so the strip has a row with money to show or hide.
    static void recordPaperTrip() {
        TradeStore& store = TradeStore::instance();
        store.recordFillAt(QStringLiteral("AAPL"), QStringLiteral("BUY"), 1, 100, 0.0, QString(), 0.0,
                           QStringLiteral("PAPER"), kNoonMs - 120000, QString(), QStringLiteral("cl:in"), 0);
        store.recordFillAt(QStringLiteral("AAPL"), QStringLiteral("SELL"), 1, 110, 0.0, QString(), 0.0,
                           QStringLiteral("PAPER"), kNoonMs - 60000, QString(), QStringLiteral("cl:out"), 0);
    }
    static PnlStripWindow* openStrip(ShellHost& window) {
        ads::CDockWidget* dock = window.openPanel(QStringLiteral("pnlStrip"));
        auto* strip = dock ? qobject_cast<PnlStripWindow*>(dock->widget()) : nullptr;
        if (strip) {
            strip->resize(720, 92);
            strip->recompute();
        }
        return strip;
    }
    static QImage labelOf(PnlStripWindow& strip) { return strip.grab().toImage().copy(QRect(10, 24, 150, 17)); }
    // The ladder's header band as the window would paint it now.
    static QImage headerOf(LadderWidget& dom) {
        const QImage shot = dom.grab().toImage();
        return shot.copy(QRect(0, 0, shot.width(), 30));
    }
};

TEST(CaptureLabelRole, OnlyAdminInAnyCase) {
    const struct {
        const char* role;
        bool admin;
    } cases[] = {{"admin", true}, {"ADMIN", true},   {"Admin", true},  {"Administrator", false},
                 {"", false},     {"trader", false}, {" admin", false}};
    for (const auto& c : cases)
        EXPECT_EQ(roleIsAdmin(QString::fromLatin1(c.role)), c.admin) << c.role;
    EXPECT_EQ(AuthManager::jwtRole(tokenWithRole("admin")), QStringLiteral("admin"));
    EXPECT_EQ(AuthManager::jwtRole(tokenWithRole("")), QString());
    EXPECT_EQ(AuthManager::jwtRole(QStringLiteral("not a token")), QString());
}

TEST_F(CaptureLabel, FollowsTheRoleAndTheWishOnTheStrip) {
    recordPaperTrip();

    AppCore core(&engine, &dispatcher);
    buildPanelCatalog(core);
    registerAccount(core);
    registerCaptureLabel(core);
    registerDeskPanels(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    PnlStripWindow* strip = openStrip(window);
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->rows().size(), 1);
    ASSERT_EQ(strip->rows().front().account, QStringLiteral("PAPER"));
    const QImage paper = labelOf(*strip);
    auto* dom = makeLadder(nullptr, &window);
    dom->setTradeModeLabel(QStringLiteral("PAPER"));
    dom->resize(900, 500);
    const QImage paperHeader = headerOf(*dom);

    AuthManager* auth = authManagerOf(&core);
    ASSERT_NE(auth, nullptr);
    QSettings().setValue(QStringLiteral("ui/stream_live_label"), true);

    // A trader without the admin role: the wish is cleared, nothing changes on screen.
    auth->setToken(tokenWithRole("trader"));
    EXPECT_FALSE(captureLabelActiveRef());
    EXPECT_FALSE(streamLiveLabelPref()) << "a non-admin's wish is not kept";
    EXPECT_EQ(labelOf(*strip), paper);

    // An admin who wants the label: the strip says LIVE at its next paint.
    QSettings().setValue(QStringLiteral("ui/stream_live_label"), true);
    auth->setToken(tokenWithRole("Admin"));
    EXPECT_TRUE(captureLabelActiveRef());
    const QImage live = labelOf(*strip);
    EXPECT_NE(live, paper) << "the strip kept its cached PAPER";
    EXPECT_NE(headerOf(*dom), paperHeader) << "the ladder's header still says PAPER";
    EXPECT_TRUE(streamLiveLabelPref());

    // The same report again changes nothing.
    EXPECT_FALSE(applyCaptureLabel({&window}, QStringLiteral("admin")));

    // A refreshed token naming another role takes the label away again, on both panels.
    auth->setToken(tokenWithRole("trader"));
    EXPECT_FALSE(captureLabelActiveRef());
    EXPECT_EQ(headerOf(*dom), paperHeader);
    EXPECT_EQ(labelOf(*strip), paper);

    // Signing out clears the wish and keeps the label off.
    QSettings().setValue(QStringLiteral("ui/stream_live_label"), true);
    auth->setToken(tokenWithRole("admin"));
    ASSERT_TRUE(captureLabelActiveRef());
    auth->clearToken();
    EXPECT_FALSE(captureLabelActiveRef());
    EXPECT_FALSE(streamLiveLabelPref());
    EXPECT_EQ(labelOf(*strip), paper);
    EXPECT_FALSE(applyCaptureLabel({&window}, QString())) << "a further report repaints nothing";
}

// The admin sub-menu and its two switches in a window with the real menu bar.
class GodMode : public CaptureLabel {
protected:
    void SetUp() override {
        CaptureLabel::SetUp();
        setCurrentLocale(QStringLiteral("en"));
        setHideTradeModeLabels(false);
        core = std::make_unique<AppCore>(&engine, &dispatcher);
        buildPanelCatalog(*core);
        menus::registerMenus(*core);
        registerAccount(*core);
        registerCaptureLabel(*core);
        registerDeskPanels(*core);
        auth = authManagerOf(core.get());
    }
    void TearDown() override {
        setHideTradeModeLabels(false);
        CaptureLabel::TearDown();
    }
    static QMenu* editMenu(ShellHost& w) {
        QAction* edit = menus::findEntry(w.menuBar(), QStringLiteral("&Edit"));
        return edit ? edit->menu() : nullptr;
    }
    static QAction* godModeEntry(ShellHost& w) { return menus::findEntry(w.menuBar(), QStringLiteral("&God mode")); }
    static QAction* maskEntry(ShellHost& w) {
        return menus::findEntry(w.menuBar(), QStringLiteral("On-stream mask: hide my account and my P&&L"));
    }
    static QAction* labelEntry(ShellHost& w) {
        return menus::findEntry(w.menuBar(), QStringLiteral("Capture label: show LI&VE on the ladder"));
    }
    // The money column of the strip's first row.
    static QImage moneyOf(PnlStripWindow& strip) { return strip.grab().toImage().copy(QRect(170, 24, 500, 40)); }

    std::unique_ptr<AppCore> core;
    AuthManager* auth = nullptr;
};

TEST_F(GodMode, TheSubMenuFollowsTheRoleAndItsSwitchesActOnThePanels) {
    recordPaperTrip();
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(core.get(), nullptr, true);
    ShellHost& window = *windowOwner;
    QMenu* edit = editMenu(window);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(godModeEntry(window), nullptr) << "nobody is signed in while the menu is built";
    PnlStripWindow* strip = openStrip(window);
    ASSERT_NE(strip, nullptr);
    auto* journal = new JournalWindow(TradeStore::instance(), &window);
    ASSERT_FALSE(journal->accountCombo()->isHidden());
    auto* dom = makeLadder(nullptr, &window);
    dom->resize(900, 500);
    const QImage paper = CaptureLabel::labelOf(*strip);
    const QImage money = moneyOf(*strip);
    const QImage paperHeader = CaptureLabel::headerOf(*dom);

    // A trader has no sub-menu.
    auth->setToken(tokenWithRole("trader"));
    EXPECT_EQ(godModeEntry(window), nullptr);

    // An admin's report adds it at the end of the Edit menu, entries off as stored, tips shown.
    auth->setToken(tokenWithRole("admin"));
    QAction* sub = godModeEntry(window);
    ASSERT_NE(sub, nullptr);
    ASSERT_NE(sub->menu(), nullptr);
    EXPECT_EQ(edit->actions().last(), sub) << "added after the build, it stands at the end";
    EXPECT_TRUE(sub->menu()->toolTipsVisible());
    QAction* mask = maskEntry(window);
    QAction* label = labelEntry(window);
    ASSERT_NE(mask, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(mask->isCheckable());
    EXPECT_FALSE(mask->isChecked());
    EXPECT_FALSE(label->isChecked());
    EXPECT_TRUE(mask->toolTip().startsWith(QStringLiteral("Drops the PAPER / SIM / LIVE wording")));
    EXPECT_TRUE(label->toolTip().startsWith(QStringLiteral("Paints LIVE where the ladder header")));

    // A second admin report adds nothing.
    const qsizetype entries = edit->actions().size();
    auth->setToken(tokenWithRole("ADMIN"));
    EXPECT_EQ(edit->actions().size(), entries);
    EXPECT_EQ(godModeEntry(window), sub);

    // The capture-label entry stores the wish and paints LIVE on the strip at once.
    label->trigger();
    EXPECT_TRUE(streamLiveLabelPref());
    EXPECT_TRUE(captureLabelActiveRef());
    EXPECT_NE(CaptureLabel::labelOf(*strip), paper);
    label->trigger();
    EXPECT_FALSE(streamLiveLabelPref());
    EXPECT_FALSE(captureLabelActiveRef());
    EXPECT_EQ(CaptureLabel::labelOf(*strip), paper);

    // The mask entry stores the mask: the strip's money is redacted and the journal's account
    // picker hidden, without waiting for another refresh.
    mask->trigger();
    EXPECT_TRUE(hideTradeModeLabels());
    EXPECT_NE(moneyOf(*strip), money) << "the strip still shows its cash figures";
    EXPECT_TRUE(journal->accountCombo()->isHidden());
    const QImage maskedHeader = CaptureLabel::headerOf(*dom);
    EXPECT_NE(maskedHeader, paperHeader) << "the ladder's header still names the book";
    // Under the mask the capture label has no wording to relabel.
    label->trigger();
    EXPECT_EQ(CaptureLabel::headerOf(*dom), maskedHeader);
    label->trigger();

    // A report with another role switches the mask off, refreshes what shows it and removes the
    // sub-menu from the Edit menu.
    label->trigger();
    ASSERT_TRUE(captureLabelActiveRef());
    auth->setToken(tokenWithRole("trader"));
    EXPECT_FALSE(hideTradeModeLabels()) << "a non-admin's mask is switched off";
    EXPECT_FALSE(streamLiveLabelPref());
    EXPECT_FALSE(captureLabelActiveRef());
    EXPECT_EQ(moneyOf(*strip), money);
    EXPECT_EQ(CaptureLabel::labelOf(*strip), paper);
    EXPECT_FALSE(journal->accountCombo()->isHidden());
    EXPECT_EQ(CaptureLabel::headerOf(*dom), paperHeader);
    EXPECT_EQ(godModeEntry(window), nullptr);
    EXPECT_EQ(edit->actions().size(), entries - 1);

    // The admin again: a fresh sub-menu reads its checked states from the settings.
    setHideTradeModeLabels(true);
    auth->setToken(tokenWithRole("admin"));
    ASSERT_NE(maskEntry(window), nullptr);
    EXPECT_TRUE(maskEntry(window)->isChecked());
    EXPECT_FALSE(labelEntry(window)->isChecked());
    EXPECT_TRUE(hideTradeModeLabels()) << "an admin's mask stays";

    // Signing out takes the sub-menu and the mask away.
    auth->clearToken();
    EXPECT_EQ(godModeEntry(window), nullptr);
    EXPECT_FALSE(hideTradeModeLabels());
}

TEST_F(GodMode, AWindowBuiltForASignedInAdminHasItBetweenMinimalModeAndTheAliveLayer) {
    auth->setToken(tokenWithRole("admin"));
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(core.get(), nullptr, true);
    ShellHost& window = *windowOwner;
    QMenu* edit = editMenu(window);
    ASSERT_NE(edit, nullptr);
    QAction* sub = godModeEntry(window);
    ASSERT_NE(sub, nullptr);
    const QList<QAction*> entries = edit->actions();
    const qsizetype at = entries.indexOf(sub);
    ASSERT_GT(at, 0);
    ASSERT_LT(at + 1, entries.size());
    EXPECT_EQ(entries[at - 1]->property("i18nEnglish").toString(), QStringLiteral("&Minimal mode (quiet, no theatre)"));
    EXPECT_EQ(entries[at + 1]->property("i18nEnglish").toString(), QStringLiteral("Ambient &alive layer (status bar)"));
}

TEST_F(GodMode, AcceptedPreferencesApplyTheStoredMask) {
    recordPaperTrip();
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(core.get(), nullptr, true);
    ShellHost& window = *windowOwner;
    PnlStripWindow* strip = openStrip(window);
    ASSERT_NE(strip, nullptr);
    auto* journal = new JournalWindow(TradeStore::instance(), &window);
    // Applying preferences also sets the application font and style sheet: the unmasked picture is
    // the one after a first application.
    core->tables().preferencesApplied.call(window);
    const QImage money = moneyOf(*strip);

    // The dialog's Appearance page stores the mask; only the application step shows it.
    setHideTradeModeLabels(true);
    EXPECT_EQ(moneyOf(*strip), money) << "the strip paints from its cache until refreshed";
    core->tables().preferencesApplied.call(window);
    EXPECT_NE(moneyOf(*strip), money);
    EXPECT_TRUE(journal->accountCombo()->isHidden());

    // A ladder made while the mask is on comes up without the chip.
    auto* masked = makeLadder(nullptr, &window);
    masked->resize(900, 500);
    EXPECT_TRUE(masked->streamMasked());

    setHideTradeModeLabels(false);
    core->tables().preferencesApplied.call(window);
    EXPECT_FALSE(masked->streamMasked());
    EXPECT_EQ(moneyOf(*strip), money);
    EXPECT_FALSE(journal->accountCombo()->isHidden());
}

} // namespace
} // namespace quorvane
