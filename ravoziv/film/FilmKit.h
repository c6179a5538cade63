// What the film room's windows share: the flat chips and badges of their bars, the clock text
// and the requests they send the service themselves.
#pragma once

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrlQuery>

#include <cstdint>
#include <limits>

class QJsonArray;
class QNetworkRequest;
class QPushButton;
class QWidget;

namespace quorvane::film {

// The meaning colours of the room.
inline constexpr const char* kOrange = "#ff6b35";
inline constexpr const char* kRed = "#ef4444";
inline constexpr const char* kGrey = "#8a8a92";
inline constexpr const char* kDivider = "#26262e";
inline constexpr const char* kBackground = "#0a0a0c";
inline constexpr const char* kBlue = "#3b82f6";

// The flat push-button chip of the transport bar.
QPushButton* makeChip(const QString& text, QWidget* parent, const QString& textColour, const QString& background);
QString badgeQss(const QString& colour);
// The PARTIAL TAPE badge's tip: the service cut or clamped the window, or (`cutShort`) the rest
// of a session's tape could not be loaded.
QString partialTapeTip(bool cutShort);
// "m:ss" of whole seconds, a negative time as 0.
QString fmtMmSs(int64_t ms);
// A GET of the service for the film: its User-Agent, JSON, the bearer where it may travel and
// a 15-second transfer limit.
QNetworkRequest filmRequest(const QString& path, const QUrlQuery& query);
// The bars of a chart answer's "ohlc" the film replays, those from `fromSec` to `toSec`: a bar
// without its time or one of its prices is a minute with no bar, never one drawn from 0.
QList<QJsonObject> filmBars(const QJsonArray& ohlc, int64_t fromSec = std::numeric_limits<int64_t>::min(),
                            int64_t toSec = std::numeric_limits<int64_t>::max());

} // namespace quorvane::film
