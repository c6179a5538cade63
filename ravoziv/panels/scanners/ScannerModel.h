// The rule-based scanner's table: one row per scanned symbol, read from the engine's scanner
// workspace, the filter and tint proxy in front of it, and the trader's conditions.
#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QSortFilterProxyModel>
#include <QString>

#include <vector>

namespace quorvane {

class ScannerV2Workspace;

// One trader condition. The codes are stored in settings and keep their numbers.
struct ScanCondition {
    enum Field : int { Last = 0, ChangePct = 1, Volume = 2, GapPct = 3 };
    enum Op : int { AtLeast = 0, AtMost = 1, AbsAtLeast = 2 };
    int field = ChangePct;
    int op = AtLeast;
    double value = 0;
};

struct ScannerRow {
    QString symbol;
    QString sector;
    double last = 0;
    double changeAbs = 0;
    double changePct = 0;
    double volume = 0;
    double atrPct = 0;
    double rsi = 0;
    double gapPct = 0; // NaN when the row has no gap
};

// True when the row satisfies every condition; an empty list matches nothing.
bool rowMatchesAll(const std::vector<ScanCondition>& conditions, const ScannerRow& row);

// "999", "1.5K", "2.5M", "3.00B".
QString compactVolumeText(double volume);

class ScannerModel : public QAbstractTableModel {
public:
    static constexpr int kSortRole = Qt::UserRole;
    static constexpr int kColumns = 6;

    explicit ScannerModel(QObject* parent = nullptr);

    // A feed sector ("Tech", "Vol") as the trader's language names it; the rows, the sort and
    // the filter keep the feed's English. "Vol" is the volatility group, not volume.
    static QString shownSector(const QString& sector);

    void setRows(std::vector<ScannerRow> rows);
    // The rows the engine read from `document`, the scanner document it was handed: a figure
    // the document leaves out is missing (NaN), where the engine reads it as 0.
    void setRowsFromWorkspace(const ScannerV2Workspace& workspace, const QByteArray& document = {});
    const ScannerRow* rowAt(int index) const;
    const std::vector<ScannerRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<ScannerRow> m_rows;
};

// Hides rows under the minimum change or volume or outside the sector; tints the rows that
// satisfy every condition (the conditions never hide a row).
class ScannerFilterProxy : public QSortFilterProxyModel {
public:
    explicit ScannerFilterProxy(QObject* parent = nullptr) : QSortFilterProxyModel(parent) {}

    double minimumChange = 0;
    double minimumVolume = 0;
    QString sector;
    std::vector<ScanCondition> conditions;

    // Re-filters after the members above were written.
    void refilter() { invalidate(); }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    // A row without a gap ("—") sorts under every gap in either direction: a trader who turns
    // the Gap% sort round to see the largest gaps down reads them first, not the blanks.
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

} // namespace quorvane
