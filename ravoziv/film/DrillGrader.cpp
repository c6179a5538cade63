// The grading of a drill attempt: the fixed rules every trip is held to (a setup named, a stop
// planned, the trip written up, the temper of its scored tags) and the conditions of the setup it
// carries, which a drill can never decide.
#include "film/DrillGrader.h"

#include <QSet>

#include <deque>

#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "journal/TradeStore.h"
#include "journal/gallery/CommanderMetrics.h"
#include "journal/playbook/PlaybookModel.h"
#include "journal/playbook/PlaybookStore.h"

namespace quorvane {

namespace {

// Turns the round trips of a drill attempt into a list of rule rows, each with a text and a
// verdict of pass, miss or not evaluable. The fixed rules read their counts from
// computeCommanderMetrics; the conditions come from walking the graph of the playbook named by the
// trips. Each row goes through Grade::add, which keeps the tallies in step with the list. The
// condition texts and the number of playbooks are remembered between calls, so a changed playbook
// shows only after forgetRules has dropped its entry.
constexpr int kMaxConditionTexts = 32;
// Conditions beyond this number share one closing row: with eleven there are eight rows and then a
// +3 row.
constexpr int kConditionRulesShown = 8;

} // namespace

// The text is parsed only if it could be loaded. Use the model only when this returns true,
// because the name may already be set when the parse fails.
bool DrillGrader::loadPlaybook(qint64 id, JournalDb* journal, QString* name, PlaybookModel* model) {
    QString json;
    return PlaybookStore::load(id, name, &json, journal) && PlaybookModel::fromJsonText(json, model);
}

// Append rules through here and not to the list directly, so that the three tallies add up to the
// number of rows.
void DrillGrader::Grade::add(const Rule& rule) {
    rules.append(rule);
    switch (rule.verdict) {
    case Rule::Verdict::Pass:
        ++passed;
        break;
    case Rule::Verdict::Miss:
        ++failed;
        break;
    case Rule::Verdict::NotEvaluable:
        ++notEvaluable;
        break;
    }
}

// Returns the first match. The fixed rules are added before the conditions, so a condition with
// the same text cannot hide one. The pointer refers into the list and may dangle after a further
// add.
const DrillGrader::Rule* DrillGrader::Grade::rule(const QString& name) const {
    for (const Rule& r : rules)
        if (r.name == name)
            return &r;
    return nullptr;
}

void DrillGrader::forgetRules(qint64 playbookId, int nodeId) {
    // The key must be built exactly as in rulesFor, for example 12#3 for node 3 of playbook 12.
    // Other nodes of the same playbook keep their entries.
    m_ruleCache.remove(QStringLiteral("%1#%2").arg(playbookId).arg(nodeId));
}

bool DrillGrader::anyPlaybook() {
    // A negative count means the store has not been asked yet. After that the number is reused
    // until something makes it negative again. A store that is not available counts as zero
    // playbooks.
    if (m_playbookCount < 0) {
        JournalDb* journal = &m_store.database();
        m_playbookCount = PlaybookStore::available(journal) ? int(PlaybookStore::snapshots(journal).size()) : 0;
    }
    return m_playbookCount > 0;
}

QStringList DrillGrader::rulesFor(qint64 playbookId, int nodeId) {
    const QString key = QStringLiteral("%1#%2").arg(playbookId).arg(nodeId);
    // An empty list is a valid hit too, so a node without conditions is not loaded again.
    if (auto it = m_ruleCache.constFind(key); it != m_ruleCache.cend())
        return it.value();
    QStringList texts;
    QString name;
    PlaybookModel model;
    if (loadPlaybook(playbookId, &m_store.database(), &name, &model)) {
        // The conditions under the node, breadth first; any other kind of node ends its branch.
        std::deque<int> queue{nodeId};
        // The start node counts as visited, so a loop back to it ends there, and a condition
        // reached by two paths is listed once.
        QSet<int> visited{nodeId};
        while (!queue.empty() && texts.size() < kMaxConditionTexts) {
            const int from = queue.front();
            queue.pop_front();
            for (const PlaybookEdge& e : std::as_const(model.edges)) {
                if (e.from != from || visited.contains(e.to))
                    continue;
                visited.insert(e.to);
                const PlaybookNode* target = model.node(e.to);
                if (!target || target->kind != PlaybookNode::Condition)
                    continue;
                // A condition with a blank label gives no text but is still queued, so the
                // conditions behind it are found.
                if (!target->label.trimmed().isEmpty())
                    texts << target->label.trimmed();
                queue.push_back(e.to);
            }
        }
    }
    // The result is stored even when the playbook could not be loaded, so the empty answer stays
    // until forgetRules removes it.
    m_ruleCache.insert(key, texts);
    return texts;
}

DrillGrader::Grade DrillGrader::grade(const QList<RoundTripTrade>& trips) {
    Grade grade;
    grade.trips = int(trips.size());
    // Without this return, a count of zero would equal a total of zero and the stop rule would
    // pass on no trips at all.
    if (trips.isEmpty())
        return grade;
    QHash<int, int> scores;
    for (const JournalTag& tag : m_store.tags())
        if (tag.score != 0)
            scores.insert(tag.id, tag.score);
    const CommanderMetrics m = computeCommanderMetrics(trips, scores);
    using V = Rule::Verdict;
    // One trip short is already a miss: 4 of 5 does not pass.
    const auto ofAll = [&](int count) { return count == m.roundTrips ? V::Pass : V::Miss; };
    // "3 of 5 trips armed a stop": the verb agrees with the trips that did ("a armé", "ont
    // armé"), the noun with all of them ("من 5 صفقات"); each count has its own phrase.
    const auto ofTrips = [&](const QString& sentence, int part) {
        // Both values go in with one arg call, so a percent sign in the first is never taken for a
        // placeholder.
        return sentence.arg(QString::number(part), trCountArg("of %1 trip", "of %1 trips", m.roundTrips));
    };
    if (anyPlaybook())
        grade.add({QStringLiteral("SETUP NAMED"),
                   ofTrips(trCount("%1 %2 carries a playbook setup", "%1 %2 carry a playbook setup", m.playbookTagged),
                           m.playbookTagged),
                   ofAll(m.playbookTagged)});
    else
        grade.add({QStringLiteral("SETUP NAMED"),
                   tr_("not evaluable — no playbook saved yet, so there is no setup to declare"),
                   V::NotEvaluable});
    // This rule has no case that cannot be decided: no stop on any trip is a miss.
    grade.add({QStringLiteral("STOP PLANNED"),
               ofTrips(trCount("%1 %2 armed a protective stop", "%1 %2 armed a protective stop", m.riskPlanned),
                       m.riskPlanned),
               ofAll(m.riskPlanned)});
    // Nothing written up is not evaluable, but one trip of five written up is a miss, because the
    // rule then applies to all of them.
    if (m.journaled > 0)
        grade.add({QStringLiteral("WROTE IT UP"),
                   ofTrips(trCount("%1 %2 written up", "%1 %2 written up", m.journaled), m.journaled),
                   ofAll(m.journaled)});
    else
        grade.add({QStringLiteral("WROTE IT UP"),
                   tr_("not evaluable — a drill records no note or rating; write the attempt up in the "
                                  "journal and this grades"),
                   V::NotEvaluable});
    const int marks = m.patientMarks + m.mistakeMarks;
    // A score of zero with marks present passes; only a negative score misses. A plus sign is
    // added for positive scores alone, as a negative number brings its own sign.
    if (marks > 0)
        grade.add({QStringLiteral("TEMPER"),
                   trCount("score %1%2 over %3 mark", "score %1%2 over %3 marks", marks)
                       .arg(m.disciplineScore > 0 ? QStringLiteral("+") : QString())
                       .arg(m.disciplineScore)
                       .arg(marks),
                   m.disciplineScore < 0 ? V::Miss : V::Pass});
    else
        grade.add({QStringLiteral("TEMPER"),
                   tr_("not evaluable — no scored tag on these trips (a drill stamps context tags only)"),
                   V::NotEvaluable});
    // The conditions come from the first trip that names a snapshot and a node; later trips are
    // not looked at.
    for (const RoundTripTrade& t : trips) {
        if (t.playbookSnapshotId == -1 || t.playbookNodeId == 0)
            continue;
        // A negative node ends the search without condition rows, even if a later trip names a
        // positive one.
        if (t.playbookNodeId < 0)
            break;
        const QStringList conditions = rulesFor(t.playbookSnapshotId, t.playbookNodeId);
        // The closing true sets these rows apart from the fixed rules. They add to notEvaluable
        // and leave passed and failed alone.
        for (int i = 0; i < conditions.size() && i < kConditionRulesShown; ++i)
            grade.add({conditions.at(i),
                       tr_("not evaluable — your own condition; a drill records no signal that decides it"),
                       V::NotEvaluable, true});
        if (conditions.size() > kConditionRulesShown)
            grade.add({trCountArg("+%1 more condition on this setup", "+%1 more conditions on this setup",
                                  conditions.size() - kConditionRulesShown),
                       tr_("not evaluable — same reason"), V::NotEvaluable, true});
        break;
    }
    return grade;
}

} // namespace quorvane
