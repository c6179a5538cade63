// Several filings tapes merged into one sheet: each tape is asked on its own and keeps its own
// rows, and the sheet shows every tape's rows together, newest first, or one group of tapes at
// a time (a view, picked by chip or number key). The header says how many tapes answered, a
// counts line gives each tape's count ("-" for one that never answered), and a tape that drops
// keeps its last rows and counts as down.
#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

#include "panels/CatalogEntries.h"
#include "panels/filings/FilingRows.h"
#include "render/PerfPanel.h"
#include "selftest/FixedClock.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class EdgarSheetWindow : public PerfPanel {
    Q_OBJECT
public:
    struct Row : filings::FilingRow {
        int source = 0; // index of the tape it came from
    };
    struct SourceState {
        bool answered = false; // set by the first good reply, never cleared
        bool failed = false;   // set by a failure or an unreadable reply, cleared by a good one
        OwnStamp fetchedAt;
        std::optional<int> totalCount; // none where the tape sent a count that is no count
        QList<Row> rows; // the last good reply's, kept through failures
    };
    static constexpr int kRefreshMs = 600000;
    static constexpr int kRowPitch = 17;

    EdgarSheetWindow(EngineHandle* engine, const QString& title, const QList<EdgarSheetSource>& sources,
                     const QStringList& views, const QString& legend, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }
    const QString& title() const { return m_title; }
    const QList<EdgarSheetSource>& sources() const { return m_sources; }
    const QStringList& views() const { return m_views; }
    const QList<SourceState>& sourceStates() const { return m_states; }
    // The rows of the current view in display order.
    const QList<Row>& mergedRows() const { return m_merged; }
    int view() const { return m_view; }
    // The chips of the last paint, in chip order.
    const QList<QRect>& chipRects() const { return m_chips; }

    QString countsLine() const;
    QString statusForTest() const;
    QStringList rowsForTest() const;

    // Every tape's rows in source order merged newest first by date text (a stable sort, so
    // one date keeps source order and each tape's own order); v > 0 keeps view group v - 1.
    static QList<Row> merge(const QList<EdgarSheetSource>& sources, const QList<SourceState>& states, int view);

public slots:
    void refresh();
    void onSourceFetched(int index, const QByteArray& body);
    void onSourceFailed(int index, const QString& error);
    void setView(int view);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    int clampedView(int view) const;
    // Makes the view current and rebuilds when it changed.
    void selectView(int view);
    void rebuild();
    int upCount() const;
    bool anyAnswered() const;

    EngineHandle* m_engine;
    QString m_title;
    QList<EdgarSheetSource> m_sources;
    QStringList m_views;
    QString m_legend;
    QList<PanelDataFetcher*> m_fetchers;
    QList<SourceState> m_states;
    QTimer* m_refreshTimer;
    QList<Row> m_merged;
    int m_view = 0;
    QList<QRect> m_chips;
};

} // namespace quorvane
