// The day's short-sale volume by symbol: the short share of consolidated volume as heat, the
// short and total volumes with a short-share bar, the exempt share. A row whose short share
// moved more than 0.05 points since the last reply flashes (red for a rise); a click sends the
// row's symbol out.
#pragma once

#include <QList>
#include <QString>

#include "panels/positioning/FlashingListPanel.h"

namespace quorvane {

class ShortVolumeWindow : public FlashingListPanel {
    Q_OBJECT
public:
    // A figure the reply lacks (missing, null, text) is NaN and paints as the missing mark.
    struct Row {
        QString symbol;
        double shortPct = 0;
        double exemptPct = 0;
        double shortVolume = 0;
        double totalVolume = 0;
    };
    static constexpr const char* kPath = "/api/panels/short-volume";
    static constexpr int kRefreshMs = 300000;
    static constexpr double kFlashPoints = 0.05;

    explicit ShortVolumeWindow(EngineHandle* engine, QWidget* parent = nullptr);

    const QList<Row>& rows() const { return m_rows; }
    const QString& dataDate() const { return m_date; }

    // yyyymmdd as yyyy-mm-dd, an empty date as "-", any other text unchanged.
    static QString displayDate(const QString& date);

protected:
    Keyed readDocument(const QJsonObject& root) override;
    bool hasRows() const override { return !m_rows.isEmpty(); }
    Frame frame() const override;
    void paintBody(QPainter& p, int w, int h, int top, int64_t nowMs) override;

private:
    QList<Row> m_rows;
    QString m_date;
};

} // namespace quorvane
