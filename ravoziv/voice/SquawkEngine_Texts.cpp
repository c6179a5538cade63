// What the squawk says, under which key and tier each call-out is queued, and the desk language.
#include "voice/SquawkEngine.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <cmath>

#include "core/Translation.h"
#include "core/UiPreferences.h"
#include "voice/CalloutLog.h"
#include "voice/ConcatTtsVoice.h"
#include "voice/NeuralTtsVoice.h"
#include "voice/ShownReason.h"
#include "voice/TtsVoice.h"
#include "voice/VoiceLines.h"
#include "voice/SoundEngine.h"
#include "voice/spokentemplates.h"

namespace quorvane {

namespace {

// A ticker without a spoken name ("XYZ") is said as it is: it is no text that lacks its row.
QString sym(const QString& symbol) {
    const QString upper = symbol.toUpper();
    const QString spoken = SquawkEngine::spokenSymbol(upper);
    return spoken == upper ? spoken : tr_(spoken);
}

// Why a line would not be heard, in English as the log keeps it (shownReason reads them).
const char* const kMuted = QT_TR_NOOP("sound is muted");
const char* const kMinimal = QT_TR_NOOP("minimal mode is on");
const char* const kNoVoice = QT_TR_NOOP("no voice can speak on this machine");
const char* const kNothingToSay = QT_TR_NOOP("nothing to say");
const char* const kRefused = QT_TR_NOOP("the voice refused the line");
const char* const kNoSpeechVoice = QT_TR_NOOP("no speech voice available");

// A price or tick that is not a number makes the whole line unsayable.
bool sayable(double price, double tick) { return std::isfinite(price) && std::isfinite(tick); }

// A tick that is not a number stays so, and the line it belongs to says nothing. None given is
// the symbol's step at the price said.
double tickOr(const QString& symbol, double tick, double price) {
    if (!std::isfinite(tick))
        return tick;
    return tick > 0 ? tick : SquawkEngine::tickFor(symbol, price);
}

// A sentence's row, or its numbered pattern's ("opens in 12 minutes."); empty when neither. A
// status split ("Stop — ..." as a head and a tail) is no way to say a line: it glues a
// translated head, in the sense of a button, to an English tail.
QString spokenRow(const QString& text) {
    const QString numbered = trNumbered(text);
    return numbered != text ? numbered : QString();
}

// A sentence in the desk language: its row, the spoken template it was composed from, or the
// sentence itself when it was composed through the rows already.
QString sentenceInDesk(const QString& text) {
    const QString row = spokenRow(text);
    if (!row.isEmpty())
        return row;
    const QString composed = spokentemplates::translateComposed(text);
    if (!composed.isEmpty())
        return composed;
    return spokentemplates::isDeskLine(text) ? text : QString();
}

// Lines are composed of sentences that have rows of their own: the whole line is only a probe,
// and a miss names the sentence that lacks its row rather than the composition. A line with a
// sentence still in English is said whole in English, never half and half.
QString deskLineOf(const QString& line, bool* inDesk) {
    *inDesk = true;
    if (currentLocale() == QLatin1String("en"))
        return line;
    const QString whole = sentenceInDesk(line);
    if (!whole.isEmpty())
        return whole;
    static const QRegularExpression kSentenceBreak(QStringLiteral("(?<=[.!?\\x{3002}])\\s+"));
    const QStringList parts = line.split(kSentenceBreak, Qt::SkipEmptyParts);
    if (parts.size() <= 1) {
        // Without a row the line is either English (its glue words tell) or the desk's own free
        // text, such as the co-pilot's answer in the desk language.
        const QString shown = tr_(line);
        *inDesk = shown != line || !spokentemplates::readsAsEnglish(line);
        return shown;
    }
    QStringList out;
    for (const QString& part : parts) {
        const QString t = sentenceInDesk(part.trimmed());
        if (t.isEmpty()) {
            tr_(part.trimmed());
            *inDesk = !spokentemplates::readsAsEnglish(line);
            return line;
        }
        out << t;
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

QString SquawkEngine::fillLaneText(const QString& spokenSym, const QString& spokenQty, const QString& spokenPx,
                                   int lane) {
    const QString ack = tr_(lane % 2 == 0 ? "Clean fill." : "Size is on.");
    return tr_("%1 %2, %3 at %4.").arg(ack, spokenSym, spokenQty, spokenPx);
}

QString SquawkEngine::fillCalloutText(const QString& symbol, int quantity, double price, double tick, int lane) {
    if (!sayable(price, tick))
        return QString();
    return fillLaneText(sym(symbol), spokenNumber(quantity), spokenPrice(price, tickOr(symbol, tick, price)), lane);
}

QString SquawkEngine::stopCalloutText(const QString& symbol, int quantity, double price, double tick, bool flat,
                                      double resultTicks) {
    if (flat)
        return std::isfinite(resultTicks) ? tr_("You're out. Stop — %1.").arg(spokenTickResult(resultTicks)) : QString();
    if (!sayable(price, tick))
        return QString();
    return tr_("Stop — %1, %2 at %3.")
        .arg(sym(symbol), spokenNumber(quantity), spokenPrice(price, tickOr(symbol, tick, price)));
}

QString SquawkEngine::targetCalloutText(const QString& symbol, int quantity, double price, double tick, bool flat,
                                        double resultTicks) {
    if (flat)
        return std::isfinite(resultTicks)
                   ? tr_("Target — flat %1, %2.").arg(sym(symbol), spokenTickResult(resultTicks))
                   : QString();
    if (!sayable(price, tick))
        return QString();
    return tr_("Target — %1, %2 at %3.")
        .arg(sym(symbol), spokenNumber(quantity), spokenPrice(price, tickOr(symbol, tick, price)));
}

QString SquawkEngine::flatCalloutText(const QString& symbol, double resultTicks) {
    if (!std::isfinite(resultTicks))
        return QString();
    if (std::abs(resultTicks) < 1)
        return QStringLiteral("Scratched that one.");
    return tr_("Flat — %1, %2.").arg(sym(symbol), spokenTickResult(resultTicks));
}

void SquawkEngine::announceFill(const QString& symbol, bool, int quantity, double price, double tick) {
    const QString s = symbol.toUpper();
    const double t = tickOr(s, tick, price);
    submit(Fill, P0, s, [this, s, quantity, price, t] {
        if (!sayable(price, t))
            return QString();
        const int lane = fillLane++;
        return fillLaneText(sym(s), spokenNumber(quantity), priceWithElision(s, price, t, true), lane);
    });
}

void SquawkEngine::announceStopHit(const QString& symbol, int quantity, double price, double tick, bool flat,
                                   double resultTicks) {
    const QString s = symbol.toUpper();
    const double t = tickOr(s, tick, price);
    submit(StopHit, P0, s, [this, s, quantity, price, t, flat, resultTicks] {
        if (flat)
            return stopCalloutText(s, quantity, price, t, true, resultTicks);
        if (!sayable(price, t))
            return QString();
        return tr_("Stop — %1, %2 at %3.").arg(sym(s), spokenNumber(quantity), priceWithElision(s, price, t, true));
    });
}

void SquawkEngine::announceTargetHit(const QString& symbol, int quantity, double price, double tick, bool flat,
                                     double resultTicks) {
    const QString s = symbol.toUpper();
    const double t = tickOr(s, tick, price);
    submit(TargetHit, P0, s, [this, s, quantity, price, t, flat, resultTicks] {
        if (flat)
            return targetCalloutText(s, quantity, price, t, true, resultTicks);
        if (!sayable(price, t))
            return QString();
        return tr_("Target — %1, %2 at %3.").arg(sym(s), spokenNumber(quantity), priceWithElision(s, price, t, true));
    });
}

void SquawkEngine::announceFlat(const QString& symbol, double resultTicks) {
    const QString s = symbol.toUpper();
    submit(Flat, P0, s, [s, resultTicks] { return flatCalloutText(s, resultTicks); });
}

void SquawkEngine::announceReject(const QString& symbol) {
    const QString s = symbol.toUpper();
    submit(Reject, P1, QStringLiteral("reject:%1").arg(s), [s] {
        if (s.isEmpty())
            return QStringLiteral("Order rejected.");
        return tr_("Rejected — %1.").arg(sym(s));
    });
}

void SquawkEngine::announceAlertBreak(const QString& symbol, double level, double tick) {
    const QString s = symbol.toUpper();
    const double t = tickOr(s, tick, level);
    submit(AlertBreak, P1, QStringLiteral("break:%1").arg(s), [this, s, level, t] {
        if (!sayable(level, t))
            return QString();
        return QStringLiteral("%1 through %2.").arg(s, priceWithElision(s, level, t, false));
    });
}

void SquawkEngine::announceHit(const QString& symbol, const QString& label) {
    const QString s = symbol.trimmed().toUpper();
    const QString l = label.trimmed();
    if (l.isEmpty())
        return;
    submit(Hit, P1, QStringLiteral("hit:%1:%2").arg(s, l), [s, l] {
        return s.isEmpty() ? QStringLiteral("%1.").arg(l) : QStringLiteral("%1 — %2.").arg(s, l);
    });
}

void SquawkEngine::announceAlertSet(const QString& symbol, double price, bool, double tick) {
    const QString s = symbol.toUpper();
    const double t = tickOr(s, tick, price);
    submit(AlertSet, P2, QStringLiteral("alertset:%1").arg(s), [this, s, price, t] {
        if (!sayable(price, t))
            return QString();
        return tr_("Alert set — %1 %2.").arg(s, priceWithElision(s, price, t, true));
    });
}

void SquawkEngine::announceFeedState(const QString& feedName, int state) {
    const QString f = feedName.toUpper();
    // One sentence per state, so the desk language says it through its own row.
    const char* line = state == 1 ? "%1 dropped." : state == 2 ? "%1 reconnected." : "%1 connected.";
    submit(FeedState, P1, QStringLiteral("feed:%1").arg(f), [f, line] { return QString::fromLatin1(line).arg(f); });
}

void SquawkEngine::announceSessionMark(const QString& line) {
    submit(SessionMark, P2, QStringLiteral("session:%1").arg(line), [line] { return line; });
}

void SquawkEngine::announceSessionMark(const QString& markId, const QString& fallbackLine) {
    QString line = nextDayArcLine(markId);
    if (line.isEmpty())
        line = fallbackLine;
    emit sessionMarkReached(markId);
    if (line.isEmpty())
        return;
    CalloutLog::instance()->record(QStringLiteral("session"), QString(), 0, line);
    submit(SessionMark, P2, QStringLiteral("session:%1").arg(markId), [line] { return line; });
}

void SquawkEngine::announceMilestone(const QString& milestoneId, const QString& line) {
    const QString l = line.trimmed();
    if (l.isEmpty())
        return;
    submit(Milestone, P2, QStringLiteral("mile:%1").arg(milestoneId), [l] { return l; });
}

void SquawkEngine::announceShipWatch(const QString& category, const QString& symbol, const QString& line, Tier tier) {
    submit(Narration, tier, QStringLiteral("watch:%1:%2").arg(category, symbol.toUpper()), [line] { return line; });
}

void SquawkEngine::withdrawShipWatch(const QString& symbol) {
    const QString up = symbol.toUpper();
    if (up.isEmpty())
        return;
    // A market-wide line (a headline, an economic release) has no symbol and stays.
    queue.removeIf([&up](const QueueItem& item) {
        return item.type == Narration && item.key.startsWith(QLatin1String("watch:")) &&
               item.key.section(QLatin1Char(':'), 2) == up;
    });
}

quint64 SquawkEngine::announceShipSpeak(const QString& line, ShipLine kind) {
    const QString l = line.trimmed();
    if (l.isEmpty())
        return 0;
    if (TtsVoice::sound().muted() || minimalMode())
        return 0;
    ensureConfig();
    WaitingShipLine& slot = kind == ShipLine::Question ? shipQuestion : shipSpeak;
    endShipLine(slot.serial);
    slot.text = l;
    slot.serial = ++shipSerial;
    if (kind == ShipLine::Question)
        lastQuestionSerial = slot.serial;
    schedulePump(0);
    return slot.serial;
}

QString SquawkEngine::yesQuestionLine(const QString& what) { return QStringLiteral("Say yes to %1.").arg(what); }

bool SquawkEngine::isYesQuestion(const QString& line) {
    const QString l = line.trimmed();
    return l.startsWith(QLatin1String("Say yes to ")) && l.endsWith(QLatin1Char('.'));
}

QString SquawkEngine::speechUnavailableReason() {
    if (TtsVoice::sound().muted())
        return QString::fromUtf8(kMuted);
    if (minimalMode())
        return QString::fromUtf8(kMinimal);
    QString why;
    TtsVoice* v = voice();
    if (!v || !v->available(&why))
        return why.isEmpty() ? QString::fromUtf8(kNoVoice) : why;
    return {};
}

bool SquawkEngine::testSpeak(const QString& text, QString* reason) {
    TtsVoice* v = voice();
    QString why;
    if (v && v->available(&why)) {
        if (TtsVoice::sound().muted()) {
            if (reason)
                *reason = QString::fromUtf8(kMuted);
            return false;
        }
        const int before = linesSpoken;
        dispatch(P2, [text] { return text; }, SessionMark);
        // The settings page is told whether the voice took the line, not only that it was asked.
        if (linesSpoken != before)
            return true;
        if (reason)
            *reason = QString::fromUtf8(text.trimmed().isEmpty() ? kNothingToSay : kRefused);
        return false;
    }
    if (reason)
        *reason = why.isEmpty() ? QString::fromUtf8(kNoSpeechVoice) : why;
    return false;
}

// A reason without a placeholder is found by its row; the voice's reasons that carry a path are
// read through their patterns.
QString SquawkEngine::shownReason(const QString& reason) {
    return quorvane::shownReason(reason, NeuralTtsVoice::reasonPatterns());
}

QString SquawkEngine::translateLineForDesk(const QString& line) { return translateLineForDesk(line, nullptr); }

QString SquawkEngine::translateLineForDesk(const QString& line, bool* saidInDesk) {
    const SpokenLookup voiceRows;
    bool inDeskLanguage = true;
    const QString said = deskLineOf(line, &inDeskLanguage);
    if (saidInDesk)
        *saidInDesk = inDeskLanguage;
    return inDeskLanguage ? spokentemplates::capitalizeSentences(said) : said;
}

bool SquawkEngine::speaksInDeskLanguage(const QString& line) {
    if (currentLocale() == QLatin1String("en"))
        return true;
    auto* concat = qobject_cast<ConcatTtsVoice*>(voice());
    if (!concat)
        return false;
    return concat->resolveLineBranded(translateLineForDesk(line));
}

QString SquawkEngine::nextDayArcLine(const QString& markId) {
    const QStringList variants = arcvoice::dayArcVariants(markId);
    if (variants.isEmpty())
        return QString();
    int index = 0;
    const int n = int(variants.size());
    if (n >= 2) {
        const auto last = dayArcLastIndex.constFind(markId);
        if (last != dayArcLastIndex.constEnd())
            index = (*last + 1 + int(QRandomGenerator::global()->bounded(n - 1))) % n;
        else
            index = int(QRandomGenerator::global()->bounded(n));
    }
    dayArcLastIndex.insert(markId, index);
    return variants.at(index);
}

} // namespace quorvane
