// Drawing style presets in the settings; see DrawingStylePresets.h.
#include "levels/DrawingStylePresets.h"

#include "core/Translation.h"
#include "shell/StoredTextAside.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace quorvane::DrawingStylePresets {
namespace {

// Keeps named drawing styles as one JSON array in a text setting, and the name of the active style
// in a second setting. Nothing is cached: reading parses the stored text again, and saving a
// preset rewrites the whole array. The two settings are tied by name alone, compared without
// regard to case.
const QString kStylePresetsKey = QStringLiteral("chart/drawing_style_presets");
const QString kStyleActiveKey = QStringLiteral("chart/drawing_active_style");

} // namespace

QByteArray storedText() { return QSettings().value(kStylePresetsKey).toString().toUtf8(); }

QList<DrawingStylePreset> all() {
    QList<DrawingStylePreset> out;
    const QByteArray text = storedText();
    if (text.isEmpty())
        return out;
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (!doc.isArray())
        return out;
    for (const QJsonValue& v : doc.array()) {
        if (!v.isObject())
            continue;
        const QJsonObject o = v.toObject();
        DrawingStylePreset p;
        p.name = o.value(QStringLiteral("name")).toString();
        // An entry without a name could be neither selected nor replaced, since both go by name.
        // The other fields are optional and fall back to -1, 0 and 0.
        if (p.name.isEmpty())
            continue;
        p.colorIndex = o.value(QStringLiteral("colorIndex")).toInt(-1);
        p.lineWidth = o.value(QStringLiteral("lineWidth")).toInt(0);
        p.lineStyle = o.value(QStringLiteral("lineStyle")).toInt(0);
        out.append(p);
    }
    return out;
}

bool addOrReplace(const DrawingStylePreset& preset) {
    if (preset.name.trimmed().isEmpty())
        return false;
    // all() reads presets this build cannot read as none, and this write would go over them.
    const QByteArray stored = storedText();
    // The last argument is the same array test all() applies. On a false result the setting is
    // left as it was and the caller learns that nothing was saved.
    if (!keepUnreadableBeforeWritingOver(QStringLiteral("drawing-style-presets"), tr_("Save Style Preset"), stored,
                                         QJsonDocument::fromJson(stored).isArray()))
        return false;
    QList<DrawingStylePreset> list = all();
    bool replaced = false;
    for (DrawingStylePreset& p : list)
        if (p.name.compare(preset.name, Qt::CaseInsensitive) == 0) {
            // Replacing in place keeps the preset's position and takes over the new spelling:
            // saving "Bold" when "bold" is second leaves "Bold" second.
            p = preset;
            replaced = true;
            break;
        }
    if (!replaced)
        list.append(preset);
    QJsonArray arr;
    for (const DrawingStylePreset& p : list)
        arr.append(QJsonObject{{QStringLiteral("name"), p.name},
                               {QStringLiteral("colorIndex"), p.colorIndex},
                               {QStringLiteral("lineWidth"), p.lineWidth},
                               {QStringLiteral("lineStyle"), p.lineStyle}});
    QSettings().setValue(kStylePresetsKey, QString::fromUtf8(QJsonDocument(arr).toJson(QJsonDocument::Compact)));
    return true;
}

QString activeName() { return QSettings().value(kStyleActiveKey).toString(); }

void setActiveName(const QString& name) { QSettings().setValue(kStyleActiveKey, name); }

DrawingStylePreset active() {
    const QString name = activeName();
    // An empty name skips the parse altogether; a name that matches no preset ends in the same
    // default-constructed style. The range-for keeps the temporary list alive, and the match is
    // returned as a copy.
    if (!name.isEmpty())
        for (const DrawingStylePreset& p : all())
            if (p.name.compare(name, Qt::CaseInsensitive) == 0)
                return p;
    return DrawingStylePreset{};
}

} // namespace quorvane::DrawingStylePresets
