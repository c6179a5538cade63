/*
 * Holds the open positions as table rows and values each from its last price, average and
 * multiplier, or from a P&L the broker reported. Rows change through a whole new set, a fill, a
 * broker position or a new price; a row that stays goes through revalue, which works out the P&L
 * and then the greeks, before the change is reported. One timer steps the colour wash that follows
 * a price change, another refreshes option greeks as expiries pass. Column numbers are written out
 * as literals, so data, headerData and the ranges given to reportRow have to agree. The lookups,
 * totals and leg snapshot read stored results and revalue nothing.
 */
#include "trading/panels/PositionsModel.h"

#include "trading/panels/WashSteps.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <utility>

#include "core/Theme.h"
#include "core/Translation.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/EngineHandle.h"
#include "engine_bridge/PositionsV2Workspace.h"
#include "market/Instruments.h"
#include "market/OptionsExpirations.h"
#include "market/PriceText.h"
#include "core/UiPreferences.h"
#include "core/numtext.h"

namespace quorvane {

namespace {

// Zero and NaN fail both tests and take the neutral colour.
QColor posBySign(double v) {
    if (v > 0)
        return kLong;
    if (v < 0)
        return kShort;
    return kTextSecondary;
}

// Stops at the first NUL or at `cap`, so a fixed-size field filled to its last byte with no
// terminator is not read past its end.
QString posCString(const char* text, std::size_t cap) {
    std::size_t n = 0;
    while (n < cap && text[n] != '\0')
        ++n;
    return QString::fromUtf8(text, static_cast<qsizetype>(n));
}

} // namespace

PositionsModel::PositionsModel(EngineHandle* engine, QObject* parent)
    : QAbstractTableModel(parent), m_engine(engine), m_flashTimer(new WashSteps(this)),
      m_nowMs([] { return QDateTime::currentMSecsSinceEpoch(); }) {
    // As the watchlist's: the timer wakes for the next step of a wash in sight and a quiet table
    // sleeps.
    connect(m_flashTimer, &FrameTimer::timeout, this, &PositionsModel::onFlashDecay);
    // Single shot, because each wait differs: onExpiryClose ends by calling armExpiryTimer, which
    // picks the next one.
    m_expiryTimer = new QTimer(this);
    m_expiryTimer->setSingleShot(true);
    // A coarse timer may run 5 % late: half an hour on a morning's wait for the close.
    m_expiryTimer->setTimerType(Qt::PreciseTimer);
    connect(m_expiryTimer, &QTimer::timeout, this, &PositionsModel::onExpiryClose);
}

// Whole quantities as they always read (+3, 0, -2); a coin's fraction as it stands (+0.00012).
QString PositionsModel::fmtQty(double qty) {
    // The sign looks at the text as well as the number: a positive quantity too small for sizeStr
    // to show as anything but "0" gets no plus.
    const QString text = sizeStr(qty);
    return qty > 0 && text != QLatin1String("0") ? QLatin1Char('+') + text : text;
}

QString PositionsModel::fmtPnlDollars(double v) { return fmtPnl(v, QString()); }

QString PositionsModel::fmtPnl(double v, const QString& symbol) {
    return numtext::money(numtext::signedFixed(v, 2), foreignCurrencyOf(symbol));
}

QString PositionsModel::fmtPnlPct(double v) {
    if (!numtext::finite(v))
        return numtext::missing();
    return numtext::signedFixed(v, 2) + QLatin1Char('%');
}

namespace {

// The index options that settle in cash, by their root (the symbol up to its first "_" or blank):
// exercised, they pay the difference and leave no position.
bool settlesInCash(const QString& symbol) {
    static const QStringList roots{
        QStringLiteral("SPX"), QStringLiteral("SPXW"), QStringLiteral("XSP"),  QStringLiteral("NDX"),
        QStringLiteral("NDXP"), QStringLiteral("XND"), QStringLiteral("RUT"),  QStringLiteral("RUTW"),
        QStringLiteral("MRUT"), QStringLiteral("VIX"), QStringLiteral("VIXW"), QStringLiteral("DJX"),
        QStringLiteral("OEX"),  QStringLiteral("XEO")};
    const QString trimmed = symbol.trimmed().toUpper();
    // The root ends at whichever stop comes first: "SPXW_X 1" is cut to "SPXW", while a symbol
    // with neither stop is compared whole.
    qsizetype end = trimmed.size();
    for (const QChar stop : {QLatin1Char('_'), QLatin1Char(' ')})
        if (const qsizetype at = trimmed.indexOf(stop); at >= 0)
            end = std::min(end, at);
    return roots.contains(trimmed.left(end));
}

} // namespace

// Stores greeks scaled by quantity but not by the multiplier. There are three cases: a plain
// holding, an option past its close and a live option. greeksKnown separates a true zero from a
// value that could not be worked out, so readers have to check it before using the numbers.
void PositionsModel::recomputeGreeks(PositionRow& r) const {
    r.greeksKnown = true;
    if (r.optionKind == 0) {
        r.delta = r.qty;
        r.gamma = 0.0;
        r.thetaPerDay = 0.0;
        return;
    }
    r.delta = r.gamma = r.thetaPerDay = 0.0;
    // The row names its expiry by a day count; the option lives to that date's close, so a 0DTE
    // position carries its greeks all its last morning and none once the bell has gone.
    const double daysLeft = optionDaysLeftToClose(r.daysToExpiry, m_nowMs());
    if (daysLeft <= 0) {
        // Past the bell an option is worth what it is in the money: one still in the book is
        // exercised into (or assigned as) the underlying, a share a unit, so an in-the-money one
        // carries that delta until it turns into the shares; one at or out of the money lapses.
        // Read as nothing, three deep calls held into the weekend read as no exposure where they
        // will be three hundred shares on Monday. An index option settles in cash at the close
        // and leaves no exposure behind.
        if (settlesInCash(r.symbol))
            return;
        // `!(x > 0)` refuses NaN along with zero and negatives, which `x <= 0` would let through;
        // isfinite then stops infinity.
        if (!(r.underlying > 0) || !std::isfinite(r.underlying) || !(r.strike > 0) || !std::isfinite(r.strike)) {
            r.greeksKnown = false;
            return;
        }
        // With the strike at 100, three calls at an underlying of 105 get a delta of 3, and three
        // puts at 95 get -3. Two short puts at 95 have a quantity of -2 and so get +2.
        if (r.optionKind == 1 && r.underlying > r.strike)
            r.delta = r.qty;
        else if (r.optionKind == 2 && r.underlying < r.strike)
            r.delta = -r.qty;
        return;
    }
    // A live option with no volatility, spot or strike to price it by has greeks nobody knows.
    r.greeksKnown = false;
    if (!m_engine || !(r.strike > 0) || !(r.impliedVol > 0) || !(r.underlying > 0) || !std::isfinite(r.impliedVol) ||
        !std::isfinite(r.underlying) || !std::isfinite(r.strike))
        return;
    // greeksKnown is already false here and the greeks are zero, so a non-finite result or an
    // EngineError leaves the row marked unknown instead of half filled.
    try {
        const QuorvaneGreeks g = m_engine->computeGreeks(r.underlying, r.strike, daysLeft / 365.0, r.impliedVol,
                                                         r.rate, r.optionKind == 1);
        if (!std::isfinite(g.delta) || !std::isfinite(g.gamma) || !std::isfinite(g.theta))
            return;
        // The engine's figures are taken as per unit: at a delta of 0.5, a quantity of -2 stores
        // -1.
        r.delta = g.delta * r.qty;
        r.gamma = g.gamma * r.qty;
        r.thetaPerDay = g.theta * r.qty;
        r.greeksKnown = true;
    } catch (const EngineError&) {
    }
}

// Works out everything that follows from the row's price and quantity, but tells no view. A caller
// changing a row already in the table has to report it afterwards.
void PositionsModel::revalue(PositionRow& r) const {
    const double m = r.last;
    // A broker that reports the P&L knows the contract; the table alone may not.
    r.valueUnknown = !r.brokerPnlKnown && isUnpricedFuture(r.symbol);
    // Crude at -37 is a mark like any other; 0 is "no trade yet", and a share never goes below.
    const bool marked = isMarketPriceOf(m, r.symbol);
    // With neither a usable price nor a broker figure there is nothing to value by. hasMark goes
    // false, and the P&L cells then show a dash instead of a zero that would read as break-even.
    if (!marked && !r.brokerPnlKnown) {
        r.openPnl = 0.0;
        r.openPnlPct = 0.0;
        r.hasMark = false;
    } else {
        r.hasMark = true;
        if (r.brokerPnlKnown) {
            // The broker's P&L belongs to the price in brokerMark, so only the move since then is
            // added. With 200 reported at 50, a last price of 51, quantity 10 and multiplier 1,
            // the result is 210. If either price is unusable the broker's figure stands alone.
            const double drift =
                (marked && isMarketPriceOf(r.brokerMark, r.symbol)) ? (m - r.brokerMark) * r.qty * r.multiplier : 0.0;
            r.openPnl = r.brokerUnrealizedPnl + drift;
            // The percentage is of the cost at the average price, taken as positive so that a
            // short keeps the sign of its P&L. A cost of practically nothing gives 0 instead of a
            // division by zero.
            const double base = std::fabs(r.multiplier * r.qty * r.avgPrice);
            r.openPnlPct = base > 1e-9 ? r.openPnl / base * 100.0 : 0.0;
        } else {
            // An unknown contract value blocks the amount but not the percentage, which needs no
            // multiplier.
            r.openPnl = r.valueUnknown ? 0.0 : (m - r.avgPrice) * r.qty * r.multiplier;
            if (r.avgPrice == 0.0)
                r.openPnlPct = 0.0;
            else {
                // The absolute average keeps the sign right below zero: from -10 to -5 is +50 %. A
                // short then flips it, so a fall from 100 to 90 reads -10 % for a long and +10 %
                // for a short.
                r.openPnlPct = (m - r.avgPrice) / std::fabs(r.avgPrice) * 100.0;
                if (r.qty <= 0)
                    r.openPnlPct = -r.openPnlPct;
            }
        }
    }
    recomputeGreeks(r);
}

// An empty role list tells views that every role may have changed.
void PositionsModel::reportRow(int row, int firstCol, int lastCol, const QList<int>& roles) {
    emit dataChanged(index(row, firstCol), index(row, lastCol), roles);
}

// Replaces all rows. They are revalued inside the reset, so no view reads them half done, and the
// expiry timer is armed last because the set of expiries has changed.
void PositionsModel::setRows(QVector<PositionRow> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    for (PositionRow& r : m_rows)
        revalue(r);
    endResetModel();
    armExpiryTimer();
}

// Waits for the nearest close still ahead. Plain holdings and expired options count as 0 days left
// and are passed over; when nothing else remains the timer stops.
void PositionsModel::armExpiryTimer() {
    const int64_t now = m_nowMs();
    int64_t nextMs = -1;
    for (const PositionRow& r : m_rows)
        if (const double left = r.optionKind != 0 ? optionDaysLeftToClose(r.daysToExpiry, now) : 0.0; left > 0) {
            // Rounded up and one millisecond more, so the wake falls after the close; a wake just
            // before it would still find the option live. A quarter of a day gives 21,600,001 ms,
            // which the hourly cap below cuts to 3,600,000.
            const int64_t ms = int64_t(std::ceil(left * 86'400'000.0)) + 1;
            nextMs = nextMs < 0 ? ms : std::min(nextMs, ms);
        }
    if (nextMs < 0) {
        m_expiryTimer->stop();
        return;
    }
    // Hourly at the least, so a clock that jumped (a machine asleep) is read again soon.
    m_expiryTimer->start(int(std::min<int64_t>(nextMs, 3'600'000)));
}

// Recomputes greeks but not P&L, since time alone does not move the price. It also runs on the
// hourly wakes, where live options are priced again with less time left.
void PositionsModel::onExpiryClose() {
    for (int i = 0; i < m_rows.size(); ++i) {
        PositionRow& r = m_rows[i];
        if (r.optionKind == 0)
            continue;
        // Compared before and after, so that a wake which changes nothing in a row causes no
        // repaint; columns 6 to 8 are the three greeks.
        const auto before = std::make_tuple(r.delta, r.gamma, r.thetaPerDay, r.greeksKnown);
        recomputeGreeks(r);
        if (std::make_tuple(r.delta, r.gamma, r.thetaPerDay, r.greeksKnown) != before)
            reportRow(i, 6, 8, {Qt::DisplayRole, Qt::ForegroundRole, kRawRole});
    }
    armExpiryTimer();
}

// A null workspace is not skipped: setRows still runs with no rows and empties the table.
void PositionsModel::setRowsFromWorkspace(const PositionsV2Workspace& ws) {
    QVector<PositionRow> rows;
    if (const QuorvanePositionsV2Workspace* w = ws.get()) {
        rows.reserve(static_cast<qsizetype>(w->row_count));
        for (std::size_t i = 0; i < w->row_count; ++i) {
            const QuorvanePositionsV2Row& in = w->rows[i];
            PositionRow r;
            r.symbol = posCString(in.symbol, sizeof(in.symbol));
            // Taken as the service states it: a coin position is seldom a whole number of coins.
            r.qty = std::isfinite(in.qty) ? in.qty : 0.0;
            r.avgPrice = in.avg;
            r.last = in.mark;
            r.multiplier = in.mult;
            // Any kind other than 1 (call) or 2 (put) is stored as 0, a plain holding, so the rest
            // of the class meets just these three values.
            r.optionKind = (in.kind == 1 || in.kind == 2) ? in.kind : 0;
            r.strike = in.strike;
            r.daysToExpiry = in.dte;
            r.impliedVol = in.iv;
            r.underlying = (r.optionKind != 0 && in.spot > 0) ? in.spot : in.mark;
            r.rate = in.rate > 0 ? in.rate : 0.05;
            rows.append(r);
        }
    }
    setRows(std::move(rows));
}

// Folds one fill into the position and returns its row. It returns -1 both for refused input and
// for a fill that leaves the symbol flat, so the result alone does not tell those apart. A side
// other than SELL, in whatever case, counts as a buy.
int PositionsModel::applyFill(const QString& symbol, const QString& side, double q, double price, double multiplier) {
    if (!(q > 0) || !std::isfinite(q) || !isMarketPriceOf(price, symbol) || !std::isfinite(price) || symbol.isEmpty())
        return -1;
    const double s = side.compare(QLatin1String("SELL"), Qt::CaseInsensitive) == 0 ? -q : q;
    const int idx = rowForSymbol(symbol);
    if (idx < 0) {
        PositionRow r;
        r.symbol = symbol;
        r.qty = s;
        r.avgPrice = price;
        r.last = price;
        r.multiplier = multiplier;
        r.underlying = price;
        return appendRow(r);
    }
    PositionRow& r = m_rows[idx];
    const double o = r.qty;
    double n = o + s;
    // Fractions that net out leave a rounding residue (0.1 + 0.2 - 0.3); that is flat.
    if (std::fabs(n) <= kFlatQty * std::max(1.0, std::fabs(o)))
        n = 0;
    // A flat position leaves the table at once, so `r` refers to a removed row from here on and
    // must not be used.
    if (n == 0) {
        beginRemoveRows({}, idx, idx);
        m_rows.removeAt(idx);
        endRemoveRows();
        return -1;
    }
    // The average moves in two cases. Adding weights it by size: 10 at 100 plus 5 at 106 gives
    // 1530 / 15 = 102. Crossing zero starts afresh: selling 15 out of 10 leaves -5 at the fill
    // price. Merely reducing, such as selling 4 of 10, keeps the old average.
    const bool oLong = o > 0;
    const bool nLong = n > 0;
    if (oLong != nLong)
        r.avgPrice = price;
    else if ((s > 0) == oLong)
        r.avgPrice = (std::fabs(o) * r.avgPrice + q * price) / std::fabs(n);
    r.qty = n;
    r.last = price;
    // For an option the fill price is the option's own, so it must not overwrite the price of what
    // it is written on.
    if (r.optionKind == 0)
        r.underlying = price;
    revalue(r);
    reportRow(idx, 0, kColumnCount - 1, {});
    return idx;
}

// Takes a new price for one row, revalues it and starts its wash if the price moved. A row out of
// range is ignored.
void PositionsModel::setLast(int32_t row, double price) {
    if (row < 0 || row >= m_rows.size())
        return;
    PositionRow& r = m_rows[row];
    const double old = r.last;
    // What can change in a row even at an unchanged price; the greeks, for one, depend on the
    // clock.
    const auto shown = [](const PositionRow& p) {
        return std::make_tuple(p.openPnl, p.openPnlPct, p.hasMark, p.valueUnknown, p.underlying, p.delta, p.gamma,
                               p.thetaPerDay, p.greeksKnown);
    };
    const auto before = shown(r);
    r.last = price;
    if (r.optionKind == 0)
        r.underlying = price;
    revalue(r);
    // A report of the price the row already shows, valued as before, changes nothing painted.
    if (price == old) {
        if (shown(r) != before)
            reportRow(row, 3, kColumnCount - 1, {Qt::DisplayRole, Qt::ForegroundRole, kRawRole});
        return;
    }
    // One reading: the wash begins now.
    const int64_t now = m_nowMs();
    // The direction has to be set before the row is reported, because data gives the wash's start
    // time its sign from it.
    r.flashDir = price > old ? 1 : -1;
    m_flashTimer->began(r, row, now, now);
    reportRow(row, 3, kColumnCount - 1, {Qt::DisplayRole, Qt::ForegroundRole, kRawRole, kFlashRole});
    // The quantity's cell washes with the price's: a view that repaints only the cells reported
    // must hear of it too, and of nothing else there (its text, which a head fits, is the same).
    reportRow(row, 1, 1, {kFlashRole});
}

// Applies the broker's view of one symbol, where quantity 0 means closed. It returns the row, -1
// for refused input or when no position remains, and -2 when the symbol's row is not the broker's,
// which is then left untouched.
int PositionsModel::applyBrokerPosition(const QString& symbol, double q, double avg, double multiplier, bool pnlKnown,
                                        double unrealized) {
    if (symbol.isEmpty() || !std::isfinite(q))
        return -1;
    const int idx = rowForSymbol(symbol);
    if (idx >= 0) {
        PositionRow& r = m_rows[idx];
        if (!r.brokerOwned)
            return -2;
        if (q == 0) {
            beginRemoveRows({}, idx, idx);
            m_rows.removeAt(idx);
            endRemoveRows();
            return -1;
        }
        r.qty = q;
        // An unusable average or multiplier keeps the stored one, so an incomplete report does not
        // spoil a row already valued.
        if (isMarketPriceOf(avg, r.symbol))
            r.avgPrice = avg;
        if (multiplier > 0)
            r.multiplier = multiplier;
        if (!isMarketPriceOf(r.last, r.symbol))
            r.last = r.avgPrice;
        r.brokerOwned = true;
        r.brokerPnlKnown = pnlKnown;
        r.brokerUnrealizedPnl = unrealized;
        // Set once `last` is settled: it ties the reported P&L to this price. The revalue below
        // then adds no drift, and later prices add just their move from here.
        r.brokerMark = r.last;
        if (r.optionKind == 0 && r.underlying <= 0)
            r.underlying = r.last;
        revalue(r);
        reportRow(idx, 0, kColumnCount - 1, {});
        return idx;
    }
    if (q == 0)
        return -1;
    PositionRow r;
    r.symbol = symbol;
    r.qty = q;
    // With no traded price yet, the average stands in for the last price and the broker's mark, so
    // drift starts at zero.
    r.avgPrice = r.last = r.brokerMark = avg;
    r.multiplier = multiplier;
    r.brokerOwned = true;
    r.brokerPnlKnown = pnlKnown;
    r.brokerUnrealizedPnl = unrealized;
    return appendRow(r);
}

// The row is valued before it is inserted, so a view that reads it on the insert signal finds
// finished numbers.
int PositionsModel::appendRow(PositionRow row) {
    revalue(row);
    const int at = static_cast<int>(m_rows.size());
    beginInsertRows({}, at, at);
    m_rows.append(row);
    endInsertRows();
    return at;
}

bool PositionsModel::flashTimerActive() const { return m_flashTimer->isActive(); }

// Only rows whose wash turns a step are reported, over every washed cell from the quantity's to
// the P&L percentage's.
void PositionsModel::onFlashDecay() {
    m_flashTimer->step(m_rows, m_nowMs(), [this](int i) { reportRow(i, 1, 5, {kFlashRole}); });
}

void PositionsModel::setFlashInSight(std::function<bool(int row)> inSight) {
    m_flashTimer->setInSight(std::move(inSight));
}

void PositionsModel::flashSightChanged() { m_flashTimer->sightChanged(m_rows, m_nowMs()); }

// An exact, case-sensitive scan. If several rows share a symbol the first wins, for fills and
// broker updates as well as lookups.
int PositionsModel::rowForSymbol(const QString& symbol) const {
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].symbol == symbol)
            return i;
    return -1;
}

// 0 stands for no such row as well, as it does in lastFor.
double PositionsModel::positionQtyFor(const QString& symbol) const {
    const int i = rowForSymbol(symbol);
    return i < 0 ? 0 : m_rows[i].qty;
}

double PositionsModel::lastFor(const QString& symbol) const {
    const int i = rowForSymbol(symbol);
    return i < 0 ? 0.0 : m_rows[i].last;
}

bool PositionsModel::isBrokerOwned(const QString& symbol) const {
    const int i = rowForSymbol(symbol);
    return i >= 0 && m_rows[i].brokerOwned;
}

PositionPnl PositionsModel::openPnlFor(const QString& symbol) const {
    PositionPnl p;
    const int i = rowForSymbol(symbol);
    if (i < 0)
        return p;
    const PositionRow& r = m_rows[i];
    p.hasPosition = r.qty != 0;
    p.qty = r.qty;
    // Check this before reading openPnl: the 0.0 given when it is false means the P&L is not
    // known, not that it is nil.
    p.pnlValid = p.hasPosition && r.hasMark && !r.valueUnknown;
    p.openPnl = p.pnlValid ? r.openPnl : 0.0;
    p.avgPrice = r.avgPrice;
    p.last = r.last;
    p.multiplier = r.multiplier;
    p.isOption = r.optionKind == 1 || r.optionKind == 2;
    return p;
}

// Amounts in different currencies cannot be added, so rows with a foreign currency are left to
// foreignAggregatePnl. A row of unknown value adds nothing, since revalue stored 0 for it.
double PositionsModel::aggregatePnl() const {
    double sum = 0.0;
    for (const PositionRow& r : m_rows)
        if (r.hasMark && foreignCurrencyOf(r.symbol).isEmpty())
            sum += r.openPnl;
    return sum;
}

// Rows of unknown value are skipped outright, so a currency held in nothing else gets no entry
// instead of a total of 0.
QMap<QString, double> PositionsModel::foreignAggregatePnl() const {
    QMap<QString, double> sums;
    for (const PositionRow& r : m_rows)
        if (r.hasMark && !r.valueUnknown)
            if (const QString currency = foreignCurrencyOf(r.symbol); !currency.isEmpty())
                sums[currency] += r.openPnl;
    return sums;
}

// The same sum as aggregatePnl without the broker's rows, for a caller that must not count those
// twice.
double PositionsModel::aggregatePnlExcludingBroker() const {
    double sum = 0.0;
    for (const PositionRow& r : m_rows)
        if (r.hasMark && !r.brokerOwned && foreignCurrencyOf(r.symbol).isEmpty())
            sum += r.openPnl;
    return sum;
}

// Copies, so the result stays as it was when rows change later. The greeks hold quantity but not
// the multiplier, which is passed beside them, and the two known/unknown flags must be read with
// the numbers.
QVector<PositionLegSnapshot> PositionsModel::legSnapshot() const {
    QVector<PositionLegSnapshot> out;
    out.reserve(m_rows.size());
    for (const PositionRow& r : m_rows) {
        PositionLegSnapshot s;
        s.symbol = r.symbol;
        s.qty = r.qty;
        s.optionKind = r.optionKind;
        s.isOption = r.optionKind == 1 || r.optionKind == 2;
        s.delta = r.delta;
        s.gamma = r.gamma;
        s.thetaPerDay = r.thetaPerDay;
        s.greeksKnown = r.greeksKnown;
        s.underlying = r.underlying;
        s.multiplier = r.multiplier;
        s.last = r.last;
        s.valueUnknown = r.valueUnknown;
        out.append(s);
    }
    return out;
}

int PositionsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int PositionsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

Qt::ItemFlags PositionsModel::flags(const QModelIndex& index) const {
    return index.isValid() ? (Qt::ItemIsSelectable | Qt::ItemIsEnabled) : Qt::NoItemFlags;
}

QVariant PositionsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const PositionRow& r = m_rows[index.row()];
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (c) {
        case 0:
            if (r.optionKind == 1 || r.optionKind == 2)
                return QStringLiteral("%1 %2%3").arg(r.symbol, strikeText(r.strike),
                                                     r.optionKind == 1 ? QStringLiteral("C") : QStringLiteral("P"));
            return r.symbol;
        case 1:
            return fmtQty(r.qty);
        case 2:
            return priceStrForSymbol(r.avgPrice, r.symbol);
        case 3:
            return isMarketPriceOf(r.last, r.symbol) ? priceStrForSymbol(r.last, r.symbol) : QStringLiteral("—");
        case 4:
            // Tested first, because such a row has a mark and would otherwise show its stored 0 as
            // a real P&L.
            if (r.hasMark && r.valueUnknown)
                return tr_("unknown");
            return r.hasMark ? fmtPnl(r.openPnl, r.symbol) : QStringLiteral("—");
        case 5:
            return r.hasMark ? fmtPnlPct(r.openPnlPct) : QStringLiteral("—");
        case 6:
            return r.greeksKnown ? numtext::number(r.delta, 'f', 3) : numtext::missing();
        case 7:
            return r.greeksKnown ? numtext::number(r.gamma, 'f', 4) : numtext::missing();
        case 8:
            return r.greeksKnown ? numtext::number(r.thetaPerDay, 'f', 2) : numtext::missing();
        default:
            return {};
        }
    // The numbers behind the text. An empty value marks what is missing, so it is not taken for
    // zero, and the P&L columns go through asShown with the two decimals their text uses.
    case kRawRole:
        switch (c) {
        case 1:
            return r.qty;
        case 2:
            return r.avgPrice;
        case 3:
            return r.last;
        case 4:
            return r.hasMark && !r.valueUnknown ? QVariant(numtext::asShown(r.openPnl, 2)) : QVariant();
        case 5:
            return r.hasMark ? QVariant(numtext::asShown(r.openPnlPct, 2)) : QVariant();
        case 6:
            return r.greeksKnown ? QVariant(r.delta) : QVariant();
        case 7:
            return r.greeksKnown ? QVariant(r.gamma) : QVariant();
        case 8:
            return r.greeksKnown ? QVariant(r.thetaPerDay) : QVariant();
        default:
            return {};
        }
    case kFlashRole:
        if (c == 1 || c == 3 || c == 4 || c == 5 || c == 6) {
            // One number carries both direction and start: a wash begun at 5000 is 5000 for a rise
            // and -5000 for a fall, and 0 means none.
            const qint64 v = r.flashDir > 0 ? r.flashStartMs : (r.flashDir < 0 ? -r.flashStartMs : 0);
            return QVariant::fromValue<qint64>(v);
        }
        return QVariant::fromValue<qint64>(0);
    case Qt::ForegroundRole:
        switch (c) {
        case 1:
            return posBySign(r.qty);
        case 4:
            // The colour is chosen from the value asShown gives, not the stored one, so that it
            // agrees with the text beside it.
            return r.hasMark ? posBySign(numtext::asShown(r.openPnl, 2)) : kTextSecondary;
        case 5:
            return r.hasMark ? posBySign(numtext::asShown(r.openPnlPct, 2)) : kTextSecondary;
        case 6:
            return r.greeksKnown ? posBySign(r.delta) : kTextSecondary;
        case 7:
        case 8:
            return QColor(0xb0, 0xb0, 0xb0);
        default:
            return {};
        }
    case Qt::FontRole:
        if (c == 0 || c == 1 || c == 4) {
            QFont f;
            f.setWeight(QFont::Bold);
            return f;
        }
        return {};
    case Qt::TextAlignmentRole:
        return c == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant PositionsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The sections follow the column order in data; moving one means moving it in both, and in the
    // ranges passed to reportRow.
    switch (section) {
    case 0:
        return tr_("Symbol");
    case 1:
        return tr_("Qty");
    case 2:
        return tr_("Avg Price");
    case 3:
        return QStringLiteral("Last"); // shown as it stands, like the watchlist's
    case 4:
        return tr_("PnL");
    case 5:
        return tr_("PnL %");
    case 6:
        return QStringLiteral("Δ");
    case 7:
        return QStringLiteral("Γ");
    case 8:
        return QStringLiteral("Θ/d");
    default:
        return {};
    }
}

} // namespace quorvane
