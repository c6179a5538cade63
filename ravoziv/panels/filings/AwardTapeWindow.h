// One tape of large government awards (federal, defence, NASA, transport, homeland and health
// contracts, federal grants): the service's hero figure with its label and sub line, then the
// largest awards in the order sent (recipient, agency, amount). Every figure and text arrives
// formatted; the panel is the same for every tape.
#pragma once

#include <QList>
#include <QString>

#include "panels/filings/HeroTapePanel.h"

namespace quorvane {

class AwardTapeWindow : public HeroTapePanel {
    Q_OBJECT
public:
    struct Award {
        QString recipient;
        QString agency;
        QString amountText;
    };
    static constexpr int kRefreshMs = 3600000;

    AwardTapeWindow(EngineHandle* engine, const QString& endpoint, const QString& title, QWidget* parent = nullptr);

    const QList<Award>& awards() const { return m_awards; }
    const QString& heroText() const { return m_heroText; }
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
    QList<Award> m_awards;
    QString m_heroText;
    QString m_heroLabel;
    QString m_subLine;
    QString m_footer;
};

} // namespace quorvane
