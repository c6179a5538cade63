// Notices of refused answers; see RefusedReplyNotices.h.
#include "shell/RefusedReplyNotices.h"

#include <QElapsedTimer>
#include <QHash>

#include "core/Translation.h"
#include "services/ReplyRefusals.h"
#include "shell/ShellHost.h"
#include "shell/ToastManager.h"

namespace quorvane {

QString refusedReplyNoticeText(const QString& what, const QString& host, const QString& reason) {
    // The three values go in with one arg() call, so a "%1" inside the host or reason is not taken
    // for a placeholder.
    return tr_("The %1 answer from %2 was refused (%3). Nothing of it was kept.").arg(what, host, reason);
}

// Call once per window: each call adds its own connection and its own map, so a second would
// double the notices.
void showRefusedReplyNotices(ShellHost& window) {
    // Per kind, the steady time of its last notice.
    auto* shown = new QHash<QString, qint64>;
    QObject::connect(&window, &QObject::destroyed, [shown] { delete shown; });
    QObject::connect(&ReplyRefusals::instance(), &ReplyRefusals::refused, &window,
                     [shown](const QString& what, const QString& host, const QString& reason) {
                         static QElapsedTimer clock;
                         if (!clock.isValid())
                             clock.start();
                         const qint64 now = clock.elapsed();
                         const auto last = shown->constFind(what);
                         // A notice at 0 ms silences its kind through 59999 ms, whatever the host;
                         // one at 60000 ms shows again. Silenced refusals leave the stored time
                         // alone, so a steady run of them cannot postpone the next notice.
                         if (last != shown->constEnd() && now - *last < kRefusedReplyNoticeSpacingMs)
                             return;
                         shown->insert(what, now);
                         ToastManager::instance().push(ToastManager::Warn, tr_("Answer refused"),
                                                       refusedReplyNoticeText(what, host, reason));
                     });
}

} // namespace quorvane
