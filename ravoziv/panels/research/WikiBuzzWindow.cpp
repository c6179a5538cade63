// The page-view attention panel; see WikiBuzzWindow.h.
#include "panels/research/WikiBuzzWindow.h"

#include <QFontMetrics>
#include <QJsonArray>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/filings/filings.h"
#include "panels/research/CompanyFollow.h"
#include "panels/research/research.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"

namespace quorvane {

namespace wiki_buzz_panel {

// Shows how much attention a company's page draws, with figures in the header and a trend line
// against a dashed baseline. A new symbol goes through the shared CompanyFollow object, whose
// replied and failed signals lead back to onFetched and onFetchFailed. Those two slots store the
// figures, the status and the last error and mark the content dirty; paintContent only reads that
// state. A failure leaves the held figures alone, so the data stays on screen under a changed
// status.
company::FollowRules followRules() {
    company::FollowRules rules;
    rules.path = WikiBuzzWindow::kPath;
    rules.timeoutMs = 20000;
    rules.separator = feed::Separator::Hyphen;
    rules.loading = QT_TR_NOOP("Loading %1...");
    return rules;
}

} // namespace wiki_buzz_panel

WikiBuzzWindow::WikiBuzzWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_follow(new company::CompanyFollow(this, wiki_buzz_panel::followRules())) {
    setMinimumSize(320, 220);
    // Qt does not clear the background of an opaque widget, so paintContent has to fill its whole
    // rectangle before it draws, or old pixels would show through.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_follow, &company::CompanyFollow::replied, this, &WikiBuzzWindow::onFetched);
    connect(m_follow, &company::CompanyFollow::failed, this, &WikiBuzzWindow::onFetchFailed);
}

QString WikiBuzzWindow::symbol() const { return m_follow->symbol(); }

// The tests run from the top, so 1.5 is a spike and 1.2 is merely elevated. The band from 0.7 to
// 1.05, both ends included, stays muted. An unknown ratio is NaN, fails each comparison and ends
// up muted too.
QColor WikiBuzzWindow::ratioColour(double ratio) {
    if (ratio >= 1.5)
        return kAccent;
    if (ratio > 1.05)
        return kLong;
    if (ratio < 0.7)
        return kShort;
    return kTextMuted;
}

// Unlike the header colour there is no neutral band: a ratio of 1.0 draws in kLong, and so does an
// unknown one, since NaN < 0.7 is false.
QColor WikiBuzzWindow::lineColour(double ratio) {
    if (ratio >= 1.5)
        return kAccent;
    return ratio < 0.7 ? kShort : kLong;
}

void WikiBuzzWindow::setSymbol(const QString& symbol) {
    if (!m_follow->change(symbol, m_live, m_status))
        return;
    markContentDirty();
    refresh();
}

void WikiBuzzWindow::refresh() {
    if (m_follow->askOrRefuse(m_live, m_status))
        markContentDirty();
}

void WikiBuzzWindow::onFetched(const QByteArray& body) {
    QString failure;
    const std::optional<QJsonObject> doc = m_follow->document(body, &failure);
    // Leaves before any figure is overwritten, so a bad reply cannot mix with the data already
    // held.
    if (!doc) {
        onFetchFailed(failure);
        return;
    }
    m_article = doc->value(QLatin1String("article")).toString();
    // A figure or a day the source has no count for is unknown (a dash, a gap in the trend), never
    // 0 views: a 0 ratio reads as attention gone, a 0 day as a plunge.
    constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();
    m_latest = research::number(doc->value(QLatin1String("latest")), kUnknown);
    m_baseline = research::number(doc->value(QLatin1String("baseline")), kUnknown);
    m_ratio = research::number(doc->value(QLatin1String("ratio")), kUnknown);
    m_series.clear();
    // An entry without a usable count still takes its place as NaN, which keeps the days in step:
    // views of 10, null and 30 give three points, not two.
    for (const QJsonValue& v : doc->value(QLatin1String("series")).toArray())
        m_series.append(research::number(v.toObject().value(QLatin1String("views")), kUnknown));
    // The series alone decides whether there is data; a reply with a latest figure but no days
    // counts as empty.
    m_live = !m_series.isEmpty();
    m_status = feed::replyStatus(m_live);
    m_lastUpdate = OwnStamp::now();
    m_lastError.clear();
    markContentDirty();
}

void WikiBuzzWindow::onFetchFailed(const QString& reason) {
    m_lastError = reason;
    m_status = m_follow->failureStatus(m_live, reason);
    markContentDirty();
}

void WikiBuzzWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBg);
    const int W = rect.width();
    const int H = rect.height();
    const QString sym = symbol();
    dense::StatusText status{m_status, kTextMuted};
    // Only the plain LIVE status is replaced by one based on the age of the data. Loading and
    // failure texts are painted as they were set.
    if (m_live && m_status == QLatin1String("LIVE"))
        status = dense::freshnessStatus(m_lastUpdate, true, m_lastError);
    const QList<dense::HeaderField> fields = {
        {QStringLiteral("LATEST"), m_live ? dense::fmtCompactCount(m_latest) : QString(), QColor()},
        {QStringLiteral("BASE"), m_live ? dense::fmtCompactCount(m_baseline) : QString(), QColor()},
        {QStringLiteral("RATIO"), m_live ? numtext::asprintf("%.2fx", m_ratio) : QString(),
         m_live ? ratioColour(m_ratio) : QColor()}};
    // Looked up once here, the symbol filled in: the header paints it as it is.
    const QString title = sym.isEmpty() ? tr_("ATTENTION BUZZ") : tr_("ATTENTION BUZZ - %1").arg(sym);
    const int top = dense::securityHeader(p, W, title, QString(), fields, status.text, status.colour, QString(), true);
    if (!m_live) {
        // The note about the symbol comes first, then an OFFLINE status with its reason, then the
        // waiting text.
        QString note = company::CompanyFollow::symbolNote(sym);
        if (note.isEmpty())
            note = m_status.startsWith(QLatin1String("OFFLINE")) ? m_status : tr_("Awaiting attention data...");
        dense::honestEmpty(p, filings::span(16, top, W - 17, H - 17), note);
        return;
    }
    int y = top + 6;
    if (!m_article.isEmpty()) {
        QFont f = p.font();
        f.setWeight(QFont::Normal);
        f.setPointSizeF(8);
        p.setFont(f);
        p.setPen(kTextMuted);
        p.drawText(filings::span(10, top + 6, W - 11, top + 18), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(f).elidedText(m_article, Qt::ElideRight, W - 20));
        y = top + 22;
    }
    const int b = dense::sectionBanner(p, 10, y, W - 20, QStringLiteral("PAGEVIEW TREND"), 15);
    // Below this height the plot is left out: at the limit it runs from H - 47 to H - 23. One day
    // makes the panel live but gives no line to draw.
    if (H - b - 4 >= 47 && m_series.size() >= 2) {
        const QRect box = filings::span(10, b + 4, W - 11, H - 23);
        // The range comes from known days only, because NaN has no order and would spoil the
        // minimum and maximum.
        const QList<double> held = dense::finiteValues(m_series);
        const double mn = held.isEmpty() ? 0.0 : *std::min_element(held.cbegin(), held.cend());
        const double mx = held.isEmpty() ? 0.0 : *std::max_element(held.cbegin(), held.cend());
        // An unknown baseline fails these comparisons, and one outside the range would land off
        // the plot. The last test keeps a flat series from dividing by zero. With days from 100 to
        // 300, a baseline of 150 sits 0.75 of the way down.
        if (m_baseline >= mn && m_baseline <= mx && mx - mn > 1e-9) {
            const int ly = box.top() + int((1.0 - (m_baseline - mn) / (mx - mn)) * box.height());
            QPen pen(kBorder, 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
            p.setPen(pen);
            p.drawLine(box.left(), ly, box.right(), ly);
        }
        dense::sparkline(p, QRectF(box), m_series, lineColour(m_ratio), std::numeric_limits<double>::quiet_NaN(), false,
                         QColor());
    }
    dense::legendFooter(
        p, rect, QStringLiteral("daily passive-attention index - vs median baseline"),
        {{QStringLiteral("elevated"), kLong}, {QStringLiteral("spike"), kAccent}, {QStringLiteral("fading"), kShort}},
        false);
}

} // namespace quorvane
