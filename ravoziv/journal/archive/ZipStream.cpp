// See ZipStream.h.
#include "journal/archive/ZipStream.h"

#include <QBuffer>
#include <QDateTime>
#include <QIODevice>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace quorvane {

namespace {

constexpr qint64 kChunk = qint64(1) << 20;
// Deflate's fastest level: an archive of a large journal proves in seconds, and the notes and
// prices of a book still shrink by most of what the slower levels would take off.
constexpr int kDeflateLevel = Z_BEST_SPEED;
constexpr quint32 kLocalSignature = 0x04034b50;
constexpr quint32 kCentralSignature = 0x02014b50;
constexpr quint32 kEndSignature = 0x06054b50;
constexpr int kLocalHeaderSize = 30;
constexpr int kCentralHeaderSize = 46;
constexpr int kEndSize = 22;
constexpr quint16 kVersionNeeded = 20;
constexpr quint16 kVersionMadeByUnix = (3 << 8) | 20;
constexpr quint16 kUtf8Name = 0x0800;
constexpr quint16 kStored = 0;
constexpr quint16 kDeflated = 8;
// The largest central directory read: far above what an archive of this format lists.
constexpr qint64 kCentralDirectoryCeiling = qint64(64) << 20;

void put16(QByteArray& b, quint16 v) {
    b.append(char(v & 0xff));
    b.append(char(v >> 8));
}
void put32(QByteArray& b, quint32 v) {
    put16(b, quint16(v & 0xffff));
    put16(b, quint16(v >> 16));
}
quint16 get16(const char* p) { return quint16(quint8(p[0]) | (quint16(quint8(p[1])) << 8)); }
quint32 get32(const char* p) { return quint32(get16(p)) | (quint32(get16(p + 2)) << 16); }

bool writeAllTo(QIODevice* out, const char* data, qint64 size) {
    while (size > 0) {
        const qint64 n = out->write(data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

// Runs the deflate jobs of a group: all but the first on threads of its own, the first on the
// writer's thread.
class ZipStreamWriter::Pool {
public:
    explicit Pool(int threads) { threads_.setMaxThreadCount(std::max(1, threads - 1)); }
    void run(int count, const std::function<void(int)>& job) {
        QSemaphore done;
        for (int i = 1; i < count; ++i)
            threads_.start([&job, &done, i] {
                job(i);
                done.release();
            });
        job(0);
        done.acquire(count - 1);
    }

private:
    QThreadPool threads_;
};

ZipStreamWriter::~ZipStreamWriter() = default;

ZipStreamWriter::Pool& ZipStreamWriter::pool() {
    if (!pool_)
        pool_ = std::make_unique<Pool>(deflateThreads());
    return *pool_;
}

ZipStreamWriter::ZipStreamWriter(QFileDevice* out) : out_(out) {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    dosTime_ = quint16((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
    dosDate_ = quint16((std::max(d.year() - 1980, 0) << 9) | (d.month() << 5) | d.day());
}

bool ZipStreamWriter::addBytes(const QString& name, const QByteArray& bytes, ZipEntryDigest* digest) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return addFile(name, &buffer, digest);
}

bool ZipStreamWriter::addFile(const QString& name, QIODevice* source, ZipEntryDigest* digest) {
    if (failed_ || closed_ || !source || !source->isOpen() || source->isSequential())
        return !(failed_ = true);
    Written w;
    w.name = name.toUtf8();
    bool ascii = true;
    for (char c : w.name)
        ascii = ascii && quint8(c) < 0x80;
    w.flags = ascii ? 0 : kUtf8Name;
    w.offset = quint32(out_->pos());
    if (out_->pos() > qint64(0xffffffffu) || !streamEntry(w, source, true, digest))
        return !(failed_ = true);
    // Deflate that does not shrink the entry (an image, random bytes) costs a reader for
    // nothing: the same bytes go in stored.
    if (w.compressedSize >= w.size) {
        const quint32 crc = w.crc;
        if (!out_->resize(w.offset) || !out_->seek(w.offset) || !source->seek(0) ||
            !streamEntry(w, source, false, nullptr) || w.crc != crc)
            return !(failed_ = true);
    }
    written_.append(w);
    return true;
}

// The run of fields the local header and the directory record share, up to the name's length.
void ZipStreamWriter::putEntryFields(QByteArray& b, const Written& w) const {
    put16(b, kVersionNeeded);
    put16(b, w.flags);
    put16(b, w.method);
    put16(b, dosTime_);
    put16(b, dosDate_);
    put32(b, w.crc);
    put32(b, w.compressedSize);
    put32(b, w.size);
    put16(b, quint16(w.name.size()));
}

namespace {

// One chunk of an entry deflated on its own, so that the chunks of an entry can be deflated at
// the same time: a run of raw deflate blocks ending on a byte boundary (a sync flush), or, for
// the entry's last chunk, ending the stream. Each starts from the 32 KiB before it as its
// dictionary, so the runs joined read as one ordinary deflate stream and shrink about as much.
struct DeflateJob {
    const char* data = nullptr;
    qint64 size = 0;
    const char* dictionary = nullptr;
    qint64 dictionarySize = 0;
    bool last = false;
    QByteArray out;
    quint32 crc = 0;
    bool ok = false;
};

constexpr qint64 kDeflateWindow = qint64(1) << MAX_WBITS;

void runDeflateJob(DeflateJob& j) {
    j.crc = crc32(0, reinterpret_cast<const Bytef*>(j.data), uInt(j.size));
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (deflateInit2(&z, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    if (j.dictionarySize > 0 &&
        deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(j.dictionary), uInt(j.dictionarySize)) != Z_OK) {
        deflateEnd(&z);
        return;
    }
    // The bound covers the blocks of a finished stream; a flush adds a few bytes more.
    j.out.resize(qsizetype(deflateBound(&z, uLong(j.size))) + 64);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(j.data));
    z.avail_in = uInt(j.size);
    int status = Z_OK;
    do {
        if (z.total_out == uLong(j.out.size()))
            j.out.resize(j.out.size() * 2);
        z.next_out = reinterpret_cast<Bytef*>(j.out.data()) + z.total_out;
        z.avail_out = uInt(j.out.size() - qsizetype(z.total_out));
        status = ::deflate(&z, j.last ? Z_FINISH : Z_SYNC_FLUSH);
    } while (status == Z_OK && (j.last || z.avail_out == 0));
    j.ok = j.last ? status == Z_STREAM_END : status == Z_OK && z.avail_in == 0;
    j.out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
}

} // namespace

int ZipStreamWriter::deflateThreads() const {
    return threads_ > 0 ? threads_ : std::clamp(QThread::idealThreadCount(), 1, kMaxDeflateThreads);
}

bool ZipStreamWriter::streamEntry(Written& w, QIODevice* source, bool deflate, ZipEntryDigest* digest) {
    w.method = deflate ? kDeflated : kStored;
    w.crc = 0;
    w.compressedSize = 0;
    w.size = 0;
    QByteArray header;
    put32(header, kLocalSignature);
    // CRC, compressed and plain sizes are zero until the bytes have gone through.
    putEntryFields(header, w);
    put16(header, 0);
    header.append(w.name);
    if (!writeAllTo(out_, header.constData(), header.size()))
        return false;

    // Deflated, the entry goes through a group of chunks at a time, one chunk per thread, and
    // the 32 KiB before the group is kept as its first chunk's dictionary. The bytes written
    // are the same however many threads there are.
    const int jobsPerGroup = deflate ? deflateThreads() : 1;
    StreamSha256 sha;
    QByteArray in(kDeflateWindow + jobsPerGroup * kChunk, Qt::Uninitialized);
    char* const group = in.data() + kDeflateWindow;
    QList<DeflateJob> jobs(jobsPerGroup);
    quint32 crc = crc32(0, nullptr, 0);
    qint64 plain = 0;
    qint64 packed = 0;
    qint64 carried = 0; // bytes of dictionary before the group
    for (bool last = false; !last;) {
        qint64 n = 0;
        while (n < jobsPerGroup * kChunk) {
            const qint64 got = source->read(group + n, jobsPerGroup * kChunk - n);
            if (got < 0)
                return false;
            if (got == 0) {
                last = true;
                break;
            }
            n += got;
        }
        plain += n;
        if (digest)
            sha.add(QByteArrayView(group, n));
        if (!deflate) {
            crc = crc32(crc, reinterpret_cast<const Bytef*>(group), uInt(n));
            if (!writeAllTo(out_, group, n))
                return false;
            packed += n;
            continue;
        }
        // A group that ends exactly at the source's end still needs the stream's end: it
        // comes as an empty last chunk in the next round.
        const int used = last ? std::max(1, int((n + kChunk - 1) / kChunk)) : jobsPerGroup;
        for (int i = 0; i < used; ++i) {
            DeflateJob& j = jobs[i];
            j.data = group + i * kChunk;
            j.size = std::min(kChunk, n - i * kChunk);
            j.dictionarySize = i > 0 ? kDeflateWindow : carried;
            j.dictionary = j.data - j.dictionarySize;
            j.last = last && i == used - 1;
            j.ok = false;
        }
        if (used > 1)
            pool().run(used, [&jobs](int i) { runDeflateJob(jobs[i]); });
        else
            runDeflateJob(jobs[0]);
        for (int i = 0; i < used; ++i) {
            const DeflateJob& j = jobs[i];
            if (!j.ok || !writeAllTo(out_, j.out.constData(), j.out.size()))
                return false;
            crc = crc32_combine(crc, j.crc, z_off_t(j.size));
            packed += j.out.size();
        }
        carried = std::min(n, kDeflateWindow);
        std::memmove(in.data() + kDeflateWindow - carried, group + n - carried, size_t(carried));
    }
    // The classic header holds 32-bit sizes; an entry beyond them is refused, never wrapped.
    if (plain > qint64(0xffffffffu) || packed > qint64(0xffffffffu))
        return false;
    w.crc = crc;
    w.size = quint32(plain);
    w.compressedSize = quint32(packed);
    QByteArray sizes;
    put32(sizes, w.crc);
    put32(sizes, w.compressedSize);
    put32(sizes, w.size);
    const qint64 end = out_->pos();
    if (!out_->seek(qint64(w.offset) + 14) || !writeAllTo(out_, sizes.constData(), sizes.size()) || !out_->seek(end))
        return false;
    if (digest) {
        digest->bytes = plain;
        digest->sha256 = sha.hex();
    }
    return true;
}

bool ZipStreamWriter::close() {
    if (closed_)
        return !failed_;
    closed_ = true;
    if (failed_)
        return false;
    const qint64 start = out_->pos();
    QByteArray directory;
    for (const Written& w : written_) {
        put32(directory, kCentralSignature);
        put16(directory, kVersionMadeByUnix);
        putEntryFields(directory, w);
        put16(directory, 0); // extra
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, quint32(0100644) << 16);
        put32(directory, w.offset);
        directory.append(w.name);
    }
    const quint32 directorySize = quint32(directory.size());
    put32(directory, kEndSignature);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, quint16(written_.size()));
    put16(directory, quint16(written_.size()));
    put32(directory, directorySize);
    put32(directory, quint32(start));
    put16(directory, 0);
    if (written_.size() > 0xffff || start > qint64(0xffffffffu) ||
        !writeAllTo(out_, directory.constData(), directory.size()) || !out_->flush())
        failed_ = true;
    return !failed_;
}

ZipStreamReader::ZipStreamReader(const QString& path) : file_(path) {
    if (!file_.open(QIODevice::ReadOnly))
        return;
    const qint64 size = file_.size();
    if (size < kEndSize)
        return;
    // The end record sits in the last 22 bytes plus a comment of up to 64 KB.
    const qint64 tail = std::min<qint64>(size, kEndSize + 0xffff);
    if (!file_.seek(size - tail))
        return;
    const QByteArray end = file_.read(tail);
    if (end.size() != tail)
        return;
    qint64 at = -1;
    for (qint64 i = tail - kEndSize; i >= 0; --i)
        if (get32(end.constData() + i) == kEndSignature) {
            at = i;
            break;
        }
    if (at < 0)
        return;
    const char* e = end.constData() + at;
    const int count = get16(e + 10);
    const qint64 directorySize = get32(e + 12);
    const qint64 directoryStart = get32(e + 16);
    if (directorySize > kCentralDirectoryCeiling || directoryStart + directorySize > size ||
        !file_.seek(directoryStart))
        return;
    const QByteArray directory = file_.read(directorySize);
    if (directory.size() != directorySize)
        return;
    qint64 p = 0;
    for (int i = 0; i < count; ++i) {
        if (p + kCentralHeaderSize > directory.size())
            return;
        const char* c = directory.constData() + p;
        if (get32(c) != kCentralSignature)
            return;
        const quint16 madeBy = get16(c + 4);
        const quint16 flags = get16(c + 8);
        const qint64 nameLength = get16(c + 28);
        const qint64 extraLength = get16(c + 30);
        const qint64 commentLength = get16(c + 32);
        if (p + kCentralHeaderSize + nameLength + extraLength + commentLength > directory.size())
            return;
        Entry entry;
        entry.method = get16(c + 10);
        entry.crc = get32(c + 16);
        entry.compressedSize = get32(c + 20);
        entry.size = get32(c + 24);
        entry.localHeaderOffset = get32(c + 42);
        const QByteArray rawName(c + kCentralHeaderSize, nameLength);
        entry.name = (flags & kUtf8Name) ? QString::fromUtf8(rawName) : QString::fromLocal8Bit(rawName);
        const quint32 mode = get32(c + 38) >> 16;
        entry.isDir = entry.name.endsWith(QLatin1Char('/')) || ((madeBy >> 8) == 3 && (mode & 0170000) == 0040000);
        while (entry.isDir && entry.name.endsWith(QLatin1Char('/')))
            entry.name.chop(1);
        entries_.append(entry);
        p += kCentralHeaderSize + nameLength + extraLength + commentLength;
    }
    readable_ = true;
}

const ZipStreamReader::Entry* ZipStreamReader::find(const QString& name) const {
    for (const Entry& e : entries_)
        if (!e.isDir && e.name == name)
            return &e;
    return nullptr;
}

bool ZipStreamReader::read(const Entry& entry, const std::function<bool(QByteArrayView)>& sink) {
    if (!readable_ || (entry.method != kStored && entry.method != kDeflated))
        return false;
    char local[kLocalHeaderSize];
    if (!file_.seek(entry.localHeaderOffset) || file_.read(local, kLocalHeaderSize) != kLocalHeaderSize ||
        get32(local) != kLocalSignature)
        return false;
    const qint64 dataStart = entry.localHeaderOffset + kLocalHeaderSize + get16(local + 26) + get16(local + 28);
    if (dataStart + entry.compressedSize > file_.size() || !file_.seek(dataStart))
        return false;
    z_stream z;
    std::memset(&z, 0, sizeof z);
    const bool deflated = entry.method == kDeflated;
    if (deflated && inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return false;
    QByteArray in(kChunk, Qt::Uninitialized);
    QByteArray plain(deflated ? kChunk : 0, Qt::Uninitialized);
    quint32 crc = crc32(0, nullptr, 0);
    qint64 left = entry.compressedSize;
    bool ok = true;
    bool ended = !deflated;
    while (ok && left > 0 && !(deflated && ended)) {
        const qint64 n = file_.read(in.data(), std::min(left, kChunk));
        if (n <= 0) {
            ok = false;
            break;
        }
        left -= n;
        if (!deflated) {
            crc = crc32(crc, reinterpret_cast<const Bytef*>(in.constData()), uInt(n));
            ok = sink(QByteArrayView(in.constData(), n));
            continue;
        }
        z.next_in = reinterpret_cast<Bytef*>(in.data());
        z.avail_in = uInt(n);
        while (ok && !ended && (z.avail_in > 0 || z.avail_out == 0)) {
            z.next_out = reinterpret_cast<Bytef*>(plain.data());
            z.avail_out = uInt(kChunk);
            const int status = inflate(&z, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END && !(status == Z_BUF_ERROR && z.avail_in == 0)) {
                ok = false;
                break;
            }
            const qint64 produced = kChunk - z.avail_out;
            crc = crc32(crc, reinterpret_cast<const Bytef*>(plain.constData()), uInt(produced));
            if (produced > 0)
                ok = sink(QByteArrayView(plain.constData(), produced));
            ended = status == Z_STREAM_END;
            if (status == Z_BUF_ERROR)
                break;
        }
    }
    if (deflated)
        inflateEnd(&z);
    // A deflated entry must reach its end mark; every entry must match the CRC it declares.
    return ok && ended && crc == entry.crc;
}

QByteArray ZipStreamReader::readAll(const Entry& entry, qint64 limit) {
    if (entry.size > limit)
        return QByteArray();
    QByteArray out;
    const bool ok = read(entry, [&out, limit](QByteArrayView chunk) {
        if (out.size() + chunk.size() > limit)
            return false;
        out.append(chunk);
        return true;
    });
    return ok ? out : QByteArray();
}

} // namespace quorvane
