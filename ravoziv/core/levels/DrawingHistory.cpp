// The drawing history; see DrawingHistory.h.
#include "core/levels/DrawingHistory.h"

namespace quorvane {

// Stamps the op with the open group, whatever group the caller put in it, and drops the redo list:
// after a new change the undone ones no longer follow from the present state.
void DrawingHistory::append(Op op) {
    op.group = m_currentGroup;
    m_undo.append(std::move(op));
    m_redo.clear();
}

void DrawingHistory::recordCreate(const LevelObject& obj) {
    if (obj.id <= 0)
        return;
    append(Op{Op::Create, LevelObject{}, obj, 0});
}

void DrawingHistory::recordEdit(const LevelObject& before, const LevelObject& after) {
    append(Op{Op::Edit, before, after, 0});
}

void DrawingHistory::recordDelete(const LevelObject& obj) { append(Op{Op::Delete, obj, LevelObject{}, 0}); }

// Shared by both directions. Undoing a create deletes by id, and undoing an edit or delete writes
// back the before object; redo mirrors this with the after object.
QList<DrawingUndoAction> DrawingHistory::popStep(QList<Op>& from, QList<Op>& to, bool redo) {
    QList<DrawingUndoAction> actions;
    while (!from.isEmpty()) {
        Op op = from.takeLast();
        DrawingUndoAction a;
        if (!redo) {
            if (op.kind == Op::Create) {
                a.kind = DrawingUndoAction::Delete;
                a.id = op.after.id;
            } else {
                a.kind = DrawingUndoAction::Restore;
                a.object = op.before;
            }
        } else {
            if (op.kind == Op::Delete) {
                a.kind = DrawingUndoAction::Delete;
                a.id = op.before.id;
            } else {
                a.kind = DrawingUndoAction::Restore;
                a.object = op.after;
            }
        }
        actions.append(a);
        const int64_t group = op.group;
        to.append(std::move(op));
        // Group 0 stops at one op. With groups 0, 3, 3 in the list, an undo takes both 3s and
        // leaves the 0. They land on the other list reversed, so a redo replays them in recorded
        // order.
        if (group == 0 || from.isEmpty() || from.last().group != group)
            break;
    }
    return actions;
}

QList<DrawingUndoAction> DrawingHistory::undoStep() { return popStep(m_undo, m_redo, false); }

QList<DrawingUndoAction> DrawingHistory::redoStep() { return popStep(m_redo, m_undo, true); }

void DrawingHistory::clear() {
    m_undo.clear();
    m_redo.clear();
    m_currentGroup = 0;
}

// The counter is not reset, even by clear(), so two batches recorded back to back get different
// numbers and stay separate steps.
void DrawingHistory::openGroup() { m_currentGroup = ++m_groupCounter; }

void DrawingHistory::closeGroup() { m_currentGroup = 0; }

QString DrawingHistory::nextStepSymbol(bool redo) const {
    const QList<Op>& list = redo ? m_redo : m_undo;
    if (list.isEmpty())
        return QString();
    const Op& op = list.last();
    return op.after.id > 0 ? op.after.symbol : op.before.symbol;
}

} // namespace quorvane
