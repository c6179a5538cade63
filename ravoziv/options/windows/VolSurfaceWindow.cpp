// The volatility surface's fetch, proxy choice and heat grid; see VolSurfaceWindow.h.
#include "options/windows/VolSurfaceWindow.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "data/PanelDataFetcher.h"
#include "market/FuturesMonthCodes.h"
#include "market/PriceText.h"
#include "render/dense.h"
#include "shell/SymbolBus.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace quorvane {
namespace {

// Maps a linked symbol to the one whose options chain serves it, fetches that chain's volatility
// grid and paints it as a strike-by-expiry heat table. A bus symbol change, the refresh timer and
// a show event lead to one fetch path, which does nothing while the panel is hidden. A reply fills
// the strikes, the expiries and the grid together, and painting reads them by shared index, so the
// three have to be replaced or cleared as a set. Failures only set an error text, and the last
// grid stays on display.
struct SurfaceProxyRow {
    const char* root;
    const char* proxy;
};

// Futures roots whose surface is their fund's, first match wins.
constexpr SurfaceProxyRow kSurfaceProxies[] = {{"ES", "SPY"}, {"MES", "SPY"}, {"NQ", "QQQ"},  {"MNQ", "QQQ"},
                                               {"YM", "DIA"}, {"MYM", "DIA"}, {"RTY", "IWM"}, {"M2K", "IWM"}};

} // namespace

// Normalises first, then looks for a proxy, so " mes " gives "MES" and then "SPY". A symbol that
// matches no row comes back in its normalised form.
QString volSurfaceChainSymbolFor(const QString& symbol) {
    QString s = symbol.trimmed().toUpper();
    // Requiring the dot past position 0 keeps a symbol with a leading dot from being cut down to
    // an empty string.
    if (const qsizetype dot = s.indexOf(QLatin1Char('.')); dot > 0)
        s.truncate(dot);
    for (const SurfaceProxyRow& row : kSurfaceProxies) {
        const QLatin1String root(row.root);
        // A prefix match alone is not enough: a ticker that merely begins with "ES" must keep its
        // own surface, so what follows the root has to read as a contract tail. "MES" does not
        // start with "ES", so the micro roots need rows of their own.
        if (s == root || (s.startsWith(root) && isContractTail(QStringView(s).mid(root.size()))))
            return QString::fromLatin1(row.proxy);
    }
    return s;
}

VolSurfaceWindow::VolSurfaceWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : PerfPanel(parent), m_symbolBus(bus) {
    Q_UNUSED(engine);
    setMinimumSize(620, 280);
    // Qt no longer clears the background under this attribute, so paintContent has to fill the
    // whole rect before it draws anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_fetcher = new PanelDataFetcher(this);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &VolSurfaceWindow::onSurface);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &VolSurfaceWindow::onSurfaceFailed);
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setObjectName(QStringLiteral("surfaceTimer"));
    connect(m_refreshTimer, &QTimer::timeout, this, &VolSurfaceWindow::refresh);
    m_refreshTimer->start(kRefreshMs);
    if (bus) {
        m_symbol = bus->symbol();
        connect(bus, &SymbolBus::symbolChanged, this, &VolSurfaceWindow::onSymbolChanged);
    }
    if (m_symbol.isEmpty())
        m_symbol = QStringLiteral("ES");
    // Has to be set before the first refresh, which builds its request from the chain symbol and
    // not from the linked one.
    m_chainSymbol = volSurfaceChainSymbolFor(m_symbol);
    // A widget is not yet visible in its constructor, so this call returns early and the first
    // real request comes from showEvent.
    refresh();
}

VolSurfaceWindow::~VolSurfaceWindow() = default;

// The timer keeps running while the panel is hidden; this check is what stops the requests, and
// showEvent catches up at once instead of waiting for the next tick.
void VolSurfaceWindow::refresh() {
    if (!isVisible())
        return;
    // Percent-encoding keeps a character such as "&" inside the symbol's value, where it would
    // otherwise start another query parameter.
    m_fetcher->fetch(QStringLiteral("/api/panels/vol-surface?symbol=%1")
                         .arg(QString::fromLatin1(QUrl::toPercentEncoding(m_chainSymbol))),
                     9000);
}

void VolSurfaceWindow::showEvent(QShowEvent* event) {
    PerfPanel::showEvent(event);
    refresh();
}

void VolSurfaceWindow::onSurface(const QByteArray& body) {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject()) {
        onSurfaceFailed(QStringLiteral("bad json"));
        return;
    }
    const QJsonObject o = doc.object();
    // An error reply returns before the grid and the update stamp are touched, so the old figures
    // stay with their old age while the header carries the error.
    if (o.contains(QLatin1String("error"))) {
        m_errorText = o.value(QLatin1String("error")).toString();
        markContentDirty();
        return;
    }
    m_warmingUp = o.value(QLatin1String("data_state")).toString() == QLatin1String("warming_up");
    m_spot = o.value(QLatin1String("spot")).toDouble(0);
    m_strikes.clear();
    m_dtes.clear();
    m_ivGrid.clear();
    for (const QJsonValue& v : o.value(QLatin1String("strikes")).toArray())
        m_strikes.append(v.toDouble(0));
    // A value that is not a whole number becomes 0 instead of being skipped, so 30 stays 30 and
    // 7.5 reads 0. Skipping it would shift the later expiries against their columns in the grid.
    for (const QJsonValue& v : o.value(QLatin1String("dtes")).toArray())
        m_dtes.append(v.isDouble() && v.toDouble() == double(v.toInt()) ? v.toInt() : 0);
    // The outer index is the expiry and the inner one the strike. A null or non-numeric volatility
    // becomes 0, which painting treats as missing.
    for (const QJsonValue& row : o.value(QLatin1String("iv_grid")).toArray()) {
        QList<double> values;
        for (const QJsonValue& v : row.toArray())
            values.append(v.toDouble(0));
        m_ivGrid.append(values);
    }
    m_lastUpdate = OwnStamp::now();
    m_errorText.clear();
    markContentDirty();
}

void VolSurfaceWindow::onSurfaceFailed(const QString& reason) {
    m_errorText = reason;
    markContentDirty();
}

void VolSurfaceWindow::onSymbolChanged(const QString& s) {
    if (s.isEmpty() || s == m_symbol)
        return;
    m_symbol = s;
    const QString chain = volSurfaceChainSymbolFor(s);
    // Symbols sharing a fund keep the grid: going from "ES" to "MES" leaves the chain at "SPY", so
    // only the title changes and nothing is fetched.
    if (chain != m_chainSymbol) {
        m_chainSymbol = chain;
        m_strikes.clear();
        m_dtes.clear();
        m_ivGrid.clear();
        m_spot = 0;
        // Hidden, nothing new is asked, so the old fund's answer still on its way would land
        // under this symbol's title and stay until the window is shown and asks again.
        m_fetcher->abandon();
        refresh();
    }
    markContentDirty();
    update();
}

QString VolSurfaceWindow::titleText() const {
    // Compared after the same trim and upper-casing the chain symbol went through, so "aapl" is
    // not announced as a proxy for itself.
    if (m_chainSymbol == m_symbol.trimmed().toUpper())
        return tr_("VOL SURFACE \u2014 %1").arg(m_symbol);
    return tr_("VOL SURFACE \u2014 %1 \u00b7 proxy for %2").arg(m_chainSymbol, m_symbol);
}

// Shares the height left after the header and footer allowance among the strikes, within 14 to 22
// pixels. A rect 400 high leaves 399 - 61 = 338: 20 strikes get 16 each, 10 are capped at 22 and
// 40 are held at 14. An empty list counts as one row to avoid dividing by zero.
int VolSurfaceWindow::rowHeight(const QRect& rect) const {
    const int n = std::max(int(m_strikes.size()), 1);
    return std::clamp((rect.bottom() - rect.top() - 22 - 39) / n, 14, 22);
}

// At a width of 620, 526 pixels are shared out: 5 expiries get 105 each, while 12 would get 43 and
// are raised to the minimum of 46.
int VolSurfaceWindow::columnWidth(const QRect& rect) const {
    const int n = std::max(int(m_dtes.size()), 1);
    return std::max((rect.right() - rect.left() - 93) / n, 46);
}

void VolSurfaceWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBg);
    const dense::StatusText status =
        dense::freshnessStatus(m_lastUpdate, m_errorText.isEmpty(), m_errorText);
    const int H =
        dense::panelHeader(p, rect.right() - rect.left() + 1, titleText(), status.text, status.colour, QString(), true);
    // Corners are inclusive, as QRect's own. Laid out left to right once; a right-to-left desk
    // reads the grid from the right: the strikes at the right edge, the nearest expiry beside them,
    // each figure written left to right.
    const dense::TableSpan side = dense::tableSpan(p, rect.left(), rect.width());
    auto box = [&rect, &side](int x1, int y1, int x2, int y2) {
        return side.box(QRect(QPoint(rect.left() + x1, rect.top() + y1), QPoint(rect.left() + x2, rect.top() + y2)));
    };
    const Qt::Alignment leading = side.align(Qt::AlignLeft | Qt::AlignVCenter);
    const Qt::Alignment trailing = side.align(Qt::AlignRight | Qt::AlignVCenter);
    // The cell loop indexes the grid by expiry position, so a grid without exactly one column per
    // expiry is shown as empty rather than read out of range.
    if (m_strikes.isEmpty() || m_dtes.isEmpty() || m_ivGrid.size() != m_dtes.size()) {
        dense::honestEmpty(p, QRect(QPoint(rect.left() + 16, rect.top() + H), QPoint(rect.right() - 16, rect.bottom())),
                           m_warmingUp ? tr_("Chain snapshot warming up \u2014 the first grid lands within a "
                                             "minute")
                                       : tr_("No chain snapshot for %1 yet").arg(m_chainSymbol),
                           true);
        return;
    }
    const int rh = rowHeight(rect), cw = columnWidth(rect);
    // The range covers positive volatilities only, since a missing cell stored as 0 would drag the
    // low end down. With no positive value the bounds stay inverted, but then no cell asks for a
    // heat colour.
    double lo = 1e9, hi = -1e9;
    for (const QList<double>& row : m_ivGrid)
        for (double v : row)
            if (v > 0) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
    QFont small = p.font();
    small.setWeight(QFont::Normal);
    small.setPointSize(8);
    QFont bold = small;
    bold.setWeight(QFont::Bold);

    p.setFont(bold);
    p.setPen(kAccentDim);
    p.drawText(box(10, H + 2, 79, H + 16), leading, tr_("STRIKE"));
    for (int i = 0; i < m_dtes.size(); ++i)
        p.drawText(box(84 + i * cw, H + 2, 84 + (i + 1) * cw - 4, H + 16), trailing,
                   trCountArg("%1d", "%1d", m_dtes[i]));

    // Stays -1 without a positive spot, so no row is highlighted. The strict comparison lets the
    // earlier strike win a tie: with 195 then 200 and a spot of 197.5, the 195 row is marked.
    int spotRow = -1;
    if (m_spot > 0)
        for (int i = 0; i < m_strikes.size(); ++i)
            if (spotRow < 0 || std::fabs(m_strikes[i] - m_spot) < std::fabs(m_strikes[spotRow] - m_spot))
                spotRow = i;

    int y = H + 17;
    // Walks the strikes from last to first, so a list sent in ascending order has its highest
    // strike on top. Rows that would run into the footer space are not drawn, which drops the
    // strikes at the start of the list.
    for (int s = int(m_strikes.size()) - 1; s >= 0 && y + rh <= rect.bottom() - rect.top() - 16; --s, y += rh) {
        const bool isSpot = s == spotRow;
        p.setFont(isSpot ? bold : small);
        p.setPen(isSpot ? kAccent : kTextMuted);
        const double k = m_strikes[s];
        // Above a thousand the label drops its cents, but not a half or quarter strike's
        // fraction: 2812.5 read "2813", a strike that is not listed.
        p.drawText(box(10, y, 79, y + rh - 1), leading, k >= 1000 ? strikeText(k) : numtext::number(k, 'f', 2));
        for (int i = 0; i < m_dtes.size(); ++i) {
            const QRect cell = box(84 + i * cw, y, 84 + (i + 1) * cw - 3, y + rh - 2);
            // The inset goes on the side the figure is aligned to, which is the left one when the
            // table is mirrored.
            const QRect text = side.mirrored ? cell.adjusted(3, 0, 0, 0) : cell.adjusted(0, 0, -3, 0);
            const QList<double>& column = m_ivGrid[i];
            // A column may be shorter than the strike list; its absent cells count as 0 and get
            // the dash.
            const double v = s < column.size() ? column[s] : 0;
            if (v > 0) {
                // Scales the value within the grid's own range: 21 between 18 and 30 gives 0.25.
                // When all the positive values are equal the range is zero, and the middle colour
                // avoids dividing by it.
                dense::heatCell(p, cell, hi > lo ? (v - lo) / (hi - lo) : 0.5);
                p.setFont(isSpot ? bold : small);
                p.setPen(kTextPrimary);
                p.drawText(text, trailing, numtext::asprintf("%.1f", v));
            } else {
                p.setFont(small);
                p.setPen(kTextDimmed);
                p.drawText(text, trailing, QStringLiteral("\u2014"));
            }
        }
    }
    dense::legendFooter(p, rect,
                        tr_("IV %, quote-derived from the chain snapshot \u00b7 rows = strikes, columns = "
                            "days to expiry \u00b7 heat spans this grid's own range"),
                        {{tr_("low IV"), kShort}, {tr_("high IV"), kLong}});
}

} // namespace quorvane
