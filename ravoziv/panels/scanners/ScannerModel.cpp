// Cell texts, sort values and colours of the scanner table; the filter and the condition test.
#include "panels/scanners/ScannerModel.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

#include "core/Theme.h"
#include "core/Translation.h"
#include "engine_bridge/ScannerV2Workspace.h"
#include "core/numtext.h"

namespace quorvane {
namespace {

// Grey serves sector names and also a change or gap the row lacks; blue marks a rise, red a fall.
const QColor kSectorInk(0x90, 0x90, 0x9a);
const QColor kUpInk(0x3b, 0x82, 0xf6);
const QColor kDownInk(0xef, 0x44, 0x44);

// An unknown field code reads as 0, not as missing, so the operator still decides the test; only
// NaN tells passes() that the row lacks the figure.
double fieldValue(int field, const ScannerRow& row) {
    switch (field) {
    case ScanCondition::Last:
        return row.last;
    case ScanCondition::ChangePct:
        return row.changePct;
    case ScanCondition::Volume:
        return row.volume;
    case ScanCondition::GapPct:
        return row.gapPct;
    default:
        return 0;
    }
}

bool passes(const ScanCondition& c, const ScannerRow& row) {
    if (c.field == ScanCondition::GapPct && std::isnan(row.gapPct))
        return false;
    const double v = fieldValue(c.field, row);
    // A missing figure fails before the operator is looked at, so neither "at least" nor "at most"
    // can match a row on a number it does not have.
    if (std::isnan(v))
        return false;
    switch (c.op) {
    case ScanCondition::AtLeast:
        return v >= c.value;
    case ScanCondition::AtMost:
        return v <= c.value;
    case ScanCondition::AbsAtLeast:
        // Either direction counts: with a value of 3, both +3.5 and -3.5 pass and -2.9 fails.
        return std::fabs(v) >= c.value;
    default:
        return false;
    }
}

// "+1.25%" / "-0.40%"; exactly 0 counts as up; no number shows the missing mark.
QString signedPercent(double v) {
    return numtext::orMissing(v, [&] {
        return QStringLiteral("%1%2%").arg(v >= 0 ? QStringLiteral("+") : QString(), numtext::number(v, 'f', 2));
    });
}

QColor signInk(double v) { return v >= 0 ? kUpInk : kDownInk; }

} // namespace

// One test serves both the row tint in ScannerFilterProxy::data and the hit count in
// ScannerWindow::evaluateHits, so the two follow the same rule. With Chg% >= 2 and Vol >= 1000000,
// a row at 2.5% with a volume of 800000 fails on the second condition.
bool rowMatchesAll(const std::vector<ScanCondition>& conditions, const ScannerRow& row) {
    if (conditions.empty())
        return false;
    for (const ScanCondition& c : conditions)
        if (!passes(c, row))
            return false;
    return true;
}

// The largest unit is tried first, so the order of the tests matters: 2500000 is also over 1000
// but leaves as "2.5M". Anything under 1000, negatives included, gets no unit.
QString compactVolumeText(double v) {
    if (v >= 1e9)
        return QStringLiteral("%1B").arg(numtext::number(v / 1e9, 'f', 2));
    if (v >= 1e6)
        return QStringLiteral("%1M").arg(numtext::number(v / 1e6, 'f', 1));
    if (v >= 1000)
        return QStringLiteral("%1K").arg(numtext::number(v / 1000, 'f', 1));
    return numtext::number(v, 'f', 0);
}

ScannerModel::ScannerModel(QObject* parent) : QAbstractTableModel(parent) {}

// The table is replaced as a whole. The reset drops the view's selection and ends the life of
// pointers handed out by rowAt, so a caller that wants to keep the picked row must note its symbol
// beforehand.
void ScannerModel::setRows(std::vector<ScannerRow> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// Figures come from the engine's workspace; the document is read a second time only to learn which
// keys were really there. A row sent without "volume" comes back from the engine as 0, and the
// missing key turns it into NaN, so the cell shows the missing mark and no volume condition
// matches it.
void ScannerModel::setRowsFromWorkspace(const ScannerV2Workspace& workspace, const QByteArray& document) {
    constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();
    std::vector<ScannerRow> rows;
    const std::size_t n = workspace.rowCount();
    rows.reserve(n);
    // The engine keeps the document's rows in its order.
    const QJsonArray sent = QJsonDocument::fromJson(document).object().value(QLatin1String("scanner")).toArray();
    // Rows are paired by position, which holds only when the counts agree. If they differ, as with
    // the default empty document and a filled workspace, the engine's figures are taken as they
    // stand.
    const bool matched = std::size_t(sent.size()) == n;
    for (std::size_t i = 0; i < n; ++i) {
        const ScannerV2RowValues v = workspace.row(i);
        const QJsonObject o = matched ? sent.at(qsizetype(i)).toObject() : QJsonObject();
        // Only a JSON number counts as sent; a null, a text or an absent key gives NaN once the
        // rows are paired.
        const auto figure = [&](const char* key, double value) {
            return !matched || o.value(QLatin1String(key)).isDouble() ? value : kMissing;
        };
        // The document writes 0 for a row without a gap, so 0 means no gap throughout.
        rows.push_back({v.symbol, v.sector, figure("last", v.last), figure("change_abs", v.changeAbs),
                        figure("change_pct", v.changePct), figure("volume", v.volume), v.atrPct, v.rsi,
                        v.gapPct == 0 ? kMissing : v.gapPct});
    }
    setRows(std::move(rows));
}

// Takes a row of this model, so a proxy index must go through mapToSource first. The pointer holds
// until the next setRows; an index out of range gives null.
const ScannerRow* ScannerModel::rowAt(int index) const {
    if (index < 0 || index >= int(m_rows.size()))
        return nullptr;
    return &m_rows[std::size_t(index)];
}

// The table is flat: Qt asks with a valid parent for child rows, and a cell has none.
int ScannerModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int ScannerModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QString ScannerModel::shownSector(const QString& sector) {
    if (sector == QLatin1String("Vol"))
        return trSense(sector, QStringLiteral("Volatility sector"));
    // A sector the feed adds later has no row yet: shown as sent, not noted as a miss.
    return trShown(sector);
}

// The column numbers used here are shared with headerData, the proxy's lessThan and the window's
// widths and delegates, so moving a column means changing them together.
QVariant ScannerModel::data(const QModelIndex& index, int role) const {
    const ScannerRow* r = index.isValid() ? rowAt(index.row()) : nullptr;
    if (!r)
        return {};
    const int col = index.column();
    const bool gapMissing = std::isnan(r->gapPct);
    switch (role) {
    case Qt::DisplayRole:
        switch (col) {
        case 0:
            return r->symbol;
        case 1:
            return shownSector(r->sector);
        case 2:
            // Prices over 100 take two decimals and the rest four: 250.5 shows as "250.50", 3.25
            // as "3.2500". Exactly 100 still takes four.
            return numtext::orMissing(r->last, [&] { return numtext::number(r->last, 'f', r->last > 100 ? 2 : 4); });
        case 3:
            return signedPercent(r->changePct);
        case 4:
            return numtext::orMissing(r->volume, [&] { return compactVolumeText(r->volume); });
        case 5:
            return gapMissing ? QStringLiteral("\u2014") : signedPercent(r->gapPct);
        default:
            return {};
        }
    // Raw values, so the sort goes by size and not by text, where "1.5K" would come before "900".
    // Last, Chg% and Vol may be NaN here; the proxy's lessThan settles such rows before values are
    // compared.
    case kSortRole:
        switch (col) {
        case 0:
            return r->symbol;
        case 1:
            return r->sector;
        case 2:
            return r->last;
        case 3:
            return r->changePct;
        case 4:
            return r->volume;
        case 5:
            // NaN has no place in an order, so a missing gap is handed out as the lowest value
            // there is.
            return gapMissing ? -std::numeric_limits<double>::infinity() : r->gapPct;
        default:
            return {};
        }
    case Qt::ForegroundRole:
        if (col == 1)
            return kSectorInk;
        // Missing is tested before the sign: NaN >= 0 is false, so signInk would paint it as a
        // fall.
        if (col == 3)
            return std::isnan(r->changePct) ? kSectorInk : signInk(r->changePct);
        if (col == 5)
            return gapMissing ? kSectorInk : signInk(r->gapPct);
        return {};
    case Qt::FontRole:
        if (col == 0) {
            QFont f;
            // Only the weight is set; Qt's delegate fills in family and size from the view's own
            // font.
            f.setWeight(QFont::Bold);
            return f;
        }
        return {};
    case Qt::TextAlignmentRole:
        if (col == 1)
            return int(Qt::AlignCenter);
        if (col >= 2 && col <= 5)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant ScannerModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return tr_("Sym");
    case 1:
        return tr_("Sector");
    case 2:
        return tr_("Last");
    case 3:
        return tr_("Chg%");
    case 4:
        return tr_("Vol");
    case 5:
        return tr_("Gap%");
    default:
        return {};
    }
}

Qt::ItemFlags ScannerModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QVariant ScannerFilterProxy::data(const QModelIndex& index, int role) const {
    // Other roles, and rows that do not match, fall through to the base class. The match is worked
    // out from the conditions each time the view asks, so no flag is stored per row.
    if (role == Qt::BackgroundRole && !conditions.empty() && index.isValid()) {
        if (const auto* model = dynamic_cast<const ScannerModel*>(sourceModel())) {
            const ScannerRow* row = model->rowAt(mapToSource(index).row());
            if (row && rowMatchesAll(conditions, *row)) {
                // A copy, because the alpha is changed; 38 of 255 leaves the accent at about 15
                // percent.
                QColor tint = kAccent;
                tint.setAlpha(38);
                return QBrush(tint);
            }
        }
    }
    return QSortFilterProxyModel::data(index, role);
}

bool ScannerFilterProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const auto* model = dynamic_cast<const ScannerModel*>(sourceModel());
    // A figure the row lacks ("—") sorts under every figure, whichever way the column turns.
    const auto blank = [&](const QModelIndex& index) {
        // Qt hands lessThan indexes of the source model, so no mapping is needed here.
        const ScannerRow* r = model->rowAt(index.row());
        if (!r)
            return true;
        switch (index.column()) {
        case 2:
            return std::isnan(r->last);
        case 3:
            return std::isnan(r->changePct);
        case 4:
            return std::isnan(r->volume);
        case 5:
            return std::isnan(r->gapPct);
        default:
            return false;
        }
    };
    if (model) {
        const bool lBlank = blank(left);
        const bool rBlank = blank(right);
        // Two blanks count as equal, so neither is less than the other; a sort needs that to stay
        // consistent.
        if (lBlank || rBlank) {
            // The view sorts descending by asking whether right is less than left.
            if (lBlank == rBlank)
                return false;
            // Traced for a blank against 1.5: ascending, the blank is on the right and the answer
            // is true, so 1.5 comes first; descending, Qt asks with the blank on the left, gets
            // true again, and 1.5 still comes first.
            return lBlank == (sortOrder() == Qt::DescendingOrder);
        }
    }
    return QSortFilterProxyModel::lessThan(left, right);
}

bool ScannerFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    const auto* model = dynamic_cast<const ScannerModel*>(sourceModel());
    // With a source other than ScannerModel there are no figures to test, so its rows are let
    // through.
    if (!model)
        return true;
    // The change is compared by size, so with a minimum of 2 a fall of 3.1% stays and a rise of
    // 1.4% is hidden. A figure equal to its limit passes.
    const ScannerRow* row = model->rowAt(sourceRow);
    if (!row)
        return false;
    // Without a volume condition (0) no volume hides a row, not even one below zero.
    if (minimumChange > std::fabs(row->changePct) || (minimumVolume > 0 && row->volume < minimumVolume))
        return false;
    // An empty sector means no sector filter; otherwise the match is exact, upper and lower case
    // included.
    return sector.isEmpty() || row->sector == sector;
}

} // namespace quorvane
