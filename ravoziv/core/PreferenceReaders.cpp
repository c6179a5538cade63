// The general preference readers and the registry of their defaults; see PreferenceReaders.h.
#include "core/PreferenceReaders.h"

#include "core/GlobalStyleSheet.h"
#include "core/LiveSettings.h"
#include "core/Logging.h"
#include "core/Theme.h"
#include "market/WallClockZone.h"

#include <limits>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace quorvane {
namespace {

// Turns stored settings into usable values in two stages. Most readers fetch the raw value through
// readPref and regv, which also notes the default in this one registry, then let storedFigure or
// storedFlag decide whether it can be read; each reader chooses its own fallback, clamp or cap.
// The loss limit, quantity caps and voice threshold also log an unreadable value, with
// firstTimeUnreadable holding back repeats. The registry is shared by every caller and has no
// lock, so reads must stay on one thread.
QHash<QString, QVariant>& defaultsRegistry() {
    static QHash<QString, QVariant> registry;
    return registry;
}

QVariant readPref(const char* key, const QVariant& defaultValue) {
    return regv(livesettings::store(), QLatin1String(key), defaultValue);
}

// A list is joined by hand because QVariant's own toString gives an empty text for a list of
// several items. A stored 1,5 that was split into "1" and "5" is thus shown as "1,5" in the log,
// not as blank.
QString storedText(const QVariant& stored) {
    return stored.typeId() == QMetaType::QStringList ? stored.toStringList().join(QLatin1Char(',')) : stored.toString();
}

// Readers run on every change they follow (the day's P&L, each preferences apply): the same
// unreadable text of one key is said once.
bool firstTimeUnreadable(const char* key, const QString& raw) {
    // Holds just the last text reported per key, for each thread. Going from "abc" to "xyz" and
    // back reports three times, while a readable value in between resets nothing, so "abc", 500,
    // "abc" reports once.
    thread_local QHash<QString, QString> lastSaid;
    const QString name = QLatin1String(key);
    const auto it = lastSaid.constFind(name);
    if (it != lastSaid.constEnd() && *it == raw)
        return false;
    lastSaid.insert(name, raw);
    return true;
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
        // SkipEmptyParts drops only pieces of zero length. In "ES, ,NQ" the middle piece is a
        // space and becomes empty only after trimming.
        if (!symbol.isEmpty())
            out.append(symbol);
    }
    return out;
}

namespace prefs {

std::optional<double> storedFigure(const QVariant& stored) {
    const auto finite = [](double v) { return std::isfinite(v) ? std::optional<double>(v) : std::nullopt; };
    switch (stored.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return finite(stored.toDouble());
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QStringList:
        break;
    // A bool ends here, as does the invalid variant of an absent key, so neither turns into 0 or
    // 1.
    default:
        return std::nullopt;
    }
    QString text = stored.typeId() == QMetaType::QStringList ? stored.toStringList().join(QLatin1Char(','))
                                                             : stored.toString();
    text = text.trimmed();
    // Thousands grouped by commas, the way a trader writes a dollar figure; a comma anywhere else
    // may be a decimal one, which is not guessed at.
    static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d{1,3}(,\\d{3})+(\\.\\d+)?$"));
    if (text.contains(QLatin1Char(','))) {
        // The first group has one to three digits and each later one exactly three. "1,234.5"
        // passes and becomes 1234.5 once its comma is removed, while "1,5" and "1000,000" are
        // refused.
        if (!grouped.match(text).hasMatch())
            return std::nullopt;
        text.remove(QLatin1Char(','));
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? finite(value) : std::nullopt;
}

bool storedFlag(const QVariant& stored, bool fallback) {
    switch (stored.typeId()) {
    case QMetaType::Bool:
        return stored.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return stored.toDouble() != 0;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        break;
    default:
        return fallback;
    }
    const QString word = stored.toString().trimmed().toLower();
    for (const char* on : {"true", "yes", "on", "1"})
        if (word == QLatin1String(on))
            return true;
    for (const char* off : {"false", "no", "off", "0"})
        if (word == QLatin1String(off))
            return false;
    return fallback;
}

double storedFigureWithin(const QVariant& stored, double fallback, double lo, double hi) {
    const std::optional<double> figure = storedFigure(stored);
    // The fallback is clamped too, so a default outside the range is never returned as it stands.
    // std::clamp needs lo to be no greater than hi.
    return std::clamp(figure ? *figure : fallback, lo, hi);
}

bool alertAudioEnabled() { return storedFlag(readPref("prefs/alert_audio", true), true); }

bool alertPopFrontEnabled() { return storedFlag(readPref("prefs/alert_pop_front", true), true); }

int newsRefreshSecs() {
    // Text that is no figure is the default, not 0 (the tab's shortest interval); a figure
    // written with decimals ("90.0") is its whole seconds.
    const std::optional<double> figure = storedFigure(readPref("prefs/news_refresh_secs", 60));
    // The clamp comes before rounding so that the result fits an int: 5e12 becomes 1000000000.
    // Zero and negative figures pass through, which leaves any minimum interval to the caller.
    return figure ? int(std::lround(std::clamp(*figure, -1e9, 1e9))) : 60;
}

QStringList marqueeSymbols() {
    return parseSymbolCsv(readPref("prefs/marquee_symbols", QString::fromLatin1(kDefaultMarqueeSymbols)).toString());
}

bool autoOpenChartOnLaunch() { return storedFlag(readPref("prefs/auto_open_chart", true), true); }

double dailyLossLimit() {
    const QVariant stored = readPref("risk/daily_loss_limit", kDefaultDailyLossLimit);
    const std::optional<double> figure = storedFigure(stored);
    if (figure && *figure >= 0)
        return *figure;
    const QString raw = storedText(stored);
    if (firstTimeUnreadable("risk/daily_loss_limit", raw)) {
        logFormatted(LogLevel::Warn,
                     "Preferences: the daily loss limit \"{}\" in the settings file is not an amount of 0 or more — "
                     "the lock-out uses the default {:.0f} until it is set in Settings → Risk",
                     raw.toStdString(), kDefaultDailyLossLimit);
    }
    return kDefaultDailyLossLimit;
}

QString unreadableRiskFigure(const char* key) {
    // Reads the store directly, without readPref: no default is registered, and an absent key
    // comes back invalid instead of looking like a stored default.
    const QVariant stored = livesettings::store().value(QLatin1String(key));
    if (!stored.isValid())
        return {};
    const std::optional<double> figure = storedFigure(stored);
    if (figure && *figure >= 0)
        return {};
    const QString raw = storedText(stored);
    // An empty value is a key left blank: no figure was meant.
    return raw.trimmed().isEmpty() ? QString() : raw;
}

int riskQuantityCap(const char* key) {
    const std::optional<double> figure = storedFigure(readPref(key, 0));
    // Readable figures below 1, such as 0 or 0.5, also come this way but give 0 without a warning,
    // because unreadableRiskFigure answers empty for anything of 0 or more. "-3" and "five" are
    // logged.
    if (!figure || !(*figure >= 1)) {
        const QString raw = unreadableRiskFigure(key);
        if (!raw.isEmpty() && firstTimeUnreadable(key, raw))
            logFormatted(LogLevel::Warn,
                         "Preferences: the {} \"{}\" in the settings file is not a count of 0 or more — no cap is in "
                         "force until it is set in Settings → Risk",
                         std::string_view(key) == "risk/max_position_qty" ? "max position size" : "max order size",
                         raw.toStdString());
        return 0;
    }
    // The limit is tested as a double before the cast, since converting an out-of-range double to
    // int is undefined. 3e9 gives 2147483647, and 5.9 is cut to 5.
    return *figure >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(*figure);
}

double voiceConfidenceThreshold() {
    const QVariant stored = readPref("voice/confidence_threshold", kDefaultVoiceConfidence);
    // A readable figure out of range is pulled to the nearer end without a warning, not replaced
    // by the default: 35 becomes 1.0 and -0.2 becomes 0.
    if (const std::optional<double> figure = storedFigure(stored))
        return std::clamp(*figure, 0.0, 1.0);
    const QString raw = storedText(stored);
    if (firstTimeUnreadable("voice/confidence_threshold", raw))
        logFormatted(LogLevel::Warn,
                     "Preferences: the voice confidence threshold \"{}\" in the settings file is not a figure from 0 to 1 "
                     "— spoken commands need the default {:.2f} until it is set in Settings → Voice",
                     raw.toStdString(), kDefaultVoiceConfidence);
    return kDefaultVoiceConfidence;
}

bool vitalsEnabled() { return storedFlag(readPref("risk/vitals_enabled", true), true); }

QString displayTzModeToken() { return readPref("prefs/display_tz_mode", QStringLiteral("exchange")).toString(); }

QString displayTzIana() { return readPref("prefs/display_tz_iana", QString::fromLatin1(newYorkZoneId())).toString(); }

// The match is exact and case-sensitive, so "Custom" gives the exchange clock.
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
