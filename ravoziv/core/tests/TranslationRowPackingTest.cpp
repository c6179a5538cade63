// The rows packed while they compile: every English and translation comes back byte for byte,
// whatever it holds, and the compiled languages reach the table builders whole.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/TranslationRowPacking.h"
#include "core/TranslationTables.h"

using namespace quorvane;

namespace {

constexpr TranslationRow kRows[] = {
    {"Orders", "de", "Orders"},
    {"%1 lots|plural:one", "de", "%1 Kontrakt"},
    {"Quote \"this\"\n\tand that", "de", "Zitat \"dies\"\n\tund das"},
    {"Ready", "de", ""},
    {"", "de", "leer"},
    {"Spread", "ar", "الفارق"},
    {"Heads up", "ja", "注意。"},
};
constexpr auto kPacked = rowpacking::pack<rowpacking::textBytes(kRows)>(kRows);

} // namespace

TEST(TranslationRowPacking, EveryRowComesBackByteForByte) {
    const PackedTranslationRows view = rowpacking::view(kPacked);
    ASSERT_EQ(view.rows.size(), std::size(kRows));
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        EXPECT_STREQ(view.text + view.rows[i].english, kRows[i].english) << i;
        EXPECT_STREQ(view.text + view.rows[i].translation, kRows[i].translation) << i;
    }
    std::size_t bytes = 0;
    for (const TranslationRow& row : kRows)
        bytes += std::strlen(row.english) + std::strlen(row.translation) + 2;
    EXPECT_EQ(sizeof(kPacked.text), bytes) << "one text, each string once with its NUL";
}

// The compiled files as the builders scan them: each language's rows carry its code, and a row
// the German file is known to hold reads as it was written.
TEST(TranslationRowPacking, TheCompiledLanguagesReachTheBuilders) {
    const auto sources = translationRowSources();
    ASSERT_EQ(sources.size(), 9u);
    std::size_t rows = 0;
    for (const TranslationRowSource* source : sources)
        for (const auto& kind : {source->spoken, source->ui, source->menu})
            for (const TranslationRow& row : kind) {
                ASSERT_NE(row.english, nullptr);
                ASSERT_NE(row.translation, nullptr);
                ASSERT_EQ(std::strlen(row.code), 2u);
                ++rows;
            }
    EXPECT_GT(rows, 9u * 1000);
    EXPECT_EQ(uiStringTable(QStringLiteral("de")).value(QStringLiteral("Close")), QString::fromUtf8("Schließen"));
    EXPECT_EQ(menuStringTable(QStringLiteral("de")).value(QStringLiteral("Cancel")), QStringLiteral("Abbrechen"));
    EXPECT_EQ(translationRowSources().data(), sources.data()) << "unpacked once";
}
