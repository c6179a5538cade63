// Fuzzes the two texts of the journal that a person or a damaged file can put anything into:
// the fill list of an open-trip checkpoint (a row of "journal.db") and the commission schedule
// typed in the settings. A checkpoint is read whole or not at all, and what was read writes
// back to the same fills; a schedule holds only named roots with finite, non-negative rates.
#include <QCoreApplication>
#include <QString>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "journal/CheckpointFills.h"
#include "journal/commission.h"

using namespace quorvane;

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

bool sameFills(const QList<TradeFill>& a, const QList<TradeFill>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].unixMs != b[i].unixMs || a[i].qty != b[i].qty || a[i].importKey != b[i].importKey ||
            a[i].source != b[i].source || a[i].feeSource != b[i].feeSource ||
            !(a[i].price == b[i].price || (std::isnan(a[i].price) && std::isnan(b[i].price))))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QList<TradeFill> entries;
    QList<TradeFill> exits;
    if (parseCheckpointFills(text, &entries, &exits)) {
        for (const QList<TradeFill>* list : {&entries, &exits})
            for (const TradeFill& f : *list)
                check(f.qty != 0 && f.price > 0);
        QList<TradeFill> entries2;
        QList<TradeFill> exits2;
        check(parseCheckpointFills(checkpointFillsJson(entries, exits), &entries2, &exits2));
        check(sameFills(entries, entries2) && sameFills(exits, exits2));
    } else {
        check(entries.isEmpty() && exits.isEmpty());
    }
    const QHash<QString, double> schedule = parseCommissionSchedule(text);
    for (auto it = schedule.cbegin(); it != schedule.cend(); ++it) {
        check(!it.key().isEmpty() && it.key() == it.key().toUpper());
        check(std::isfinite(it.value()) && it.value() >= 0);
    }
    return 0;
}
