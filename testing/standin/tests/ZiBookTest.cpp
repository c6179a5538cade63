// The simulated book: it never crosses, and every print takes size that was resting at its
// price on the opposite side just before.
#include <gtest/gtest.h>

#include <map>

#include "ZiBook.h"

using namespace quorvane::standin;

namespace {

struct BookCase {
    const char* name;
    BookParams params;
};

std::map<int64_t, int64_t> sideOf(const ZiBook& book, bool bid) {
    std::map<int64_t, int64_t> out;
    for (const auto& [price, lots] : book.levels(bid, 1 << 20))
        out[price] = lots;
    return out;
}

} // namespace

TEST(ZiBook, NeverCrossesAndPrintsOnlyAtRestingPrices) {
    BookParams futures; // a one-tick-spread book
    BookParams sparse;  // a deep book spread over many ticks, as crypto at a cent's tick
    sparse.startTicks = 9700000;
    sparse.depthScaleTicks = 60;
    sparse.maxDepthTicks = 3600;
    sparse.meanOrderLots = 40;
    BookParams aggressive; // market orders outrun the limit flow and empty sides
    aggressive.limitShare = 0.35;
    aggressive.marketShare = 0.45;
    for (const BookCase& c :
         {BookCase{"futures", futures}, BookCase{"sparse", sparse}, BookCase{"aggressive", aggressive}}) {
        SCOPED_TRACE(c.name);
        ZiBook book(c.params, 7);
        std::vector<Print> prints;
        int64_t printed = 0;
        for (int i = 0; i < 20000; ++i) {
            const auto bids = sideOf(book, true);
            const auto asks = sideOf(book, false);
            prints.clear();
            book.step(i, prints);
            std::map<int64_t, int64_t> taken;
            for (const Print& p : prints) {
                const auto& side = p.buy ? asks : bids;
                const auto held = side.find(p.priceTicks);
                ASSERT_NE(held, side.end()) << "print at " << p.priceTicks << " where nothing rested, event " << i;
                taken[p.priceTicks] += p.lots;
                ASSERT_LE(taken[p.priceTicks], held->second) << "event " << i;
                ASSERT_GT(p.lots, 0);
            }
            printed += static_cast<int64_t>(prints.size());
            if (book.bestBid() > 0 && book.bestAsk() > 0) {
                ASSERT_LT(book.bestBid(), book.bestAsk()) << "crossed after event " << i;
            }
        }
        EXPECT_GT(printed, 500) << "the tape should not be empty";
    }
}
