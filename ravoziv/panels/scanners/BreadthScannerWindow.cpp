// The breadth panel paints itself top to bottom in one pass; the click targets are recorded
// during that pass, so a click always uses the geometry the trader saw.
#include "panels/scanners/BreadthScannerWindow.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/DisplayClock.h"
#include "core/Theme.h"
#include "render/dense.h"
#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "panels/kit/FeedStatus.h"
#include "panels/kit/IndexFeed.h"
#include "selftest/FixedClock.h"
#include "shell/SymbolBus.h"
#include "core/numtext.h"

namespace quorvane {
namespace {

// One row of the sector table: name is compared with the sector string in the screener reply,
// label is drawn in the cell, and etf is the symbol loaded when the cell is clicked.
struct BreadthSector {
    const char* name;
    const char* label;
    const char* etf;
};

// The order here matters: recompute sorts the cells with a stable sort, so sectors with equal net
// counts keep this order. A stock whose sector matches no name here still appears in the lists and
// band counts but adds to no cell.
constexpr BreadthSector kBreadthSectors[] = {
    {"Technology", "TECH", "XLK"},        {"Healthcare", "HLTH", "XLV"},
    {"Financials", "FIN", "XLF"},         {"Consumer Cyclical", "DISC", "XLY"},
    {"Communication Services", "COMM", "XLC"}, {"Consumer Defensive", "STPL", "XLP"},
    {"Energy", "ENER", "XLE"},            {"Industrials", "INDU", "XLI"},
    {"Utilities", "UTIL", "XLU"},         {"Real Estate", "RE", "XLRE"},
    {"Basic Materials", "MATL", "XLB"},
};

// Indexed by the result of bandOf, so the order must follow its cuts. The entries are marked for
// translation here and translated when the bands are painted.
const char* const kBandLabel[] = {QT_TR_NOOP("AT"), QT_TR_NOOP("NEAR"), QT_TR_NOOP("APPR"), QT_TR_NOOP("FAR")};
// Widest distance from the 52-week extreme that still gets a stock listed, as a fraction: 0.10 is
// 10%. The DIST ink in paintList also fades over this range.
constexpr double kListLimit = 0.10;
// A price may lie up to 5% beyond the recorded extreme and still count. With a high of 100, a
// price of 104 gives -0.04 and is kept as distance 0, while 106 gives -0.06 and is left out.
constexpr double kAboveExtreme = -0.05;
// Equal to the first cut in bandOf, so the rows highlighted in a list are those counted in the AT
// band. Change the two together.
constexpr double kAtExtreme = 0.005;
// Given to both the screener and the index requests.
constexpr int kBreadthTimeoutMs = 9000;

// Takes only the family from the widget's font; weight, size and tracking come from the caller.
// Spacing is a percentage, so 100 leaves the letters at their natural distance.
QFont breadthFont(const QWidget* w, int weight, double points, double spacing) {
    QFont f(w->font().family());
    f.setWeight(QFont::Weight(weight));
    f.setPointSizeF(points);
    quorvane::setTracking(f, QFont::PercentageSpacing, spacing);
    return f;
}

// Inclusive corner pairs, as the layout is written.
QRect breadthCorners(int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r, b)); }

// Clamps first, because QColor accepts alpha only from 0 to 255.
QColor breadthAlpha(QColor c, int alpha) {
    c.setAlpha(std::clamp(alpha, 0, 255));
    return c;
}

QColor breadthStrip() { return currentThemeRef() == Theme::Light ? kZebra : QColor(0x0c, 0x0c, 0x10); }

// Expects percent, not a fraction. Moves within 0.05 either way count as flat, so +0.04 is drawn
// muted although its text still shows the sign.
QColor breadthChangeInk(double pct) { return pct > 0.05 ? kLong : pct < -0.05 ? kShort : kTextMuted; }

} // namespace

// Starts both requests at once, before the panel is shown, and sets up one timer that drives the
// clock and both refresh counts. Only the screener's failure signal is connected: a failed index
// request changes neither the strip nor the status. The fetchers and the timer are children of the
// widget and are deleted with it.
BreadthScannerWindow::BreadthScannerWindow(SymbolBus* bus, QWidget* parent)
    : QWidget(parent), m_bus(bus), m_status(feed::connectingText()) {
    setMinimumSize(940, 620);
    // Qt does not clear the background under this attribute, so paintEvent has to cover the whole
    // rectangle itself; its first fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setMouseTracking(false);
    m_screenerFetcher = new PanelDataFetcher(this);
    connect(m_screenerFetcher, &PanelDataFetcher::fetched, this, &BreadthScannerWindow::onScreenerFetched);
    connect(m_screenerFetcher, &PanelDataFetcher::failed, this, &BreadthScannerWindow::onFetchFailed);
    m_indicesFetcher = new PanelDataFetcher(this);
    connect(m_indicesFetcher, &PanelDataFetcher::fetched, this, &BreadthScannerWindow::onIndicesFetched);
    m_tickTimer = new QTimer(this);
    m_tickTimer->setInterval(kTickMs);
    connect(m_tickTimer, &QTimer::timeout, this, &BreadthScannerWindow::onTick);
    m_tickTimer->start();
    refreshScreener();
    refreshIndices();
}

// Cuts are inclusive at the upper end. A high of 200 with a price of 197 gives 3 / 200 = 0.015,
// which is band 1, NEAR. Callers pass a distance already clamped to 0 or more, and the result
// indexes the four-element band arrays directly.
int BreadthScannerWindow::bandOf(double d) { return d <= 0.005 ? 0 : d <= 0.02 ? 1 : d <= 0.05 ? 2 : 3; }

// Compares the net count with the total, strictly: 30 highs and 15 lows give 15 / 45 = 0.33,
// RISK-ON, while 25 and 15 give exactly 0.25 and stay NEUTRAL. The divisor is 1 when the total is
// 0, which avoids 0 / 0 and yields NEUTRAL. The returned words are keys that paintEvent compares,
// so they must stay untranslated.
QString BreadthScannerWindow::regimeOf(int highs, int lows) {
    const int total = highs + lows;
    const double ratio = double(highs - lows) / (total < 2 ? 1 : total);
    return ratio > 0.25 ? QStringLiteral("RISK-ON") : ratio < -0.25 ? QStringLiteral("RISK-OFF") : QStringLiteral("NEUTRAL");
}

void BreadthScannerWindow::refreshScreener() {
    m_screenerFetcher->fetch(QStringLiteral("/api/stocks/screener"), kBreadthTimeoutMs);
}

void BreadthScannerWindow::refreshIndices() {
    m_indicesFetcher->fetch(QStringLiteral("/api/panels/macro-indices"), kBreadthTimeoutMs);
}

void BreadthScannerWindow::onScreenerFetched(const QByteArray& bytes) { recompute(bytes); }

// The counters are compared before they are incremented, so a setting of N fires on the Nth tick:
// for 3, the values seen are 0, 1, 2 and the third passes. A counter restarts even while the panel
// is hidden; the request is then skipped, and showEvent makes up for it.
void BreadthScannerWindow::onTick() {
    if (m_screenerTicks++ >= kScreenerEveryTicks - 1) {
        m_screenerTicks = 0;
        if (isVisible())
            refreshScreener();
    }
    if (m_indicesTicks++ >= kIndicesEveryTicks - 1) {
        m_indicesTicks = 0;
        if (isVisible())
            refreshIndices();
    }
    // Repaints on every tick, data or not, because the clock in the header is drawn by paintEvent.
    update();
}

// Fetches at once, since the timed refreshes are skipped while hidden. Zeroing the counters puts
// the next timed refresh a full interval after this one.
void BreadthScannerWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_screenerTicks = 0;
    m_indicesTicks = 0;
    refreshScreener();
    refreshIndices();
}

// Leaves the lists, bands and sectors as they were, so the last good board stays on screen under
// the new status. A nonzero m_universe tells failureStatus that there is such a board. recompute
// also comes here when a reply cannot be parsed.
void BreadthScannerWindow::onFetchFailed(const QString& reason) {
    m_status = feed::failureStatus(m_universe != 0, reason);
    update();
}

// Builds the whole board in locals and moves it into the members at the end, so an unreadable
// reply leaves the previous board intact. A stock can land in both lists: with a high of 105, a
// low of 95 and a price of 100, the distances are 0.048 and 0.053, both within the limit.
void BreadthScannerWindow::recompute(const QByteArray& bytes) {
    const std::optional<QJsonObject> root = feed::replyObject(bytes);
    if (!root) {
        onFetchFailed(feed::badJsonText());
        return;
    }
    std::vector<Stock> highs, lows;
    std::array<int, 4> highBands{}, lowBands{};
    unsigned universe = 0;
    for (const QJsonValue& v : root->value(QLatin1String("stocks")).toArray()) {
        const QJsonObject o = v.toObject();
        const double price = o.value(QLatin1String("price")).toDouble();
        // Written as a negated test so that NaN fails too. A missing or non-numeric price reads as
        // 0 and is dropped here, before it is counted.
        if (!(price > 0))
            continue;
        // Counted before the symbol check, so a priced entry without a symbol is part of the
        // universe but of no list.
        ++universe;
        const QString symbol = o.value(QLatin1String("symbol")).toString();
        if (symbol.isEmpty())
            continue;
        const QString sector = o.value(QLatin1String("sector")).toString();
        const QJsonValue changeValue = o.value(QLatin1String("changePercent"));
        const double change = changeValue.toDouble();
        const bool hasChange = changeValue.isDouble();
        const double high = o.value(QLatin1String("fiftyTwoWeekHigh")).toDouble();
        const double low = o.value(QLatin1String("fiftyTwoWeekLow")).toDouble();
        // Guards the division below and skips a stock whose high is absent, as that reads as 0.
        // The low is tested separately, so one missing extreme does not cost the stock its place
        // in the other list.
        if (high > 0) {
            const double d = (high - price) / high;
            if (d >= kAboveExtreme && d <= kListLimit) {
                // A price beyond the high gives a negative distance, stored as 0 so that it sorts
                // first and reads 0.0%.
                highs.push_back({symbol, sector, price, change, std::max(d, 0.0), hasChange});
                // Counted in step with the push, so the four bands add up to the list's size;
                // paintEvent relies on this for its totals.
                ++highBands[std::size_t(bandOf(highs.back().distance))];
            }
        }
        if (low > 0) {
            // Measured against the low, not the price: a low of 50 and a price of 52 give 2 / 50 =
            // 0.04, band 2.
            const double d = (price - low) / low;
            if (d >= kAboveExtreme && d <= kListLimit) {
                lows.push_back({symbol, sector, price, change, std::max(d, 0.0), hasChange});
                ++lowBands[std::size_t(bandOf(lows.back().distance))];
            }
        }
    }
    const auto nearest = [](const Stock& a, const Stock& b) { return a.distance < b.distance; };
    std::sort(highs.begin(), highs.end(), nearest);
    std::sort(lows.begin(), lows.end(), nearest);
    QHash<QString, int> highsBySector, lowsBySector;
    for (const Stock& s : highs)
        ++highsBySector[s.sector];
    for (const Stock& s : lows)
        ++lowsBySector[s.sector];
    std::vector<SectorBreadth> sectors;
    for (const BreadthSector& row : kBreadthSectors) {
        const QString name = QString::fromLatin1(row.name);
        // Adds a row even when the sector has no stock near an extreme, as value() gives 0 for an
        // absent key. After a readable reply the strip therefore has a cell for every table entry.
        sectors.push_back({QString::fromLatin1(row.label), QString::fromLatin1(row.etf), highsBySector.value(name),
                           lowsBySector.value(name)});
    }
    // Strongest net new highs first. A sector with 6 highs and 2 lows (+4) comes before one with 9
    // and 7 (+2).
    std::stable_sort(sectors.begin(), sectors.end(), [](const SectorBreadth& a, const SectorBreadth& b) {
        return a.highs - a.lows > b.highs - b.lows;
    });
    m_nearHighs = std::move(highs);
    m_nearLows = std::move(lows);
    m_sectors = std::move(sectors);
    m_highBands = highBands;
    m_lowBands = lowBands;
    m_universe = universe;
    // A reply that parses but holds no priced stock still replaces the board with an empty one;
    // the status is told of that case through this flag.
    m_status = feed::replyStatus(universe >= 1);
    update();
}

// An unreadable reply is ignored and the strip keeps its former values. The status is left alone,
// as it speaks for the screener.
void BreadthScannerWindow::onIndicesFetched(const QByteArray& bytes) {
    const std::optional<QJsonObject> root = feed::replyObject(bytes);
    if (!root)
        return;
    QHash<QString, Idx> bySymbol;
    for (const QJsonValue& v : root->value(QLatin1String("indices")).toArray()) {
        const std::optional<feed::IndexElement> e = feed::indexElementOf(v.toObject());
        // The change arrives as a fraction and is stored in percent, the unit breadthChangeInk
        // expects: 0.0125 becomes 1.25. If a symbol comes twice, the later entry replaces the
        // earlier.
        if (e)
            bySymbol.insert(e->symbol, {e->symbol, e->last, e->change * 100, false, e->hasChange});
    }
    std::vector<Idx> strip;
    // Fixes the order of the strip whatever the order of the reply; an index that did not arrive
    // is left out without a gap.
    for (const char* s : {"SPX", "NDX", "RUT", "VIX", "DXY"}) {
        const QString symbol = QString::fromLatin1(s);
        if (!bySymbol.contains(symbol))
            continue;
        Idx idx = bySymbol.value(symbol);
        // These two are shown by their level, the others by their percent change.
        idx.showLevel = symbol == QLatin1String("VIX") || symbol == QLatin1String("DXY");
        strip.push_back(idx);
    }
    m_indices = std::move(strip);
    update();
}

// Draws from the members filled by recompute and onIndicesFetched, and leaves behind what input
// handling needs: m_rowHits for mousePressEvent, and the footer note with its box and cut flag for
// event(). Coordinates are written for a left-to-right board and pass through side, which mirrors
// them where needed; a box that skips it would land on the wrong side in a mirrored layout.
void BreadthScannerWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The board is placed left to right once; an Arabic desk reads it from the right (the title
    // at the right edge, the new highs at the left of the middle, the first sector at the right),
    // and a click finds the row or sector where it is drawn.
    const dense::TableSpan side = dense::tableSpan(p, 0, width());
    const auto place = [&side](int l, int t, int r, int b) { return side.box(breadthCorners(l, t, r, b)); };
    // Each caption stands in its own box, placed already and aligned absolutely, so a right-to-left
    // painter swaps no sides within it (the clock never lies over the status); a figure is drawn
    // left to right in its box and keeps its sign before it ("+1.25%").
    const auto figure = [&p](const QRect& box, Qt::Alignment align, const QString& text) {
        const Qt::LayoutDirection desk = p.layoutDirection();
        p.setLayoutDirection(Qt::LeftToRight);
        p.drawText(box, align, text);
        p.setLayoutDirection(desk);
    };
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // Must come before anything adds a target: the sector cells and both lists append to this
    // during the pass, and old rectangles would otherwise answer clicks.
    m_rowHits.clear();
    const int w = width(), h = height(), mid = w / 2;
    const int H = m_highBands[0] + m_highBands[1] + m_highBands[2] + m_highBands[3];
    const int L = m_lowBands[0] + m_lowBands[1] + m_lowBands[2] + m_lowBands[3];
    const int net = H - L;
    p.fillRect(rect(), kBgCard);

    // Header band.
    p.fillRect(QRect(0, 0, w, 30), kBgInput);
    p.setFont(breadthFont(this, 400, 9, 100));
    // The status has its slot after the clock, cut after its word where a failure's reason is
    // longer: painted whole, the reason ran over the clock and the pill.
    const QString shownStatus = trStatus(m_status);
    const int statusWidth = dense::statusWidthWithin(p.font(), shownStatus, 76, w / 2);
    // The clock holds still at w - 97 for a status up to 76 wide and moves left for a longer one.
    // At w = 940, a width of 76 gives 843, and 120 gives 799.
    const int clockRight = std::min(w - 97, w - 13 - statusWidth - 8);
    // Tests m_status itself, not the translated text, so the colour does not depend on the
    // language.
    p.setPen(m_status == QLatin1String("LIVE") ? kLedLive
             : m_status.startsWith(QLatin1String("OFFLINE")) ? kShort
                                                             : kAccent);
    dense::fittedCaption(p, place(w - 12 - statusWidth, 0, w - 13, 29), side.align(Qt::AlignRight | Qt::AlignVCenter),
                         shownStatus, 1.0);
    p.setPen(kTextMuted);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(fixedOrWallNowMs());
    const QString clock = displayDateTime(now).toString(QStringLiteral("hh:mm:ss AP"));
    const int clockLeft = clockRight - p.fontMetrics().horizontalAdvance(clock);
    p.drawText(place(0, 0, clockRight, 29), side.align(Qt::AlignRight | Qt::AlignVCenter), clock);

    // Regime pill.
    const QString regime = regimeOf(H, L);
    const QColor regimeColour = regime == QLatin1String("RISK-ON")    ? kLong
                                : regime == QLatin1String("RISK-OFF") ? kShort
                                                                      : kAccent;
    // The regime stays English where it picks the colour; only the pill shows it translated.
    const QString regimeText = regime == QLatin1String("RISK-ON")    ? tr_("RISK-ON")
                               : regime == QLatin1String("RISK-OFF") ? tr_("RISK-OFF")
                                                                     : tr_("NEUTRAL");
    const QString pill = tr_("BREADTH") + QStringLiteral("  ") + regimeText;
    p.setFont(breadthFont(this, 700, 9, 108));
    const int tw = p.fontMetrics().horizontalAdvance(pill);
    // The pill stands in the middle, moved towards the clock where a longer title needs the room;
    // a title that still does not fit before it is set smaller, then cut.
    const QString title = tr_("MARKET BREADTH · NEW HIGHS / NEW LOWS");
    const QFont titleFont = breadthFont(this, 700, 10, 108);
    const int titleEnd = 10 + QFontMetrics(titleFont).horizontalAdvance(title) + 12;
    // Centred, but not before the title's end, then held left of the clock; the floor of 392 is
    // applied last and wins over both. With tw = 160, titleEnd = 300 and clockLeft = 1030 at w =
    // 1200, the centre 510 stands. At w = 940 with clockLeft = 770, the centre 380 is raised to
    // 392.
    const int px = std::max(std::min(std::max((w - tw - 20) / 2, titleEnd), clockLeft - 12 - tw - 20), 392);
    const QRect pillRect = side.box(QRect(px, 6, tw + 20, 18));
    p.fillRect(pillRect, breadthAlpha(regimeColour, 38));
    p.setPen(regimeColour);
    p.drawText(pillRect, Qt::AlignCenter, pill);
    p.setFont(titleFont);
    p.setPen(kAccent);
    dense::fittedCaption(p, place(10, 0, px - 9, 29), side.align(Qt::AlignLeft | Qt::AlignVCenter), title);

    // Index strip.
    p.fillRect(QRect(0, 30, w, 24), breadthStrip());
    p.setFont(breadthFont(this, 700, 9.5, 108));
    int x = 12;
    for (const Idx& idx : m_indices) {
        // The two trailing spaces are measured with the name and so form the gap before the value.
        const QString name = idx.symbol + QStringLiteral("  ");
        p.setPen(kTextPrimary);
        const int nameWidth = p.fontMetrics().horizontalAdvance(name);
        p.drawText(side.box(QRect(x, 30, nameWidth, 24)), side.align(Qt::AlignLeft | Qt::AlignVCenter), name);
        x += nameWidth;
        QString value;
        if (idx.showLevel) {
            value = numtext::number(idx.last, 'f', 2);
            p.setPen(kTextMuted);
        } else {
            value = idx.hasChange ? numtext::asprintf("%+.2f%%", idx.changePct) : numtext::missing();
            p.setPen(idx.hasChange ? breadthChangeInk(idx.changePct) : kTextMuted);
        }
        const int valueWidth = p.fontMetrics().horizontalAdvance(value);
        figure(side.box(QRect(x, 30, valueWidth, 24)), side.align(Qt::AlignLeft | Qt::AlignVCenter), value);
        x += valueWidth + 22;
    }

    // Proximity captions and bands.
    p.setFont(breadthFont(this, 400, 8.5, 108));
    p.setPen(kTextMuted);
    p.drawText(place(12, 62, w - 13, 75), side.align(Qt::AlignLeft | Qt::AlignVCenter), tr_("52-WK PROXIMITY"));
    p.setPen(kShort);
    p.drawText(place(0, 62, mid - 9, 75), side.align(Qt::AlignRight | Qt::AlignVCenter), tr_("NEW LOWS"));
    p.setPen(kLong);
    p.drawText(place(mid + 8, 62, 2 * mid - 13, 75), side.align(Qt::AlignLeft | Qt::AlignVCenter), tr_("NEW HIGHS"));
    // One scale for both sides and all bands, so bar lengths can be compared with each other.
    // Starting at 1 avoids dividing by zero on an empty board.
    int M = 1;
    for (int i = 0; i < 4; ++i)
        M = std::max({M, m_highBands[std::size_t(i)], m_lowBands[std::size_t(i)]});
    for (int i = 0; i < 4; ++i) {
        const int lowCount = m_lowBands[std::size_t(i)], highCount = m_highBands[std::size_t(i)];
        // The subtracted margins keep room for the count beyond the bar. At w = 940 and M = 40, a
        // low count of 10 gives 0.25 * 380 = 95 pixels. A full bar for the highs ends at w - 68,
        // and its count's box at w - 13.
        const int Lw = int(double(lowCount) / M * (mid - 90));
        const int Hw = int(double(highCount) / M * (w - mid - 102));
        const int y = 82 + 18 * i;
        p.fillRect(side.box(QRect(mid - 34 - Lw, y, Lw, 12)), kShort);
        p.fillRect(side.box(QRect(mid + 34, y, Hw, 12)), kLong);
        p.setFont(breadthFont(this, 400, 8.5, 108));
        p.setPen(kTextMuted);
        p.drawText(place(mid - 34, 80 + 18 * i, mid + 33, 97 + 18 * i), Qt::AlignCenter, tr_(kBandLabel[i]));
        p.setFont(breadthFont(this, 700, 8.5, 108));
        p.setPen(kShort);
        p.drawText(place(12, 80 + 18 * i, mid - 39 - Lw, 97 + 18 * i), side.align(Qt::AlignRight | Qt::AlignVCenter),
                   QString::number(lowCount));
        p.setPen(kLong);
        p.drawText(place(mid + 40 + Hw, 80 + 18 * i, mid + 89 + Hw, 97 + 18 * i),
                   side.align(Qt::AlignLeft | Qt::AlignVCenter), QString::number(highCount));
    }

    // Sector cells.
    p.setFont(breadthFont(this, 400, 8.5, 100));
    p.setPen(kTextMuted);
    const QString rotation = tr_("SECTOR ROTATION  ·  NH\u2212NL  ·  click \u2192 sector ETF");
    p.drawText(place(12, 164, w - 13, 177), side.align(Qt::AlignLeft | Qt::AlignVCenter),
               side.mirrored ? dense::isolatedPieces(rotation) : rotation);
    // Where the lists begin while there are no sector cells, as before the first readable screener
    // reply; with cells they start at 226.
    int top = 192;
    if (!m_sectors.empty()) {
        const int n = int(m_sectors.size());
        // At least 1, so a board where every sector nets to zero does not divide by zero.
        int Z = 1;
        for (const SectorBreadth& s : m_sectors)
            Z = std::max(Z, std::abs(s.highs - s.lows));
        // Whole pixels, with a gap of 3 between cells. At w = 940 and 11 sectors this is 886 / 11
        // = 80; the last cell starts at 842 and stays within the width.
        const int cw = (w - 21 - 3 * n) / n;
        for (int k = 0; k < n; ++k) {
            const SectorBreadth& s = m_sectors[std::size_t(k)];
            const int sx = 12 + k * (cw + 3);
            const int sn = s.highs - s.lows;
            // Alpha runs from 22 to 160 with the size of the net count, so a weak sector still
            // shows a tint: a net of 5 with Z = 10 gives 69 + 22 = 91. A net of zero takes the
            // faint kLong tint, though its figure is muted.
            p.fillRect(side.box(QRect(sx, 180, cw, 34)),
                       breadthAlpha(sn < 0 ? kShort : kLong, int(double(std::abs(sn)) / Z * 138) + 22));
            p.setPen(kBorder);
            p.setBrush(Qt::NoBrush);
            // drawRect's outline reaches one pixel past the given width and height, so both are
            // one less than the fill.
            p.drawRect(side.box(QRect(sx, 180, cw - 1, 33)));
            p.setFont(breadthFont(this, 700, 8.5, 100));
            p.setPen(kTextPrimary);
            p.drawText(place(sx, 183, sx + cw - 1, 196), Qt::AlignCenter, s.label);
            p.setFont(breadthFont(this, 700, 10, 100));
            p.setPen(sn >= 1 ? kLong : sn == 0 ? kTextMuted : kShort);
            figure(place(sx, 195, sx + cw - 1, 210), Qt::AlignCenter, numtext::asprintf("%+d", sn));
            // Carries the sector's ETF, which is what a click loads. The box is already mirrored
            // and can be compared with mouse positions as it is.
            m_rowHits.push_back({place(sx, 180, sx + cw, 214), s.etf});
        }
        top = 226;
    }

    const int cw2 = (w - 10) / 2;
    // The title is passed untranslated; paintList translates it. Both calls append their rows to
    // m_rowHits.
    paintList(p, side, 0, top, cw2, m_nearLows, kShort, QT_TR_NOOP("NEW LOWS"));
    paintList(p, side, mid + 5, top, cw2, m_nearHighs, kLong, QT_TR_NOOP("NEW HIGHS"));
    p.setPen(kBorder);
    p.drawLine(mid, top, mid, h - 22);

    // Footer: the count at the far end, the note in the room left before it, set smaller and then
    // cut where a translation is longer, so the two never meet; a cut note's whole text is its tip.
    p.fillRect(QRect(0, h - 22, w, 22), breadthStrip());
    const QString line = tr_("NH-NL %1  \u00b7  %2\u2191 / %3\u2193  \u00b7  univ %4")
                             .arg(numtext::asprintf("%+d", net))
                             .arg(H)
                             .arg(L)
                             .arg(m_universe);
    const QString count = side.mirrored ? dense::isolatedPieces(line) : line;
    p.setFont(breadthFont(this, 700, 8.5, 100));
    p.setPen(net < 0 ? kShort : kLong);
    const int countWidth = p.fontMetrics().horizontalAdvance(count);
    p.drawText(place(0, h - 22, w - 13, h - 1), side.align(Qt::AlignRight | Qt::AlignVCenter), count);
    p.setFont(breadthFont(this, 400, 8.5, 100));
    p.setPen(kTextMuted);
    m_footerNote =
        tr_("S&P 500 + Nasdaq-100 · 52-wk basis · DIST = % to extreme · click a row to load · not investment "
            "advice");
    // The lower bound of 10 keeps the right corner from passing the left one when the count takes
    // nearly all the width.
    m_footerNoteBox = place(10, h - 22, std::max(10, w - 13 - countWidth - 12), h - 1);
    // The flag lets event() offer the full note as a tip just when it was shortened.
    m_footerNoteCut =
        dense::fittedCaption(p, m_footerNoteBox, side.align(Qt::AlignLeft | Qt::AlignVCenter), m_footerNote);
}

// Draws one column of the board and records a click target for each row it draws. The list must
// already be sorted nearest first, because rows that do not fit are dropped from the end; the
// title still gives the full count. The painter's layout direction is the same on return as on
// entry.
void BreadthScannerWindow::paintList(QPainter& p, const dense::TableSpan& side, int x, int top, int cw2,
                                     const std::vector<Stock>& list, const QColor& c, const char* title) {
    const auto place = [&side](int l, int t, int r, int b) { return side.box(breadthCorners(l, t, r, b)); };
    p.setFont(breadthFont(this, 700, 10, 106));
    p.setPen(c);
    p.drawText(side.box(QRect(x + 8, top, cw2 - 16, 20)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
               tr_(title) + QStringLiteral("  (%1)").arg(int(list.size())));
    // Column edges are cumulative, and the last column takes what rounding leaves. For cw2 = 465
    // and x = 0, D is 449 and the edges are 8, 160, 249, 352 and 457.
    const int D = cw2 - 16;
    const int c0 = x + 8;
    const int c1 = c0 + int(0.34 * D);
    const int c2 = c1 + int(0.20 * D);
    const int c3 = c2 + int(0.23 * D);
    const int c4 = c0 + D;
    p.setFont(breadthFont(this, 400, 8, 100));
    p.setPen(kTextMuted);
    p.drawText(place(c0, top + 22, c1 - 1, top + 37), side.align(Qt::AlignLeft | Qt::AlignVCenter), tr_("SYMBOL"));
    p.drawText(place(c1, top + 22, c2 - 1, top + 37), side.align(Qt::AlignRight | Qt::AlignVCenter), tr_("DIST"));
    p.drawText(place(c2, top + 22, c3 - 1, top + 37), side.align(Qt::AlignRight | Qt::AlignVCenter), tr_("PRICE"));
    p.drawText(place(c3, top + 22, c4 - 1, top + 37), side.align(Qt::AlignRight | Qt::AlignVCenter), tr_("%CHG"));
    p.setPen(kBorder);
    // The line is laid out as a one-pixel-high box so that it can be mirrored like the text above
    // it.
    p.drawLine(side.box(QRect(c0, top + 38, c4 - c0 + 1, 1)).topLeft(),
               side.box(QRect(c0, top + 38, c4 - c0 + 1, 1)).topRight());
    p.setFont(breadthFont(this, 400, 9.5, 100));
    // Height left after 40 pixels of title and captions and the 22 of the footer. At a height of
    // 620 with top = 226 it is 332, room for 18 rows of 18 pixels.
    const int space = height() - top - 62;
    if (list.empty()) {
        p.setPen(kTextMuted);
        p.drawText(place(c0, top + 40, x + cw2 - 9, top + 57), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   m_status.startsWith(QLatin1String("OFFLINE")) ? trStatus(m_status) : tr_("\u2014 none \u2014"));
        return;
    }
    // Less than one row of 18 pixels remains. Both early returns come before the layout direction
    // is changed, so they have nothing to restore.
    if (space <= 17)
        return;
    // The boxes are placed already, so each row is drawn left to right: a change keeps its sign
    // before it ("+1.25%").
    const Qt::LayoutDirection desk = p.layoutDirection();
    p.setLayoutDirection(Qt::LeftToRight);
    const int rows = std::min(int(list.size()), space / 18);
    for (int k = 0; k < rows; ++k) {
        const Stock& s = list[std::size_t(k)];
        const int y = top + 40 + 18 * k;
        const bool atExtreme = s.distance <= kAtExtreme;
        const QRect band = place(c0, y, x + cw2 - 9, y + 17);
        if (atExtreme)
            p.fillRect(band, breadthAlpha(c, 60));
        else if (k % 2 == 0)
            p.fillRect(band, kZebra);
        p.setPen(atExtreme ? c : kAccent);
        p.drawText(place(c0, y, c1 - 1, y + 17), side.align(Qt::AlignLeft | Qt::AlignVCenter), s.symbol);
        // The ink fades with distance, from alpha 255 at the extreme to 112 at the 10% limit; a
        // distance of 0.05 gives 71 + 112 = 183.
        p.setPen(breadthAlpha(c, int((1 - std::min(s.distance / kListLimit, 1.0)) * 143) + 112));
        p.drawText(place(c1, y, c2 - 1, y + 17), side.align(Qt::AlignRight | Qt::AlignVCenter),
                   numtext::asprintf("%.1f%%", s.distance * 100));
        p.setPen(kTextPrimary);
        p.drawText(place(c2, y, c3 - 1, y + 17), side.align(Qt::AlignRight | Qt::AlignVCenter),
                   numtext::number(s.price, 'f', 2));
        p.setPen(s.hasChange ? breadthChangeInk(s.changePercent) : kTextMuted);
        p.drawText(place(c3, y, c4 - 1, y + 17), side.align(Qt::AlignRight | Qt::AlignVCenter),
                   s.hasChange ? numtext::asprintf("%+.2f%%", s.changePercent) : numtext::missing());
        // Added only for rows drawn, so stocks cut off by the panel's height cannot be clicked.
        m_rowHits.push_back({place(c0, y, c4, y + 18), s.symbol});
    }
    // The caller goes on to draw the second list and the footer with this painter and needs the
    // desk's own direction back.
    p.setLayoutDirection(desk);
}

// Answers tooltip requests from the state of the last paint. They are consumed even when there is
// nothing to show, and a tip left open from the note is hidden once the pointer is elsewhere;
// other events go to QWidget.
bool BreadthScannerWindow::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (m_footerNoteCut && m_footerNoteBox.contains(help->pos()))
            QToolTip::showText(help->globalPos(), m_footerNote, this, m_footerNoteBox);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// Searches the targets in the order they were painted and takes the first that holds the point. A
// hit, with any mouse button, publishes the symbol on the bus and ends there; a miss, or a panel
// built without a bus, leaves the press to QWidget.
void BreadthScannerWindow::mousePressEvent(QMouseEvent* event) {
    if (m_bus) {
        const QPoint point(int(event->position().x()), int(event->position().y()));
        for (const RowHit& hit : m_rowHits) {
            if (hit.rect.contains(point) && !hit.symbol.isEmpty()) {
                m_bus->setSymbol(hit.symbol);
                return;
            }
        }
    }
    QWidget::mousePressEvent(event);
}

} // namespace quorvane
