// See ShownPicture.h.
#include "ShownPicture.h"

#include <QPixmap>
#include <QTest>
#include <QWidget>

#include "chart/ChartParts.h"
#include "orderflow/LadderWidget.h"

namespace quorvane::testkit {

namespace {

// Hidden charts and ladders never hold up the picture. The window itself is not examined, as
// findChildren returns descendants only.
bool panelsSettled(const QWidget& window) {
    for (QWidget* widget : window.findChildren<QWidget*>())
        if (const ChartParts* chart = chartPartsIn(widget); chart && widget->isVisible() && !chart->resizeSettled())
            return false;
    for (const LadderWidget* ladder : window.findChildren<LadderWidget*>())
        if (ladder->isVisible() && !ladder->resizeSettled())
            return false;
    return true;
}

} // namespace

// Events are processed during the wait, so pending resizes can finish. A null image means boundMs
// ran out first.
QImage shownPicture(QWidget& window, int boundMs) {
    if (!QTest::qWaitFor([&] { return panelsSettled(window); }, boundMs))
        return {};
    return window.grab().toImage();
}

} // namespace quorvane::testkit
