/*
 * Fetches a symbol's gamma split as JSON, turns it into a list of expiries and paints that list as
 * a headline, a table and a footer. The timer and a change of symbol both lead to refresh, whose
 * answer comes back through onFetched or onFetchFailed; these set the status and the error and
 * mark the content dirty. Painting only reads those fields. A failed or unreadable reply leaves
 * the rows in place, so an outage shows the last figures with the status STALE rather than an
 * empty panel.
 */
#include "trading/panels/GexExpiriesWindow.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPainter>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "data/PanelDataFetcher.h"
#include "market/NewYorkClock.h"
#include "market/PriceText.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"

namespace quorvane {

namespace {

constexpr int kGexExpPollMs = 60000;
constexpr int kGexExpTimeoutMs = 9000;
// Boxes here include their last pixel, so a row starting at y ends at y + 16.
constexpr int kGexExpRowHeight = 17;

QString gexExpLoading() { return QStringLiteral("Loading\u2026"); }

QFont gexExpFont(const QFont& base, int weight, double pt) {
    QFont f = base;
    f.setWeight(QFont::Weight(weight));
    f.setPointSizeF(pt);
    return f;
}

// Inclusive pixel coordinates, as the layout is written.
QRect gexExpBox(int left, int right, int top, int bottom) { return QRect(QPoint(left, top), QPoint(right, bottom)); }

// Zero, a negative price and NaN all fail the test and give the caller's own mark for a missing
// price.
QString gexExpPrice(double price, const QString& symbol, const QString& absent) {
    return price > 0 ? priceStrForSymbol(price, symbol) : absent;
}

} // namespace

GexExpiriesWindow::GexExpiriesWindow(QWidget* parent) : PerfPanel(parent), m_status(gexExpLoading()) {
    setMinimumSize(380, 220);
    // Qt does not clear the ground of an opaque widget, so paintContent has to fill its whole
    // rectangle first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_fetcher = new PanelDataFetcher(this);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &GexExpiriesWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &GexExpiriesWindow::onFetchFailed);
    // The poll runs visible or not, so a panel brought forward shows a recent read at once.
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &GexExpiriesWindow::refresh);
    m_timer->start(kGexExpPollMs);
    // The timer first fires after a full minute, so the first read is asked for here.
    refresh();
}

void GexExpiriesWindow::refresh() {
    // Encoding keeps a symbol's own characters from being read as part of the address: "/NQ" is
    // sent as "%2FNQ".
    m_fetcher->fetch(QStringLiteral("/api/gex/public?symbol=") + QString::fromLatin1(QUrl::toPercentEncoding(m_symbol)),
                     kGexExpTimeoutMs);
}

void GexExpiriesWindow::setGexSymbol(const QString& symbol) {
    const QString s = symbol.trimmed().toUpper();
    // Setting the symbol already shown keeps its rows and status and asks for nothing.
    if (s.isEmpty() || s == m_symbol)
        return;
    m_symbol = s;
    // The old symbol's rows must go before the next paint, which would otherwise show them under
    // the new name.
    m_expiries.clear();
    m_hasData = false;
    m_status = gexExpLoading();
    markContentDirty();
    refresh();
}

void GexExpiriesWindow::onFetched(const QByteArray& reply) {
    const QJsonDocument doc = QJsonDocument::fromJson(reply);
    // An empty object counts as a failed read, not as a symbol without expiries, so the rows and
    // the time of the last good read stay as they were.
    if (!doc.isObject() || doc.object().isEmpty()) {
        m_error = QStringLiteral("bad json");
        m_status = m_hasData ? QStringLiteral("STALE") : QStringLiteral("OFFLINE");
        markContentDirty();
        return;
    }
    m_expiries = parseExpiries(reply);
    // Painting takes the first expiry without a check whenever this flag is set, so it may be true
    // only while the list holds a row. A readable reply with no usable expiry therefore clears the
    // table and gives NO DATA, not STALE.
    m_hasData = !m_expiries.isEmpty();
    m_status = m_hasData ? QStringLiteral("LIVE") : QStringLiteral("NO DATA");
    m_lastGood = OwnStamp::now();
    m_error.clear();
    markContentDirty();
}

void GexExpiriesWindow::onFetchFailed(const QString& error) {
    m_error = error;
    m_status = m_hasData ? QStringLiteral("STALE") : QStringLiteral("OFFLINE");
    markContentDirty();
}

QList<GexExpiriesWindow::Expiry> GexExpiriesWindow::parseExpiries(const QByteArray& reply) {
    QList<Expiry> out;
    const QJsonValue list = QJsonDocument::fromJson(reply).object().value(QStringLiteral("expiries"));
    if (!list.isArray())
        return out;
    for (const QJsonValue& v : list.toArray()) {
        const QJsonObject o = v.toObject();
        // A key that is missing or not a number reads as 0, which drops the entry for exp_ms and
        // means absent for a wall or the flip.
        const auto num = [&o](const char* key) { return o.value(QLatin1String(key)).toDouble(0.0); };
        Expiry e;
        const double ms = std::trunc(num("exp_ms"));
        // Casting a double outside the range of int64_t is undefined, so the value is bounded just
        // below that limit (about 9.22e18) first; anything beyond becomes 0 and is dropped below.
        e.exp_ms = std::isfinite(ms) && std::abs(ms) < 9.2e18 ? static_cast<int64_t>(ms) : 0;
        e.net_gex = num("net_gex");
        e.share_pct = num("share_pct");
        e.call_wall = num("call_wall");
        e.put_wall = num("put_wall");
        e.flip = num("flip");
        if (e.exp_ms >= 1 && std::isfinite(e.share_pct))
            out.append(e);
    }
    // Soonest first, so a panel too short for all rows leaves out the furthest expiries.
    std::sort(out.begin(), out.end(), [](const Expiry& a, const Expiry& b) { return a.exp_ms < b.exp_ms; });
    return out;
}

QString GexExpiriesWindow::expiryLabel(int64_t expiryMs, int64_t nowMs) {
    // Both dates are taken in New York, so the 0DTE mark does not depend on the desk's own time
    // zone: at 02:00 UTC on 11 June it is still 10 June there, and an expiry of 10 June keeps its
    // mark.
    const QDate expiry = newYorkDate(expiryMs);
    const QDate today = newYorkDate(nowMs);
    // The C locale gives English month names whatever the desk's language.
    QString label = QLocale::c().toString(expiry, QStringLiteral("MMM d"));
    if (expiry == today)
        label += QStringLiteral(" \u00b7 0DTE");
    return label;
}

QStringList GexExpiriesWindow::rowsForTest() const {
    const int64_t now = fixedOrWallNowMs();
    const QString dash = QStringLiteral("-");
    QStringList rows;
    for (const Expiry& e : m_expiries)
        rows << QStringLiteral("%1 | %2% | %3 | CW %4 | PW %5 | FLIP %6")
                    .arg(expiryLabel(e.exp_ms, now), numtext::number(e.share_pct, 'f', 1),
                         e.net_gex >= 0 ? QStringLiteral("+") : dash, gexExpPrice(e.call_wall, m_symbol, dash),
                         gexExpPrice(e.put_wall, m_symbol, dash), gexExpPrice(e.flip, m_symbol, dash));
    return rows;
}

void GexExpiriesWindow::paintContent(QPainter& p, const QRect& rect) {
    const int W = rect.width();
    const int Ht = rect.height();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setFont(uiFont(8));
    p.fillRect(rect, kBg);

    QString statusText = m_status;
    QColor statusColour = kTextMuted;
    // With rows on hand the header is worked out from the age of the last good read and the error;
    // the bare status stands only while there are none.
    if (m_hasData) {
        const dense::StatusText s =
            dense::freshnessStatus(m_lastGood, m_status == QLatin1String("LIVE"), m_error);
        statusText = s.text;
        statusColour = s.colour;
    }
    const int H = dense::panelHeader(p, W, tr_("GAMMA BY EXPIRY") + QStringLiteral(" \u00b7 ") + m_symbol, statusText,
                                     statusColour, QString(), true);

    if (!m_hasData) {
        const char* text = m_status == QLatin1String("OFFLINE") ? QT_TR_NOOP("Couldn't reach the gamma feed")
                           : m_status == QLatin1String("NO DATA")
                               ? QT_TR_NOOP("No per-expiry read for this symbol yet")
                               : QT_TR_NOOP("Awaiting the per-expiry gamma read\u2026");
        dense::honestEmpty(p, gexExpBox(16, W - 17, H, Ht - 1), QString::fromUtf8(text));
        return;
    }

    const int64_t now = fixedOrWallNowMs();
    // The search starts at the soonest expiry and moves only to a strictly larger share, so of two
    // equal shares the sooner one is the headline.
    const Expiry* top = &m_expiries.front();
    for (const Expiry& e : m_expiries)
        if (e.share_pct > top->share_pct)
            top = &e;
    // An Arabic desk reads the panel from the right: the top share and its line from the right
    // edge, the table's expiry column at the right and the flip at the left, the footer from the
    // right; each figure reads left to right in its place.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const QFont base = p.font();
    const QFont big = gexExpFont(base, 700, 12);
    const QString bigText = numtext::number(top->share_pct, 'f', 0) + QStringLiteral("%");
    p.setFont(big);
    p.setPen(kAccent);
    const QRect bigBand = gexExpBox(10, W - 11, H + 6, H + 31);
    // Measured while the big font is set, since the sentence is placed by it: an advance of 40
    // puts the figure at 10 to 50 and the sentence from 58.
    const int advance = p.fontMetrics().horizontalAdvance(bigText);
    const Qt::LayoutDirection desk = p.layoutDirection();
    p.setLayoutDirection(Qt::LeftToRight);
    p.drawText(side.box(gexExpBox(10, 10 + advance, bigBand.top(), bigBand.bottom())),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::AlignAbsolute, bigText);
    p.setLayoutDirection(desk);
    p.setFont(gexExpFont(base, 400, 8.5));
    p.setPen(kTextMuted);
    p.drawText(side.box(gexExpBox(advance + 18, W - 11, H + 6, H + 31)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
               tr_("of the chain's gamma sits in %1").arg(expiryLabel(top->exp_ms, now)));
    p.setFont(base);

    const int B = dense::sectionBanner(p, 10, H + 36, W - 20, tr_("EACH EXPIRY'S OWN BOOK"), 15);
    paintRows(p, W, Ht, B);

    p.setFont(gexExpFont(base, 400, 8));
    p.setPen(kTextDimmed);
    p.drawText(gexExpBox(10, W - 11, Ht - 30, Ht - 1),
               side.align(Qt::Alignment::fromInt(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap)),
               tr_("Each expiry read on its own with the chart's wall rules. Option data is delayed 15 minutes; net "
                   "gamma is a model sign, not dollars."));
}

void GexExpiriesWindow::paintRows(QPainter& p, int W, int Ht, int B) {
    const QFont base = p.font();
    // The three price columns share the width the fixed ones leave: W 542 gives C 100, so the flip
    // column ends at 529, 12 px short of the last pixel.
    const int C = std::max(60, (W - 242) / 3);
    struct Column {
        const char* title;
        int left;
        int right;
        Qt::Alignment align;
    };
    // Places are written for a desk read from the left; side turns both box and alignment, so a
    // cell drawn without it would stay on the wrong side on a mirrored desk.
    const Column cols[] = {{QT_TR_NOOP("EXPIRY"), 12, 103, Qt::AlignLeft},
                           {QT_TR_NOOP("SHARE"), 108, 195, Qt::AlignLeft},
                           {QT_TR_NOOP("NET"), 200, 229, Qt::AlignLeft},
                           {QT_TR_NOOP("CALL WALL"), 234, C + 229, Qt::AlignRight},
                           {QT_TR_NOOP("PUT WALL"), C + 234, 2 * C + 229, Qt::AlignRight},
                           {QT_TR_NOOP("FLIP"), 2 * C + 234, 3 * C + 229, Qt::AlignRight}};
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    p.setFont(gexExpFont(base, 700, 8));
    p.setPen(kTextDimmed);
    // The net sign's column is 30 px, narrower than its head in some languages ("الصافي",
    // "LÍQUIDO"), which lost its last letters at the column's edge: the head may run on over the
    // call wall's column up to that column's own head (its figures stand at its right). A head
    // longer than its room still is set smaller to fit.
    const QFontMetrics headMetrics(p.font());
    for (int k = 0; k < 6; ++k) {
        const Column& c = cols[k];
        // With C 100 the call wall's column ends at 329; if its head is 60 px wide, the net head
        // may run to 261 instead of 229.
        const int right =
            k == 2 ? std::max(c.right, cols[3].right - headMetrics.horizontalAdvance(tr_(cols[3].title)) - 8) : c.right;
        dense::fittedCaption(p, side.box(gexExpBox(c.left, right, B + 1, B + 13)),
                             side.align(c.align | Qt::AlignVCenter), tr_(c.title));
    }
    // A figure ("6190.00", "−γ", "38.5%") keeps its sign in front on either desk.
    const auto figure = [&](const QRect& box, Qt::Alignment align, const QString& text) {
        const Qt::LayoutDirection desk = p.layoutDirection();
        p.setLayoutDirection(Qt::LeftToRight);
        p.drawText(side.box(box), side.align(align | Qt::AlignVCenter), text);
        p.setLayoutDirection(desk);
    };

    const QFont normal = gexExpFont(base, 400, 8);
    const QFont bold = gexExpFont(base, 700, 8);
    const QString absent = QStringLiteral("\u2014");
    for (int i = 0; i < m_expiries.size(); ++i) {
        const int y = B + 15 + i * kGexExpRowHeight;
        // A row starting at Ht - 47 ends at Ht - 31, one pixel above the footer, so no row is
        // drawn cut or under the text.
        if (y > Ht - 47)
            break;
        const Expiry& e = m_expiries[i];
        dense::zebraRow(p, gexExpBox(10, W - 11, y, y + kGexExpRowHeight - 1), i);
        const auto cell = [&](const Column& c, const QString& text, const QColor& colour, const QFont& font) {
            p.setFont(font);
            p.setPen(colour);
            figure(gexExpBox(c.left, c.right, y, y + kGexExpRowHeight - 1), c.align, text);
        };
        p.setFont(normal);
        p.setPen(kTextPrimary);
        // Drawn without the figure helper, because a date label is text and follows the desk's
        // direction.
        p.drawText(side.box(gexExpBox(cols[0].left, cols[0].right, y, y + kGexExpRowHeight - 1)),
                   side.align(cols[0].align | Qt::AlignVCenter), expiryLabel(e.exp_ms, fixedOrWallNowMs()));
        p.setPen(kTextSecondary);
        // The share column is split in two: the number takes 108 to 147 and the bar 150 to 193.
        figure(gexExpBox(108, 147, y, y + kGexExpRowHeight - 1), Qt::AlignLeft,
               numtext::number(e.share_pct, 'f', 1) + QStringLiteral("%"));
        // The share bar grows the way the row reads.
        const double share = std::clamp(e.share_pct, 0.0, 100.0);
        // The bar is 44 px wide, so 38.5% fills 16 px (16.94 cut down), and a share of 0 or less
        // still shows 1 px.
        const int fill = std::max(1, static_cast<int>(share * 44 / 100));
        side.paintTurned(p, gexExpBox(150, 193, y + 6, y + 10), [&](const QRect& bar) {
            p.fillRect(bar, kBorderStrong);
            p.fillRect(QRect(bar.left(), bar.top(), fill, 5), kAccent);
        });
        // A net of exactly 0, or one missing from the reply, shows as plus, as it does in
        // rowsForTest.
        const bool up = e.net_gex >= 0;
        cell(cols[2], up ? QStringLiteral("+\u03b3") : QStringLiteral("\u2212\u03b3"), up ? kLong : kShort, bold);
        cell(cols[3], gexExpPrice(e.call_wall, m_symbol, absent), kLong, normal);
        cell(cols[4], gexExpPrice(e.put_wall, m_symbol, absent), kShort, normal);
        cell(cols[5], gexExpPrice(e.flip, m_symbol, absent), kTextPrimary, normal);
    }
    // The cells leave their own font on the painter, so the caller's is put back.
    p.setFont(base);
}

} // namespace quorvane
