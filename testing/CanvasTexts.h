// The texts the canvas lays out while a capture lives, for a test of what a canvas-painted view
// writes (a chart's legend, a ladder's header chips) without reading pixels as letters.
#pragma once

#include "render/canvas/SkTextBlob.h"
#include "render/canvas/skia_text.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <mutex>

namespace quorvane::testkit {

namespace canvastexts_detail {
inline std::mutex& lock() {
    static std::mutex m;
    return m;
}
inline QStringList& texts() {
    static QStringList all;
    return all;
}
inline void keep(const char* text, std::size_t length) { // the sink may be called from any thread
    const std::lock_guard guard(lock());
    texts().append(QString::fromUtf8(text, qsizetype(length)));
}
} // namespace canvastexts_detail

// Hears every text laid into glyphs from its making to its end. The sink hears a text when its
// glyphs are laid out, not when a text drawn before in this thread comes from the cache, so the
// calling thread's kept texts are dropped first and each text drawn from here on is heard.
class CanvasTexts {
public:
    CanvasTexts() {
        {
            const std::lock_guard guard(canvastexts_detail::lock());
            canvastexts_detail::texts().clear();
        }
        skia_text_probe::clearBlobCache();
        SkSetTextSink(&canvastexts_detail::keep);
    }
    ~CanvasTexts() { SkSetTextSink(nullptr); }
    CanvasTexts(const CanvasTexts&) = delete;
    CanvasTexts& operator=(const CanvasTexts&) = delete;

    QStringList heard() const {
        const std::lock_guard guard(canvastexts_detail::lock());
        return canvastexts_detail::texts();
    }
};

} // namespace quorvane::testkit
