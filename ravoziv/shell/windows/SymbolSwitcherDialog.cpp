// No ranking beyond universe order: the list is short and the trader knows where each symbol
// sits, so a stable order is faster to scan than a scored one.
#include "shell/windows/SymbolSwitcherDialog.h"
#include "shell/windows/ListArrowKeys.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "core/Translation.h"
#include "market/CryptoSymbols.h"
#include "market/SymbolUniverse.h"
#include "shell/SymbolBus.h"
#include "shell/windows/SymbolSearchDialog.h"

namespace quorvane {

const QStringList& SymbolSwitcherDialog::builtInUniverse() {
    static const QStringList universe{"SPY",  "QQQ",  "IWM", "DIA", "AAPL", "MSFT", "NVDA", "GOOGL", "META",
                                      "AMZN", "TSLA", "AMD", "JPM", "BAC",  "GS",   "XOM",  "CVX",   "JNJ",
                                      "PFE",  "UNH",  "KO",  "PEP", "GLD",  "SLV",  "USO",  "UVXY",  "VIX",
                                      "TLT",  "HYG",  "EEM", "FXE", "UUP",  "BTC",  "ETH"};
    return universe;
}

SymbolSwitcherDialog::SymbolSwitcherDialog(SymbolBus* bus, const QStringList& symbols, QWidget* parent)
    : QDialog(parent), m_bus(bus), m_universe(symbols.isEmpty() ? builtInUniverse() : symbols) {
    setWindowTitle(tr_("Go to symbol"));
    resize(420, 420);
    setSizeGripEnabled(false);
    // Never a popup; but clearing Qt::Popup's bits outright would also clear the window bit it
    // shares with Qt::Dialog and sink the dialog into its parent, so the type is set whole.
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 10);
    root->setSpacing(6);

    auto* header = new QLabel(this);
    header->setTextFormat(Qt::RichText);
    header->setText(QStringLiteral("<b style='color:#FF6B35;font-size:13pt'>%1</b><span style='color:#888'>  ·  %2  ·  "
                                   "%3</span>")
                        .arg(tr_("Go to symbol").toHtmlEscaped(), tr_("type to filter").toHtmlEscaped(),
                             tr_("Enter to route").toHtmlEscaped()));
    root->addWidget(header);

    m_input = new QLineEdit(this);
    m_input->setPlaceholderText(tr_("symbol…"));
    m_input->setStyleSheet(QStringLiteral("QLineEdit { background:#1a1e25; color:#FF6B35; font-size:14pt; padding:6px "
                                          "8px; border:1px solid #3a3e45; }"));
    connect(m_input, &QLineEdit::textChanged, this, &SymbolSwitcherDialog::refilter);
    connect(m_input, &QLineEdit::returnPressed, this, &SymbolSwitcherDialog::onActivate);
    root->addWidget(m_input);

    m_list = new QListWidget(this);
    connect(m_list, &QListWidget::itemActivated, this, &SymbolSwitcherDialog::onActivate);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &SymbolSwitcherDialog::onActivate);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &SymbolSwitcherDialog::onListSelectionChanged);
    root->addWidget(m_list, 1);

    bindListArrowKeys(this, m_list);

    m_input->setFocus();
    refilter();
}

void SymbolSwitcherDialog::refilter() {
    const QString text = m_input->text().trimmed();
    m_list->clear();
    if (const QString typed = typedSymbol(text); !typed.isEmpty()) {
        auto* item = new QListWidgetItem(tr_("→ %1 (route as typed)").arg(typed), m_list);
        item->setData(Qt::UserRole, typed);
        item->setForeground(QColor(255, 107, 53));
    } else if (!text.isEmpty()) {
        // Said where the route row would stand; it routes nothing.
        auto* note = new QListWidgetItem(typedSymbolRefusal(text), m_list);
        note->setFlags(Qt::NoItemFlags);
    }
    for (const QString& symbol : std::as_const(m_universe)) {
        if (!text.isEmpty() && !symbol.contains(text, Qt::CaseInsensitive))
            continue;
        auto* item = new QListWidgetItem(symbol, m_list);
        item->setData(Qt::UserRole, symbol);
    }
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
}

QString SymbolSwitcherDialog::chosenSymbol() const {
    // The market the bus would make of it: a panel picking for itself ("btc" in the footprint)
    // lands on the same instrument as the window's switcher, not on a name no feed carries.
    const QListWidgetItem* current = m_list->currentItem();
    return canonicalUserSymbol(current ? current->data(Qt::UserRole).toString() : typedSymbol(m_input->text()));
}

void SymbolSwitcherDialog::onActivate() {
    const QString symbol = chosenSymbol();
    if (symbol.isEmpty())
        return;
    if (m_bus)
        m_bus->setSymbol(symbol);
    accept();
}

void SymbolSwitcherDialog::onListSelectionChanged() {}

} // namespace quorvane
