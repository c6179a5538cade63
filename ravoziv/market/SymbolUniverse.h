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
// Text typed or pasted into a symbol field, taken as a symbol nothing lists (a dated contract
// while the service is away): blanks collapsed, upper case. Empty when it cannot be one (more
// than `kTypedSymbolMaxLength` characters or three words, a control character, or a letter
// outside plain ASCII): a pasted sentence or page must not become the desk's symbol.
constexpr int kTypedSymbolMaxLength = 32;
QString typedSymbol(const QString& text);
void mergeRemoteSymbols(const QList<QPair<QString, QString>>& rows);
void setRemoteResults(const QString& query, const QStringList& symbols);
qint64 remoteSymbolCount();

namespace symbol_testing {
// Forgets learned descriptions and the last remote answer; tests share the process.
void resetLearned();
} // namespace symbol_testing

} // namespace quorvane
