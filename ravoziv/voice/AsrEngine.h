// The local speech recogniser: a helper program beside the executable ("quorvane-asr-helper")
// that decodes one utterance at a time from the microphone's 16 kHz mono float audio, spoken to
// in "QASR" frames over its standard input and output. Interim and final transcripts come back as
// signals on the GUI thread, matched to the utterance by id so a late one is never taken for a
// newer utterance's. An error frame from the helper disables the recogniser for the engine's life.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

#include "voice/HelperProcess.h"

namespace quorvane {

class AsrEngine : public HelperProcess {
    Q_OBJECT
public:
    static constexpr quint32 kMagic = helperframe::magicOf("QASR");
    static constexpr quint32 kMaxPayload = 8388608;
    enum FrameType : quint32 {
        Audio = 1,
        EndOfUtterance = 2,
        Stop = 3,
        // The question the desk waits on a yes to, before the audio of an utterance that may
        // answer it (its id): the helper reads that utterance by the answers' own grammar too.
        Answer = 4,
        Ready = 10,
        Partial = 11,
        Final = 12,
        Error = 13,
        // A phrase the helper heard whole but not surely enough to be a command, just before the
        // final of the same utterance (which keeps what free speech heard).
        NotSure = 14
    };

    explicit AsrEngine(QObject* parent = nullptr);

    // Whether local recognition can run in this process now (not a silent or headless run, the
    // helper beside the executable, a model folder); the reason when it cannot.
    static bool runtimeAvailable(QString* reason = nullptr);
    // A reason local recognition cannot run (this engine's, a helper's error, or any other), as
    // the desk's language reads it; the reason itself stays English, as the logs keep it.
    static QString shownReason(const QString& reason);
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

    bool warmUp() { return ensureHelper(nullptr); }
    // Takes effect at the next helper start.
    void setHotwords(const QStringList& phrases);
    // Where the hot words come from when a helper starts while none are held. The desk's phrases
    // come from its whole phrase table, which with the list takes some megabytes and tens of
    // milliseconds to make: asked only here, a desk whose recogniser never starts makes neither.
    void setHotwordSource(std::function<QStringList()> source) { m_hotwordSource = std::move(source); }
    QStringList hotwords() const;
    bool hasHotwords() const { return !m_hotwordsText.isEmpty(); }
    // "asr-hotwords.txt" in the per-user local data folder, one phrase a line; empty when there
    // is nothing to write or it cannot be written.
    QString writeHotwordsFile() const;

    quint32 utteranceId() const { return m_utteranceId; }
    // While the current utterance's final is handled (and until the next utterance): the phrase
    // the helper heard whole in it under its floor, which runs only when the trader confirms it;
    // empty when the helper was sure or heard none.
    QString finalNotSure() const { return m_finalNotSure; }
    bool inUtterance() const { return m_inUtterance; }
    // While the desk waits for a yes to `question` ("close watchlist"): each utterance begun is
    // heard as the answer to it too, so a yes said into a room's noise is not lost among the
    // phrase table's commands. Empty when no question waits.
    void setAwaitedAnswer(const QString& question) { m_question = question; }
    QString awaitedAnswer() const { return m_question; }

public slots:
    bool beginUtterance();
    void pushPcm(const QByteArray& chunk);
    void endUtterance();

signals:
    void partialTranscript(const QString& text);
    void finalTranscript(const QString& text);
    // An utterance opened (its new id) and closed, for listeners that share the recogniser.
    void utteranceBegan(quint32 id);
    void utteranceEnded(quint32 id);

private:
    QString defaultProgram() const override { return helperPath(); }
    QString resolveModel() const override { return resolveModelDir(); }
    QStringList argumentsFor(const QString& modelDir) const override;
    void beforeHelperStart() override;
    void onFrame(const helperframe::Frame& frame) override;
    void onHelperStopped(bool exited, int exitCode, bool normalExit) override;

    bool m_inUtterance = false;
    quint32 m_utteranceId = 0;
    QString m_notSure, m_finalNotSure; // the mark as it came, and as it belongs to the final
    QString m_question;
    // The phrases as the helper's file holds them, one a line in UTF-8: every start of the
    // helper writes the file from it, and the terminal's table of some 24,000 phrases held this
    // way takes 1.3 MB where the list of strings took 2.1 MB.
    QByteArray m_hotwordsText;
    std::function<QStringList()> m_hotwordSource;
};

} // namespace quorvane
