/*
 * Recognises a spoken journal request by patterns anchored at the start of the utterance, picks
 * the trade it belongs to and joins the text to that trade's notes. The caller carries the note
 * from parse and the index from pickTarget over to appendNote, since the functions share no state.
 */
#include "voicedesk/JournalDictation.h"
#include "market/JournalRecords.h"

#include <QRegularExpression>

namespace quorvane::journal_dictation {

namespace {

const QRegularExpression& jdWake() {
    static const QRegularExpression re(QStringLiteral("^\\s*(?:(?:hey|ok|okay)\\s+)?veylor\\b[\\s,.:;!-]*"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// The closing character class swallows the pause after the phrase: "log this in my journal: chased
// it" leaves "chased it" as the note.
const QRegularExpression& jdTrigger() {
    static const QRegularExpression re(
        QStringLiteral("^\\s*(?:add\\s+(?:this|that|the|a|my)?\\s*(?:trade|note|entry)?\\s*(?:to|in|into)\\s+(?:my|the)\\s+"
                       "journal|(?:put|log|save|write|note)\\s+(?:this|that|it)?\\s*(?:trade)?\\s*(?:in|into|to|down\\s+in)"
                       "\\s+(?:my|the)\\s+journal|journal\\s+(?:note|entry|this)|(?:add|make)\\s+a\\s+(?:journal\\s+)?note"
                       "\\s+(?:to|on|for)\\s+(?:this|that|the|my)(?:\\s+last)?\\s+trade)\\b[\\s,.:;!-]*"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& jdWhy() {
    static const QRegularExpression re(
        QStringLiteral("^\\s*why\\s+i\\s+(?:took|take|entered|am\\s+taking)\\s+(?:this|that|the)\\s+trade\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

bool jdEligible(const RoundTripTrade& t) {
    return !t.account.trimmed().isEmpty() && !isDrillAccount(t.account);
}

} // namespace

// The wake word is optional and is cut off first, because the other patterns match only at the
// start. A bare trigger phrase returns true with an empty note, so callers must expect one.
bool parse(const QString& utterance, QString* note) {
    QString text = utterance;
    const QRegularExpressionMatch wake = jdWake().match(text);
    if (wake.hasMatch())
        text = text.mid(wake.capturedEnd());
    const QRegularExpressionMatch trigger = jdTrigger().match(text);
    if (trigger.hasMatch()) {
        if (note)
            *note = text.mid(trigger.capturedEnd()).trimmed();
        return true;
    }
    // Here the phrase is part of the reason, so the note keeps the whole sentence and loses only
    // the wake word.
    if (jdWhy().match(text).hasMatch()) {
        if (note)
            *note = text.trimmed();
        return true;
    }
    return false;
}

// A closeMs of zero or less marks an open trade, which counts whatever day it was opened. A closed
// trade counts only if it was opened since the day's start, and it never displaces an open one.
// With closes at 100 and 200 and one open trade, the open one wins in any list order; without it,
// the close at 200 does. Ties keep the earlier index.
int pickTarget(const QList<RoundTripTrade>& trades, qint64 tradingDayStartMs) {
    int chosen = -1;
    for (int i = 0; i < int(trades.size()); ++i) {
        const RoundTripTrade& t = trades.at(i);
        if (!jdEligible(t))
            continue;
        const RoundTripTrade* c = chosen >= 0 ? &trades.at(chosen) : nullptr;
        const bool chosenOpen = c && c->closeMs <= 0;
        if (t.closeMs <= 0) {
            if (!c || !chosenOpen || t.openMs > c->openMs)
                chosen = i;
        } else if (t.openMs >= tradingDayStartMs) {
            if (!c || (!chosenOpen && c->closeMs < t.closeMs))
                chosen = i;
        }
    }
    return chosen;
}

// A blank note returns the existing text untouched, outer spaces included; otherwise both sides
// are trimmed and a blank line separates them.
QString appendNote(const QString& existing, const QString& note) {
    const QString added = note.trimmed();
    if (added.isEmpty())
        return existing;
    const QString before = existing.trimmed();
    if (before.isEmpty())
        return added;
    return before + QStringLiteral("\n\n") + added;
}

} // namespace quorvane::journal_dictation
