// The dictation review dialog; see JournalDictationDialog.h.
#include "journal/gallery/JournalDictationDialog.h"

#include "core/MonoFont.h"
#include "core/Theme.h"
#include "core/Translation.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextCursor>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// Shows recognised text in an editor and hands the corrected words back through signals, storing
// nothing itself. The trimmed editor text decides what can happen: text() sets whether Save is
// enabled, and save() reads it again before emitting. Saving emits and then accepts, while
// re-recording emits and then rejects, so a directly connected slot runs before the dialog closes.
void colourLabel(QLabel* label, const QColor& colour) {
    QPalette pal = label->palette();
    // All three groups are set, so the label keeps its colour when the window loses focus or is
    // disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setBrush(group, QPalette::WindowText, colour);
    label->setPalette(pal);
}

} // namespace

JournalDictationDialog::JournalDictationDialog(const QString& heardText, const QString& targetLine, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr_("Journal note"));
    resize(520, 300);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    auto* target = new QLabel(targetLine, this);
    target->setWordWrap(true);
    target->setFont(monoFont(9, true));
    colourLabel(target, kAccent);
    layout->addWidget(target);

    auto* hint = new QLabel(tr_("This is exactly what I heard. Fix any word before you save it."), this);
    hint->setWordWrap(true);
    colourLabel(hint, kTextMuted);
    layout->addWidget(hint);

    editor_ = new QPlainTextEdit(heardText.trimmed(), this);
    // Tab moves on to the buttons instead of typing a tab character into the note.
    editor_->setTabChangesFocus(true);
    layout->addWidget(editor_, 1);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    rerecord_ = new QPushButton(tr_("Re-record"), this);
    auto* cancel = new QPushButton(tr_("Cancel"), this);
    save_ = new QPushButton(tr_("Save to journal"), this);
    save_->setDefault(true);
    row->addWidget(rerecord_);
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(save_);
    layout->addLayout(row);

    connect(editor_, &QPlainTextEdit::textChanged, this, [this] { save_->setEnabled(!text().isEmpty()); });
    // The heard text went in before the connection above existed, so the first state is set by
    // hand: a blank recording opens with Save disabled.
    save_->setEnabled(!text().isEmpty());
    connect(save_, &QPushButton::clicked, this, &JournalDictationDialog::save);
    // Re-record closes with the same result code as Cancel, so only the signal tells the two
    // apart.
    connect(rerecord_, &QPushButton::clicked, this, [this] {
        emit rerecordRequested();
        reject();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Through the button, so the shortcut does nothing while Save is disabled.
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, save_, &QPushButton::click);

    editor_->setFocus();
    editor_->moveCursor(QTextCursor::End);
}

QString JournalDictationDialog::text() const { return editor_ ? editor_->toPlainText().trimmed() : QString(); }

void JournalDictationDialog::save() {
    // Read once, so the text that was checked is the text that is sent.
    const QString t = text();
    if (t.isEmpty())
        return;
    emit saveRequested(t);
    accept();
}

void JournalDictationDialog::setTextForTest(const QString& t) { editor_->setPlainText(t); }
bool JournalDictationDialog::saveEnabledForTest() const { return save_->isEnabled(); }
// click() does nothing on a disabled button, so a test meets the same guard as a user.
void JournalDictationDialog::pressSaveForTest() { save_->click(); }
void JournalDictationDialog::pressRerecordForTest() { rerecord_->click(); }

} // namespace quorvane
