// The contract card; see ContractSpecsWindow.h.
#include "tools/ContractSpecsWindow.h"

#include <QPainter>

#include "core/Theme.h"
#include "core/Translation.h"
#include "market/CryptoSymbols.h"
#include "market/FuturesSymbols.h"
#include "market/Instruments.h"
#include "render/dense.h"
#include "trading/sessions/RithmicSessionConfig.h"

namespace quorvane {

ContractSpecsWindow::ContractSpecsWindow(QWidget* parent) : PerfPanel(parent) { setMinimumSize(300, 240); }

ContractSpecsWindow::Spec ContractSpecsWindow::specFor(const QString& symbol) {
    Spec s;
    s.tick = tickSizeForSymbol(symbol);
    s.multiplier = contractMultiplier(symbol);
    s.futures = isFuturesContractSymbol(symbol);
    // The tables answer 0.01 and 1 for a root they do not hold: those values are not the root's.
    s.notTabled = s.futures && s.tick == 0.01 && s.multiplier == 1.0;
    s.kind = s.futures ? QStringLiteral("Futures")
                       : (isCryptoSymbol(symbol) ? QStringLiteral("Crypto") : QStringLiteral("Equity"));
    s.exchange = s.futures ? exchangeForSymbol(symbol, QStringLiteral("CME")) : QStringLiteral("—");
    s.currency = s.futures && isEurexSymbol(symbol) ? QStringLiteral("EUR") : QStringLiteral("USD");
    s.money = s.currency == QLatin1String("EUR") ? QStringLiteral("€") : QStringLiteral("$");
    return s;
}

QString ContractSpecsWindow::fmtTick(double tick) {
    QString text = QString::number(tick, 'f', 8);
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
    const QString tickValue = QString::number(s.tick * s.multiplier, 'f', 2);
    const QList<QRect> tiles = dense::gridLayout(QRect(QPoint(8, t + 8), QPoint(w - 9, t + 59)), 1, 2, 0, 6);
    const int r = t + 59;
    if (tiles.size() == 2) {
        if (s.notTabled)
            dense::statTile(p, tiles[0], tr_("TICK VALUE"), QStringLiteral("—"), kTextMuted);
        else
            dense::statTile(p, tiles[0], tr_("TICK VALUE"), s.money + tickValue, kAccent);
        dense::statTile(p, tiles[1], tr_("TICK SIZE"), s.notTabled ? QStringLiteral("—") : fmtTick(s.tick),
                        kTextPrimary);
    }
    const auto row = [&](int top, const QString& key, const QString& value, const QColor& colour) {
        dense::kvRow(p, QRect(QPoint(8, top), QPoint(w - 9, top + 17)), key, value, colour);
    };
    row(r + 8, tr_("INSTRUMENT"), QStringLiteral("%1  ·  %2").arg(m_symbol, tr_(s.kind)), kTextPrimary);
    row(r + 26, tr_("EXCHANGE"), s.exchange, s.exchange == QLatin1String("—") ? kTextMuted : kTextPrimary);
    if (s.notTabled)
        row(r + 44, tr_("POINT VALUE"), tr_("not in spec table yet"), kTextMuted);
    else
        row(r + 44, tr_("POINT VALUE"), s.money + QString::number(s.multiplier, 'f', 2) + QStringLiteral(" / 1.00"),
            kTextPrimary);
    row(r + 62, tr_("CURRENCY"), s.currency, kTextPrimary);
    // The note is translated here with its figures filled in, so the painter takes it as final.
    const QString note = s.notTabled ? tr_("Spec not tabled for this root yet — real data only, never guessed.")
                                     : tr_("1 tick = %1 = %2%3 per contract").arg(fmtTick(s.tick), s.money, tickValue);
    dense::legendFooter(p, body, note, {}, true);
}

} // namespace quorvane
