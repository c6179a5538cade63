// Shared symbol texts for repeated UTF-8 bytes.
#include "data/SymbolTextCache.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

using namespace quorvane;

// A run of prints of a few symbols, in any order and any case, in and out of ASCII: each symbol's
// bytes always give its own text, and the same bytes give one text, shared, whatever came between.
TEST(SymbolTextCache, SameBytesGiveOneSharedTextAndOthersTheirOwn) {
    SymbolTextCache cache;
    const char* run[] = {"ES", "ES", "NQ", "BTC-PERP", "ES", "es", "NQ", "\xC3\x89S", "BTC-PERP", "ES"};
    const char16_t* want[] = {u"ES", u"ES", u"NQ", u"BTC-PERP", u"ES", u"es", u"NQ", u"\u00C9S", u"BTC-PERP", u"ES"};
    const QChar* firstEs = nullptr;
    for (size_t i = 0; i < std::size(run); ++i) {
        const QString text = cache.text(run[i]);
        EXPECT_EQ(text, QString::fromUtf16(want[i])) << i;
        if (text == QLatin1String("ES")) {
            if (!firstEs)
                firstEs = text.constData();
            EXPECT_EQ(text.constData(), firstEs) << "ES was made again at " << i;
        }
    }
    EXPECT_EQ(cache.size(), 5u);
}

// A feed that names ever more symbols never grows the cache past its bound, and every symbol's
// text is still right after it starts afresh, the one asked for last among them.
TEST(SymbolTextCache, ManySymbolsStayBoundedAndRight) {
    SymbolTextCache cache;
    for (size_t i = 0; i < 3 * SymbolTextCache::kMaxSymbols + 7; ++i) {
        const std::string symbol = "SYM" + std::to_string(i);
        EXPECT_EQ(cache.text(symbol), QString::fromStdString(symbol));
        EXPECT_EQ(cache.text("ES"), QLatin1String("ES"));
        EXPECT_LE(cache.size(), SymbolTextCache::kMaxSymbols);
    }
}
