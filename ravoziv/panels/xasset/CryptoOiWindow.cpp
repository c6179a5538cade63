// The crypto open interest table; see CryptoOiWindow.h.
#include "panels/xasset/CryptoOiWindow.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Theme.h"
#include "core/Translation.h"
#include "data/feeds/ByodFetcher.h"
#include "panels/xasset/OutsidePanelFrame.h"
#include "panels/xasset/OutsideSources.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"

namespace quorvane {

namespace {

const char kOiTickTag[] = "TICK";
const char kOiSwapSuffix[] = "-USDT-SWAP";
// Marks a number that did not read. Unlike 0 it cannot pass for a real amount, and the
// std::isfinite checks in rebuild and paintContent pick it out.
constexpr double kUnread = std::numeric_limits<double>::quiet_NaN();

} // namespace

// The fetcher and the timer are children of the panel, so Qt deletes them with it. The first
// request goes out from here, so the table does not wait for a timer to begin filling.
CryptoOiWindow::CryptoOiWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_fetcher(new ByodFetcher(this)), m_refreshTimer(new QTimer(this)) {
    setMinimumSize(380, 280);
    // Qt no longer clears the background before a paint, so each paint has to cover the whole
    // widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    outside::wireOutsidePanel(this, m_fetcher, m_refreshTimer, 60000);
    refresh();
}

// Sends two independent requests whose replies may come in either order. onFetched files each
// under its own tag, m_raw for open interest and m_tickers for prices, and rebuild joins the two.
void CryptoOiWindow::refresh() {
    markContentDirty();
    QUrlQuery swaps;
    swaps.addQueryItem(QStringLiteral("instType"), QStringLiteral("SWAP"));
    m_fetcher->get(QLatin1String(kTag),
                   outside::urlOf(outside::Source::Okx, QStringLiteral("/api/v5/public/open-interest"), swaps));
    m_fetcher->get(QLatin1String(kOiTickTag),
                   outside::urlOf(outside::Source::Okx, QStringLiteral("/api/v5/market/tickers"), swaps));
}

void CryptoOiWindow::onFetched(const QString& tag, const QByteArray& body) {
    const std::optional<QJsonArray> envelope = outside::okxEnvelopeData(body);
    if (!envelope) {
        // No answer of OKX's: the table and its prices stay as the last good replies left them,
        // under the stale word with this reason, instead of being cleared to "unreachable".
        if (tag == QLatin1String(kTag)) {
            m_fetcher->markProblem(QLatin1String(kTag), QStringLiteral("not an OKX reply"));
            markContentDirty();
        }
        // A ticker reply that does not read ends here without a mark against the source; the
        // prices already held stay in use.
        return;
    }
    const QJsonArray& data = *envelope;
    if (tag == QLatin1String(kOiTickTag)) {
        // Each reply replaces the whole price table, so a swap that OKX no longer lists does not
        // keep an old price. The key is the full instrument id, the same one rebuild looks up from
        // m_raw.
        m_tickers.clear();
        for (const QJsonValue& v : data) {
            const QJsonObject o = v.toObject();
            const QString inst = o.value(QLatin1String("instId")).toString();
            if (inst.endsWith(QLatin1String(kOiSwapSuffix)))
                m_tickers.insert(inst, {outside::okxNumber(o.value(QLatin1String("last"))),
                                        outside::okxNumber(o.value(QLatin1String("open24h")), kUnread)});
        }
    } else if (tag == QLatin1String(kTag)) {
        // The parsed amounts are kept apart from the finished rows, so that a later price reply
        // can rebuild the table without asking for open interest again.
        m_raw.clear();
        for (const QJsonValue& v : data) {
            const QJsonObject o = v.toObject();
            const QString inst = o.value(QLatin1String("instId")).toString();
            if (inst.endsWith(QLatin1String(kOiSwapSuffix)))
                m_raw.append({inst, outside::okxNumber(o.value(QLatin1String("oiUsd")), kUnread),
                              outside::okxNumber(o.value(QLatin1String("oiCcy")), kUnread)});
        }
        // Set even when no swap matched the suffix, so that rebuild still runs and can report the
        // empty payload. It is not reset afterwards.
        m_parsedOi = true;
    }
    rebuild(tag == QLatin1String(kTag));
}

// A failed price request changes nothing on screen. After a failed open interest request the panel
// repaints, because the header status is worked out from the fetcher during painting.
void CryptoOiWindow::onFailed(const QString& tag, const QString&) {
    if (tag != QLatin1String(kOiTickTag))
        markContentDirty();
}

// Builds the rows afresh from m_raw and m_tickers after either reply; the flag says whether open
// interest was the one that arrived.
void CryptoOiWindow::rebuild(bool openInterestReply) {
    // Prices that arrive first wait in m_tickers; without open interest there are no rows to
    // attach them to.
    if (!m_parsedOi)
        return;
    QList<Row> rows;
    double total = 0;
    bool anyAmount = false;
    for (const OiRaw& raw : m_raw) {
        Row r;
        r.symbol = outside::instrumentCoin(raw.instId);
        r.oiUsd = raw.oiUsd;
        r.oiCcy = raw.oiCcy;
        const auto t = m_tickers.constFind(raw.instId);
        // A swap without a ticker keeps its row, with last at 0 and the change at NaN, and both
        // are painted as a dash.
        if (t != m_tickers.cend()) {
            r.last = t->last;
            // False for NaN as well as for zero, so a missing day's open leaves the change
            // unknown. With an open of 100 and a last price of 105 the change is 5.0 percent.
            if (t->open24h > 0)
                r.change24hPct = (t->last / t->open24h - 1.0) * 100.0;
        }
        if (std::isfinite(r.oiUsd)) {
            total += r.oiUsd;
            anyAmount = true;
        }
        rows.append(r);
    }
    // Largest first; a swap whose amount did not read goes after every one that did.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        // A NaN on the left is never "before" anything, which keeps the ordering valid for the
        // sort: amounts 5, NaN, 9 come out as 9, 5, NaN, and several unread swaps keep their order
        // from the reply.
        return std::isfinite(a.oiUsd) && (!std::isfinite(b.oiUsd) || a.oiUsd > b.oiUsd);
    });
    m_rows = rows;
    // A total of no amount that read is unknown, never an open interest of $0.
    m_totalOiUsd = anyAmount ? total : kUnread;
    // Only an open-interest answer speaks for the source's health: fresh prices never make
    // open interest that failed to arrive look current.
    if (!openInterestReply) {
        markContentDirty();
        return;
    }
    if (m_rows.isEmpty())
        m_fetcher->markProblem(QLatin1String(kTag), QStringLiteral("no swaps in payload"));
    else
        m_fetcher->markUsable(QLatin1String(kTag));
    markContentDirty();
}

void CryptoOiWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const int W = rect.width();
    const int H = rect.height();
    // The limit is five minutes in milliseconds, the same one passed for the header status. The
    // reason only chooses the wording of the empty note below.
    const QString reason = m_fetcher->staleReason(QLatin1String(kTag), 300000);
    const QFont body =
        outside::paintTitleBand(p, rect, {25, 8.5, 11}, "CRYPTO OPEN INTEREST",
                                outside::sourceStatus(*m_fetcher, QLatin1String(kTag), !m_rows.isEmpty(), 300000));
    if (m_rows.isEmpty()) {
        outside::paintEmptyNote(p, rect, body, 9.5,
                                reason.isEmpty() ? QStringLiteral("Awaiting OKX\u2026")
                                                 : QStringLiteral("OKX unreachable from this machine"));
        return;
    }

    // The columns are placed left to right once; an Arabic desk reads them from the right.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    // Takes inclusive edges, since a QRect made from two points contains both corners: 12 to 77 is
    // 66 pixels wide. Text, heads and stripes go through it, so they all turn together for a
    // right-to-left reader.
    const auto box = [&side](int from, int to, int top, int bottom) {
        return side.box(QRect(QPoint(from, top), QPoint(to, bottom)));
    };
    p.setPen(kTextMuted);
    p.drawText(box(12, W - 13, 32, 44), side.align(Qt::AlignLeft | Qt::AlignVCenter),
               tr_("OKX USDT perps \u00b7 total OI") + QLatin1Char(' '));
    p.setPen(kTextPrimary);
    p.drawText(box(12, W - 13, 32, 44), side.align(Qt::AlignRight | Qt::AlignVCenter),
               dense::fmtCompactDollars(m_totalOiUsd));

    // The width left for the four number columns is split 30, 22 and 26 percent, and the 24h
    // column takes the rest. At a width of 380, D is 286 and the columns run 82 to 162, 167 to
    // 224, 229 to 298 and 303 to 363. The heads and the cells repeat the same offsets and must
    // change together.
    const int D = W - 94;
    const int u = int(0.30 * D), v = int(0.22 * D), w = int(0.26 * D);
    QFont headFont = body;
    headFont.setWeight(QFont::Bold);
    p.setFont(headFont);
    p.setPen(kColHeaderAmber);
    // A head wider than its column (a German "OI (Coin)" at the panel's narrowest) is set smaller,
    // then elided, in it: cut by its box, it read "DI (Coin)" against the column before.
    const auto head = [&](int from, int to, Qt::Alignment align, const QString& text) {
        dense::fittedCaption(p, box(from, to, 50, 62), side.align(align | Qt::AlignVCenter), text);
    };
    head(12, 77, Qt::AlignLeft, tr_("Perp"));
    head(82, u + 77, Qt::AlignRight, tr_("OI (USD)"));
    head(u + 82, u + v + 77, Qt::AlignRight, tr_("OI (coin)"));
    head(u + v + 82, u + v + w + 77, Qt::AlignRight, tr_("Last"));
    head(u + v + w + 82, W - 17, Qt::AlignRight, QStringLiteral("24h"));
    p.setPen(kBorder);
    p.drawLine(box(12, W - 12, 64, 64).topLeft(), box(12, W - 12, 64, 64).topRight());

    p.setFont(body);
    for (int i = 0; i < m_rows.size(); ++i) {
        const int y = 67 + 16 * i;
        // Stops before a row would reach the footer. At a height of 280 the twelfth row starts at
        // 243 and is drawn, while the next, at 259, is not. The rows are sorted, so the ones
        // dropped are the smallest or unread; the total above still counts every amount that read.
        if (y > H - 31)
            break;
        const Row& r = m_rows[i];
        if (i % 2 == 1)
            p.fillRect(box(12, W - 13, y, y + 15), kZebra);
        const auto right = [&](int from, int to, const QString& text, const QColor& colour) {
            p.setPen(colour);
            p.drawText(box(from, to, y, y + 15), side.align(Qt::AlignRight | Qt::AlignVCenter), text);
        };
        p.setPen(kAccent);
        p.drawText(box(12, 77, y, y + 15), side.align(Qt::AlignLeft | Qt::AlignVCenter), r.symbol);
        right(82, u + 77, dense::fmtCompactDollars(r.oiUsd), kTextPrimary);
        right(u + 82, u + v + 77, dense::fmtCompactCount(r.oiCcy), kTextMuted);
        right(u + v + 82, u + v + w + 77, r.last <= 0 ? QStringLiteral("\u2014") : outside::perpPriceText(r.last),
              kTextPrimary);
        // Changes within 0.05 either way stay neutral, in step with the single decimal printed:
        // 0.04 reads as zero and is not coloured as a gain. NaN fails both comparisons and is
        // neutral too.
        const QColor changeColour = r.change24hPct > 0.05 ? kLong : r.change24hPct < -0.05 ? kShort : kTextPrimary;
        right(u + v + w + 82, W - 17,
              r.last <= 0 || !std::isfinite(r.change24hPct) ? QStringLiteral("\u2014")
                                                            : numtext::asprintfPlusOnZero("%+.1f%%", r.change24hPct),
              changeColour);
    }
    QFont foot = body;
    foot.setPointSizeF(8);
    p.setFont(foot);
    p.setPen(kTextMuted);
    p.drawText(box(12, W - 13, H - 14, H - 2), side.align(Qt::AlignLeft | Qt::AlignVCenter),
               tr_("OKX perpetuals \u00b7 open interest = leverage in the system"));
}

} // namespace quorvane
