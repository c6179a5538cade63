// The institutional ownership panel; see InstitutionalOwnershipWindow.h.
#include "panels/research/InstitutionalOwnershipWindow.h"

#include <QFontMetrics>
#include <QJsonArray>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "panels/filings/filings.h"
#include "panels/research/CompanyFollow.h"
#include "panels/research/research.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"

namespace quorvane {

namespace ownership_panel {

// NaN when either share count is unknown, so a caller must run it through knownFirst to sort by
// it, or test isfinite before using it as a scale. 1,200 shares against a prior 1,500 gives 300.
double absChange(const InstitutionalOwnershipWindow::Holder& h) { return std::fabs(h.shares - h.sharesPrior); }

// A sort key that puts a figure not known after every known one: NaN compares false both ways
// and would break the sort's order.
double knownFirst(double v) { return std::isnan(v) ? -std::numeric_limits<double>::infinity() : v; }

// Only the path and a 45-second timeout are set here; every other rule keeps the default that
// FollowRules gives it.
company::FollowRules followRules() {
    company::FollowRules rules;
    rules.path = InstitutionalOwnershipWindow::kPath;
    rules.timeoutMs = 45000;
    return rules;
}

} // namespace ownership_panel

// m_follow holds the symbol and reports each fetch through two signals; this class keeps the
// parsed reply and paints it. The starting view comes from the environment, so it is fixed before
// the first paint.
InstitutionalOwnershipWindow::InstitutionalOwnershipWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_follow(new company::CompanyFollow(this, ownership_panel::followRules())),
      m_view(viewFromEnvironment()) {
    // Without a focus policy the widget would get no key events, and keys 1 to 4 in keyPressEvent
    // would not switch the view.
    setFocusPolicy(Qt::StrongFocus);
    // The Manager column gets what the fixed columns leave, w - 690: at a content width of 720
    // that is 30 pixels, and below 690 it would turn negative.
    setMinimumSize(720, 320);
    // Qt no longer clears the background before a paint, so paintContent has to fill its whole
    // rectangle first or old pixels would show through.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_follow, &company::CompanyFollow::replied, this, &InstitutionalOwnershipWindow::onFetched);
    connect(m_follow, &company::CompanyFollow::failed, this, &InstitutionalOwnershipWindow::onFetchFailed);
}

QString InstitutionalOwnershipWindow::symbol() const { return m_follow->symbol(); }

// The variable counts views from 1 and the result counts from 0: "3" gives 2, the CONVICTION chip.
// Unset, not a number, or outside 1 to 4 all give 0, so the result can index the chips and titles
// without a further check.
int InstitutionalOwnershipWindow::viewFromEnvironment() {
    bool ok = false;
    const int n = qEnvironmentVariable("QUORVANE_OWNERSHIP_VIEW").trimmed().toInt(&ok);
    return ok && n >= 1 && n <= 4 ? n - 1 : 0;
}

// When change() returns false, nothing is repainted and no fetch is asked for.
void InstitutionalOwnershipWindow::setSymbol(const QString& symbol) {
    if (!m_follow->change(symbol, m_hasData, m_statusText))
        return;
    // Marked dirty here because refresh() does so only when askOrRefuse returns true, and the new
    // symbol has to show in either case.
    markContentDirty();
    refresh();
}

void InstitutionalOwnershipWindow::refresh() {
    if (m_follow->askOrRefuse(m_hasData, m_statusText))
        markContentDirty();
}

// The order matters: holders first, then the quarter range taken from them, then the summary, and
// the ownership mark last because it reads all of these. A body that yields no document goes to
// onFetchFailed before any member is touched, so the previous table survives it.
void InstitutionalOwnershipWindow::onFetched(const QByteArray& body) {
    QString failure;
    const std::optional<QJsonObject> doc = m_follow->document(body, &failure);
    if (!doc) {
        onFetchFailed(failure);
        return;
    }
    const QJsonObject& o = *doc;
    m_quarter = o.value(QLatin1String("quarter")).toString();
    m_quarterPrior = o.value(QLatin1String("quarter_prior")).toString();

    // Built in a local list and assigned in one go. The assignment ends the life of the pointers
    // rowsForView has handed out, so they must not be kept from one reply to the next.
    QList<Holder> holders;
    for (const QJsonValue& v : o.value(QLatin1String("holders")).toArray()) {
        const QJsonObject e = v.toObject();
        Holder h;
        h.managerName = e.value(QLatin1String("manager_name")).toString();
        // A row without a manager name is dropped. An array element that is not an object ends
        // here too, since toObject() then gives an empty object.
        if (h.managerName.isEmpty())
            continue;
        h.managerKind = e.value(QLatin1String("manager_kind")).toString();
        h.quarter = e.value(QLatin1String("quarter")).toString();
        // Read as 0, a holder the service sent without its value or shares painted "$0" and "0"
        // shares, and one without its prior shares "no prior", a position opened this quarter.
        h.shares = research::number(e.value(QLatin1String("shares")), filings::kNaN);
        h.sharesPrior = research::number(e.value(QLatin1String("shares_prior")), filings::kNaN);
        h.marketValueUsd = research::number(e.value(QLatin1String("market_value_usd")), filings::kNaN);
        // The two percentages mark an unknown figure with -1, not NaN: the table paints a dash for
        // anything below 0, and the Conviction sort puts it last.
        h.portfolioPct = research::number(e.value(QLatin1String("portfolio_pct")), -1.0);
        h.floatPct = research::number(e.value(QLatin1String("float_pct")), -1.0);
        holders.append(h);
    }
    // Stable, so equal values keep the service's order from one reply to the next.
    std::stable_sort(holders.begin(), holders.end(), [](const Holder& a, const Holder& b) {
        // Largest value first. Values of 5, unknown and 9 come out as 9, 5, unknown.
        return ownership_panel::knownFirst(a.marketValueUsd) > ownership_panel::knownFirst(b.marketValueUsd);
    });
    m_holders = holders;

    // Cleared first because the loop appends; otherwise the entries of the last reply would stay
    // in the strip. Entries without a name are left out.
    m_excluded.clear();
    for (const QJsonValue& v : o.value(QLatin1String("excluded")).toArray()) {
        const QJsonObject e = v.toObject();
        Excluded x{e.value(QLatin1String("name")).toString(), e.value(QLatin1String("reason")).toString(),
                   e.value(QLatin1String("as_of")).toString()};
        if (!x.name.isEmpty())
            m_excluded.append(x);
    }

    // Finds the first and last quarter among the holders that name one. The codes are compared as
    // text, which agrees with time order only while the year leads, as 2024Q4 comes before 2025Q1.
    m_earliestQuarter.clear();
    m_latestQuarter.clear();
    for (const Holder& h : m_holders) {
        if (h.quarter.isEmpty())
            continue;
        if (m_earliestQuarter.isEmpty() || h.quarter < m_earliestQuarter)
            m_earliestQuarter = h.quarter;
        if (m_latestQuarter.isEmpty() || h.quarter > m_latestQuarter)
            m_latestQuarter = h.quarter;
    }
    // True only when two holders name different quarters. Holders without a quarter do not make
    // the table mixed, and if none names one both bounds stay empty and this is false.
    m_mixedQuarters = !m_earliestQuarter.isEmpty() && m_earliestQuarter != m_latestQuarter;

    // A reply without a summary gives an empty object here, so each figure below takes its own
    // fallback and the holders are still shown.
    const QJsonObject summary = o.value(QLatin1String("summary")).toObject();
    // A summary the service could not make (or a figure of it sent as null or "n/a") is unknown:
    // a table of holders under "HOLDERS 0" and a total value of $0 would say nobody holds it.
    m_totalHolders = research::countOf(summary.value(QLatin1String("total_holders")));
    m_totalValueUsd = research::number(summary.value(QLatin1String("total_value_usd")), filings::kNaN);
    m_newPositions = research::countOf(summary.value(QLatin1String("new_positions")));
    m_addedPositions = research::countOf(summary.value(QLatin1String("added_positions")));
    m_reducedPositions = research::countOf(summary.value(QLatin1String("reduced_positions")));
    m_soldOutPositions = research::countOf(summary.value(QLatin1String("sold_out_positions")));
    // Presence is kept apart from the figure, since a missing key must not be taken for a reported
    // change; emitOwnershipMark asks for both a present key and a figure other than 0.
    m_hasNetSharesChange = summary.contains(QLatin1String("net_shares_change"));
    m_netSharesChange = research::number(summary.value(QLatin1String("net_shares_change")));

    // Data means at least one named holder. A reply with a summary but no usable holder counts as
    // empty and shows the status text instead of tiles.
    m_hasData = !m_holders.isEmpty();
    if (!m_hasData)
        m_statusText = QStringLiteral("NO 13F DATA");
    // Stamped for an empty reply as well, and the error is cleared with it: the fetch itself
    // worked.
    m_lastFetch = OwnStamp::now();
    m_errorText.clear();
    emitOwnershipMark();
    markContentDirty();
}

// Holders already loaded stay on screen, with the reason passed to the freshness status in the
// header; the status text changes only when there is nothing to show. m_lastFetch is left alone,
// so it keeps the time of the last good reply.
void InstitutionalOwnershipWindow::onFetchFailed(const QString& reason) {
    m_errorText = reason;
    if (!m_hasData)
        m_statusText = m_follow->failureStatus(false, reason);
    markContentDirty();
}

// Emits exactly one signal per call: the span and the net share change, or three zeros when no
// single span can be named. The zeros go out too, so a listener hears about every parsed reply.
void InstitutionalOwnershipWindow::emitOwnershipMark() {
    const QString sym = symbol();
    // The holders' own latest quarter wins over the one the reply names for itself, which serves
    // only when no holder carries a quarter.
    const QString current = m_latestQuarter.isEmpty() ? m_quarter : m_latestQuarter;
    // With mixed quarters one net change would add up moves from different periods, so no span is
    // given for it.
    if (m_mixedQuarters || !m_hasNetSharesChange || m_netSharesChange == 0 || current.isEmpty() ||
        m_quarterPrior.isEmpty()) {
        emit ownershipMarkReady(sym, 0, 0, 0);
        return;
    }
    const QDate prior = research::quarterEnd(m_quarterPrior);
    const QDate end = research::quarterEnd(current);
    // The end must lie after the start: two equal quarters would make a span of no width, and a
    // code that gives no valid date cannot be placed at all.
    if (!prior.isValid() || !end.isValid() || end <= prior) {
        emit ownershipMarkReady(sym, 0, 0, 0);
        return;
    }
    // If the quarters end on 30 June and 30 September, the span runs between the UTC midnights of
    // those two days.
    emit ownershipMarkReady(sym, research::utcMidnightMs(prior), research::utcMidnightMs(end), m_netSharesChange);
}

// The rows are pointers into m_holders, not copies, and are valid until the next reply replaces
// that list. paintTable asks for them afresh at each paint.
QList<const InstitutionalOwnershipWindow::Holder*> InstitutionalOwnershipWindow::rowsForView() const {
    QList<const Holder*> rows;
    // The New view wants shares now and a known prior of 0 or less. An unknown prior is NaN and
    // fails the comparison, so a holder whose past is not known is not shown as a new position.
    for (const Holder& h : m_holders)
        if (m_view != New || (h.shares > 0 && h.sharesPrior <= 0))
            rows.append(&h);
    // Sorts largest first. The sort is stable and m_holders is already in order of value, so two
    // holders with an equal key stay ordered by market value, then by the service's order.
    const auto by = [&rows](auto key) {
        std::stable_sort(rows.begin(), rows.end(),
                         [key](const Holder* a, const Holder* b) { return key(*a) > key(*b); });
    };
    // Each view has its own key, and the sorted column picked in paintTable has to name the same
    // figure. Conviction turns any negative percentage into -1, so unknown shares of the book tie
    // at the bottom.
    switch (m_view) {
    case Movers:
        by([](const Holder& h) { return ownership_panel::knownFirst(ownership_panel::absChange(h)); });
        break;
    case Conviction:
        by([](const Holder& h) { return h.portfolioPct < 0 ? -1.0 : h.portfolioPct; });
        break;
    // Holders and New both land here and sort by market value.
    default:
        by([](const Holder& h) { return ownership_panel::knownFirst(h.marketValueUsd); });
        break;
    }
    return rows;
}

// sharesPrior must be above 0; paintTable checks that before calling. Against a prior 1,000
// shares, 1,500 gives "+50.0%", 3,500 gives "+250%" and 21,000 gives "+2k%". The limits are tested
// before rounding, so 99.96 still prints as "+100.0%".
QString InstitutionalOwnershipWindow::percentChangeText(double shares, double sharesPrior) {
    const double p = (shares / sharesPrior - 1.0) * 100.0;
    if (std::fabs(p) >= 1000)
        return numtext::asprintf("%+.0fk%%", p / 1000.0);
    if (std::fabs(p) >= 100)
        return numtext::asprintf("%+.0f%%", p);
    return numtext::asprintf("%+.1f%%", p);
}

// Tests the chip rectangles stored by the last paint. Before the first paint that list is empty
// and the press goes to PerfPanel. The index of the chip is the view number, so the chips must
// stay in view order.
void InstitutionalOwnershipWindow::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    for (int i = 0; i < m_viewChipRects.size(); ++i) {
        if (m_viewChipRects.at(i).contains(at)) {
            m_view = i;
            markContentDirty();
            event->accept();
            return;
        }
    }
    PerfPanel::mousePressEvent(event);
}

// Qt's digit key codes are consecutive, so the subtraction gives the view: key 3 gives 2, the same
// as a click on the third chip. Other keys go on to PerfPanel.
void InstitutionalOwnershipWindow::keyPressEvent(QKeyEvent* event) {
    const int k = event->key();
    if (k >= Qt::Key_1 && k <= Qt::Key_4) {
        m_view = k - Qt::Key_1;
        markContentDirty();
        event->accept();
        return;
    }
    PerfPanel::keyPressEvent(event);
}

// Laid out from the top down: the header, the chips and the banner each return the y from which
// the next part is placed, so they have to be drawn in this order.
void InstitutionalOwnershipWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBg);
    const int w = rect.width();
    const int H = rect.height();
    const QString sym = symbol();

    // With data, the status tells the age of the last good reply and any later error; without
    // data, it is the plain status text or the request to select a symbol.
    dense::StatusText status;
    if (m_hasData)
        status = dense::freshnessStatus(m_lastFetch, true, m_errorText);
    else
        status = {sym.isEmpty() ? QStringLiteral("SELECT SYMBOL") : m_statusText, kTextMuted};

    QList<dense::HeaderField> fields;
    // Without data the header gets no figures. VALUE is given an empty text for an unknown total
    // as well as for 0, as NaN fails the > 0 test too.
    if (m_hasData) {
        fields = {{QStringLiteral("HOLDERS"),
                   m_totalHolders ? dense::fmtCompactCount(*m_totalHolders) : numtext::missing(), QColor()},
                  {QStringLiteral("NEW"), research::countText(m_newPositions), QColor()},
                  {QStringLiteral("ADD"), research::countText(m_addedPositions), kLong},
                  {QStringLiteral("CUT"), research::countText(m_reducedPositions), kShort},
                  {QStringLiteral("SOLD"), research::countText(m_soldOutPositions), kShort},
                  {QStringLiteral("VALUE"), m_totalValueUsd > 0 ? dense::fmtCompactDollars(m_totalValueUsd) : QString(),
                   QColor()},
                  {QStringLiteral("Q"), m_mixedQuarters ? tr_("mixed") : m_quarter, QColor()}};
    }
    const int V = dense::securityHeader(p, w, QStringLiteral("INSTITUTIONAL OWNERSHIP"), sym, fields, status.text,
                                        status.colour, QStringLiteral("view.panel.institutionalOwnership"));

    if (!m_hasData) {
        // Every note is in the trader's language with the symbol filled in: painted as it is.
        QString note = company::CompanyFollow::symbolNote(sym);
        if (note.isEmpty())
            note = m_statusText.startsWith(QLatin1String("OFFLINE"))
                       ? tr_("Couldn't reach the institutional-holdings feed for %1").arg(sym)
                       : tr_("No 13F holdings found for %1").arg(sym);
        dense::honestEmpty(p, filings::span(16, V, w - 17, H - 1), note, true);
        // Everything below relies on loaded holders and is not reached without them.
        return;
    }

    // Three tiles.
    const int T = (w - 36) / 3;
    // The holders' latest quarter first, then the reply's own, then a dash.
    const QString latest = !m_latestQuarter.isEmpty() ? m_latestQuarter
                           : !m_quarter.isEmpty()     ? m_quarter
                                                      : QStringLiteral("\u2014");
    dense::statTile(p, filings::span(10, V + 8, T + 9, V + 55), QStringLiteral("TOTAL VALUE"),
                    numtext::orMissing(m_totalValueUsd, [&] { return dense::fmtCompactDollars(m_totalValueUsd); }),
                    kTextPrimary);
    // The tiles are T wide, 8 pixels apart, with 10 pixels at each edge, which makes up the 36
    // taken off the width. At w = 720, T is 228 and the third tile ends at 709, which is w - 11.
    dense::statTile(p, filings::span(T + 18, V + 8, 2 * T + 17, V + 55), QStringLiteral("HOLDERS TRACKED"),
                    research::countText(m_totalHolders), kTextPrimary);
    dense::statTile(p, filings::span(2 * T + 26, V + 8, 3 * T + 25, V + 55), QStringLiteral("LATEST FILING"), latest,
                    m_mixedQuarters ? kAccent : kTextPrimary);

    // The note line.
    p.setFont(uiFont(8, QFont::Normal));
    // Records whether the note line was drawn. Without a note the chips move up 16 pixels into its
    // place, from V + 80 to V + 64.
    bool noted = false;
    const QRect noteBox = filings::span(10, V + 64, w - 11, V + 77);
    if (m_mixedQuarters) {
        p.setPen(kAccent);
        p.drawText(noteBox, Qt::AlignLeft | Qt::AlignVCenter,
                   tr_("filings span %1\u2013%2 (per-filer, mixed periods \u2014 not one snapshot)")
                       .arg(m_earliestQuarter, m_latestQuarter));
        noted = true;
    } else if (m_newPositions && m_addedPositions && m_reducedPositions && m_soldOutPositions &&
               *m_newPositions + *m_addedPositions + *m_reducedPositions + *m_soldOutPositions >= 1) {
        // The counts' line only with all four counts: the header says which the reply lacks.
        p.setPen(kTextMuted);
        p.drawText(noteBox, Qt::AlignLeft | Qt::AlignVCenter,
                   // Each kind of position change counted in its own form.
                   QStringList{trCountArg("+%1 new", "+%1 new", *m_newPositions),
                               trCountArg("+%1 added", "+%1 added", *m_addedPositions),
                               trCountArg("-%1 reduced", "-%1 reduced", *m_reducedPositions),
                               trCountArg("%1 sold out", "%1 sold out", *m_soldOutPositions)}
                       .join(QStringLiteral(" \u00b7 ")));
        noted = true;
    }
    // The position in this list is the view number, shared with kTitles, the mouse handler and the
    // digit keys; a chip moved here must move there too.
    const QStringList chips = {QStringLiteral("HOLDERS"), QStringLiteral("MOVERS"), QStringLiteral("CONVICTION"),
                               QStringLiteral("NEW")};
    // Also fills m_viewChipRects, so mousePressEvent tests against the chips where they were last
    // drawn.
    const int c = dense::viewChips(p, 10, noted ? V + 80 : V + 64, w - 20, chips, m_view, &m_viewChipRects);
    // QT_TR_NOOP only marks the titles for translation and leaves the text as it is; m_view picks
    // one, so the order must match the chips.
    static const char* const kTitles[] = {QT_TR_NOOP("TOP HOLDINGS BY MANAGER"),
                                          QT_TR_NOOP("BIGGEST POSITION CHANGES THIS QUARTER"),
                                          QT_TR_NOOP("MOST CONCENTRATED \u2014 SHARE OF THE MANAGER'S BOOK"),
                                          QT_TR_NOOP("POSITIONS OPENED THIS QUARTER")};
    const int b = dense::sectionBanner(p, 10, c + 6, w - 20, QString::fromUtf8(kTitles[m_view]), 15);
    paintTable(p, w, H, b);

    // The strip lies between the table and the footer; paintTable ends its rows at H - 30 when it
    // is present.
    if (!m_excluded.isEmpty()) {
        p.setFont(uiFont(8, QFont::Normal));
        const QString label = tr_("NOT REPORTING") + QStringLiteral("  ");
        // Measured with the font set just above. The entries start this far in, and the same
        // amount is taken off the width they are cut to.
        const int advance = QFontMetrics(p.font()).horizontalAdvance(label);
        const QRect strip = filings::span(10, H - 29, w - 11, H - 18);
        p.setPen(kTextDimmed);
        p.drawText(strip, Qt::AlignLeft | Qt::AlignVCenter, label);
        QStringList entries;
        for (const Excluded& x : m_excluded)
            entries << excludedEntry(x);
        const QString joined = QFontMetrics(p.font()).elidedText(entries.join(QStringLiteral("   \u00b7   ")),
                                                                 Qt::ElideRight, (w - 20) - advance);
        p.setPen(kTextMuted);
        // A right-to-left reason holds Latin codes ("13F"): laid out right to left, a code stays
        // whole beside its words and each filer's name reads before its reason.
        const bool rightToLeft = std::any_of(joined.cbegin(), joined.cend(), [](QChar ch) {
            // One strong right-to-left letter is enough. The test runs on the shortened text, so a
            // letter lost to the ellipsis does not count.
            return ch.direction() == QChar::DirR || ch.direction() == QChar::DirAL;
        });
        // Saved and restored so that the layout direction does not carry over into the footer.
        p.save();
        if (rightToLeft)
            p.setLayoutDirection(Qt::RightToLeft);
        // AlignAbsolute keeps the text at the left edge, next to its label; under a right-to-left
        // layout Qt would otherwise read AlignLeft as the right side.
        p.drawText(strip.adjusted(advance, 0, 0, 0), Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter, joined);
        p.restore();
    }
    dense::legendFooter(
        p, rect,
        QStringLiteral("13F holdings \u00b7 top-filer match \u00b7 change is vs that filer's PRIOR "
                       "filing \u00b7 absent filer \u2260 zero held"),
        {{QStringLiteral("stale filing"), kAccent}, {QStringLiteral("added"), kLong}, {QStringLiteral("cut"), kShort}},
        false);
}

QString InstitutionalOwnershipWindow::excludedEntry(const Excluded& x) {
    // The manager's name is the filer's and the period its 13F code, as the Filed column shows it;
    // the reason is read by its row where the service words it the usual way.
    const QString reason = trServiceSentence(x.reason);
    if (x.asOf.isEmpty())
        return QStringLiteral("%1 \u2014 %2").arg(x.name, reason);
    // The three texts go through one arg() call, which replaces all the markers in a single pass,
    // so a "%1" or "%2" inside a name or reason is not filled in again.
    return tr_("%1 \u2014 %2 (last book %3)").arg(x.name, reason, x.asOf);
}

// Goes over the rows twice: first to find the largest value and change, then to draw each row with
// bars scaled to them.
void InstitutionalOwnershipWindow::paintTable(QPainter& p, int w, int H, int top) {
    const QStringList labels = {QStringLiteral("Manager"), QStringLiteral("Kind"),    QStringLiteral("Value"),
                                QStringLiteral("% Book"),  QStringLiteral("% Float"), QStringLiteral("Shares"),
                                QStringLiteral("Change"),  QStringLiteral("% Chg"),   QStringLiteral("Filed")};
    // The fixed columns add up to 670, so with w - 690 for the manager the row is exactly w - 20
    // wide. Changing one width means changing that 690 and the name box below by the same amount.
    const QList<int> widths = {w - 690, 84, 108, 74, 74, 96, 104, 58, 72};
    QList<Qt::Alignment> align(labels.size(), Qt::AlignRight);
    align[0] = Qt::AlignLeft;
    // Change, % Book or Value: the column whose figure rowsForView sorted by.
    const int sorted = m_view == Movers ? 6 : m_view == Conviction ? 3 : 2;
    // A right-to-left desk reads the holders from the right: the manager there, the filed quarter
    // at the left, each bar growing the way the row reads.
    const dense::TableSpan side = dense::tableSpan(p, 10, w - 20);
    const int h = dense::columnHeaders(p, 10, top, w - 20, labels, widths, sorted, true, align, 2, 4, side.mirrored);

    const QList<const Holder*> rows = rowsForView();
    double valueScale = 0;
    double changeScale = 0;
    // All rows count, also those that will not fit, so resizing the panel does not rescale the
    // bars. Values of 400 and 100 give bars of 1.0 and 0.25. Changes count only with a known prior
    // above 0, the same rows that get a change bar.
    for (const Holder* r : rows) {
        if (std::isfinite(r->marketValueUsd))
            valueScale = std::max(valueScale, r->marketValueUsd);
        if (r->sharesPrior > 0 && std::isfinite(ownership_panel::absChange(*r)))
            changeScale = std::max(changeScale, ownership_panel::absChange(*r));
    }
    // With every value unknown or 0 the scale would be 0 and the bars would divide by it.
    if (valueScale <= 0)
        valueScale = 1;
    if (changeScale <= 0)
        changeScale = 1;

    // The left edge of each column before mirroring; at w = 720 they start at 10, 40, 124 and so
    // on. side.box and side.paintTurned do the turning.
    QList<int> colX;
    int x = 10;
    for (int cw : widths) {
        colX << x;
        x += cw;
    }
    const auto cell = [&](int col, int y) {
        return side.box(filings::span(colX[col], y, colX[col] + widths[col] - 5, y + 19));
    };
    // Rows stop above the footer, or above the NOT REPORTING strip when there is one.
    const int limit = m_excluded.isEmpty() ? H - 17 : H - 30;
    const QFont rowFont = uiFont(9, QFont::Normal);
    const QFont boldFont = uiFont(9, QFont::Bold);
    int drawn = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const int y = h + 20 * i;
        // Only whole rows are drawn. With h = 200 and a limit of 383, the ninth row ends at 380
        // and is kept, while the tenth would end at 400 and stops the loop.
        if (y + 20 > limit)
            break;
        const Holder& r = *rows.at(i);
        // Stripe, then bars, then text: each lies over the one before, so the figures stay
        // readable on their bars.
        dense::zebraRow(p, side.box(filings::span(10, y, w - 11, y + 19)), i);
        if (std::isfinite(r.marketValueUsd))
            side.paintTurned(p, filings::span(colX[2] + 2, y + 2, colX[2] + widths[2] - 3, y + 17),
                             [&](const QRect& bar) { dense::dataBar(p, bar, r.marketValueUsd / valueScale, kLong); });
        // NaN when either count is unknown. For the rows that get a bar, d / changeScale stays
        // between -1 and 1, because changeScale is the largest absolute change among the same
        // rows.
        const double d = r.shares - r.sharesPrior;
        if (r.sharesPrior > 0 && std::isfinite(d))
            side.paintTurned(p, filings::span(colX[6] + 2, y + 3, colX[6] + widths[6] - 3, y + 16),
                             [&](const QRect& bar) { dense::divergingBar(p, bar, d / changeScale); });

        p.setFont(rowFont);
        p.setPen(kTextPrimary);
        p.drawText(side.box(filings::span(12, y, w - 683, y + 19)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   QFontMetrics(rowFont).elidedText(r.managerName, Qt::ElideRight, w - 696));
        // Sets the font and pen for each cell, so none takes them over from the cell before.
        const auto right = [&](int col, const QString& text, const QColor& colour, const QFont& font) {
            p.setFont(font);
            p.setPen(colour);
            // A longer word of the trader's language ("Aktive Fonds") is set smaller, never cut.
            dense::fittedCaption(p, cell(col, y), side.align(Qt::AlignRight | Qt::AlignVCenter), text);
        };
        right(1, research::managerKindLabel(r.managerKind), kTextMuted, rowFont);
        right(2, dense::fmtCompactDollars(r.marketValueUsd), kTextPrimary, boldFont);
        // Below 0 is the mark for unknown. From 10% of the manager's book the figure is accented;
        // % Float does the same from 5%.
        if (r.portfolioPct < 0)
            right(3, QStringLiteral("\u2014"), kTextDimmed, rowFont);
        else
            right(3, numtext::asprintf("%.2f%%", r.portfolioPct), r.portfolioPct >= 10 ? kAccent : kTextMuted, rowFont);
        if (r.floatPct < 0)
            right(4, QStringLiteral("\u2014"), kTextDimmed, rowFont);
        else
            right(4, numtext::asprintf("%.2f%%", r.floatPct), r.floatPct >= 5 ? kAccent : kTextMuted, rowFont);
        right(5, dense::fmtCompactCount(r.shares), kTextPrimary, rowFont);
        // Three cases: a prior above 0 gives a change, NaN gives the missing mark, and the rest, a
        // prior of 0, reads "no prior". NaN needs its own branch because it fails the > 0 test and
        // would otherwise be shown as a newly opened position.
        if (r.sharesPrior > 0) {
            right(6,
                  numtext::orMissing(d,
                                     [&] {
                                         return numtext::signedFigure(d, dense::fmtCompactCount(std::fabs(d)));
                                     }),
                  // An unchanged holding is neither an add nor a cut: muted, as its % Chg is.
                  d > 0   ? kLong
                  : d < 0 ? kShort
                          : kTextMuted,
                  boldFont);
            // The same formula as in percentChangeText, worked out here for its sign alone, which
            // picks the colour.
            const double pc = (r.shares / r.sharesPrior - 1.0) * 100.0;
            right(7, percentChangeText(r.shares, r.sharesPrior),
                  pc > 0   ? kLong
                  : pc < 0 ? kShort
                           : kTextMuted,
                  rowFont);
        } else if (std::isnan(r.sharesPrior)) {
            right(6, numtext::missing(), kTextDimmed, boldFont);
            right(7, numtext::missing(), kTextDimmed, rowFont);
        } else {
            right(6, tr_("no prior"), kTextDimmed, boldFont);
            right(7, QStringLiteral("\u2014"), kTextDimmed, rowFont);
        }
        // Stale is measured against the latest quarter among these holders, not against today's
        // date. A row without a quarter shows a dash and is not marked.
        const bool stale = !r.quarter.isEmpty() && !m_latestQuarter.isEmpty() && r.quarter < m_latestQuarter;
        right(8, r.quarter.isEmpty() ? QStringLiteral("\u2014") : r.quarter, stale ? kAccent : kTextMuted, rowFont);
        ++drawn;
    }
    // With holders loaded only the New view can come out empty, as the others keep every holder.
    if (rows.isEmpty())
        dense::honestEmpty(p, filings::span(10, h + 6, w - 11, h + 45),
                           m_view == New ? QStringLiteral("No filer opened a position this quarter")
                                         : QStringLiteral("Nothing to show in this view"));
    if (drawn > 0)
        dense::sortedColumnWash(p, 10, h, w - 20, widths, sorted, 20 * drawn, side.mirrored);
}

} // namespace quorvane
