// The macro sheet: a read-only table of economic series, one row each, with the latest print,
// its change against the prior print, the 1-, 3- and 6-month and one-year changes, the trailing
// range and the vintage with an overdue flag. Built either from a list of series, each row read
// from its own one-series document one after another, or from one bulk document holding every
// row. Fetches only while shown (on every show, every six hours, and once 90 s after a pass
// with failures). A click on a row that names a panel asks for that panel.
#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

#include "render/PerfPanel.h"

class QJsonObject;
class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;
class ShotWork;

class MacroSheetWindow : public PerfPanel {
    Q_OBJECT
public:
    struct SeriesDef {
        QString group;
        QString label;
        QString path;
        QString panelKey;
        // The sense of a group word that means something else elsewhere ("STOCKS" on the oil
        // desk are inventories, not equities); empty when the word is plain.
        QString groupSense = {};
    };
    struct Row {
        QString group;
        QString groupSense;
        QString label;
        QString path;
        QString panelKey;
        bool hasData = false;
        QString error;
        double value = 0;
        QString prefix;
        QString suffix;
        int decimals = 1;
        std::optional<double> mom;
        std::optional<double> yoyPct;
        std::optional<double> avg;
        double rangeLo = 0;
        double rangeHi = 0;
        bool rangeValid = false;
        QList<double> spark;
        QStringList sparkDates;
        // Each spark date as a Julian day (-1 when it reads no date), worked out once per reply:
        // the change columns look dates up several times each paint.
        QList<qint64> sparkDays;
        QString sub;
        QString asOf;
        int cadence = 0;
        int ageDays = -1;
        bool overdue = false;
    };
    // An N-month change: percent, or percentage points when the row's unit is "%".
    struct Change {
        double value = 0;
        bool points = false;
    };

    static constexpr int kRefreshMs = 21600000;
    static constexpr int kRetryMs = 90000;
    static constexpr int kRowTimeoutMs = 12000;
    static constexpr int kBulkTimeoutMs = 25000;

    // A sheet of series, each read from its own path.
    MacroSheetWindow(EngineHandle* engine, const QString& title, const QString& sourceLabel, QList<SeriesDef> series,
                     QWidget* parent = nullptr);
    // A sheet read from one document whose "rows" hold every row.
    MacroSheetWindow(EngineHandle* engine, const QString& title, const QString& sourceLabel,
                     const QString& bulkEndpoint, QWidget* parent = nullptr);

    // The oil and energy desk (11 rows, four sections) and the EUR cross board (12 rows).
    static QList<SeriesDef> oilDesk();
    static QList<SeriesDef> fxCrossBoard();

    // The change over `months` calendar months against the print nearest that date; none when
    // the history is too short, too sparse for that horizon or undated, or the sign crossed.
    static std::optional<Change> changeOver(const Row& row, int months);
    // The prefix and the value with the row's decimals in US grouping ("$1,234.50"); no unit.
    QString fmtValue(const Row& row, double value) const;

    EngineHandle* engine() const { return m_engine; }
    const QString& title() const { return m_title; }
    const QString& sourceLabel() const { return m_sourceLabel; }
    const QString& bulkEndpoint() const { return m_bulkEndpoint; }
    bool isBulk() const { return !m_bulkEndpoint.isEmpty(); }
    const QList<Row>& rows() const { return m_rows; }
    int cursor() const { return m_cursor; }
    int failedCount() const { return m_failedCount; }
    int64_t fetchedAtMs() const { return m_fetchedAtMs; }
    const QString& commonRangeLabel() const { return m_commonRangeLabel; }
    const QString& commonAvgLabel() const { return m_commonAvgLabel; }
    const QList<QRect>& rowRects() const { return m_rowRects; }
    int hoverRow() const { return m_hoverRow; }
    const QTimer* retryTimer() const { return m_retryTimer; }
    const QTimer* refreshTimer() const { return m_refreshTimer; }
    // The header's status text and the painted row count of the last paint.
    const QString& statusText() const { return m_statusText; }
    int paintedCount() const { return m_paintedCount; }

signals:
    void seriesActivated(const QString& panelKey);

public slots:
    void refresh();
    void onFetched(const QByteArray& bytes);
    void onFetchFailed(const QString& error);

protected:
    void paintContent(QPainter& p, const QRect& rect) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fetchNext();
    bool parseRow(const QJsonObject& object, Row& row);
    void onBulkPayload(const QJsonObject& object);
    void noteSharedLabel(const std::optional<QString>& text, QString& common, bool& mixed);
    int rowAt(const QPoint& point) const;
    // The texts of a row's cells, which change only with the rows (or the language): worked out
    // once for all the paints between.
    struct RowTexts {
        QString value;
        QString prior;
        QString year;
        QString pctPrior;
        double pct = 0;
        std::optional<Change> change[3];
        QString changeText[3];
        QString low;
        QString high;
        QString vsAvg;
        QString asOf;
    };
    void ensureRowTexts();
    void finishShotPass();

    EngineHandle* m_engine;
    PanelDataFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    QTimer* m_retryTimer;
    QString m_title;
    QString m_sourceLabel;
    QString m_bulkEndpoint;
    QString m_commonRangeLabel;
    QString m_commonAvgLabel;
    bool m_rangeLabelMixed = false;
    bool m_avgLabelMixed = false;
    QList<Row> m_rows;
    int m_cursor = 0;
    int64_t m_fetchedAtMs = 0;
    int m_failedCount = 0;
    QList<QRect> m_rowRects;
    int m_hoverRow = -1;
    // A bulk sheet with no rows yet: whether its latest answer was a failure.
    bool m_bulkFailed = false;
    QString m_statusText;
    int m_paintedCount = 0;
    QList<RowTexts> m_rowTexts;
    int64_t m_rowsGeneration = 0;
    int64_t m_textsGeneration = -1;
    QString m_textsLocale;
    ShotWork* m_shotPass = nullptr;
};

} // namespace quorvane
