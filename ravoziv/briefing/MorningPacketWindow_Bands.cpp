// Where the morning packet's sections stand and what each of them shows, so that the kept picture
// is drawn again only over the sections that changed: the 5 s tick turns the header's age, and
// a live price moves a recap row and an alert's distance, while the tiles, calendar, levels,
// positions and footer stay as drawn.
#include "briefing/MorningPacketWindow.h"

#include <QDateTime>
#include <QPainter>
#include <QPaintDevice>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

#include "core/DeskDay.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/UiPreferences.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"

namespace quorvane {

// A named namespace: the group builds in unity batches, where helpers of one file meet another's.
namespace packet_bands {

constexpr int kHeaderH = 22;
constexpr int kFooterH = 21;
// The figures a section shows, written down as bytes. A figure is compared by its bits: an unset
// figure is NaN, and NaN never equals itself, so a comparison of the values would draw a row
// without a price again on every tick.
struct Shown {
    QByteArray bytes;
    Shown& operator<<(double v) {
        bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
        return *this;
    }
    Shown& operator<<(int v) {
        bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
        return *this;
    }
    Shown& operator<<(bool v) { return *this << int(v); }
    Shown& operator<<(const QString& s) {
        *this << int(s.size());
        bytes.append(reinterpret_cast<const char*>(s.constData()), s.size() * qsizetype(sizeof(QChar)));
        return *this;
    }
    Shown& operator<<(const QDate& d) { return *this << double(d.isValid() ? d.toJulianDay() : -1); }
    Shown& operator<<(const QColor& c) { return *this << int(c.rgba()); }
};

} // namespace packet_bands
using namespace packet_bands;

QByteArray MorningPacketWindow::Layout::key() const {
    Shown s;
    s << ready << mirrored << masked << width << height << rows << shown << cut << rangeBars << yA << yL << yM << yMEnd
      << yB << cw << bw;
    return s.bytes;
}

bool MorningPacketWindow::packetReady() const {
    const PacketData& d = m_packet;
    bool ready = d.calendarLoaded || !std::isnan(d.yesterdayNet) || d.openPositions > 0 || d.armedAlerts > 0 ||
                 d.workingOrders > 0;
    for (const RecapRow& r : d.recap)
        ready = ready || r.hasData;
    return ready;
}

QString MorningPacketWindow::statusText(int64_t now, QColor* colour) const {
    *colour = kTextMuted;
    // The desk's day, as every shown time: the machine's zone may already be tomorrow while the
    // desk's evening is still today.
    const QString dateText = uiDate(deskDateOf(now), QStringLiteral("ddd MMM d"));
    if (!packetReady())
        return tr_("Preparing the desk...");
    if (!m_calendarFetched.taken() && m_calendarError.isEmpty())
        return tr_("CAL LOADING  %1").arg(dateText);
    const dense::StatusText fresh = dense::freshnessStatus(m_calendarFetched, true, m_calendarError);
    *colour = fresh.colour;
    // The freshness reads in the trader's language beside the date, as the loading line does.
    return tr_("CAL %1  %2").arg(dense::statusTranslation(fresh.text), dateText);
}

MorningPacketWindow::Layout MorningPacketWindow::layoutOf(int W, int H, bool mirrored) const {
    const PacketData& d = m_packet;
    Layout l;
    l.width = W;
    l.height = H;
    l.mirrored = mirrored;
    l.masked = hideTradeModeLabels();
    l.ready = packetReady();
    if (!l.ready)
        return l;
    // Under the tiles, the recap's banner and its column heads.
    l.y0 = kHeaderH + 54 + 15;
    l.rangeBars = W > 916;
    const int n = int(d.recap.size());
    l.rows = n;
    const int maxSide = int(std::max(d.positions.size(), d.orders.size()));
    const int posEst = maxSide < 2 ? 32 : 16 * std::min(maxSide, 12);
    bool anyLater = false;
    for (const CalendarEvent& e : d.events)
        anyLater = anyLater || !e.today;
    const int calEst =
        !d.calendarLoaded ? 64 : 16 * (int(d.events.size()) + (d.eventsToday == 0 ? 1 : 0)) + (anyLater ? 14 : 0);
    const int midEst = std::max({16 * int(d.alerts.size()), calEst, 96});
    const int room = H - l.y0 - 33;
    const int reserve = std::min(std::max(room - 20 * std::min(n, 8), 154), posEst + midEst + 46);
    const int fit = std::max((room - reserve) / 20, 0);
    l.shown = std::min(n, fit);
    l.cut = l.shown > 0 && fit < n;

    // The vertical budget below the recap.
    l.yA = l.y0 + 12 + 20 * l.shown;
    const int avail = std::max(H - l.yA - 27, 0);
    const int hB = std::min(posEst + 21, avail / 2);
    const int rest = std::max(avail - hB, 6);
    const int hM = std::min(midEst + 19, rest - 6);
    l.yB = H - 21 - hB;
    l.yMEnd = l.yB - 6;
    l.yM = l.yMEnd - hM;
    l.yL = l.yM - 4;
    l.cw = (W - 36) / 3;
    l.bw = (W - 28) / 2;
    return l;
}

// The bands cover the packet edge to edge, each section's drawing inside its own: the header, the
// tiles, the recap's banner and heads, each recap row, the levels, the three columns of the middle
// row, the two of the bottom row and the footer. The columns split in the gaps between them.
MorningPacketWindow::Bands MorningPacketWindow::bandsOf(const Layout& l, int64_t now) const {
    const PacketData& d = m_packet;
    const int W = l.width;
    const int H = l.height;
    Bands out;
    out.layout = l.key();
    out.mirrored = l.mirrored;
    QColor colour;
    const QString status = statusText(now, &colour);
    out.status = status;
    Shown header;
    header << status << colour;
    out.bands.append({QRect(0, 0, W, kHeaderH), header.bytes});
    if (!l.ready) {
        out.bands.append({QRect(0, kHeaderH, W, H - kHeaderH), QByteArray()});
        return out;
    }
    const auto box = [&](int left, int top, int right, int bottom) {
        return dense::mirroredBox(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), W, l.mirrored);
    };

    Shown tiles;
    tiles << d.yesterday << d.yesterdayNet << d.yesterdayTrades << d.yesterdayWins << d.yesterdayLosses << d.streak
          << d.openPositions << d.openNet << d.workingOrders << d.armedAlerts << d.calendarLoaded << d.eventsToday
          << d.highEventsToday;
    out.bands.append({box(0, kHeaderH, W, kHeaderH + 54), tiles.bytes});

    const QString openLabel = rthOpenZLabel(now / 1000 / 86400);
    Shown heads;
    heads << openLabel;
    out.bands.append({box(0, kHeaderH + 54, W, l.y0 + 12), heads.bytes});
    for (int i = 0; i < l.shown; ++i) {
        const RecapRow& r = d.recap.at(i);
        Shown row;
        row << r.symbol << r.hasData << r.last << r.pdh << r.pdl << r.pdc << r.onh << r.onl << r.vx;
        const int top = l.y0 + 12 + 20 * i;
        out.bands.append({box(0, top, W, top + 20), row.bytes});
    }

    Shown levels;
    levels << d.activeLevels << d.deadLevels << int(d.levels.size());
    for (const LevelRow& r : d.levels)
        levels << r.symbol << r.price << r.status << r.touches << r.maxReaction << r.retested << r.partialCover;
    out.bands.append({box(0, l.yA, W, l.yM), levels.bytes});

    Shown calendar;
    calendar << d.calendarLoaded << m_calendarError.isEmpty() << d.eventsToday << int(d.events.size());
    for (const CalendarEvent& e : d.events)
        calendar << e.date << e.name << e.typicalTime << e.highImportance << e.today;
    Shown alerts;
    alerts << int(d.alerts.size());
    for (const AlertRow& a : d.alerts)
        alerts << a.symbol << a.description << a.distance;
    const int cw = l.cw;
    out.bands.append({box(0, l.yM, cw + 14, l.yB), calendar.bytes});
    out.bands.append({box(cw + 14, l.yM, 2 * cw + 22, l.yB), QByteArray()});
    out.bands.append({box(2 * cw + 22, l.yM, W, l.yB), alerts.bytes});

    Shown positions;
    positions << int(d.positions.size());
    for (const PositionRow& r : d.positions)
        positions << r.symbol << r.direction << r.quantity << r.averageEntry << r.netPnl;
    Shown orders;
    orders << d.workingOrders << int(d.orders.size());
    for (const OrderRow& o : d.orders)
        orders << o.symbol << o.buy << o.quantity << o.price << o.kind << o.bracketLeg;
    const int bw = l.bw;
    out.bands.append({box(0, l.yB, bw + 14, H - kFooterH), positions.bytes});
    out.bands.append({box(bw + 14, l.yB, W, H - kFooterH), orders.bytes});

    Shown footer;
    footer << openLabel;
    out.bands.append({box(0, H - kFooterH, W, H), footer.bytes});
    return out;
}

QRect MorningPacketWindow::bandBox(const Bands& bands, int index) { return bands.bands.at(index).box; }

int MorningPacketWindow::tailBand(const Layout& l, int which) { return 3 + l.shown + which; }

void MorningPacketWindow::notePainted(const QPainter& p, const Bands& drawn) {
    // Only a paint into the kept picture says what the picture holds, not a print or a recording.
    if (p.device() != static_cast<const QPaintDevice*>(&contentCache()))
        return;
    m_headerFont = p.font();
    if (m_drawOnly.isEmpty()) {
        m_painted = drawn;
        return;
    }
    if (drawn.layout != m_painted.layout || drawn.bands.size() != m_painted.bands.size()) {
        m_painted = Bands();
        return;
    }
    // A band the damage covered only in part keeps what it showed before, so the next check
    // draws it again. The picture holds only the part of the packet in sight (a dock narrower
    // than the packet); the rest is drawn whole when it comes into sight, so a band counts as
    // drawn when its part in the picture was.
    const QRect held = contentCacheArea();
    for (qsizetype i = 0; i < drawn.bands.size(); ++i) {
        const QRegion owed = i == 0 ? headerChange(m_painted.status, drawn.status) : QRegion(drawn.bands[i].box);
        if (owed.intersected(held).subtracted(m_drawOnly).isEmpty()) {
            m_painted.bands[i].shows = drawn.bands[i].shows;
            if (i == 0)
                m_painted.status = drawn.status;
        }
    }
}

QRegion MorningPacketWindow::headerChange(const QString& before, const QString& after) const {
    return dense::panelHeaderStatusChange(m_headerFont, m_painted.mirrored, width(), QStringLiteral("MORNING PACKET"),
                                          before, after);
}

void MorningPacketWindow::redrawChanges() {
    if (m_painted.bands.isEmpty()) {
        markContentDirty();
        return;
    }
    const Bands now = bandsOf(layoutOf(width(), height(), m_painted.mirrored), fixedOrWallNowMs());
    if (now.layout != m_painted.layout || now.bands.size() != m_painted.bands.size()) {
        markContentDirty();
        return;
    }
    QRegion damage;
    for (qsizetype i = 0; i < now.bands.size(); ++i)
        if (now.bands[i].shows != m_painted.bands[i].shows)
            // The header's age turns every tick: its slot is drawn again, not the title beside it.
            damage += i == 0 ? headerChange(m_painted.status, now.status) : QRegion(now.bands[i].box);
    markContentDamaged(damage);
}

void MorningPacketWindow::paintDamage(QPainter& p, const QRegion& region) {
    m_drawOnly = region;
    paintContent(p, QRect(0, 0, width(), height()));
    m_drawOnly = QRegion();
}

} // namespace quorvane
