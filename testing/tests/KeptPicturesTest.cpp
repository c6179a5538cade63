// A test's picture for a person is written only where QUORVANE_TEST_PNG_DIR points: a run without
// it leaves nothing in its working folder, and a run with it finds the picture there even when the
// folder did not exist yet.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

#include "KeptPictures.h"
#include "Sandbox.h"

using namespace quorvane;

namespace {

// Every file below the folder, relative to it, in one line that a failure prints readably.
QString filesBelow(const QString& root) {
    QStringList found;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(root).relativeFilePath(it.next());
    found.sort();
    return found.join(QStringLiteral(", "));
}

// Runs with the working folder inside the sandbox, so a picture saved to a bare name is seen.
struct WorkingFolder {
    QString previous = QDir::currentPath();
    explicit WorkingFolder(const QString& to) { QDir::setCurrent(to); }
    ~WorkingFolder() { QDir::setCurrent(previous); }
};

} // namespace

TEST(KeptPictures, WritesOnlyIntoTheFolderTheVariableNames) {
    struct Case {
        const char* what;
        const char* dir; // below the sandbox's "run" folder; nullptr leaves the variable unset
        bool nullPicture;
        QStringList expected; // below the sandbox's "run" folder
    };
    const Case cases[] = {
        {"unset: nothing written", nullptr, false, {}},
        {"set: the picture in that folder", "kept", false, {QStringLiteral("kept/look.png")}},
        {"set to a folder not yet made: made",
         "kept/deeper/still",
         false,
         {QStringLiteral("kept/deeper/still/look.png")}},
        {"set, an empty picture: nothing written", "kept", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testkit::Sandbox box;
        const QString run = box.path(QStringLiteral("run"));
        ASSERT_TRUE(QDir().mkpath(run));
        WorkingFolder here(run);
        box.setEnv("QUORVANE_TEST_PNG_DIR", c.dir ? QDir(run).filePath(QLatin1String(c.dir)).toUtf8() : QByteArray());

        QImage picture;
        if (!c.nullPicture) {
            picture = QImage(8, 6, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
        }
        const bool written = testkit::keepPicture(picture, QStringLiteral("look.png"));
        EXPECT_EQ(written, !c.expected.isEmpty());
        EXPECT_EQ(filesBelow(run).toStdString(), c.expected.join(QStringLiteral(", ")).toStdString());
        if (!c.expected.isEmpty()) {
            const QImage back(QDir(run).filePath(c.expected.first()));
            EXPECT_EQ(back.size(), picture.size());
            EXPECT_EQ(back.pixel(3, 3), picture.pixel(3, 3));
        }

        // An area helper's path: empty when unset, so a save to it writes nothing.
        const QString path = testkit::keptPicturePath(QStringLiteral("other.png"));
        EXPECT_EQ(path.isEmpty(), c.dir == nullptr);
        if (c.dir == nullptr) {
            QImage any(4, 4, QImage::Format_RGB32);
            any.fill(Qt::red);
            EXPECT_FALSE(any.save(path));
            EXPECT_EQ(filesBelow(run).toStdString(), "");
        }
    }
}

// A test that must write its pictures (it checks the save or reads the file back) writes them to
// the kept folder when there is one, else to a folder of its own that is gone with the test.
TEST(KeptPictures, AFolderForPicturesThatMustBeWrittenLeavesNothingBehindUnlessAsked) {
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "QUORVANE_TEST_PNG_DIR set" : "unset");
        testkit::Sandbox box;
        const QString run = box.path(QStringLiteral("run"));
        ASSERT_TRUE(QDir().mkpath(run));
        WorkingFolder here(run);
        box.setEnv("QUORVANE_TEST_PNG_DIR", kept ? QDir(run).filePath(QStringLiteral("kept")).toUtf8() : QByteArray());
        QString written;
        {
            const testkit::PictureFolder folder;
            QImage picture(5, 5, QImage::Format_RGB32);
            picture.fill(Qt::yellow);
            written = folder.filePath(QStringLiteral("must.png"));
            ASSERT_TRUE(picture.save(written));
            EXPECT_EQ(QImage(written).pixel(2, 2), picture.pixel(2, 2));
            EXPECT_FALSE(written.startsWith(run + QStringLiteral("/must"))) << "not in the working folder";
        }
        EXPECT_EQ(QFileInfo::exists(written), kept) << written.toStdString();
        EXPECT_EQ(filesBelow(run).toStdString(), kept ? "kept/must.png" : "");
    }
}
