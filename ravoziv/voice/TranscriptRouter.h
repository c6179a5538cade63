// What a finished transcript means as a command: the words as said, then normalised spoken text,
// looked up as phrases of the voice engine's table, then a symbol-and-panel pattern ("open NQ
// dom", "nasdaq on the five minute"), then the table scored against what is left. A scored phrase
// runs only when it holds exactly the words heard (in any order): the nearest phrase to ordinary
// speech is no command. Scoring never picks a trade command.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

namespace quorvane {

class VoiceEngine;

struct TranscriptRouteResult {
    bool matched = false;
    QString commandId;
    QVariantMap args;
    // The phrase that matched: the normalised text for an exact hit, "<default-panel>" for the
    // symbol pattern, else the best candidate.
    QString matchedPhrase;
    // 100 for exact and pattern hits, else the best token-set ratio (0 when nothing was scored).
    double score = 0;
    // Found by scoring the table, not looked up as said nor by the symbol pattern.
    bool scored = false;
    QString normalized;
    // What the trader may have said instead when the words hold one the recogniser hears for
    // another ("dollar" for "dom", "bonds" for "pound") and that request is another command:
    // the transcript with the other word. Empty when the words are no such near pair. When the
    // words as heard name nothing, or only a phrase found by scoring, while the other reading is a
    // phrase of the table or the symbol pattern ("open nq dollar" for "open nq dom"), the result
    // is that other reading, and this is the transcript as heard: either way a yes decides.
    QString soundsLike;

    // Heard by voice, the command runs only after a yes: it loses work or money, or it sounds
    // like another command.
    bool waitsForYes() const;
};

class TranscriptRouter : public QObject {
    Q_OBJECT
public:
    TranscriptRouter(const VoiceEngine* engine, QObject* parent = nullptr);

    // Clamped to [0, 100]; NaN stores 0.
    void setFuzzyThreshold(double threshold);
    double fuzzyThreshold() const { return m_threshold; }

    // Lower case, "&" as "and", only ASCII letters and digits, the spoken synonyms ("pull up" ->
    // "open", "hide" -> "close", "floating" -> "detached"), then the filler words dropped.
    static QString normalize(const QString& text);
    // Never throws and never emits.
    TranscriptRouteResult resolve(const QString& transcript) const;

public slots:
    // Exactly one of the signals: a command, or by word count a stray word (lowConfidence) or a
    // sentence for the assistant (escalateToLlm), with the heard text single-spaced.
    void routeTranscript(const QString& transcript);

signals:
    void commandRecognized(const QString& commandId, const QVariantMap& args);
    void lowConfidence(const QString& heard);
    void escalateToLlm(const QString& text);

private:
    TranscriptRouteResult resolveWords(const QString& transcript) const;

    QPointer<const VoiceEngine> m_engine;
    double m_threshold = 82.0;
};

} // namespace quorvane
