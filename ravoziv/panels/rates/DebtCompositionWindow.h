// The make-up of US public debt from the Treasury's monthly statement: the total with its change
// on the month, marketable and non-marketable debt and the bills' share, a stacked bar of the
// marketable debt by instrument class and a row per class. Asks every six hours, shown or not.
#pragma once

#include <QColor>
#include <QList>

#include "panels/rates/FreshnessPanel.h"

namespace quorvane {

class DebtCompositionWindow : public FreshnessPanel {
    Q_OBJECT
public:
    struct Cls {
        QString label;
        double total = 0; // billions
        double share = 0; // percent of marketable debt
    };

    static constexpr const char* kPath = "/api/panels/debt-composition";

    DebtCompositionWindow(EngineHandle* engine, QWidget* parent = nullptr);

    // Bills, Notes, Bonds, TIPS and FRN have their own colour (exact label); others are muted.
    static QColor classColor(const QString& label);
    // A class of marketable debt as the trader's language names it; the label the service sent
    // stays the key of its colour.
    static QString shownClass(const QString& label);

    double total() const { return m_total; }
    bool billSharePresent() const { return m_billSharePresent; }
    const QList<Cls>& classes() const { return m_classes; }

protected:
    bool readDocument(const QJsonObject& root) override;
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    double m_total = 0;
    bool m_totalPresent = false;
    double m_marketable = 0;
    double m_nonMarketable = 0;
    double m_billShare = 0;
    bool m_billSharePresent = false;
    double m_momChange = 0;
    bool m_changePresent = false;
    QList<Cls> m_classes;
    QString m_asOf;
};

} // namespace quorvane
