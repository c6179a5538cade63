// The playbook canvas: geometry, interaction and painting; see PlaybookCanvas.h.
#include "journal/playbook/PlaybookCanvas.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/prompt.h"
#include "journal/JournalTagPalette.h"
#include "journal/TradeStore.h"

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVector>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

// Draws a playbook as boxes, curved connections and group frames on a fixed-size scrollable
// surface, and turns mouse, wheel and key input into edits of the model it holds. Handlers divide
// widget positions by the zoom, so hit tests, dragging and geometry work in canvas units, while
// painting scales back up. The same box, curve and frame helpers serve both hit testing and
// painting, so what is clicked matches what is drawn. A press starts a pan, a connection or a
// drag, whose state members steer the later moves until release ends it. Node id 0 and edge index
// -1 mean "none"; edits are announced through modelEdited and selection changes through
// selectionChanged.
constexpr double kNodeHeight = 30;
// Pick radius around a port in canvas units, wider than the dot of radius 3.2 that paintEvent
// draws, so the port is easier to hit.
constexpr double kPortReach = 8;
// Factor for one wheel step; zooming out divides by it, so a step in and a step out cancel unless
// a zoom limit cuts one short.
constexpr double kZoomStep = 1.12;

bool pbcLight() { return currentThemeRef() == Theme::Light; }

QColor pbcAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

// Clamping maps an out-of-range colour index to the nearest palette entry: -1 gives entry 0 and 40
// gives entry 11.
QColor pbcPalette(int index) { return QColor::fromRgb(journalTagColor(std::clamp(index, 0, 11))); }

double pbcDistance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// The box grows with its label between fixed limits. An advance of 50 gives 78, raised to 96; 100
// gives 128; 300 gives 328, cut to 260. The advance is a parameter so that paintEvent can measure
// once and reuse the number.
QRectF pbcBoxOf(const PlaybookNode& node, double labelAdvance) {
    return QRectF(node.x, node.y, std::clamp(labelAdvance + 28, 96.0, 260.0), kNodeHeight);
}

QRectF pbcBox(const PlaybookNode& node, const QFontMetricsF& metrics) {
    return pbcBoxOf(node, metrics.horizontalAdvance(PlaybookModel::shownLabel(node.label)));
}

// Runs from just under the upper box's port dot to one unit above the lower box. The control
// points lie straight below the start and straight above the end, so the curve leaves and arrives
// vertically. With boxes 100 apart the ends differ by 95.8, giving handles of about 52.7; the
// limits 26 and 130 keep close boxes curved and distant ones from bulging.
QPainterPath pbcEdgePath(const QRectF& upper, const QRectF& lower) {
    const QPointF s(upper.center().x(), upper.bottom() + 3.2);
    const QPointF e(lower.center().x(), lower.top() - 1);
    const double d = std::clamp(0.55 * std::abs(e.y() - s.y()), 26.0, 130.0);
    QPainterPath path;
    path.moveTo(s);
    path.cubicTo(s + QPointF(0, d), e - QPointF(0, d), e);
    return path;
}

// The canvas's dot grid over `area` (canvas units), one dot every 28 units.
void paintDotGrid(QPainter& painter, const QRectF& area, const QColor& color, double zoom) {
    // The buffer is kept between calls so that repaints can reuse its memory; it must be cleared
    // first because it still holds the previous call's dots.
    static thread_local QVector<QPointF> dots;
    dots.clear();
    dots.reserve(4096);
    constexpr double step = 28;
    // Starting at a multiple of 28 ties the dots to the canvas origin, not to the repainted area.
    // With a left edge of 50 the first column is at 28, so partial repaints line up with their
    // surroundings.
    for (double x = std::floor(area.left() / step) * step; x <= area.left() + area.width(); x += step)
        for (double y = std::floor(area.top() / step) * step; y <= area.top() + area.height(); y += step)
            dots.append(QPointF(x, y));
    // The painter is already scaled, so dividing by the zoom keeps dots 1.7 pixels wide on screen.
    // The round cap is what makes each point a disc.
    QPen dotPen(color, 1.7 / zoom);
    dotPen.setCapStyle(Qt::RoundCap);
    painter.setPen(dotPen);
    painter.drawPoints(dots.constData(), int(dots.size()));
}

// A group with members has no stored size: its frame is their united box plus padding, with more
// room on top. The group's own x and y place the frame only while it is empty.
QRectF pbcFrame(const PlaybookNode& group, const QRectF& members, bool any) {
    return any ? members.adjusted(-22, -34, 22, 20) : QRectF(group.x, group.y, 260, 170);
}

} // namespace

// Mouse tracking delivers moves with no button down, which hover needs, and click focus lets the
// key handlers run. The opaque attribute stops Qt from clearing the background, so paintEvent must
// fill every exposed pixel. A null trades pointer makes paintEvent fall back to the shared
// TradeStore instance.
PlaybookCanvas::PlaybookCanvas(QWidget* parent, TradeStore* trades) : QWidget(parent), trades_(trades) {
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    applyFixedSize();
}

// Selection, hover, drag and connection state hold ids and an index into the old model, so they
// are reset before anyone hears of the change. The signal is sent even when nothing was selected,
// as listeners must drop what they showed of the old model.
void PlaybookCanvas::setModel(PlaybookModel model) {
    model_ = std::move(model);
    selectedNode_ = 0;
    selectedEdge_ = -1;
    hoverNode_ = 0;
    dragNode_ = 0;
    connectFrom_ = 0;
    emit selectionChanged();
    update();
}

// A negative id switches the trade count badges off, since paintEvent queries the store only for
// ids from 0 up.
void PlaybookCanvas::setStatsSnapshotId(qint64 id) {
    if (statsSnapshotId_ == id)
        return;
    statsSnapshotId_ = id;
    update();
}

// The widget itself grows and shrinks with the zoom, which is what gives a surrounding scroll area
// its range.
void PlaybookCanvas::applyFixedSize() { setFixedSize(int(kCanvasWidth * zoom_), int(kCanvasHeight * zoom_)); }

// Leaves the scroll position alone; wheelEvent does its own zooming because it must also keep the
// point under the cursor in place.
void PlaybookCanvas::setZoom(double zoom) {
    zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
    applyFixedSize();
    update();
}

void PlaybookCanvas::clearSelection() {
    if (selectedNode_ == 0 && selectedEdge_ < 0)
        return;
    selectedNode_ = 0;
    selectedEdge_ = -1;
    emit selectionChanged();
    update();
}

// A node and an edge are never selected together, so choosing one clears the other. Repeating the
// current selection returns early and sends no signal.
void PlaybookCanvas::selectNode(int id) {
    if (id == selectedNode_ && selectedEdge_ < 0)
        return;
    selectedNode_ = id;
    selectedEdge_ = -1;
    emit selectionChanged();
    update();
}

// The index is a position in model_.edges, so it holds only until edges are removed or reordered.
void PlaybookCanvas::selectEdge(int index) {
    if (selectedEdge_ != index || selectedNode_ != 0) {
        selectedNode_ = 0;
        selectedEdge_ = index;
        emit selectionChanged();
    }
    update();
}

// A selected node takes precedence over an edge. Signals go out only after the model has changed
// and the selection is cleared, so listeners never see a deleted item as selected.
void PlaybookCanvas::deleteSelection() {
    if (selectedNode_ != 0) {
        const PlaybookNode* n = model_.node(selectedNode_);
        if (!n) {
            selectedNode_ = 0;
            return;
        }
        // The id is copied because the code after the confirmation prompt works by id and no
        // longer touches the node pointer.
        const int id = n->id;
        const auto touching = std::count_if(model_.edges.cbegin(), model_.edges.cend(),
                                            [id](const PlaybookEdge& e) { return e.from == id || e.to == id; });
        // Only a node with connections asks first; one without goes at once. An unnamed node is
        // called by its kind in the question.
        if (touching > 0) {
            const QString label = n->label.isEmpty() ? PlaybookNode::kindName(n->kind) : n->label;
            const QString text =
                (trCount("Delete “%1” and its %2 connection?", "Delete “%1” and its %2 connections?", touching))
                    .arg(label, QString::number(touching));
            if (!prompt::confirm(this, tr_("Delete Node"), text, tr_("DELETE")))
                return;
        }
        model_.removeNode(id);
        selectedNode_ = 0;
    } else if (selectedEdge_ >= 0 && selectedEdge_ < model_.edges.size()) {
        model_.edges.removeAt(selectedEdge_);
        selectedEdge_ = -1;
    } else {
        return;
    }
    emit modelEdited();
    emit selectionChanged();
    update();
}

void PlaybookCanvas::addNodeAt(PlaybookNode::Kind kind, QPointF point) {
    struct Fresh {
        const char* label;
        int color;
    };
    // Rows are picked by the numeric value of the kind, so their order must follow the enum; a
    // reordered enum would give new nodes the wrong label and colour.
    static const Fresh fresh[4] = {{"New Group", 3}, {"New Decision", 3}, {"New Condition", 0}, {"New Outcome", 4}};
    const Fresh& f = fresh[std::clamp(int(kind), 0, 3)];
    PlaybookNode n;
    n.kind = kind;
    n.label = QString::fromLatin1(f.label);
    n.color = f.color;
    // The offsets are half the minimum box width and half the box height, so a box of minimum size
    // is centred on the click: a click at (500, 300) puts the corner at (452, 285). The limits
    // keep the corner on the canvas.
    n.x = std::clamp(point.x() - 48, 0.0, 4080.0);
    n.y = std::clamp(point.y() - 15, 0.0, 2940.0);
    // A node created inside a frame joins that group at once; groups themselves are not put into
    // groups.
    if (kind != PlaybookNode::Group)
        n.group = groupAt(point, 0);
    const int id = model_.addNode(n);
    if (id == 0)
        return; // every id of the playbook is spent
    // The edit is announced before the selection, so the node is already part of the reported
    // model when selectionChanged arrives.
    emit modelEdited();
    selectNode(id);
    update();
}

// Shared by nodeRect and paintEvent. Box widths come from text measured in this font, so using
// another one in either place would make clicks miss the drawn boxes.
QFont PlaybookCanvas::labelFont() const {
    QFont f = font();
    f.setPointSizeF(8);
    return f;
}

QRectF PlaybookCanvas::nodeRect(const PlaybookNode& node) const { return pbcBox(node, QFontMetricsF(labelFont())); }

QPointF PlaybookCanvas::portPoint(const PlaybookNode& node) const {
    const QRectF r = nodeRect(node);
    return QPointF(r.center().x(), r.bottom());
}

// Unites the boxes of the group's members, leaving out excludedId; 0 leaves out none. The
// exclusion matters when a node is dropped: counted as a member, its own box would stretch the old
// frame around it wherever it went, and it could never leave.
QRectF PlaybookCanvas::groupFrameRect(const PlaybookNode& group, int excludedId) const {
    QRectF members;
    bool any = false;
    for (const PlaybookNode& n : model_.nodes) {
        if (n.kind == PlaybookNode::Group || n.group != group.id || n.id == excludedId)
            continue;
        members = any ? members.united(nodeRect(n)) : nodeRect(n);
        any = true;
    }
    return pbcFrame(group, members, any);
}

// An edge whose end is not in the model yields an empty path, which hitEdge skips.
QPainterPath PlaybookCanvas::edgePath(const PlaybookEdge& edge) const {
    const PlaybookNode* upper = model_.node(edge.from);
    const PlaybookNode* lower = model_.node(edge.to);
    QPainterPath path;
    if (!upper || !lower)
        return path;
    return pbcEdgePath(nodeRect(*upper), nodeRect(*lower));
}

// Tests 33 points along each curve, from start to end, and accepts one within 6 canvas units.
// Edges are tried last to first because later ones are painted on top.
int PlaybookCanvas::hitEdge(QPointF point) const {
    for (int i = int(model_.edges.size()) - 1; i >= 0; --i) {
        const QPainterPath path = edgePath(model_.edges[i]);
        if (path.isEmpty())
            continue;
        for (int k = 0; k <= 32; ++k)
            if (pbcDistance(path.pointAtPercent(k / 32.0), point) <= 6)
                return i;
    }
    return -1;
}

// Only the title strip and a band along the border count, from 5 units outside to 7 inside. The
// interior stays free, so a press there falls through to clearing the selection and a right click
// offers the add menu.
int PlaybookCanvas::hitGroupChrome(QPointF point) const {
    for (auto it = model_.nodes.crbegin(); it != model_.nodes.crend(); ++it) {
        if (it->kind != PlaybookNode::Group)
            continue;
        const QRectF f = groupFrameRect(*it, 0);
        const QRectF title(f.left(), f.top() - 22, f.width(), 24);
        const bool inBand = f.adjusted(-5, -5, 5, 5).contains(point) && !f.adjusted(7, 7, -7, -7).contains(point);
        if (title.contains(point) || inBand)
            return it->id;
    }
    return 0;
}

// Unlike hitGroupChrome, the whole interior counts here. Where frames overlap the smallest wins,
// so a small group lying within a larger one can still receive nodes; equal areas keep the earlier
// group.
int PlaybookCanvas::groupAt(QPointF point, int excludedId) const {
    int best = 0;
    double bestArea = 0;
    for (const PlaybookNode& g : model_.nodes) {
        if (g.kind != PlaybookNode::Group)
            continue;
        const QRectF f = groupFrameRect(g, excludedId);
        if (!f.contains(point))
            continue;
        const double area = f.width() * f.height();
        if (best == 0 || area < bestArea) {
            best = g.id;
            bestArea = area;
        }
    }
    return best;
}

// Group frames are extended 16 units upwards to take in the title drawn above them. The margin of
// 70 is then cut off at the canvas edge, and an empty model gets a default area of 900 by 640.
QRectF PlaybookCanvas::contentBounds() const {
    if (model_.nodes.isEmpty())
        return QRectF(0, 0, 900, 640);
    QRectF bounds;
    bool any = false;
    for (const PlaybookNode& n : model_.nodes) {
        const QRectF r = n.kind == PlaybookNode::Group ? groupFrameRect(n, 0).adjusted(0, -16, 0, 0) : nodeRect(n);
        bounds = any ? bounds.united(r) : r;
        any = true;
    }
    return bounds.adjusted(-70, -70, 70, 70).intersected(QRectF(0, 0, kCanvasWidth, kCanvasHeight));
}

// Searches backwards because later nodes are painted over earlier ones, so the topmost box wins.
// Groups are left to hitGroupChrome.
int PlaybookCanvas::nodeBodyAt(QPointF point) const {
    for (auto it = model_.nodes.crbegin(); it != model_.nodes.crend(); ++it)
        if (it->kind != PlaybookNode::Group && nodeRect(*it).adjusted(-2, -2, 2, 2).contains(point))
            return it->id;
    return 0;
}

// The port sits on the bottom edge, so the upper half of its circle overlaps the box. Callers must
// therefore ask for the port before the body, or that half would never start a connection.
int PlaybookCanvas::portAt(QPointF point) const {
    for (auto it = model_.nodes.crbegin(); it != model_.nodes.crend(); ++it)
        if (it->kind != PlaybookNode::Group && pbcDistance(portPoint(*it), point) <= kPortReach)
            return it->id;
    return 0;
}

// Keeps the distance between pointer and node origin so the node does not jump when grabbed. A
// node at (100, 200) gripped at (110, 205) stores (10, 5); moving the pointer to (150, 205) puts
// it at (140, 200). dragMoved_ starts false so that a plain click is not reported as an edit.
void PlaybookCanvas::startDrag(int id, QPointF point) {
    selectNode(id);
    const PlaybookNode* n = model_.node(id);
    dragNode_ = id;
    dragMoved_ = false;
    dragGrabOffset_ = n ? point - QPointF(n->x, n->y) : QPointF();
    update();
}

void PlaybookCanvas::disconnectAll(int id) {
    // Going backwards keeps the indices still to be visited valid, since removeAt shifts only the
    // entries after the removed one.
    for (int i = int(model_.edges.size()) - 1; i >= 0; --i)
        if (model_.edges[i].from == id || model_.edges[i].to == id)
            model_.edges.removeAt(i);
    emit modelEdited();
    update();
}

void PlaybookCanvas::mousePressEvent(QMouseEvent* event) {
    const QPointF p = event->position() / zoom_;
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::MiddleButton || (event->button() == Qt::LeftButton && spaceHeld_)) {
        panning_ = true;
        // Global coordinates are used because scrolling moves this widget under the pointer, which
        // would make widget-relative positions drift during the pan.
        panStartGlobal_ = event->globalPosition().toPoint();
        if (scrollArea_)
            panStartScroll_ =
                QPoint(scrollArea_->horizontalScrollBar()->value(), scrollArea_->verticalScrollBar()->value());
        setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The order of the tests decides what a press means: port, then node, then edge, then group
    // border or title. Groups come last because they are painted beneath the rest.
    if (const int port = portAt(p)) {
        connectFrom_ = port;
        connectCursor_ = p;
        selectNode(port);
        update();
        return;
    }
    if (const int body = nodeBodyAt(p)) {
        startDrag(body, p);
        return;
    }
    if (const int edge = hitEdge(p); edge >= 0) {
        selectEdge(edge);
        return;
    }
    if (const int group = hitGroupChrome(p)) {
        startDrag(group, p);
        return;
    }
    clearSelection();
}

void PlaybookCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = event->position() / zoom_;
    if (panning_) {
        if (scrollArea_) {
            const QPoint global = event->globalPosition().toPoint();
            // The content follows the pointer: with a starting scroll of 300, a press at 500 and
            // the pointer now at 460, the bar moves to 340.
            scrollArea_->horizontalScrollBar()->setValue(panStartScroll_.x() + panStartGlobal_.x() - global.x());
            scrollArea_->verticalScrollBar()->setValue(panStartScroll_.y() + panStartGlobal_.y() - global.y());
        }
        return;
    }
    if (connectFrom_ != 0) {
        connectCursor_ = p;
        hoverNode_ = nodeBodyAt(p);
        update();
        return;
    }
    if (dragNode_ != 0) {
        PlaybookNode* n = model_.node(dragNode_);
        if (!n)
            return;
        QPointF g(std::clamp(p.x() - dragGrabOffset_.x(), 0.0, 4140.0),
                  std::clamp(p.y() - dragGrabOffset_.y(), 0.0, 2960.0));
        QPointF delta = g - QPointF(n->x, n->y);
        // The frame can lie well away from the group's own x and y, as it is computed from
        // members. The step is therefore limited by the frame's edges, and the target position is
        // rebuilt from the limited step.
        if (n->kind == PlaybookNode::Group) {
            const QRectF f = groupFrameRect(*n, 0);
            delta.setX(std::clamp(delta.x(), -f.left(), kCanvasWidth - f.right()));
            delta.setY(std::clamp(delta.y(), -f.top(), kCanvasHeight - f.bottom()));
            g = QPointF(n->x, n->y) + delta;
        }
        // A move that changes nothing, such as pushing against the canvas edge, leaves dragMoved_
        // as it was, so a drag without any effect causes no edit signal on release.
        if (std::abs(delta.x()) > 1e-12 || std::abs(delta.y()) > 1e-12) {
            dragMoved_ = true;
            n->x = g.x();
            n->y = g.y();
            // Members get the same step as the group; since the frame is derived from them, this
            // is what visibly moves a group that is not empty.
            if (n->kind == PlaybookNode::Group) {
                const int groupId = n->id;
                for (PlaybookNode& member : model_.nodes)
                    if (member.group == groupId && member.id != groupId) {
                        member.x += delta.x();
                        member.y += delta.y();
                    }
            }
            update();
        }
        return;
    }
    int hovered = portAt(p);
    const bool overPort = hovered != 0;
    if (!overPort)
        hovered = nodeBodyAt(p);
    // Repaints only when the hovered node changes, not on each pointer move.
    if (hovered != hoverNode_) {
        hoverNode_ = hovered;
        update();
    }
    if (spaceHeld_)
        setCursor(Qt::OpenHandCursor);
    else if (overPort)
        setCursor(Qt::CrossCursor);
    else if (hovered != 0)
        setCursor(Qt::PointingHandCursor);
    else
        setCursor(Qt::ArrowCursor);
}

void PlaybookCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (panning_) {
        if (event->button() == Qt::MiddleButton || event->button() == Qt::LeftButton) {
            panning_ = false;
            // Space may still be down after the pan, in which case the open hand stays to show
            // that another pan can start.
            setCursor(spaceHeld_ ? Qt::OpenHandCursor : Qt::ArrowCursor);
        } else {
            QWidget::mouseReleaseEvent(event);
        }
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPointF p = event->position() / zoom_;
    // A link is made only when released over another node's body, and modelEdited is sent only if
    // the model accepts it. The pending connection ends either way, which removes the dashed line.
    if (connectFrom_ != 0) {
        const int target = nodeBodyAt(p);
        if (target != 0 && target != connectFrom_ && model_.connect(connectFrom_, target))
            emit modelEdited();
        connectFrom_ = 0;
        update();
        return;
    }
    if (dragNode_ != 0) {
        PlaybookNode* n = model_.node(dragNode_);
        if (n && dragMoved_) {
            // Membership is decided on drop by the centre of the box. Outside all frames groupAt
            // returns 0, which takes the node out of its group.
            if (n->kind != PlaybookNode::Group)
                n->group = groupAt(nodeRect(*n).center(), n->id);
            emit modelEdited();
        }
        dragNode_ = 0;
        dragMoved_ = false;
        update();
    }
}

void PlaybookCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPointF p = event->position() / zoom_;
    int hit = nodeBodyAt(p);
    if (hit == 0)
        hit = hitGroupChrome(p);
    if (hit == 0)
        return;
    selectNode(hit);
    emit nodeDoubleClicked();
}

void PlaybookCanvas::wheelEvent(QWheelEvent* event) {
    const double old = zoom_;
    const double factor = event->angleDelta().y() > 0 ? kZoomStep : 1.0 / kZoomStep;
    const double next = std::clamp(old * factor, kMinZoom, kMaxZoom);
    // At a zoom limit the clamped value equals the old one. The event is still accepted, so the
    // wheel does not scroll the surrounding area instead.
    if (std::abs(next - old) * 1e12 <= std::min(std::abs(old), next)) {
        event->accept();
        return;
    }
    const QPointF q = event->position();
    // Read before the resize: this offset plus the cursor position in the widget gives the
    // cursor's place in the parent, which must stay the same across the zoom.
    const QPoint w = pos();
    zoom_ = next;
    // Resizing comes before scrolling because scroll bars clamp to their range, which depends on
    // the canvas size.
    applyFixedSize();
    if (scrollArea_) {
        // Moves the canvas point under the cursor back beneath it. Zooming from 1 to 1.12 with the
        // cursor at 600 and the widget at -400, the cursor is 200 into the view; the point now
        // lies at 672, so the bar goes to 472.
        scrollArea_->horizontalScrollBar()->setValue(int(q.x() / old * next - (q.x() + w.x())));
        scrollArea_->verticalScrollBar()->setValue(int(q.y() / old * next - (q.y() + w.y())));
    }
    update();
    event->accept();
}

void PlaybookCanvas::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        deleteSelection();
        return;
    }
    // Only the first press counts; repeats from a held key go to the base class.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        spaceHeld_ = true;
        setCursor(Qt::OpenHandCursor);
        return;
    }
    QWidget::keyPressEvent(event);
}

void PlaybookCanvas::keyReleaseEvent(QKeyEvent* event) {
    // A held key can send repeated releases as well; acting on them would end pan mode while the
    // key is still down.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        spaceHeld_ = false;
        // During a pan the closed hand stays, and mouseReleaseEvent picks the next cursor.
        if (!panning_)
            setCursor(Qt::ArrowCursor);
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void PlaybookCanvas::contextMenuEvent(QContextMenuEvent* event) {
    const QPointF p = QPointF(event->pos()) / zoom_;
    // popup returns at once while the menu stays open, so the menu must live on the heap; it
    // deletes itself on closing.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    int item = nodeBodyAt(p);
    const bool isNode = item != 0;
    if (!isNode) {
        if (const int edge = hitEdge(p); edge >= 0) {
            // The item is selected first because the delete action works on the current selection,
            // not on the clicked position.
            selectEdge(edge);
            menu->addAction(QStringLiteral("Delete Connection"), this, &PlaybookCanvas::deleteSelection);
            menu->popup(event->globalPos());
            return;
        }
        item = hitGroupChrome(p);
    }
    if (item != 0) {
        selectNode(item);
        menu->addAction(isNode ? tr_("Delete Node") : tr_("Delete Group (keep members)"), this,
                        &PlaybookCanvas::deleteSelection);
        if (isNode) {
            menu->addAction(QStringLiteral("Disconnect All"), this, [this, item] { disconnectAll(item); });
            const PlaybookNode* n = model_.node(item);
            if (n && n->group != 0)
                menu->addAction(QStringLiteral("Remove From Group"), this, [this, item] {
                    if (PlaybookNode* node = model_.node(item)) {
                        node->group = 0;
                        emit modelEdited();
                        update();
                    }
                });
        }
    } else {
        const struct {
            const char* text;
            PlaybookNode::Kind kind;
        } adds[] = {{"Add Decision", PlaybookNode::Decision},
                    {"Add Condition", PlaybookNode::Condition},
                    {"Add Outcome", PlaybookNode::Outcome},
                    {"Add Group", PlaybookNode::Group}};
        for (const auto& a : adds) {
            if (a.kind == PlaybookNode::Group)
                menu->addSeparator();
            // The clicked point is captured in canvas units, so the node appears where the menu
            // was opened, not where the menu entry was clicked.
            menu->addAction(QString::fromLatin1(a.text), this, [this, kind = a.kind, p] { addNodeAt(kind, p); });
        }
    }
    menu->popup(event->globalPos());
}

// Paints from back to front: background, groups, edges, the pending connection, then nodes. The
// hit tests rely on this order, which also lets frames be filled without hiding their members.
void PlaybookCanvas::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRect exposed = event->rect();
    // The exposed rectangle in canvas units, used to limit the grid and to skip nodes outside it.
    const QRectF area(exposed.left() / zoom_, exposed.top() / zoom_, exposed.width() / zoom_, exposed.height() / zoom_);
    const bool light = pbcLight();
    const QColor deepGrey(0x20, 0x20, 0x27);

    const QColor dotColor = light ? kBorder : deepGrey;
    const double ratio = painter.device()->devicePixelRatioF();
    // The cached layer has one image pixel per logical pixel and an opaque background, so it is
    // used only at a device ratio of 1 with a solid colour. Below a zoom of 0.42 the dots are left
    // out altogether.
    if (zoom_ < 0.42 || ratio != 1.0 || kBgCard.alpha() != 255) {
        painter.fillRect(exposed, kBgCard);
        painter.scale(zoom_, zoom_);
        if (zoom_ >= 0.42)
            paintDotGrid(painter, area, dotColor, zoom_);
    } else {
        // Drawn once per rectangle, zoom and theme into an opaque layer at the same device
        // pixels (an integer shift keeps every dot's coverage), then copied in.
        if (gridLayer_.isNull() || gridRect_ != exposed || gridZoom_ != zoom_ || gridBackground_ != kBgCard.rgba() ||
            gridDot_ != dotColor.rgba()) {
            gridLayer_ = QImage(exposed.size(), QImage::Format_ARGB32_Premultiplied);
            QPainter layer(&gridLayer_);
            layer.setRenderHint(QPainter::Antialiasing, true);
            layer.fillRect(gridLayer_.rect(), kBgCard);
            // Shifting before scaling makes the offset count in pixels, so the layer's corner
            // matches the exposed corner.
            layer.translate(-exposed.topLeft());
            layer.scale(zoom_, zoom_);
            paintDotGrid(layer, area, dotColor, zoom_);
            layer.end();
            gridRect_ = exposed;
            gridZoom_ = zoom_;
            gridBackground_ = kBgCard.rgba();
            gridDot_ = dotColor.rgba();
        }
        // The layer is already in pixels, so it is copied before the painter is scaled; the other
        // way round it would be enlarged a second time.
        painter.drawImage(exposed.topLeft(), gridLayer_);
        painter.scale(zoom_, zoom_);
    }

    const QFont label = labelFont();
    QFont title = font();
    title.setPointSizeF(9);
    title.setWeight(QFont::Weight(600));

    QHash<int, int> counts;
    if (statsSnapshotId_ >= 0)
        counts = (trades_ ? *trades_ : TradeStore::instance()).countTradesByPlaybookNode(statsSnapshotId_);

    // The geometry of this one frame: each box measured once, each frame from one pass.
    const QFontMetricsF labelMetrics(label);
    // Boxes by node id for finding edge ends, and the united member box of each group by group id,
    // which spares a scan over all nodes for each frame. If an id occurs twice the first node
    // counts here, while ownBox still gives each its own place.
    QHash<int, QRectF> boxes;
    QHash<int, QRectF> members;
    boxes.reserve(model_.nodes.size());
    // Each node's own box and label advance, by position, for the node pass below.
    QVector<QRectF> ownBox(model_.nodes.size());
    QVector<double> ownAdvance(model_.nodes.size());
    for (qsizetype i = 0; i < model_.nodes.size(); ++i) {
        const PlaybookNode& n = model_.nodes[i];
        if (n.kind == PlaybookNode::Group)
            continue;
        ownAdvance[i] = labelMetrics.horizontalAdvance(PlaybookModel::shownLabel(n.label));
        ownBox[i] = pbcBoxOf(n, ownAdvance[i]);
        if (boxes.contains(n.id))
            continue;
        const QRectF box = ownBox[i];
        boxes.insert(n.id, box);
        if (n.group != 0) {
            // Indexing creates a null rectangle for a group seen for the first time, and the null
            // test turns that into the first member's box.
            QRectF& u = members[n.group];
            u = u.isNull() ? box : u.united(box);
        }
    }

    for (const PlaybookNode& g : model_.nodes) {
        if (g.kind != PlaybookNode::Group)
            continue;
        const auto filed = members.constFind(g.id);
        const QRectF f = pbcFrame(g, filed == members.cend() ? QRectF() : *filed, filed != members.cend());
        const bool selected = g.id == selectedNode_;
        QPen outline(selected ? kAccent : kBorderStrong, selected ? 1.5 : 1.2);
        outline.setCapStyle(Qt::SquareCap);
        outline.setJoinStyle(Qt::BevelJoin);
        painter.setPen(outline);
        painter.setBrush(light ? kBgCard : QColor(0x0f, 0x0f, 0x14));
        painter.drawRect(f);
        painter.setPen(QPen(pbcPalette(g.color), 2));
        painter.drawLine(QPointF(f.left() + 1, f.top() + 1), QPointF(f.left() + 14, f.top() + 1));
        painter.setFont(title);
        painter.setPen(selected ? kAccent : kTextPrimary);
        painter.drawText(QPointF(f.left() + 2, f.top() - 8), PlaybookModel::shownLabel(g.label));
    }

    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < model_.edges.size(); ++i) {
        const auto upper = boxes.constFind(model_.edges[i].from);
        const auto lower = boxes.constFind(model_.edges[i].to);
        // Groups have no entry in boxes, so an edge that ends at a group or at an unknown id is
        // not drawn.
        if (upper == boxes.cend() || lower == boxes.cend())
            continue;
        const QPainterPath path = pbcEdgePath(*upper, *lower);
        const bool selected = i == selectedEdge_;
        painter.setPen(selected ? QPen(kAccent, 1.8) : QPen(pbcAlpha(kTextDimmed, 140), 1.3));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        painter.setPen(Qt::NoPen);
        painter.setBrush(selected ? kAccent : pbcAlpha(kTextDimmed, 170));
        // After the curve is added, the path's current position is its lower end, so the dot marks
        // the node the edge leads to.
        painter.drawEllipse(path.currentPosition(), 2.0, 2.0);
    }

    if (const PlaybookNode* from = connectFrom_ != 0 ? model_.node(connectFrom_) : nullptr) {
        painter.setPen(QPen(kAccent, 1.4, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawLine(portPoint(*from), connectCursor_);
    }

    painter.setFont(label);
    QFont badgeFont = font();
    badgeFont.setPointSizeF(7);
    badgeFont.setWeight(QFont::Weight(600));
    const QFontMetricsF badgeMetrics(badgeFont);
    for (qsizetype i = 0; i < model_.nodes.size(); ++i) {
        const PlaybookNode& n = model_.nodes[i];
        if (n.kind == PlaybookNode::Group)
            continue;
        const QRectF box = ownBox[i];
        // The margin of 8 covers what is drawn outside the box, namely the selection ring at 3.5
        // and the lower half of the port dot.
        if (!box.adjusted(-8, -8, 8, 8).intersects(area))
            continue;
        const QColor fill = (n.id == hoverNode_ && !light) ? QColor(0x19, 0x19, 0x20) : kBgInput;
        const QColor accent = pbcPalette(n.color);
        QPen outline;
        if (n.kind == PlaybookNode::Decision) {
            outline = QPen(kTextPrimary, 1.5);
        } else {
            outline = QPen(accent, n.kind == PlaybookNode::Outcome ? 1.7 : 1.3);
            outline.setDashPattern({4, 3});
        }
        // The box is filled opaquely first and then tinted with the node's colour. The brush is
        // switched off afterwards, or the outline's drawRect would fill the box again.
        if (n.kind == PlaybookNode::Outcome) {
            painter.fillRect(box, fill);
            painter.setPen(Qt::NoPen);
            painter.setBrush(pbcAlpha(accent, 26));
            painter.drawRoundedRect(box, 4, 4);
            painter.setBrush(Qt::NoBrush);
        } else {
            painter.setBrush(fill);
        }
        painter.setPen(outline);
        painter.drawRect(box);
        if (n.id == selectedNode_) {
            painter.setPen(QPen(pbcAlpha(kAccent, 210), 1.1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box.adjusted(-3.5, -3.5, 3.5, 3.5));
        }
        painter.setPen(kTextPrimary);
        // Only a box held at its widest can be narrower than its label.
        painter.drawText(box.adjusted(8, 0, -8, 0), Qt::AlignCenter,
                         ownAdvance[i] <= box.width() - 16
                             ? PlaybookModel::shownLabel(n.label)
                             : labelMetrics.elidedText(PlaybookModel::shownLabel(n.label), Qt::ElideRight,
                                                       box.width() - 16));
        if (!n.note.isEmpty()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(kAccentDim);
            painter.drawEllipse(QPointF(box.right() - 7, box.top() + 7), 1.9, 1.9);
        }
        if (const int count = counts.value(n.id, 0); count >= 1) {
            const QString text = QString::number(count);
            // A text 5 wide gets the minimum badge width of 13, one 12 wide gets 20. The right
            // edge stays 3 units inside the box, so longer numbers grow to the left.
            const double w = std::max(badgeMetrics.horizontalAdvance(text) + 8, 13.0);
            const QRectF badge(box.right() - 3 - w, box.bottom() - 3 - 12, w, 12);
            painter.setPen(Qt::NoPen);
            painter.setBrush(light ? kBorder : deepGrey);
            painter.drawRect(badge);
            painter.setFont(badgeFont);
            painter.setPen(kTextMuted);
            painter.drawText(badge, Qt::AlignCenter, text);
            // Restores the label font for the next node, as it is set only once before the loop.
            painter.setFont(label);
        }
        const bool lit = n.id == hoverNode_ || n.id == selectedNode_ || n.id == connectFrom_;
        painter.setPen(QPen(kBgCard, 1));
        painter.setBrush(lit ? kAccent : kBorderStrong);
        // Drawn last so the port lies over the box's bottom edge, at the point portPoint returns
        // for hit testing.
        painter.drawEllipse(QPointF(box.center().x(), box.bottom()), 3.2, 3.2);
    }
}

} // namespace quorvane
