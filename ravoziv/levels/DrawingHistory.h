// The undo and redo lists of drawing changes of one window. Each recorded change holds the
// drawing before and after it; changes recorded while a step group is current form one step, so
// one undo reverses a whole batch. The history only records and replays: the caller applies the
// actions it returns to the levels store.
#pragma once

#include "market/LevelObject.h"

#include <QList>
#include <QString>

#include <cstdint>

namespace quorvane {

struct DrawingUndoAction {
    enum Kind : int32_t { NoAction = 0, Upsert = 1, Remove = 2 };
    int32_t kind = NoAction;
    LevelObject level; // Upsert: the full state to write, id included
    int64_t removeId = 0;
    QString symbol; // of the level concerned; empty for NoAction
};

class DrawingHistory {
public:
    struct Op {
        enum Type : int32_t { Create = 0, Edit = 1, Delete = 2 };
        int32_t type = Create;
        LevelObject before, after;
        int64_t group = 0; // 0: a step of its own
    };

    // Each is ignored unless the stored level (after for an edit) has an id above 0; each cuts
    // off the redo tail.
    void recordCreate(const LevelObject& level);
    void recordEdit(const LevelObject& before, const LevelObject& after);
    void recordDelete(const LevelObject& level);
    // One op; NoAction on an empty list.
    DrawingUndoAction undo();
    DrawingUndoAction redo();
    // One whole step (one op, or every consecutive op of one group), newest op first.
    QList<DrawingUndoAction> undoStep();
    QList<DrawingUndoAction> redoStep();
    // Empties both lists; the group counter is kept.
    void clear();

    // A batch: take a new group number and make it current; then back to 0.
    void openGroup() { currentGroup = ++groupSeq; }
    void closeGroup() { currentGroup = 0; }

    const QList<Op>& undoList() const { return undoOps; }
    const QList<Op>& redoList() const { return redoOps; }
    // The symbol of the step an undo (redo) would apply: the after state's when it has an id,
    // else the before state's; empty when there is nothing to do.
    QString nextStepSymbol(bool redo) const;

    QList<Op> undoOps, redoOps; // oldest first
    int64_t groupSeq = 0;
    int64_t currentGroup = 0;

private:
    void append(Op op);
};

} // namespace quorvane
