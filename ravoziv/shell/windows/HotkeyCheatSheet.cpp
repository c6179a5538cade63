// The sheet keeps nothing between openings: the registry and the stored key overrides are read
// when it is built, so a rebinding made elsewhere shows the next time it opens.
#include "shell/windows/HotkeyCheatSheet.h"

#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/Translation.h"
#include "render/mnemonics.h"
#include "shell/commands/CommandPalette.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/commands/WindowCommands.h"
#include "core/ShownWords.h"

namespace quorvane {

namespace {

const QString kCheatSheetDash = QStringLiteral("—");
const QColor kCheatSheetCategory(224, 71, 158);
const QColor kCheatSheetKey(255, 107, 53);
const QColor kCheatSheetDim(85, 90, 96);

// The English a translated cell was shown from, so the filter finds a command by either.
constexpr int kCheatSheetEnglishRole = Qt::UserRole + 1;

QTableWidgetItem* cheatSheetCell(const QString& text, const QString& id, const QString& english = QString()) {
    auto* item = new QTableWidgetItem(text);
    item->setData(Qt::UserRole, id);
    if (!english.isEmpty() && english != text)
        item->setData(kCheatSheetEnglishRole, english);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

QTableWidgetItem* cheatSheetKeyCell(const QString& text, const QString& id) {
    auto* item = cheatSheetCell(text.isEmpty() ? kCheatSheetDash : text, id);
    item->setForeground(text.isEmpty() ? kCheatSheetDim : kCheatSheetKey);
    return item;
}

// A menu path is read from its end ("…Catalysts & Securities > Penny Scanner Panels"): the
// entry's own sub-menu tells the command apart, the top of the path the row's neighbours share.
class CheatSheetCategoryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideLeft;
    }
};

} // namespace

HotkeyCheatSheet::HotkeyCheatSheet(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr_("Hotkey Cheat Sheet"));
    resize(720, 560);
    setSizeGripEnabled(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(12, 12, 12, 12);
    root->setSpacing(8);

    auto* header = new QLabel(this);
    header->setTextFormat(Qt::RichText);
    header->setText(QStringLiteral("<b style='color:#FF6B35;font-size:13pt'>%1</b><span style='color:#888'>  ·  %2  ·  "
                                   "%3  ·  <b>%4</b> = %5</span>")
                        .arg(tr_("Hotkeys").toHtmlEscaped(), tr_("type to filter").toHtmlEscaped(),
                             tr_("Enter to run highlighted").toHtmlEscaped(), tr_("Code").toHtmlEscaped(),
                             tr_("type it in the command line").toHtmlEscaped()));
    root->addWidget(header);

    m_filter = new QLineEdit(this);
    m_filter->setPlaceholderText(tr_("filter…"));
    m_filter->setStyleSheet(
        QStringLiteral("QLineEdit { background:#1a1e25; color:#e0e0e0; padding:6px 8px; border:1px solid #3a3e45; }"));
    connect(m_filter, &QLineEdit::textChanged, this, &HotkeyCheatSheet::refilter);
    root->addWidget(m_filter);

    m_table = new QTableWidget(this);
    m_table->setColumnCount(4);
    setWordHeaders(m_table, {"Category", "Command", "Code", "Shortcut"});
    m_table->verticalHeader()->setVisible(false);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    QHeaderView* columns = m_table->horizontalHeader();
    columns->setStretchLastSection(false);
    // The category column takes what its words need up to a quarter of the sheet, never the
    // width of its longest menu path: that left the command names cut on every desk.
    columns->setSectionResizeMode(0, QHeaderView::Interactive);
    m_table->setItemDelegateForColumn(0, new CheatSheetCategoryDelegate(m_table));
    columns->setSectionResizeMode(1, QHeaderView::Stretch);
    columns->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    columns->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    connect(m_table, &QTableWidget::cellDoubleClicked, this, &HotkeyCheatSheet::onRowDoubleClicked);
    root->addWidget(m_table);

    populate();
    m_table->resizeColumnToContents(0);
    columns->resizeSection(0, std::min(columns->sectionSize(0), width() / 4));

    auto* run = new QShortcut(QKeySequence(Qt::Key_Return), this);
    connect(run, &QShortcut::activated, this, [this] {
        if (m_table->rowCount() == 0)
            return;
        const int row = m_table->currentRow();
        onRowDoubleClicked(row < 0 ? 0 : row, 0);
    });
}

void HotkeyCheatSheet::populate() {
    const QList<Command> commands = CommandRegistry::instance().all();
    const QHash<QString, QString> overrides = CommandRegistry::shortcutOverrides();
    QWidget* top = parentWidget() ? parentWidget()->window() : nullptr;
    const QHash<QString, QString> menuTitles =
        shownPanelMenuTitles(top ? top->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr);
    m_table->setRowCount(int(commands.size()));
    int row = 0;
    for (const Command& command : commands) {
        const QString shownCategory = shownCommandCategory(command.category, menuTitles);
        auto* category = cheatSheetCell(shownCategory, command.id, command.category);
        category->setForeground(kCheatSheetCategory);
        category->setToolTip(shownCategory);
        m_table->setItem(row, 0, category);
        m_table->setItem(row, 1,
                         cheatSheetCell(CommandPalette::displayTitle(command.title), command.id, command.title));
        m_table->setItem(row, 2, cheatSheetKeyCell(mnemonics::codeFor(command.id.toStdString()), command.id));
        m_table->setItem(row, 3, cheatSheetKeyCell(CommandRegistry::effectiveShortcut(command, overrides), command.id));
        ++row;
    }
    if (row > 0)
        m_table->selectRow(0);
}

void HotkeyCheatSheet::refilter() {
    const QString filter = m_filter->text().trimmed().toLower();
    int firstShown = -1;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        bool shown = filter.isEmpty();
        for (int column = 0; column < 4 && !shown; ++column) {
            const QTableWidgetItem* item = m_table->item(row, column);
            shown = item && (item->text().toLower().contains(filter) ||
                             item->data(kCheatSheetEnglishRole).toString().toLower().contains(filter));
        }
        m_table->setRowHidden(row, !shown);
        if (shown && firstShown < 0)
            firstShown = row;
    }
    if (firstShown >= 0)
        m_table->selectRow(firstShown);
}

void HotkeyCheatSheet::onRowDoubleClicked(int row, int column) {
    Q_UNUSED(column);
    const QTableWidgetItem* first = m_table->item(row, 0);
    if (!first)
        return;
    const QString id = first->data(Qt::UserRole).toString();
    if (id.isEmpty())
        return;
    CommandRegistry::instance().exec(id);
    accept();
}

} // namespace quorvane
