// Fuzzes the playbook JSON reader, the door for files a trader imports and for the text kept in
// the journal's snapshot table. Whatever it accepts must be a well-formed tree (unique positive
// ids, edges only between distinct non-group nodes, no duplicates either way, no cycle, filing
// only under groups, the next id past every id), and writing it and reading it back must give
// the same document.
#include <QSet>
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "journal/playbook/PlaybookModel.h"

using namespace quorvane;

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

void checkWellFormed(const PlaybookModel& m) {
    QSet<int> ids;
    int highest = 0;
    for (const PlaybookNode& n : m.nodes) {
        check(n.id > 0 && !ids.contains(n.id));
        ids.insert(n.id);
        highest = std::max(highest, n.id);
        check(n.kind >= 0 && n.kind <= 3 && n.color >= 0 && n.color <= 11);
        if (n.kind == PlaybookNode::Group)
            check(n.group == 0);
        else if (n.group != 0)
            check(m.node(n.group) && m.node(n.group)->kind == PlaybookNode::Group);
    }
    check(m.nextNodeId > highest);
    QSet<QPair<int, int>> pairs;
    for (const PlaybookEdge& e : m.edges) {
        check(e.from != e.to);
        const PlaybookNode* a = m.node(e.from);
        const PlaybookNode* b = m.node(e.to);
        check(a && b && a->kind != PlaybookNode::Group && b->kind != PlaybookNode::Group);
        check(!pairs.contains({e.from, e.to}) && !pairs.contains({e.to, e.from}));
        pairs.insert({e.from, e.to});
    }
    // Acyclic: peel nodes without incoming edges until none are left.
    QList<PlaybookEdge> left = m.edges;
    bool peeled = true;
    while (!left.isEmpty() && peeled) {
        QSet<int> targets;
        for (const PlaybookEdge& e : left)
            targets.insert(e.to);
        const qsizetype before = left.size();
        left.removeIf([&targets](const PlaybookEdge& e) { return !targets.contains(e.from); });
        peeled = left.size() < before;
    }
    check(left.isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    PlaybookModel m;
    if (!PlaybookModel::fromJsonText(text, &m))
        return 0;
    checkWellFormed(m);
    const QString written = m.toJsonText();
    PlaybookModel back;
    check(PlaybookModel::fromJsonText(written, &back));
    checkWellFormed(back);
    check(back.toJsonText() == written);
    return 0;
}
