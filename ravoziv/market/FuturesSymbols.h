// Whether a symbol names a futures contract by its root (ES, NQ, CL, FDAX; not XLK or AAPL).
#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

#include <span>

namespace quorvane {

// The roots the terminal knows as futures, the contract table's (Instruments.h): the listed
// roots, then the Eurex index and bond roots.
std::span<const char* const> futuresRoots();

// True for the Eurex roots and for the listed futures roots alone or with up to three
// further characters (a contract code such as ESZ5).
bool isFuturesSymbol(const QString& symbol);

// Exactly one of the Eurex index and bond roots (FDAX, FESX, FGBL, FDXM, FDXS), after trimming
// and upper-casing.
bool isEurexSymbol(const QString& symbol);
// A Eurex root exactly, or a listed root alone or followed by one month code and one or two
// year digits (ESZ5, MNQH26, 6EU5); HOOD, CLOV and ZMAX are stocks.
bool isFuturesRootSymbol(const QString& symbol);
// A futures contract: a listed or Eurex root alone, or followed by a month code and one or two
// year digits (ESZ5, ESZ25, SILH6, FDAXZ5).
bool isFuturesContractSymbol(const QString& symbol);
// Whether a print of `traded` belongs to a view of `wanted`: the same symbol in any case, a
// dated contract of the wanted root (ESZ5 for ES), or a crypto pair of the same base asset.
bool tradeSymbolMatches(const QString& wanted, const QString& traded);

// The quarterly equity index roots: ES, NQ, RTY, YM and their micros MES, MNQ, M2K, MYM,
// exactly (upper case, untrimmed).
bool isQuarterlyIndexRoot(QStringView root);
// The contract a tabled root (exactly, upper case) trades as on a date: of the months of its
// listing cycle, the first whose roll day (Instruments.h: the equity indexes eight days before
// their third-Friday expiry, crude three business days before the 25th of the month before, gold
// the business day before first notice, ...) is the date or later. The root, the month letter and
// the year's last digit ("ESZ6", "CLG7"); empty for any other root.
QString frontContract(const QString& root, const QDate& date);
// The same for the quarterly index roots alone, the roll a trading plant's contract mapping reads.
QString frontQuarterlyContract(const QString& root, const QDate& date);
// Whether `contract` (a tabled root, its month letter and one or two year digits, in any case:
// CLG27, clg7) is the front contract of `root` (CL, cl) on `date`, so that the root's prints are
// its prices that day. False for any other pair.
bool isFrontContractOf(QStringView contract, QStringView root, const QDate& date);
// Whether a symbol is written as a dated futures contract, tabled or not: a root of one to four
// letters and digits (starting with a letter or digit, holding a letter) followed by a month
// code and one or two year digits (XYZZ5, SR1H26), and no crypto pair. A stock never is.
bool looksLikeDatedContract(const QString& symbol);

} // namespace quorvane
