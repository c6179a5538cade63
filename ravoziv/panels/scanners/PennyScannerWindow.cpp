/*
 * Draws six lists of stocks as a grid of cards, three across and two down, and flashes a row when
 * its price moves. A reply runs through onFetched, which parses it whole, replaces m_payload,
 * compares prices with the last ones seen and then reports to the feed. A reply that fails to
 * parse goes to onFetchFailed instead and leaves the earlier rows in place. Painting records where
 * each row was drawn in m_targets, and mousePressEvent looks clicks up there, so clicks follow the
 * last paint.
 */
#include "panels/scanners/PennyScannerWindow.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

#include "core/Theme.h"
#include "panels/kit/FeedStatus.h"
#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "panels/scanners/FeedPanel.h"
#include "panels/scanners/ServiceFeed.h"
#include "panels/scanners/wire.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"

namespace quorvane {

namespace {

// About thirty repaints a second, and just while a flash is running.
constexpr int kPennyFlashMs = 33;
// Card titles in card order, drawn as written.
constexpr const char* kPennyCardTitles[PennyScannerWindow::kListCount] = {
    QT_TR_NOOP("TOP GAINERS"), QT_TR_NOOP("PRE-MARKET"), QT_TR_NOOP("LOW FLOAT"),
    QT_TR_NOOP("MOST ACTIVE"), QT_TR_NOOP("TOP LOSERS"), QT_TR_NOOP("VOL SPIKE (RVOL)")};

// Zero falls through to the muted colour, and so does a NaN, since both comparisons are false for
// it.
QColor pennySignColour(double value) {
    if (value > 0)
        return kLong;
    if (value < 0)
        return kShort;
    return kTextMuted;
}

// Nothing is returned for a missing key, a null or a number sent as text, which keeps an absent
// figure apart from a real 0.
std::optional<double> pennyNumber(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return std::nullopt;
    return v.toDouble();
}

} // namespace

// The order is the card order: one index picks the key, the card title and the entry in
// m_payload.lists. Index 2 is "lowfloat" here and "LOW FLOAT" in the titles, so a change to one
// order has to be made in the other.
const std::array<const char*, PennyScannerWindow::kListCount>& PennyScannerWindow::listKeys() {
    static const std::array<const char*, kListCount> keys = {"gainers",     "premarket", "lowfloat",
                                                             "most_active", "losers",    "runners"};
    return keys;
}

PennyScannerWindow::PennyScannerWindow(EngineHandle* engine, QWidget* parent) : QWidget(parent), m_engine(engine) {
    const FeedSpec& spec = *feedSpec("pennyScanner");
    setMinimumSize(spec.minWidth, spec.minHeight);
    // Qt does not clear the background of an opaque widget, so paintEvent has to fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
    m_feed = new ServiceFeed(spec, this);
    connect(m_feed->fetcher(), &PanelDataFetcher::fetched, this, &PennyScannerWindow::onFetched);
    connect(m_feed->fetcher(), &PanelDataFetcher::failed, this,
            [this](const QString&) { onFetchFailed(m_feed->fetcher()->lastFailureWord()); });
    // The band's seconds counter moves on every tick.
    connect(m_feed, &ServiceFeed::ticked, this, qOverload<>(&QWidget::update));
    m_flashTimer = new QTimer(this);
    m_flashTimer->setInterval(kPennyFlashMs);
    connect(m_flashTimer, &QTimer::timeout, this, &PennyScannerWindow::onFlashTick);
    // Started last, because onFetched uses the flash timer and the connections made above.
    m_feed->start();
}

QString PennyScannerWindow::status() const { return m_feed->status(); }

// Asks about the payload held now, which after a failed fetch is still the last good one.
bool PennyScannerWindow::anyRows() const {
    for (const QList<Row>& list : m_payload.lists)
        if (!list.isEmpty())
            return true;
    return false;
}

QString PennyScannerWindow::emptyStateText() const {
    if (anyRows())
        return {};
    return status().startsWith(QLatin1String("OFFLINE")) ? status()
                                                         : QStringLiteral(QT_TR_NOOP("Awaiting scanner data\u2026"));
}

// Returns 0 for a time that is missing or unusable, and statusText then shows the status without
// an age.
int64_t PennyScannerWindow::asOfMs(const QJsonValue& value) {
    if (!value.isDouble())
        return 0;
    // A double outside the 64-bit range (or not finite) has no integer; converting it would be
    // undefined behaviour.
    const double ms = std::trunc(value.toDouble());
    // The largest 64-bit integer is about 9.223e18, so a value inside these bounds fits the cast.
    if (!std::isfinite(ms) || ms >= 9.2e18 || ms <= -9.2e18)
        return 0;
    return static_cast<int64_t>(ms);
}

// The symbol is the one field a row must have. A list entry that is not an object reads as an
// empty object, has no symbol and is dropped the same way.
std::optional<PennyScannerWindow::Row> PennyScannerWindow::readRow(const QJsonObject& o) {
    Row r;
    r.symbol = o.value(QLatin1String("symbol")).toString();
    if (r.symbol.isEmpty())
        return std::nullopt;
    // A price or change the list lacks (missing, null, a text) is a gap, never a quote of 0.00
    // or a flat day.
    r.price = feed::figureOrGap(o.value(QLatin1String("price")));
    r.chgPct = feed::figureOrGap(o.value(QLatin1String("chg_pct")));
    // The flag records that the figure was sent, so drawScan can tell a real 0 from a gap and draw
    // the dash for the gap.
    if (const std::optional<double> v = pennyNumber(o, "rvol")) {
        r.rvol = *v;
        r.hasRvol = true;
    }
    if (const std::optional<double> v = pennyNumber(o, "gap_pct")) {
        r.gapPct = *v;
        r.hasGap = true;
    }
    if (const std::optional<double> v = pennyNumber(o, "float")) {
        r.floatShares = *v;
        r.hasFloat = true;
    }
    return r;
}

QList<PennyScannerWindow::Row> PennyScannerWindow::readList(const QJsonObject& root, const QString& key) {
    QList<Row> rows;
    for (const QJsonValue& v : root.value(key).toArray())
        if (std::optional<Row> r = readRow(v.toObject()))
            rows.append(*r);
    return rows;
}

std::optional<PennyScannerWindow::Payload> PennyScannerWindow::read(const QByteArray& body) {
    const QJsonDocument doc = PanelDataFetcher::replyDocument(body);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();
    // All six lists are checked before one is read, so a reply that fails on a single key is
    // refused whole and cannot replace some cards while emptying others.
    for (const char* key : listKeys())
        if (!replyList(root, QString::fromLatin1(key)))
            return std::nullopt;
    Payload payload;
    for (int i = 0; i < kListCount; ++i)
        payload.lists[size_t(i)] = readList(root, QString::fromLatin1(listKeys()[size_t(i)]));
    payload.asOfMs = asOfMs(root.value(QLatin1String("as_of_ms")));
    return payload;
}

// Adds the age of the data to a live status: a reply stamped 12345 ms ago gives "LIVE · 12s". A
// status other than live, or a stamp of 0, comes back unchanged.
QString PennyScannerWindow::statusText(const QString& status, int64_t asOfMs, int64_t nowMs) {
    if (status != kFeedLive || asOfMs <= 0)
        return status;
    const int64_t age = nowMs - asOfMs;
    // A stamp less than a second ahead of this clock is accepted and reads 0s, because the
    // division truncates towards zero. Further ahead, or a day old and more, the age is left out.
    if (age < -999 || age > 86399999)
        return status;
    return QStringLiteral("LIVE \u00b7 %1s").arg(age / 1000);
}

void PennyScannerWindow::refresh() { m_feed->refresh(); }

void PennyScannerWindow::onFetched(const QByteArray& body) {
    std::optional<Payload> payload = read(body);
    if (!payload) {
        // A body that is a JSON object but lacks what read needs is told apart from one that is no
        // JSON object at all.
        onFetchFailed(QJsonDocument::fromJson(body).isObject() ? kFeedBadReply : QStringLiteral("bad json"));
        return;
    }
    m_payload = std::move(*payload);
    const int64_t now = fixedOrWallNowMs();
    for (const QList<Row>& list : m_payload.lists)
        markFlashes(list, now);
    // A running timer is left alone so that its next tick is not put off by the reply. If no flash
    // is running, onFlashTick stops the timer at its first tick.
    if (!m_flashEnds.isEmpty() && !m_flashTimer->isActive())
        m_flashTimer->start();
    // Comes after the payload has been replaced, since anyRows has to answer for the new rows.
    m_feed->replied(anyRows());
    update();
}

// The payload is kept, so rows from the last good reply stay on screen and the feed is told
// whether there are some.
void PennyScannerWindow::onFetchFailed(const QString& error) {
    m_feed->failed(error, anyRows());
    update();
}

void PennyScannerWindow::markFlashes(const QList<Row>& rows, int64_t nowMs) {
    for (const Row& r : rows) {
        // Written as a negation so that a NaN is skipped along with zero and negative prices. The
        // last usable price stays stored, and the next real one is compared with that.
        if (!(r.price > 0))
            continue;
        const auto last = m_lastPrices.constFind(r.symbol);
        // A symbol seen for the first time has nothing to compare with and does not flash. From
        // 2.10 to 2.14 the direction is 1, and a further move during the flash sets a new end and
        // direction.
        if (last != m_lastPrices.constEnd() && std::fabs(*last - r.price) > 1e-9) {
            m_flashEnds.insert(r.symbol, dense::flashUntil(nowMs));
            m_flashDirs.insert(r.symbol, r.price > *last ? 1 : -1);
        }
        m_lastPrices.insert(r.symbol, r.price);
    }
}

void PennyScannerWindow::onFlashTick() {
    // The repaint is asked for before the check, so the tick that finds every flash over still
    // paints once and removes the last wash.
    update();
    const int64_t now = fixedOrWallNowMs();
    for (const int64_t end : std::as_const(m_flashEnds))
        if (dense::flashRunning(end, now))
            return;
    m_flashTimer->stop();
}

void PennyScannerWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_feed->shown();
}

void PennyScannerWindow::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // The bands are stored as drawn, already mirrored where the desk reads from the right, so the
    // click position needs no conversion. A click outside them does nothing.
    for (const auto& [band, symbol] : std::as_const(m_targets)) {
        if (band.contains(at)) {
            if (!symbol.isEmpty())
                emit symbolActivated(symbol);
            return;
        }
    }
}

void PennyScannerWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const int W = width();
    const int H = height();
    const QFont base = wire::baseFont();
    p.setFont(base);
    p.fillRect(rect(), kBgCard);
    // Cleared before the early return for an empty panel, so rows from an earlier paint cannot be
    // clicked there.
    m_targets.clear();

    // The band, the cards and their columns are placed left to right once; an Arabic desk reads
    // them from the right (the first card at the right edge), and a click finds the row where it
    // is drawn.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const Qt::Alignment leading = side.align(Qt::AlignLeft | Qt::AlignVCenter);
    p.fillRect(wire::box(0, 0, W - 1, 29), kBgInput);
    p.setFont(wire::font(base, 10, 700, 108));
    p.setPen(kAccent);
    p.drawText(side.box(wire::box(10, 0, W - 11, 29)), leading, tr_("PENNY SCANNER \u00b7 <$10 MOMENTUM"));
    p.setFont(wire::font(base, 9, 400));
    p.setPen(wire::statusColour(status()));
    p.drawText(side.box(wire::box(0, 0, W - 13, 29)), side.align(Qt::AlignRight | Qt::AlignVCenter), [&] {
        // "LIVE · 12s": the word is looked up, the age reads the same everywhere.
        const QString shown = statusText(status(), m_payload.asOfMs, fixedOrWallNowMs());
        // The first four characters are the word LIVE, so mid(4) keeps " · 12s" and the translated
        // word goes before it.
        return shown.startsWith(QStringLiteral("LIVE \u00b7 ")) ? tr_("LIVE") + shown.mid(4) : trStatus(shown);
    }());

    if (!anyRows()) {
        p.setFont(wire::font(base, 10, 400));
        p.setPen(kTextMuted);
        p.drawText(rect(), Qt::AlignCenter, wire::shownNote(emptyStateText()));
        return;
    }
    // The 20 pixels are four gaps of 5. A width of 920 gives cards of 300 starting at 5, 310 and
    // 615, with 5 left at the right.
    const int CW = (W - 20) / 3;
    // A height of 656 gives cards of 300 with tops at 35 and 340. The second row then ends at 640,
    // where the caption's box starts.
    const int CH = (H - 56) / 2;
    const int lefts[3] = {5, CW + 10, 2 * CW + 15};
    for (int i = 0; i < kListCount; ++i) {
        const int left = lefts[i % 3];
        const int top = i < 3 ? 35 : CH + 40;
        drawScan(p, side, QRect(left, top, CW, CH), tr_(kPennyCardTitles[i]), m_payload.lists[size_t(i)]);
    }
    p.setFont(wire::font(base, 8, 400));
    p.setPen(kTextMuted);
    // Set smaller, then elided, where a language's words run longer than the panel is wide: it
    // was cut mid-word at the edge.
    dense::fittedCaption(
        p, side.box(wire::box(10, H - 16, W - 11, H - 3)), leading,
        tr_("Near real-time \u00b7 penny/sub-$10 \u00b7 Float amber <20M (squeeze-prone) \u00b7 RVOL amber >=3x "
            "(in play) \u00b7 click a row to chart it"));
}

// Draws one card. The card comes in unmirrored and each box is mirrored once, as it is drawn, so a
// rectangle that has been through side.box must not go through it again. The columns sit at fixed
// offsets up to 263 from the card's left edge and do not stretch with its width.
void PennyScannerWindow::drawScan(QPainter& p, const dense::TableSpan& side, const QRect& card, const QString& title,
                                  const QList<Row>& rows) {
    const int L = card.left();
    const int T = card.top();
    const int R = card.right();
    const int B = card.bottom();
    const auto box = [&side](int x1, int y1, int x2, int y2) { return side.box(wire::box(x1, y1, x2, y2)); };
    const QFont base = wire::baseFont();
    p.fillRect(side.box(card), kBgCard);
    p.setFont(wire::font(base, 9, 700, 108));
    p.setPen(kAccent);
    p.drawText(box(L + 6, T + 2, R - 6, T + 17), side.align(Qt::AlignLeft | Qt::AlignVCenter), title);

    p.setFont(wire::font(base, 7.5, 700));
    p.setPen(kColHeaderAmber);
    // A head longer in the trader's language than its narrow column is set smaller, not run
    // into the next one.
    const auto head = [&](int from, int to, const char* text, Qt::Alignment align) {
        dense::fittedCaption(p, box(L + from, T + 19, L + to, T + 31), side.align(align | Qt::AlignVCenter), tr_(text));
    };
    head(5, 51, QT_TR_NOOP("Sym"), Qt::AlignLeft);
    head(55, 91, QT_TR_NOOP("Last"), Qt::AlignRight);
    head(95, 135, QT_TR_NOOP("Chg%"), Qt::AlignRight);
    head(139, 179, QT_TR_NOOP("Gap%"), Qt::AlignRight);
    head(183, 223, QT_TR_NOOP("Float"), Qt::AlignRight);
    head(227, 259, QT_TR_NOOP("RVOL"), Qt::AlignRight);
    p.fillRect(box(L + 5, T + 33, L + 263, T + 33), kBorder);

    const QFont regular = wire::font(base, 8, 400);
    const QFont bold = wire::font(base, 8, 700);
    const int64_t now = fixedOrWallNowMs();
    // The boxes are placed already, so each cell is drawn left to right: a change keeps its sign
    // before it ("+12%") on an Arabic desk.
    const Qt::LayoutDirection desk = p.layoutDirection();
    p.setLayoutDirection(Qt::LeftToRight);
    const Qt::Alignment left = side.align(Qt::AlignLeft);
    const Qt::Alignment right = side.align(Qt::AlignRight);
    for (int i = 0; i < rows.size(); ++i) {
        const int top = T + 36 + 15 * i;
        // With a top of 35 and a height of 300 the bottom is 334, so rows start at 71, 86 and so
        // on to 311, which makes 17. Later rows are not drawn and get no click target.
        if (top > B - 13)
            break;
        const Row& r = rows[i];
        const QRect band = side.box(QRect(L + 5, top, 258, 15));
        const int64_t flashEnd = m_flashEnds.value(r.symbol);
        if (dense::flashRunning(flashEnd, now)) {
            // The wash takes the place of the zebra stripe and is partly transparent, so the
            // card's background shows through it.
            QColor wash = m_flashDirs.value(r.symbol, 1) < 0 ? kShort : kLong;
            wash.setAlpha(95);
            p.fillRect(band, wash);
        } else if (i % 2 == 0) {
            p.fillRect(band, kZebra);
        }
        m_targets.append({band, r.symbol});
        const int bottom = top + 14;
        const auto at = [&](int from, int to) { return box(L + from, top, L + to, bottom); };
        wire::cell(p, at(5, 51), r.symbol, kTextPrimary, bold, left);
        wire::cell(p, at(55, 91), numtext::asprintf("%.2f", r.price), kTextPrimary, regular, right);
        // The colour follows the exact value and the text is rounded, so a change of 0.3 reads
        // "+0%" in the rising colour.
        wire::cell(p, at(95, 135), numtext::asprintf("%+.0f%%", r.chgPct), pennySignColour(r.chgPct), regular, right);
        wire::cell(p, at(139, 179), r.hasGap ? numtext::asprintf("%+.0f%%", r.gapPct) : wire::dash(),
                   r.hasGap ? pennySignColour(r.gapPct) : kTextMuted, regular, right);
        // A float of exactly 20,000,000 is not below the limit and stays muted.
        wire::cell(p, at(183, 223), r.hasFloat ? dense::fmtCompactCount(r.floatShares) : wire::dash(),
                   r.hasFloat && r.floatShares < 20000000.0 ? kAccent : kTextMuted, regular, right);
        // The limit is tested on the exact figure: 2.6 is printed as "3x" but stays muted.
        wire::cell(p, at(227, 259), r.hasRvol ? numtext::asprintf("%.0fx", r.rvol) : wire::dash(),
                   r.hasRvol && r.rvol >= 3.0 ? kAccent : kTextMuted, regular, right);
    }
    p.setLayoutDirection(desk);
}

} // namespace quorvane
