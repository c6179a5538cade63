// The GPU side of the canvas layer: a GL procedure table assembled from the current Qt GL
// context, a direct context that owns the GPU path's state for one GL context, and the
// description of a framebuffer to draw into. Drawing itself goes through Qt's GL paint
// engine; these types keep the set-up, flush and teardown steps the views are written to.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/canvas/SkRefCnt.h"
#include "render/canvas/SkSurface.h"

class QOpenGLContext;

using GrGLFuncPtr = void (*)();
using GrGLGetProc = GrGLFuncPtr (*)(void* ctx, const char name[]);
using GrGLenum = unsigned int;
using GrGLuint = unsigned int;

enum class GrSyncCpu : bool { kNo = false, kYes = true };
enum GrGLBackendState : uint32_t { kAll_GrBackendState = 0xffffffff };

struct GrGLInterface final : SkRefCnt {
    using GetStringFn = const unsigned char* (*)(GrGLenum);
    using VoidFn = void (*)();
    using BindFramebufferFn = void (*)(GrGLenum, GrGLuint);

    GetStringFn fGetString = nullptr;
    VoidFn fFlush = nullptr;
    VoidFn fFinish = nullptr;
    BindFramebufferFn fBindFramebuffer = nullptr;
};

// Null when any required GL entry point cannot be resolved.
sk_sp<const GrGLInterface> GrGLMakeAssembledInterface(void* ctx, GrGLGetProc get);

class GrDirectContext final : public SkRefCnt {
public:
    ~GrDirectContext() override;

    void setResourceCacheLimit(size_t bytes) { m_cacheLimit = bytes; }
    size_t getResourceCacheLimit() const { return m_cacheLimit; }
    // The GL state may have been changed behind the context's back; nothing is assumed.
    void resetContext(uint32_t state = kAll_GrBackendState);
    // Pushes drawn work to the GPU; with kYes waits until it has finished.
    void flushAndSubmit(GrSyncCpu sync = GrSyncCpu::kNo);
    void flushAndSubmit(SkSurface* surface, GrSyncCpu sync = GrSyncCpu::kNo);
    // Drops every GPU object without touching the GL context (which may be gone).
    void abandonContext();
    // Frees GPU objects while the GL context is still current, then abandons.
    void releaseResourcesAndAbandonContext();
    bool abandoned() const { return m_abandoned; }

    QOpenGLContext* glContext() const { return m_glContext; }
    const GrGLInterface* glInterface() const { return m_interface.get(); }
    uint32_t resetCount() const { return m_resets; }

private:
    friend struct GrDirectContextsAccess;
    GrDirectContext() = default;
    sk_sp<const GrGLInterface> m_interface;
    QOpenGLContext* m_glContext = nullptr;
    size_t m_cacheLimit = 256u * 1024u * 1024u;
    uint32_t m_resets = 0;
    bool m_abandoned = false;
};

namespace GrDirectContexts {
// A context for the GL context current on this thread; null without one or without an interface.
sk_sp<GrDirectContext> MakeGL(sk_sp<const GrGLInterface> interface);
} // namespace GrDirectContexts

struct GrGLFramebufferInfo {
    GrGLuint fFBOID = 0;
    GrGLenum fFormat = 0;
    skgpu::Protected fProtected = skgpu::Protected::kNo;
};

class GrBackendRenderTarget {
public:
    GrBackendRenderTarget() = default;
    GrBackendRenderTarget(int width, int height, int sampleCnt, int stencilBits, const GrGLFramebufferInfo& info)
        : m_width(width), m_height(height), m_samples(sampleCnt), m_stencil(stencilBits), m_info(info), m_valid(true) {}
    bool isValid() const { return m_valid && m_width > 0 && m_height > 0; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int sampleCnt() const { return m_samples; }
    int stencilBits() const { return m_stencil; }
    const GrGLFramebufferInfo& glFramebufferInfo() const { return m_info; }

private:
    int m_width = 0, m_height = 0, m_samples = 0, m_stencil = 0;
    GrGLFramebufferInfo m_info;
    bool m_valid = false;
};

namespace GrBackendRenderTargets {
GrBackendRenderTarget MakeGL(int width, int height, int sampleCnt, int stencilBits, const GrGLFramebufferInfo& info);
} // namespace GrBackendRenderTargets
