// Spanish rows of the spoken-line, UI-string and menu-string arrays (file 1 of 1). Data only,
// merged by tools/i18n/rows_from_tsv.py: a row is English, locale code, translation.
// clang-format off
#include "core/TranslationTables.h"
namespace quorvane {
namespace rows_es {
constexpr TranslationRow kSpoken[] = {
{"%1 %2 %3 %4 %5", "es", "%1 %2 %4 %3 %5"},
{"%1 through %2.", "es", "%1 atraviesa %2."},
};
constexpr TranslationRow kUi[] = {
{"MMM d", "es", "d MMM"},
{"MMM d, yyyy", "es", "d MMM yyyy"},
{"down/short", "es", "baja/corto"},
{"Connect failed — %1", "es", "Fallo al conectar: %1"},
{"%1 MIN DELAYED", "es", "RETRASO %1 MIN"},
{"NET P&L", "es", "NETO"},
{"GROSS P&L", "es", "BRUTO"},
{"OPEN P&L", "es", "ABIERTO"},
{"BEST TRADE", "es", "MEJOR"},
{"WORST TRADE", "es", "PEOR"},
{"HOLD TIME", "es", "DURACIÓN"},
{"CLOSE POSITION", "es", "CERRAR"},
{"CALL-OUT LINE", "es", "Aviso"},
{"TRADE RATING", "es", "VALORACIÓN"},
{"High importance", "es", "Alta"},
};
constexpr TranslationRow kMenu[] = {
{"&Trading", "es", "Opera&tiva"},
};
} // namespace rows_es
extern const TranslationRowSource kTranslationRows_es;
const TranslationRowSource kTranslationRows_es{rows_es::kSpoken, rows_es::kUi, rows_es::kMenu};
} // namespace quorvane
