// Global symbol bus; see SymbolBus.h.
#include "shell/SymbolBus.h"

#include "shell/CryptoSymbols.h"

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
    // Clearing is not a symbol change that panels could follow, so nothing is emitted.
    m_symbol.clear();
}

} // namespace quorvane
