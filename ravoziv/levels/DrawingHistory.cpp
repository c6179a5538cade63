// The drawing history; see DrawingHistory.h.
#include "levels/DrawingHistory.h"

namespace quorvane {

namespace {

// Keeps drawing changes on two stacks, whose last elements are the next to undo and to redo, and
// turns them into store actions. Recording pushes onto the undo stack; undo and redo move one op
// across unchanged and return the write or removal that the caller must apply. The step variants
// repeat this over neighbouring ops of one group.
DrawingUndoAction dhUpsert(const LevelObject& level) {
    DrawingUndoAction a;
    a.kind = DrawingUndoAction::Upsert;
    a.level = level;
    a.symbol = level.symbol;
    return a;
}

DrawingUndoAction dhRemove(const LevelObject& level) {
    DrawingUndoAction a;
    a.kind = DrawingUndoAction::Remove;
    a.removeId = level.id;
    a.symbol = level.symbol;
    return a;
}

} // namespace

void DrawingHistory::append(Op op) {
    // Replaces the 0 the recorders pass in, so an op belongs to whichever group is open when it is
    // recorded.
    op.group = currentGroup;
    undoOps.append(std::move(op));
    redoOps.clear();
}

void DrawingHistory::recordCreate(const LevelObject& level) {
    if (level.id <= 0)
        return;
    append(Op{Op::Create, LevelObject{}, level, 0});
}

void DrawingHistory::recordEdit(const LevelObject& before, const LevelObject& after) {
    if (after.id <= 0)
        return;
    append(Op{Op::Edit, before, after, 0});
}

void DrawingHistory::recordDelete(const LevelObject& level) {
    if (level.id <= 0)
        return;
    append(Op{Op::Delete, level, LevelObject{}, 0});
}

DrawingUndoAction DrawingHistory::undo() {
    if (undoOps.isEmpty())
        return DrawingUndoAction{};
    Op op = undoOps.takeLast();
    // Undoing a create removes the drawing; undoing an edit or a delete writes the earlier state
    // back, id included.
    const DrawingUndoAction a = op.type == Op::Create ? dhRemove(op.after) : dhUpsert(op.before);
    redoOps.append(std::move(op));
    return a;
}

DrawingUndoAction DrawingHistory::redo() {
    if (redoOps.isEmpty())
        return DrawingUndoAction{};
    Op op = redoOps.takeLast();
    const DrawingUndoAction a = op.type == Op::Delete ? dhRemove(op.before) : dhUpsert(op.after);
    undoOps.append(std::move(op));
    return a;
}

QList<DrawingUndoAction> DrawingHistory::undoStep() {
    QList<DrawingUndoAction> out;
    if (undoOps.isEmpty())
        return out;
    // Read before undo() takes the op off the list. With groups 0, 3, 3 on the list, the first
    // call returns two actions and the next call one.
    const int64_t g = undoOps.last().group;
    out.append(undo());
    while (g != 0 && !undoOps.isEmpty() && undoOps.last().group == g)
        out.append(undo());
    return out;
}

QList<DrawingUndoAction> DrawingHistory::redoStep() {
    QList<DrawingUndoAction> out;
    if (redoOps.isEmpty())
        return out;
    const int64_t g = redoOps.last().group;
    // Undo pushed the step's newest op first, so its oldest is now last: A then B, undone as B, A,
    // is redone as A, B.
    out.append(redo());
    while (g != 0 && !redoOps.isEmpty() && redoOps.last().group == g)
        out.append(redo());
    return out;
}

void DrawingHistory::clear() {
    undoOps.clear();
    redoOps.clear();
}

QString DrawingHistory::nextStepSymbol(bool redo) const {
    const QList<Op>& list = redo ? redoOps : undoOps;
    if (list.isEmpty())
        return QString();
    const Op& op = list.last();
    return op.after.id >= 1 ? op.after.symbol : op.before.symbol;
}

} // namespace quorvane
