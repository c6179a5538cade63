// Colours are fixed when the card is built; the owner keeps one overlay and only updates the
// values on every showing.
#include "shell/windows/RiskLockoutCard.h"

#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "market/NewYorkClock.h"

namespace quorvane {

namespace {

// Builds the lock-out card once and then refreshes four figures on it. buildRiskLockoutCard lays
// out header, rule, value grid, note and buttons, and hands each button its callback.
// updateRiskLockoutCard keeps no pointers: it finds the value labels again through the object
// names given in the grid. Those names, together with the rlRole property, also tie the widgets to
// the style sheet, so a rename has to be made in every place that uses the name. The value labels
// are empty until the first update.
QLabel* riskCardLabel(QWidget* parent, const QString& text, const char* role, int points, QFont::Weight weight) {
    auto* label = new QLabel(text, parent);
    label->setProperty("rlRole", QString::fromLatin1(role));
    label->setFont(uiFont(points, weight));
    return label;
}

// Created with no text; the name is what riskCardSet later searches for, so it must be unique
// within the card.
QLabel* riskCardValue(QWidget* parent, const char* name) {
    auto* label = riskCardLabel(parent, QString(), "value", 11, QFont::Bold);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The search covers the whole card at any depth. A name that matches nothing is passed over
// silently, so a misspelt one shows up as a value that stays blank, not as an error.
void riskCardSet(QWidget* card, const char* name, const QString& text) {
    if (auto* label = card->findChild<QLabel*>(QString::fromLatin1(name)))
        label->setText(text);
}

} // namespace

// The callbacks are moved into the button connections and live as long as those do. Any of them
// may be empty; its button then does nothing.
QWidget* buildRiskLockoutCard(QWidget* parent, std::function<void()> flatten, std::function<void()> viewOnly,
                              std::function<void()> adjust) {
    auto* card = new QWidget(parent);
    card->setObjectName(QStringLiteral("risk-lockout-card"));
    card->setMaximumWidth(560);

    // The tag and P&L rules repeat the card's id so that they outrank the general ones. With
    // "#rl-tag" alone, "#risk-lockout-card QLabel" would be more specific and leave the tag
    // transparent; the P&L label likewise has to beat the colour of the "value" role it also
    // carries.
    const QString sheet =
        QStringLiteral(
            "#risk-lockout-card { background:%1; border:1px solid %2;   border-radius:0; }#risk-lockout-card QLabel "
            "{ background:transparent; }#rl-head { color:%3; letter-spacing:1px; }#risk-lockout-card QLabel#rl-tag { "
            "color:%3; background:%2;   padding:2px 8px; }#rl-rule { color:%4; background:%4; border:none; "
            "max-height:1px; }QLabel[rlRole=\"label\"] { color:%5; }QLabel[rlRole=\"value\"] { color:%3; "
            "}#risk-lockout-card QLabel#risk-lock-pnl { color:%6; }#risk-lockout-card QPushButton { border:none; "
            "border-radius:0;   padding:8px 16px; font-weight:600; background:%7; color:%3; }#risk-lockout-card "
            "QPushButton#rl-flatten { background:%2; }#risk-lockout-card QPushButton#rl-flatten:hover { background:%8; "
            "}#risk-lockout-card QPushButton#rl-view:hover, #risk-lockout-card QPushButton#rl-adjust:hover { "
            "background:%9; }#risk-lockout-card QPushButton#rl-adjust { color:%10; }")
            // One multi-argument pass for %1..%9, then %10 alone, so "%10" is never "%1" and a "0".
            .arg(kBgCard.name(), kShortEdge.name(), kTextPrimary.name(), kBorderStrong.name(), kTextMuted.name(),
                 kShort.name(), kBgInput.name(), kShortEdge.lighter(130).name(), kBgInput.lighter(130).name())
            .arg(kAccent.name());
    card->setStyleSheet(sheet);

    auto* root = new QVBoxLayout(card);
    root->setContentsMargins(28, 22, 28, 22);
    root->setSpacing(12);

    auto* header = new QHBoxLayout;
    auto* head = new QLabel(tr_("DAILY LOSS LIMIT"), card);
    head->setObjectName(QStringLiteral("rl-head"));
    head->setFont(uiFont(11, QFont::Bold));
    header->addWidget(head);
    header->addStretch();
    auto* tag = new QLabel(tr_("LOCKED"), card);
    tag->setObjectName(QStringLiteral("rl-tag"));
    tag->setFont(uiFont(9, QFont::Bold));
    header->addWidget(tag);
    root->addLayout(header);

    auto* rule = new QFrame(card);
    rule->setObjectName(QStringLiteral("rl-rule"));
    rule->setFrameShape(QFrame::HLine);
    root->addWidget(rule);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(4);
    // Column 4 holds no widget. It takes the spare width, so the label and value columns stay
    // close together at the left.
    grid->setColumnStretch(4, 1);
    grid->addWidget(riskCardLabel(card, tr_("SESSION P&L"), "label", 9, QFont::Normal), 0, 0);
    grid->addWidget(riskCardValue(card, "risk-lock-pnl"), 0, 1);
    grid->addWidget(riskCardLabel(card, tr_("BREACHED"), "label", 9, QFont::Normal), 0, 2);
    grid->addWidget(riskCardValue(card, "risk-lock-when"), 0, 3);
    grid->addWidget(riskCardLabel(card, tr_("DAILY LIMIT"), "label", 9, QFont::Normal), 1, 0);
    grid->addWidget(riskCardValue(card, "risk-lock-limit"), 1, 1);
    grid->addWidget(riskCardLabel(card, tr_("ENTRIES UNLOCK"), "label", 9, QFont::Normal), 1, 2);
    grid->addWidget(riskCardValue(card, "risk-lock-until"), 1, 3);
    root->addLayout(grid);

    // This is text only: nothing here enforces it, so it has to follow the lock's real behaviour
    // if that changes.
    auto* note = riskCardLabel(card,
                               tr_("The lock is one-way for today: raising the limit or disabling the lockout does "
                                   "not release it. Cancels, exits and F2 FLATTEN ALL stay available. Every ladder "
                                   "starts SAFE next session."),
                               "label", 9, QFont::Normal);
    note->setWordWrap(true);
    root->addWidget(note);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // The reference capture is used only while the card is being built. What outlives this
    // function is the inner lambda, which owns its action; with the card as context, the
    // connection ends when the card is destroyed.
    const auto addButton = [&](const char* text, const char* name, std::function<void()> action) {
        auto* button = new QPushButton(tr_(text), card);
        button->setObjectName(QString::fromLatin1(name));
        button->setCursor(Qt::PointingHandCursor);
        QObject::connect(button, &QPushButton::clicked, card, [action = std::move(action)] {
            // Calling an empty std::function would throw.
            if (action)
                action();
        });
        buttons->addWidget(button);
    };
    // QT_TR_NOOP marks the literal for the translation tools, which cannot see it through the
    // variable that addButton passes to tr_.
    addButton(QT_TR_NOOP("FLATTEN EVERYTHING"), "rl-flatten", std::move(flatten));
    addButton(QT_TR_NOOP("CONTINUE VIEW-ONLY"), "rl-view", std::move(viewOnly));
    addButton(QT_TR_NOOP("ADJUST LIMIT"), "rl-adjust", std::move(adjust));
    buttons->addStretch();
    root->addLayout(buttons);
    return card;
}

void updateRiskLockoutCard(QWidget* card, double sessionPnl, double dailyLimit, int64_t breachedAtMs) {
    if (!card)
        return;
    // The sign is written apart from the amount so that it stands before the dollar sign: -512.5
    // gives "-$512.50", and zero counts as a gain, "+$0.00". Without fabs the minus would appear
    // twice.
    riskCardSet(card, "risk-lock-pnl",
                QStringLiteral("%1$%2").arg(sessionPnl < 0 ? QStringLiteral("-") : QStringLiteral("+"),
                                            numtext::number(std::fabs(sessionPnl), 'f', 2)));
    // The limit is expected as a positive amount, since the minus is part of the text: 500 reads
    // "-$500.00".
    riskCardSet(card, "risk-lock-limit", QStringLiteral("-$%1").arg(numtext::number(dailyLimit, 'f', 2)));
    riskCardSet(card, "risk-lock-until", tr_("18:00 ET · new session"));
    // A breach time of zero or less means none is known and leaves the dashes. ET is quoted in the
    // format so that its letters are copied as they are.
    QString when = QStringLiteral("--");
    if (breachedAtMs >= 1)
        when = newYorkClockTime(breachedAtMs).toString(QStringLiteral("HH:mm 'ET'"));
    riskCardSet(card, "risk-lock-when", when);
}

} // namespace quorvane
