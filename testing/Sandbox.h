// A private world for one test: temporary app data, config and temp folders, Qt settings in
// test mode, and environment overrides restored on destruction.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTemporaryDir>

namespace quorvane::testkit {

class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    // Root of the sandbox; every path below lives inside it.
    QString root() const { return m_dir.path(); }
    QString path(const QString& relative) const;
    // Writes a file below the root, creating folders; returns its absolute path.
    QString writeFile(const QString& relative, const QByteArray& bytes) const;
    static QByteArray readFile(const QString& absolutePath);
    // The first file below the root (hidden ones too) whose bytes contain the text, or empty:
    // where a secret that must live only in the keychain leaked to.
    QString fileHolding(const QByteArray& text) const;
    // Makes linkPath a symbolic link to a file that never ends for a naive reader (a pipe no one
    // writes to: opening it blocks for ever, as reading /dev/zero never stops), made beside the
    // link. Tests use it instead of a link to /dev/zero: a writer that follows the link (QSaveFile
    // does) replaces only this pipe, never the machine's /dev/zero.
    static bool linkToEndlessFile(const QString& linkPath);

    // Sets an environment variable for the sandbox's lifetime (an empty value unsets it).
    void setEnv(const char* name, const QByteArray& value);

private:
    QTemporaryDir m_dir;
    QHash<QByteArray, std::pair<bool, QByteArray>> m_savedEnv;
    // Where the process's settings lived before, put back at the end.
    QString m_previousIniFolder;
    QString m_previousNativeFolder;
};

} // namespace quorvane::testkit
