// Panel facts; see KnowledgeDatabank.h.
#include "voice/KnowledgeDatabank.h"

namespace quorvane {

KnowledgeDatabank& KnowledgeDatabank::instance() {
    static KnowledgeDatabank bank;
    return bank;
}

const DatabankFact* KnowledgeDatabank::factForPanelKey(const QString& panelKey) const {
    const auto it = m_byPanel.constFind(panelKey);
    return it == m_byPanel.constEnd() ? nullptr : it->get();
}

void KnowledgeDatabank::setFactForPanelKey(const QString& panelKey, const DatabankFact& fact) {
    m_byPanel.insert(panelKey, std::make_shared<DatabankFact>(fact));
}

} // namespace quorvane
