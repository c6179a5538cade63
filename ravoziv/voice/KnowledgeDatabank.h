// The fact bank behind the co-pilot's explanations: one short fact (and the common trap) per
// panel. This build starts with an empty bank; callers treat a missing fact as "no tooltip".
#pragma once

#include <QHash>
#include <QString>

#include <memory>

namespace quorvane {

struct DatabankFact {
    QString fact;       // JSON "fact"
    QString commonTrap; // JSON "common_trap"; may be empty
    QString title;      // JSON "title": the panel's name as the ship says it
    QString spoken;     // JSON "spoken": the text for the voice; empty reads the fact
};

class KnowledgeDatabank {
public:
    static KnowledgeDatabank& instance();
    // The fact that explains the panel with this catalog key, or null.
    const DatabankFact* factForPanelKey(const QString& panelKey) const;
    void setFactForPanelKey(const QString& panelKey, const DatabankFact& fact);
    // The fact whose title best matches a dock's title (the same words in any letter case, else
    // one title holding the other), or null.
    const DatabankFact* lookup(const QString& title) const;
    void clear() { m_byPanel.clear(); }

private:
    QHash<QString, std::shared_ptr<DatabankFact>> m_byPanel;
};

} // namespace quorvane
