// The Treasury's buyback operations: the par redeemed as a headline, the demand (par offered
// over par redeemed) coloured by its strength, and the recent operations with their type,
// maturity bucket, amounts and ratio. Asks every six hours, shown or not.
#pragma once

#include <QColor>
#include <QList>

#include "panels/rates/FreshnessPanel.h"

namespace quorvane {

class TreasuryBuybacksWindow : public FreshnessPanel {
    Q_OBJECT
public:
    struct Op {
        QString date;
        QString type;
        QString maturity;
        double offered = 0;  // billions
        double redeemed = 0; // billions
        double ratio = 0;
        bool ratioPresent = false;
    };

    static constexpr const char* kPath = "/api/panels/treasury-buybacks";

    TreasuryBuybacksWindow(EngineHandle* engine, QWidget* parent = nullptr);

    // "Coupons", "TIPS" or "FRN" for the Treasury's long security-type names; others as sent.
    static QString normalisedType(const QString& securityType);
    // Strong demand (2 and over) is long-coloured, under 1 short-coloured.
    static QColor strengthColour(double ratio);
    // The demand line for a ratio: the number goes into the translated text as an argument,
    // never the translated text into a format.
    static QString demandText(double ratio);

    const QList<Op>& operations() const { return m_ops; }
    double demandRatio() const;
    double totalRedeemed() const { return m_totalRedeemed; }

protected:
    bool readDocument(const QJsonObject& root) override;
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    QList<Op> m_ops;
    QString m_latestDate;
    double m_totalOffered = 0;
    double m_totalRedeemed = 0;
};

} // namespace quorvane
