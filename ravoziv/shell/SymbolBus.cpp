// Global symbol bus; see SymbolBus.h.
#include "shell/SymbolBus.h"

#include "market/CryptoSymbols.h"

namespace quorvane {

SymbolBus::SymbolBus(QObject* parent) : QObject(parent) {}

void SymbolBus::setSymbol(const QString& symbol) {
    const QString canonical = canonicalUserSymbol(symbol);
    if (canonical.isEmpty() || canonical == m_symbol)
        return;
    m_symbol = canonical;
    emit symbolChanged(m_symbol);
}

void SymbolBus::clear() {
    // Listeners hear the empty symbol; the link-group relays never push an empty one on.
    if (m_symbol.isEmpty())
        return;
    m_symbol.clear();
    emit symbolChanged(m_symbol);
}

} // namespace quorvane
