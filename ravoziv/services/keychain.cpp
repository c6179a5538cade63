// QtKeychain behind blocking calls, one job at a time, with a memory-only fallback for the run.
#include "services/keychain.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>

#include <algorithm>
#include <memory>

#include <qt6keychain/keychain.h>

#include "core/LiveSettings.h"
#include "core/Logging.h"
#include "services/GlibContextTurns.h"

namespace quorvane::keychain {

namespace {

constexpr int kDefaultJobTimeoutMs = 120000;
constexpr int kTimedOutCode = 7; // QKeychain::OtherError
// The key an older build scrambled its fallback entries with, followed by the entry name;
// kept only so that such entries can still be read once and moved into the keychain.
constexpr char kLegacyScramblePrefix[] = "QuorvaneRavozivFallback";
constexpr char kLegacyGroup[] = "authfallback/";
constexpr char kSelfTestEntry[] = "__authfallback_selftest";
constexpr char kSelfTestToken[] = "tok.content.mac-qrs478-hidden";

struct ThisRun {
    QMutex mutex;
    QHash<QString, QString> secrets;
};

ThisRun& thisRun() {
    static ThisRun r;
    return r;
}

Store*& kcTestStore() {
    static Store* s = nullptr;
    return s;
}

Backend*& kcTestBackend() {
    static Backend* b = nullptr;
    return b;
}

int& kcTimeoutMs() {
    static int ms = kDefaultJobTimeoutMs;
    return ms;
}

void thisRunPut(const QString& key, const QString& secret) {
    QMutexLocker lock(&thisRun().mutex);
    thisRun().secrets.insert(key, secret);
}

std::optional<QString> thisRunGet(const QString& key) {
    QMutexLocker lock(&thisRun().mutex);
    const auto it = thisRun().secrets.constFind(key);
    if (it == thisRun().secrets.constEnd() || it->isEmpty())
        return std::nullopt;
    return *it;
}

void thisRunDrop(const QString& key) {
    QMutexLocker lock(&thisRun().mutex);
    thisRun().secrets.remove(key);
}

// QtKeychain's own jobs. Each lives on the heap and deletes itself after `finished`, so a
// keychain that answers after the caller gave up reaches a live job and a callback that
// knows it was abandoned.
class QtKeychainBackend final : public Backend {
public:
    void start(JobKind kind, const QString& key, const QString& secret,
               std::function<void(const JobResult&)> done) override {
        const QString service = QString::fromLatin1(kServiceName);
        QKeychain::Job* job = nullptr;
        switch (kind) {
        case JobKind::Read:
            job = new QKeychain::ReadPasswordJob(service);
            break;
        case JobKind::Write: {
            auto* write = new QKeychain::WritePasswordJob(service);
            write->setTextData(secret);
            job = write;
            break;
        }
        case JobKind::Delete:
            job = new QKeychain::DeletePasswordJob(service);
            break;
        }
        job->setAutoDelete(true);
        job->setKey(key);
        QObject::connect(job, &QKeychain::Job::finished, job, [done = std::move(done), kind](QKeychain::Job* j) {
            JobResult r;
            r.code = int(j->error());
            r.errorString = j->errorString();
            if (kind == JobKind::Read && r.code == 0)
                r.text = static_cast<QKeychain::ReadPasswordJob*>(j)->textData();
            done(r);
        });
        job->start();
    }
};

// The keychain's own thread, started at the first job (or the start's read ahead) and kept until
// the application object goes. QtKeychain runs the process's jobs one at a time through one
// executor, an object of the thread that made the first job, which hears each job end there:
// jobs made on two threads race on it, and once its thread ends no job after finishes. So every
// system job runs on this one thread, and the window thread never waits on the secret service's
// library loading or its bus.
//
// At quit the thread is stopped after the stores and removals handed to it have ended: a store
// whose caller stopped waiting because the application quit (its wait is a loop the quit ends)
// still reaches the keychain, where a process that ended around the running job lost the secret
// with it. A read nobody will take is not waited for.
class KeychainThread {
public:
    static KeychainThread& instance() {
        static KeychainThread* t = new KeychainThread;
        return *t;
    }

    // Starts a job on the thread, after everything handed to it before. `done` is called there
    // when the job ends; after the quit has stopped the thread, at once with the refusal.
    void start(Backend& backend, JobKind kind, const QString& key, const QString& secret,
               std::function<void(const JobResult&)> done) {
        {
            QMutexLocker lock(&m_mutex);
            if (!m_stopped) {
                const bool change = kind != JobKind::Read;
                if (change)
                    ++m_changesOut;
                lock.unlock();
                QMetaObject::invokeMethod(
                    m_inside,
                    [this, &backend, kind, key, secret, change, done = std::move(done)]() mutable {
                        backend.start(kind, key, secret, [this, change, done = std::move(done)](const JobResult& r) {
                            done(r);
                            if (change)
                                changeEnded();
                        });
                    },
                    Qt::QueuedConnection);
                return;
            }
        }
        JobResult r;
        r.code = int(QKeychain::OtherError);
        r.errorString = QStringLiteral("the keychain was stopped as the application quit");
        done(r);
    }

private:
    KeychainThread() : m_thread(new QThread), m_inside(new QObject) {
        m_thread->setObjectName(QStringLiteral("keychain"));
        m_inside->moveToThread(m_thread);
        // The thread's answers come through a glib context of its own, turned by its loop for
        // as long as it runs (the library keeps its connection to the secret service).
        QObject::connect(m_thread, &QThread::started, m_inside, [this] {
            m_glibContext = std::make_unique<GlibThreadContext>();
            m_turns = std::make_unique<GlibContextTurns>();
        });
        // Before the application object: the loop that turns the thread's answers is Qt's.
        qAddPostRoutine([] { instance().stopAfterItsJobs(); });
        m_thread->start();
    }

    void changeEnded() {
        QMutexLocker lock(&m_mutex);
        if (--m_changesOut == 0)
            m_changesEnded.wakeAll();
    }

    // Waits for the stores and removals handed over so far to end (a keychain that prompts or
    // hangs is given up after a bound, rather than holding the quit for good), then ends the
    // thread's loop after everything handed to it. A thread that does not end is left running:
    // destroying it would end the process.
    void stopAfterItsJobs() {
        QMutexLocker lock(&m_mutex);
        m_stopped = true;
        const QDeadlineTimer deadline(std::min(kcTimeoutMs(), kQuitWaitMs));
        while (m_changesOut > 0)
            if (!m_changesEnded.wait(&m_mutex, deadline))
                break;
        const bool ended = m_changesOut == 0;
        lock.unlock();
        if (!ended)
            logFormatted(LogLevel::Warn, "keychain: a store had not ended at quit; the keychain's thread is left to it");
        QMetaObject::invokeMethod(
            m_inside,
            [this] {
                m_turns.reset();
                m_glibContext.reset();
                QThread::currentThread()->quit();
            },
            Qt::QueuedConnection);
        if (ended && m_thread->wait(QDeadlineTimer(kQuitWaitMs))) {
            delete m_inside;
            delete m_thread;
            m_inside = nullptr;
            m_thread = nullptr;
        }
    }

    static constexpr int kQuitWaitMs = 10000;

    QThread* m_thread;
    QObject* m_inside;
    // Made and destroyed on the thread.
    std::unique_ptr<GlibThreadContext> m_glibContext;
    std::unique_ptr<GlibContextTurns> m_turns;
    QMutex m_mutex;
    QWaitCondition m_changesEnded;
    int m_changesOut = 0;
    bool m_stopped = false;
};

// QtKeychain on the keychain's thread, answering the caller on the caller's thread.
class OnKeychainThread final : public Backend {
public:
    void start(JobKind kind, const QString& key, const QString& secret,
               std::function<void(const JobResult&)> done) override {
        // Lives on the caller's thread until the answer reaches it there; a job that never
        // answers keeps it, on the application's thread as a child of the application, so that
        // an answer that comes as the application quits goes with it.
        QCoreApplication* app = QCoreApplication::instance();
        auto* home = new QObject(app && app->thread() == QThread::currentThread() ? app : nullptr);
        KeychainThread::instance().start(here(), kind, key, secret, [home, done = std::move(done)](const JobResult& r) {
            QMetaObject::invokeMethod(
                home,
                [home, done, r] {
                    home->deleteLater();
                    done(r);
                },
                Qt::QueuedConnection);
        });
    }

    // QtKeychain itself, for work already on the keychain's thread.
    static QtKeychainBackend& here() {
        static QtKeychainBackend s;
        return s;
    }
};

Backend& kcBackend() {
    static OnKeychainThread system;
    Backend* test = kcTestBackend();
    return test ? *test : system;
}

// Serialises jobs across re-entry: a call made while another one waits (its nested loop
// serves other events) waits in turn for that one to end.
struct JobGate {
    bool busy = false;
    QList<QPointer<QEventLoop>> waiters;
};

JobGate& kcGate() {
    static JobGate g;
    return g;
}

void kcRelease() {
    JobGate& g = kcGate();
    g.busy = false;
    // Only the most recent waiter can return first (nested loops unwind innermost first).
    while (!g.waiters.isEmpty()) {
        QPointer<QEventLoop> loop = g.waiters.takeLast();
        if (loop) {
            loop->quit();
            break;
        }
    }
}

struct JobState {
    bool finished = false;
    bool abandoned = false;
    bool released = false;
    JobResult result;
    QPointer<QEventLoop> loop;

    // The next job may start as soon as this one ended or was given up, even while this
    // call's own loop still waits for an inner one to unwind.
    void release() {
        if (released)
            return;
        released = true;
        kcRelease();
    }
};

JobResult runJob(JobKind kind, const QString& key, const QString& secret = {}) {
    if (!QCoreApplication::instance()) {
        JobResult r;
        r.code = int(QKeychain::NoBackendAvailable);
        r.errorString = QStringLiteral("no application object for the keychain");
        return r;
    }
    // The waits below turn nested loops while the window may still be being built.
    const livesettings::NestedTurnsHoldWrites held;
    JobGate& gate = kcGate();
    while (gate.busy) {
        QEventLoop wait;
        gate.waiters.append(&wait);
        wait.exec();
    }
    gate.busy = true;

    auto state = std::make_shared<JobState>();
    QEventLoop loop;
    state->loop = &loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [state] {
        if (state->finished)
            return;
        state->abandoned = true;
        state->release();
        if (state->loop)
            state->loop->quit();
    });
    timer.start(kcTimeoutMs());
    kcBackend().start(kind, key, secret, [state](const JobResult& r) {
        if (state->abandoned || state->finished)
            return;
        state->finished = true;
        state->result = r;
        state->release();
        if (state->loop)
            state->loop->quit();
    });
    if (!state->finished && !state->abandoned)
        loop.exec();
    timer.stop();
    state->loop = nullptr;
    if (state->finished) {
        state->release();
        return state->result;
    }
    state->abandoned = true;
    state->release();
    logFormatted(LogLevel::Warn,
                 "keychain: job for '{}' timed out after {}s — treating as error, fallback store takes over",
                 key.toStdString(), kcTimeoutMs() / 1000);
    JobResult result;
    result.code = kTimedOutCode;
    result.errorString = QStringLiteral("the keychain did not answer within %1 s").arg(kcTimeoutMs() / 1000);
    return result;
}

// The answers of a read ahead, by entry, until the first read of each takes its own.
struct AheadAnswer {
    bool answered = false;
    JobResult result;
    QEventLoop* waiter = nullptr; // the read's loop on the window thread while it waits
};

struct ReadsAhead {
    QMutex mutex;
    QHash<QString, std::shared_ptr<AheadAnswer>> answers;
};

ReadsAhead& readsAhead() {
    static ReadsAhead r;
    return r;
}

// The answer read ahead for the entry, waited for when it has not come yet, or none when the
// entry was not read ahead (or its answer was taken or set aside).
std::optional<JobResult> takeReadAhead(const QString& key) {
    ReadsAhead& ahead = readsAhead();
    QMutexLocker lock(&ahead.mutex);
    const std::shared_ptr<AheadAnswer> answer = ahead.answers.take(key);
    if (!answer)
        return std::nullopt;
    if (!answer->answered) {
        // The window's loop goes on serving its events meanwhile, as in a job of its own: a quit
        // asked for while the keychain prompts still ends the start.
        const livesettings::NestedTurnsHoldWrites held;
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(kcTimeoutMs());
        answer->waiter = &loop;
        lock.unlock();
        loop.exec();
        lock.relock();
        answer->waiter = nullptr;
    }
    if (answer->answered)
        return answer->result;
    // Given up on (the wait ran out, or the application quit): a late answer reaches nothing.
    logFormatted(LogLevel::Warn, "keychain: read of '{}' timed out after {}s — treating as error", key.toStdString(),
                 kcTimeoutMs() / 1000);
    JobResult r;
    r.code = kTimedOutCode;
    r.errorString = QStringLiteral("the keychain did not answer within %1 s").arg(kcTimeoutMs() / 1000);
    return r;
}

// A store or a removal makes an answer read before it stale.
void setAsideReadAhead(const QString& key) {
    ReadsAhead& ahead = readsAhead();
    QMutexLocker lock(&ahead.mutex);
    ahead.answers.remove(key);
}

// The older fallback file and the older settings entries: read and removed, never written.
QString legacyIniPath() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return dir.isEmpty() ? QString() : dir + QStringLiteral("/authfallback.ini");
}

QByteArray legacyUnscramble(const QByteArray& bytes, const QString& key) {
    const QByteArray k = QByteArray(kLegacyScramblePrefix) + key.toUtf8();
    QByteArray out(bytes.size(), '\0');
    for (int i = 0; i < bytes.size(); ++i)
        out[i] = char(bytes[i] ^ k[i % k.size()]);
    return out;
}

std::optional<QString> legacyDecode(const QVariant& value, const QString& key) {
    const QByteArray bytes = value.toByteArray();
    if (bytes.isEmpty())
        return std::nullopt;
    const QString text = QString::fromUtf8(legacyUnscramble(bytes, key));
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> legacyRead(const QString& key) {
    const QString entry = QLatin1String(kLegacyGroup) + key;
    const QString ini = legacyIniPath();
    if (!ini.isEmpty() && QFile::exists(ini)) {
        QSettings file(ini, QSettings::IniFormat);
        if (auto v = legacyDecode(file.value(entry), key))
            return v;
    }
    // Read on the window's construction path: a settings handle of its own would write out
    // whatever else was set in the same turn.
    return legacyDecode(livesettings::value(entry), key);
}

void legacyRemove(const QString& key) {
    const QString entry = QLatin1String(kLegacyGroup) + key;
    const QString ini = legacyIniPath();
    if (!ini.isEmpty() && QFile::exists(ini)) {
        bool empty = false;
        {
            QSettings file(ini, QSettings::IniFormat);
            if (file.contains(entry)) {
                file.remove(entry);
                file.sync();
            }
            empty = file.allKeys().isEmpty();
        }
        // An emptied file goes with its last secret.
        if (empty)
            QFile::remove(ini);
    }
    // A secret found in the settings leaves the file at once.
    if (livesettings::store().contains(entry)) {
        QSettings settings;
        settings.remove(entry);
        settings.sync();
    }
}

} // namespace

const char* keptName(Kept kept) {
    switch (kept) {
    case Kept::Keychain:
        return "keychain";
    case Kept::ThisRunOnly:
        return "this run only";
    case Kept::Failed:
        return "failed";
    }
    return "failed";
}

void readAhead(const QStringList& keys) {
    if (keys.isEmpty() || kcTestStore() || !QCoreApplication::instance())
        return;
    // The jobs run on the keychain's thread with whichever keychain stands now; their answers
    // wait there for the reads.
    Backend* backend = kcTestBackend();
    for (const QString& key : keys) {
        auto answer = std::make_shared<AheadAnswer>();
        {
            ReadsAhead& ahead = readsAhead();
            QMutexLocker lock(&ahead.mutex);
            ahead.answers.insert(key, answer);
        }
        const auto answered = [answer](const JobResult& r) {
            ReadsAhead& ahead = readsAhead();
            QMutexLocker lock(&ahead.mutex);
            if (answer->answered)
                return;
            answer->answered = true;
            answer->result = r;
            // The waiting read's loop lives on the window thread, which leaves it only under the
            // lock: while it is set here, it is there to be quit.
            if (answer->waiter)
                QMetaObject::invokeMethod(answer->waiter, &QEventLoop::quit, Qt::QueuedConnection);
        };
        KeychainThread::instance().start(backend ? *backend : OnKeychainThread::here(), JobKind::Read, key, {},
                                         answered);
    }
}

Kept storePassword(const QString& key, const QString& secret, QString* error) {
    setAsideReadAhead(key);
    if (secret.isEmpty()) {
        QString why;
        if (deletePassword(key, &why))
            return Kept::Keychain;
        if (error)
            *error = why;
        return Kept::Failed;
    }
    if (Store* s = kcTestStore())
        return s->write(key, secret, error) ? Kept::Keychain : Kept::ThisRunOnly;
    const JobResult r = runJob(JobKind::Write, key, secret);
    if (r.code == 0) {
        thisRunDrop(key);
        return Kept::Keychain;
    }
    thisRunPut(key, secret);
    logFormatted(LogLevel::Info, "keychain: '{}' kept for this run only — the keychain refused it ({})",
                 key.toStdString(), r.errorString.toStdString());
    if (error)
        *error = r.errorString;
    return Kept::ThisRunOnly;
}

std::optional<QString> readPassword(const QString& key, QString* error) {
    if (Store* s = kcTestStore())
        return s->read(key, error);
    const std::optional<JobResult> ahead = takeReadAhead(key);
    const JobResult r = ahead ? *ahead : runJob(JobKind::Read, key);
    if (r.code == 0 && !r.text.isEmpty())
        return r.text;
    if (r.code >= 2 && error)
        *error = r.errorString;
    if (auto v = thisRunGet(key))
        return v;
    const std::optional<QString> old = legacyRead(key);
    if (!old)
        return std::nullopt;
    // Moved when the keychain takes it; otherwise it stays where it was and serves this run.
    const JobResult moved = runJob(JobKind::Write, key, *old);
    if (moved.code == 0) {
        legacyRemove(key);
        logFormatted(LogLevel::Info, "keychain: '{}' moved from the old fallback store into the keychain",
                     key.toStdString());
    } else {
        thisRunPut(key, *old);
        logFormatted(LogLevel::Info, "keychain: '{}' loaded from the old fallback store; the keychain refused it ({})",
                     key.toStdString(), moved.errorString.toStdString());
    }
    return old;
}

bool deletePassword(const QString& key, QString* error) {
    setAsideReadAhead(key);
    thisRunDrop(key);
    if (Store* s = kcTestStore())
        return s->remove(key, error);
    const JobResult r = runJob(JobKind::Delete, key);
    legacyRemove(key);
    if (r.code >= 2) {
        if (error)
            *error = r.errorString;
        return false;
    }
    return true;
}

bool testFallbackRoundTrip() {
    const QString key = QLatin1String(kSelfTestEntry);
    const QString token = QLatin1String(kSelfTestToken);
    thisRunPut(key, token);
    // The token must not have reached a file: neither the older fallback file nor settings.
    bool inFile = false;
    const QString ini = legacyIniPath();
    if (!ini.isEmpty()) {
        QFile f(ini);
        if (f.open(QIODevice::ReadOnly))
            inFile = f.readAll().contains(QByteArray(kSelfTestToken));
    }
    {
        QSettings settings;
        for (const QString& k : settings.allKeys())
            inFile = inFile || settings.value(k).toString().contains(token);
    }
    const bool readsBack = thisRunGet(key) == token;
    thisRunDrop(key);
    const bool gone = !thisRunGet(key).has_value();
    return !inFile && readsBack && gone;
}

void setStoreForTesting(Store* store) { kcTestStore() = store; }
void setBackendForTesting(Backend* backend) { kcTestBackend() = backend; }
void setJobTimeoutForTesting(int ms) { kcTimeoutMs() = ms > 0 ? ms : kDefaultJobTimeoutMs; }

void forgetThisRunForTesting() {
    QMutexLocker lock(&thisRun().mutex);
    thisRun().secrets.clear();
}

} // namespace quorvane::keychain
