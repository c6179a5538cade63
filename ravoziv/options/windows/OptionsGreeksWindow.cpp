// The greeks panel's fetch, near-money rows and painting; see OptionsGreeksWindow.h.
#include "options/windows/OptionsGreeksWindow.h"

#include "core/Logging.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "data/PanelDataFetcher.h"
#include "data/SnapshotStore.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/OptionsChainV2Workspace.h"
#include "market/OptionLegMark.h"
#include "market/OptionsExpirations.h"
#include "market/PriceText.h"
#include "render/dense.h"
#include "shell/SymbolBus.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace quorvane {
namespace {

// The light theme's palette colour, or the dark theme's fixed shade.
QColor greeksShade(const QColor& light, const char* dark) {
    return currentThemeRef() == Theme::Light ? light : QColor(QLatin1String(dark));
}

QFont greeksFont(const QFont& base, double points, int weight) {
    QFont f(base);
    f.setPointSizeF(points);
    f.setWeight(QFont::Weight(weight));
    return f;
}

// A figure that rounds to nothing reads 0.000: a far-out leg's greek a hair below zero written
// "-0.000" reads as a short reading the leg does not have.
QString greeksFigure(double v, int decimals) {
    QString s = numtext::number(v, 'f', decimals);
    if (s.startsWith(QLatin1Char('-')) && std::all_of(s.cbegin() + 1, s.cend(), [](QChar ch) {
            return ch == QLatin1Char('0') || ch == QLatin1Char('.');
        }))
        s.remove(0, 1);
    return s;
}

} // namespace

OptionsGreeksWindow::OptionsGreeksWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_bus(bus) {
    setMinimumSize(620, 320);
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (bus)
        m_symbol = bus->symbol();
    if (m_symbol.isEmpty())
        m_symbol = QStringLiteral("ES");
    if (bus)
        connect(bus, &SymbolBus::symbolChanged, this, &OptionsGreeksWindow::onSymbolChanged);
    connect(&SnapshotStore::instance(), &SnapshotStore::optionsChainIngested, this,
            &OptionsGreeksWindow::onChainIngested);
    m_fetcher = new PanelDataFetcher(this);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &OptionsGreeksWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &OptionsGreeksWindow::onFetchFailed);
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("greeksTimer"));
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (isVisible())
            fetchChain();
    });
    m_timer->start(kRefreshMs);
    recompute();
    fetchChain();
}

OptionsGreeksWindow::~OptionsGreeksWindow() = default;

void OptionsGreeksWindow::onSymbolChanged(const QString& symbol) {
    if (symbol.isEmpty() || symbol == m_symbol)
        return;
    m_symbol = symbol;
    m_absence = ChainAbsence::Unknown;
    m_absenceDetail.clear();
    recompute();
    update();
    fetchChain();
}

void OptionsGreeksWindow::onChainIngested(const QString& symbol) {
    if (symbol.compare(m_symbol, Qt::CaseInsensitive) != 0)
        return;
    recompute();
    update();
}

void OptionsGreeksWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fetchChain();
}

void OptionsGreeksWindow::fetchChain() {
    if (!m_fetcher || m_symbol.isEmpty())
        return;
    m_lastFetchSymbol = m_symbol.toUpper();
    // The symbol comes from the bus: encoded, so that it cannot add parameters to the request.
    m_fetcher->fetch(QStringLiteral("/api/panels/options-chain?symbol=%1")
                         .arg(QString::fromLatin1(QUrl::toPercentEncoding(m_lastFetchSymbol))),
                     9000);
}

void OptionsGreeksWindow::onFetched(const QByteArray& bytes) {
    QString key = m_lastFetchSymbol;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (doc.isObject()) {
        const QString underlying = doc.object().value(QLatin1String("underlying")).toString();
        if (!underlying.isEmpty())
            key = underlying.toUpper();
    }
    if (key.isEmpty())
        key = m_symbol;
    // Any answer for the shown symbol replaces the reason a failed fetch left: a chain the
    // engine then refuses, or one with no rows, is not "unavailable" any more.
    const bool listed = SnapshotStore::instance().ingestOptionsChainJson(key, bytes);
    if (key == m_symbol.toUpper()) {
        m_absence = listed ? ChainAbsence::Unknown : ChainAbsence::NoneListed;
        m_absenceDetail.clear();
        update();
    }
}

void OptionsGreeksWindow::onFetchFailed(const QString& error) {
    logFormatted(LogLevel::Warn, "OptionsGreeksWindow: chain fetch failed for {}: {}", m_symbol.toStdString(),
                 error.toStdString());
    if (m_lastFetchSymbol == m_symbol.toUpper()) {
        m_absence = ChainAbsence::Unreachable;
        m_absenceDetail = m_fetcher && !m_fetcher->lastFailureWord().isEmpty() ? m_fetcher->lastFailureWord() : error;
        update();
    }
}

void OptionsGreeksWindow::recompute() {
    m_rows.clear();
    m_spot = 0;
    m_daysToExpiry = -1;
    m_expiryDateSec = 0;
    m_hasData = false;
    m_engineError.clear();
    const QByteArray json = SnapshotStore::instance().rawOptionsChainJson(m_symbol);
    if (json.isEmpty())
        return;
    OptionsChainV2Workspace ws;
    try {
        ws = OptionsChainV2Workspace::computeFromJson(m_symbol, json);
    } catch (const EngineError& e) {
        m_rows.clear();
        m_spot = 0;
        m_hasData = false;
        m_engineError = e.toString();
        return;
    }
    const auto* w = ws.get();
    if (!w || w->row_count == 0)
        return;
    m_spot = w->underlying_price;
    // The chain names its expiry by the date's midnight UTC, hours before New York's day even
    // starts: counted from there, a chain expiring this afternoon read as expired all day and
    // tomorrow's as 0 DTE. The options trade to the date's close in New York.
    m_expiryDateSec = w->expiry;
    m_daysToExpiry = optionDaysToExpiry(w->expiry, m_nowMs());
    const int atm = ws.atmRowIndex();
    const double reference = atm >= 0 ? w->rows[atm].strike : m_spot;
    int index = 0;
    for (const QuorvaneOptionsChainV2Row& r : engineRows(w->rows, w->row_count)) {
        GreekRow row;
        row.strike = r.strike;
        row.isCall = reference <= r.strike;
        const double bid = row.isCall ? r.call_bid : r.put_bid;
        const double ask = row.isCall ? r.call_ask : r.put_ask;
        const double last = row.isCall ? r.call_last : r.put_last;
        row.mark = optionLegMark(bid, ask, last);
        row.iv = (row.isCall ? r.call_iv : r.put_iv) / 100.0;
        row.delta = row.isCall ? r.call_delta : r.put_delta;
        row.gamma = row.isCall ? r.call_gamma : r.put_gamma;
        row.theta = row.isCall ? r.call_theta : r.put_theta;
        row.vega = row.isCall ? r.call_vega : r.put_vega;
        row.isAtm = index == atm;
        row.listed = !(row.isCall ? callSideEmpty(r) : putSideEmpty(r));
        m_rows.append(row);
        ++index;
    }
    m_hasData = true;
    m_absence = ChainAbsence::Unknown;
    m_absenceDetail.clear();
}

// A chain lists strikes far either side of the money (a fund's runs 400 to 600 about a spot of
// 583), and the table does not scroll: from its lowest strike it would show only far-out puts.
int OptionsGreeksWindow::firstDrawnRow(int fitting) const {
    int atm = -1;
    for (int i = 0; i < m_rows.size() && atm < 0; ++i)
        if (m_rows[i].isAtm)
            atm = i;
    if (atm < 0 || fitting <= 0 || m_rows.size() <= fitting)
        return 0;
    return std::clamp(atm - fitting / 2, 0, int(m_rows.size()) - fitting);
}

QString OptionsGreeksWindow::titleText() const {
    QString title = tr_("GREEKS  %1").arg(m_symbol);
    if (m_hasData && m_spot > 0) {
        title += QStringLiteral("   \u00b7   ") + tr_("S=%1").arg(numtext::number(m_spot, 'f', 2));
        if (m_daysToExpiry >= 0)
            title += QStringLiteral("   \u00b7   ") + tr_("%1 DTE").arg(m_daysToExpiry);
        else if (m_expiryDateSec >= 1)
            // A chain still quoted after its close (the day's, served on into the evening or the
            // weekend): its greeks are the last ones worked out, of options that trade no more.
            title += QStringLiteral("   \u00b7   ") +
                     tr_("expired %1").arg(QDateTime::fromSecsSinceEpoch(m_expiryDateSec, Qt::UTC).date().toString(Qt::ISODate));
    }
    return title;
}

void OptionsGreeksWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const int w = width(), h = height();
    const QFont base = p.font();
    // Rectangles from inclusive corners.
    auto box = [](int x1, int y1, int x2, int y2) { return QRect(QPoint(x1, y1), QPoint(x2, y2)); };
    p.fillRect(rect(), kBg);
    p.fillRect(box(0, 0, w - 1, 35), kBgInput);
    p.setFont(greeksFont(base, 11, 700));
    p.setPen(greeksShade(kTextPrimary, "#e8ecf2"));
    p.drawText(box(10, 0, w - 11, 35), Qt::AlignLeft | Qt::AlignVCenter, titleText());

    if (m_rows.isEmpty()) {
        const int u = (h - 1 - 35) / 2;
        p.setFont(greeksFont(base, 12, 700));
        p.setPen(greeksShade(kTextSecondary, "#c8ccd2"));
        const ChainAbsenceText why = chainAbsenceText(m_absence, m_symbol, m_absenceDetail);
        p.drawText(box(0, u + 10, w - 1, u + 33), Qt::AlignCenter,
                   why.title.isEmpty() ? tr_("NO OPTIONS FEED") : why.title.toUpper());
        p.setFont(greeksFont(base, 9.5, 400));
        p.setPen(greeksShade(kTextMuted, "#808690"));
        p.drawText(
            box(20, u + 38, w - 21, u + 77), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
            why.title.isEmpty()
                ? tr_("Connect an options broker (IBKR / Tastytrade) to stream live greeks for %1.").arg(m_symbol)
                : why.body);
        // The engine's own words when the stored chain could not be read, so the trader can
        // tell a broken chain from a missing one.
        if (!m_engineError.isEmpty()) {
            p.setPen(kShort);
            p.drawText(box(20, u + 80, w - 21, u + 119), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                       m_engineError);
        }
        return;
    }

    const int c = (w - 20) / 8;
    // An Arabic desk reads the table from the right: the strikes' column at the right edge, the
    // vegas' at the left. A figure reads left to right in itself, its sign in front.
    const dense::TableSpan side = dense::tableSpan(p, 10, 8 * c);
    auto column = [c, &side](int i, int y1, int y2) {
        return side.box(QRect(QPoint(10 + i * c, y1), QPoint(9 + (i + 1) * c, y2)));
    };
    p.setFont(greeksFont(base, 9.5, 700));
    p.setPen(greeksShade(kTextMuted, "#9098a2"));
    const QString headers[] = {tr_("Strike"),
                               tr_("Type"),
                               tr_("Mark"),
                               tr_("IV"),
                               QStringLiteral("\u0394"),
                               QStringLiteral("\u0393"),
                               QStringLiteral("\u0398"),
                               QStringLiteral("V")};
    for (int i = 0; i < 8; ++i)
        p.drawText(column(i, 40, 61), Qt::AlignCenter, headers[i]);
    p.setPen(kBorderStrong);
    p.drawLine(10, 62, 10 + 8 * c, 62);

    p.setFont(greeksFont(base, 10, 400));
    const int fitting = h - 22 >= 68 ? (h - 22 - 68) / 22 + 1 : 0;
    const int first = firstDrawnRow(fitting);
    for (int k = 0; first + k < m_rows.size() && 68 + 22 * k <= h - 22; ++k) {
        const GreekRow& r = m_rows[first + k];
        const int y1 = 68 + 22 * k, y2 = 89 + 22 * k;
        if (r.isAtm)
            p.fillRect(box(10, 66 + 22 * k, 9 + 8 * c, 87 + 22 * k), greeksShade(kBorder, "#1e2a34"));
        // The star leads its strike where the row is read from: at its left on an English desk,
        // at its right on an Arabic one (the strike laid right to left, its figure held whole).
        const QString mark = r.isAtm ? QStringLiteral("\u2605 ") : QStringLiteral("  ");
        const QString strike = strikeText(r.strike);
        // A leg the strike is not listed with reads missing throughout, and a volatility or a mark
        // the chain does not give reads missing: 0.00 at 0.0 % would be a contract quoted at
        // nothing (a crossed quote on a leg that never traded has no mark).
        const auto figure = [&r](double v, int decimals) {
            return r.listed ? greeksFigure(v, decimals) : numtext::missing();
        };
        const auto greek = [&r, &figure](double v, int decimals) {
            return chainGreekGiven(v, r.iv * 100) ? figure(v, decimals) : numtext::missing();
        };
        const struct {
            QString text;
            QColor colour;
        } cells[] = {
            {side.mirrored ? mark + QChar(0x2066) + strike + QChar(0x2069) : mark + strike,
             r.isAtm ? kAccent : greeksShade(kTextSecondary, "#d8dce2")},
            {r.isCall ? tr_("Call") : tr_("Put"), r.isCall ? kLong : kShort},
            {r.mark > 0 ? figure(r.mark, 2) : numtext::missing(), greeksShade(kTextSecondary, "#e0e4ea")},
            {r.listed && r.iv > 0 ? numtext::number(r.iv * 100, 'f', 1) + QLatin1Char('%') : numtext::missing(),
             kTextMuted},
            {greek(r.delta, 3), r.delta >= 0 ? kLong : kShort},
            {greek(r.gamma, 4), greeksShade(kTextSecondary, "#c8ccd2")},
            {greek(r.theta, 3),
             currentThemeRef() == Theme::Light ? QColor(0xa8, 0x5a, 0x28) : QColor(0xe0, 0x9a, 0x6f)},
            {greek(r.vega, 3),
             currentThemeRef() == Theme::Light ? QColor(0x2c, 0x6e, 0x8e) : QColor(0x9a, 0xc8, 0xe0)},
        };
        for (int i = 0; i < 8; ++i) {
            const bool figure = i != 1;
            p.save();
            if (i == 0 && side.mirrored)
                p.setLayoutDirection(Qt::RightToLeft);
            else if (figure)
                p.setLayoutDirection(Qt::LeftToRight);
            p.setPen(cells[i].colour);
            p.drawText(column(i, y1, y2), Qt::AlignCenter, cells[i].text);
            p.restore();
        }
    }
    // The footer's band stands on its own ground: the last row the table draws may reach into it,
    // and the footer drawn over that row's figures would leave neither readable.
    p.fillRect(box(0, h - 18, w - 1, h - 1), kBg);
    p.setFont(greeksFont(base, 8.5, 400));
    p.setPen(greeksShade(kTextDimmed, "#707880"));
    p.drawText(box(10, h - 18, w - 11, h - 3), Qt::AlignLeft | Qt::AlignVCenter,
               tr_("Live chain \u00b7 \u03b8 per-day \u00b7 vega per 1% IV \u00b7 near-money leg per strike \u00b7 "
                   "\u2605=ATM"));
}

} // namespace quorvane
