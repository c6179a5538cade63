// Fuzzes the chart theme reader (theme files, the stored custom theme and per-chart
// overrides are outside input): whatever it accepts must hold a well-formed heat ramp and
// come back unchanged through its own JSON form.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "chart/ChartTheme.h"

using namespace quorvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!doc.isObject())
        return 0;
    const auto theme = ChartTheme::fromJson(doc.object());
    if (!theme)
        return 0;
    const auto& r = theme->heatRamp;
    if (!(r[0].p == 0.0f && r[0].p < r[1].p && r[1].p < r[2].p && r[2].p < r[3].p && r[3].p == 1.0f)) {
        std::fprintf(stderr, "chart_theme: accepted a ramp that is not increasing from 0 to 1\n");
        std::abort();
    }
    const QByteArray text = QJsonDocument(theme->toJson()).toJson(QJsonDocument::Compact);
    const auto again = ChartTheme::fromJson(QJsonDocument::fromJson(text).object());
    if (!again || !(*again == *theme) || again->signature() != theme->signature()) {
        std::fprintf(stderr, "chart_theme: the written form does not read back the same theme\n");
        std::abort();
    }
    return 0;
}
