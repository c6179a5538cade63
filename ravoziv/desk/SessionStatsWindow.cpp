// The session statistics panel; see SessionStatsWindow.h.
#include "desk/SessionStatsWindow.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/Theme.h"
#include "desk/DeskPaint.h"
#include "core/Translation.h"
#include "desk/DeskBars.h"
#include "market/PriceText.h"
#include "market/SessionTemplate.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "shell/SymbolBus.h"

namespace quorvane {

namespace {

// Headings apart from the geometry, so the text collector reads them as the list they are.
constexpr const char* kColumnHeadings[] = {"Session", "HOD", "LOD", "Range", "VWAP", "IB-Hi", "IB-Lo", "Lo->Hi"};

struct Column {
    int left;
    int right; // -1: the table's right end less 15
    Qt::Alignment align;
};

constexpr Column kColumns[] = {
    {10, 123, Qt::AlignLeft},   {128, 193, Qt::AlignRight}, {198, 263, Qt::AlignRight}, {268, 323, Qt::AlignRight},
    {328, 393, Qt::AlignRight}, {398, 463, Qt::AlignRight}, {468, 533, Qt::AlignRight}, {538, -1, Qt::AlignHCenter},
};

} // namespace

SessionStatsWindow::SessionStatsWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_bus(bus) {
    // Narrower than the 620 px table on purpose: the table runs on past the edge, while a wide
    // least size would force the main window wider than the desk the trader saved.
    setMinimumSize(320, 220);
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (m_bus) {
        m_symbol = m_bus->symbol();
        connect(m_bus, &SymbolBus::symbolChanged, this, &SessionStatsWindow::onSymbolChanged);
    }
    if (m_symbol.isEmpty())
        m_symbol = QStringLiteral("ES");
    m_symbolKey = deskBarKey(m_symbol);
    m_refresh = new QTimer(this);
    connect(m_refresh, &QTimer::timeout, this, &SessionStatsWindow::onTick);
    m_refresh->start(1000);
    m_flashTimer = new QTimer(this);
    m_flashTimer->setInterval(33);
    connect(m_flashTimer, &QTimer::timeout, this, &SessionStatsWindow::onFlashTick);
    recompute();
}

int SessionStatsWindow::dayStartHour() const { return sessionTemplateForSymbol(m_symbol)->sessionResetHour; }

bool SessionStatsWindow::flashTimerActive() const { return m_flashTimer->isActive(); }

void SessionStatsWindow::onSymbolChanged(const QString& symbol) {
    if (symbol.isEmpty() || symbol == m_symbol)
        return;
    m_symbol = symbol;
    m_symbolKey = deskBarKey(symbol);
    recompute();
    update();
}

void SessionStatsWindow::onTick() {
    if (!isVisible())
        return;
    recompute();
    update();
}

void SessionStatsWindow::recompute() {
    m_rows.clear();
    if (!m_engine)
        return;
    const std::vector<QuorvaneBar> bars = readDecimatedBars(*m_engine, 2000, m_symbolKey);
    if (bars.empty())
        return;
    const std::int64_t now = fixedOrWallNowMs();
    for (const SessionLevels& s : sessionLevels(bars, dayStartHour(), now / 1000)) {
        Stats row;
        row.levels = s;
        row.label = s.today ? QStringLiteral("Today") : uiDate(s.date, QStringLiteral("ddd MMM-d"));
        m_rows.push_back(row);
    }
    if (m_rows.empty())
        return;
    m_lastBarMs = barTimeSeconds(bars.back().time) * 1000;
    for (const Stats& row : m_rows) {
        const std::pair<const char*, double> values[] = {
            {":hod", row.levels.high}, {":lod", row.levels.low}, {":vwap", row.levels.vwap}};
        for (const auto& [suffix, v] : values) {
            const QString key = row.label + QLatin1String(suffix);
            const auto previous = m_previous.constFind(key);
            if (previous != m_previous.cend() && std::fabs(previous.value() - v) > 1e-9) {
                m_flashUntil[key] = dense::flashUntil(now);
                m_flashDirection[key] = v > previous.value() ? 1 : -1;
            }
            m_previous[key] = v;
        }
    }
    if (!m_flashUntil.isEmpty() && !m_flashTimer->isActive())
        m_flashTimer->start();
}

void SessionStatsWindow::onFlashTick() {
    const std::int64_t now = fixedOrWallNowMs();
    const bool live =
        std::any_of(m_flashUntil.cbegin(), m_flashUntil.cend(), [now](std::int64_t t) { return dense::flashRunning(t, now); });
    update();
    if (!live)
        m_flashTimer->stop();
}

void SessionStatsWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const int W = width();
    const int H = height();
    p.fillRect(rect(), kBg);
    const std::int64_t now = fixedOrWallNowMs();
    QString status;
    QColor statusColour;
    std::int64_t elapsed = 0;
    if (m_rows.empty()) {
        if (!m_emptySinceSteadyMs)
            m_emptySinceSteadyMs = m_steady();
        else
            elapsed = m_steady() - *m_emptySinceSteadyMs;
        status = elapsed <= 12000 ? tr_("LOADING") : tr_("NO BARS");
        statusColour = elapsed <= 12000 ? kTextMuted : kTextDimmed;
    } else {
        m_emptySinceSteadyMs.reset();
        const dense::StatusText s = dense::freshnessStatus(m_lastBarMs, true, QString(), now);
        status = s.text;
        statusColour = s.colour;
    }
    // The symbol is data: only the words around it are translated.
    const int h =
        dense::panelHeader(p, W, tr_("SESSION STATS - %1").arg(m_symbol), status, statusColour, QString(), true);
    if (m_rows.empty()) {
        dense::honestEmpty(p, QRect(16, h, W - 32, H - h),
                           elapsed <= 12000
                               ? tr_("Awaiting session bars...")
                               : tr_("No session bars for this symbol yet - nothing has been ingested to group."));
        return;
    }
    const int P = dense::sectionBanner(p, 10, h + 4, W - 20, tr_("KEY LEVELS - LAST 6 SESSIONS"), 15);
    const int L = std::max(W, 620);
    // Placed left to right over at least 620 px and mirrored about the panel's middle on an
    // Arabic desk: the session at the right edge, a table wider than the panel cut at the left.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const auto cell = [L, &side](const Column& c, int top, int height) {
        return side.box(QRect(QPoint(c.left, top), QPoint(c.right < 0 ? L - 15 : c.right, top + height)));
    };
    p.setFont(deskFont(font(), 8.5, QFont::Bold));
    p.setPen(kAccent);
    for (std::size_t c = 0; c < std::size(kColumns); ++c)
        p.drawText(cell(kColumns[c], P, 17), side.align(kColumns[c].align | Qt::AlignVCenter), tr_(kColumnHeadings[c]));
    p.setPen(kBorder);
    const QRect underHeads = side.box(QRect(QPoint(10, P + 18), QPoint(L - 10, P + 18)));
    p.drawLine(underHeads.left(), P + 18, underHeads.right(), P + 18);

    double largest = 0.0;
    for (const Stats& r : m_rows)
        largest = std::max(largest, r.levels.range);
    const QFont normal = deskFont(font(), 9, QFont::Normal);
    const QFont bold = deskFont(font(), 9, QFont::Bold);
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const int y = P + 22 + 17 * int(i);
        if (y > H - 34)
            break;
        const Stats& r = m_rows[i];
        const SessionLevels& s = r.levels;
        // The row takes the tint of whichever of its levels moved last: a falling low or a moving
        // VWAP shows as plainly as a new high.
        QString tintKey = r.label + QLatin1String(":hod");
        for (const char* suffix : {":lod", ":vwap"}) {
            const QString key = r.label + QLatin1String(suffix);
            if (m_flashUntil.value(key, 0) > m_flashUntil.value(tintKey, 0))
                tintKey = key;
        }
        dense::flashRow(p, side.box(QRect(10, y, L - 20, 17)), int(i), m_flashUntil.value(tintKey, 0),
                        m_flashDirection.value(tintKey, 0), now);
        // Levels print as the symbol's tick writes them at the session's own price: a coin under
        // a cent read "0.00" in every column at a flat two decimals, a euro contract lost its
        // last three, a bond its 32nds. The range is a difference of those prices, written alike.
        const PriceRule rule = priceRuleForSymbol(m_symbol, s.vwap);
        const auto number = [&](int column, double v, const QColor& pen, bool isBold = false) {
            p.setFont(isBold ? bold : normal);
            p.setPen(pen);
            // A coin's eight decimals are wider than a column made for an index: set smaller, never cut.
            dense::fittedFigure(p, cell(kColumns[column], y, 16), side.align(kColumns[column].align | Qt::AlignVCenter),
                                priceStrByRule(v, rule), 0.6);
        };
        p.setFont(s.today ? bold : normal);
        p.setPen(s.today ? kAccent : kTextSecondary);
        p.drawText(cell(kColumns[0], y, 16), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   // Written as painted: after a language switch the date reads in the new language.
                   s.today ? tr_("Today") : uiDate(s.date, QStringLiteral("ddd MMM-d")));
        number(1, s.high, kLong);
        number(2, s.low, kShort);
        dense::heatCell(p, side.box(QRect(QPoint(268, y), QPoint(327, y + 16))),
                        std::clamp(s.range / (largest > 0 ? largest : 1.0), 0.0, 1.0));
        number(3, s.range, kTextPrimary, s.today);
        number(4, s.vwap, kChart4);
        number(5, s.ibHigh, kTextMuted);
        number(6, s.ibLow, kTextMuted);
        dense::rangeBar(p, side.box(QRect(QPoint(540, y + 4), QPoint(L - 15, y + 12))), s.low, s.high,
                        s.today ? s.vwap : s.high, s.vwap, s.today ? kAccent : kTextMuted);
    }
    const int hour = dayStartHour();
    const QString grouping = hour == 22  ? tr_("futures day, 22:00 UTC roll")
                             : hour == 0 ? tr_("UTC day")
                                         : tr_("futures day, %1:00 UTC roll").arg(hour, 2, 10, QLatin1Char('0'));
    dense::legendFooter(p, rect(),
                        tr_("sessions grouped by bar timestamps (%1) - HOD/LOD = session high/low - VWAP "
                            "across session bars - IB = first 60 real minutes from session open")
                            .arg(grouping),
                        {{tr_("HOD"), kLong}, {tr_("LOD"), kShort}, {tr_("VWAP"), kChart4}, {tr_("today"), kAccent}},
                        true);
}

} // namespace quorvane
