// The playbook editor's unsaved work, kept in the settings while the trader edits, so that a
// quit (or a crash) with changes not yet saved brings them back at the next start instead of
// dropping them. The draft names the snapshot it was edited from and that row's save time: it
// is saved over that row only while the row is still the one it started from.
#pragma once

#include "journal/playbook/PlaybookModel.h"

namespace quorvane {

struct PlaybookDraft {
    PlaybookModel model;
    qint64 snapshotId = -1;       // the snapshot the edits started from; -1 for none
    qint64 snapshotUpdatedMs = 0; // that row's save time when the edits started
};

// False when there is no draft or it cannot be read (an unreadable one is kept aside, then
// dropped; the trader is told where).
bool readPlaybookDraft(PlaybookDraft* out);
void writePlaybookDraft(const PlaybookDraft& draft);
void dropPlaybookDraft();

} // namespace quorvane
