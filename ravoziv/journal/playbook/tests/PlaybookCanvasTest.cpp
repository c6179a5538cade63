// The playbook canvas under synthetic mouse, wheel and key events as a trader's hand makes
// them (select, drag, file into a group, connect, delete, pan, zoom), and a small tree checked
// by its pixels in both themes.
#include <gtest/gtest.h>

#include <limits>

#include "LocaleScope.h"
#include "PlaybookTestKit.h"
#include "journal/tests/JournalTestKit.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "journal/JournalTagPalette.h"
#include "journal/playbook/PlaybookCanvas.h"
#include "render/tests/TextRecorder.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>

using namespace quorvane;
using namespace quorvane::playbooktest;
using quorvane::journaltest::StoreWorld;

namespace {

// Decision A (1) over condition B (2) and outcome C (3), an empty group G (4) to the right.
PlaybookModel smallTree() {
    PlaybookModel m;
    // Returns the id the model hands out. The ids follow the order of the calls below, 1 to 4, and
    // the tests name nodes by those numbers, so a new node belongs after the existing ones.
    auto add = [&m](PlaybookNode::Kind kind, const char* label, double x, double y, int color) {
        PlaybookNode n;
        n.kind = kind;
        n.label = QString::fromLatin1(label);
        n.x = x;
        n.y = y;
        n.color = color;
        return m.addNode(n);
    };
    add(PlaybookNode::Decision, "Setup A", 100, 100, 3);
    add(PlaybookNode::Condition, "Cond B", 60, 260, 0);
    add(PlaybookNode::Outcome, "Out C", 260, 260, 1);
    add(PlaybookNode::Group, "Frame G", 500, 100, 5);
    // A non-fatal check, because gtest's ASSERT macros return without a value and cannot be used
    // in a function that returns one.
    EXPECT_TRUE(m.connect(1, 2));
    return m;
}

// A canvas in a shown scroll area with the small tree loaded, plus helpers that send it input.
// Events go straight to the canvas with QApplication::sendEvent, so they need neither focus nor a
// visible target, and their effects can be checked on the next line.
struct CanvasWorld {
    QScrollArea area;
    PlaybookCanvas* canvas;
    // The canvas starts without a parent; setWidget below hands it to the scroll area, which
    // deletes it, so nothing here frees it.
    explicit CanvasWorld(TradeStore* trades = nullptr) : canvas(new PlaybookCanvas(nullptr, trades)) {
        // The canvas has to keep its own size, which follows the zoom; a resizable widget would be
        // fitted to the viewport by the scroll area.
        area.setWidgetResizable(false);
        area.setWidget(canvas);
        canvas->setScrollArea(&area);
        area.resize(900, 640);
        area.show();
        canvas->setModel(smallTree());
        // Lets the pending show and layout events run, so that a test starts from a settled
        // viewport.
        QApplication::processEvents();
    }
    // Canvas units to widget pixels.
    QPointF px(QPointF units) const { return units * canvas->zoom(); }
    // Reads the model at the time of the call, so the point follows a node that an earlier drag
    // has moved.
    QPointF centre(int id) const { return px(canvas->nodeRect(*canvas->model().node(id)).center()); }
    QPointF port(int id) const { return px(canvas->portPoint(*canvas->model().node(id))); }

    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
        // Mirrors Qt's own mouse events: a release no longer lists its button among those held,
        // and a move names no button as its cause but still reports the held one.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, at, canvas->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      Qt::NoModifier);
        QApplication::sendEvent(canvas, &e);
    }
    // A drag whose pointer moves over the screen while the canvas scrolls under it (a pan):
    // positions are the viewport's, mapped into the canvas at each event.
    void panDrag(QPoint from, QPoint to, Qt::MouseButton button) {
        // The end point comes twice: the last move arrives there, then the release happens on the
        // same spot and adds no distance.
        const QPoint steps[] = {from, (from + to) / 2, to, to};
        const QEvent::Type types[] = {QEvent::MouseButtonPress, QEvent::MouseMove, QEvent::MouseMove,
                                      QEvent::MouseButtonRelease};
        // The mapping has to be done inside the loop. Once a move has scrolled the canvas, the
        // same viewport point lies over another canvas position, and points mapped beforehand
        // would be off by the distance scrolled.
        for (int i = 0; i < 4; ++i)
            mouse(types[i], QPointF(canvas->mapFrom(area.viewport(), steps[i])), button);
    }
    // Both ends are widget pixels worked out before the press, which suits gestures that leave the
    // canvas in place. The halfway move gives the canvas an intermediate position before the final
    // one.
    void drag(QPointF from, QPointF to, Qt::MouseButton button = Qt::LeftButton) {
        mouse(QEvent::MouseButtonPress, from, button);
        mouse(QEvent::MouseMove, (from + to) / 2, button);
        mouse(QEvent::MouseMove, to, button);
        mouse(QEvent::MouseButtonRelease, to, button);
    }
    void wheel(QPointF at, int dy, int dx = 0) {
        // The movement is given as the angle delta, where 120 is one notch of an ordinary wheel;
        // the pixel delta stays empty.
        QWheelEvent e(at, canvas->mapToGlobal(at), QPoint(), QPoint(dx, dy), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas, &e);
    }
    void key(QEvent::Type type, int key) {
        QKeyEvent e(type, key, Qt::NoModifier);
        QApplication::sendEvent(canvas, &e);
    }
};

// Lists the edges in the order the model stores them, for example "1>2 1>3", so a comparison
// checks their order as well as their presence.
QString edgesOf(const PlaybookModel& m) {
    QStringList parts;
    for (const PlaybookEdge& e : m.edges)
        parts << QStringLiteral("%1>%2").arg(e.from).arg(e.to);
    return parts.join(QLatin1Char(' '));
}

// Counts the pixels of `r` close to a colour. The rectangle is clipped to the image first, so a
// margin around a node may reach past the border.
int countNear(const QImage& img, const QRect& r, QColor want, int tolerance = 40) {
    int n = 0;
    for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x) {
            const QColor c = img.pixelColor(x, y);
            // The differences of the three channels are summed. With a tolerance of 30, a pixel 10
            // off in each channel still counts, while one 31 off in a single channel does not.
            if (std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) +
                    std::abs(c.blue() - want.blue()) <=
                tolerance)
                ++n;
        }
    return n;
}

// Pixels of the condition's green outline, blended onto either theme's background.
int countGreen(const QImage& img, const QRect& r) {
    int n = 0;
    for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x) {
            const QColor c = img.pixelColor(x, y);
            // The comparison adds 1 or 0. Green must lead red by more than 40 and blue by more
            // than 20: (60, 110, 80) counts, (60, 100, 80) does not, as 100 is not above 60 + 40.
            n += c.green() > c.red() + 40 && c.green() > c.blue() + 20;
        }
    return n;
}

} // namespace

TEST(PlaybookCanvas, SelectsAndDragsNodesAndFilesThemIntoTheFrameTheyAreDroppedIn) {
    CanvasWorld w;
    // The spies are created after the world, so the signals of loading the tree are not in their
    // counts.
    QSignalSpy edited(w.canvas, &PlaybookCanvas::modelEdited);
    QSignalSpy selection(w.canvas, &PlaybookCanvas::selectionChanged);

    // A press on a body selects; a drag that moves nothing edits nothing.
    w.mouse(QEvent::MouseButtonPress, w.centre(3));
    w.mouse(QEvent::MouseButtonRelease, w.centre(3));
    EXPECT_EQ(w.canvas->selectedNodeId(), 3);
    EXPECT_EQ(selection.count(), 1);
    EXPECT_EQ(edited.count(), 0);

    // Drag C by (+40, +25): it moves by exactly that and stays unfiled.
    const QPointF before(w.canvas->model().node(3)->x, w.canvas->model().node(3)->y);
    // The offset is in widget pixels while the checks below are in canvas units; the two agree
    // only at zoom 1.
    w.drag(w.centre(3), w.centre(3) + QPointF(40, 25));
    EXPECT_DOUBLE_EQ(w.canvas->model().node(3)->x, before.x() + 40);
    EXPECT_DOUBLE_EQ(w.canvas->model().node(3)->y, before.y() + 25);
    EXPECT_EQ(w.canvas->model().node(3)->group, 0);
    EXPECT_EQ(edited.count(), 1);

    // Dropped inside the empty frame (500,100)-(760,270): filed under G.
    w.drag(w.centre(3), w.px(QPointF(630, 190)));
    EXPECT_EQ(w.canvas->model().node(3)->group, 4);
    // Moved within its own frame: the frame is measured without it, and it stays filed.
    w.drag(w.centre(3), w.centre(3) + QPointF(30, 10));
    EXPECT_EQ(w.canvas->model().node(3)->group, 4);
    // Dropped outside every frame: unfiled again.
    w.drag(w.centre(3), w.px(QPointF(300, 500)));
    EXPECT_EQ(w.canvas->model().node(3)->group, 0);

    // A click on empty canvas clears the selection.
    w.mouse(QEvent::MouseButtonPress, w.px(QPointF(1500, 1500)));
    w.mouse(QEvent::MouseButtonRelease, w.px(QPointF(1500, 1500)));
    EXPECT_EQ(w.canvas->selectedNodeId(), 0);
}

TEST(PlaybookCanvas, NestedFramesFileIntoTheSmallerAndAGroupDragsItsMembersUpToTheEdge) {
    CanvasWorld w;
    // A reference to the canvas's own model, so the changes below reach the canvas without
    // setModel, and the frames measured later already reflect them.
    PlaybookModel& m = w.canvas->model();
    // G (4) holds A and a far node E; an inner group holds C and sits inside G's frame.
    PlaybookNode far;
    far.kind = PlaybookNode::Condition;
    far.label = QStringLiteral("E");
    // Far from A at (100, 100), so the frame around both is large enough to enclose the inner
    // group's member at (300, 260).
    far.x = 600;
    far.y = 400;
    far.group = 4;
    m.addNode(far);
    m.node(1)->group = 4;
    PlaybookNode inner;
    inner.kind = PlaybookNode::Group;
    inner.label = QStringLiteral("Inner");
    const int innerId = m.addNode(inner);
    m.node(3)->x = 300;
    m.node(3)->y = 260;
    m.node(3)->group = innerId;
    const QRectF outer = w.canvas->groupFrameRect(*m.node(4), 0);
    const QRectF innerFrame = w.canvas->groupFrameRect(*m.node(innerId), 0);
    // Fatal on purpose: if the frames did not overlap, the drop below would have just one
    // candidate and would prove nothing about choosing the smaller.
    ASSERT_TRUE(outer.contains(innerFrame.center())) << "the fixture nests the frames";
    EXPECT_EQ(w.canvas->groupAt(innerFrame.center(), 0), innerId);
    w.drag(w.centre(2), w.px(innerFrame.center()));
    EXPECT_EQ(m.node(2)->group, innerId) << "dropped in two frames, filed under the smaller";

    // The group's title strip grabs the group; its members travel with it, and the frame stops
    // at the canvas's right edge.
    const QRectF frame = w.canvas->groupFrameRect(*m.node(4), 0);
    // The strip lies above the frame's rectangle, hence 10 units over its top edge. The point is
    // turned into pixels for the mouse and divided by the zoom again for the hit test, which takes
    // canvas units.
    const QPointF title = w.px(QPointF(frame.left() + 30, frame.top() - 10));
    ASSERT_EQ(w.canvas->hitGroupChrome(title / w.canvas->zoom()), 4);
    const double memberX = m.node(1)->x;
    const double innerMemberX = m.node(3)->x;
    // Asks for more than the whole canvas width, so the limit has to stop it whatever the starting
    // place.
    w.drag(title, title + QPointF(5000, 0));
    const QRectF moved = w.canvas->groupFrameRect(*m.node(4), 0);
    EXPECT_NEAR(moved.right(), PlaybookCanvas::kCanvasWidth, 1e-9);
    // The member must move by the distance the frame was allowed, not by the 5000 pixels asked
    // for; otherwise it would slip out of its place in the group.
    EXPECT_NEAR(m.node(1)->x - memberX, moved.left() - frame.left(), 1e-9);
    // C belongs to the inner group and only lies within the outer frame. Membership decides what
    // travels, not position, and the exact comparison shows that C was not touched at all.
    EXPECT_EQ(m.node(3)->x, innerMemberX) << "another group's members stay";
    EXPECT_EQ(w.canvas->selectedNodeId(), 4);
}

TEST(PlaybookCanvas, ConnectsFromAPortAndRefusesWhatTheModelRefuses) {
    CanvasWorld w;
    QSignalSpy edited(w.canvas, &PlaybookCanvas::modelEdited);
    // A's port onto C: a new edge.
    w.mouse(QEvent::MouseButtonPress, w.port(1));
    // Pressing the port, unlike pressing the body, starts a connection. The source id is held
    // until the release, and 0 means that no connection is being drawn.
    EXPECT_EQ(w.canvas->connectingFrom(), 1);
    w.mouse(QEvent::MouseMove, w.centre(3));
    EXPECT_EQ(w.canvas->hoverNodeId(), 3);
    w.mouse(QEvent::MouseButtonRelease, w.centre(3));
    EXPECT_EQ(edgesOf(w.canvas->model()), QStringLiteral("1>2 1>3"));
    EXPECT_EQ(edited.count(), 1);
    EXPECT_EQ(w.canvas->connectingFrom(), 0);

    // E (5) under C, wired C -> E, so that E -> A would close A -> C -> E -> A.
    PlaybookNode e;
    e.kind = PlaybookNode::Outcome;
    e.label = QStringLiteral("E");
    e.x = 300;
    e.y = 420;
    const int eId = w.canvas->model().addNode(e);
    // Connected directly on the model, which does not raise modelEdited; that is why the count is
    // still 1 at the end of the test.
    ASSERT_TRUE(w.canvas->model().connect(3, eId));
    const QString kept = QStringLiteral("1>2 1>3 3>5");
    // The table runs against 1>2, 1>3 and 3>5. For instance, 5>1 would close the loop 1>3>5>1, and
    // 2>1 would reverse the existing 1>2. Since each row must leave the edges as they were, the
    // rows do not depend on their order.
    const struct {
        int from;
        int onto;   // a node's body, or 0 for the point
        QPointF at; // canvas units
        const char* why;
    } refused[] = {
        {2, 0, {1500, 1500}, "onto empty canvas"},   {3, 3, {}, "onto itself"},
        {2, 0, {630, 190}, "onto a group"},          {eId, 1, {}, "closing a cycle"},
        {2, 1, {}, "against an edge the other way"}, {1, 2, {}, "a duplicate"},
    };
    for (const auto& r : refused) {
        w.drag(w.port(r.from), r.onto != 0 ? w.centre(r.onto) : w.px(r.at));
        EXPECT_EQ(edgesOf(w.canvas->model()), kept) << r.why;
        EXPECT_EQ(w.canvas->connectingFrom(), 0) << r.why;
    }
    EXPECT_EQ(edited.count(), 1) << "no refused connection counts as an edit";
}

TEST(PlaybookCanvas, DeletesEdgesAtOnceAndAsksBeforeANodeTakesItsConnections) {
    CanvasWorld w;
    // A second edge, so that deleting the first one by its index can be told apart from deleting
    // them all.
    ASSERT_TRUE(w.canvas->model().connect(1, 3));
    // A click on the middle of the first edge selects it; Delete removes it without asking.
    const QPointF mid = w.px(w.canvas->edgePath(w.canvas->model().edges[0]).pointAtPercent(0.5));
    w.mouse(QEvent::MouseButtonPress, mid);
    w.mouse(QEvent::MouseButtonRelease, mid);
    EXPECT_EQ(w.canvas->selectedEdgeIndex(), 0);
    // Selecting an edge leaves no node selected, so the Delete key below has one thing to act on.
    EXPECT_EQ(w.canvas->selectedNodeId(), 0);
    w.key(QEvent::KeyPress, Qt::Key_Delete);
    EXPECT_EQ(edgesOf(w.canvas->model()), QStringLiteral("1>3"));

    // One connection: asked in the singular; declining keeps everything.
    w.canvas->selectNode(3);
    // Set up before the key is sent, so that the answer is already waiting when the dialog opens.
    auto seen = answerNextModal([](QDialog* d) { d->reject(); });
    w.key(QEvent::KeyPress, Qt::Key_Backspace);
    EXPECT_EQ(seen->title, QStringLiteral("Delete Node"));
    EXPECT_EQ(seen->text, QStringLiteral("Delete “Out C” and its 1 connection?"));
    EXPECT_NE(w.canvas->model().node(3), nullptr);
    // The label is the trader's text, asked about as typed: a percent sign before a digit is no
    // place for the count.
    for (const QString& label : {QStringLiteral("Took 50%1R"), QStringLiteral("押し目買い %1%2")}) {
        // A label put in before the count would have its own marker filled: "Took 50%1R" with a
        // count of 1 would read "Took 501R".
        w.canvas->model().node(3)->label = label;
        w.canvas->selectNode(3);
        seen = answerNextModal([](QDialog* d) { d->reject(); });
        w.key(QEvent::KeyPress, Qt::Key_Backspace);
        // Compared as std::string so that a failure prints readable text, the Japanese label
        // included.
        EXPECT_EQ(seen->text.toStdString(), QStringLiteral("Delete “%1” and its 1 connection?").arg(label).toStdString());
    }
    w.canvas->model().node(3)->label = QStringLiteral("Out C");

    // Three connections and no label: the kind's name, the plural; confirming removes them.
    PlaybookModel& m = w.canvas->model();
    m.node(1)->label.clear();
    // This edge was deleted at the start of the test. With 1>3 still there and the extra node's
    // edge below, A reaches the three connections the question must name.
    ASSERT_TRUE(m.connect(1, 2));
    // The second call is tried only if the first is refused. Here 2>3 is accepted, and as it does
    // not touch A it is the one edge left after A is deleted.
    ASSERT_TRUE(m.connect(2, 3) || m.connect(3, 2));
    PlaybookNode extra;
    extra.kind = PlaybookNode::Condition;
    ASSERT_TRUE(m.connect(1, m.addNode(extra)));
    w.canvas->selectNode(1);
    seen = answerNextModal([](QDialog* d) { pressButton(d, QStringLiteral("DELETE")); });
    w.canvas->deleteSelection();
    EXPECT_EQ(seen->text, QStringLiteral("Delete “DECISION” and its 3 connections?"));
    EXPECT_EQ(m.node(1), nullptr);
    EXPECT_EQ(edgesOf(m), QStringLiteral("2>3"));

    // A group and an unconnected node go without a question.
    seen = answerNextModal([](QDialog* d) { d->reject(); }, 0);
    w.canvas->selectNode(4);
    w.canvas->deleteSelection();
    EXPECT_EQ(m.node(4), nullptr);
    // Lets queued events run before the count is read, so a dialog opened late would not be
    // missed.
    QApplication::processEvents();
    EXPECT_EQ(seen->count, 0);
}

TEST(PlaybookCanvas, AddsNodesFromTheContextMenuIntoTheFrameUnderThePointer) {
    CanvasWorld w;
    const QPointF at = w.px(QPointF(630, 190));
    QContextMenuEvent e(QContextMenuEvent::Mouse, at.toPoint(), w.canvas->mapToGlobal(at.toPoint()));
    QApplication::sendEvent(w.canvas, &e);
    // The menu is a child of the canvas and does not block: sendEvent has already returned while
    // it is still there to be inspected.
    auto* menu = w.canvas->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Add Decision"), QStringLiteral("Add Condition"),
                                  QStringLiteral("Add Outcome"), QStringLiteral("-"), QStringLiteral("Add Group")}));
    // Entry 2 is "Add Outcome", as the list checked above shows. The action is triggered before
    // the menu is closed, while the menu certainly exists.
    menu->actions().at(2)->trigger();
    menu->close();
    const PlaybookNode* added = w.canvas->model().node(w.canvas->selectedNodeId());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->id, 5);
    EXPECT_EQ(added->label, QStringLiteral("New Outcome"));
    EXPECT_EQ(added->color, 4);
    EXPECT_EQ(added->group, 4) << "filed under the frame it was added in";
    // The pointer marks the middle of the new node, not its corner: 48 is half of the smallest
    // node width, 96.
    EXPECT_DOUBLE_EQ(added->x, 630 - 48);
    // A point beyond the canvas is pulled back inside it. In x the limit is 4080, which leaves 120
    // of the 4200 units to the right of the node's position.
    w.canvas->addNodeAt(PlaybookNode::Group, QPointF(5000, 5000));
    const PlaybookNode* corner = w.canvas->model().node(w.canvas->selectedNodeId());
    EXPECT_DOUBLE_EQ(corner->x, 4080);
    EXPECT_DOUBLE_EQ(corner->y, 2940);

    // A playbook whose ids are spent adds nothing, and says no edit happened.
    PlaybookModel full = w.canvas->model();
    // The counter stands at the largest int, and stepping it once more would overflow.
    full.nextNodeId = std::numeric_limits<int>::max();
    w.canvas->setModel(full);
    // Created after setModel, so only the refused addition could raise the count.
    QSignalSpy edited(w.canvas, &PlaybookCanvas::modelEdited);
    w.canvas->addNodeAt(PlaybookNode::Decision, QPointF(900, 900));
    EXPECT_EQ(w.canvas->model().nodes.size(), full.nodes.size());
    EXPECT_EQ(edited.count(), 0);
}

TEST(PlaybookCanvas, PansWithTheMiddleButtonOrSpaceAndZoomsAroundThePointer) {
    CanvasWorld w;
    w.canvas->setZoom(1.0);
    // The scroll bars need their ranges for this zoom before a value is set, because QScrollBar
    // limits a value to its current range.
    QApplication::processEvents();
    QScrollBar* h = w.area.horizontalScrollBar();
    QScrollBar* v = w.area.verticalScrollBar();
    h->setValue(200);
    v->setValue(100);
    w.panDrag(QPoint(600, 400), QPoint(550, 370), Qt::MiddleButton);
    // The content follows the pointer, so the bars move against it: 50 pixels to the left give 200
    // + 50, and 30 upwards give 100 + 30.
    EXPECT_EQ(h->value(), 250);
    EXPECT_EQ(v->value(), 130);
    // Space + left drag pans too, and moves no node.
    w.key(QEvent::KeyPress, Qt::Key_Space);
    const double ax = w.canvas->model().node(1)->x;
    // panDrag takes viewport positions, so A's centre is converted. At scroll (250, 130) it lies
    // left of and above the viewport, which the directly sent events do not mind.
    const QPoint onA = w.canvas->mapTo(w.area.viewport(), w.centre(1).toPoint());
    w.panDrag(onA, onA + QPoint(20, 20), Qt::LeftButton);
    w.key(QEvent::KeyRelease, Qt::Key_Space);
    // The pointer went 20 to the right, so the bar goes back from 250 to 230.
    EXPECT_EQ(h->value(), 230);
    EXPECT_EQ(w.canvas->model().node(1)->x, ax);

    // A wheel step keeps the canvas point under the pointer where it was.
    const QPointF pointer(700, 500);
    // At zoom 1 this is the unit point (700, 500). After one notch it sits at widget pixel (784,
    // 560), so the bars must advance by 84 and 60 to hold it under the pointer.
    const QPointF underBefore = pointer / w.canvas->zoom();
    const QPoint viewportBefore = w.canvas->mapTo(w.area.viewport(), pointer.toPoint());
    w.wheel(pointer, 120);
    EXPECT_DOUBLE_EQ(w.canvas->zoom(), 1.12);
    EXPECT_EQ(w.canvas->width(), int(4200 * 1.12));
    const QPoint viewportAfter = w.canvas->mapTo(w.area.viewport(), (underBefore * 1.12).toPoint());
    // One pixel of slack, since scroll bars and widget positions are whole numbers.
    EXPECT_NEAR(viewportAfter.x(), viewportBefore.x(), 1);
    EXPECT_NEAR(viewportAfter.y(), viewportBefore.y(), 1);

    const struct {
        double start;
        int dy, dx;
        double want;
    } steps[] = {{2.5, 120, 0, 2.5}, {0.3, -120, 0, 0.3}, {1.0, 0, 120, 1.0 / 1.12}, {2.4, 120, 0, 2.5}};
    for (const auto& s : steps) {
        w.canvas->setZoom(s.start);
        w.wheel(QPointF(10, 10), s.dy, s.dx);
        EXPECT_DOUBLE_EQ(w.canvas->zoom(), s.want) << s.start << " " << s.dy << " " << s.dx;
    }
}

TEST(PlaybookCanvas, PaintsTheTreeItsSelectionItsCountsAndTheGridByPixels) {
    StoreWorld trades;
    ASSERT_TRUE(trades.fill("ES", "BUY", 1, 5000, 1700000000000));
    ASSERT_TRUE(trades.fill("ES", "SELL", 1, 5001, 1700000060000));
    // Buying and selling one contract closes a trade, which is linked to snapshot 9 and node 1.
    // The badge checked below depends on both numbers matching.
    ASSERT_TRUE(trades.store->setPlaybookLink(trades.closed().last().id, 9, 1, QStringLiteral("Setup A"), 3));
    for (const Theme theme : {Theme::Dark, Theme::Light}) {
        applyTheme(theme);
        CanvasWorld w(trades.store.get());
        PlaybookCanvas& c = *w.canvas;
        // At zoom 1 the node rectangles, given in canvas units, can be used directly as pixel
        // positions in the grabbed images.
        c.setZoom(1.0);
        const QRect a = c.nodeRect(*c.model().node(1)).toAlignedRect();
        const QRect b = c.nodeRect(*c.model().node(2)).toAlignedRect();

        // The reference image: nothing is selected and no snapshot is set for the counts yet, so
        // what the later image gains comes from those two.
        QImage plain = c.grab(QRect(0, 0, 900, 600)).toImage();
        // The condition's dashed outline in its palette green; the selection ring absent.
        EXPECT_GT(countGreen(plain, b.adjusted(-1, -1, 1, 1)), 20);
        EXPECT_EQ(countNear(plain, a.adjusted(-5, -5, 5, 5), kAccent, 30), 0) << int(theme);
        // The edge runs between A's bottom and B's top.
        const QRect between(std::min(a.center().x(), b.center().x()) - 4, a.bottom() + 6,
                            std::abs(a.center().x() - b.center().x()) + 8, b.top() - a.bottom() - 12);
        const QList<PlaybookEdge> edges = c.model().edges;
        // The same view is grabbed again without edges and compared, so the grid and the
        // background cancel out and only the edge's pixels count as changed.
        c.model().edges.clear();
        const QImage bare = c.grab(QRect(0, 0, 900, 600)).toImage();
        c.model().edges = edges;
        int changed = 0;
        for (int y = between.top(); y <= between.bottom(); ++y)
            for (int x = between.left(); x <= between.right(); ++x)
                changed += plain.pixel(x, y) != bare.pixel(x, y);
        // More changed pixels than rows, so on average over one per row; a short stub of a line
        // would fall below that.
        EXPECT_GT(changed, between.height()) << "the edge runs the whole way down";

        c.selectNode(1);
        // The id used in the trade's link above, which makes that trade count for A.
        c.setStatsSnapshotId(9);
        const QImage lit = c.grab(QRect(0, 0, 900, 600)).toImage();
        EXPECT_GT(countNear(lit, a.adjusted(-5, -5, 5, 5), kAccent, 30), 8) << "the ring and the port are lit";
        const QColor badge = theme == Theme::Light ? kBorder : QColor(0x20, 0x20, 0x27);
        const QRect badgeArea(a.right() - 20, a.bottom() - 15, 18, 12);
        // Compared with the plain image rather than with zero, because a few pixels of the corner
        // may resemble the badge's colour without any badge.
        EXPECT_GT(countNear(lit, badgeArea, badge, 6), countNear(plain, badgeArea, badge, 6) + 20)
            << "the count badge sits in the corner";

        // The dot grid shows from zoom 0.42 up, never below it.
        const QRect empty(1000, 1200, 120, 120);
        // Counts the pixels that differ from the background in a patch away from the nodes. The
        // patch is scaled with the zoom to show the same canvas region each time: at 0.42 it
        // starts at (420, 504) and is 50 pixels wide.
        auto dots = [&](double zoom) {
            c.setZoom(zoom);
            const QRect area(int(empty.left() * zoom), int(empty.top() * zoom), int(120 * zoom), int(120 * zoom));
            const QImage img = c.grab(area).toImage();
            return img.width() * img.height() - countNear(img, img.rect(), kBgCard, 6);
        };
        EXPECT_GT(dots(1.0), 4);
        EXPECT_GT(dots(0.42), 0);
        EXPECT_EQ(dots(0.41), 0);
    }
    // The theme applies to the whole process, so the loop's last one, light, must not carry over
    // into the tests that follow.
    applyTheme(Theme::Dark);
}

TEST(PlaybookCanvas, GeometryFollowsTheLabelAndTheMembers) {
    PlaybookCanvas c;
    PlaybookModel m;
    EXPECT_EQ(c.contentBounds(), QRectF(0, 0, 900, 640)) << "an empty playbook";
    PlaybookNode n;
    n.label = QStringLiteral("x");
    const int small = m.addNode(n);
    n.label = QString(200, QLatin1Char('W'));
    const int wide = m.addNode(n);
    c.setModel(m);
    // Node width follows the label only between two limits: a single letter gets the minimum of
    // 96, and 200 wide letters are cut off at 260.
    EXPECT_DOUBLE_EQ(c.nodeRect(*c.model().node(small)).width(), 96);
    EXPECT_DOUBLE_EQ(c.nodeRect(*c.model().node(wide)).width(), 260);
    EXPECT_DOUBLE_EQ(c.nodeRect(*c.model().node(wide)).height(), 30);
    PlaybookModel g;
    PlaybookNode group;
    group.kind = PlaybookNode::Group;
    group.x = 10;
    group.y = 20;
    const int gid = g.addNode(group);
    c.setModel(g);
    EXPECT_EQ(c.groupFrameRect(*c.model().node(gid), 0), QRectF(10, 20, 260, 170)) << "an empty group's frame";
    // The empty frame ends at x 270 and y 190, and a margin of 70 is added to each, giving 340 by
    // 260. The 900 by 640 size applies to a playbook without nodes and is no minimum here.
    EXPECT_EQ(c.contentBounds(), QRectF(0, 0, 270 + 70, 20 + 170 + 70));
}

TEST(PlaybookCanvas, ADoubleClickSelectsANodeOrAGroupAndSaysSoButNotOnEmptyCanvas) {
    CanvasWorld w;
    QSignalSpy doubled(w.canvas, &PlaybookCanvas::nodeDoubleClicked);
    const QRectF frame = w.canvas->groupFrameRect(*w.canvas->model().node(4), 0);
    const struct {
        QPointF at;
        int selected;
        // A running total, not a count per click. The underscore is needed because Qt defines
        // `signals` as a macro.
        int signals_;
    } clicks[] = {
        {w.centre(2), 2, 1},
        {w.px(QPointF(frame.left() + 30, frame.top() - 10)), 4, 2},
        {w.px(QPointF(2000, 2000)), 4, 2},
    };
    for (const auto& c : clicks) {
        // No press comes before it, so the selection must come from the double click itself. On
        // empty canvas it keeps group 4 selected, whereas a single click there clears the
        // selection.
        w.mouse(QEvent::MouseButtonDblClick, c.at);
        EXPECT_EQ(w.canvas->selectedNodeId(), c.selected);
        EXPECT_EQ(doubled.count(), c.signals_);
    }
}

// The example playbook is the program's: its labels are stored in English (a saved playbook opens
// the same in every language) and read in the trader's language; a label the trader wrote is
// painted as written.
TEST(PlaybookCanvas, TheExamplesLabelsReadInTheTradersLanguage) {
    // Held for the whole test, as the loop changes the locale and its ASSERT can leave the test
    // early.
    const i18n_testing::EnglishAfterScope backToEnglish;
    PlaybookModel m = PlaybookModel::seedExample();
    PlaybookNode own;
    own.kind = PlaybookNode::Outcome;
    // Not one of the example's labels, so it must appear unchanged in the Japanese and Arabic
    // rows.
    own.label = QStringLiteral("Scale Out");
    own.x = 1000;
    own.y = 440;
    m.addNode(own);
    const struct {
        const char* locale;
        QStringList shown;
        QStringList english;
    } cases[] = {
        {"ja",
         {"ブレイクアウトの形", "レンジ上限ブレイク", "出来高急増", "リテスト維持", "デルタ乖離", "買いで入る", "見送り",
          "半分のサイズ", "Scale Out"},
         {"Breakout Setup", "Enter Long", "Retest Holds", "Half Size", "Skip"}},
        {"ar", {"إعداد الاختراق", "الدخول شراءً", "نصف الحجم", "Scale Out"}, {"Enter Long", "Half Size"}},
        {"de", {"Ausbruch-Setup", "Retest hält", "Long einsteigen", "Auslassen"}, {"Breakout Setup", "Skip"}},
    };
    for (const auto& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.locale));
        PlaybookCanvas canvas;
        // Wide enough for the added node: it starts at 1000 and is at most 260 wide, so it ends by
        // 1260.
        canvas.resize(1300, 600);
        canvas.setModel(m);
        const testing_support::RecordedTexts texts = testing_support::renderedTexts(canvas);
        for (const QString& s : c.shown)
            EXPECT_TRUE(texts.says(s)) << c.locale << " " << s.toStdString() << ": "
                                       << texts.all().join('|').toStdString();
        for (const QString& s : c.english)
            EXPECT_FALSE(texts.says(s)) << c.locale << " painted " << s.toStdString();
        const PlaybookNode* retest = canvas.model().node(5);
        ASSERT_NE(retest, nullptr);
        // Translation happens while painting. Were it written back into the model, a playbook
        // saved now would keep this locale's words.
        EXPECT_EQ(retest->label, QStringLiteral("Retest Holds")) << "the stored label stays English";
    }
}
