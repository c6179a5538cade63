// The playbook editor's drawing surface: draws one playbook (group frames, edges, nodes with
// their trade counts) on a 4200 x 3000 unit canvas and edits it with mouse and keys: select,
// drag nodes and whole groups, file a node by dropping it in a frame, connect by dragging from
// a node's bottom port, delete, add from the context menu, pan and zoom. It owns the working
// copy of the model; the tree window reads and edits it through model().
#pragma once

#include "journal/playbook/PlaybookModel.h"

#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QWidget>

class QAbstractScrollArea;

namespace quorvane {

class TradeStore;

class PlaybookCanvas : public QWidget {
    Q_OBJECT
public:
    static constexpr double kCanvasWidth = 4200;
    static constexpr double kCanvasHeight = 3000;
    static constexpr double kMinZoom = 0.3;
    static constexpr double kMaxZoom = 2.5;

    // The trade counts come from `trades`; null is the process store.
    explicit PlaybookCanvas(QWidget* parent = nullptr, TradeStore* trades = nullptr);

    void setModel(PlaybookModel model);
    PlaybookModel& model() { return model_; }
    const PlaybookModel& model() const { return model_; }
    int selectedNodeId() const { return selectedNode_; }
    int selectedEdgeIndex() const { return selectedEdge_; }
    int hoverNodeId() const { return hoverNode_; }
    int connectingFrom() const { return connectFrom_; }
    void setScrollArea(QAbstractScrollArea* area) { scrollArea_ = area; }
    void setStatsSnapshotId(qint64 id);
    qint64 statsSnapshotId() const { return statsSnapshotId_; }
    void setZoom(double zoom);
    double zoom() const { return zoom_; }

    void clearSelection();
    void selectNode(int id);
    void deleteSelection();
    void addNodeAt(PlaybookNode::Kind kind, QPointF point);

    // Geometry in canvas units, recomputed from the model on every use.
    QRectF nodeRect(const PlaybookNode& node) const;
    QPointF portPoint(const PlaybookNode& node) const;
    QRectF groupFrameRect(const PlaybookNode& group, int excludedId) const;
    QPainterPath edgePath(const PlaybookEdge& edge) const;
    int hitEdge(QPointF point) const;
    int hitGroupChrome(QPointF point) const;
    int groupAt(QPointF point, int excludedId) const;
    QRectF contentBounds() const;

signals:
    void selectionChanged();
    void modelEdited();
    void nodeDoubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QFont labelFont() const;
    // Searched from the end of the node list: later nodes are drawn on top.
    int nodeBodyAt(QPointF point) const;
    int portAt(QPointF point) const;
    void startDrag(int id, QPointF point);
    void selectEdge(int index);
    void applyFixedSize();
    void disconnectAll(int id);

    PlaybookModel model_;
    TradeStore* trades_ = nullptr;
    QAbstractScrollArea* scrollArea_ = nullptr;
    qint64 statsSnapshotId_ = -1;
    double zoom_ = 1.0;
    int selectedNode_ = 0;
    int selectedEdge_ = -1;
    int hoverNode_ = 0;
    bool panning_ = false;
    bool spaceHeld_ = false;
    QPoint panStartGlobal_;
    QPoint panStartScroll_;
    int dragNode_ = 0;
    QPointF dragGrabOffset_;
    bool dragMoved_ = false;
    int connectFrom_ = 0;
    QPointF connectCursor_;
    // The background and dot grid of the last exposed rectangle: a hover, a selection or a
    // dragged node repaints the same rectangle, and the grid's thousands of round dots cost more
    // than the whole tree on top of them.
    QImage gridLayer_;
    QRect gridRect_;
    double gridZoom_ = 0;
    QRgb gridBackground_ = 0;
    QRgb gridDot_ = 0;
};

} // namespace quorvane
