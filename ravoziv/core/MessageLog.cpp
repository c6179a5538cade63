// Message log: trimmed, de-duplicated against the newest entry, capped at kCap.
#include "MessageLog.h"

#include <QDateTime>

namespace quorvane {

// Keeps messages in one deque with the newest at the back, where append adds and looks for a
// repeat, and the oldest at the front, where the cap trims. Readers get a copy of the list from
// entries(), so later appends don't alter it.
MessageLog& MessageLog::instance() {
    static MessageLog log;
    return log;
}

void MessageLog::append(Kind kind, const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    // Only the newest entry is compared, so A, A, B, A is stored as A, B, A. A skipped repeat
    // leaves the first one's time as it was.
    if (!m_entries.empty() && m_entries.back().kind == kind && m_entries.back().text == trimmed)
        return;
    m_entries.push_back({QDateTime::currentMSecsSinceEpoch(), kind, trimmed});
    while (m_entries.size() > static_cast<std::size_t>(kCap))
        m_entries.pop_front();
}

QList<MessageLog::Entry> MessageLog::entries() const { return QList<Entry>(m_entries.begin(), m_entries.end()); }

void MessageLog::clear() { m_entries.clear(); }

QString MessageLog::kindTag(Kind kind) {
    switch (kind) {
    // Status breaks out to the blank tag below, which is also the answer for a value outside the
    // enumeration.
    case Kind::Status:
        break;
    case Kind::Info:
        return QStringLiteral("INFO");
    case Kind::Fill:
        return QStringLiteral("FILL");
    case Kind::Warn:
        return QStringLiteral("WARN");
    case Kind::Error:
        return QStringLiteral("ERR ");
    }
    return QStringLiteral("    ");
}

} // namespace quorvane
