// The metrics of an off-screen paint device that only watches what a painter draws (texts, runs,
// clips): a 96-dpi, 32-bit surface of one pixel a device pixel, the size it is given. Every
// watching device answers alike, so a text laid out on one measures as on another.
#pragma once

#include <QPaintDevice>
#include <QSize>

namespace quorvane {

inline int plainDeviceMetric(QPaintDevice::PaintDeviceMetric m, QSize size) {
    switch (m) {
    case QPaintDevice::PdmWidth:
        return size.width();
    case QPaintDevice::PdmHeight:
        return size.height();
    case QPaintDevice::PdmWidthMM:
        return size.width() * 254 / 960;
    case QPaintDevice::PdmHeightMM:
        return size.height() * 254 / 960;
    case QPaintDevice::PdmNumColors:
        return 0x7fffffff;
    case QPaintDevice::PdmDepth:
        return 32;
    case QPaintDevice::PdmDpiX:
    case QPaintDevice::PdmDpiY:
    case QPaintDevice::PdmPhysicalDpiX:
    case QPaintDevice::PdmPhysicalDpiY:
        return 96;
    case QPaintDevice::PdmDevicePixelRatio:
        return 1;
    case QPaintDevice::PdmDevicePixelRatioScaled:
        return int(QPaintDevice::devicePixelRatioFScale());
    default:
        break;
    }
    return 0;
}

} // namespace quorvane
