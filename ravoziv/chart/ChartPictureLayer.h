// The chart layer's row: the recorded picture of the price series (with what is recorded under and
// over it) drawn in the transform from the price range it was recorded at to the one shown, from
// its raster or its picture, or the moving view's picture while a gesture moves the view. Its
// menu holds the switch of the fill recorded under the closes.
#pragma once

#include "chart/ChartLayer.h"

#include <cstdint>

class SkImage;
class SkPicture;

namespace quorvane {

class ChartPictureLayer final : public ChartLayer {
public:
    // Where the recording is kept (the frame's caches record it, raster it and keep the moving
    // view's picture) and the switch of the area fill it records.
    class Source {
    public:
        virtual ~Source() = default;
        virtual void rasterize() = 0;
        virtual const SkImage* image() const = 0;
        // Draws the raster with its top left at the canvas's origin, stretched by the canvas's
        // transform (a positive scale and a move), sampling the nearest pixel: what a settling
        // price range shows between the layer's recordings.
        virtual void drawImageStretched(SkCanvas* canvas) = 0;
        virtual const SkPicture* picture() = 0;
        virtual void drawMoving(SkCanvas* canvas) = 0;
        virtual bool areaFillOn() const = 0;
        virtual void setAreaFill(bool on) = 0;
    };
    // How the frame being composed draws the recording.
    struct Inputs {
        bool recorded = false;
        uint64_t recordedKey = 0; // what the recording was made from
        double shiftY = 0, scaleY = 1;
        bool motion = false, useImage = false;
        float rasterScale = 1; // the raster's device pixels per logical pixel
    };

    explicit ChartPictureLayer(Source& source) : m_source(source) {}

    ChartPass pass() const override { return ChartPass::ChartLayer; }
    bool cacheValid(const ChartLayerView& view) const override;
    uint64_t contentKey(const ChartLayerView& view) const override;
    void paint(SkCanvas* canvas, const ChartLayerView& view) override;
    std::vector<ChartLayerMenuEntry> menuEntries(const ChartLayerView& view, float x, float y) const override;

    void setInputs(const Inputs& inputs) { m_in = inputs; }
    const Inputs& inputs() const { return m_in; }

private:
    Source& m_source;
    Inputs m_in;
};

} // namespace quorvane
