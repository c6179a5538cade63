// Writing and reading chart theme files; see ChartThemeFile.h.
#include "chart/ChartThemeFile.h"

#include "core/Translation.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>
#include <cmath>

namespace quorvane {

QString chartThemeFileName(const ChartTheme& theme) {
    return theme.name.toLower().replace(QLatin1Char(' '), QLatin1Char('-')) + QStringLiteral(".quorvtheme");
}

QByteArray chartThemeFileBytes(const ChartTheme& theme) {
    QJsonObject o = theme.toJson();
    o.insert(QStringLiteral("kind"), QLatin1String(kChartThemeFileKind));
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

ChartThemeFileRead readChartThemeFile(const QByteArray& bytes) {
    ChartThemeFileRead out;
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError) {
        out.error = tr_("Not a chart-theme JSON file: %1").arg(parse.errorString());
        return out;
    }
    if (!doc.isObject()) {
        out.error = tr_("Not a chart-theme JSON file: %1").arg(tr_("top level is not an object"));
        return out;
    }
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("kind")).toString() != QLatin1String(kChartThemeFileKind) ||
        !o.value(QStringLiteral("kind")).isString()) {
        out.error = tr_("Missing/kind mismatch \u2014 expected quorvane.chart-theme");
        return out;
    }
    // Only a number is a schema; a text "2" is an old file's stray member and reads as 1.
    const QJsonValue schemaValue = o.value(QStringLiteral("schema"));
    int schema = 1;
    if (schemaValue.isDouble())
        schema = int(std::clamp(std::trunc(schemaValue.toDouble()), -1.0e9, 1.0e9));
    if (schema >= 2) {
        out.error = tr_("This theme uses schema %1 \u2014 made by a newer Quorvane. Update the terminal to "
                        "import it.")
                        .arg(schema);
        return out;
    }
    QString failedKey;
    std::optional<ChartTheme> theme = ChartTheme::fromJson(o, &failedKey);
    if (!theme) {
        // The member by name, and what it holds when that is a text (cut short: a file may hold
        // anything there), so the trader can find the line to mend.
        out.error = tr_("A color value failed to parse (expected #AARRGGBB)");
        const QJsonValue bad = o.value(failedKey);
        QString held = bad.toString();
        if (held.size() > 40)
            held = held.left(40) + QChar(0x2026);
        out.error += bad.isString() ? QStringLiteral(": \"%1\" is \"%2\"").arg(failedKey, held)
                                    : QStringLiteral(": \"%1\"").arg(failedKey);
        return out;
    }
    // A preset's id is a promise about every colour: a file that changed any of them is custom.
    const std::optional<ChartTheme> preset = ChartTheme::preset(theme->id);
    if (!preset || preset->signature() != theme->signature()) {
        theme->id = QStringLiteral("custom");
        if (theme->name.isEmpty())
            theme->name = QStringLiteral("Custom");
    }
    out.theme = std::move(theme);
    return out;
}

} // namespace quorvane
