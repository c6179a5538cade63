// The local speech recogniser: a helper program beside the executable ("quorvane-asr-helper")
// that decodes one utterance at a time from the microphone's 16 kHz mono float audio, spoken to
// in "QASR" frames over its standard input and output. Interim and final transcripts come back as
// signals on the GUI thread, matched to the utterance by id so a late one is never taken for a
// newer utterance's. An error frame from the helper disables the recogniser for the engine's life.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "voice/HelperFrames.h"

class QProcess;

namespace quorvane {

class AsrEngine : public QObject {
    Q_OBJECT
public:
    static constexpr quint32 kMagic = helperframe::magicOf("QASR");
    static constexpr quint32 kMaxPayload = 8388608;
    enum FrameType : quint32 {
        Audio = 1,
        EndOfUtterance = 2,
        Stop = 3,
        Ready = 10,
        Partial = 11,
        Final = 12,
        Error = 13
    };

    explicit AsrEngine(QObject* parent = nullptr);
    ~AsrEngine() override;

    // Whether local recognition can run in this process now (not a silent or headless run, the
    // helper beside the executable, a model folder); the reason when it cannot.
    static bool runtimeAvailable(QString* reason = nullptr);
    // QUORVANE_ASR_MODEL_DIR alone when set; else "voice/asr_model_dir", the bundled streaming
    // model, the bundled "pocketsphinx-en-us", the installed download; empty when none is valid.
    static QString resolveModelDir();
    // A folder of either layout: "tokens.txt" with an encoder, decoder and joiner of the streaming
    // model, or the pocketsphinx acoustic model, language model and dictionary.
    static bool modelFolderValid(const QString& folder);
    static bool pocketsphinxLayout(const QString& folder);
    static QString helperPath();
    // 2 up to five cores, half of them up to thirteen, 6 beyond.
    static int helperThreadCount(int idealThreads);
    static QStringList helperArguments(const QString& modelDir, int threads, const QString& hotwordsFile);

    // runtimeAvailable for this engine (its test helper and model folder when it has them).
    bool available(QString* reason = nullptr) const { return checkRuntime(reason); }
    bool warmUp() { return ensureHelper(nullptr); }
    bool ensureHelper(QString* reason = nullptr);
    // Takes effect at the next helper start.
    void setHotwords(const QStringList& phrases) { m_hotwords = phrases; }
    QStringList hotwords() const { return m_hotwords; }
    // "asr-hotwords.txt" in the per-user local data folder, one phrase a line; empty when there
    // is nothing to write or it cannot be written.
    QString writeHotwordsFile() const;

    quint32 utteranceId() const { return m_utteranceId; }
    bool inUtterance() const { return m_inUtterance; }
    bool helperReady() const { return m_helperReady; }
    bool failedHard() const { return m_failedHard; }
    QString lastError() const { return m_lastError; }

    // ---- Test seam -------------------------------------------------------------------------
    // Another program (its arguments before the helper's own) and model folder instead of the
    // helper beside the executable and the resolved folder; the headless guard still applies.
    void setHelperForTest(const QString& program, const QStringList& leadingArgs, const QString& modelDir);
    // Bytes as if the helper had written them (the frame reader without a process).
    void feedHelperBytesForTest(const QByteArray& bytes);
    QProcess* helperProcessForTest() const;
    bool waitForHelperExitForTest(int ms);

public slots:
    bool beginUtterance();
    void pushPcm(const QByteArray& chunk);
    void endUtterance();

signals:
    void partialTranscript(const QString& text);
    void finalTranscript(const QString& text);
    void failed(const QString& reason);
    // An utterance opened (its new id) and closed, for listeners that share the recogniser.
    void utteranceBegan(quint32 id);
    void utteranceEnded(quint32 id);

private:
    bool checkRuntime(QString* reason) const;
    QString programPath() const;
    QString modelDir() const;
    bool helperAlive() const;
    void onHelperStdout();
    void onHelperStderr();
    void onHelperDied(bool failedToStart);
    void readFrames();
    void writeFrame(quint32 type, quint32 id, const QByteArray& payload = QByteArray());

    QPointer<QProcess> m_helper;
    QByteArray m_rxBuffer;
    bool m_helperReady = false;
    bool m_inUtterance = false;
    quint32 m_utteranceId = 0;
    bool m_failedHard = false;
    QString m_lastError;
    QStringList m_hotwords;
    QString m_testProgram;
    QStringList m_testLeadingArgs;
    QString m_testModelDir;
};

} // namespace quorvane
