// The instruments the terminal knows by name (69 futures roots, stocks and funds with a short
// description), the ranked symbol search over them, and what remote symbol searches taught
// this process. Nothing here is persisted.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace quorvane {

// The 69 built-in symbols, sorted by plain UTF-16 order ("6B" first, "XOM" last).
const QStringList& symbolUniverse();
// Ranked hits: exact symbol, symbol prefix, description word prefix, symbol substring,
// description substring, then (two characters or more) a subsequence of the symbol; ties by
// symbol. A blank query gives the whole universe. The last remote answer's symbols follow
// while its query is the current one.
QStringList searchSymbols(const QString& query);
QString symbolDescription(const QString& symbol);
void mergeRemoteSymbols(const QList<QPair<QString, QString>>& rows);
void setRemoteResults(const QString& query, const QStringList& symbols);
qint64 remoteSymbolCount();

namespace symbol_testing {
// Forgets learned descriptions and the last remote answer; tests share the process.
void resetLearned();
} // namespace symbol_testing

} // namespace quorvane
