/*
 * Shows one account's figures as a two-column form that refreshes itself whenever SnapshotStore
 * announces new account or orders JSON. Each handler pulls the raw document from the store, has an
 * engine workspace compute the figures, and writes them into labels addressed by row index. The
 * account document supplies rows 0 to 7 and the note below the form, while the orders document
 * supplies row 8, so the two can arrive in either order. Empty or refused JSON leaves the earlier
 * text standing. Money is rounded to its displayed precision before sign and colour are chosen, so
 * the two agree with the printed figure.
 */
#include "trading/panels/AccountWindow.h"

#include <QDateTime>
#include <QEvent>
#include <QFormLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <cmath>

#include "core/DisplayClock.h"
#include "core/ShownWords.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "core/style.h"
#include "data/SnapshotStore.h"
#include "engine_bridge/AccountV2Workspace.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/OrdersV2Workspace.h"

namespace quorvane {

namespace {

// The closing semicolon matters: the styles below put font-size straight after this fragment.
const char* const kAccountFonts = "font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif;";

// The near-white text of the dark theme would vanish on the light theme's background; there it
// takes the theme's primary text colour.
QString accountLightStyle() {
    // The theme is read at call time, so a sheet already set on a label goes stale on a theme
    // switch until changeEvent replaces it.
    const QString colour = currentThemeRef() == Theme::Dark ? QStringLiteral("#f0f0f0") : kTextPrimary.name();
    return QStringLiteral("QLabel { color: %1; font-weight: 600; %2 font-size: 11pt; }")
        .arg(colour, QLatin1String(kAccountFonts));
}

QString accountMoneyStyle() {
    return QStringLiteral("QLabel { color: #3b82f6; font-weight: 700; %1 font-size: 11pt; }")
        .arg(QLatin1String(kAccountFonts));
}

// Rebuilds the whole sheet from the blue money style rather than editing the label's current one,
// so repeated calls don't depend on the previous colour. Zero, and NaN, which fails both
// comparisons, get the muted colour.
void accountRecolour(QLabel* label, double x) {
    const QColor c = x > 0 ? kLong : (x < 0 ? kShort : kTextMuted);
    QString sheet = accountMoneyStyle();
    // The search text must match the colour in accountMoneyStyle character for character; if the
    // two drift apart, nothing is replaced and the label stays in the base colour.
    sheet.replace(QStringLiteral("color: #3b82f6"), QStringLiteral("color: ") + c.name(QColor::HexRgb).toLower());
    label->setStyleSheet(sheet);
}

struct AccountRowDesc {
    const char* caption;
    // Picks the label's initial style and also exempts the row from the restyling in changeEvent.
    bool money;
};

// A row's position is its identity: setFromWorkspace and onOrdersIngested write to fixed indexes,
// so inserting or reordering entries means changing those numbers too. For example, "Equity" is
// entry 4 and is filled through m_values[4].
constexpr AccountRowDesc kAccountRows[] = {
    {"Account ID", false}, {"Account Type", false}, {"Cash Balance", true},    {"Buying Power", true}, {"Equity", true},
    {"Day P&L ($)", true}, {"Day P&L (%)", true},   {"Open Positions", false}, {"Open Orders", false},
};

} // namespace

AccountWindow::AccountWindow(EngineHandle* engine, QWidget* parent) : QWidget(parent), m_engine(engine) {
    setWindowTitle(QStringLiteral("Account"));
    setMinimumSize(380, 360);
    // The labels must exist before the handlers below run, since they write through m_values
    // unchecked.
    buildUi();
    connect(&SnapshotStore::instance(), &SnapshotStore::accountIngested, this, &AccountWindow::onAccountIngested);
    // The account document has no order count; the open orders come from the orders document.
    connect(&SnapshotStore::instance(), &SnapshotStore::ordersIngested, this, &AccountWindow::onOrdersIngested);
    // Documents stored before this window was connected raise no signal for it, so both handlers
    // are run once by hand to pick them up.
    rebuildFromWorkspace();
    onOrdersIngested();
}

void AccountWindow::buildUi() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(18, 14, 18, 14);
    root->setSpacing(8);
    root->addWidget(style::makeSectionHeader(QStringLiteral("Account")));
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(14);
    form->setVerticalSpacing(8);
    for (int i = 0; i < kRows; ++i) {
        auto* caption = new QLabel(QString::fromLatin1(kAccountRows[i].caption), this);
        caption->setStyleSheet(
            QStringLiteral("QLabel { color: #a0a5aa; %1 font-size: 10pt; }").arg(QLatin1String(kAccountFonts)));
        // The dash stays until a document has been read, so a missing value can't be mistaken for
        // zero.
        auto* value = new QLabel(QStringLiteral("\u2014"), this);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setStyleSheet(kAccountRows[i].money ? accountMoneyStyle() : accountLightStyle());
        value->setObjectName(QStringLiteral("accountValue%1").arg(i));
        m_values[i] = value;
        form->addRow(caption, value);
    }
    root->addLayout(form);
    root->addStretch();
    m_note = new QLabel(QStringLiteral("\u2014"), this);
    m_note->setStyleSheet(QStringLiteral("color: #a0a5aa; font-size: 9pt;"));
    root->addWidget(m_note);
}

void AccountWindow::onAccountIngested() { rebuildFromWorkspace(); }

void AccountWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A theme switch reseeds the application palette: the plain values follow the theme.
    if (event->type() != QEvent::PaletteChange && event->type() != QEvent::ApplicationPaletteChange)
        return;
    const QString light = accountLightStyle();
    // Money rows are skipped because resetting them would wipe the gain or loss colour set by
    // accountRecolour. The null check covers an event that comes before buildUi has filled the
    // array, and comparing sheets avoids restyling a label that is already right.
    for (int i = 0; i < kRows; ++i)
        if (!kAccountRows[i].money && m_values[i] && m_values[i]->styleSheet() != light)
            m_values[i]->setStyleSheet(light);
}

void AccountWindow::onOrdersIngested() {
    const QByteArray json = SnapshotStore::instance().rawOrdersJson();
    if (json.isEmpty())
        return;
    try {
        OrdersV2Workspace ws = OrdersV2Workspace::computeFromJson(json);
        // A workspace without a result counts as zero orders, unlike an empty document, which
        // leaves the row untouched.
        m_values[8]->setText(QString::number(ws.get() ? qulonglong(ws.get()->working_count) : 0ull));
    } catch (const EngineError&) {
        // An unreadable orders document leaves the count as it was.
    }
}

void AccountWindow::rebuildFromWorkspace() {
    const QByteArray json = SnapshotStore::instance().rawAccountJson();
    if (json.isEmpty())
        return;
    try {
        // Computing comes first because it may throw: m_others is then still intact and keeps
        // matching the values on screen.
        AccountV2Workspace ws = AccountV2Workspace::computeFromJson(json);
        m_others.clear();
        // The other currencies are read from the JSON directly, not through the workspace. A
        // missing or mistyped key yields an empty array at the end of the chain, so the list
        // simply ends up empty.
        const QJsonArray others = QJsonDocument::fromJson(json)
                                      .object()
                                      .value(QLatin1String("account"))
                                      .toObject()
                                      .value(QLatin1String("other_currencies"))
                                      .toArray();
        for (const QJsonValue& v : others) {
            const QJsonObject o = v.toObject();
            // Codes are cut to eight characters, and an absent amount reads as 0. An entry with no
            // currency text is dropped below, as its amounts would have no unit.
            const OtherCurrency line{o.value(QLatin1String("currency")).toString().left(8),
                                     o.value(QLatin1String("realized")).toDouble(),
                                     o.value(QLatin1String("open")).toDouble(),
                                     o.value(QLatin1String("day_pnl")).toDouble()};
            if (!line.currency.isEmpty())
                m_others.append(line);
        }
        // Runs after m_others is filled, because the note copies that list, and before the
        // release, because it reads through the workspace's pointer.
        setFromWorkspace(ws);
        ws.release();
    } catch (const EngineError&) {
        // A refused document leaves the last good values and their time in place.
    }
}

// Fills rows 0 to 7 and the note; row 8 belongs to onOrdersIngested. With no result it returns
// before touching any label, so old and new values never mix.
void AccountWindow::setFromWorkspace(const AccountV2Workspace& ws) {
    const QuorvaneAccountV2Workspace* r = ws.get();
    if (!r)
        return;
    m_values[0]->setText(ws.id());
    m_values[1]->setText(ws.accountType());
    setMoneyText(m_values[2], r->cash_balance);
    setMoneyText(m_values[3], r->buying_power);
    setMoneyText(m_values[4], r->equity);
    setPnlDollarsText(m_values[5], r->day_pnl_dollars);
    setPnlPctText(m_values[6], r->day_pnl_pct);
    m_values[7]->setText(QString::number(r->open_positions));
    showLocaleText(
        m_note,
        LocaleText([a0 = displayDateTime(QDateTime::currentDateTimeUtc()).toString(QStringLiteral("HH:mm:ss")),
                    others = m_others] {
            QString text = tr_("as of %1").arg(a0);
            for (const OtherCurrency& o : others)
                text += QLatin1Char('\n') +
                        tr_("In %1, apart from the dollars: realised %2, open %3, day %4")
                            .arg(o.currency, numtext::signedMoney(o.realized, o.currency),
                                 numtext::signedMoney(o.open, o.currency), numtext::signedMoney(o.day, o.currency));
            return text;
        }));
}

QString AccountWindow::groupedF2(double x) {
    return numtext::fixed(QLocale(QLocale::English, QLocale::UnitedStates), x, 2);
}

void AccountWindow::setMoneyText(QLabel* label, double x) {
    x = numtext::asShown(x, 2);
    // The minus goes before the dollar sign, so the negative branch passes the magnitude: -12.5 is
    // formatted as 12.5 behind "-$".
    label->setText(x >= 0 ? QStringLiteral("$%1").arg(groupedF2(x)) : QStringLiteral("-$%1").arg(groupedF2(-x)));
}

void AccountWindow::setPnlDollarsText(QLabel* label, double x) {
    x = numtext::asShown(x, 2);
    // groupedF2 gets the absolute value because signedFigure takes the sign from x; passing x
    // itself could show the sign twice.
    label->setText(numtext::dollars(numtext::signedFigure(x, groupedF2(std::fabs(x)))));
    accountRecolour(label, x);
}

void AccountWindow::setPnlPctText(QLabel* label, double x) {
    // The input is a fraction: 0.0125 becomes 1.25 and is shown with three decimals. Scaling
    // precedes rounding so that the precision applies to the percentage, and the colour below
    // follows the rounded p, not the raw x.
    const double p = numtext::asShown(x * 100.0, 3);
    label->setText(numtext::signedFixed(p, 3) + QLatin1Char('%'));
    accountRecolour(label, p);
}

} // namespace quorvane
