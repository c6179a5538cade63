// The manifest of a journal archive: every file of the zip with its size and SHA-256, sealed by
// a checksum over the list itself, with the counts of what the book held and a plain-language
// description. One rule names the entries an archive may hold; export, verification, backups
// and restore all go through it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorvane {

struct ArchiveFile {
    QString path;   // entry name inside the zip
    qint64 bytes = 0;
    QString sha256; // 64 lower-case hex digits of the uncompressed content
    QString origin; // a capture's path on the machine that wrote the archive; empty otherwise
};

struct ArchiveManifest {
    QString format;
    int formatVersion = 0;
    QString appVersion;
    int schemaVersion = 0;
    qint64 createdUnixMs = 0;
    QString kind; // "export", "backup" or "pre-restore"
    bool capturesIncluded = false;
    QString capturesSkippedReason;
    int closedTrades = 0;
    int openTrips = 0;
    int fills = 0;
    int tags = 0;
    int tagGroups = 0;
    int dayNotes = 0;
    int playbookLinks = 0;
    int playbooks = 0;
    int levels = 0;
    int levelsArmed = 0;
    int levelTouches = 0;
    int captureFiles = 0;
    qint64 captureBytes = 0;
    int capturesMissing = 0;
    int pendingCloseWrites = 0;
    QList<ArchiveFile> files;
    QString payloadSha256;

    static constexpr char kFormat[] = "quorvane-journal-archive";
    static constexpr int kFormatVersion = 1;

    QByteArray toJson() const;
    // Never throws; `ok` (when given) is true only for an acceptable manifest: this format,
    // version 1, a creation time, a file list and its checksum. What could be read is returned
    // either way.
    static ArchiveManifest fromJson(const QByteArray& json, bool* ok = nullptr);
    // The summary lines shown to the trader, in display order.
    QStringList describe() const;
};

// "journal.db", "trades.csv", "manifest.json", or "captures/" and one plain file name: no
// folders, no absolute paths, no parent references.
bool isAllowedEntry(const QString& name);
// The checksum that ties the file list together: a dropped or added entry, or a changed path or
// checksum text, changes it; sizes and origins do not enter it.
QString payloadHash(const QList<ArchiveFile>& files);

} // namespace quorvane
