// Recent activist stakes (13D filings: 5 % or more with intent to influence) across the market:
// the count of new stakes, the window and total, then one row per filing (ticker, activist, new
// position or amendment, date) in the order the service sends them.
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "panels/filings/HeroTapePanel.h"

namespace quorvane {

class ActivistStakesWindow : public HeroTapePanel {
    Q_OBJECT
public:
    struct Filing {
        QString date;
        QString ticker;
        QString company; // decides only whether the row is kept
        QString activist;
        bool isNew = false;
    };
    static constexpr const char* kPath = "/api/panels/activist-stakes";
    static constexpr int kRefreshMs = 600000;

    explicit ActivistStakesWindow(EngineHandle* engine, QWidget* parent = nullptr);

    const QList<Filing>& filings() const { return m_filings; }
    // None where the reply lacks the count (missing, null, text): it paints as the missing mark.
    const std::optional<int>& newCount() const { return m_newCount; }
    const std::optional<int>& totalCount() const { return m_totalCount; }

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
    std::optional<int> m_totalCount;
};

} // namespace quorvane
