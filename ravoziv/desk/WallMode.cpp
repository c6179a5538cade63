// Wall mode records; see WallMode.h.
#include "desk/WallMode.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>

namespace quorvane {

namespace {

// Keeps the armed screens as one compact JSON array under this key. Loading skips what it cannot
// use and does not fail, and saving replaces the whole list, so a caller that changes one record
// loads, edits and saves them all. Matching a record to a live screen is left to
// wallResolveScreen.
const QString kScreensKey = QStringLiteral("wallMode/screens");

} // namespace

QJsonObject WallModeRecord::toJson() const {
    return QJsonObject{{QStringLiteral("version"), version}, {QStringLiteral("screen"), screen.toJson()}};
}

WallModeRecord WallModeRecord::fromJson(const QJsonObject& object) {
    WallModeRecord r;
    const QJsonValue v = object.value(QLatin1String("version"));
    // Only a whole number is a version; anything else is the first one.
    r.version = v.isDouble() && v.toDouble() == double(v.toInt()) ? v.toInt() : 1;
    r.screen = WallScreenRecord::fromJson(object.value(QLatin1String("screen")).toObject());
    return r;
}

QList<WallModeRecord> wallModeLoadArmed(QSettings& settings) {
    const QByteArray bytes = settings.value(kScreensKey).toByteArray();
    if (bytes.isEmpty())
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isArray())
        return {};
    QList<WallModeRecord> out;
    for (const QJsonValue& v : doc.array()) {
        // An item that is not an object reads as an empty one, whose version defaults to 1, so
        // only the isNull test can drop it.
        const WallModeRecord r = WallModeRecord::fromJson(v.toObject());
        if (r.version == 1 && !r.screen.isNull())
            out.append(r);
    }
    return out;
}

bool wallModeSaveArmed(QSettings& settings, const QList<WallModeRecord>& records) {
    QJsonArray array;
    for (const WallModeRecord& r : records)
        array.append(r.toJson());
    settings.setValue(kScreensKey, QJsonDocument(array).toJson(QJsonDocument::Compact));
    // setValue may only hold the list in memory; the sync makes the status below tell whether the
    // write worked.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

int wallModeResolveScreen(const WallModeRecord& record, const QList<WallScreenRecord>& screens) {
    if (record.screen.isNull())
        return -1;
    return wallResolveScreen(record.screen, screens);
}

} // namespace quorvane
