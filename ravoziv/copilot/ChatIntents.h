// The two requests the co-pilot answers without a language model: a chart ("show me the ES
// chart on the five minute") and a board ("set me up on crude", "pull up the rates desk"). Here
// the vocabulary behind the board: forecast phrasing, the topic table that routes to workspace
// presets, overview cues, the instrument a request names and the basket that goes with it. Pure;
// the tables are built once.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace quorvane::chatintents {

// Whether the edit distance of a and b (insertions, deletions, substitutions, exact
// characters) is at most k; stops as soon as a row of the table passes k.
bool levenshteinWithin(const QString& a, const QString& b, int k);
// A forecast, analysis or set-up request: a forecast phrase, or a word of more than three
// letters within one edit of "setup" or two of "forecast", "outlook", "analysis", "analyze",
// "analyse", "prediction".
bool isForecastIntent(const QString& text);
// The instrument the request names: an alias, a known symbol, or an all-capitals word of two
// to five letters (a digit may follow); the first after "for", "on" or "of", else the last.
QString extractForecastSymbol(const QString& text, const QHash<QString, QString>& aliases,
                              const QStringList& universe);
// The preset of the first topic row the request matches (its phrase, or a word within the
// key's tolerance), with its spoken label; empty when none does.
QString routeTopicPreset(const QString& text, QString* label = nullptr);
bool hasOverviewCue(const QString& text);
bool isFuturesSymbol(const QString& symbol);
// The instrument, then the other members of its complex (energy, metals, rates, grains,
// currencies, else the index futures).
QStringList correlatedBasket(const QString& instrument);
bool isWorkspacePresetKey(const QString& key);
// The board for an instrument: the forecast preference when it names a preset, else the
// pre-market board for a futures root and the analysis board for anything else.
QString instrumentPrepBoard(const QString& instrument, const QString& forecastPreset);

} // namespace quorvane::chatintents
