// The widget that edits one chart colour theme: a preset list, a grid of swatches for the main
// colours, an "Advanced…" grid for the rest and the overnight wash alpha. It keeps the edited
// theme and reports every edit; its hosts (the preferences' Appearance tab and a chart's own
// appearance dialog) decide what is stored or shown. Any hand edit makes the theme "custom".
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "chart/ChartTheme.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QSpinBox;
class QToolButton;

namespace quorvane {

class ChartThemeEditor : public QWidget {
    Q_OBJECT
public:
    // One colour the editor offers: its label, how it is read from and written into a theme,
    // and whether the colour dialog offers an alpha channel (without one the colour is opaque).
    struct Row {
        QString label;
        std::function<uint32_t(const ChartTheme&)> get;
        std::function<void(ChartTheme&, uint32_t)> set;
        bool alphaAllowed = true;
        QToolButton* swatch = nullptr;
    };
    // Asks the trader for a colour; empty when the question was cancelled. The platform colour
    // dialog unless one was set (the tests answer it themselves).
    using ColourChooser =
        std::function<std::optional<QColor>(QWidget* parent, const QColor& initial, const QString& title, bool alpha)>;
    static void setColourChooser(ColourChooser chooser);

    // Rows 0..9 form the basic grid, the rest the advanced one.
    static constexpr int kBasicRows = 10;

    explicit ChartThemeEditor(QWidget* parent = nullptr);

    // Takes the whole theme and shows it; emits nothing.
    void setTheme(const ChartTheme& theme);
    const ChartTheme& theme() const { return m_theme; }
    const std::vector<Row>& rows() const { return m_rows; }

    void refreshFromTheme();
    void markCustom();
    void onSwatchClicked(int row);

    // 22 x 14: a grey ground, the colour over it (a translucent colour lets the grey show) and a
    // one-pixel dark outline.
    static QPixmap swatchPixmap(uint32_t argb);
    // How the theme's text reads on its background: the contrast ratio (1 to 21) of the text
    // colour, laid over the background with its alpha, against the background.
    static double textContrast(const ChartTheme& theme);
    // Below this the editor says the chart's text is hard to read (the usual floor for small text).
    static constexpr double kReadableContrast = 4.5;

signals:
    void themeEdited(const ChartTheme& theme);

private:
    void buildRows();
    void placeRows(QGridLayout* grid, int first, int end);
    void onPresetActivated(int index);
    void onWashAlphaChanged(int value);
    // Says, under the main colours, when the text would be hard to read on the background.
    void refreshContrastNote();

    ChartTheme m_theme;
    std::vector<Row> m_rows;
    QComboBox* m_presets = nullptr;
    QSpinBox* m_washAlpha = nullptr;
    QToolButton* m_advancedToggle = nullptr;
    QWidget* m_advancedPanel = nullptr;
    QLabel* m_contrastNote = nullptr;
    bool m_updating = false;
};

} // namespace quorvane
