// The list of plug-in files the user admitted, bound to content: a file is trusted when the
// SHA-256 of its bytes is listed in "trusted.json". The manifest lives in the application's
// data folder (owner-only), never beside the libraries, so a library folder that others can
// write to cannot also vouch for what it holds. A load that never finished (the process died
// while opening or describing a library) leaves a sentinel behind; the next start quarantines
// that file with its reason instead of trusting it again.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

namespace quorvane::studies {

struct TrustResult {
    QString digest; // empty when the file could not be read
    bool added = false;
    // The list on disk holds the digest: false when it could not be written (a full disk, a
    // folder that is not writable), so the trust lasts only until the terminal quits.
    bool written = false;
};

class StudyTrust {
public:
    static StudyTrust& instance();

    // The digest as 64 lower-case hexadecimal characters; empty when unreadable.
    static QString fileSha256(const QString& path);
    static QString bytesSha256(const QByteArray& bytes);
    // The folder the main window hands over: the writable application-data folder.
    static QString defaultManifestDir();

    void setManifestDir(const QString& dir);
    QString manifestPath() const { return m_manifestPath; }
    void load();
    // Why the manifest that is there could not be read as a trust list (torn, edited into
    // something else), or the quarantine list beside it, empty when both were read or are absent.
    // The manifest's bytes are kept beside it as unreadableCopyPath() before anything can write
    // over them (the quarantine list's as "quarantined.json.unreadable").
    QString unreadableReason() const { return m_unreadable; }
    QString unreadableCopyPath() const;
    bool save() const;

    bool isTrusted(const QString& path) const;
    bool isDigestTrusted(const QString& digest) const;
    // Adds the file's digest and says whether it was new, so a caller whose load then fails
    // revokes only what it added itself.
    TrustResult trust(const QString& path);
    TrustResult trustDigest(const QString& digest);
    void revoke(const QString& path);
    bool revokeDigest(const QString& digest);

    // The sentinel around opening and describing one library.
    void beginLoad(const QString& digest, const QString& path);
    void endLoad();
    // Holds a digest back with its reason until the user trusts it again; kept on disk.
    void quarantine(const QString& digest, const QString& reason);
    // Why a digest is held back, empty when it is not.
    QString quarantineReason(const QString& digest) const;
    QHash<QString, QString> quarantined() const { return m_quarantine; }
    void clearQuarantine(const QString& digest);

    // Forgets everything in memory (tests).
    void resetForTest();

private:
    StudyTrust() = default;
    QString sidePath(const char* name) const;
    // Why the quarantine list that is there could not be read; empty when it was or is absent.
    QString loadQuarantine();
    bool saveQuarantine() const;

    QString m_manifestPath;
    QSet<QString> m_trusted;
    QHash<QString, QString> m_quarantine; // digest -> reason
    QString m_unreadable;
    mutable bool m_lastSaveFailed = false;
};

} // namespace quorvane::studies
