// The part every model-running helper program of the voice layer shares (the recogniser's, the
// language model's): a child process beside the executable started with a model, spoken to in
// frames of `HelperFrames` over its standard input and output, its standard error logged line by
// line, and its death turned into a reason. A headless or silent run never starts one. The engine
// on top says which program, which model and which arguments, and what each frame means.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "voice/HelperFrames.h"

class QProcess;

namespace quorvane {

class HelperProcess : public QObject {
    Q_OBJECT
public:
    // What tells one helper from another: its names in log lines and reasons, its frames and how
    // long it may take to stop.
    struct Profile {
        const char* component;      // "AsrEngine": the owner in log lines
        const char* label;          // "ASR": in the reasons ("ASR helper exited (code 1)")
        const char* stderrTag;      // "asr-helper": the prefix of the helper's own lines
        const char* headlessReason; // why it is not started in a headless run
        const char* noModelReason;  // why it is not started without a model
        const char* desyncLine;     // logged after a frame the reader could not follow
        quint32 magic = 0;
        quint32 maxPayload = 0;
        quint32 stopFrame = 0;
        int stopWaitMs = 0; // at destruction, before the helper is killed
    };

    ~HelperProcess() override;

    // The runtime check for this engine (its test helper and model when it has them).
    bool available(QString* reason = nullptr) const { return checkRuntime(reason); }
    // Starts the helper unless it runs already; false with the reason when it cannot run.
    bool ensureHelper(QString* reason = nullptr);
    bool helperReady() const { return m_helperReady; }
    bool failedHard() const { return m_failedHard; }
    QString lastError() const { return m_lastError; }

    // ---- Test seam -------------------------------------------------------------------------
    // Another program (its arguments before the helper's own) and model instead of the helper
    // beside the executable and the resolved model; the headless guard still applies.
    void setHelperForTest(const QString& program, const QStringList& leadingArgs, const QString& model);
    // Bytes as if the helper had written them (the frame reader without a process).
    void feedHelperBytesForTest(const QByteArray& bytes);
    QProcess* helperProcessForTest() const;
    bool waitForHelperExitForTest(int ms);

signals:
    void failed(const QString& reason);

protected:
    HelperProcess(const Profile& profile, QObject* parent);

    // The helper beside the executable and the model it would load; empty when there is none.
    virtual QString defaultProgram() const = 0;
    virtual QString resolveModel() const = 0;
    // Called once a helper is about to be started, before its arguments are asked for: what
    // only a running helper needs is made here.
    virtual void beforeHelperStart() {}
    // The helper's own arguments for this model (after any leading test arguments).
    virtual QStringList argumentsFor(const QString& model) const = 0;
    // One frame that is not the reader's to judge (every frame but a desynchronised stream).
    virtual void onFrame(const helperframe::Frame& frame) = 0;
    // The helper stopped or never started, before its reason is logged and reported: an engine
    // may mark it failed for good here.
    virtual void onHelperStopped(bool /*exited*/, int /*exitCode*/, bool /*normalExit*/) {}

    bool checkRuntime(QString* reason) const;
    QString programPath() const;
    QString modelPath() const;
    bool helperAlive() const;
    // "<component>: helper READY", and the helper counts as ready.
    void markReady();
    // An error frame's text: logged and reported; a hard one also refuses every later request.
    void helperError(const QString& text, bool hard);
    void markFailedHard(const QString& reason);
    void clearFailure();
    void writeFrame(quint32 type, quint32 id, const QByteArray& payload = QByteArray());
    // Stops the helper now and forgets what it had sent (it starts again on the next request).
    void killHelper(int waitMs);
    QProcess* helper() const;
    const Profile& profile() const { return m_profile; }

private:
    void onHelperStdout();
    void onHelperStderr();
    void onHelperDied(bool failedToStart);
    void readFrames();

    Profile m_profile;
    QPointer<QProcess> m_helper;
    QByteArray m_rxBuffer;
    bool m_helperReady = false;
    bool m_failedHard = false;
    QString m_lastError;
    QString m_testProgram;
    QStringList m_testLeadingArgs;
    QString m_testModel;
};

} // namespace quorvane
