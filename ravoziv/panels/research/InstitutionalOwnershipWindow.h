// Who holds the linked equity by the institutional managers' quarterly 13F filings: the holder
// count and value, how many managers opened, added, cut or sold out, one row per holder in four
// views (by value, biggest movers, most concentrated, opened this quarter) and the managers not
// reporting. After every good reply it publishes the quarter's net change of institutional
// shares as a window the main window marks on its chart. Equities only.
#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>

#include "render/PerfPanel.h"
#include "selftest/FixedClock.h"

namespace quorvane {

class EngineHandle;

namespace company {
class CompanyFollow;
}

class InstitutionalOwnershipWindow : public PerfPanel {
    Q_OBJECT
public:
    // Shares, prior shares and value the reply lacks (missing, null, text) are NaN and paint as
    // the missing mark; a holder of unknown value or change sorts last in its view.
    struct Holder {
        QString managerName;
        QString managerKind;
        QString quarter;
        double shares = 0;
        double sharesPrior = 0;
        double marketValueUsd = 0;
        double portfolioPct = -1;
        double floatPct = -1;
    };
    struct Excluded {
        QString name;
        QString reason;
        QString asOf;
    };
    enum View { Holders = 0, Movers = 1, Conviction = 2, New = 3 };

    static constexpr const char* kPath = "/api/panels/institutional-holdings";

    InstitutionalOwnershipWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }
    QString symbol() const;
    const QString& statusText() const { return m_statusText; }
    const QString& errorText() const { return m_errorText; }
    bool hasData() const { return m_hasData; }
    const QList<Holder>& holders() const { return m_holders; }
    const QList<Excluded>& excluded() const { return m_excluded; }
    int view() const { return m_view; }
    bool mixedQuarters() const { return m_mixedQuarters; }
    const QString& earliestQuarter() const { return m_earliestQuarter; }
    const QString& latestQuarter() const { return m_latestQuarter; }
    const QList<QRect>& viewChipRects() const { return m_viewChipRects; }
    // The holders of the current view, in its order.
    QList<const Holder*> rowsForView() const;
    // The view a start takes from QUORVANE_OWNERSHIP_VIEW: 1 to 4 pick the four views.
    static int viewFromEnvironment();

    // The "% Chg" text of a holder with a prior filing.
    static QString percentChangeText(double shares, double sharesPrior);
    // One entry of the not-reporting strip in the trader's language: "name — reason (last book
    // period)", the name as filed.
    static QString excludedEntry(const Excluded& excluded);

signals:
    void ownershipMarkReady(const QString& symbol, qint64 startMs, qint64 endMs, double netShares);

public slots:
    void setSymbol(const QString& symbol);
    void refresh();
    void onFetched(const QByteArray& body);
    void onFetchFailed(const QString& reason);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    void emitOwnershipMark();
    void paintTable(QPainter& p, int w, int H, int top);

    EngineHandle* m_engine;
    company::CompanyFollow* m_follow;
    QString m_quarter;
    QString m_quarterPrior;
    QString m_statusText;
    OwnStamp m_lastFetch;
    QString m_errorText;
    QList<Holder> m_holders;
    QList<Excluded> m_excluded;
    // The summary's figures, none (a dash) where the reply lacks one.
    std::optional<int> m_totalHolders;
    std::optional<int> m_newPositions;
    std::optional<int> m_addedPositions;
    std::optional<int> m_reducedPositions;
    std::optional<int> m_soldOutPositions;
    double m_totalValueUsd = 0; // NaN where the reply lacks it
    int m_view = 0;
    QList<QRect> m_viewChipRects;
    QString m_earliestQuarter;
    QString m_latestQuarter;
    bool m_mixedQuarters = false;
    double m_netSharesChange = 0;
    bool m_hasNetSharesChange = false;
    bool m_hasData = false;
};

} // namespace quorvane
