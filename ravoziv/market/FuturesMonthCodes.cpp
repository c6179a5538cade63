// The futures month letters; see FuturesMonthCodes.h.
#include "market/FuturesMonthCodes.h"

namespace quorvane {

namespace {

constexpr char16_t kCodes[] = u"FGHJKMNQUVXZ";

// A decimal digit of any script (Unicode category Nd), as the instrument tables read a year.
bool isYearDigit(QChar c) { return c.isDigit(); }

} // namespace

QStringView futuresMonthCodes() { return QStringView(kCodes, 12); }

int futuresMonthOfCode(QChar c) {
    for (int i = 0; i < 12; ++i)
        if (c.unicode() == kCodes[i])
            return i + 1;
    return 0;
}

QChar futuresMonthCode(int month) { return month >= 1 && month <= 12 ? QChar(kCodes[month - 1]) : QChar(); }

bool isContractTail(QStringView tail, int maxYearDigits) {
    if (tail.size() < 2 || tail.size() > 1 + maxYearDigits || !isFuturesMonthCode(tail.front()))
        return false;
    for (qsizetype i = 1; i < tail.size(); ++i)
        if (!isYearDigit(tail[i]))
            return false;
    return true;
}

qsizetype contractTailLength(QStringView symbol, int maxYearDigits) {
    qsizetype digits = 0;
    while (digits < symbol.size() && isYearDigit(symbol[symbol.size() - 1 - digits]))
        ++digits;
    if (digits < 1 || digits > maxYearDigits || digits + 2 > symbol.size())
        return 0;
    return isFuturesMonthCode(symbol[symbol.size() - 1 - digits]) ? digits + 1 : 0;
}

} // namespace quorvane
