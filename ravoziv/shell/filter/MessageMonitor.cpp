// The message monitor; see MessageMonitor.h.
#include "shell/filter/MessageMonitor.h"

#include <QDateTime>
#include <QDialog>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>

#include "core/Translation.h"
#include "shell/ShownText.h"

namespace quorvane::filter {

// Entries come out in the order given, one line apiece with a trailing newline, so the caller's
// list decides what "oldest first" means.
QString messageMonitorText(const QList<MessageLog::Entry>& entries) {
    if (entries.isEmpty())
        return tr_("Nothing said yet this session.\n\nStatus-line messages and toasts land here as they "
                   "happen, so a flash you missed is still findable.");
    QString text;
    for (const MessageLog::Entry& entry : entries) {
        // Milliseconds since the epoch become local wall-clock time; the date is left out, so
        // entries a day apart can show the same stamp.
        text += QDateTime::fromMSecsSinceEpoch(entry.timeMs).toString(QStringLiteral("HH:mm:ss"));
        text += QLatin1Char(' ');
        text += MessageLog::kindTag(entry.kind);
        text += QStringLiteral("  ");
        // Kept as it was said (often English); shown in the trader's language where it has one.
        text += shellShownText(entry.text);
        text += QLatin1Char('\n');
    }
    return text;
}

QDialog* openMessageMonitor(QWidget* parent) {
    // Taken once: a message logged while the dialog is open does not reach it, and the next call
    // shows it.
    const QList<MessageLog::Entry> entries = MessageLog::instance().entries();
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("messageMonitor"));
    // Each call builds another dialog under the parent; without this, closed ones would pile up
    // until the parent goes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr_("Message Monitor — this session"));
    dialog->resize(720, 460);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(10, 10, 10, 10);
    auto* view = new QPlainTextEdit(dialog);
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    view->setPlainText(messageMonitorText(entries));
    // Lands on the newest line; the empty-log note stays at its top, since it is read from the
    // start.
    if (!entries.isEmpty())
        view->moveCursor(QTextCursor::End);
    layout->addWidget(view);
    dialog->show();
    return dialog;
}

} // namespace quorvane::filter
