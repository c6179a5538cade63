// The Appearance tab: the interface theme, the text size, the phosphor glow and the global chart
// theme with its editor, preview, default, reset and theme files. Apply keeps the stored theme
// first, so Cancel shows it again; Save as Default and OK store the editor's theme.
#include "preferences/SettingsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

#include "chart/ChartThemeEditor.h"
#include "chart/ChartThemeFile.h"
#include "core/PreferenceReaders.h"
#include "core/ShownWords.h"
#include "core/StoredFile.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/prompt.h"
#include "ui/PhosphorEffect.h"

namespace quorvane {
namespace {

struct TextSizeChoice {
    const char* label;
    double factor;
};
const TextSizeChoice kAppearanceTextSizes[] = {{"Compact (90%)", 0.9},
                                               {"Normal (100%)", 1.0},
                                               {"Large (115%)", 1.15},
                                               {"Larger (130%)", 1.3},
                                               {"Largest (150%)", 1.5}};

QPushButton* appearanceButton(QWidget* parent, const char* name, const char* caption) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

QWidget* SettingsDialog::buildAppearanceTab() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);

    m_uiTheme = new QComboBox(page);
    m_uiTheme->setObjectName(QStringLiteral("appearanceTheme"));
    // Never translated: the window compares the chosen text with "Light".
    // Shown in the trader's language; the data keeps the theme's own name the terminal stores.
    addWordChoice(m_uiTheme, "Dark", QStringLiteral("Dark"));
    addWordChoice(m_uiTheme, "Light", QStringLiteral("Light"));
    m_uiTheme->setToolTip(QStringLiteral("Dark is the default. The same switch sits in the top-right corner of the "
                                         "window, and on Ctrl+Shift+L."));
    form->addRow(QStringLiteral("Theme:"), m_uiTheme);

    m_textSize = new QComboBox(page);
    m_textSize->setObjectName(QStringLiteral("appearanceTextSize"));
    for (const TextSizeChoice& choice : kAppearanceTextSizes)
        addWordChoice(m_textSize, choice.label, choice.factor);
    form->addRow(QStringLiteral("Text size:"), m_textSize);

    auto* note = new QLabel(tr_("<small style='color:%1'>Theme change applies immediately; tables, menus and dialogs "
                                "follow it. The chart follows the Chart theme below; DOM / Footprint / TPO palettes "
                                "are unchanged.</small>")
                                .arg(kTextMuted.name()),
                            page);
    note->setWordWrap(true);
    form->addRow(note);

    QSettings store;
    m_glow = new QCheckBox(QStringLiteral("Phosphor glow on chrome"), page);
    m_glow->setObjectName(QStringLiteral("appearanceGlow"));
    // Read as the glow itself reads them: "no" is off and "70.0" is 70, where Qt's own reading
    // made them on and 0.
    m_glow->setChecked(prefs::storedFlag(store.value(QStringLiteral("ui/phosphor")), true));
    form->addRow(m_glow);
    m_glowStrength = new QSlider(Qt::Horizontal, page);
    m_glowStrength->setObjectName(QStringLiteral("appearanceGlowStrength"));
    m_glowStrength->setRange(0, 100);
    m_glowStrength->setValue(
        int(std::lround(prefs::storedFigureWithin(store.value(QStringLiteral("ui/phosphor_intensity")), 55, 0, 100))));
    m_glowStrength->setEnabled(m_glow->isChecked());
    connect(m_glow, &QCheckBox::toggled, m_glowStrength, &QWidget::setEnabled);
    form->addRow(QStringLiteral("Glow strength:"), m_glowStrength);
    // Both are written on every OK, once the dialog has closed with it.
    connect(this, &QDialog::accepted, this, [this] {
        PhosphorEffect::setEnabled(m_glow->isChecked());
        PhosphorEffect::setIntensity(m_glowStrength->value() / 100.0);
    });

    auto* group = new QGroupBox(QStringLiteral("Chart theme"), page);
    auto* groupCol = new QVBoxLayout(group);
    m_themeEditor = new ChartThemeEditor(group);
    m_themeEditor->setObjectName(QStringLiteral("appearanceThemeEditor"));
    m_themeEditor->setTheme(globalChartTheme());
    groupCol->addWidget(m_themeEditor);
    auto* buttons = new QHBoxLayout;
    QPushButton* apply = appearanceButton(group, "themeApply", "Apply");
    QPushButton* saveDefault = appearanceButton(group, "themeSaveDefault", "Save as Default");
    QPushButton* reset = appearanceButton(group, "themeReset", "Reset to Quorvane");
    QPushButton* exportButton = appearanceButton(group, "themeExport", "Export\u2026");
    QPushButton* importButton = appearanceButton(group, "themeImport", "Import\u2026");
    for (QPushButton* b : {apply, saveDefault, reset, exportButton, importButton})
        buttons->addWidget(b);
    buttons->addStretch();
    groupCol->addLayout(buttons);
    form->addRow(group);

    connect(apply, &QPushButton::clicked, this, [this] {
        snapshotChartTheme();
        emit chartThemeChanged(m_themeEditor->theme());
    });
    connect(saveDefault, &QPushButton::clicked, this, [this] {
        const ChartTheme theme = m_themeEditor->theme();
        writeGlobalChartTheme(theme);
        // A later Cancel keeps the theme just saved.
        m_chartThemeSnapshotTaken = false;
        emit chartThemeChanged(theme);
    });
    connect(reset, &QPushButton::clicked, this, [this] { m_themeEditor->setTheme(ChartTheme::quorvane()); });
    connect(exportButton, &QPushButton::clicked, this, [this] {
        const QString path =
            QFileDialog::getSaveFileName(this, tr_("Export chart theme"), chartThemeFileName(m_themeEditor->theme()),
                                         tr_("Quorvane chart theme (*.quorvtheme)"));
        if (!path.isEmpty())
            exportChartThemeTo(path);
    });
    connect(importButton, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, tr_("Import chart theme"), QString(),
                                                          tr_("Quorvane chart theme (*.quorvtheme *.json)"));
        if (!path.isEmpty())
            importChartThemeFrom(path);
    });

    auto* family = new QLabel(tr_("<small style='color:%1'>Phosphor-amber on near-black is the house identity; presets "
                                  "stay inside that family. Right-click the main or an extra chart &#8594; Appearance "
                                  "for a per-chart override (grid and replay charts follow the global theme).</small>")
                                  .arg(kTextMuted.name()),
                              page);
    family->setWordWrap(true);
    form->addRow(family);
    return page;
}

void SettingsDialog::loadAppearanceTab() {
    m_uiTheme->setCurrentIndex(currentThemeRef() == Theme::Light ? 1 : 0);
    QSettings store;
    regv(store, QStringLiteral("ui/hide_trade_mode_labels"), false);
    regv(store, QStringLiteral("ui/text_scale"), 1.0);
    // The scale as the interface uses it (clamped); the first of equally near sizes wins.
    const double scale = uiTextScale();
    int best = 0;
    for (int i = 1; i < m_textSize->count(); ++i)
        if (std::fabs(m_textSize->itemData(i).toDouble() - scale) <
            std::fabs(m_textSize->itemData(best).toDouble() - scale))
            best = i;
    m_textSize->setCurrentIndex(best);
}

void SettingsDialog::writeAppearanceTab() {
    m_chosenThemeName = m_uiTheme->currentData().toString();
    QSettings().setValue(QStringLiteral("ui/text_scale"), m_textSize->currentData().toDouble());
}

void SettingsDialog::writeGlobalChartTheme(const ChartTheme& theme) {
    QSettings store;
    store.setValue(QStringLiteral("chartV3/theme"), theme.id);
    if (theme.id == QLatin1String("custom"))
        store.setValue(QStringLiteral("chartV3/themeCustom"), QJsonDocument(theme.toJson()).toJson(QJsonDocument::Compact));
    else
        store.remove(QStringLiteral("chartV3/themeCustom"));
}

void SettingsDialog::snapshotChartTheme() {
    if (m_chartThemeSnapshotTaken)
        return;
    m_chartThemeSnapshot = globalChartTheme();
    m_chartThemeSnapshotTaken = true;
}

void SettingsDialog::restoreChartThemeSnapshot() {
    if (!m_chartThemeSnapshotTaken)
        return;
    m_chartThemeSnapshotTaken = false;
    emit chartThemeChanged(m_chartThemeSnapshot);
}

void SettingsDialog::exportChartThemeTo(const QString& path) {
    const QByteArray bytes = chartThemeFileBytes(m_themeEditor->theme());
    // Beside the file and renamed over it: a disk that fills part way leaves the theme file the
    // trader had there whole, not cut where the disk gave out.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        prompt::alert(this, tr_("Export failed"), tr_("Could not write %1").arg(path));
        return;
    }
    if (file.write(bytes) != bytes.size() || !commitWhole(file))
        prompt::alert(this, tr_("Export failed"), tr_("Write to %1 failed: %2").arg(path, writeRefusal(file)));
}

void SettingsDialog::importChartThemeFrom(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showImportRefusal(tr_("Could not read %1").arg(path));
        return;
    }
    // A theme is a few kilobytes; a huge file picked by mistake is refused before it is read.
    if (file.size() > kChartThemeFileMaxBytes) {
        showImportRefusal(tr_("Not a chart-theme JSON file: %1").arg(tr_("larger than 1 MiB")));
        return;
    }
    const ChartThemeFileRead read = readChartThemeFile(file.read(kChartThemeFileMaxBytes + 1));
    if (!read.theme) {
        showImportRefusal(read.error);
        return;
    }
    // Shown, not stored: the charts show it as an Apply would, and Cancel takes it back as it
    // takes back an Apply, so they never keep a theme the settings do not hold.
    snapshotChartTheme();
    m_themeEditor->setTheme(*read.theme);
    emit chartThemeChanged(*read.theme);
}

void SettingsDialog::showImportRefusal(const QString& text) { prompt::alert(this, tr_("Import failed"), text); }

} // namespace quorvane
