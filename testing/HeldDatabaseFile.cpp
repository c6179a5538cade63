/*
 * Runs the same executable as a second process that locks an SQLite file. The parent passes its
 * wishes through environment variables, then waits for the word "held" on the child's output. The
 * child takes the lock, says that word and blocks on its input, so the lock lasts until the parent
 * writes a line, closes the pipe or kills it.
 */
#include "HeldDatabaseFile.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>
#include <string>

namespace quorvane::testkit {

namespace {

constexpr const char* kHoldFile = "QUORVANE_TEST_HOLD_FILE";
constexpr const char* kHoldAsWriter = "QUORVANE_TEST_HOLD_AS_WRITER";
constexpr int kHolderWaitMs = 60000;

} // namespace

HeldDatabaseFile::~HeldDatabaseFile() {
    // A test that never released, or failed midway, must not leave a process behind that still
    // locks the file.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(kHolderWaitMs);
    }
}

bool HeldDatabaseFile::hold(const QString& path, const char* holderTest, Lock lock) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kHoldFile), path);
    if (lock == Lock::Writer)
        env.insert(QString::fromLatin1(kHoldAsWriter), QStringLiteral("1"));
    m_process.setProcessEnvironment(env);
    // Errors go straight to the test's own error output, while standard output stays readable here
    // for the "held" answer.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=%1").arg(QLatin1String(holderTest))});
    m_said.clear();
    // Waiting this way keeps the event loop turning, and a child that ends early stops the wait
    // before the full minute.
    const bool answered = QTest::qWaitFor(
        [&] {
            m_said += m_process.readAllStandardOutput();
            return m_said.contains("held") || m_process.state() == QProcess::NotRunning;
        },
        kHolderWaitMs);
    return answered && m_said.contains("held");
}

bool HeldDatabaseFile::release() {
    m_process.write("release\n");
    // Closing the channel also ends the child's read, so it wakes by line or by end of input.
    m_process.closeWriteChannel();
    return QTest::qWaitFor([&] { return m_process.state() == QProcess::NotRunning; }, kHolderWaitMs) &&
           m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

bool holdingDatabaseFileAsked() { return qEnvironmentVariableIsSet(kHoldFile); }

void holdDatabaseFileAsAsked() {
    // The inner block destroys the query and the database object before removeDatabase, which
    // needs the connection to be out of use.
    const QString connection = QStringLiteral("held-file-holder");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(qEnvironmentVariable(kHoldFile));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        if (qEnvironmentVariableIsSet(kHoldAsWriter)) {
            // Takes the write lock at once, without waiting for a first write.
            ASSERT_TRUE(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
        } else {
            ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
            ASSERT_TRUE(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        }
        // A read under the lock, so the file is held as a program at work in it holds it.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) && q.next());
        // Resets the finished SELECT so that no read is still active at the ROLLBACK.
        q.finish();
        // The flush matters: output to a pipe is buffered, and the parent would go on waiting for
        // a word left in the buffer.
        std::cout << "held" << std::endl;
        std::string line;
        std::getline(std::cin, line);
        ASSERT_TRUE(q.exec(QStringLiteral("ROLLBACK")));
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

} // namespace quorvane::testkit
