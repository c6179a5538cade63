// The largest settlement fails (fails to deliver) of the latest half-month period: per symbol
// the shares failed, their dollar value, how many days it has been failing and the last fail
// date, with the fail pile's profile under the list. A row whose fails moved by more than half
// a share flashes (red for a rise); a click sends the row's symbol out.
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "panels/positioning/FlashingListPanel.h"

namespace quorvane {

class FtdWindow : public FlashingListPanel {
    Q_OBJECT
public:
    // A figure the reply lacks (missing, null, text) is NaN, a day count none: each paints as
    // the missing mark.
    struct Row {
        QString symbol;
        QString lastDate;
        double fails = 0;
        double dollarFails = 0;
        std::optional<int> days;
    };
    static constexpr const char* kPath = "/api/panels/ftd";
    static constexpr int kRefreshMs = 1800000;
    static constexpr double kFlashShares = 0.5;

    explicit FtdWindow(EngineHandle* engine, QWidget* parent = nullptr);

    const QList<Row>& rows() const { return m_rows; }
    const QString& period() const { return m_period; }

    // "202501 a" as "Jan '25 H1"; an empty period "-"; anything else unchanged.
    static QString fmtPeriod(const QString& period);
    // yyyymmdd as mm/dd; anything else unchanged.
    static QString displayDate(const QString& date);

protected:
    Keyed readDocument(const QJsonObject& root) override;
    bool hasRows() const override { return !m_rows.isEmpty(); }
    Frame frame() const override;
    void paintBody(QPainter& p, int w, int h, int top, int64_t nowMs) override;

private:
    QList<Row> m_rows;
    QString m_period;
};

} // namespace quorvane
