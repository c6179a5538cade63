// The options of one panel shot; see PanelShotOptions.h.
#include "app/switches/PanelShotOptions.h"

#include "app/switches/PanelShotSwitch.h"

#include <algorithm>

namespace quorvane::switches {

namespace {

// psApplyChartHooks picks the chart call by these names, and a batch line may set them only
// because kPerShotVariables lists them too.
const char* const kChartHookVariables[] = {
    "QUORVANE_PANELSHOT_CHART_GEX",  "QUORVANE_PANELSHOT_CHART_JUMP_DATE",    "QUORVANE_PANELSHOT_CHART_WINDOW_MS",
    "QUORVANE_PANELSHOT_CHART_BARS", "QUORVANE_PANELSHOT_CHART_CROSSHAIR_MS", "QUORVANE_PANELSHOT_CHART_LINES",
};

} // namespace

// A variable set to nothing comes back as an empty string, not as unset, which matters where
// presence alone decides.
PanelShotLookup panelShotEnvironment() {
    return [](const char* name) -> std::optional<QString> {
        if (!qEnvironmentVariableIsSet(name))
            return std::nullopt;
        return qEnvironmentVariable(name);
    };
}

PanelShotOptions readPanelShotOptions(const PanelShotLookup& lookup) {
    const auto text = [&](const char* name) { return lookup(name).value_or(QString()); };
    // An unset number is its default; a set one is parsed, and an unparsable value counts as 0.
    const auto number = [&](const char* name, int64_t fallback) {
        const std::optional<QString> value = lookup(name);
        return value ? panelShotNumber(*value, 0) : fallback;
    };
    PanelShotOptions o;
    o.picture = text("QUORVANE_PANELSHOT");
    o.panelKey = text("QUORVANE_PANELSHOT_PANEL");
    o.addKey = text("QUORVANE_PANELSHOT_ADD");
    // Unset keeps the struct's 900 by 520. A set value without exactly one "x" also gives that
    // size, while "1200xabc" gives 1200 by 0.
    if (const std::optional<QString> size = lookup("QUORVANE_PANELSHOT_SIZE"))
        o.size = panelShotSize(*size);
    o.symbol = text("QUORVANE_PANELSHOT_SYMBOL");
    // Presence is the switch, so even a value of "0" turns it on.
    o.noBars = lookup("QUORVANE_PANELSHOT_NO_BARS").has_value();
    o.barsList = text("QUORVANE_PANELSHOT_BARS");
    o.mouse = text("QUORVANE_PANELSHOT_MOUSE");
    o.fixturePath = text("QUORVANE_PANELSHOT_JSON");
    // Hooks are gathered in the table's order, which is also the order they are applied in.
    for (const char* name : kChartHookVariables)
        if (const QString value = text(name); !value.isEmpty())
            o.chartHooks.append({QLatin1String(name), value});
    // Stays empty when unset; a negative or unparsable value becomes a floor of 0.
    if (lookup("QUORVANE_PANELSHOT_SETTLE_MS"))
        o.settleMs = std::max<int64_t>(0, number("QUORVANE_PANELSHOT_SETTLE_MS", 0));
    o.fetchWaitMs = std::max<int64_t>(0, number("QUORVANE_PANELSHOT_FETCH_WAIT_MS", o.fetchWaitMs));
    // Not clamped: panelShotExitCode treats anything below 2 as a plain single picture.
    o.frames = number("QUORVANE_PANELSHOT_FRAMES", 1);
    // The interval has a floor of 40 ms, so 10 or an unparsable value gives 40.
    o.frameMs = panelShotFrameIntervalMs(number("QUORVANE_PANELSHOT_FRAME_MS", 200));
    o.textsPath = text("QUORVANE_PANELSHOT_TEXTS");
    o.placesPath = text("QUORVANE_PANELSHOT_PLACES");
    return o;
}

} // namespace quorvane::switches
