// The feed-status words; see FeedStatus.h.
#include "panels/kit/FeedStatus.h"

#include <QByteArray>
#include <QByteArrayView>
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

namespace {

bool changesText(QChar c) { return breaksLine(c) || turnsDirection(c); }

// Flattens the texts under value in place; says whether any changed, so an array or an object
// is written back (and so copied) only when a text inside it was.
bool flatten(QJsonValue& value) {
    if (value.isString()) {
        const QString sent = value.toString();
        if (std::none_of(sent.cbegin(), sent.cend(), changesText))
            return false;
        QString text;
        text.reserve(sent.size());
        for (const QChar c : sent)
            if (breaksLine(c))
                text += QLatin1Char(' ');
            else if (!turnsDirection(c))
                text += c;
        value = text.simplified();
        return true;
    }
    if (value.isArray()) {
        QJsonArray list = value.toArray();
        bool changed = false;
        for (qsizetype i = 0; i < list.size(); ++i) {
            QJsonValue item = list.at(i);
            if (flatten(item)) {
                list.replace(i, item);
                changed = true;
            }
        }
        if (changed)
            value = list;
        return changed;
    }
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        bool changed = false;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            QJsonValue item = it.value();
            if (flatten(item)) {
                object.insert(it.key(), item);
                changed = true;
            }
        }
        if (changed)
            value = object;
        return changed;
    }
    return false;
}

} // namespace

QJsonValue oneLineTexts(const QJsonValue& value) {
    QJsonValue shown = value;
    flatten(shown);
    return shown;
}

bool mayBreakLines(const QByteArray& body) {
    // Reads the bytes for exactly the characters oneLineTexts changes: escaped ("\n", "\u0085",
    // "\u202E" in either case) or sent raw in UTF-8 (DEL, a C1 control, a separator, a direction
    // control). An escaped accent ("Nestl\u00e9") is no such character: taking it for one would
    // read, rewrite and read again every reply naming a European company.
    const auto* bytes = reinterpret_cast<const uchar*>(body.constData());
    const qsizetype size = body.size();
    for (qsizetype i = 0; i < size; ++i) {
        const uchar b = bytes[i];
        if (b == '\\' && i + 1 < size) {
            const char next = char(bytes[++i]); // an escaped backslash ("\\n") is no line break
            if (next == 'n' || next == 'r' || next == 't' || next == 'b' || next == 'f')
                return true;
            if (next == 'u' && i + 4 < size) {
                // A reply Qt reads holds four hex digits here; a stray one costs a second reading.
                bool hex = false;
                const ushort unit = QByteArrayView(body).sliced(i + 1, 4).toUShort(&hex, 16);
                if (hex && changesText(QChar(unit)))
                    return true;
            }
        } else if (b == 0x7f) {
            return true;
        } else if (b == 0xc2 && i + 1 < size && bytes[i + 1] >= 0x80 && bytes[i + 1] <= 0x9f) {
            return true; // U+0080..U+009F
        } else if (b == 0xe2 && i + 2 < size) {
            const uchar second = bytes[i + 1];
            const uchar third = bytes[i + 2];
            if ((second == 0x80 && third >= 0xa8 && third <= 0xae) || (second == 0x81 && third >= 0xa6 && third <= 0xa9))
                return true; // U+2028..U+202E, U+2066..U+2069
        }
    }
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

void FeedState::replied(bool hasRows) {
    status = replyStatus(hasRows);
    lastOk = OwnStamp::now();
    lastError.clear();
}

void FeedState::failed(const QString& error, bool holdingRows, Separator separator) {
    lastError = error;
    status = failureStatus(holdingRows, error, separator);
}

bool FeedState::live() const { return status == QLatin1String("LIVE"); }

dense::StatusText FeedState::header(bool hasRows) const {
    if (!hasRows)
        return {status, kTextMuted};
    return dense::freshnessStatus(lastOk, live(), lastError);
}

QString FeedState::emptyNote(const QString& waitingNote) const { return offline() ? status : waitingNote; }

} // namespace quorvane::feed
