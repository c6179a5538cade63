// Assembles a locale's translation table from the row arrays and adds the key variants
// that callers pass in other forms (upper case, no mnemonics, no trailing parenthetical).
#include "core/TranslationTables.h"

#include <cstring>
#include <utility>
#include <vector>

namespace quorvane {

// The per-locale row files, generated from the translators' .ts files at build time.
std::span<const PackedTranslationRowFile* const> compiledTranslationRowFiles();
// The panel titles and the onboarding pairs.
extern const PanelTitleSets kPanelTitleRows;
// A const at namespace scope has internal linkage by default, so the defining file must declare it
// extern as well, the way the panel-title file does, or the link fails.
extern const std::span<const TranslationPair> kOnboardingPairs_es;
extern const std::span<const TranslationPair> kOnboardingPairs_zh;
extern const std::span<const TranslationPair> kOnboardingPairs_ko;

namespace {

// Returned by reference so that overrideRows can assign through it. The pointer is not owned: a
// fixture must stay alive for as long as it is installed.
const i18n_testing::RowFixture*& rowFixture() {
    static const i18n_testing::RowFixture* fixture = nullptr;
    return fixture;
}

bool isEmptyCell(const char* cell) { return cell == nullptr || cell[0] == '\0'; }

// The compiled files' rows as the builders scan them, unpacked once.
struct UnpackedRows {
    // The spans in source view the three vectors beside it, so those vectors must not grow or be
    // reassigned once source is set.
    struct File {
        std::vector<TranslationRow> spoken, ui, menu;
        TranslationRowSource source;
    };
    std::vector<File> files;
    // Addresses of elements of files, which is sized once in the constructor and never resized;
    // growing it would leave these pointers dangling.
    std::vector<const TranslationRowSource*> sources;

    explicit UnpackedRows(std::span<const PackedTranslationRowFile* const> packed) : files(packed.size()) {
        const auto unpack = [](const PackedTranslationRows& rows, const char* code) {
            std::vector<TranslationRow> out;
            out.reserve(rows.rows.size());
            // The new rows point into the packed text and copy no characters, so the packed data
            // has to outlive them.
            for (const PackedTranslationRow& row : rows.rows)
                out.push_back({rows.text + row.english, code, rows.text + row.translation});
            return out;
        };
        for (std::size_t i = 0; i < packed.size(); ++i) {
            File& f = files[i];
            f.spoken = unpack(packed[i]->spoken, packed[i]->code);
            f.ui = unpack(packed[i]->ui, packed[i]->code);
            f.menu = unpack(packed[i]->menu, packed[i]->code);
            // Set only after all three vectors are filled, because a span records the data pointer
            // and size of that moment.
            f.source = {f.spoken, f.ui, f.menu};
            sources.push_back(&f.source);
        }
    }
};

using RowsOf = std::span<const TranslationRow> TranslationRowSource::*;

// Rows of one code across every data file; a later row with the same English wins.
QHash<QString, QString> rowsOfCode(RowsOf kind, const QString& code, bool keepUnchanged) {
    QHash<QString, QString> table;
    const QByteArray codeBytes = code.toUtf8();
    for (const TranslationRowSource* source : translationRowSources()) {
        for (const TranslationRow& row : source->*kind) {
            if (row.code == nullptr || codeBytes != row.code || row.english == nullptr)
                continue;
            // Skipped, not inserted, so an empty later row leaves an earlier translation of the
            // same English in place.
            if (isEmptyCell(row.translation))
                continue;
            // Leaving the row out also keeps its upper-case variant from being made, since
            // uiStringTable derives variants from this result.
            if (!keepUnchanged && std::strcmp(row.english, row.translation) == 0)
                continue;
            table.insert(QString::fromUtf8(row.english), QString::fromUtf8(row.translation));
        }
    }
    return table;
}

// Upper-case variants never replace an entry that exists in its own right.
void addUpperVariants(QHash<QString, QString>& table, const QHash<QString, QString>& of) {
    // Gathered first and inserted afterwards, so the walk over the source hash stays valid even if
    // a caller passes one hash for both parameters.
    std::vector<std::pair<QString, QString>> extra;
    for (auto it = of.cbegin(); it != of.cend(); ++it) {
        const QString upper = it.key().toUpper();
        // A key already in capitals yields nothing; "High importance" with "Alta" yields "HIGH
        // IMPORTANCE" with "ALTA".
        if (upper != it.key())
            extra.emplace_back(upper, it.value().toUpper());
    }
    for (auto& [key, value] : extra)
        if (!table.contains(key))
            table.insert(key, value);
}

// A null result for any other code is treated by addPanelSet as an empty cell, so the row is
// skipped.
const char* cellFor(const PanelTitleRow& row, const QString& code) {
    if (code == QLatin1String("es"))
        return row.es;
    if (code == QLatin1String("zh"))
        return row.zh;
    if (code == QLatin1String("ko"))
        return row.ko;
    return nullptr;
}

void addPanelSet(QHash<QString, QString>& table, std::span<const PanelTitleRow> rows, const QString& code,
                 QHash<QString, QString>* added) {
    for (const PanelTitleRow& row : rows) {
        const char* cell = cellFor(row, code);
        // The null tests must come before strcmp, which cannot take a null pointer.
        if (isEmptyCell(cell) || row.english == nullptr || std::strcmp(cell, row.english) == 0)
            continue;
        const QString key = QString::fromUtf8(row.english);
        const QString value = QString::fromUtf8(cell);
        // Overwrites, so a later row or a later set wins over an earlier one with the same
        // English.
        table.insert(key, value);
        if (added)
            added->insert(key, value);
    }
}

// "&&" is a literal ampersand; "(&X)" is the trailing mnemonic of CJK and Arabic entries.
QString stripMnemonics(QString text) {
    // U+0001 holds the place of "&&" while single ampersands are removed, then turns into one "&":
    // "NET P&&L" becomes "NET P&L".
    const QChar placeholder(0x0001);
    text.replace(QLatin1String("&&"), QString(placeholder));
    const qsizetype open = text.indexOf(QLatin1String("(&"));
    if (open >= 0) {
        const qsizetype close = text.indexOf(QLatin1Char(')'), open);
        // True only with exactly one character after the ampersand, so four characters are cut: in
        // "交易(&T)" open is 2 and close is 5, leaving "交易". A longer parenthesis stays and loses
        // only its ampersand.
        if (close == open + 3)
            text = text.remove(open, 4).trimmed();
    }
    text.remove(QLatin1Char('&'));
    text.replace(placeholder, QLatin1Char('&'));
    return text;
}

// Both searches need a position above 0, so a text that is wholly a parenthetical is not cut to
// nothing. The full-width form is matched without a blank before it: "仓位规模（风险计算器）" gives "仓位规模".
QString stripTrailingParenthetical(const QString& text) {
    const qsizetype ascii = text.lastIndexOf(QLatin1String(" ("));
    if (ascii > 0 && text.endsWith(QLatin1Char(')')))
        return text.left(ascii);
    const qsizetype wide = text.lastIndexOf(QChar(0xFF08));
    if (wide > 0 && text.endsWith(QChar(0xFF09)))
        return text.left(wide).trimmed();
    return text;
}

} // namespace

std::span<const TranslationRowSource* const> translationRowSources() {
    if (const auto* fixture = rowFixture())
        return fixture->sources;
    // Built on the first call made without a fixture and kept until the program ends, so the
    // returned span and its pointers stay valid between calls.
    static const UnpackedRows compiled(compiledTranslationRowFiles());
    return compiled.sources;
}

const PanelTitleSets& panelTitleRows() {
    if (const auto* fixture = rowFixture())
        return fixture->panels;
    return kPanelTitleRows;
}

std::span<const TranslationPair> onboardingBasePairs(const char* code) {
    if (code == nullptr)
        return {};
    if (const auto* fixture = rowFixture()) {
        const bool based = std::strcmp(code, "es") == 0 || std::strcmp(code, "zh") == 0 || std::strcmp(code, "ko") == 0;
        return based ? fixture->basePairs : std::span<const TranslationPair>{};
    }
    if (std::strcmp(code, "es") == 0)
        return kOnboardingPairs_es;
    if (std::strcmp(code, "zh") == 0)
        return kOnboardingPairs_zh;
    if (std::strcmp(code, "ko") == 0)
        return kOnboardingPairs_ko;
    return {};
}

QHash<QString, QString> spokenLineTable(const QString& code) {
    if (code.isEmpty() || code == QLatin1String("en"))
        return {};
    // Names are spoken unchanged, so rows equal to their English count too.
    return rowsOfCode(&TranslationRowSource::spoken, code, true);
}

QHash<QString, QString> uiStringTable(const QString& code) {
    QHash<QString, QString> table = rowsOfCode(&TranslationRowSource::ui, code, false);
    // A copy of the rows as read, so that variants come from these alone while table grows.
    const QHash<QString, QString> rows = table;
    addUpperVariants(table, rows);
    return table;
}

QHash<QString, QString> menuStringTable(const QString& code) {
    return rowsOfCode(&TranslationRowSource::menu, code, false);
}

// The row test mirrors rowsOfCode with the last comparison reversed; a change to one filter has to
// be made in the other, or a row could fall into both results or neither.
QSet<QString> keptEnglishRows(const QString& code) {
    QSet<QString> kept;
    const QByteArray codeBytes = code.toUtf8();
    for (const TranslationRowSource* source : translationRowSources())
        for (const auto& rows : {source->ui, source->menu})
            for (const TranslationRow& row : rows)
                if (row.code != nullptr && codeBytes == row.code && row.english != nullptr &&
                    !isEmptyCell(row.translation) && std::strcmp(row.english, row.translation) == 0) {
                    // Its capitals are kept too ("Footprint" as a heading): the upper-case
                    // variants are made only from rows that change the text.
                    const QString english = QString::fromUtf8(row.english);
                    kept.insert(english);
                    kept.insert(english.toUpper());
                }
    return kept;
}

QHash<QString, QString> panelTitleTable(const QString& code) {
    if (code != QLatin1String("es") && code != QLatin1String("zh") && code != QLatin1String("ko"))
        return {};
    QHash<QString, QString> table;
    table.reserve(230);
    const PanelTitleSets& sets = panelTitleRows();
    QHash<QString, QString> setA;
    addPanelSet(table, sets.a, code, &setA);
    // Must run before sets B to D are added: their inserts overwrite, so a heading written out
    // there beats capitals derived from set A.
    addUpperVariants(table, setA);
    addPanelSet(table, sets.b, code, nullptr);
    addPanelSet(table, sets.c, code, nullptr);
    addPanelSet(table, sets.d, code, nullptr);

    // Dock titles and popup menus show menu entries without mnemonics or explanations.
    const QHash<QString, QString> snapshot = table;
    // Walks the snapshot because inserting into table can rehash it and invalidate its iterators.
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
        const QString key = stripMnemonics(it.key());
        const QString value = stripMnemonics(it.value());
        // A key without ampersands comes out unchanged and is already present, so only real
        // variants are added: "&Trading" gives "Trading" with "Operativa".
        if (!value.isEmpty() && !table.contains(key))
            table.insert(key, value);
        const QString cutKey = stripTrailingParenthetical(key);
        // A short entry needs a parenthetical in the translation too. In Spanish, "Position
        // &Sizing (risk calculator)" first gives "Position Sizing (risk calculator)", then
        // "Position Sizing" with "Dimensionamiento".
        const QString cutValue = stripTrailingParenthetical(value);
        if (!cutValue.isEmpty() && cutValue != value && !table.contains(cutKey))
            table.insert(cutKey, cutValue);
    }
    return table;
}

QHash<QString, QString> withPanels(QHash<QString, QString> base, const char* code) {
    // A null code is read as an empty one, for which the panel and spoken tables are empty.
    const QString c = QString::fromUtf8(code ? code : "");
    auto merge = [&base](const QHash<QString, QString>& part) {
        for (auto it = part.cbegin(); it != part.cend(); ++it)
            if (!base.contains(it.key()))
                base.insert(it.key(), it.value());
    };
    // A text that is both a widget's label and a spoken line reads its interface row here; the
    // voice reads its own through withSpokenRows.
    merge(uiStringTable(c));
    // The order of these merges is the precedence, since merge skips keys already present; moving
    // one changes which translation a shared key shows.
    merge(menuStringTable(c));
    merge(panelTitleTable(c));
    merge(spokenLineTable(c));
    return base;
}

// Here insert replaces, the reverse of the merge in withPanels. An empty or "en" code has no
// spoken rows, so the table comes back as given.
QHash<QString, QString> withSpokenRows(QHash<QString, QString> table, const QString& code) {
    const QHash<QString, QString> spoken = spokenLineTable(code);
    for (auto it = spoken.cbegin(); it != spoken.cend(); ++it)
        table.insert(it.key(), it.value());
    return table;
}

namespace {
// The onboarding pairs go in first, so they outrank every row that withPanels merges after them.
QHash<QString, QString> withBasePairs(const char* code) {
    QHash<QString, QString> base;
    for (const TranslationPair& pair : onboardingBasePairs(code))
        base.insert(QString::fromUtf8(pair.english), QString::fromUtf8(pair.translation));
    return withPanels(std::move(base), code);
}
} // namespace

namespace i18n_testing {
// Affects only tables built after the call; those already returned are separate copies and keep
// their rows.
void overrideRows(const RowFixture* fixture) { rowFixture() = fixture; }
} // namespace i18n_testing

// Nothing is cached at this level: each call scans and merges the rows again, and only the
// unpacking is done once.
QHash<QString, QString> makeEs() { return withBasePairs("es"); }
QHash<QString, QString> makeZh() { return withBasePairs("zh"); }
QHash<QString, QString> makeKo() { return withBasePairs("ko"); }

} // namespace quorvane
