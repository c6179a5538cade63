// Rows keep their own state: a loaded row is final for this opening, a failed one may be
// tried again and asks again.
#include "app/StudyPluginsDialog.h"
#include "app/StudyPluginWiring.h"

#include "core/Translation.h"
#include "core/prompt.h"
#include "studies/PluginLoader.h"
#include "studies/StudyRegistry.h"
#include "studies/StudyTrust.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {
namespace {

// Function-local static, so the hook exists from first use and there is one for the whole process,
// shared by each dialog. An empty hook means trustAndLoad asks through the real prompt.
std::function<bool(const QString&, const QString&)>& pluginsDialogConfirm() {
    static std::function<bool(const QString&, const QString&)> hook;
    return hook;
}

// Same arrangement for the one-button messages: while it is empty, trustAndLoad shows
// prompt::alert.
std::function<void(const QString&, const QString&)>& pluginsDialogAlert() {
    static std::function<void(const QString&, const QString&)> hook;
    return hook;
}

} // namespace

// The hook stays in place for later dialogs too, until another call replaces it or passes null.
void StudyPluginsDialog::setConfirmForTest(std::function<bool(const QString&, const QString&)> confirm) {
    pluginsDialogConfirm() = std::move(confirm);
}

void StudyPluginsDialog::setAlertForTest(std::function<void(const QString&, const QString&)> alert) {
    pluginsDialogAlert() = std::move(alert);
}

// Builds one row per path from the list as it stands now. Rows are not added or removed
// afterwards; trustAndLoad only changes a row's status text and button.
StudyPluginsDialog::StudyPluginsDialog(const QStringList& quarantined, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr_("Manage Study Plugins"));
    setMinimumWidth(560);
    auto* layout = new QVBoxLayout(this);

    auto* intro = new QLabel(this);
    intro->setObjectName(QStringLiteral("pluginsIntro"));
    intro->setWordWrap(true);
    intro->setTextFormat(Qt::RichText);
    // The order matters: the translated sentence is escaped first, which leaves its %1 intact, and
    // only then is the bold fragment put in. Escaping after arg() would show the <b> tags as text.
    intro->setText(
        tr_("Studies you compile in the Study Editor are trusted automatically. A study plugin library dropped "
            "into the studies folder by anyone else is %1 \u2014 it is blocked until you explicitly trust it "
            "below.")
            .toHtmlEscaped()
            .arg(
                QStringLiteral("<b>%1</b>").arg(tr_("native code with full access to your computer").toHtmlEscaped())));
    layout->addWidget(intro);

    if (!quarantined.isEmpty()) {
        auto* head = new QLabel(this);
        head->setWordWrap(true);
        head->setText(QStringLiteral("<b>%1</b> %2")
                          .arg(tr_("UNTRUSTED \u2014 blocked").toHtmlEscaped(),
                               tr_("(trust only what you wrote or got from someone you trust):").toHtmlEscaped()));
        layout->addWidget(head);
        for (const QString& path : quarantined) {
            auto* row = new QHBoxLayout;
            row->setContentsMargins(0, 2, 0, 2);
            auto* name = new QLabel(QFileInfo(path).fileName(), this);
            // The row shows the bare file name, so the tooltip is where files of the same name in
            // different folders can be told apart.
            name->setToolTip(path);
            auto* status = new QLabel(tr_("blocked"), this);
            status->setMinimumWidth(120);
            // The doubled ampersand shows as a single one; a lone & would be taken as a shortcut
            // marker.
            auto* button = new QPushButton(tr_("Trust && Load"), this);
            row->addWidget(name, 1);
            row->addWidget(status);
            row->addWidget(button);
            layout->addLayout(row);
            // The path is captured by value because the loop variable is gone by the time of the
            // click. The button and label are children of the dialog, which is also the
            // connection's context, so they are there whenever this runs.
            connect(button, &QPushButton::clicked, this,
                    [this, path, button, status] { trustAndLoad(path, button, status); });
        }
    } else {
        layout->addWidget(
            new QLabel(QStringLiteral("\n") + tr_("No untrusted study plugins.") + QStringLiteral(" \u2713"), this));
    }
    layout->addStretch(1);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role in QDialogButtonBox, so the button arrives here as rejected, not
    // accepted.
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
}

// Asks first, then admits the file, then ends in one of three states: loaded and trusted, loaded
// but trust not saved, or failed. The first two disable the button.
void StudyPluginsDialog::trustAndLoad(const QString& path, QPushButton* button, QLabel* status) {
    const QString file = QFileInfo(path).fileName();
    const QString title = tr_("Trust study plugin?");
    const QString text =
        tr_("%1\n\nA study plugin is native code that runs with FULL access to your computer \u2014 the same trust as "
            "running any program. Crash-isolation does NOT protect against malicious code. Only trust studies you "
            "wrote yourself, or got from someone you trust.\n\nTrust and load it?")
            .arg(file);
    const bool accepted = pluginsDialogConfirm() ? pluginsDialogConfirm()(title, text)
                                                 : prompt::confirm(this, title, text, tr_("TRUST + LOAD"));
    // Declining leaves the row as it was, still blocked and with its button enabled.
    if (!accepted)
        return;
    // The digest joins the trust list only after the library loaded.
    const studies::LoadedPlugin r = studies::admitStudyPluginFile(studies::StudyRegistry::instance(), path);
    // Has to come before the plain loaded check below: r.loaded is true in both cases, so the
    // other order would report the trust as saved.
    if (r.loaded && r.trustUnsaved) {
        // It runs now, but the list that lets it in at the next start could not be written.
        status->setText(tr_("loaded \u00b7 trust not saved"));
        button->setEnabled(false);
        // Sent before the alert, so listeners hear of the new study without waiting for the user
        // to close the message.
        emit pluginsChanged();
        const QString unsavedTitle = tr_("Trust not saved");
        const QString unsavedText =
            tr_("%1 is loaded, but the trust list (%2) couldn't be written, so it will be blocked again at the next "
                "start. Check that the folder is writable and has free space, then trust it again.")
                .arg(file, studies::StudyTrust::instance().manifestPath());
        if (pluginsDialogAlert())
            pluginsDialogAlert()(unsavedTitle, unsavedText);
        else
            prompt::alert(this, unsavedTitle, unsavedText);
        return;
    }
    if (r.loaded) {
        status->setText(tr_("trusted \u00b7 loaded \u2713"));
        button->setEnabled(false);
        emit pluginsChanged();
        return;
    }
    // The button is left enabled here and pluginsChanged is not sent, since no study was added.
    status->setText(tr_("load failed"));
    const QString failTitle = tr_("Load failed");
    const QString failText = tr_("Couldn't load %1: %2").arg(file, shownStudyPluginReason(r));
    if (pluginsDialogAlert())
        pluginsDialogAlert()(failTitle, failText);
    else
        prompt::alert(this, failTitle, failText);
}

} // namespace quorvane
