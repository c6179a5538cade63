// Kept words of widgets, written again on a language switch.
#include "core/ShownWords.h"

#include "core/Translation.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QDeadlineTimer>
#include <QLabel>
#include <QStatusBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <QWidget>

namespace quorvane {

namespace {

// Held in a role of the item (or a property of the widget) beside the text it last showed: when
// the code has set another text since, the kept one is stale and is not written over it.
struct KeptWords {
    // Composed anew by text() at each language switch; a plain QString would hold the words of one
    // language only.
    LocaleText text;
};

// Roles well clear of the item data callers keep under Qt::UserRole.
constexpr int kChoiceWordsRole = Qt::UserRole + 0x1a18;
// The string last written, beside the LocaleText it came from. Code that rewrites an item from its
// kept words must update this role too, or the next switch takes the item for changed by others
// and leaves it alone.
constexpr int kChoiceShownRole = Qt::UserRole + 0x1a19;

void setShown(QWidget* widget, const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
}

// Has to know the same widget types as setShown(). Another type, or null, gives an empty string,
// which doesn't match the words kept for it unless those were empty too.
QString shownText(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    return {};
}

// One kept text of a widget under a pair of properties: composed again when the widget still
// shows the text it was given.
bool reexpressKept(QWidget* widget, const char* wordsKey, const char* shownKey, const QString& current,
                   void (*set)(QWidget*, const QString&)) {
    if (widget == nullptr)
        return false;
    const QVariant kept = widget->property(wordsKey);
    if (!kept.isValid())
        return false;
    // Kept "Save", but the label now reads "Saving 3 of 5": the newer text wins and stays.
    if (current != widget->property(shownKey).toString())
        return false; // the code showed something else since
    const QString text = kept.value<KeptWords>().text.text();
    widget->setProperty(shownKey, text);
    if (text != current)
        set(widget, text);
    // True means the kept words still apply, even when both languages spell them alike and nothing
    // was set.
    return true;
}

} // namespace

void addWordChoice(QComboBox* box, const char* english, const QVariant& data) {
    addWordChoice(box, LocaleText::fromEnglish(english), data);
}

void addWordChoice(QComboBox* box, const QString& english, const QVariant& data) {
    addWordChoice(box, LocaleText::fromEnglish(english), data);
}

void addWordChoice(QComboBox* box, const LocaleText& text, const QVariant& data) {
    if (box == nullptr)
        return;
    box->addItem(text.text(), data);
    // addItem() appends, so the new item is the last one. The caller's data sits under
    // Qt::UserRole, apart from the two roles set here.
    setWordChoice(box, box->count() - 1, text);
}

void setWordChoice(QComboBox* box, int index, const LocaleText& text) {
    // An index of -1, as findData() gives for no match, is ignored.
    if (box == nullptr || index < 0 || index >= box->count())
        return;
    const QString shown = text.text();
    box->setItemData(index, QVariant::fromValue(KeptWords{text}), kChoiceWordsRole);
    box->setItemData(index, shown, kChoiceShownRole);
    // An item just added by addWordChoice() already shows this text, so it isn't written a second
    // time.
    if (box->itemText(index) != shown)
        box->setItemText(index, shown);
}

void reexpressChoices(QComboBox* box) {
    if (box == nullptr)
        return;
    for (int i = 0; i < box->count(); ++i) {
        const QVariant kept = box->itemData(i, kChoiceWordsRole);
        if (!kept.isValid())
            continue; // data, shown as given
        const QString current = box->itemText(i);
        if (current != box->itemData(i, kChoiceShownRole).toString())
            continue; // the code wrote this item itself since
        const QString text = kept.value<KeptWords>().text.text();
        // Words, shown text and display text change in place, so the item keeps its position and
        // the caller's data.
        box->setItemData(i, text, kChoiceShownRole);
        if (text != current)
            box->setItemText(i, text);
    }
}

void setWordHeaders(QTableWidget* table, std::initializer_list<const char*> english) {
    if (table == nullptr)
        return;
    QStringList shown;
    for (const char* e : english)
        shown << tr_(e);
    // Labels past the table's last column are dropped, so the column count must be set first. With
    // 3 columns and 4 words, the fourth has no header item and the loop below skips it.
    table->setHorizontalHeaderLabels(shown);
    int column = 0;
    for (const char* e : english) {
        if (QTableWidgetItem* head = table->horizontalHeaderItem(column)) {
            head->setData(kChoiceWordsRole, QVariant::fromValue(KeptWords{LocaleText::fromEnglish(e)}));
            head->setData(kChoiceShownRole, shown.at(column));
        }
        ++column;
    }
}

void setWordHeader(QTableWidget* table, int column, const LocaleText& text) {
    if (table == nullptr || column < 0)
        return;
    // Column 5 on a table of 3 makes it 6 columns wide.
    if (table->columnCount() <= column)
        table->setColumnCount(column + 1);
    const QString shown = text.text();
    auto* head = new QTableWidgetItem(shown);
    head->setData(kChoiceWordsRole, QVariant::fromValue(KeptWords{text}));
    head->setData(kChoiceShownRole, shown);
    // The table takes ownership of the new item and deletes the one it replaces, along with any
    // icon, alignment or kept words that one had.
    table->setHorizontalHeaderItem(column, head);
}

void setWordHeaders(QTreeWidget* tree, std::initializer_list<const char*> english) {
    if (tree == nullptr)
        return;
    QStringList shown;
    for (const char* e : english)
        shown << tr_(e);
    tree->setHeaderLabels(shown);
    // A tree has one header item for all its columns, so the roles are stored per column on it.
    // setHeaderLabels() has already added columns the tree lacked, so each word has its place.
    QTreeWidgetItem* head = tree->headerItem();
    int column = 0;
    for (const char* e : english) {
        head->setData(column, kChoiceWordsRole, QVariant::fromValue(KeptWords{LocaleText::fromEnglish(e)}));
        head->setData(column, kChoiceShownRole, shown.at(column));
        ++column;
    }
}

// The result tells whether the view is a table or tree widget, not whether a header changed: a
// table whose headers were all set by other code still gives true.
bool reexpressHeaders(QWidget* view) {
    // One head: written again when it still shows what it was given.
    const auto again = [](const QVariant& kept, const QVariant& given, const QString& current) -> QString {
        if (!kept.isValid() || current != given.toString())
            return {};
        return kept.value<KeptWords>().text.text();
    };
    if (auto* table = qobject_cast<QTableWidget*>(view)) {
        for (int c = 0; c < table->columnCount(); ++c) {
            QTableWidgetItem* head = table->horizontalHeaderItem(c);
            // A column that was never given a header item has no words to write; Qt shows its
            // number.
            if (head == nullptr)
                continue;
            const QString text = again(head->data(kChoiceWordsRole), head->data(kChoiceShownRole), head->text());
            // Empty stands for "leave it": no words kept, or another text set since. Kept words
            // that compose to nothing are left alone for the same reason.
            if (text.isEmpty() || text == head->text())
                continue;
            head->setData(kChoiceShownRole, text);
            head->setText(text);
        }
        return true;
    }
    if (auto* tree = qobject_cast<QTreeWidget*>(view)) {
        QTreeWidgetItem* head = tree->headerItem();
        for (int c = 0; head != nullptr && c < head->columnCount(); ++c) {
            const QString text = again(head->data(c, kChoiceWordsRole), head->data(c, kChoiceShownRole), head->text(c));
            if (text.isEmpty() || text == head->text(c))
                continue;
            head->setData(c, kChoiceShownRole, text);
            head->setText(c, text);
        }
        return true;
    }
    return false;
}

namespace {

void keep(QWidget* widget, const LocaleText& text, const QString& shown) {
    // One kept text per widget: a later call replaces the earlier words. The widget must not be
    // null here; the callers check.
    widget->setProperty("i18nKeptText", QVariant::fromValue(KeptWords{text}));
    widget->setProperty("i18nKeptTextShown", shown);
}

void keepAndShow(QWidget* widget, const LocaleText& text) {
    if (widget == nullptr)
        return;
    const QString shown = text.text();
    keep(widget, text, shown);
    setShown(widget, shown);
}

} // namespace

void showLocaleText(QLabel* label, const LocaleText& text) { keepAndShow(label, text); }

void showLocaleText(QAbstractButton* button, const LocaleText& text) { keepAndShow(button, text); }

// Remembers the words without touching the label, which must already show exactly text.text(). If
// it shows anything else, reexpressLocaleText() takes the kept words for stale and does nothing.
void keepLocaleText(QLabel* label, const LocaleText& text) {
    if (label != nullptr)
        keep(label, text, text.text());
}

void showLocaleToolTip(QWidget* widget, const LocaleText& text) {
    if (widget == nullptr)
        return;
    const QString shown = text.text();
    // Separate property names from those of the text, so a button can keep both its words and its
    // tip, and each goes stale on its own.
    widget->setProperty("i18nKeptTip", QVariant::fromValue(KeptWords{text}));
    widget->setProperty("i18nKeptTipShown", shown);
    widget->setToolTip(shown);
}

void showLocaleMessage(QStatusBar* bar, const LocaleText& text, int ms) {
    if (bar == nullptr)
        return;
    const QString shown = text.text();
    bar->setProperty("i18nKeptMessage", QVariant::fromValue(KeptWords{text}));
    bar->setProperty("i18nKeptMessageShown", shown);
    // The end of the line's time, so a switch shows the new words only for what is left of it.
    bar->setProperty("i18nKeptMessageEnds", ms > 0 ? QDeadlineTimer(ms).deadline() : qint64(-1));
    bar->showMessage(shown, ms);
}

bool reexpressLocaleMessage(QWidget* widget) {
    auto* bar = qobject_cast<QStatusBar*>(widget);
    if (bar == nullptr)
        return false;
    const QVariant kept = bar->property("i18nKeptMessage");
    const QString current = bar->currentMessage();
    // An empty current message means the line was cleared or ran out, and a language switch must
    // not bring it back. True is still returned, since the widget is a status bar.
    if (!kept.isValid() || current.isEmpty() || current != bar->property("i18nKeptMessageShown").toString())
        return true;
    const qint64 ends = bar->property("i18nKeptMessageEnds").toLongLong();
    // 0 tells showMessage() to set no time limit, which suits a message shown without one (ends is
    // -1).
    int left = 0;
    if (ends >= 0) {
        QDeadlineTimer deadline;
        deadline.setDeadline(ends);
        left = int(deadline.remainingTime());
        // Passing 0 on would turn a message that has just run out into one that stays. A 5000 ms
        // message switched after 2000 ms goes on with about 3000.
        if (left <= 0)
            return true; // its time is up: the bar clears it by itself
    }
    const QString text = kept.value<KeptWords>().text.text();
    if (text == current)
        return true;
    bar->setProperty("i18nKeptMessageShown", text);
    // The stored end is a fixed point in time and isn't renewed, so several switches in a row
    // don't make the message last longer.
    bar->showMessage(text, left);
    return true;
}

bool reexpressLocaleText(QWidget* widget) {
    return reexpressKept(widget, "i18nKeptText", "i18nKeptTextShown", shownText(widget), setShown);
}

bool reexpressLocaleToolTip(QWidget* widget) {
    // Needed although reexpressKept() checks too: toolTip() is called on the widget before that
    // check runs.
    if (widget == nullptr)
        return false;
    return reexpressKept(widget, "i18nKeptTip", "i18nKeptTipShown", widget->toolTip(),
                         [](QWidget* w, const QString& t) { w->setToolTip(t); });
}

} // namespace quorvane
