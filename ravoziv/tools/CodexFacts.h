// What the codex reads of the knowledge databank: the facts in load order with their id,
// title, aliases, texts, panel key and common trap. The databank is reached through its own
// interface only; this is the one place that knows how, so the codex never keeps a copy of
// the facts beyond one read.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace quorvane {

class PanelCatalog;

struct CodexFact {
    QString id;
    QString title;
    QStringList aliases;
    QString fact;
    QString spoken;
    QString panelKey;
    QString commonTrap;
};

using CodexFactSource = std::function<QList<CodexFact>()>;

// The facts the databank holds now; empty until a source is set.
QList<CodexFact> codexFacts();
// Replaces the source (the tools' registration, the harness, tests); empty clears it.
void setCodexFactSource(CodexFactSource source);

// The databank's facts for the panels of a catalog, in catalog order: one per panel whose key
// the databank explains, titled as the panel.
QList<CodexFact> codexFactsFromCatalog(const PanelCatalog& catalog);

} // namespace quorvane
