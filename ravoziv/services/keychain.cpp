// QtKeychain behind a synchronous call, with an in-process fallback.
#include "services/keychain.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHash>
#include <QMutex>

#include <qt6keychain/keychain.h>

namespace quorvane::keychain {

namespace {

const QString kKeychainService = QStringLiteral("Quorvane Ravoziv");

struct KeychainFallback {
    QMutex mutex;
    QHash<QString, QString> secrets;
};

KeychainFallback& keychainFallback() {
    static KeychainFallback f;
    return f;
}

Store*& keychainTestStore() {
    static Store* s = nullptr;
    return s;
}

std::optional<QString> keychainSystemRead(const QString& key, QString* error) {
    QKeychain::ReadPasswordJob job(kKeychainService);
    job.setAutoDelete(false);
    job.setKey(key);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    if (job.error() == QKeychain::NoError)
        return job.textData();
    if (job.error() != QKeychain::EntryNotFound && error)
        *error = job.errorString();
    return std::nullopt;
}

bool keychainSystemWrite(const QString& key, const QString& secret, QString* error) {
    QKeychain::WritePasswordJob job(kKeychainService);
    job.setAutoDelete(false);
    job.setKey(key);
    job.setTextData(secret);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    if (job.error() == QKeychain::NoError)
        return true;
    if (error)
        *error = job.errorString();
    return false;
}

} // namespace

std::optional<QString> readPassword(const QString& key, QString* error) {
    if (Store* s = keychainTestStore())
        return s->read(key, error);
    QString systemError;
    if (QCoreApplication::instance()) {
        if (auto v = keychainSystemRead(key, &systemError))
            return v;
    }
    KeychainFallback& f = keychainFallback();
    QMutexLocker lock(&f.mutex);
    const auto it = f.secrets.constFind(key);
    if (it != f.secrets.constEnd())
        return *it;
    if (error && !systemError.isEmpty())
        *error = systemError;
    return std::nullopt;
}

bool writePassword(const QString& key, const QString& secret, QString* error) {
    if (Store* s = keychainTestStore())
        return s->write(key, secret, error);
    if (QCoreApplication::instance() && keychainSystemWrite(key, secret, error))
        return true;
    // Readable for the rest of this run, but not stored: the caller must keep its own copy.
    KeychainFallback& f = keychainFallback();
    QMutexLocker lock(&f.mutex);
    f.secrets.insert(key, secret);
    if (error && error->isEmpty())
        *error = QStringLiteral("no system keychain");
    return false;
}

void setStoreForTesting(Store* store) { keychainTestStore() = store; }

} // namespace quorvane::keychain
