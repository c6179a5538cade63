// The command tool schema; see ToolSchema.h.
#include "voice/ToolSchema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "voice/VoiceCommands.h"

namespace quorvane {

QByteArray buildToolSchemaJson(const QStringList& symbols, const QList<QPair<QString, QString>>& timeframes,
                               bool includeTrade) {
    QJsonArray tools;
    for (const VoiceCommand& c : voicecommands::all()) {
        // A command without an id is left out, so each tool listed has an id it can be called by.
        if (c.id.isEmpty())
            continue;
        const bool trade = voicecommands::isTradeCommand(c.id, c.category);
        if (trade && !includeTrade)
            continue;
        QString display = c.title;
        // The text up to the first ": " goes, then everything from the first "(" left; "View:
        // Depth (live)" becomes "Depth " and trimmed() below drops the last space.
        if (const qsizetype colon = display.indexOf(QLatin1String(": ")); colon >= 0)
            display = display.mid(colon + 2);
        if (const qsizetype paren = display.indexOf(QLatin1Char('(')); paren >= 0)
            display = display.left(paren);
        // takesSymbol repeats this flag, while takesTimeframe also needs an id ending in
        // ".chartCanvas". The ending alone is not enough: a command that is no panel takes
        // neither.
        const bool panel = voicecommands::isPanelCommand(c.id);
        tools.append(
            QJsonObject{{QStringLiteral("id"), c.id},
                        {QStringLiteral("display"), display.trimmed()},
                        {QStringLiteral("category"), c.category},
                        {QStringLiteral("shortcut"), c.shortcut},
                        {QStringLiteral("isPanel"), panel},
                        {QStringLiteral("isTrade"), trade},
                        {QStringLiteral("takesSymbol"), panel},
                        {QStringLiteral("takesTimeframe"), panel && c.id.endsWith(QLatin1String(".chartCanvas"))}});
    }
    QJsonArray frames;
    for (const auto& [spoken, code] : timeframes)
        frames.append(QJsonObject{{QStringLiteral("spoken"), spoken}, {QStringLiteral("canonical"), code}});
    const QJsonObject doc{{QStringLiteral("version"), 1},
                          {QStringLiteral("tools"), tools},
                          {QStringLiteral("symbols"), QJsonArray::fromStringList(symbols)},
                          {QStringLiteral("timeframes"), frames}};
    // QJsonObject keeps its keys sorted, so the text lists symbols, timeframes, tools and version
    // in that order, whatever order they are written in above.
    return QJsonDocument(doc).toJson(QJsonDocument::Indented);
}

} // namespace quorvane
