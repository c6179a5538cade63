// The dialog and tool-window render: a window chosen by name, shown alone and judged by its
// pixels (not a white sheet, not an empty background).
#pragma once

#include <QColor>
#include <QStringList>

class QImage;

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

struct DialogShotMeasures {
    double white = 1.0;         // share of pixels with red, green and blue all at least 231
    double nonBackground = 0.0; // share differing from (10, 10, 13) by at least 9 in a channel
};

// An empty picture measures white 1 and non-background 0; the background is (10, 10, 13) unless
// a run names the one its window paints.
DialogShotMeasures measureDialogShot(const QImage& image, QRgb background = qRgb(10, 10, 13));
// The names QUORVANE_DIALOGSHOT_NAME knows.
QStringList dialogShotNames();

// QUORVANE_DIALOGSHOT: the value is the picture path, QUORVANE_DIALOGSHOT_NAME the window (a
// comma-separated list shoots each beside the path), QUORVANE_DIALOGSHOT_SIZE "WxH" its size.
// Exit 0 when every picture passes, else 1.
int runDialogShot(const SelfTestRun& run);

} // namespace quorvane::switches
