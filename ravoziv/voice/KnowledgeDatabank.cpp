// Panel facts; see KnowledgeDatabank.h.
#include "voice/KnowledgeDatabank.h"

#include <QStringList>

namespace quorvane {

KnowledgeDatabank& KnowledgeDatabank::instance() {
    static KnowledgeDatabank bank;
    return bank;
}

const DatabankFact* KnowledgeDatabank::factForPanelKey(const QString& panelKey) const {
    const auto it = m_byPanel.constFind(panelKey);
    return it == m_byPanel.constEnd() ? nullptr : it->get();
}

const DatabankFact* KnowledgeDatabank::lookup(const QString& title) const {
    const QString wanted = title.simplified();
    if (wanted.isEmpty())
        return nullptr;
    const DatabankFact* partial = nullptr;
    // Keys in sorted order, so the partial match taken does not hang on the hash's order.
    QStringList keys = m_byPanel.keys();
    keys.sort();
    for (const QString& key : keys) {
        const DatabankFact* fact = m_byPanel.value(key).get();
        const QString own = fact->title.simplified();
        if (own.isEmpty())
            continue;
        if (own.compare(wanted, Qt::CaseInsensitive) == 0)
            return fact;
        if (!partial && (wanted.contains(own, Qt::CaseInsensitive) || own.contains(wanted, Qt::CaseInsensitive)))
            partial = fact;
    }
    return partial;
}

void KnowledgeDatabank::setFactForPanelKey(const QString& panelKey, const DatabankFact& fact) {
    m_byPanel.insert(panelKey, std::make_shared<DatabankFact>(fact));
}

} // namespace quorvane
