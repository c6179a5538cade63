// The contract card; see ContractSpecsWindow.h.
#include "tools/ContractSpecsWindow.h"

#include <QPainter>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "market/ChartFetchSymbol.h"
#include "market/FuturesSymbols.h"
#include "market/Instruments.h"
#include "market/NormalizedSymbol.h"
#include "market/PriceText.h"
#include "render/dense.h"

namespace quorvane {

ContractSpecsWindow::ContractSpecsWindow(QWidget* parent) : PerfPanel(parent) { setMinimumSize(300, 240); }

ContractSpecsWindow::Spec ContractSpecsWindow::specFor(const QString& symbol) {
    Spec s;
    if (symbol.contains(QLatin1String("_CALL_")) || symbol.contains(QLatin1String("_PUT_"))) {
        // An option is no share: 100 shares or its future's point value a contract, listed
        // where its underlying future is. Its step follows its premium (ES options tick 0.25,
        // 0.05 under a premium of 5), so the card states no single one.
        s.kind = QStringLiteral("Option");
        s.tickByPrice = true;
        s.multiplier = contractMultiplier(symbol);
        const FuturesContract* root = futuresContractFor(optionUnderlyingSymbol(symbol));
        s.exchange = root ? QString::fromLatin1(root->exchange) : QStringLiteral("—");
        s.currency = root ? QString::fromLatin1(root->currency) : QStringLiteral("USD");
        s.session = root && *root->session ? QString::fromUtf8(root->session) : QStringLiteral("—");
        s.money = numtext::money(QString(), s.currency);
        return s;
    }
    if (symbol.contains(QLatin1Char('-')) && canTradeBelowZero(symbol)) {
        // Two futures legs: a spread. Two months of one tabled root share its point value,
        // exchange and session; any other pair is a spread the table cannot price.
        s.kind = QStringLiteral("Spread");
        s.futures = true;
        const FuturesContract* near = spreadRootContract(symbol);
        if (!near) {
            s.notTabled = true;
            s.exchange = s.currency = s.session = QStringLiteral("unknown");
            s.money = QStringLiteral("$");
            return s;
        }
        s.spreadTick = true;
        s.multiplier = near->pointValue;
        s.exchange = QString::fromLatin1(near->exchange);
        s.currency = QString::fromLatin1(near->currency);
        s.session = *near->session ? QString::fromUtf8(near->session) : QStringLiteral("unknown");
        s.money = numtext::money(QString(), s.currency);
        return s;
    }
    const FuturesContract* contract = futuresContractFor(symbol);
    // A dated contract of a root the table does not hold is still a future: unknown, never
    // priced as a share.
    s.futures = contract || isFuturesContractSymbol(symbol) || looksLikeDatedContract(symbol);
    s.notTabled = s.futures && !contract;
    // Every coin the price rule counts as one (SHIBUSDT as BTC-PERP).
    const bool coin = !s.futures && isCoinSymbol(symbol);
    s.kind = s.futures ? QStringLiteral("Futures") : (coin ? QStringLiteral("Crypto") : QStringLiteral("Equity"));
    s.tickByPrice = coin;
    const QString unknown = QStringLiteral("unknown");
    if (contract) {
        s.tick = contract->tickSize;
        s.multiplier = contract->pointValue;
        s.tickValue = contract->tickValue;
        s.exchange = QString::fromLatin1(contract->exchange);
        s.currency = QString::fromLatin1(contract->currency);
        s.session = *contract->session ? QString::fromUtf8(contract->session) : unknown;
    } else if (s.futures) {
        s.exchange = s.currency = s.session = unknown;
    } else if (const QString pair = coin ? QString() : currencyPairCode(symbol); !pair.isEmpty()) {
        // A spot pair: quoted to the tenth of a pip (a thousandth against the yen), a whole
        // point worth one of its quote currency for each unit of its base, traded off exchange.
        s.kind = QStringLiteral("Forex");
        s.currency = pair.right(3);
        s.perUnitOf = pair.left(3);
        s.tick = priceRuleForSymbol(symbol).tick;
        s.multiplier = 1;
        s.tickValue = s.tick;
        s.exchange = s.session = QStringLiteral("—");
    } else {
        // A share or a coin: a cent a step and a unit a point, traded wherever it trades.
        s.tick = tickSizeForSymbol(symbol);
        s.multiplier = contractMultiplier(symbol);
        s.tickValue = s.tick * s.multiplier;
        s.exchange = s.session = QStringLiteral("—");
        s.currency = QStringLiteral("USD");
    }
    s.money = numtext::money(QString(), s.currency);
    return s;
}

QString ContractSpecsWindow::fmtMoney(double value) {
    QString text = numtext::number(value, 'f', 4);
    while (text.endsWith(QLatin1Char('0')) && text.indexOf(QLatin1Char('.')) < text.size() - 3)
        text.chop(1);
    return text;
}

QString ContractSpecsWindow::fmtTick(double tick) {
    QString text = numtext::number(tick, 'f', 8);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

void ContractSpecsWindow::setSymbol(const QString& symbol) {
    const QString s = symbol.trimmed().toUpper();
    if (s == m_symbol)
        return;
    m_symbol = s;
    markContentDirty();
    update();
}

void ContractSpecsWindow::paintContent(QPainter& p, const QRect& rect) {
    const int w = rect.width();
    const int bot = rect.height() - 1;
    p.fillRect(rect, kBgCard);
    const int t = dense::panelHeader(p, w, tr_("CONTRACT SPECS"), m_symbol.isEmpty() ? QStringLiteral("—") : m_symbol,
                                     kTextMuted);
    const QRect body(0, t, w, bot - t + 1);
    if (m_symbol.isEmpty()) {
        dense::honestEmpty(p, body, tr_("Select a symbol (links to the active chart group)"));
        return;
    }
    const Spec s = specFor(m_symbol);
    const QString unknown = tr_("unknown");
    // A pair's tick is worth a fraction of a cent a unit: its digits, not a rounded 0.0000.
    const QString tickValue = s.money + (s.perUnitOf.isEmpty() ? fmtMoney(s.tickValue) : fmtTick(s.tickValue));
    const QList<QRect> tiles = dense::gridLayout(QRect(QPoint(8, t + 8), QPoint(w - 9, t + 59)), 1, 2, 0, 6);
    const int r = t + 59;
    if (tiles.size() == 2) {
        if (s.notTabled || s.spreadTick) {
            dense::statTile(p, tiles[0], tr_("TICK VALUE"), unknown, kTextMuted);
        } else if (s.tickByPrice) {
            // A cent a tick read SHIB at 0.00001234 as some 800 times its price.
            dense::statTile(p, tiles[0], tr_("TICK VALUE"), tr_("by price"), kTextMuted);
        } else {
            dense::statTile(p, tiles[0], tr_("TICK VALUE"), tickValue, kAccent);
        }
        dense::statTile(p, tiles[1], tr_("TICK SIZE"),
                        (s.notTabled || s.spreadTick) ? unknown : (s.tickByPrice ? tr_("by price") : fmtTick(s.tick)),
                        (s.tickByPrice || s.spreadTick) ? kTextMuted : kTextPrimary);
    }
    const auto row = [&](int top, const QString& key, const QString& value, bool muted) {
        dense::kvRow(p, QRect(QPoint(8, top), QPoint(w - 9, top + 17)), key, value, muted ? kTextMuted : kTextPrimary);
    };
    const auto plain = [](const QString& value) {
        return value == QLatin1String("—") || value == QLatin1String("unknown");
    };
    // "Equity" alone is an account's equity in the tables; here it is the kind of instrument.
    const QString kind = s.kind == QLatin1String("Equity")
                             ? trSense(QStringLiteral("Equity"), QStringLiteral("Equity/asset class"))
                             : tr_(s.kind);
    row(r + 8, tr_("INSTRUMENT"), QStringLiteral("%1  ·  %2").arg(m_symbol, kind), false);
    row(r + 26, tr_("EXCHANGE"), s.exchange == QLatin1String("unknown") ? unknown : s.exchange, plain(s.exchange));
    if (s.notTabled)
        row(r + 44, tr_("POINT VALUE"), unknown, true);
    else
        row(r + 44, tr_("POINT VALUE"), s.money + numtext::number(s.multiplier, 'f', 2) + QStringLiteral(" / 1.00"),
            false);
    row(r + 62, tr_("CURRENCY"), s.currency == QLatin1String("unknown") ? unknown : s.currency, plain(s.currency));
    row(r + 80, tr_("SESSION"), s.session == QLatin1String("unknown") ? unknown : s.session, plain(s.session));
    // The note is translated here with its figures filled in, so the painter takes it as final.
    QString note;
    if (s.notTabled)
        note = tr_("Spec not tabled for this root yet — real data only, never guessed.");
    else if (s.spreadTick)
        note = tr_("A spread's tick is set for the spread, not by its legs.");
    else if (s.tickByPrice && s.kind == QLatin1String("Option"))
        note = tr_("An option's tick follows its premium.");
    else if (s.tickByPrice)
        note = tr_("A coin's tick follows its price: a cent from 1 up, finer below it.");
    else if (!s.perUnitOf.isEmpty())
        note = tr_("1 tick = %1 = %2 per unit of %3").arg(fmtTick(s.tick), tickValue, s.perUnitOf);
    else
        note = tr_("1 tick = %1 = %2%3 per contract").arg(fmtTick(s.tick), s.money, fmtMoney(s.tickValue));
    dense::legendFooter(p, body, note, {}, true);
}

} // namespace quorvane
