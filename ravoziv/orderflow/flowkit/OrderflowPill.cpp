// The data-truth pill and the small colour and decimal helpers of the order-flow windows.
#include "orderflow/flowkit/OrderflowPill.h"

#include "core/Theme.h"
#include "market/SteadyClock.h"
#include "core/Translation.h"
#include "data/SnapshotStore.h"
#include "market/SessionClock.h"

#include <QDateTime>
#include <QTimeZone>
#include <QWidget>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quorvane {
namespace {

// Works out whether the profile on screen is current and turns that into a short text and a packed
// colour. The plain pill call reads both clocks and hands them to the variant that takes the
// moment, which weighs the window's poll state against the store's feed flags. The change check
// goes through the same call, so what makes a window repaint and what it then paints follow one
// set of rules. The remaining helpers pack palette colours, count price decimals and tie the
// store's gap signal to a window's message.
constexpr uint32_t kPillOrange = 0xFFFF6B35;
constexpr uint32_t kPillRed = 0xFFFF4D6E;
// The limit itself still counts as fresh: a poll 30000 ms old passes, one 30001 ms old is stale.
constexpr qint64 kPillStaleMs = 30000;

void pillWrite(const QString& text, char* buffer, unsigned long size) {
    // Without room for the terminator nothing can be written; a size of 0 would also make the
    // length below -1.
    if (!buffer || size == 0)
        return;
    const QByteArray utf8 = text.toUtf8();
    // Never cut inside a UTF-8 sequence: a translated text may not fit the buffer.
    qsizetype n = std::min<qsizetype>(utf8.size(), static_cast<qsizetype>(size) - 1);
    // The test n < size skips a text that fits whole. "aé" is three bytes: with a buffer of 3, n
    // starts at 2 on the second byte of é, steps back to 1, and only "a" is copied.
    while (n > 0 && n < utf8.size() && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(buffer, utf8.constData(), static_cast<size_t>(n));
    buffer[n] = '\0';
}

uint32_t skFromQColor(const QColor& c, int alpha) {
    // An alpha above 255 would lose its high bits in the shift: 300 would come out as 0x2C instead
    // of opaque. The colour's own alpha is ignored.
    const uint32_t a = static_cast<uint32_t>(std::clamp(alpha, 0, 255));
    return a << 24 | static_cast<uint32_t>(c.red()) << 16 | static_cast<uint32_t>(c.green()) << 8 |
           static_cast<uint32_t>(c.blue());
}

} // namespace

bool orderflowDataTruthPillAt(qint64 nowMs, qint64 steadyNowMs, const QString& symbol, bool hasData,
                              bool livePollEnabled, qint64 lastPollMs, bool pollFailed, char* buffer,
                              unsigned long bufferSize, uint32_t* colour) {
    bool delayed = false;
    int delaySeconds = 0;
    bool stale = false;
    SnapshotStore::instance().chartFeedMeta(symbol, QStringLiteral("tpo"), &delayed, &delaySeconds, &stale);
    uint32_t c = kPillOrange;
    bool shown = true;
    // The order sets the priority: missing data comes first, and staleness outranks a known delay,
    // so a delayed feed whose poll failed reads STALE.
    if (!hasData) {
        pillWrite(pollFailed ? tr_("STALE") : tr_("LOADING..."), buffer, bufferSize);
        c = pollFailed ? kPillRed : kPillOrange;
    } else if (pollFailed || (livePollEnabled && (lastPollMs < 1 || steadyNowMs - lastPollMs > kPillStaleMs)) || stale) {
        // A last poll below 1 means none yet. That and the age count only while live polling is
        // on; a failed poll or the store's stale flag counts either way.
        pillWrite(tr_("STALE"), buffer, bufferSize);
        // Quiet weekends are expected to be stale: orange then, red on a trading weekday.
        c = isStandardTimeWeekend(nowMs) ? kPillOrange : kPillRed;
    } else if (delayed) {
        // Whole minutes, rounded down but at least one: 900 s gives 15, 119 s gives 1, and 30 s
        // gives 1 rather than 0.
        const int minutes = std::max(1, delaySeconds / 60);
        pillWrite(tr_("%1 MIN DELAYED").arg(minutes), buffer, bufferSize);
    } else {
        shown = false;
        // Empties the buffer, so a caller that paints it regardless of the result does not repeat
        // the previous pill.
        pillWrite(QString(), buffer, bufferSize);
    }
    if (colour)
        *colour = c;
    return shown;
}

bool orderflowDataTruthPill(const QString& symbol, bool hasData, bool livePollEnabled, qint64 lastPollMs,
                            bool pollFailed, char* buffer, unsigned long bufferSize, uint32_t* colour) {
    return orderflowDataTruthPillAt(QDateTime::currentMSecsSinceEpoch(), steadyClockMs(), symbol, hasData,
                                    livePollEnabled, lastPollMs, pollFailed, buffer, bufferSize, colour);
}

bool orderflowPillChanged(const QString& symbol, bool hasData, bool livePollEnabled, qint64 lastPollMs, bool pollFailed,
                          QString& signature) {
    char text[40];
    uint32_t colour = 0;
    const bool shown =
        orderflowDataTruthPill(symbol, hasData, livePollEnabled, lastPollMs, pollFailed, text, sizeof text, &colour);
    // The colour is part of the signature, so a STALE pill that only turns from red to orange
    // still counts as a change.
    QString now = shown ? QStringLiteral("%1#%2").arg(QString::fromUtf8(text), QString::number(colour, 16)) : QString();
    if (now == signature)
        return false;
    signature = std::move(now);
    return true;
}

uint32_t skShort(int alpha) { return skFromQColor(kShort, alpha); }
uint32_t skLong(int alpha) { return skFromQColor(kLong, alpha); }

int orderflowPriceDecimals(double t) {
    // Written as a negation so that NaN takes this exit too, along with zero and negative ticks.
    if (!(t > 0))
        return 2;
    int d = 2;
    bool found = false;
    for (int k = 0; k <= 8; ++k) {
        const double scaled = t * std::pow(10.0, k);
        // The tolerance absorbs binary rounding in the scaled tick. For 0.25 the values 0.25 and
        // 2.5 fail and 25 passes, giving two decimals.
        if (std::fabs(scaled - std::round(scaled)) < 1e-9) {
            d = k;
            found = true;
            break;
        }
    }
    if (!found)
        d = 2;
    // A tick of 0.5 needs one decimal but is shown with two; 0.005 keeps its three and 5 keeps
    // none.
    if (t >= 0.01 && t < 1)
        d = std::max(d, 2);
    return d;
}

void followProfileHistoryGap(QWidget* window, const QString* symbol, QString* said, bool* dirty) {
    QObject::connect(&SnapshotStore::instance(), &SnapshotStore::historyMissing, window,
                     [window, symbol, said, dirty](const QString& of, const QString& timeframe, int gap,
                                                   const QString& detail) {
                         // The symbol is read through the pointer at each signal, so a symbol
                         // switch needs no new connection.
                         if (timeframe != QLatin1String("tpo") || of.compare(*symbol, Qt::CaseInsensitive) != 0)
                             return;
                         const QString text = SnapshotStore::historyGapText(gap, *symbol, detail);
                         if (text == *said)
                             return;
                         *said = text;
                         *dirty = true;
                         window->update();
                     });
}

} // namespace quorvane
