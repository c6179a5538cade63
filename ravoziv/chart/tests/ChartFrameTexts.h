// The texts a frame of the chart lays out, heard through the canvas's text sink: a test reads
// what the trader is told without comparing fonts.
#pragma once

#include "chart/ChartScene.h"
#include "render/canvas/SkTextBlob.h"
#include "render/canvas/skia_text.h"

#include <QString>
#include <QStringList>

#include <mutex>

namespace quorvane::charttest {

namespace framedetail {
inline std::mutex& laidTextsLock() {
    static std::mutex lock;
    return lock;
}
inline QStringList& laidTexts() {
    static QStringList texts;
    return texts;
}
inline void keepLaidText(const char* text, size_t length) {
    std::lock_guard guard(laidTextsLock());
    laidTexts().append(QString::fromUtf8(text, qsizetype(length)));
}
} // namespace framedetail

inline QStringList textsOfAFrame(ChartScene& scene) {
    {
        std::lock_guard guard(framedetail::laidTextsLock());
        framedetail::laidTexts().clear();
    }
    skia_text_probe::clearBlobCache(); // a text laid before comes from the cache unheard
    SkSetTextSink(&framedetail::keepLaidText);
    scene.renderSceneToImage();
    SkSetTextSink(nullptr);
    std::lock_guard guard(framedetail::laidTextsLock());
    return framedetail::laidTexts();
}

} // namespace quorvane::charttest
