// The simulated book: it never crosses, and every print takes size that was resting at its
// price on the opposite side just before.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "ZiBook.h"

using namespace quorvane::standin;

namespace {

struct BookCase {
    const char* name;
    BookParams params;
};

using Levels = std::vector<std::pair<int64_t, int64_t>>;

// Every level of a side, best first. Prints take from the top, so a search from the best end
// finds them in a few steps; a map rebuilt each event made the test crawl under sanitizers.
Levels sideOf(const ZiBook& book, bool bid) { return book.levels(bid, 1 << 20); }

const std::pair<int64_t, int64_t>* restingAt(const Levels& side, int64_t priceTicks) {
    const auto it =
        std::find_if(side.begin(), side.end(), [&](const auto& level) { return level.first == priceTicks; });
    return it == side.end() ? nullptr : &*it;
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
                const auto* held = restingAt(side, p.priceTicks);
                ASSERT_NE(held, nullptr) << "print at " << p.priceTicks << " where nothing rested, event " << i;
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
