// Writes the worked NQ tape the tape reader's self-check replays: three minutes of the cash
// session of 2026-09-30 (14:25:30 to 14:28:30 New York) with one sweep, two blocks and an
// absorption at the first block's price, laid into one-lot noise that walks eight prices a side,
// so no price key collects 30 lots inside 15 s from noise alone. Deterministic: the same bytes
// on every machine.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Print {
    int64_t us;
    double price;
    double size;
    bool buy;
    int order; // keeps prints of one instant in the order they were laid down
};

// Microseconds of 2026-09-30 18:MM:SS.mmm UTC.
int64_t at(int minute, int second, int ms) {
    const int64_t midnight = 1790792781129000LL - ((18 * 3600 + 26 * 60 + 21) * 1000000LL + 129000LL);
    return midnight + (18 * 3600 + minute * 60 + second) * 1000000LL + ms * 1000LL;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorvane-tape-fixture <output.tsv>\n");
        return 2;
    }
    std::vector<Print> prints;
    int order = 0;
    auto add = [&](int64_t us, double price, double size, bool buy) { prints.push_back({us, price, size, buy, order++}); };

    // The sweep: 51 lots bought through eleven prices inside one millisecond, closed by a sell.
    for (int i = 0; i < 51; ++i)
        add(at(26, 21, 129), 30816.5 + 0.25 * (i % 11), 1, true);
    add(at(26, 21, 131), 30819, 1, false);
    // The block: 80 lots sold at one price after two 6-lot sells there; the 18th lot brings the
    // price's 15-second sum to 30 and opens the absorption the later 6-lot sell joins (98 lots).
    add(at(26, 40, 129), 30824.25, 6, false);
    add(at(26, 41, 129), 30824.25, 6, false);
    add(at(26, 42, 129), 30824.5, 1, true);
    for (int i = 0; i < 80; ++i)
        add(at(26, 43, 330), 30824.25, 1, false);
    add(at(26, 43, 429), 30824.5, 1, true);
    add(at(26, 45, 129), 30824.25, 6, false);
    // A print just after the floor of the block's line has passed: the held absorption speaks.
    add(at(27, 3, 500), 30825, 1, true);
    // The second block: 26 lots at 30824 and 25 at 30824.25 in one millisecond.
    for (int i = 0; i < 26; ++i)
        add(at(27, 50, 200), 30824, 1, false);
    for (int i = 0; i < 25; ++i)
        add(at(27, 50, 200), 30824.25, 1, false);

    std::vector<int64_t> special;
    for (const Print& p : prints)
        special.push_back(p.us);
    std::sort(special.begin(), special.end());
    special.erase(std::unique(special.begin(), special.end()), special.end());

    const int kRows = 2399;
    const int noise = kRows - int(prints.size());
    const int64_t start = at(25, 30, 7);
    for (int i = 0; i < noise; ++i) {
        int64_t us = start + int64_t(i) * 81000;
        // Noise never shares a millisecond with a scripted order, or it would join it.
        for (bool moved = true; moved;) {
            moved = false;
            for (int64_t s : special) {
                if (us > s - 3000 && us < s + 3000) {
                    us = s + 3000;
                    moved = true;
                }
            }
        }
        // Before the sweep the noise trades below it; until the second block around 30825,
        // above the absorbing price and within two ticks of it, so the absorption holds; after
        // the second block below it, so nothing absorbs there.
        double base = 30814.5;
        if (us >= at(27, 50, 200))
            base = 30822;
        else if (us > at(26, 21, 131))
            base = 30824.5;
        const bool buy = (i % 2) == 0;
        const double price = base + 0.25 * double((i / 2) % 8);
        add(us, price, 1, buy);
    }
    std::stable_sort(prints.begin(), prints.end(), [](const Print& a, const Print& b) {
        return a.us != b.us ? a.us < b.us : a.order < b.order;
    });

    FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::fprintf(stderr, "quorvane-tape-fixture: cannot write %s\n", argv[1]);
        return 1;
    }
    for (const Print& p : prints)
        std::fprintf(f, "%lld\t%.2f\t%g\t%s\n", static_cast<long long>(p.us), p.price, p.size, p.buy ? "buy" : "sell");
    return std::fclose(f) == 0 ? 0 : 1;
}
