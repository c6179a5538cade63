// Did I trade my plan: the grading of a drill attempt's closed trips against fixed rules and the
// conditions of the playbook setup they carry. A rule the drill records nothing for is "not
// evaluable" and never a pass. The saved playbooks are read once per session and each setup's
// conditions once.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "market/JournalRecords.h"

namespace quorvane {

class JournalDb;
class TradeStore;
class PlaybookModel;

class DrillGrader {
public:
    struct Rule {
        enum class Verdict { Miss = -1, NotEvaluable = 0, Pass = 1 };
        QString name;
        QString detail;
        Verdict verdict = Verdict::NotEvaluable;
        bool setupCondition = false;
    };
    struct Grade {
        QList<Rule> rules;
        int passed = 0;
        int failed = 0;
        int notEvaluable = 0;
        int trips = 0;
        void add(const Rule& rule);
        // The rule of that name, or null.
        const Rule* rule(const QString& name) const;
    };

    explicit DrillGrader(TradeStore& store) : m_store(store) {}

    // Reads the saved playbook `id` with its name; false when it is missing or unreadable.
    static bool loadPlaybook(qint64 id, JournalDb* journal, QString* name, PlaybookModel* model);

    // The grade of an attempt's closed trips.
    Grade grade(const QList<RoundTripTrade>& trips);
    // The condition texts under a setup node of a saved playbook, breadth first.
    QStringList rulesFor(qint64 playbookId, int nodeId);
    // Whether any playbook is saved, read once until forgotten.
    bool anyPlaybook();
    // A new session, or the trader about to pick a playbook: the saved ones are read again.
    void forgetPlaybooks() { m_playbookCount = -1; }
    void forgetRules() { m_ruleCache.clear(); }
    // A setup declared anew: its conditions are read again.
    void forgetRules(qint64 playbookId, int nodeId);

private:
    TradeStore& m_store;
    int m_playbookCount = -1;
    QHash<QString, QStringList> m_ruleCache;
};

} // namespace quorvane
