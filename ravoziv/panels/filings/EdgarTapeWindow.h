// One filings tape of the service (going-private deals, late filers, buybacks, restatements and
// the rest of the catalog's tapes): the count of new filings with the tape's own label and sub
// line, then one row per filing (ticker, detail, new or amendment, date), newest as sent. The
// service decides what a tape holds and says; the panel is the same for every tape.
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "panels/filings/FilingRows.h"
#include "panels/filings/HeroTapePanel.h"

namespace quorvane {

class EdgarTapeWindow : public HeroTapePanel {
    Q_OBJECT
public:
    using Filing = filings::FilingRow;
    static constexpr int kRefreshMs = 600000;

    // The title is the tape's heading, translated through its catalog title.
    EdgarTapeWindow(EngineHandle* engine, const QString& endpoint, const QString& title, QWidget* parent = nullptr);

    const QList<Filing>& filings() const { return m_filings; }
    // None where the reply lacks the count (missing, null, text): it paints as the missing mark.
    const std::optional<int>& newCount() const { return m_newCount; }
    const QString& heroLabel() const { return m_heroLabel; }
    const QString& subLine() const { return m_subLine; }
    const QString& footer() const { return m_footer; }

protected:
    bool readDocument(const QJsonObject& root) override;
    QString emptyNote(bool offline) const override;
    Hero hero() const override;
    QString bannerText() const override;
    int rowCount() const override;
    void paintRow(QPainter& p, const dense::TableSpan& side, int index, int top) const override;
    void paintFooter(QPainter& p, const QRect& rect) const override;

private:
    QList<Filing> m_filings;
    std::optional<int> m_newCount;
    QString m_heroLabel;
    QString m_subLine;
    QString m_footer;
};

} // namespace quorvane
