// The map's painted panels: the exchange sessions with their countdowns, the macro HUD strip,
// the macro brief card, the country drawer, the ranked signals, the time machine strip, the
// hover tooltip, the alert toasts and the search overlay. Each paints from the data of the
// moment and leaves behind the rows and rectangles the input handling tests clicks against.
#include "panels/world_map/WorldMapWindow.h"

#include <QDateTime>

#include <algorithm>
#include <iterator>
#include <cmath>
#include <set>
#include <vector>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "market/WorldExchanges.h"
#include "panels/world_map/WorldMapBrief.h"
#include "panels/world_map/WorldMapPaint.h"
#include "panels/world_map/WorldMapSearch.h"
#include "panels/world_map/WorldMapSignals.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkPath.h"
#include "render/dense.h"
#include "core/numtext.h"

namespace quorvane {

using namespace worldmap;

namespace {

constexpr qint64 kPanelDayMs = 86400000;
// The macro strip's band under the header bar; a card below it keeps a few pixels from it.
constexpr float kMacroStripTop = 26, kMacroStripBottom = 46, kBelowMacroStrip = kMacroStripBottom + 4;

QString priceText(double v) { return numtext::number(v, 'f', v >= 1000 ? 0 : v >= 1 ? 2 : 4); }

// Draws `text` wrapped to `width` px in at most `lines` lines from x on the card, 13 px a line
// from y; returns the y after the last line drawn.
float drawWrapped(const CardSide& side, const QString& text, float x, float y, float width, int lines, float size,
                  uint32_t color) {
    for (const QString& line : wrapText(text, width, lines, size)) {
        side.leading(line, x, y, size, color);
        y += 13;
    }
    return y;
}

} // namespace

// --- exchange sessions ---

void WorldMapWindow::drawSessions(SkCanvas* canvas) {
    m_sessionRect[2] = 0;
    m_sessionHits.clear();
    if (!m_sessionsOn)
        return;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(m_timeMachineOn ? m_timeMachineMs : nowMs(), QTimeZone::utc());
    const std::vector<market::ExchangeDef>& table = market::worldExchanges();
    struct ER {
        size_t row;
        market::SessionStatus status;
    };
    std::vector<ER> rows;
    rows.reserve(table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        const market::SessionStatus st = market::exchangeStatus(table[i], at);
        rows.push_back({i, st});
        float x = 0, y = 0;
        if (!project(table[i].lon, table[i].lat, x, y))
            continue;
        const uint32_t color = sessionStatusColor(st);
        if (st.openForCertain()) {
            canvas->drawCircle(x, y, 6.5f, fillPaint(withAlpha(color, 0x38)));
            canvas->drawCircle(x, y, 2.8f, fillPaint(color));
        } else {
            canvas->drawCircle(x, y, 2.2f, fillPaint(withAlpha(color, 0x9A)));
        }
    }
    // Open rows first, then those in their hours whose holidays are not known, then the closed.
    const auto rank = [](const market::SessionStatus& st) {
        return st.openForCertain() ? 0 : st.inHoursHolidaysUnknown() ? 1 : 2;
    };
    std::sort(rows.begin(), rows.end(), [&rank](const ER& a, const ER& b) {
        if (rank(a.status) != rank(b.status))
            return rank(a.status) < rank(b.status);
        return a.status.minutesToChange < b.status.minutesToChange;
    });
    std::vector<ER> kept;
    std::set<QString> cities;
    for (const ER& r : rows)
        if (cities.insert(QLatin1String(table[r.row].city)).second)
            kept.push_back(r);
    m_sessionsOpen =
        int(std::count_if(kept.begin(), kept.end(), [](const ER& r) { return r.status.openForCertain(); }));
    m_sessionsTotal = int(kept.size());

    const float h = float(m_view.viewHeight);
    // Without the brief the panel opens under the macro strip (drawn after it, the strip would
    // cover its title), or under the header bar where there is no strip.
    const float top = m_briefOn          ? (m_briefHeight > 0 ? m_briefTop + m_briefHeight + 8 : 330.0f)
                      : hudShown(m_data) ? kBelowMacroStrip
                                         : 34.0f;
    const float bottom = m_legendTop > 0 ? m_legendTop : h - 8 - 338;
    if (bottom - 10 - top < 49)
        return;
    const int visible = std::max(1, int(std::floor((bottom - 10 - top - 30 - 6) / 19)));
    const int maxScroll = int(kept.size()) - visible;
    m_sessionScroll = std::clamp(m_sessionScroll, 0, std::max(0, maxScroll));
    const int shown = std::min(int(kept.size()) - m_sessionScroll, visible);
    const float height = 30 + 19.0f * shown + 6;
    m_sessionRect[0] = 8;
    m_sessionRect[1] = top;
    m_sessionRect[2] = 216;
    m_sessionRect[3] = height;
    const SkRect panel = SkRect::MakeXYWH(8, top, 216, height);
    canvas->drawRect(panel, fillPaint(withAlpha(kBgCard, 0xF2)));
    canvas->drawRect(panel, strokePaint(rgba(kBorderStrong), 0));
    // An Arabic desk reads the panel from its right edge: the title and each city there, the count
    // and each state at the left. The panel keeps its place on the map and its rows their heights.
    const CardSide side{canvas, 8, 224};
    side.leading(tr_("MARKET SESSIONS"), 18, top + 16, 11.5f, rgba(kAccent));
    side.trailing(trCount("%1/%2 OPEN", "%1/%2 OPEN", m_sessionsOpen).arg(m_sessionsOpen).arg(m_sessionsTotal), 214,
                  top + 16, 9, rgba(kAccent));
    canvas->drawLine(18, top + 23, 214, top + 23, strokePaint(rgba(kBorderStrong), 0));
    const float right = maxScroll > 0 ? 210 : 214;
    for (int j = 0; j < shown; ++j) {
        const ER& r = kept[size_t(j + m_sessionScroll)];
        const market::ExchangeDef& e = table[r.row];
        const float base = top + 39 + 19.0f * j;
        const uint32_t color = sessionStatusColor(r.status);
        canvas->drawCircle(side.x(22), base - 3, 3, fillPaint(color));
        // In its hours on a day the terminal cannot tell from a holiday, an exchange is not
        // called open; a countdown over such a day is the regular hours' guess and says so.
        QString state;
        if (r.status.inHoursHolidaysUnknown())
            state = tr_("holidays unknown");
        else if (r.status.known && r.status.minutesToChange >= 0)
            state = (r.status.open ? tr_("closes %1") : tr_("opens %1"))
                        .arg(countdownText(r.status.minutesToChange) +
                             (r.status.changeKnown ? QString() : QStringLiteral("?")));
        // Cities are named in the trader's language; the exchanges keep their own names. A long
        // one gives way to the state beside it.
        const float room = right - (state.isEmpty() ? 0.0f : textWidth(state, 9) + 6) - 30;
        QString city = tr_(e.city);
        if (textWidth(city, 10.5f) > room) {
            while (!city.isEmpty() && textWidth(city + QStringLiteral("\u2026"), 10.5f) > room)
                city.chop(1);
            city = city.trimmed() + QStringLiteral("\u2026");
        }
        side.leading(city, 30, base, 10.5f, r.status.openForCertain() ? rgba(kTextPrimary) : rgba(kTextDimmed));
        if (!state.isEmpty())
            side.trailing(state, right, base, 9, color);
        m_sessionHits.push_back({base - 15, base + 5, e.lon, e.lat});
    }
    if (maxScroll > 0) {
        const float track = 19.0f * shown;
        canvas->drawRect(SkRect::MakeLTRB(217, top + 30, 220, top + 30 + track),
                         fillPaint(withAlpha(kBorderStrong, 0x40)));
        const float thumb = std::max(track * shown / float(kept.size()), 14.0f);
        const float thumbTop = top + 30 + (track - thumb) * m_sessionScroll / float(maxScroll);
        canvas->drawRect(SkRect::MakeLTRB(217, thumbTop, 220, thumbTop + thumb), fillPaint(withAlpha(kAccent, 0xCC)));
    }
}

// --- macro HUD ---

void WorldMapWindow::drawMacroHud(SkCanvas* canvas) {
    std::fill(std::begin(m_macroStrip), std::end(m_macroStrip), 0.0f);
    if (!hudShown(m_data))
        return;
    const float W = float(m_view.viewWidth) - (m_selectedCountry >= 0 ? 300.0f : 0.0f);
    const SkRect strip = SkRect::MakeLTRB(0, kMacroStripTop, W, kMacroStripBottom);
    m_macroStrip[0] = strip.left();
    m_macroStrip[1] = strip.top();
    m_macroStrip[2] = strip.width();
    m_macroStrip[3] = strip.height();
    canvas->drawRect(strip, fillPaint(withAlpha(kBgCard, 0xF0)));
    canvas->drawLine(0, kMacroStripBottom, W, kMacroStripBottom, strokePaint(withAlpha(kBorder, 0x40), 0));
    // An Arabic desk reads the strip from its right end, each figure after its label.
    const CardSide side{canvas, 0, W};
    float x = 10;
    for (const HudItem& item : hudItems(m_data)) {
        if (x > W - 50)
            break;
        side.leading(item.label, x, 40, 9.5f, 0xFF7A8088);
        x += textWidth(item.label, 9.5f) + 4;
        side.leading(item.value, x, 40, 10, item.color);
        x += textWidth(item.value, 10) + 15;
    }
}

// --- macro brief ---

void WorldMapWindow::drawMacroBrief(SkCanvas* canvas) {
    if (!m_briefOn)
        return;
    const MacroBrief brief = macroBrief(m_data);
    const float H = brief.height();
    m_briefTop = kBelowMacroStrip;
    m_briefHeight = H;
    m_briefHits.clear();
    const SkRect card = SkRect::MakeLTRB(10, m_briefTop, 382, m_briefTop + H);
    canvas->drawRect(card, fillPaint(withAlpha(kBgCard, 232)));
    canvas->drawRect(card, strokePaint(rgba(kBorderStrong), 0));
    // An Arabic desk reads the brief from the card's right edge, each figure after its label.
    const CardSide side{canvas, 10, 382};
    side.leading(tr_("GLOBAL MACRO BRIEF"), 20, 68, 12, rgba(kAccent));
    float y = 92;
    for (const BriefImplication& imp : brief.implications) {
        side.leading(QStringLiteral("! %1").arg(imp.text), 20, y, 10.5f, imp.color);
        if (!imp.ticker.isEmpty()) {
            side.trailing(QStringLiteral("\u2192 %1").arg(imp.ticker), 370, y, 10.5f, rgba(kAccent));
            m_briefHits.push_back({y - 12, y + 4, imp.ticker});
        }
        y += 16;
    }
    if (!brief.implications.empty()) {
        canvas->drawLine(18, y - 6, 374, y - 6, strokePaint(withAlpha(kBorder, 80), 0));
        y += 2;
    }
    // The value column clears the widest label in every language: in English too, where the
    // monospaced POSITIONING runs 74 px from x 20 and ran into its value at a fixed 84 + 10.
    float column = 84;
    for (const BriefRow& row : brief.rows)
        column = std::max(column, textWidth(tr_(row.label), 10.5f) + 18);
    for (const BriefRow& row : brief.rows) {
        side.leading(tr_(row.label), 20, y, 10.5f, 0xFF80868E);
        side.leading(row.value, column + 10, y, 10.5f, row.color);
        y += 16;
    }
}

// --- country drawer ---

void WorldMapWindow::drawCountryDrawer(SkCanvas* canvas) {
    m_drawerHits.clear();
    if (m_selectedCountry < 0 || m_selectedCountry >= int(m_countries.size()))
        return;
    const Country& country = m_countries[size_t(m_selectedCountry)];
    const QString iso = country.iso2.toUpper();
    const float W = float(m_view.viewWidth), H = float(m_view.viewHeight);
    const float x0 = W - 300 + 14, x1 = W - 14;
    // An Arabic desk reads the drawer from its right edge, each figure after its label.
    const CardSide side{canvas, x0, x1};
    canvas->drawRect(SkRect::MakeLTRB(W - 300, 26, W, H), fillPaint(withAlpha(kBgCard, 0xF2)));
    canvas->drawLine(W - 300, 26, W - 300, H, strokePaint(rgba(kBorderStrong), 0));
    float y = 52;
    side.leading(trCountry(country.name), x0, y, 16, rgba(kAccent));
    y += 18;
    QString identity = QStringLiteral("ISO %1").arg(iso);
    const QString etf = m_data.countryEtf.value(iso);
    if (!etf.isEmpty())
        identity += QStringLiteral("    ") + tr_("ETF %1 (loaded)").arg(etf);
    side.leading(identity, x0, y, 9.5f, 0xFF8A9098);
    y += 14;
    const auto section = [&](const char* title) {
        y += 8;
        side.leading(tr_(title), x0, y, 9.5f, rgba(kAccent));
        y += 4;
        canvas->drawLine(x0, y, x1, y, strokePaint(withAlpha(kBorder, 0x60), 0));
        y += 16;
    };
    const auto row = [&](const QString& label, const QString& value, uint32_t color) {
        side.leading(label, x0, y, 11, 0xFF8A9098);
        side.trailing(value, x1, y, 11, color);
        y += 17;
    };
    std::vector<const IndexQuote*> quotes;
    for (const QString& symbol : countryInstruments(iso))
        for (const IndexQuote& q : m_data.indexQuotes)
            if (q.valid && q.symbol == symbol) {
                quotes.push_back(&q);
                break;
            }
    if (!quotes.empty()) {
        section(QT_TR_NOOP("INSTRUMENTS (LIVE)"));
        for (const IndexQuote* q : quotes) {
            side.leading(q->symbol, x0, y, 11, rgba(kAccent));
            const QString change = numtext::orMissing(q->changePct * 100, [&] {
                return numtext::signedFixed(q->changePct * 100, 2) + QLatin1Char('%');
            });
            const float cw = textWidth(change, 11);
            // Coloured as written: a change that writes as 0.00% is no fall.
            side.leading(change, x1 - cw, y, 11, numtext::asShown(q->changePct * 100, 2) >= 0 ? rgba(kLong) : rgba(kShort));
            side.trailing(priceText(q->last), x1 - cw - 10, y, 11, rgba(kTextPrimary));
            m_drawerHits.push_back({y - 12, y + 5, q->symbol});
            y += 17;
        }
        side.leading(tr_(QStringLiteral("click a row \u2192 load")), x0, y, 9.5f, 0xFF666A72);
        y += 6;
    }
    section(QT_TR_NOOP("GEOPOLITICAL RISK"));
    const double severity = m_data.eventSeverity.value(iso, -1.0);
    row(tr_("Severity"),
        severity >= 0 ? QStringLiteral("%1%").arg(numtext::number(severity * 100, 'f', 0)) : QStringLiteral("\u2014"),
        severity > 0.55 ? rgba(kShort) : rgba(kTextPrimary));
    const QString headline = m_data.eventHeadline.value(iso);
    if (!headline.isEmpty())
        y = drawWrapped(side, headline, x0, y, 272, 3, 9.5f, 0xFFB4B8C0) + 4;
    section(QT_TR_NOOP("MACRO"));
    const auto macro = m_data.macroByCountry.constFind(iso);
    if (macro != m_data.macroByCountry.constEnd() && macro->valid) {
        for (const BriefRow& r : countryMacroRows(*macro, rgba(kTextPrimary)))
            row(tr_(r.label), r.value, r.color);
    } else {
        row(tr_("Macro"), tr_("no data"), 0xFF8A9098);
    }
    const auto sanction = m_data.sanctionsByCountry.constFind(iso);
    if (sanction != m_data.sanctionsByCountry.constEnd()) {
        section(QT_TR_NOOP("SANCTIONS"));
        const QString& tier = sanction->tier;
        row(tr_("Tier"), tier,
            tier == QLatin1String("Sectoral") || tier == QLatin1String("Targeted") ? rgba(kAccent)
            : tier == QLatin1String("Comprehensive")                               ? 0xFFFF6A6A
                                                                                   : rgba(kTextPrimary));
        if (!sanction->jurisdictions.isEmpty())
            row(tr_("Authorities"), sanction->jurisdictions, rgba(kTextPrimary));
        drawWrapped(side, sanction->summary, x0, y, 272, 4, 9.5f, 0xFFB4B8C0);
    }
    side.leading(tr_("Esc or click ocean to close"), x0, H - 12, 9.5f, 0xFF666A72);
}

// --- signals ---

void WorldMapWindow::drawSignalsPanel(SkCanvas* canvas) {
    m_signalHits.clear();
    if (!m_signalsOn || m_selectedCountry >= 0)
        return;
    const float W = float(m_view.viewWidth), H = float(m_view.viewHeight);
    float bottom = m_timeMachineOn ? H - 42 : H - 8;
    // The ribbon along the foot crosses the column: stopping above it keeps the column's hint
    // whole (the ribbon's edge ran through it, and its band covered the lower half).
    if (const std::optional<float> ribbon = quoteRibbonTop(W, H, m_timeMachineOn); ribbon && m_ribbonOn)
        bottom = std::min(bottom, *ribbon - 2);
    const float x0 = W - 268 + 12, x1 = W - 12;
    // An Arabic desk reads the signals from the panel's right edge: each score there, its title
    // and detail after it, the instrument's chip at the left.
    const CardSide side{canvas, x0, x1};
    canvas->drawRect(SkRect::MakeLTRB(W - 268, 26, W, bottom), fillPaint(withAlpha(kBgCard, 0xF7)));
    canvas->drawLine(W - 268, 26, W - 268, bottom, strokePaint(rgba(kBorderStrong), 0));
    side.leading(tr_("SIGNALS"), x0, 44, 12, rgba(kAccent));
    side.leading(tr_("RANKED \u00B7 LIVE"), x0 + 64, 44, 8.5f, rgba(kTextDimmed));
    canvas->drawLine(x0, 50, x1, 50, strokePaint(rgba(kBorderStrong), 0));
    const std::vector<Signal> list = rankedSignals(m_data);
    if (list.empty()) {
        side.leading(tr_("No actionable signals."), x0, 74, 11, rgba(kTextMuted));
        side.leading(tr_(QStringLiteral("Markets quiet \u2014 watching the feeds.")), x0, 88, 8.5f, rgba(kTextMuted));
        return;
    }
    float y = 64;
    for (const Signal& s : list) {
        if (y + 40 > bottom - 14)
            break;
        const uint32_t color = s.direction > 0 ? rgba(kLong) : s.direction < 0 ? rgba(kShort) : rgba(kAccent);
        canvas->drawRect(side.box(SkRect::MakeLTRB(x0, y - 3, x0 + 26, y + 15)), fillPaint(withAlpha(color, 0x2E)));
        canvas->drawRect(side.box(SkRect::MakeLTRB(x0, y - 3, x0 + 2.5f, y + 15)), fillPaint(color));
        const QString score = QString::number(s.score);
        drawText(canvas, score, side.x(x0 + 14) - textWidth(score, 11) / 2, y + 10, 11, color);
        canvas->save();
        canvas->clipRect(side.box(SkRect::MakeLTRB(x0 + 34, y - 8, x1, y + 10)));
        side.leading(s.title, x0 + 34, y + 6, 11, rgba(kTextPrimary));
        canvas->restore();
        canvas->save();
        canvas->clipRect(side.box(SkRect::MakeLTRB(x0 + 34, y + 10, x0 + 204, y + 24)));
        side.leading(s.detail, x0 + 34, y + 20, 8.5f, rgba(kTextMuted));
        canvas->restore();
        if (!s.symbol.isEmpty()) {
            const QString chip = QStringLiteral("\u2192 ") + s.symbol;
            const float cw = textWidth(chip, 8.5f);
            canvas->drawRect(side.box(SkRect::MakeLTRB(x1 - cw - 8, y + 11, x1, y + 24)),
                             strokePaint(withAlpha(kAccent, 0xB0), 0));
            side.leading(chip, x1 - cw - 4, y + 20, 8.5f, rgba(kAccent));
            m_signalHits.push_back({y - 6, y + 32, s.symbol});
        }
        canvas->drawLine(x0, y + 34, x1, y + 34, strokePaint(rgba(kBorder), 0));
        y += 40;
    }
    side.leading(tr_("Click a signal to load its instrument"), x0, bottom - 10, 8.5f, 0xFF666A72);
}

// --- time machine ---

void WorldMapWindow::drawTimeMachine(SkCanvas* canvas) {
    if (!m_timeMachineOn)
        return;
    const qint64 now = nowMs();
    m_timeMachineMs = std::clamp(m_timeMachineMs, now - kPanelDayMs, now);
    const float W = float(m_view.viewWidth), H = float(m_view.viewHeight);
    const float y = H - 19;
    const float length = W - 322;
    const auto xOf = [&](qint64 t) { return 196 + length * float(t - (now - kPanelDayMs)) / float(kPanelDayMs); };
    // An Arabic desk reads the strip from its right end: the button there, the day running from it
    // to the live edge beside the readout and the live label at the left, the button's arrow
    // pointing the way the day runs. The press reads the strip through the same mirror.
    const CardSide side{canvas, kTimeStripLeft, timeStripRight(W)};
    canvas->drawRect(SkRect::MakeLTRB(kTimeStripLeft, H - 30, timeStripRight(W), H - 8),
                     fillPaint(withAlpha(kBgCard, 0xF2)));
    const SkPaint accent = fillPaint(rgba(kAccent));
    if (m_timeMachinePlaying) {
        canvas->drawRect(side.box(SkRect::MakeLTRB(172, y - 5, 175, y + 5)), accent);
        canvas->drawRect(side.box(SkRect::MakeLTRB(178, y - 5, 181, y + 5)), accent);
    } else {
        SkPath play;
        play.moveTo(side.x(172), y - 5);
        play.lineTo(side.x(172), y + 5);
        play.lineTo(side.x(181), y);
        play.close();
        canvas->drawPath(play, accent);
    }
    canvas->drawRect(side.box(SkRect::MakeLTRB(196, y - 1.5f, W - 126, y + 1.5f)), fillPaint(rgba(kBorderStrong)));
    for (const Quake& q : m_data.quakes)
        if (q.mag >= 4.5 && q.timeMs >= now - kPanelDayMs && q.timeMs <= now) {
            const float x = xOf(q.timeMs);
            canvas->drawRect(side.box(SkRect::MakeLTRB(x, y - 4, x + 1.2f, y + 4)), fillPaint(0xB0FFA83A));
        }
    canvas->drawCircle(side.x(xOf(m_timeMachineMs)), y, 5, accent);
    const qint64 age = now - m_timeMachineMs;
    const QString readout =
        age < 60000 ? tr_("LIVE EDGE")
                    : QStringLiteral("T-%1h%2m").arg(age / 3600000).arg((age / 60000) % 60, 2, 10, QLatin1Char('0'));
    // The live label ends at the strip's end and the readout ends before it, each set smaller where
    // its words are longer than the room between the track and its neighbour; the press leaves the
    // time machine where the label is drawn.
    const QString live = QStringLiteral("[%1]").arg(tr_("LIVE"));
    const auto fitted = [](const QString& text, float room) {
        const float wide = textWidth(text, 10);
        return wide <= room ? 10.0f : std::max(7.0f, 10 * room / wide);
    };
    const float liveSize = fitted(live, 46);
    const float liveRight = timeStripRight(W) - 6;
    m_liveLabelLeft = liveRight - textWidth(live, liveSize);
    const float readoutRight = m_liveLabelLeft - 6;
    side.trailing(readout, readoutRight, y + 4, fitted(readout, readoutRight - (W - 120)), 0xFFE0E2E6);
    side.trailing(live, liveRight, y + 4, liveSize, rgba(kAccent));
}

// --- hover tooltip ---

void WorldMapWindow::drawHoverTooltip(SkCanvas* canvas) {
    if (!m_hover.hit)
        return;
    const HoverPoint& hp = m_hover;
    canvas->drawCircle(hp.x, hp.y, 11, fillPaint(withAlpha(hp.color, 0x33)));
    canvas->drawCircle(hp.x, hp.y, 6.5f, strokePaint(hp.color, 1.5f));
    const float W = float(m_view.viewWidth), H = float(m_view.viewHeight);
    // A line wider than the map (a vessel under many sanction programs) is broken to the map's
    // width, so the card stays whole inside it.
    struct Line {
        QString text;
        float size;
        uint32_t colour;
    };
    std::vector<Line> lines;
    const float room = std::max(W - 4 - 24, 40.0f);
    const auto add = [&](const QString& text, float size, uint32_t colour) {
        for (const QString& part : wrapText(text, room, 4, size))
            lines.push_back({part, size, colour});
    };
    add(hp.title, 11, rgba(kTextPrimary));
    if (!hp.subtitle.isEmpty())
        add(hp.subtitle, 9.5f, rgba(kTextMuted));
    if (!hp.detail.isEmpty())
        add(hp.detail, 9.5f, hp.symbol.isEmpty() ? rgba(kTextDimmed) : rgba(kAccent));
    float widest = 0;
    for (const Line& line : lines)
        widest = std::max(widest, textWidth(line.text, line.size));
    const float bw = std::round(widest + 24), bh = std::round(18.0f + 14.0f * float(lines.size()));
    // Clear of the point's ring, inside the map and under its header.
    const SkPoint at = cardByPoint(hp.x, hp.y, bw, bh, {16, 14}, W, H, 28);
    const float bx = std::round(at.fX), by = std::round(at.fY);
    m_tooltipBox[0] = bx;
    m_tooltipBox[1] = by;
    m_tooltipBox[2] = bw;
    m_tooltipBox[3] = bh;
    // Read from the box's right edge on an Arabic desk, the colour bar there.
    const CardSide side{canvas, bx, bx + bw};
    canvas->drawRect(SkRect::MakeXYWH(bx, by, bw, bh), fillPaint(withAlpha(kBgCard, 0xF4)));
    canvas->drawRect(side.box(SkRect::MakeXYWH(bx, by, 3, bh)), fillPaint(hp.color));
    canvas->drawRect(SkRect::MakeXYWH(bx + 0.5f, by + 0.5f, bw - 1, bh - 1), strokePaint(rgba(kBorderStrong), 0));
    float ty = by + 17;
    for (const Line& line : lines) {
        side.leading(line.text, bx + 15, ty, line.size, line.colour);
        ty += 14;
    }
}

// --- alert toasts ---

void WorldMapWindow::drawToasts(SkCanvas* canvas) {
    m_toastHits.clear();
    if (!m_alertsOn || m_alerts.toasts().empty())
        return;
    const float x0 = (float(m_view.viewWidth) - 300) / 2;
    // An Arabic desk reads a toast from its right edge: the colour bar, the word and the event
    // there, the instrument (or the detail) at the left. A click anywhere on a toast takes it.
    const CardSide side{canvas, x0, x0 + 300};
    float y = 34;
    for (const AlertToast& t : m_alerts.toasts()) {
        canvas->drawRect(SkRect::MakeLTRB(x0, y, x0 + 300, y + 34), fillPaint(withAlpha(kBgCard, 0xF4)));
        canvas->drawRect(side.box(SkRect::MakeLTRB(x0, y, x0 + 3, y + 34)), fillPaint(t.color));
        canvas->drawRect(SkRect::MakeLTRB(x0 + 0.5f, y + 0.5f, x0 + 299.5f, y + 33.5f), strokePaint(t.color, 0, false));
        side.leading(tr_("ALERT"), x0 + 12, y + 14, 8.5f, t.color);
        side.leading(t.title, x0 + 12, y + 27, 11, rgba(kTextPrimary));
        if (!t.ticker.isEmpty()) {
            side.trailing(QStringLiteral("\u2192 %1").arg(t.ticker), x0 + 288, y + 14, 8.5f, t.color);
            m_toastHits.push_back({y, y + 34, t.ticker});
        } else {
            side.trailing(t.detail, x0 + 288, y + 14, 8.5f, rgba(kTextDimmed));
        }
        y += 39;
    }
}

// --- search ---

void WorldMapWindow::drawSearchOverlay(SkCanvas* canvas) {
    m_searchHits.clear();
    if (!m_search.isOpen())
        return;
    const std::vector<SearchResult> results = searchPlaces(m_search.text(), m_countries, m_data.countryCenters);
    const int n = int(results.size());
    m_search.clampTo(n);
    const float x0 = (float(m_view.viewWidth) - 320) / 2;
    // An Arabic desk reads the search from the card's right edge: the prompt and each place there,
    // the kind of place at the left.
    const CardSide side{canvas, x0, x0 + 320};
    const float height = 34 + 22.0f * std::max(n, 1);
    canvas->drawRect(SkRect::MakeXYWH(x0, 56, 320, height), fillPaint(withAlpha(kBgCard, 0xF7)));
    canvas->drawRect(SkRect::MakeLTRB(x0 + 0.5f, 56.5f, x0 + 319.5f, 56 + height - 0.5f),
                     strokePaint(rgba(kAccent), 0, false));
    side.leading(QStringLiteral("/"), x0 + 10, 76, 13, rgba(kAccent));
    const bool empty = m_search.text().trimmed().isEmpty();
    side.leading(empty ? tr_("type a country or exchange\u2026") : m_search.text(), x0 + 22, 76, 13,
                 empty ? rgba(kTextDimmed) : rgba(kTextPrimary));
    canvas->drawLine(x0 + 8, 84, x0 + 312, 84, strokePaint(rgba(kBorderStrong), 0));
    if (n == 0) {
        side.leading(empty ? tr_("Esc to close") : tr_("no match"), x0 + 12, 101, 11, rgba(kTextDimmed));
        return;
    }
    for (int i = 0; i < n; ++i) {
        const float y = 86 + 22.0f * i;
        const bool selected = i == m_search.selection();
        if (selected) {
            canvas->drawRect(SkRect::MakeLTRB(x0 + 2, y, x0 + 318, y + 22), fillPaint(0xFF14141A));
            canvas->drawRect(side.box(SkRect::MakeLTRB(x0 + 2, y, x0 + 4.5f, y + 22)), fillPaint(rgba(kAccent)));
        }
        // A country's result keeps its English name and kind; the trader reads both in the locale.
        const SearchResult& r = results[size_t(i)];
        const bool country = r.countryIndex >= 0;
        side.leading(country ? trCountry(r.title) : r.title, x0 + 12, y + 15, 11,
                     selected ? rgba(kAccent) : rgba(kTextPrimary));
        side.trailing(country ? tr_(r.detail) : r.detail, x0 + 310, y + 15, 8.5f, rgba(kTextDimmed));
        m_searchHits.push_back(
            {y, y + 22, results[size_t(i)].countryIndex, results[size_t(i)].lon, results[size_t(i)].lat});
    }
}

} // namespace quorvane
