// The bug report dialog; see BugReportDialog.h.
#include "tools/BugReportDialog.h"
#include "services/SharedNetworkAccess.h"

#include <QClipboard>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QSysInfo>
#include <QVBoxLayout>

#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/prompt.h"
#include "core/style.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/EngineHandle.h"
#include "services/CrashUploader.h"
#include "services/ReplyReader.h"
#include "services/ServiceAddress.h"

#ifndef QUORVANE_APP_VERSION
// Stands in when the build sets no version. The value goes into the system info, the request body
// and the crash preview.
#define QUORVANE_APP_VERSION "0.0.0"
#endif

namespace quorvane {

namespace {

// Two or more reports (one has a sentence of its own); the count picks the language's form.
const char* const kCrashReportsText =
    "%1 crash reports are on this machine, the newest from %2. Attach them and I get the stacks that failed instead of "
    "guessing. They go into the box above first, so you see them before you send them.";

} // namespace

// The engine may be null, in which case the system info has no engine line. It has to be stored
// before buildUi(), which collects that info straight away.
BugReportDialog::BugReportDialog(EngineHandle* engine, QWidget* parent) : QDialog(parent), m_engine(engine) {
    setWindowTitle(tr_("Report a Bug"));
    setModal(true);
    resize(700, 560);
    buildUi();
}

// The environment variable wins over the default address unless it is unset or empty. Every
// trailing slash is cut, so a base ending in two of them still gives a single slash before the
// path.
QString BugReportDialog::reportUrl() {
    const QString base = qEnvironmentVariableIsEmpty("QUORVANE_BACKEND_URL")
                             ? defaultServiceBaseUrl()
                             : QString::fromUtf8(qgetenv("QUORVANE_BACKEND_URL"));
    QString trimmed = base;
    while (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return trimmed + QStringLiteral("/ravoziv/bug-report");
}

QString BugReportDialog::supportEmail() { return QStringLiteral("support@quorvane.com"); }

void BugReportDialog::buildUi() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(16, 16, 16, 16);
    root->setSpacing(8);
    auto* intro = new QLabel(tr_("Describe what happened. The system info below is included automatically. "
                                 "Click \"Send Report\" to send it straight to me (a copy is also placed on "
                                 "your clipboard)."),
                             this);
    intro->setWordWrap(true);
    root->addWidget(intro);
    root->addWidget(style::makeSectionHeader(tr_("What happened?")));
    m_description = new QPlainTextEdit(this);
    m_description->setPlaceholderText(tr_("1. I clicked '...'\n2. Expected: ...\n3. Instead: ..."));
    m_description->setMinimumHeight(120);
    root->addWidget(m_description);
    root->addWidget(style::makeSectionHeader(tr_("Your email (optional — so I can reply)")));
    m_email = new QLineEdit(this);
    m_email->setPlaceholderText(tr_("you@example.com"));
    root->addWidget(m_email);
    root->addWidget(style::makeSectionHeader(tr_("System info (auto-collected)")));
    m_systemInfo = new QPlainTextEdit(this);
    m_systemInfo->setReadOnly(true);
    // Collected once, while the dialog is being built. The timestamp and the log tail describe the
    // moment of opening, and an attached crash report is later added to this same text.
    m_systemInfo->setPlainText(buildSystemInfo());
    root->addWidget(m_systemInfo, 1);

    const QList<CrashUploader::Pending> pending = CrashUploader::pendingCrashes(true);
    auto* buttons = new QDialogButtonBox(this);
    m_send = buttons->addButton(tr_("Send Report"), QDialogButtonBox::AcceptRole);
    m_send->setDefault(true);
    QPushButton* copy = buttons->addButton(tr_("Copy to Clipboard"), QDialogButtonBox::ActionRole);
    if (!pending.isEmpty()) {
        // Takes the first entry as the newest, so the text is right only while the list comes
        // newest first.
        const QString newest = pending.first().crashTime;
        // Each arg() fills the lowest place marker left, so the order counts: with three reports
        // the first call puts 3 into %1 and the second puts the time into %2. The sentence for one
        // report has just the time.
        m_crashLabel = new QLabel(
            pending.size() == 1
                ? tr_("A crash report from %1 is on this machine. Attach it and I get the stack that failed instead of "
                      "guessing. It goes into the box above first, so you see it before you send it.")
                      .arg(newest)
                : trCount(kCrashReportsText, kCrashReportsText, pending.size())
                      .arg(pending.size())
                      .arg(newest),
            this);
        m_crashLabel->setWordWrap(true);
        root->addWidget(m_crashLabel);
        // The label and this button exist only when crash reports are waiting, so other methods
        // must check m_attach for null.
        m_attach = buttons->addButton(trCount("Attach Crash Report", "Attach Crash Reports", pending.size()),
                                      QDialogButtonBox::ActionRole);
        connect(m_attach, &QPushButton::clicked, this, &BugReportDialog::onAttachCrashReport);
    }
    buttons->addButton(QDialogButtonBox::Close);
    // Send has the accept role, but the box's accepted signal is not connected to the dialog. A
    // click therefore leaves the dialog open, and the reply handler closes it once the report has
    // arrived.
    connect(m_send, &QPushButton::clicked, this, &BugReportDialog::onSendReport);
    connect(copy, &QPushButton::clicked, this, &BugReportDialog::onCopyToClipboard);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    root->addWidget(buttons);
}

QString BugReportDialog::buildSystemInfo() const {
    QString info = QStringLiteral("App: Quorvane Ravoziv\n");
    info += QStringLiteral("Timestamp: %1\n").arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs));
    // The application's own version; the engine's build is a line of its own.
    info += QStringLiteral("App version: %1\n").arg(QStringLiteral(QUORVANE_APP_VERSION));
    if (m_engine) {
        QString engineVersion;
        // Asking the engine can throw. The error text then takes the place of the version, so a
        // report can still be written when the engine is what failed.
        try {
            engineVersion = m_engine->engineVersion();
        } catch (const EngineError& e) {
            engineVersion = QStringLiteral("unavailable (%1)").arg(e.toString());
        }
        info += QStringLiteral("Engine version: %1\n").arg(engineVersion);
    }
    info += QStringLiteral("OS: %1 %2 (%3)\n")
                .arg(QSysInfo::productType(), QSysInfo::productVersion(), QSysInfo::currentCpuArchitecture());
    info += QStringLiteral("\n--- Recent log tail (last 30 lines) ---\n");
    info += readRecentLogTail(kLogTailLines);
    return info;
}

QString BugReportDialog::readLogTail(const QString& path, int lines) {
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return QStringLiteral("(log file not found)\n");
    // Only the end of the file: the log may be 10 MiB, and 30 lines live in its last kilobytes.
    const qint64 size = file.size();
    // Clamped to 0 for a file shorter than kTailReadBytes, which is then read whole and keeps its
    // first line.
    const qint64 from = std::max<qint64>(0, size - kTailReadBytes);
    file.seek(from);
    QByteArray bytes = file.readAll();
    // A read that began mid-line drops that partial first line.
    if (from > 0) {
        // The cut may also split a UTF-8 character, and that goes with the partial line. With no
        // newline in the block, the whole block is the inside of one long line and nothing is
        // kept.
        const qsizetype nl = bytes.indexOf('\n');
        bytes = nl >= 0 ? bytes.mid(nl + 1) : QByteArray();
    }
    // Blank lines are dropped before counting, so they don't use up the limit. With 45 lines left
    // and a limit of 30, the first 15 go.
    QStringList all = QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (all.size() > lines)
        all = all.mid(all.size() - lines);
    return all.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString BugReportDialog::readRecentLogTail(int lines) const {
    return readLogTail(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                           QStringLiteral("/logs/ravoziv.log"),
                       lines);
}

// The Markdown version for pasting, used by the copy button and after a failed send. It takes both
// boxes as they stand and leaves out the email address.
QString BugReportDialog::buildFullReport() const {
    const QStringList lines{QStringLiteral("## Bug Report"),      QString(),
                            QStringLiteral("**What happened:**"), QString(),
                            m_description->toPlainText(),         QString(),
                            QStringLiteral("**System info:**"),   QStringLiteral("```"),
                            m_systemInfo->toPlainText(),          QStringLiteral("```")};
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QByteArray BugReportDialog::requestBody() const {
    QJsonObject body;
    body.insert(QStringLiteral("appVersion"), QStringLiteral(QUORVANE_APP_VERSION));
    // The description and the email are trimmed, the system info is sent as it stands in its box.
    // An attached crash report travels inside systemInfo and has no field of its own.
    body.insert(QStringLiteral("description"), m_description->toPlainText().trimmed());
    body.insert(QStringLiteral("systemInfo"), m_systemInfo->toPlainText());
    body.insert(QStringLiteral("userEmail"), m_email->text().trimmed());
    body.insert(QStringLiteral("userName"), QString());
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

void BugReportDialog::onAttachCrashReport() {
    // The list is read again because it may have changed since the dialog opened. If nothing is
    // left, the button stays as it was.
    const QList<CrashUploader::Pending> pending = CrashUploader::pendingCrashes(true);
    if (pending.isEmpty())
        return;
    const QString preview = CrashUploader::payloadPreview(pending, QStringLiteral(QUORVANE_APP_VERSION));
    m_systemInfo->setPlainText(m_systemInfo->toPlainText() +
                               QStringLiteral("\n--- Crash report attached by the customer ---\n%1").arg(preview));
    // Remembers exactly the files whose contents were just shown. They are marked dismissed after
    // a successful send, so closing the dialog without sending leaves them pending.
    m_attached.clear();
    for (const CrashUploader::Pending& p : pending)
        m_attached.append(p.fileName);
    if (m_attach) {
        // A second click would append the same preview to the box again.
        m_attach->setEnabled(false);
        m_attach->setText(tr_("Crash Report Attached"));
    }
}

void BugReportDialog::onCopyToClipboard() {
    QGuiApplication::clipboard()->setText(buildFullReport());
    prompt::alert(this, tr_("Bug Report"), tr_("Report copied to clipboard."));
}

void BugReportDialog::onSendReport() {
    // Spaces and line breaks alone don't count as a description. The check comes before anything
    // is created or disabled.
    if (m_description->toPlainText().trimmed().isEmpty()) {
        prompt::alert(this, tr_("Report a Bug"), tr_("Please describe what happened first."));
        return;
    }
    // Created on the first send and reused for a retry. The dialog is its parent and deletes it.
    if (!m_network)
        m_network = new OutsideNetworkAccess(this);
    QNetworkRequest request{QUrl(reportUrl())};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("X-Quorvane-Ravoziv", "1");
    // Bounds a stalled transfer. Without it the Send button, disabled below, could stay that way
    // for as long as the connection hangs.
    request.setTransferTimeout(kTransferTimeoutMs);
    // No bearer token, cookie or other credential travels with a bug report.
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    // Blocks a second post while this one is under way. The reply handler enables the button again
    // before it looks at the result.
    m_send->setEnabled(false);
    QNetworkReply* reply = m_network->post(request, requestBody());
    // The reply can come after the dialog is gone. The QPointer is null by then, and the handler
    // returns before touching any member.
    QPointer<BugReportDialog> self(this);
    replyreader::read(reply, ReplyKind::Acknowledgement, this, [self](const ReplyEnd& end) {
        if (!self)
            return;
        self->m_send->setEnabled(true);
        if (!end.ok()) {
            // Nothing written is lost: the whole report waits on the clipboard.
            QGuiApplication::clipboard()->setText(self->buildFullReport());
            emit self->sendFinished(false);
            prompt::alert(self, tr_("Couldn't Send"),
                          tr_("I couldn't reach the server right now. Your full report has been copied to "
                              "your clipboard — please paste it to me in Discord, or email ") +
                              supportEmail() + QLatin1Char('.'));
            // The dialog stays open with its text and m_attached intact, so the user can press
            // Send again and a later success still dismisses the attached reports.
            return;
        }
        // Runs only once the server has acknowledged the report, so a crash report is not
        // dismissed on the strength of a failed send.
        if (!self->m_attached.isEmpty()) {
            CrashUploader::markDismissed(self->m_attached);
            self->m_attached.clear();
        }
        emit self->sendFinished(true);
        prompt::alert(self, tr_("Report Sent"),
                      tr_("Thanks — your report reached me. I'll follow up if I need more detail."));
        self->accept();
    });
}

} // namespace quorvane
