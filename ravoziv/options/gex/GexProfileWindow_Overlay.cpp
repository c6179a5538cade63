// The gamma profile panel's controls and captions over the plot: the button cluster whose
// rectangles the mouse handling hit-tests, the statistics boxes, the price tags (or the narrow
// spot box), the history banner, the time labels, the footer and the history scrub bar.
#include "options/gex/GexProfileWindow.h"

#include "options/gex/GexLabelRoom.h"

#include "core/DisplayClock.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "render/TextPlace.h"
#include "render/dense.h"

#include <QByteArray>
#include <QDateTime>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QStringList>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace quorvane {
namespace {

void gexOverlayFont(QPainter& p, double points, int weight) {
    QFont f = p.font();
    f.setPointSizeF(points);
    f.setWeight(static_cast<QFont::Weight>(weight));
    p.setFont(f);
}

QString gexOverlayClock(int64_t ms) {
    return displayDateTime(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)).toString(QStringLiteral("HH:mm"));
}

} // namespace

QList<GexProfileWindow::ButtonFace> GexProfileWindow::layOutButtons(QPainter& p) {
    const int R = m_layout.right, T = m_layout.top;
    // An Arabic desk reads the cluster from the plot's left corner, each row from its right end
    // (SPOT, ES and ALL first): every button is laid out as in English and placed mirrored about
    // the plot, where the clicks find it.
    const dense::TableSpan plot = dense::tableSpan(p, m_layout.left, m_layout.width());
    gexOverlayFont(p, 6.6, 700);
    // The cluster is laid out here and drawn after the levels' labels, which keep clear of its
    // rectangles: those are the hit tests' on every paint, while the faces are the same on most.
    QList<ButtonFace> faces;
    const auto button = [&faces](const QRect& r, const QString& text, bool selected, bool caret = false) {
        faces.append(ButtonFace{r, text, selected, caret});
    };
    const bool isEs = m_symbol.compare(QLatin1String("ES"), Qt::CaseInsensitive) == 0;
    const bool isNq = m_symbol.compare(QLatin1String("NQ"), Qt::CaseInsensitive) == 0;
    const bool quick = isEs || isNq;
    int chipW = 16;
    if (!quick) {
        const double adv = QFontMetricsF(p.font()).horizontalAdvance(m_symbol);
        chipW = adv < 6 ? 16 : int(std::min(adv, 42.0)) + 10;
    }
    const int x0 = R - 76 - chipW;
    m_quickSymbolRects[0] = plot.box(QRect(x0, T + 10, 33, 14));
    m_quickSymbolRects[1] = plot.box(QRect(x0 + 34, T + 10, 33, 14));
    m_symbolMenuRect = plot.box(QRect(x0 + 68, T + 10, chipW, 14));
    button(m_quickSymbolRects[0], QStringLiteral("ES"), isEs);
    button(m_quickSymbolRects[1], QStringLiteral("NQ"), isNq);
    if (quick)
        button(m_symbolMenuRect, QString(), false, true);
    else
        button(m_symbolMenuRect, m_symbol, true);

    const bool proj = m_view == 5 || m_projection.present;
    struct View {
        QString text;
        int width, view;
    };
    View views[] = {{tr_("SPOT"), 34, 0},   {tr_("FULL"), 34, 1}, {QStringLiteral("\u0394"), 20, 4},
                    {tr_("LEVELS"), 46, 2}, {tr_("POS"), 30, 3},  {tr_("PROJ"), 34, 5}};
    // A word longer in the trader's language ("NIVELES", "المستويات") widens its button to what it
    // needs at the smallest size the button sets it, rather than being elided; the row keeps its
    // right end, so English lays out as it always has.
    {
        QFont smallest = p.font();
        if (smallest.pointSizeF() > 0)
            smallest.setPointSizeF(smallest.pointSizeF() * 0.75);
        else
            smallest.setPixelSize(std::max(1, int(smallest.pixelSize() * 0.75)));
        QStringList texts;
        for (const View& v : views)
            texts.append(v.text);
        // Measured once per language and font: six texts measured on every paint cost more than
        // the rest of the layout.
        if (m_viewWidths.font != smallest || m_viewWidths.texts != texts) {
            const QFontMetricsF fm(smallest);
            m_viewWidths.font = smallest;
            m_viewWidths.texts = texts;
            m_viewWidths.widths.clear();
            for (const View& v : views)
                m_viewWidths.widths.append(int(std::ceil(fm.horizontalAdvance(v.text))) + 5);
        }
        for (qsizetype i = 0; i < qsizetype(std::size(views)); ++i)
            views[i].width = std::max(views[i].width, m_viewWidths.widths[i]);
    }
    int rowWidth = -1;
    for (const View& v : views)
        if (v.view != 5 || proj)
            rowWidth += v.width + 1;
    int left = R - 8 - rowWidth;
    for (const View& v : views) {
        if (v.view == 5 && !proj)
            continue;
        m_viewButtonRects[v.view] = plot.box(QRect(left, T + 27, v.width, 14));
        button(m_viewButtonRects[v.view], v.text, m_view == v.view);
        left += v.width + 1;
    }
    int N = T + 44;
    if ((m_view == 0 || m_view == 1) && m_hasZeroDte) {
        m_lensAllRect = plot.box(QRect(R - 76, T + 44, 34, 14));
        m_lensZeroDteRect = plot.box(QRect(R - 42, T + 44, 34, 14));
        button(m_lensAllRect, tr_("ALL"), !m_zeroDteLensActive);
        button(m_lensZeroDteRect, QStringLiteral("0DTE"), m_zeroDteLensActive);
        N = T + 61;
    }
    m_zoomOutRect = plot.box(QRect(R - 53, N, 22, 14));
    m_zoomInRect = plot.box(QRect(R - 31, N, 22, 14));
    button(m_zoomOutRect, QString::fromUtf8("\u2212"), false);
    button(m_zoomInRect, QStringLiteral("+"), false);
    m_alertsButtonRect = plot.box(QRect(R - 76, N + 17, 68, 14));
    button(m_alertsButtonRect, m_alertsArmed ? tr_("ARMED") : tr_("ARM ALERTS"), m_alertsArmed);
    if (m_zoomed) {
        m_zoomResetRect = plot.box(QRect(R - 60, N + 34, 52, 14));
        button(m_zoomResetRect, QStringLiteral("\u27f2 ") + tr_("AUTO"), false);
    }
    return faces;
}

namespace {

// The device pixels a logical rectangle covers, when the painter draws onto pixels of its own
// at a whole-pixel place and a scale without turn: there a button's opaque face is all of its
// pixels, whatever lies under it, and they can be kept and laid back as they are.
bool gexWholeDeviceRect(const QPainter& p, const QRect& r, QRect* device, bool* outside) {
    const QPaintDevice* dev = p.device();
    if (!dev || (dev->devType() != QInternal::Image && dev->devType() != QInternal::Pixmap))
        return false;
    // A face blended into what lies under it (a see-through print) is not its own pixels.
    if (p.opacity() != 1.0 || p.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    // Kept pixels are laid back unturned and unmirrored.
    const QTransform t = p.deviceTransform();
    if (t.type() > QTransform::TxScale || !(t.m11() > 0) || t.m22() != t.m11())
        return false;
    const QRectF mapped = t.mapRect(QRectF(r));
    const QRect whole(int(std::lround(mapped.left())), int(std::lround(mapped.top())),
                      int(std::lround(mapped.width())), int(std::lround(mapped.height())));
    if (QRectF(whole) != mapped || whole.isEmpty())
        return false;
    // A face beyond the part of the panel kept (a dock showing the panel's left side only) has
    // no pixels there: it is neither drawn nor kept, and drawn when it comes into sight. One
    // across the picture's edge is drawn on every paint and not kept.
    const QRect pixels = dev->devType() == QInternal::Image ? static_cast<const QImage*>(dev)->rect()
                                                            : static_cast<const QPixmap*>(dev)->rect();
    *outside = !pixels.intersects(whole);
    if (!*outside && !pixels.contains(whole))
        return false;
    *device = whole;
    return true;
}

template <typename T>
void gexKeyValue(QByteArray& key, const T& v) {
    key.append(reinterpret_cast<const char*>(&v), sizeof v);
}

void gexKeyText(QByteArray& key, const QString& text) {
    gexKeyValue(key, text.size());
    key.append(reinterpret_cast<const char*>(text.constData()), text.size() * qsizetype(sizeof(QChar)));
}

} // namespace

void GexProfileWindow::drawButtonFaces(QPainter& p, const QList<ButtonFace>& faces) {
    const QColor selFill(0xe8, 0xb9, 0x23), selText(0x14, 0x10, 0x02);
    const QColor dimmed = QColor::fromRgba(m_theme.fgDimmed);
    // Each face is kept (its pixels read back and laid again), drawn (across the kept picture's
    // edge, or where pixels cannot be kept) or away (beyond the picture: nothing to draw).
    enum Keep : uint8_t { Kept, Drawn, Away };
    // What the faces' pixels are drawn from: the same key, the same pixels.
    QByteArray key;
    QList<QRect> device;
    QList<Keep> keep;
    {
        const QTransform t = p.deviceTransform();
        for (qreal v : {t.m11(), t.m22()})
            gexKeyValue(key, v);
        gexKeyText(key, p.font().key());
        // Pixels read from one kind of device are laid back only onto the same kind.
        if (const QPaintDevice* dev = p.device()) {
            gexKeyValue(key, dev->devType());
            gexKeyValue(key, dev->depth());
            if (dev->devType() == QInternal::Image)
                gexKeyValue(key, int(static_cast<const QImage*>(dev)->format()));
        }
        gexKeyValue(key, int(p.layoutDirection()));
        gexKeyValue(key, int(p.renderHints()));
        for (const QColor& c : {selFill, selText, dimmed, kBgInput})
            gexKeyValue(key, c.rgba());
        for (const ButtonFace& f : faces) {
            QRect d;
            bool outside = false;
            const Keep k = gexWholeDeviceRect(p, f.rect, &d, &outside) ? (outside ? Away : Kept) : Drawn;
            device.append(d);
            keep.append(k);
            gexKeyValue(key, k);
            gexKeyValue(key, d);
            gexKeyText(key, f.text);
            gexKeyValue(key, f.selected);
            gexKeyValue(key, f.caret);
        }
    }
    const auto drawFace = [&](const ButtonFace& f) {
        const QRect& r = f.rect;
        p.fillRect(r, f.selected ? selFill : kBgInput);
        if (f.caret) {
            const int cx = (r.left() + r.right()) / 2;
            const int cy = (r.top() + r.bottom()) / 2;
            p.save();
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(Qt::NoPen);
            p.setBrush(dimmed);
            p.drawPolygon(QPolygonF({QPointF(cx - 3, cy - 1), QPointF(cx + 3, cy - 1), QPointF(cx, cy + 2.5)}));
            p.restore();
        }
        if (f.text.isEmpty())
            return;
        p.setPen(f.selected ? selText : dimmed);
        // A caption longer in the trader's language ("ALARME AKTIVIEREN") is set smaller,
        // down to three quarters of the size, and elided past that: it never runs over
        // the button's edges. The sizes are tried down to the smallest before it is cut,
        // since hinting makes the proportional one a pixel too wide at times ("NIVEL…").
        const QFont font = p.font();
        const qreal room = r.width() - 4;
        const qreal wide = QFontMetricsF(font).horizontalAdvance(f.text);
        if (wide <= room) {
            p.drawText(r, Qt::AlignCenter, f.text);
            return;
        }
        const auto scaled = [&font](double scale) {
            QFont smaller = font;
            if (font.pointSizeF() > 0)
                smaller.setPointSizeF(font.pointSizeF() * scale);
            else
                smaller.setPixelSize(std::max(1, int(font.pixelSize() * scale)));
            return smaller;
        };
        QFont smaller = scaled(0.75);
        for (double scale = std::max(0.75, room / wide); scale >= 0.75 - 1e-9; scale -= 0.03)
            if (QFontMetricsF(scaled(scale)).horizontalAdvance(f.text) <= room) {
                smaller = scaled(scale);
                break;
            }
        p.setFont(smaller);
        p.drawText(r, Qt::AlignCenter, QFontMetricsF(smaller).elidedText(f.text, Qt::ElideRight, room));
        p.setFont(font);
    };
    // The pen the faces' captions leave, as drawing them all does.
    const auto leavePen = [&] {
        for (qsizetype i = faces.size() - 1; i >= 0; --i)
            if (!faces[i].text.isEmpty()) {
                p.setPen(faces[i].selected ? selText : dimmed);
                break;
            }
    };
    if (key == m_keptButtons.key && m_keptButtons.pixels.size() == faces.size()) {
        // The faces do not overlap: the kept ones go back first, the others are drawn after.
        p.save();
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (qsizetype i = 0; i < faces.size(); ++i)
            if (keep[i] == Kept)
                p.drawImage(QPointF(faces[i].rect.topLeft()), m_keptButtons.pixels[i]);
        p.restore();
        for (qsizetype i = 0; i < faces.size(); ++i)
            if (keep[i] == Drawn)
                drawFace(faces[i]);
        leavePen();
        return;
    }

    int drawn = 0;
    for (qsizetype i = 0; i < faces.size(); ++i)
        if (keep[i] != Away) {
            drawFace(faces[i]);
            ++drawn;
        }
    leavePen();
    if (drawn > 0)
        ++m_buttonFacesDrawn;
    // Kept only from a paint of the whole panel: under a clip the pixels read back would be
    // partly the ones from before.
    m_keptButtons = KeptButtons();
    if (p.hasClipping() || !keep.contains(Kept))
        return;
    QPaintDevice* dev = p.device();
    const qreal scale = p.deviceTransform().m11();
    for (qsizetype i = 0; i < device.size(); ++i) {
        if (keep[i] != Kept) {
            m_keptButtons.pixels.append(QImage());
            continue;
        }
        const QRect& d = device[i];
        QImage pixels = dev->devType() == QInternal::Image ? static_cast<QImage*>(dev)->copy(d)
                                                           : static_cast<QPixmap*>(dev)->copy(d).toImage();
        pixels.setDevicePixelRatio(scale);
        m_keptButtons.pixels.append(pixels);
    }
    m_keptButtons.key = key;
}

void GexProfileWindow::paintStatBoxes(QPainter& p, bool wide, double spotPrice, const QList<GexStrike>& sorted,
                                      bool hasOiValues) {
    if (!wide)
        return;
    if (!m_historyShown && (m_view == 1 || m_view == 4)) {
        gexprofile::StatInputs in;
        in.view = m_view;
        in.symbol = m_symbol;
        in.sortedStrikes = sorted;
        in.hasLegs = m_hasLegs;
        in.hasOiValues = hasOiValues;
        in.hasVolumeLeg = m_hasVolumeLeg;
        in.spotPrice = spotPrice;
        in.levels = m_levels;
        in.posHist = m_posHist.stats();
        in.fgDimmed = QColor::fromRgba(m_theme.fgDimmed);
        in.accent = QColor::fromRgba(m_theme.accent);
        bool history = false;
        const QList<gexprofile::StatRow> rows = gexprofile::statisticsRows(in, &history);
        paintStatRows(p, rows, history ? 212 : 150, 6);
    } else if (m_view == 5) {
        paintStatRows(p,
                      gexprofile::measuredRows(m_rvThrottle, m_throttleReadings, m_throttleSinceMs, m_throttleMin,
                                               m_throttleMax, QColor::fromRgba(m_theme.fgDimmed)),
                      212, 30);
    }
}

void GexProfileWindow::paintStatRows(QPainter& p, const QList<gexprofile::StatRow>& given, int minWidth, int yOffset) {
    if (given.isEmpty())
        return;
    QList<gexprofile::StatRow> rows = given;
    for (gexprofile::StatRow& r : rows) {
        if (const QString t = trProbe(r.label); !t.isEmpty())
            r.label = t;
        if (const QString t = trProbe(r.value); !t.isEmpty())
            r.value = t;
    }
    gexOverlayFont(p, 6.6, 400);
    const QFontMetricsF fm(p.font());
    double labelMax = 0, valueMax = 0;
    for (const gexprofile::StatRow& r : rows) {
        labelMax = std::max(labelMax, fm.horizontalAdvance(r.label));
        valueMax = std::max(valueMax, fm.horizontalAdvance(r.value));
    }
    const int labelColumn = std::max(84, int(std::ceil(labelMax)) + 6);
    const int boxWidth = std::max(minWidth, labelColumn + int(std::ceil(valueMax)) + 16);
    const int left = m_layout.left, top = m_layout.top;
    // An Arabic desk reads the box from the plot's right corner, each label at the row's right
    // end and its value at the left, as the button cluster moves to the other corner.
    const dense::TableSpan plot = dense::tableSpan(p, m_layout.left, m_layout.width());
    const QRect box = plot.box(QRect(left + 8, top + yOffset, boxWidth, 11 * int(rows.size()) + 8));
    p.fillRect(box, QColor(0x05, 0x06, 0x0a, 216));
    p.setPen(QPen(QColor::fromRgba(m_theme.borderStrong), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const int y = top + yOffset + 4 + 11 * int(i);
        p.setPen(QColor(0x8a, 0x92, 0x9c));
        p.drawText(plot.box(QRect(left + 14, y, labelColumn, 11)), plot.align(Qt::AlignLeft | Qt::AlignVCenter),
                   rows[i].label);
        p.setPen(rows[i].colour);
        // A figure or a run of them ("+1.2B", "q25 −1.50 · q75 +2.00") is drawn left to right,
        // keeping its sign in front on either desk; a translated phrase keeps the desk's way.
        const Qt::LayoutDirection desk = p.layoutDirection();
        if (!rows[i].value.isRightToLeft())
            p.setLayoutDirection(Qt::LeftToRight);
        p.drawText(plot.box(QRect(left + 12 + labelColumn, y, boxWidth - labelColumn - 10, 11)),
                   plot.align(Qt::AlignRight | Qt::AlignVCenter), rows[i].value);
        p.setLayoutDirection(desk);
    }
}

void GexProfileWindow::paintTagsFooterScrub(QPainter& p, int W, bool wide, double spotPrice,
                                            const QList<GexStrike>& sorted, const QString& asOfClock,
                                            int64_t updateSecs) {
    const gexprofile::PlotLayout& L = m_layout;
    const double lo = m_priceLo, hi = m_priceHi;
    const auto yOf = [&](double price) { return L.top + (hi - price) / (hi - lo) * L.height(); };
    const auto xOf = [&](double t) {
        return L.left + (t - m_axis.startMs) / (m_axis.endMs - m_axis.startMs) * L.width();
    };
    static const QLocale us(QLocale::English, QLocale::UnitedStates);
    const int decimals = gexprofile::priceDecimalsFor(m_symbol);
    const auto price = [&](double v) { return numtext::fixed(us, v, decimals); };
    const bool light = currentThemeRef() == Theme::Light;
    const QColor accent = QColor::fromRgba(m_theme.accent), bg = QColor::fromRgba(m_theme.bg),
                 dimmed = QColor::fromRgba(m_theme.fgDimmed), border = QColor::fromRgba(m_theme.borderStrong);
    const QRect plot(L.left, L.top, L.width(), L.height());

    if (m_historyShown) {
        if (sorted.isEmpty()) {
            gexOverlayFont(p, 8, 400);
            p.setPen(kTextDimmed);
            p.drawText(plot, Qt::AlignCenter,
                       m_ladderHistory.status().isEmpty() ? tr_("No stored ladder at this time") : m_ladderHistory.status());
        }
        // The banner leaves the button cluster its corner, on whichever side the desk puts it.
        const QRect banner =
            dense::tableSpan(p, L.left, L.width()).box(QRect(L.left, L.top, std::max(L.width(), 184) - 124, 16));
        p.fillRect(banner, accent);
        gexOverlayFont(p, 9, 700);
        p.setPen(bg);
        p.drawText(banner, Qt::AlignCenter,
                   m_ladderHistory.computedMs() >= 1 ? tr_("HISTORY \u00b7 ladder as of %1 %2 \u00b7 not live")
                                                  .arg(gexOverlayClock(m_ladderHistory.computedMs()),
                                                       displaySuffixQ(long(m_ladderHistory.computedMs() / 1000)))
                                            : tr_("HISTORY \u00b7 fetching stored ladder\u2026"));
        if (m_axis.valid && m_ladderHistory.computedMs() >= 1 && m_view != 1 && m_view != 4 &&
            m_axis.startMs <= m_ladderHistory.computedMs() && m_ladderHistory.computedMs() <= m_axis.endMs) {
            p.setPen(QPen(accent, 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
            const double x = xOf(double(m_ladderHistory.computedMs()));
            p.drawLine(QPointF(x, L.top + 16), QPointF(x, L.bottom));
        }
    } else if (wide) {
        struct Tag {
            double y;
            QString text;
            QColor colour;
            bool isSpot;
            int kind; // the level's, for its glossary tip; -1 for the spot
        };
        QList<Tag> tags;
        const struct {
            int kind;
            QString text;
            QColor colour;
        } rows[] = {{0, tr_("CALL %1"), QColor(0x8f, 0xb4, 0xf6)},
                    {2, QStringLiteral("0\u0393 %1"), QColor(0xe8, 0xb9, 0x23)},
                    {1, tr_("PUT %1"), QColor(0xf0, 0x8a, 0x8a)},
                    {3, tr_("MP %1"), QColor(0xa0, 0xa5, 0xaa)},
                    {4, tr_("VT %1"), QColor(0xc8, 0xb0, 0x50)},
                    {5, tr_("EM+ %1"), QColor(0x6f, 0xbf, 0xb8)},
                    {6, tr_("EM\u2212 %1"), QColor(0x6f, 0xbf, 0xb8)},
                    {7, tr_("VAN %1"), QColor(0xb0, 0x8a, 0xe0)},
                    {8, tr_("CHM %1"), QColor(0xd9, 0xb3, 0x6b)}};
        for (const auto& r : rows) {
            if (m_view == 2 && r.kind >= 7)
                continue;
            const double v = gexprofile::levelPrice(m_levels, r.kind);
            if (v > 0)
                tags.append({yOf(v), r.text.arg(price(v)), r.colour, false, r.kind});
        }
        if (spotPrice > 0)
            tags.append({yOf(spotPrice), price(spotPrice), accent, true, -1});
        std::stable_sort(tags.begin(), tags.end(), [](const Tag& a, const Tag& b) { return a.y < b.y; });
        // A level far above the window keeps its tag above the plot but under the status strip:
        // risen into the header it hid the header's legend chips, and on an Arabic desk the
        // symbol chip standing at the header's right end.
        // One far below it keeps its tag at the plot's floor: pushed down past it, the expected
        // move's low stood beyond the panel's bottom edge.
        const double highest = L.stripBottom + 1 + 8;
        QList<double> centres;
        for (const Tag& t : tags)
            centres.append(t.y);
        gexprofile::spreadTagCentres(centres, highest, L.bottom, 16);
        for (qsizetype i = 0; i < tags.size(); ++i)
            tags[i].y = centres[i];
        const double x = L.right + 3;
        // Each tag names its level at its price, on the price side the chart keeps on every desk.
        const TextPlaceScope atPrice(p, TextPlaceKind::Axis);
        for (const Tag& t : tags) {
            if (t.isSpot) {
                gexOverlayFont(p, 8, 700);
                const QRectF r(x, t.y - 8, 82, 16);
                p.fillRect(r, accent);
                p.setPen(light ? kBg : QColor(0x08, 0x08, 0x0a));
                p.drawText(r, Qt::AlignCenter, t.text);
            } else {
                gexOverlayFont(p, 6.6, 400);
                const QRectF r(x, t.y - 7, 82, 14);
                p.fillRect(r, light ? kBgCard : QColor(0x05, 0x06, 0x08));
                p.setPen(t.colour);
                p.drawText(r, Qt::AlignCenter, t.text);
                m_jargonZones.append({r, jargonKeyForLevel(t.kind)});
            }
        }
    } else if (spotPrice > 0 && spotPrice >= lo && spotPrice <= hi) {
        const int yi = int(yOf(spotPrice));
        p.setPen(QPen(accent, 1.2, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
        p.drawLine(QPointF(L.left, yi), QPointF(L.right, yi));
        // The tag grows to the left for a price wider than its 46 pixels ("7,535.00"), so its
        // first figures are not lost to the tag's edge.
        gexOverlayFont(p, 8.5, 700);
        const QString spotText = price(spotPrice);
        const QRect box = gexprofile::narrowSpotTag(L.right, yi, m_texts.advance(p.font(), spotText));
        p.fillRect(box, accent);
        p.setPen(light ? kBg : QColor(0x08, 0x08, 0x0c));
        const TextPlaceScope atPrice(p, TextPlaceKind::Axis);
        p.drawText(box, Qt::AlignCenter, spotText);
    }

    // Time labels under the plot.
    if (m_view != 5 && m_view != 1 && m_view != 4 && m_axis.valid) {
        const TextPlaceScope onTime(p, TextPlaceKind::Axis);
        gexOverlayFont(p, 7, 400);
        for (int i = 0; i <= 6; ++i) {
            const double t = m_axis.startMs + i / 6.0 * (m_axis.endMs - m_axis.startMs);
            const double x = xOf(t);
            p.setPen(QPen(border, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            p.drawLine(QPointF(x, L.bottom), QPointF(x, L.footerTop - 14));
            p.setPen(dimmed);
            m_texts.draw(p, QRectF(x - 26, L.footerTop - 13, 52, 12), Qt::AlignHCenter | Qt::AlignTop,
                          gexOverlayClock(int64_t(t)));
        }
    }
    if (!wide)
        return;

    // Footer caption.
    gexOverlayFont(p, 6.4, 400);
    p.setPen(QColor::fromRgba(m_theme.fgMuted));
    const QString S = displaySuffixQ(long(updateSecs));
    const bool at = !asOfClock.isEmpty();
    QString footer;
    if (m_view == 5)
        footer = at ? tr_("MODEL PROJECTION \u2014 net dealer gamma recomputed over the held options book as of %1 %2 "
                          "at hypothetical spots and horizons. Not a forecast. Informational, not advice.")
                          .arg(asOfClock, S)
                    : tr_("MODEL PROJECTION \u2014 net dealer gamma recomputed over the held options book at "
                          "hypothetical spots and horizons. Not a forecast. Informational, not advice.");
    else if (m_view == 4)
        footer = at ? tr_("Net dealer delta by strike (relative), options-derived \u00b7 as of %1 %2 \u00b7 "
                          "Informational, not advice.")
                          .arg(asOfClock, S)
                    : tr_("Net dealer delta by strike (relative), options-derived \u00b7 Informational, not advice.");
    else if (m_view == 7 || m_view == 8) {
        const QString name = m_view == 7 ? tr_("Dealer vanna") : tr_("Dealer charm");
        footer = at ? tr_("%1 by strike (relative), options-derived \u00b7 as of %2 %3 \u00b7 Informational, not "
                          "advice.")
                          .arg(name, asOfClock, S)
                    : tr_("%1 by strike (relative), options-derived \u00b7 Informational, not advice.").arg(name);
    } else if (m_view == 6)
        footer = at ? tr_("Open interest by strike (contracts, end-of-day), options-derived \u00b7 as of %1 %2 \u00b7 "
                          "Informational, not advice.")
                          .arg(asOfClock, S)
                    : tr_("Open interest by strike (contracts, end-of-day), options-derived \u00b7 Informational, not "
                          "advice.");
    else
        footer = at ? tr_("Net dealer gamma by strike (relative), options-derived \u00b7 as of %1 %2 \u00b7 "
                          "Informational, not advice.")
                          .arg(asOfClock, S)
                    : tr_("Net dealer gamma by strike (relative), options-derived \u00b7 Informational, not advice.");
    // An Arabic desk reads the footer from the plot's right edge, as it reads the section caption.
    {
        const TextPlaceScope onPlot(p, TextPlaceKind::Plot, QRectF(L.left, L.top, L.width(), L.height()));
        if (dense::readsRightToLeft(p))
            p.drawText(QRect(QPoint(L.left, L.footerTop + 2), QPoint(L.right, L.footerTop + 13)),
                       Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute, dense::isolatedPieces(footer));
        else
            p.drawText(QRect(QPoint(L.left, L.footerTop + 2), QPoint(W - 9, L.footerTop + 13)),
                       Qt::AlignLeft | Qt::AlignVCenter, footer);
    }

    // The history scrub bar.
    if (m_view != 0 && m_view != 1 && m_view != 4)
        return;
    // The caption and the button keep their widths in English; a longer word in the trader's
    // language ("DESPLAZAR", "EN DIRECT") takes its room from the track rather than being cut.
    const QString scrub = tr_("SCRUB"), live = tr_("LIVE");
    gexOverlayFont(p, 8, 700);
    const int liveWidth = std::max(38, int(std::ceil(m_texts.advance(p.font(), live))) + 6);
    gexOverlayFont(p, 8, 400);
    const int scrubWidth = std::max(38, int(std::ceil(m_texts.advance(p.font(), scrub))) + 1);
    const int trackLeft = L.left + scrubWidth + 2, trackRight = L.right - liveWidth - 8,
              trackWidth = trackRight - trackLeft;
    if (trackWidth < 81)
        return;
    // The track runs over the session's time as the axis above it does, from its start to now,
    // left to right on every desk: its caption and the live end stand at its ends.
    const TextPlaceScope alongTime(p, TextPlaceKind::Axis);
    p.setPen(dimmed);
    p.drawText(QRect(L.left, L.footerTop + 13, scrubWidth, 12), Qt::AlignLeft | Qt::AlignVCenter, scrub);
    m_scrubTrackRect = QRect(trackLeft, L.footerTop + 17, trackWidth, 4);
    m_scrubHitRect = QRect(trackLeft - 4, L.footerTop + 11, trackWidth + 8, 16);
    p.fillRect(QRect(trackLeft, L.footerTop + 18, trackWidth, 2), kBorder);
    const double f = std::clamp(m_scrubFrac, 0.0, 1.0);
    const int knobX = trackLeft + int(std::round(f * trackWidth));
    if (m_historyShown && knobX < trackRight)
        p.fillRect(QRect(QPoint(knobX, L.footerTop + 18), QPoint(trackRight - 1, L.footerTop + 19)), kAccentEmber);
    p.fillRect(QRect(knobX - 3, L.footerTop + 14, 7, 10), m_historyShown ? accent : kAccentEmber);
    m_liveButtonRect = QRect(L.right - liveWidth, L.footerTop + 13, liveWidth, 12);
    p.fillRect(m_liveButtonRect, m_historyShown ? kBgInput : accent);
    gexOverlayFont(p, 8, 700);
    p.setPen(m_historyShown ? dimmed : bg);
    p.drawText(m_liveButtonRect, Qt::AlignCenter, live);
}

} // namespace quorvane
