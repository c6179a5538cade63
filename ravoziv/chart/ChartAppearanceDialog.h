// One chart's own theme: the chart theme editor in a modal dialog over the window, each edit shown
// on that chart at once, OK storing the result as the chart's override and Cancel putting the
// chart's colours and override back as they were. The chart may close while the dialog is open.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include "chart/ChartTheme.h"

namespace quorvane {

class ChartParts;
class ChartThemeEditor;

class ChartAppearanceDialog : public QDialog {
    Q_OBJECT
public:
    ChartAppearanceDialog(QWidget* parent, ChartParts* chart, const QString& chartKey);

    ChartThemeEditor* editor() const { return m_editor; }
    // Stores or undoes after the dialog closed with that result; nothing when the chart is gone.
    void settle(bool accepted);

private:
    // The chart while its widget lives (null once it closed).
    ChartParts* chart() const { return m_chartWidget ? m_chart : nullptr; }

    ChartParts* m_chart = nullptr;
    QPointer<QWidget> m_chartWidget;
    QString m_chartKey;
    ChartTheme m_startTheme;
    QString m_startName;
    ChartThemeEditor* m_editor = nullptr;
};

// Runs the dialog for that chart and settles it; the window's "Customize This Chart…".
void customizeChartTheme(QWidget* parent, ChartParts* chart, const QString& chartKey);

} // namespace quorvane
