// How the risk-factors section of a company's two latest annual reports changed: paragraphs
// added, dropped, reworded and unchanged, then the opening sentence of every added and every
// dropped paragraph. The comparison is the service's. Equities only.
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "render/PerfPanel.h"

namespace quorvane {

class EngineHandle;

namespace company {
class CompanyFollow;
}

class FilingDiffWindow : public PerfPanel {
    Q_OBJECT
public:
    enum class Kind { Added = 0, Removed = 1 };
    struct Row {
        Kind kind = Kind::Added;
        QString lede;
    };

    static constexpr const char* kPath = "/api/panels/filing-diff";
    static constexpr int kMaxLines = 41;

    FilingDiffWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }
    QString symbol() const;
    const QString& statusText() const { return m_statusText; }
    bool hasData() const { return m_hasData; }
    const QList<Row>& rows() const { return m_rows; }
    const QString& reason() const { return m_reason; }
    // The paragraphs rewritten or edited; none when the reply lacks either count.
    std::optional<int> reworded() const {
        if (!m_rewrittenParagraphs || !m_editedParagraphs)
            return std::nullopt;
        return *m_rewrittenParagraphs + *m_editedParagraphs;
    }
    // The list's lines in a panel of this height below the list top: at most 41.
    static int lineCapacity(int height, int listTop);

public slots:
    void setSymbol(const QString& symbol);
    void refresh();
    void onFetched(const QByteArray& body);
    void onFetchFailed(const QString& reason);

protected:
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    EngineHandle* m_engine;
    company::CompanyFollow* m_follow;
    QString m_statusText = QStringLiteral("No symbol");
    QString m_reason;
    QString m_priorPeriod, m_currentPeriod;
    // None (a dash) where the reply lacks the count.
    std::optional<int> m_addedParagraphs, m_removedParagraphs, m_rewrittenParagraphs, m_editedParagraphs,
        m_unchangedParagraphs;
    std::optional<int> m_churnPct;
    bool m_suspectHighChurn = false;
    QList<Row> m_rows;
    bool m_hasData = false;
};

} // namespace quorvane
