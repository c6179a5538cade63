// The futures month letters and the contract tail every symbol rule reads: the twelve letters
// both ways, and where a dated contract's tail begins (a root must remain).
#include <gtest/gtest.h>

#include "market/FuturesMonthCodes.h"

using namespace quorvane;

TEST(FuturesMonthCodes, TheTwelveLettersBothWays) {
    const char* letters = "FGHJKMNQUVXZ";
    for (int month = 1; month <= 12; ++month) {
        const QChar c = QLatin1Char(letters[month - 1]);
        EXPECT_EQ(futuresMonthCode(month), c) << month;
        EXPECT_EQ(futuresMonthOfCode(c), month) << month;
        EXPECT_TRUE(isFuturesMonthCode(c)) << month;
    }
    EXPECT_EQ(futuresMonthCodes(), QStringView(u"FGHJKMNQUVXZ"));
    for (int month : {0, 13, -1})
        EXPECT_TRUE(futuresMonthCode(month).isNull()) << month;
    for (QChar c : {QChar(u'A'), QChar(u'z'), QChar(u'h'), QChar(u'5'), QChar(u'\0'), QChar(0x0396)})
        EXPECT_EQ(futuresMonthOfCode(c), 0) << int(c.unicode());
}

TEST(FuturesMonthCodes, ContractTails) {
    struct Case {
        const char16_t* symbol;
        int maxYearDigits;
        qsizetype tail;
        const char16_t* root;
    };
    const Case cases[] = {
        {u"ESZ5", 2, 2, u"ES"},
        {u"ESZ25", 2, 3, u"ES"},
        {u"MNQH26", 2, 3, u"MNQ"},
        {u"6EU5", 2, 2, u"6E"},
        {u"ESZ2025", 2, 0, u"ESZ2025"},
        {u"ESZ2025", 4, 5, u"ES"},
        {u"ESZ125", 4, 4, u"ES"},
        {u"ES", 2, 0, u"ES"},
        {u"Z5", 2, 0, u"Z5"},     // no root would remain
        {u"AZ5", 2, 2, u"A"},     // a one-letter root does
        {u"ESL5", 2, 0, u"ESL5"}, // L is no month
        {u"esz5", 2, 0, u"esz5"}, // callers upper-case first
        {u"ESZ", 2, 0, u"ESZ"},
        {u"ES12", 2, 0, u"ES12"},
        {u"ESZ\u0665", 2, 2, u"ES"}, // an Arabic-Indic five is a year too
        {u"ESZ\u00b2", 2, 0, u"ESZ\u00b2"}, // a superscript two is no decimal digit
        {u"", 2, 0, u""},
    };
    for (const Case& c : cases) {
        const QString symbol = QString::fromUtf16(c.symbol);
        EXPECT_EQ(contractTailLength(symbol, c.maxYearDigits), c.tail) << symbol.toStdString();
        EXPECT_EQ(withoutContractTail(symbol, c.maxYearDigits), QString::fromUtf16(c.root)) << symbol.toStdString();
    }
}

TEST(FuturesMonthCodes, TailsAlone) {
    struct Case {
        const char16_t* tail;
        bool isTail;
    };
    const Case cases[] = {{u"Z5", true},  {u"H26", true},  {u"Z", false},       {u"Z256", false}, {u"L5", false},
                          {u"z5", false}, {u"5Z", false},  {u"Z5A", false},     {u"", false},     {u"-PERP", false},
                          {u"F0", true},  {u"X99", true},  {u"Z\u0665", true}};
    for (const Case& c : cases)
        EXPECT_EQ(isContractTail(QStringView(c.tail)), c.isTail) << QString::fromUtf16(c.tail).toStdString();
    EXPECT_TRUE(isContractTail(u"Z2025", 4));
}
