// The system keychain, the one place a secret (sign-in tokens, broker passwords, keys) is
// kept; configuration names the entry instead of holding the secret. Calls block their caller
// in a nested event loop for one QtKeychain job at a time; the jobs themselves run on a thread
// of the keychain's own, which lives from the first job on. When the keychain refuses or does
// not answer, the secret is kept in this process's memory for the rest of the run and the
// caller is told so: it never lands in a file or in the settings. Secrets left in a file by an
// older fallback store are moved into the keychain when it takes them, and removed there.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorvane::keychain {

// Where storePassword kept the secret.
enum class Kept {
    Keychain,    // in the system keychain (for an empty secret: the entry was removed)
    ThisRunOnly, // in memory until the process ends; the reason says why the keychain did not
    Failed,      // nowhere (an empty secret whose removal the keychain refused)
};

// Stores the secret under the entry name; an empty secret deletes the entry. The keychain's
// reason goes to *error whenever the result is not Keychain.
Kept storePassword(const QString& key, const QString& secret, QString* error = nullptr);

// The secret under the entry name, or none when neither the keychain nor this run's memory
// (nor an older fallback file) holds a non-empty one. The keychain's failure text goes to
// *error, except when the entry is simply not there.
std::optional<QString> readPassword(const QString& key, QString* error = nullptr);

// Starts reading the entries on the keychain's thread, one job after another, so a start that
// asks for them while it builds its window finds the answers there instead of waiting on the
// keychain (on Linux the first job also loads the secret service's library).
// Each answer serves the first readPassword of its entry only; a store or a removal of the entry
// made before that read sets it aside, and the read asks the keychain afresh. A read that comes
// before its answer waits for it as for a job of its own.
void readAhead(const QStringList& keys);

// Removes the entry from the keychain, this run's memory and any older fallback file. True
// when the keychain reported no error or no such entry.
bool deletePassword(const QString& key, QString* error = nullptr);

// The fallback's own check: a token kept for this run only reads back unchanged, never
// appears in a file or a setting, and is gone once deleted.
bool testFallbackRoundTrip();

// A short text for the log: "keychain", "this run only" or "failed".
const char* keptName(Kept kept);

// Storage behind the three calls that tests of other subsystems install whole (nullptr
// restores the system keychain).
class Store {
public:
    virtual ~Store() = default;
    virtual std::optional<QString> read(const QString& key, QString* error) = 0;
    virtual bool write(const QString& key, const QString& secret, QString* error) = 0;
    virtual bool remove(const QString& key, QString* error) { return write(key, QString(), error); }
};
void setStoreForTesting(Store* store);

// The asynchronous keychain underneath, one job per call; the keychain's own tests replace it
// to play a keychain that refuses or never answers. `done` may be called late or never.
enum class JobKind { Read, Write, Delete };
struct JobResult {
    int code = 0; // QKeychain::Error: 0 no error, 1 entry not found, 2 and up a failure
    QString text; // what a read found
    QString errorString;
};
class Backend {
public:
    virtual ~Backend() = default;
    virtual void start(JobKind kind, const QString& key, const QString& secret,
                       std::function<void(const JobResult&)> done) = 0;
};
void setBackendForTesting(Backend* backend);
// The wait for one job (120 000 ms); tests shorten it. 0 or less restores the default.
void setJobTimeoutForTesting(int ms);
// Forgets this run's memory copies (a restart, as far as the fallback is concerned).
void forgetThisRunForTesting();

// The service name every entry is filed under.
inline constexpr char kServiceName[] = "QuorvaneRavoziv";

} // namespace quorvane::keychain
