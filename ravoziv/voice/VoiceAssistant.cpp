// The co-pilot's honesty rails and its absent language model.
#include "voice/VoiceAssistant.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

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

// A number as the answer wrote it: its value and half a unit of its last written digit, or
// nothing when it is a lone digit without a percent sign (the 3 of "3 sessions" is a count of
// things, not a market figure).
struct CheckedNumber {
    double value = 0;
    double tolerance = 0;
};

bool checkedNumber(QString digits, bool percent, CheckedNumber* out) {
    digits.remove(QLatin1Char(','));
    bool ok = false;
    const double value = digits.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    double tolerance = 0;
    if (point >= 0) {
        tolerance = 0.5 * std::pow(10.0, -double(digits.size() - point - 1));
    } else {
        const QString bare = digits.startsWith(QLatin1Char('-')) ? digits.mid(1) : digits;
        if (bare.size() < 2 && !percent)
            return false;
        qsizetype zeros = 0;
        while (zeros < bare.size() && bare.at(bare.size() - 1 - zeros) == QLatin1Char('0'))
            ++zeros;
        // The digit string "0" is one trailing zero, so "0%" stands within 5 of a figure.
        tolerance = 0.5 * std::pow(10.0, double(zeros));
    }
    out->value = value;
    out->tolerance = tolerance;
    return true;
}

// Every number the facts hold, dates and times included (they only ever widen what is backed).
std::vector<double> contextNumbers(const QString& context) {
    static const QRegularExpression number(QStringLiteral("(-?\\d[\\d,]*(?:\\.\\d+)?)"));
    std::vector<double> out;
    for (auto it = number.globalMatch(context); it.hasNext();) {
        bool ok = false;
        const double v = it.next().captured(1).remove(QLatin1Char(',')).toDouble(&ok);
        if (ok && std::isfinite(v))
            out.push_back(std::fabs(v));
    }
    return out;
}

bool backedAtSomeScale(const CheckedNumber& n, const std::vector<double>& facts) {
    // An answer may round a figure to thousands, millions or billions ("1.2 million" for 1234567).
    for (const double scale : {1.0, 1e3, 1e6, 1e9}) {
        const double t = std::fabs(n.value) * scale;
        const double allowed = n.tolerance * scale + std::max(t, 1.0) * 1e-6;
        if (std::any_of(facts.begin(), facts.end(), [&](double c) { return std::fabs(c - t) <= allowed; }))
            return true;
    }
    return false;
}

} // namespace

const QString& VoiceAssistant::numberRefusal() {
    static const QString line = QStringLiteral("I don't want to quote a number I can't tie to the live data. Let me "
                                               "pull it up on screen instead of saying it.");
    return line;
}

bool VoiceAssistant::numbersBackedByContext(const QString& answer, const QString& context) {
    static const QRegularExpression number(QStringLiteral("(-?\\d[\\d,]*(?:\\.\\d+)?)(%?)"));
    std::vector<double> facts;
    bool factsRead = false;
    for (auto it = number.globalMatch(answer); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        CheckedNumber n;
        if (!checkedNumber(m.captured(1), !m.captured(2).isEmpty(), &n))
            continue;
        if (!factsRead) {
            facts = contextNumbers(context);
            factsRead = true;
        }
        if (!backedAtSomeScale(n, facts))
            return false;
    }
    return true;
}

QString VoiceAssistant::applyHonestyRail(const QString& text, const QString& context, bool* refused) {
    bool advice = false;
    const QString railed = applyHonestyRail(text, &advice);
    const bool unbacked = !advice && !numbersBackedByContext(text, context);
    if (refused)
        *refused = advice || unbacked;
    return unbacked ? numberRefusal() : railed;
}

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
