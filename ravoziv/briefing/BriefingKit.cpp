// The briefing panels' shared rules; see BriefingKit.h.
#include "briefing/BriefingKit.h"

#include "panels/kit/FeedStatus.h"

#include <QJsonValue>
#include <QUrl>
#include <QtGlobal>

namespace quorvane::briefing {

// Turns service replies into a usable object or a failure text, and puts symbols and report times
// into the panels' forms. replyWithList builds on replyOrFailure, so a reply is checked in order:
// JSON object, no error key, then the list. On success *failure stays untouched.
QString pathValue(const QString& symbol) { return QString::fromLatin1(QUrl::toPercentEncoding(symbol)); }

bool screenshotRun() {
    return !qEnvironmentVariableIsEmpty("QUORVANE_PANELSHOT") || !qEnvironmentVariableIsEmpty("QUORVANE_PRESETWS");
}

std::optional<QJsonObject> replyOrFailure(const QByteArray& body, QString* failure) {
    std::optional<QJsonObject> root = feed::replyObject(body);
    if (!root) {
        *failure = feed::badJsonText();
        return std::nullopt;
    }
    // The key's presence alone fails the reply: an error of null, a number or an empty string
    // still gives "service error".
    if (root->contains(QLatin1String("error"))) {
        const QJsonValue e = root->value(QLatin1String("error"));
        *failure = e.isString() && !e.toString().isEmpty() ? e.toString() : QStringLiteral("service error");
        return std::nullopt;
    }
    return root;
}

std::optional<QJsonObject> replyWithList(const QByteArray& body, const QString& key, QString* failure) {
    std::optional<QJsonObject> root = replyOrFailure(body, failure);
    // An earlier failure skips this check and keeps its own text; an empty list passes.
    if (root && !root->value(key).isArray()) {
        *failure = feed::badJsonText();
        return std::nullopt;
    }
    return root;
}

QString reportSlot(const QString& timeOfDay, const QString& otherwise) {
    if (timeOfDay == QLatin1String("BEFOREOPEN"))
        return QStringLiteral("BMO");
    if (timeOfDay == QLatin1String("AFTERCLOSE"))
        return QStringLiteral("AMC");
    if (timeOfDay == QLatin1String("DURINGDAY"))
        return QStringLiteral("DAY");
    // Matching is exact, so "beforeopen" or an empty time ends here too.
    return otherwise;
}

} // namespace quorvane::briefing
