// The playbook editor, the widget of the playbook dock: a toolbar (title, new, save, save as,
// load, import and export JSON, fit), a properties panel for the selected node or connection,
// and the canvas in a scroll area. It knows which saved snapshot the canvas shows and whether
// there are unsaved changes; import and export work even when the journal's file does not.
#pragma once

#include "journal/playbook/PlaybookModel.h"

#include <QList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace quorvane {

class JournalDb;
class PlaybookCanvas;
class TradeStore;

class PlaybookTreeWindow : public QWidget {
    Q_OBJECT
public:
    // Snapshots live in `trades`' journal and the canvas counts its trades; null is the
    // process store.
    explicit PlaybookTreeWindow(QWidget* parent = nullptr, TradeStore* trades = nullptr);
    // Unsaved changes are kept as the draft the next start opens (see PlaybookDraft).
    ~PlaybookTreeWindow() override;

    PlaybookCanvas* canvas() const { return canvas_; }
    QScrollArea* scrollArea() const { return scroll_; }
    qint64 snapshotId() const { return snapshotId_; }
    bool isDirty() const { return dirty_; }
    bool storeAvailable() const { return storeAvailable_; }
    QString titleText() const;
    int propsPage() const;
    // Fits tried again while the window was not laid out yet (five at the most, 80 ms apart).
    int fitRetries() const { return fitRetries_; }

    // The import and export behind their file pickers: the same checks, alerts and effects.
    void importJsonFile(const QString& path);
    void exportJsonFile(const QString& path);
    // The file the export's picker proposes: the playbook's name in the documents folder.
    QString proposedExportPath() const;

public slots:
    void zoomToFit();

private slots:
    void onNew();
    void onSave();
    void onSaveAs();
    void onLoad();
    void onImportJson();
    void onExportJson();
    void onSelectionChanged();
    void onModelEdited();
    void onLabelEdited();
    void onKindChanged(int index);
    void onColorPicked(int index);
    void onNoteEdited();
    void onDeleteSelected();

private:
    void buildLayout();
    void refreshTitle();
    void refreshProps();
    void adoptModel(PlaybookModel model, qint64 id);
    bool confirmDiscard();
    void setDirty();
    // The unsaved work written as the draft now; and dropped once nothing is unsaved.
    void keepDraft();
    void forgetDraft();
    // Opens the draft a quit left, on its snapshot while that row is as the edits found it.
    bool adoptDraft();
    // The save time of a snapshot's row, 0 when there is none.
    qint64 savedMsOf(qint64 id) const;
    PlaybookNode* selectedNode() const;

    TradeStore* trades_ = nullptr;
    JournalDb* journal_ = nullptr;
    PlaybookCanvas* canvas_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* saveAsButton_ = nullptr;
    QPushButton* loadButton_ = nullptr;
    QStackedWidget* propsStack_ = nullptr;
    QLineEdit* labelEdit_ = nullptr;
    QComboBox* kindCombo_ = nullptr;
    QList<QToolButton*> swatches_;
    QPlainTextEdit* noteEdit_ = nullptr;
    QLabel* edgeLabel_ = nullptr;
    qint64 snapshotId_ = -1;
    qint64 snapshotUpdatedMs_ = 0;
    QTimer* draftTimer_ = nullptr;
    bool dirty_ = false;
    bool refreshing_ = false;
    bool storeAvailable_ = false;
    int fitRetries_ = 0;
};

} // namespace quorvane
