// Bounded reads and durable replaces for the files a trader's state lives in.
#include "core/StoredFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QIODevice>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane {

QString writeRefusal(const QIODevice& file) {
    // A buffered file fails in its flush and may keep no words of its own: the system's reason
    // for the write just refused is still in errno.
    const int err = errno;
    const QString why = file.errorString();
    if (!why.isEmpty() && why != QLatin1String("Unknown error"))
        return why;
    return err != 0 ? QString::fromLocal8Bit(std::strerror(err)) : QStringLiteral("write refused");
}

bool syncFileDescriptor(int fd) {
    if (fd < 0)
        return false;
#if defined(F_FULLFSYNC)
    if (::fcntl(fd, F_FULLFSYNC) == 0)
        return true;
    // Some file systems (network shares) refuse F_FULLFSYNC; fsync is the best left.
#endif
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

StoredFileReader::~StoredFileReader() { close(); }

void StoredFileReader::close() {
    if (fd_ >= 0)
        ::close(fd_);
    // With fd_ back at -1 a second close, such as the destructor's after the caller's own, does
    // nothing. A descriptor number closed twice could by then belong to another file.
    fd_ = -1;
}

StoredFileRead StoredFileReader::open(const QString& path, qint64 maxBytes, QString* error) {
    // One reader may open file after file. From here until the end of a successful open fd_ stays
    // -1, so after a refusal read() gives 0 and rewind() fails.
    close();
    path_ = path;
    maxBytes_ = maxBytes;
    size_ = 0;
    readSoFar_ = 0;
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // stat follows links, so a link is judged by what it points to, and the kind of file is known
    // before anything is opened.
    if (::stat(native.constData(), &st) != 0) {
        // A link to nowhere or a path that runs through a plain file counts as missing too. No
        // sentence is written here, so error keeps what the caller had in it.
        if (errno == ENOENT || errno == ENOTDIR)
            return StoredFileRead::Missing;
        if (error)
            *error = QStringLiteral("%1 could not be examined (%2).")
                         .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return StoredFileRead::Unreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        if (error)
            *error = QStringLiteral("%1 is not a regular file, so it was not read.").arg(path);
        return StoredFileRead::Refused;
    }
    if (static_cast<qint64>(st.st_size) > maxBytes) {
        if (error)
            *error = QStringLiteral("%1 is %2 bytes, more than the %3 bytes such a file can "
                                    "hold, so it was not read.")
                         .arg(path, QString::number(static_cast<qint64>(st.st_size)), QString::number(maxBytes));
        return StoredFileRead::Refused;
    }
    // O_NONBLOCK guards against a file swapped for a FIFO between the stat and the open.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("%1 could not be opened (%2).")
                         .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return errno == ENOENT ? StoredFileRead::Missing : StoredFileRead::Unreadable;
    }
    struct stat opened {};
    // The check is made again on the descriptor, because the path may have come to name something
    // else since the stat; what is open now can no longer be swapped.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        if (error)
            *error = QStringLiteral("%1 is not a regular file, so it was not read.").arg(path);
        return StoredFileRead::Refused;
    }
    fd_ = fd;
    size_ = static_cast<qint64>(opened.st_size);
    return StoredFileRead::Ok;
}

qint64 StoredFileReader::read(char* out, qint64 capacity, QString* error) {
    if (fd_ < 0)
        return 0;
    for (;;) {
        const ssize_t n = ::read(fd_, out, static_cast<size_t>(capacity));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Saved first, since building the message may change errno.
            const int err = errno;
            if (error)
                *error =
                    QStringLiteral("%1 could not be read (%2).").arg(path_, QString::fromLocal8Bit(std::strerror(err)));
            return kUnreadable;
        }
        // Tested before the count moves: under a cap of 100, 90 bytes read and 20 more make 110,
        // so the file is given up. The 20 bytes already lie in `out`, and the caller must not use
        // them.
        if (readSoFar_ + n > maxBytes_) {
            if (error)
                *error = QStringLiteral("%1 grew past the %2 bytes such a file can hold while "
                                        "it was read, so it was not read.")
                             .arg(path_, QString::number(maxBytes_));
            return kGrewPastCap;
        }
        readSoFar_ += n;
        return static_cast<qint64>(n);
    }
}

bool StoredFileReader::rewind(QString* error) {
    if (fd_ >= 0 && ::lseek(fd_, 0, SEEK_SET) == 0) {
        // The count starts over with the position. Without this a 60-byte file under a cap of 100
        // would be refused on its second pass, at 60 + 60.
        readSoFar_ = 0;
        return true;
    }
    if (error)
        *error = QStringLiteral("%1 could not be read again.").arg(path_);
    return false;
}

StoredFileRead readStoredFile(const QString& path, qint64 maxBytes, QByteArray* bytes, QString* error) {
    // The caller's bytes are emptied at once and filled only after the last piece, so a failure
    // never leaves part of a file in them.
    if (bytes)
        bytes->clear();
    StoredFileReader file;
    const StoredFileRead opened = file.open(path, maxBytes, error);
    if (opened != StoredFileRead::Ok)
        return opened;
    QByteArray out;
    // Room is set aside once for the usual case; the cap bounds it in case the file grew between
    // the stat and the open.
    out.reserve(static_cast<qsizetype>(std::min<qint64>(file.size(), maxBytes)));
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = file.read(buffer, sizeof buffer, error);
        if (n < 0)
            return n == StoredFileReader::kGrewPastCap ? StoredFileRead::Refused : StoredFileRead::Unreadable;
        if (n == 0)
            break;
        out.append(buffer, static_cast<qsizetype>(n));
    }
    if (bytes)
        *bytes = std::move(out);
    return StoredFileRead::Ok;
}

QString unusedRejectedName(const QString& path, const QStringList& companionSuffixes) {
    const QString base =
        path + QStringLiteral(".rejected-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const auto taken = [&](const QString& name) {
        // exists() follows links and says no for one that points nowhere, so links are asked for
        // separately; such a name is in use all the same.
        if (QFileInfo::exists(name) || QFileInfo(name).isSymLink())
            return true;
        for (const QString& suffix : companionSuffixes)
            if (QFileInfo::exists(name + suffix))
                return true;
        return false;
    };
    QString name = base;
    for (int n = 2; taken(name); ++n)
        name = base + u'-' + QString::number(n);
    return name;
}

QString keepUnreadableStoredText(const QString& name, const QByteArray& bytes) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return QString();
    const QString base = folder + u'/' + name + QStringLiteral(".unreadable-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = base + QStringLiteral(".json");
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = base + u'-' + QString::number(n) + QStringLiteral(".json");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !commitWhole(file))
        return QString();
    return path;
}

QString fileNameBaseFor(const QString& name, const QString& fallback) {
    constexpr qsizetype kMaxBytes = 160;
    QString base;
    for (const QChar c : name)
        base += c.category() == QChar::Other_Control || QStringView(u"\\/:*?\"<>|").contains(c) ? u'-' : c;
    auto trimmable = [](QChar c) { return c.isSpace() || c == u'.'; };
    qsizetype from = 0;
    qsizetype to = base.size();
    while (from < to && trimmable(base[from]))
        ++from;
    while (to > from && trimmable(base[to - 1]))
        --to;
    base = base.mid(from, to - from);
    qsizetype bytes = 0;
    qsizetype keep = 0;
    // By whole characters: a surrogate pair is one character and is never split.
    for (qsizetype i = 0; i < base.size();) {
        const qsizetype len = base[i].isHighSurrogate() && i + 1 < base.size() ? 2 : 1;
        bytes += base.mid(i, len).toUtf8().size();
        // A name of 100 letters "ü" takes 200 bytes and stops at the 81st, where 162 passes 160;
        // `keep` still marks the end of the 80th.
        if (bytes > kMaxBytes)
            break;
        i += len;
        keep = i;
    }
    base.truncate(keep);
    // The cut may end on a space or dot that stood inside the name: 159 plain letters, a space and
    // more words keep 160 bytes, and the space goes here.
    while (!base.isEmpty() && trimmable(base.back()))
        base.chop(1);
    // The fallback is returned as it was given, without the replacing, trimming and cutting above,
    // so it must already be fit for a file name.
    return base.isEmpty() ? fallback : base;
}

bool commitWhole(QSaveFile& file) {
    if (!file.isOpen())
        return file.commit();
    // error() also brings up a write refused before this flush.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        // Must come before commit(), which then discards the temporary file instead of renaming
        // it.
        file.cancelWriting();
        file.commit(); // drops the unfinished file
        return false;
    }
    return file.commit();
}

bool writeStoredFileDurably(const QString& path, const QByteArray& bytes, QString* error) {
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("The folder of %1 could not be made.").arg(path);
        return false;
    }
    // The sibling lies in the same folder, so the rename stays within one file system and swaps
    // the files in a single step.
    const QString tmp = path + QStringLiteral(".tmp");
    const QByteArray nativeTmp = QFile::encodeName(tmp);
    const QByteArray nativePath = QFile::encodeName(path);
    // A sibling left by a save that was broken off is emptied and used again. One made here can be
    // read and written by its owner alone, and the rename carries that mode over to the stored
    // file.
    const int fd = ::open(nativeTmp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("%1 could not be written (%2).")
                         .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    bool ok = true;
    while (left > 0) {
        // write() may take less than it was offered: of 10000 bytes it may take 4096, and the next
        // round offers the other 5904. Empty input skips the loop and stores an empty file.
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= n;
    }
    const int writeErr = errno;
    ok = ok && syncFileDescriptor(fd);
    // close() stands first so that the descriptor is released even after a failed write. Its own
    // failure counts as well, since some file systems report a lost write only there.
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(nativeTmp.constData());
        if (error)
            *error = QStringLiteral("%1 could not be written to the disk (%2); the previous "
                                    "version is kept.")
                         .arg(path, QString::fromLocal8Bit(std::strerror(writeErr)));
        return false;
    }
    if (::rename(nativeTmp.constData(), nativePath.constData()) != 0) {
        // Kept for the message, because unlink may overwrite errno.
        const int err = errno;
        ::unlink(nativeTmp.constData());
        if (error)
            *error = QStringLiteral("%1 could not be replaced (%2); the previous version is kept.")
                         .arg(path, QString::fromLocal8Bit(std::strerror(err)));
        return false;
    }
    syncFolderOf(path);
    return true;
}

void syncFolderOf(const QString& path) {
    const int dirFd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_CLOEXEC);
    if (dirFd >= 0) {
        syncFileDescriptor(dirFd);
        ::close(dirFd);
    }
}

} // namespace quorvane
