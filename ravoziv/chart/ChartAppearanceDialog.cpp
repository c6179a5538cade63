// A chart's own appearance dialog; see ChartAppearanceDialog.h.
#include "chart/ChartAppearanceDialog.h"

#include <QDialogButtonBox>
#include <QJsonObject>
#include <QVBoxLayout>

#include "chart/ChartParts.h"
#include "chart/ChartThemeEditor.h"
#include "chart/ChartThemeSettings.h"
#include "core/Translation.h"

namespace quorvane {

// Lets a trader edit one chart's theme with the chart itself as the preview, then keeps or reverts
// the result. The constructor records the starting theme and override name, each edit goes
// straight to the chart, and settle() runs once the modal loop has ended. Both reach the chart
// through chart(), which turns null when its widget is destroyed.
ChartAppearanceDialog::ChartAppearanceDialog(QWidget* parent, ChartParts* parts, const QString& chartKey)
    : QDialog(parent), m_chart(parts), m_chartWidget(m_chart ? m_chart->widget() : nullptr),
      m_chartKey(chartKey) {
    if (m_chart) {
        m_startTheme = m_chart->chartTheme();
        m_startName = m_chart->themeOverrideName();
    }
    setWindowTitle(tr_("Chart Appearance \u2014 %1").arg(m_chart ? m_chart->symbol() : QString()));
    auto* col = new QVBoxLayout(this);
    m_editor = new ChartThemeEditor(this);
    // Loaded before themeEdited is connected below, so filling the editor cannot reach the chart
    // as an edit.
    m_editor->setTheme(m_startTheme);
    col->addWidget(m_editor);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    col->addWidget(buttons);
    // The chart shows every edit while the dialog is open, so the trader judges it in place.
    connect(m_editor, &ChartThemeEditor::themeEdited, this, [this](const ChartTheme& theme) {
        if (ChartParts* c = chart())
            c->setChartTheme(theme);
    });
}

void ChartAppearanceDialog::settle(bool accepted) {
    ChartParts* const chart = this->chart();
    if (!chart)
        return;
    if (!accepted) {
        // The live edits have already recoloured the chart, so cancelling has to restore the theme
        // as well as the name.
        chart->setChartTheme(m_startTheme);
        chart->setThemeOverrideName(m_startName);
        return;
    }
    const ChartTheme result = m_editor->theme();
    // Accepting an untouched editor on a chart that follows the window keeps it following.
    if (result.id == m_startTheme.id && m_startName.isEmpty() && result.signature() == m_startTheme.signature()) {
        chart->setChartTheme(m_startTheme);
        chart->setThemeOverrideName(QString());
        return;
    }
    // The whole set is read, one key replaced and the set written back, which keeps the other
    // charts' entries.
    QJsonObject overrides = readChartThemeOverrides();
    // A custom theme is stored with its full contents, because its id alone does not tell its
    // colours; for other themes the id is stored.
    if (result.id == QLatin1String("custom"))
        overrides.insert(m_chartKey, result.toJson());
    else
        overrides.insert(m_chartKey, result.id);
    writeChartThemeOverrides(overrides);
    chart->setThemeOverrideName(result.id);
    chart->setChartTheme(result);
}

void customizeChartTheme(QWidget* parent, ChartParts* chart, const QString& chartKey) {
    if (!chart)
        return;
    ChartAppearanceDialog dialog(parent, chart, chartKey);
    // exec() runs a nested event loop in which the chart can be destroyed, so the raw pointer is
    // not used after it.
    const bool accepted = dialog.exec() == QDialog::Accepted;
    dialog.settle(accepted);
}

} // namespace quorvane
