// The gamma document as every consumer shares it, beyond the levels, strikes, prior windows
// and summary of `market/GexRecords.h`: the strikes that changed most, the dealer positioning
// estimate, the forward projection, the wall history and the decoded document with the
// per-symbol cache it replaces. Plain values; decoding never fails loudly, a mistyped key gives
// its field's default and a row that fails its filter is dropped.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "market/GexRecords.h"

class QJsonObject;

namespace quorvane {

struct GexMaxChange {
    int windowMin = 0;
    double strike = 0;
    double delta = 0;
    QString basis;
    bool operator==(const GexMaxChange&) const = default;
};

struct GexPositioningStrike {
    double strike = 0, callSigned = 0, putSigned = 0, netSigned = 0, vol = 0;
    bool operator==(const GexPositioningStrike&) const = default;
};

struct GexPositioning {
    int64_t asOfMs = 0; // 0: not given
    int delayedMin = 15;
    QList<GexPositioningStrike> strikes;
    QString source;
    double scaleRatio = 0; // 0: no scaling stated
    bool operator==(const GexPositioning&) const = default;
};

struct GexWallPoint {
    double t = 0; // ms since the epoch
    double callWall = 0, putWall = 0, zeroGamma = 0, callWallVol = 0, putWallVol = 0;
    bool operator==(const GexWallPoint&) const = default;
};

struct GexProjection {
    bool present = false;
    double spotRef = 0;
    QList<double> spotAxis;
    QList<int> horizonsMin;
    QList<QList<double>> netGex;
    QList<double> flip;
    QList<int> liveContracts;
    QList<double> expiredOiShare;
    int contracts = 0;
    double totalOi = 0;
    bool ratesStated = false;
    double riskFree = 0;
    double dividendYield = 0;
    QString ivSource;
    QString oiBasis;
    bool stale = false;
    QString note;
    // Exact comparison of every field and list element, so a NaN never equals anything (a
    // list's own comparison would call two copies of one list equal without looking).
    bool operator==(const GexProjection& other) const;
};

GexProjection parseGexProjection(const QJsonObject& projection);

// The nine sections of one decoded gamma document.
struct GexDocument {
    QString symbol; // the gamma symbol the document is cached under
    QList<RavozivGexLevel> levels;
    QList<GexStrike> strikes;
    QList<GexPriorWindow> prior;
    QList<GexMaxChange> maxChange;
    GexPositioning positioning;
    GexProjection projection;
    QList<GexWallPoint> wallTrail;
    GexSummary summary;
    QList<QPointF> topStrikes; // (strike, gamma)
};

// False (and `out` untouched) when the body is not a JSON object or its symbol has no gamma.
bool decodeGexDocument(const QByteArray& body, GexDocument& out);
// The same of a document already read.
bool decodeGexDocument(const QJsonObject& doc, GexDocument& out);

// The morning-capture levels of the requested gamma symbol `gammaSymbol`. False when the
// document is refused or its first matching entry yields no level; `capturedAt` is set from
// "capturedAt" whenever a matching entry was found.
bool decodeMorningCaptureLevels(const QByteArray& body, const QString& gammaSymbol, QList<RavozivGexLevel>& levels,
                                QDateTime* capturedAt = nullptr);

// The level label of a kind (0..8), empty outside the table.
QString gexLevelLabel(int kind);
// The words a level's label is painted with in the trader's language. The label itself stays the
// English key that alerts, the journal and the chart's menu read and store.
QString gexLevelCaption(const QString& label);

// The last decoded document per gamma symbol. A lookup of a symbol not held gives the empty
// list or the record's default.
struct GexCache {
    QHash<QString, QList<RavozivGexLevel>> gexLevelCache;
    QHash<QString, QList<GexStrike>> gexStrikeCache;
    QHash<QString, QList<GexPriorWindow>> gexPriorCache;
    QHash<QString, QList<GexMaxChange>> gexMaxChangeCache;
    QHash<QString, GexPositioning> gexPositioningCache;
    QHash<QString, GexProjection> gexProjectionCache;
    QHash<QString, QList<GexWallPoint>> gexWallTrailCache;
    QHash<QString, GexSummary> gexSummaryCache;
    QHash<QString, QList<QPointF>> gexTopStrikeCache;
    QHash<QString, QList<QPointF>> gexSessionPathCache;

    // Replaces the first nine entries of the document's symbol at once, empty sections too.
    void store(const GexDocument& doc);
    // Decodes and stores; false when nothing changed.
    bool applyGexBody(const QByteArray& body, QString* gammaSymbol = nullptr);
    // Decodes the morning capture for `gammaSymbol` and replaces only its levels.
    bool applyMorningCaptureBody(const QByteArray& body, const QString& gammaSymbol, QDateTime* capturedAt = nullptr);
    // Drops every one of the ten maps' entries of the symbol together, so no surface can be
    // handed a summary or a session path whose levels are already gone.
    void evict(const QString& gammaSymbol);
    // Every symbol any of the ten maps holds.
    QStringList symbols() const;
};

} // namespace quorvane
