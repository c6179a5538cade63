// The playbook value, its graph rules and its JSON document; see PlaybookModel.h.
#include "journal/playbook/PlaybookModel.h"

#include "core/Translation.h"
#include "core/jsonnum.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvane {

namespace {

// Holds a playbook as a list of nodes and a list of edges between node ids, and keeps the edges
// free of loops, duplicates and group endpoints. Edits go through addNode(), removeNode() and
// connect(), which apply the rules as they change the lists. Reading a document rebuilds the same
// state in order: nodes first, then their group references, then the id counter, and last the
// edges, which pass through connect() and so meet the same rules as an edit. Node labels stay in
// their stored form and are translated only when shown.
QString pbString(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

// A whole number in int range, else the default.
int pbInt(const QJsonObject& o, const char* key, int fallback) {
    return jsonnum::whole(o.value(QLatin1String(key))).value_or(fallback);
}

// A coordinate that is not a finite number would poison every frame and hit test that adds it
// up: it reads as the default, as a missing one does.
double pbDouble(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    const double d = v.isDouble() ? v.toDouble() : 0.0;
    return std::isfinite(d) ? d : 0.0;
}

} // namespace

QString PlaybookNode::kindName(int kind) {
    static const char* const kKindNames[] = {"GROUP", "DECISION", "CONDITION", "OUTCOME"};
    return kind >= 0 && kind <= 3 ? tr_(kKindNames[kind]) : QString();
}

// The pointer leads into the node list: adding or removing a node can move the elements, so it
// must not be held across such a change. Null when no node has the id, which includes 0.
PlaybookNode* PlaybookModel::node(int id) {
    for (PlaybookNode& n : nodes)
        if (n.id == id)
            return &n;
    return nullptr;
}

const PlaybookNode* PlaybookModel::node(int id) const {
    for (const PlaybookNode& n : nodes)
        if (n.id == id)
            return &n;
    return nullptr;
}

int PlaybookModel::addNode(PlaybookNode n) {
    // Counted wide: a document's ids may reach the top of the range, and an id that wrapped
    // would be 0 (no node) or negative. The top id itself stays the mark that none is left.
    qint64 id = 1;
    if (!nodes.isEmpty()) {
        int highest = 0;
        for (const PlaybookNode& existing : nodes)
            highest = std::max(highest, existing.id);
        // The counter can lag behind the list when nodes were put in directly, so the larger of
        // the two wins: with ids 1 and 7 present and a counter of 3, the new node gets 8.
        id = std::max<qint64>(nextNodeId, qint64(highest) + 1);
    }
    // An empty model that was emptied by removals still remembers the ids it handed out.
    id = std::max<qint64>(id, nextNodeId);
    // The last id handed out is one below the int maximum; the counter then rests at the maximum
    // and further calls end here with 0.
    if (id >= std::numeric_limits<int>::max())
        return 0;
    n.id = int(id);
    nextNodeId = int(id) + 1;
    // Groups do not nest, so a group's own membership is cleared.
    if (n.kind == PlaybookNode::Group)
        n.group = 0;
    nodes.append(n);
    return id;
}

void PlaybookModel::removeNode(int id) {
    const PlaybookNode* found = node(id);
    if (!found)
        return;
    // Read before the removal below, after which the found pointer no longer refers to this node.
    const bool wasGroup = found->kind == PlaybookNode::Group;
    edges.removeIf([id](const PlaybookEdge& e) { return e.from == id || e.to == id; });
    nodes.removeIf([id](const PlaybookNode& n) { return n.id == id; });
    // Without this the former members would keep the id of a group that is gone.
    if (wasGroup)
        for (PlaybookNode& n : nodes)
            if (n.group == id)
                n.group = 0;
}

// Walks the edges forward from the target; if the walk reaches the source, the new edge would
// close a ring. With edges 1 to 2 and 2 to 3, asking for 3 to 1 starts at 1, goes on to 2 and then
// 3, which is the source, so the answer is true. Equal ends give true at once.
bool PlaybookModel::wouldCreateCycle(int from, int to) const {
    QSet<int> seen;
    QList<int> stack{to};
    while (!stack.isEmpty()) {
        const int at = stack.takeLast();
        if (at == from)
            return true;
        // Two parents can both push the same child before it is visited. Skipping the second visit
        // keeps the work bounded, and ends the walk even if the edges already held a ring.
        if (seen.contains(at))
            continue;
        seen.insert(at);
        for (const PlaybookEdge& e : edges)
            if (e.from == at && !seen.contains(e.to))
                stack.append(e.to);
    }
    return false;
}

bool PlaybookModel::connect(int from, int to) {
    if (from == to)
        return false;
    const PlaybookNode* a = node(from);
    const PlaybookNode* b = node(to);
    if (!a || !b || a->kind == PlaybookNode::Group || b->kind == PlaybookNode::Group)
        return false;
    // The cycle test does not catch a second copy of an existing edge, since a duplicate closes no
    // ring; this loop does.
    for (const PlaybookEdge& e : edges)
        if ((e.from == from && e.to == to) || (e.from == to && e.to == from))
            return false;
    if (wouldCreateCycle(from, to))
        return false;
    edges.append({from, to});
    return true;
}

QJsonObject PlaybookModel::toJson() const {
    QJsonArray nodeArray;
    for (const PlaybookNode& n : nodes) {
        QJsonObject o{{QStringLiteral("id"), n.id},
                      {QStringLiteral("label"), n.label},
                      {QStringLiteral("kind"), int(n.kind)},
                      {QStringLiteral("color"), n.color},
                      {QStringLiteral("x"), n.x},
                      {QStringLiteral("y"), n.y}};
        // Note and group are left out when unset; fromJson() reads their absence as the same empty
        // text and 0.
        if (!n.note.isEmpty())
            o.insert(QStringLiteral("note"), n.note);
        if (n.group != 0)
            o.insert(QStringLiteral("group"), n.group);
        nodeArray.append(o);
    }
    QJsonArray edgeArray;
    for (const PlaybookEdge& e : edges)
        edgeArray.append(QJsonObject{{QStringLiteral("from"), e.from}, {QStringLiteral("to"), e.to}});
    // The id counter is part of the document, so ids freed by removals stay retired after a save
    // and a reload.
    return QJsonObject{{QStringLiteral("format"), QStringLiteral("quorvane-playbook")},
                       {QStringLiteral("version"), 1},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("nodes"), nodeArray},
                       {QStringLiteral("nextNodeId"), nextNodeId},
                       {QStringLiteral("edges"), edgeArray}};
}

QString PlaybookModel::toJsonText() const {
    return QString::fromUtf8(QJsonDocument(toJson()).toJson(QJsonDocument::Indented));
}

bool PlaybookModel::fromJson(const QJsonObject& object, PlaybookModel* out) {
    if (!out || !object.contains(QLatin1String("nodes")))
        return false;
    // Built aside and moved to the caller at the end. A "nodes" value that is not an array reads
    // as an empty list, which gives an empty playbook and not a refusal.
    PlaybookModel m;
    m.name = pbString(object, "name");
    QSet<int> ids;
    const QJsonArray nodeArray = object.value(QLatin1String("nodes")).toArray();
    for (const QJsonValue& value : nodeArray) {
        const QJsonObject o = value.toObject();
        PlaybookNode n;
        n.id = pbInt(o, "id", 0);
        // The first node with a given id is kept and later ones are dropped, since edges and group
        // references find nodes by id alone.
        if (n.id <= 0 || ids.contains(n.id))
            continue;
        ids.insert(n.id);
        n.label = pbString(o, "label");
        // Out-of-range numbers go to the nearest bound and missing ones to the default: kind 9
        // becomes 3, an Outcome, while no kind at all gives 1, a Decision.
        n.kind = PlaybookNode::Kind(std::clamp(pbInt(o, "kind", 1), 0, 3));
        n.color = std::clamp(pbInt(o, "color", 3), 0, 11);
        n.note = pbString(o, "note");
        n.x = pbDouble(o, "x");
        n.y = pbDouble(o, "y");
        n.group = pbInt(o, "group", 0);
        m.nodes.append(n);
    }
    // A second pass, because a node may be listed before the group it names. A reference to a
    // missing node, or to one that is not a group, is reset to unfiled.
    for (PlaybookNode& n : m.nodes) {
        if (n.kind == PlaybookNode::Group) {
            n.group = 0;
            continue;
        }
        const PlaybookNode* g = n.group != 0 ? m.node(n.group) : nullptr;
        if (!g || g->kind != PlaybookNode::Group)
            n.group = 0;
    }
    int highest = 0;
    for (const PlaybookNode& n : m.nodes)
        highest = std::max(highest, n.id);
    // The stored counter counts only when it is ahead: with a highest id of 11, a stored 5 gives
    // 12 and a stored 40 gives 40. The sum is made in 64 bits so that a highest id at the int
    // maximum is capped instead of overflowing.
    m.nextNodeId = int(std::min<qint64>(std::max<qint64>(qint64(highest) + 1, pbInt(object, "nextNodeId", 0)),
                                        std::numeric_limits<int>::max()));
    const QJsonArray edgeArray = object.value(QLatin1String("edges")).toArray();
    for (const QJsonValue& value : edgeArray) {
        const QJsonObject o = value.toObject();
        // The result is ignored on purpose: an edge that breaks a rule is dropped and the rest
        // still load. Document order decides, so of the edges forming a ring the one listed last
        // is lost.
        m.connect(pbInt(o, "from", 0), pbInt(o, "to", 0));
    }
    *out = std::move(m);
    return true;
}

bool PlaybookModel::fromJsonText(const QString& text, PlaybookModel* out) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    return fromJson(doc.object(), out);
}

QString PlaybookModel::shownLabel(const QString& stored) {
    // Each with its sense: "Skip" the outcome, "Breakout" the example's group.
    static constexpr struct {
        // Must match the stored English text exactly, case included. A label changed in
        // seedExample() has to change here too, or it will be shown untranslated.
        const char* label;
        const char* senseKey;
    } kSeeded[] = {
        {"Breakout", "Breakout (playbook group)"},
        {"Breakout Setup", "Breakout Setup (playbook decision)"},
        {"Range High Break", "Range High Break (playbook condition)"},
        {"Volume Surge", "Volume Surge (playbook condition)"},
        {"Retest Holds", "Retest Holds (playbook condition)"},
        {"Retest Fails", "Retest Fails (playbook condition)"},
        {"Delta Confirms", "Delta Confirms (playbook condition)"},
        {"Delta Diverges", "Delta Diverges (playbook condition)"},
        {"Enter Long", "Enter Long (playbook outcome)"},
        {"Skip", "Skip (playbook outcome)"},
        {"Half Size", "Half Size (playbook outcome)"},
        {"Breakout (example)", "Breakout (example) (playbook name)"},
        {"New Group", "New Group (playbook node)"},
        {"New Decision", "New Decision (playbook node)"},
        {"New Condition", "New Condition (playbook node)"},
        {"New Outcome", "New Outcome (playbook node)"},
    };
    for (const auto& s : kSeeded)
        if (stored == QLatin1String(s.label))
            return trSense(stored, QString::fromLatin1(s.senseKey));
    return stored;
}

PlaybookModel PlaybookModel::seedExample() {
    struct Row {
        int id;
        const char* label;
        PlaybookNode::Kind kind;
        int color;
        double x, y;
        int group;
        const char* note;
    };
    using K = PlaybookNode;
    // Nodes 2 to 11 are filed in group 1, the first row. Positions are canvas units.
    static const Row rows[] = {
        {1, "Breakout", K::Group, 3, 240, 80, 0,
         "Range-break continuation playbook. Only trade it with the session trend."},
        {2, "Breakout Setup", K::Decision, 3, 540, 130, 1,
         "Price pressing a multi-touch range high with rising participation."},
        {3, "Range High Break", K::Condition, 0, 340, 230, 1, "Clean break of the level — no immediate reclaim."},
        {4, "Volume Surge", K::Condition, 0, 720, 230, 1, "Break prints > 2x the 20-bar average volume."},
        {5, "Retest Holds", K::Condition, 4, 230, 330, 1, "Pullback holds above the broken level."},
        {6, "Retest Fails", K::Condition, 7, 450, 330, 1, "Price trades back inside the range."},
        {7, "Delta Confirms", K::Condition, 8, 660, 330, 1, "Cumulative delta makes a new high with price."},
        {8, "Delta Diverges", K::Condition, 11, 880, 330, 1, "Price up, delta flat/down — absorption overhead."},
        {9, "Enter Long", K::Outcome, 0, 350, 440, 1,
         "Full size. Stop below the retest low; first target = measured move."},
        {10, "Skip", K::Outcome, 1, 565, 440, 1, "No trade. Failed breaks reverse hard — stand down."},
        {11, "Half Size", K::Outcome, 2, 800, 440, 1, "Divergence into the break: half size, tighter stop."},
    };
    PlaybookModel m;
    m.name = QStringLiteral("Breakout (example)");
    for (const Row& r : rows) {
        PlaybookNode n;
        n.id = r.id;
        n.label = QString::fromUtf8(r.label);
        n.kind = r.kind;
        n.color = r.color;
        n.x = r.x;
        n.y = r.y;
        n.group = r.group;
        // The notes hold dashes outside ASCII, so the text is decoded as UTF-8.
        n.note = QString::fromUtf8(r.note);
        m.nodes.append(n);
    }
    // These pairs are appended without going through connect(), so the table itself must respect
    // its rules: existing ids, no group, no repeat, no ring. Branches may meet again, as 5 and 7
    // both lead to 9.
    static const int edgeRows[][2] = {{2, 3}, {2, 4},  {3, 5}, {3, 6},  {4, 7}, {4, 8},
                                      {5, 9}, {6, 10}, {7, 9}, {8, 10}, {8, 11}};
    for (const auto& e : edgeRows)
        m.edges.append({e[0], e[1]});
    // One past the highest id in the rows, 11; adding a row means raising it.
    m.nextNodeId = 12;
    return m;
}

} // namespace quorvane
