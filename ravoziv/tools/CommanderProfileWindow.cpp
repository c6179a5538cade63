// The commander profile; see CommanderProfileWindow.h.
#include "tools/CommanderProfileWindow.h"

#include <QHash>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>

#include <algorithm>
#include <cmath>

#include "core/MonoFont.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "core/prompt.h"
#include "journal/TradeStore.h"
#include "market/JournalRecords.h"
#include "render/dense.h"

namespace quorvane {

CommanderProfileWindow::CommanderProfileWindow(QWidget* parent) : PerfPanel(parent) {
    setMinimumSize(320, 390);
    TradeStore& store = TradeStore::instance();
    const auto again = [this] { recomputeIfBookMoved(); };
    connect(&store, &TradeStore::tradeClosed, this, again);
    connect(&store, &TradeStore::tradeUpdated, this, again);
    connect(&store, &TradeStore::tagsChanged, this, again);
    connect(&store, &TradeStore::storeReset, this, again);
    recompute();
    startGatedRecompute(30000, again);
}

void CommanderProfileWindow::recomputeIfBookMoved() {
    if (!m_computed || TradeStore::instance().bookVersion() != m_bookVersion)
        recompute();
}

void CommanderProfileWindow::recompute() {
    m_computed = true;
    m_bookVersion = TradeStore::instance().bookVersion();
    TradeFilter filter;
    filter.excludeDrills = true;
    filter.minRating = 0;
    filter.includeOpen = false;
    TradeStore& store = TradeStore::instance();
    const QList<RoundTripTrade> trades = tripsWithKnownMoney(store.trades(filter));
    QHash<int, int> scores;
    for (const JournalTag& tag : store.tags())
        scores.insert(tag.id, tag.score);
    m_metrics = computeCommanderMetrics(trades, scores);
    m_hasTrades = !trades.isEmpty();
    markContentDirty();
    update();
}

void CommanderProfileWindow::injectMetricsForTest(const CommanderMetrics& metrics, bool hasTrades) {
    m_metrics = metrics;
    m_hasTrades = hasTrades;
    markContentDirty();
    update();
}

QString CommanderProfileWindow::callsign() { return QSettings().value(QLatin1String(kCallsignKey)).toString(); }

QString CommanderProfileWindow::normalizeCallsign(const QString& text) {
    QString kept;
    const QString upper = text.toUpper();
    kept.reserve(upper.size());
    for (const QChar c : upper)
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char(' '))
            kept.append(c);
    kept = kept.simplified();
    if (kept.size() > kMaxCallsign)
        kept.truncate(kMaxCallsign);
    return kept;
}

void CommanderProfileWindow::setCallsign(const QString& text) {
    QSettings().setValue(QLatin1String(kCallsignKey), normalizeCallsign(text));
}

QString CommanderProfileWindow::fmtPct(int count, int total) {
    if (total <= 0)
        return QStringLiteral("—");
    if (count <= 0)
        return QStringLiteral("0%");
    if (count >= total)
        return QStringLiteral("100%");
    const int pct = std::clamp(int(double(count) / double(total) * 100.0 + 0.5), 1, 99);
    return QString::number(pct) + QLatin1Char('%');
}

QString CommanderProfileWindow::fmtHold(double avgHoldMs) {
    const qint64 ms = std::isfinite(avgHoldMs) ? qint64(avgHoldMs) : 0;
    if (ms <= 0)
        return QStringLiteral("—");
    if (ms < 60000)
        return QStringLiteral("%1s").arg(ms / 1000);
    if (ms < 3600000)
        return QStringLiteral("%1m").arg(ms / 60000);
    if (ms < 86400000) {
        const qint64 h = ms / 3600000;
        const qint64 m = (ms / 60000) % 60;
        return m == 0 ? QStringLiteral("%1h").arg(h) : QStringLiteral("%1h %2m").arg(h).arg(m, 2, 10, QLatin1Char('0'));
    }
    const qint64 d = ms / 86400000;
    const qint64 h = (ms / 3600000) % 24;
    return h == 0 ? QStringLiteral("%1d").arg(d) : QStringLiteral("%1d %2h").arg(d).arg(h);
}

void CommanderProfileWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_callsignRect.contains(event->position().toPoint())) {
        bool ok = false;
        const QString entered =
            prompt::getText(this, tr_("Set Callsign"), tr_("Your desk callsign (letters, numbers, up to 16):"),
                            QLineEdit::Normal, callsign(), &ok);
        if (ok) {
            setCallsign(entered);
            markContentDirty();
            update();
        }
        return;
    }
    PerfPanel::mousePressEvent(event);
}

void CommanderProfileWindow::paintContent(QPainter& p, const QRect& rect) {
    const int w = rect.width();
    const int bot = rect.height() - 1;
    p.fillRect(rect, kBgCard);
    const QString status =
        m_hasTrades ? trCountArg("%1 ROUND TRIP", "%1 ROUND TRIPS", m_metrics.roundTrips) : tr_("NO TRADES YET");
    const int t = dense::panelHeader(p, w, tr_("COMMANDER PROFILE"), status, kTextMuted);

    m_callsignRect = QRect(QPoint(0, t), QPoint(w - 1, t + 57));
    p.fillRect(m_callsignRect, kBgInput);
    const int e = t + 57;
    p.save();
    p.setPen(QPen(kBorder, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.drawLine(0, e, w, e);
    p.restore();
    const int x0 = 12;
    const int x1 = w - 13;
    const auto span = [&](int top, int bottom) { return QRect(QPoint(x0, top), QPoint(x1, bottom)); };
    const QString sign = callsign();
    p.save();
    if (!sign.isEmpty()) {
        const QString rename = tr_("CLICK TO RENAME");
        const QFont renameFont = monoFont(7, false);
        const int renameWidth = QFontMetrics(renameFont).horizontalAdvance(rename);
        // The callsign keeps left of the label it shares the band with: sixteen wide letters at
        // the panel's narrowest, or a callsign in wide characters, are set smaller (and cut only
        // past half the size) rather than run under the label and off the band.
        p.setFont(monoFont(21, true));
        p.setPen(kAccent);
        dense::fittedCaption(p, QRect(QPoint(x0, t + 4), QPoint(std::max(x0, x1 - renameWidth - 10), t + 39)),
                             Qt::AlignLeft | Qt::AlignVCenter, sign, 0.4);
        p.setFont(renameFont);
        p.setPen(kTextMuted);
        p.drawText(span(t + 6, t + 17), Qt::AlignRight | Qt::AlignTop, rename);
        if (m_hasTrades && m_metrics.firstDay.isValid()) {
            p.setFont(monoFont(8, false));
            p.drawText(
                span(e - 18, e - 4), Qt::AlignLeft | Qt::AlignVCenter,
                tr_("ON THE TAPE SINCE %1").arg(uiDate(m_metrics.firstDay, QStringLiteral("MMM d, yyyy")).toUpper()));
        }
    } else {
        p.setFont(monoFont(17, true));
        p.setPen(kTextMuted);
        p.drawText(span(t, t + 41), Qt::AlignLeft | Qt::AlignVCenter, tr_("SET CALLSIGN"));
        p.setFont(monoFont(7.5, false));
        p.drawText(span(e - 16, e - 3), Qt::AlignLeft | Qt::AlignVCenter, tr_("click to name your desk"));
    }
    p.restore();

    const QRect body(QPoint(0, e + 1), QPoint(w - 1, bot));
    const QString footer = tr_("Process metrics from your journal — never P&L.");
    if (!m_hasTrades) {
        dense::honestEmpty(p, body, tr_("No closed trades logged yet — your discipline metrics build here."));
        dense::legendFooter(p, body, footer, {});
        return;
    }
    const CommanderMetrics& m = m_metrics;
    const QRect tileArea(QPoint(8, e + 9), QPoint(w - 9, e + 8 + std::max(0, bot - e - 109)));
    const QList<QRect> cells = dense::gridLayout(tileArea, 4, 2, 0, 6);
    const QColor disciplineColour = m.disciplineScore > 0 ? kLong : (m.disciplineScore < 0 ? kShort : kTextMuted);
    const struct {
        QString caption;
        QString value;
        QColor colour;
    } tiles[] = {
        {tr_("ROUND TRIPS"), QString::number(m.roundTrips), kTextPrimary},
        {tr_("DAYS ON TAPE"), QString::number(m.daysOnTape), kTextPrimary},
        {tr_("HOURS ON TAPE"), numtext::number(m.hoursOnTape, 'f', 1) + QLatin1Char('h'), kTextPrimary},
        {tr_("AVG HOLD"), fmtHold(m.avgHoldMs), kTextPrimary},
        {tr_("PLAYBOOK"), fmtPct(m.playbookTagged, m.roundTrips), kTextPrimary},
        {tr_("RISK PLAN"), fmtPct(m.riskPlanned, m.roundTrips), kTextPrimary},
        {tr_("JOURNALED"), fmtPct(m.journaled, m.roundTrips), kTextPrimary},
        {tr_("DISCIPLINE"),
         (m.disciplineScore > 0 ? QStringLiteral("+") : QString()) + QString::number(m.disciplineScore),
         disciplineColour},
    };
    for (int i = 0; i < int(cells.size()) && i < 8; ++i)
        dense::statTile(p, cells[i], tiles[i].caption, tiles[i].value, tiles[i].colour);

    const auto row = [&](int fromBottom, const QString& key, const QString& value, const QColor& colour) {
        dense::kvRow(p, QRect(QPoint(8, bot - fromBottom), QPoint(w - 9, bot - fromBottom + 17)), key, value, colour);
    };
    if (m.topSetupCount >= 1)
        row(92, tr_("TOP SETUP"), QStringLiteral("%1  ×%2").arg(m.topSetup, QString::number(m.topSetupCount)),
            kTextPrimary);
    else
        row(92, tr_("TOP SETUP"), tr_("— none tagged"), kTextMuted);
    const auto streak = [](int n) { return n >= 1 ? trCountArg("×%1 trade", "×%1 trades", n) : QStringLiteral("—"); };
    row(74, tr_("PLAYBOOK STREAK"), streak(m.playbookStreak), m.playbookStreak >= 1 ? kLong : kTextMuted);
    row(56, tr_("RISK STREAK"), streak(m.riskStreak), m.riskStreak >= 1 ? kLong : kTextMuted);
    row(38, tr_("DISCIPLINE MARKS"), tr_("+%1 patient  /  −%2 mistake").arg(m.patientMarks).arg(m.mistakeMarks),
        kTextPrimary);
    dense::legendFooter(p, body, footer, {});
}

} // namespace quorvane
