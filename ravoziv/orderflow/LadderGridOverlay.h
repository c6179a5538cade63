// What the ladder draws over the blitted grid layer on every frame: the row separators (not
// across the columns whose bars read as one profile), the dividers the columns ask for and
// the core's right edge, the two lines of the inside market, the depth-flow marks beside the
// bid and ask sizes, and the veil that dims a book which stopped changing.
#pragma once

#include <cstdint>

class SkCanvas;

namespace quorvane {

class LadderFrameKeep;
class LadderColumnList;
struct LadderFrameView;

class LadderGridOverlay {
public:
    // `columns` laid out for the frame; `hasBook` is false before the first book.
    static void paint(SkCanvas* canvas, const LadderFrameView& view, const LadderColumnList& columns, bool hasBook);
    // The same in two passes: the separators and dividers, drawn from the layout alone, and
    // what the book changes (the inside market, the flow marks, the veil). Drawn as a kept part
    // of a cut frame (`keep`), the lines keep to the cut: the separators that reach it, and the
    // dividers over its rows alone.
    static void paintLines(SkCanvas* canvas, const LadderFrameView& view, const LadderColumnList& columns,
                           const LadderFrameKeep* keep = nullptr);
    static void paintLive(SkCanvas* canvas, const LadderFrameView& view, const LadderColumnList& columns, bool hasBook);
    // What paintLive's pixels are drawn from beyond the layout, as a hash: the inside market's
    // rows, the veil's alpha and the flow marks that show.
    static uint64_t liveKey(const LadderFrameView& view, bool hasBook);
    // The first moment after the view's time at which the stale veil deepens or a depth-flow
    // mark (here or in the side column) comes or goes by age alone; INT64_MAX when none does.
    static int64_t nextChangeMs(const LadderFrameView& view, bool hasBook);

private:
    // The inside market's two lines and the depth-flow marks between the order areas' edges.
    static void paintMarket(SkCanvas* canvas, const LadderFrameView& view, float bidX, float askRight,
                            const LadderColumnList& columns);
};

} // namespace quorvane
