// Saved playbooks ("snapshots") in the table `playbook` of the journal's file: one row per
// snapshot, overwritten in place by a save, a new row for a save as. Trades link to a row id
// and a node id, so a row id is never handed out twice, not even after the newest row is
// deleted. Every operation takes the journal it works on; none given is the process journal.
#pragma once

#include <QList>
#include <QString>

class QSqlDatabase;

namespace quorvane {

class JournalDb;

struct PlaybookSnapshot {
    qint64 id = -1;
    QString name;
    qint64 updatedMs = 0;
};

class PlaybookStore {
public:
    static bool available(JournalDb* journal = nullptr);
    // Newest first; on equal times the higher id first.
    static QList<PlaybookSnapshot> snapshots(JournalDb* journal = nullptr);
    // The id of the row written, or -1. An id of 0 or less, or one whose row is gone, makes a
    // new row.
    static qint64 save(qint64 id, const QString& name, const QString& json, JournalDb* journal = nullptr);
    // False, and the outputs untouched, when no row has the id.
    static bool load(qint64 id, QString* name, QString* json, JournalDb* journal = nullptr);
    // True once the statement ran, also for an id that never existed.
    static bool remove(qint64 id, JournalDb* journal = nullptr);
};

} // namespace quorvane
