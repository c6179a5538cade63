// The undo and redo lists of drawing changes of one window. Changes recorded while a group is
// open form one step, so one undo reverses a whole batch.
#pragma once

#include "market/LevelObject.h"

#include <QList>
#include <QString>

#include <cstdint>

namespace quorvane {

struct DrawingUndoAction {
    enum Kind : int32_t { Restore = 1, Delete = 2 };
    int32_t kind = Restore;
    LevelObject object; // Restore: what is written back
    int64_t id = 0;     // Delete: what is removed
};

class DrawingHistory {
public:
    struct Op {
        enum Kind : int32_t { Create = 0, Edit = 1, Delete = 2 };
        int32_t kind = Create;
        LevelObject before, after;
        int64_t group = 0; // 0: a step of its own
    };

    void recordCreate(const LevelObject& obj); // ignored unless obj.id > 0
    void recordEdit(const LevelObject& before, const LevelObject& after);
    void recordDelete(const LevelObject& obj);
    // Pops one step (one op, or every consecutive op of one group) from the undo (redo) list,
    // moves it to the other list and returns the actions in popping order.
    QList<DrawingUndoAction> undoStep();
    QList<DrawingUndoAction> redoStep();
    void clear();

    // Groups: opening advances the counter and makes it current; closing sets it back to 0.
    void openGroup();
    void closeGroup();
    int64_t currentGroup() const { return m_currentGroup; }

    const QList<Op>& undoList() const { return m_undo; }
    const QList<Op>& redoList() const { return m_redo; }
    // The symbol of the step an undo (redo) would apply: the object after the change when it
    // has an id, else the object before; empty when there is nothing to do.
    QString nextStepSymbol(bool redo) const;

private:
    void append(Op op);
    QList<DrawingUndoAction> popStep(QList<Op>& from, QList<Op>& to, bool redo);

    QList<Op> m_undo, m_redo;
    int64_t m_groupCounter = 0;
    int64_t m_currentGroup = 0;
};

} // namespace quorvane
