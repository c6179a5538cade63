// The narrator on the road of every print and book: heavy prints, tracked-level crosses, the
// per-trade entry that feeds every trade detector and the tape reader, the two book readers and
// the tape hook that speaks the tape lane's lines.
#include "voice/narration/ShipWatch.h"

#include <QSettings>

#include <algorithm>
#include <cmath>

#include "core/FrameClock.h"
#include "core/Logging.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "market/Instruments.h"
#include "market/SessionClock.h"
#include "voice/CalloutLog.h"
#include "voice/ConcatTtsVoice.h"
#include "voice/SoundEngine.h"
#include "voice/SquawkEngine.h"
#include "market/Instruments.h"
#include "voice/TtsVoice.h"
#include "voice/VoiceAssistant.h"

namespace quorvane {

namespace {

const char* const kRatioWords[] = {"three", "four", "five", "six", "seven", "eight", "nine", "ten"};

// How far behind the newest print a print may come and still be news.
constexpr qint64 kReadPrintSlackUs = 1000000;
// How far ahead of the desk's clock a print's stamp may lie and still be the exchange's time.
constexpr qint64 kFutureStampSlackMs = 15 * 60 * 1000;

} // namespace

// New York's offset changes only on a whole minute (at 02:00 on its wall clock), so every
// instant of one minute reads the same minute of the day and date: they are read once a minute,
// where building the offset's zone for every print of the focus was most of its extremes check.
ShipWatch::EasternMinute ShipWatch::easternMinuteOf(qint64 wallMs) {
    const qint64 minute = wallMs >= 0 ? wallMs / 60000 : -((-wallMs + 59999) / 60000);
    if (minute != eastern.minute || eastern.reads == 0) {
        // The exchange-time rule itself: the minute and date without a zoned date-time built.
        const NewYorkTime ny = newYorkTime(minute * 60);
        eastern.minute = minute;
        eastern.minuteOfDay = ny.minute;
        const auto key = [](std::chrono::year_month_day d) {
            return int(d.year()) * 10000 + int(unsigned(d.month())) * 100 + int(unsigned(d.day()));
        };
        eastern.tradeDate = key(futuresTradeDay(minute * 60));
        ++eastern.reads;
    }
    return eastern;
}

void ShipWatch::setTrackedLevels(const QString& symbol, const QList<TrackedLevel>& levels) {
    LevelState& st = levelStates[symbol.toUpper()];
    st.levels = levels;
    st.belowZero = canTradeBelowZero(symbol);
    QHash<QString, int> side;
    QHash<QString, qint64> lastCross;
    for (const TrackedLevel& l : levels) {
        if (st.side.contains(l.label))
            side.insert(l.label, st.side.value(l.label));
        if (st.lastCrossMs.contains(l.label))
            lastCross.insert(l.label, st.lastCrossMs.value(l.label));
    }
    st.side = side;
    st.lastCrossMs = lastCross;
}

QString ShipWatch::feedLevelCrossPure(const QString& symbol, double price, qint64 now) {
    const auto it = levelStates.find(symbol.toUpper());
    // A print of no market price (zero, or below zero where the market never trades) crosses
    // nothing; below zero crude crosses its levels there as anywhere.
    if (it == levelStates.end() || !isMarketPrice(price, it->belowZero))
        return QString();
    LevelState& st = *it;
    const bool belowZero = st.belowZero;
    for (const TrackedLevel& l : st.levels) {
        if (!isMarketPrice(l.price, belowZero) || l.label.isEmpty())
            continue;
        if (price == l.price)
            continue;
        const int s = price > l.price ? 1 : -1;
        const auto sideIt = st.side.find(l.label);
        if (sideIt == st.side.end()) {
            st.side.insert(l.label, s);
            continue;
        }
        if (*sideIt == s)
            continue;
        *sideIt = s;
        const auto last = st.lastCrossMs.constFind(l.label);
        if (last == st.lastCrossMs.constEnd() || now - *last >= 90000) {
            st.lastCrossMs.insert(l.label, now);
            // The level named inside the sentence takes the case the sentence needs ("über den
            // Gamma-Flip"); the panels' caption of the same level keeps its own row.
            return tr_(s > 0 ? "%1 crossed above %2." : "%1 crossed below %2.")
                .arg(tr_(SquawkEngine::spokenSymbol(symbol)),
                     trSense(l.label, l.label + QStringLiteral(" (a level the voice names)")));
        }
    }
    return QString();
}

QString ShipWatch::feedTradePure(const QString& symbol, double price, double size, bool buy, qint64 now) {
    if (!std::isfinite(price) || !std::isfinite(size))
        return QString();
    SymState& st = symStates[symbol.toUpper()];
    const double prev = st.avgSize;
    const int n = st.prints;
    st.avgSize = n == 0 ? size : 0.9 * prev + 0.1 * size;
    st.prints = n + 1;
    if (!(size >= 5 && n >= 20 && prev >= 5 && size >= 6 * prev))
        return QString();
    if (st.lastHeavyMs != 0 && now - st.lastHeavyMs < 15000)
        return QString();
    st.lastHeavyMs = now;
    // The price the print traded at, as the desk reads any price: six figures rounded a Nasdaq
    // print at 21234.75 to a 21234.8 that never traded.
    return tr_(buy ? "%1 - heavy buy print, %2 at %3." : "%1 - heavy sell print, %2 at %3.")
        .arg(tr_(SquawkEngine::spokenSymbol(symbol)), numtext::number(size, 'f', 0),
             SquawkEngine::spokenPrice(price, SquawkEngine::tickFor(symbol, price)));
}

void ShipWatch::onTrade(const QString& symbol, double price, double size, bool buy) {
    onTradeEx(symbol, price, size, buy, 0);
}

void ShipWatch::onTradeEx(const QString& symbol, double price, double size, bool buy, qint64 timestampUs) {
    const bool isFocus = !focusSymbol.isEmpty() && symbol == focusSymbol;
    // A print stamped well before the newest the tape has read is one it has read already: a
    // gateway that resends its last minutes after a reconnect would otherwise cross the levels
    // back and forth at old prices and say its blocks and heavy prints again. A print a moment
    // out of order still counts.
    // A stamp far ahead of the clock is no exchange time (a feed's glitch, a wrong unit): taken
    // as the newest, it would make every real print after it read as one already read, and the
    // narrator would say nothing of the focus until the clock caught up with it.
    if (isFocus && timestampUs > 0 && timestampUs / 1000 > nowMs() + kFutureStampSlackMs)
        timestampUs = 0;
    if (isFocus && timestampUs > 0) {
        if (focusNewestPrintUs > 0 && timestampUs < focusNewestPrintUs - kReadPrintSlackUs)
            return;
        focusNewestPrintUs = std::max(focusNewestPrintUs, timestampUs);
    }
    if (isMarketPriceOf(price, symbol)) {
        recentPrices.insert(symbol, price);
        if (isFocus)
            focusPrice = price;
    }
    const Gate g = gate();
    if (!isFocus || !(g.sonarMode >= 1 || g.enabled))
        return;
    // A print whose price or size is not a finite number says nothing to any detector.
    if (!std::isfinite(price) || !std::isfinite(size))
        return;
    // A print without an exchange stamp is dated by the wall clock; every wait after it is
    // measured on the steady one.
    const qint64 wall = nowMs();
    const qint64 now = steadyMs();
    const bool laneInCharge = g.tape && tapeOk;
    if (g.enabled && g.tape && tapeOk) {
        tapeDetector.feed(price, size, buy, timestampUs, &tapeEvents, wall);
        lastTradeSteadyMs = now;
        if (!tapeTimer->isActive())
            tapeTimer->start(250);
    }
    SoundEngine& sound = TtsVoice::sound();
    QString line = feedTradePure(symbol, price, size, buy, now);
    if (!line.isEmpty()) {
        if (g.sonarMode >= 1)
            sound.play(SoundEngine::DomLargePrint);
        if ((g.enabled || g.sonarMode >= 2) && !laneInCharge)
            railAndObserve(QStringLiteral("print"), symbol, line);
    }
    if (g.level) {
        line = feedLevelCrossPure(symbol, price, now);
        if (!line.isEmpty() && governorAllows(QStringLiteral("level"), symbol, now)) {
            if (g.sonarMode >= 1)
                sound.play(SoundEngine::DomSweep);
            if (g.sonarMode >= 2 || g.enabled)
                railAndObserve(QStringLiteral("level"), symbol, line);
        }
    }
    if (g.enabled && g.absorption) {
        line = feedAbsorptionPure(symbol, price, now);
        if (!line.isEmpty() && governorAllows(QStringLiteral("absorption"), symbol, now))
            railAndObserve(QStringLiteral("absorption"), symbol, line);
    }
    if (g.flow)
        offerFlowRegime(symbol, size, buy, timestampUs > 0 ? timestampUs / 1000 : wall);
    if (g.enabled && g.extreme) {
        const EasternMinute e = easternMinuteOf(wall);
        line = feedExtremesPure(symbol, price, e.minuteOfDay, e.tradeDate);
        if (!line.isEmpty() && governorAllows(QStringLiteral("extreme"), symbol, now))
            railAndObserve(QStringLiteral("extreme"), symbol, line);
    }
}

void ShipWatch::onDepthBook(const QString& symbol, const DepthBookPtr& book) {
    const Gate g = gate();
    if (!(g.sonarMode > 0 || (g.enabled && g.dom)) || focusSymbol.isEmpty() || symbol.toUpper() != focusSymbol || !book)
        return;
    offerImbalance(symbol, *book);
    const qint64 now = steadyMs();
    const QString line = feedDepthBookPure(symbol, *book, now);
    if (line.isEmpty() || !governorAllows(QStringLiteral("dom"), symbol, now))
        return;
    if (g.sonarMode >= 1)
        TtsVoice::sound().play(SoundEngine::DomWallBuild);
    if ((g.enabled && g.dom) || g.sonarMode >= 2)
        railAndObserve(QStringLiteral("dom"), symbol, line);
}

QString ShipWatch::feedDepthBookPure(const QString& symbol, const DepthBook& book, qint64) {
    if (book.bids.size() + book.asks.size() <= 5)
        return QString();
    const double tick = (std::isfinite(book.tick) && book.tick > 0) ? book.tick : 1.0;
    std::vector<uint32_t> sizes;
    sizes.reserve(size_t(book.bids.size() + book.asks.size()));
    for (const auto& l : book.bids)
        sizes.push_back(depthLevelUnits(l.second));
    for (const auto& l : book.asks)
        sizes.push_back(depthLevelUnits(l.second));
    std::sort(sizes.begin(), sizes.end());
    const double median = sizes[sizes.size() / 2];
    const double threshold = std::max(5.0 * median, 50.0);
    DomState& st = domStates[symbol.toUpper()];
    QSet<qint64> now;
    bool have = false;
    bool bestBid = false;
    double bestPrice = 0;
    uint32_t bestSize = 0;
    // Crude's book rests below zero; a share's never does, so a figure there is no level.
    const bool belowZero = canTradeBelowZero(symbol);
    auto walk = [&](const QVector<DepthBook::Level>& side, bool bid) {
        for (const auto& [price, levelSize] : side) {
            const uint32_t size = depthLevelUnits(levelSize);
            if (!isMarketPrice(price, belowZero) || double(size) < threshold)
                continue;
            const qint64 key = tape::roundAway(price / tick);
            now.insert(key);
            if (st.largeLevels.contains(key))
                continue;
            if (!have || size > bestSize) {
                have = true;
                bestSize = size;
                bestPrice = price;
                bestBid = bid;
            }
        }
    };
    walk(book.bids, true);
    walk(book.asks, false);
    st.largeLevels = now;
    if (!have)
        return QString();
    return tr_(bestBid ? "%1 - large bid resting at %2." : "%1 - large offer resting at %2.")
        .arg(tr_(SquawkEngine::spokenSymbol(symbol)), SquawkEngine::spokenPrice(bestPrice, book.tick));
}

QString ShipWatch::feedImbalancePure(const QString& symbol, const DepthBook& book, qint64) {
    if (book.crossed || book.bids.size() < 6 || book.asks.size() < 6)
        return QString();
    double b = 0, a = 0;
    for (int i = 0; i < 6; ++i) {
        b += depthLevelUnits(book.bids[i].second);
        a += depthLevelUnits(book.asks[i].second);
    }
    if (b < 40 || a < 40)
        return QString();
    const double ratio = b < a ? a / b : b / a;
    const int r = int(ratio);
    const QString key = symbol.toUpper();
    const int last = imbalanceRatios.value(key, 0);
    imbalanceRatios.insert(key, r);
    if (ratio < 3 || r == last)
        return QString();
    const bool bidsHeavy = b >= a;
    const QString spoken = tr_(SquawkEngine::spokenSymbol(key));
    if (r > 10)
        return tr_(bidsHeavy ? "%1, bids outweigh offers, more than ten to one." : "%1, offers outweigh bids, more than ten to one.")
            .arg(spoken);
    // The ratio in words on an English desk; another desk's voice says the digit in its words.
    const QString times = currentLocale() == QLatin1String("en") ? QLatin1String(kRatioWords[r - 3]) : QString::number(r);
    return tr_(bidsHeavy ? "%1, bids outweigh offers, %2 to one." : "%1, offers outweigh bids, %2 to one.").arg(spoken, times);
}

void ShipWatch::offerImbalance(const QString& symbol, const DepthBook& book) {
    if (!switchesOn("squawk/shipwatch_imbalance_enabled"))
        return;
    const qint64 now = steadyMs();
    const QString line = feedImbalancePure(symbol, book, now);
    if (line.isEmpty() || !governorAllows(QStringLiteral("imbalance"), symbol, now))
        return;
    railAndObserve(QStringLiteral("imbalance"), symbol, line);
}

void ShipWatch::tapeOffer(qint64 now) {
    const bool cash = isCashSessionAt(nowMs() / 1000);
    // The tape's events are dated on the prints' own clock; the lane waits on the steady clock,
    // so each is placed there as far before the newest print's reading as it lay before that print.
    if (lastTradeSteadyMs != 0) {
        const qint64 shift = lastTradeSteadyMs - tapeDetector.nowMs();
        for (tape::Event& e : tapeEvents)
            e.timeMs += shift;
    }
    const auto gov = governor.constFind(QStringLiteral("narrate"));
    const qint64 lastNarration = gov == governor.constEnd() ? 0 : gov->lastMs;
    tapeLane.offer(tapeEvents, now, cash, focusPrice.value_or(0.0), lastNarration, &tapeSpoken);
    tapeEvents.clear();
    for (const QString& note : tapeLane.notes)
        logFormatted(LogLevel::Info, "ShipWatch tape: {} not said - {}", focusSymbol.toStdString(), note.toStdString());
    const tape::SpokenList lines = std::exchange(tapeSpoken, {});
    tapeSpoken.reserve(8);
    for (const tape::Spoken& s : lines)
        speakTape(s);
}

void ShipWatch::speakTape(const tape::Spoken& spoken) {
    QString reason;
    if (!speakableWith(spoken.text, &reason, qobject_cast<ConcatTtsVoice*>(squawk().voice()))) {
        logFormatted(LogLevel::Info, "ShipWatch tape: skipped \"{}\" on {} - {}", spoken.text.toStdString(),
                     focusSymbol.toStdString(), reason.toStdString());
        tapeLane.hasLast = false;
        return;
    }
    bool refused = false;
    const QString railed = VoiceAssistant::applyHonestyRail(spoken.text, &refused);
    if (refused) {
        logFormatted(LogLevel::Info, "ShipWatch tape: honesty rail refused \"{}\"", spoken.text.toStdString());
        tapeLane.hasLast = false;
        return;
    }
    governor[QStringLiteral("narrate")].lastMs = steadyMs();
    CalloutLog::instance()->record(QStringLiteral("watch"), focusSymbol, focusPrice.value_or(spoken.event.price),
                                   railed);
    logFormatted(LogLevel::Info, "ShipWatch tape: {} \"{}\"", focusSymbol.toStdString(), railed.toStdString());
    squawk().announceShipWatch(QStringLiteral("tape"), focusSymbol, railed, SquawkEngine::P2);
}

bool ShipWatch::tapeLineSpeakable(const QString& line, QString* reason, ConcatTtsVoice* voice) {
    if (!voice)
        voice = qobject_cast<ConcatTtsVoice*>(SquawkEngine::instance()->voice());
    return speakableWith(line, reason, voice);
}

bool ShipWatch::speakableWith(const QString& line, QString* reason, ConcatTtsVoice* voice) {
    if (!voice) {
        if (currentLocale() == QLatin1String("en"))
            return true;
        if (reason)
            *reason = QStringLiteral("no branded voice on a non-English desk");
        return false;
    }
    QString uncovered;
    const bool ok = voice->resolveLineBranded(SquawkEngine::translateLineForDesk(line), nullptr, &uncovered);
    if (!ok && reason)
        *reason = QStringLiteral("no %1 clip for \"%2\"").arg(currentLocale(), uncovered);
    return ok;
}

} // namespace quorvane
