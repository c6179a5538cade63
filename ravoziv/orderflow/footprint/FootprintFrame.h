// What one footprint paint computes and shares between the plot, the panels and the hover:
// the visible bars, the forming rows, the layout and the per-bar figures.
#pragma once

#include "orderflow/footprint/FootprintVapRow.h"
#include "quorvane_engine.h"

#include <QByteArray>

#include <span>
#include <vector>

class SkCanvas;
class SkFont;

namespace quorvane {

struct FootprintFrame {
    struct Visible {
        size_t index = 0;
        int64_t time = 0; // seconds
        double high = 0, low = 0, close = 0;
    };
    float W = 0, H = 0;
    int p = 2;
    double tick = 0;
    std::span<const QuorvaneFootprintV2Bar> bars;
    qint64 first = 0;
    std::vector<Visible> visible;
    std::vector<FootprintV2VapRowView> forming;
    bool formingBuilt = false;
    double range = 0;
    float priceTop = 0, plotHeight = 0, step = 0, cellW = 0, plotRight = 0, plotBottom = 0;
    std::vector<double> barDelta, barVolume, finishDelta;

    float y(double price) const {
        return 28 + static_cast<float>((static_cast<double>(priceTop) - price) / range) * plotHeight;
    }
    // The rows of a workspace bar: the forming rows for the last bar once built.
    std::vector<FootprintV2VapRowView> rowsOf(size_t workspaceIndex) const;
};

SkFont fpMono(float size, bool bold = false);
void fpText(SkCanvas* c, const QByteArray& text, float x, float y, const SkFont& font, uint32_t colour);
void fpTextRight(SkCanvas* c, const QByteArray& text, float right, float y, const SkFont& font, uint32_t colour);
void fpRect(SkCanvas* c, float l, float t, float r, float b, uint32_t colour);
void fpLine(SkCanvas* c, float x0, float y0, float x1, float y1, uint32_t colour, float width);
// A whole count with its sign ("+12", "0", "-3"); past any integer, the figure guard's compact form.
QByteArray fpSigned(double v);

} // namespace quorvane
