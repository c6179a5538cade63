// The reference identity of the linked equity: issuer, sector and SIC code, exchange and
// security type, the SEC, FIGI and LEI identifiers, the legal entity and the issuer's former
// names, as a read-only sheet of labelled values. Equities only.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

#include "render/PerfPanel.h"
#include "selftest/FixedClock.h"

namespace quorvane {

class EngineHandle;

namespace company {
class CompanyFollow;
}

class SecurityMasterWindow : public PerfPanel {
    Q_OBJECT
public:
    struct Identity {
        QString name, cik, figi, lei, sic, sector, securityType, exchange, jurisdiction, incorporated, hq;
        QStringList formerNames;
    };

    static constexpr const char* kPath = "/api/panels/security-master";

    SecurityMasterWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }
    // Called by the link group's relay (and by the screenshot switch by name).
    Q_INVOKABLE void setSymbol(const QString& symbol);
    QString symbol() const;
    const Identity& identity() const { return m_id; }
    const QString& statusText() const { return m_statusText; }
    const QString& errorText() const { return m_errorText; }
    bool hasData() const { return m_hasData; }

public slots:
    void refresh();
    void onFetched(const QByteArray& body);
    void onFetchFailed(const QString& reason);

protected:
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    EngineHandle* m_engine;
    company::CompanyFollow* m_follow;
    Identity m_id;
    bool m_hasData = false;
    QString m_statusText = QStringLiteral("Select a symbol");
    OwnStamp m_lastFetch;
    QString m_errorText;
};

} // namespace quorvane
