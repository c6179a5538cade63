// The trading tables' numeric cells: the usual item, a short green or red wash after the value
// changed, and the text coloured by the sign of the cell's raw value. Neither delegate draws a
// text the view's edge would cut (a column scrolled half out of sight): "1e308" cut to "1e3",
// or a price cut to its first digits, reads as another number.
#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QMargins>
#include <QPointer>
#include <QSize>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

#include "render/KeptBoxText.h"

namespace quorvane {

// Whether `text`, set in the option's font with `align` in `textRect`, runs past the side of
// the viewport the cell is painted on.
bool cutByViewEdge(const QStyleOptionViewItem& option, const QRect& textRect, Qt::Alignment align, const QString& text);

// Where a style leaves out the ground a cell's model gives it (a row's tint), the ground laid
// under the cell's item drawing, as a style without a sheet lays it. The terminal's sheet gives
// the tables' items a box of their own (padding, no border), and a style sheet draws that box in
// place of the item's ground, with no ground of its own unless the cell is picked or under the
// mouse: a row's tint never showed. Whether a style leaves the ground out is found once for each
// kind of cell (its widget, style, state, size and place in the row), by drawing the item with a
// ground and without, and found again after the widget's style or palette changed.
class ItemGround final : public QObject {
public:
    explicit ItemGround(QObject* parent) : QObject(parent) {}
    // `opt` as the delegate hands it to the style (text taken out or not); a picked cell keeps
    // the style's own drawing.
    void layWhereLeftOut(QPainter* painter, const QStyleOptionViewItem& opt, const QStyle* style) const;
    // Whether the style leaves out a ground given to a cell of this kind.
    bool leftOut(const QStyleOptionViewItem& opt, const QStyle* style, qreal pixelRatio) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Kind {
        const QWidget* widget = nullptr;
        const QStyle* style = nullptr;
        QStyle::State state;
        QStyleOptionViewItem::ViewItemFeatures features;
        QStyleOptionViewItem::ViewItemPosition position = QStyleOptionViewItem::Invalid;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QSize size;
        qreal pixelRatio = 1;
        bool leftOut = false;
    };
    mutable std::vector<Kind> m_kinds;
    mutable std::vector<QPointer<const QWidget>> m_watched;
};

// Whether a view's viewport is laid with the solid opaque colour of its palette's ground before
// anything is painted on it, and what colour that is: a cell painted over it knows every pixel
// under it. The live tables lay it with a child of the viewport of this name.
extern const char kOneColourGround[];
bool laidInOneColour(const QWidget* view, QRgb* colour);

// A table's plain cells under the rule above.
class WholeTextDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    ItemGround* m_ground = new ItemGround(this);
};

class ColoredPnlDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ColoredPnlDelegate(QObject* parent, int rawValueRole, int flashRole);
    // One that paints the wash in the steps its model's flash timer wakes for, by that model's
    // clock (see WashSteps).
    static ColoredPnlDelegate* stepped(QObject* parent, int rawValueRole, int flashRole,
                                       std::function<qint64()> modelNowMs);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Off: the text is always the primary text colour (the wash still shows).
    bool colourByValue = true;
    // On: the wash is painted in the steps of washStepAlpha, so a cell painted between two steps
    // (a neighbour's repaint, an exposure) shows what the last step painted.
    bool steppedWash = false;
    // The clock the wash is read by: the wall clock unless its table's model keeps another.
    std::function<qint64()> nowMs;

    // The wash's alpha for a flash value at a moment: 96 at the change, falling on a square
    // curve to 0 over 300 ms; 0 for no flash, a future value or a selected cell.
    static int washAlpha(qint64 flashValue, qint64 nowMs, bool selected);
    // The same fade in the frames a flash timer paints it in: frames every 33 ms of the clock,
    // shared by every wash, each wash at the curve's alpha for its own age at the frame (a wash
    // begun since the last frame at its start), until the curve reaches 0. The alpha at the last
    // frame at or before `nowMs`; 0 for no flash, a future value or a selected cell.
    static int washStepAlpha(qint64 flashValue, qint64 nowMs, bool selected);
    // The frame after `nowMs` at which the stepped wash next changes, in ms since the epoch; 0
    // when it has gone (or there is none).
    static qint64 nextWashStepMs(qint64 flashValue, qint64 nowMs);

    // A plain cell (no selection, focus, hover, check mark or icon, on a ground the style paints
    // as a plain fill or not at all) is painted straight: its ground, wash and text, in the text
    // rectangle the style gives a cell of its size, worked out once per size, font, state and
    // style. Any other cell goes through the style's item drawing. How many went straight:
    qint64 directCells() const { return m_directCells; }
    // On: every cell goes through the style's item drawing (to compare the two).
    bool throughStyleOnly = false;

    // A cell's figure is laid out once for its text, font, text rectangle and direction and drawn
    // from that layout on every later paint: a wash repaints the same figures on each of its
    // frames, and laying a figure out costs about as much as drawing its glyphs. Off: each figure
    // is laid out anew (to compare the two).
    bool keepsLayouts = true;
    // How many figures were laid out for keeping.
    int figureLayouts() const { return m_figures.layouts(); }

    // A plain cell over a ground known to be one colour (the view's own ground, or a row panel the
    // style fills with one opaque colour) lays its tint and wash as the one opaque colour blending
    // them over that ground gives, worked out once for each ground, tint and wash: blending a
    // see-through colour over every pixel of a cell costs several times filling it. Off: the
    // tint and the wash are blended over the cell one after the other (to compare the two).
    bool composesGrounds = true;
    // How many cells were laid with one composed colour, how many colours were worked out, and
    // how many are kept now: a few thousand at most, however many tints and steps come by.
    qint64 composedCells() const { return m_composedCells; }
    int composedColours() const { return m_composedColours; }
    qsizetype composedKept() const { return m_composed.size(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the style does with a plain cell of one kind, and where its text goes.
    struct CellLook {
        QSize size;
        qreal pixelRatio = 1;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QStyle::State state;
        QStyleOptionViewItem::ViewItemFeatures features;
        bool grounded = false; // the model gives the cell a ground
        QFont font;
        const QStyle* style = nullptr;
        QMargins textInsets;   // the style's text rectangle inside the cell
        bool straight = false; // the style paints the cell as a plain fill of its ground or nothing
        bool fillsGround = false;
        bool leavesGroundOut = false; // the style paints nothing where the model gives a ground
        // What the style's row panel (drawn by the view under the cell) paints on this kind of
        // cell: nothing, one opaque colour over all of it, or anything else.
        enum class Panel { Nothing, OneColour, Other } panel = Panel::Other;
        QRgb panelColour = 0;
    };
    // One composed ground: a cell of `base` with `tint` and then `wash` blended over it (0: none).
    struct ComposedKey {
        QRgb base = 0, tint = 0, wash = 0;
        bool operator==(const ComposedKey& o) const = default;
    };
    friend size_t qHash(const ComposedKey& k, size_t seed);
    bool composedGround(QPainter* painter, const QStyleOptionViewItem& option, const CellLook& look, const QColor* tint,
                        const QColor* wash, QRgb* colour) const;
    void paintThroughStyle(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    const CellLook& lookOf(const QStyleOptionViewItem& option, const QModelIndex& index, const QFont& font,
                           QStyleOptionViewItem::ViewItemFeatures features, const QBrush& ground, qreal pixelRatio,
                           const QStyle* style) const;
    QColor textColour(const QVariant& raw) const;
    KeptBoxText* keptFigures() const;
    int washAlphaAt(qint64 flash, bool selected) const;

    int m_rawRole;
    int m_flashRole;
    mutable std::vector<CellLook> m_looks;
    mutable std::size_t m_lastLook = 0;
    mutable QPointer<const QWidget> m_watched; // whose style, font or palette changes drop the looks
    mutable qint64 m_directCells = 0;
    mutable QHash<ComposedKey, QRgb> m_composed;
    mutable qint64 m_composedCells = 0;
    mutable int m_composedColours = 0;
    ItemGround* m_ground = new ItemGround(this);
    // The figures' layouts, held as long as the fonts they were laid out in stand.
    mutable KeptBoxText m_figures;
};

} // namespace quorvane
