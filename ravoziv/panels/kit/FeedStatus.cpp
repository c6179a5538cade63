// The feed-status words; see FeedStatus.h.
#include "panels/kit/FeedStatus.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Theme.h"
#include "core/Translation.h"
#include "data/PanelDataFetcher.h"

namespace quorvane::feed {

namespace {

const QString& emDashSeparator() {
    static const QString s = QStringLiteral(" \u2014 ");
    return s;
}
const QString& hyphenSeparator() {
    static const QString s = QStringLiteral(" - ");
    return s;
}

} // namespace

QString connectingText(bool asciiDots) {
    return asciiDots ? QStringLiteral("Connecting...") : QStringLiteral("Connecting\u2026");
}

QString replyStatus(bool hasRows) { return hasRows ? QStringLiteral("LIVE") : QStringLiteral("NO DATA"); }

QString failureWord(bool holdingRows) { return holdingRows ? QStringLiteral("STALE") : QStringLiteral("OFFLINE"); }

QString failureStatus(bool holdingRows, const QString& error, Separator separator) {
    return failureWord(holdingRows) + (separator == Separator::EmDash ? emDashSeparator() : hyphenSeparator()) + error;
}

QString failureTextOf(const QString& status) {
    if (!isFailure(status))
        return {};
    qsizetype at = status.indexOf(emDashSeparator());
    qsizetype hyphen = status.indexOf(hyphenSeparator());
    if (at < 0 || (hyphen >= 0 && hyphen < at))
        at = hyphen;
    return at < 0 ? QString() : status.mid(at + 3);
}

bool isOffline(const QString& status) { return status.startsWith(QLatin1String("OFFLINE")); }

QString shownFailure(const QString& status) {
    if (!isFailure(status))
        return trShown(status);
    const QString word = isOffline(status) ? QStringLiteral("OFFLINE") : QStringLiteral("STALE");
    const QString text = failureTextOf(status);
    if (text.isEmpty())
        return tr_(word) + status.mid(word.size());
    const QString separator = status.mid(word.size(), status.size() - word.size() - text.size());
    return tr_(word) + separator + trShown(text);
}

QString emptyNote(const QString& status, const char* waitingEnglish) {
    return isOffline(status) ? shownFailure(status) : tr_(waitingEnglish);
}

bool isFailure(const QString& status) {
    return status.startsWith(QLatin1String("OFFLINE")) || status.startsWith(QLatin1String("STALE"));
}

namespace {

bool breaksLine(QChar c) {
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// The embeddings, overrides and isolates of bidirectional text (U+202A..U+202E, U+2066..U+2069):
// sent in a headline they turn its letters round ("approved" read "devorppa") or carry the
// direction past the text. Right-to-left words need none of them; the marks (U+200E, U+200F)
// only lean a neutral character and stay.
bool turnsDirection(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

} // namespace

QJsonValue oneLineTexts(const QJsonValue& value) {
    if (value.isString()) {
        const QString sent = value.toString();
        const auto changes = [](QChar c) { return breaksLine(c) || turnsDirection(c); };
        if (std::none_of(sent.cbegin(), sent.cend(), changes))
            return value;
        QString text;
        text.reserve(sent.size());
        for (const QChar c : sent)
            if (breaksLine(c))
                text += QLatin1Char(' ');
            else if (!turnsDirection(c))
                text += c;
        return text.simplified();
    }
    if (value.isArray()) {
        QJsonArray list = value.toArray();
        for (auto it = list.begin(); it != list.end(); ++it)
            *it = oneLineTexts(*it);
        return list;
    }
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = oneLineTexts(it.value());
        return object;
    }
    return value;
}

bool mayBreakLines(const QByteArray& body) {
    // JSON writes the controls escaped (a backslash and "n", or "u0007"), the separators and the
    // direction controls raw or escaped; a false alarm only costs a second reading.
    for (const char* mark :
         {"\\n", "\\r", "\\t", "\\b", "\\f", "\\u00", "\\u202", "\\u206", "\xe2\x80\xa8", "\xe2\x80\xa9",
          "\xe2\x80\xaa", "\xe2\x80\xab", "\xe2\x80\xac", "\xe2\x80\xad", "\xe2\x80\xae", "\xe2\x81\xa6",
          "\xe2\x81\xa7", "\xe2\x81\xa8", "\xe2\x81\xa9", "\x7f"})
        if (body.contains(mark))
            return true;
    return false;
}

QString badJsonText() { return QStringLiteral("bad json"); }

double figureOrGap(const QJsonValue& value) {
    return value.isDouble() ? value.toDouble() : std::numeric_limits<double>::quiet_NaN();
}

int64_t epochMsOf(const QJsonValue& value) {
    const double ms = value.toDouble();
    return std::fabs(ms) < 9.2e18 ? int64_t(std::trunc(ms)) : 0;
}

std::optional<QJsonObject> replyObject(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument doc = PanelDataFetcher::replyDocument(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

void fetchWhenVisible(const QWidget& panel, PanelDataFetcher& fetcher, const QString& path, int timeoutMs) {
    if (panel.isVisible())
        fetcher.fetch(path, timeoutMs);
}

void FeedState::replied(bool hasRows, int64_t nowMs) {
    status = replyStatus(hasRows);
    lastOkMs = nowMs;
    lastError.clear();
}

void FeedState::failed(const QString& error, bool holdingRows, Separator separator) {
    lastError = error;
    status = failureStatus(holdingRows, error, separator);
}

bool FeedState::live() const { return status == QLatin1String("LIVE"); }

dense::StatusText FeedState::header(bool hasRows, int64_t nowMs) const {
    if (!hasRows)
        return {status, kTextMuted};
    return dense::freshnessStatus(lastOkMs, live(), lastError, nowMs);
}

QString FeedState::emptyNote(const QString& waitingNote) const { return offline() ? status : waitingNote; }

} // namespace quorvane::feed
