// The call-out window in pictures: the screenshot harness's fixture shows its call-outs in the
// window alone, never in the session's record; QUORVANE_PANELSHOT of "calloutLog" with that
// fixture is judged inked, and the same shot of a fresh process without one shows the honest
// empty note, which the harness calls blank.
#include <gtest/gtest.h>

#include <QFile>
#include <QMetaObject>
#include <QImage>
#include <QSignalSpy>
#include <QTableView>

#include <memory>

#include "LanguageSwitch.h"
#include "LocaleScope.h"
#include "core/Translation.h"
#include "PanelShotRun.h"
#include "voice/CalloutLog.h"
#include "voicedesk/CalloutLogWindow.h"

using namespace quorvane;

namespace {

QByteArray fixture() {
    QFile file(QStringLiteral(QUORVANE_CALLOUT_FIXTURE));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

testkit::PanelShotOutcome shootTheCalloutLog(const QString& fixturePath) {
    testkit::PanelShotRequest request;
    request.executable = QStringLiteral(QUORVANE_EXE_PATH);
    request.panelKey = QStringLiteral("calloutLog");
    // The window asks nothing of anyone: its picture is what it shows at once, and the empty note
    // of a fresh process is judged as it stands once the short wait is over.
    request.fetchWaitMs = QStringLiteral("1000");
    // Nothing answers the default addresses: the window asks no service for anything.
    request.extra = {{QStringLiteral("QUORVANE_PANELSHOT_JSON"), fixturePath}};
    return testkit::runPanelShot(request);
}

} // namespace

TEST(CalloutLogFixture, ShownInTheWindowAloneNewestFirst) {
    CalloutLog session;
    CalloutLogWindow window(nullptr, &session);
    window.resize(600, 300);
    ASSERT_TRUE(window.emptyStateShownForTest());
    ASSERT_TRUE(QMetaObject::invokeMethod(&window, "onFetched", Qt::DirectConnection, Q_ARG(QByteArray, fixture())));
    EXPECT_EQ(window.rowCountForTest(), 8);
    EXPECT_EQ(window.countTextForTest(), "8 calls");
    EXPECT_FALSE(window.emptyStateShownForTest());
    EXPECT_EQ(window.lineAtForTest(0), "Bonds bid.");
    EXPECT_EQ(window.lineAtForTest(7), "Cash open.") << "the oldest, at the cash open";
    EXPECT_EQ(session.count(), 0) << "the session's record holds only what was spoken";

    // The fixture's own times and the click on its rows.
    QAbstractItemModel* model = window.tableForTest()->model();
    EXPECT_EQ(model->index(2, 0).data().toString(), "09:55:00") << "GC at 14:55 UTC, New York time";
    QSignalSpy jump(&window, &CalloutLogWindow::jumpRequested);
    emit window.tableForTest()->clicked(model->index(2, 1));
    ASSERT_EQ(jump.count(), 1);
    EXPECT_EQ(jump.at(0).at(0).toString(), "GC");
    EXPECT_EQ(jump.at(0).at(1).toLongLong(), 1772636100000);

    // From then on the window shows the fixture, not the record.
    session.record("watch", "ES", 1, "Spoken after the fixture.");
    EXPECT_EQ(window.rowCountForTest(), 8);

    // Rubbish shows an empty table with its note; a time no 64-bit count holds reads as 0.
    ASSERT_TRUE(QMetaObject::invokeMethod(&window, "onFetched", Qt::DirectConnection,
                                          Q_ARG(QByteArray, QByteArray("not json"))));
    EXPECT_EQ(window.rowCountForTest(), 0);
    EXPECT_TRUE(window.emptyStateShownForTest());
    ASSERT_TRUE(QMetaObject::invokeMethod(
        &window, "onFetched", Qt::DirectConnection,
        Q_ARG(QByteArray, QByteArray(R"({"callouts":[{"time_ms":1e300,"line":"Far."},{"line":"   "}]})"))));
    ASSERT_EQ(window.rowCountForTest(), 1);
    EXPECT_EQ(jump.count(), 1);
    emit window.tableForTest()->clicked(model->index(0, 3));
    ASSERT_EQ(jump.count(), 2);
    EXPECT_EQ(jump.at(1).at(1).toLongLong(), 0);
}

TEST(CalloutLogShot, WithTheHarnessFixtureTheShotIsInked) {
    const testkit::PanelShotOutcome shot = shootTheCalloutLog(QStringLiteral(QUORVANE_CALLOUT_FIXTURE));
    EXPECT_EQ(shot.exitCode, 0) << shot.standardError.toStdString();
    EXPECT_TRUE(shot.standardError.contains(QStringLiteral("panelshot: calloutLog OK nonbg=")))
        << shot.standardError.toStdString();
    ASSERT_FALSE(shot.picture.isNull());
    EXPECT_EQ(shot.picture.size(), QSize(900, 520));
}

// A fresh process has spoken nothing: the window says so and the harness calls that blank.
TEST(CalloutLogShot, AFreshProcessShowsItsEmptyNote) {
    const testkit::PanelShotOutcome shot = shootTheCalloutLog(QString());
    EXPECT_EQ(shot.exitCode, 1) << shot.standardError.toStdString();
    EXPECT_TRUE(shot.standardError.contains(QStringLiteral("panelshot: calloutLog FAIL")))
        << shot.standardError.toStdString();
    ASSERT_FALSE(shot.picture.isNull());
    EXPECT_FALSE(shot.standardError.contains(QStringLiteral("placeholder")));
}

// The count beside the title was written when the calls came; open across a switch from English
// to German and then to Arabic, the window shows what one opened on that desk shows.
TEST(CalloutLogFixture, TheCountFollowsALanguageSwitch) {
    CalloutLog session;
    EXPECT_TRUE(testkit::followsEachSwitch(
        [&session] {
            auto window = std::make_unique<CalloutLogWindow>(nullptr, &session);
            window->resize(600, 300);
            QMetaObject::invokeMethod(window.get(), "onFetched", Qt::DirectConnection, Q_ARG(QByteArray, fixture()));
            return std::unique_ptr<QWidget>(std::move(window));
        },
        {QStringLiteral("de"), QStringLiteral("ar")}, true));
}

// On a German desk the window shows each call in German, as the voice said it: the log keeps
// the English line, and the window reads it in the desk's language whenever it is shown.
TEST(CalloutLogFixture, EachCallReadsInTheDesksLanguage) {
    i18n_testing::EnglishAfterScope english;
    CalloutLog session;
    CalloutLogWindow window(nullptr, &session);
    window.resize(600, 300);
    ASSERT_TRUE(QMetaObject::invokeMethod(&window, "onFetched", Qt::DirectConnection, Q_ARG(QByteArray, fixture())));
    QAbstractItemModel* model = window.tableForTest()->model();
    const QModelIndex cashOpen = model->index(7, 3);
    EXPECT_EQ(cashOpen.data().toString(), "Cash open.");
    setCurrentLocale(QStringLiteral("de"));
    EXPECT_EQ(cashOpen.data().toString(), "Kassaeröffnung.");
    EXPECT_EQ(cashOpen.data(Qt::ToolTipRole).toString(), "Kassaeröffnung.");
    setCurrentLocale(QStringLiteral("en"));
    EXPECT_EQ(cashOpen.data().toString(), "Cash open.");
}
