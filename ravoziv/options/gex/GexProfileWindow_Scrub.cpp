// The gamma profile panel's reach beyond the live payload: the history scrub through the day's
// stored ladders (GexLadderHistory), the positioning statistics of the stored gamma level
// (GexPositioningHistory), and the symbol menu of the books that carry gamma.
#include "options/gex/GexProfileWindow.h"

#include "core/Translation.h"

#include <QAction>
#include <QMenu>

#include <array>

namespace quorvane {
namespace {

// One row of the symbol menu. The symbol is both the entry's text and what a click pins; the group
// is an untranslated submenu title, read only when topLevel is false.
struct GammaBook {
    const char* symbol;
    const char* group;
    bool topLevel;
};

// Table order is menu order: top-level rows appear as listed, and a submenu takes the place of its
// group's first row. Keep the stated size equal to the row count, since a shorter list would leave
// zeroed rows that the menu still walks.
constexpr std::array<GammaBook, 31> kGammaBooks = {{
    {"ES", "Futures", true},       {"NQ", "Futures", true},      {"YM", "Futures", true},
    {"RTY", "Futures", true},      {"GC", "Futures", true},      {"SI", "Futures", true},
    {"BTC", "Crypto", true},       {"ETH", "Crypto", true},      {"AAPL", "Stocks", false},
    {"MSFT", "Stocks", false},     {"NVDA", "Stocks", false},    {"AMZN", "Stocks", false},
    {"GOOGL", "Stocks", false},    {"META", "Stocks", false},    {"TSLA", "Stocks", false},
    {"AMD", "Stocks", false},      {"PLTR", "Stocks", false},    {"COIN", "Stocks", false},
    {"MSTR", "Stocks", false},     {"NFLX", "Stocks", false},    {"AVGO", "Stocks", false},
    {"SPX", "ETF & cash", false},  {"NDX", "ETF & cash", false}, {"SPY", "ETF & cash", false},
    {"QQQ", "ETF & cash", false},  {"DIA", "ETF & cash", false}, {"IWM", "ETF & cash", false},
    {"GLD", "ETF & cash", false},  {"SLV", "ETF & cash", false}, {"TLT", "ETF & cash", false},
    {"IBIT", "ETF & cash", false},
}};

} // namespace

void GexProfileWindow::scrubToFrac() { m_ladderHistory.scrubTo(m_scrubFrac, nowMs(), m_symbol); }

void GexProfileWindow::onScrubFetched(const QByteArray& bytes) {
    if (m_ladderHistory.take(bytes, m_symbol))
        repaintContent();
}

void GexProfileWindow::onScrubFailed(const QString& error) {
    if (m_ladderHistory.takeFailure(error, m_symbol))
        repaintContent();
}

// Ends the drag, leaves the stored ladders and puts the fraction back to 1.0. It does not repaint,
// so that is left to the caller.
void GexProfileWindow::exitScrubHistory() {
    m_scrubDragging = false;
    m_ladderHistory.leave();
    m_scrubFrac = 1.0;
}

// Called on each tick, so the pace of fetching rests with m_posHist. nextTickInMs wakes the timer
// for the same two views; change both conditions together.
void GexProfileWindow::maybeRefreshPosHist() {
    if (m_view == 1 || m_view == 4)
        m_posHist.refresh(nowMs(), m_symbol);
}

void GexProfileWindow::onPosHistFetched(const QByteArray& bytes) {
    if (m_posHist.take(bytes, m_symbol, nowMs()))
        repaintContent();
}

void GexProfileWindow::onPosHistFailed(const QString& error) {
    if (m_posHist.takeFailure(error, m_symbol, nowMs()))
        repaintContent();
}

void GexProfileWindow::clearPosHist() { m_posHist.clear(); }

void GexProfileWindow::populateSymbolMenu(QMenu* menu) {
    if (!menu)
        return;
    const auto addSymbol = [this](QMenu* into, const char* raw) {
        const QString symbol = QString::fromLatin1(raw);
        QAction* a = into->addAction(symbol);
        a->setCheckable(true);
        a->setChecked(symbol.compare(m_symbol, Qt::CaseInsensitive) == 0);
        // The symbol is captured by value because the raw pointer and this scope are gone by the
        // time of a click. Picking the symbol already shown, in whatever case, pins nothing and
        // emits nothing.
        connect(a, &QAction::triggered, this, [this, symbol] {
            if (symbol.compare(m_symbol, Qt::CaseInsensitive) != 0)
                pinFromPanel(symbol);
        });
    };
    for (const GammaBook& b : kGammaBooks)
        if (b.topLevel)
            addSymbol(menu, b.symbol);
    menu->addSeparator();
    QStringList groups;
    for (const GammaBook& b : kGammaBooks) {
        const QString group = QString::fromLatin1(b.group);
        // A group gets its submenu at its first row that is not top-level; later rows of that
        // group are skipped here because the inner loop has already added them.
        if (b.topLevel || groups.contains(group))
            continue;
        groups.append(group);
        QMenu* sub = menu->addMenu(tr_(group));
        for (const GammaBook& member : kGammaBooks)
            if (!member.topLevel && group == QLatin1String(member.group))
                addSymbol(sub, member.symbol);
    }
}

void GexProfileWindow::showSymbolMenu(const QPoint& globalPos) {
    QMenu menu(this);
    populateSymbolMenu(&menu);
    // exec blocks until the menu closes, so the menu can live on the stack.
    menu.exec(globalPos);
}

// The pin is set before the signal goes out, so a directly connected slot runs after the panel has
// switched.
void GexProfileWindow::pinFromPanel(const QString& symbol) {
    setPinnedSymbol(symbol);
    emit pinnedSymbolChanged(symbol);
}

} // namespace quorvane
