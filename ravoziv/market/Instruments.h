// Minimum price step and point value of futures roots, with or without a contract code.
#pragma once

class QString;

namespace quorvane {

double tickSizeForSymbol(const QString& symbol);
double contractMultiplier(const QString& symbol);
// The underlying of an option written root, "_CALL_" or "_PUT_", strike ("ES_CALL_7450" is ES):
// the text before the first underscore. Any other symbol is its own underlying.
QString optionUnderlyingSymbol(const QString& symbol);

} // namespace quorvane
