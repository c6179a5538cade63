// The body the filings tapes, the awards tapes and the activist stakes share, on the freshness
// panels' fetch and words (one document asked at construction and on a long timer, shown or
// not; a reply that is not a non-empty JSON object fails as "bad json" and keeps what is shown;
// "Loading…", "LIVE", "NO DATA", "STALE", "OFFLINE"): one layout of a hero figure with its
// label and a sub line under the header, a banner, one row per entry and a footer. A subclass
// reads its document and paints its rows, hero and footer into that layout.
#pragma once

#include <QColor>
#include <QSize>
#include <QString>

#include "panels/rates/FreshnessPanel.h"

namespace quorvane::dense {
struct TableSpan;
}

namespace quorvane {

class HeroTapePanel : public FreshnessPanel {
    Q_OBJECT
public:
    static constexpr int kRowsTop = 96;
    static constexpr int kRowPitch = 17;

    const QString& title() const { return m_title; }

protected:
    struct Hero {
        QString figure;
        QColor figureColour;
        QString label;
        int labelWidth = -1; // the label's box from its start; -1 runs it to the right margin
        QString sub;
    };

    HeroTapePanel(EngineHandle* engine, const QString& endpoint, const QString& title, int refreshMs,
                  const QSize& minimum, QWidget* parent);

    // The body while nothing is shown; offline: the status is "OFFLINE".
    virtual QString emptyNote(bool offline) const = 0;
    virtual Hero hero() const = 0;
    virtual QString bannerText() const = 0;
    virtual int rowCount() const = 0;
    // One entry in its 17-pixel row, its zebra already painted: its cells placed left to right
    // over the panel's width (`side.width`) through `side`, which reads them from the right on
    // an Arabic desk.
    virtual void paintRow(QPainter& p, const dense::TableSpan& side, int index, int top) const = 0;
    virtual void paintFooter(QPainter& p, const QRect& rect) const = 0;

    // A text the service sends whole (a hero label, a sub line, a footer) in the trader's
    // language, part by part; one of which no part has a row goes through tr_ as it stands, so
    // a run that records misses names it.
    static QString serviceText(const QString& sent);

    // The filing row of the filings and activist tapes: ticker, text, NEW or AMD, the date's tail.
    static void paintFilingRow(QPainter& p, const dense::TableSpan& side, int top, const QString& ticker,
                               const QString& text, bool isNew, const QString& date);

    void paintContent(QPainter& p, const QRect& rect) override;

private:
    QString m_title;
};

} // namespace quorvane
