// German rows of the spoken-line, UI-string and menu-string arrays (file 8 of 8). Data only,
// merged by tools/i18n/rows_from_tsv.py: a row is English, locale code, translation.
// clang-format off
#include "core/TranslationTables.h"
namespace quorvane {
namespace rows_de_8 {
constexpr TranslationRow kUi[] = {
{"unavailable: %1", "de", "nicht verfügbar: %1"},
};
} // namespace rows_de_8
extern const TranslationRowSource kTranslationRows_de_8;
const TranslationRowSource kTranslationRows_de_8{{}, rows_de_8::kUi, {}};
} // namespace quorvane
