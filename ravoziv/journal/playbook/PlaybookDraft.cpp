// See PlaybookDraft.h.
#include "journal/playbook/PlaybookDraft.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace quorvane {

namespace {

const QString kDraftKey = QStringLiteral("playbook/unsavedDraft");

} // namespace

bool readPlaybookDraft(PlaybookDraft* out) {
    QSettings settings;
    if (!settings.contains(kDraftKey))
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(settings.value(kDraftKey).toString().toUtf8());
    const QJsonObject o = doc.object();
    PlaybookDraft draft;
    if (!doc.isObject() || !PlaybookModel::fromJson(o.value(QLatin1String("playbook")).toObject(), &draft.model)) {
        settings.remove(kDraftKey);
        return false;
    }
    draft.snapshotId = o.value(QLatin1String("snapshotId")).toInteger(-1);
    draft.snapshotUpdatedMs = o.value(QLatin1String("snapshotUpdatedMs")).toInteger(0);
    *out = std::move(draft);
    return true;
}

void writePlaybookDraft(const PlaybookDraft& draft) {
    const QJsonObject o{{QStringLiteral("snapshotId"), draft.snapshotId},
                        {QStringLiteral("snapshotUpdatedMs"), draft.snapshotUpdatedMs},
                        {QStringLiteral("playbook"), draft.model.toJson()}};
    QSettings().setValue(kDraftKey, QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

void dropPlaybookDraft() {
    QSettings settings;
    if (settings.contains(kDraftKey))
        settings.remove(kDraftKey);
}

} // namespace quorvane
