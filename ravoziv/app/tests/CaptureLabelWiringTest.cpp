// The capture label in a real window as sign-ins come and go: an admin who wants it gets "LIVE"
// on the session P&L strip at once (its cached picture is redrawn) and in the ladder's header, a
// sign-out clears the wish and the label, and a trader without the admin role never has it.
#include "app/CaptureLabelWiring.h"

#include "TerminalWorld.h"
#include "account/AccountWiring.h"
#include "core/UiPreferences.h"
#include "desk/DeskPanels.h"
#include "desk/PnlStripWindow.h"
#include "journal/TradeStore.h"
#include "orderflow/DomV2Window.h"
#include "panels/CatalogRegistration.h"
#include "selftest/FixedClock.h"
#include "services/AuthManager.h"
#include "shell/AppCore.h"
#include "shell/MainShellWindow.h"

#include <DockWidget.h>

#include <QJsonDocument>
#include <QJsonObject>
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
    static QImage labelOf(PnlStripWindow& strip) { return strip.grab().toImage().copy(QRect(10, 24, 150, 17)); }
    // The ladder's header band as the window would paint it now.
    static QImage headerOf(DomV2Window& dom) {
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
    TradeStore& store = TradeStore::instance();
    store.recordFillAt(QStringLiteral("AAPL"), QStringLiteral("BUY"), 1, 100, 0.0, QString(), 0.0,
                       QStringLiteral("PAPER"), kNoonMs - 120000, QString(), QStringLiteral("cl:in"), 0);
    store.recordFillAt(QStringLiteral("AAPL"), QStringLiteral("SELL"), 1, 110, 0.0, QString(), 0.0,
                       QStringLiteral("PAPER"), kNoonMs - 60000, QString(), QStringLiteral("cl:out"), 0);

    AppCore core(&engine, &dispatcher);
    buildPanelCatalog(core);
    registerAccount(core);
    registerCaptureLabel(core);
    registerDeskPanels(core);
    MainShellWindow window(&core, nullptr, true);
    ads::CDockWidget* dock = window.openPanel(QStringLiteral("pnlStrip"));
    ASSERT_NE(dock, nullptr);
    auto* strip = qobject_cast<PnlStripWindow*>(dock->widget());
    ASSERT_NE(strip, nullptr);
    strip->resize(720, 92);
    strip->recompute();
    ASSERT_EQ(strip->rows().size(), 1);
    ASSERT_EQ(strip->rows().front().account, QStringLiteral("PAPER"));
    const QImage paper = labelOf(*strip);
    auto* dom = new DomV2Window(nullptr, &window);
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

} // namespace
} // namespace quorvane
