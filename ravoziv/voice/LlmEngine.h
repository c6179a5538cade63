// The co-pilot's language model: a helper program beside the executable ("quorvane-llm-helper")
// started with a model file and spoken to in "QLLM" frames over its standard input and output.
// Each generate request carries a system prompt, a user prompt and an optional grammar and gets
// an id; the helper streams partial pieces and one final text per id back, which arrive here as
// signals on the GUI thread. The engine keeps no list of open requests: callers remember the ids
// they wait for. A helper that exits with code 2 (the model would not load) refuses every later
// request until `restart`.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "voice/HelperFrames.h"

class QProcess;

namespace quorvane {

class LlmEngine : public QObject {
    Q_OBJECT
public:
    static constexpr quint32 kMagic = helperframe::magicOf("QLLM");
    static constexpr quint32 kMaxPayload = 8388608;
    enum FrameType : quint32 { Generate = 1, Stop = 3, Ready = 10, Partial = 11, Final = 12, Error = 13 };

    explicit LlmEngine(QObject* parent = nullptr);
    ~LlmEngine() override;

    // Whether the language model can run in this process now (not a silent or headless run, the
    // helper beside the executable, a model file); the reason when it cannot.
    static bool runtimeAvailable(QString* reason = nullptr);
    // QUORVANE_LLM_MODEL alone when set; else "voice/llm_model_path", the bundled "models/llm"
    // folder, the installed download; empty when none is there.
    static QString resolveModelPath();
    // The first name that does not begin with a dot (a download in progress), or empty.
    static QString firstNonTempGguf(const QStringList& names);
    static QString helperPath();
    // The three strings of a generate request, each a little-endian byte count and UTF-8.
    static QByteArray generatePayload(const QString& system, const QString& user, const QString& grammar);

    // runtimeAvailable for this engine (its test helper and model when it has them).
    bool available(QString* reason = nullptr) const { return checkRuntime(reason); }
    bool ensureHelper(QString* reason = nullptr);
    bool helperReady() const { return m_helperReady; }
    bool failedHard() const { return m_failedHard; }
    QString lastError() const { return m_lastError; }
    quint32 lastRequestId() const { return m_requestCounter; }

    // ---- Test seam -------------------------------------------------------------------------
    // Another program (its arguments before the helper's own) and model file instead of the
    // helper beside the executable and the resolved model; the headless guard still applies.
    void setHelperForTest(const QString& program, const QStringList& leadingArgs, const QString& modelPath);
    // Bytes as if the helper had written them (the frame reader without a process).
    void feedHelperBytesForTest(const QByteArray& bytes);
    QProcess* helperProcessForTest() const;
    bool waitForHelperExitForTest(int ms);

public slots:
    void warmUp();
    // The request's id, 0 when it was refused.
    quint32 generate(const QString& systemPrompt, const QString& userPrompt, const QString& grammar);
    void shutdown();
    void restart();

signals:
    void ready();
    void partial(quint32 requestId, const QString& text);
    void finalText(quint32 requestId, const QString& text);
    void failed(const QString& reason);

private:
    bool checkRuntime(QString* reason) const;
    QString programPath() const;
    QString modelPath() const;
    bool helperAlive() const;
    void onHelperStdout();
    void onHelperStderr();
    void onHelperDied(bool failedToStart);
    void readFrames();
    void writeFrame(quint32 type, quint32 id, const QByteArray& payload = QByteArray());

    QPointer<QProcess> m_helper;
    QByteArray m_rxBuffer;
    bool m_helperReady = false;
    quint32 m_requestCounter = 0;
    bool m_failedHard = false;
    QString m_lastError;
    QString m_testProgram;
    QStringList m_testLeadingArgs;
    QString m_testModelPath;
};

} // namespace quorvane
