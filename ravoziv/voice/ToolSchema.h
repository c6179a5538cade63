// The registered commands described as a JSON tool schema for the co-pilot: each command's id,
// display name, category and shortcut, whether it opens a panel, trades, or takes a symbol or a
// timeframe, with the symbols and spoken timeframes that may fill those arguments.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace quorvane {

// Indented UTF-8 JSON; trade commands are listed only with includeTrade. Cannot fail: no
// commands give an empty "tools" array.
QByteArray buildToolSchemaJson(const QStringList& symbols, const QList<QPair<QString, QString>>& timeframes,
                               bool includeTrade);

} // namespace quorvane
