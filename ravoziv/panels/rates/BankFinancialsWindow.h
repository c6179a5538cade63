// The run-risk share of the largest banks: the uninsured share of their deposits, with their
// assets and return on assets, headed by the system-wide average. Shares from 40 % are amber and
// from 55 % red. Asks every six hours, shown or not.
#pragma once

#include <QColor>
#include <QList>

#include "panels/rates/FreshnessPanel.h"

namespace quorvane {

class BankFinancialsWindow : public FreshnessPanel {
    Q_OBJECT
public:
    struct Bank {
        QString name;
        double assets = 0;    // trillions of dollars
        double uninsured = 0; // percent of deposits
        bool uninsuredPresent = false;
        double roa = 0; // percent
        bool roaPresent = false;
    };

    static constexpr const char* kPath = "/api/panels/bank-financials";

    BankFinancialsWindow(EngineHandle* engine, QWidget* parent = nullptr);

    // kShort from 55, kAccent from 40, else the primary text colour: the number decides, not
    // its rounded text.
    static QColor shareColour(double share);

    const QList<Bank>& banks() const { return m_banks; }
    bool systemPresent() const { return m_systemPresent; }

protected:
    bool readDocument(const QJsonObject& root) override;
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    double m_system = 0;
    bool m_systemPresent = false;
    QList<Bank> m_banks;
};

} // namespace quorvane
