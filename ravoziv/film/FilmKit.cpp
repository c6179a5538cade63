// The film room's chips, clock text and service requests; see FilmKit.h.
#include "film/FilmKit.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QNetworkRequest>
#include <QPushButton>

#include <optional>

#include "core/Translation.h"
#include "data/ServiceRequest.h"
#include "engine_bridge/ChartReplyBars.h"

namespace quorvane::film {

namespace {

// Small stateless helpers that style chips and badges, word the clock and the partial tape tip,
// build the film's requests and pick replayable bars out of a chart answer.
constexpr int kFilmTransferTimeoutMs = 15000;

} // namespace

QPushButton* makeChip(const QString& text, QWidget* parent, const QString& textColour, const QString& background) {
    auto* chip = new QPushButton(text, parent);
    // Without focus a clicked chip leaves the keyboard with whatever widget had it.
    chip->setFocusPolicy(Qt::NoFocus);
    chip->setCursor(Qt::PointingHandCursor);
    // The caller picks the resting colours; hover and the checked state look the same on every
    // chip made here.
    chip->setStyleSheet(QStringLiteral("QPushButton { background:%1; color:%2; border:none; padding:2px 9px; "
                                       "border-radius:0; font-size:9px; } QPushButton:hover { background:#1e1e25; } "
                                       "QPushButton:checked { background:%3; color:#141002; font-weight:700; }")
                            .arg(background, textColour, QLatin1String(kOrange)));
    return chip;
}

QString badgeQss(const QString& colour) {
    return QStringLiteral("QLabel { color:#000000; background:%1; padding:1px 6px; font-size:9px; font-weight:700; }")
        .arg(colour);
}

QString partialTapeTip(bool cutShort) {
    return cutShort ? tr_("The rest of this session's tape could not be loaded: the film ends at the last print it "
                          "holds.")
                    : tr_("The server clamped the window (15-min cap) or cut the tape at the tick cap — this film "
                          "covers part of the requested range.");
}

QString fmtMmSs(int64_t ms) {
    // Part seconds are cut off, not rounded: 125,900 ms gives 125 s and "2:05". Minutes do not
    // roll over into hours, so 3,600,000 ms reads "60:00".
    const int64_t secs = ms > 0 ? ms / 1000 : 0;
    return QStringLiteral("%1:%2").arg(secs / 60).arg(secs % 60, 2, 10, QLatin1Char('0'));
}

QNetworkRequest filmRequest(const QString& path, const QUrlQuery& query) {
    return serviceJsonGet(path, query, QStringLiteral("quorvane-ravoziv/gamefilm"), kFilmTransferTimeoutMs);
}

QList<QJsonObject> filmBars(const QJsonArray& ohlc, int64_t fromSec, int64_t toSec) {
    QList<QJsonObject> bars;
    for (const QJsonValue& v : ohlc) {
        const QJsonObject bar = v.toObject();
        // The parsed bar serves as a test and for its time; what goes into the list is the
        // original JSON object with its fields intact. Both ends of the range are included, and
        // the answer's order is kept.
        const std::optional<QuorvaneBar> read = chartReplyBar(bar);
        // The film's chart keeps no bar without its volume: counted here, it would be a step of
        // the bar clock the chart never draws.
        if (read && bar.value(QLatin1String("volume")).isDouble() && read->time >= fromSec && read->time <= toSec)
            bars.append(bar);
    }
    return bars;
}

} // namespace quorvane::film
