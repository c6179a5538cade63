// The bug report dialog in the trader's language, over crash logs written where the crash
// logger writes them: its captions, its buttons, and the attach button counted by the reports
// it would attach.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <string>

#include "LocaleScope.h"
#include "Sandbox.h"
#include "core/CrashLogger.h"
#include "core/Translation.h"
#include "tools/BugReportDialog.h"

namespace quorvane {
namespace {

// A crash log as the crash logger writes it, `minutesAgo` old.
void writeCrashLog(int minutesAgo) {
    // One instant feeds both the file name and the timestamp line, so the two agree to the second.
    const QDateTime at = QDateTime::currentDateTime().addSecs(-60 * minutesAgo);
    // QFile creates the file but not its directories, so the open below would fail in a sandbox
    // that has no log folder yet.
    QDir().mkpath(crashLogDir());
    // Text in single quotes is copied literally, giving a name like crash-2024-01-31T09-05-00.log.
    // Names go down to the second: two logs of the same second would share a file, the later
    // overwriting the earlier, and the count would be short.
    QFile f(QDir(crashLogDir()).filePath(at.toString(QStringLiteral("'crash-'yyyy-MM-dd'T'HH-mm-ss'.log'"))));
    // A failed ASSERT returns from this helper only; the calling test records the failure but runs
    // on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("Quorvane Ravoziv crash report\ntimestamp: " + at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
             "\napp version: 1.0.0\nreason: uncaught std::exception: failure\n----\n")
                .toUtf8());
}

// findChildren searches recursively, so buttons inside nested containers are listed too.
QStringList buttonTexts(const BugReportDialog& d) {
    QStringList out;
    for (const QPushButton* b : d.findChildren<QPushButton*>())
        out << b->text();
    return out;
}

QStringList labelTexts(const BugReportDialog& d) {
    QStringList out;
    for (const QLabel* l : d.findChildren<QLabel*>())
        out << l->text();
    return out;
}

} // namespace

TEST(BugReportDialog, ItsCaptionsAndTheCountedAttachButtonReadInTheTradersLanguage) {
    // Declared outside the loop, so its destructor also runs when an ASSERT leaves the test before
    // the reset at the loop's end.
    const i18n_testing::EnglishAfterScope english;
    struct Said {
        const char* locale;
        int reports;
        const char* attach;
        const char* send;
        const char* copy;
        const char* whatHappened; // a section head, shown in capitals
    };
    // Arabic has rows for 1, 2 and 3 because its singular, dual and plural captions all differ.
    const Said cases[] = {
        {"en", 1, "Attach Crash Report", "Send Report", "Copy to Clipboard", "WHAT HAPPENED?"},
        {"en", 2, "Attach Crash Reports", "Send Report", "Copy to Clipboard", "WHAT HAPPENED?"},
        {"de", 1, "Absturzbericht anhängen", "Bericht senden", "In die Zwischenablage kopieren", "WAS IST PASSIERT?"},
        {"de", 3, "Absturzberichte anhängen", "Bericht senden", "In die Zwischenablage kopieren", "WAS IST PASSIERT?"},
        {"fr", 1, "Joindre le rapport de plantage", "Envoyer le rapport", "Copier dans le presse-papiers",
         "QUE S'EST-IL PASSÉ ?"},
        {"fr", 2, "Joindre les rapports de plantage", "Envoyer le rapport", "Copier dans le presse-papiers",
         "QUE S'EST-IL PASSÉ ?"},
        {"ja", 2, "クラッシュレポートを添付", "レポートを送信", "クリップボードにコピー", "何が起きましたか？"},
        {"ar", 1, "إرفاق تقرير العطل", "إرسال التقرير", "نسخ إلى الحافظة", "ماذا حدث؟"},
        {"ar", 2, "إرفاق تقريرَي العطل", "إرسال التقرير", "نسخ إلى الحافظة", "ماذا حدث؟"},
        {"ar", 3, "إرفاق تقارير الأعطال", "إرسال التقرير", "نسخ إلى الحافظة", "ماذا حدث؟"},
    };
    for (const Said& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.reports));
        // Made anew for each case: the expected caption depends on the exact number of logs, so
        // none may carry over from the previous row.
        testkit::Sandbox box;
        // Crash logs are offered only outside a harness run.
        box.setEnv("QUORVANE_NO_LIVE_REFRESH", QByteArray());
        // Three reports are 10, 11 and 12 minutes old, which keeps their file names distinct.
        for (int i = 0; i < c.reports; ++i)
            writeCrashLog(10 + i);
        // The logs and the locale are in place before the dialog is built, since its texts are
        // read straight after construction.
        setCurrentLocale(QString::fromLatin1(c.locale));
        BugReportDialog d(nullptr);
        ASSERT_NE(d.attachButton(), nullptr);
        EXPECT_EQ(d.attachButton()->text(), QString::fromUtf8(c.attach));
        const QStringList buttons = buttonTexts(d);
        EXPECT_TRUE(buttons.contains(QString::fromUtf8(c.send))) << buttons.join(" | ").toStdString();
        EXPECT_TRUE(buttons.contains(QString::fromUtf8(c.copy))) << buttons.join(" | ").toStdString();
        const QStringList labels = labelTexts(d);
        EXPECT_TRUE(labels.contains(QString::fromUtf8(c.whatHappened))) << labels.join(" | ").toStdString();
        setCurrentLocale(QStringLiteral("en"));
    }
}

} // namespace quorvane
