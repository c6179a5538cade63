// The sound lab: a library of sound files on the left (browsed, searched, auditioned), the
// "fabric" of every wired sound event on the right (its current file, source tier and gain),
// and the bindings between them, written to the "audio/" settings the engine reads. Nothing
// here sounds except an explicit audition or cue play. A worker thread walks the library and
// measures MP3 durations; a newer scan retires the results of older ones.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

#include "voice/SoundEngine.h"

class QLabel;
class QLineEdit;
class QResizeEvent;
class QShowEvent;
class QSplitter;
class QThread;
class QTreeWidget;
class QTreeWidgetItem;

namespace quorvane {

class SoundLabWindow : public QWidget {
    Q_OBJECT
public:
    // One library file found by the walk.
    struct Row {
        QString relativePath;
        QString absolutePath;
        qint64 size = 0;
    };
    // One proposed mapping of an imported sound-pack manifest.
    struct StagedRow {
        QString kind; // "event", "ambient" or "boot"
        QString key;
        QString label;
        QString file;
        QString note;
        bool fileOk = false;
        bool ogg = false;
        // A file outside the manifest's folder and its library (by "../", an absolute path or
        // a link) is never read or written; one no decoder reads would leave its cue silent.
        bool outsidePack = false;
        bool undecodable = false;
        bool keyKnown = false;
        bool accepted = false;
    };

    static constexpr int kMaxLibraryFiles = 20000;

    explicit SoundLabWindow(QWidget* parent = nullptr);
    ~SoundLabWindow() override;

    void setLibraryRoot(const QString& folder);
    int libraryFileCount() const;
    int fabricEventRowCount() const;
    bool selectedFabricEvent(SoundEngine::Event* out) const;
    static bool assignFileToEvent(SoundEngine::Event event, const QString& path);
    static void clearEventAssignment(SoundEngine::Event event);

    // Sound-pack manifest import.
    static QString defaultManifestPath();
    bool stageManifest(const QString& path);
    int applyStaged();
    const QList<StagedRow>& stagedRows() const { return staged; }
    // Sets a staged row's check mark, as the import dialog does.
    void setStagedAccepted(int index, bool accepted);

    // The walk of a library folder: at most `cap` files, in the order the folders yield them,
    // given up as soon as `stop` answers true (asked at every entry). Runs on the worker thread.
    static QList<Row> walkLibrary(const QString& root, int cap, const std::function<bool()>& stop);

    QString statusText() const;
    QTreeWidget* libraryTreeForTest() const { return libraryTree; }
    QTreeWidget* fabricTreeForTest() const { return fabricTree; }
    QString libraryRootForTest() const { return libraryRoot; }

    void rebuildFabric();
    void rescanLibrary();
    void applySearchFilter();
    void onAuditionLibraryFile();
    void onAssignClicked();
    void onPlayCurrentCue();
    void onClearClicked();
    void onNormalizeClicked();
    void onImportManifestClicked();

    // As narrow as the wider of the library and the event table stacked: a column of the
    // window's dock is narrower than the two side by side.
    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    // The library beside the event table where the width holds both, above it where it does not.
    void resizeEvent(QResizeEvent* event) override;

private:
    // The Source and Gain columns as wide as their widest word in the desk's language and font,
    // never below their 90 and 52 px.
    void fitNamedColumns();
    void buildUi();
    void setStatus(const QString& text);
    void deliverRows(quint64 generation, const QList<Row>& rows);
    void measureCurrentItem(QTreeWidgetItem* item);
    QString currentLibraryPath() const;
    void appendStaged(const QString& kind, const QString& key, const QString& label, const QString& file,
                      const QString& note, bool defaultAccept, bool keyKnown);

    QString libraryRoot;
    QList<StagedRow> staged;
    QStringList packFolders; // the staged manifest's folder and library, links resolved
    QThread* workerThread = nullptr;
    QObject* worker = nullptr;
    quint64 scanGeneration = 0;
    bool scannedOnce = false;
    // Shared with the walks on the worker thread: the newest generation (an older walk stops
    // as soon as it sees a newer one) and the window's going away (every walk stops).
    std::shared_ptr<std::atomic<quint64>> liveGeneration;
    std::shared_ptr<std::atomic<bool>> closing;

    QLineEdit* rootEdit = nullptr;
    QLineEdit* searchEdit = nullptr;
    QTreeWidget* libraryTree = nullptr;
    QTreeWidget* fabricTree = nullptr;
    QLabel* statusLabel = nullptr;
    QSplitter* panes = nullptr;
};

namespace soundlab {

// "—" for 0 or less, "59s", "1:00", "2:05".
QString fmtDuration(double seconds);
// "1023 B", "1 KB", "1.5 MB".
QString sizeText(qint64 bytes);

} // namespace soundlab

} // namespace quorvane
