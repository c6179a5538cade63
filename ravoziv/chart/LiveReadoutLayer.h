// The live readouts as a layer, drawn fresh over the frame whenever the price, the clock or the
// pointer moves: the header's live price and countdown, the last price's line and its pill (with
// the visible profile's point of control), the time axis's labels, the crosshair with its bar
// card, a crosshair linked from another chart, and the way back to the newest bars. The header,
// the price line, the time labels and the crosshair are parts a kept frame leaves in place while
// their keys hold.
#pragma once

#include "chart/ChartCrosshair.h"
#include "chart/ChartHeaderReadout.h"
#include "chart/ChartLayer.h"

#include "render/canvas/SkRefCnt.h"

#include <QList>
#include <QPair>
#include <QRectF>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class SkTextBlob;

namespace quorvane {

class ChartShapedText;
class FrameDamage;

class LiveReadoutLayer final : public ChartLayer {
public:
    // What the chart hands the readouts for a frame besides the view.
    struct Inputs {
        ChartHeaderInputs header;
        // The crosshair while the pointer is in the plot (pointerX < 0 otherwise); the layer
        // fills its mapper and the time labels it covers.
        ChartCrosshairInputs crosshair;
        double lastTradePrice = 0; // 0 before the first print: the last bar's close stands in
        double pocPrice = 0;       // the visible profile's point of control; 0 none
        int64_t tfDurationMs = 0;
        bool datesHidden = false;   // the time labels show the time of day only
        double linkedFraction = -1; // a linked chart's crosshair across the plot; < 0 none
        bool linkedAtTime = false;  // a linked chart's crosshair at a time, at `linkedX`
        float linkedX = 0;
        // The text cache the chart's passes share.
        ChartShapedText* text = nullptr;
    };

    // The least room between two time labels on the axis, in logical pixels.
    static constexpr float kTimeLabelGap = 8.0f;
    // The band above the widget's bottom that holds the time labels (their baseline 9 above it).
    static constexpr float kTimeLabelBand = 24.0f;

    LiveReadoutLayer();
    ~LiveReadoutLayer() override;

    ChartPass pass() const override { return ChartPass::DynamicOverlay; }
    uint64_t contentKey(const ChartLayerView& view) const override;
    void paint(SkCanvas* canvas, const ChartLayerView& view) override;
    // The crosshair's card is kept at the device ratio: a picture at another scale makes it anew.
    void dropCache() override { m_crosshair.dropCache(); }

    void setInputs(const Inputs& inputs) { m_in = inputs; }

    // The parts of the readouts that draw the same pixels while their key holds, in the order
    // they are drawn: the header's readout, the last price's line and pill, the point of
    // control's pill with the time labels, and the crosshair (0 for a part not drawn), for the inputs set and `view`. A frame kept over
    // its snapshot declares them before the snapshot goes back and hands the layer its record to
    // draw them through. They follow the parts of the layer list's layers drawn before them.
    static constexpr int kHeaderPart = 5, kPriceLinePart = 6, kTimeLabelsPart = 7, kCrosshairPart = 8;
    // Where each of them draws, in logical pixels, as known before it draws: boxes that hold
    // every pixel it paints (no box: it may draw anywhere).
    struct PartReach {
        QRectF boxes[2];
        int count = 0;
    };
    std::array<uint64_t, 4> partKeys(const ChartLayerView& view, std::array<PartReach, 4>* reaches = nullptr);
    void setFrameParts(FrameDamage* parts) { m_parts = parts; }

    // What the last paint laid out: each time label's left and right, left to right, and the
    // button back to the newest bars (empty when not shown).
    const QList<QPair<float, float>>& timeLabelSpans() const { return m_timeLabelSpans; }
    const QRectF& liveEdgeRect() const { return m_liveEdgeRect; }
    // How many times the header's texts were composed.
    uint64_t headerCompositions() const { return m_header.compositions(); }

private:
    // The time labels as laid out for the bars, the place and the clock they were laid out for:
    // a live print changes none of them, so they are written and shaped again only when the
    // view, the bars' times, the language or the display clock change.
    struct TimeLabel {
        sk_sp<SkTextBlob> blob;
        float x = 0;
    };
    void layOutTimeLabels(const ChartLayerView& view);
    // The crosshair's inputs for the frame, with the mapper and the labels it covers.
    ChartCrosshairInputs crosshairInputs(const ChartLayerView& view) const;
    void drawPart(SkCanvas* canvas, int part, uint64_t key, const std::function<void(SkCanvas*)>& draw);

    Inputs m_in;
    // The last price's line and pills as drawn for the inputs and `view`: what its part's key
    // folds and what it draws.
    struct PriceLine;
    PriceLine priceLine(const ChartLayerView& view) const;
    void drawPriceLine(SkCanvas* canvas, const ChartLayerView& view, const PriceLine& line);
    void drawPill(SkCanvas* canvas, const ChartLayerView& view, const PriceLine& line, int pill);
    // A pill's width: the axis's 64 pixels, or the price's digits and their margins.
    float pillWidth(const ChartLayerView& view, double price) const;

    ChartHeaderReadout m_header; // keeps its texts while what they show holds
    ChartCrosshair m_crosshair;  // the lines, pills and the bar card it keeps as an image
    QList<QPair<float, float>> m_timeLabelSpans;
    std::vector<TimeLabel> m_timeLabels;
    uint64_t m_timeLabelsKey = 0;
    QRectF m_liveEdgeRect;
    FrameDamage* m_parts = nullptr;
};

} // namespace quorvane
