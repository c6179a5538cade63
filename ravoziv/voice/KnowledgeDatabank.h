// The process-wide bank of short facts about the terminal's panels, trading concepts and
// how-tos: the co-pilot explains from it, the chat answers from it while no language model runs,
// and the palette's panel tips read it. Facts come from "databank.json" in the resource folder;
// a missing file, or one without a usable fact, leaves the 32 compiled-in facts. A fact is found
// by the panel key it explains or by a question whose every content word its title or aliases
// hold. GUI thread only.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorvane {

struct DatabankFact {
    QString id;         // "gloss_", "concept_", "how_", "op_", "hist_", "sym_", "product_", "panel_" sorts it
    QString title;      // matched by questions; never empty in a loaded fact
    QStringList aliases; // matched by questions
    QString fact;       // the answer; never empty in a loaded fact
    QString spoken;     // said instead of `fact` when not empty
    QString panelKey;   // the catalog key it explains, or empty
    QString commonTrap; // a common misreading, or empty
};

class KnowledgeDatabank {
public:
    static KnowledgeDatabank& instance();

    // Loads the facts on the first call; every lookup calls it first.
    void ensureLoaded();
    // Replaces the facts with those of `path` (the compiled-in ones when it yields none); the
    // number of facts now held.
    int loadFromFile(const QString& path);
    // The facts of a document: an array of fact objects, or an object whose "facts" holds one;
    // empty on anything else.
    static QList<DatabankFact> parseJson(const QByteArray& bytes);
    static QList<DatabankFact> seedFacts();
    static QString notFoundReply();
    static QString templatedAnswer(const DatabankFact& fact) { return fact.fact; }
    // Letters and digits only, lower-cased ("Liquidity Heatmap" -> "liquidityheatmap").
    static QString normalizeKey(const QString& key);

    // The fact that explains the panel with this catalog key, or null.
    const DatabankFact* factForPanelKey(const QString& panelKey);
    // The best fact for a question, or null.
    const DatabankFact* lookup(const QString& question);
    // The position of the best fact for a question among `facts`, or -1.
    static int matchIndexPure(const QList<DatabankFact>& facts, const QString& question);

    const QList<DatabankFact>& facts() {
        ensureLoaded();
        return m_facts;
    }
    // ---- Test seam -----------------------------------------------------------------------
    // A fact for a panel key added to the loaded facts (the first fact of a key answers it).
    void setFactForPanelKey(const QString& panelKey, const DatabankFact& fact);
    // No facts at all, and nothing loaded later.
    void clear();
    // Forgets everything: the next lookup loads again.
    void resetForTest();

private:
    QList<DatabankFact> m_facts;
    bool m_loaded = false;
    QHash<QString, int> m_panelKeyIndex;
};

} // namespace quorvane
