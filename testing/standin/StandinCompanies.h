// What the stand-in's company documents share: the companies it knows by name, the symbol a
// request asked about, whether a symbol files with the SEC at all, and the quarters already
// closed at the stand-in's clock.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstdint>
#include <utility>

#include "StandinDocuments.h"

namespace quorvane::standin::companydoc {

struct Company {
    const char* symbol; // null for a company made up from its symbol
    const char* name;
    const char* sic;
    const char* hq;
    const char* ceo;
    double revenueBn; // latest quarter
};

// The "symbol" (else the first of "symbols") of the request, upper-cased; NVDA when absent.
QString askedSymbol(const DocumentClock& clock);
// Futures and crypto symbols have no filings.
bool hasFilings(const QString& symbol);
// The company's own record, or one made up from its symbol (its name kept in the store).
Company companyOf(const QString& symbol, QByteArray& nameStore);
uint64_t keyOf(const QString& symbol);
QByteArray json(const QJsonObject& o);
// The (year, quarter) of the quarters closed before the clock's, most recent first.
QList<std::pair<int, int>> closedQuarters(int64_t nowMs, int count);

} // namespace quorvane::standin::companydoc
