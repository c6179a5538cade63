// The quant windows' shared footer words; see QuantNotes.h.
#include "quant/QuantNotes.h"

#include "core/Translation.h"

namespace quorvane::quantnotes {

QString withDroppedDays(const QString& note, std::size_t dropped) {
    if (dropped == 0)
        return note;
    return note + QStringLiteral("  ·  ") +
           tr_("%1 day(s) with a close <= 0 left out").arg(QString::number(qulonglong(dropped)));
}

QString withDroppedBars(const QString& note, std::size_t dropped) {
    if (dropped == 0)
        return note;
    const QString count = tr_("%1 bar time(s) with a close <= 0 left out").arg(QString::number(qulonglong(dropped)));
    return note.isEmpty() ? count : note + QStringLiteral("  ·  ") + count;
}

QString flatLegs(const QString& a, bool flatA, const QString& b, bool flatB) {
    if (flatA && flatB)
        return QStringLiteral("%1 & %2").arg(a, b);
    return flatA ? a : flatB ? b : QString();
}

} // namespace quorvane::quantnotes
