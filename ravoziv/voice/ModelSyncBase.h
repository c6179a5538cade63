// The part the hosted-model syncs of the recogniser and the language model share: one manifest a
// start, asked for only over TLS or from this machine (a model is code a helper runs, and its
// digest comes from the same service, so over plain HTTP a meddler could swap both), and files
// streamed to disk and hashed as they arrive, abandoned when they stall or outgrow their ceiling.
// What a manifest means and how a model is put in place is the sync's own.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QIODevice;
class QJsonValue;
class QNetworkAccessManager;
class QNetworkReply;

namespace quorvane {

class ModelSyncBase : public QObject {
    Q_OBJECT
public:
    static constexpr int kIdleTimeoutMs = 60000;
    static constexpr int kManifestTimeoutMs = 15000;

    bool running() const { return m_running; }

protected:
    // `component` names the sync in its log lines ("AsrModelSync").
    ModelSyncBase(const char* component, QObject* parent);

    // A positive, finite byte count of a manifest, 0 for anything else.
    static qint64 declaredBytes(const QJsonValue& value);

    // A GET of a path on the service, or null (and logged) where models may not come from.
    QNetworkReply* get(const QString& path, int transferTimeoutMs);
    // Asks for the manifest at `path` and hands its body to `onManifest`; a manifest that does
    // not come is logged with `unavailableTail` after its error and ends the run.
    void fetchManifest(const QString& path, const char* unavailableTail);
    virtual void onManifest(const QByteArray& bytes) = 0;

    // How one streamed file may go: past `ceiling` bytes it is refused by the reply reader (which
    // logs it), `idleMs` without progress it is aborted (logged when `sayWhy`).
    struct StreamLimits {
        qint64 ceiling = 0;
        int idleMs = kIdleTimeoutMs;
        bool sayWhy = false;
    };
    // Writes the reply's body into `file` (open) as it arrives and hashes it; `progress`, when
    // set, hears every step. `done` runs once the reply has finished (whatever its error), with
    // the SHA-256 of what was written and, where the file refused a write (a full disk), why: the
    // transfer is then stopped at once and the digest is empty. The reply is deleted later.
    void streamToFile(QNetworkReply* reply, QIODevice* file, const StreamLimits& limits,
                      std::function<void(qint64 received, qint64 total)> progress,
                      std::function<void(QNetworkReply* reply, const QString& digest, const QString& writeFailure)> done);

    // Why a streamed reply that ended in error stopped: its idle timer aborted it, or the reader
    // refused it past its ceiling. Anything else is the network's (a cut connection).
    static bool stalledReply(const QNetworkReply* reply);
    static bool refusedReply(const QNetworkReply* reply);

    const char* m_component;
    QNetworkAccessManager* m_net = nullptr;
    bool m_running = false;
};

} // namespace quorvane
