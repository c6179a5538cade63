// Keeps the co-pilot's language model, one ".gguf" file, current in "llm-hosted" under the
// per-user data folder, for traders who switched the assistant on: once per start a manifest is
// asked for; when its SHA-256 differs from the installed marker (or the file it installed is
// gone) the model is streamed to a hidden temporary file beside its place, hashed as it arrives,
// and put in place by one replacing rename. The installed name is recorded and is the one file
// the language model loads; other ".gguf" files of the folder are removed once it is in. Plain
// GETs without credentials, and only over TLS or to this machine.
#pragma once

#include <QString>

#include "voice/ModelSyncBase.h"

class QNetworkReply;

namespace quorvane {

class LlmModelSync : public ModelSyncBase {
    Q_OBJECT
public:
    static constexpr qint64 kMinimumModelBytes = 209715200; // more than 209,715,199
    static constexpr qint64 kMaxModelBytes = 5368709120;

    struct Manifest {
        QString file;   // empty: not usable
        QString sha256; // lower case
        qint64 bytes = 0;
    };
    // "file" must be a plain visible ".gguf" name ("model.gguf", never "../x.gguf", ".x.gguf",
    // "a/b.gguf"); an unusable manifest has an empty file or digest.
    static Manifest readManifest(const QByteArray& bytes);
    static bool plainModelName(const QString& name);
    // 1.1 times the declared size (truncated), at most 5 GiB; 5 GiB when undeclared.
    static qint64 ceilingFor(qint64 declaredBytes);

    // Why a download started from a manifest ended without a model, where no `error` is given:
    // any earlier model stays, and the next start tries again.
    enum class Failure {
        FolderNotWritable, // the temporary file could not be made, or the model not put in place
        ConnectionLost,
        ServiceError,      // the service answered with an HTTP error (`httpStatus`), such as 404 or 503
        Stalled,           // nothing came for the idle time
        LargerThanAnnounced,
    };
    Q_ENUM(Failure)
    // Why a model that came whole was still not installed, given with `error`'s reason so a
    // caller picks its words by the kind, never by the reason's text.
    enum class Refusal {
        CannotWrite,    // the disk refused what arrived (full, or over a size limit)
        TooSmall,       // smaller than any model could be
        DigestMismatch, // not the file the manifest named
    };
    Q_ENUM(Refusal)

    explicit LlmModelSync(QObject* parent = nullptr);

    static QString hostedModelDir();
    static QString readMarker();
    static void writeMarker(const QString& sha);
    // The name the last install recorded, empty when none (or not a plain name).
    static QString installedName();
    // The file the last install put in place: the recorded name when it is there; without a
    // record, the first visible ".gguf" of the folder; empty otherwise.
    static QString installedModelPath();
    // The recorded file is there and large enough to be a model.
    static bool modelPresent();

    void start();
    // The HTTP code of the last model download's answer; 0 before one came.
    int httpStatus() const { return m_httpStatus; }

    // ---- Test seam -------------------------------------------------------------------------
    void setIdleTimeoutForTest(int ms) { m_idleTimeoutMs = ms; }

signals:
    void modelReady(const QString& path);
    void error(const QString& reason, LlmModelSync::Refusal kind);
    void progress(qint64 received, qint64 total);
    void failed(LlmModelSync::Failure why);

private:
    void onManifest(const QByteArray& bytes) override;
    void fetchModel();
    void finishDownload(QNetworkReply* reply, const QString& tempPath, const QString& digest);

    QString m_fileName;
    QString m_expectedSha;
    qint64 m_declaredBytes = 0;
    int m_idleTimeoutMs = kIdleTimeoutMs;
    int m_httpStatus = 0;
};

} // namespace quorvane
