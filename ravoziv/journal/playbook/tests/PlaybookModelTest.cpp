// The playbook value: its graph rules, its ids, and its JSON document read back, repaired and
// refused as the format says.
#include <gtest/gtest.h>

#include "journal/playbook/PlaybookModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <limits>

using namespace quorvane;

namespace {

// The id stays at its default because addNode assigns it; the default label serves tests where the
// text does not matter.
PlaybookNode pbNode(PlaybookNode::Kind kind, const char* label = "n") {
    PlaybookNode n;
    n.kind = kind;
    n.label = QString::fromLatin1(label);
    return n;
}

// A (1) -> B (2) -> C (3), with a group (4) and a lone node D (5).
PlaybookModel chain() {
    // addNode numbers from 1 in call order, so the loop yields 1, 2 and 3, the group 4 and the
    // last node 5. The tests below cite these numbers directly; adding a node anywhere but at the
    // end would shift them.
    PlaybookModel m;
    for (const char* label : {"A", "B", "C"})
        m.addNode(pbNode(PlaybookNode::Condition, label));
    m.addNode(pbNode(PlaybookNode::Group, "G"));
    m.addNode(pbNode(PlaybookNode::Outcome, "D"));
    // EXPECT is used because a failing ASSERT expands to a bare return, which does not compile in
    // a function that returns a value.
    EXPECT_TRUE(m.connect(1, 2));
    EXPECT_TRUE(m.connect(2, 3));
    return m;
}

// Edges are written in stored order, "1>2 2>3" for chain(), so comparing two such texts checks the
// order of the edges as well as their ends.
QString edgesText(const PlaybookModel& m) {
    QStringList parts;
    for (const PlaybookEdge& e : m.edges)
        parts << QStringLiteral("%1>%2").arg(e.from).arg(e.to);
    return parts.join(QLatin1Char(' '));
}

} // namespace

TEST(PlaybookModel, ConnectRefusesWhatWouldBreakTheTreeAndChangesNothing) {
    const struct {
        int from, to;
        bool ok;
        const char* why;
    } cases[] = {
        {2, 1, false, "reverse of an existing edge"},
        {3, 1, false, "closes a cycle"},
        {1, 1, false, "self"},
        {1, 2, false, "duplicate"},
        {1, 4, false, "to a group"},
        {4, 5, false, "from a group"},
        {1, 99, false, "missing node"},
        {0, 1, false, "no node"},
        {1, 3, true, "a shortcut down the same way is no cycle"},
        {5, 1, true, "a new root above"},
    };
    for (const auto& c : cases) {
        // A fresh chain for each row keeps an edge accepted in one case from changing the answer
        // of the next.
        PlaybookModel m = chain();
        const QString before = edgesText(m);
        EXPECT_EQ(m.connect(c.from, c.to), c.ok) << c.why;
        // An accepted edge must land at the end of the list: connecting 1 to 3 turns "1>2 2>3"
        // into "1>2 2>3 1>3". A refused one must leave the text exactly as it was.
        if (c.ok)
            EXPECT_EQ(edgesText(m), before + QStringLiteral(" %1>%2").arg(c.from).arg(c.to)) << c.why;
        else
            EXPECT_EQ(edgesText(m), before) << c.why;
    }
    const PlaybookModel m = chain();
    // The arguments are the proposed from and to. 3 to 1 closes a loop because 1 already reaches 3
    // through 2; 1 to 3 does not, because nothing leads out of 3.
    EXPECT_TRUE(m.wouldCreateCycle(3, 1));
    EXPECT_TRUE(m.wouldCreateCycle(2, 2)) << "a node reaches itself";
    EXPECT_FALSE(m.wouldCreateCycle(1, 3));
}

TEST(PlaybookModel, IdsAreNeverHandedOutTwiceAndRemovalKeepsTheRest) {
    PlaybookModel m;
    PlaybookNode ignored = pbNode(PlaybookNode::Decision);
    ignored.id = 42;
    EXPECT_EQ(m.addNode(ignored), 1) << "the first node of an empty model is 1, whatever the caller said";
    EXPECT_EQ(m.addNode(pbNode(PlaybookNode::Condition)), 2);
    // Node 2 is the highest id here, so numbering by "highest present plus one" would give 2
    // again. Getting 3 shows that the next id is counted separately from the nodes still held.
    m.removeNode(2);
    EXPECT_EQ(m.addNode(pbNode(PlaybookNode::Condition)), 3) << "the removed newest id stays spent";
    m.removeNode(1);
    m.removeNode(3);
    EXPECT_EQ(m.addNode(pbNode(PlaybookNode::Condition)), 4) << "even once the model is empty again";

    PlaybookModel other;
    EXPECT_EQ(other.addNode(pbNode(PlaybookNode::Decision)), 1) << "node ids mean something per playbook only";

    // Removing a group unfiles its members; removing a node takes exactly its edges.
    PlaybookModel g = chain();
    // The pointer is used at once and looked up again after the removals below, since removing a
    // node may move the others in the list.
    PlaybookNode* b = g.node(2);
    ASSERT_NE(b, nullptr);
    b->group = 4;
    g.node(3)->group = 4;
    // This edge does not touch node 2. Of "1>2 2>3 5>1", removing node 2 must therefore take the
    // first two and leave "5>1".
    ASSERT_TRUE(g.connect(5, 1));
    g.removeNode(4);
    EXPECT_EQ(g.nodes.size(), 4);
    EXPECT_EQ(g.node(2)->group, 0);
    EXPECT_EQ(g.node(3)->group, 0);
    g.removeNode(2);
    EXPECT_EQ(edgesText(g), QStringLiteral("5>1"));
    // Nodes 4 and 2 are gone by now, so 1, 3 and 5 are the three that must remain.
    g.removeNode(77);
    EXPECT_EQ(g.nodes.size(), 3) << "an unknown id changes nothing";
    EXPECT_EQ(g.node(77), nullptr);
    PlaybookNode group = pbNode(PlaybookNode::Group);
    group.group = 3;
    EXPECT_EQ(g.node(g.addNode(group))->group, 0) << "a group is never filed";
}

// A document whose node ids reach the top of the id range (another tool's numbering): every node
// added after it still gets an id of its own that a trade can link to and a save keeps, or, with
// no id left, is not added at all; no id 0 (no node) or negative id is ever handed out.
TEST(PlaybookModel, IdsAtTheTopOfTheRangeNeverWrapToNoNode) {
    constexpr int top = std::numeric_limits<int>::max();
    const struct {
        // The counter has to hold the id after the one just given, so the largest int itself is
        // never handed out. With a highest id of top - 2, the next node gets top - 1, the counter
        // reaches top, and the node after that is refused.
        int highest;
        int added; // the id the next node gets; 0 when none is left
    } cases[] = {{top, 0}, {top - 1, 0}, {top - 2, top - 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.highest);
        // arg replaces both places marked %1, so the second node's id and the end of the edge are
        // the same number.
        const QString doc = QStringLiteral("{\"nodes\": [{\"id\": 5, \"label\": \"Setup\"}, {\"id\": %1, \"kind\": 3}],"
                                           " \"edges\": [{\"from\": 5, \"to\": %1}]}")
                                .arg(c.highest);
        PlaybookModel m;
        ASSERT_TRUE(PlaybookModel::fromJsonText(doc, &m));
        ASSERT_EQ(m.nodes.size(), 2);
        EXPECT_EQ(edgesText(m), QStringLiteral("5>%1").arg(c.highest));
        // Written as "greater than highest - 1" because highest + 1 would overflow in the first
        // case. It accepts a counter equal to the highest id, which is what remains possible at
        // the top of the range.
        EXPECT_GT(m.nextNodeId, c.highest - 1);
        const int id = m.addNode(pbNode(PlaybookNode::Outcome, "Scale out"));
        EXPECT_EQ(id, c.added);
        EXPECT_EQ(m.nodes.size(), c.added ? 3 : 2);
        // A counter that wrapped round would show up here as a zero or negative id.
        for (const PlaybookNode& n : m.nodes)
            EXPECT_GT(n.id, 0);
        if (c.added) {
            // Being added is not enough: the new id must also work as the end of an edge and come
            // through a save and a read unchanged.
            EXPECT_TRUE(m.connect(5, id));
            PlaybookModel back;
            ASSERT_TRUE(PlaybookModel::fromJsonText(m.toJsonText(), &back));
            ASSERT_NE(back.node(id), nullptr) << "the new node is saved and read back";
            EXPECT_EQ(edgesText(back), edgesText(m));
        }
        EXPECT_EQ(m.addNode(pbNode(PlaybookNode::Outcome)), 0) << "and then no id is left";
    }
}

TEST(PlaybookModel, WritesSortedIndentedJsonAndReadsItBack) {
    PlaybookModel m = PlaybookModel::seedExample();
    ASSERT_EQ(m.nodes.size(), 11);
    ASSERT_EQ(m.edges.size(), 11);
    // Clearing one note makes the writer's optional key go missing in a known place: node 4 is the
    // fourth in the list, read below as nodes[3].
    m.node(4)->note.clear();
    const QString text = m.toJsonText();
    // Four spaces a level, keys of every object ascending.
    EXPECT_TRUE(text.startsWith(QStringLiteral("{\n    \"edges\": [\n")));
    const QStringList topKeys = {QStringLiteral("edges"),      QStringLiteral("format"), QStringLiteral("name"),
                                 QStringLiteral("nextNodeId"), QStringLiteral("nodes"),  QStringLiteral("version")};
    // Each key must be found after the one before it. indexOf gives -1 for a missing key, which
    // fails even the first round, where the bound is at - 1 = -1. Exactly four spaces before the
    // quote keep the search on the top level, since deeper keys are indented further.
    qsizetype at = 0;
    for (const QString& key : topKeys) {
        const qsizetype found = text.indexOf(QStringLiteral("\n    \"%1\":").arg(key));
        ASSERT_GT(found, at - 1) << qPrintable(key);
        at = found;
    }
    EXPECT_TRUE(text.contains(QStringLiteral("\"format\": \"quorvane-playbook\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"version\": 1")));
    // Only group and note are optional; the other keys must be present and in ascending order. The
    // coordinate pattern has no minus sign and the text patterns allow no quotes, so example nodes
    // using either would not be counted.
    const QRegularExpression nodeKeys(
        QStringLiteral("\\{\\s*\"color\": \\d+,\\s*(\"group\": \\d+,\\s*)?\"id\": \\d+,\\s*\"kind\": "
                       "\\d,\\s*\"label\": \"[^\"]*\",\\s*"
                       "(\"note\": \"[^\"]*\",\\s*)?\"x\": [0-9.]+,\\s*\"y\": [0-9.]+\\s*\\}"));
    EXPECT_EQ(text.count(nodeKeys), 11);

    const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
    const QJsonArray nodes = o.value(QStringLiteral("nodes")).toArray();
    EXPECT_FALSE(nodes[0].toObject().contains(QStringLiteral("group"))) << "group 0 is left out";
    EXPECT_FALSE(nodes[3].toObject().contains(QStringLiteral("note"))) << "an empty note is left out";

    PlaybookModel back;
    ASSERT_TRUE(PlaybookModel::fromJsonText(text, &back));
    EXPECT_EQ(back.name, m.name);
    // The example's highest id is 11, so the counter is saved as one more.
    EXPECT_EQ(back.nextNodeId, 12);
    ASSERT_EQ(back.nodes.size(), m.nodes.size());
    for (qsizetype i = 0; i < m.nodes.size(); ++i) {
        const PlaybookNode& a = m.nodes[i];
        const PlaybookNode& b = back.nodes[i];
        // All eight fields are compared in one go. A field added to the node needs adding on both
        // sides here, or its loss in a save would pass unnoticed.
        EXPECT_EQ(std::tie(a.id, a.label, a.kind, a.color, a.note, a.x, a.y, a.group),
                  std::tie(b.id, b.label, b.kind, b.color, b.note, b.x, b.y, b.group))
            << i;
    }
    EXPECT_EQ(edgesText(back), edgesText(m));
    EXPECT_EQ(back.toJsonText(), text) << "a read document writes back the same bytes";
}

TEST(PlaybookModel, ReadingRepairsOrDropsMalformedParts) {
    // A document is refused when its text does not parse, when it is not an object, or when it has
    // no "nodes" key. A "nodes" value of the wrong type still reads, as an empty playbook, and a
    // name that is not text reads as empty.
    const struct {
        // Ids that are zero, negative, fractional or text drop their node, and of two equal ids
        // the first wins. Edges pass the same rules as connect: from the long list only 1>2, 2>3
        // and the shortcut 1>3 survive, while the reversed, looping, repeated, group, missing-node
        // and non-numeric ones are dropped.
        const char* json;
        bool ok;
        // An absent or unusable kind reads as 1 and colour as 3, while whole numbers out of range
        // are clamped: kind 7 becomes 3, colour 40 becomes 11, negatives become 0. A group number
        // survives only if it names a node of kind 0 and the node is not itself a group. A saved
        // counter below the highest id is raised, 2 becoming 6 beside node 5; 20 is kept, and
        // 1e12, too big for an int, is ignored.
        const char* want; // "name|nextNodeId|id:kind:color:group ...|edges"
    } cases[] = {
        {R"({"name":"x"})", false, ""},
        {R"([1,2])", false, ""},
        {R"({"nodes":)", false, ""},
        {R"({"nodes":[]})", true, "|1||"},
        {R"({"nodes":7,"name":5})", true, "|1||"},
        {R"({"name":"p","nodes":[{"id":3},{"id":3,"label":"dup"},{"id":0},{"id":-2},{"id":1.5},{"id":"4"}]})", true,
         "p|4|3:1:3:0|"},
        {R"({"nodes":[{"id":1,"kind":7,"color":40},{"id":2,"kind":-2,"color":-1}]})", true, "|3|1:3:11:0 2:0:0:0|"},
        {R"({"nodes":[{"id":1,"kind":1.5,"color":true}]})", true, "|2|1:1:3:0|"},
        {R"({"nodes":[{"id":1,"kind":0,"group":1},{"id":2,"group":1},{"id":3,"group":2},{"id":4,"group":9}]})", true,
         "|5|1:0:3:0 2:1:3:1 3:1:3:0 4:1:3:0|"},
        {R"({"nodeS":[],"nodes":[{"id":5}],"nextNodeId":2})", true, "|6|5:1:3:0|"},
        {R"({"nodes":[{"id":5}],"nextNodeId":20})", true, "|20|5:1:3:0|"},
        {R"({"nodes":[{"id":5}],"nextNodeId":1e12})", true, "|6|5:1:3:0|"},
        {R"({"nodes":[{"id":1},{"id":2},{"id":3},{"id":4,"kind":0}],
             "edges":[{"from":1,"to":2},{"from":2,"to":3},{"from":2,"to":1},{"from":3,"to":1},{"from":1,"to":1},
                      {"from":1,"to":2},{"from":1,"to":4},{"from":1,"to":9},{"from":"1","to":3},{"from":1,"to":3},7]})",
         true, "|5|1:1:3:0 2:1:3:0 3:1:3:0 4:0:3:0|1>2 2>3 1>3"},
    };
    for (const auto& c : cases) {
        PlaybookModel m;
        // The name is set beforehand so that a refused document which had already written to the
        // model would be noticed.
        m.name = QStringLiteral("untouched");
        const bool ok = PlaybookModel::fromJsonText(QString::fromUtf8(c.json), &m);
        ASSERT_EQ(ok, c.ok) << c.json;
        if (!ok) {
            EXPECT_EQ(m.name, QStringLiteral("untouched")) << "a refused document leaves the model as it was";
            continue;
        }
        QStringList nodes;
        for (const PlaybookNode& n : m.nodes)
            nodes << QStringLiteral("%1:%2:%3:%4").arg(n.id).arg(int(n.kind)).arg(n.color).arg(n.group);
        const QString got =
            QStringLiteral("%1|%2|%3|%4").arg(m.name).arg(m.nextNodeId).arg(nodes.join(QLatin1Char(' ')), edgesText(m));
        EXPECT_EQ(got, QString::fromLatin1(c.want)) << c.json;
    }
    // A null target is answered with false even though the document itself is readable.
    EXPECT_FALSE(PlaybookModel::fromJson(QJsonObject{{QStringLiteral("nodes"), QJsonArray()}}, nullptr));
}

TEST(PlaybookModel, CoordinatesThatAreNotFiniteReadAsZero) {
    const double inf = std::numeric_limits<double>::infinity();
    // The object is built in code because JSON text has no way to write infinity. The text "9" is
    // not converted: x reads as 0, not 9.
    const QJsonObject doc{
        {QStringLiteral("nodes"),
         QJsonArray{QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("x"), inf}, {QStringLiteral("y"), -inf}},
                    QJsonObject{{QStringLiteral("id"), 2},
                                {QStringLiteral("x"), QStringLiteral("9")},
                                {QStringLiteral("y"), 12.5}}}}};
    PlaybookModel m;
    ASSERT_TRUE(PlaybookModel::fromJson(doc, &m));
    ASSERT_EQ(m.nodes.size(), 2);
    EXPECT_EQ(m.nodes[0].x, 0.0);
    EXPECT_EQ(m.nodes[0].y, 0.0);
    EXPECT_EQ(m.nodes[1].x, 0.0);
    EXPECT_EQ(m.nodes[1].y, 12.5);
    // In text, a number past the double range makes the document unreadable as a whole.
    EXPECT_FALSE(PlaybookModel::fromJsonText(QStringLiteral(R"({"nodes":[{"id":1,"x":1e999}]})"), &m));
    // The two nodes come from the earlier read, so the refused text did not clear the model.
    EXPECT_EQ(m.nodes.size(), 2);
}
