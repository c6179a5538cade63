#include "voice/SquawkEngine.h"

#include <QStringList>

#include <cmath>

#include "core/Translation.h"
#include "voice/SoundEngine.h"

namespace quorvane {

namespace {

const char* const kSquawkOnes[] = {"zero",     "one",     "two",     "three",     "four",     "five",    "six",
                                   "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",  "thirteen",
                                   "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
const char* const kSquawkTens[] = {"",      "",      "twenty",  "thirty", "forty",
                                   "fifty", "sixty", "seventy", "eighty", "ninety"};

QString squawkBelowThousand(int n) {
    QStringList w;
    if (n >= 100) {
        w << QString::fromLatin1(kSquawkOnes[n / 100]) + QStringLiteral(" hundred");
        n %= 100;
    }
    if (n >= 20) {
        QString t = QString::fromLatin1(kSquawkTens[n / 10]);
        if (n % 10)
            t += QLatin1Char('-') + QString::fromLatin1(kSquawkOnes[n % 10]);
        w << t;
    } else if (n > 0) {
        w << QString::fromLatin1(kSquawkOnes[n]);
    }
    return w.join(QLatin1Char(' '));
}

QString squawkWhole(long long n) {
    if (n == 0)
        return QStringLiteral("zero");
    static const char* const kScales[] = {"", " thousand", " million", " billion"};
    QStringList groups;
    for (int scale = 0; n > 0 && scale < 4; ++scale) {
        const int part = static_cast<int>(n % 1000);
        n /= 1000;
        if (part)
            groups.prepend(squawkBelowThousand(part) + QString::fromLatin1(kScales[scale]));
    }
    return groups.join(QLatin1Char(' '));
}

} // namespace

SquawkEngine::SquawkEngine() {
    SoundEngine::instance().onMutedChanged = [](bool muted) {
        if (muted)
            SquawkEngine::instance().hardStop();
    };
}

SquawkEngine::~SquawkEngine() { SoundEngine::instance().onMutedChanged = nullptr; }

SquawkEngine& SquawkEngine::instance() {
    static SquawkEngine engine;
    return engine;
}

void SquawkEngine::hardStop() {
    // No call-out queue exists yet: the voice and the ducking are what can still be sounding.
    SoundEngine& sound = SoundEngine::instance();
    sound.speechVoiceStop();
    sound.setSpeechDucked(false);
}

QString SquawkEngine::spokenPrice(double price, double tick) {
    if (!std::isfinite(price))
        return QString();
    if (!(tick > 0))
        tick = 0.01;
    int decimals = 0;
    for (double t = tick; decimals < 6 && std::abs(t - std::round(t)) > 1e-9; t *= 10)
        ++decimals;
    const double snapped = std::round(std::abs(price) / tick) * tick;
    const QString digits = QString::number(snapped, 'f', decimals);
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    QString words = squawkWhole(digits.left(dot < 0 ? digits.size() : dot).toLongLong());
    if (dot >= 0) {
        QString frac = digits.mid(dot + 1);
        while (frac.endsWith(QLatin1Char('0')))
            frac.chop(1);
        if (!frac.isEmpty()) {
            words += QStringLiteral(" point");
            for (QChar c : frac)
                words += QLatin1Char(' ') + QString::fromLatin1(kSquawkOnes[c.digitValue()]);
        }
    }
    if (price < 0 && snapped > 0)
        words = tr_("minus") + QLatin1Char(' ') + words;
    return words;
}

} // namespace quorvane
