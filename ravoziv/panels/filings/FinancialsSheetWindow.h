// One company's quarterly statements as filed with the SEC: income statement, balance sheet
// and cash flow in one dense sheet of up to eight quarters, with margins and free cash flow
// computed from the filed lines, a year-over-year column and a trend line per line. Follows
// the symbol bus; a reply is shown only under the symbol it was asked for.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "render/PerfPanel.h"
#include "selftest/FixedClock.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class SymbolBus;

namespace company {
class CompanyFetch;
}

class FinancialsSheetWindow : public PerfPanel {
    Q_OBJECT
public:
    struct Row {
        QString section; // "income", "balance", "cashflow"; others are kept and never painted
        QString label;
        QString key;
        QString unit;         // "/" held as "-": the per-share unit is "USD-shares"
        QList<double> values; // index 0 the most recent period; NaN where missing
        QList<bool> derived;
        bool computed = false;
    };

    static constexpr const char* kPath = "/api/panels/financials";

    FinancialsSheetWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    const QStringList& periods() const { return m_periods; }
    const QList<Row>& rows() const { return m_rows; }
    bool noFiler() const { return m_noFiler; }
    QString errorText() const { return m_error; }
    int64_t lastOkMs() const { return m_lastOk.wallMs; }
    // Whether a sheet of statements is what the panel shows.
    bool hasSheet() const { return !m_noFiler && !m_rows.isEmpty() && !m_periods.isEmpty(); }

    // The period columns a sheet of this width shows, and their width (the most recent quarter
    // is the rightmost column).
    struct Columns {
        int count = 0;
        int width = 0;
    };
    static Columns columnsFor(int width, int periodCount);

public slots:
    void refresh();
    void onSymbolChanged(const QString& symbol);
    void onSheet(const QByteArray& bytes);
    void onSheetFailed(const QString& message);

protected:
    void showEvent(QShowEvent* event) override;
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    company::CompanyFetch* m_fetch;
    QTimer* m_refreshTimer;
    QString m_symbol;
    QStringList m_periods;
    int m_yearAgo = -1; // the period the YoY column compares the latest with; -1 none
    QList<Row> m_rows;
    bool m_noFiler = false;
    OwnStamp m_lastOk;
    QString m_error;
};

} // namespace quorvane
