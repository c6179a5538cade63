// Freshness badges; see FreshnessBadge.h.
#include "desk/FreshnessBadge.h"

#include "core/Theme.h"
#include "core/Translation.h"

namespace quorvane::freshness {

namespace {

// Judges a quote's age from its stamp and puts such verdicts into badge words and a colour.
// judgeBookQuote yields the Verdict along with the dimming and whether a badge is due; badge and
// shortBadge join its parts into text, and stateColour maps the same state number to the palette.
const QString kSeparator = QStringLiteral(" \u00B7 ");
const QString kDash = QStringLiteral("\u2014");

QString stateText(std::uint8_t state) {
    switch (state) {
    case 1:
        return tr_("LIVE");
    case 2:
        return tr_("DEGRADED");
    case 3:
        return tr_("FALLBACK");
    case 4:
        return tr_("STALE");
    default:
        return tr_("NO DATA");
    }
}

QString sourceText(std::uint8_t source) {
    switch (source) {
    case 1:
        return tr_("STREAM");
    case 2:
        return tr_("BOOK");
    case 3:
        return tr_("SNAPSHOT");
    case 4:
        return tr_("BAR");
    default:
        return kDash;
    }
}

} // namespace

// Whole units, rounded down: 59999 ms reads "59s", 60000 "1m" and 25 hours "1d".
QString ageText(std::int64_t ageMs) {
    if (ageMs < 0)
        return kDash;
    if (ageMs < 60000)
        return QStringLiteral("%1s").arg(ageMs / 1000);
    if (ageMs < 3600000)
        return QStringLiteral("%1m").arg(ageMs / 60000);
    if (ageMs < 86400000)
        return QStringLiteral("%1h").arg(ageMs / 3600000);
    return QStringLiteral("%1d").arg(ageMs / 86400000);
}

QString shortBadge(const Verdict& verdict) {
    // State 0 stands alone, with no age or source after it.
    if (verdict.state == 0)
        return stateText(0);
    return stateText(verdict.state) + kSeparator + ageText(verdict.age);
}

QString badge(const Verdict& verdict) {
    if (verdict.state == 0)
        return stateText(0);
    return shortBadge(verdict) + kSeparator + sourceText(verdict.source);
}

QColor stateColour(std::uint8_t state) {
    QColor c;
    switch (state) {
    case 1:
        c = kLedLive;
        break;
    case 2:
        c = kLedReconnecting;
        break;
    case 3:
        c = kTextMuted;
        break;
    case 4:
        c = kLedOffline;
        break;
    default:
        c = kTextDimmed;
        break;
    }
    // Forces full opacity whatever alpha the palette entry carries.
    c.setAlpha(255);
    return c;
}

QuoteJudgement judgeBookQuote(std::int64_t stampMs, std::int64_t nowMs) {
    QuoteJudgement j;
    j.verdict.source = std::uint8_t(Source::Book);
    constexpr double kDim = 0.55;
    // Without a stamp the verdict keeps state None and age -1; the values are dimmed but no badge
    // is asked for.
    if (stampMs < 1) {
        j.alpha = kDim;
        return j;
    }
    const std::int64_t age = nowMs - stampMs;
    if (age < 0) {
        // A stamp slightly ahead is a clock's jitter; far ahead is a clock that cannot be trusted.
        if (-age <= 2000) {
            // A stamp 1500 ms ahead reads as live with age 0, so no negative age gets out.
            j.verdict.state = std::uint8_t(State::Live);
            j.verdict.age = 0;
        } else {
            // State and age stay unknown here, so the badge reads "NO DATA".
            j.alpha = kDim;
            j.showBadge = true;
        }
        return j;
    }
    j.verdict.age = age;
    if (age <= 2000) {
        j.verdict.state = std::uint8_t(State::Live);
    } else if (age <= 10000) {
        j.verdict.state = std::uint8_t(State::Degraded);
        // Between 2 and 4 seconds the state is already degraded but no badge is asked for: 3000 ms
        // goes unmarked, 7000 ms gives "DEGRADED · 7s · BOOK". The values are dimmed only past 10
        // seconds.
        j.showBadge = age > 4000;
    } else {
        j.verdict.state = std::uint8_t(State::Stale);
        j.alpha = kDim;
        j.showBadge = true;
    }
    return j;
}

} // namespace quorvane::freshness
