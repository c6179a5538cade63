// A copy of one settings group taken before a preview writes into it, so Cancel can put the
// group back exactly: values restored, keys the preview added removed.
#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <utility>

namespace quorvane {

class SettingsSnapshot {
public:
    // Keys beginning with `prefix` (case-sensitive, "audio/" for instance) belong to the group.
    explicit SettingsSnapshot(QString prefix) : m_prefix(std::move(prefix)) {}

    bool taken() const { return m_taken; }
    const QHash<QString, QVariant>& values() const { return m_values; }
    // Copies the group unless a copy is already held.
    void take();
    // Puts the held copy back and flushes the store; false (and nothing done) without one.
    bool restore();
    // Forgets the copy: what is stored now stays.
    void drop();

private:
    QString m_prefix;
    QHash<QString, QVariant> m_values;
    bool m_taken = false;
};

} // namespace quorvane
