// The codex's view of the databank; see CodexFacts.h.
#include "tools/CodexFacts.h"

#include "shell/PanelCatalog.h"
#include "voice/KnowledgeDatabank.h"

namespace quorvane {

namespace {

CodexFactSource& codexSource() {
    static CodexFactSource source;
    return source;
}

} // namespace

QList<CodexFact> codexFacts() { return codexSource() ? codexSource()() : QList<CodexFact>(); }

void setCodexFactSource(CodexFactSource source) { codexSource() = std::move(source); }

QList<CodexFact> codexFactsFromCatalog(const PanelCatalog& catalog) {
    QList<CodexFact> facts;
    KnowledgeDatabank& bank = KnowledgeDatabank::instance();
    for (const PanelRow& row : catalog.rows()) {
        if (row.key.isEmpty())
            continue;
        const DatabankFact* known = bank.factForPanelKey(row.key);
        if (!known || known->fact.isEmpty())
            continue;
        CodexFact f;
        f.id = QStringLiteral("panel_") + row.key;
        f.title = row.title.isEmpty() ? row.key : row.title;
        f.fact = known->fact;
        f.panelKey = row.key;
        f.commonTrap = known->commonTrap;
        facts.append(f);
    }
    return facts;
}

} // namespace quorvane
