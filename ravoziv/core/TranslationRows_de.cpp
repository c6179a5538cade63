// German rows of the spoken-line, UI-string and menu-string arrays. Data only:
// a row is English, locale code, translation; add rows anywhere in the matching array.
#include "core/TranslationTables.h"

namespace quorvane {

namespace rows_de {

constexpr TranslationRow kSpoken[] = {
    {"%1 %2 %3 %4 %5", "de", "%1 %2 %4 %3 %5"},
    {"%1 through %2.", "de", "%1 durch %2."},
};

constexpr TranslationRow kUi[] = {
    {"MMM d", "de", "d. MMM"},
    {"Group rows", "de", "Zeilen gruppieren"},
    {"Columns…", "de", "Spalten…"},
    {"down/short", "de", "runter/short"},
};

constexpr TranslationRow kMenu[] = {
    {"&Trading", "de", "&Handel"},
};

} // namespace rows_de

extern const TranslationRowSource kTranslationRows_de;
const TranslationRowSource kTranslationRows_de{rows_de::kSpoken, rows_de::kUi, rows_de::kMenu};

} // namespace quorvane
