// The voice services' reasons as the trader reads them; see ShownReason.h.
#include "voice/ShownReason.h"

#include <QStringView>

#include "core/Translation.h"

namespace quorvane {

QString shownReason(const QString& reason, std::span<const char* const> patterns) {
    for (const char* english : patterns) {
        const QString pattern = QString::fromUtf8(english);
        const qsizetype at = pattern.indexOf(QLatin1String("%1"));
        if (at < 0) {
            if (reason == pattern)
                return tr_(pattern);
            continue;
        }
        const QStringView head = QStringView(pattern).left(at);
        const QStringView tail = QStringView(pattern).mid(at + 2);
        // The strict comparison demands a non-empty variable part and keeps head and tail from
        // overlapping. With the pattern "code %1", "code 7" has 6 characters against a head of 5,
        // so "7" is filled in, while "code " alone does not match.
        if (reason.size() > head.size() + tail.size() && reason.startsWith(head) && reason.endsWith(tail))
            return tr_(pattern).arg(reason.mid(head.size(), reason.size() - head.size() - tail.size()));
    }
    return trShown(reason);
}

} // namespace quorvane
