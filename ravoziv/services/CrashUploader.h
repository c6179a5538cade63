// Crash reports of earlier runs, sent to the service only with the trader's consent. Some
// seconds after a start, the crash logs the crash logger left in the log folder (never a copy
// of them) are each turned into a short report: crash type, reason line, crash time and at most
// 14 stack frames, scrubbed of the user's name and home folder. They are sent without asking
// when the trader switched automatic sending on, otherwise only after the consent dialog that
// shows exactly what would be sent. Answers are remembered per crash log; a log is deleted once
// the service has accepted it. Nothing is listed or sent in a harness run.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QWidget;

namespace quorvane {

class CrashUploader : public QObject {
    Q_OBJECT
public:
    // One crash log that may be sent.
    struct Pending {
        QString path;
        QString fileName;
        QString crashTime; // the file name when the log has no time
        QString crashType; // at most 80 characters, scrubbed
        QString message;   // at most 4500 characters, scrubbed
        bool refused = false; // the service turned this report down for good
    };

    // What a crash log says, read line by line.
    struct Report {
        QString crashType;
        QString message;
        QString crashTime;
        bool harness = false;
    };

    static constexpr int kMaxLogs = 8;
    static constexpr int kMaxFrames = 14;
    static constexpr int kMaxCrashType = 80;
    static constexpr int kMaxMessage = 4500;
    static constexpr int kMaxRemembered = 64;

    CrashUploader(const QString& appVersion, QObject* parent = nullptr);

    // "telemetry/crashUploadEnabled": send without asking (false by default).
    static bool isEnabled();
    static void setEnabled(bool on);
    // The bug-report dialog marks the logs it sent, so they are not offered again.
    static void markDismissed(const QList<QString>& fileNames);
    // The logs that may be sent, newest first, at most eight. Logs the service refused for good
    // are left out of the scan's list; the bug-report dialog's list keeps them, marked.
    static QList<Pending> pendingCrashes(bool includeDismissed);
    // The exact text the consent dialog shows: what uploadOne sends for these entries.
    static QString payloadPreview(const QList<Pending>& entries, const QString& appVersion);

    // One pass: tidy the folder, list, then ask or send.
    void scanAndUpload();
    void uploadOne(const Pending& entry);

    // Reading and scrubbing, for the tests and the fuzzer.
    static std::optional<Report> buildReport(const QString& path);
    static std::optional<Report> readReportText(const QByteArray& bytes);
    static QString scrub(const QString& text);
    // The endpoint of the upload and the one-line operating system name it carries.
    static QString uploadUrl();
    static QString osName();

    // Whether an answer of the service turns a report down for good: only a judgement of the
    // report itself (400, 413, 415, 422) says sending the same report again cannot succeed.
    static bool refusedForGood(int httpStatus);

    static QStringList rememberedList(const char* key);
    static void remember(const char* key, const QStringList& names);

    // Who answers the consent dialog in a test (null: the dialog itself).
    using Asker = std::function<int(const QList<Pending>&, const QString&, QWidget*)>;
    static void setAskerForTesting(Asker asker);

    // Replies still in flight.
    int uploadsInFlight() const { return m_inFlight; }

signals:
    // One upload ended (for the window's tests): the log, and whether the service took it.
    void uploadFinished(const QString& fileName, bool accepted);

private:
    QString m_appVersion;
    QNetworkAccessManager* m_network = nullptr;
    int m_inFlight = 0;
};

} // namespace quorvane
