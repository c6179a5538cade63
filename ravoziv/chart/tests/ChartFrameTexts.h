// The texts a frame of the chart lays out, heard through the canvas's text sink: a test reads
// what the trader is told without comparing fonts.
#pragma once

#include "CanvasTexts.h"
#include "chart/ChartScene.h"

#include <QStringList>

namespace quorvane::charttest {

inline QStringList textsOfAFrame(ChartScene& scene) {
    const testkit::CanvasTexts texts;
    scene.renderSceneToImage();
    return texts.heard();
}

} // namespace quorvane::charttest
