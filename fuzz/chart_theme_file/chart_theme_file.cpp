// Fuzzes the import of ".quorvtheme" files, which a trader gets from anywhere: every input is
// either refused with a sentence or gives a theme whose id is honest (a preset's id only with
// that preset's colours) and which comes back unchanged through the file it would export.
#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "chart/ChartThemeFile.h"

using namespace quorvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const ChartThemeFileRead read = readChartThemeFile(bytes);
    if (!read.theme) {
        if (read.error.isEmpty()) {
            std::fprintf(stderr, "chart_theme_file: refused without saying why\n");
            std::abort();
        }
        return 0;
    }
    const ChartTheme& theme = *read.theme;
    if (theme.id != QLatin1String("custom")) {
        const auto preset = ChartTheme::preset(theme.id);
        if (!preset || preset->signature() != theme.signature()) {
            std::fprintf(stderr, "chart_theme_file: kept a preset's id with other colours\n");
            std::abort();
        }
    }
    const ChartThemeFileRead again = readChartThemeFile(chartThemeFileBytes(theme));
    if (!again.theme || again.theme->signature() != theme.signature() || again.theme->id != theme.id ||
        again.theme->name != theme.name) {
        std::fprintf(stderr, "chart_theme_file: its own export does not read back as the same theme\n");
        std::abort();
    }
    return 0;
}
