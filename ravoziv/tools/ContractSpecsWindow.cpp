// The contract card; see ContractSpecsWindow.h.
#include "tools/ContractSpecsWindow.h"

#include <QPainter>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "market/ChartFetchSymbol.h"
#include "market/CryptoSymbols.h"
#include "market/FuturesSymbols.h"
#include "market/Instruments.h"
#include "render/dense.h"

namespace quorvane {

ContractSpecsWindow::ContractSpecsWindow(QWidget* parent) : PerfPanel(parent) { setMinimumSize(300, 240); }

ContractSpecsWindow::Spec ContractSpecsWindow::specFor(const QString& symbol) {
    Spec s;
    if (symbol.contains(QLatin1String("_CALL_")) || symbol.contains(QLatin1String("_PUT_"))) {
        // An option is no share: 100 shares or its future's point value a contract, listed
        // where its underlying future is.
        s.kind = QStringLiteral("Option");
        s.tick = tickSizeForSymbol(symbol);
        s.multiplier = contractMultiplier(symbol);
        s.tickValue = s.tick * s.multiplier;
        const FuturesContract* root = futuresContractFor(optionUnderlyingSymbol(symbol));
        s.exchange = root ? QString::fromLatin1(root->exchange) : QStringLiteral("—");
        s.currency = root ? QString::fromLatin1(root->currency) : QStringLiteral("USD");
        s.session = root && *root->session ? QString::fromUtf8(root->session) : QStringLiteral("—");
        s.money = s.currency == QLatin1String("EUR") ? QStringLiteral("€") : QStringLiteral("$");
        return s;
    }
    const FuturesContract* contract = futuresContractFor(symbol);
    // A dated contract of a root the table does not hold is still a future: unknown, never
    // priced as a share.
    s.futures = contract || isFuturesContractSymbol(symbol) || looksLikeDatedContract(symbol);
    s.notTabled = s.futures && !contract;
    // Every coin the price rule counts as one (SHIBUSDT as BTC-PERP).
    const bool coin = !s.futures && (isCryptoSymbol(symbol) || isChartCoinSymbol(symbol));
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
    } else {
        // A share or a coin: a cent a step and a unit a point, traded wherever it trades.
        s.tick = tickSizeForSymbol(symbol);
        s.multiplier = contractMultiplier(symbol);
        s.tickValue = s.tick * s.multiplier;
        s.exchange = s.session = QStringLiteral("—");
        s.currency = QStringLiteral("USD");
    }
    s.money = s.currency == QLatin1String("EUR") ? QStringLiteral("€") : QStringLiteral("$");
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
    const QString tickValue = s.money + fmtMoney(s.tickValue);
    const QList<QRect> tiles = dense::gridLayout(QRect(QPoint(8, t + 8), QPoint(w - 9, t + 59)), 1, 2, 0, 6);
    const int r = t + 59;
    if (tiles.size() == 2) {
        if (s.notTabled) {
            dense::statTile(p, tiles[0], tr_("TICK VALUE"), unknown, kTextMuted);
        } else if (s.tickByPrice) {
            // A cent a tick read SHIB at 0.00001234 as some 800 times its price.
            dense::statTile(p, tiles[0], tr_("TICK VALUE"), tr_("by price"), kTextMuted);
        } else {
            dense::statTile(p, tiles[0], tr_("TICK VALUE"), tickValue, kAccent);
        }
        dense::statTile(p, tiles[1], tr_("TICK SIZE"),
                        s.notTabled ? unknown : (s.tickByPrice ? tr_("by price") : fmtTick(s.tick)),
                        s.tickByPrice ? kTextMuted : kTextPrimary);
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
    const QString note = s.notTabled     ? tr_("Spec not tabled for this root yet — real data only, never guessed.")
                         : s.tickByPrice ? tr_("A coin's tick follows its price: a cent from 1 up, finer below it.")
                                         : tr_("1 tick = %1 = %2%3 per contract")
                                               .arg(fmtTick(s.tick), s.money, fmtMoney(s.tickValue));
    dense::legendFooter(p, body, note, {}, true);
}

} // namespace quorvane
