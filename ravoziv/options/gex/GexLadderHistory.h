// The gamma panel's history scrub: the stored ladder of the day at the minute the trader drags
// the scrub to, asked for one at a time (the latest drag waits while one is in flight), and
// what the panel shows meanwhile.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>

#include "core/LocaleText.h"
#include "data/gamma/GexPayload.h"

class QByteArray;

namespace quorvane {

class PanelDataFetcher;

class GexLadderHistory : public QObject {
    Q_OBJECT
public:
    explicit GexLadderHistory(QObject* parent = nullptr);

    // The gamma symbol the service stores a panel's book under.
    static QString storedSymbol(const QString& symbol);
    // A reply names the panel's book when it names nothing, the panel's symbol or its gamma symbol.
    static bool sameBook(const QString& replySymbol, const QString& panelSymbol);

    // The scrub at `frac` of the window that ends `nowMs`: at the live end it leaves history,
    // else it asks for the stored ladder of `symbol` at that minute.
    void scrubTo(double frac, int64_t nowMs, const QString& symbol);
    // Back to the live ladder: what was stored and asked is forgotten, the request in flight too.
    void leave();
    // A reply, or its failure, for the panel now on `symbol`; true when it changed what the
    // panel shows.
    bool take(const QByteArray& bytes, const QString& symbol);
    bool takeFailure(const QString& error, const QString& symbol);

    bool active() const { return m_active; }
    const QList<GexStrike>& strikes() const { return m_strikes; }
    int64_t computedMs() const { return m_computedMs; }
    const LocaleText& status() const { return m_status; }
    bool inFlight() const { return m_inFlight; }
    int64_t requestedMs() const { return m_requestedMs; }
    int64_t pendingMs() const { return m_pendingMs; }

signals:
    void fetched(const QByteArray& bytes);
    void failed(const QString& error);

private:
    void fire(int64_t targetMs, const QString& symbol);
    void firePending(const QString& symbol);

    PanelDataFetcher* m_fetcher = nullptr;
    bool m_active = false;
    int64_t m_computedMs = 0;
    int64_t m_requestedMs = 0;
    int64_t m_pendingMs = 0;
    bool m_inFlight = false;
    LocaleText m_status; // composed again in the language it is painted in
    QList<GexStrike> m_strikes;
};

} // namespace quorvane
