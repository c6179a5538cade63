// The general preference readers and the registry of their defaults; see PreferenceReaders.h.
#include "core/PreferenceReaders.h"

#include "core/GlobalStyleSheet.h"
#include "core/LiveSettings.h"
#include "core/Theme.h"
#include "market/WallClockZone.h"

#include <QSettings>

namespace quorvane {
namespace {

QHash<QString, QVariant>& defaultsRegistry() {
    static QHash<QString, QVariant> registry;
    return registry;
}

QVariant readPref(const char* key, const QVariant& defaultValue) {
    return regv(livesettings::store(), QLatin1String(key), defaultValue);
}

} // namespace

QVariant regv(const QSettings& store, const QString& key, const QVariant& defaultValue) {
    defaultsRegistry().insert(key, defaultValue);
    return store.value(key, defaultValue);
}

const QHash<QString, QVariant>& registeredDefaults() { return defaultsRegistry(); }

QStringList parseSymbolCsv(const QString& text) {
    QStringList out;
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString symbol = piece.trimmed().toUpper();
        if (!symbol.isEmpty())
            out.append(symbol);
    }
    return out;
}

namespace prefs {

bool alertAudioEnabled() { return readPref("prefs/alert_audio", true).toBool(); }

bool alertPopFrontEnabled() { return readPref("prefs/alert_pop_front", true).toBool(); }

int newsRefreshSecs() { return readPref("prefs/news_refresh_secs", 60).toInt(); }

QStringList marqueeSymbols() {
    return parseSymbolCsv(readPref("prefs/marquee_symbols", QString::fromLatin1(kDefaultMarqueeSymbols)).toString());
}

bool autoOpenChartOnLaunch() { return readPref("prefs/auto_open_chart", true).toBool(); }

QString displayTzModeToken() { return readPref("prefs/display_tz_mode", QStringLiteral("exchange")).toString(); }

QString displayTzIana() { return readPref("prefs/display_tz_iana", QString::fromLatin1(newYorkZoneId())).toString(); }

DisplayTzMode displayTzModeFor(const QString& token) {
    if (token == QLatin1String("custom"))
        return DisplayTzMode::Custom;
    if (token == QLatin1String("local"))
        return DisplayTzMode::Local;
    return DisplayTzMode::Exchange;
}

QString themeName() { return currentThemeRef() == Theme::Light ? QStringLiteral("Light") : QStringLiteral("Dark"); }

QString stylesheetFor(const QString&) { return scaledGlobalStyleSheet(); }

} // namespace prefs

} // namespace quorvane
