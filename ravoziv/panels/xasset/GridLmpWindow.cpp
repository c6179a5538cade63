// The grid price map; see GridLmpWindow.h.
#include "panels/xasset/GridLmpWindow.h"

#include <optional>
#include <QBuffer>
#include <QDateTime>
#include <QHash>
#include <QPainter>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <private/qzipreader_p.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Theme.h"
#include "core/Translation.h"
#include "data/feeds/ByodFetcher.h"
#include "market/NewYorkClock.h"
#include "panels/xasset/OutsidePanelFrame.h"
#include "panels/xasset/OutsideSources.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"

namespace quorvane {

namespace {

// Fetches two public price files, turns each into Zone rows and paints them as one table sorted by
// price. refresh() requests both under separate tags; onFetched() sends each answer by its tag to
// parseNyiso() or parseCaiso(), which fill m_nyiso or m_caiso and tell m_fetcher whether the
// answer was usable. rebuild() then joins both lists into m_rows, which the table is drawn from.
// The header status is worked out from the fetcher's ages and stale reasons, so one source can
// fail while the rows of both stay on screen.
QStringList gridLines(const QByteArray& body) {
    return QString::fromUtf8(body).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Marks a component that is absent or unreadable. Test for it with std::isfinite, since NaN is
// unequal even to itself.
constexpr double kNoFigure = std::numeric_limits<double>::quiet_NaN();

bool gridNumber(const QString& text, double* out) {
    bool ok = false;
    *out = text.toDouble(&ok);
    return ok && std::isfinite(*out);
}

// A component the file did not give reads as the dash, muted, never as a measured +0.00.
QString gridComponent(double value) {
    return std::isfinite(value) ? numtext::asprintf("%+.2f", value) : numtext::missing();
}

// What gridStatus() knows of one source. An empty reason means the source is not stale.
struct GridFeedHealth {
    std::optional<int64_t> ageMs; // of the last usable answer
    bool hasData = false;
    QString reason;
};

} // namespace

GridLmpWindow::GridLmpWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_fetcher(new ByodFetcher(this)), m_refreshTimer(new QTimer(this)) {
    setMinimumSize(360, 280);
    // Qt no longer clears the background, so paintContent() has to fill its whole rectangle before
    // it draws anything.
    setAttribute(Qt::WA_OpaquePaintEvent);
    outside::wireOutsidePanel(this, m_fetcher, m_refreshTimer, 300000);
    // Asks at once instead of leaving the table empty until the timer first fires.
    refresh();
}

// At 03:00 UTC it is still 22:00 or 23:00 of the previous day in New York, so the name then
// carries the day before the UTC date.
QUrl GridLmpWindow::nyisoUrl(int64_t nowMs) {
    // NYISO names its files by its own (New York) day, whatever the trader's clock says.
    const QString day = newYorkDate(nowMs).toString(QStringLiteral("yyyyMMdd"));
    return outside::urlOf(outside::Source::Nyiso, QStringLiteral("/public/csv/realtime/%1realtime_zone.csv").arg(day));
}

QUrl GridLmpWindow::caisoUrl(int64_t nowMs) {
    // Must be UTC, because the format below writes the offset -0000 as fixed text whatever zone
    // the time is in.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs, QTimeZone::utc());
    const QString format = QStringLiteral("yyyyMMdd'T'HH:mm'-0000'");
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("queryname"), QStringLiteral("PRC_INTVL_LMP"));
    q.addQueryItem(QStringLiteral("version"), QStringLiteral("3"));
    q.addQueryItem(QStringLiteral("market_run_id"), QStringLiteral("RTM"));
    q.addQueryItem(QStringLiteral("resultformat"), QStringLiteral("6"));
    q.addQueryItem(QStringLiteral("node"), QStringLiteral("TH_NP15_GEN-APND,TH_SP15_GEN-APND,TH_ZP26_GEN-APND"));
    // The window is the last two hours: at 15:30 UTC it runs from T13:30-0000 to T15:30-0000. It
    // can hold several intervals of a node, of which parseCaiso() keeps the newest.
    q.addQueryItem(QStringLiteral("startdatetime"), now.addSecs(-7200).toString(format));
    q.addQueryItem(QStringLiteral("enddatetime"), now.toString(format));
    return outside::urlOf(outside::Source::Caiso, QStringLiteral("/oasisapi/SingleZip"), q);
}

// The text a,"b,c",d gives the three fields a / b,c / d. Empty fields are kept, so column indexes
// stay true; a quote that is never closed turns the rest of the line into one field.
QStringList GridLmpWindow::csvFields(const QString& line) {
    QStringList fields;
    QString current;
    bool quoted = false;
    for (const QChar ch : line) {
        if (ch == QLatin1Char('"'))
            quoted = !quoted;
        else if (ch == QLatin1Char(',') && !quoted) {
            fields.append(current);
            current.clear();
        } else
            current.append(ch);
    }
    // The last field has no comma after it to store it.
    fields.append(current);
    return fields;
}

// Matches by prefix, so the rest of the node name does not matter. A node not listed here still
// gets a row, under its full name.
QString GridLmpWindow::caHubLabel(const QString& node) {
    if (node.startsWith(QLatin1String("TH_NP15")))
        return QStringLiteral("CA NP15");
    if (node.startsWith(QLatin1String("TH_SP15")))
        return QStringLiteral("CA SP15");
    if (node.startsWith(QLatin1String("TH_ZP26")))
        return QStringLiteral("CA ZP26");
    return QStringLiteral("CA ") + node;
}

void GridLmpWindow::refresh() {
    markContentDirty();
    // One instant serves both requests, so the file day and the time window belong together.
    const int64_t now = fixedOrWallNowMs();
    m_fetcher->get(QLatin1String(kNyisoTag), nyisoUrl(now));
    m_fetcher->get(QLatin1String(kCaisoTag), caisoUrl(now));
}

// An unknown tag changes nothing. After a known one rebuild() runs even if parsing failed, because
// the status may have changed.
void GridLmpWindow::onFetched(const QString& tag, const QByteArray& body) {
    if (tag == QLatin1String(kNyisoTag))
        parseNyiso(body);
    else if (tag == QLatin1String(kCaisoTag))
        parseCaiso(body);
    else
        return;
    rebuild();
}

// Leaves both lists alone, so earlier rows stay on screen; rebuild() marks the panel for
// repainting with the new status.
void GridLmpWindow::onFailed(const QString&, const QString&) { rebuild(); }

void GridLmpWindow::parseNyiso(const QByteArray& body) {
    const QStringList lines = gridLines(body);
    if (lines.size() < 2) {
        m_fetcher->markProblem(QLatin1String(kNyisoTag), QStringLiteral("empty file"));
        return;
    }
    QHash<QString, Zone> zones;
    QHash<QString, QString> stamps;
    QString latest;
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList f = csvFields(lines[i].trimmed());
        // Index 5 is the highest read below, so shorter rows must go before any access.
        if (f.size() < 6)
            continue;
        const QString stamp = f[0].trimmed();
        const QString name = f[1].trimmed();
        double lmp = 0;
        if (name.isEmpty() || !gridNumber(f[3].trimmed(), &lmp))
            continue;
        double losses = kNoFigure, congestion = kNoFigure;
        // A failed read leaves 0 in the variable, which would pass for a measured value, so it is
        // set back to NaN.
        if (!gridNumber(f[4].trimmed(), &losses))
            losses = kNoFigure;
        if (!gridNumber(f[5].trimmed(), &congestion))
            congestion = kNoFigure;
        const auto known = stamps.constFind(name);
        // The newest row of a zone wins and, at equal stamps, the one further down the file.
        // Stamps are compared as text, which relies on one fixed format: 00:10 sorts after 00:05.
        if (known == stamps.cend() || !(stamp < *known)) {
            // The file gives losses before congestion, Zone holds them the other way round.
            zones.insert(name, {name, lmp, congestion, losses});
            stamps.insert(name, stamp);
        }
        if (stamp > latest)
            latest = stamp;
    }
    // The hash has no fixed order; rebuild() sorts the rows by price.
    m_nyiso = zones.values();
    if (!latest.isEmpty())
        m_nyisoInterval = latest;
    if (m_nyiso.isEmpty())
        m_fetcher->markProblem(QLatin1String(kNyisoTag), QStringLiteral("no zones in file"));
    else
        m_fetcher->markUsable(QLatin1String(kNyisoTag));
}

void GridLmpWindow::parseCaiso(const QByteArray& body) {
    QBuffer buffer;
    // setData() does nothing on an open buffer, so it comes before open().
    buffer.setData(body);
    if (!buffer.open(QIODevice::ReadOnly)) {
        m_fetcher->markProblem(QLatin1String(kCaisoTag), QStringLiteral("bad zip"));
        return;
    }
    QZipReader zip(&buffer);
    // A reader finds no entry in bytes that are no archive at all (an error page, a cut-off
    // download) without saying so: only the 22-byte empty archive has none legitimately.
    const bool emptyArchive = body.startsWith("PK\x05\x06");
    // A genuine empty archive passes here and is reported below as holding no CSV, which keeps it
    // apart from a damaged download.
    if (!zip.isReadable() || zip.status() != QZipReader::NoError || (zip.count() == 0 && !emptyArchive)) {
        m_fetcher->markProblem(QLatin1String(kCaisoTag), QStringLiteral("bad zip"));
        return;
    }
    QByteArray data;
    bool found = false;
    for (const QZipReader::FileInfo& info : zip.fileInfoList()) {
        if (!info.isFile || !info.filePath.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
            continue;
        found = true;
        // Checked before anything is inflated: a small download must not unpack into
        // gigabytes on the trader's machine.
        if (info.size > kMaxCsvBytes) {
            m_fetcher->markProblem(QLatin1String(kCaisoTag), QStringLiteral("csv too large in zip"));
            return;
        }
        data = zip.fileData(info.filePath);
        break;
    }
    // An entry that yields no bytes is reported like a missing one. Returns above the
    // m_caiso.clear() below keep the previous hubs.
    if (!found || data.isEmpty()) {
        m_fetcher->markProblem(QLatin1String(kCaisoTag), QStringLiteral("no csv in zip"));
        return;
    }
    const QStringList lines = gridLines(data);
    if (lines.size() < 2) {
        m_fetcher->markProblem(QLatin1String(kCaisoTag), QStringLiteral("empty file"));
        return;
    }
    // Price and components of a hub arrive in separate rows and are joined by node. starts holds
    // the interval each hub's figures belong to, and order the nodes as first seen.
    QHash<QString, Zone> hubs;
    QHash<QString, QString> starts;
    QStringList order;
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList f = csvFields(lines[i].trimmed());
        // Index 13 is the highest read below.
        if (f.size() < 14)
            continue;
        const QString start = f[0].trimmed();
        const QString node = f[6].trimmed();
        const QString type = f[8].trimmed();
        double value = 0;
        if (node.isEmpty() || start.isEmpty() || !gridNumber(f[13].trimmed(), &value))
            continue;
        const auto known = starts.constFind(node);
        if (known != starts.cend() && start < *known)
            continue;
        // A newer interval replaces the whole Zone, so figures of two intervals never mix. If a
        // node has LMP 40 at 10:00 and only MCC 2 at 10:05, it ends with congestion 2 and no
        // price.
        if (known == starts.cend() || start > *known) {
            if (known == starts.cend())
                order.append(node);
            hubs.insert(node, {caHubLabel(node)});
            // Comes after the last use of known, an iterator into starts that inserting may
            // invalidate.
            starts.insert(node, start);
        }
        Zone& z = hubs[node];
        // A row of another type sets no figure, though it has already created or renewed its hub.
        if (type == QLatin1String("LMP"))
            z.lmp = value;
        else if (type == QLatin1String("MCC"))
            z.congestion = value;
        else if (type == QLatin1String("MCL"))
            z.losses = value;
    }
    m_caiso.clear();
    // First-seen order is what the stable sort keeps between hubs of equal price.
    for (const QString& node : order)
        m_caiso.append(hubs.value(node));
    if (m_caiso.isEmpty())
        m_fetcher->markProblem(QLatin1String(kCaisoTag), QStringLiteral("no hubs in file"));
    else
        m_fetcher->markUsable(QLatin1String(kCaisoTag));
}

void GridLmpWindow::rebuild() {
    QList<Zone> rows = m_nyiso + m_caiso;
    // Dearest first; a hub whose price the file left out goes after every priced one.
    std::stable_sort(rows.begin(), rows.end(), [](const Zone& a, const Zone& b) {
        // Prices 42, NaN, 65 become 65, 42, NaN. The finite checks are required: with a bare
        // comparison NaN would count as equal to every price, which breaks the ordering the sort
        // relies on.
        return std::isfinite(a.lmp) && (!std::isfinite(b.lmp) || a.lmp > b.lmp);
    });
    m_rows = rows;
    markContentDirty();
}

namespace {

// The stale reasons choose the form: with none the two sources share one freshness text, with one
// the source concerned is named, with two the text starts with GRID.
dense::StatusText gridStatus(const ByodFetcher& fetcher, bool nyisoData, bool caisoData, int64_t now) {
    GridFeedHealth ny{fetcher.lastOkAgeMs(QLatin1String(GridLmpWindow::kNyisoTag)), nyisoData,
                      fetcher.staleReason(QLatin1String(GridLmpWindow::kNyisoTag), 900000)};
    GridFeedHealth ca{fetcher.lastOkAgeMs(QLatin1String(GridLmpWindow::kCaisoTag)), caisoData,
                      fetcher.staleReason(QLatin1String(GridLmpWindow::kCaisoTag), 900000)};
    const auto word = [](const GridFeedHealth& f) { return dense::freshnessOfAge(f.ageMs, f.hasData, f.reason); };
    if (ny.reason.isEmpty() && ca.reason.isEmpty()) {
        // The older of the two answers, or the only one.
        const std::optional<int64_t> age = ny.ageMs && ca.ageMs ? std::max(ny.ageMs, ca.ageMs) : (ny.ageMs ? ny.ageMs : ca.ageMs);
        // Rows from one source are enough to count as data.
        return dense::freshnessOfAge(age, ny.hasData || ca.hasData, QString());
    }
    if (!ny.reason.isEmpty() && ca.reason.isEmpty()) {
        const dense::StatusText w = word(ny);
        return {QStringLiteral("%1 %2").arg(QStringLiteral("NYISO"), w.text), w.colour};
    }
    if (ny.reason.isEmpty()) {
        const dense::StatusText w = word(ca);
        return {QStringLiteral("%1 %2").arg(QStringLiteral("CAISO"), w.text), w.colour};
    }
    const dense::StatusText nyWord = word(ny);
    // OFFLINE from either source wins: when New York's word is a different one, California's is
    // used, whatever it says.
    const dense::StatusText used = nyWord.text == QLatin1String("OFFLINE") ? nyWord : word(ca);
    return {QStringLiteral("GRID %1").arg(used.text), used.colour};
}

} // namespace

// Calls gridStatus() with the same arguments as paintContent(), so both give the same text at the
// same instant.
QString GridLmpWindow::statusText() const {
    return gridStatus(*m_fetcher, !m_nyiso.isEmpty(), !m_caiso.isEmpty(), fixedOrWallNowMs()).text;
}

void GridLmpWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const int W = rect.width();
    const int H = rect.height();
    p.fillRect(rect, kBgCard);
    const dense::StatusText status = gridStatus(*m_fetcher, !m_nyiso.isEmpty(), !m_caiso.isEmpty(), fixedOrWallNowMs());
    // Drawn first, because the returned h is the starting point for the vertical positions below.
    const int h = dense::panelHeader(p, W, QStringLiteral("GRID PRICE MAP \u2014 NYISO + CAISO"), status.text,
                                     status.colour, QString(), false);
    QFont body = p.font();
    body.setWeight(QFont::Normal);
    body.setPointSizeF(8.5);
    p.setFont(body);
    if (m_rows.isEmpty()) {
        // One stale source is not enough for the unreachable text, since the other may still
        // answer.
        const bool bothDown = !m_fetcher->staleReason(QLatin1String(kNyisoTag), 900000).isEmpty() &&
                              !m_fetcher->staleReason(QLatin1String(kCaisoTag), 900000).isEmpty();
        dense::honestEmpty(p, QRect(QPoint(16, h), QPoint(W - 17, H - 1)),
                           bothDown ? QStringLiteral("Grid feeds unreachable from this machine")
                                    : QStringLiteral("Awaiting NYISO + CAISO\u2026"));
        return;
    }
    // The columns are placed left to right once; an Arabic desk reads them from the right, the zone
    // at the right edge. Each text's own letters set its direction, so a figure keeps its sign.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const auto box = [&side](int from, int to, int top, int bottom) {
        return side.box(QRect(QPoint(from, top), QPoint(to, bottom)));
    };
    p.setLayoutDirection(Qt::LayoutDirectionAuto);
    p.setPen(kTextMuted);
    p.drawText(box(12, W - 13, h + 6, h + 18), side.align(Qt::AlignLeft | Qt::AlignVCenter),
               tr_("real-time zonal LBMP \u00b7 $/MWh"));
    p.drawText(box(12, W - 13, h + 6, h + 18), side.align(Qt::AlignRight | Qt::AlignVCenter), m_nyisoInterval);

    const int D = W - 120;
    // The zone column is fixed and the rest shares D. At W = 360, D is 240, a is 86 and b is 76:
    // LBMP spans 108 to 189, Cong 194 to 265 and Loss 270 to 343, taking up the rounding.
    const int a = int(0.36 * D), b = int(0.32 * D);
    QFont head = body;
    head.setWeight(QFont::Bold);
    p.setFont(head);
    p.setPen(kColHeaderAmber);
    p.drawText(box(12, 103, h + 24, h + 36), side.align(Qt::AlignLeft | Qt::AlignVCenter), tr_("Zone"));
    p.drawText(box(108, a + 103, h + 24, h + 36), side.align(Qt::AlignRight | Qt::AlignVCenter), tr_("LBMP"));
    p.drawText(box(a + 108, a + b + 103, h + 24, h + 36), side.align(Qt::AlignRight | Qt::AlignVCenter), tr_("Cong"));
    p.drawText(box(a + b + 108, W - 17, h + 24, h + 36), side.align(Qt::AlignRight | Qt::AlignVCenter), tr_("Loss"));
    p.setPen(kBorder);
    p.drawLine(12, h + 38, W - 12, h + 38);

    p.setFont(body);
    for (int i = 0; i < m_rows.size(); ++i) {
        const int y = h + 41 + 16 * i;
        // A row is 16 pixels high and must end above the footer at H - 14. At H = 280 the last
        // allowed y is 249, ending at 264 with the footer from 266. Rows that do not fit are the
        // cheapest or unpriced ones.
        if (y > H - 31)
            break;
        const Zone& z = m_rows[i];
        if (i % 2 == 1)
            p.fillRect(box(12, W - 13, y, y + 15), kZebra);
        p.setPen(kTextPrimary);
        p.drawText(box(12, 103, y, y + 15), side.align(Qt::AlignLeft | Qt::AlignVCenter), z.name);
        const bool priced = std::isfinite(z.lmp);
        // Exactly 20 and exactly 60 keep the plain colour; negative prices fall under 20.
        p.setPen(!priced ? kTextMuted : z.lmp > 60 ? kShort : z.lmp < 20 ? kLong : kTextPrimary);
        p.drawText(box(108, a + 103, y, y + 15), side.align(Qt::AlignRight | Qt::AlignVCenter),
                   priced ? numtext::dollars(numtext::asprintf("%.2f", z.lmp)) : numtext::missing());
        // Size counts, not sign: -1.5 warns as 1.5 does. A NaN compares false and stays muted.
        p.setPen(std::fabs(z.congestion) > 1 ? kWarning : kTextMuted);
        p.drawText(box(a + 108, a + b + 103, y, y + 15), side.align(Qt::AlignRight | Qt::AlignVCenter),
                   gridComponent(z.congestion));
        p.setPen(kTextMuted);
        p.drawText(box(a + b + 108, W - 17, y, y + 15), side.align(Qt::AlignRight | Qt::AlignVCenter),
                   gridComponent(z.losses));
    }
    QFont foot = body;
    foot.setPointSizeF(8);
    p.setFont(foot);
    p.setPen(kTextMuted);
    p.drawText(box(12, W - 13, H - 14, H - 2), side.align(Qt::AlignLeft | Qt::AlignVCenter),
               tr_("Real-time zonal grid prices \u00b7 NYISO + CAISO"));
}

} // namespace quorvane
