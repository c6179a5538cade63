// A run's bearer token from a variable: the value itself, or the trimmed content of the file
// it names, so the token need not stand in the environment.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

#include "selftest/HarnessToken.h"

using namespace quorvane;

// Runs harnessTokenFromEnv over a table of values for one probe variable, with a token file and an
// empty file prepared in a temporary folder. The loop sets or unsets the variable for each row, so
// no row sees the value of the one before. An existing file gives its trimmed content, other text
// comes back trimmed as the token itself, and a folder or a device gives an empty token.
TEST(HarnessToken, ValueOrTheFileItNames) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tokenFile = dir.filePath(QStringLiteral("token.txt"));
    QFile f(tokenFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("  eyJ.from-file.sig \n");
    // Closing flushes the buffered text, so the loop's read finds it on disk.
    f.close();
    const QString emptyFile = dir.filePath(QStringLiteral("empty.txt"));
    QFile e(emptyFile);
    ASSERT_TRUE(e.open(QIODevice::WriteOnly));
    e.close();

    struct Case {
        const char* what;
        // nullopt unsets the variable, while an empty QString still goes through qputenv.
        std::optional<QString> value;
        QString token;
    };
    const Case cases[] = {
        {"unset", std::nullopt, QString()},
        {"empty", QString(), QString()},
        {"a plain token", QStringLiteral(" eyJ.plain.sig "), QStringLiteral("eyJ.plain.sig")},
        {"a file, read and trimmed", tokenFile, QStringLiteral("eyJ.from-file.sig")},
        {"an empty file", emptyFile, QString()},
        {"a folder is no token file", dir.path(), QString()},
        {"a device is never read", QStringLiteral("/dev/zero"), QString()},
        {"a path that does not exist is the token itself", QStringLiteral("/no/such/token"),
         QStringLiteral("/no/such/token")},
    };
    for (const Case& c : cases) {
        if (c.value)
            qputenv("QUORVANE_HARNESS_TOKEN_PROBE", c.value->toUtf8());
        else
            qunsetenv("QUORVANE_HARNESS_TOKEN_PROBE");
        EXPECT_EQ(harnessTokenFromEnv("QUORVANE_HARNESS_TOKEN_PROBE"), c.token) << c.what;
    }
    qunsetenv("QUORVANE_HARNESS_TOKEN_PROBE");
}
