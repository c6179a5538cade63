// The quant windows' shared footer words; see QuantNotes.h.
#include "quant/QuantNotes.h"

#include "core/Translation.h"
#include "core/TranslationPlurals.h"

namespace quorvane::quantnotes {

// Builds translated footer text from the caller's counts and flags and holds no state; a count of
// zero hands the note back untouched, so callers need not test it first.
QString withDroppedDays(const QString& note, std::size_t dropped) {
    if (dropped == 0)
        return note;
    return note + QStringLiteral("  ·  ") +
           trCountArg("%1 day with a close <= 0 left out", "%1 days with a close <= 0 left out", qint64(dropped));
}

QString withDroppedBars(const QString& note, std::size_t dropped) {
    if (dropped == 0)
        return note;
    const QString count = trCountArg("%1 bar time with a close <= 0 left out",
                                     "%1 bar times with a close <= 0 left out", qint64(dropped));
    return note.isEmpty() ? count : note + QStringLiteral("  ·  ") + count;
}

QString flatLegs(const QString& a, bool flatA, const QString& b, bool flatB) {
    // Both flat has to be tested first: KO and PEP then give "KO & PEP", where the next line would
    // name KO alone.
    if (flatA && flatB)
        return QStringLiteral("%1 & %2").arg(a, b);
    return flatA ? a : flatB ? b : QString();
}

} // namespace quorvane::quantnotes
