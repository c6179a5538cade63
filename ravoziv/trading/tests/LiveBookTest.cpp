// The live book's arithmetic: scale-ins average, reductions keep the average, a flip takes
// the new price, and a broker-owned entry is never changed by fills.
#include "trading/route/LiveBook.h"

#include <gtest/gtest.h>

using namespace quorvane;

TEST(LiveBook, FillsTable) {
    struct Step {
        bool buy;
        int qty;
        double price;
        // Signed, with shorts negative: selling 5 against a long 3 leaves -2.
        int wantQty; // 0: entry gone
        // Compared only while an entry remains; with wantQty 0 it is ignored.
        double wantAvg;
    };
    struct Case {
        const char* name;
        QList<Step> steps;
    } cases[] = {
        {"scale in averages, full exit removes",
         {{true, 2, 5000, 2, 5000}, {true, 2, 5002, 4, 5001}, {false, 4, 5003, 0, 0}}},
        {"flip takes the new price", {{true, 3, 5000, 3, 5000}, {false, 5, 5010, -2, 5010}}},
        {"reduction keeps the average", {{true, 3, 5000, 3, 5000}, {false, 1, 4990, 2, 5000}}},
        {"bad fills change nothing", {{true, 0, 5000, 0, 0}, {true, 1, 0, 0, 0}, {false, 1, 4999, -1, 4999}}},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty book that its steps share, so a step's expectation rests
        // on the fills before it: 2 at 5000, then 2 at 5002, average 20004 / 4 = 5001.
        LiveBookMap book;
        for (const Step& s : c.steps) {
            // Filled as "es" but looked up as "ES" below, so the book must key symbols in upper
            // case.
            applyLiveFillToBook(&book, QStringLiteral("es"), s.buy, s.qty, s.price);
            if (s.wantQty == 0) {
                EXPECT_FALSE(book.contains(QStringLiteral("ES"))) << c.name;
            } else {
                // Stops the test here, since value() on a missing key would return a default
                // entry.
                ASSERT_TRUE(book.contains(QStringLiteral("ES"))) << c.name;
                EXPECT_EQ(book.value(QStringLiteral("ES")).qty, s.wantQty) << c.name;
                EXPECT_DOUBLE_EQ(book.value(QStringLiteral("ES")).avgPrice, s.wantAvg) << c.name;
            }
        }
    }
    LiveBookMap owned{{QStringLiteral("NQ"), LivePosition{2, 18000, 0, false, true}}};
    // An ordinary long 2 would become 3 here.
    applyLiveFillToBook(&owned, QStringLiteral("NQ"), true, 1, 18010);
    EXPECT_EQ(owned.value(QStringLiteral("NQ")).qty, 2) << "a broker-owned entry is never changed by fills";
}
