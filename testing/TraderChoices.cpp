// See TraderChoices.h.
#include "TraderChoices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <DockManager.h>
#include <DockWidget.h>

#include "chart/ChartParts.h"
#include "chart/ChartScene.h"
#include "chart/ChartStudies.h"
#include "chart/ChartView.h"
#include "preferences/SettingsDialog.h"
#include "shell/ShellHost.h"
#include "studies/Study.h"
#include "studies/StudyManager.h"

namespace quorvane::testkit {

namespace {

// The control of that name on the dialog set to the value, as a trader's click or typing leaves it.
bool setPreferenceControl(SettingsDialog& dialog, const char* control, const QVariant& value) {
    // A missing control gives null here, every cast below then gives null too, and the chain ends
    // in its false return.
    QWidget* widget = dialog.findChild<QWidget*>(QString::fromLatin1(control));
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        box->setChecked(value.toBool());
    } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
        spin->setValue(value.toInt());
    } else if (auto* real = qobject_cast<QDoubleSpinBox*>(widget)) {
        real->setValue(value.toDouble());
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // The item's data is tried before its visible text, so a value that matches one item's
        // data and another's text picks the first of these.
        int index = combo->findData(value);
        if (index < 0)
            index = combo->findText(value.toString());
        if (index < 0)
            return false;
        combo->setCurrentIndex(index);
    } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        line->setText(value.toString());
    } else {
        return false;
    }
    return true;
}

} // namespace

bool choosePreference(QWidget* window, const QString& tab, const char* control, const QVariant& value) {
    return choosePreferences(window, tab, {{control, value}});
}

bool choosePreferences(QWidget* window, const QString& tab, std::initializer_list<PreferenceChoice> choices) {
    // `opened` tells whether a dialog was answered at all, `chosen` whether every control took its
    // value; the shell path below needs both.
    bool opened = false, chosen = false;
    const auto answer = [&](SettingsDialog& dialog) {
        opened = true;
        dialog.showTab(tab);
        chosen = true;
        // After the first control that fails, the rest are not touched, and the dialog is rejected
        // instead of accepted.
        for (const PreferenceChoice& choice : choices)
            chosen = chosen && setPreferenceControl(dialog, choice.control, choice.value);
        if (chosen)
            dialog.onAccept();
        // Closes a dialog still on screen after a failed choice or an accept that left it open;
        // the modal loop would otherwise keep the test waiting. The dialog built directly below is
        // never shown, so this passes it by.
        if (dialog.isVisible())
            dialog.reject();
    };
    if (auto* shell = qobject_cast<ShellHost*>(window)) {
        // The window's own command runs the dialog modally: it is answered from inside its loop.
        QTimer inside;
        inside.setSingleShot(true);
        QObject::connect(&inside, &QTimer::timeout, shell, [&] {
            if (auto* dialog = shell->findChild<SettingsDialog*>())
                answer(*dialog);
        });
        // A zero timer fires on the next pass of an event loop, which is the dialog's own once the
        // command below blocks in it. If the command returns without running a loop, the timer
        // dies with this scope and cannot answer late.
        inside.start(0);
        shell->openPreferencesDialog(tab);
        if (opened)
            return chosen;
    }
    SettingsDialog dialog(window); // a window that holds no preferences command of its own
    answer(dialog);
    return chosen;
}

void chooseRestoreLastLayout(QWidget* window) {
    choosePreference(window, QStringLiteral("General"), "prefOpeningLayout", QString());
}

namespace {

// Sends one mouse event at a point in the chart widget's own coordinates, handled before this
// returns. As Qt reports them, a move names no button, and the held buttons are those after the
// event: left on a press, none on a release.
void pointerEvent(ChartParts& chart, QEvent::Type type, QPointF at) {
    const bool press = type == QEvent::MouseButtonPress;
    QWidget* widget = chart.widget();
    QMouseEvent event(type, at, widget->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      press ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

bool removeStudyWithItsLegendCross(ChartParts& chart, const QString& typeId) {
    const studies::StudyManager* manager = chart.studies().studyManager();
    if (!manager)
        return false;
    // Zero stands for no study found. The loop does not stop at a match, so of several studies of
    // one type the last in the list is taken.
    uint64_t id = 0;
    for (const studies::StudyInstance& inst : manager->instances)
        if (inst.study && typeId == QLatin1String(inst.study->typeId()))
            id = inst.id;
    if (id == 0)
        return false;
    // A frame is composed first, so the layout and the table's rectangle read below belong to the
    // chart as it now stands.
    chart.scene().prepareFrame();
    chart.scene().renderSceneToImage();
    const ChartView& view = chart.view();
    // The rows stand right of the Trend Architect table where it leaves them room, else at the
    // plot's left edge; their buttons show only while the pointer is on the plot's left part.
    const QRectF table = chart.studies().trendPanelRect();
    // With plotLeft 50 and plotWidth 1000 the limit is 650: a table ending at 300 puts the pointer
    // at 314, while one ending at 640 would put it at 654, so it stays at 62.
    float x = view.layout().plotLeft + 12;
    if (!table.isEmpty() && table.right() + 14 < view.layout().plotLeft + 0.6f * view.layout().plotWidth)
        x = float(table.right()) + 14;
    // Goes down the plot four pixels at a time, drawing a frame after each move so that the legend
    // hits read next answer to the pointer's new place.
    for (float y = view.layout().plotTop + 4; y < view.layout().plotTop + view.layout().plotHeight; y += 4) {
        pointerEvent(chart, QEvent::MouseMove, QPointF(x, y));
        chart.scene().prepareFrame();
        chart.scene().renderSceneToImage();
        for (const StudyLegendHit& hit : chart.studies().legendHits()) {
            if (hit.id != id)
                continue;
            const QPointF cross((hit.closeL + hit.closeR) / 2, (hit.top + hit.bottom) / 2);
            pointerEvent(chart, QEvent::MouseButtonPress, cross);
            pointerEvent(chart, QEvent::MouseButtonRelease, cross);
            // Success is judged by the manager no longer knowing the id, not by the click having
            // been sent. Returning here also keeps the loop from going on over hits that the click
            // may have changed.
            return chart.studies().studyManager()->find(id) == nullptr;
        }
    }
    return false;
}

void putAwayTheGreetingsAndKeepMyDesk(QWidget* window) {
    // A window that is not a ShellHost has no docks to close, but its opening layout is still
    // chosen below.
    auto* shell = qobject_cast<ShellHost*>(window);
    if (ads::CDockManager* manager = shell ? shell->dockManager() : nullptr)
        for (const char* greeting : {"morning-packet-panel", "voice-dock"})
            if (ads::CDockWidget* dock = manager->findDockWidget(QLatin1String(greeting)); dock && !dock->isClosed())
                dock->closeDockWidget();
    chooseRestoreLastLayout(window);
}

void typeAndRun(QLineEdit* field, const QString& line) {
    field->setFocus();
    // Without this the keys would be added to whatever text the field already held.
    field->clear();
    QTest::keyClicks(field, line);
    QTest::keyClick(field, Qt::Key_Escape);
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace quorvane::testkit
