// Bounded reads refuse what is not a plain file of a sane size; durable writes never leave a
// torn or empty file behind.
#include "core/StoredFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "FileSizeLimit.h"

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

// A disk that fills while a small state file is saved: the commit says so and the good file
// stays, whether the refusal came at a write or at the last flush of the buffered bytes.
TEST(StoredFile, ACommitTheDiskRefusedKeepsTheOldFileAndSaysSo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("alerts.json"));
    const QByteArray good = "{\"rules\":[1,2,3]}";
    writeRaw(path, good);
    const struct {
        const char* name;
        qsizetype size;        // a few bytes stay in Qt's buffer; a large write goes straight down
        bool flushFirst;       // the caller flushed before committing
        QIODevice::OpenMode extra;
    } cases[] = {
        {"small, buffered", 900, false, {}},
        {"small, flushed by the caller", 900, true, {}},
        {"small, text mode", 900, false, QIODevice::Text},
        {"large", 200000, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool committed = true;
        {
            quorvane::testkit::FileSizeLimit full(64);
            ASSERT_TRUE(full.set());
            QSaveFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | c.extra));
            // As the savers do: a write the disk cut short is caught by its count.
            const bool wrote = file.write(QByteArray(c.size, 'n')) == c.size;
            if (c.flushFirst)
                file.flush();
            committed = wrote && commitWhole(file);
        }
        EXPECT_FALSE(committed);
        QFile back(path);
        ASSERT_TRUE(back.open(QIODevice::ReadOnly));
        EXPECT_EQ(back.readAll(), good);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("alerts.json")})
            << "no unfinished file is left beside it";
    }

    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"rules\":[]}");
    EXPECT_TRUE(commitWhole(file));
    QFile back(path);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), "{\"rules\":[]}");
}
