// Another program holding an SQLite file locked, for tests of what the terminal does meanwhile:
// the test executable is started again as that program, running the executable's holder test
// (which calls `holdDatabaseFileAsAsked`), takes the lock, says so and keeps it until released.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

namespace quorvane::testkit {

class HeldDatabaseFile {
public:
    // Exclusive: the file opened in exclusive locking mode, as by a tool that has it open alone
    // (a file nobody else has open). Writer: the write lock taken as another program in the
    // middle of its own commit does (a file the terminal already has open).
    enum class Lock { Exclusive, Writer };

    HeldDatabaseFile() = default;
    ~HeldDatabaseFile();
    HeldDatabaseFile(const HeldDatabaseFile&) = delete;
    HeldDatabaseFile& operator=(const HeldDatabaseFile&) = delete;

    // Starts the other program on `path` through the holder test `holderTest` of this executable
    // and returns once it holds the lock; false when it ended first (`said` tells what it said).
    bool hold(const QString& path, const char* holderTest, Lock lock = Lock::Exclusive);
    // Lets go of the lock; true once the other program ended with exit code 0.
    bool release();
    QByteArray said() const { return m_said; }

private:
    QProcess m_process;
    QByteArray m_said;
};

// Whether this run of the executable is the other program.
bool holdingDatabaseFileAsked();
// The other program's side, called from the holder test: takes the lock asked for, says "held"
// and keeps it until its input says to let go.
void holdDatabaseFileAsAsked();

} // namespace quorvane::testkit
