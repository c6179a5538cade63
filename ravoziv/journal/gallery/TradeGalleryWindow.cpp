// The trade gallery; see TradeGalleryWindow.h.
#include "journal/gallery/TradeGalleryWindow.h"

#include "core/DisplayClock.h"
#include "core/MonoFont.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/UiPreferences.h"
#include "core/numtext.h"
#include "core/prompt.h"
#include "journal/TradeStore.h"
#include "journal/analytics/AnalyticsFormat.h"
#include "journal/gallery/CaptureImage.h"
#include "journal/gallery/CaptureLightbox.h"
#include "journal/window/JournalBlotterModel.h"
#include "journal/window/JournalPeriod.h"
#include "journal/window/TagChipDelegate.h"
#include "render/dense.h"

#include <QDateTime>
#include <QTimeZone>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

// Paints a scrolling grid of trade captures under rows of filter chips, and opens or attaches
// captures on a click. Filter clicks and store signals only mark the contents dirty; the next
// paint gathers the tiles, lays out the chips and clamps the scroll, in that order, because the
// chips come from the gathered symbols and tags, and their height decides the room left for tiles.
// Hit tests use the chip rectangles and header height of the last layout. Thumbnails are decoded
// when first drawn and kept in a bounded cache.
constexpr const char* kResultLabels[] = {QT_TR_NOOP("ALL"), QT_TR_NOOP("WINS"), QT_TR_NOOP("LOSSES")};

// Four significant digits without trailing zeros, so 2.0 reads 2; a direction of 0 reads as LONG.
QString sideText(int direction, double size) {
    return QStringLiteral("%1 %2").arg(direction < 0 ? tr_("SHORT") : tr_("LONG"), QString::number(size, 'g', 4));
}

QString fmtNet(const MoneyByCurrency& amount) { return fmtSignedMoney(amount); }

// On the desk's clock, as the blotter shows the same trades: the machine's own zone put a New
// York morning's trade at a Tokyo evening's hour.
QString deskTime(qint64 ms, const char* format) {
    return displayDateTime(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc())).toString(QString::fromLatin1(format));
}

QFont chipFont(bool bold = false) { return monoFont(8, bold); }

// attachCapture() reaches the file picker, the trade list and the alerts only through these
// functions. An empty file name, or ok left false, means the user backed out.
TradeGalleryWindow::Asks defaultAsks() {
    TradeGalleryWindow::Asks asks;
    asks.imageFile = [](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, tr_("Attach an image to a trade"), QString(),
                                            tr_("Images (*.png *.jpg *.jpeg *.bmp *.webp)"));
    };
    asks.tradeLabel = [](QWidget* parent, const QStringList& labels, bool* ok) {
        return prompt::getItem(parent, tr_("Attach Capture"), tr_("File this image against:"), labels, 0, false, ok);
    };
    asks.alert = [](QWidget* parent, const QString& title, const QString& text) { prompt::alert(parent, title, text); };
    return asks;
}

} // namespace

// The store is held by reference, so one passed in must outlive the window; null falls back to the
// shared instance.
TradeGalleryWindow::TradeGalleryWindow(QWidget* parent, TradeStore* store)
    : QWidget(parent), store_(store ? *store : TradeStore::instance()), asks_(defaultAsks()) {
    setMinimumSize(612, 420);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events come only while a button is held and nothing would light up on
    // hover.
    setMouseTracking(true);
    connect(&store_, &TradeStore::storeReset, this, &TradeGalleryWindow::markDirty);
    connect(&store_, &TradeStore::tradeClosed, this, &TradeGalleryWindow::markDirty);
    connect(&store_, &TradeStore::tradeUpdated, this, &TradeGalleryWindow::markDirty);
}

void TradeGalleryWindow::markDirty() {
    dirty_ = true;
    // A hidden window keeps just the flag, so a burst of store changes costs one rebuild when it
    // is next painted.
    if (isVisible())
        update();
}

// Leaves out symbol, tags and result, so that rebuild() can still offer the chips that are not
// selected.
TradeFilter TradeGalleryWindow::baseFilter() const {
    TradeFilter f;
    f.excludeDrills = true;
    f.from = journalPeriodStart(range_);
    return f;
}

TradeFilter TradeGalleryWindow::chipFilter() const {
    TradeFilter f = baseFilter();
    f.symbol = selectedSymbol_;
    f.tagIds = selectedTagIds_;
    return f;
}

// result_ is a position in kResultLabels; a trade that nets exactly 0 shows only under ALL.
bool TradeGalleryWindow::resultPasses(double net) const {
    return result_ == 1 ? net > 0 : result_ == 2 ? net < 0 : true;
}

void TradeGalleryWindow::rebuild() {
    dirty_ = false;
    tiles_.clear();
    symbols_.clear();
    tagIds_.clear();
    tradeCount_ = 0;
    missingCount_ = 0;
    maxAbsNet_ = 0;
    const TradeFilter chips = chipFilter();
    // Walks the wider base filter and applies the chips further down, after symbols and tags are
    // collected.
    for (const RoundTripTrade& t : store_.trades(baseFilter())) {
        QStringList kept;
        for (const QString& path : t.screenshots) {
            // Counted before the chip filters, so the footer's missing count follows the range but
            // not the chosen symbol, tag or result.
            if (QFileInfo::exists(path))
                kept << path;
            else
                ++missingCount_;
        }
        if (kept.isEmpty())
            continue;
        // Symbols that differ only in case share one chip, spelled as in the first trade met.
        const bool known = std::any_of(symbols_.cbegin(), symbols_.cend(), [&t](const QString& s) {
            return s.compare(t.symbol, Qt::CaseInsensitive) == 0;
        });
        if (!known)
            symbols_ << t.symbol;
        for (int id : t.tagIds)
            if (!tagIds_.contains(id))
                tagIds_ << id;
        // Testing this any earlier would make the other symbols' chips vanish once one symbol was
        // picked, leaving no direct way across.
        if (!chips.matches(t) || !resultPasses(t.netPnl))
            continue;
        ++tradeCount_;
        // The largest absolute net among the trades shown sets the scale of the bars in
        // drawTile(), so bar lengths change with the filter.
        maxAbsNet_ = std::max(maxAbsNet_, std::abs(t.netPnl));
        // NaN marks a trade without an R multiple; the tile carries a flag, so a true 0 is still
        // shown.
        const bool hasR = !std::isnan(t.rMultiple);
        for (int i = 0; i < kept.size(); ++i) {
            Tile tile;
            tile.tradeId = t.id;
            tile.path = kept.at(i);
            // Numbered among the files found on disk: with one of three missing, the tiles read
            // 1/2 and 2/2.
            tile.shotIndex = i + 1;
            tile.shotCount = int(kept.size());
            tile.symbol = t.symbol;
            tile.direction = t.direction;
            tile.qty = t.qtyMax;
            tile.net = t.netPnl;
            tile.netMoney = tripNetMoney(t);
            tile.hasR = hasR;
            tile.r = hasR ? t.rMultiple : 0;
            // A trade that is still open has no close time, so its opening time is shown.
            tile.timeMs = t.closeMs > 0 ? t.closeMs : t.openMs;
            tiles_ << tile;
        }
    }
    // Symbol chips store positions in this sorted list, so they have to be laid out again after it
    // changes.
    std::sort(symbols_.begin(), symbols_.end());
    // The header height still belongs to the last layout here; painting clamps once more after the
    // chips are placed.
    clampScroll();
}

// At least one column, since rows() and tileRect() divide by this.
int TradeGalleryWindow::columns() const { return std::max(1, (width() - 6) / kColumnStep); }

int TradeGalleryWindow::rows() const {
    const int n = int(tiles_.size());
    // Rounds up: 7 tiles in 3 columns give (7 + 2) / 3 = 3 rows.
    return (n + columns() - 1) / columns();
}

int TradeGalleryWindow::visibleHeight() const { return std::max(height() - 1 - headerHeight_ - 21, 15); }

QRect TradeGalleryWindow::tileArea() const {
    // Both corners are inclusive, which makes the area 15 less than visibleHeight(): with height
    // 420 and header 24, visibleHeight() is 374 and the area runs from 46 to 404, 359 pixels.
    return QRect(QPoint(0, headerHeight_ + 22), QPoint(width() - 1, headerHeight_ + visibleHeight() + 6));
}

QRect TradeGalleryWindow::tileRect(int i) const {
    const int c = columns();
    // Column is the remainder and row the quotient of the index. The offset of 28 starts the first
    // row 6 pixels below the top of tileArea(), and scrolling moves tiles up.
    QRect r((i % c) * kColumnStep + 6, headerHeight_ + (i / c) * kRowStep - scroll_ + 28, kTileWidth, kTileHeight);
    // An Arabic desk reads the grid from the right: the newest capture at the top right.
    if (layoutDirection() == Qt::RightToLeft)
        r.moveLeft(width() - r.x() - r.width());
    return r;
}

void TradeGalleryWindow::clampScroll() {
    // The 21 here against the 6 in drawScrollRail() makes up for those 15 pixels, so both arrive
    // at the same greatest scroll.
    const int content = tiles_.isEmpty() ? 15 : rows() * kRowStep + 21;
    scroll_ = std::clamp(scroll_, 0, std::max(0, content - visibleHeight()));
}

void TradeGalleryWindow::relayoutChips() {
    chips_.clear();
    const QFontMetrics fm(chipFont());
    const int attachAdvance = fm.horizontalAdvance(tr_("ATTACH…"));
    int x = 6;
    int y = 26;
    // Stops 4 pixels short of where ATTACH… begins, so the range and result chips wrap before
    // running into it.
    int limit = width() - 24 - attachAdvance;
    auto place = [&](int kind, int value, const QString& text, bool active, int w) {
        // A chip wider than the row stays at its start; without the x > 6 test it would wrap and
        // leave an empty row behind.
        if (x > 6 && x + w > limit) {
            x = 6;
            y += 20;
        }
        chips_.append(Chip{QRect(x, y, w, 16), kind, value, text, active});
        x += w + 4;
    };
    auto caption = [&](const QString& t) { place(Chip::Caption, 0, t, false, fm.horizontalAdvance(t) + 8); };
    auto chip = [&](int kind, int value, const QString& text, bool active) {
        place(kind, value, text, active, fm.horizontalAdvance(text) + 14);
    };
    // Rows from here on have no ATTACH… beside them and may use the full width.
    auto newRow = [&] {
        x = 6;
        y += 20;
        limit = width() - 6;
    };
    caption(tr_("RANGE"));
    for (int i = 0; i < kJournalPeriodCount; ++i)
        chip(Chip::Range, i, tr_(kJournalPeriodLabels[i]), range_ == i);
    x += 4;
    caption(tr_("RESULT"));
    for (int i = 0; i < 3; ++i)
        chip(Chip::Result, i, tr_(kResultLabels[i]), result_ == i);
    // ATTACH… keeps the top row's height at the right, whatever wrapped before it.
    chips_.append(Chip{QRect(std::max(x, width() - 20 - attachAdvance), 26, attachAdvance + 14, 16), Chip::Attach, 0,
                       tr_("ATTACH…"), false});
    if (!symbols_.isEmpty()) {
        newRow();
        caption(tr_("SYMBOL"));
        // The value -1 stands for no symbol and clears the selection when pressed.
        chip(Chip::Symbol, -1, tr_("ALL"), selectedSymbol_.isEmpty());
        for (int i = 0; i < symbols_.size(); ++i)
            chip(Chip::Symbol, i, symbols_.at(i),
                 !selectedSymbol_.isEmpty() && symbols_.at(i).compare(selectedSymbol_, Qt::CaseInsensitive) == 0);
    }
    if (!tagIds_.isEmpty()) {
        newRow();
        caption(tr_("TAG"));
        // An id the store no longer knows gets no chip. The text stays empty because drawChip()
        // looks the tag up again and paints it from there.
        for (int id : tagIds_)
            if (const JournalTag* tag = store_.tagById(id))
                place(Chip::Tag, id, QString(), selectedTagIds_.contains(id),
                      TagChipDelegate::chipWidth(*tag, chipFont()));
    }
    // A single row leaves y at 26 and the header at 24; each further row, wrapped or new, adds 20.
    headerHeight_ = y - 2;
    // Laid out left to right; an Arabic desk reads each row of chips from the right, its caption
    // at the right edge and ATTACH… at the left.
    if (layoutDirection() == Qt::RightToLeft)
        for (Chip& c : chips_)
            c.rect.moveLeft(width() - c.rect.x() - c.rect.width());
}

// Takes the same steps a paint takes before drawing, so tiles, chips and scroll are current
// without waiting for one.
void TradeGalleryWindow::refreshNow() {
    if (dirty_)
        rebuild();
    relayoutChips();
    clampScroll();
}

QString TradeGalleryWindow::footerText() const {
    QStringList notes;
    if (!tiles_.isEmpty())
        notes << tr_("click a tile for the full capture");
    if (!hideTradeModeLabels())
        notes << tr_("SIM excluded");
    if (missingCount_ > 0)
        notes << trCountArg("%1 capture recorded but missing from disk", "%1 captures recorded but missing from disk",
                            missingCount_);
    return notes.join(QStringLiteral(" · "));
}

QString TradeGalleryWindow::emptyText() const {
    if (!tiles_.isEmpty())
        return QString();
    // Any setting away from its default blames the filter; only an untouched gallery explains how
    // captures come about.
    if (!selectedSymbol_.isEmpty() || !selectedTagIds_.isEmpty() || result_ != 0 || range_ != kJournalPeriodAll)
        return tr_("No captures in this filter.");
    // The chip is named as it is shown, in the trader's language.
    return tr_("No captures yet.\nThe chart is grabbed when a live trade closes — sim and replay closes "
               "are skipped.\n%1 files a shot you took yourself.")
        .arg(tr_("ATTACH…"));
}

void TradeGalleryWindow::paintEvent(QPaintEvent*) {
    // Must come before the header, whose counts are taken from the rebuilt tiles.
    if (dirty_)
        rebuild();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), kBg);
    if (tiles_.isEmpty())
        dense::panelHeader(p, width(), tr_("TRADE GALLERY"), tr_("NO CAPTURES"), kTextDimmed, QString(), true);
    else
        dense::panelHeader(p, width(), tr_("TRADE GALLERY"),
                           QStringList{trCountArg("%1 CAPTURE", "%1 CAPTURES", qint64(tiles_.size())),
                                       trCountArg("%1 TRADE", "%1 TRADES", tradeCount_),
                                       tr_(kJournalPeriodLabels[std::clamp(range_, 0, kJournalPeriodAll)])}
                               .join(QStringLiteral(" · ")),
                           kTextMuted, QString(), true);
    // Laid out on each paint, as the rows depend on window width, translated labels and reading
    // direction.
    relayoutChips();
    clampScroll();
    for (int i = 0; i < chips_.size(); ++i)
        drawChip(p, chips_.at(i), i == hoverChip_);
    const QRect area = tileArea();
    p.save();
    // Half-scrolled tiles would otherwise paint over the chips and the footer.
    p.setClipRect(area);
    if (!tiles_.isEmpty()) {
        for (int i = 0; i < tiles_.size(); ++i) {
            const QRect r = tileRect(i);
            // Tiles run in row order, so the first one below the area ends the loop. Those above
            // are skipped undrawn, which also spares decoding their thumbnails.
            if (r.top() > area.bottom())
                break;
            if (r.bottom() >= area.top())
                drawTile(p, r, tiles_.at(i), i == hoverTile_);
        }
    } else {
        dense::honestEmpty(p, area, emptyText(), true);
    }
    p.restore();
    drawScrollRail(p, area);
    dense::legendFooter(p, rect(), footerText(), {{tr_("WIN"), kLong}, {tr_("LOSS"), kShort}}, true);
}

void TradeGalleryWindow::drawChip(QPainter& p, const Chip& chip, bool hovered) const {
    if (chip.kind == Chip::Tag) {
        if (const JournalTag* tag = store_.tagById(chip.value))
            TagChipDelegate::paintChip(&p, chip.rect.x(), chip.rect.y(), chip.rect.height(), *tag, chip.active,
                                       chipFont());
        return;
    }
    if (chip.kind == Chip::Caption) {
        p.setFont(chipFont());
        p.setPen(kTextDimmed);
        p.drawText(chip.rect, Qt::AlignLeft | Qt::AlignVCenter, chip.text);
        return;
    }
    const bool attach = chip.kind == Chip::Attach;
    // Only ATTACH… takes the full accent on hover; the other chips get a stronger background, so
    // hovered is not mistaken for selected.
    const bool lit = chip.active || (attach && hovered);
    p.fillRect(chip.rect, lit ? kAccent : hovered ? kBorderStrong : kBgInput);
    p.setPen(lit ? kBg : attach ? kAccent : hovered ? kTextPrimary : kTextMuted);
    p.setFont(chipFont(chip.active));
    p.drawText(chip.rect, Qt::AlignCenter, chip.text);
}

void TradeGalleryWindow::drawTile(QPainter& p, const QRect& r, const Tile& tile, bool hovered) {
    p.fillRect(r, kBgCard);
    const QRect strip(r.left(), r.top(), r.width(), 6);
    p.fillRect(strip, kBgInput);
    const int c = (r.left() + r.right()) / 2;
    if (maxAbsNet_ > 0 && tile.net != 0) {
        // The largest net fills half the tile less a pixel. On a tile 200 wide with a largest net
        // of 500, a net of 250 gives 0.5 × 99 = 49.5, rounded to 50.
        const int len = int(std::lround((r.width() * 0.5 - 1) * std::min(1.0, std::abs(tile.net) / maxAbsNet_)));
        // With the mode labels hidden, gains and losses share one colour, and the side the bar
        // grows to tells them apart.
        const QColor colour = hideTradeModeLabels() ? kTextDimmed : tile.net > 0 ? kLong : kShort;
        // A gain grows the way the desk reads: rightwards, and leftwards on an Arabic desk, as the
        // payoff diagram's strikes rise there.
        const bool towardsRight = (tile.net > 0) != dense::readsRightToLeft(p);
        if (len > 0) {
            if (towardsRight)
                p.fillRect(QRect(c, strip.top(), len, strip.height()), colour);
            else
                p.fillRect(QRect(c - len, strip.top(), len, strip.height()), colour);
        }
    }
    // Drawn after the bar so the zero mark stays visible on top of it.
    p.fillRect(QRect(c, strip.top(), 1, strip.height()), kBorderStrong);

    // 104 pixels high, leaving a pixel above and below a thumbnail of the full 102.
    const QRect thumbArea(QPoint(r.left() + 1, strip.bottom() + 1), QPoint(r.right() - 1, strip.bottom() + 104));
    p.fillRect(thumbArea, kBgChart);
    const QPixmap pm = thumb(tile.path);
    if (pm.isNull()) {
        p.setFont(chipFont());
        p.setPen(kTextDimmed);
        p.drawText(thumbArea, Qt::AlignCenter, tr_("will not decode"));
    } else {
        p.drawPixmap(thumbArea.left() + (thumbArea.width() - pm.width()) / 2,
                     thumbArea.top() + (thumbArea.height() - pm.height()) / 2, pm);
    }

    const int b = thumbArea.bottom();
    const QRect line1(QPoint(r.left() + 4, b + 2), QPoint(r.right() - 4, b + 14));
    const QRect line2(QPoint(r.left() + 4, b + 14), QPoint(r.right() - 4, b + 26));
    p.setFont(monoFont(9, true));
    p.setPen(kTextPrimary);
    p.drawText(line1, Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("%1 · %2").arg(tile.symbol, sideText(tile.direction, tile.qty)));
    p.setPen(hideTradeModeLabels() ? kTextDimmed : tile.net > 0 ? kLong : tile.net < 0 ? kShort : kTextMuted);
    p.drawText(line1, Qt::AlignRight | Qt::AlignVCenter, fmtNet(tile.netMoney));

    p.setFont(chipFont());
    p.setPen(kTextDimmed);
    p.drawText(line2, Qt::AlignLeft | Qt::AlignVCenter, deskTime(tile.timeMs, "MM-dd HH:mm"));
    QString right = tile.hasR ? fmtR(tile.r) : QString();
    // Remembered before the shot count is appended, because both the gap between the two and the
    // text colour depend on it.
    const bool withR = !right.isEmpty();
    if (tile.shotCount > 1)
        right += QStringLiteral("%1%2/%3")
                     .arg(withR ? QStringLiteral("  ") : QString())
                     .arg(tile.shotIndex)
                     .arg(tile.shotCount);
    p.setPen(withR ? kTextMuted : kTextDimmed);
    p.drawText(line2, Qt::AlignRight | Qt::AlignVCenter, right);

    p.setPen(hovered ? kAccent : kBorder);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5)); // on pixel centres: crisp under antialiasing
}

void TradeGalleryWindow::drawScrollRail(QPainter& p, const QRect& area) const {
    const int content = tiles_.isEmpty() ? 0 : rows() * kRowStep + 6;
    if (area.height() >= content)
        return;
    const QRect track(QPoint(area.right() - 3, area.top()), QPoint(area.right() - 1, area.bottom()));
    p.fillRect(track, kBgInput);
    // Never shorter than 18, so long lists keep a visible thumb. An area of 359 and content of
    // 1000 give int(0.359 × 359) = 128.
    const int thumbLength = std::max(18, int(double(area.height()) / content * track.height()));
    const int room = content - area.height();
    // At the greatest scroll the thumb ends flush with the track. In the same example room is 641
    // and travel 359 - 128 = 231, so a scroll of 320 puts it at 115.
    const int at = room < 1 ? 0 : int(std::lround(double(scroll_) / room * (track.height() - thumbLength)));
    p.fillRect(QRect(track.left(), track.top() + at, 3, thumbLength), kBorderStrong);
}

QPixmap TradeGalleryWindow::thumb(const QString& path) {
    const auto cached = thumbs_.constFind(path);
    // An empty pixmap counts as cached too, so an image that will not decode is not tried again on
    // each paint. The path is the key: a file replaced under the same name keeps its old thumbnail
    // while cached.
    if (cached != thumbs_.constEnd())
        return *cached;
    ++thumbDecodes_;
    QPixmap pm;
    const QImage image = readCaptureToFit(path, QSize(192, 102));
    // Proportions are kept within 192 by 102, so a 1920 by 1080 image becomes 181 by 102.
    if (!image.isNull())
        pm = QPixmap::fromImage(image).scaled(192, 102, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    thumbs_.insert(path, pm);
    thumbOrder_.append(path);
    // Drops the thumbnail decoded first, not the one unused for longest. A path joins the order
    // list only when it enters the cache, so the two stay in step.
    while (thumbOrder_.size() > kThumbCacheSize)
        thumbs_.remove(thumbOrder_.takeFirst());
    return pm;
}

int TradeGalleryWindow::chipAt(const QPoint& pos) const {
    for (int i = 0; i < chips_.size(); ++i)
        if (chips_.at(i).kind != Chip::Caption && chips_.at(i).rect.contains(pos))
            return i;
    return -1;
}

int TradeGalleryWindow::tileAt(const QPoint& pos) const {
    // Tiles scrolled under the header or footer still have rectangles there, and without this test
    // they would take clicks.
    if (!tileArea().contains(pos))
        return -1;
    for (int i = 0; i < tiles_.size(); ++i)
        if (tileRect(i).contains(pos))
            return i;
    return -1;
}

void TradeGalleryWindow::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (const int hit = chipAt(pos); hit >= 0) {
        // A copy, because each paint refills chips_ and the dialogs behind ATTACH… let paints run.
        const Chip chip = chips_.at(hit);
        switch (chip.kind) {
        case Chip::Range:
            range_ = chip.value;
            break;
        case Chip::Result:
            result_ = chip.value;
            break;
        case Chip::Symbol:
            selectedSymbol_ = chip.value >= 0 && chip.value < symbols_.size() ? symbols_.at(chip.value) : QString();
            break;
        case Chip::Tag:
            // A second click takes the tag out again, so several can be selected at once.
            if (selectedTagIds_.contains(chip.value))
                selectedTagIds_.removeAll(chip.value);
            else
                selectedTagIds_.append(chip.value);
            break;
        case Chip::Attach:
            attachCapture();
            return;
        default:
            break;
        }
        // Another filter means another list, so the view starts from the top; ATTACH… returns
        // before this and leaves the filters as they were.
        scroll_ = 0;
        markDirty();
        return;
    }
    if (const int tile = tileAt(pos); tile >= 0) {
        openCapture(tile);
        return;
    }
    QWidget::mousePressEvent(event);
}

void TradeGalleryWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const int chip = chipAt(pos);
    // Chips win over tiles, as they do for a click, so at most one thing is lit.
    const int tile = chip < 0 ? tileAt(pos) : -1;
    // Repaints only when the target changes, not on each pixel of movement.
    if (chip != hoverChip_ || tile != hoverTile_) {
        hoverChip_ = chip;
        hoverTile_ = tile;
        setCursor(chip >= 0 || tile >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void TradeGalleryWindow::leaveEvent(QEvent* event) {
    if (hoverChip_ >= 0 || hoverTile_ >= 0) {
        hoverChip_ = -1;
        hoverTile_ = -1;
        unsetCursor();
        update();
    }
    QWidget::leaveEvent(event);
}

void TradeGalleryWindow::wheelEvent(QWheelEvent* event) {
    const int dy = event->angleDelta().y();
    if (dy == 0)
        return;
    // One fixed step for each event, whatever the size of its delta.
    scroll_ += dy > 0 ? -216 : 216;
    clampScroll();
    update();
    event->accept();
}

void TradeGalleryWindow::keyPressEvent(QKeyEvent* event) {
    // The floor of 291 keeps a page at 138 or more, so Page Down still moves down in a low window.
    // With height 420 and header 24 a page is 374 - 153 = 221.
    const int page = std::max(height() - 1 - headerHeight_ - 21, 291) - 153;
    switch (event->key()) {
    case Qt::Key_Home:
        scroll_ = 0;
        break;
    case Qt::Key_End:
        // Deliberately past the end; clampScroll() below brings it back to the last position.
        scroll_ = rows() * kRowStep + 6;
        break;
    case Qt::Key_Up:
        scroll_ -= kRowStep;
        break;
    case Qt::Key_Down:
        scroll_ += kRowStep;
        break;
    case Qt::Key_PageUp:
        scroll_ -= page;
        break;
    case Qt::Key_PageDown:
        scroll_ += page;
        break;
    default:
        // Other keys go to the base class, which leaves them free for the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    clampScroll();
    update();
}

void TradeGalleryWindow::resizeEvent(QResizeEvent* event) {
    // A wider window has fewer rows, which can leave the old scroll beyond the end.
    clampScroll();
    QWidget::resizeEvent(event);
}

void TradeGalleryWindow::showEvent(QShowEvent* event) {
    // Changes that came while hidden asked for no repaint, so it is requested here.
    if (dirty_)
        update();
    QWidget::showEvent(event);
}

void TradeGalleryWindow::openCapture(int index) {
    if (index < 0 || index >= tiles_.size())
        return;
    QList<QPair<QString, QString>> items;
    // All tiles go in, in grid order, so index points at the same capture in both lists.
    for (const Tile& t : tiles_) {
        QString caption = QStringLiteral("%1 · %2 · %3 · %4")
                              .arg(deskTime(t.timeMs, "yyyy-MM-dd HH:mm"), t.symbol, sideText(t.direction, t.qty),
                                   fmtNet(t.netMoney));
        if (t.hasR)
            caption += QStringLiteral(" · %1").arg(fmtR(t.r));
        if (t.shotCount > 1)
            caption += QStringLiteral(" · %1/%2").arg(t.shotIndex).arg(t.shotCount);
        items.append({t.path, caption});
    }
    auto* box = new CaptureLightbox(this, items, index);
    const QWidget* top = window();
    // Four fifths of the top window but at least 640 by 420: a 1000 by 700 window gives 800 by
    // 560.
    box->resize(std::max(640, top->width() * 8 / 10), std::max(420, top->height() * 8 / 10));
    box->exec();
    // exec() returns once the box is closed; left to its parent, each opened box would stay until
    // the gallery itself is destroyed.
    delete box;
}

void TradeGalleryWindow::attachCapture() {
    QList<qint64> ids;
    QStringList labels;
    // Asks the store rather than the tiles, since a trade without any capture yet is not among the
    // tiles.
    for (const RoundTripTrade& t : store_.trades(chipFilter())) {
        if (t.closeMs <= 0 || t.id <= 0 || !resultPasses(t.netPnl))
            continue;
        QString label = QStringLiteral("%1  %2  %3  %4")
                            .arg(deskTime(t.closeMs, "yyyy-MM-dd HH:mm:ss"), t.symbol, sideText(t.direction, t.qtyMax),
                                 fmtNet(tripNetMoney(t)));
        // The choice comes back as text and is looked up by it, so two equal labels would both
        // lead to the first trade; the id keeps them apart.
        if (labels.contains(label))
            label += QStringLiteral("  ·%1").arg(t.id);
        // ids and labels grow together, and the position of the chosen label gives the trade.
        ids << t.id;
        labels << label;
        if (labels.size() >= 200)
            break;
    }
    const QString title = tr_("Attach Capture");
    // Checked before the file picker opens, so nobody picks an image that has no trade to go to.
    if (labels.isEmpty()) {
        asks_.alert(this, title,
                    tr_("No closed trades in this filter to attach to. Widen the range or clear the filters "
                        "and try again."));
        return;
    }
    const QString file = asks_.imageFile(this);
    if (file.isEmpty())
        return;
    bool ok = false;
    const QString chosen = asks_.tradeLabel(this, labels, &ok);
    if (!ok || chosen.isEmpty())
        return;
    const int at = int(labels.indexOf(chosen));
    if (at < 0)
        return;
    const QString stored = store_.attachScreenshot(ids.at(at), file);
    if (stored.isEmpty()) {
        asks_.alert(this, title,
                    tr_("That image could not be filed. It has to be a readable image file, and the journal "
                        "folder has to be writable."));
        return;
    }
    // Rebuilt at once rather than at the next paint, because the loop below needs the new tile in
    // the list.
    rebuild();
    for (int i = 0; i < tiles_.size(); ++i)
        if (tiles_.at(i).path == stored) {
            // Brings the new capture's row to the top: tile 7 in 3 columns is in row 2, so the
            // scroll is two row steps, clamped when the list ends sooner.
            scroll_ = (i / columns()) * kRowStep;
            clampScroll();
            break;
        }
    update();
}

} // namespace quorvane
