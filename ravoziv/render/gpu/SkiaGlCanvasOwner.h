// What a Skia-painted view gives the GL canvas it hosts: the whole scene on demand, and a
// way back to CPU raster when the GPU path cannot be used.
#pragma once

class SkCanvas;

namespace quorvane {

class SkiaGlCanvasOwner {
public:
    virtual ~SkiaGlCanvasOwner() = default;
    // Draws the whole scene in logical (device-independent) pixels.
    virtual void renderScene(SkCanvas* canvas) = 0;
    // The GPU path cannot be used: remove the GL canvas and repaint on the CPU.
    virtual void onGpuUnavailable() = 0;
};

} // namespace quorvane
