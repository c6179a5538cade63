// The process-wide voice-pack manager: per language it asks the service's pack index whether
// a newer pack exists, downloads it to disk as it arrives, checks its SHA-256, unpacks it into
// the pack folder and says so by signal. Languages are handled strictly one after another in
// the order they were asked for; each is checked at most once per run.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace quorvane {
struct ReplyEnd;
}

namespace quorvane::voicepacks {

class Manager : public QObject {
    Q_OBJECT
public:
    static Manager& instance();

    // Makes sure the pack of `language` is current (a no-op for "en", unknown codes and a
    // language already ensured in this run).
    void ensure(const QString& language);

    void fetchIndex();
    void startDownload(const QString& address);

    // A download that brings no data for this long, or grows past this size, is dropped.
    static constexpr int kStallMs = 30000;
    static constexpr qint64 kMaxPackBytes = 256ll * 1024 * 1024;

    // Test seams: forget what this run ensured, and shorten the stall wait and the ceiling.
    void resetForTest();
    void setLimitsForTest(int stallMs, qint64 maxBytes);
    QString currentLanguage() const { return m_current; }

signals:
    void packReady(const QString& language);
    void packFailed(const QString& language, const QString& error);

private:
    explicit Manager(QObject* parent);
    void fail(const QString& error);
    void next();
    void finishDownload(const ReplyEnd& end);

    QNetworkAccessManager* m_network;
    QStringList m_queue;
    QString m_current;
    QString m_expected;
    QSet<QString> m_ensured;
    QFile* m_download = nullptr;
    QTimer* m_stallTimer;
    QString m_abortReason;
    qint64 m_received = 0;
    int m_stallMs = kStallMs;
    qint64 m_maxBytes = kMaxPackBytes;
};

} // namespace quorvane::voicepacks
