// A bug report sent to the service without leaving the terminal: the trader describes what
// happened and may leave an e-mail address; the dialog adds what it collects itself (versions,
// time, operating system, the last lines of the log) and offers to attach crash logs of
// earlier runs. The report carries no token or secret; the clipboard gets the whole report on
// "Copy" and whenever a send fails, so nothing written is lost.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QPlainTextEdit;
class QPushButton;

namespace quorvane {

class EngineHandle;

class BugReportDialog : public QDialog {
    Q_OBJECT
public:
    BugReportDialog(EngineHandle* engine, QWidget* parent = nullptr);

    static constexpr int kLogTailLines = 30;
    static constexpr int kTransferTimeoutMs = 20000;
    // The log tail is read from the end of the file: at most this many bytes.
    static constexpr qint64 kTailReadBytes = 64 * 1024;

    // The address the report goes to: QUORVANE_BACKEND_URL when set, else the service's own.
    static QString reportUrl();
    static QString supportEmail();
    // The last `lines` non-empty lines of a log file, each ended by a line feed;
    // "(log file not found)\n" when it cannot be read.
    static QString readLogTail(const QString& path, int lines);

    QString buildSystemInfo() const;
    QString readRecentLogTail(int lines) const;
    QString buildFullReport() const;
    // The compact JSON body, keys in alphabetical order.
    QByteArray requestBody() const;

    QPlainTextEdit* descriptionBox() const { return m_description; }
    QPlainTextEdit* systemInfoBox() const { return m_systemInfo; }
    QLineEdit* emailField() const { return m_email; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* attachButton() const { return m_attach; }
    QLabel* crashLabel() const { return m_crashLabel; }
    QStringList attachedCrashLogs() const { return m_attached; }

public slots:
    void onAttachCrashReport();
    void onCopyToClipboard();
    void onSendReport();

signals:
    // One send ended, for the window's tests: whether the service took it.
    void sendFinished(bool ok);

private:
    void buildUi();

    EngineHandle* m_engine = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QPlainTextEdit* m_systemInfo = nullptr;
    QLineEdit* m_email = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_attach = nullptr;
    QLabel* m_crashLabel = nullptr;
    QStringList m_attached;
    QNetworkAccessManager* m_network = nullptr;
};

} // namespace quorvane
