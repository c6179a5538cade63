// How a listed company returns capital: dividends per share and buyback spending per fiscal
// quarter, with the trailing-twelve-month totals in the header, each quarter's bar placed in the
// range of the shown quarters and coloured by whether it grew on the next row. After every good
// reply the buyback periods go to the main window, which marks them on its chart. Equities only.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>

#include "render/PerfPanel.h"
#include "selftest/FixedClock.h"

class QTimer;

namespace quorvane {

class EngineHandle;

namespace company {
class CompanyFollow;
}

class CapitalReturnsWindow : public PerfPanel {
    Q_OBJECT
public:
    struct Pt {
        QString period;
        QString start;
        QString end;
        double val = 0;
    };

    static constexpr const char* kPath = "/api/panels/capital-returns";

    CapitalReturnsWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }
    // Called by the link group's relay (and by the screenshot switch by name).
    Q_INVOKABLE void setSymbol(const QString& symbol);
    QString symbol() const;
    const QString& statusText() const { return m_statusText; }
    const QString& errorText() const { return m_errorText; }
    bool hasData() const { return m_hasData; }
    bool notFound() const { return m_notFound; }
    const QList<Pt>& dividends() const { return m_dividends; }
    const QList<Pt>& buybacks() const { return m_buybacks; }
    // The buyback periods as (start, end) at 00:00 UTC, those with a positive amount and an
    // end after the start.
    QList<QPair<qint64, qint64>> buybackRanges() const;

signals:
    void buybackMarksReady(const QString& symbol, const QList<QPair<qint64, qint64>>& ranges);

public slots:
    void refresh();
    void onFetched(const QByteArray& body);
    void onFetchFailed(const QString& reason);

protected:
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    void emitBuybackMarks();
    void paintSection(QPainter& p, int x, int y, int cw, int h, const QString& title, const QList<Pt>& series,
                      bool dollars);

    EngineHandle* m_engine;
    company::CompanyFollow* m_follow;
    QTimer* m_repaintTimer;
    OwnStamp m_lastFetch;
    QList<Pt> m_dividends;
    QList<Pt> m_buybacks;
    double m_ttmDividend = 0;
    bool m_hasTtmDividend = false;
    double m_ttmBuyback = 0;
    bool m_hasTtmBuyback = false;
    bool m_hasData = false;
    bool m_notFound = false;
    QString m_statusText = QStringLiteral("Select a symbol");
    // The last failure while data showed; a good reply clears it.
    QString m_errorText;
};

} // namespace quorvane
