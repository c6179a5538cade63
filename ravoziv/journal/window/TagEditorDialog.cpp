// See TagEditorDialog.h.
#include "journal/window/TagEditorDialog.h"

#include "core/FigureSpinBox.h"
#include "core/Translation.h"
#include "core/prompt.h"
#include "journal/JournalTagNames.h"
#include "journal/JournalTagPalette.h"
#include "journal/TradeStore.h"
#include "core/ShownWords.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quorvane {

// Lists the journal's tags and lets the trader add or delete them. Each change goes straight to
// the store, after which reloadList rebuilds the whole list from it, so there is nothing to save
// or roll back and Close merely ends the dialog. A null store means the process store.
TagEditorDialog::TagEditorDialog(QWidget* parent, TradeStore* store)
    : QDialog(parent), store_(store ? *store : TradeStore::instance()) {
    setWindowTitle(tr_("Manage Trade Tags"));
    resize(380, 420);
    auto* box = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    box->addWidget(list_, 1);
    auto* row = new QHBoxLayout;
    name_ = new QLineEdit(this);
    name_->setPlaceholderText(tr_("new tag name"));
    row->addWidget(name_, 1);
    kind_ = new QComboBox(this);
    // The order matters: addTag casts the chosen index to JournalTag::Kind, and reloadList uses
    // the same numbers for its captions.
    addWordChoice(kind_, "Setup");
    addWordChoice(kind_, "Mistake");
    addWordChoice(kind_, "Emotion");
    addWordChoice(kind_, "Context");
    row->addWidget(kind_);
    colour_ = new QComboBox(this);
    // One entry per palette colour in palette order, so the chosen index can be stored directly as
    // the tag's colour index.
    for (int i = 0; i < kJournalTagPaletteSize; ++i) {
        QPixmap swatch(12, 12);
        swatch.fill(QColor::fromRgb(kJournalTagPalette[i]));
        colour_->addItem(QIcon(swatch), tr_(kJournalTagPaletteName[i]));
        setWordChoice(colour_, colour_->count() - 1, LocaleText::fromEnglish(kJournalTagPaletteName[i]));
    }
    row->addWidget(colour_);
    score_ = new CountSpinBox(this);
    score_->setRange(-2, 2);
    score_->setToolTip(tr_("Discipline score (mistakes negative)"));
    row->addWidget(score_);
    box->addLayout(row);
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("Add Tag"), this);
    auto* remove = new QPushButton(QStringLiteral("Delete Selected"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(close);
    box->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &TagEditorDialog::addTag);
    connect(remove, &QPushButton::clicked, this, &TagEditorDialog::deleteSelected);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    reloadList();
}

void TagEditorDialog::reloadList() {
    static const char* const kCaptions[4] = {"SETUPS", "MISTAKES", "EMOTIONS", "CONTEXT"};
    list_->clear();
    for (const JournalTag& tag : store_.tags()) {
        // A kind outside the four captions shows as blank rather than reading past the array.
        const QString kind = tag.kind >= 0 && tag.kind < 4 ? tr_(kCaptions[tag.kind]) : QString();
        // A minus sign comes with the number but a plus has to be added: 2 reads "(+2)", -1 reads
        // "(-1)" and 0 shows nothing.
        const QString score = tag.score == 0 ? QString()
                                             : QStringLiteral("  (%1%2)")
                                                   .arg(tag.score >= 1 ? QStringLiteral("+") : QString())
                                                   .arg(tag.score);
        // Giving the list to the constructor appends the item and makes the list its owner. All
        // three texts go in by one arg call, so a "%2" inside a tag name is not taken for a
        // placeholder.
        auto* item = new QListWidgetItem(QStringLiteral("%1  ·  %2%3").arg(shownTagName(tag.name), kind, score), list_);
        item->setForeground(QBrush(QColor::fromRgb(journalTagColor(tag.colorIndex))));
        // deleteSelected reads the id from here, since the shown text is translated and cannot
        // identify a tag.
        item->setData(Qt::UserRole, tag.id);
    }
}

// Spaces around the name are dropped, and a name of only spaces adds nothing. The kind, colour and
// score stay as set, ready for another tag of the same sort.
void TagEditorDialog::addTag() {
    const QString name = name_->text().trimmed();
    if (name.isEmpty())
        return;
    store_.createTag(name, JournalTag::Kind(kind_->currentIndex()), colour_->currentIndex(), score_->value());
    name_->clear();
    reloadList();
}

void TagEditorDialog::deleteSelected() {
    // The row the trader picked, never merely the current one: the list takes the focus as the
    // dialog opens and its first tag becomes current without being shown as chosen.
    const QList<QListWidgetItem*> chosen = list_->selectedItems();
    if (chosen.isEmpty())
        return;
    const int id = chosen.first()->data(Qt::UserRole).toInt();
    // Deleting a tag takes it off every trade for good (nothing undoes it): said first.
    TradeFilter carrying;
    // A filter with just this id, used to count the trades that would lose the tag. A tag that no
    // trade carries is deleted without a question.
    carrying.tagIds = {id};
    const int trades = store_.countTrades(carrying);
    if (trades > 0) {
        // The lookup can come back null, in which case the question shows an empty name.
        const JournalTag* tag = store_.tagById(id);
        const QString text =
            tr_("Delete the tag \"%1\"? Every trade that carries it loses it (%2 in all). This cannot be undone.")
                .arg(tag ? shownTagName(tag->name) : QString(), QString::number(trades));
        if (!prompt::confirm(this, tr_("Delete Tag"), text, tr_("DELETE")))
            return;
    }
    store_.removeTag(id);
    reloadList();
}

} // namespace quorvane
