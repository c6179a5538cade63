// A drawing target with its canvas: CPU raster over a QImage, or a GL framebuffer painted
// through Qt's GL paint engine. Snapshots are deep copies.
#pragma once

#include <memory>

#include "render/canvas/SkImage.h"
#include "render/canvas/SkImageInfo.h"

class SkCanvas;
class GrDirectContext;
class GrBackendRenderTarget;
class QPaintDevice;

enum GrSurfaceOrigin : int { kTopLeft_GrSurfaceOrigin, kBottomLeft_GrSurfaceOrigin };

namespace skgpu {
enum class Budgeted : bool { kNo = false, kYes = true };
enum class Protected : bool { kNo = false, kYes = true };
} // namespace skgpu

class SkSurfaceProps {
public:
    SkSurfaceProps() = default;
};

class SkSurface : public SkRefCnt {
public:
    ~SkSurface() override;

    int width() const { return m_info.width(); }
    int height() const { return m_info.height(); }
    SkImageInfo imageInfo() const { return m_info; }
    // The canvas lives as long as the surface.
    SkCanvas* getCanvas();
    // The pixels drawn so far, copied: later drawing does not change the image.
    virtual sk_sp<SkImage> makeImageSnapshot() = 0;
    // The same, drawn into the buffer of `previous` (an earlier snapshot about to be dropped)
    // when it fits and nothing else holds it.
    virtual sk_sp<SkImage> makeImageSnapshotReusing(sk_sp<SkImage> previous) { return makeImageSnapshot(); }
    GrDirectContext* recordingContext() const { return m_context; }

    // Ends painting so every draw has reached the target (before a GPU submit).
    void endPainting();

protected:
    SkSurface(const SkImageInfo& info, GrDirectContext* context);
    virtual QPaintDevice* paintDevice() = 0;
    virtual void beforePainting() {}

    SkImageInfo m_info;
    GrDirectContext* m_context = nullptr;
    std::unique_ptr<SkCanvas> m_canvas;
};

namespace SkSurfaces {
// A CPU raster surface cleared to transparent; null for an empty or unsupported format.
sk_sp<SkSurface> Raster(const SkImageInfo& info, size_t rowBytes = 0, const SkSurfaceProps* props = nullptr);
// Raster surface over pixels the caller owns (premultiplied N32 or RGBA), drawn in place.
sk_sp<SkSurface> WrapPixels(const SkImageInfo& info, void* pixels, size_t rowBytes,
                            const SkSurfaceProps* props = nullptr);
// A GL surface of its own framebuffer; null without a live context or on allocation failure.
sk_sp<SkSurface> RenderTarget(GrDirectContext* context, skgpu::Budgeted budgeted, const SkImageInfo& info,
                              int sampleCount = 0, GrSurfaceOrigin origin = kBottomLeft_GrSurfaceOrigin,
                              const SkSurfaceProps* props = nullptr);
// A GL surface over an existing framebuffer (a GL widget's default one); null when the
// target or context is unusable.
sk_sp<SkSurface> WrapBackendRenderTarget(GrDirectContext* context, const GrBackendRenderTarget& target,
                                         GrSurfaceOrigin origin, SkColorType colorType, const SkColorSpace* colorSpace,
                                         const SkSurfaceProps* props);
} // namespace SkSurfaces
