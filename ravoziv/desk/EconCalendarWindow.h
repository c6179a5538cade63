// The economic calendar: upcoming US releases from the service, filtered by a day window (Today,
// Week, All; yesterday always included) and by importance, in the display clock. The model is
// the program's list of economic events for the charts' marks.
#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QTimer;

namespace quorvane {

class PanelDataFetcher;
class SymbolBus;

struct EconomicEvent {
    QDateTime time; // the release instant
    QString country;
    QString name;
    int importance = 2; // 1 low, 2 medium, 3 high
    QStringList symbols;
    QString note;
};

// The feed's events in reply order; nothing when the body is not a JSON object. Release times of
// day follow the name (FOMC and the Beige Book at 14:00, industrial production 09:15, surveys,
// home sales, ISM and job openings 10:00, everything else 08:30, New York time).
std::optional<std::vector<EconomicEvent>> parseEconCalendar(const QByteArray& body);

class EconCalendarModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Column 0 sorts by the release's instant under this role, not by its text.
    static constexpr int kSortRole = Qt::UserRole;

    explicit EconCalendarModel(QObject* parent = nullptr);

    void setEvents(std::vector<EconomicEvent> events);
    const EconomicEvent* eventAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<EconomicEvent> m_events;
};

class EconCalendarWindow : public QWidget {
    Q_OBJECT
public:
    explicit EconCalendarWindow(SymbolBus* bus, QWidget* parent = nullptr);

    EconCalendarModel* model() const { return m_model; }
    QTableView* view() const { return m_view; }
    QLabel* overlay() const { return m_overlay; }
    QPushButton* button(int index) const { return m_buttons[index]; }
    PanelDataFetcher* fetcher() const { return m_fetcher; }

    void rebuildFilter();
    // Widens each column to the widest text it shows now, its head included.
    void fitColumns();

public slots:
    void onTimeFilterChanged();
    void onImportanceFilterChanged();
    void onRowDoubleClicked(const QModelIndex& index);
    void refresh();
    void onFetched(const QByteArray& body);
    void onFetchFailed(const QString& error);

private:
    enum class FetchState { Fetching, Failed, Answered };

    EconCalendarModel* m_model = nullptr;
    PanelDataFetcher* m_fetcher = nullptr;
    QTimer* m_timer = nullptr;
    QSortFilterProxyModel* m_proxy = nullptr;
    QTableView* m_view = nullptr;
    QLabel* m_overlay = nullptr;
    QPushButton* m_buttons[6] = {};
    SymbolBus* m_bus = nullptr;
    int m_windowDays = 7;
    int m_minImportance = 1;
    FetchState m_state = FetchState::Fetching;
    QString m_error;
};

} // namespace quorvane
