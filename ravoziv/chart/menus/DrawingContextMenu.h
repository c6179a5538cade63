// The menu of one drawing: its alert, its editors, the right extension of lines and arrows, width
// and dash, style presets and the style of new drawings, and deletion. On a drawing that is part
// of a selection of two or more, style and delete act on the whole selection and say how many
// drawings they touch. Every change leaves as a request; only the presets are written here.
#pragma once

#include <memory>

class QMenu;

namespace quorvane {

class ChartParts;
struct LevelObject;

class DrawingContextMenu {
public:
    // The menu with every entry's effect connected; the caller owns it. Group mode and its
    // count are fixed here.
    static std::unique_ptr<QMenu> build(ChartParts& chart, const LevelObject& obj);
};

} // namespace quorvane
