// The general preferences the whole terminal reads with their defaults applied (alerts, launch,
// marquee, display clock), and the registering read behind them: every read through regv records
// the key's default, which is what the preferences dialog compares stored values against when it
// marks a tab as changed. Nothing is cached: each call reads the store as it is now.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/DisplayClock.h"

#include <optional>

class QSettings;

namespace quorvane {

// Records key -> default (inserting or replacing), then answers the stored value or the default
// when the store has no such key. GUI thread only.
QVariant regv(const QSettings& store, const QString& key, const QVariant& defaultValue);
// Every key read through regv in this process, with the default it was last read with.
const QHash<QString, QVariant>& registeredDefaults();

// A comma-separated symbol list: pieces trimmed and upper-cased, empty ones dropped, duplicates
// and order kept.
QStringList parseSymbolCsv(const QString& text);

namespace prefs {

// A figure as the settings file holds it: a number, or text that reads whole as one (" 750 ",
// "750.5", "1,000" with its thousands grouped, which the file's unquoted comma turns into a list
// of two). Words, a decimal comma ("1,5"), a flag, NaN and infinity are no figure.
std::optional<double> storedFigure(const QVariant& stored);
// A switch as the settings file holds it: a flag, a number (0 is off), or the words "true",
// "yes", "on", "1" and "false", "no", "off", "0" in any case. Anything else is the fallback: Qt's
// own reading takes every other text, "no" and "off" among them, as on.
bool storedFlag(const QVariant& stored, bool fallback);
// A level or a gain as the settings file holds it: a stored figure kept within lo..hi, the fallback
// when the value is absent or no figure (Qt's own reading makes "0,5" or "50%" a 0, silence).
double storedFigureWithin(const QVariant& stored, double fallback, double lo, double hi);

inline constexpr char kDefaultMarqueeSymbols[] = "ES,NQ,RTY,YM,BTC,VIX";

bool alertAudioEnabled();    // "prefs/alert_audio", on
bool alertPopFrontEnabled(); // "prefs/alert_pop_front", on
int newsRefreshSecs();       // "prefs/news_refresh_secs", 60
// "prefs/marquee_symbols" through parseSymbolCsv; a stored empty text is an empty strip.
QStringList marqueeSymbols();
bool autoOpenChartOnLaunch(); // "prefs/auto_open_chart", on
inline constexpr double kDefaultDailyLossLimit = 500.0;
// "risk/daily_loss_limit" in account currency, 500; 0 is no limit. A value that is no figure, or
// below 0, reads as the default (said once in the log): read as 0 it would switch the lock-out off.
double dailyLossLimit();
// "risk/max_order_qty" or "risk/max_position_qty": a whole count, 0 for none (the default). A
// figure written "5.0" or "1,000" reads as written; Qt's own reading makes it 0, no cap at all.
// A cap stored as text that is no count ("five", "-3") is none, said once in the log: no cap is
// invented, but the trader who wrote one learns it is not in force.
int riskQuantityCap(const char* key);
// What the settings file holds under a risk key ("risk/daily_loss_limit" or a cap) when it is no
// amount of 0 or more, so the reader takes its default; empty when absent or readable.
QString unreadableRiskFigure(const char* key);
// "risk/vitals_enabled", on.
bool vitalsEnabled();
inline constexpr double kDefaultVoiceConfidence = 0.35;
// "voice/confidence_threshold", the recogniser confidence a spoken command needs, 0..1, 0.35. A
// value that is no figure ("0,5", "50%") reads as the default (said once in the log): read as 0 it
// would take every spoken command, trade verbs among them.
double voiceConfidenceThreshold();
// "prefs/display_tz_mode" ("exchange", "local" or "custom") and "prefs/display_tz_iana", as stored.
QString displayTzModeToken();
QString displayTzIana();
// The clock a token stands for: "custom" the named zone, "local" the computer's, anything else
// New York.
DisplayTzMode displayTzModeFor(const QString& token);
// "Light" while the light interface theme is on, else "Dark"; reads no setting.
QString themeName();
// The application style sheet for the current theme and text scale; the name is not used.
QString stylesheetFor(const QString& themeName);

} // namespace prefs

} // namespace quorvane
