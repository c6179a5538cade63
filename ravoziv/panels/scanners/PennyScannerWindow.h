// The board of low-priced momentum stocks: six scan lists from one service payload (top
// gainers, pre-market movers, low float, most active, top losers, volume spikes) as six cards,
// amber on the values that make a name squeeze-prone or in play, and a short flash in the long
// or short colour when a name's price moved since the last fetch. A plain widget that paints
// everything on every update: its status counts seconds and its flashes animate.
#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>

namespace quorvane::dense {
struct TableSpan;
}

class QTimer;

namespace quorvane {

class EngineHandle;
class ServiceFeed;

class PennyScannerWindow : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QString symbol;
        double price = 0.0;
        double chgPct = 0.0;
        double rvol = 0.0;
        double gapPct = 0.0;
        double floatShares = 0.0;
        bool hasRvol = false;
        bool hasGap = false;
        bool hasFloat = false;
    };
    static constexpr int kListCount = 6;
    // The payload's list keys, in card order.
    static const std::array<const char*, kListCount>& listKeys();
    struct Payload {
        int64_t asOfMs = 0;
        std::array<QList<Row>, kListCount> lists;
    };

    PennyScannerWindow(EngineHandle* engine, QWidget* parent = nullptr);

    // Nothing when the body is not a JSON object.
    static std::optional<Payload> read(const QByteArray& body);
    // One element of a list; an empty symbol drops it (nothing).
    static std::optional<Row> readRow(const QJsonObject& element);
    static QList<Row> readList(const QJsonObject& root, const QString& key);
    // "as_of_ms" as milliseconds: 0 unless it is a number that fits a 64-bit integer.
    static int64_t asOfMs(const QJsonValue& value);
    // The band's status text: "LIVE · <age>s" for a live board with a recent as-of time.
    static QString statusText(const QString& status, int64_t asOfMs, int64_t nowMs);

    ServiceFeed* feed() const { return m_feed; }
    QString status() const;
    const Payload& payload() const { return m_payload; }
    bool anyRows() const;
    // What the body says when all six lists are empty (empty otherwise).
    QString emptyStateText() const;
    QTimer* flashTimer() const { return m_flashTimer; }
    // The row bands of the latest paint with their symbols, in drawing order.
    const QList<QPair<QRect, QString>>& clickTargets() const { return m_targets; }
    int64_t flashEndOf(const QString& symbol) const { return m_flashEnds.value(symbol); }
    int flashDirectionOf(const QString& symbol) const { return m_flashDirs.value(symbol); }

signals:
    void symbolActivated(const QString& symbol);

public slots:
    void refresh();
    void onFetched(const QByteArray& body);
    void onFetchFailed(const QString& error);

protected:
    void markFlashes(const QList<Row>& rows, int64_t nowMs);
    // The card is placed left to right within the panel; `side` reads the cards and their
    // columns from the right on an Arabic desk.
    void drawScan(QPainter& p, const dense::TableSpan& side, const QRect& card, const QString& title,
                  const QList<Row>& rows);
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void onFlashTick();

    EngineHandle* m_engine = nullptr;
    ServiceFeed* m_feed = nullptr;
    QTimer* m_flashTimer = nullptr;
    Payload m_payload;
    QList<QPair<QRect, QString>> m_targets;
    QHash<QString, double> m_lastPrices;
    QHash<QString, int64_t> m_flashEnds;
    QHash<QString, int> m_flashDirs;
};

} // namespace quorvane
