// The row files the table builder scans, in order: each locale's files, then the vitals rows.
// Written by tools/i18n/rows_from_tsv.py together with the row files.
#include "core/TranslationTables.h"

namespace quorvane {

// Nine locales with eight sources each, 72 in all, plus the vitals source are declared here so
// that the array below can take their addresses. A const object at namespace scope is private to
// its own file unless it is declared extern, so each row file repeats the extern line before its
// definition and these declarations bind to that object at link time. Only addresses are used in
// this file, so the rows can change without an edit here. A name declared and listed here without
// a definition in some row file fails at the link, not at compile time.
extern const TranslationRowSource kTranslationRows_es;
extern const TranslationRowSource kTranslationRows_es_2;
extern const TranslationRowSource kTranslationRows_es_3;
extern const TranslationRowSource kTranslationRows_es_4;
extern const TranslationRowSource kTranslationRows_es_5;
extern const TranslationRowSource kTranslationRows_es_6;
extern const TranslationRowSource kTranslationRows_es_7;
extern const TranslationRowSource kTranslationRows_es_8;
// The first source of a locale carries the bare code and the following ones count from _2 to _8,
// so there is no _1. The same pattern holds for each of the nine locales, which makes a gap easy
// to spot when a block is edited.
extern const TranslationRowSource kTranslationRows_zh;
extern const TranslationRowSource kTranslationRows_zh_2;
extern const TranslationRowSource kTranslationRows_zh_3;
extern const TranslationRowSource kTranslationRows_zh_4;
extern const TranslationRowSource kTranslationRows_zh_5;
extern const TranslationRowSource kTranslationRows_zh_6;
extern const TranslationRowSource kTranslationRows_zh_7;
extern const TranslationRowSource kTranslationRows_zh_8;
extern const TranslationRowSource kTranslationRows_ko;
extern const TranslationRowSource kTranslationRows_ko_2;
extern const TranslationRowSource kTranslationRows_ko_3;
extern const TranslationRowSource kTranslationRows_ko_4;
extern const TranslationRowSource kTranslationRows_ko_5;
extern const TranslationRowSource kTranslationRows_ko_6;
extern const TranslationRowSource kTranslationRows_ko_7;
extern const TranslationRowSource kTranslationRows_ko_8;
extern const TranslationRowSource kTranslationRows_de;
extern const TranslationRowSource kTranslationRows_de_2;
extern const TranslationRowSource kTranslationRows_de_3;
extern const TranslationRowSource kTranslationRows_de_4;
extern const TranslationRowSource kTranslationRows_de_5;
extern const TranslationRowSource kTranslationRows_de_6;
extern const TranslationRowSource kTranslationRows_de_7;
extern const TranslationRowSource kTranslationRows_de_8;
extern const TranslationRowSource kTranslationRows_fr;
extern const TranslationRowSource kTranslationRows_fr_2;
extern const TranslationRowSource kTranslationRows_fr_3;
extern const TranslationRowSource kTranslationRows_fr_4;
extern const TranslationRowSource kTranslationRows_fr_5;
extern const TranslationRowSource kTranslationRows_fr_6;
extern const TranslationRowSource kTranslationRows_fr_7;
extern const TranslationRowSource kTranslationRows_fr_8;
extern const TranslationRowSource kTranslationRows_ja;
extern const TranslationRowSource kTranslationRows_ja_2;
extern const TranslationRowSource kTranslationRows_ja_3;
extern const TranslationRowSource kTranslationRows_ja_4;
extern const TranslationRowSource kTranslationRows_ja_5;
extern const TranslationRowSource kTranslationRows_ja_6;
extern const TranslationRowSource kTranslationRows_ja_7;
extern const TranslationRowSource kTranslationRows_ja_8;
extern const TranslationRowSource kTranslationRows_pt;
extern const TranslationRowSource kTranslationRows_pt_2;
extern const TranslationRowSource kTranslationRows_pt_3;
extern const TranslationRowSource kTranslationRows_pt_4;
extern const TranslationRowSource kTranslationRows_pt_5;
extern const TranslationRowSource kTranslationRows_pt_6;
extern const TranslationRowSource kTranslationRows_pt_7;
extern const TranslationRowSource kTranslationRows_pt_8;
extern const TranslationRowSource kTranslationRows_it;
extern const TranslationRowSource kTranslationRows_it_2;
extern const TranslationRowSource kTranslationRows_it_3;
extern const TranslationRowSource kTranslationRows_it_4;
extern const TranslationRowSource kTranslationRows_it_5;
extern const TranslationRowSource kTranslationRows_it_6;
extern const TranslationRowSource kTranslationRows_it_7;
extern const TranslationRowSource kTranslationRows_it_8;
extern const TranslationRowSource kTranslationRows_ar;
extern const TranslationRowSource kTranslationRows_ar_2;
extern const TranslationRowSource kTranslationRows_ar_3;
extern const TranslationRowSource kTranslationRows_ar_4;
extern const TranslationRowSource kTranslationRows_ar_5;
extern const TranslationRowSource kTranslationRows_ar_6;
extern const TranslationRowSource kTranslationRows_ar_7;
extern const TranslationRowSource kTranslationRows_ar_8;
// The one source without a locale code in its name. It stands last here and in the array, after
// the eight Arabic ones.
extern const TranslationRowSource kTranslationRows_vitals;

namespace {
// The order of the entries is the order in which a reader of the span meets the sources: es, zh,
// ko, de, fr, ja, pt, it, ar, then vitals, 73 pointers in all. An entry holds no locale of its
// own, only the address. A source that is declared above but left out of this list still compiles
// and links, yet its rows are never reached through the span, so a new row file needs both its
// extern line and its entry. The addresses are constants, so the array is complete before any code
// runs and does not depend on the order in which files are initialized.
constexpr const TranslationRowSource* kRowFiles[] = {
    &kTranslationRows_es,
    &kTranslationRows_es_2,
    &kTranslationRows_es_3,
    &kTranslationRows_es_4,
    &kTranslationRows_es_5,
    &kTranslationRows_es_6,
    &kTranslationRows_es_7,
    &kTranslationRows_es_8,
    &kTranslationRows_zh,
    &kTranslationRows_zh_2,
    &kTranslationRows_zh_3,
    &kTranslationRows_zh_4,
    &kTranslationRows_zh_5,
    &kTranslationRows_zh_6,
    &kTranslationRows_zh_7,
    &kTranslationRows_zh_8,
    &kTranslationRows_ko,
    &kTranslationRows_ko_2,
    &kTranslationRows_ko_3,
    &kTranslationRows_ko_4,
    &kTranslationRows_ko_5,
    &kTranslationRows_ko_6,
    &kTranslationRows_ko_7,
    &kTranslationRows_ko_8,
    &kTranslationRows_de,
    &kTranslationRows_de_2,
    &kTranslationRows_de_3,
    &kTranslationRows_de_4,
    &kTranslationRows_de_5,
    &kTranslationRows_de_6,
    &kTranslationRows_de_7,
    &kTranslationRows_de_8,
    &kTranslationRows_fr,
    &kTranslationRows_fr_2,
    &kTranslationRows_fr_3,
    &kTranslationRows_fr_4,
    &kTranslationRows_fr_5,
    &kTranslationRows_fr_6,
    &kTranslationRows_fr_7,
    &kTranslationRows_fr_8,
    &kTranslationRows_ja,
    &kTranslationRows_ja_2,
    &kTranslationRows_ja_3,
    &kTranslationRows_ja_4,
    &kTranslationRows_ja_5,
    &kTranslationRows_ja_6,
    &kTranslationRows_ja_7,
    &kTranslationRows_ja_8,
    &kTranslationRows_pt,
    &kTranslationRows_pt_2,
    &kTranslationRows_pt_3,
    &kTranslationRows_pt_4,
    &kTranslationRows_pt_5,
    &kTranslationRows_pt_6,
    &kTranslationRows_pt_7,
    &kTranslationRows_pt_8,
    &kTranslationRows_it,
    &kTranslationRows_it_2,
    &kTranslationRows_it_3,
    &kTranslationRows_it_4,
    &kTranslationRows_it_5,
    &kTranslationRows_it_6,
    &kTranslationRows_it_7,
    &kTranslationRows_it_8,
    &kTranslationRows_ar,
    &kTranslationRows_ar_2,
    &kTranslationRows_ar_3,
    &kTranslationRows_ar_4,
    &kTranslationRows_ar_5,
    &kTranslationRows_ar_6,
    &kTranslationRows_ar_7,
    &kTranslationRows_ar_8,
    &kTranslationRows_vitals,
};
} // namespace

// Returns a view of the array, not a copy: the span takes its length, 73, from the array's type,
// so adding or removing an entry needs no count to be updated. The array has static storage, so
// the span and the pointers in it stay valid for the whole run and the caller has nothing to free.
// Both the pointers and the sources behind them are const, so callers can only read. This function
// is the way in from other files, as the array itself is local to this one.
std::span<const TranslationRowSource* const> compiledTranslationRowSources() { return kRowFiles; }

} // namespace quorvane
