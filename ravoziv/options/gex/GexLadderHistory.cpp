// The gamma panel's history scrub through the day's stored ladders. The request asks for the
// gamma symbol of the panel's symbol, so a panel on a contract (ESZ5, MES) gets its root's
// history.
#include "options/gex/GexLadderHistory.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "data/gamma/GexSymbol.h"
#include "options/gex/GexProfileRules.h"

namespace quorvane {
namespace {

// Fetches and holds the stored strike ladder for the minute a scrub points at. A drag is turned
// into a whole minute by scrubTo, sent by fire, and the fetcher's result leaves through this
// object's own signals; the bytes or the error are then expected back through take or takeFailure,
// with the symbol the panel is on by then. One request is out at a time, and one later minute can
// wait behind it. The active flag decides whether a result is still wanted, and the requested and
// pending minutes decide what is sent next.
QList<GexStrike> storedStrikes(const QJsonArray& rows) {
    QList<GexStrike> out;
    for (const QJsonValue& v : rows) {
        const QJsonObject o = v.toObject();
        GexStrike s;
        s.strike = o.value(QLatin1String("strike")).toDouble();
        // A missing or non-numeric strike reads as 0 and drops the whole row; the other figures
        // may be missing and then read as 0.
        if (!(s.strike > 0))
            continue;
        // Pairs each JSON key with the member it fills, so a new figure needs one more entry here
        // and no change to the loop.
        const struct {
            const char* key;
            double GexStrike::*field;
        } fields[] = {{"call_gex", &GexStrike::callGex},
                      {"put_gex", &GexStrike::putGex},
                      {"net_gex", &GexStrike::netGex},
                      {"call_gex_vol", &GexStrike::callGexVol},
                      {"put_gex_vol", &GexStrike::putGexVol},
                      {"net_gex_vol", &GexStrike::netGexVol},
                      {"zero_dte_gex", &GexStrike::zeroDteGex},
                      {"call_dex", &GexStrike::callDex},
                      {"put_dex", &GexStrike::putDex},
                      {"net_dex", &GexStrike::netDex},
                      {"call_dex_vol", &GexStrike::callDexVol},
                      {"put_dex_vol", &GexStrike::putDexVol},
                      {"net_dex_vol", &GexStrike::netDexVol},
                      {"call_oi", &GexStrike::callOi},
                      {"put_oi", &GexStrike::putOi},
                      {"vanna", &GexStrike::vanna},
                      {"charm", &GexStrike::charm}};
        for (const auto& f : fields)
            s.*f.field = o.value(QLatin1String(f.key)).toDouble();
        out.append(s);
    }
    return out;
}

} // namespace

// A symbol without a gamma mapping is returned as it came, so the request still names something.
QString GexLadderHistory::storedSymbol(const QString& symbol) {
    const QString g = gexSymbolFor(symbol);
    return g.isEmpty() ? symbol : g;
}

bool GexLadderHistory::sameBook(const QString& replySymbol, const QString& panelSymbol) {
    return replySymbol.isEmpty() || replySymbol.compare(panelSymbol, Qt::CaseInsensitive) == 0 ||
           replySymbol.compare(storedSymbol(panelSymbol), Qt::CaseInsensitive) == 0;
}

GexLadderHistory::GexLadderHistory(QObject* parent) : QObject(parent) {}

void GexLadderHistory::scrubTo(double frac, int64_t nowMs, const QString& symbol) {
    // At the live end the scrub is left, the minute still on its way with it.
    if (frac >= 0.995) {
        leave();
        return;
    }
    // An empty or inverted window is refused before any state changes; otherwise the fraction
    // below would have no span to work on.
    const int64_t start = gexprofile::scrubWindowStartMs(nowMs);
    if (start >= nowMs)
        return;
    m_active = true;
    int64_t target = start + static_cast<int64_t>(frac * double(nowMs - start));
    // Floors to the minute: halfway through a window from 09:30:00 to 11:30:30 is 10:30:15, which
    // asks for 10:30:00. Small drags within one minute therefore share one target and send nothing
    // new.
    target = target / 60000 * 60000;
    if (target == m_requestedMs)
        return;
    // Only the newest waiting minute is kept. Dragging over 10:31, 10:32 and 10:33 during one
    // request leaves just 10:33 to be asked afterwards.
    if (m_inFlight) {
        m_pendingMs = target;
        return;
    }
    // The waiting text appears only when nothing is shown yet; with a ladder already up, that
    // ladder stays until the next result replaces it.
    if (m_computedMs <= 0 && m_status.isEmpty())
        m_status = LocaleText::fromEnglish("Fetching stored ladder\u2026");
    fire(target, symbol);
}

void GexLadderHistory::leave() {
    // The minute still on its way is given up with it. A reply need not name its book, so after
    // a symbol change the last symbol's ladder was taken as the new one's at the next drag, and
    // that drag waited behind it.
    if (m_fetcher)
        m_fetcher->abandon();
    m_inFlight = false;
    m_active = false;
    m_strikes.clear();
    m_computedMs = 0;
    m_status.clear();
    // Zeroed so that a later drag to the very same minute counts as new and is asked again.
    m_requestedMs = 0;
    m_pendingMs = 0;
}

void GexLadderHistory::fire(int64_t targetMs, const QString& symbol) {
    m_requestedMs = targetMs;
    m_inFlight = true;
    if (!m_fetcher) {
        m_fetcher = new PanelDataFetcher(this);
        connect(m_fetcher, &PanelDataFetcher::fetched, this, &GexLadderHistory::fetched);
        connect(m_fetcher, &PanelDataFetcher::failed, this, &GexLadderHistory::failed);
    }
    m_fetcher->fetch(
        QStringLiteral("/api/gex/history?symbol=%1&at_ms=%2")
            .arg(QString::fromLatin1(QUrl::toPercentEncoding(storedSymbol(symbol))), QString::number(targetMs)),
        9000);
}

void GexLadderHistory::firePending(const QString& symbol) {
    // Taken and cleared before firing, so a waiting minute is sent at most once. It goes out for
    // the symbol passed in now, not the one the panel had when the drag was made.
    const int64_t pending = m_pendingMs;
    m_pendingMs = 0;
    if (pending > 0 && pending != m_requestedMs && m_active)
        fire(pending, symbol);
}

bool GexLadderHistory::take(const QByteArray& bytes, const QString& symbol) {
    // Cleared before every check, so that a refused reply also frees the slot for the next
    // request.
    m_inFlight = false;
    if (!m_active) {
        m_pendingMs = 0;
        return false;
    }
    const QJsonObject o = QJsonDocument::fromJson(bytes).object();
    // Another book's reply changes nothing on show, but the minute waiting behind it must still be
    // sent or the drag would stall.
    if (!sameBook(o.value(QLatin1String("symbol")).toString(), symbol)) {
        firePending(symbol);
        return false;
    }
    if (o.value(QLatin1String("found")).toBool(false)) {
        m_computedMs = static_cast<int64_t>(o.value(QLatin1String("computedMs")).toDouble());
        m_strikes = storedStrikes(o.value(QLatin1String("strikes")).toArray());
        m_status.clear();
        // A ladder that was found but has no usable row is shown like one that was not found, with
        // no compute time.
        if (m_strikes.isEmpty()) {
            m_computedMs = 0;
            m_status = LocaleText::fromEnglish("No stored ladder at this time");
        }
    } else {
        m_strikes.clear();
        m_computedMs = 0;
        m_status = LocaleText::fromEnglish("No stored ladder at this time");
    }
    firePending(symbol);
    return true;
}

bool GexLadderHistory::takeFailure(const QString& error, const QString& symbol) {
    m_inFlight = false;
    if (!m_active) {
        m_pendingMs = 0;
        return false;
    }
    m_strikes.clear();
    m_computedMs = 0;
    // Built from a function rather than finished text, so the message can be composed again when
    // the language changes; the error is captured by value because it outlives this call.
    m_status = LocaleText([error] { return tr_("History unavailable \u2014 %1").arg(error); });
    firePending(symbol);
    return true;
}

} // namespace quorvane
