// The keychain wrapper: a keychain that keeps, refuses or never answers (played by a backend
// of the test's own), QtKeychain itself with no session bus, and QtKeychain over a real GNOME
// keyring under dbus-run-session (run by its own CTest case through keyring-session.sh).
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSemaphore>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <utility>

#include "PlayedKeychain.h"
#include "Sandbox.h"
#include "services/keychain.h"

using namespace quorvane;
using quorvane::testkit::Sandbox;

namespace {

// A keychain with a switch: keeps entries, refuses every job, or never answers.
class PlayedKeychain : public keychain::Backend {
public:
    enum class Mode { Keeps, Refuses, Silent };
    Mode mode = Mode::Keeps;
    QHash<QString, QString> entries;
    QList<std::function<void(const keychain::JobResult&)>> unanswered;
    int running = 0;
    int mostAtOnce = 0;
    int jobs = 0;
    // Runs while a job waits, to play a caller that re-enters the keychain.
    std::function<void()> duringJob;

    void start(keychain::JobKind kind, const QString& key, const QString& secret,
               std::function<void(const keychain::JobResult&)> done) override {
        ++jobs;
        ++running;
        mostAtOnce = std::max(mostAtOnce, running);
        if (mode == Mode::Silent) {
            --running;
            unanswered.append(std::move(done));
            return;
        }
        keychain::JobResult r = testkit::playedKeychainAnswer(entries, mode == Mode::Refuses, kind, key, secret);
        // Answers later, from the event loop, as QtKeychain does; another event served by the
        // caller's wait comes first.
        if (auto hook = std::exchange(duringJob, nullptr))
            QTimer::singleShot(1, hook);
        QTimer::singleShot(20, [this, r, done = std::move(done)] {
            --running;
            done(r);
        });
    }
};

struct PlayedScope {
    PlayedKeychain played;
    PlayedScope() {
        keychain::forgetThisRunForTesting();
        keychain::setBackendForTesting(&played);
    }
    ~PlayedScope() {
        keychain::setBackendForTesting(nullptr);
        keychain::setJobTimeoutForTesting(0);
        keychain::forgetThisRunForTesting();
    }
};

// Every file under the sandbox (and the in-process settings) that holds the text.
QStringList placesHolding(const Sandbox& sandbox, const QString& secret) {
    QStringList found;
    QDirIterator it(sandbox.root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (Sandbox::readFile(path).contains(secret.toUtf8()))
            found << path;
    }
    QSettings settings;
    settings.sync();
    for (const QString& k : settings.allKeys())
        if (settings.value(k).toString().contains(secret))
            found << QStringLiteral("setting ") + k;
    return found;
}

QByteArray legacyScramble(const QByteArray& plain, const QString& key) {
    const QByteArray k = QByteArrayLiteral("QuorvaneRavozivFallback") + key.toUtf8();
    QByteArray out(plain.size(), '\0');
    for (int i = 0; i < plain.size(); ++i)
        out[i] = char(plain[i] ^ k[i % k.size()]);
    return out;
}

QString legacyIni() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/authfallback.ini");
}

TEST(Keychain, AKeychainThatKeepsHoldsEverySecretAndEmptyDeletes) {
    Sandbox sandbox;
    PlayedScope scope;
    QString why;
    EXPECT_EQ(keychain::storePassword("fix", "s3cret-pass", &why), keychain::Kept::Keychain);
    EXPECT_TRUE(why.isEmpty());
    EXPECT_EQ(scope.played.entries.value("fix"), "s3cret-pass");
    EXPECT_EQ(keychain::readPassword("fix"), std::optional<QString>("s3cret-pass"));

    // Storing nothing removes the entry, and the next read finds nothing.
    EXPECT_EQ(keychain::storePassword("fix", QString()), keychain::Kept::Keychain);
    EXPECT_FALSE(scope.played.entries.contains("fix"));
    EXPECT_EQ(keychain::readPassword("fix"), std::nullopt);

    // A missing entry is no error: the caller's text stays as it was.
    QString untouched = QStringLiteral("before");
    EXPECT_EQ(keychain::readPassword("never-stored", &untouched), std::nullopt);
    EXPECT_EQ(untouched, "before");
    EXPECT_TRUE(keychain::deletePassword("never-stored"));
    EXPECT_TRUE(placesHolding(sandbox, "s3cret-pass").isEmpty());
}

TEST(Keychain, ARefusedSecretIsKeptForThisRunOnlyAndNeverWritten) {
    Sandbox sandbox;
    PlayedScope scope;
    scope.played.mode = PlayedKeychain::Mode::Refuses;
    QString why;
    EXPECT_EQ(keychain::storePassword("quorvane-data-token", "tok.en.value-refused", &why),
              keychain::Kept::ThisRunOnly);
    EXPECT_EQ(why, "No keychain service available") << "the caller learns why";
    EXPECT_EQ(keychain::readPassword("quorvane-data-token"), std::optional<QString>("tok.en.value-refused"));
    EXPECT_TRUE(placesHolding(sandbox, "tok.en.value-refused").isEmpty()) << "no file and no setting holds it";
    EXPECT_FALSE(QFile::exists(legacyIni()));

    // "Restart": the run's memory is gone, and with it the secret.
    keychain::forgetThisRunForTesting();
    EXPECT_EQ(keychain::readPassword("quorvane-data-token"), std::nullopt);

    keychain::storePassword("quorvane-data-token", "second");
    EXPECT_FALSE(keychain::deletePassword("quorvane-data-token", &why)) << "the keychain refused the delete";
    EXPECT_EQ(keychain::readPassword("quorvane-data-token"), std::nullopt) << "the memory copy goes all the same";
    EXPECT_EQ(keychain::storePassword("quorvane-data-token", QString(), &why), keychain::Kept::Failed);
    EXPECT_STREQ(keychain::keptName(keychain::Kept::ThisRunOnly), "this run only");
}

TEST(Keychain, SecretsOfAnOlderFallbackStoreMoveIntoTheKeychainAndLeaveTheirFile) {
    struct Case {
        const char* name;
        bool inIni; // else in the default settings store
        bool keychainTakes;
    };
    const Case cases[] = {{"file, kept", true, true},
                          {"settings, kept", false, true},
                          {"file, refused", true, false},
                          {"settings, refused", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox;
        PlayedScope scope;
        scope.played.mode = c.keychainTakes ? PlayedKeychain::Mode::Keeps : PlayedKeychain::Mode::Refuses;
        const QString key = QStringLiteral("quorvane-refresh-token");
        const QByteArray stored = legacyScramble("old-refresh-secret", key);
        if (c.inIni) {
            QSettings ini(legacyIni(), QSettings::IniFormat);
            ini.setValue("authfallback/" + key, stored);
            ini.setValue("authfallback/other", legacyScramble("other", "other"));
        } else {
            QSettings().setValue("authfallback/" + key, stored);
        }
        EXPECT_EQ(keychain::readPassword(key), std::optional<QString>("old-refresh-secret"));
        const bool stillThere = c.inIni ? QSettings(legacyIni(), QSettings::IniFormat).contains("authfallback/" + key)
                                        : QSettings().contains("authfallback/" + key);
        if (c.keychainTakes) {
            EXPECT_EQ(scope.played.entries.value(key), "old-refresh-secret");
            EXPECT_FALSE(stillThere) << "moved, so removed from the old store";
        } else {
            EXPECT_TRUE(stillThere) << "nothing writes the old store, removal included, until the keychain takes it";
            EXPECT_EQ(keychain::readPassword(key), std::optional<QString>("old-refresh-secret"));
        }
        // A delete clears every copy, and an emptied file goes with it.
        EXPECT_EQ(keychain::deletePassword(key), c.keychainTakes);
        EXPECT_FALSE(QSettings().contains("authfallback/" + key));
        if (c.inIni) {
            EXPECT_FALSE(QSettings(legacyIni(), QSettings::IniFormat).contains("authfallback/" + key));
            EXPECT_TRUE(QFile::exists(legacyIni())) << "another entry still lives there";
            keychain::deletePassword("other");
            EXPECT_FALSE(QFile::exists(legacyIni()));
        }
    }
}

TEST(Keychain, AKeychainThatNeverAnswersReturnsAfterTheWaitAndItsLateReplyReachesNothing) {
    Sandbox sandbox;
    PlayedScope scope;
    scope.played.mode = PlayedKeychain::Mode::Silent;
    keychain::setJobTimeoutForTesting(60);
    QString why;
    EXPECT_EQ(keychain::storePassword("fix", "slow-secret", &why), keychain::Kept::ThisRunOnly);
    EXPECT_TRUE(why.contains("did not answer")) << why.toStdString();
    EXPECT_EQ(keychain::readPassword("fix"), std::optional<QString>("slow-secret"));
    ASSERT_EQ(scope.played.unanswered.size(), 2);
    // The keychain answers at last: both callers are long gone, and nothing changes.
    keychain::JobResult late;
    late.text = QStringLiteral("late-answer");
    for (auto& done : scope.played.unanswered)
        done(late);
    EXPECT_EQ(keychain::readPassword("fix"), std::optional<QString>("slow-secret"));
    // And the next call runs normally.
    scope.played.mode = PlayedKeychain::Mode::Keeps;
    EXPECT_EQ(keychain::storePassword("fix", "fresh"), keychain::Kept::Keychain);
}

TEST(Keychain, ACallMadeWhileAJobWaitsRunsAfterItNotBesideIt) {
    Sandbox sandbox;
    PlayedScope scope;
    std::optional<QString> inner;
    bool innerDone = false;
    scope.played.duringJob = [&] {
        inner = keychain::readPassword("rithmic");
        innerDone = true;
    };
    scope.played.entries.insert("rithmic", "inner-secret");
    EXPECT_EQ(keychain::storePassword("fix", "outer-secret"), keychain::Kept::Keychain);
    EXPECT_TRUE(innerDone);
    EXPECT_EQ(inner, std::optional<QString>("inner-secret"));
    EXPECT_EQ(scope.played.mostAtOnce, 1) << "one keychain job at a time";
    EXPECT_EQ(scope.played.jobs, 2);
}

// A keychain whose reads may come from any thread: each answer is given on the thread that
// asked, from its loop, as QtKeychain gives it. Reads can be held until the test lets them go.
class ThreadedKeychain : public keychain::Backend {
public:
    enum class Mode { Keeps, Refuses, Silent };
    struct Job {
        keychain::JobKind kind;
        QString key;
        QThread* thread;
    };
    explicit ThreadedKeychain(Mode m = Mode::Keeps) : mode(m) {}
    const Mode mode;
    // One for every read asked, from whichever thread.
    QSemaphore readsAsked;

    void put(const QString& key, const QString& secret) {
        QMutexLocker lock(&m_mutex);
        m_entries.insert(key, secret);
    }
    QList<Job> jobs() const {
        QMutexLocker lock(&m_mutex);
        return m_jobs;
    }
    // Reads asked from now on wait until release().
    void hold() {
        QMutexLocker lock(&m_mutex);
        m_holding = true;
    }
    void release() {
        QMutexLocker lock(&m_mutex);
        m_holding = false;
        for (auto& [responder, answer] : std::exchange(m_held, {}))
            QMetaObject::invokeMethod(responder, answer, Qt::QueuedConnection);
    }

    void start(keychain::JobKind kind, const QString& key, const QString& secret,
               std::function<void(const keychain::JobResult&)> done) override {
        QMutexLocker lock(&m_mutex);
        m_jobs.append({kind, key, QThread::currentThread()});
        if (kind == keychain::JobKind::Read)
            readsAsked.release();
        if (mode == Mode::Silent)
            return;
        const keychain::JobResult r = testkit::playedKeychainAnswer(m_entries, mode == Mode::Refuses, kind, key, secret);
        // Lives on the asking thread and goes with the answer.
        auto* responder = new QObject;
        std::function<void()> answer = [responder, r, done = std::move(done)] {
            done(r);
            delete responder;
        };
        if (m_holding && kind == keychain::JobKind::Read)
            m_held.append({responder, std::move(answer)});
        else
            QMetaObject::invokeMethod(responder, std::move(answer), Qt::QueuedConnection);
    }

private:
    mutable QMutex m_mutex;
    QHash<QString, QString> m_entries;
    QList<Job> m_jobs;
    bool m_holding = false;
    QList<std::pair<QObject*, std::function<void()>>> m_held;
};

// The jobs of one entry, and on which side of the caller each ran.
struct JobsOf {
    int readsHere = 0;
    int readsElsewhere = 0;
};
JobsOf jobsOf(const ThreadedKeychain& keychain, const QString& key) {
    JobsOf j;
    for (const ThreadedKeychain::Job& job : keychain.jobs()) {
        if (job.key != key || job.kind != keychain::JobKind::Read)
            continue;
        (job.thread == QThread::currentThread() ? j.readsHere : j.readsElsewhere) += 1;
    }
    return j;
}

// The start reads the stored sign-in ahead, on a thread of its own, while the window is built;
// what the window's reads then find is what the keychain would have told them, and an entry
// changed in between is read afresh.
TEST(KeychainReadAhead, AReadFindsTheAnswerReadAheadOnceAndAChangedEntryAfresh) {
    struct Case {
        const char* name;
        ThreadedKeychain::Mode mode;
        bool answeredFirst;                     // the token's answer is in before the read
        bool holdAnswers;                       // the read comes before the keychain answers
        std::function<void()> between;          // what the caller does before it reads
        std::optional<QString> found;           // what the read of the token finds
        const char* error;                      // in the read's error text
        int readsHere;                          // reads of the token made on the caller's thread
    };
    const QString token = QStringLiteral("quorvane-data-token");
    const QString refresh = QStringLiteral("quorvane-refresh-token");
    const Case cases[] = {
        {"answered before the read", ThreadedKeychain::Mode::Keeps, true, false, nullptr, QString("tok.stored.a"), "", 0},
        {"read before the answer", ThreadedKeychain::Mode::Keeps, false, true, nullptr, QString("tok.stored.a"), "", 0},
        {"stored in between", ThreadedKeychain::Mode::Keeps, false, false,
         [&] { keychain::storePassword(token, QStringLiteral("tok.newer.b")); }, QString("tok.newer.b"), "", 1},
        {"removed in between", ThreadedKeychain::Mode::Keeps, false, false, [&] { keychain::deletePassword(token); },
         std::nullopt, "", 1},
        {"refused", ThreadedKeychain::Mode::Refuses, false, false, nullptr, std::nullopt, "No keychain service", 0},
        {"never answers", ThreadedKeychain::Mode::Silent, false, false, nullptr, std::nullopt, "did not answer", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox;
        keychain::forgetThisRunForTesting();
        ThreadedKeychain played(c.mode);
        keychain::setBackendForTesting(&played);
        keychain::setJobTimeoutForTesting(c.mode == ThreadedKeychain::Mode::Silent ? 50 : 0);
        played.put(token, QStringLiteral("tok.stored.a"));
        played.put(refresh, QStringLiteral("ref.stored.a"));
        if (c.holdAnswers) {
            played.hold();
            // Let go from inside the read's wait, once it waits.
            QTimer::singleShot(0, [&played] { played.release(); });
        }
        keychain::readAhead({token, refresh});
        // The thread asks for the refresh entry only once the token's answer is in.
        if (c.answeredFirst) {
            ASSERT_TRUE(played.readsAsked.tryAcquire(2, 30000)) << "both entries asked for off the caller's thread";
        }
        if (c.between)
            c.between();
        QString why;
        EXPECT_EQ(keychain::readPassword(token, &why), c.found);
        EXPECT_TRUE(why.contains(QLatin1String(c.error))) << why.toStdString();
        // Taking the refresh entry's answer too leaves the thread done with the keychain.
        const std::optional<QString> refreshFound = keychain::readPassword(refresh);
        if (c.mode == ThreadedKeychain::Mode::Keeps) {
            EXPECT_EQ(refreshFound, std::optional<QString>("ref.stored.a"));
        }
        EXPECT_EQ(jobsOf(played, token).readsElsewhere, 1) << "read ahead off the caller's thread";
        EXPECT_EQ(jobsOf(played, token).readsHere, c.readsHere);
        EXPECT_EQ(jobsOf(played, refresh).readsElsewhere, 1);
        EXPECT_EQ(jobsOf(played, refresh).readsHere, 0);
        if (c.mode == ThreadedKeychain::Mode::Keeps) {
            // An answer serves one read: the next asks the keychain, which may have changed since.
            played.put(token, QStringLiteral("tok.later.c"));
            played.put(refresh, QStringLiteral("ref.later.c"));
            EXPECT_EQ(keychain::readPassword(token), std::optional<QString>("tok.later.c"));
            EXPECT_EQ(keychain::readPassword(refresh), std::optional<QString>("ref.later.c"));
        }
        keychain::setBackendForTesting(nullptr);
        keychain::setJobTimeoutForTesting(0);
        keychain::forgetThisRunForTesting();
    }
}

TEST(Keychain, TheFallbackSelfTestPassesAndLeavesNothingBehind) {
    Sandbox sandbox;
    EXPECT_TRUE(keychain::testFallbackRoundTrip());
    EXPECT_TRUE(placesHolding(sandbox, "tok.content.mac-qrs478-hidden").isEmpty());
}

// QtKeychain itself, where no session bus can be reached: the token is kept for this run only.
TEST(KeychainSystem, WithoutASessionBusATokenIsKeptForThisRunOnly) {
    if (qEnvironmentVariableIsSet("QUORVANE_KEYRING_SESSION"))
        GTEST_SKIP() << "this run has a keyring";
    Sandbox sandbox;
    sandbox.setEnv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + sandbox.path("no-bus").toUtf8());
    sandbox.setEnv("DISPLAY", QByteArray());
    keychain::forgetThisRunForTesting();
    QString why;
    EXPECT_EQ(keychain::storePassword("quorvane-data-token", "no-bus-token-value", &why), keychain::Kept::ThisRunOnly);
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(keychain::readPassword("quorvane-data-token"), std::optional<QString>("no-bus-token-value"));
    EXPECT_TRUE(placesHolding(sandbox, "no-bus-token-value").isEmpty());
    // Read ahead, the keychain's refusal reaches the read, and this run's copy still serves it.
    keychain::readAhead({QStringLiteral("quorvane-data-token")});
    QString aheadWhy;
    EXPECT_EQ(keychain::readPassword("quorvane-data-token", &aheadWhy), std::optional<QString>("no-bus-token-value"));
    EXPECT_FALSE(aheadWhy.isEmpty());
    keychain::deletePassword("quorvane-data-token");
    EXPECT_EQ(keychain::readPassword("quorvane-data-token"), std::nullopt);
}

QString secretToolLookup(const QString& key) {
    QProcess p;
    p.start(QStringLiteral("secret-tool"), {"lookup", "server", "QuorvaneRavoziv", "user", key});
    if (!p.waitForFinished(20000))
        return QStringLiteral("<secret-tool hung>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A real GNOME keyring on a private session bus (see keyring-session.sh).
TEST(KeychainGnomeKeyring, StoreReadDeleteEmptyAndMigrationGoThroughTheKeyring) {
    if (!qEnvironmentVariableIsSet("QUORVANE_KEYRING_SESSION"))
        GTEST_SKIP() << "run by the keychain's keyring case under dbus-run-session";
    Sandbox sandbox;
    keychain::forgetThisRunForTesting();
    QString why;
    ASSERT_EQ(keychain::storePassword("quorvane-data-token", "keyring-token-value", &why), keychain::Kept::Keychain)
        << why.toStdString();
    EXPECT_EQ(secretToolLookup("quorvane-data-token"), "keyring-token-value") << "secret-tool finds it";
    keychain::forgetThisRunForTesting();
    EXPECT_EQ(keychain::readPassword("quorvane-data-token"), std::optional<QString>("keyring-token-value"));
    EXPECT_TRUE(placesHolding(sandbox, "keyring-token-value").isEmpty());
    // Read ahead on a thread of its own, which turns the keyring's answers through its own loop.
    keychain::readAhead({QStringLiteral("quorvane-data-token")});
    EXPECT_EQ(keychain::readPassword("quorvane-data-token"), std::optional<QString>("keyring-token-value"));

    EXPECT_EQ(keychain::storePassword("quorvane-data-token", QString()), keychain::Kept::Keychain);
    EXPECT_EQ(secretToolLookup("quorvane-data-token"), QString());
    EXPECT_EQ(keychain::readPassword("quorvane-data-token"), std::nullopt);

    // An older fallback file's entry moves into the keyring and the file goes.
    {
        QSettings ini(legacyIni(), QSettings::IniFormat);
        ini.setValue("authfallback/quorvane-refresh-token",
                     legacyScramble("old-keyring-refresh", "quorvane-refresh-token"));
    }
    EXPECT_EQ(keychain::readPassword("quorvane-refresh-token"), std::optional<QString>("old-keyring-refresh"));
    EXPECT_EQ(secretToolLookup("quorvane-refresh-token"), "old-keyring-refresh");
    EXPECT_FALSE(QFile::exists(legacyIni()));
    EXPECT_TRUE(keychain::deletePassword("quorvane-refresh-token"));
    EXPECT_EQ(secretToolLookup("quorvane-refresh-token"), QString());
}


// Runs only as a child of the quit case below: "store" quits while the keychain has a store in
// hand, as a trader closing the terminal while a sign-in is saved; "read" is the next start.
TEST(KeychainQuitChild, Run) {
    const QByteArray mode = qgetenv("QUORVANE_KEYCHAIN_QUIT_CHILD");
    if (mode.isEmpty())
        GTEST_SKIP() << "runs only as a child of the keychain's quit case";
    const QString key = QStringLiteral("quorvane-refresh-token");
    if (mode == "store") {
        keychain::Kept kept = keychain::Kept::Failed;
        QTimer::singleShot(0, qApp, [&] {
            // The quit comes while the store waits for the keychain's answer.
            QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
            kept = keychain::storePassword(key, QStringLiteral("quit-token-value"));
        });
        QCoreApplication::exec();
        std::printf("kept:%s\n", keychain::keptName(kept));
    } else {
        std::printf("read:%s\n", qPrintable(keychain::readPassword(key).value_or(QStringLiteral("<none>"))));
    }
    std::fflush(stdout);
}

struct QuitChildRun {
    int exitCode = -1;
    bool normalExit = false;
    QString out, err;
};

QuitChildRun runQuitChild(const char* mode) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVANE_KEYCHAIN_QUIT_CHILD"), QLatin1String(mode));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=KeychainQuitChild.Run")});
    QuitChildRun r;
    if (!p.waitForFinished(90000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("<the child did not end>");
        return r;
    }
    r.normalExit = p.exitStatus() == QProcess::NormalExit;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// A real quit while a store is in the keychain's hands, and a new start on the same keyring: the
// store is there, and the keychain's thread ended cleanly with the application.
TEST(KeychainGnomeKeyring, AStoreTheQuitComesIntoIsInTheKeyringAtTheNextStart) {
    if (!qEnvironmentVariableIsSet("QUORVANE_KEYRING_SESSION"))
        GTEST_SKIP() << "run by the keychain's keyring case under dbus-run-session";
    const QuitChildRun stored = runQuitChild("store");
    EXPECT_TRUE(stored.normalExit);
    EXPECT_EQ(stored.exitCode, 0) << stored.err.toStdString();
    EXPECT_TRUE(stored.out.contains(QLatin1String("kept:"))) << stored.out.toStdString();
    for (const char* word : {"QThread", "Sanitizer", "keychain: a store had not ended"})
        EXPECT_FALSE(stored.err.contains(QLatin1String(word))) << stored.err.toStdString();
    EXPECT_EQ(secretToolLookup("quorvane-refresh-token"), "quit-token-value");
    const QuitChildRun next = runQuitChild("read");
    EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
    EXPECT_TRUE(next.out.contains(QLatin1String("read:quit-token-value"))) << next.out.toStdString();
    EXPECT_TRUE(keychain::deletePassword("quorvane-refresh-token"));
}

} // namespace
