// Header bands, fact strips, chips, column headers, zebra and flashing rows, key/value rows,
// tiles, legend footers and empty states of the dense panel look.
#include "render/dense.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "render/KeptBoxText.h"
#include "render/mnemonics.h"
#include "ui/graph.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHashFunctions>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QStringList>
#include <QRectF>
#include <QStyle>
#include <QTextLayout>
#include <QTextOption>
#include <QTransform>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <utility>

namespace quorvane::dense {
namespace {

// The painters keep the panel's family and change only weight, size and spacing.
QFont derivedFont(const QFont& base, int weight, double pointSize, double spacingPct = 0.0) {
    QFont f = base;
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setPointSizeF(pointSize);
    if (spacingPct > 0.0)
        quorvane::setTracking(f, QFont::PercentageSpacing, spacingPct);
    return f;
}

bool tablesLightTheme() { return static_cast<int>(currentThemeRef()) == 1; }

QColor tablesWithAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

// Crisp one-pixel rules: antialiasing would smear a line at an integer y over two rows.
// Whether a caption holds letters of a right-to-left script (an Arabic translation, or one
// composed with figures and codes).
bool holdsRightToLeft(const QString& text) {
    for (const QChar ch : text) {
        const QChar::Direction d = ch.direction();
        if (d == QChar::DirR || d == QChar::DirAL)
            return true;
    }
    return false;
}

// A caption painted in its own reading order: these panels lay out left to right, which would
// set an Arabic sentence's words, figures and Latin codes out of order ("13E-3 = …", "آخر 30
// يومًا"). The paragraph takes the script's direction while the box keeps its alignment.
// Elided to the width as it is drawn: with letter spacing set, QFontMetrics::elidedText can hand
// back a text a few pixels wider than asked (a spaced Japanese title by 4 px), cut by its box.
QString elidedWithin(const QFontMetrics& fm, const QString& text, int width) {
    QString out = fm.elidedText(text, Qt::ElideRight, width);
    for (int room = width; room > 0 && fm.horizontalAdvance(out) > width;) {
        room -= std::max(1, fm.horizontalAdvance(out) - width);
        out = fm.elidedText(text, Qt::ElideRight, room);
    }
    return out;
}

void drawCaption(QPainter& p, const QRect& box, int flags, const QString& given) {
    // A signed figure in an Arabic sentence ("±1σ", "-1.3") keeps its sign in front.
    const QString text = numtext::figuresLeftToRight(given);
    // A painter on an image has no direction of its own ("auto"): the first strong letter, often
    // a code such as "SC 13E-3", would decide.
    if (p.layoutDirection() != Qt::RightToLeft && holdsRightToLeft(text)) {
        p.save();
        p.setLayoutDirection(Qt::RightToLeft);
        p.drawText(box, flags | Qt::AlignAbsolute, text);
        p.restore();
        return;
    }
    p.drawText(box, flags, text);
}

// The font at `scale` of its size, in points or in pixels as it is given.
QFont scaledFont(const QFont& font, double scale) {
    QFont f = font;
    if (font.pointSizeF() > 0)
        f.setPointSizeF(font.pointSizeF() * scale);
    else
        f.setPixelSize(std::max(1, int(font.pixelSize() * scale)));
    return f;
}

void rule(QPainter& p, int x1, int y1, int x2, int y2, const QColor& colour) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(colour, 1, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(x1, y1, x2, y2);
    p.restore();
}

} // namespace

// Status words may have a translation of their own; a status with a count ("3 LIVE"), a
// "HEAD — tail" status or one of parts joined by " · " goes through its pattern or its parts;
// without any the text is shown as given (a status may be data, such as a venue's own word).
QString statusTranslation(const QString& status) {
    const QString whole = trShown(status);
    if (whole != status)
        return whole;
    // "LIVE · 5s", "3 DEC · OVERDUE": each part on its own, as the service's sentences read.
    if (!status.contains(QStringLiteral(" \u00b7 ")))
        return status;
    return trServiceSentence(status);
}

QColor bandColour() { return tablesLightTheme() ? kBgInput : QColor(0x12, 0x12, 0x16); }

QColor zebraColour(int index) {
    if (index % 2 != 0)
        return kBg;
    return tablesLightTheme() ? kZebra : QColor(0x07, 0x07, 0x09);
}

bool readsRightToLeft(const QPainter& p) {
    const Qt::LayoutDirection d = p.layoutDirection();
    return d == Qt::RightToLeft || (d == Qt::LayoutDirectionAuto && QGuiApplication::isRightToLeft());
}

QString isolatedPieces(const QString& line) {
    QStringList pieces = line.split(QChar(0x00b7));
    for (QString& piece : pieces) {
        qsizetype from = 0, to = piece.size();
        while (from < to && piece.at(from).isSpace())
            ++from;
        while (to > from && piece.at(to - 1).isSpace())
            --to;
        if (from < to)
            piece = piece.left(from) + QChar(0x2068) + piece.mid(from, to - from) + QChar(0x2069) + piece.mid(to);
    }
    return pieces.join(QChar(0x00b7));
}

QRect mirroredBox(const QRect& box, int width, bool mirrored) {
    return mirrored ? QRect(width - box.x() - box.width(), box.y(), box.width(), box.height()) : box;
}

namespace {

// Where a status's tail (a failure's reason) starts: its first " — " or " - "; -1 without one.
qsizetype statusTailAt(const QString& status) {
    const qsizetype dash = status.indexOf(QStringLiteral(" \u2014 "));
    const qsizetype hyphen = status.indexOf(QStringLiteral(" - "));
    return dash < 0 || (hyphen >= 0 && hyphen < dash) ? hyphen : dash;
}

// Where panelHeader lays its texts out, from the painter's font: the status as shown and the
// width of its slot, and the title as it fits beside it. One layout for the paint and for what a
// new status changes.
struct HeaderLayout {
    QFont statusFont, titleFont, codeFont;
    QString head, shownStatus, codeText, elidedTitle;
    int statusW = 0, codeW = 0, titleW = 0;
};

HeaderLayout headerLayout(const QFont& base, bool mirrored, int width, const QString& title, const QString& status,
                          const QString& panelKey, bool titleIsFinal) {
    HeaderLayout l;
    l.head = titleIsFinal ? title : tr_(title);
    const QString code = panelKey.isEmpty() ? QString() : mnemonics::codeFor(panelKey.toStdString());
    l.codeFont = derivedFont(base, 400, 8.0, 104);
    l.codeText = code.isEmpty() ? QString() : QStringLiteral("  \u2502 ") + code;
    l.codeW = code.isEmpty() ? 0 : QFontMetrics(l.codeFont).horizontalAdvance(l.codeText);
    l.titleFont = derivedFont(base, 700, 9.5, 108);
    l.statusFont = derivedFont(base, 400, 8.0, 100);
    if (!status.isEmpty()) {
        l.shownStatus = statusTranslation(status);
        if (l.shownStatus.isEmpty())
            l.shownStatus = status;
        // Each " · " piece reads in its own direction: a figure that starts or ends a piece
        // ("σ 1.3 · 100 شمعة") would otherwise join the next piece's run and stand beside the
        // wrong word.
        if (mirrored)
            l.shownStatus = isolatedPieces(l.shownStatus);
        // At most half the band, however short the title: the status slot keeps one width across
        // panels, so a state or a price reads at the same place on every panel of a desk.
        l.statusW = std::min(QFontMetrics(l.statusFont).horizontalAdvance(l.shownStatus) + 4, width / 2);
        // A failure's long reason is cut after its word, never through it, in a narrow dock too.
        if (statusTailAt(l.shownStatus) >= 0)
            l.statusW = std::max(l.statusW, std::min(statusKeptWidth(l.statusFont, l.shownStatus), std::max(0, width - 18)));
    }
    l.titleW = width - 18 - l.codeW - (status.isEmpty() ? 0 : l.statusW + 8);
    l.elidedTitle = elidedWithin(QFontMetrics(l.titleFont), l.head, std::max(l.titleW, 0));
    return l;
}

QRect headerStatusBox(const HeaderLayout& l, int width) { return QRect(width - l.statusW - 9, 0, l.statusW, 22); }

} // namespace

int panelHeader(QPainter& p, int width, const QString& title, const QString& status, const QColor& statusColour,
                const QString& panelKey, bool titleIsFinal) {
    // A right-to-left desk reads the band from the right: the title and its code there, the
    // status at the left edge. The boxes are laid out left to right and mirrored whole.
    const bool mirrored = readsRightToLeft(p);
    p.save();
    if (mirrored)
        p.setLayoutDirection(Qt::RightToLeft);
    const auto place = [&](const QRect& box, Qt::Alignment align) {
        const Qt::Alignment h = align & Qt::AlignHorizontal_Mask;
        const Qt::Alignment flipped = !mirrored             ? h
                                      : h == Qt::AlignLeft  ? Qt::AlignRight
                                      : h == Qt::AlignRight ? Qt::AlignLeft
                                                            : h;
        return std::pair{mirroredBox(box, width, mirrored),
                         int(flipped | (align & Qt::AlignVertical_Mask) | Qt::AlignAbsolute)};
    };
    const HeaderLayout l = headerLayout(p.font(), mirrored, width, title, status, panelKey, titleIsFinal);
    p.fillRect(QRect(0, 0, width, 22), kBgCard);

    if (!status.isEmpty()) {
        p.setFont(l.statusFont);
        p.setPen(statusColour);
        const auto [box, flags] = place(headerStatusBox(l, width), Qt::AlignRight | Qt::AlignVCenter);
        drawCaption(p, box, flags, elidedWithin(QFontMetrics(l.statusFont), l.shownStatus, std::max(l.statusW, 0)));
    }

    p.setFont(l.titleFont);
    p.setPen(kSpark);
    const auto [titleBox, titleFlags] = place(QRect(9, 0, l.titleW, 22), Qt::AlignLeft | Qt::AlignVCenter);
    drawCaption(p, titleBox, titleFlags, l.elidedTitle);

    if (l.titleW >= 1 && !l.codeText.isEmpty()) {
        p.setFont(l.codeFont);
        p.setPen(kTextDimmed);
        const auto [codeBox, codeFlags] =
            place(QRect(9 + QFontMetrics(l.titleFont).horizontalAdvance(l.elidedTitle), 0, l.codeW, 22),
                  Qt::AlignLeft | Qt::AlignVCenter);
        p.drawText(codeBox, codeFlags, l.codeText);
    }
    rule(p, 0, 21, width, 21, kBorder);
    p.restore();
    return 22;
}

QRegion panelHeaderStatusChange(const QFont& base, bool mirrored, int width, const QString& title,
                                const QString& before, const QString& after, const QString& panelKey,
                                bool titleIsFinal) {
    const QRect band(0, 0, width, 22);
    const HeaderLayout was = headerLayout(base, mirrored, width, title, before, panelKey, titleIsFinal);
    const HeaderLayout now = headerLayout(base, mirrored, width, title, after, panelKey, titleIsFinal);
    // A status that comes or goes, or a slot that takes room the title showed, moves the title.
    if (before.isEmpty() || after.isEmpty() || was.elidedTitle != now.elidedTitle)
        return QRegion(band);
    QRegion change;
    // A glyph may stand a pixel or two past its advance.
    for (const HeaderLayout* l : {&was, &now})
        change += mirroredBox(headerStatusBox(*l, width).adjusted(-3, 0, 3, 0), width, mirrored).intersected(band);
    return change;
}

QString symbolStatus(const QString& status, const QString& symbol) {
    if (symbol.isEmpty() || !status.contains(symbol))
        return status;
    QString pattern = status;
    pattern.replace(symbol, QStringLiteral("%1"));
    const QString shown = trProbe(pattern);
    return shown.isEmpty() ? status : shown.arg(symbol);
}

int securityHeader(QPainter& p, int width, const QString& title, const QString& symbol, const QList<HeaderField>& facts,
                   const QString& status, const QColor& statusColour, const QString& panelKey, bool titleIsFinal,
                   bool factsWrap) {
    QString head = titleIsFinal ? title : tr_(title);
    if (!symbol.isEmpty())
        head += QStringLiteral(" \u00b7 ") + symbol;
    panelHeader(p, width, head, symbolStatus(status, symbol), statusColour, panelKey, true);
    if (facts.isEmpty())
        return 22;

    const bool mirrored = readsRightToLeft(p);
    p.save();
    const QFont base = p.font();
    p.fillRect(QRect(0, 22, width, 15), kBgInput);
    const QFont labelFont = derivedFont(base, 400, 8.0, 104);
    QFont valueFont = derivedFont(base, 700, 8.0, 104);
    valueFont.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    const QFontMetrics lfm(labelFont);
    const QFontMetrics vfm(valueFont);

    int x = 9, y = 22;
    for (const HeaderField& fact : facts) {
        const bool empty = fact.value.isEmpty();
        const QString value = empty ? QStringLiteral("\u2014") : fact.value;
        const QString label = fact.labelIsFinal ? fact.label : tr_(fact.label);
        const int labelAdv = lfm.horizontalAdvance(label);
        const int valueAdv = vfm.horizontalAdvance(value);
        if (factsWrap && x > 9 && x + labelAdv + 4 + valueAdv > width - 9) {
            x = 9;
            y += 15;
            p.fillRect(QRect(0, y, width, 15), kBgInput);
        }
        const int labelEnd = x + labelAdv;
        const int valueEnd = labelEnd + 4 + valueAdv;
        if (valueEnd > width - 9)
            break;
        // From the right edge on a right-to-left desk: each label before its value, as it reads.
        const int flags = Qt::AlignHCenter | Qt::AlignVCenter;
        p.setFont(labelFont);
        p.setPen(kTextDimmed);
        drawCaption(p, mirroredBox(QRect(x, y, labelAdv, 15), width, mirrored), flags, label);
        p.setFont(valueFont);
        p.setPen(empty ? kTextDimmed : (fact.colour.isValid() ? fact.colour : kTextPrimary));
        // A figure reads left to right on either desk: a right-to-left paragraph would move its
        // sign behind its digits ("0.76+"); a value in words keeps the desk's direction.
        const Qt::LayoutDirection desk = p.layoutDirection();
        if (!holdsRightToLeft(value))
            p.setLayoutDirection(Qt::LeftToRight);
        drawCaption(p, mirroredBox(QRect(labelEnd + 4, y, valueAdv, 15), width, mirrored), flags, value);
        p.setLayoutDirection(desk);
        x = valueEnd + 14;
    }
    rule(p, 0, y + 14, width, y + 14, kBorder);
    p.restore();
    return y + 15;
}

int viewChips(QPainter& p, int x, int y, int maxWidth, const QStringList& labels, int active, QList<QRect>* chipRects) {
    if (chipRects)
        chipRects->clear();
    if (labels.isEmpty())
        return y;
    p.save();
    const QFont f = derivedFont(p.font(), 700, 8.0, 106);
    const QFontMetrics fm(f);
    p.setFont(f);
    // Laid out left to right once; a right-to-left desk reads the row from the right, the first
    // chip at the right end, and the chips handed back are where they stand, for the clicks.
    const TableSpan span = tableSpan(p, x, maxWidth);
    int cx = x;
    for (int i = 0; i < labels.size(); ++i) {
        const QString text = QStringLiteral("%1 %2").arg(i + 1).arg(tr_(labels.at(i)));
        const int w = fm.horizontalAdvance(text);
        if (cx + w + 14 > x + maxWidth)
            break;
        const bool on = i == active;
        const QRect chip = span.box(QRect(cx, y, w + 14, 17));
        p.fillRect(chip, on ? kAccentDim : kBgInput);
        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(on ? kAccent : kBorderStrong, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(chip.x(), y, w + 13, 16));
        p.restore();
        p.setPen(on ? kTextPrimary : kTextMuted);
        drawCaption(p, chip, Qt::AlignCenter, text);
        if (chipRects)
            chipRects->append(chip);
        cx += w + 18;
    }
    p.restore();
    return y + 17;
}

QRect TableSpan::box(const QRect& cell) const {
    return mirrored ? QRect(2 * x + width - cell.x() - cell.width(), cell.y(), cell.width(), cell.height()) : cell;
}

Qt::Alignment TableSpan::align(Qt::Alignment alignment) const {
    const Qt::Alignment h = alignment & Qt::AlignHorizontal_Mask;
    // No horizontal alignment reads as left, which a mirrored table turns to the right.
    const Qt::Alignment turned = !mirrored                  ? h
                                 : !h || h == Qt::AlignLeft ? Qt::AlignRight
                                 : h == Qt::AlignRight      ? Qt::AlignLeft
                                                            : h;
    // The flags beside the alignment (a word wrap, an elision) stay as the caller gave them.
    return turned | (alignment & ~Qt::Alignment(Qt::AlignHorizontal_Mask)) | Qt::AlignAbsolute;
}

void TableSpan::paintTurned(QPainter& p, const QRect& cell, const std::function<void(const QRect&)>& paint) const {
    const QRect placed = box(cell);
    p.save();
    if (mirrored) {
        p.translate(placed.left() + placed.right() + 1, 0);
        p.scale(-1, 1);
    }
    paint(placed);
    p.restore();
}

int TableSpan::drawRun(QPainter& p, int from, int baseline, const QString& text) const {
    const int advance = p.fontMetrics().horizontalAdvance(text);
    const Qt::LayoutDirection desk = p.layoutDirection();
    p.setLayoutDirection(Qt::LeftToRight);
    p.drawText(QPoint(left(from, advance), baseline), text);
    p.setLayoutDirection(desk);
    return advance;
}

TableSpan tableSpan(const QPainter& p, int x, int width) { return TableSpan{x, width, readsRightToLeft(p)}; }

int columnHeaders(QPainter& p, int x, int y, int width, const QStringList& labels, const QList<int>& widths,
                  int sortedColumn, bool descending, const QList<Qt::Alignment>& alignments, int padLeft, int padRight,
                  bool mirrored) {
    p.save();
    const TableSpan span{x, width, mirrored};
    const QFont f = derivedFont(p.font(), 400, 8.0, 108);
    p.setFont(f);
    int cx = x;
    for (int i = 0; i < labels.size(); ++i) {
        const int given = i < widths.size() ? widths.at(i) : 0;
        const int colW = given >= 1 ? given : x + width - cx;
        if (colW < 1)
            break;
        const bool sorted = i == sortedColumn;
        QString text = tr_(labels.at(i));
        if (sorted)
            text += descending ? QStringLiteral("  \u25bc") : QStringLiteral("  \u25b2");
        p.setPen(sorted ? kSpark : kTextMuted);

        Qt::Alignment align = Qt::AlignLeft;
        if (i < alignments.size() && alignments.at(i) != Qt::Alignment())
            align = alignments.at(i) & Qt::AlignHorizontal_Mask;
        QRect cell(cx, y, colW, 16);
        if (align & Qt::AlignRight)
            cell.setRight(cell.right() - padRight);
        else if (!(align & Qt::AlignHCenter))
            cell.setLeft(cell.left() + padLeft);
        if (!align)
            align = Qt::AlignLeft;
        // Fitted to the box the text really has, so a padded label never runs into its neighbour:
        // a language's longer word is set smaller before it loses letters ("Chiffre d'a\u2026").
        fittedCaption(p, span.box(cell), span.align(align | Qt::AlignVCenter), text);
        cx += colW;
    }
    rule(p, x, y + 15, x + width, y + 15, kBorder);
    p.restore();
    return y + 16;
}

void sortedColumnWash(QPainter& p, int x, int y, int width, const QList<int>& widths, int sortedColumn, int height,
                      bool mirrored) {
    if (sortedColumn < 0 || height < 1)
        return;
    int left = x;
    for (int i = 0; i < sortedColumn; ++i) {
        const int w = i < widths.size() ? widths.at(i) : 0;
        left = w > 0 ? left + w : x + width;
    }
    const int own = sortedColumn < widths.size() ? widths.at(sortedColumn) : 0;
    const int colW = own > 0 ? own : x + width - left;
    if (colW < 1)
        return;
    p.save();
    const QRect wash = TableSpan{x, width, mirrored}.box(QRect(left, y, colW, height));
    p.fillRect(wash, tablesWithAlpha(kSpark, tablesLightTheme() ? 20 : 14));
    p.restore();
}

int sectionBanner(QPainter& p, int x, int y, int width, const QString& text, int height, bool textIsFinal) {
    p.save();
    p.fillRect(QRect(x, y, width, height), bandColour());
    p.setFont(sectionBannerFont(p.font()));
    p.setPen(kSpark);
    // A right-to-left desk reads the banner from the right, as it reads the rows under it.
    const Qt::Alignment leading = readsRightToLeft(p) ? Qt::AlignRight | Qt::AlignAbsolute : Qt::AlignLeft;
    // Set smaller, then elided, in a narrow dock: cut by the band's end, "(last 20 closed)" read "(:".
    fittedCaption(p, QRect(x + 8, y, width - 16, height), leading | Qt::AlignVCenter, textIsFinal ? text : tr_(text),
                  0.85);
    rule(p, x, y + height - 1, x + width, y + height - 1, kBorder);
    p.restore();
    return y + height;
}

void zebraRow(QPainter& p, const QRect& row, int index, double flashStrength, double sign) {
    p.save();
    p.fillRect(row, zebraColour(index));
    if (flashStrength > 0.02) {
        QColor c = sign >= 0 ? kLong : kShort;
        c.setAlphaF(static_cast<float>(std::min(flashStrength * 0.32, 0.32)));
        p.fillRect(row, c);
    }
    p.restore();
}

int64_t flashUntil(int64_t nowMs) { return nowMs + kFlashLengthMs; }

bool flashRunning(int64_t flashEndMs, int64_t nowMs, int64_t lengthMs) {
    return nowMs < flashEndMs && flashEndMs - nowMs <= lengthMs;
}

namespace {

// The format a raster pixmap of this kind holds its pixels in, as the platform makes it.
QImage::Format rasterPixmapFormat(bool alpha) {
    thread_local std::optional<QImage::Format> formats[2];
    std::optional<QImage::Format>& f = formats[alpha ? 1 : 0];
    if (!f) {
        QPixmap probe(1, 1);
        if (alpha)
            probe.fill(Qt::transparent);
        f = probe.toImage().format();
    }
    return *f;
}

// The opaque colour a translucent wash over an opaque ground leaves, as the raster engine blends
// it: one fill of it puts the pixels the two fills would. The wash's alpha takes one of the
// flash's 120 millisecond steps, so the table stays small.
QColor washedGround(const QColor& ground, const QColor& wash) {
    struct Key {
        QRgb ground;
        quint64 wash;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const noexcept { return qHashMulti(0, k.ground, k.wash); }
    };
    thread_local std::unordered_map<Key, QRgb, KeyHash> blended;
    const Key key{ground.rgba(), quint64(wash.rgba64())};
    const auto it = blended.find(key);
    if (it != blended.end())
        return QColor::fromRgba(it->second);
    if (blended.size() >= 4096)
        blended.clear();
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter q(&pixel);
        q.fillRect(QRect(0, 0, 1, 1), ground);
        q.fillRect(QRect(0, 0, 1, 1), wash);
    }
    const QRgb rgb = pixel.pixel(0, 0);
    blended.emplace(key, rgb);
    return QColor::fromRgba(rgb);
}

} // namespace

bool fillsWholeEightBitPixels(QPainter& p) {
    const QTransform& t = p.deviceTransform();
    if (p.opacity() != 1.0 || p.compositionMode() != QPainter::CompositionMode_SourceOver ||
        t.type() > QTransform::TxTranslate || t.dx() != std::round(t.dx()) || t.dy() != std::round(t.dy()) ||
        !p.paintEngine() || p.paintEngine()->type() != QPaintEngine::Raster)
        return false;
    const auto eightBit = [](QImage::Format f) {
        return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32_Premultiplied;
    };
    QPaintDevice* device = p.device();
    if (!device)
        return false;
    if (device->devType() == QInternal::Image)
        return eightBit(static_cast<const QImage*>(device)->format());
    if (device->devType() == QInternal::Pixmap) {
        const QPixmap* pixmap = static_cast<const QPixmap*>(device);
        return pixmap->depth() == 32 && eightBit(rasterPixmapFormat(pixmap->hasAlphaChannel()));
    }
    return false;
}

// A translucent band over the panel's own opaque ground and nothing else, as graph::fillTall
// fills it. Where the painter lands whole eight-bit pixels and the band's top and bottom lie on
// whole rows, every row of it holds the same pixels: its ground and the band's colour blended,
// in full over the columns it covers whole and in part over its edge columns. That row is read
// once from the very fill on a row of the ground and laid down as opaque runs of one colour,
// which costs a fraction of blending the band pixel by pixel on every paint.
void fillBandOverGround(QPainter& p, const QRectF& band, const QColor& colour, const QColor& ground) {
    const QTransform& t = p.deviceTransform();
    const bool wholeRows = band.top() == std::round(band.top()) && band.bottom() == std::round(band.bottom());
    if (ground.alpha() != 255 || !wholeRows || band.width() <= 0 || !fillsWholeEightBitPixels(p)) {
        graph::fillTall(p, band, colour);
        return;
    }
    struct Run {
        int from, width; // device columns
        QRgb colour;
    };
    struct Row {
        double left = 0, right = 0;
        QRgb ground = 0;
        quint64 colour = 0;
        bool smooth = false;
        bool sameRows = false;
        QList<Run> runs;
    };
    thread_local Row kept;
    const double left = band.left() + t.dx(), right = band.right() + t.dx();
    const bool smooth = p.testRenderHint(QPainter::Antialiasing);
    if (!(kept.left == left && kept.right == right && kept.ground == ground.rgba() &&
          kept.colour == quint64(colour.rgba64()) && kept.smooth == smooth && !kept.runs.isEmpty())) {
        // Two rows of the ground, with a column to spare at either end, filled as the panel is.
        const int first = int(std::floor(left)) - 1;
        const int columns = int(std::ceil(right)) + 1 - first;
        QImage row(columns, 2, QImage::Format_ARGB32_Premultiplied);
        row.fill(ground);
        {
            QPainter q(&row);
            q.setRenderHint(QPainter::Antialiasing, smooth);
            q.translate(t.dx() - first, 0);
            graph::fillTall(q, QRectF(band.left(), 0, band.width(), 2), colour);
        }
        kept = Row{left, right, ground.rgba(), quint64(colour.rgba64()), smooth, true, {}};
        const QRgb* a = reinterpret_cast<const QRgb*>(row.constScanLine(0));
        const QRgb* b = reinterpret_cast<const QRgb*>(row.constScanLine(1));
        kept.sameRows = std::equal(a, a + columns, b);
        for (int x = 0; x < columns; ++x) {
            if (a[x] == ground.rgba())
                continue;
            if (!kept.runs.isEmpty() && kept.runs.last().from + kept.runs.last().width == first + x &&
                kept.runs.last().colour == a[x])
                ++kept.runs.last().width;
            else
                kept.runs.append(Run{first + x, 1, a[x]});
        }
    }
    if (!kept.sameRows || kept.runs.isEmpty()) {
        graph::fillTall(p, band, colour);
        return;
    }
    for (const Run& r : kept.runs)
        p.fillRect(QRect(r.from - int(t.dx()), int(band.top()), r.width, int(band.height())),
                   QColor::fromRgba(r.colour));
}

bool flashRow(QPainter& p, const QRect& row, int index, int64_t flashEndMs, double sign, int64_t nowMs,
              int64_t lengthMs) {
    p.save();
    const QColor ground = zebraColour(index);
    const bool running = flashRunning(flashEndMs, nowMs, lengthMs);
    if (running) {
        const double remaining = std::min(static_cast<double>(flashEndMs - nowMs) / double(kFlashLengthMs), 1.0);
        const double elapsed = 1.0 - remaining;
        QColor c = sign >= 0 ? kLong : kShort;
        c.setAlphaF(static_cast<float>(0.37 * (1.0 - elapsed * elapsed * elapsed)));
        // Over an opaque ground the wash leaves one colour across the row.
        if (ground.alpha() == 255 && fillsWholeEightBitPixels(p)) {
            p.fillRect(row, washedGround(ground, c));
        } else {
            p.fillRect(row, ground);
            p.fillRect(row, c);
        }
    } else {
        p.fillRect(row, ground);
    }
    p.restore();
    return running;
}

void drawDecimalAligned(QPainter& p, const QRect& cell, const QString& text, int intWidth, int fracWidth,
                        const QColor& colour, KeptBoxText* kept) {
    p.setPen(colour);
    QString sign;
    QString number = text;
    if (!number.isEmpty() &&
        (number.at(0) == QLatin1Char('+') || number.at(0) == QChar(0x2212) || number.at(0) == QLatin1Char('-'))) {
        sign = number.left(1);
        number = number.mid(1);
    }
    const QFontMetrics fm(p.font());
    // A column whose widest figure ("+1e308%") is wider than the cell aligns nothing: each figure
    // fits its cell on its own, never running into the column before.
    const int signWidth = sign.isEmpty() ? 0 : fm.horizontalAdvance(QLatin1Char('+'));
    if ((intWidth < 1 && fracWidth < 1) || intWidth + fracWidth + signWidth > cell.width()) {
        fittedFigure(p, cell, Qt::AlignRight | Qt::AlignVCenter, text);
        return;
    }
    const auto draw = [&](const QRect& box, int flags, const QString& part) {
        if (kept)
            kept->draw(p, box, flags, part);
        else
            p.drawText(box, flags, part);
    };
    const int cellRight = cell.left() + cell.width();
    const int decimalX = cellRight - fracWidth;
    const int intLeft = decimalX - intWidth;
    const int dot = number.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? number : number.left(dot);
    if (!sign.isEmpty()) {
        // Against the digits: a hyphen-minus is narrower than the plus its box is sized for, and
        // left in the box it stood apart from the figure ("- 0.2500").
        const int plusAdv = fm.horizontalAdvance(QLatin1Char('+'));
        const int intAdv = fm.horizontalAdvance(intPart);
        draw(QRect(decimalX - intAdv - plusAdv, cell.top(), plusAdv, cell.height()), Qt::AlignRight | Qt::AlignVCenter,
             sign);
    }
    const QRect intBox(intLeft, cell.top(), decimalX - intLeft, cell.height());
    if (dot >= 0) {
        draw(intBox, Qt::AlignRight | Qt::AlignVCenter, intPart);
        draw(QRect(decimalX, cell.top(), cellRight - decimalX, cell.height()), Qt::AlignLeft | Qt::AlignVCenter,
             number.mid(dot));
    } else {
        draw(intBox, Qt::AlignRight | Qt::AlignVCenter, number);
    }
}

int kvRowWidth(QPainter& p, const QString& key, const QString& value, bool keyIsFinal) {
    const QFontMetricsF kfm(derivedFont(p.font(), 400, 8.5));
    const QFontMetricsF vfm(derivedFont(p.font(), 700, 9.0));
    return 16 + int(std::ceil(kfm.horizontalAdvance(keyIsFinal ? key : tr_(key)))) + 6 +
           int(std::ceil(vfm.horizontalAdvance(value))) + 1;
}

void kvRow(QPainter& p, const QRect& row, const QString& key, const QString& value, const QColor& valueColour,
           bool keyIsFinal) {
    if (row.width() <= 16)
        return;
    p.save();
    const QFont keyFont = derivedFont(p.font(), 400, 8.5);
    const QFont valueFont = derivedFont(p.font(), 700, 9.0);
    const QFontMetrics kfm(keyFont);
    const QFontMetrics vfm(valueFont);
    const int available = row.width() - 16;
    const int keyReserve = std::min(kfm.horizontalAdvance(QStringLiteral("XXXXXXX")), available);
    const int valueRoom = std::max(available - keyReserve - 6, 0);
    const int valueW =
        std::min(valueRoom, static_cast<int>(std::ceil(QFontMetricsF(valueFont).horizontalAdvance(value))) + 1);
    const int keyW = std::max(available - valueW - 6, 0);

    // A right-to-left desk reads the key at the row's right edge and the value at its left.
    const TableSpan span = tableSpan(p, row.left(), row.width());
    p.setFont(keyFont);
    p.setPen(kTextMuted);
    drawCaption(p, span.box(QRect(row.left() + 8, row.top(), keyW, row.height())),
                span.align(Qt::AlignLeft | Qt::AlignVCenter),
                kfm.elidedText(keyIsFinal ? key : tr_(key), Qt::ElideRight, keyW));
    p.setFont(valueFont);
    p.setPen(valueColour);
    const int right = row.left() + row.width() - 8;
    drawCaption(p, span.box(QRect(right - valueW, row.top(), valueW, row.height())),
                span.align(Qt::AlignRight | Qt::AlignVCenter), vfm.elidedText(value, Qt::ElideRight, valueW));
    p.restore();
}

namespace {
constexpr int kKvRowHeight = 15;
constexpr int kKvBlockPad = 2;

QRect kvBlockValueBox(int left, int top, int width) { return {left + 8, top + kKvRowHeight, std::max(width - 16, 1), 10000}; }

// Whether kvRow shows both whole at `width`: it keeps the key a least room, so a short key does
// not give its value the whole row.
bool kvFitsBeside(QPainter& p, int width, const QString& key, const QString& value, bool keyIsFinal) {
    const QFontMetrics kfm(derivedFont(p.font(), 400, 8.5));
    const int available = width - 16;
    const int keyReserve = std::min(kfm.horizontalAdvance(QStringLiteral("XXXXXXX")), available);
    const int valueW = int(std::ceil(QFontMetricsF(derivedFont(p.font(), 700, 9.0)).horizontalAdvance(value))) + 1;
    return kvRowWidth(p, key, value, keyIsFinal) <= width && valueW <= available - keyReserve - 6;
}
} // namespace

int kvBlockHeight(QPainter& p, int width, const QString& key, const QString& value, bool keyIsFinal) {
    if (kvFitsBeside(p, width, key, value, keyIsFinal))
        return kKvRowHeight;
    const QFontMetrics vfm(derivedFont(p.font(), 700, 9.0));
    return kKvRowHeight + vfm.boundingRect(kvBlockValueBox(0, 0, width), Qt::TextWordWrap, value).height() +
           kKvBlockPad;
}

void kvBlock(QPainter& p, const QRect& block, const QString& key, const QString& value, const QColor& valueColour,
             bool keyIsFinal) {
    if (kvFitsBeside(p, block.width(), key, value, keyIsFinal)) {
        kvRow(p, block, key, value, valueColour, keyIsFinal);
        return;
    }
    kvRow(p, QRect(block.left(), block.top(), block.width(), kKvRowHeight), key, QString(), valueColour, keyIsFinal);
    p.save();
    p.setFont(derivedFont(p.font(), 700, 9.0));
    p.setPen(valueColour);
    // Under its key, from the edge the desk reads from.
    const TableSpan span = tableSpan(p, block.left(), block.width());
    QRect box = kvBlockValueBox(block.left(), block.top(), block.width());
    box.setBottom(block.bottom());
    drawCaption(p, span.box(box), span.align(Qt::AlignLeft | Qt::AlignTop) | Qt::TextWordWrap, value);
    p.restore();
}

void statTile(QPainter& p, const QRect& tile, const QString& label, const QString& value, const QColor& valueColour,
              bool labelIsFinal) {
    p.save();
    p.fillRect(tile, bandColour());
    // A right-to-left desk reads the tile from its right edge, the label over its value.
    const Qt::Alignment leading = readsRightToLeft(p) ? Qt::AlignRight | Qt::AlignAbsolute : Qt::AlignLeft;
    p.setFont(derivedFont(p.font(), 400, 8.0, 110));
    p.setPen(kAccentDim);
    // A label longer than its tile (a German "GESAMTRENDITE" in a quarter of a narrow dock) is set
    // smaller, then elided: cut by the tile's edge it read as another word ("GESAMTREI").
    fittedCaption(p, QRect(QPoint(tile.left() + 8, tile.top() + 5), QPoint(tile.right() - 8, tile.top() + 18)),
                  leading | Qt::AlignVCenter, labelIsFinal ? label : tr_(label));
    const QRect valueBox(QPoint(tile.left() + 8, tile.top() + 19), QPoint(tile.right() - 8, tile.bottom() - 5));
    if (valueBox.isValid()) {
        const QFont vf = derivedFont(p.font(), 700, 12.0, 100);
        p.setFont(vf);
        p.setPen(valueColour);
        // A figure is set smaller or shown missing; a word that is too long is elided as before.
        const bool figure = std::any_of(value.cbegin(), value.cend(), [](QChar c) { return c.isDigit(); });
        if (figure) {
            // At a tile's narrowest its padding gives way, and then its size a little further,
            // before its figure is shown missing: a 200-pixel backtest showed the mark in every tile.
            const bool padded = QFontMetricsF(scaledFont(vf, 0.6)).horizontalAdvance(value) <= valueBox.width() - 1;
            if (padded)
                fittedFigure(p, valueBox, leading | Qt::AlignVCenter, value, 0.6);
            else
                fittedFigure(
                    p, QRect(QPoint(tile.left() + 2, valueBox.top()), QPoint(tile.right() - 2, valueBox.bottom())),
                    leading | Qt::AlignVCenter, value, 0.5);
        } else
            p.drawText(valueBox, leading | Qt::AlignVCenter,
                       QFontMetrics(vf).elidedText(value, Qt::ElideRight, valueBox.width()));
    }
    p.restore();
}

void statusDot(QPainter& p, int x, int y, const QColor& colour, double radius) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(x - radius, y - radius, 2 * radius, 2 * radius));
    p.restore();
}

namespace {

// The footer's keys in a row from the panel's left, and where its note starts: clearly farther
// from the last key than the keys from each other, so it never reads as that key's tail.
struct LegendRow {
    QList<int> advances; // each key's room
    int noteX = 0;
};

LegendRow legendRow(const QFontMetricsF& fmf, const QRect& panel, const QList<LegendKey>& keys, bool textsAreFinal) {
    constexpr int kNoteGap = 20;
    LegendRow row;
    int x = panel.left() + 8;
    int keysEnd = x; // right of the last key's glyphs
    for (const LegendKey& key : keys) {
        const QString label = textsAreFinal ? key.first : tr_(key.first);
        // A glyph may reach past its advance (a full-width character's ink fills it), so the
        // key's room is the wider of the two.
        const int adv = int(std::ceil(std::max(fmf.horizontalAdvance(label), fmf.tightBoundingRect(label).right())));
        row.advances.append(adv);
        keysEnd = x + 12 + adv;
        x += adv + 24;
    }
    row.noteX = keys.isEmpty() ? x : keysEnd + kNoteGap;
    return row;
}

QFont legendFont(const QPainter& p) { return derivedFont(p.font(), 400, 8.0); }

} // namespace

int legendFooter(QPainter& p, const QRect& panel, const QString& note, const QList<LegendKey>& keys,
                 bool textsAreFinal) {
    // A right-to-left desk reads the keys from the right edge, the note after them to the left.
    const bool mirrored = readsRightToLeft(p);
    const auto place = [&](const QRect& box) {
        return mirrored
                   ? QRect(panel.left() + panel.right() + 1 - box.x() - box.width(), box.y(), box.width(), box.height())
                   : box;
    };
    const int leading = mirrored ? Qt::AlignRight | Qt::AlignAbsolute : Qt::AlignLeft;
    p.save();
    const QFont f = legendFont(p);
    const QFontMetrics fm(f);
    p.setFont(f);
    const QFontMetricsF fmf(f);
    const int bottom = panel.bottom();
    const LegendRow row = legendRow(fmf, panel, keys, textsAreFinal);
    int x = panel.left() + 8;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QString label = textsAreFinal ? keys[i].first : tr_(keys[i].first);
        const int adv = row.advances[i];
        p.fillRect(place(QRect(x, bottom - 11, 8, 8)), keys[i].second);
        p.setPen(kTextMuted);
        drawCaption(p, place(QRect(x + 12, bottom - 14, adv + 2, 15)), leading | Qt::AlignVCenter, label);
        x += adv + 24;
    }
    // The keys keep their full words; the note gives way: it is set a little smaller and then
    // elided into what is left, or left out when too little is.
    const QString text = textsAreFinal ? note : tr_(note);
    const int noteW = panel.right() - 5 - row.noteX;
    if (!text.isEmpty() && noteW >= fm.horizontalAdvance(QStringLiteral("\u2026")) * 3) {
        p.setPen(kTextDimmed);
        fittedCaption(p, place(QRect(row.noteX, bottom - 14, noteW, 15)), Qt::Alignment(leading) | Qt::AlignVCenter,
                      text, 0.85);
    }
    p.restore();
    return bottom - 14;
}

bool legendNoteFits(const QPainter& p, const QRect& panel, const QString& note, const QList<LegendKey>& keys,
                    bool textsAreFinal) {
    const QFontMetricsF fmf(legendFont(p));
    const LegendRow row = legendRow(fmf, panel, keys, textsAreFinal);
    return fmf.horizontalAdvance(textsAreFinal ? note : tr_(note)) <= panel.right() - 5 - row.noteX;
}

namespace {

// The footer's lines, top first: the keys broken into runs that each end inside the panel, the
// note beside the last run where it fits whole, else broken over the keys.
struct WholeFooterLines {
    QList<QList<LegendKey>> keys; // each line's keys
    QStringList over;             // the note's lines over the keys
    QString beside;               // the note beside the last line's keys
};

WholeFooterLines wholeFooterLines(const QPainter& p, const QRect& panel, const QString& note,
                                  const QList<LegendKey>& keys, bool textsAreFinal) {
    const QFontMetricsF fmf(legendFont(p));
    const LegendRow row = legendRow(fmf, panel, keys, textsAreFinal);
    WholeFooterLines lines;
    int x = panel.left() + 8;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (lines.keys.isEmpty() || (x + 12 + row.advances[i] > panel.right() - 4 && !lines.keys.last().isEmpty())) {
            lines.keys.append(QList<LegendKey>());
            x = panel.left() + 8;
        }
        lines.keys.last().append(keys[i]);
        x += row.advances[i] + 24;
    }
    const QString text = textsAreFinal ? note : tr_(note);
    if (text.isEmpty())
        return lines;
    if (legendNoteFits(p, panel, text, lines.keys.value(lines.keys.size() - 1), true))
        lines.beside = text;
    else
        lines.over = legendNoteLines(p, panel, text, true);
    return lines;
}

} // namespace

int wholeLegendFooterLines(const QPainter& p, const QRect& panel, const QString& note, const QList<LegendKey>& keys,
                           bool textsAreFinal) {
    const WholeFooterLines lines = wholeFooterLines(p, panel, note, keys, textsAreFinal);
    return std::max(1, int(lines.keys.size() + lines.over.size()));
}

int wholeLegendFooter(QPainter& p, const QRect& panel, const QString& note, const QList<LegendKey>& keys,
                      bool textsAreFinal) {
    const WholeFooterLines lines = wholeFooterLines(p, panel, note, keys, textsAreFinal);
    QList<LegendKey> finalKeys;
    int step = 0;
    const auto line = [&](const QString& text, const QList<LegendKey>& run) {
        finalKeys.clear();
        for (const LegendKey& key : run)
            finalKeys.append(LegendKey(textsAreFinal ? key.first : tr_(key.first), key.second));
        return legendFooter(p, panel.adjusted(0, 0, 0, -14 * step++), text, finalKeys, true);
    };
    int top = panel.bottom() - 14;
    for (qsizetype i = lines.keys.size() - 1; i >= 0; --i)
        top = line(i == lines.keys.size() - 1 ? lines.beside : QString(), lines.keys[i]);
    if (lines.keys.isEmpty() && !lines.beside.isEmpty())
        top = line(lines.beside, {});
    for (qsizetype i = lines.over.size() - 1; i >= 0; --i)
        top = line(lines.over[i], {});
    return top;
}

QStringList brokenLines(const QString& text, const QFont& font, qreal width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (const QString shown = text.mid(line.textStart(), line.textLength()).trimmed(); !shown.isEmpty())
            lines << shown;
    }
    layout.endLayout();
    return lines;
}

QStringList legendNoteLines(const QPainter& p, const QRect& panel, const QString& note, bool textIsFinal) {
    const QFontMetricsF fmf(legendFont(p));
    return brokenLines(textIsFinal ? note : tr_(note), legendFont(p),
                       panel.right() - 5 - legendRow(fmf, panel, {}, true).noteX);
}

QList<QRect> gridLayout(const QRect& rect, int rows, int columns, int margin, int gap) {
    QList<QRect> cells;
    if (rows <= 0 || columns <= 0)
        return cells;
    const int cw = (rect.width() - 2 * margin - (columns - 1) * gap) / columns;
    const int ch = (rect.height() - 2 * margin - (rows - 1) * gap) / rows;
    cells.reserve(rows * columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            cells.append(QRect(rect.left() + margin + c * (cw + gap), rect.top() + margin + r * (ch + gap), cw, ch));
    return cells;
}

QString noteTranslation(const QString& text) {
    const QString shown = trShown(text);
    return shown != text ? shown : tr_(text);
}

void honestEmpty(QPainter& p, const QRect& rect, const QString& text, bool textIsFinal) {
    p.save();
    const QFont font = derivedFont(p.font(), 400, 9.5);
    const QString shown = textIsFinal ? text : noteTranslation(text);
    const int flags = Qt::AlignCenter | Qt::TextWordWrap;
    // A note whose lines run taller than its room in the trader's language (German's event-day
    // note in the packet's smallest size) is set smaller rather than cut off at the room's foot.
    QFont fitted = font;
    for (double scale = 1.0; scale >= 0.7 - 1e-9; scale -= 0.05) {
        fitted = scale < 1.0 ? scaledFont(font, scale) : font;
        if (QFontMetricsF(fitted).boundingRect(QRectF(rect), flags, shown).height() <= rect.height())
            break;
    }
    p.setFont(fitted);
    p.setPen(kTextMuted);
    drawCaption(p, rect, flags, shown);
    p.restore();
}

bool fittedCaption(QPainter& p, const QRect& box, Qt::Alignment align, const QString& text, double minScale) {
    const QFont font = p.font();
    const qreal wide = QFontMetricsF(font).horizontalAdvance(text);
    if (wide <= box.width() || text.isEmpty()) {
        drawCaption(p, box, int(align), text);
        return false;
    }
    // A pixel clear of each edge, so the set-down caption does not touch its neighbour's.
    const qreal room = std::max(1, box.width() - 2);
    const auto scaled = [&font](double scale) { return scaledFont(font, scale); };
    // Sizes from the proportional one down to `minScale`: hinting makes a run's width follow its
    // size only roughly, and a caption cut at the proportional size ("خمي…") may fit whole a
    // little smaller. Elided only at the smallest.
    QFont smaller = scaled(minScale);
    for (double scale = std::max(minScale, room / wide); scale >= minScale - 1e-9; scale -= 0.03)
        if (QFontMetricsF(scaled(scale)).horizontalAdvance(text) <= room) {
            smaller = scaled(scale);
            break;
        }
    p.setFont(smaller);
    const QString shown = QFontMetricsF(smaller).elidedText(text, Qt::ElideRight, room);
    drawCaption(p, box, int(align), shown);
    p.setFont(font);
    return shown != text;
}

int statusKeptWidth(const QFont& font, const QString& shownStatus) {
    const QFontMetricsF fm(font);
    const int whole = int(std::ceil(fm.horizontalAdvance(shownStatus)));
    const qsizetype at = statusTailAt(shownStatus);
    if (at < 0)
        return whole;
    // fittedCaption elides a pixel clear of each edge; one more for the rounding of the runs.
    const int head = int(std::ceil(fm.horizontalAdvance(shownStatus.left(at) + QChar(0x2026)))) + 3;
    return std::min(whole, head);
}

int statusWidthWithin(const QFont& font, const QString& shownStatus, int room, int most) {
    if (shownStatus.isEmpty())
        return 0;
    const int whole = int(std::ceil(QFontMetricsF(font).horizontalAdvance(shownStatus)));
    return std::max(0, std::min(most, std::max(statusKeptWidth(font, shownStatus), std::min(whole, room))));
}

QRect titleWithStatus(QPainter& p, const TableSpan& side, const QRect& band, const BandTexts& texts, int gap) {
    p.save();
    const QFontMetrics titleMetrics(texts.titleFont);
    const int titleWidth = texts.title.isEmpty() ? 0 : titleMetrics.horizontalAdvance(texts.title);
    const int statusWidth = statusWidthWithin(texts.statusFont, texts.status,
                                              band.width() - (titleWidth > 0 ? titleWidth + gap : 0), band.width());
    const int titleRoom = std::max(0, band.width() - statusWidth - (statusWidth > 0 ? gap : 0));
    const QRect statusBox(band.right() + 1 - statusWidth, band.top(), statusWidth, band.height());
    if (titleRoom > 0 && !texts.title.isEmpty()) {
        p.setFont(texts.titleFont);
        p.setPen(texts.titleColour);
        // Whole where its advance fits: a letter-spaced title asked to elide within its own
        // advance comes back cut ("REGULIERUNGS-WI…").
        drawCaption(p, side.box(QRect(band.left(), band.top(), titleRoom, band.height())),
                    int(side.align(Qt::AlignLeft | Qt::AlignVCenter)),
                    titleWidth <= titleRoom ? texts.title : elidedWithin(titleMetrics, texts.title, titleRoom));
    }
    if (statusWidth > 0) {
        p.setFont(texts.statusFont);
        p.setPen(texts.statusColour);
        fittedCaption(p, side.box(statusBox), side.align(Qt::AlignRight | Qt::AlignVCenter), texts.status, 1.0);
    }
    p.restore();
    return statusBox;
}

QFont sectionBannerFont(const QFont& base) { return derivedFont(base, 700, 7.0, 130); }

void fittedFigure(QPainter& p, const QRect& box, Qt::Alignment align, const QString& text, double minScale) {
    // A figure reads left to right on either desk: in a right-to-left paragraph its sign or its
    // currency would go to the far end ("-$250" read as "$250-"). It keeps the place in the box
    // that the painter's direction gives it.
    if (p.layoutDirection() == Qt::RightToLeft && !holdsRightToLeft(text)) {
        p.save();
        p.setLayoutDirection(Qt::LeftToRight);
        fittedFigure(p, box, QStyle::visualAlignment(Qt::RightToLeft, align), text, minScale);
        p.restore();
        return;
    }
    const QFont font = p.font();
    const qreal wide = QFontMetricsF(font).horizontalAdvance(text);
    if (wide <= box.width() || text.isEmpty()) {
        drawCaption(p, box, int(align), text);
        return;
    }
    const qreal room = std::max(1, box.width() - 1);
    // Sizes from the proportional one down to `minScale` of the font's: hinting makes a glyph run's
    // width follow its size only roughly.
    const auto scaled = [&font](double scale) { return scaledFont(font, scale); };
    // The figure set smaller, else the missing mark, else (a cell narrower than the mark) nothing.
    const QString tries[2] = {text, numtext::missing()};
    for (int k = 0; k < 2; ++k)
        for (double scale = k == 0 ? std::max(minScale, std::min(1.0, room / wide)) : 1.0; scale >= minScale - 1e-9;
             scale -= 0.03) {
            const QString& shown = tries[k];
            const QFont f = scale < 1.0 ? scaled(scale) : font;
            if (QFontMetricsF(f).horizontalAdvance(shown) <= room) {
                p.setFont(f);
                drawCaption(p, box, int(align), shown);
                p.setFont(font);
                return;
            }
        }
}

QFont fittedFont(const QFont& font, const QString& text, int width, double minPoint) {
    QFont f = font;
    while (QFontMetrics(f).horizontalAdvance(text) > width && f.pointSizeF() - 0.5 >= minPoint)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    return f;
}

void applyParamStrip(QWidget* widget) {
    if (!widget)
        return;
    widget->setStyleSheet(
        QStringLiteral("QLabel{color:%1;font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif;font-size:8pt;}"
                       "QLineEdit,QSpinBox,QDoubleSpinBox{background:%2;color:%3;border:1px solid %4;"
                       "border-radius:0;font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif;"
                       "font-size:8pt;padding:1px 3px;}")
            .arg(kTextMuted.name(), kBgCard.name(), kTextPrimary.name(), kBorder.name()));
}

} // namespace quorvane::dense
