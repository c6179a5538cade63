// See PlaybookDraft.h.
#include "journal/playbook/PlaybookDraft.h"

#include "core/Translation.h"
#include "shell/StoredTextAside.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace quorvane {

namespace {

// Stores one unsaved playbook as compact JSON text under a single settings key, with the id and
// save time of the snapshot it was edited from. Reading and writing share one readability test:
// reading uses it to fill the caller's draft, and writing uses it to decide whether the text about
// to be replaced must first be put aside. A new draft therefore goes in only after the old text
// has been judged.
const QString kDraftKey = QStringLiteral("playbook/unsavedDraft");

// Parses into a local draft and moves it out at the end, so a failure leaves the caller's value as
// it was. A null out asks only whether the text is readable.
bool draftReadable(const QByteArray& text, PlaybookDraft* out) {
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    const QJsonObject o = doc.object();
    PlaybookDraft draft;
    if (!doc.isObject() || !PlaybookModel::fromJson(o.value(QLatin1String("playbook")).toObject(), &draft.model))
        return false;
    draft.snapshotId = o.value(QLatin1String("snapshotId")).toInteger(-1);
    draft.snapshotUpdatedMs = o.value(QLatin1String("snapshotUpdatedMs")).toInteger(0);
    if (out)
        *out = std::move(draft);
    return true;
}

// Unsaved edits this build cannot read are the trader's work all the same: they are kept aside
// before anything replaces them. False when they could not be kept (they stay where they are).
bool keepUnreadableDraftAside(QSettings& settings) {
    const QByteArray stored = settings.value(kDraftKey).toString().toUtf8();
    return keepUnreadableBeforeWritingOver(QStringLiteral("playbook-draft"), tr_("Playbook Tree"), stored,
                                           draftReadable(stored, nullptr));
}

} // namespace

bool readPlaybookDraft(PlaybookDraft* out) {
    QSettings settings;
    if (!settings.contains(kDraftKey))
        return false;
    if (draftReadable(settings.value(kDraftKey).toString().toUtf8(), out))
        return true;
    // The key goes only once its text has been kept elsewhere; otherwise it stays for the next
    // read to try again.
    if (keepUnreadableDraftAside(settings))
        settings.remove(kDraftKey);
    return false;
}

void writePlaybookDraft(const PlaybookDraft& draft) {
    const QJsonObject o{{QStringLiteral("snapshotId"), draft.snapshotId},
                        {QStringLiteral("snapshotUpdatedMs"), draft.snapshotUpdatedMs},
                        {QStringLiteral("playbook"), draft.model.toJson()}};
    QSettings settings;
    // When the old text could not be kept aside, it wins: the new draft is not written.
    if (keepUnreadableDraftAside(settings))
        settings.setValue(kDraftKey, QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

void dropPlaybookDraft() {
    QSettings settings;
    if (settings.contains(kDraftKey))
        settings.remove(kDraftKey);
}

} // namespace quorvane
