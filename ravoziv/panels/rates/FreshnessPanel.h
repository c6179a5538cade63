// The small body the swap-line, debt-mix, buyback and bank-stress panels share (and the
// filings and awards tapes, panels/filings/HeroTapePanel.h): one service
// document asked at construction and on a long timer (shown or not), a reply that is not a
// non-empty JSON object failing as "bad json" (an empty object is no answer here), the bare
// status words ("Loading…", "LIVE", "NO DATA", "STALE", "OFFLINE"), and a header that shows the
// kit's freshness while data is held. A subclass reads its document and paints below the header.
#pragma once

#include <QJsonObject>
#include <QString>

#include <cstdint>

#include "render/PerfPanel.h"
#include "selftest/FixedClock.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class FreshnessPanel : public PerfPanel {
    Q_OBJECT
public:
    EngineHandle* engine() const { return m_engine; }
    const QString& path() const { return m_path; }
    int refreshIntervalMs() const;
    const QString& statusText() const { return m_statusText; }
    const QString& lastError() const { return m_lastError; }
    int64_t lastGoodMs() const { return m_lastGood.wallMs; }
    const OwnStamp& lastGood() const { return m_lastGood; }
    bool hasData() const { return m_hasData; }

public slots:
    void refresh();
    void onFetched(const QByteArray& bytes);
    void onFetchFailed(const QString& error);

protected:
    struct Frame {
        const char* title;         // the header's title
        const char* offlineNote;   // the body before any data when the feed failed
        const char* waitingNote;   // the body before any data otherwise
        bool freshnessAlways;      // the header asks the kit's freshness even without data
        bool translateOfflineNote; // the offline note passes through tr_
    };

    FreshnessPanel(EngineHandle* engine, const QString& path, int refreshMs, QWidget* parent);

    // Reads a non-empty document; true when it gave something to show.
    virtual bool readDocument(const QJsonObject& root) = 0;
    // Fills the background, paints the header and, without data, the note; returns the first
    // content row under the header, or -1 when the note was painted and the body is done.
    int paintFrame(QPainter& p, const QRect& rect, const Frame& frame, const QColor& background);

private:
    EngineHandle* m_engine;
    QString m_path;
    PanelDataFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    QString m_statusText;
    OwnStamp m_lastGood;
    QString m_lastError;
    bool m_hasData = false;
};

} // namespace quorvane
