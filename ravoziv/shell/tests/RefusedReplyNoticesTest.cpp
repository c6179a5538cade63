// An answer the reply reader refused is told on the window, not only in the log: one notice per
// kind of answer, which names what was refused, from where and why, and a source that is
// refused again within the minute is not told twice.
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>

#include <gtest/gtest.h>

#include "HttpService.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "services/ReplyReader.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/RefusedReplyNotices.h"
#include "shell/ToastManager.h"
#include "shell/ToastWidget.h"

using namespace quorvane;
using testkit::HttpReply;
using testkit::HttpService;

namespace {

class RefusedReplyNoticesTest : public testkit::TerminalFixture {
protected:
    // Reads the path as the kind would, under a cap its body passes, and waits for the end.
    void refuse(ReplyKind kind, const QString& path) {
        bool ended = false;
        replyreader::read(
            manager.get(QNetworkRequest(QUrl(service.baseUrl() + path))), kind, &manager,
            [&ended](const ReplyEnd& end) { ended = end.refused; }, ReplyBounds{1024});
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 10000));
        QCoreApplication::processEvents();
    }
    static QStringList noticeTexts() {
        QStringList shown;
        for (ToastWidget* card : ToastManager::instance().cards())
            for (QLabel* label : card->findChildren<QLabel*>())
                shown << label->text();
        return shown;
    }

    HttpService service;
    QNetworkAccessManager manager;
};

} // namespace

TEST_F(RefusedReplyNoticesTest, EachKindOfRefusedAnswerIsToldOnTheWindowOnceAMinute) {
    ASSERT_TRUE(service.start());
    service.setDefaultReply(HttpReply::json(QByteArray(64 * 1024, ' ')));
    AppCore core(&engine, &dispatcher);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    const qsizetype before = ToastManager::instance().cards().size();

    refuse(ReplyKind::ChartHistory, QStringLiteral("/api/chart"));
    refuse(ReplyKind::ChartHistory, QStringLiteral("/api/chart"));
    refuse(ReplyKind::BatchQuote, QStringLiteral("/api/panels/batch-quote"));

    const QStringList shown = noticeTexts();
    EXPECT_EQ(ToastManager::instance().cards().size() - before, 2) << shown.join(u'|').toStdString();
    const QString chart = refusedReplyNoticeText(QStringLiteral("chart history"), QStringLiteral("127.0.0.1"),
                                                 QStringLiteral("reply too large (over 1 KB)"));
    EXPECT_EQ(chart.toStdString(),
              "The chart history answer from 127.0.0.1 was refused (reply too large (over 1 KB)). Nothing of it was "
              "kept.");
    EXPECT_EQ(shown.count(chart), 1) << shown.join(u'|').toStdString();
    EXPECT_EQ(shown.count(refusedReplyNoticeText(QStringLiteral("batch quote"), QStringLiteral("127.0.0.1"),
                                                 QStringLiteral("reply too large (over 1 KB)"))),
              1)
        << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Answer refused")));
}
