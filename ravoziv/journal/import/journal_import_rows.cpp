// From split rows to journal fills: times placed in their zone, rows filtered and parsed, the
// de-duplication key of a fill without an execution id, and the round-trip preview; see
// journal_import.h.
#include "journal/import/journal_import.h"

#include "market/Instruments.h"
#include "market/NormalizedSymbol.h"
#include "market/WallClockZone.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace quorvane::journal_import {

namespace {

struct TimeExpressions {
    QRegularExpression whitespace{QStringLiteral("\\s+")};
    QRegularExpression offset{QStringLiteral("([+-])(\\d{2}):?(\\d{2})$")};
    QRegularExpression fraction{QStringLiteral("(\\.\\d{3})\\d+$")};
};

const TimeExpressions& timeExpressions() {
    static const TimeExpressions e;
    return e;
}

// Date and time as written, read on a UTC clock so that no wall time is refused for lying in
// the machine's own daylight-saving gap; the zone is applied afterwards.
QDateTime readWallClock(const QString& text, const QString& format) {
    return QDateTime::fromString(text + QStringLiteral(" UTC"), format + QStringLiteral(" t"));
}

QString cell(const QStringList& row, int index) { return index >= 0 && index < row.size() ? row.at(index) : QString(); }

bool allBlank(const QStringList& row) {
    for (const QString& c : row)
        if (!c.trimmed().isEmpty())
            return false;
    return true;
}

// The largest quantity a fill may carry; beyond it the cell is not a fill.
constexpr double kMaxQuantity = 1e9;

} // namespace

qint64 parsePresetTime(const QString& cellText, const ImportPreset& preset, const QTimeZone& zone) {
    const TimeExpressions& re = timeExpressions();
    QString text = cellText.trimmed();
    if (text.isEmpty())
        return 0;
    if (preset.collapseWhitespace)
        text.replace(re.whitespace, QStringLiteral(" "));
    bool hasOffset = false;
    int offsetSec = 0;
    if (text.size() >= 12 && text.endsWith(QLatin1Char('Z'))) {
        text.chop(1);
        hasOffset = true;
    } else if (const auto m = re.offset.match(text); m.hasMatch() && m.capturedStart() >= 8) {
        const int hours = m.captured(2).toInt();
        const int minutes = m.captured(3).toInt();
        if (hours <= 14 && minutes <= 59) {
            offsetSec = (hours * 3600 + minutes * 60) * (m.captured(1) == QLatin1String("-") ? -1 : 1);
            hasOffset = true;
            text = text.left(m.capturedStart()).trimmed();
        }
    }
    text.replace(re.fraction, QStringLiteral("\\1"));
    QDateTime wall;
    for (const QString& format : preset.dateFormats) {
        wall = readWallClock(text, format);
        if (wall.isValid())
            break;
    }
    if (!wall.isValid()) {
        const QDateTime iso = QDateTime::fromString(text, Qt::ISODateWithMs);
        // Only a plain wall clock: an offset still in the text is one the rules above refused
        // (such as +15:00), and a time is not guessed from it.
        if (iso.timeSpec() == Qt::LocalTime && iso.date().isValid() && iso.time().isValid())
            wall = QDateTime(iso.date(), iso.time(), QTimeZone::utc());
    }
    if (!wall.isValid() || wall.date().year() < 1990 || wall.date().year() > 2100)
        return 0;
    if (hasOffset)
        return QDateTime(wall.date(), wall.time(), offsetSec == 0 ? QTimeZone::utc() : QTimeZone(offsetSec))
            .toMSecsSinceEpoch();
    if (preset.timeZoneRule == TimeZoneRule::Utc)
        return QDateTime(wall.date(), wall.time(), QTimeZone::utc()).toMSecsSinceEpoch();
    return wallClockMs(wall.date(), wall.time(), zone);
}

ParsedRows parsePresetRows(const CsvRows& rows, int firstRow, const ImportPreset& preset, const ColumnMap& c,
                           const QTimeZone& zone, bool decimalCommaHint) {
    ParsedRows out;
    QSet<QString> sides;
    QHash<QString, int> seenKeys;
    for (int r = std::max(0, firstRow); r < rows.size(); ++r) {
        const QStringList& row = rows.at(r);
        if (allBlank(row))
            continue;
        if (c.activity != -1 && !preset.activityValues.isEmpty()) {
            const QString kind = cell(row, c.activity).trimmed();
            bool accepted = false;
            for (const QString& v : preset.activityValues)
                if (kind.compare(v, Qt::CaseInsensitive) == 0) {
                    accepted = true;
                    break;
                }
            if (!accepted) {
                ++out.filtered;
                continue;
            }
        }
        if (c.required != -1 && cell(row, c.required).trimmed().isEmpty()) {
            ++out.filtered;
            continue;
        }
        TradeStore::ImportedFill f;
        f.timeMs = parsePresetTime(cell(row, c.time), preset, zone);
        if (f.timeMs < 1 && c.timeFallback != -1)
            f.timeMs = parsePresetTime(cell(row, c.timeFallback), preset, zone);

        bool qtyOk = false;
        const double rawQty = cleanNumber(cell(row, c.quantity), decimalCommaHint).toDouble(&qtyOk);
        const int sign = !qtyOk ? 0 : rawQty < 0 ? -1 : rawQty > 0 ? 1 : 0;
        bool fractional = false;
        if (qtyOk && std::isfinite(rawQty) && std::fabs(rawQty) <= kMaxQuantity) {
            const double whole = std::round(std::fabs(rawQty));
            fractional = std::fabs(std::fabs(rawQty) - whole) > 1e-9;
            f.qty = fractional ? 0 : static_cast<int>(whole);
        }
        const QString rawSide = cell(row, c.side).trimmed();
        f.side = normalizeSide(rawSide, sign);

        bool priceOk = false;
        double price = cleanNumber(cell(row, c.price), decimalCommaHint).toDouble(&priceOk);
        bool multOk = false;
        const double multiplier =
            c.multiplier == -1 ? 0 : cleanNumber(cell(row, c.multiplier), decimalCommaHint).toDouble(&multOk);
        const bool multiplierKnown = multOk && multiplier > 0 && std::isfinite(multiplier);
        if (preset.priceIncludesMultiplier)
            price = std::fabs(price) / (multiplierKnown ? multiplier : 1.0);
        f.price = price;
        double fee = 0;
        for (const int col : {c.commission, c.fees}) {
            if (col == -1)
                continue;
            bool ok = false;
            const double v = cleanNumber(cell(row, col), decimalCommaHint).toDouble(&ok);
            if (ok && std::isfinite(v))
                fee += std::fabs(v);
        }
        f.fee = fee;
        f.account = cell(row, c.account).trimmed().toUpper();
        f.orderId = cell(row, c.orderId).trimmed();

        const QString rawSymbol = cell(row, c.symbol).trimmed();
        const QDate asOf = f.timeMs > 0 ? QDateTime::fromMSecsSinceEpoch(f.timeMs).date() : QDate();
        const NormalizedSymbol n = normalizeSymbol(rawSymbol, preset.platform, asOf);
        f.symbol = !n.contract.isEmpty() ? n.contract : !n.root.isEmpty() ? n.root : rawSymbol.toUpper();

        if (f.timeMs < 1 || f.symbol.isEmpty() || f.qty < 1 || !priceOk || !(f.price > 0) || !std::isfinite(f.price) ||
            f.side.isEmpty()) {
            ++out.bad;
            if (fractional)
                out.fractionalRows << r + 1;
            continue;
        }
        if (multiplierKnown && n.assetClass == AssetClass::Future &&
            std::fabs(contractMultiplier(f.symbol) - multiplier) > 1e-9)
            ++out.multiplierMismatches;
        const QString execId = cell(row, c.execId).trimmed();
        if (c.execId != -1 && !execId.isEmpty()) {
            f.importKey = execId;
        } else {
            const QString base = syntheticImportKey(f);
            f.importKey = syntheticImportKey(f, ++seenKeys[base]);
        }
        sides.insert(f.side);
        if (!rawSide.isEmpty() && !out.sideWords.contains(rawSide) && out.sideWords.size() <= 4)
            out.sideWords << rawSide;
        out.fills << f;
    }
    out.distinctSides = static_cast<int>(sides.size());
    return out;
}

QString syntheticImportKey(const TradeStore::ImportedFill& fill, int occurrence) {
    // One substitution pass: a field holding "%2" stays that text.
    QString text = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                       .arg(fill.account, fill.symbol, QString::number(fill.timeMs), fill.side,
                            QString::number(fill.qty), QString::number(fill.price, 'g', 12), fill.orderId);
    // The first of identical fills keeps the plain key; the second and later count themselves.
    if (occurrence > 1)
        text += QStringLiteral("|#%1").arg(occurrence);
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

void assignSyntheticKeys(QList<TradeStore::ImportedFill>* fills) {
    if (!fills)
        return;
    QHash<QString, int> seen;
    for (TradeStore::ImportedFill& f : *fills) {
        if (!f.importKey.isEmpty())
            continue;
        const QString base = syntheticImportKey(f);
        f.importKey = syntheticImportKey(f, ++seen[base]);
    }
}

FifoPreview simulateFifo(QList<TradeStore::ImportedFill> fills) {
    std::stable_sort(fills.begin(), fills.end(),
                     [](const TradeStore::ImportedFill& a, const TradeStore::ImportedFill& b) {
                         return a.timeMs < b.timeMs;
                     });
    QHash<QString, qint64> position;
    FifoPreview out;
    for (const TradeStore::ImportedFill& f : fills) {
        const qint64 q = f.side == QLatin1String("SELL") ? -qint64(f.qty) : qint64(f.qty);
        qint64& pos = position[f.account + QLatin1Char('|') + f.symbol];
        if (q == 0)
            continue;
        if (pos == 0 || (pos > 0) == (q > 0)) {
            pos += q;
            continue;
        }
        const qint64 closing = std::min(std::llabs(pos), std::llabs(q)) * (q > 0 ? 1 : -1);
        pos += closing;
        if (pos == 0)
            ++out.roundTrips;
        pos += q - closing;
    }
    for (auto it = position.cbegin(); it != position.cend(); ++it)
        if (it.value() != 0)
            ++out.neverFlat;
    return out;
}

} // namespace quorvane::journal_import
