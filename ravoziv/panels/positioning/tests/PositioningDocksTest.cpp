// The positioning panels in a main window: each key builds its panel into its dock (kept when
// closed), the COT dock follows its link group's symbol, the Reg SHO, short-volume and fails
// docks carry the group menu and publish a clicked row's symbol to their group on the window's
// link-group manager: a row's last pixel line is still that row, the overflow line and the
// titles are nobody's, and a dock moved to another group publishes there.
#include <gtest/gtest.h>

#include <DockWidget.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "panels/filings/tests/FilingsTestKit.h"
#include "panels/research/tests/ResearchTestKit.h"
#include "KeptPanelDock.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "panels/filings/ActivistStakesWindow.h"
#include "panels/positioning/CotReportWindow.h"
#include "panels/positioning/FtdWindow.h"
#include "panels/positioning/PositioningPanels.h"
#include "panels/positioning/RegShoWindow.h"
#include "panels/positioning/ShortVolumeWindow.h"
#include "shell/AppCore.h"
#include "shell/LinkGroupManager.h"
#include "shell/ShellHost.h"

using namespace quorvane;

namespace {

class PositioningDocks : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        // The panels are handed their replies; nothing is asked of a service.
        sandbox.setEnv("QUORVANE_SHOT_NO_NET", "1");
    }
};

QJsonArray names(const QStringList& symbols) {
    QJsonArray out;
    for (const QString& s : symbols)
        out.append(QJsonObject{{"symbol", s}, {"name", s + QStringLiteral(" Corp")}, {"short_pct", 40}, {"fails", 10}});
    return out;
}

// What a group was last given, by the manager's own signal.
struct Published {
    QList<QPair<int, QString>> seen;
    QObject context; // ends the connection with the record
    explicit Published(LinkGroupManager* groups) {
        QObject::connect(groups, &LinkGroupManager::groupSymbolChanged, &context,
                         [this](int group, const QString& symbol) {
                             seen.append({group, symbol});
                         });
    }
};

TEST_F(PositioningDocks, EachKeyBuildsItsPanelInItsDock) {
    AppCore core(&engine, &dispatcher);
    registerPositioningPanels(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    const struct {
        const char* key;
        const char* title;
        const char* objectName;
        const char* className;
        bool selector;
    } rows[] = {
        {"activistStakes", "Activists", "activist-stakes-panel", "quorvane::ActivistStakesWindow", false},
        {"regsho", "Reg SHO", "regsho-panel", "quorvane::RegShoWindow", true},
        {"put-call-ratio-panel", "Put/Call Ratio", "put-call-ratio-panel", "quorvane::PutCallRatioWindow", false},
        {"cotReport", "COT Report", "cot-report-panel", "quorvane::CotReportWindow", true},
        {"shortVolume", "Short Heat", "short-volume-panel", "quorvane::ShortVolumeWindow", true},
        {"ftd", "FTD", "ftd-panel", "quorvane::FtdWindow", true},
        {"shortInterest", "Short Interest", "short-interest-panel", "quorvane::ShortInterestWindow", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.key);
        ads::CDockWidget* dock = testkit::openKeptPanelDock(window, r.key, r.title, r.objectName);
        ASSERT_NE(dock, nullptr);
        QWidget* panel = dock->widget();
        EXPECT_STREQ(panel->metaObject()->className(), r.className);
        EXPECT_EQ(!dock->titleBarActions().isEmpty(), r.selector);
    }

    // The COT dock's group hands its symbol to the table, which links the root.
    LinkGroupManager* groups = core.linkGroups();
    ASSERT_NE(groups, nullptr);
    ads::CDockWidget* cotDock = window.openPanel(QStringLiteral("cotReport"));
    auto* cot = qobject_cast<CotReportWindow*>(cotDock->widget());
    ASSERT_NE(cot, nullptr);
    groups->publish(groups->groupOf(cotDock->objectName()), QStringLiteral("MNQH6"));
    EXPECT_EQ(cot->linkedRoot(), QStringLiteral("NQ"));
}

TEST_F(PositioningDocks, ARowClickPublishesToTheDocksLinkGroup) {
    AppCore core(&engine, &dispatcher);
    registerPositioningPanels(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    LinkGroupManager* groups = core.linkGroups();
    ASSERT_NE(groups, nullptr);

    // Reg SHO: 17-pixel rows from 48 in the threshold section.
    ads::CDockWidget* regDock = window.openPanel(QStringLiteral("regsho"));
    auto* reg = qobject_cast<RegShoWindow*>(regDock->widget());
    ASSERT_NE(reg, nullptr);
    reg->resize(420, 300);
    QJsonArray many = names({QStringLiteral("AAA"), QStringLiteral("BBB")});
    for (int i = 0; i < 18; ++i)
        many.append(QJsonObject{{"symbol", QStringLiteral("X%1").arg(i)}});
    reg->onFetched(researchtest::bytes({{"threshold", many}, {"ssr", names({QStringLiteral("SSR1")})}}));
    (void)paneltest::picture(reg);
    ASSERT_GE(reg->clickTargets().size(), 3);
    const QRect first = reg->clickTargets().at(0).first;
    EXPECT_EQ(first.top(), 48);
    EXPECT_EQ(first.bottom(), 64);
    {
        Published published(groups);
        filingstest::press(reg, QPoint(40, first.bottom()));
        filingstest::press(reg, QPoint(40, first.bottom() + 1));
        filingstest::press(reg, QPoint(40, 35));  // the section title
        filingstest::press(reg, QPoint(40, 158)); // the "+N more…" line
        filingstest::press(reg, QPoint(40, 163)); // the separator
        ASSERT_EQ(published.seen.size(), 2) << "only rows publish";
        EXPECT_EQ(published.seen.at(0), qMakePair(1, QStringLiteral("AAA"))) << "the last pixel line is the row's own";
        EXPECT_EQ(published.seen.at(1), qMakePair(1, QStringLiteral("BBB")));
    }
    EXPECT_EQ(groups->symbolForGroup(1), QStringLiteral("BBB")) << "group 1 is the global symbol";

    // Short volume and fails: 18-pixel rows; a dock moved to group 3 publishes there only.
    for (const char* key : {"shortVolume", "ftd"}) {
        SCOPED_TRACE(key);
        ads::CDockWidget* dock = window.openPanel(QString::fromLatin1(key));
        QWidget* panel = dock->widget();
        ASSERT_NE(panel, nullptr);
        panel->resize(600, 400);
        QMetaObject::invokeMethod(
            panel, "onFetched", Qt::DirectConnection,
            Q_ARG(QByteArray, researchtest::bytes({{"rows", names({QStringLiteral("ONE"), QStringLiteral("TWO")})}})));
        (void)paneltest::picture(panel);
        QList<QPair<QRect, QString>> hits;
        if (auto* sv = qobject_cast<ShortVolumeWindow*>(panel))
            hits = sv->hitRegions();
        else if (auto* ftd = qobject_cast<FtdWindow*>(panel))
            hits = ftd->hitRegions();
        ASSERT_EQ(hits.size(), 2);
        EXPECT_EQ(hits.at(0).first.height(), 18);
        groups->assign(dock->objectName(), 3);
        const QString global = groups->symbolForGroup(1);
        Published published(groups);
        filingstest::press(panel, QPoint(30, hits.at(0).first.bottom()));
        filingstest::press(panel, QPoint(30, hits.at(1).first.bottom()), Qt::RightButton);
        filingstest::press(panel, QPoint(30, hits.at(1).first.bottom() + 1)); // below the last row
        ASSERT_EQ(published.seen.size(), 2);
        EXPECT_EQ(published.seen.at(0), qMakePair(3, QStringLiteral("ONE")));
        EXPECT_EQ(published.seen.at(1), qMakePair(3, QStringLiteral("TWO"))) << "any button";
        EXPECT_EQ(groups->symbolForGroup(1), global) << "the global symbol stays";
        groups->assign(dock->objectName(), 0);
        filingstest::press(panel, QPoint(30, hits.at(0).first.center().y()));
        EXPECT_EQ(published.seen.size(), 2) << "a dock of no group publishes nothing";
    }
}

} // namespace
