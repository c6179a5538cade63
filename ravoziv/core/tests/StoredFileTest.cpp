// Bounded reads refuse what is not a plain file of a sane size; durable writes never leave a
// torn or empty file behind.
#include "core/StoredFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace quorvane;

namespace {

void writeRaw(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace

TEST(StoredFile, ReadsWithinTheCapAndRefusesWhatIsNotAPlainFileOfASaneSize) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = dir.filePath(QStringLiteral("book.json"));
    writeRaw(plain, QByteArray(100, 'x'));

    struct Row {
        const char* name;
        QString path;
        qint64 cap;
        StoredFileRead expected;
    };
    const QString zeroLink = dir.filePath(QStringLiteral("zero.json"));
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(zeroLink).constData()), 0);
    const QString fifo = dir.filePath(QStringLiteral("pipe.json"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const Row rows[] = {
        {"exactly at the cap", plain, 100, StoredFileRead::Ok},
        {"one byte over the cap", plain, 99, StoredFileRead::Refused},
        {"missing", dir.filePath(QStringLiteral("none.json")), 100, StoredFileRead::Missing},
        {"link to /dev/zero", zeroLink, 1 << 20, StoredFileRead::Refused},
        {"fifo with no writer", fifo, 1 << 20, StoredFileRead::Refused},
        {"a folder", dir.path(), 1 << 20, StoredFileRead::Refused},
    };
    for (const Row& row : rows) {
        QByteArray bytes("stale");
        QString error;
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(readStoredFile(row.path, row.cap, &bytes, &error), row.expected) << row.name;
        if (row.expected == StoredFileRead::Ok) {
            EXPECT_EQ(bytes, QByteArray(100, 'x')) << row.name;
        } else {
            EXPECT_TRUE(bytes.isEmpty()) << row.name;
        }
        if (row.expected == StoredFileRead::Refused) {
            EXPECT_TRUE(error.contains(row.path)) << row.name << ": " << error.toStdString();
        }
    }
}

TEST(StoredFile, DurableWriteReplacesWholeAndLeavesNoSiblingOrTornFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("state/desk.json"));
    QString error;
    ASSERT_TRUE(writeStoredFileDurably(path, "first", &error)) << error.toStdString();
    ASSERT_TRUE(writeStoredFileDurably(path, "second, longer", &error)) << error.toStdString();
    QByteArray back;
    ASSERT_EQ(readStoredFile(path, 1024, &back, &error), StoredFileRead::Ok);
    EXPECT_EQ(back, "second, longer");
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".tmp")));

    // A folder that cannot be written keeps the old file and says so.
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath(QStringLiteral("state"))).constData(), 0500), 0);
        EXPECT_FALSE(writeStoredFileDurably(path, "third", &error));
        EXPECT_TRUE(error.contains(QStringLiteral("previous version is kept")) ||
                    error.contains(QStringLiteral("could not be written")));
        ::chmod(QFile::encodeName(dir.filePath(QStringLiteral("state"))).constData(), 0700);
        ASSERT_EQ(readStoredFile(path, 1024, &back, &error), StoredFileRead::Ok);
        EXPECT_EQ(back, "second, longer");
    }
}
