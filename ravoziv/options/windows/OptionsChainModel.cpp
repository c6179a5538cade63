// The chain table's columns, formats and colours; see OptionsChainModel.h.
#include "options/windows/OptionsChainModel.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "render/dense.h"

#include <QBrush>
#include <QColor>

namespace quorvane {
namespace {

// Presents the engine's chain rows as a flat Qt table without copying them: data() reads the row
// straight from the workspace the model owns. Header, format and side of a column come from
// kChainColumns and its field from chainRawValue, so both must keep the same column order. Display
// text is first checked for missing values and then formatted, while the custom roles hand out
// plain numbers. Rows and the cached at-the-money row change together in setWorkspace, inside one
// model reset.
enum class ChainCellFormat { Count, Price, Iv, Greek3, Greek4 };

// The side picks the text colour and decides which half of the row, call or put, is tested for
// being empty. Headers with translated off are symbols shown as they stand.
struct ChainColumn {
    const char* header;
    bool translated;
    ChainCellFormat format;
    int side; // -1 call, 0 strike, +1 put
};

// Left to right; the put side mirrors the call side around the strike.
constexpr ChainColumn kChainColumns[OptionsChainModel::kColumns] = {
    {"Volm", true, ChainCellFormat::Count, -1},     {"OI", true, ChainCellFormat::Count, -1},
    {"Bid", true, ChainCellFormat::Price, -1},      {"Ask", true, ChainCellFormat::Price, -1},
    {"IV", true, ChainCellFormat::Iv, -1},          {"\u0394", false, ChainCellFormat::Greek3, -1},
    {"\u0393", false, ChainCellFormat::Greek4, -1}, {"\u0398", false, ChainCellFormat::Greek3, -1},
    {"V", false, ChainCellFormat::Greek3, -1},      {"Strike", true, ChainCellFormat::Price, 0},
    {"V", false, ChainCellFormat::Greek3, 1},       {"\u0398", false, ChainCellFormat::Greek3, 1},
    {"\u0393", false, ChainCellFormat::Greek4, 1},  {"\u0394", false, ChainCellFormat::Greek3, 1},
    {"IV", true, ChainCellFormat::Iv, 1},           {"Ask", true, ChainCellFormat::Price, 1},
    {"Bid", true, ChainCellFormat::Price, 1},       {"OI", true, ChainCellFormat::Count, 1},
    {"Volm", true, ChainCellFormat::Count, 1},
};

// The case numbers are positions in kChainColumns, so a moved column has to move in both. Past the
// strike at 9 the order is mirrored: column 5 is the call delta and column 18 - 5 = 13 the put
// delta.
QVariant chainRawValue(const QuorvaneOptionsChainV2Row& r, int column) {
    switch (column) {
    case 0: return QVariant::fromValue<quint32>(r.call_volume);
    case 1: return QVariant::fromValue<quint32>(r.call_oi);
    case 2: return r.call_bid;
    case 3: return r.call_ask;
    case 4: return r.call_iv;
    case 5: return r.call_delta;
    case 6: return r.call_gamma;
    case 7: return r.call_theta;
    case 8: return r.call_vega;
    case 9: return r.strike;
    case 10: return r.put_vega;
    case 11: return r.put_theta;
    case 12: return r.put_gamma;
    case 13: return r.put_delta;
    case 14: return r.put_iv;
    case 15: return r.put_ask;
    case 16: return r.put_bid;
    case 17: return QVariant::fromValue<quint32>(r.put_oi);
    case 18: return QVariant::fromValue<quint32>(r.put_volume);
    default: return {};
    }
}

// Volatility only gets a percent sign and is not multiplied by 100, so the row must hold it in
// percent: 23.46 shows as 23.5%.
QString chainDisplay(const QVariant& raw, ChainCellFormat format) {
    switch (format) {
    case ChainCellFormat::Count: return dense::fmtCompactCount(raw.toDouble());
    case ChainCellFormat::Price:
        return numtext::number(raw.toDouble(), 'f', 2);
    case ChainCellFormat::Iv:
        return numtext::number(raw.toDouble(), 'f', 1) + QLatin1Char('%');
    case ChainCellFormat::Greek3:
        return numtext::number(raw.toDouble(), 'f', 3);
    case ChainCellFormat::Greek4:
        return numtext::number(raw.toDouble(), 'f', 4);
    }
    return {};
}

} // namespace

OptionsChainModel::OptionsChainModel(QObject* parent) : QAbstractTableModel(parent) {}

OptionsChainModel::~OptionsChainModel() = default;

void OptionsChainModel::setWorkspace(std::unique_ptr<OptionsChainV2Workspace> workspace) {
    // The reset has to enclose the swap: the old rows are freed by the assignment, and views must
    // drop their indexes to them.
    beginResetModel();
    m_workspace = std::move(workspace);
    // -1 equals no row number, so without a workspace no row gets the band.
    m_atmRow = m_workspace ? m_workspace->atmRowIndex() : -1;
    endResetModel();
}

int OptionsChainModel::rowCount(const QModelIndex& parent) const {
    // A valid parent asks for children of a cell, and a flat table has none.
    if (parent.isValid() || !m_workspace || !m_workspace->get())
        return 0;
    return int(m_workspace->get()->row_count);
}

int OptionsChainModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant OptionsChainModel::data(const QModelIndex& index, int role) const {
    // rowCount() is 0 without a workspace, so this test also guards the dereference that follows.
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount() || index.column() < 0 ||
        index.column() >= kColumns)
        return {};
    const QuorvaneOptionsChainV2Row& r = m_workspace->get()->rows[index.row()];
    const ChainColumn& col = kChainColumns[index.column()];
    switch (role) {
    // The volatility test is written as not greater than zero, so that NaN counts as missing too.
    // A greek is judged together with the volatility of its own side. The strike has side 0 and a
    // price format, so none of these tests applies to it.
    case Qt::DisplayRole:
        // A side the strike is not listed with, and a volatility the chain does not give, are
        // missing: 0.00 and 0.0 % would read as a contract quoted at nothing.
        if ((col.side < 0 && callSideEmpty(r)) || (col.side > 0 && putSideEmpty(r)) ||
            (col.format == ChainCellFormat::Iv && !(chainRawValue(r, index.column()).toDouble() > 0)) ||
            ((col.format == ChainCellFormat::Greek3 || col.format == ChainCellFormat::Greek4) &&
             !chainGreekGiven(chainRawValue(r, index.column()).toDouble(), col.side < 0 ? r.call_iv : r.put_iv)))
            return numtext::missing();
        return chainDisplay(chainRawValue(r, index.column()), col.format);
    case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    case Qt::BackgroundRole:
        if (index.row() == m_atmRow)
            return QBrush(QColor(46, 40, 22));
        return {};
    case Qt::ForegroundRole: return QBrush(col.side == 0 ? kTextPrimary : col.side < 0 ? kLong : kShort);
    // Skips the missing-value tests above, so a cell displayed as missing still yields its stored
    // number here.
    case RawValueRole: return chainRawValue(r, index.column());
    // Signed: with the at-the-money row at 10, row 12 gives 2 and row 7 gives -3. Without such a
    // row the answer is 0 everywhere, so a caller must ask atmRow() to tell the two apart.
    case AtmDistanceRole: return m_atmRow >= 0 ? index.row() - m_atmRow : 0;
    default: return {};
    }
}

QVariant OptionsChainModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumns)
        return {};
    const ChainColumn& col = kChainColumns[section];
    return col.translated ? tr_(col.header) : QString::fromUtf8(col.header);
}

Qt::ItemFlags OptionsChainModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

} // namespace quorvane
