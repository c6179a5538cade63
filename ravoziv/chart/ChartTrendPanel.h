// The trend architect's readings as a compact table in the top left corner of the price pane.
#pragma once

#include "render/canvas/SkRect.h"
#include "render/canvas/SkRefCnt.h"

#include <cstddef>
#include <cstdint>

class SkCanvas;
class SkTypeface;

namespace quorvane {

struct ChartTheme;
namespace studies {
struct TrendArchitectPanel;
}

// Paints the panel inside the box (x, y, w, h) and returns the rectangle drawn; an empty
// rectangle at 0, and nothing drawn, without a canvas or for a record that is not valid.
// Below 1, maxShare is the most of the box's height the panel may take (over a chart, its
// corner), and the panel shows the rows that fit that height and the box's width, dropping the
// rest from the end; where not one row fits it is not drawn. Collapsed, only its title row is
// drawn.
SkRect drawTrendArchitectPanel(SkCanvas* canvas, const ChartTheme& theme, const sk_sp<SkTypeface>& typeface, float x,
                               float y, float w, float h, const studies::TrendArchitectPanel& panel,
                               float maxShare = 1.0f, bool collapsed = false);
// The rectangle drawTrendArchitectPanel would draw with the same arguments, drawing nothing.
SkRect trendArchitectPanelBox(const ChartTheme& theme, const sk_sp<SkTypeface>& typeface, float x, float y, float w,
                              float h, const studies::TrendArchitectPanel& panel, float maxShare = 1.0f,
                              bool collapsed = false);

// How many of the panel's rows were written (translated and formatted) for its layouts: a
// layout writes only the rows its room can hold (for tests and benchmarks).
uint64_t trendPanelRowsWritten();

// A key of the rows the panel shows (their words, figures and colours): two panels of one key are
// drawn with the same pixels in the same box. With `rows`, of its first `rows` rows alone: the
// key of what a collapsed panel shows (its title row), which its figures never move.
uint64_t trendArchitectPanelKey(const ChartTheme& theme, const studies::TrendArchitectPanel& panel,
                                size_t rows = SIZE_MAX);

// Where the chart puts the table: the room it was handed (as drawTrendArchitectPanel takes it)
// and the box it takes there; an empty box where it finds no place.
struct TrendTablePlace {
    float x = 0, y = 0, w = 0, h = 0, share = 1;
    bool folded = false;
    SkRect box = SkRect::MakeEmpty();
};

// A box the search for that place tried and how far down what it crossed reaches (-1 where it
// crossed nothing: the box the table takes). The same steps, met by the same things, lead to
// the same place.
struct TrendTablePlaceStep {
    SkRect box = SkRect::MakeEmpty();
    float below = -1;
};

} // namespace quorvane
