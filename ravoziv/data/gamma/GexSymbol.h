// The symbol an instrument's dealer gamma is published under: every surface that matches
// instruments to gamma data asks here, so a contract, a micro and an exchange-suffixed root
// all land on the same cache entry.
#pragma once

#include <QString>

namespace quorvane {

// The gamma symbol of `symbol`, or an empty text when gamma is not published for it.
QString gexSymbolFor(const QString& symbol);

} // namespace quorvane
