// The market's movers before and around the open, tagged as a 52-week high or low, a gapper up
// or down, an unusual-volume name, a gainer or a loser, sorted by the size of the gap, with a
// filter of five views. A row click makes its symbol the application's current symbol.
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "panels/scanners/FeedPanel.h"

class QComboBox;

namespace quorvane {

class SymbolBus;

class PreMarketScannerWindow : public FeedPanel {
    Q_OBJECT
public:
    struct Mover {
        QString symbol;
        // NaN where the service sent no number (a name with no pre-market trade yet): drawn as "—".
        double lastPrice = 0.0;
        double change = 0.0; // a fraction: 0.0325 is +3.25 %
        double gap = 0.0;    // a fraction
        double volume = 0.0;
        double rvol = 0.0;
        bool hit52wHigh = false;
        bool hit52wLow = false;
        bool unusual = false;
        QString tag; // empty when neither a flag, the gap, the volume nor the change says one
    };
    enum Filter { AllMovers = 0, GappersUp, GappersDown, UnusualVolume, Highs52w };

    explicit PreMarketScannerWindow(SymbolBus* bus = nullptr, QWidget* parent = nullptr);

    // The movers of a reply, tagged and sorted by the size of their gap.
    static std::optional<QList<Mover>> read(const QByteArray& body);
    static QString tagFor(const Mover& m);
    static bool passes(const Mover& m, int filter);

    const QList<Mover>& rows() const { return m_rows; }
    int rowCount() const override { return int(m_rows.size()); }
    QString emptyStateText() const override;
    QComboBox* filterBox() const { return m_filter; }
    // The indices of the last paint's shown rows, and how many of them were painted.
    const QList<int>& shownRows() const { return m_shown; }
    int paintedRows() const { return m_painted; }
    int rowsTop() const { return m_rowsTop; }
    int rowHeight() const { return m_rowHeight; }

public slots:
    void onFilterChanged();

protected:
    bool adoptReply(const QByteArray& body, bool* live) override;
    void paintFeed(QPainter& p, const QRect& rect) override;
    void mousePressEvent(QMouseEvent* event) override;
    void rowPicked(const QString& symbol) override;

private:
    SymbolBus* m_bus = nullptr;
    QComboBox* m_filter = nullptr;
    QList<Mover> m_rows;
    QList<int> m_shown;
    int m_painted = 0;
    int m_rowsTop = 0;
    int m_rowHeight = 0;
};

} // namespace quorvane
