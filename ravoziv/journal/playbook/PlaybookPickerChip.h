// The trade editor's playbook chip: shows the setup a trade follows (the node's label and colour
// as they were when it was linked, so a renamed or deleted playbook does not rewrite history)
// and opens a picker of saved snapshots and their Decision and Outcome nodes. It only edits its
// own copy of the link and announces a change by signal; the editor stores it.
#pragma once

#include <QWidget>

class QDialog;

namespace quorvane {

class JournalDb;

class PlaybookPickerChip : public QWidget {
    Q_OBJECT
public:
    explicit PlaybookPickerChip(QWidget* parent = nullptr);

    // The journal whose snapshots the picker lists; null is the process journal.
    void setJournal(JournalDb* journal) { journal_ = journal; }

    QSize sizeHint() const override;
    void setLink(qint64 snapshotId, int nodeId, const QString& label, int colorIndex);
    void clearLink();

    bool isLinked() const { return snapshotId_ != -1 && nodeId_ != 0; }
    qint64 snapshotId() const { return snapshotId_; }
    int nodeId() const { return nodeId_; }
    QString label() const { return label_; }
    int colorIndex() const { return colorIndex_; }

    // The picker dialog, modal; what a left press on the enabled chip opens.
    void openPicker();

signals:
    void playbookChanged(qint64 snapshotId, int nodeId, const QString& label, int colorIndex);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    JournalDb* journal_ = nullptr;
    qint64 snapshotId_ = -1;
    int nodeId_ = 0;
    QString label_;
    int colorIndex_ = -1;
};

} // namespace quorvane
