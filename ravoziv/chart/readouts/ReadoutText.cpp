// Readout times and amounts; see ReadoutText.h.
#include "chart/readouts/ReadoutText.h"

#include "core/DisplayClock.h"
#include "core/numtext.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <cmath>

namespace quorvane {

// Turns epoch milliseconds and amounts into readout text, keeping no state but one shared locale
// that holds names to English.
QString readoutStamp(int64_t ms, const QString& format) {
    const QDateTime shown = displayDateTime(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(shown, format) + QLatin1Char(' ') + displaySuffixQ(long(ms / 1000));
}

QString readoutAmount(double value) {
    // The tolerance absorbs rounding noise: 2.9999999999 counts as whole, while 2.5 keeps two
    // decimals.
    const bool whole = std::abs(value - std::round(value)) <= 1e-9;
    return numtext::number(value, 'f', whole ? 0 : 2);
}

} // namespace quorvane
