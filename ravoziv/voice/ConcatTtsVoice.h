// The squawk's default voice: a call-out said by joining short recorded clips, one per phrase or
// number word, from a phrase manifest in the desk language. Lines the clips cannot cover go, at
// any tier, to a neural voice it owns, so no line is lost for a missing clip.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

#include "voice/TtsVoice.h"

class QTimer;

namespace quorvane {

class NeuralTtsVoice;

class ConcatTtsVoice : public TtsVoice {
    Q_OBJECT
public:
    struct Phrase {
        QStringList tokens;
        QString key;
    };

    explicit ConcatTtsVoice(QObject* parent = nullptr);
    ~ConcatTtsVoice() override;

    static QString fragDir();
    // The phrases of a manifest's bytes, in member order (not yet sorted): false with the
    // parser's reason when the bytes are not a JSON object.
    static bool parseManifest(const QByteArray& bytes, QList<Phrase>* phrases, QString* error = nullptr);
    bool resolveToKeys(const QString& line, QStringList* keys = nullptr, QString* reason = nullptr) const;
    bool resolveLineBranded(const QString& line, QList<QStringList>* groups = nullptr,
                            QString* reason = nullptr) const;
    bool stitchKeys(const QList<QStringList>& groups, std::vector<float>* pcm = nullptr, int* sampleRate = nullptr,
                    QString* error = nullptr) const;
    static std::vector<float> trimSilenceForTest(const std::vector<float>& pcm, int sampleRate);

    bool speak(const QString& text, int tier) override;
    void stop() override;
    bool available(QString* reason = nullptr) override;
    bool speaking() const override;
    bool readsDigits() const override { return true; }
    void pollSpeechState() override;
    void setMastering(int rateStep, int volumePercent) override;

    int phraseCount() const { return int(phrases.size()); }
    bool manifestLoaded() const { return loaded; }
    NeuralTtsVoice* fallbackVoice() const { return fallback; }

    // Test seam: the clip folder (and the folder its manifest is read from) instead of the
    // resource folder's; set before constructing a voice.
    static void setFragDirForTest(const QString& folder);
    // The text-to-clip rules on their own, for the self-checks and the fuzzers.
    static QStringList normalizeTokensForTest(const QString& text);
    static bool integerKeysForTest(qint64 value, QStringList* keys);

private:
    void drainTick();
    QString passLanguage() const;

    bool englishOnly = false;
    QList<Phrase> phrases;
    bool loaded = false;
    NeuralTtsVoice* fallback = nullptr;
    bool fallbackActive = false;
    bool streamActive = false;
    int sampleRate = 22050;
    QTimer* pollTimer = nullptr;
};

} // namespace quorvane
