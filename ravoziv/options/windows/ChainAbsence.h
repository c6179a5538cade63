// Why an options window shows no chain, where the service told, in the trader's words: a
// refusal or time-out, a chain without strikes (a symbol not covered) or one the engine could
// not read are none of them a broker to connect.
#pragma once

#include <QString>

namespace quorvane {

enum class ChainAbsence { Unknown, Unreachable, NoneListed, Unreadable };

struct ChainAbsenceText {
    QString title; // empty for Unknown: the window says its own no-feed words
    QString body;
};

// `detail` is the fetcher's failure word ("HTTP 404", "timeout") or the engine's refusal.
ChainAbsenceText chainAbsenceText(ChainAbsence why, const QString& symbol, const QString& detail);

} // namespace quorvane
