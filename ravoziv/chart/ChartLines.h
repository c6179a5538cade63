// Long axis-parallel lines drawn so that Qt keeps them on the painting thread: solid one-pixel
// horizontal lines as the rectangle they cover, longer ones and dashed ones in pieces of whole
// dash periods. The pixels are those of one drawLine call.
#pragma once

class SkCanvas;
class SkPaint;

namespace quorvane {

// `period`: the dash pattern's length in logical pixels, 0 for a solid line.
void chartVerticalLine(SkCanvas* canvas, float x, float y0, float y1, const SkPaint& paint, float period = 0);
void chartHorizontalLine(SkCanvas* canvas, float x0, float x1, float y, const SkPaint& paint, float period = 0);

} // namespace quorvane
