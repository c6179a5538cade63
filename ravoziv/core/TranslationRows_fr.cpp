// French rows of the spoken-line, UI-string and menu-string arrays (file 1 of 1). Data only,
// merged by tools/i18n/rows_from_tsv.py: a row is English, locale code, translation.
// clang-format off
#include "core/TranslationTables.h"
namespace quorvane {
namespace rows_fr {
constexpr TranslationRow kSpoken[] = {
{"%1 %2 %3 %4 %5", "fr", "%1 %2 %4 %3 %5"},
};
constexpr TranslationRow kUi[] = {
{"NET P&L", "fr", "NET"},
{"GROSS P&L", "fr", "BRUT"},
{"OPEN P&L", "fr", "LATENT"},
{"BEST TRADE", "fr", "MEILLEUR"},
{"WORST TRADE", "fr", "PIRE"},
{"HOLD TIME", "fr", "DURÉE"},
{"CLOSE POSITION", "fr", "CLÔTURER"},
{"CALL-OUT LINE", "fr", "Annonce"},
{"TRADE RATING", "fr", "NOTE"},
{"High importance", "fr", "Élevée"},
};
} // namespace rows_fr
extern const TranslationRowSource kTranslationRows_fr;
const TranslationRowSource kTranslationRows_fr{rows_fr::kSpoken, rows_fr::kUi, {}};
} // namespace quorvane
