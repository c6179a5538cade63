// The stats box's rows (session results, then the measured edge and their notes) and its
// two shapes: the bordered panel at the left of the ladder body and the one-line strip.
#include "orderflow/LadderStatsBox.h"

#include <QColor>
#include <QPainter>
#include <QRect>
#include <QRectF>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "data/MeasuredEdge.h"
#include "orderflow/DomPalette.h"
#include "orderflow/DomLadderRules.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkImageInfo.h"
#include "render/canvas/SkMatrix.h"
#include "render/canvas/SkSurface.h"
#include "render/canvas/skia_text.h"

namespace quorvane {

using dom_cells::pal;

namespace {

// Turns the session record and the measured edge into label and value rows, then paints them as a
// panel or as an 18-pixel strip. setStats and noteEdgeMeasured store the inputs and raise
// m_version; paint hashes that version with the geometry, symbol, locale, colours and typefaces to
// tell whether the box would look the same. A new look goes straight to paintBox, a repeated one
// is laid from a picture that makePicture gets by running paintBox on a small surface. paintBox
// builds the rows afresh, measures them, settles the placement and leaves m_shownPlacement and
// m_shownBox for the other methods.
struct DomStatsRow {
    char label[48];
    char value[48];
    uint32_t color;
};

// A fixed table on the stack. The fullest box needs 14 rows: the open figure, eleven session rows
// and two edge rows.
struct DomStatsRows {
    DomStatsRow rows[16];
    int count = 0;

    void add(const char* label, const char* value, uint32_t color) {
        // A row past the sixteenth is dropped without notice.
        if (count >= 16)
            return;
        QString text = QString::fromLatin1(label);
        // The star is taken off before the lookup and put back after it, so "NET *" and "NET"
        // share one translation.
        const bool star = text.endsWith(QLatin1String(" *"));
        if (star)
            text.chop(2);
        // These three short words are looked up with a second string, such as "NET P&L" for NET;
        // other labels go through tr_ alone.
        if (text == QLatin1String("NET") || text == QLatin1String("GROSS") || text == QLatin1String("OPEN"))
            text = trSense(text, text + QStringLiteral(" P&L"));
        else
            text = tr_(text.toLatin1().constData());
        if (star)
            text += QStringLiteral(" *");
        DomStatsRow& r = rows[count++];
        // Both texts are copied and cut to 47 bytes. The copy is needed because callers pass
        // pointers into temporaries and refill one buffer for row after row.
        std::snprintf(r.label, sizeof r.label, "%s", text.toUtf8().constData());
        std::snprintf(r.value, sizeof r.value, "%s", value);
        r.color = color;
    }
};

// The alpha of the QColor is ignored; the result is opaque.
uint32_t domStatsArgb(const QColor& c) {
    return 0xFF000000u | (uint32_t(c.red()) << 16) | (uint32_t(c.green()) << 8) | uint32_t(c.blue());
}

QByteArray domStatsTr(const char* english) { return tr_(english).toUtf8(); }

SkFont domStatsFont(float size, bool bold) {
    SkFont f(monoTypefaceCrisp(bold), size);
    f.setEdging(SkFont::Edging::kAntiAlias);
    f.setSubpixel(false);
    f.setHinting(SkFontHinting::kFull);
    return f;
}

float domStatsWidth(const SkFont& font, const char* text) { return measureAscii(font, text, std::strlen(text)); }

// The rows and notes of the trader's measured edge, added after the stats rows.
void domAddEdgeRows(const MeasuredEdgeSet& e, DomStatsRows& rows, QByteArray notes[2], int& noteCount, uint32_t muted,
                    uint32_t dim) {
    // Set before the early return, so an invalid edge leaves the caller with no notes and no added
    // rows.
    noteCount = 0;
    if (!e.valid)
        return;
    // One side of the edge, by its trade count: 0 gives "NONE CLOSED", 1 to 4 give "NOT ENOUGH"
    // with the count, and from 5 on the expectancy is shown with the count.
    const auto side = [&](const char* label, const MeasuredEdge& m) {
        if (m.trades < 1) {
            rows.add(label, domStatsTr("NONE CLOSED").constData(), muted);
            return;
        }
        if (m.trades <= 4) {
            rows.add(label, tr_("NOT ENOUGH  n=%1").arg(m.trades).toUtf8().constData(), dim);
            return;
        }
        // An edge under a cent reads "$0.00" in the muted colour, as the session's money does:
        // neither side of a win.
        const double expectancy = numtext::asShown(m.expectancy, 2);
        char money[24];
        numtext::writeInto(money, sizeof money, numtext::dollars(numtext::signedFixed(expectancy, 2)));
        char value[48];
        std::snprintf(value, sizeof value, "%s  n=%d", money, m.trades);
        // Holds the longest label with its star: "EDGE SHORT *" is 12 characters and the
        // terminator makes 13.
        char starred[14];
        std::snprintf(starred, sizeof starred, "%s%s", label,
                      (m.noFeeCount != 0 || m.estimatedFeeCount != 0) ? " *" : "");
        const uint32_t color = expectancy > 0   ? domStatsArgb(kLong)
                               : expectancy < 0 ? domStatsArgb(kShort)
                                                : domStatsArgb(kTextMuted);
        rows.add(starred, value, color);
    };
    // One closed trade on either side is enough to show both rows; with none at all a single EDGE
    // row stands for the two.
    if (e.longEdge.trades >= 1 || e.shortEdge.trades >= 1) {
        side(QT_TR_NOOP("EDGE LONG"), e.longEdge);
        side(QT_TR_NOOP("EDGE SHORT"), e.shortEdge);
    } else {
        rows.add(QT_TR_NOOP("EDGE"), domStatsTr("NONE CLOSED").constData(), muted);
    }
    // At most two notes are written, this one and one from the fee chain below, which is what the
    // callers' two-element arrays hold.
    if (!e.sourceLabel.isEmpty()) {
        notes[noteCount++] = (e.atScoredLevels ? tr_("edge = my %1 round trips entered at my scored levels \u2014 %2")
                                               : tr_("edge = every %1 round trip I have closed \u2014 %2"))
                                 .arg(e.symbol, tr_(e.sourceLabel.toUtf8().constData()))
                                 .toUtf8();
    }
    // Counts the sides with 5 trades or more, the same ones that can carry a star. With 12 long
    // trades, 2 of them estimated, and 3 short trades, 1 without fee data, the note speaks of 2
    // estimated and leaves the short side out.
    int noFee = 0, estimated = 0;
    for (const MeasuredEdge* m : {&e.longEdge, &e.shortEdge})
        if (m->trades >= 5) {
            noFee += m->noFeeCount;
            estimated += m->estimatedFeeCount;
        }
    if (noFee >= 1 && estimated >= 1)
        notes[noteCount++] =
            tr_("* edge: %1 estimated, %2 with no fee data \u2014 gross").arg(estimated).arg(noFee).toUtf8();
    else if (noFee >= 1)
        notes[noteCount++] = tr_("* edge: no fee data on %1 \u2014 the edge is gross").arg(noFee).toUtf8();
    else if (estimated >= 1)
        notes[noteCount++] = tr_("* edge: %1 estimated from my schedule").arg(estimated).toUtf8();
}

} // namespace

// Gives the edge rows and notes as text, built by the same helper as the box, so wording,
// thresholds and colours agree with what paintBox shows. An invalid edge appends nothing.
DomEdgeRowsText domMeasuredEdgeRows(const MeasuredEdgeSet& edge) {
    DomStatsRows rows;
    QByteArray notes[2];
    int noteCount = 0;
    domAddEdgeRows(edge, rows, notes, noteCount, domStatsArgb(kTextMuted), domStatsArgb(kTextDimmed));
    DomEdgeRowsText out;
    for (int i = 0; i < rows.count; ++i)
        out.rows.append(
            {QString::fromUtf8(rows.rows[i].label), QString::fromUtf8(rows.rows[i].value), rows.rows[i].color});
    for (int i = 0; i < noteCount; ++i)
        out.notes.append(QString::fromUtf8(notes[i]));
    return out;
}

bool LadderStatsBox::setStats(const SymbolSessionStats& s) {
    // A reference to the stored record, not a copy: the comparisons below must all be done before
    // m_stats is overwritten.
    const SymbolSessionStats& o = m_stats;
    // Doubles by their bits: a figure stored with the same bits reads the same, a NaN among
    // them. A desk with no closed trade has a profit factor that is not a number, and by plain
    // equality its record, the same every second, repainted the ladder every second.
    const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
    const bool same =
        s.valid == o.valid && s.symbol == o.symbol && s.trades == o.trades && s.contracts == o.contracts &&
        bits(s.grossPnl) == bits(o.grossPnl) && bits(s.fees) == bits(o.fees) && bits(s.netPnl) == bits(o.netPnl) &&
        s.winners == o.winners && s.losers == o.losers && s.scratches == o.scratches &&
        s.profitFactorState == o.profitFactorState && bits(s.profitFactor) == bits(o.profitFactor) &&
        s.drawdownValid == o.drawdownValid && bits(s.maxDrawdown) == bits(o.maxDrawdown) &&
        bits(s.maxRunUp) == bits(o.maxRunUp) && s.feesAllReported == o.feesAllReported && s.feeLabel == o.feeLabel &&
        s.hasOpenPosition == o.hasOpenPosition && s.hasOpenPnl == o.hasOpenPnl && bits(s.openPnl) == bits(o.openPnl);
    // The open quantity counts as a change for the caller although it is kept out of `same`. If
    // nothing but avgWin moves, the result is false, yet m_version still rises and the next paint
    // draws the box anew.
    const bool changed = !same || s.openQty != o.openQty;
    // The record comes again every second: the box is drawn from it again only when the window is
    // told it changed or a figure it shows reads otherwise.
    const bool shownSame = same && bits(s.avgWin) == bits(o.avgWin) && bits(s.avgLoss) == bits(o.avgLoss) &&
                           bits(s.winRatePct) == bits(o.winRatePct) && s.feeFlagCountA == o.feeFlagCountA &&
                           s.feeFlagCountB == o.feeFlagCountB;
    m_stats = s;
    if (changed || !shownSame)
        ++m_version;
    return changed;
}

// The edge is due when it was never measured, when it belongs to another symbol, when the book
// version moved, or when the session's trade count differs from the one noted at the last
// measurement. While the record is invalid its trade count is not compared.
bool LadderStatsBox::edgeDue(const QString& symbol, quint64 bookVersion) const {
    return !m_edgeMeasured || m_edge.symbol != symbol || m_edgeVersion != bookVersion ||
           (m_stats.valid && m_stats.trades != m_edgeTradeCount);
}

void LadderStatsBox::noteEdgeMeasured(const MeasuredEdgeSet& edge, quint64 bookVersion) {
    m_edge = edge;
    // Raised even if the new edge equals the old one; the cost is one fresh drawing of the box.
    ++m_version;
    m_edgeMeasured = true;
    m_edgeVersion = bookVersion;
    // With no valid record yet, -1 is noted. The first valid one then makes edgeDue true even at 0
    // trades, since 0 differs from -1.
    m_edgeTradeCount = m_stats.valid ? m_stats.trades : -1;
}

void LadderStatsBox::paint(SkCanvas* canvas, int W, int H, float rowsTop, const QString& symbol, float orderLeft) {
    // Cleared first, so a hidden box or a null canvas reports placement 0.
    m_shownPlacement = 0;
    if (m_placement == 0 || !canvas)
        return;
    // The box stands over the rows, so a frame that draws them again where it stands draws it
    // again though nothing it shows changed: it is laid from its picture. Only on whole pixels of
    // an image canvas, and not while a caption check watches its texts being drawn.
    QPainter* painter = canvas->qpainter();
    const SkMatrix matrix = canvas->getTotalMatrix();
    const QTransform& t = matrix.qtransform();
    if (SkDrawnTextWatched() || !painter || !painter->device() || painter->device()->devType() != QInternal::Image ||
        static_cast<const QImage*>(painter->device())->format() != QImage::Format_ARGB32_Premultiplied ||
        t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy())) {
        paintBox(canvas, W, H, rowsTop, symbol, orderLeft);
        return;
    }
    // A box that reads anew is drawn straight; the picture is made when a frame draws the same box
    // again, so a box that changes every frame (a ladder being resized) costs nothing more.
    const uint64_t key = pictureKey(W, H, rowsTop, symbol, orderLeft);
    // Takes three frames to settle: the first with a new key paints straight and sets
    // m_pictureDue, the second makes the picture and lays it, and later ones lay it. The old
    // picture is let go at once, as it shows another state.
    if (key != m_pictureKey) {
        m_pictureKey = key;
        m_picture = QImage();
        m_pictureDue = true;
        paintBox(canvas, W, H, rowsTop, symbol, orderLeft);
        return;
    }
    if (m_pictureDue) {
        // Cleared before the attempt, so a picture that makePicture rejects is not tried again
        // while the key stays the same.
        m_pictureDue = false;
        makePicture(W, H, rowsTop, symbol, orderLeft);
    }
    // Still null after a rejected attempt; the box is then painted straight on each frame with
    // this key.
    if (m_picture.isNull()) {
        paintBox(canvas, W, H, rowsTop, symbol, orderLeft);
        return;
    }
    ++m_picturesLaid;
    // paintBox does not run on this path, so the placement and the strip's row count it would have
    // set are restored from when the picture was made.
    m_shownPlacement = m_picturePlacement;
    m_stripRows = m_pictureStripRows;
    canvas->drawImage(SkImage::adopt(m_picture), float(m_pictureAt.x()), float(m_pictureAt.y()));
}

// Hashes whatever paintBox draws from, so a new input to paintBox has to be added here too, or an
// outdated picture would be laid. Rows and notes are covered by m_version.
uint64_t LadderStatsBox::pictureKey(int W, int H, float rowsTop, const QString& symbol, float orderLeft) const {
    uint64_t h = 14695981039346656037ull;
    const auto bytes = [&h](const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 1099511628211ull;
        }
    };
    // Hashes the raw bytes of a value, so it suits plain types without padding such as the numbers
    // and the pointer passed here. An object holding a pointer to its data would be hashed by
    // address, not content.
    const auto value = [&bytes](const auto& v) { bytes(&v, sizeof v); };
    value(m_version);
    value(W);
    value(H);
    value(rowsTop);
    value(orderLeft);
    bytes(symbol.constData(), size_t(symbol.size()) * sizeof(QChar));
    // The length marks where the symbol ends. Without it the symbol "ESd" with locale "e" would
    // feed in the same bytes as "ES" with "de".
    value(symbol.size());
    const QString locale = currentLocale();
    bytes(locale.constData(), size_t(locale.size()) * sizeof(QChar));
    // The palette's contents are hashed, not its address, so a colour changed in place gives a new
    // key without m_version being raised.
    bytes(dom_cells::domPaletteData(), sizeof(uint32_t) * dom_cells::kDomPaletteSlots);
    for (const QColor& c : {kTextDimmed, kTextMuted, kTextSecondary, kLong, kShort})
        value(domStatsArgb(c));
    for (const bool bold : {false, true})
        value(static_cast<const void*>(monoTypefaceCrisp(bold).get()));
    // A hash of 0 is turned into 1, so no computed key is ever 0.
    return h ? h : 1;
}

// Needs m_shownBox from a paintBox run with the same arguments. On success m_picture is set; on
// any early return it stays null and paint draws the box directly.
void LadderStatsBox::makePicture(int W, int H, float rowsTop, const QString& symbol, float orderLeft) {
    ++m_picturesMade;
    m_picture = QImage();
    // The box stands where the last paint of the same key put it: the picture holds it and a
    // margin, and is kept only when no draw reached that margin's outer edge (a letter in a
    // fallback face wider than it was measured) and each of its pixels is wholly drawn or
    // untouched, so it lays exactly as the box draws.
    const QRect bounds(0, 0, W, H);
    // The margin is cut at the ladder's edges. A panel at x 6 gets 3 extra pixels on its left,
    // while a strip starting at x 0 gets none there.
    const QRect area = m_shownBox.toAlignedRect().adjusted(-3, -3, 3, 3) & bounds;
    if (area.isEmpty())
        return;
    QImage picture(area.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    // The surface draws directly into the pixels of `picture`, which therefore has to stay alive
    // and unreplaced while the surface is in use.
    sk_sp<SkSurface> surface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(area.width(), area.height()),
                                                      picture.bits(), size_t(picture.bytesPerLine()));
    if (!surface)
        return;
    SkCanvas* canvas = surface->getCanvas();
    std::vector<QRect> drawn;
    // paintBox works in ladder coordinates; the shift brings the area's corner to the picture's
    // 0,0.
    canvas->translate(-float(area.x()), -float(area.y()));
    canvas->setDamageSink(&drawn);
    paintBox(canvas, W, H, rowsTop, symbol, orderLeft);
    // The sink points at a local vector, so it is detached as soon as the box is drawn.
    canvas->setDamageSink(nullptr);
    // Painting is ended before the pixels are read back below.
    surface->endPainting();
    m_picturePlacement = m_shownPlacement;
    m_pictureStripRows = m_stripRows;
    const int w = area.width(), h = area.height();
    // A draw that touches the picture's outer edge may have been cut off there, so the picture is
    // refused. Sides lying on the ladder's own edge are exempt, as the ladder would cut the draw
    // at the same place.
    for (const QRect& r : drawn)
        if ((r.left() <= 0 && area.left() > 0) || (r.top() <= 0 && area.top() > 0) ||
            (r.right() >= w - 1 && area.right() < W - 1) || (r.bottom() >= h - 1 && area.bottom() < H - 1))
            return;
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < w; ++x)
            if (const int alpha = qAlpha(line[x]); alpha != 0 && alpha != 255)
                return;
    }
    // Reached after both checks have passed; the position and the picture are set together.
    m_pictureAt = area.topLeft();
    m_picture = picture;
}

// Draws the box in full, on the ladder's canvas or on the picture's. W and H are the ladder's size
// in both cases, so the layout comes out the same. The order matters: rows and notes first, then
// widths, then the placement that depends on them.
void LadderStatsBox::paintBox(SkCanvas* canvas, int W, int H, float rowsTop, const QString& symbol, float orderLeft) {
    m_shownPlacement = 0;
    m_shownBox = QRectF();
    const SymbolSessionStats& s = m_stats;
    const uint32_t dim = domStatsArgb(kTextDimmed);
    const uint32_t muted = domStatsArgb(kTextMuted);
    const uint32_t secondary = domStatsArgb(kTextSecondary);
    const uint32_t longC = domStatsArgb(kLong);
    const uint32_t shortC = domStatsArgb(kShort);

    char buf[64];
    // Writes the amount into buf and returns its colour. The buffer is shared, so each figure has
    // to be added as a row before the next call overwrites it.
    const auto money = [&](double v) -> uint32_t {
        // A figure under a cent reads "$0.00" in the muted colour, neither side's sign nor colour.
        v = numtext::asShown(v, 2);
        numtext::writeInto(buf, sizeof buf, numtext::dollars(numtext::signedFixed(v, 2)));
        return v > 0 ? longC : v < 0 ? shortC : muted;
    };

    DomStatsRows rows;
    if (!s.valid)
        rows.add("OPEN", "\u2014", dim);
    else if (!s.hasOpenPosition)
        rows.add("OPEN", domStatsTr("FLAT").constData(), muted);
    else if (!s.hasOpenPnl)
        rows.add("OPEN", "\u2014", dim);
    else {
        const uint32_t c = money(s.openPnl);
        rows.add("OPEN", buf, c);
    }
    if (!s.valid) {
        rows.add(QT_TR_NOOP("SESSION"), domStatsTr("WAITING").constData(), muted);
    } else if (s.trades == 0) {
        rows.add(QT_TR_NOOP("SESSION"), domStatsTr("NO TRADES").constData(), muted);
    } else {
        uint32_t c = money(s.netPnl);
        rows.add(s.feesAllReported ? "NET" : "NET *", buf, c);
        c = money(s.grossPnl);
        rows.add("GROSS", buf, c);
        numtext::format(buf, sizeof buf, "$%.2f", std::fabs(s.fees));
        rows.add(s.feesAllReported ? "COMM" : "COMM *", buf, secondary);
        std::snprintf(buf, sizeof buf, "%d", s.trades);
        rows.add(QT_TR_NOOP("TRADES"), buf, secondary);
        std::snprintf(buf, sizeof buf, "%d", s.contracts);
        rows.add(QT_TR_NOOP("CONTRACTS"), buf, secondary);
        // A state other than 0, 1 or 2 adds no PF row.
        if (s.profitFactorState == 0)
            rows.add(QT_TR_NOOP("PF"), "\u2014", dim);
        else if (s.profitFactorState == 1)
            rows.add(QT_TR_NOOP("PF"), domStatsTr("NO LOSSES").constData(), muted);
        else if (s.profitFactorState == 2) {
            numtext::format(buf, sizeof buf, "%.2f", s.profitFactor);
            rows.add(QT_TR_NOOP("PF"), buf, secondary);
        }
        if (s.winners >= 1) {
            c = money(s.avgWin);
            rows.add(QT_TR_NOOP("AVG WIN"), buf, c);
        } else {
            rows.add(QT_TR_NOOP("AVG WIN"), "\u2014", dim);
        }
        if (s.losers >= 1) {
            c = money(s.avgLoss);
            rows.add(QT_TR_NOOP("AVG LOSS"), buf, c);
        } else {
            rows.add(QT_TR_NOOP("AVG LOSS"), "\u2014", dim);
        }
        // Scratched trades are not counted here: a session of nothing but scratches shows a dash,
        // not "0 / 0".
        if (s.winners + s.losers >= 1)
            numtext::format(buf, sizeof buf, "%d / %d  %.1f%%", s.winners, s.losers, s.winRatePct);
        else
            std::snprintf(buf, sizeof buf, "\u2014");
        rows.add(QT_TR_NOOP("W / L"), buf, secondary);
        // Without a valid curve one row takes the place of two, naming how many trades there were.
        if (s.drawdownValid) {
            // A drawdown of up to 1e-9 counts as none and reads a plain "$0.00" in the muted
            // colour.
            if (s.maxDrawdown > 1e-9) {
                numtext::format(buf, sizeof buf, "-$%.2f", s.maxDrawdown);
                rows.add(QT_TR_NOOP("DRAWDOWN"), buf, shortC);
            } else {
                rows.add(QT_TR_NOOP("DRAWDOWN"), "$0.00", muted);
            }
            numtext::format(buf, sizeof buf, "$%.2f", std::fabs(s.maxRunUp));
            rows.add(QT_TR_NOOP("RUNUP"), buf, s.maxRunUp > 1e-9 ? longC : muted);
        } else {
            rows.add(QT_TR_NOOP("DD / RUNUP"),
                     trCountArg("%1 TRADE \u2014 NO CURVE", "%1 TRADES \u2014 NO CURVE", s.trades).toUtf8().constData(),
                     dim);
        }
    }

    // Marks where the edge rows begin: used below to take them off again and to tell whether the
    // strip still reaches any of them.
    const int statsRows = rows.count;
    QByteArray edgeNotes[2];
    int edgeNoteCount = 0;
    domAddEdgeRows(m_edge, rows, edgeNotes, edgeNoteCount, muted, dim);

    QByteArray notes[3];
    const bool feeNotes = s.valid && !s.feesAllReported;
    // Three wordings of one fee note, the last of them the short form that the strip uses. Trades
    // with no fee data take precedence over estimated ones when both counts are set.
    if (feeNotes) {
        notes[0] = s.feeLabel.toUtf8();
        if (s.feeFlagCountB >= 1) {
            notes[1] = tr_("* no fee data on %1 \u2014 net is gross").arg(s.feeFlagCountB).toUtf8();
            notes[2] = domStatsTr("* net is gross");
        } else {
            notes[1] = tr_("* %1 estimated from your schedule").arg(s.feeFlagCountA).toUtf8();
            notes[2] = domStatsTr("* fees estimated");
        }
    }

    const SkFont labelFont = domStatsFont(9, false);
    const SkFont valueFont = domStatsFont(10, true);
    const SkFont titleFont = domStatsFont(9, true);
    const SkFont noteFont = domStatsFont(9, false);
    const QByteArray title = symbol.isEmpty() ? domStatsTr("SESSION") : symbol.toUtf8() + "  " + domStatsTr("SESSION");
    float noteMax = 0, inlineW = 0;
    float edgeNoteW[2] = {0, 0};
    for (int i = 0; i < edgeNoteCount; ++i) {
        edgeNoteW[i] = domStatsWidth(noteFont, edgeNotes[i].constData());
        noteMax = std::max(noteMax, edgeNoteW[i]);
    }
    // The width of the edge notes side by side, as the strip sets them: 200 and 150 with the gap
    // of 12 make 362. The panel stacks them and needs the wider one, noteMax.
    if (edgeNoteCount >= 1)
        inlineW = edgeNoteW[0] + (edgeNoteCount == 2 ? 12 + edgeNoteW[1] : 0.0f);
    // An edge note the ladder cannot hold takes its rows with it: half an explanation of a
    // starred number would mislead more than none.
    if (noteMax > 0 && noteMax + 14 > float(W - 12)) {
        // The panel keeps 6 pixels free on each side and 7 inside each border. At W 320 a note of
        // 294 still fits, as 294 + 14 = 308, while 295 does not. The widths are zeroed as well, so
        // the dropped notes do not widen the box.
        rows.count = statsRows;
        edgeNoteCount = 0;
        noteMax = inlineW = 0;
    }
    // Measured after the possible cut, so rows that were taken off do not count.
    float maxLabel = 0, maxValue = 0;
    for (int i = 0; i < rows.count; ++i) {
        maxLabel = std::max(maxLabel, domStatsWidth(labelFont, rows.rows[i].label));
        maxValue = std::max(maxValue, domStatsWidth(valueFont, rows.rows[i].value));
    }
    const float titleW = domStatsWidth(titleFont, title.constData());
    // The widest label and the widest value share a line with 12 between them and 7 of padding at
    // each end: 60 and 90 give 176, unless the title needs more.
    float boxW = std::max(maxLabel + 12 + maxValue + 14, titleW + 14);
    if (noteMax > 0)
        boxW = std::max(boxW, noteMax + 14);
    int noteChoice = -1;
    if (feeNotes) {
        // The first wording that fits is taken. If none does, perhaps because the box is already
        // too wide, the short one stands, and the placement test below deals with the width.
        noteChoice = 2;
        for (int i = 0; i < 3; ++i)
            if (std::max(domStatsWidth(noteFont, notes[i].constData()) + 14, boxW) <= float(W - 12)) {
                noteChoice = i;
                break;
            }
        boxW = std::max(boxW, domStatsWidth(noteFont, notes[noteChoice].constData()) + 14);
    }
    const float boxH = 23.0f + 13.0f * float(rows.count + (noteChoice >= 0 ? 1 : 0) + edgeNoteCount);

    // A panel that is too tall, too wide or would run past orderLeft becomes the bottom strip for
    // this paint. m_placement keeps the requested value, so the panel returns once there is room.
    int placement = m_placement;
    if (placement == 1 && !(boxH <= float(H - 14) - rowsTop - 2 && boxW <= float(W - 12) && boxW + 6 <= orderLeft))
        placement = 3;
    m_shownPlacement = placement;

    SkPaint ink(0);
    ink.setAntiAlias(true);
    const auto text = [&](const char* t, float x, float y, const SkFont& font, uint32_t color) {
        ink.setColor(color);
        drawCachedText(canvas, t, x, y, font, ink);
    };
    if (placement == 1) {
        const float top = rowsTop + 1;
        const float right = boxW + 6;
        const float bottom = top + boxH;
        // Recorded before drawing; makePicture cuts its area from this rectangle.
        m_shownBox = QRectF(6, top, right - 6, bottom - top);
        canvas->drawRect(SkRect::MakeLTRB(6, top, right, bottom), SkPaint(pal(11)));
        const SkPaint rule(pal(6));
        canvas->drawRect(SkRect::MakeLTRB(6, top, right, top + 1), rule);
        canvas->drawRect(SkRect::MakeLTRB(6, bottom - 1, right, bottom), rule);
        canvas->drawRect(SkRect::MakeLTRB(6, top, 7, bottom), rule);
        canvas->drawRect(SkRect::MakeLTRB(right - 1, top, right, bottom), rule);
        text(title.constData(), 13, std::round(top + 11), titleFont, pal(13));
        canvas->drawRect(SkRect::MakeLTRB(7, top + 15, right - 1, top + 16), rule);
        for (int i = 0; i < rows.count; ++i) {
            const DomStatsRow& r = rows.rows[i];
            const float y = std::round(top + 28 + 13.0f * float(i));
            text(r.label, 13, y, labelFont, muted);
            text(r.value, std::round(right - 7 - domStatsWidth(valueFont, r.value)), y, valueFont, r.color);
        }
        // The notes carry on in the same 13-pixel grid below the last row, the fee note before the
        // edge notes.
        int line = rows.count;
        if (noteChoice >= 0)
            text(notes[noteChoice].constData(), 13, std::round(top + 28 + 13.0f * float(line++)), noteFont, dim);
        for (int i = 0; i < edgeNoteCount; ++i)
            text(edgeNotes[i].constData(), 13, std::round(top + 28 + 13.0f * float(line++)), noteFont, dim);
        return;
    }

    // Placement 2 puts the strip at the top of the rows; otherwise it ends 14 pixels above the
    // ladder's bottom.
    const float y0 = placement == 2 ? rowsTop : float(H - 14 - 18);
    m_shownBox = QRectF(0, y0, float(W), 18);
    canvas->drawRect(SkRect::MakeLTRB(0, y0, float(W), y0 + 18), SkPaint(pal(11)));
    // The dividing line lies on the side facing the rows: the lower edge of a top strip, the upper
    // edge of a bottom one.
    const float ruleY = placement == 2 ? y0 + 17 : y0;
    canvas->drawRect(SkRect::MakeLTRB(0, ruleY, float(W), ruleY + 1), SkPaint(pal(6)));
    const float yb = std::round(y0 + 13);
    const float noteW = feeNotes ? domStatsWidth(noteFont, notes[2].constData()) + 12 : 0.0f;
    // The strip's width with its first `cand` rows and the edge note they bring, without the fee note.
    const auto needFor = [&](int cand) {
        float need = titleW + 14 + (cand > statsRows && inlineW > 0 ? inlineW + 12 : 0.0f);
        for (int i = 0; i < cand; ++i)
            need +=
                domStatsWidth(labelFont, rows.rows[i].label) + 12 + 4 + domStatsWidth(valueFont, rows.rows[i].value);
        return need;
    };
    int k = rows.count;
    // Tries the full set first and drops rows from the end, so the edge rows go before the
    // session's. The first two rows, the open figure and the one after it, stay even if they do
    // not fit.
    if (rows.count >= 3) {
        k = 2;
        for (int cand = rows.count; cand >= 3; --cand) {
            if (needFor(cand) + noteW <= float(W)) {
                k = cand;
                break;
            }
        }
    }
    // The open and net figures come before the note that says the fees are estimated: on a
    // narrow ladder in a long language the note goes rather than run cut off the strip's end
    // (the label's asterisk stays).
    const bool showFeeNote = feeNotes && needFor(k) + noteW <= float(W);
    m_stripRows = k;
    text(title.constData(), 7, yb, titleFont, pal(13));
    // The running position is kept unrounded and rounded per text, so rounding errors do not add
    // up along the strip.
    float x = titleW + 7;
    for (int i = 0; i < k; ++i) {
        const DomStatsRow& r = rows.rows[i];
        text(r.label, std::round(x + 12), yb, labelFont, muted);
        x += 12 + domStatsWidth(labelFont, r.label) + 4;
        text(r.value, std::round(x), yb, valueFont, r.color);
        x += domStatsWidth(valueFont, r.value);
    }
    if (showFeeNote) {
        x += 12;
        text(notes[2].constData(), std::round(x), yb, noteFont, dim);
        x += domStatsWidth(noteFont, notes[2].constData());
    }
    // Drawn under the same condition that needFor used to reserve the space: at least one edge row
    // is in the strip.
    if (k > statsRows && edgeNoteCount >= 1) {
        x += 12;
        text(edgeNotes[0].constData(), std::round(x), yb, noteFont, dim);
        if (edgeNoteCount == 2)
            text(edgeNotes[1].constData(), std::round(x + edgeNoteW[0] + 12), yb, noteFont, dim);
    }
}

} // namespace quorvane
