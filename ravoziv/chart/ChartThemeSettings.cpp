// Reading and writing chart themes in the settings store; see ChartThemeSettings.h.
#include "chart/ChartThemeSettings.h"

#include "chart/ChartParts.h"
#include "chart/ChartTheme.h"
#include "core/LiveSettings.h"
#include "core/PreferenceReaders.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "shell/StoredTextAside.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace quorvane {
namespace {

// Holds one JSON object for all charts: each chart key maps to a preset id as text or to a whole
// theme as an object.
constexpr const char* kThemeOverridesKey = "chartV3/themeOverrides";

} // namespace

// Finds the theme for charts without an override. Whatever is stored, a complete theme comes back:
// an unknown id or an unreadable custom theme ends at the default.
ChartTheme globalChartTheme() {
    const QSettings& s = livesettings::store();
    const QString id = regv(s, QStringLiteral("chartV3/theme"), QStringLiteral("quorvane")).toString();
    const bool stored = s.contains(QStringLiteral("chartV3/theme"));
    // The light interface replaces only the default choice here; another stored id, such as
    // "custom", goes on to the steps below. The result is dereferenced directly, so preset() must
    // keep offering this id.
    if (currentThemeRef() == Theme::Light && (!stored || id == QLatin1String("quorvane")))
        return *ChartTheme::preset(QStringLiteral("quorvane-light"));
    if (id == QLatin1String("custom")) {
        const QJsonDocument doc = QJsonDocument::fromJson(s.value(QStringLiteral("chartV3/themeCustom")).toByteArray());
        if (doc.isObject()) {
            // fromJson() refuses the theme as a whole, so one bad colour in the stored text gives
            // the default theme, not a mixture.
            if (auto t = ChartTheme::fromJson(doc.object()))
                return *t;
        }
        return ChartTheme::quorvane();
    }
    if (auto t = ChartTheme::preset(id))
        return *t;
    return ChartTheme::quorvane();
}

QJsonObject readChartThemeOverrides() {
    const QJsonDocument doc =
        QJsonDocument::fromJson(livesettings::value(QLatin1String(kThemeOverridesKey)).toByteArray());
    // An absent key gives empty bytes, which parse to no object, so "nothing stored" and
    // "unreadable" both come back as an empty object.
    return doc.isObject() ? doc.object() : QJsonObject();
}

void writeChartThemeOverrides(const QJsonObject& overrides) {
    QSettings s;
    // The caller changed what readChartThemeOverrides() gave, which reads stored choices this
    // build cannot read as none: they are kept aside before this write goes over them.
    const QByteArray stored = s.value(QLatin1String(kThemeOverridesKey)).toByteArray();
    if (!keepUnreadableBeforeWritingOver(QStringLiteral("chart-theme-overrides"), tr_("Chart theme"), stored,
                                         QJsonDocument::fromJson(stored).isObject()))
        return;
    // With no overrides left the key is removed instead of storing an empty object.
    if (overrides.isEmpty())
        s.remove(QLatin1String(kThemeOverridesKey));
    else
        s.setValue(QLatin1String(kThemeOverridesKey), QJsonDocument(overrides).toJson(QJsonDocument::Compact));
}

void applyPersistedChartTheme(ChartParts* chart, const QString& chartKey, const ChartTheme& windowTheme) {
    if (!chart)
        return;
    // A chart key that is not there gives an undefined value, neither text nor object, and falls
    // through to the window's theme, as do an unknown preset id and a theme that does not read.
    const QJsonValue v = readChartThemeOverrides().value(chartKey);
    if (v.isString()) {
        if (auto t = ChartTheme::preset(v.toString())) {
            chart->setThemeOverrideName(v.toString());
            chart->setChartTheme(*t);
            return;
        }
    } else if (v.isObject()) {
        if (auto t = ChartTheme::fromJson(v.toObject())) {
            chart->setThemeOverrideName(QStringLiteral("custom"));
            chart->setChartTheme(*t);
            return;
        }
    }
    // Clears the name as well, since the chart may still carry an override from an earlier call.
    chart->setThemeOverrideName(QString());
    chart->setChartTheme(windowTheme);
}

void applyChartThemeChoice(ChartParts* chart, const QString& chartKey, const QString& presetId,
                           const ChartTheme& windowTheme) {
    QJsonObject overrides = readChartThemeOverrides();
    if (!presetId.isEmpty()) {
        const auto t = ChartTheme::preset(presetId);
        // An unknown id leaves before anything is stored or shown.
        if (!t)
            return;
        overrides.insert(chartKey, presetId);
        writeChartThemeOverrides(overrides);
        // Without a chart the choice is still stored, and applyPersistedChartTheme() can apply it
        // later.
        if (chart) {
            chart->setThemeOverrideName(presetId);
            chart->setChartTheme(*t);
        }
        return;
    }
    // An empty preset id means "follow the window": the override is dropped and the chart takes
    // the window's theme.
    overrides.remove(chartKey);
    writeChartThemeOverrides(overrides);
    if (chart) {
        chart->setThemeOverrideName(QString());
        chart->setChartTheme(windowTheme);
    }
}

void forgetChartThemeOverride(const QString& chartKey) {
    QJsonObject overrides = readChartThemeOverrides();
    // Avoids a needless write. Stored text that does not read also looks empty here, so it stays
    // as it is.
    if (!overrides.contains(chartKey))
        return;
    overrides.remove(chartKey);
    writeChartThemeOverrides(overrides);
}

} // namespace quorvane
