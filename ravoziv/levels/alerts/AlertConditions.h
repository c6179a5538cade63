// The kinds of alert condition, one record each, as the catalogs are: what a kind is called and
// stored as (its text), what the trader gives a rule of it (its inputs) and how a reading is
// taken and judged (its evaluation). The comparison operators, the watched fields and the
// dealer-book metrics each have their table; the labels, the stored form, the dialogs, the
// evaluation pass, the indicator batch and the dealer-book judge all read a kind's record; a new
// condition is a new record here and, for its reading, one function. Static data; any thread.
#pragma once

#include "levels/alerts/AlertEntry.h"
#include "studies/StudyTypes.h"

#include <QString>

#include <span>
#include <vector>

namespace quorvane {

struct BookSnapshot;

namespace alertconditions {

// A comparison operator: of a price rule (its `op`), of each indicator condition, and of the
// 0DTE share's crossing.
struct OpKind {
    AlertEntry::Op op;
    // Text: the label (opLabel; a crossing's goes through tr_ when shown) and the stored "op".
    const char* label;
    const char* wire;
    // Evaluation: a price rule at the price p, with the symbol's previous price q (null before
    // the first) and the threshold t.
    bool (*fires)(double p, const double* q, double t);
    // An indicator condition's reading v against its value. The condition editor offers >= and
    // <= only; every operator but Above is held to its value from above.
    bool (*holds)(double v, double value);
};

// In the order of AlertEntry::Op: the dialogs offer them so.
std::span<const OpKind> opKinds();
// The record of an operator; null for a number no record has.
const OpKind* findOpKind(int op);
// The record a stored text names exactly, Above's when it names none.
const OpKind& opKindOfWire(const QString& text);
// Whether a price rule from the form may be armed: it names a symbol and a price, above 0, or
// below it for a symbol that trades there (a future, a spread). 0 is the form's unset price, and
// "above 0" on a share would fire at the first print.
bool priceRuleCanArm(const AlertEntry& rule);

// A condition of an indicator rule, read on the rule's bar series (oldest bar first).
struct FieldKind {
    AlertEntry::Field field;
    // Text: the stored "field" and the name in summaries and the dialog.
    const char* wire;
    const char* label;
    // Inputs: the study output the conditional dialog shows it as ("" for none; a Study
    // condition names its own study and line).
    const char* studyTypeId;
    // How a stored text is read back: the lower-cased text equals `match`, or begins with it.
    const char* match;
    bool matchPrefix;
    // Evaluation: the reading at the newest bar; *ok false while the bars cannot give one.
    double (*read)(const std::vector<studies::Bar>& bars, const AlertEntry::Condition& c, int sessionRollHour,
                   bool* ok);
};

// Indexed by AlertEntry::Field.
std::span<const FieldKind> fieldKinds();
// The record of a field; null for a number no record has.
const FieldKind* findFieldKind(int field);
// The record of a field, Price's for a number no record has.
const FieldKind& fieldKind(int field);
// The record a stored text names, Price's when it names none.
const FieldKind& fieldKindOfWire(const QString& text);

// How a dealer-book metric is judged between the baseline and a new reading.
enum class BookChange {
    SignFlip, // the sign of the reading changes (no threshold)
    MovesBy,  // the reading moves at least the threshold, in points, from the baseline
    Crosses,  // the reading crosses the threshold, in percent, in the rule's direction
};

// A dealer-book rule's metric.
struct BookKind {
    AlertEntry::BookMetric metric;
    // Text: the stored "book_metric", the dialog's choice, the Op column (the whole label for a
    // flip or a move, the prefix of the rule's direction for a crossing), the figure's name in
    // a fired row's detail, and the rule's description: its first sentence takes the symbol,
    // then for a move `described` and the points, for a crossing the threshold and the direction.
    const char* wire;
    const char* label;
    const char* opLabel;
    const char* figure;
    const char* description;
    const char* described;
    // Inputs.
    bool takesThreshold;
    bool takesDirection;
    // Evaluation: how a change is judged, the reading of one snapshot (false when the snapshot
    // does not publish it) and the hold shown meanwhile.
    BookChange change;
    bool (*read)(const BookSnapshot& snapshot, double* value);
    const char* missing;
};

std::span<const BookKind> bookKinds();
// The record of a metric; null for None and a number no record has.
const BookKind* findBookKind(int metric);
// The record a stored text names (surrounding blanks ignored); null for none.
const BookKind* bookKindOfWire(const QString& text);

} // namespace alertconditions
} // namespace quorvane
