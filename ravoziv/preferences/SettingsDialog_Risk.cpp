// The Risk tab: the daily loss limit with its lock-out and flatten, the pace and size statement,
// the order and position caps and the commission schedule. Every reader of these keys reads the
// store when it checks, so the tab only shows and writes them; the schedule is kept as typed.
#include "preferences/SettingsDialog.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSpinBox>

#include "core/FigureSpinBox.h"
#include "core/PreferenceReaders.h"
#include "core/Translation.h"
#include "core/workspace.h"

namespace quorvane {
namespace {

QSpinBox* riskCap(QWidget* parent, const char* name, const char* tip) {
    auto* box = new CountSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(0, 10000);
    // The cap's "off" in the trader's language (the walk that translates the dialog's captions
    // does not reach a spin box's special text).
    box->setSpecialValueText(trSense(QStringLiteral("off"), QStringLiteral("off/no cap")));
    box->setToolTip(QString::fromUtf8(tip));
    return box;
}

// The keys whose stored text the tab checks, in the order of their notes.
constexpr const char* kRiskFigureKeys[] = {"risk/daily_loss_limit", "risk/max_order_qty", "risk/max_position_qty"};

QLabel* riskUnreadableNote(QWidget* parent, QFormLayout* form, const char* name) {
    auto* note = new QLabel(parent);
    note->setObjectName(QString::fromLatin1(name));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color:#ef4444;"));
    note->hide();
    form->addRow(QString(), note);
    return note;
}

QCheckBox* riskCheck(QWidget* parent, const char* name, const char* caption) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

} // namespace

QWidget* SettingsDialog::buildRiskTab() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);

    m_dailyLoss = new FigureSpinBox(page);
    m_dailyLoss->setObjectName(QStringLiteral("riskDailyLoss"));
    m_dailyLoss->setRange(0.0, 1000000.0);
    m_dailyLoss->setDecimals(2);
    m_dailyLoss->setSingleStep(50.0);
    m_dailyLoss->setPrefix(QStringLiteral("$ "));
    m_dailyLoss->setToolTip(QStringLiteral("Daily loss limit in account currency (realized since 18:00 ET plus open "
                                           "P&L). 0 disables the limit entirely."));
    form->addRow(QStringLiteral("Daily loss limit:"), m_dailyLoss);
    m_riskUnreadable[0] = riskUnreadableNote(page, form, "riskDailyLossUnreadable");

    m_lockout = riskCheck(page, "riskLockout",
                          "LOCK the terminal when the limit is hit (entries refused until the next session)");
    m_autoFlatten = riskCheck(page, "riskAutoFlatten", "Auto-flatten everything on breach");
    m_vitals = riskCheck(page, "riskVitals", "State my pace and size when they leave my own baseline");
    m_vitals->setToolTip(QStringLiteral(
        "Fitted from your own closed trades before today; nothing is stated until there are 5 sessions and 30 "
        "trades. A run of entries far faster than your median gap, a size right after a loss well above your size "
        "after past losses, or more order moves on one trade than 9 in 10 of yours is shown on the status bar, and "
        "what is stated at an entry is kept on that trade. Nothing is blocked."));
    form->addRow(m_lockout);
    form->addRow(m_autoFlatten);
    form->addRow(m_vitals);

    m_maxOrder = riskCap(page, "riskMaxOrder", "Largest single order the shell will route (paper today). 0 = off.");
    form->addRow(QStringLiteral("Max order size:"), m_maxOrder);
    m_riskUnreadable[1] = riskUnreadableNote(page, form, "riskMaxOrderUnreadable");
    m_maxPosition = riskCap(page, "riskMaxPosition",
                            "Largest absolute position per symbol; risk-INCREASING orders past it are refused, "
                            "reducing/flattening always passes. 0 = off.");
    form->addRow(QStringLiteral("Max position size:"), m_maxPosition);
    m_riskUnreadable[2] = riskUnreadableNote(page, form, "riskMaxPositionUnreadable");

    m_commission = new QPlainTextEdit(page);
    m_commission->setObjectName(QStringLiteral("riskCommission"));
    m_commission->setMaximumHeight(110);
    // Neither the schedule nor its note takes the page's spare height: the rows stay together.
    m_commission->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    m_commission->setPlaceholderText(QStringLiteral("ES = 2.50\nNQ = 2.50\nCL = 2.75"));
    m_commission->setToolTip(
        QStringLiteral("One SYMBOL = RATE per line. Rate is your all-in cost per contract PER SIDE (a round turn "
                       "costs twice this), in account currency. Dated codes resolve to their root, so ES covers "
                       "ESZ5.\n\nUsed only when your broker does not report the commission on the fill itself. A "
                       "symbol with neither is journaled at 0 and marked UNKNOWN \u2014 the Report Card says so "
                       "instead of calling it free."));
    form->addRow(QStringLiteral("Commission schedule:"), m_commission);
    auto* note = new QLabel(QStringLiteral("Cost per contract, per side. Broker-reported commissions always win; "
                                           "anything unlisted is journaled as unknown, never as free."),
                            page);
    note->setWordWrap(true);
    note->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    form->addRow(QString(), note);
    return page;
}

void SettingsDialog::loadRiskTab() {
    QSettings store;
    // The boxes clamp a stored value outside their range to the nearer bound.
    m_dailyLoss->setValue(prefs::dailyLossLimit());
    m_lockout->setChecked(prefs::storedFlag(regv(store, QStringLiteral("risk/lockout_enabled"), true), true));
    m_autoFlatten->setChecked(prefs::storedFlag(regv(store, QStringLiteral("risk/lockout_autoflatten"), false), false));
    m_vitals->setChecked(prefs::storedFlag(regv(store, QStringLiteral("risk/vitals_enabled"), true), true));
    m_maxOrder->setValue(prefs::riskQuantityCap("risk/max_order_qty"));
    m_maxPosition->setValue(prefs::riskQuantityCap("risk/max_position_qty"));
    m_commission->setPlainText(regv(store, QStringLiteral("risk/commission_schedule"), QString()).toString());
    // A hand-edited or older file may hold words where a figure belongs: the box shows what is
    // in force, and the trader who wrote something else is told it was not read.
    for (int i = 0; i < 3; ++i) {
        const QString raw = prefs::unreadableRiskFigure(kRiskFigureKeys[i]);
        m_riskUnreadable[i]->setText(
            raw.isEmpty() ? QString()
                          : tr_("The settings file holds \"%1\" here, which is not a figure: the value shown is what is "
                                "in force.")
                                .arg(raw.left(40)));
        m_riskUnreadable[i]->setVisible(!raw.isEmpty());
    }
}

void SettingsDialog::writeRiskTab() {
    QSettings store;
    store.setValue(QStringLiteral("risk/daily_loss_limit"), m_dailyLoss->value());
    store.setValue(QStringLiteral("risk/lockout_enabled"), m_lockout->isChecked());
    store.setValue(QStringLiteral("risk/lockout_autoflatten"), m_autoFlatten->isChecked());
    store.setValue(QStringLiteral("risk/vitals_enabled"), m_vitals->isChecked());
    store.setValue(QStringLiteral("risk/max_order_qty"), m_maxOrder->value());
    store.setValue(QStringLiteral("risk/max_position_qty"), m_maxPosition->value());
    // Stored exactly as typed: a line the schedule's reader ignores simply costs nothing.
    store.setValue(QStringLiteral("risk/commission_schedule"), m_commission->toPlainText());
    workspace::keepSafetyKeys(store);
}

} // namespace quorvane
