// A notice on the window for each kind of answer the reply reader refused (too large, too slow),
// so a trader whose chart or quotes stay empty reads why, not only the log.
#pragma once

#include <QString>
#include <QtGlobal>

namespace quorvane {

class ShellHost;

// Shows the reader's refusals as notices on the window, one per kind of answer a minute.
void showRefusedReplyNotices(ShellHost& window);

// The notice's text for one refusal.
QString refusedReplyNoticeText(const QString& what, const QString& host, const QString& reason);

// At most one notice per kind in this many milliseconds: a source that answers every poll with
// an endless body is said once, not every minute it is asked.
constexpr qint64 kRefusedReplyNoticeSpacingMs = 60000;

} // namespace quorvane
