// Builders of the per-locale translation tables from the compiled row arrays, and the row
// types the data files use. A table maps an English text to its translation.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <span>

#include "core/TranslationRowPacking.h"

namespace quorvane {

// One row of the panel-title array; a null or empty cell means no translation.
struct PanelTitleRow {
    const char* english;
    const char* es;
    const char* zh;
    const char* ko;
};

// One English text and its translation (the onboarding base pairs).
struct TranslationPair {
    const char* english;
    const char* translation;
};

// Rows kept in one data file. Each kind is one logical array: the segments of all files
// are scanned in the order of translationRowSources(), rows in file order. The compiled files
// are unpacked into these on the first scan, which an English desk never makes.
struct TranslationRowSource {
    std::span<const TranslationRow> spoken;
    std::span<const TranslationRow> ui;
    std::span<const TranslationRow> menu;
};

// The panel-title array in its four consecutive sets.
struct PanelTitleSets {
    std::span<const PanelTitleRow> a; // panel titles and upper-case headings (upper variants)
    std::span<const PanelTitleRow> b; // onboarding lines of the voice persona
    std::span<const PanelTitleRow> c; // statistic labels and a few status texts
    std::span<const PanelTitleRow> d; // menu entries, dock and desk names, rich explanations
};

std::span<const TranslationRowSource* const> translationRowSources();
const PanelTitleSets& panelTitleRows();
std::span<const TranslationPair> onboardingBasePairs(const char* code);

QHash<QString, QString> spokenLineTable(const QString& code);
QHash<QString, QString> uiStringTable(const QString& code);
QHash<QString, QString> menuStringTable(const QString& code);
QHash<QString, QString> panelTitleTable(const QString& code);
// UI and menu rows of the code whose translation is their English on purpose (data, "VWAP"):
// the tables leave them out, the coverage counts them as translated.
QSet<QString> keptEnglishRows(const QString& code);
QHash<QString, QString> makeEs();
QHash<QString, QString> makeZh();
QHash<QString, QString> makeKo();
// The table a locale's lookups read: the base, then the UI, menu, panel-title and spoken rows,
// the first with a key winning.
QHash<QString, QString> withPanels(QHash<QString, QString> base, const char* code);
// The voice's table: every spoken row of the code in place of the table's row of its English.
QHash<QString, QString> withSpokenRows(QHash<QString, QString> table, const QString& code);

namespace i18n_testing {
// Rows the builders read instead of the compiled arrays while installed (null restores).
struct RowFixture {
    std::span<const TranslationRowSource* const> sources;
    PanelTitleSets panels;
    std::span<const TranslationPair> basePairs; // for es, zh and ko alike
};
void overrideRows(const RowFixture* fixture);
} // namespace i18n_testing

} // namespace quorvane
