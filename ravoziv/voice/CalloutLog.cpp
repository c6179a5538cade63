/*
 * Keeps one shared list of spoken lines, dropping blanks, quick repeats and the oldest beyond the
 * cap, and signals each addition.
 */
#include "voice/CalloutLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>

#include <cmath>

namespace quorvane {

CalloutLog* CalloutLog::instance() {
    // The pointer turns null when the parent deletes the log, so a later call builds a new one
    // instead of returning a dangling address.
    static QPointer<CalloutLog> log;
    if (!log)
        log = new CalloutLog(QCoreApplication::instance());
    return log;
}

void CalloutLog::record(const QString& kind, const QString& symbol, double price, const QString& line) {
    const QString text = line.trimmed();
    if (text.isEmpty())
        return;
    const qint64 now = clockOverride ? clockOverride() : QDateTime::currentMSecsSinceEpoch();
    const qint64 ageFrom = clockOverride ? now : steady();
    const QString sym = symbol.trimmed().toUpper();
    if (!entries.empty()) {
        const CalloutEntry& newest = entries.back();
        // A dropped repeat leaves the stamp alone, so a line said every 1.5 s is kept every second
        // time.
        if (newest.line == text && newest.symbol == sym && newestAgeFromMs && ageFrom - *newestAgeFromMs <= 1999)
            return;
    }
    newestAgeFromMs = ageFrom;
    entries.push_back(CalloutEntry{now, sym, (std::isfinite(price) && price > 0) ? price : 0.0, kind, text});
    while (entries.size() > size_t(kCapacity))
        entries.pop_front();
    emit appended();
}

} // namespace quorvane
