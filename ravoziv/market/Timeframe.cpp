// Timeframe token helpers; see Timeframe.h.
#include "market/Timeframe.h"

#include <array>

namespace quorvane {
namespace {

// Reads timeframe tokens as minutes or seconds, and maps them to a standard spelling or a spoken
// label. timeframeMinutes is the parser the custom and bucket helpers fall back on; it gives 0 for
// what it cannot read, while the two text mappings hand an unknown token back unchanged.
struct SpokenLabel {
    const char* token;
    const char* label;
};

constexpr std::array<SpokenLabel, 8> kSpokenLabels{{
    {"1m", "1 minute"},
    {"5m", "5 minute"},
    {"15m", "15 minute"},
    {"30m", "30 minute"},
    {"1h", "hourly"},
    {"4h", "4 hour"},
    {"1D", "daily"},
    {"1W", "weekly"},
}};

constexpr std::array<const char*, 11> kCanonicalTokens{"VOL", "1m", "3m", "5m", "15m", "30m",
                                                       "1h",  "4h", "1D", "1W", "1MN"};

// 3m is absent, so customTimeframeMinutes reports it as 3.
constexpr std::array<const char*, 6> kStandardMinuteTokens{"1m", "5m", "15m", "30m", "1h", "4h"};

} // namespace

// Takes a lower-case m or h and yields 1 to 1440: "90m" gives 90, "24h" 1440, "1500m" and "1D" 0.
int timeframeMinutes(const QString& tf) {
    if (tf.size() < 2)
        return 0;
    const QChar unit = tf.back();
    if (unit != u'm' && unit != u'h')
        return 0;
    bool ok = false;
    const int n = tf.left(tf.size() - 1).toInt(&ok, 10);
    if (!ok || n <= 0)
        return 0;
    if (unit == u'h' && n > 24)
        return 0; // also keeps n * 60 from overflowing
    const int minutes = unit == u'm' ? n : n * 60;
    return minutes <= 1440 ? minutes : 0;
}

// Compares text, not duration: "1h" gives 0 but "60m" gives 60.
int customTimeframeMinutes(const QString& tf) {
    for (const char* standard : kStandardMinuteTokens) {
        if (tf.compare(QLatin1String(standard), Qt::CaseInsensitive) == 0)
            return 0;
    }
    return timeframeMinutes(tf);
}

// 120 becomes "120m"; 1440 becomes "1D", which timeframeMinutes does not read back.
QString minuteTimeframeToken(int minutes) {
    switch (minutes) {
    case 1440:
        return QStringLiteral("1D");
    case 240:
        return QStringLiteral("4h");
    case 60:
        return QStringLiteral("1h");
    default:
        return QStringLiteral("%1m").arg(minutes);
    }
}

int64_t timeframeBucketSeconds(const QString& tf) {
    if (tf.compare(QLatin1String("1D"), Qt::CaseInsensitive) == 0)
        return 86400;
    if (tf.compare(QLatin1String("1W"), Qt::CaseInsensitive) == 0)
        return 604800;
    // A month counts as 30 days.
    if (tf.compare(QLatin1String("1MN"), Qt::CaseInsensitive) == 0)
        return 2592000;
    return int64_t(timeframeMinutes(tf)) * 60;
}

QString canonicalTimeframe(const QString& tf) {
    for (const char* token : kCanonicalTokens) {
        if (tf.compare(QLatin1String(token), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(token);
    }
    return tf;
}

// Case matters here: "1d" comes back as it is, "1D" gives "daily".
QString spokenTimeframeLabel(const QString& tf) {
    for (const SpokenLabel& entry : kSpokenLabels) {
        if (tf == QLatin1String(entry.token))
            return QString::fromLatin1(entry.label);
    }
    return tf;
}

} // namespace quorvane
