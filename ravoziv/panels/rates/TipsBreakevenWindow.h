// The Treasury nominal and real (inflation-protected) curves tenor by tenor, with the breakeven
// inflation between them and its change in basis points; the header carries the 10-year
// breakeven and real yield. A tenor's row flashes blue or red for 400 ms when its breakeven
// changes between replies. Asks every 15 minutes, shown or not.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>

#include "panels/kit/FlashTable.h"
#include "selftest/FixedClock.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class TipsBreakevenWindow : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QString tenor;
        double nominal = 0;
        double real = 0;
        double breakeven = 0;
        double changeBps = 0;
        // False when the reply sent no "change_bps" number: the change stays 0 and the cell shows
        // the missing mark, not a measured "0".
        bool hasChange = false;
    };
    static constexpr int64_t kFlashMs = 400;
    static constexpr const char* kPath = "/api/panels/tips-breakeven";

    TipsBreakevenWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }

    const QList<Row>& rows() const { return m_rows; }
    bool heroValid() const { return m_heroValid; }
    const QString& statusText() const { return m_statusText; }
    const FlashTable<QString>& flashes() const { return m_flashes; }

public slots:
    void refresh();
    void onFetched(const QByteArray& bytes);
    void onFetchFailed(const QString& error);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EngineHandle* m_engine;
    PanelDataFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    FlashTable<QString> m_flashes;
    QList<Row> m_rows;
    double m_heroBreakeven = 0;
    double m_heroReal = 0;
    bool m_heroValid = false;
    QString m_asOf;
    QString m_statusText;
    OwnStamp m_lastFetch;
    QString m_errorText;
};

} // namespace quorvane
