// Minimum price step and point value of futures roots, with or without a contract code.
#pragma once

class QString;

namespace quorvane {

double tickSizeForSymbol(const QString& symbol);
double contractMultiplier(const QString& symbol);

} // namespace quorvane
