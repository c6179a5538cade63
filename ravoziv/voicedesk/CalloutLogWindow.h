// The session's spoken call-outs as a table, newest first; a click on a row asks for the charts
// to point at that symbol and moment.
#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QWidget>

class QLabel;
class QTableView;

namespace quorvane {

class CalloutLog;

class CalloutLogModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CalloutLogModel(CalloutLog* log, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void reset();
    // Shows another log from now on (one reset).
    void setLog(CalloutLog* shown);

private:
    QString shownLine(const QString& line) const;

    CalloutLog* log;
    mutable QHash<QString, QString> shownLines;
    mutable QString shownLocale;
};

class CalloutLogWindow : public QWidget {
    Q_OBJECT
public:
    // Shows the process-wide log unless a test hands it a log of its own.
    explicit CalloutLogWindow(QWidget* parent = nullptr, CalloutLog* log = nullptr);
    void refreshChrome();
    int rowCountForTest() const;
    QString lineAtForTest(int row) const;
    QString countTextForTest() const;
    bool emptyStateShownForTest() const;
    QTableView* tableForTest() const { return table; }

signals:
    void jumpRequested(const QString& symbol, qint64 ms);

protected:
    // A language switch repaints every window: the count is written again in the new language.
    void paintEvent(QPaintEvent* event) override;

public slots:
    // The screenshot harness's fixture (a "callouts" array of objects with "time_ms", "symbol",
    // "price", "kind" and "line", oldest first): shown in this window alone, from a log of its
    // own, so the session's record never holds a line the terminal did not speak.
    void onFetched(const QByteArray& json);

private:
    void showLog(CalloutLog* log);

    CalloutLog* shownLog = nullptr;
    QMetaObject::Connection appendedConnection;
    CalloutLogModel* model = nullptr;
    QTableView* table = nullptr;
    QLabel* countLabel = nullptr;
    QLabel* emptyLabel = nullptr;
    QString countLocale; // the language the count was written in
};

} // namespace quorvane
