// See ColoredPnlDelegate.h.
#include "trading/panels/ColoredPnlDelegate.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QBrush>
#include <QDateTime>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QMetaType>
#include <QModelRoleData>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QString>
#include <QStyle>
#include <QTransform>
#include <QVariant>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <utility>

#include "core/FrameClock.h"
#include "core/Theme.h"
#include "render/KeptBoxText.h"
#include "render/WholePixels.h"

namespace quorvane {

namespace {

bool cutByViewEdge(const QWidget* widget, const QRect& cell, Qt::LayoutDirection direction, const QFont& font,
                   const QRect& textRect, Qt::Alignment align, const QString& text) {
    const auto* view = qobject_cast<const QAbstractItemView*>(widget);
    if (!view || text.isEmpty())
        return false;
    const QRect shown = view->viewport()->rect();
    // Most cells lie wholly in view: nothing to measure.
    if (cell.left() >= shown.left() && cell.right() <= shown.right())
        return false;
    const QSize need(QFontMetrics(font).horizontalAdvance(text), textRect.height());
    const QRect placed = QStyle::alignedRect(direction, align, need, textRect);
    return placed.left() < shown.left() || placed.right() > shown.right();
}

} // namespace

namespace {

// Whether a colour is exactly the 8-bit colour it reads as: a composed ground is worked out from
// and keyed by the 8-bit colours, and a finer one might blend otherwise.
bool eightBit(const QColor& c) { return c.spec() == QColor::Rgb && QColor::fromRgba(c.rgba()) == c; }

} // namespace

const char kOneColourGround[] = "opaqueGround";

bool laidInOneColour(const QWidget* view, QRgb* colour) {
    const auto* area = qobject_cast<const QAbstractScrollArea*>(view);
    const QWidget* viewport = area ? area->viewport() : nullptr;
    // Asked for every tinted or washing cell painted: the name is made once.
    static const QString groundName = QLatin1String(kOneColourGround);
    if (!viewport || !viewport->testAttribute(Qt::WA_OpaquePaintEvent) ||
        !viewport->findChild<QObject*>(groundName, Qt::FindDirectChildrenOnly))
        return false;
    const QBrush& ground = viewport->palette().brush(viewport->backgroundRole());
    if (ground.style() != Qt::SolidPattern || !ground.isOpaque() || !eightBit(ground.color()))
        return false;
    *colour = ground.color().rgba();
    return true;
}

bool cutByViewEdge(const QStyleOptionViewItem& option, const QRect& textRect, Qt::Alignment align,
                   const QString& text) {
    return cutByViewEdge(option.widget, option.rect, option.direction, option.font, textRect, align, text);
}

bool ItemGround::leftOut(const QStyleOptionViewItem& opt, const QStyle* style, qreal pixelRatio) const {
    const QSize size = opt.rect.size();
    for (const Kind& k : m_kinds)
        if (k.widget == opt.widget && k.style == style && k.state == opt.state && k.features == opt.features &&
            k.position == opt.viewItemPosition && k.direction == opt.direction && k.size == size &&
            k.pixelRatio == pixelRatio)
            return k.leftOut;
    // A window dragged through many widths leaves kinds of sizes no cell has any more.
    if (m_kinds.size() >= 64)
        m_kinds.clear();
    if (opt.widget && std::none_of(m_watched.cbegin(), m_watched.cend(),
                                   [&](const QPointer<const QWidget>& w) { return w == opt.widget; })) {
        m_watched.erase(std::remove(m_watched.begin(), m_watched.end(), nullptr), m_watched.end());
        m_watched.emplace_back(opt.widget);
        const_cast<QWidget*>(opt.widget)->installEventFilter(const_cast<ItemGround*>(this));
    }
    // The item drawn at the origin over the same colour with a ground of another and with none:
    // the same pixels mean the style never lays the ground.
    QStyleOptionViewItem probe(opt);
    probe.text.clear();
    probe.rect = QRect(QPoint(0, 0), size);
    const QSize pixels = (QSizeF(size) * pixelRatio).toSize();
    QImage with(pixels, QImage::Format_ARGB32_Premultiplied);
    with.setDevicePixelRatio(pixelRatio);
    with.fill(QColor(0x01, 0x02, 0x03));
    QImage without = with.copy();
    for (QImage* image : {&with, &without}) {
        probe.backgroundBrush = image == &with ? QBrush(QColor(0xfe, 0x7d, 0xfc)) : QBrush();
        QPainter p(image);
        style->drawControl(QStyle::CE_ItemViewItem, &probe, &p, probe.widget);
    }
    m_kinds.push_back({opt.widget, style, opt.state, opt.features, opt.viewItemPosition, opt.direction, size,
                       pixelRatio, with == without});
    return m_kinds.back().leftOut;
}

void ItemGround::layWhereLeftOut(QPainter* painter, const QStyleOptionViewItem& opt, const QStyle* style) const {
    if (opt.backgroundBrush.style() == Qt::NoBrush || (opt.state & QStyle::State_Selected))
        return;
    const QPaintDevice* device = painter->device();
    if (!leftOut(opt, style, device ? device->devicePixelRatio() : 1.0))
        return;
    const QPointF origin = painter->brushOrigin();
    painter->setBrushOrigin(opt.rect.topLeft());
    painter->fillRect(opt.rect, opt.backgroundBrush);
    painter->setBrushOrigin(origin);
}

bool ItemGround::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
        m_kinds.erase(std::remove_if(m_kinds.begin(), m_kinds.end(), [&](const Kind& k) { return k.widget == watched; }),
                      m_kinds.end());
        break;
    default:
        break;
    }
    return false;
}

void WholeTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    m_ground->layWhereLeftOut(painter, opt, style);
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    if (cutByViewEdge(opt, textRect, opt.displayAlignment, opt.text))
        opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
}

ColoredPnlDelegate::ColoredPnlDelegate(QObject* parent, int rawValueRole, int flashRole)
    : QStyledItemDelegate(parent), m_rawRole(rawValueRole), m_flashRole(flashRole) {
    // A kept layout holds the font engine it was laid out with; fonts coming or going may give
    // the same font another engine.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::fontDatabaseChanged, this, [this] { m_figures.clear(); });
}

KeptBoxText* ColoredPnlDelegate::keptFigures() const { return keepsLayouts ? &m_figures : nullptr; }

ColoredPnlDelegate* ColoredPnlDelegate::stepped(QObject* parent, int rawValueRole, int flashRole,
                                                std::function<qint64()> modelNowMs) {
    auto* d = new ColoredPnlDelegate(parent, rawValueRole, flashRole);
    d->steppedWash = true;
    d->nowMs = std::move(modelNowMs);
    return d;
}

int ColoredPnlDelegate::washAlpha(qint64 flashValue, qint64 nowMs, bool selected) {
    if (flashValue == 0 || selected)
        return 0;
    const qint64 age = nowMs - std::llabs(flashValue);
    if (age < 0 || age > 299)
        return 0;
    const double f = 1.0 - double(age) / 300.0;
    return int(f * f * 96.0);
}

namespace {

// The curve's alpha at an age, for a wash that is not on a selected cell.
int alphaAtAge(qint64 age) { return ColoredPnlDelegate::washAlpha(-1, age + 1, false); }

// The age a wash is painted at: its age at the grid's last frame; a wash begun since that frame
// is at its start. The grid is the frame clock's whole frames: every wash of every table steps on
// it, so one wake of a model's flash timer turns every wash that fades however their starts are
// staggered, and the tables' timers wake in the same turn as the other panels' frame work.
qint64 frameAge(qint64 start, qint64 nowMs) { return std::max<qint64>(frames::wholeAtOrBefore(nowMs), start) - start; }

} // namespace

int ColoredPnlDelegate::washStepAlpha(qint64 flashValue, qint64 nowMs, bool selected) {
    if (flashValue == 0 || selected)
        return 0;
    const qint64 start = std::llabs(flashValue);
    if (nowMs < start)
        return 0;
    return alphaAtAge(frameAge(start, nowMs));
}

qint64 ColoredPnlDelegate::nextWashStepMs(qint64 flashValue, qint64 nowMs) {
    if (flashValue == 0)
        return 0;
    const qint64 start = std::llabs(flashValue);
    if (nowMs < start)
        return start;
    // The frame where the curve reaches 0 is the last: the wash has gone.
    return alphaAtAge(frameAge(start, nowMs)) == 0 ? 0 : frames::wholeAtOrBefore(nowMs) + frames::kFrameMs;
}

int ColoredPnlDelegate::washAlphaAt(qint64 flash, bool selected) const {
    const qint64 now = nowMs ? nowMs() : QDateTime::currentMSecsSinceEpoch();
    return steppedWash ? washStepAlpha(flash, now, selected) : washAlpha(flash, now, selected);
}

QColor ColoredPnlDelegate::textColour(const QVariant& raw) const {
    if (!colourByValue)
        return kTextPrimary;
    bool ok = false;
    const double v = raw.isValid() ? raw.toDouble(&ok) : 0.0;
    if (ok && v > 0)
        return kLong;
    if (ok && v < 0)
        return kShort;
    return kTextSecondary;
}

namespace {

// The states the style draws on an item of its own: a ground, a frame or colours the straight
// paint does not know.
constexpr QStyle::State kDrawnStates = QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver;

bool given(const QVariant& v) { return v.isValid() && !v.isNull(); }

// A model gives a cell's alignment as the flags themselves or as a number: both are read as they
// stand, where a conversion looks its way up for every cell painted. Anything else converts.
Qt::Alignment alignmentOf(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<Qt::Alignment>())
        return *static_cast<const Qt::Alignment*>(v.constData());
    if (v.metaType() == QMetaType::fromType<int>())
        return Qt::Alignment(*static_cast<const int*>(v.constData()));
    return Qt::Alignment(v.toInt());
}

QColor washColour(qint64 flash, int alpha) {
    QColor wash = flash > 0 ? kLong : kShort;
    wash.setAlpha(alpha);
    return wash;
}

// The wash over the cell and its figure in the text rectangle, as both paths paint them.
void paintWashAndFigure(QPainter* painter, const QRect& cell, int alpha, qint64 flash, const QColor& pen,
                        const QFont& font, const QRect& textRect, Qt::Alignment align, const QString& text, bool cut,
                        KeptBoxText* kept) {
    if (alpha > 0)
        painter->fillRect(cell, washColour(flash, alpha));
    if (cut || text.isEmpty())
        return;
    const QPen oldPen = painter->pen();
    // The view's painter mostly holds the figure's font already, the view's own: a font set is
    // made for the painter's device anew, so it is set and put back only when it differs.
    std::optional<QFont> oldFont;
    if (painter->font() != font) {
        oldFont = painter->font();
        painter->setFont(font);
    }
    painter->setPen(pen);
    if (kept)
        kept->draw(*painter, textRect, static_cast<int>(align), text);
    else
        painter->drawText(textRect, static_cast<int>(align), text);
    if (oldFont)
        painter->setFont(*oldFont);
    painter->setPen(oldPen);
}

// The cell's item drawing as the style does it with its text taken out.
void drawItemWithoutText(QStyle* style, QStyleOptionViewItem& opt, QPainter* painter) {
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
}

} // namespace

void ColoredPnlDelegate::paintThroughStyle(QPainter* painter, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QString text = opt.text;
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    m_ground->layWhereLeftOut(painter, opt, style);
    drawItemWithoutText(style, opt, painter);

    const qint64 flash = index.data(m_flashRole).toLongLong();
    const int alpha = washAlphaAt(flash, opt.state & QStyle::State_Selected);
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    const Qt::Alignment align = opt.displayAlignment ? opt.displayAlignment : (Qt::AlignRight | Qt::AlignVCenter);
    paintWashAndFigure(painter, opt.rect, alpha, flash, textColour(index.data(m_rawRole)), opt.font, textRect, align,
                       text, cutByViewEdge(opt, textRect, align, text), keptFigures());
}

const ColoredPnlDelegate::CellLook& ColoredPnlDelegate::lookOf(const QStyleOptionViewItem& option,
                                                               const QModelIndex& index, const QFont& font,
                                                               QStyleOptionViewItem::ViewItemFeatures features,
                                                               const QBrush& ground, qreal pixelRatio,
                                                               const QStyle* style) const {
    const bool grounded = ground.style() != Qt::NoBrush;
    const auto same = [&](const CellLook& l) {
        return l.size == option.rect.size() && l.state == option.state && l.features == features &&
               l.grounded == grounded && l.direction == option.direction && l.style == style &&
               l.pixelRatio == pixelRatio && l.font == font;
    };
    if (m_lastLook < m_looks.size() && same(m_looks[m_lastLook]))
        return m_looks[m_lastLook];
    for (std::size_t i = 0; i < m_looks.size(); ++i)
        if (same(m_looks[i])) {
            m_lastLook = i;
            return m_looks[i];
        }
    // A window dragged through many widths leaves looks of sizes no cell has any more.
    if (m_looks.size() >= 64)
        m_looks.clear();

    CellLook look;
    look.size = option.rect.size();
    look.pixelRatio = pixelRatio;
    look.direction = option.direction;
    look.state = option.state;
    look.features = features;
    look.grounded = grounded;
    look.font = font;
    look.style = style;

    // The cell as the style sees it, at the origin: its text rectangle, and what its item drawing
    // paints over two different grounds, against a plain fill of the model's ground and against
    // nothing. Anything else (a sheet's item ground, frame or gradient) keeps the style's drawing.
    // The model's ground is tried opaque, so that a faint one cannot pass for none.
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.text.clear();
    opt.rect = QRect(QPoint(0, 0), option.rect.size());
    if (grounded) {
        QColor opaque = ground.color();
        opaque.setAlpha(255);
        opt.backgroundBrush = QBrush(opaque);
    }
    QStyle* drawing = const_cast<QStyle*>(style);
    const QRect textRect = drawing->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    look.textInsets = QMargins(textRect.left(), textRect.top(), opt.rect.right() - textRect.right(),
                               opt.rect.bottom() - textRect.bottom());
    const QSize pixels = (QSizeF(opt.rect.size()) * pixelRatio).toSize();
    bool likeFill = grounded, likeNothing = true;
    for (const QColor& under : {QColor(0x01, 0x02, 0x03), QColor(0xfe, 0x7d, 0xfc)}) {
        QImage drawn(pixels, QImage::Format_ARGB32_Premultiplied);
        drawn.setDevicePixelRatio(pixelRatio);
        drawn.fill(under);
        {
            QPainter p(&drawn);
            drawItemWithoutText(drawing, opt, &p);
        }
        QImage bare(pixels, QImage::Format_ARGB32_Premultiplied);
        bare.setDevicePixelRatio(pixelRatio);
        bare.fill(under);
        likeNothing = likeNothing && drawn == bare;
        if (grounded) {
            QPainter p(&bare);
            p.fillRect(opt.rect, opt.backgroundBrush);
            p.end();
            likeFill = likeFill && drawn == bare;
        }
    }
    look.straight = likeFill || likeNothing;
    look.fillsGround = likeFill;
    look.leavesGroundOut = grounded && likeNothing;

    // The row panel the view has the style draw under the cell, with the option it hands the
    // cell, over the same two colours: nothing, one opaque colour over all of it, or else.
    QStyleOptionViewItem panelOpt(option);
    panelOpt.rect = QRect(QPoint(0, 0), option.rect.size());
    std::array<QImage, 2> panels;
    bool panelsNothing = true;
    const std::array<QRgb, 2> unders{qRgb(0x01, 0x02, 0x03), qRgb(0xfe, 0x7d, 0xfc)};
    for (std::size_t i = 0; i < unders.size(); ++i) {
        panels[i] = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        panels[i].setDevicePixelRatio(pixelRatio);
        panels[i].fill(unders[i]);
        QImage bare = panels[i].copy();
        {
            QPainter p(&panels[i]);
            drawing->drawPrimitive(QStyle::PE_PanelItemViewRow, &panelOpt, &p, option.widget);
        }
        panelsNothing = panelsNothing && panels[i] == bare;
    }
    if (panelsNothing) {
        look.panel = CellLook::Panel::Nothing;
    } else if (panels[0] == panels[1] && !panels[0].isNull()) {
        const QRgb first = panels[0].pixel(0, 0);
        bool one = qAlpha(first) == 255;
        for (int y = 0; one && y < panels[0].height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(panels[0].constScanLine(y));
            one = std::all_of(line, line + panels[0].width(), [&](QRgb px) { return px == first; });
        }
        if (one) {
            look.panel = CellLook::Panel::OneColour;
            look.panelColour = first;
        }
    }
    m_looks.push_back(look);
    m_lastLook = m_looks.size() - 1;
    return m_looks.back();
}

size_t qHash(const ColoredPnlDelegate::ComposedKey& k, size_t seed) { return qHashMulti(seed, k.base, k.tint, k.wash); }

bool ColoredPnlDelegate::composedGround(QPainter* painter, const QStyleOptionViewItem& option, const CellLook& look,
                                        const QColor* tint, const QColor* wash, QRgb* colour) const {
    if (!composesGrounds || look.panel == CellLook::Panel::Other)
        return false;
    // What lies under the cell is known only in its view's own paint: the view's ground laid
    // first, then the row panel. A cell drawn elsewhere (a picture of a dragged row) is not.
    const auto* view = qobject_cast<const QAbstractScrollArea*>(option.widget);
    if (!view || painter->device() != view->viewport())
        return false;
    // The blend worked out below is the raster engine's on 32-bit pixels, each pixel of the cell
    // wholly in or out of it.
    const QPaintEngine* engine = painter->paintEngine();
    const QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || engine->type() != QPaintEngine::Raster)
        return false;
    if (device->devType() == QInternal::Image) {
        const QImage::Format format = static_cast<const QImage*>(device)->format();
        if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
            return false;
    } else if (device->devType() != QInternal::Pixmap || device->depth() != 32) {
        return false;
    }
    if (painter->compositionMode() != QPainter::CompositionMode_SourceOver || painter->opacity() != 1.0)
        return false;
    const QTransform& t = painter->deviceTransform();
    if (!mapsToWholePixels(t))
        return false;
    if ((tint && !eightBit(*tint)) || (wash && !eightBit(*wash)))
        return false;

    ComposedKey key;
    if (look.panel == CellLook::Panel::OneColour)
        key.base = look.panelColour;
    else if (!laidInOneColour(option.widget, &key.base))
        return false;
    key.tint = tint ? tint->rgba() : 0;
    key.wash = wash ? wash->rgba() : 0;
    if (const auto found = m_composed.constFind(key); found != m_composed.cend()) {
        *colour = *found;
        return true;
    }
    // A few hundred grounds, tints and wash steps come and go; past a few thousand, start afresh.
    if (m_composed.size() >= 4096)
        m_composed.clear();
    // The same fills on a strip of the ground: each pixel blends alike wherever it lies.
    QImage strip(16, 1, QImage::Format_ARGB32_Premultiplied);
    strip.fill(key.base);
    {
        QPainter p(&strip);
        if (tint)
            p.fillRect(strip.rect(), *tint);
        if (wash)
            p.fillRect(strip.rect(), *wash);
    }
    *colour = strip.pixel(strip.width() / 2, 0);
    m_composed.insert(key, *colour);
    ++m_composedColours;
    return true;
}

bool ColoredPnlDelegate::eventFilter(QObject* watched, QEvent* event) {
    // The base class takes what it filters for an editor: keys on the view are not an editor's.
    if (watched != m_watched)
        return QStyledItemDelegate::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::LayoutDirectionChange:
        m_looks.clear();
        m_figures.clear();
        break;
    default:
        break;
    }
    return false;
}

void ColoredPnlDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (throughStyleOnly || !option.widget || (option.state & kDrawnStates)) {
        paintThroughStyle(painter, option, index);
        return;
    }
    enum { Display, Font, Alignment, Ground, Decoration, Check, Raw, Flash };
    std::array<QModelRoleData, 8> roles{{QModelRoleData(Qt::DisplayRole), QModelRoleData(Qt::FontRole),
                                         QModelRoleData(Qt::TextAlignmentRole), QModelRoleData(Qt::BackgroundRole),
                                         QModelRoleData(Qt::DecorationRole), QModelRoleData(Qt::CheckStateRole),
                                         QModelRoleData(m_rawRole), QModelRoleData(m_flashRole)}};
    index.multiData(roles);
    const QBrush ground = qvariant_cast<QBrush>(roles[Ground].data());
    if (given(roles[Decoration].data()) || given(roles[Check].data()) ||
        (ground.style() != Qt::NoBrush && ground.style() != Qt::SolidPattern)) {
        paintThroughStyle(painter, option, index);
        return;
    }

    if (m_watched != option.widget) {
        if (m_watched)
            const_cast<QWidget*>(m_watched.data())->removeEventFilter(const_cast<ColoredPnlDelegate*>(this));
        m_looks.clear();
        m_watched = option.widget;
        const_cast<QWidget*>(option.widget)->installEventFilter(const_cast<ColoredPnlDelegate*>(this));
    }
    // The view's font, unless the cell names one of its own.
    const QVariant& fontData = roles[Font].data();
    std::optional<QFont> ownFont;
    if (given(fontData))
        ownFont = qvariant_cast<QFont>(fontData).resolve(option.font);
    const QFont& font = ownFont ? *ownFont : option.font;
    QStyleOptionViewItem::ViewItemFeatures features = option.features;
    const QVariant& display = roles[Display].data();
    if (given(display))
        features |= QStyleOptionViewItem::HasDisplay;
    const QPaintDevice* device = painter->device();
    const CellLook& look = lookOf(option, index, font, features, ground, device ? device->devicePixelRatio() : 1.0,
                                  option.widget->style());
    if (!look.straight) {
        paintThroughStyle(painter, option, index);
        return;
    }
    ++m_directCells;

    const QRect& cell = option.rect;
    const qint64 flash = roles[Flash].data().toLongLong();
    int alpha = washAlphaAt(flash, false);
    // A ground the style leaves out is laid as a style that lays it fills it.
    const bool tinted = look.fillsGround || look.leavesGroundOut;
    if (tinted || alpha > 0) {
        const QColor tint = tinted ? ground.color() : QColor();
        const QColor wash = alpha > 0 ? washColour(flash, alpha) : QColor();
        QRgb laid = 0;
        if (composedGround(painter, option, look, tinted ? &tint : nullptr, alpha > 0 ? &wash : nullptr, &laid)) {
            painter->fillRect(cell, QColor::fromRgb(laid));
            ++m_composedCells;
            alpha = 0;
        } else if (tinted) {
            painter->fillRect(cell, ground);
        }
    }
    const QString text = given(display) ? displayText(display, option.locale) : QString();
    const QRect textRect = cell.marginsRemoved(look.textInsets);
    const QVariant& alignData = roles[Alignment].data();
    Qt::Alignment align = given(alignData) ? alignmentOf(alignData) : option.displayAlignment;
    if (!align)
        align = Qt::AlignRight | Qt::AlignVCenter;
    paintWashAndFigure(painter, cell, alpha, flash, textColour(roles[Raw].data()), font, textRect, align, text,
                       cutByViewEdge(option.widget, cell, option.direction, font, textRect, align, text),
                       keptFigures());
}

} // namespace quorvane
