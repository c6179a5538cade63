// What is on one chart: the drawings stored for its symbol and the studies attached to it, in
// a tree. From the list the trader mutes, deletes or restyles a drawing, removes a study or
// opens its settings. Drawings are never changed here: the window asks, and its creator hands
// the request to the chart's own edit, delete and mute path. Studies go to the chart directly.
#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

#include "chart/ChartPartsPointer.h"
#include "market/LevelObject.h"

class QLabel;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace quorvane {

class ObjectTreeWindow : public QWidget {
    Q_OBJECT
public:
    explicit ObjectTreeWindow(QWidget* parent = nullptr);

    // Row kinds in column 0, user role.
    enum RowKind : int { PlaceholderRow = 0, DrawingRow = 1, StudyRow = 2 };
    static constexpr int kIdRole = Qt::UserRole + 1;
    static constexpr int kMutedRole = Qt::UserRole + 2;

    // Binds the window to a chart (or none); binding the bound chart again changes nothing.
    void setCanvas(ChartParts* canvas);
    ChartParts* canvas() const;

    // The label and detail of a drawing row's object column ("ZONE  5286–5296").
    static QString drawingText(const LevelObject& level);
    // The colour of a drawing row: the tag palette for indices 2..11, else the accent.
    static QColor drawingColour(int colorIndex);

    QTreeWidget* tree() const { return m_tree; }
    QTreeWidgetItem* drawingsRoot() const { return m_drawingsRoot; }
    QTreeWidgetItem* studiesRoot() const { return m_studiesRoot; }
    QLabel* footer() const { return m_footer; }
    QTimer* pollTimer() const { return m_pollTimer; }
    int drawingCount() const { return m_drawingCount; }
    int studyCount() const { return m_studyCount; }

public slots:
    void refreshAll();
    void refreshDrawings();
    void refreshStudies();
    void updateFooter();
    void onItemClicked(QTreeWidgetItem* item, int column);
    void onItemDoubleClicked(QTreeWidgetItem* item, int column);
    void openDrawingStyleMenu(qint64 id);

signals:
    void levelEditRequested(const quorvane::LevelObject& obj);
    void levelDeleteRequested(qint64 id);
    void levelMuteToggleRequested(qint64 id, bool muted);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void addPlaceholderRow(QTreeWidgetItem* parent, const QString& text);
    void pollStudies();

    ChartPartsPointer m_canvas;
    QTreeWidget* m_tree = nullptr;
    QTreeWidgetItem* m_drawingsRoot = nullptr;
    QTreeWidgetItem* m_studiesRoot = nullptr;
    QLabel* m_footer = nullptr;
    QTimer* m_pollTimer = nullptr;
    QByteArray m_studiesJson;
    int m_drawingCount = 0;
    int m_studyCount = 0;
};

} // namespace quorvane
