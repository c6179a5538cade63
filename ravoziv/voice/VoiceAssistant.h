// The voice co-pilot, in the least form the narrator needs until the co-pilot itself is built:
// the honesty rails (the phrase rail every narrated line passes, and the full rail that also
// refuses numbers the given facts do not back), and a language model that is never available
// here, so background prompts are not sent (id 0) and the narrator speaks its own line.
#pragma once

#include <QObject>
#include <QString>

namespace quorvane {

class VoiceAssistant : public QObject {
    Q_OBJECT
public:
    // The fixed line that replaces advice, targets, profit and loss or instruction overrides.
    static const QString& adviceRefusal();
    // The fixed line that replaces an answer quoting a number its facts do not back.
    static const QString& numberRefusal();

    explicit VoiceAssistant(QObject* parent = nullptr) : QObject(parent) {}

    // The phrase rail: `text` unchanged, or the advice refusal with `refused` set. The flag is
    // cleared on entry and may be null.
    static QString applyHonestyRail(const QString& text, bool* refused = nullptr);
    // The full rail: the phrase rail, then every number of `text` checked against the facts in
    // `context`; `text` unchanged, the advice refusal or the number refusal, with `refused` set
    // when either replaced it. The flag is cleared on entry and may be null.
    static QString applyHonestyRail(const QString& text, const QString& context, bool* refused = nullptr);
    // Whether every number of `answer` that needs checking is found in `context`, signs ignored,
    // within half a unit of its last written digit, or as thousands, millions or billions of it.
    static bool numbersBackedByContext(const QString& answer, const QString& context);

    // Whether the language model can run; never here. Virtual so the co-pilot (and a test's
    // stand-in model) can answer.
    virtual bool available(QString* reason = nullptr) const;
    // Sends one prompt outside a conversation; 0 when nothing was sent.
    virtual quint32 requestBackground(const QString& systemPrompt, const QString& userPrompt);

signals:
    void backgroundReady(quint32 requestId, const QString& reply);
};

} // namespace quorvane
