// Chart theme files (".quorvtheme"): the theme's JSON form plus "kind", written indented for the
// trader to keep or share, and read back with every refusal told in one sentence. A file is
// outside input: nothing of a refused file reaches the editor, the charts or the settings.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "chart/ChartTheme.h"

namespace quorvane {

inline constexpr char kChartThemeFileKind[] = "quorvane.chart-theme";
// Far above any theme file; a larger file is not read.
inline constexpr qint64 kChartThemeFileMaxBytes = 1 << 20;

// The name an export proposes: the theme's name in lower case, each blank a "-", and the
// extension ("My Theme" gives "my-theme.quorvtheme").
QString chartThemeFileName(const ChartTheme& theme);
// The file's bytes: the theme's JSON members and "kind", indented.
QByteArray chartThemeFileBytes(const ChartTheme& theme);

struct ChartThemeFileRead {
    std::optional<ChartTheme> theme;
    QString error; // the sentence shown when there is no theme
};
// A theme from a file's bytes. Refused: text that is no JSON object, a missing or other "kind",
// a "schema" from a newer terminal (a number of 2 or more), a colour that does not read. An id
// is kept only when its preset has exactly these colours; otherwise the theme is "custom" (and
// named "Custom" when it had no name).
ChartThemeFileRead readChartThemeFile(const QByteArray& bytes);

} // namespace quorvane
