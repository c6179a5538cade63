// The desk's callsign and the trader's journal discipline: round trips, days and hours on the
// tape, holding time, how often trades carry a playbook link, a planned stop, a write-up and
// scored tags. It measures process, never profit and loss. The callsign is a per-user setting
// the trader edits by clicking its band.
#pragma once

#include "journal/gallery/CommanderMetrics.h"
#include "render/PerfPanel.h"

#include <QRect>
#include <QString>

namespace quorvane {

class CommanderProfileWindow : public PerfPanel {
    Q_OBJECT
public:
    explicit CommanderProfileWindow(QWidget* parent = nullptr);

    static constexpr char kCallsignKey[] = "commander/callsign";
    static constexpr int kMaxCallsign = 16;

    // The stored callsign, empty when unset.
    static QString callsign();
    // Upper case, letters, digits, hyphens and blanks only, blanks simplified, at most 16
    // characters; stored also when empty (which clears it). Repaints nothing by itself.
    static void setCallsign(const QString& text);
    static QString normalizeCallsign(const QString& text);

    // A share as a whole percentage; a partial share never reads 0% or 100%; "—" for no total.
    static QString fmtPct(int count, int total);
    // "59s", "1m", "1h 30m", "1d 1h"; "—" for none.
    static QString fmtHold(double avgHoldMs);

    // The metrics as given, without reading the journal (the self-test harness).
    void injectMetricsForTest(const CommanderMetrics& metrics, bool hasTrades);
    const CommanderMetrics& metrics() const { return m_metrics; }
    bool hasTrades() const { return m_hasTrades; }
    QRect callsignRect() const { return m_callsignRect; }

public slots:
    void recompute();
    // The store's signals' and the clock's way in: the whole journal is read again only when
    // the book moved (a price tick of an open trip moves nothing the profile counts).
    void recomputeIfBookMoved();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    CommanderMetrics m_metrics;
    bool m_hasTrades = false;
    bool m_computed = false;
    quint64 m_bookVersion = 0;
    QRect m_callsignRect;
};

} // namespace quorvane
