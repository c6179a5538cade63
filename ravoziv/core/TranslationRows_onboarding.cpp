// The fixed pairs every Spanish, Chinese and Korean table starts from: the texts of the
// onboarding chooser. Data only; these win over every row array.
#include "core/TranslationTables.h"

namespace quorvane {

namespace {

constexpr TranslationPair kEs[] = {
    {"STEP %1 OF %2", "PASO %1 DE %2"},
    {"◐ DARK", "◐ OSCURO"},
    {"◑ LIGHT", "◑ CLARO"},
    {"What do you trade?", "¿Qué operas?"},
    {"< BACK", "< ATRÁS"},
    {"NEXT >", "SIGUIENTE >"},
};

constexpr TranslationPair kZh[] = {
    {"STEP %1 OF %2", "第 %1 步 / 共 %2 步"},
    {"◐ DARK", "◐ 深色"},
    {"◑ LIGHT", "◑ 浅色"},
    {"What do you trade?", "你交易什么？"},
    {"< BACK", "< 返回"},
    {"NEXT >", "下一步 >"},
};

constexpr TranslationPair kKo[] = {
    {"STEP %1 OF %2", "%1 / %2 단계"},
    {"◐ DARK", "◐ 다크"},
    {"◑ LIGHT", "◑ 라이트"},
    {"What do you trade?", "무엇을 거래하나요?"},
    {"< BACK", "< 뒤로"},
    {"NEXT >", "다음 >"},
};

} // namespace

extern const std::span<const TranslationPair> kOnboardingPairs_es;
extern const std::span<const TranslationPair> kOnboardingPairs_zh;
extern const std::span<const TranslationPair> kOnboardingPairs_ko;
const std::span<const TranslationPair> kOnboardingPairs_es{kEs};
const std::span<const TranslationPair> kOnboardingPairs_zh{kZh};
const std::span<const TranslationPair> kOnboardingPairs_ko{kKo};

} // namespace quorvane
