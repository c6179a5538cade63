// A playbook: the trader's decision tree of setups as a plain value (nodes, edges, the next node
// id), kept well-formed by its operations, and its JSON document, the exchange format that the
// store keeps and the file import and export read and write.
#pragma once

#include <QList>
#include <QString>

class QJsonObject;

namespace quorvane {

struct PlaybookNode {
    enum Kind : int { Group = 0, Decision = 1, Condition = 2, Outcome = 3 };

    int id = 0;
    QString label;
    Kind kind = Decision;
    int color = 3;
    QString note;
    double x = 0;
    double y = 0;
    int group = 0;

    // "GROUP", "DECISION", "CONDITION", "OUTCOME" in the shown language; empty outside 0..3.
    static QString kindName(int kind);
};

struct PlaybookEdge {
    int from = 0;
    int to = 0;
};

class PlaybookModel {
public:
    QString name;
    QList<PlaybookNode> nodes;
    QList<PlaybookEdge> edges;
    int nextNodeId = 0;

    PlaybookNode* node(int id);
    const PlaybookNode* node(int id) const;

    // The caller's id is ignored: ids of removed nodes are never handed out again. 0, and nothing
    // added, once the ids are spent (a document numbered up to the top of the int range).
    int addNode(PlaybookNode node);
    // The node's edges go with it; a removed group's members stay, unfiled.
    void removeNode(int id);
    // Refused (false, nothing changed): a self-loop, a missing or group endpoint, an edge that
    // exists in either direction, or one that would close a cycle.
    bool connect(int from, int to);
    bool wouldCreateCycle(int from, int to) const;

    QJsonObject toJson() const;
    // Indented, members of every object in ascending key order.
    QString toJsonText() const;
    // False, and out untouched, when the document is refused; malformed parts of an accepted
    // document are repaired or dropped.
    static bool fromJson(const QJsonObject& object, PlaybookModel* out);
    static bool fromJsonText(const QString& text, PlaybookModel* out);

    static PlaybookModel seedExample();
    // A node label or playbook name as painted. The example's and the new nodes' own labels are
    // stored in English (a saved playbook opens the same in every language) and read in the
    // trader's language; a label the trader wrote stays as written.
    static QString shownLabel(const QString& stored);
};

} // namespace quorvane
