// The ladder's scene: the frame and the order of its passes, the geometry and scales, the
// inputs of the header strip, the feed banner and the column names, and the grid layer that
// keeps painted rows between frames (repainted whole or row by row). The passes over the rows
// (overlay, orders, banner, panels, strips, stats) are objects of their own.
#include <QElapsedTimer>
#include <QPainter>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "core/Theme.h"
#include "core/Translation.h"
#include "market/PriceText.h"
#include "market/SymbolMatch.h"
#include "orderflow/DomClock.h"
#include "orderflow/DomPalette.h"
#include "orderflow/DomRowGeometry.h"
#include "orderflow/DomSceneFrame.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/DomV2WindowState.h"
#include "orderflow/LadderColumnList.h"
#include "orderflow/LadderFrameKeep.h"
#include "orderflow/LadderGridDiff.h"
#include "orderflow/LadderGexBand.h"
#include "orderflow/LadderGridOverlay.h"
#include "orderflow/LadderPressureColumn.h"
#include "orderflow/LadderPriceLines.h"
#include "orderflow/LadderCumDepthColumn.h"
#include "orderflow/LadderTapeDeltaColumn.h"
#include "orderflow/LadderTapeStrip.h"
#include "orderflow/LadderVolumeBucketsStrip.h"
#include "render/PerfOverlay.h"
#include "render/canvas/DamageTiles.h"
#include "render/canvas/OnePoolThread.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkColor.h"
#include "render/canvas/SkSurface.h"
#include "render/canvas/skia_text.h"
#include "render/gpu/SkiaGlCanvas.h"

namespace quorvane {

using dom_cells::pal;
using namespace dom_draw;

namespace {

// The left edge of the first cell a trader clicks to trade (the bid area): what lies left of it
// (the footprint and value-area panes, the delta and indicator bands) may be covered by the
// session stats box; a ladder too narrow for the box there shows the stats on its bottom strip.
float orderCellsLeft(const LadderColumnList& columns, const LadderFrameView& f) {
    const QRectF bid = columns.areaRect(LadderClickArea::Bid, f);
    return bid.isEmpty() ? f.coreX0 : float(bid.left());
}

// The header strip stands above this line: the rows start below it.
constexpr float kHeaderStripBottom = 26.0f;

// A row's cells fade with its distance from the anchor row (the last print's, else the inside
// market's): from five rows away, to their faintest thirty rows away.
struct RowFade {
    int text = 255, bar = 255;
    bool operator==(const RowFade&) const = default;
};
RowFade rowFade(double price, double anchorPrice, double step) {
    if (anchorPrice == 0 || !(step > 0))
        return {};
    const double fd = std::clamp((std::fabs(price - anchorPrice) / step - 5) / 25, 0.0, 1.0);
    return {int((1 - 0.08 * fd) * 255), int((1 - 0.15 * fd) * 255)};
}

// Reports the frame's paint time however the frame ends.
struct DomPaintSample {
    QElapsedTimer timer;
    DomPaintSample() { timer.start(); }
    ~DomPaintSample() { PerfOverlay::recordDomPaint(double(timer.nsecsElapsed()) / 1000000.0); }
};

} // namespace

// ---------------------------------------------------------------------------------------
// Frame.

void DomV2Window::renderScene(SkCanvas* canvas) {
    DomPaintSample sample;
    LadderSectionTimes* prof = profilingEnabled() ? &m_d->sectionTimes : nullptr;
    LadderSectionTimes::Scope total(prof, 7);
    auto prologue = std::make_unique<LadderSectionTimes::Scope>(prof, 0);

    static thread_local Frame f; // reused: the vectors keep their capacity between frames
    f.W = m_d->surface.width();
    f.H = m_d->surface.height();
    if (!canvas || f.W < 1 || f.H < 1)
        return;
    ++m_d->pacing.frameCount;
    f.now = domNowMs();
    f.ageNow = domAgeMs();
    f.paceNow = LadderFramePacing::clockMs();
    refreshAggregateLatch(f.now);
    // A frame on the raster surface is on screen once a paint copies it; any other is presented.
    const bool onSurface = m_d->surface.has() && canvas == m_d->surface.canvas();

    if (!m_d->market.hasBook) {
        m_d->rowsDrawn = {};
        if (!onSurface)
            m_d->rowsShown = {};
        m_d->frameKeep.forget();
        canvas->drawColor(pal(7), SkBlendMode::kSrc);
        m_d->paintHeaderStrip(canvas, f);
        m_d->feedBanner.paint(canvas, f.W, f.H);
        m_d->grid.setRowsPainted(0);
        m_d->pacing.clockDueMs = m_d->clockDueAfter(f);
        return;
    }
    m_d->computeLayout(f);
    m_d->computeScales(f);
    f.font95 = makeMonoFontCrisp(std::min(m_d->rowWin.rowHeight - 2, 9.5f), false);
    f.font95b = makeMonoFontCrisp(std::min(m_d->rowWin.rowHeight - 2, 9.5f), true);
    f.font85 = makeMonoFontCrisp(std::min(m_d->rowWin.rowHeight - 3, 8.5f), false);
    f.font8 = makeMonoFontCrisp(std::min(m_d->rowWin.rowHeight - 3, 8.0f), false);
    f.font8b = makeMonoFontCrisp(std::min(m_d->rowWin.rowHeight - 3, 8.0f), true);
    f.font7 = makeMonoFontCrisp(7, false);
    prologue.reset();
    int gridPainted = 0;
    {
        LadderSectionTimes::Scope body(prof, 1);
        gridPainted = m_d->updateGridLayer(f);
    }
    // A book update draws again only what it changed; the GPU path, a scrolled view and a
    // caption check watching the canvas get the whole frame.
    const bool centred =
        std::fabs(m_d->rowWin.rowHeight * m_d->rowWin.scrollFrac) <= 0.01 && m_d->rowWin.scrollTicks == 0;
    const bool raster = !f.gpu && onSurface;
    m_d->gridChanges(gridPainted, centred && raster, m_d->gridChanged);
    const LadderFrameKeep::Keys keys = m_d->partKeys(f);
    f.keep = &m_d->frameKeep;
    for (const auto& column : m_d->columns.columns())
        column->overlayChanges(m_d->gridChanged);
    m_d->frameKeep.begin(canvas, QSize(f.W, f.H), m_d->sceneKey(f), keys, m_d->gridChanged,
                         !raster || !centred || SkDrawnTextWatched());
    do
        m_d->drawParts(canvas, f);
    while (m_d->frameKeep.end(canvas));
    m_d->pacing.clockDueMs = m_d->clockDueAfter(f);
    m_d->rowsDrawn = m_d->rowWin.placed(f.rowStep);
    if (!onSurface)
        m_d->rowsShown = m_d->rowsDrawn;
}

void DomV2Window::State::drawParts(SkCanvas* canvas, Frame& f) {
    LadderSectionTimes* prof = owner->profilingEnabled() ? &sectionTimes : nullptr;
    using Part = LadderFrameKeep::Part;
    // The bottom strip's ground never changes with the header's chips: drawn with the base, so a
    // chip that changes does not take the bottom edge into the cut.
    const bool groundApart = float(f.H - 14) >= kHeaderStripBottom;
    const SkRect ground = SkRect::MakeLTRB(0, float(f.H - 14), float(f.W), float(f.H));
    if (frameKeep.draw(canvas, Part::Base)) {
        // Kept and cut, an opaque ground is filled straight into the cut's pieces: under the cut's
        // clip Qt fills it span by span. Either way each pixel of the cut is the ground's colour.
        if (frameKeep.keptPartCut() && SkColorGetA(pal(7)) == 0xFF)
            fillWithinCut(canvas, SkRect::MakeWH(float(f.W), float(f.H)), SkPaint(pal(7)), &frameKeep);
        else
            canvas->drawColor(pal(7), SkBlendMode::kSrc);
        if (groundApart)
            fillWithinCut(canvas, ground, SkPaint(pal(39)), &frameKeep);
    }
    if (frameKeep.draw(canvas, Part::Header)) {
        paintPreparedHeaderStrip(canvas);
        if (!groundApart)
            canvas->drawRect(ground, SkPaint(pal(39)));
    }
    if (frameKeep.draw(canvas, Part::ColumnHeads))
        paintColumnHeaders(canvas, f);
    if (frameKeep.draw(canvas, Part::Grid))
        blitGridLayer(canvas, f);
    {
        LadderSectionTimes::Scope overlay(prof, 2);
        // The column dividers run the ladder's full height; the canvas fills them in bands, so
        // Qt keeps them on this thread.
        // The gamma levels place their labels clear of the session lines' tags, drawn or kept.
        if (frameKeep.draw(canvas, Part::SessionLines)) {
            sessionLines.paint(canvas, f, priceLines, session.latchedVwap(), session.poc());
            sessionTags = priceLines.tags();
        } else {
            priceLines.restoreTags(sessionTags);
        }
        if (frameKeep.draw(canvas, Part::GridLines))
            LadderGridOverlay::paintLines(canvas, f, columns, &frameKeep);
        if (frameKeep.draw(canvas, Part::GridLive))
            LadderGridOverlay::paintLive(canvas, f, columns, market.hasBook);
        if (frameKeep.draw(canvas, Part::Orders)) {
            LadderWorkingOrders::Inputs marks;
            marks.bidArea = hits[size_t(Hit::BidColumn)];
            marks.askArea = hits[size_t(Hit::AskColumn)];
            marks.armed = ticket.armed();
            marks.hoverRow = pointer.hoverRow();
            marks.hoverBid = pointer.hoverBid();
            orders.paint(canvas, f, marks);
        }
        if (frameKeep.draw(canvas, Part::ColumnOverlays))
            for (const auto& column : columns.columns()) // brought to the frame's time by partKeys
                column->paintOverlay(canvas, f);
        // Over the strip, so the message is never cut.
        if (frameKeep.draw(canvas, Part::Banner))
            armingBanner.paint(canvas, f, ticket.lockedOut());
    }
    {
        LadderSectionTimes::Scope gutter(prof, 3);
        placeGutter(f);
        if (frameKeep.draw(canvas, Part::SideColumns))
            paintSideColumns(canvas, f);
        openRowLayer(canvas, f);
        if (frameKeep.draw(canvas, Part::Strips))
            paintStrips(canvas, f);
    }
    {
        if (frameKeep.draw(canvas, Part::ValueArea) && valueAreaPanel.enabled() && f.va.w > 8)
            valueAreaPanel.paint(canvas, f, f.va.x, f.va.w);
        LadderSectionTimes::Scope fpband(prof, 4);
        if (frameKeep.draw(canvas, Part::FootprintPanel))
            paintFootprintPanel(canvas, f);
        if (frameKeep.draw(canvas, Part::GammaLevels))
            bands.paint(LadderBandStage::Rows, canvas, f);
        canvas->restore(); // the row-aligned layer
    }
    LadderSectionTimes::Scope meter(prof, 6);
    if (frameKeep.draw(canvas, Part::Footer))
        bands.paint(LadderBandStage::Footer, canvas, f);
    if (frameKeep.draw(canvas, Part::Peaks))
        bands.paint(LadderBandStage::Peaks, canvas, f);
    if (frameKeep.draw(canvas, Part::Stats)) {
        statsBox.hide();
        if (ticket.uiEnabled())
            statsBox.paint(canvas, f.W, f.H, rowWin.rowsTop, symbol, orderCellsLeft(columns, f));
    }
}

namespace {

// The bytes of what a part or the scene is drawn from, hashed as they come.
struct FrameKeyHash {
    uint64_t h = 14695981039346656037ull;
    void bytes(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 1099511628211ull;
        }
    }
    template <class T>
    FrameKeyHash& operator<<(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes(&v, sizeof v);
        return *this;
    }
    FrameKeyHash& operator<<(const QString& s) {
        *this << s.size();
        bytes(s.constData(), size_t(s.size()) * sizeof(QChar));
        return *this;
    }
    FrameKeyHash& operator<<(const QByteArray& s) {
        *this << s.size();
        bytes(s.constData(), size_t(s.size()));
        return *this;
    }
    FrameKeyHash& operator<<(const DomCol& c) { return *this << c.x << c.w; }
    // Never 0, which says "not known".
    uint64_t key() const { return h ? h : 1; }
};

} // namespace

uint64_t DomV2Window::State::sceneKey(const Frame& f) const {
    FrameKeyHash k;
    k << surface.serial() << f.W << f.H << f.light << currentLocale() << monoTypeface().get();
    k.bytes(dom_cells::domPaletteData(), sizeof(uint32_t) * dom_cells::kDomPaletteSlots);
    k << f.rowHeight << f.rowsTop << f.rowCount << f.gridFontPx << f.rowStep << f.tickSize << f.baseTick << f.tickGroup
      << f.centerPrice << f.scrollTicks << f.scrollFrac << f.priceDecimals << f.priceStyle;
    k << f.minimalMode << f.C << f.coreX0 << f.coreEnd << f.labelX0 << f.labelX1 << f.footprint << f.va << f.side
      << f.volBuckets << f.tapeStrip;
    for (const auto& column : columns.columns())
        k << column->place();
    return k.key();
}

LadderFrameKeep::Keys DomV2Window::State::partKeys(const Frame& f) {
    LadderFrameKeep::Keys keys{};
    // The strip says where its picture changed (a chip that reads anew), so that only there is
    // drawn again, not the column heads the strip's lowest tiles share.
    prepareHeaderStrip(f);
    keys[LadderFrameKeep::Header] = header.keptKey(gridChanged);
    takeHeaderHits();
    keys[LadderFrameKeep::Base] = 1;
    keys[LadderFrameKeep::Grid] = 1; // its changes come from its pixels
    FrameKeyHash heads;
    heads << footprintPanel.brick() << footprintPanel.minutes() << renko.delayed() << renko.bricks().empty()
          << renko.status();
    columnHeads.clear();
    for (const auto& column : columns.columns()) {
        const LadderColumnHeader& header = columnHeads.emplace_back(column->header(f));
        heads << header.text << header.inset << header.alignRight;
    }
    keys[LadderFrameKeep::ColumnHeads] = heads.key();
    FrameKeyHash lines;
    for (const auto& column : columns.columns())
        lines << column->rowSeparators() << column->hasDivider(f);
    keys[LadderFrameKeep::GridLines] = lines.key();
    // The labelled lines keep clear of the inside market's rows and, the gamma levels, of the
    // session lines' tags.
    FrameKeyHash sessionKey;
    sessionKey << session.latchedVwap() << session.poc() << sessionLines.seedKey() << f.bestBidRow << f.bestAskRow;
    keys[LadderFrameKeep::SessionLines] = sessionKey.key();
    if (const uint64_t rows = bands.drawKey(LadderBandStage::Rows, f)) {
        FrameKeyHash gamma;
        gamma << sessionKey.key() << rows;
        keys[LadderFrameKeep::GammaLevels] = gamma.key();
    }
    keys[LadderFrameKeep::Footer] = bands.drawKey(LadderBandStage::Footer, f);
    keys[LadderFrameKeep::Peaks] = bands.drawKey(LadderBandStage::Peaks, f);
    keys[LadderFrameKeep::GridLive] = LadderGridOverlay::liveKey(f, market.hasBook);
    // Every column brings its overlay to the frame's time, drawn or not.
    const auto overlayKeys = [&f](const LadderColumnList& list, bool shownOnly) -> uint64_t {
        FrameKeyHash k;
        for (const auto& column : list.columns()) {
            if (shownOnly && column->place().w <= 0)
                continue;
            const uint64_t key = column->prepareOverlay(f);
            if (key == 0)
                return 0;
            k << key;
        }
        return k.key();
    };
    keys[LadderFrameKeep::ColumnOverlays] = overlayKeys(columns, false);
    keys[LadderFrameKeep::SideColumns] = overlayKeys(sideColumns, false);
    keys[LadderFrameKeep::Strips] = overlayKeys(strips, true);
    // Renko bricks come and go with their own feed: drawn again every frame.
    if (!(footprintPanel.brick() > 0)) {
        FrameKeyHash fp;
        fp << footprintPanel.enabled() << footprintPanel.bubbles() << footprintPanel.minutes() << footprint.version()
           << rowWin.rows.empty();
        keys[LadderFrameKeep::FootprintPanel] = fp.key();
    }
    FrameKeyHash stats;
    stats << statsBox.version() << ticket.uiEnabled() << symbol << orderCellsLeft(columns, f);
    keys[LadderFrameKeep::Stats] = stats.key();
    return keys;
}

// What the frame drew is dated on the frame's now (the wall clock's); the wait until it changes
// is the same on the pace's clock, which a machine clock set back leaves an hour apart from it.
int64_t DomV2Window::State::clockDueAfter(const Frame& f) const {
    int64_t next = drawnChangeDueAfter(f);
    if (next != INT64_MAX)
        next = f.paceNow + std::max<int64_t>(next - f.now, 0);
    if (market.hasBook && pacing.scaleDueMs > 0)
        next = std::min(next, pacing.scaleDueMs);
    return next;
}

int64_t DomV2Window::State::drawnChangeDueAfter(const Frame& f) const {
    // What fades asks for the next paced frame; an easing column for the frame that moves a pixel.
    if (orders.animateUntilMs() > f.ageNow)
        return f.now + 1;
    // The banner's stamp is on the age clock.
    const int64_t bannerGone = armingBanner.goneAtMs(f.ageNow);
    int64_t next = std::min({LadderHeaderStrip::nextChangeMs(f.now, market.hasBook, market.bookChangeMsOn(f.now, f.ageNow)),
                             bannerGone == INT64_MAX ? INT64_MAX : f.now + (bannerGone - f.ageNow),
                             session.latchDueAtMs()});
    for (const auto& column : columns.columns())
        next = std::min(next, column->nextChangeMs(f));
    if (!market.hasBook)
        return next;
    next = std::min(next, LadderGridOverlay::nextChangeMs(f, market.hasBook));
    if (valueAreaPanel.enabled())
        next = std::min(next, valueAreaPanel.nextChangeMs(f));
    // The recent-volume window lets its oldest print go 5 s after it printed.
    const std::deque<TsTrade>& tsTrades = prints.timeAndSales();
    int64_t oldest = INT64_MAX;
    for (auto it = tsTrades.crbegin(); it != tsTrades.crend() && f.now - it->atMs <= 5000; ++it)
        oldest = it->atMs;
    if (oldest != INT64_MAX)
        next = std::min(next, oldest + 5001);
    return next;
}

// ---------------------------------------------------------------------------------------
// Header strip.

void DomV2Window::State::paintHeaderStrip(SkCanvas* canvas, Frame& f) {
    prepareHeaderStrip(f);
    paintPreparedHeaderStrip(canvas);
}

void DomV2Window::State::prepareHeaderStrip(const Frame& f) {
    LadderHeaderInputs in;
    in.symbol = &symbol;
    in.followPrice = rowWin.followPrice;
    in.keepCentered = rowWin.keepCentered;
    in.tickGroup = rowWin.tickGroup;
    in.deltaBaselineActive = session.deltaBaselineActive();
    in.deltaBaselineMs = session.deltaBaselineMs();
    in.hasBook = market.hasBook;
    in.lastBookChangeMs = market.bookChangeMsOn(f.now, f.ageNow);
    in.bookFeedDown = market.feedDown;
    in.tradingUiEnabled = ticket.uiEnabled();
    in.workingOrderCount = int(orders.orders().size());
    in.positionQty = orders.position().quantity;
    in.riskLockedOut = ticket.lockedOut();
    in.armed = ticket.armed();
    in.slTicks = ticket.slTicks();
    in.tpTicks = ticket.tpTicks();
    in.bracketTemplateIndex = ticket.templateIndex();
    in.tradeQty = ticket.qty();
    in.tradeModeLabel = &ticket.modeLabel();
    header.prepare(float(f.W), f.now, in);
}

void DomV2Window::State::paintPreparedHeaderStrip(SkCanvas* canvas) {
    header.paintPrepared(canvas);
    takeHeaderHits();
}

void DomV2Window::State::takeHeaderHits() {
    using Item = LadderHeaderStrip::Item;
    static constexpr std::pair<Item, Hit> kItems[] = {{Item::Follow, Hit::Center},
                                                      {Item::TickGroup, Hit::TickGroup},
                                                      {Item::DeltaReset, Hit::DeltaReset},
                                                      {Item::Basket, Hit::Session},
                                                      {Item::Arm, Hit::Arm},
                                                      {Item::Sl, Hit::Sl},
                                                      {Item::Tp, Hit::Tp},
                                                      {Item::Bracket, Hit::Bracket},
                                                      {Item::Qty, Hit::Qty}};
    hits[size_t(Hit::Symbol)] = header.symbolRect();
    for (const auto& [item, hit] : kItems)
        hits[size_t(hit)] = header.itemRect(item);
}

void DomV2Window::State::paintColumnHeaders(SkCanvas* canvas, Frame& f) {
    const SkFont font = makeMonoFontCrisp(8.5f, false);
    SkPaint paint(0xFF6A6A72);
    paint.setAntiAlias(true);
    const float y = std::round(rowWin.rowsTop - 3);
    const auto at = [&](const char* text, float x) { drawCachedText(canvas, text, std::round(x), y, font, paint); };
    // Each name is an item of its own: a cut that reaches one column's name draws only that one.
    if (f.footprint.w > 8 && drawsItem(f.keep)) {
        QString fp;
        if (const double brick = footprintPanel.brick(); brick > 0) {
            fp = tr_("RENKO %1pt").arg(QString::number(brick, 'g', 6));
            if (renko.delayed())
                fp += QLatin1Char(' ') + tr_("DELAYED");
            else if (renko.bricks().empty() && !renko.status().isEmpty())
                fp += QLatin1Char(' ') + tr_(renko.status()).toUpper();
        } else if (const int minutes = footprintPanel.minutes(); minutes >= 2) {
            fp = tr_("FOOTPRINT %1m").arg(minutes);
        }
        if (!fp.isEmpty())
            at(fp.toUtf8().constData(), 8);
    }
    // Each column names itself over its band and keeps to it: a longer translation is set
    // smaller, then elided, rather than run into the next column's name.
    const std::vector<std::unique_ptr<LadderColumn>>& list = columns.columns();
    for (size_t i = 0; i < list.size() && i < columnHeads.size(); ++i) {
        const LadderColumnHeader& header = columnHeads[i];
        if (header.text.isEmpty() || !drawsItem(f.keep))
            continue;
        const DomCol& col = list[i]->place();
        if (header.alignRight)
            drawFittedText(canvas, header.text.constData(), col.x, col.w - header.inset, y, font, paint,
                           CaptionAlign::Right);
        else
            drawFittedText(canvas, header.text.constData(), col.x + header.inset, col.w - header.inset, y, font, paint,
                           CaptionAlign::Left);
    }
    canvas->drawRect(SkRect::MakeLTRB(f.coreX0, rowWin.rowsTop - 1, f.coreEnd, rowWin.rowsTop), SkPaint(pal(6)));
}

// ---------------------------------------------------------------------------------------
// Geometry and scales.

void DomV2Window::State::computeLayout(Frame& f) {
    const DomRowGeometry rowGeometry = domRowGeometry(f.H);
    const int rc = rowGeometry.rowCount;
    if (rc != rowWin.rowCount) {
        rowWin.rowCount = rc;
        rowWin.rows.resize(size_t(rc));
        // A new height brings a new row count: a following ladder puts the inside market back
        // in the middle of the rows it now has, so a shorter dock still shows bid, ask and last.
        owner->centreOnMarketForRowCount();
        owner->rebuildLadderWindow();
    }
    rowWin.rowHeight = rowGeometry.rowHeight;
    rowWin.rowsTop = rowGeometry.rowsTop;
    f.gridFontPx = float(std::lround(rowWin.rowHeight * 0.72f));

    const float W = float(f.W);
    float A = (footprintPanel.enabled() && !minimalMode) ? std::min((W - 12) * 0.42f, 360.0f) : 0.0f;
    float B = (valueAreaPanel.enabled() && !minimalMode) ? std::min(((W - 12) - A) * 0.46f, 332.0f) : 0.0f;
    const auto placePanes = [&] {
        f.footprint = {0, A};
        f.va = {A + 6, B};
        f.coreX0 = A + 6 + B;
        f.C = (W - 12) - A - B;
    };
    placePanes();
    // The view the columns paint from, then the columns in their standing order.
    f.rowHeight = rowWin.rowHeight;
    f.rowsTop = rowWin.rowsTop;
    f.rowCount = rowWin.rowCount;
    f.rowStep = rowStep();
    f.tickSize = rowWin.tickSize;
    f.baseTick = rowWin.baseTick;
    f.light = currentThemeRef() == Theme::Light;
    f.minimalMode = minimalMode;
    const auto* basketColumn = column<LadderPressureColumn>("ps");
    f.mag7Enabled = basketColumn && basketColumn->basketShown();
    f.eurexBasket = isEurexSymbol(symbol);
    f.depthProfileEnabled = book.depthProfileEnabled();
    f.bestBid = market.bestBid;
    f.bestAsk = market.bestAsk;
    f.lastTradePrice = lastTrade.price;
    f.lastTradeBuy = lastTrade.buy;
    f.latchedProfile = session.latchedPtr();
    f.latchGeneration = session.latchGeneration();
    f.tapeFadePrints = prints.fadePrints();
    f.printSeq = prints.printSeq();
    f.avgPrintSize = prints.avgPrintSize();
    f.layerRows = grid.rowsPtr();
    f.rows = &this->rowWin.rows;
    f.centerPrice = rowWin.centerPrice;
    f.centred = rowWin.centred;
    f.bookMid = market.bookMid;
    f.scrollTicks = rowWin.scrollTicks;
    f.tsTrades = &prints.timeAndSales();
    f.tsTradesVersion = prints.timeAndSalesVersion();
    f.priceLines = &priceLines;
    f.depthProfileBids = book.depthProfileBids();
    f.depthProfileAsks = book.depthProfileAsks();
    f.depthProfileVersion = book.depthProfileVersion();
    f.tickGroup = rowWin.tickGroup;
    f.flowMarks = &flowDetector.marks;
    f.flowFadeMs = flowDetector.config.fadeMs;
    f.lastBookChangeMs = market.bookChangeMsOn(f.now, f.ageNow);
    f.bookFeedDown = market.feedDown;
    f.flowMarksMs = flowDetector.lastMarksMs;
    f.gpu = gpuActive && gpuCanvas;
    f.scrollFrac = rowWin.scrollFrac;
    f.bookFlowNear = book.flowNear();
    f.bookFlowMid = book.flowMid();
    f.bookFlowWide = book.flowWide();
    f.bookFlowScale = book.flowScale();
    f.recentPrints = &prints.recent();
    f.recentPrintsVersion = prints.recentVersion();
    // The ladder's own columns come first: where they ask for more than the room the panes
    // leave, the value-area pane and then the footprint pane give way (down to the least width a
    // pane reads at, then altogether), and what the columns still lack they share, each narrowed
    // in proportion, so no column nor its head runs past the window's edge. The columns ask
    // for more as their room grows, so the room is settled in a few passes.
    constexpr float kLeastPane = 96.0f;
    for (int pass = 0; pass < 8 && A + B > 0; ++pass) {
        float over = columns.wantedWidth(f) - f.C;
        if (over <= 0.5f)
            break;
        for (float* pane : {&B, &A}) {
            const float give = std::min(std::max(*pane - kLeastPane, 0.0f), over);
            *pane -= give;
            over -= give;
        }
        for (float* pane : {&B, &A}) {
            if (over > 0 && *pane > 0) {
                over -= *pane;
                *pane = 0;
            }
        }
        placePanes();
    }
    const float end = columns.layout(f, f.coreX0, f.C);
    f.coreEnd = end;
    columns.labelLane(f.labelX0, f.labelX1);
    // The side column takes what the traded-volume column leaves of the remainder.
    const LadderColumn* traded = columns.find("tapeDelta");
    const DomCol tradedPlace = traded ? traded->place() : DomCol{end, 0};
    const float r = LadderTapeDeltaColumn::remainder(f, tradedPlace.x - f.coreX0);
    // Never past the room the columns end in (a narrowed traded column leaves none).
    const float S = (!book.depthProfileEnabled() || minimalMode)
                        ? 0.0f
                        : std::clamp(r - tradedPlace.w - 2, 0.0f, std::max(W - 6 - (f.coreEnd + 2), 0.0f));
    f.side = {S > 0 ? f.coreEnd + 2 : f.coreEnd, S};
    // The volume-bucket columns and the tape strip take the far right of the area beside the core.
    f.volBuckets = {f.side.right(), 0};
    f.tapeStrip = {f.side.right(), 0};
    const auto* tape = strip<LadderTapeStrip>("tapeStrip");
    const auto* buckets = strip<LadderVolumeBucketsStrip>("volBuckets");
    if (tape && tape->shown() && !minimalMode && f.side.w >= 14 + 4) {
        f.side.w -= 14;
        f.tapeStrip = {f.side.right(), 14};
    }
    if (buckets && buckets->shown() && !minimalMode && f.side.w >= 176 + 4) {
        f.side.w -= 176;
        f.volBuckets = {f.side.right(), 176};
    }
    for (const auto& strip : strips.columns())
        strip->setPlace(std::strcmp(strip->id(), "tapeStrip") == 0 ? f.tapeStrip : f.volBuckets);
    for (const auto& column : sideColumns.columns())
        column->setPlace(f.side);

    // The click areas are where their columns stand in this frame.
    hits[size_t(Hit::BidColumn)] = columns.areaRect(LadderClickArea::Bid, f);
    hits[size_t(Hit::AskColumn)] = columns.areaRect(LadderClickArea::Ask, f);
    hits[size_t(Hit::RecentColumn)] = columns.areaRect(LadderClickArea::Recent, f);
    hits[size_t(Hit::TradedColumn)] = columns.areaRect(LadderClickArea::Traded, f);
}

void DomV2Window::State::computeScales(Frame& f) {
    const LadderSessionProfile::Profile& latched = session.latched();
    std::vector<double>& bids = f.sizesA;
    std::vector<double>& asks = f.sizesB;
    bids.clear();
    asks.clear();
    f.peakSizeMax = 1;
    // The volume and delta scales read the latched profile at the rows' prices: they change only
    // with a new latch or other rows, not with a book or the clock.
    std::vector<qint64>& keys = latchScales.rowKeys;
    const bool sameRows = keys.size() == rowWin.rows.size() &&
                          std::equal(keys.cbegin(), keys.cend(), rowWin.rows.cbegin(),
                                     [](qint64 key, const LadderRow& r) { return key == domPriceKey(r.price); });
    const bool latchedScalesHold =
        sameRows && latchScales.generation == session.latchGeneration() && latchScales.latchedSize == latched.size();
    for (const LadderRow& r : rowWin.rows) {
        f.peakSizeMax = std::max({f.peakSizeMax, r.bidPeak, r.askPeak});
        if (r.bidSize)
            bids.push_back(r.bidSize);
        if (r.askSize)
            asks.push_back(r.askSize);
    }
    const double p = book.sizePercentile() / 100.0;
    f.bidSizeScale = domPercentile(bids, p);
    f.askSizeScale = domPercentile(asks, p);
    f.priceDecimals = priceDecimals();
    f.priceStyle = priceStyleForSymbol(symbol);
    f.fadeCellScale = 1;
    f.recentVolume.clear();
    const std::deque<TsTrade>& tsTrades = prints.timeAndSales();
    for (auto it = tsTrades.crbegin(); it != tsTrades.crend() && f.now - it->atMs <= 5000; ++it) {
        PriceVol& pv = f.recentVolume[domPriceKey(it->price)];
        (it->buy ? pv.buy : pv.sell) += it->size;
    }
    bids.clear();
    if (!f.recentVolume.isEmpty())
        for (const LadderRow& r : rowWin.rows) {
            const auto it = f.recentVolume.constFind(domPriceKey(r.price));
            if (it != f.recentVolume.cend())
                bids.push_back(it->buy + it->sell);
        }
    f.recentVolumeScale = domPercentile(bids, 0.9);

    f.bestBidRow = f.bestAskRow = -1;
    for (int i = 0; i < int(rowWin.rows.size()); ++i) {
        if (f.bestBidRow < 0 && rowWin.rows[size_t(i)].bidSize)
            f.bestBidRow = i;
        if (rowWin.rows[size_t(i)].askSize)
            f.bestAskRow = i;
    }
    f.midRow = (f.bestBidRow >= 0 && f.bestAskRow >= 0 && f.bestAskRow <= f.bestBidRow)
                   ? (f.bestAskRow + f.bestBidRow + 1) / 2
                   : -1;
    f.lastPriceRow = -1;
    const double step = rowStep();
    if (lastTrade.price != 0 && rowWin.centred && step > 0) {
        const double v = rowWin.rowCount / 2 + rowWin.scrollTicks - (lastTrade.price - rowWin.centerPrice) / step;
        if (v >= -100000000.0) {
            const long long r = std::llround(v);
            if (r >= 0 && r < rowWin.rowCount)
                f.lastPriceRow = int(r);
        }
    }
    f.anchorRow = f.lastPriceRow != -1 ? f.lastPriceRow : f.midRow;

    if (!latchedScalesHold) {
        latchScales.volumeMax = 1;
        bids.clear();
        if (!latched.isEmpty())
            for (const LadderRow& r : rowWin.rows) {
                const auto it = latched.constFind(domPriceKey(r.price));
                if (it == latched.cend())
                    continue;
                latchScales.volumeMax = std::max(latchScales.volumeMax, it->buy + it->sell);
                // Delta scale: 0.9 percentile of |buy - sell| at the visible prices.
                if (it->buy != it->sell)
                    bids.push_back(std::fabs(it->buy - it->sell));
            }
        latchScales.deltaScale = domPercentile(bids, 0.9);
        latchScales.generation = session.latchGeneration();
        latchScales.latchedSize = latched.size();
        keys.clear();
        for (const LadderRow& r : rowWin.rows)
            keys.push_back(domPriceKey(r.price));
        ++latchScales.reads;
    }
    f.visibleVolumeMax = latchScales.volumeMax;
    f.deltaScale = latchScales.deltaScale;

    f.anchorPrice = 0;
    f.anchorKey = -1;
    if (f.anchorRow >= 0 && f.anchorRow < int(rowWin.rows.size()) && rowWin.rows[size_t(f.anchorRow)].price != 0) {
        f.anchorPrice = rowWin.rows[size_t(f.anchorRow)].price;
        f.anchorKey = domPriceKey(f.anchorPrice);
    }
    f.lastKey = lastTrade.price != 0 ? domPriceKey(lastTrade.price) : -1;

    f.visiblePeakBidTotal = f.visiblePeakAskTotal = 0;
    for (const LadderRow& r : rowWin.rows) {
        f.visiblePeakBidTotal += r.bidPeak;
        f.visiblePeakAskTotal += r.askPeak;
    }

    session.findPoc(rowWin.rows);
}

// ---------------------------------------------------------------------------------------
// Grid layer.

int DomV2Window::State::updateGridLayer(Frame& f) {
    const bool centred = std::fabs(rowWin.rowHeight * rowWin.scrollFrac) <= 0.01 && rowWin.scrollTicks == 0;
    const int layerRows = centred ? rowWin.rowCount : rowWin.rowCount + 2 * LadderGridLayer::kMargin;
    const int layerH =
        centred ? f.H : int(std::ceil(rowWin.rowHeight * float(rowWin.rowCount + 2 * LadderGridLayer::kMargin))) + 1;
    grid.adoptContext((gpuActive && gpuCanvas) ? gpuCanvas->grContext() : nullptr);
    const bool compatible = grid.fits(f.W, layerH, rowWin.rowHeight, centred);
    // A caption check watching the canvas sees the cells' figures only when they are drawn.
    bool rebuild = !compatible || !rowWin.layoutValid || (!centred && grid.scrolledPast(rowWin.scrollTicks)) ||
                   SkDrawnTextWatched();
    bool dirtyMode = false;
    grid.setRowsPainted(0);
    grid.setCellsPainted(0);
    grid.setRowsLaidBack(0);
    fadedRowsLaidBack.clear();
    pacing.scaleDueMs = 0;

    if (centred && !rebuild && grid.hasSurface()) {
        // No cell is painted from the peaks' scale: a new one waits as a new scale does (50 ms at
        // most between two) and then lets the changed rows be painted, not the layer laid out
        // again.
        const bool rowsHeld = grid.sameShape(rowWin.rows, grid.peakMax());
        const bool shape = rowsHeld && grid.peakMax() == f.peakSizeMax;
        bool same = shape;
        // A column whose new scale changes only some rows' cells has them painted again: the
        // rest of the layer is what the scale would paint.
        bool byRow = rowsHeld;
        for (const auto& column : columns.columns()) {
            const bool valid = column->cacheValid(f);
            same = same && valid;
            byRow = byRow && (valid || column->rescalesByRow());
        }
        const auto scaleDue = [&] {
            // A new scale redraws the layer at most every 50 ms, of the ladder's clock or of
            // painting time: a clock that stands still (pinned, a paused replay) still lets it.
            const int64_t steady = domSteadyMs();
            if (f.paceNow - pacing.lastLayoutInvalidateMs < 50 && !grid.scaleRebuildDue(steady))
                return false;
            pacing.lastLayoutInvalidateMs = f.paceNow;
            grid.noteScaleRebuild(steady);
            return true;
        };
        const bool rescaled = !same && byRow && scaleDue();
        if (same || rescaled) {
            grid.setPeakMax(f.peakSizeMax);
            int dirty = grid.takeChangedRows(rowWin.rows);
            // A row whose book changed is painted again in the cells that read what changed; a
            // new price is a new row.
            const auto& list = columns.columns();
            const bool byCell = list.size() <= 32 && !grid.pixels().isNull();
            std::vector<uint32_t>& masks = grid.cellMasks();
            masks.assign(grid.dirtyRows().size(), 0);
            for (size_t i = 0; i < masks.size(); ++i) {
                if (!grid.dirtyRows()[i])
                    continue;
                const uint32_t fields = grid.changedFields()[i];
                if (!byCell || (fields & kRowPrice)) {
                    masks[i] = ~0u;
                    continue;
                }
                for (size_t c = 0; c < list.size(); ++c)
                    if (list[c]->cellReads() & fields)
                        masks[i] |= 1u << c;
            }
            // The columns add the rows whose cells changed without the book row changing.
            markColumnsRows(f, rescaled, dirty);
            // A new anchor fades the rows anew: those whose fade it changes are drawn again, or,
            // where nothing else in the row changed, laid back as they were faded for it before.
            // A row painted for anything else no longer matches what was kept of it.
            std::vector<uint8_t>& marks = grid.dirtyRows();
            std::vector<size_t>& laidBack = fadedRowsLaidBack;
            laidBack.clear();
            if (const double anchor = grid.anchorPrice(); anchor != f.anchorPrice) {
                const double step = rowStep();
                const float rh = rowWin.rowHeight;
                // Rows on whole scanlines only: a row then owns the scanlines it stands on.
                const bool whole = rh == std::floor(rh) && rowWin.rowsTop == std::floor(rowWin.rowsTop);
                for (size_t i = 0; i < marks.size(); ++i) {
                    if (rowFade(grid.rows()[i].price, anchor, step) ==
                        rowFade(grid.rows()[i].price, f.anchorPrice, step)) {
                        if (marks[i])
                            grid.forgetFadedRow(i);
                        continue;
                    }
                    const int y0 = int(rowWin.rowsTop + float(i) * rh), y1 = y0 + int(rh);
                    if (!marks[i] && whole) {
                        if (grid.layBackFadedRow(i, y0, y1, f.anchorPrice, anchor)) {
                            laidBack.push_back(i);
                            continue;
                        }
                        if (!grid.keepFadedRow(i, y0, y1, anchor))
                            grid.forgetFadedRow(i);
                    } else {
                        grid.forgetFadedRow(i);
                    }
                    dirty += marks[i] ? 0 : 1;
                    marks[i] = 1;
                    masks[i] = ~0u;
                }
            } else {
                for (size_t i = 0; i < marks.size(); ++i)
                    if (marks[i])
                        grid.forgetFadedRow(i);
            }
            grid.setRowsLaidBack(int(laidBack.size()));
            dirtyMode = dirty > 0 || !laidBack.empty();
        } else if (!byRow && scaleDue()) {
            rebuild = true;
        } else {
            // The new scale waits, and with it what changed in the rows: the frame it may come in
            // is due on the clock, as nothing else may ask for one.
            pacing.scaleDueMs = pacing.lastLayoutInvalidateMs + 50;
        }
    }

    QElapsedTimer cost;
    if (rebuild) {
        cost.start();
        grid.rebuild(f.W, layerH, compatible, rowWin.scrollTicks, rowWin.rowHeight, centred, f.peakSizeMax);
        if (centred)
            grid.takeRows(rowWin.rows);
        else
            grid.rowsFromBook(layerRows, rowWin.rowCount, rowWin.centerPrice, rowStep(), book);
        for (const auto& column : columns.columns())
            column->layerRebuilt(f, centred);
        grid.clear();
    }

    if ((rebuild || dirtyMode) && grid.hasSurface()) {
        grid.setAnchorPrice(f.anchorPrice);
        for (const auto& column : columns.columns())
            column->beginPaint(f, grid.rows().size());
        {
            LadderSectionTimes::Scope rowloop(profilingEnabled() ? &sectionTimes : nullptr, 5);
            paintRows(grid.canvas(), f, centred ? rowWin.rowsTop : 0.0f, rebuild ? nullptr : &grid.dirtyRows());
        }
        // A row laid back changed its pixels across the layer's width, as a painted row does.
        std::vector<QPoint>& reached = grid.paintedSpans();
        for (const size_t i : fadedRowsLaidBack)
            if (i < reached.size())
                reached[i] = QPoint(0, f.W);
        grid.endPainting();
        rowWin.layoutValid = true;
        if (rebuild)
            grid.setRebuildCostMs(double(cost.nsecsElapsed()) / 1000000.0);
    }

    if (!grid.hasSurface())
        return 0;
    return rebuild ? 2 : dirtyMode ? 1 : 0;
}

void DomV2Window::State::gridChanges(int painted, bool centred, std::vector<QRect>& out) {
    out.clear();
    const QImage& now = grid.pixels();
    if (!centred || now.isNull()) {
        keptGrid = QImage();
        return;
    }
    if (keptGrid.size() != now.size() || keptGrid.format() != now.format()) {
        keptGrid = now.copy();
        out.push_back(now.rect());
        return;
    }
    if (!painted)
        return;
    // Only the rows painted into the layer can differ: all of them after a rebuild.
    const int w = now.width(), h = now.height();
    std::vector<uint8_t>& lines = gridLines;
    lines.assign(size_t(h), painted == 2 ? 1 : 0);
    // Each scanline is compared only over the columns its rows' paint reached.
    std::vector<QPoint>& reach = gridLineSpans;
    reach.assign(size_t(h), QPoint(0, w));
    if (painted == 1) {
        const std::vector<QPoint>& spans = grid.paintedSpans();
        for (size_t i = 0; i < spans.size(); ++i) {
            const int x0 = std::clamp(spans[i].x(), 0, w), x1 = std::clamp(spans[i].y(), 0, w);
            if (x1 <= x0)
                continue;
            const float top = rowWin.rowsTop + float(i) * rowWin.rowHeight;
            const int y0 = std::max(0, int(std::floor(top))), y1 = std::min(h, int(std::ceil(top + rowWin.rowHeight)));
            for (int y = y0; y < y1; ++y) {
                QPoint& r = reach[size_t(y)];
                r = lines[size_t(y)] ? QPoint(std::min(r.x(), x0), std::max(r.y(), x1)) : QPoint(x0, x1);
                lines[size_t(y)] = 1;
            }
        }
    }
    // Compared a tile's width at a time: a size that changed marks its cell, not the row.
    changedGridTiles(now, keptGrid, lines, reach, gridBandTiles, out);
}

void DomV2Window::State::blitGridLayer(SkCanvas* canvas, Frame& f) {
    // The layer under the rows' clip, at the current scroll offset.
    const bool centred = std::fabs(rowWin.rowHeight * rowWin.scrollFrac) <= 0.01 && rowWin.scrollTicks == 0;
    // A cut frame blits the layer a rectangle of its cut at a time: under the cut's region Qt
    // blends a blit span by span and splits a tall one over its image threads, waiting for them;
    // under a rectangle it copies the rows straight.
    QPainter* painter = canvas->qpainter();
    if (const DamageTiles* cut = frameKeep.roundTiles();
        cut && centred && !f.gpu && painter && painter->worldTransform().isIdentity()) {
        // The spans lie within the cut: where nothing else clips, each is laid with the cut's
        // clip set aside, a straight copy of its rows, as the clip would have left it.
        if (painter->hasClipping() && canvas->getSaveCount() == frameKeep.clipLevel()) {
            painter->setClipping(false);
            for (const QRect& r : frameKeep.roundSpans())
                grid.blitPiece(canvas, r);
            painter->setClipping(true);
            return;
        }
        for (const QRect& r : frameKeep.roundSpans()) {
            painter->save();
            painter->setClipRect(r, Qt::IntersectClip);
            grid.blit(canvas, true, rowWin.rowsTop, rowWin.rowHeight, rowWin.rowCount, f.W, 0, 0);
            painter->restore();
        }
        return;
    }
    grid.blit(canvas, centred, rowWin.rowsTop, rowWin.rowHeight, rowWin.rowCount, f.W, rowWin.scrollTicks,
              rowWin.scrollFrac);
}

void DomV2Window::State::markColumnsRows(Frame& f, bool rescaled, int& dirty) {
    std::vector<uint8_t>& marks = grid.dirtyRows();
    std::vector<uint32_t>& masks = grid.cellMasks();
    const auto& list = columns.columns();
    for (size_t c = 0; c < list.size(); ++c) {
        // Each column marks on rows of its own, so that a row it marks takes its bit whether or
        // not another reason marked the row already.
        const uint32_t bit = c < 32 ? 1u << c : ~0u;
        columnMarks.assign(marks.size(), 0);
        int added = 0;
        list[c]->markDirtyRows(f, columnMarks, added);
        if (rescaled && !list[c]->cacheValid(f))
            list[c]->markRescaledRows(f, columnMarks, added);
        if (!added)
            continue;
        for (size_t i = 0; i < marks.size(); ++i)
            if (columnMarks[i]) {
                dirty += marks[i] ? 0 : 1;
                marks[i] = 1;
                masks[i] |= bit;
            }
    }
}

namespace {

// The device columns of a column's band: its cells' fills cover no pixel outside them.
QRect bandPixels(const DomCol& place, int height) {
    const int x0 = int(std::floor(place.x)), x1 = int(std::ceil(place.x + place.w));
    return QRect(x0, 0, std::max(0, x1 - x0), height);
}

// Whether every draw recorded in `damage` lies within `band`'s columns. The canvas records a
// draw wider each side than the rectangle it was asked to fill or to set text in, for smoothing;
// a record cut at the canvas's edge keeps what it has there.
bool withinBand(const std::vector<QRect>& damage, const QRect& band, int width) {
    constexpr int pad = SkCanvas::kDamagePad;
    for (const QRect& r : damage) {
        const int left = r.left() > 0 ? r.left() + pad : r.left();
        const int right = r.right() + 1 < width ? r.right() + 1 - pad : r.right() + 1;
        if (left < band.left() || right > band.right() + 1)
            return false;
    }
    return true;
}

} // namespace

void DomV2Window::State::paintRows(SkCanvas* c, Frame& f, float origin, const std::vector<uint8_t>* dirty) {
    const float rh = rowWin.rowHeight;
    const double step = rowStep();
    const float stripW = f.side.x - f.coreX0;
    int painted = 0, cells = 0;
    LadderRowCell cell;
    const std::vector<LadderRow>& layerRows = grid.rows();
    const auto& list = columns.columns();
    const std::vector<uint32_t>& masks = grid.cellMasks();
    std::vector<uint32_t>& kept = grid.keptToBand();
    if (kept.size() != layerRows.size())
        kept.assign(layerRows.size(), 0);
    const int layerH = grid.pixels().isNull() ? 0 : grid.pixels().height();
    // A cell painted on its own must have kept to its band, as painted last and now; the
    // canvas says where each cell drew.
    const bool byCell = dirty && layerH > 0 && list.size() <= 32;
    const auto paintRow = [&](size_t i, const QRect* span) {
        const float y = cell.y;
        if (dirty) {
            SkPaint clearRow(SK_ColorTRANSPARENT);
            clearRow.setBlendMode(SkBlendMode::kClear);
            c->drawRect(SkRect::MakeLTRB(0, y, float(f.W), y + rh), clearRow);
        }
        if (stripW > 1 && rh >= 3) {
            c->drawRect(SkRect::MakeLTRB(f.coreX0, y, f.side.x, y + rh), SkPaint(pal(2)));
            c->drawRect(SkRect::MakeLTRB(f.coreX0, y + rh - 1, f.side.x, y + rh), SkPaint(pal(3)));
        }
        for (size_t k = 0; k < list.size(); ++k) {
            LadderColumn& column = *list[k];
            if (!(column.place().w > 0))
                continue;
            const uint32_t bit = k < 32 ? 1u << k : 0u;
            const QRect band = bandPixels(column.place(), layerH);
            // Under a cell's clip, a column whose cell kept to a band apart from it adds no pixel
            // there: a changed one is painted under its own band's clip.
            if (span && (kept[i] & bit) && !band.intersects(*span))
                continue;
            ++cells;
            if (!bit || layerH <= 0) {
                column.paintCell(c, f, cell);
                continue;
            }
            cellDamage.clear();
            c->setDamageSink(&cellDamage);
            column.paintCell(c, f, cell);
            c->setDamageSink(nullptr);
            if (withinBand(cellDamage, band, f.W))
                kept[i] |= bit;
            else
                kept[i] &= ~bit;
        }
    };
    uint32_t shown = 0;
    for (size_t k = 0; k < list.size() && k < 32; ++k)
        if (list[k]->place().w > 0)
            shown |= 1u << k;
    std::vector<QPoint>& reached = grid.paintedSpans();
    reached.assign(layerRows.size(), QPoint());
    std::vector<QRect> spans;
    for (size_t i = 0; i < layerRows.size(); ++i) {
        if (dirty && !(*dirty)[i])
            continue;
        const uint32_t mask = dirty && i < masks.size() ? (masks[i] == ~0u ? ~0u : masks[i] & shown) : ~0u;
        if (!mask)
            continue; // nothing a shown cell reads changed
        ++painted;
        const LadderRow& row = layerRows[i];
        cell.index = i;
        cell.row = &row;
        cell.key = domPriceKey(row.price);
        cell.y = origin + float(i) * rh;
        cell.baseline = std::round(cell.y + f.gridFontPx);
        cell.anchor = cell.key == f.anchorKey;
        const RowFade fade = rowFade(row.price, f.anchorPrice, step);
        cell.textAlpha = fade.text;
        cell.barAlpha = fade.bar;
        // The changed cells alone, each under a clip of its band, where each kept to its band.
        bool whole = !byCell || mask == ~0u;
        spans.clear();
        for (size_t k = 0; k < list.size() && !whole; ++k) {
            if (!(mask & (1u << k)) || !(list[k]->place().w > 0))
                continue;
            if (!(kept[i] & (1u << k))) {
                whole = true;
                break;
            }
            const QRect band = bandPixels(list[k]->place(), layerH);
            if (!spans.empty() && band.left() <= spans.back().right() + 1)
                spans.back() |= band;
            else
                spans.push_back(band);
        }
        if (!whole) {
            reached[i] = QPoint(spans.front().left(), spans.back().right() + 1);
            for (const QRect& span : spans) {
                c->save();
                c->clipRect(
                    SkRect::MakeXYWH(float(span.x()), float(span.y()), float(span.width()), float(span.height())));
                paintRow(i, &span);
                c->restore();
            }
            // A changed cell that now reaches beyond its band takes the whole row.
            for (size_t k = 0; k < list.size() && !whole; ++k)
                if ((mask & (1u << k)) && list[k]->place().w > 0 && !(kept[i] & (1u << k)))
                    whole = true;
        }
        if (whole) {
            reached[i] = QPoint(0, f.W);
            paintRow(i, nullptr);
        }
    }
    grid.setRowsPainted(painted);
    grid.setCellsPainted(cells);
}

// ---------------------------------------------------------------------------------------
// Session lines: the session VWAP and point of control, labelled with how much of the session
// the statistics cover.

QByteArray DomLadderRules::seedStatusSuffix(SessSeed state, int64_t span) {
    // English, as the lines' state; the lines show it through the lookup (the numbered patterns).
    switch (state) {
    case SessSeed::Seeding:
        return QByteArrayLiteral(QT_TR_NOOP("SEEDING"));
    case SessSeed::Partial:
        if (span >= 7200000)
            return QString::fromLatin1(QT_TR_NOOP("PARTIAL %1h")).arg(span / 60000 / 60).toLatin1();
        return QString::fromLatin1(QT_TR_NOOP("PARTIAL %1m")).arg(span / 60000).toLatin1();
    case SessSeed::SinceOpen:
        return QByteArrayLiteral(QT_TR_NOOP("SINCE OPEN"));
    default:
        return {};
    }
}

std::vector<double> DomLadderRules::cumulativeDepth(const std::vector<LadderRow>& rows, int& firstBidRow,
                                                    int& lastAskRow) {
    return LadderCumDepthColumn::cumulativeDepth(rows, firstBidRow, lastAskRow);
}

} // namespace quorvane
