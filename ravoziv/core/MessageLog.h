// In-memory list of the messages the user has been shown (status line and toasts), for
// the message monitor. GUI thread only; nothing reaches the disk.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <deque>

namespace quorvane {

class MessageLog {
public:
    enum class Kind : int32_t { Status = 0, Info = 1, Fill = 2, Warn = 3, Error = 4 };

    struct Entry {
        int64_t timeMs = 0;
        Kind kind = Kind::Status;
        QString text;
    };

    static constexpr int kCap = 500;

    static MessageLog& instance();

    void append(Kind kind, const QString& text);
    QList<Entry> entries() const;
    void clear();

    // Four-character display tag of a kind.
    static QString kindTag(Kind kind);

private:
    MessageLog() = default;
    std::deque<Entry> m_entries;
};

} // namespace quorvane
