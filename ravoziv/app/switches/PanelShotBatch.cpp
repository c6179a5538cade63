// The batch file and the framing lines of the panel screenshot; see PanelShotBatch.h.
#include "app/switches/PanelShotBatch.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

namespace quorvane::switches {

namespace {

// What a single shot reads per panel. The terminal's addresses, language, theme, token, home
// and fixtures are read when it starts, so a batch shares them; a fixture (QUORVANE_PANELSHOT_JSON)
// takes the terminal off the net, the whole window and the welcome chooser are shots of the
// window itself: none of those can be one shot's alone.
const char* const kPerShotVariables[] = {
    "QUORVANE_PANELSHOT",
    "QUORVANE_PANELSHOT_ADD",
    "QUORVANE_PANELSHOT_SIZE",
    "QUORVANE_PANELSHOT_SYMBOL",
    "QUORVANE_PANELSHOT_NO_BARS",
    "QUORVANE_PANELSHOT_BARS",
    "QUORVANE_PANELSHOT_MOUSE",
    "QUORVANE_PANELSHOT_SETTLE_MS",
    "QUORVANE_PANELSHOT_FETCH_WAIT_MS",
    "QUORVANE_PANELSHOT_FRAMES",
    "QUORVANE_PANELSHOT_FRAME_MS",
    "QUORVANE_PANELSHOT_TEXTS",
    "QUORVANE_PANELSHOT_PLACES",
    "QUORVANE_PANELSHOT_CHART_GEX",
    "QUORVANE_PANELSHOT_CHART_JUMP_DATE",
    "QUORVANE_PANELSHOT_CHART_WINDOW_MS",
    "QUORVANE_PANELSHOT_CHART_BARS",
    "QUORVANE_PANELSHOT_CHART_CROSSHAIR_MS",
    "QUORVANE_PANELSHOT_CHART_LINES",
};

// Built once and shared by later calls. The exit group is optional here, so begin and end lines
// both match, and parsePanelShotBatchMark checks that the group fits the word. The key is one run
// of non-space characters, so a key with a space in it yields no mark.
const QRegularExpression& markPattern() {
    static const QRegularExpression pattern(
        QStringLiteral("^panelshot: shot (\\d+)/(\\d+) (begin|end) (\\S+)(?: exit=(-?\\d+))?$"));
    return pattern;
}

} // namespace

bool panelShotPerShotVariable(const QString& name) {
    for (const char* known : kPerShotVariables)
        if (name == QLatin1String(known))
            return true;
    return false;
}

// Nothing is escaped, so a key or value must hold no tab or newline: parsePanelShotBatch splits on
// both.
QString panelShotBatchText(const QList<PanelShotBatchLine>& lines) {
    QString text;
    for (const PanelShotBatchLine& line : lines) {
        QStringList fields{line.key};
        for (const auto& [name, value] : line.options)
            fields.append(name + QLatin1Char('=') + value);
        text += fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

QList<PanelShotBatchLine> parsePanelShotBatch(const QString& text, QString* error) {
    QList<PanelShotBatchLine> lines;
    int number = 0;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        // Counted before blank and comment lines are skipped, so an error gives the line's number
        // in the file.
        ++number;
        const QString trimmed = raw.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        // Split from the raw line, not the trimmed one, so spaces at the end of the last value
        // survive.
        const QStringList fields = raw.split(QLatin1Char('\t'));
        PanelShotBatchLine line;
        line.key = fields.first().trimmed();
        // One bad line refuses the whole batch: the shots already parsed are dropped and an empty
        // list goes back.
        const auto refuse = [&](const QString& why) {
            if (error)
                *error = QStringLiteral("line %1: %2").arg(number).arg(why);
            return QList<PanelShotBatchLine>();
        };
        // An equals sign in the first field means the line starts with an option and its key was
        // left out.
        if (line.key.isEmpty() || line.key.contains(QLatin1Char('=')))
            return refuse(QStringLiteral("no panel key before the options"));
        for (qsizetype i = 1; i < fields.size(); ++i) {
            const QString field = fields[i];
            // Doubled or trailing tabs leave blank fields, which are passed over.
            if (field.trimmed().isEmpty())
                continue;
            // The first equals sign divides the field, so "NAME=a=b" gives the value "a=b". At
            // position 0 the name would be empty, which is refused as well.
            const qsizetype equals = field.indexOf(QLatin1Char('='));
            if (equals <= 0)
                return refuse(QStringLiteral("'%1' is not NAME=value").arg(field));
            const QString name = field.left(equals).trimmed();
            if (!panelShotPerShotVariable(name))
                return refuse(QStringLiteral("%1 holds for the whole terminal, not for one shot").arg(name));
            // The value is kept as written while the name was trimmed. A name given twice is
            // stored twice, and psLineLookup returns the first.
            line.options.append({name, field.mid(equals + 1)});
        }
        lines.append(line);
    }
    // Cleared on success, so an empty list with an empty error means a batch without shots, not a
    // refused one.
    if (error)
        error->clear();
    return lines;
}

// The repeat counts from 1: the first shot of "chart" gives chart.png, the second chart-2.png.
QString panelShotBatchPicture(const QString& folder, const QString& key, int repeat) {
    const QString name = repeat <= 1 ? key : QStringLiteral("%1-%2").arg(key).arg(repeat);
    return QDir(folder).filePath(name + QStringLiteral(".png"));
}

QString panelShotBatchBegin(int index, int count, const QString& key) {
    return QStringLiteral("panelshot: shot %1/%2 begin %3").arg(index).arg(count).arg(key);
}

QString panelShotBatchEnd(int index, int count, const QString& key, int exitCode) {
    return QStringLiteral("panelshot: shot %1/%2 end %3 exit=%4").arg(index).arg(count).arg(key).arg(exitCode);
}

// Expects one entry per failed shot, repeated keys included, since the passes are the count less
// the list's size: 5 shots with a and b failed read "batch of 5: 3 OK, 2 failed: a b".
QString panelShotBatchSummary(int count, const QStringList& failedKeys) {
    QString line = QStringLiteral("panelshot: batch of %1: %2 OK, %3 failed")
                       .arg(count)
                       .arg(count - failedKeys.size())
                       .arg(failedKeys.size());
    if (!failedKeys.isEmpty())
        line += QStringLiteral(": ") + failedKeys.join(QLatin1Char(' '));
    return line;
}

std::optional<PanelShotBatchMark> parsePanelShotBatchMark(const QString& line) {
    const QRegularExpressionMatch match = markPattern().match(line.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    PanelShotBatchMark mark;
    mark.index = match.captured(1).toInt();
    mark.count = match.captured(2).toInt();
    mark.begin = match.captured(3) == QLatin1String("begin");
    mark.key = match.captured(4);
    // Equal sides mean a begin line with an exit code or an end line without one; neither is a
    // mark.
    if (mark.begin == match.hasCaptured(5))
        return std::nullopt;
    mark.exitCode = mark.begin ? 0 : match.captured(5).toInt();
    return mark;
}

} // namespace quorvane::switches
