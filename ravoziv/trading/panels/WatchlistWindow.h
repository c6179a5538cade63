// The docked watchlist: named lists of symbols kept in the settings, one shown as a table
// with prices from three sources (quote snapshots polled every 20 s, live prints, the engine's
// newest bars), a freshness rule deciding which source may set a row's last price, and a
// status line.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>

#include "trading/panels/Freshness.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class QTimer;

namespace quorvane {

class ColumnFit;
class EngineHandle;
class FrameTimer;
class PanelDataFetcher;
class WatchlistModel;
class WatchlistSortProxy;

class WatchlistWindow : public QWidget {
    Q_OBJECT
public:
    static const QStringList& defaultSeedSymbols();

    explicit WatchlistWindow(EngineHandle* engine, QWidget* parent = nullptr);

    bool applyTick(const QString& symbol, double price);
    void applyBars(const QString& symbol);
    QStringList currentSymbols() const;
    QStringList symbolsToSubscribe() const { return m_startupList; }
    void addSymbol(const QString& text);
    void switchToList(const QString& name);
    // The list dialogs' outcomes without the dialogs (the "+" and "…" buttons ask first).
    void addList(const QString& name);
    void renameActiveList(const QString& name);
    void deleteActiveList();

    QString activeList() const { return m_activeList; }
    WatchlistModel* model() const { return m_model; }
    QTableView* table() const { return m_view; }
    ColumnFit* columnFit() const { return m_columnFit; }
    QLabel* statusLabel() const { return m_status; }
    QLineEdit* addEdit() const { return m_addEdit; }
    int tickCount() const { return m_tickCount; }
    QString quoteError() const { return m_quoteError; }

signals:
    void currentSymbolChanged(const QString& symbol);
    void symbolAdded(const QString& symbol);

public slots:
    void onRefreshClicked();
    void onAddClicked();
    void onRemoveSelected();
    void refreshQuotes();
    void onQuotes(const QByteArray& reply);
    void updateStatus();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildUi();
    void loadLists();
    QStringList seedRows(const QStringList& stored);
    void rebuildListCombo();
    void relabelListCombo();
    void saveSymbols();
    void removeRowAt(int sourceRow);
    void showContextMenu(const QPoint& pos);
    void onAddList();
    void onManageList();
    bool statusOutOfSight() const;
    bool adoptsLast(const QString& symbol, freshness::Source source, int64_t stampMs) const;
    // `nowMs` is the clock as the caller read it for this price: a print reads it once.
    void markLast(const QString& symbol, freshness::Source source, int64_t stampMs, int64_t cadenceMs, int64_t nowMs);

    EngineHandle* m_engine = nullptr;
    WatchlistModel* m_model = nullptr;
    WatchlistSortProxy* m_proxy = nullptr;
    QTableView* m_view = nullptr;
    ColumnFit* m_columnFit = nullptr;
    QLabel* m_status = nullptr;
    QLineEdit* m_addEdit = nullptr;
    QComboBox* m_listCombo = nullptr;
    QString m_activeList;
    QString m_listLocale; // the language the chooser's names were last written in
    PanelDataFetcher* m_fetcher = nullptr;
    QTimer* m_quoteTimer = nullptr;
    FrameTimer* m_statusTimer = nullptr;
    QStringList m_startupList;
    QHash<QString, freshness::Mark> m_lastMarks;
    int m_tickCount = 0;
    int64_t m_lastUpdateMs = 0;
    QString m_quoteError;
    bool m_statusDue = false; // the status line changed while out of sight
    bool m_sortOnFirstQuotes = false;
    QSet<QString> m_barSymbols;
};

} // namespace quorvane
