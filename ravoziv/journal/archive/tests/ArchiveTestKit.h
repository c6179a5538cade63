// What the archive tests share: a journal with closed round trips, capture images and the live
// route's tables on a real file in a sandbox, and a zip writer for archives made by hand
// (tampered ones, or manifests no export would write).
#pragma once

#include "journal/archive/JournalArchive.h"
#include "journal/tests/JournalTestKit.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QBuffer>
#include <QImage>
#include <QSqlQuery>
#include <QtGui/private/qzipreader_p.h>
#include <QtGui/private/qzipwriter_p.h>

#include <utility>

namespace quorvane::archivetest {

inline QString sha(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A small PNG whose pixels differ with the seed.
inline QByteArray png(int seed) {
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(QColor::fromHsv((seed * 37) % 360, 200, 200));
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return out;
}

// The entries of a zip, in its order (folders left out).
inline QList<std::pair<QString, QByteArray>> zipEntries(const QString& path) {
    QList<std::pair<QString, QByteArray>> out;
    QZipReader zip(path);
    for (const QZipReader::FileInfo& i : zip.fileInfoList())
        if (!i.isDir)
            out.append({i.filePath, zip.fileData(i.filePath)});
    return out;
}

inline void writeZip(const QString& path, const QList<std::pair<QString, QByteArray>>& entries,
                     const QStringList& folders = {}) {
    QFile::remove(path);
    QZipWriter zip(path);
    for (const QString& d : folders)
        zip.addDirectory(d);
    for (const auto& [name, bytes] : entries)
        zip.addFile(name, bytes);
    zip.close();
}

inline ArchiveManifest manifestOf(const QList<std::pair<QString, QByteArray>>& entries) {
    for (const auto& [name, bytes] : entries)
        if (name == QLatin1String("manifest.json"))
            return ArchiveManifest::fromJson(bytes);
    return {};
}

// A journal with trades worth archiving, on its own file.
struct BookWorld : journaltest::StoreWorld {
    qint64 t = 1767225600000; // 2026-01-01

    // A long round trip of one contract, closed; returns the trade's id.
    qint64 roundTrip(const char* symbol, double entry, double exit, const char* account = "PAPER") {
        fill(symbol, "BUY", 1, entry, t += 60000, account);
        fill(symbol, "SELL", 1, exit, t += 60000, account);
        return closed().isEmpty() ? 0 : closed().last().id;
    }
    // An image on disk (outside the capture folder unless told), attached to a trade.
    QString image(const QString& relative, int seed) {
        const QString p = box.path(relative);
        writeAll(p, png(seed));
        return p;
    }
    void attach(qint64 id, const QStringList& paths) { store->setBlackBox(id, paths, QString()); }
    // The live route's tables, as the route creates them, with one row each.
    void routeRows(const QString& tag) {
        QSqlQuery q(db->database());
        q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS route_orders (clordid TEXT PRIMARY KEY, symbol TEXT)"));
        q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_route_orders_symbol ON route_orders(symbol)"));
        q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS live_book (symbol TEXT PRIMARY KEY, qty INTEGER)"));
        q.exec(QStringLiteral("DELETE FROM route_orders"));
        q.exec(QStringLiteral("DELETE FROM live_book"));
        q.exec(QStringLiteral("INSERT INTO route_orders VALUES('%1', 'ES')").arg(tag));
        q.exec(QStringLiteral("INSERT INTO live_book VALUES('ES-%1', 3)").arg(tag));
    }
};

} // namespace quorvane::archivetest
