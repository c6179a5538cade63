// Failure texts and field decoding shared by the engine result handles.
#include "engine_bridge/EngineResult.h"

#include "quorvane_engine.h"

#include <cmath>
#include <cstring>

namespace quorvane {

// Builds the refusals and does the input checks and field copies that the result handles share: a
// check throws before the engine is called, while a null result is turned into an error with the
// engine's own last text.
EngineError engineInputError(const char* where, const QString& reason) {
    return EngineError(QUORVANE_INTERNAL_ERROR, QStringLiteral("%1: %2").arg(QLatin1String(where), reason));
}

EngineError engineResultError(const char* where) {
    const char* t = quorvane_last_error_message();
    // Both places are filled in one pass, so a percent sign in the engine's text is not taken for
    // a marker. A null text leaves only "<where>: ".
    return EngineError(QUORVANE_INTERNAL_ERROR,
                       QStringLiteral("%1: %2").arg(QLatin1String(where), t ? QString::fromUtf8(t) : QString()));
}

void requireTickSize(const char* where, double tickSize) {
    // Written as a negated comparison because NaN fails every comparison, so it is refused here;
    // only positive infinity reaches the next check.
    if (!(tickSize > 0))
        throw engineInputError(where, QStringLiteral("tickSize must be > 0"));
    if (!std::isfinite(tickSize))
        throw engineInputError(where, QStringLiteral("tickSize must be finite"));
}

QByteArray requireSymbol(const char* where, const QString& symbol) {
    QByteArray utf8 = symbol.toUtf8();
    if (utf8.isEmpty())
        throw engineInputError(where, QStringLiteral("empty symbol"));
    return utf8;
}

void requireJson(const char* where, const QByteArray& json, const char* what) {
    if (json.isEmpty())
        throw engineInputError(where, QStringLiteral("empty %1 JSON").arg(QLatin1String(what)));
}

QString fixedText(const char* field, int width) {
    if (!field || width <= 0)
        return QString();
    // A text that fills its field has no NUL, so the search stops at width: with width 8, "ES"
    // gives n = 2 and eight full characters give 8.
    const void* nul = std::memchr(field, 0, std::size_t(width));
    const int n = nul ? int(static_cast<const char*>(nul) - field) : width;
    return QString::fromUtf8(field, n);
}

QByteArray engineBytes(const void* data, std::size_t length) {
    if (!data || length == 0)
        return QByteArray();
    return QByteArray(static_cast<const char*>(data), qsizetype(length));
}

} // namespace quorvane
