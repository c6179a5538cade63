// The futures delivery-month letters, F for January to Z for December, and the dated-contract
// tail they begin ("Z5" of ESZ5, "H26" of MNQH26): the one copy every symbol rule reads.
#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

namespace quorvane {

// "FGHJKMNQUVXZ": the letter at index i is month i + 1.
QStringView futuresMonthCodes();
// 1 for F .. 12 for Z; 0 for any other character, lower case included.
int futuresMonthOfCode(QChar c);
inline bool isFuturesMonthCode(QChar c) { return futuresMonthOfCode(c) != 0; }
// The letter of a month 1..12; a null character for any other number.
QChar futuresMonthCode(int month);

// A month letter followed by one to `maxYearDigits` decimal digits ("Z5", "H26"; with four,
// "Z2025" too). A decimal digit of any script counts, an Arabic-Indic one as much as an ASCII one.
bool isContractTail(QStringView tail, int maxYearDigits = 2);
// The length of the contract tail that ends `symbol` with at least one character before it, so
// that what is left is a root ("ESZ5" has 2, "MNQH26" 3, "ES" and "Z5" none); 0 without one.
qsizetype contractTailLength(QStringView symbol, int maxYearDigits = 2);
// `symbol` without its contract tail ("ESZ5" is "ES"); any other symbol as it is.
inline QString withoutContractTail(const QString& symbol, int maxYearDigits = 2) {
    return symbol.left(symbol.size() - contractTailLength(symbol, maxYearDigits));
}

} // namespace quorvane
