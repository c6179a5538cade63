// An OpenGL widget placed over a Skia-painted view: each frame wraps the widget's
// framebuffer in a GPU surface and asks the owner to draw into it. Software renderers and
// every set-up failure send the owner back to CPU raster; a GL context destroyed under the
// widget (a dock re-parented or closed) is survived by building a new GPU context.
#pragma once

#include <QOpenGLWidget>
#include <QString>

#include "render/canvas/GrDirectContext.h"
#include "render/canvas/SkRefCnt.h"

namespace quorvane {

class SkiaGlCanvasOwner;

// The GL procedure lookup handed to the GPU context: the current Qt GL context's, or null
// when none is current. `ctx` is ignored.
GrGLFuncPtr qtGlGetProc(void* ctx, const char name[]);

class SkiaGlCanvas : public QOpenGLWidget {
    Q_OBJECT
public:
    SkiaGlCanvas(SkiaGlCanvasOwner* owner, QWidget* parent);
    ~SkiaGlCanvas() override;

    // 0 leaves the default; applied at once to a live context, else when one is made.
    void setGrResourceCacheLimitBytes(quint64 bytes);
    static sk_sp<GrDirectContext> makeGaneshGlForCurrentContext();
    static bool isSoftwareGlRenderer(const QString& renderer);

    bool gpuReady() const { return m_gpuReady; }
    // At least one frame was flushed; owners check it from their first-frame watchdog.
    bool presented() const { return m_presented; }
    QString renderer() const { return m_renderer; }
    GrDirectContext* grContext() const { return m_grContext.get(); }
    quint64 cacheLimitBytes() const { return m_cacheLimitBytes; }

    // Test seam: lets a software renderer (the only GL under a virtual display) through.
    static void setAdmitSoftwareRendererForTest(bool admit);

public slots:
    void releaseGrOnContextTeardown();

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    SkiaGlCanvasOwner* m_owner;
    sk_sp<GrDirectContext> m_grContext;
    quint64 m_cacheLimitBytes = 0;
    bool m_gpuReady = false;
    bool m_presented = false;
    QString m_renderer;
};

} // namespace quorvane
