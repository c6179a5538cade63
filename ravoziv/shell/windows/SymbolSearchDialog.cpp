// The picking symbol search; see SymbolSearchDialog.h. The ranking is the universe's own
// (exact, prefix, description, substring), so every search box of the terminal agrees.
#include "shell/windows/SymbolSearchDialog.h"
#include "shell/windows/ListArrowKeys.h"

#include "core/Translation.h"
#include "market/SymbolUniverse.h"
#include "shell/SymbolBus.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace {
constexpr int kSymbolSearchRows = 60;
}

SymbolSearchDialog::SymbolSearchDialog(SymbolBus* bus, QWidget* parent) : QDialog(parent), m_bus(bus) {
    setWindowTitle(tr_("Symbol search"));
    resize(420, 420);
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 10);
    root->setSpacing(6);
    root->addWidget(new QLabel(tr_("Type a symbol or a name; Enter takes the highlighted row."), this));

    m_input = new QLineEdit(this);
    m_input->setPlaceholderText(tr_("symbol…"));
    connect(m_input, &QLineEdit::textChanged, this, &SymbolSearchDialog::refilter);
    connect(m_input, &QLineEdit::returnPressed, this, &SymbolSearchDialog::takeCurrent);
    root->addWidget(m_input);

    m_list = new QListWidget(this);
    connect(m_list, &QListWidget::itemActivated, this, &SymbolSearchDialog::takeCurrent);
    root->addWidget(m_list, 1);

    bindListArrowKeys(this, m_list);

    m_input->setFocus();
    refilter();
}

void SymbolSearchDialog::refilter() {
    const QString typed = m_input->text().trimmed().toUpper();
    m_list->clear();
    const QStringList hits = searchSymbols(typed);
    int rows = 0;
    for (const QString& symbol : hits) {
        if (rows++ >= kSymbolSearchRows)
            break;
        const QString description = symbolDescription(symbol);
        auto* item = new QListWidgetItem(
            description.isEmpty() ? symbol : symbol + QStringLiteral("  —  ") + description, m_list);
        item->setData(Qt::UserRole, symbol);
    }
    // A symbol the terminal does not know yet can still be taken as typed.
    if (!typed.isEmpty() && !hits.contains(typed)) {
        auto* item = new QListWidgetItem(tr_("→ %1 (as typed)").arg(typed), m_list);
        item->setData(Qt::UserRole, typed);
    }
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
}

void SymbolSearchDialog::takeCurrent() {
    const QListWidgetItem* current = m_list->currentItem();
    const QString symbol = (current ? current->data(Qt::UserRole).toString() : m_input->text()).trimmed().toUpper();
    if (symbol.isEmpty())
        return;
    m_picked = symbol;
    if (m_bus && !m_pickOnly)
        m_bus->setSymbol(symbol);
    accept();
}

} // namespace quorvane
