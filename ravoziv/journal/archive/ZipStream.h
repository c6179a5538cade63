// A zip writer and reader that move an entry through a fixed-size buffer, so an archive of any
// size is written and proven in bounded memory. They write and read the plain form every zip
// tool knows (stored or raw-deflated entries, sizes and CRC in the local header, no data
// descriptors), the same form the archives written before them use.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

#include "services/StreamSha256.h"

class QIODevice;

namespace quorvane {

// The bytes an entry held, counted and hashed as they went through.
struct ZipEntryDigest {
    qint64 bytes = 0;
    QString sha256; // 64 lower-case hex digits
};

class ZipStreamWriter {
public:
    // Writes to `out`, which must be open for writing and seekable: each entry's header is
    // completed once its bytes have gone through.
    explicit ZipStreamWriter(QFileDevice* out);
    ~ZipStreamWriter();
    ZipStreamWriter(const ZipStreamWriter&) = delete;
    ZipStreamWriter& operator=(const ZipStreamWriter&) = delete;

    // Reads `source` (open, seekable) from its start to its end in chunks. An entry that
    // deflate does not shrink is stored as it is.
    bool addFile(const QString& name, QIODevice* source, ZipEntryDigest* digest = nullptr);
    bool addBytes(const QString& name, const QByteArray& bytes, ZipEntryDigest* digest = nullptr);
    // Writes the central directory; no entry can follow.
    bool close();
    bool failed() const { return failed_; }
    // How many chunks of an entry are deflated at once; 0, the default, for one per core (at
    // most kMaxDeflateThreads). The archive's bytes are the same for any number.
    void setDeflateThreads(int threads) { threads_ = threads; }
    static constexpr int kMaxDeflateThreads = 8;

private:
    class Pool;
    struct Written {
        QByteArray name;
        quint16 flags = 0;
        quint16 method = 0;
        quint32 crc = 0;
        quint32 compressedSize = 0;
        quint32 size = 0;
        quint32 offset = 0;
    };
    bool streamEntry(Written& w, QIODevice* source, bool deflate, ZipEntryDigest* digest);
    void putEntryFields(QByteArray& b, const Written& w) const;
    int deflateThreads() const;
    Pool& pool();

    QFileDevice* out_;
    QList<Written> written_;
    quint16 dosTime_ = 0;
    quint16 dosDate_ = 0;
    bool failed_ = false;
    bool closed_ = false;
    int threads_ = 0;
    std::unique_ptr<Pool> pool_;
};

class ZipStreamReader {
public:
    struct Entry {
        QString name; // a folder's without its trailing slash
        bool isDir = false;
        quint16 method = 0;
        quint32 crc = 0;
        qint64 compressedSize = 0;
        qint64 size = 0; // as the central directory declares it
        qint64 localHeaderOffset = 0;
    };

    explicit ZipStreamReader(const QString& path);
    ZipStreamReader(const ZipStreamReader&) = delete;
    ZipStreamReader& operator=(const ZipStreamReader&) = delete;

    // True when the file opened and its central directory was read whole.
    bool isReadable() const { return readable_; }
    const QList<Entry>& entries() const { return entries_; }
    // The first entry of that name (folders left out); null when there is none.
    const Entry* find(const QString& name) const;
    // Hands the entry's bytes to `sink` in chunks; false when the entry is damaged (its data
    // does not inflate, ends early, or fails its CRC) or `sink` answered false.
    bool read(const Entry& entry, const std::function<bool(QByteArrayView)>& sink);
    // The whole entry, for small ones only (the manifest); empty when it is damaged or larger
    // than `limit`.
    QByteArray readAll(const Entry& entry, qint64 limit);

private:
    QFile file_;
    QList<Entry> entries_;
    bool readable_ = false;
};

} // namespace quorvane
