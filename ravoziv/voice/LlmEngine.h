// The co-pilot's language model: a helper program beside the executable ("quorvane-llm-helper")
// started with a model file and spoken to in "QLLM" frames over its standard input and output.
// Each generate request carries a system prompt, a user prompt and an optional grammar and gets
// an id; the helper streams partial pieces and one final text per id back, which arrive here as
// signals on the GUI thread. The engine keeps no list of open requests: callers remember the ids
// they wait for. A helper that exits with code 2 (the model would not load) refuses every later
// request until `restart`.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "voice/HelperProcess.h"

namespace quorvane {

class LlmEngine : public HelperProcess {
    Q_OBJECT
public:
    static constexpr quint32 kMagic = helperframe::magicOf("QLLM");
    static constexpr quint32 kMaxPayload = 8388608;
    enum FrameType : quint32 { Generate = 1, Stop = 3, Ready = 10, Partial = 11, Final = 12, Error = 13 };

    explicit LlmEngine(QObject* parent = nullptr);

    // Whether the language model can run in this process now (not a silent or headless run, the
    // helper beside the executable, a model file); the reason when it cannot.
    static bool runtimeAvailable(QString* reason = nullptr);
    // A reason the co-pilot's model cannot answer (this engine's or its helper's, English as the
    // log keeps it) in the desk's language, its variable part (a path, an exit code) as it came.
    static QString shownReason(const QString& reason);
    // QUORVANE_LLM_MODEL alone when set; else "voice/llm_model_path", the bundled "models/llm"
    // folder, the installed download; empty when none is there.
    static QString resolveModelPath();
    // The first name that does not begin with a dot (a download in progress), or empty.
    static QString firstNonTempGguf(const QStringList& names);
    static QString helperPath();
    // The three strings of a generate request, each a little-endian byte count and UTF-8.
    static QByteArray generatePayload(const QString& system, const QString& user, const QString& grammar);

    quint32 lastRequestId() const { return m_requestCounter; }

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

private:
    QString defaultProgram() const override { return helperPath(); }
    QString resolveModel() const override { return resolveModelPath(); }
    QStringList argumentsFor(const QString& model) const override;
    void onFrame(const helperframe::Frame& frame) override;
    void onHelperStopped(bool exited, int exitCode, bool normalExit) override;

    quint32 m_requestCounter = 0;
};

} // namespace quorvane
