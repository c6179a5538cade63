// The trade plan's validation, commit and history.
#include "trading/planning/TradePlanWindow.h"

#include "core/FigureSpinBox.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/WidgetRetranslation.h"
#include "core/numtext.h"
#include "market/Instruments.h"
#include "market/PriceText.h"
#include "shell/ToastManager.h"
#include "core/ShownWords.h"

#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvane {

namespace {

constexpr const char* kPlansGroup = "plans";
// Below this width the committed plans go under the form rather than beside it.
constexpr int kTwoColumnWidth = 600;
constexpr int kMinimumHeight = 540;
// Stored with the plan in English; shown in the trader's language.
constexpr const char* kSetups[] = {
    QT_TR_NOOP("Breakout"),      QT_TR_NOOP("Pullback"), QT_TR_NOOP("Mean-Reversion"), QT_TR_NOOP("Trend Continuation"),
    QT_TR_NOOP("News Reaction"), QT_TR_NOOP("Earnings"), QT_TR_NOOP("Range-Bound"),    QT_TR_NOOP("Scalp")};

// Plan statuses ("PENDING", "TAKEN", "SKIPPED") are stored in English too and translated where
// the history shows them.

QString colourName(const QColor& c) { return c.name(QColor::HexRgb).toLower(); }

FigureSpinBox* priceBox(QWidget* parent, double lo, double hi, double step, double value, const char* suffix = "") {
    auto* box = new FigureSpinBox(parent);
    box->setRange(lo, hi);
    box->setDecimals(2);
    box->setSingleStep(step);
    box->setSuffix(QString::fromLatin1(suffix));
    box->setValue(value);
    return box;
}

} // namespace

TradePlanWindow::Validation TradePlanWindow::validate(double entry, double stop, double target, int qty, double account,
                                                      int confidence, std::optional<double> dollarsPerPoint) {
    Validation v;
    const double d = std::abs(entry - stop);
    // The reward lies on the far side of the entry from the stop; a target on the stop's side
    // is a loss however far it is, not a reward of several R.
    const bool longPlan = entry > stop;
    const bool rewardSide = longPlan ? target > entry : target < entry;
    // A stop at the entry is no stop; one a millionth away is a coin's (SHIB's 0.00000034).
    const bool stopped = d > std::max(std::abs(entry), std::abs(stop)) * 1e-9;
    if (stopped && rewardSide)
        v.rr = std::abs((target - entry) / (entry - stop));
    else if (stopped)
        v.warning = QStringLiteral(QT_TR_NOOP("Target is on the stop's side of the entry — no reward."));
    v.riskKnown = dollarsPerPoint.has_value();
    v.dollarRisk = d * qty * dollarsPerPoint.value_or(0.0);
    v.riskPct = account > 0.000001 ? v.dollarRisk / account * 100 : 0;
    v.winProbability = 0.4 + 0.05 * confidence;
    v.expectedR = v.winProbability * v.rr - (1 - v.winProbability);
    v.score = v.rr * confidence * std::max(v.expectedR, 0.0);
    return v;
}

TradePlanWindow::TradePlanWindow(QWidget* parent) : QWidget(parent) {
    buildUi();
    refreshHistory();
    recompute();
}

// In a side column of the desk (about 370 px) the history's column kept two fifths and cut its
// buttons' captions ("Als ausgelassen markieren" in 157 of 189 px): a narrow plan puts the
// committed plans under the form.
void TradePlanWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_columns)
        m_columns->setDirection(width() < kTwoColumnWidth ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

// Side by side the two columns want 680 px, more than a side column of the desk has, and a
// plan held that wide there hid its committed plans and their Mark buttons behind a sideways
// scroll, its stacking never reached. Narrower than two columns the plan stacks them, so it asks
// for no more width than its stacked form needs.
QSize TradePlanWindow::minimumSizeHint() const {
    QSize least = QWidget::minimumSizeHint();
    least.setWidth(std::min(least.width(), kTwoColumnWidth - 1));
    least.setHeight(std::max(least.height(), kMinimumHeight));
    return least;
}

void TradePlanWindow::buildUi() {
    auto* h = new QHBoxLayout(this);
    m_columns = h;
    h->setContentsMargins(10, 10, 10, 10);
    h->setSpacing(10);
    auto* left = new QVBoxLayout;
    // A styled heading: its words are composed into the markup, so a switch composes it again.
    auto* heading = new QLabel(this);
    showLocaleText(heading, LocaleText([] {
                       return QStringLiteral(
                                  "<b style=\"font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif;"
                                  "color:#FF6B35;font-size:12pt\">%1</b>  <span style='color:#888'>%2</span>")
                           .arg(tr_("Trade Plan").toHtmlEscaped(), tr_("commit before you click Buy").toHtmlEscaped());
                   }));
    heading->setWordWrap(true); // its reminder goes under the title in a narrow column
    left->addWidget(heading);
    auto* form = new QFormLayout;
    // A caption longer than the column has room for beside its field stands over it.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    m_symbol = new QLineEdit(QStringLiteral("AAPL"), this);
    m_symbol->setMaxLength(8);
    m_setup = new QComboBox(this);
    for (const char* setup : kSetups)
        addWordChoice(m_setup, setup, QString::fromLatin1(setup));
    m_entry = priceBox(this, 0.01, 1e6, 1, 100);
    m_stop = priceBox(this, 0.01, 1e6, 1, 98);
    m_target = priceBox(this, 0.01, 1e6, 1, 106);
    m_qty = new CountSpinBox(this);
    m_qty->setRange(1, 1000000);
    m_qty->setValue(100);
    m_account = priceBox(this, 100, 1e9, 1000, 100000, " USD");
    m_confidence = new CountSpinBox(this);
    m_confidence->setRange(1, 5);
    m_confidence->setValue(3);
    m_notes = new QPlainTextEdit(this);
    m_notes->setMaximumHeight(80);
    m_notes->setPlaceholderText(tr_("What invalidates this thesis? Where are you wrong?"));
    form->addRow(QStringLiteral("Symbol"), m_symbol);
    form->addRow(QStringLiteral("Setup"), m_setup);
    form->addRow(QStringLiteral("Entry"), m_entry);
    // The stop price of the plan: the order word, not a halt button's Stop.
    auto* stopLabel = new QLabel(this);
    setSensedText(stopLabel, QStringLiteral("Stop"), QStringLiteral("Stop order type"));
    form->addRow(stopLabel, m_stop);
    // The plan's profit target, not the target of an alert or a link.
    auto* targetLabel = new QLabel(this);
    setSensedText(targetLabel, QStringLiteral("Target"), QStringLiteral("Target price"));
    form->addRow(targetLabel, m_target);
    form->addRow(QStringLiteral("Qty"), m_qty);
    form->addRow(QStringLiteral("Account"), m_account);
    form->addRow(QStringLiteral("Confidence (1-5)"), m_confidence);
    form->addRow(QStringLiteral("Notes"), m_notes);
    left->addLayout(form);
    auto* box = new QGroupBox(tr_("Validated"), this);
    auto* bv = new QVBoxLayout(box);
    const char* initial[5] = {"R-ratio: —", "$ risk: —", "Risk %: —", "Expected R: —", "Score: —"};
    const QString styles[5] = {QStringLiteral("color:#FF6B35; font-weight:bold; font-size:13pt;"),
                               QStringLiteral("color:%1;").arg(colourName(kShort)),
                               QStringLiteral("color:#FF6B35; font-weight:bold;"), QStringLiteral("color:#A0A5AA;"),
                               QStringLiteral("color:%1; font-weight:bold; font-size:14pt;").arg(colourName(kLong))};
    for (int i = 0; i < 5; ++i) {
        m_lines[i] = new QLabel(QString::fromUtf8(initial[i]), box);
        m_lines[i]->setStyleSheet(styles[i]);
        // The expected R with its odds runs long: it goes on under itself in a narrow column.
        m_lines[i]->setWordWrap(true);
        bv->addWidget(m_lines[i]);
    }
    m_warning = new QLabel(box);
    m_warning->setWordWrap(true);
    m_warning->setStyleSheet(QStringLiteral("color:#ff8a4d; font-weight:bold;"));
    bv->addWidget(m_warning);
    left->addWidget(box);
    auto* commit = new QPushButton(QStringLiteral("✓ Commit Plan"), this);
    commit->setStyleSheet(
        QStringLiteral("QPushButton { background:#1e1e25; color:#ff6b35; padding:6px 14px; border:1px "
                       "solid #2a2a33; font-weight:bold; }"));
    left->addWidget(commit);
    left->addStretch();
    auto* right = new QVBoxLayout;
    auto* historyHeading = new QLabel(this);
    showLocaleText(historyHeading, LocaleText([] {
                       return QStringLiteral("<b style='color:#FF6B35;font-size:11pt'>%1</b>")
                           .arg(tr_("Committed plans").toHtmlEscaped());
                   }));
    right->addWidget(historyHeading);
    m_history = new QListWidget(this);
    right->addWidget(m_history, 1);
    // One over the other: side by side they needed more than the history's column has in German.
    auto* buttons = new QVBoxLayout;
    auto* taken = new QPushButton(QStringLiteral("Mark Taken"), this);
    taken->setStyleSheet(QStringLiteral(
        "QPushButton { background:#1e1e25; color:#ff6b35; padding:4px 10px; border:1px solid #2a2a33; }"));
    auto* skipped = new QPushButton(QStringLiteral("Mark Skipped"), this);
    skipped->setStyleSheet(QStringLiteral("QPushButton { color:#FF6B35; padding:4px 10px; }"));
    buttons->addWidget(taken);
    buttons->addWidget(skipped);
    right->addLayout(buttons);
    h->addLayout(left, 3);
    h->addLayout(right, 2);

    for (QDoubleSpinBox* b : std::initializer_list<QDoubleSpinBox*>{m_entry, m_stop, m_target, m_account})
        connect(b, &QDoubleSpinBox::valueChanged, this, &TradePlanWindow::recompute);
    for (QSpinBox* b : {m_qty, m_confidence})
        connect(b, &QSpinBox::valueChanged, this, &TradePlanWindow::recompute);
    // The symbol decides what a point is worth and how finely its prices are typed (6E to the
    // fifth decimal), so the price fields and the dollar risk follow it.
    connect(m_symbol, &QLineEdit::textChanged, this, [this] {
        // A coin may trade under a cent: its prices take the coin's finest step.
        const int decimals = std::max(2, orderPriceRule(m_symbol->text(), 0.0).decimals);
        // Crude and a spread of two futures trade below zero (CL printed -37.63): their plan is
        // typed there too.
        const bool belowZero = canTradeBelowZero(m_symbol->text());
        // The symbol passes through others while it is typed ("6" on the way to "6E" is a
        // share of cents): the trader's prices keep their digits through them.
        for (FigureSpinBox* box : {m_entry, m_stop, m_target}) {
            const QSignalBlocker block(box);
            box->fitKeepingFigure(decimals, belowZero ? -box->maximum() : std::pow(10.0, -decimals), box->maximum());
        }
        recompute();
    });
    connect(commit, &QPushButton::clicked, this, &TradePlanWindow::onCommit);
    connect(m_history, &QListWidget::currentRowChanged, this, &TradePlanWindow::onSelected);
    connect(taken, &QPushButton::clicked, this, &TradePlanWindow::onMarkTaken);
    connect(skipped, &QPushButton::clicked, this, &TradePlanWindow::onMarkSkipped);
}

void TradePlanWindow::recompute() {
    // A plan for ES risks 50 dollars a point a contract: two contracts over 10 points are 1000
    // dollars, not 20.
    const Validation v = validate(m_entry->value(), m_stop->value(), m_target->value(), m_qty->value(),
                                  m_account->value(), m_confidence->value(), dollarsPerPoint(m_symbol->text()));
    const QString rrColour = v.rr >= 2 ? colourName(kLong) : v.rr >= 1 ? QStringLiteral("#FF6B35") : colourName(kShort);
    showLocaleText(m_lines[0],
                   LocaleText([a0 = numtext::number(v.rr, 'f', 2)] { return tr_("R-ratio: %1 : 1").arg(a0); }));
    m_lines[0]->setStyleSheet(QStringLiteral("color:%1; font-weight:bold; font-size:13pt;").arg(rrColour));
    showLocaleText(m_lines[1],
                   LocaleText([a0 = numtext::number(v.dollarRisk, 'f', 0)] { return tr_("$ risk: $%1").arg(a0); }));
    const QString pctColour = v.riskPct > 2   ? colourName(kShort)
                              : v.riskPct > 1 ? QStringLiteral("#FF6B35")
                                              : colourName(kLong);
    showLocaleText(m_lines[2],
                   LocaleText([a0 = numtext::number(v.riskPct, 'f', 2)] { return tr_("Risk %: %1%").arg(a0); }));
    m_lines[2]->setStyleSheet(QStringLiteral("color:%1; font-weight:bold;").arg(pctColour));
    if (!v.riskKnown) {
        // A euro contract's points or a root the contract table does not hold: no dollar figure.
        showLocaleText(m_lines[1], LocaleText([] { return tr_("$ risk: %1").arg(tr_("unknown")); }));
        showLocaleText(m_lines[2], LocaleText([] { return tr_("Risk: %1").arg(tr_("unknown")); }));
        m_lines[2]->setStyleSheet(QStringLiteral("color:#A0A5AA; font-weight:bold;"));
    }
    const QString xColour = v.expectedR > 0   ? colourName(kLong)
                            : v.expectedR < 0 ? colourName(kShort)
                                              : QStringLiteral("#A0A5AA");
    showLocaleText(m_lines[3],
                   LocaleText([a0 = xColour, a1 = numtext::number(v.expectedR, 'f', 2),
                               a2 = numtext::number(v.winProbability * 100, 'f', 0),
                               a3 = numtext::number(v.rr, 'f', 2)] {
                       // Kept left to right when the words read right to left, so a losing
                       // expectation keeps its minus in front.
                       return tr_("Expected R: <b style='color:%1'>%2</b>  (p&#770;=%3%, %4 R reward / 1 R risk)")
                           .arg(a0, numtext::leftToRight(a1), a2, a3);
                   }));
    showLocaleText(m_lines[4],
                   LocaleText([a0 = numtext::number(v.score, 'f', 2)] { return tr_("Score: %1").arg(a0); }));
    m_warning->setText(tr_(v.warning));
}

QString TradePlanWindow::nextPlanId() const {
    QSettings s;
    s.beginGroup(QLatin1String(kPlansGroup));
    qint64 largest = 0;
    for (const QString& id : s.childGroups()) {
        bool ok = false;
        const qint64 n = id.toLongLong(&ok, 10);
        if (ok && n <= std::numeric_limits<int32_t>::max() && n >= std::numeric_limits<int32_t>::min())
            largest = std::max(largest, n);
    }
    return QStringLiteral("%1").arg(largest + 1, 4, 10, QLatin1Char('0'));
}

void TradePlanWindow::persistCurrent(const QString& id, const QString& status) const {
    QSettings s;
    s.beginGroup(QStringLiteral("%1/%2").arg(QLatin1String(kPlansGroup), id));
    s.setValue(QStringLiteral("ts"), QDateTime::currentDateTime().toString(Qt::ISODate));
    s.setValue(QStringLiteral("symbol"), m_symbol->text().trimmed().toUpper());
    s.setValue(QStringLiteral("setup"), m_setup->currentData().toString());
    s.setValue(QStringLiteral("entry"), m_entry->value());
    s.setValue(QStringLiteral("stop"), m_stop->value());
    s.setValue(QStringLiteral("target"), m_target->value());
    s.setValue(QStringLiteral("qty"), m_qty->value());
    s.setValue(QStringLiteral("confidence"), m_confidence->value());
    s.setValue(QStringLiteral("notes"), m_notes->toPlainText());
    s.setValue(QStringLiteral("status"), status);
}

void TradePlanWindow::onCommit() {
    // The prices as the fields hold them, at the symbol's own decimals: a 6E stop 25 ticks under
    // 1.08125 or a coin's 0.00001200 under 0.00001234 is a stop, though both read alike in cents.
    if (m_entry->value() == m_stop->value()) {
        ToastManager::instance().push(ToastManager::Warn, tr_("Trade Plan"),
                                      tr_("Stop equals entry — undefined risk."));
        return;
    }
    persistCurrent(nextPlanId(), QStringLiteral("PENDING"));
    refreshHistory();
    ToastManager::instance().push(ToastManager::Info, tr_("Trade Plan"),
                                  tr_("Plan committed for %1").arg(m_symbol->text().trimmed().toUpper()));
}

void TradePlanWindow::refreshHistory() {
    const QSignalBlocker block(m_history);
    m_history->clear();
    QSettings s;
    s.beginGroup(QLatin1String(kPlansGroup));
    QStringList ids = s.childGroups();
    // By number: the ids are padded to four digits, and past plan 9999 the text order listed
    // "10000" before "9999". A name that is no number (written by hand) follows them as text.
    std::sort(ids.begin(), ids.end(), [](const QString& a, const QString& b) {
        bool aNumber = false, bNumber = false;
        const qint64 na = a.toLongLong(&aNumber, 10);
        const qint64 nb = b.toLongLong(&bNumber, 10);
        if (aNumber != bNumber)
            return aNumber;
        if (aNumber && na != nb)
            return na < nb;
        return a.compare(b) < 0;
    });
    for (const QString& id : ids) {
        s.beginGroup(id);
        const QString status = s.value(QStringLiteral("status"), QStringLiteral("PENDING")).toString();
        auto* item = new QListWidgetItem(QStringLiteral("[%1] %2 %3 — %4 — %5")
                                             .arg(id, s.value(QStringLiteral("symbol")).toString(),
                                                  tr_(s.value(QStringLiteral("setup")).toString()), tr_(status),
                                                  s.value(QStringLiteral("ts")).toString().left(16)));
        item->setData(Qt::UserRole, id);
        item->setForeground(status == QLatin1String("SKIPPED") ? QColor(0x70, 0x74, 0x7A)
                            : status == QLatin1String("TAKEN") ? kLong
                                                               : QColor(0xFF, 0x6B, 0x35));
        m_history->addItem(item);
        s.endGroup();
    }
    m_history->setCurrentRow(-1);
}

void TradePlanWindow::onSelected(int row) {
    if (row < 0 || row >= m_history->count())
        return;
    QSettings s;
    s.beginGroup(
        QStringLiteral("%1/%2").arg(QLatin1String(kPlansGroup), m_history->item(row)->data(Qt::UserRole).toString()));
    m_symbol->setText(s.value(QStringLiteral("symbol")).toString());
    if (const int i = m_setup->findData(s.value(QStringLiteral("setup")).toString()); i >= 0)
        m_setup->setCurrentIndex(i);
    m_entry->setValue(s.value(QStringLiteral("entry"), 100.0).toDouble());
    m_stop->setValue(s.value(QStringLiteral("stop"), 98.0).toDouble());
    m_target->setValue(s.value(QStringLiteral("target"), 106.0).toDouble());
    m_qty->setValue(s.value(QStringLiteral("qty"), 100).toInt());
    m_confidence->setValue(s.value(QStringLiteral("confidence"), 3).toInt());
    m_notes->setPlainText(s.value(QStringLiteral("notes")).toString());
    recompute();
}

void TradePlanWindow::mark(const char* status) {
    const int row = m_history->currentRow();
    if (row < 0 || row >= m_history->count())
        return;
    QSettings s;
    s.setValue(QStringLiteral("%1/%2/status")
                   .arg(QLatin1String(kPlansGroup), m_history->item(row)->data(Qt::UserRole).toString()),
               QString::fromLatin1(status));
    s.sync();
    refreshHistory();
}

void TradePlanWindow::onMarkTaken() { mark(QT_TR_NOOP("TAKEN")); }

void TradePlanWindow::onMarkSkipped() { mark(QT_TR_NOOP("SKIPPED")); }

} // namespace quorvane
