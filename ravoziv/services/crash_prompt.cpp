// The consent dialog of the crash upload: the exact text that would be sent, and three answers.
#include "services/crash_prompt.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Translation.h"
#include "core/TranslationPlurals.h"

namespace quorvane::crash_prompt {

namespace {

// The parent owns the label, so callers need no cleanup and can ignore the pointer once it is in a
// layout.
QLabel* cpLabel(const QString& text, QWidget* parent, bool wrap) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(wrap);
    return label;
}

} // namespace

// Blocks in the dialog's own event loop until it is answered, so it belongs on the GUI thread.
// Nothing is sent and no setting is changed here: the caller has to act on the returned number.
int ask(const QList<CrashUploader::Pending>& entries, const QString& appVersion, QWidget* parent) {
    // Must stay ahead of the wording below, which calls entries.first() and needs at least one
    // element.
    if (entries.isEmpty())
        return 0;
    const bool one = entries.size() == 1;
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("crashPromptDialog"));
    dialog.setWindowTitle(tr_("Quorvane Ravoziv crashed"));
    dialog.setMinimumWidth(640);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(8);

    // The first entry is shown as the newest, so the list has to arrive newest first. Passing both
    // values to one arg() call fills %1 and %2 in a single pass, so a percent sign inside the
    // first value is not taken for a placeholder.
    const QString opening =
        one ? tr_("Quorvane Ravoziv closed unexpectedly on %1. I'd like to see why.").arg(entries.first().crashTime)
            : tr_("Quorvane Ravoziv has closed unexpectedly %1 that I haven't asked you about. The newest was on "
                  "%2. I'd like to see why.")
                  .arg(trCountArg("%1 time", "%1 times", entries.size()), entries.first().crashTime);
    QLabel* openingLabel = cpLabel(opening, &dialog, true);
    openingLabel->setObjectName(QStringLiteral("crashPromptOpening"));
    layout->addWidget(openingLabel);
    // These sentences are promises about the payload, such as the limit of 14 frames, so a change
    // to what is uploaded needs a matching change here.
    layout->addWidget(cpLabel(
        QStringLiteral(
            "Nothing has been sent, and nothing will be unless you press a send button below. If you send it, I get "
            "exactly the text in the box and nothing else: the error line, up to 14 stack frames, your app version "
            "and your operating system version. Not your log file, not your layout, not your positions, not your "
            "account, and not the memory dump — that stays on this machine.\n\nI won't call it anonymous, because I "
            "can't promise that. The error line is written by whatever code failed, so it can carry a file path or "
            "the instrument that was on screen. That is why I show you the whole thing instead of describing it. "
            "Your Windows user name is replaced with <user> before anything leaves."),
        &dialog, true));
    layout->addWidget(cpLabel(QStringLiteral("Exactly what gets sent:"), &dialog, false));
    auto* preview = new QPlainTextEdit(&dialog);
    preview->setObjectName(QStringLiteral("crashPromptPreview"));
    preview->setReadOnly(true);
    // Comes after setReadOnly, which resets the interaction flags; the other order would lose
    // selection by keyboard.
    preview->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    preview->setMinimumHeight(180);
    // Taken from the uploader instead of being composed here, because the label above calls it
    // exactly what gets sent.
    preview->setPlainText(CrashUploader::payloadPreview(entries, appVersion));
    layout->addWidget(preview, 1);
    layout->addWidget(cpLabel(QStringLiteral("Either answer keeps the report on this machine — you can attach it to a "
                                             "bug report later from Help → Report a Bug. \"Always send\" turns the "
                                             "crash-report setting on so I stop asking; Settings → General turns it "
                                             "back off."),
                              &dialog, true));

    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* dontSend = buttons->addButton(QStringLiteral("Don't Send"), QDialogButtonBox::RejectRole);
    QPushButton* send = buttons->addButton(one ? QStringLiteral("Send This Report") : QStringLiteral("Send These Reports"),
                                           QDialogButtonBox::AcceptRole);
    // ActionRole makes the button box emit neither accepted nor rejected, so this button depends
    // on its own clicked handler to close the dialog.
    QPushButton* always = buttons->addButton(QStringLiteral("Always Send Crash Reports"), QDialogButtonBox::ActionRole);
    dontSend->setObjectName(QStringLiteral("crashPromptDontSend"));
    send->setObjectName(QStringLiteral("crashPromptSend"));
    always->setObjectName(QStringLiteral("crashPromptAlways"));
    // Buttons in a dialog are auto-default unless told otherwise, and would become the default on
    // gaining focus.
    send->setAutoDefault(false);
    always->setAutoDefault(false);
    dontSend->setAutoDefault(true);
    // An explicit default also keeps the button box from promoting its first AcceptRole button,
    // the send button, when the dialog is shown.
    dontSend->setDefault(true);
    layout->addWidget(buttons);

    // The handlers capture this by reference, which holds because exec() returns before the
    // function's locals go.
    int answer = 0;
    QObject::connect(dontSend, &QPushButton::clicked, &dialog, [&] {
        answer = 0;
        dialog.reject();
    });
    QObject::connect(send, &QPushButton::clicked, &dialog, [&] {
        answer = 1;
        dialog.accept();
    });
    QObject::connect(always, &QPushButton::clicked, &dialog, [&] {
        answer = 2;
        dialog.accept();
    });
    dontSend->setFocus();
    // The answer counts only after accept(): a click on send sets 1 and returns 1, while Escape
    // rejects and returns 0 whatever the variable holds.
    return dialog.exec() == QDialog::Accepted ? answer : 0;
}

} // namespace quorvane::crash_prompt
