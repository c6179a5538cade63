// Recent one-minute series of a focus market and the partners it is read against at this time
// of the New York day, filled from a 20 s batch-quote poll, a two-day history seed and live
// trades, and read on demand. Speaks nothing and emits nothing. GUI thread only.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

#include "data/AnswerPrint.h"
#include "data/TradeTick.h"
#include "market/SteadyClock.h"
#include "voice/xmarket/xmarket.h"

class QTimer;

namespace quorvane {

class PanelDataFetcher;
class TradeBus;

class CrossMarketModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxMinutes = 300;

    explicit CrossMarketModel(QObject* parent = nullptr);

    void attach(TradeBus* bus);
    void setFocus(const QString& symbol);
    void setActive(bool on);
    xmarket::CrossRead read() const;

    QString focus() const { return m_focus; }
    QStringList partners() const { return m_partners; }
    bool active() const { return m_active; }
    xmarket::MinuteSeries seriesFor(const QString& symbol) const { return m_series.value(symbol); }

    // ---- Test seams: the wall clock in ms (the bucket, the current minute) and the steady clock
    // the seeding age is measured on ----
    void setClockForTest(std::function<qint64()> nowMs) { m_clock = std::move(nowMs); }
    void setSteadyClockForTest(std::function<int64_t()> clock) { m_steady.set(std::move(clock)); }
    void onTradesForTest(const TradeTickList& trades) { onTrades(trades); }
    // History answers heard (failures too), those whose bars were walked, and those the window thread read as JSON itself
    // (a large answer comes read on the build pool).
    qint64 historyAnswers() const { return m_historyAnswers; }
    qint64 historyReads() const { return m_historyReads; }
    qint64 historyParsedHere() const { return m_historyParsedHere; }
    // Traded symbols matched against the focus and partners (each once while they stay).
    qint64 symbolsMatched() const { return m_symbolsMatched; }
    static constexpr qsizetype kMaxMatchedSymbols = 512;

public slots:
    void refreshQuotes();
    void onQuotes(const QByteArray& body);
    void onQuotesFailed(const QString& reason);
    void onHistory(const QByteArray& body);
    void onHistoryFailed(const QString& reason);

private:
    qint64 nowMs() const;
    void seedHistory();
    void pumpHistory();
    bool repickPartnersForClock();
    void noteClose(const QString& symbol, qint64 minuteStart, double price, bool fromHistory);
    void onTrades(const TradeTickList& trades);
    const QList<int>& targetsOf(const QString& symbol);

    PanelDataFetcher* m_quoteFetcher = nullptr;
    PanelDataFetcher* m_historyFetcher = nullptr;
    QTimer* m_quoteTimer = nullptr;
    QStringList m_historyQueue;
    QString m_inFlight;
    // When history was last seeded, on the steady clock.
    std::optional<int64_t> m_lastSeedMs;
    QString m_focus;
    QStringList m_partners;
    xmarket::Bucket m_bucket = xmarket::Cash;
    bool m_active = false;
    QHash<QString, xmarket::MinuteSeries> m_series;
    std::function<qint64()> m_clock;
    SteadyClockSeam m_steady;
    // Per symbol, the last history answer it was seeded from: the same answer again writes
    // nothing (history only fills minutes the series lacks, and those it lacks it dropped as the
    // oldest of a full series), so it is neither read nor walked.
    AnswerPrinter m_printOf;
    QHash<QString, AnswerPrint> m_seededFrom;
    qint64 m_historyAnswers = 0;
    qint64 m_historyReads = 0;
    qint64 m_historyParsedHere = 0;
    QHash<QString, QList<int>> m_targetsBySymbol;
    qint64 m_symbolsMatched = 0;
};

} // namespace quorvane
