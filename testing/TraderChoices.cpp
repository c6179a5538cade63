// See TraderChoices.h.
#include "TraderChoices.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QMouseEvent>

#include "chart/ChartCanvasV3.h"
#include "chart/ChartCanvasV3Scene.h"
#include "chart/ChartCanvasV3Studies.h"
#include "chart/ChartCanvasV3View.h"
#include "preferences/SettingsDialog.h"
#include "studies/Study.h"
#include "studies/StudyManager.h"

namespace quorvane::testkit {

void chooseRestoreLastLayout(QWidget* window) {
    SettingsDialog dialog(window);
    dialog.showTab(QStringLiteral("General"));
    auto* layout = dialog.findChild<QComboBox*>(QStringLiteral("prefOpeningLayout"));
    if (!layout)
        return;
    const int restoreLast = layout->findData(QString());
    layout->setCurrentIndex(restoreLast >= 0 ? restoreLast : 0);
    dialog.onAccept();
}

namespace {

void pointerEvent(ChartCanvasV3& chart, QEvent::Type type, QPointF at) {
    const bool press = type == QEvent::MouseButtonPress;
    QMouseEvent event(type, at, chart.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      press ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&chart, &event);
}

} // namespace

bool removeStudyWithItsLegendCross(ChartCanvasV3& chart, const QString& typeId) {
    const studies::StudyManager* manager = chart.studies().studyManager();
    if (!manager)
        return false;
    uint64_t id = 0;
    for (const studies::StudyInstance& inst : manager->instances)
        if (inst.study && typeId == QLatin1String(inst.study->typeId()))
            id = inst.id;
    if (id == 0)
        return false;
    chart.scene().prepareFrame();
    chart.scene().renderSceneToImage();
    const ChartCanvasV3::View& view = chart.view();
    // The rows stand right of the Trend Architect table where it leaves them room, else at the
    // plot's left edge; their buttons show only while the pointer is on the plot's left part.
    const QRectF table = chart.studies().trendPanelRect();
    float x = view.plotLeft + 12;
    if (!table.isEmpty() && table.right() + 14 < view.plotLeft + 0.6f * view.plotWidth)
        x = float(table.right()) + 14;
    for (float y = view.plotTop + 4; y < view.plotTop + view.plotHeight; y += 4) {
        pointerEvent(chart, QEvent::MouseMove, QPointF(x, y));
        chart.scene().prepareFrame();
        chart.scene().renderSceneToImage();
        for (const StudyLegendHit& hit : chart.studies().legendHits()) {
            if (hit.id != id)
                continue;
            const QPointF cross((hit.closeL + hit.closeR) / 2, (hit.top + hit.bottom) / 2);
            pointerEvent(chart, QEvent::MouseButtonPress, cross);
            pointerEvent(chart, QEvent::MouseButtonRelease, cross);
            return chart.studies().studyManager()->find(id) == nullptr;
        }
    }
    return false;
}

} // namespace quorvane::testkit
