// The shared name-and-note dialog of a drill; see DrillMetaDialog.h.
#include "film/DrillMetaDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/LocaleText.h"
#include "core/ShownWords.h"
#include "core/Translation.h"

namespace quorvane {

// Blocks in exec() until the dialog closes, so the dialog can live on the stack and the accept
// handler can capture locals by reference. Either pointer may be null; its field then starts
// blank.
bool promptDrillMeta(QWidget* parent, const QString& title, QString* name, QString* note) {
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    auto* column = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    auto* nameEdit = new QLineEdit(name ? *name : QString(), &dialog);
    // Qt cuts a longer existing name to 80 characters and drops the selection when it does, so the
    // limit is set before selectAll, which lets the first keystroke replace the old name.
    nameEdit->setMaxLength(80);
    nameEdit->selectAll();
    auto* noteEdit = new QPlainTextEdit(note ? *note : QString(), &dialog);
    noteEdit->setPlaceholderText(tr_("What is this drill about? (\"CPI morning — fade the first spike\")"));
    noteEdit->setFixedHeight(64);
    form->addRow(tr_("Name"), nameEdit);
    form->addRow(tr_("Note"), noteEdit);
    column->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    showLocaleText(buttons->button(QDialogButtonBox::Ok), LocaleText::fromEnglish("Save Drill"));
    column->addWidget(buttons);
    // A blank name keeps the dialog open until one is typed.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        if (!nameEdit->text().trimmed().isEmpty())
            dialog.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // The caller's strings are written only below this point, so a cancel leaves both untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (name)
        *name = nameEdit->text().trimmed();
    if (note)
        *note = noteEdit->toPlainText().trimmed();
    // The Ok handler has already refused a blank name, so after an accept this is false only for a
    // null `name`.
    return name && !name->isEmpty();
}

} // namespace quorvane
