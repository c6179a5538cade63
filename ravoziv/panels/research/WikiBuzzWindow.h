// The daily Wikipedia page views of the company behind the linked symbol as a passive
// attention signal: the latest day, the median baseline, their ratio and the trend against the
// baseline. Equities only.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>

#include "render/PerfPanel.h"
#include "selftest/FixedClock.h"

namespace quorvane {

class EngineHandle;

namespace company {
class CompanyFollow;
}

class WikiBuzzWindow : public PerfPanel {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/api/panels/wiki-buzz";

    WikiBuzzWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }
    // Called by the link group's relay (and by the screenshot switch by name).
    Q_INVOKABLE void setSymbol(const QString& symbol);
    QString symbol() const;
    const QString& status() const { return m_status; }
    const QString& lastError() const { return m_lastError; }
    bool live() const { return m_live; }
    const QList<double>& series() const { return m_series; }
    double ratio() const { return m_ratio; }
    // The ratio's header colour and the line's colour.
    static QColor ratioColour(double ratio);
    static QColor lineColour(double ratio);

public slots:
    void refresh();
    void onFetched(const QByteArray& body);
    void onFetchFailed(const QString& reason);

protected:
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    EngineHandle* m_engine;
    company::CompanyFollow* m_follow;
    QString m_article;
    double m_latest = 0;
    double m_baseline = 0;
    double m_ratio = 0;
    QList<double> m_series;
    bool m_live = false;
    QString m_status = QStringLiteral("Select a symbol");
    OwnStamp m_lastUpdate;
    QString m_lastError;
};

} // namespace quorvane
