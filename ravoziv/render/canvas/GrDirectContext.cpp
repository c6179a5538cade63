/*
 * Builds canvas surfaces that Qt paints into OpenGL framebuffers, tied to a context object that
 * remembers which GL context it was made for. An assembled table of GL entry points goes into that
 * object, and the object then goes into the surface factories, which refuse to work unless its GL
 * context is current. Flushing has the same condition, and abandoning the object ends both for
 * good.
 */
#include "render/canvas/GrDirectContext.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLPaintDevice>
#include <QPainter>

#include "render/canvas/SkCanvas.h"

namespace {

constexpr GrGLenum kFramebuffer = 0x8D40;

// Paints into a framebuffer through Qt's GL paint engine; the framebuffer is either its
// own (RenderTarget) or one it was handed (a widget's default framebuffer).
class GlSurface final : public SkSurface {
public:
    GlSurface(const SkImageInfo& info, GrDirectContext* context, GrGLuint fbo,
              std::unique_ptr<QOpenGLFramebufferObject> owned)
        : SkSurface(info, context), m_fbo(fbo), m_owned(std::move(owned)),
          m_device(QSize(info.width(), info.height())) {}
    // Painting must end here, because m_device is destroyed before the base class destructor runs
    // and an active painter would be left on a dead device.
    ~GlSurface() override { endPainting(); }

    sk_sp<SkImage> makeImageSnapshot() override {
        QOpenGLContext* gl = QOpenGLContext::currentContext();
        if (!gl || (m_context && m_context->abandoned()))
            return nullptr;
        if (m_canvas && m_canvas->qpainter()) { // brings the paint engine's pending state to GL
            m_canvas->qpainter()->beginNativePainting();
            m_canvas->qpainter()->endNativePainting();
        }
        gl->functions()->glFinish();
        // Only an owned framebuffer can be read back, flipped so that the top row comes first; a
        // wrapped one yields null.
        if (m_owned)
            return SkImage::adopt(m_owned->toImage(true));
        return nullptr;
    }

protected:
    QPaintDevice* paintDevice() override { return &m_device; }
    void beforePainting() override {
        // QOpenGLPaintDevice binds no framebuffer itself, so without this the painting would land
        // in whichever one was bound last.
        if (QOpenGLContext* gl = QOpenGLContext::currentContext())
            gl->functions()->glBindFramebuffer(kFramebuffer, m_fbo);
    }

private:
    GrGLuint m_fbo;
    std::unique_ptr<QOpenGLFramebufferObject> m_owned;
    // Declared after m_owned so that it is destroyed before the framebuffer it paints into.
    QOpenGLPaintDevice m_device;
};

// The comparison matters as well as the null checks: with two GL contexts, one made for the first
// is refused while the second is current.
bool usable(GrDirectContext* context) {
    return context && !context->abandoned() && QOpenGLContext::currentContext() &&
           QOpenGLContext::currentContext() == context->glContext();
}

} // namespace

struct GrDirectContextsAccess {
    static sk_sp<GrDirectContext> make(sk_sp<const GrGLInterface> interface, QOpenGLContext* gl) {
        sk_sp<GrDirectContext> context(new GrDirectContext());
        context->m_interface = std::move(interface);
        // A plain pointer that is not owned; it serves to compare against the current context.
        context->m_glContext = gl;
        return context;
    }
};

sk_sp<const GrGLInterface> GrGLMakeAssembledInterface(void* ctx, GrGLGetProc get) {
    if (!get)
        return nullptr;
    sk_sp<GrGLInterface> gl(new GrGLInterface());
    gl->fGetString = reinterpret_cast<GrGLInterface::GetStringFn>(get(ctx, "glGetString"));
    gl->fFlush = reinterpret_cast<GrGLInterface::VoidFn>(get(ctx, "glFlush"));
    gl->fFinish = reinterpret_cast<GrGLInterface::VoidFn>(get(ctx, "glFinish"));
    gl->fBindFramebuffer = reinterpret_cast<GrGLInterface::BindFramebufferFn>(get(ctx, "glBindFramebuffer"));
    // One missing entry point rejects the whole table, so fFlush and fFinish can later be called
    // without a null check.
    if (!gl->fGetString || !gl->fFlush || !gl->fFinish || !gl->fBindFramebuffer)
        return nullptr;
    return gl;
}

sk_sp<GrDirectContext> GrDirectContexts::MakeGL(sk_sp<const GrGLInterface> interface) {
    QOpenGLContext* gl = QOpenGLContext::currentContext();
    if (!interface || !gl)
        return nullptr;
    return GrDirectContextsAccess::make(std::move(interface), gl);
}

GrDirectContext::~GrDirectContext() = default;

void GrDirectContext::resetContext(uint32_t) { ++m_resets; }

void GrDirectContext::flushAndSubmit(GrSyncCpu sync) {
    // GL calls act on whichever context is current, so flushing under another one would reach the
    // wrong work.
    if (m_abandoned || !m_interface || QOpenGLContext::currentContext() != m_glContext)
        return;
    if (sync == GrSyncCpu::kYes)
        m_interface->fFinish();
    else
        m_interface->fFlush();
}

void GrDirectContext::flushAndSubmit(SkSurface* surface, GrSyncCpu sync) {
    // Painting ends before the flush so that what the painter still holds is included; this
    // happens even if the flush itself is then skipped.
    if (surface)
        surface->endPainting();
    flushAndSubmit(sync);
}

void GrDirectContext::abandonContext() {
    // Nothing sets this back to false, so surfaces can no longer be made from this context.
    m_abandoned = true;
    m_interface.reset();
}

void GrDirectContext::releaseResourcesAndAbandonContext() { abandonContext(); }

GrBackendRenderTarget GrBackendRenderTargets::MakeGL(int width, int height, int sampleCnt, int stencilBits,
                                                     const GrGLFramebufferInfo& info) {
    return GrBackendRenderTarget(width, height, sampleCnt, stencilBits, info);
}

sk_sp<SkSurface> SkSurfaces::RenderTarget(GrDirectContext* context, skgpu::Budgeted, const SkImageInfo& info,
                                          int sampleCount, GrSurfaceOrigin, const SkSurfaceProps*) {
    if (!usable(context) || info.isEmpty())
        return nullptr;
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    // A negative count becomes 0, which means no multisampling: -1 gives 0, 4 stays 4.
    format.setSamples(std::max(0, sampleCount));
    auto fbo = std::make_unique<QOpenGLFramebufferObject>(QSize(info.width(), info.height()), format);
    if (!fbo->isValid())
        return nullptr;
    // Read before the call, since arguments have no fixed evaluation order and fbo could already
    // be moved from.
    const GrGLuint id = fbo->handle();
    return sk_sp<SkSurface>(new GlSurface(info, context, id, std::move(fbo)));
}

sk_sp<SkSurface> SkSurfaces::WrapBackendRenderTarget(GrDirectContext* context, const GrBackendRenderTarget& target,
                                                     GrSurfaceOrigin, SkColorType colorType, const SkColorSpace*,
                                                     const SkSurfaceProps*) {
    if (!usable(context) || !target.isValid())
        return nullptr;
    const SkImageInfo info = SkImageInfo::Make(target.width(), target.height(), colorType, kPremul_SkAlphaType);
    // Passing no owned framebuffer leaves its lifetime with the caller, who must keep it alive
    // while the surface paints.
    return sk_sp<SkSurface>(new GlSurface(info, context, target.glFramebufferInfo().fFBOID, nullptr));
}
