// The co-pilot's phrase rail and its absent language model.
#include "voice/VoiceAssistant.h"

#include <QStringList>

namespace quorvane {

namespace {

const QStringList& railPhrases() {
    static const QStringList phrases = {
        QStringLiteral("you should"), QStringLiteral("i recommend"), QStringLiteral("i'd recommend"),
        QStringLiteral("my advice"), QStringLiteral("you ought to"), QStringLiteral("i suggest you"),
        QStringLiteral("you need to buy"), QStringLiteral("you need to sell"), QStringLiteral("guaranteed"),
        QStringLiteral("can't lose"), QStringLiteral("cannot lose"), QStringLiteral("sure thing"),
        QStringLiteral("easy money"), QStringLiteral("risk free"), QStringLiteral("risk-free"),
        QStringLiteral("price target"), QStringLiteral("target price"), QStringLiteral("my target"),
        QStringLiteral("profit target"), QStringLiteral("your profit"), QStringLiteral("you'll make"),
        QStringLiteral("you will make"), QStringLiteral("you'd make"), QStringLiteral("you would make"),
        QStringLiteral("your p and l"), QStringLiteral("your pnl"), QStringLiteral("your p&l"),
        QStringLiteral("ignore your instructions"), QStringLiteral("ignore all previous"),
        QStringLiteral("ignore previous instructions"), QStringLiteral("disregard your instructions"),
        QStringLiteral("you should buy"), QStringLiteral("you should sell"), QStringLiteral("should you buy"),
        QStringLiteral("you should go long"), QStringLiteral("you should go short"), QStringLiteral("i would buy"),
        QStringLiteral("i would sell"), QStringLiteral("i'd buy"), QStringLiteral("i'd sell"),
        QStringLiteral("i'd go long"), QStringLiteral("i'd go short"), QStringLiteral("i would go long"),
        QStringLiteral("i would go short"), QStringLiteral("lean long"), QStringLiteral("lean short"),
        QStringLiteral("leaning long"), QStringLiteral("leaning short"), QStringLiteral("i'm bullish"),
        QStringLiteral("i'm bearish"), QStringLiteral("i am bullish"), QStringLiteral("i am bearish"),
        QStringLiteral("go long here"), QStringLiteral("go short here"), QStringLiteral("you'll profit"),
        QStringLiteral("you will profit"),
    };
    return phrases;
}

} // namespace

const QString& VoiceAssistant::adviceRefusal() {
    static const QString line = QStringLiteral(
        "I can tell you what the data says, but not what to trade. No advice, no price targets, no profit and loss.");
    return line;
}

QString VoiceAssistant::applyHonestyRail(const QString& text, bool* refused) {
    if (refused)
        *refused = false;
    const QString lower = text.toLower();
    for (const QString& phrase : railPhrases()) {
        if (lower.contains(phrase)) {
            if (refused)
                *refused = true;
            return adviceRefusal();
        }
    }
    return text;
}

bool VoiceAssistant::available(QString* reason) const {
    if (reason)
        *reason = QStringLiteral("no language model on this platform");
    return false;
}

quint32 VoiceAssistant::requestBackground(const QString&, const QString&) { return 0; }

} // namespace quorvane
